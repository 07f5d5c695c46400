// The transfer with currency exchange: the quotation from the price cache, its reversal, the amount
// filled from the other one, and the rate stored with its direction in Price.
#include <QLabel>

#include "TransDlgBook.h"
#include "controls/LBCalcuEdit.h"
#include "entry/dialogs/CurrChgXferDlg.h"
#include "model/DicTableUT.h"
#include "model/PriceMemory.h"
#include "model/Xfer.h"

// The fixture puts one known price into the cache, so that each test can work out rates and
// amounts by hand. The dialog quotes per 100 units, so 8.27 appears as 827.0000, while Price holds
// the rate for one unit. The tests choose accounts, type a rate or amounts, leave a field with Tab
// to set off the fill, and then read the stored lines and Price.
class CurrChgXferDlgTest : public TransDlgBook
{
protected:
    void SetUp() override
    {
        TransDlgBook::SetUp();
        // One US dollar is 8.27 yuan.
        EnsurePriceMemory().UpdatePrice(Usd, Rmb, true, Currency::fromDouble(8.27), Currency::fromInt(1),
                                        DateToDateTime(DialogToday));
    }
    static double price(int id)
    {
        return TLbQuery().GetSQLValue(QStringLiteral("select Price as v from TBTransaction where ID=?"),
                                      QStringLiteral("v"), {id})
            .toDouble();
    }
    // Joins the texts on both sides of the rate with a bar, in the form per100 builds, so that one
    // comparison covers the currencies and their order.
    static QString quote(const TCurrChgXferDlgFm &dialog)
    {
        return dialog.LbCurr1->text() + QLatin1Char('|') + dialog.LbCurr2->text();
    }
    static QString per100(int quoted, int other)
    {
        return QStringLiteral("每100") + GetCurrencyName(quoted) + QStringLiteral("兑换|") + GetCurrencyName(other);
    }
};

TEST_F(CurrChgXferDlgTest, ChecksRefuseInTheirOrder)
{
    // An account of 0 is left unchosen. For the rate, nullptr keeps the proposed one, while an
    // empty text clears the field, which is a case of its own.
    struct Case {
        const char *name;
        int out;
        int in;
        const char16_t *rate; // nullptr: as proposed
        const char16_t *amountOut;
        const char16_t *amountIn;
        bool outLast; // the amount typed last is not filled from the other one
        const char16_t *message;
        const char *focus;
    };
    // The rows go from the accounts over the rate to the amounts. "same account" also has the same
    // currency on both sides, yet the message about the accounts is expected, so that check comes
    // before the one on currencies.
    const Case cases[] = {
        {"no outgoing", 0, salary, nullptr, u"1", u"1", true, u"请选择换出账户", "selAcctOut"},
        {"no incoming", dollars, 0, nullptr, u"1", u"1", true, u"请选择换入账户", "selAcctIn"},
        {"same account", dollars, dollars, nullptr, u"1", u"1", true, u"转入转出账户不能相同", "selAcctIn"},
        {"same currency", wallet, salary, nullptr, u"1", u"1", true, u"转入转出货币不能相同，请使用转账功能", "selAcctOut"},
        {"no rate", dollars, salary, u"", u"1", u"1", true, u"请输入兑换牌价", "edRate"},
        {"zero rate", dollars, salary, u"0", u"1", u"1", true, u"兑换牌价不能为零和负数", "edRate"},
        {"no amount out", dollars, salary, nullptr, u"", u"1", true, u"请输入卖出金额", "edAmountOut"},
        {"zero out", dollars, salary, nullptr, u"0", u"1", true, u"卖出金额不能为零和负数", "edAmountOut"},
        {"no amount in", dollars, salary, nullptr, u"1", u"", false, u"请输入买入金额", "edAmountIn"},
        {"negative in", dollars, salary, nullptr, u"1", u"-2", false, u"买入金额不能为零和负数", "edAmountIn"},
    };
    for (const Case &c : cases) {
        TCurrChgXferDlgFm dialog;
        openDialog(dialog);
        if (c.out)
            pick(dialog.selAcctOut, c.out);
        if (c.in)
            pick(dialog.selAcctIn, c.in);
        if (c.rate)
            type(dialog.edRate, QString::fromUtf16(c.rate));
        const QString out = QString::fromUtf16(c.amountOut);
        const QString in = QString::fromUtf16(c.amountIn);
        if (c.outLast) {
            type(dialog.edAmountIn, in);
            type(dialog.edAmountOut, out);
        } else {
            type(dialog.edAmountOut, out);
            type(dialog.edAmountIn, in);
        }
        click(dialog.btnSaveExit);
        expectRefused(dialog, c.message, c.focus, c.name);
    }
    // Counted once after the loop, so it covers the refusals of all the cases together.
    EXPECT_EQ(count("TBTransaction"), 0);
}

