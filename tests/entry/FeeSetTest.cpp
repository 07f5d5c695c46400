// The dealing-fee editor and the securities target-price calculator as a user works them: rates
// typed into the grids and edits and saved with "确定", then a holding's price or return worked out
// with the fees just saved. Expected fees are worked out by hand: commission = max(round(A × 佣金),
// 最低佣金), transfer = max(quantity × 过户费 / 1000, 1), stamp duty = A × 印花税.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <sqlite3.h>

#include "CalcTestSupport.h"
#include "controls/DropFM.h"
#include "controls/LBDropDownList.h"
#include "controls/PopupTestSupport.h"
#include "entry/calculators/FeeSetUFM.h"
#include "entry/calculators/SecuPriceCalc.h"
#include "model/BondCalc.h"
#include "model/StdTransObject.h"
#include "store/DBConnect.h"

namespace {

// Reads the fee table straight from the book instead of through the dialog, so a test can tell
// what was stored from what the form merely shows.
class FeeSetTest : public CalcBook
{
protected:
    // Every stored rate, row by row: what a refused save must leave as it was.
    static QString storedRates()
    {
        QStringList rows;
        // Ordering by the kind keeps the row order fixed, so two snapshots can be compared as
        // plain strings, and a difference means that a stored value or the set of rows changed.
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select * from TbTransFee order by Type")));
        for (; !q.Eof(); q.Next()) {
            QStringList row;
            for (const char *column : {"Type", "YJFL", "YHSL", "JSFL", "JYGF", "ZDYJ", "GHF", "FJF", "JSFSX"})
                row << q.FieldByName(QLatin1String(column))->AsString();
            rows << row.join(QLatin1Char(','));
        }
        return rows.join(QLatin1Char(';'));
    }
    static double rate(const char *column, int type)
    {
        // A column name cannot be bound as a parameter, so it is placed into the SQL text; the
        // kind is bound in the usual way.
        return real(QStringLiteral("select %1 as v from TbTransFee where Type=?").arg(QLatin1String(column)), {type});
    }
    static void showTab(TFeeSetFm &dialog, int index)
    {
        // The tab is clicked at its centre, as a user changes page, so the focus and the page
        // change go through the widget's own mouse handling.
        QTabBar *tabs = dialog.PageControl->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
};

// Row 0 of a grid holds the headings and column 0 the kinds, so the rates begin at row 1, column
// 1. Comparing the text and not the number is what catches padded forms such as "0.0010".
TEST_F(FeeSetTest, ShowsTheStoredRatesInTheirShortestForm)
{
    TFeeSetFm dialog;
    show(dialog);
    EXPECT_EQ(dialog.PageControl->currentIndex(), 0);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("系统交易费率"));
    EXPECT_EQ(dialog.Grid1->item(1, 0)->text(), QStringLiteral("沪市股票"));
    EXPECT_EQ(dialog.Grid1->item(0, 5)->text(), QStringLiteral("  过户费"));
    EXPECT_EQ(dialog.Grid1->item(1, 1)->text(), QStringLiteral("0.001")) << "印花税";
    EXPECT_EQ(dialog.Grid1->item(1, 2)->text(), QStringLiteral("0.003")) << "佣金";
    EXPECT_EQ(dialog.Grid1->item(1, 5)->text(), QStringLiteral("1")) << "过户费";
    EXPECT_EQ(dialog.Grid1->item(4, 3)->text(), QStringLiteral("1")) << "沪市债券 最低佣金";
    EXPECT_EQ(dialog.Grid2->item(2, 2)->text(), QStringLiteral("0.0025")) << "深市基金 佣金";
    // Five columns end at index 4, so the index 5 that holds the transfer fee in the first grid
    // does not exist here.
    EXPECT_EQ(dialog.Grid2->columnCount(), 5) << "no transfer fee in Shenzhen";
    EXPECT_EQ(dialog.edJiesuan1->text(), QStringLiteral("0.0005"));
    EXPECT_EQ(dialog.edMaxJiesuan->text(), QStringLiteral("500"));
    EXPECT_EQ(dialog.edMinYongJin2->text(), QStringLiteral("5"));
}

TEST_F(FeeSetTest, TheFirstBadValueInTheOrderOfTheChecksIsRefused)
{
    const QString before = storedRates();
    struct Entry {
        int grid; // 1, 2, or 0 for an edit
        int row, column;
        // A pointer to the dialog's member, because the table is built before any dialog exists;
        // it is applied later as dialog.*edit. Null means that the entry is a grid cell given by
        // row and column.
        QLineEdit *TFeeSetFm::*edit;
        const char *text;
    };
    // What is typed, then the one warning expected and where the dialog must lead the user: a tab,
    // and on it either a cell or an edit. With focus set, the grid, row and column are not looked
    // at.
    struct Case {
        QList<Entry> entries;
        const char16_t *warning;
        int tab;
        int grid, row, column;         // the cell made current
        QLineEdit *TFeeSetFm::*focus;  // or the edit with the focus
    };
    // The entries with two bad values prove the order. With "-1" at row 1, column 2 and "abc" at
    // row 4, column 1, a scan by rows would stop at the negative number; the expected warning is
    // the one for "abc", so column 1 is finished first.
    const QList<Case> cases = {
        {{{1, 2, 1, nullptr, ""}}, u"请输入有效的数字", 0, 1, 2, 1, nullptr},
        {{{1, 1, 3, nullptr, "-0.001"}}, u"请输入大于等于零的数字", 0, 1, 1, 3, nullptr},
        // Column by column: column 1 comes before column 2 whatever the rows.
        {{{1, 1, 2, nullptr, "-1"}, {1, 4, 1, nullptr, "abc"}}, u"请输入有效的数字", 0, 1, 4, 1, nullptr},
        {{{2, 3, 4, nullptr, "-2"}, {0, 0, 0, &TFeeSetFm::edYongJin1, "x"}}, u"请输入大于等于零的数字", 0, 2, 3, 4,
         nullptr},
        // 沪市B股: 佣金 is checked last.
        {{{0, 0, 0, &TFeeSetFm::edYongJin1, "-0.001"}, {0, 0, 0, &TFeeSetFm::edJiaoYi1, "abc"}}, u"请输入有效的数字", 1, 0,
         0, 0, &TFeeSetFm::edJiaoYi1},
        // 深市B股: the cap comes first.
        {{{0, 0, 0, &TFeeSetFm::edYinHua2, "abc"}, {0, 0, 0, &TFeeSetFm::edMaxJiesuan, "-5"}}, u"请输入大于等于零的数字", 1,
         0, 0, 0, &TFeeSetFm::edMaxJiesuan},
    };
    for (const Case &c : cases) {
        // A new dialog for each case, so that bad text left by one case cannot trigger the warning
        // of the next.
        TFeeSetFm dialog;
        show(dialog);
        for (const Entry &e : c.entries) {
            if (e.edit) {
                // The tab comes to the front before the typing, since a widget on a hidden page
                // cannot take the focus.
                showTab(dialog, 1);
                type(dialog.*e.edit, QString::fromLatin1(e.text));
            } else {
                showTab(dialog, 0);
                typeCell(e.grid == 1 ? dialog.Grid1 : dialog.Grid2, e.row, e.column, QString::fromLatin1(e.text));
            }
        }
        // Leaves the tab without the expected error in front, so that the tab checked after the
        // save can only be right if the dialog switched to it itself.
        showTab(dialog, c.tab == 0 ? 1 : 0);
        click(dialog.btnOk);
        // The whole list is compared: the check must stop at the first bad value, and a second box
        // for the other entry would fail here.
        EXPECT_EQ(takeBoxes(), QStringList{QString::fromUtf16(c.warning)}) << c.entries.first().text;
        EXPECT_EQ(dialog.PageControl->currentIndex(), c.tab) << c.entries.first().text;
        if (c.focus) {
            EXPECT_TRUE((dialog.*c.focus)->hasFocus()) << c.entries.first().text;
        } else {
            QTableWidget *grid = c.grid == 1 ? dialog.Grid1 : dialog.Grid2;
            EXPECT_EQ(grid->currentRow(), c.row) << c.entries.first().text;
            EXPECT_EQ(grid->currentColumn(), c.column) << c.entries.first().text;
        }
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(storedRates(), before) << "nothing written";
    }
}

TEST_F(FeeSetTest, SavingWritesAllTenKindsCutToEightDecimals)
{
    // A rate the form does not show keeps its stored value.
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("update TbTransFee set JSFL=0.0007 where Type=1")));
    TFeeSetFm dialog;
    show(dialog);
    // Nine decimals ending in 9 tell cutting from rounding: cut to eight they give 0.12345678,
    // rounded they would give 0.12345679.
    typeCell(dialog.Grid1, 1, 2, QStringLiteral("0.123456789"));
    // Row 4 of this second grid is stored as kind 8, while row 1 of the first grid is kind 1;
    // column 3 is the minimum commission, ZDYJ.
    typeCell(dialog.Grid2, 4, 3, QStringLiteral("2.5"));
    showTab(dialog, 1);
    type(dialog.edYinHua2, QStringLiteral("0.002"));
    click(dialog.btnOk);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TbTransFee")), 10);
    EXPECT_DOUBLE_EQ(rate("YJFL", 1), 0.12345678);
    EXPECT_DOUBLE_EQ(rate("JSFL", 1), 0.0007);
    EXPECT_DOUBLE_EQ(rate("ZDYJ", 8), 2.5);
    EXPECT_DOUBLE_EQ(rate("YHSL", 10), 0.002);
    EXPECT_DOUBLE_EQ(rate("JSFSX", 10), 500);
    EXPECT_DOUBLE_EQ(rate("YJFL", 4), 0.0002) << "unchanged kinds are written as they were";

    // This dialog is not shown before it is read, so the cells must already be filled from the
    // book on construction.
    TFeeSetFm again;
    EXPECT_EQ(again.Grid1->item(1, 2)->text(), QStringLiteral("0.12345678"));
}

// A save the book refuses says why, keeps the dialog open with what was typed, writes nothing and
// leaves the fees worked out with the stored rates: the book's own trigger refusing the rows, and
// another program holding the book past the wait.
TEST_F(FeeSetTest, ARefusedSaveSaysWhyAndLeavesTheStoredRatesInUse)
{
    const QString before = storedRates();
    // Taken before any refusal and later compared exactly: the calculator must go on with the very
    // same value, not one that is merely close.
    const long double storedDuty = BookBondCalc().GetFee(1, 0).YHSL;
    TDBConnect &connection = *SharedConnection();
    sqlite3 *other = nullptr;
    // Each pair holds the step that makes the book refuse and the step that lifts it again. The
    // second must run before the next pair, or both refusals would be in force together.
    const std::vector<std::pair<std::function<void()>, std::function<void()>>> refusals{
        {[] {
             // A temporary trigger belongs to the connection that creates it and is not written to
             // the book file. It stops updates only, so the dialog can still read the rates; its
             // text 'read-only' comes back as the end of the warning.
             ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("create temp trigger FeesReadOnly before update on"
                                                           " common.TbTransFee begin select raise(abort, 'read-only'); end")));
         },
         [] { ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("drop trigger FeesReadOnly"))); }},
        {[&] {
             // A short wait makes the save give up after about a tenth of a second; the lambda
             // that lifts the refusal restores the usual time, because the connection is shared.
             connection.SetBusyTimeout(100);
             // A second connection of its own stands for the other program; its exclusive
             // transaction keeps the lock until the COMMIT below.
             sqlite3_open_v2(QFile::encodeName(connection.GetDBFile()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
             ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
         },
         [&] {
             sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
             sqlite3_close_v2(other);
             connection.SetBusyTimeout(TDBConnect::BusyTimeoutMs);
         }}};
    // In the order of the refusals, since both lists are read with the same index.
    const QStringList causes{QStringLiteral("账簿拒绝了这次修改，修改没有保存：read-only"), QString::fromUtf16(TDBConnect::BookInUse)};
    for (size_t refusal = 0; refusal < refusals.size(); ++refusal) {
        refusals[refusal].first();
        {
            TFeeSetFm dialog;
            show(dialog);
            typeCell(dialog.Grid1, 1, 1, QStringLiteral("0.004"));
            click(dialog.btnOk);
            EXPECT_EQ(takeBoxes(), QStringList{causes[int(refusal)]});
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.Grid1->item(1, 1)->text(), QStringLiteral("0.004"));
        }
        refusals[refusal].second();
        // Read only after the refusal is lifted, because the other connection's exclusive lock
        // could block this query as well.
        EXPECT_EQ(storedRates(), before) << refusal;
        EXPECT_EQ(BookBondCalc().GetFee(1, 0).YHSL, storedDuty) << "the rate not stored is not used";
    }
}