TEST_F(CurrChgXferDlgTest, TheCachedRateIsProposedAndTheIncomingAmountFilled)
{
    TCurrChgXferDlgFm dialog;
    dialog.PresetAcct = dollars;
    openDialog(dialog);
    pick(dialog.selAcctIn, salary);
    EXPECT_EQ(quote(dialog), per100(Usd, Rmb));
    EXPECT_EQ(dialog.edRate->text(), QStringLiteral("827.0000"));
    EXPECT_EQ(dialog.LbOutCurr->text(), QStringLiteral("转出") + GetCurrencyName(Usd));
    EXPECT_EQ(dialog.LbInCurr->text(), QStringLiteral("转入") + GetCurrencyName(Rmb));
    type(dialog.edAmountOut, QStringLiteral("100"));
    // Tab leaves the field, and that sets off the fill: 100 × 827 / 100 = 827.00.
    QTest::keyClick(dialog.edAmountOut, Qt::Key_Tab);
    EXPECT_EQ(dialog.edAmountIn->text(), QStringLiteral("827.00"));
    // The dollar account holds nothing: the exchange overdraws it, which is asked first (否 stores nothing).
    const QString overdraft =
        QStringLiteral("账户\"美元存折\"透支100.00元(%1)，是否继续?").arg(GetCurrencyName(Usd));
    fixture.ui.boxAnswers = {IDNO};
    click(dialog.btnSaveExit);
    EXPECT_EQ(warnings(), QStringList{overdraft});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(liveIds().empty());
    // The first question is cleared away, so that the next comparison sees only the one asked by
    // the second attempt.
    fixture.ui.boxes.clear();
    fixture.ui.boxAnswers = {IDYES};
    click(dialog.btnSaveExit);
    EXPECT_EQ(warnings(), QStringList{overdraft});
    ASSERT_EQ(liveIds().size(), 1u);
    const int id = liveIds()[0];
    EXPECT_EQ(kindOf(id), 6);
    // The outgoing line is negative and in dollars, the incoming one positive and in yuan. Each
    // line keeps the currency of its own account.
    EXPECT_EQ(lines(id), (std::vector<TLineRow>{{dollars, 0, Usd, Raw(-100)}, {salary, 0, Rmb, Raw(827)}}));
    // 827 for 100 units is stored as 8.27 for one. The positive sign stands for a quotation from
    // outgoing to incoming.
    EXPECT_DOUBLE_EQ(price(id), 8.27);
}