// Puts three securities into the book that differ in their fees. The security type is not the
// number of the fee kind: the stock has type 2 but is charged by the 沪市股票 row, kind 1.
class SecuPriceCalcTest : public CalcBook
{
protected:
    void SetUp() override
    {
        CalcBook::SetUp();
        Bond = addSecurity(QStringLiteral("019001"), QStringLiteral("国债"), 4);
        Stock = addSecurity(QStringLiteral("600036"), QStringLiteral("招商银行"), 2);
        HShare = addSecurity(QStringLiteral("00700"), QStringLiteral("腾讯"), 9);
    }
    static int addSecurity(const QString &code, const QString &name, int secuType)
    {
        TSecuritiesObj security;
        security.SecuCode = code;
        security.SecuName = name;
        security.SecuType = secuType;
        EXPECT_TRUE(security.Save());
        // Read after the save, as the tests compare this ID with the key of the drop-down list.
        return security.ID;
    }
    // Chooses the security in the pick list by its code, as the user types it.
    static void pickSecurity(TSecuPriceCalcFm &dialog, const QString &code)
    {
        // Set up before the key press, because that key is what opens the list. For "600036" the
        // drop-down gets "6", the search box gets "00036", and Return takes the match.
        WhenShown<TDropFM>([code](TDropFM &popup) {
            QTest::keyClicks(popup.SearchEdit(), code.mid(1));
            QTest::keyClick(popup.SearchEdit(), Qt::Key_Return);
        });
        dialog.ddlSecurity->setFocus();
        QTest::keyClick(dialog.ddlSecurity, char(code[0].unicode()));
        QApplication::processEvents();
    }
    // Types a holding and a target return; the price shown after "计算".
    static QString priceOf(TSecuPriceCalcFm &dialog, const char *cost, const char *quantity, const char *profit)
    {
        // The mode is chosen before the typing: switching to it resets the return to "0.00", so a
        // return typed earlier would be lost.
        click(dialog.rbSellPrice);
        type(dialog.edtCost, QString::fromLatin1(cost));
        type(dialog.edtQuantity, QString::fromLatin1(quantity));
        type(dialog.edtProfitRate, QString::fromLatin1(profit));
        click(dialog.btnCalc);
        return dialog.edtSellPrice->text();
    }
    static QString profitOf(TSecuPriceCalcFm &dialog, const char *cost, const char *quantity, const char *price)
    {
        // The price edit is read-only while the price is the result, so this mode has to be on
        // before a price can be typed. A refused calculation returns the placeholder text instead
        // of a number.
        click(dialog.rbProfitRate);
        type(dialog.edtCost, QString::fromLatin1(cost));
        type(dialog.edtQuantity, QString::fromLatin1(quantity));
        type(dialog.edtSellPrice, QString::fromLatin1(price));
        click(dialog.btnCalc);
        return dialog.edtProfitRate->text();
    }

    int Bond = 0, Stock = 0, HShare = 0;
};

TEST_F(SecuPriceCalcTest, WithoutFeesThePriceIsTheCostGrownByTheReturn)
{
    TSecuPriceCalcFm dialog;
    show(dialog);
    EXPECT_EQ(dialog.edtCost->text(), QStringLiteral("0.00"));
    EXPECT_EQ(dialog.edtQuantity->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.edtProfitRate->text(), QStringLiteral("0.00"));
    EXPECT_EQ(dialog.edtSellPrice->text(), QStringLiteral("计算得出"));
    EXPECT_TRUE(dialog.edtSellPrice->isReadOnly());
    EXPECT_TRUE(dialog.lblAcctName->isHidden()) << "no account preset";

    click(dialog.btnCalc);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("请选择证券代码！")});
    pickSecurity(dialog, QStringLiteral("00700"));
    ASSERT_EQ(dialog.ddlSecurity->Key(), HShare);

    // An H share has no fee kind: 10000 × 1.1 / 1000.
    EXPECT_EQ(priceOf(dialog, "10000", "1000", "10"), QStringLiteral("11.0000"));
    // Just above the limit of -100: 10000 × 0.0001 / 1000 = 0.001, shown with four decimals.
    EXPECT_EQ(priceOf(dialog, "10000", "1000", "-99.99"), QStringLiteral("0.0010"));
    // The way back: 12 × 1000 = 12000, which is 2000 or 20 % over the cost.
    EXPECT_EQ(profitOf(dialog, "10000", "1000", "12"), QStringLiteral("20.0000"));
    EXPECT_TRUE(takeBoxes().isEmpty());
    // Editing the return asks for the price again.
    click(dialog.rbSellPrice);
    EXPECT_EQ(dialog.edtProfitRate->text(), QStringLiteral("0.00"));
    EXPECT_EQ(dialog.edtSellPrice->text(), QStringLiteral("计算得出"));
}