TEST_F(CurrChgXferDlgTest, AReversedQuotationStoresANegativePriceAndOpensReversed)
{
    TCurrChgXferDlgFm dialog;
    dialog.PresetAcct = dollars;
    openDialog(dialog);
    pick(dialog.selAcctIn, salary);
    // A click on the currency text turns the quotation round: it now says how many dollars 100
    // yuan give, and the focus goes to the rate.
    QTest::mouseClick(dialog.LbCurr1, Qt::LeftButton);
    EXPECT_EQ(quote(dialog), per100(Rmb, Usd));
    EXPECT_EQ(dialog.Direction(), 2);
    EXPECT_EQ(dialog.focusWidget(), dialog.edRate);
    type(dialog.edRate, QStringLiteral("12.09"));
    // This time the incoming amount is typed and the outgoing one is filled, against the direction
    // of the transfer.
    type(dialog.edAmountIn, QStringLiteral("827"));
    QTest::keyClick(dialog.edAmountIn, Qt::Key_Tab);
    // 827 / (100 / 12.09) = 99.9843, shown with two decimals and stored to the 1/10000.
    EXPECT_EQ(dialog.edAmountOut->text(), QStringLiteral("99.98"));
    click(dialog.btnSaveExit);
    ASSERT_EQ(liveIds().size(), 1u);
    const int id = liveIds()[0];
    EXPECT_EQ(lines(id), (std::vector<TLineRow>{{dollars, 0, Usd, -999843}, {salary, 0, Rmb, Raw(827)}}));
    // 12.09 for 100 yuan is 0.1209 for one. The minus records that the rate was quoted from
    // incoming to outgoing, so code that reads Price must not take it for a negative rate.
    EXPECT_NEAR(price(id), -0.1209, 1e-12);

    auto stored = TStdTransaction::CreateFromID(id);
    ASSERT_TRUE(stored);
    TCurrChgXferDlgFm edit;
    // With the id set and the stored transaction handed over, the dialog opens for editing. It has
    // to recover the direction from the sign of Price and show 0.1209 × 100 as 12.0900.
    edit.TransID = id;
    openDialog(edit, stored.get());
    EXPECT_EQ(quote(edit), per100(Rmb, Usd));
    EXPECT_EQ(edit.edRate->text(), QStringLiteral("12.0900"));
    EXPECT_EQ(edit.Direction(), 2);
    // Saved again unchanged, the amounts keep their full precision.
    click(edit.btnSaveExit);
    // Saving from the displayed 99.98 would give -999800 here, so the stored amount has to survive
    // the rounding of the display.
    EXPECT_EQ(lines(id), (std::vector<TLineRow>{{dollars, 0, Usd, -999843}, {salary, 0, Rmb, Raw(827)}}));
}

TEST_F(CurrChgXferDlgTest, AnotherAccountQuotesOutgoingToIncomingAgain)
{
    TCurrChgXferDlgFm dialog;
    dialog.PresetAcct = dollars;
    openDialog(dialog);
    pick(dialog.selAcctIn, salary);
    QTest::mouseClick(dialog.LbCurr2, Qt::LeftButton);
    EXPECT_EQ(dialog.Direction(), 2);
    // The new account is in yuan too, so the currency pair stays the same. Choosing it still drops
    // the reversed quotation and proposes the cached rate again.
    pick(dialog.selAcctIn, wallet);
    EXPECT_EQ(quote(dialog), per100(Usd, Rmb));
    EXPECT_EQ(dialog.edRate->text(), QStringLiteral("827.0000"));
    EXPECT_EQ(dialog.Direction(), 1);
    // The amount typed first is never overwritten by the fill.
    type(dialog.edAmountIn, QStringLiteral("500"));
    type(dialog.edAmountOut, QStringLiteral("100"));
    // The fill would put 827.00 here, but the incoming amount already holds the typed 500.
    QTest::keyClick(dialog.edAmountOut, Qt::Key_Tab);
    EXPECT_EQ(dialog.edAmountIn->text(), QStringLiteral("500.00"));
    click(dialog.btnSaveExit);
    ASSERT_EQ(liveIds().size(), 1u);
    EXPECT_EQ(lines(liveIds()[0]), (std::vector<TLineRow>{{dollars, 0, Usd, Raw(-100)}, {wallet, 0, Rmb, Raw(500)}}));
    // 500 for 100 would be a rate of 5. Price keeps the quoted 8.27, so it is not worked out again
    // from the amounts.
    EXPECT_DOUBLE_EQ(price(liveIds()[0]), 8.27);
}