TEST_F(SecuPriceCalcTest, BadEntriesAreRefusedInOrder)
{
    TSecuPriceCalcFm dialog;
    show(dialog);
    pickSecurity(dialog, QStringLiteral("00700"));
    // One bad value in each row, the others being valid, so the warning must name that field. A
    // quantity of 1.5 is refused for not being whole, and a return of -100 would mean a price of
    // zero.
    const struct {
        const char *cost, *quantity, *profit;
        const char16_t *warning;
    } rows[] = {
        {"0", "1000", "10", u"请在持仓总成本中输入一个正数！"},
        {"-", "1000", "10", u"请在持仓总成本中输入一个正数！"},
        {"10000", "1.5", "10", u"请在持仓数量中输入一个正数！"},
        {"10000", "0", "10", u"请在持仓数量中输入一个正数！"},
        {"10000", "1000", "-100", u"请输入目标收益率！"},
        {"10000", "1000", "", u"请输入目标收益率！"},
    };
    for (const auto &row : rows) {
        // A refused calculation must leave the placeholder standing, not a price.
        EXPECT_EQ(priceOf(dialog, row.cost, row.quantity, row.profit), QStringLiteral("计算得出"));
        EXPECT_EQ(takeBoxes(), QStringList{QString::fromUtf16(row.warning)}) << row.cost << row.quantity << row.profit;
    }
    EXPECT_EQ(profitOf(dialog, "10000", "1000", "0"), QStringLiteral("计算得出"));
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("请在卖出单价中输入一个正数！")});
}

TEST_F(SecuPriceCalcTest, AFeeTableEditedAndSavedIsWhatTheCalculatorUses)
{
    {
        // With the shipped fees the return is (10100 − 2.02 − 10000) / 10000 = 0.9798 %. The
        // commission of 2.02 is above the minimum of 1, so the rate decides.
        TSecuPriceCalcFm dialog;
        show(dialog);
        pickSecurity(dialog, QStringLiteral("019001"));
        ASSERT_EQ(dialog.ddlSecurity->Key(), Bond);
        // The shipped bond fees: A = 10000 × 101 / 100 = 10100, commission 10100 × 0.02 % = 2.02.
        EXPECT_EQ(profitOf(dialog, "10000", "10000", "101"), QStringLiteral("0.9798"));
    }
    {
        TFeeSetFm fees;
        show(fees);
        // 沪市股票: stamp duty 0.2 %, commission 0.3 % (at least 5), transfer fee 1 per 1000 shares.
        typeCell(fees.Grid1, 1, 1, QStringLiteral("0.002"));
        // This and the next two cells are typed although the shipped values may be the same, so
        // that the sums below rest on figures given here.
        typeCell(fees.Grid1, 1, 2, QStringLiteral("0.003"));
        typeCell(fees.Grid1, 1, 3, QStringLiteral("5"));
        typeCell(fees.Grid1, 1, 5, QStringLiteral("1"));
        // 沪市债券 without fees.
        typeCell(fees.Grid1, 4, 2, QStringLiteral("0"));
        // The minimum has to go too: with a rate of 0 and a minimum of 1 the commission would
        // still be 1, and the return 0.99 instead of 1.
        typeCell(fees.Grid1, 4, 3, QStringLiteral("0"));
        click(fees.btnOk);
        ASSERT_EQ(fees.result(), QDialog::Accepted);
    }
    TSecuPriceCalcFm dialog;
    show(dialog);
    pickSecurity(dialog, QStringLiteral("019001"));
    EXPECT_EQ(profitOf(dialog, "10000", "10000", "101"), QStringLiteral("1.0000")) << "(10100 − 10000) / 10000";

    pickSecurity(dialog, QStringLiteral("600036"));
    // The same dialog now works with the stock's fees. In both results below the commission is
    // about 33, well above the minimum of 5, so it grows in step with the price and the price can
    // be solved for directly.
    ASSERT_EQ(dialog.ddlSecurity->Key(), Stock);
    // 1000 at 11: A = 11000, stamp duty 22, commission 33, transfer 1: (11000 − 10000 − 56) / 10000.
    EXPECT_EQ(profitOf(dialog, "10000", "1000", "11"), QStringLiteral("9.4400"));
    // 11000 after fees: 1000 P − (0.002 + 0.003) × 1000 P − 1 = 11000, P = 11001 / 995 = 11.05628.
    EXPECT_EQ(priceOf(dialog, "10000", "1000", "10"), QStringLiteral("11.0563"));
    EXPECT_TRUE(takeBoxes().isEmpty());
}

} // namespace