TEST_F(CurrChgXferDlgTest, APairWithoutAPriceGetsNoRateAndTheRateTakesNoMinus)
{
    // The price is taken out of the cache before the dialog opens, so there is nothing to propose
    // for this pair and the rate shows 0.0000.
    PriceMemory()->RemoveObject(Hkd);
    TCurrChgXferDlgFm dialog;
    openDialog(dialog);
    pick(dialog.selAcctOut, exchange2);
    pick(dialog.selAcctIn, salary);
    EXPECT_EQ(dialog.edRate->text(), QStringLiteral("0.0000"));
    type(dialog.edRate, QStringLiteral("-5"));
    EXPECT_EQ(dialog.edRate->text(), QStringLiteral("5"));
    // Nothing to fill from at no rate.
    TCurrChgXferDlgFm zero;
    // A second dialog is used because the first one now holds the typed rate 5, and this part
    // needs the rate still at zero.
    openDialog(zero);
    pick(zero.selAcctOut, exchange2);
    pick(zero.selAcctIn, salary);
    type(zero.edAmountOut, QStringLiteral("100"));
    QTest::keyClick(zero.edAmountOut, Qt::Key_Tab);
    EXPECT_EQ(zero.edAmountIn->text(), QStringLiteral("0.00"));
}

// Two lines as the dialog is laid out: "兑换比率为", the quotation, the rate and the other currency;
// then the outgoing amount, "兑换为" and the incoming amount. Tab goes along each line.
TEST_F(CurrChgXferDlgTest, TheRateAndTheAmountsStandOnTwoLines)
{
    TCurrChgXferDlgFm dialog;
    dialog.PresetAcct = dollars;
    openDialog(dialog);
    pick(dialog.selAcctIn, salary);
    // Positions are mapped to the dialog, so that controls can be compared whatever their parent
    // widget is.
    const auto top = [&](const QWidget *w) { return w->mapTo(&dialog, QPoint(0, 0)).y(); };
    const auto left = [&](const QWidget *w) { return w->mapTo(&dialog, QPoint(0, 0)).x(); };
    const auto right = [&](const QWidget *w) { return w->mapTo(&dialog, QPoint(w->width(), 0)).x(); };
    // Both lists are in the expected order from left to right, which the loop relies on when it
    // compares each control with the one before it.
    const QList<QWidget *> rateLine{dialog.Label6, dialog.LbCurr1, dialog.edRate, dialog.LbCurr2};
    const QList<QWidget *> amountLine{dialog.LbOutCurr, dialog.edAmountOut, dialog.Label3, dialog.LbInCurr, dialog.edAmountIn};
    EXPECT_EQ(dialog.Label3->text(), QStringLiteral("兑换为"));
    for (const QList<QWidget *> &line : {rateLine, amountLine}) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            SCOPED_TRACE(line[i]->objectName().toStdString() + " " + std::to_string(i));
            EXPECT_TRUE(line[i]->isVisible());
            // Two pixels of difference are allowed, since labels and edits on one line need not
            // start at exactly the same height.
            EXPECT_LE(std::abs(top(line[i]) - top(line[0])), 2) << "on the line of its first control";
            if (i > 0) {
                EXPECT_LE(right(line[i - 1]), left(line[i])) << "after the one before it";
            }
            // A control reaching past the panel's right edge would be cut off, even if its order
            // on the line were right.
            EXPECT_LE(right(line[i]), right(dialog.RzPanel1));
        }
    }
    EXPECT_GT(top(dialog.edAmountOut), top(dialog.edRate));
    EXPECT_LT(top(dialog.edAmountOut), top(dialog.selPerson));
    EXPECT_GE(dialog.edAmountOut->width(), 70);
    EXPECT_GE(dialog.edAmountIn->width(), 70);

    // Tab must go from the rate straight to the outgoing amount and then to the incoming one,
    // passing over the labels between them.
    dialog.edRate->setFocus();
    QTest::keyClick(&dialog, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.edAmountOut);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.edAmountIn);
}
