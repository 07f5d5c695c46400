// The fixed-deposit dialogs: a deposit from a source account, a withdrawal with the principal and
// interest it proposes (early and at maturity), and a maturity rolled over for a new term; each check
// shows its message and writes nothing.
#include <QCheckBox>
#include <functional>
#include <type_traits>

#include "TransDlgBook.h"
#include "controls/LBCalcuEdit.h"
#include "entry/dialogs/CashWithDrawDlg.h"
#include "entry/dialogs/FixDepMatureDlg.h"
#include "entry/dialogs/LZCashDepDlg.h"
#include "model/AcctBalaAdjust.h"
#include "model/DepositAcct.h"
#include "model/Xfer.h"

class FixedDepositDlgTest : public TransDlgBook
{
protected:
    void SetUp() override
    {
        TransDlgBook::SetUp();
        // The current-deposit rate (the table's kind for every other deposit kind): 0.72 %.
        ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("delete from HbRate where CurrType=1 and DepoType=2")));
        ASSERT_TRUE(TLbQuery().ExecSQL(
            QStringLiteral("insert into HbRate (CurrType, DepoType, DepoTime, ARate) values (1, 2, 0, 7200)")));
        // 10,000 for a year from 2024-01-15 at 2.25 %: 10,225 at maturity.
        deposit = newDeposit(QStringLiteral("一年定期"), 10225);
    }
    // The terms of a lump-sum deposit in yuan, paid in on its begin date from an account.
    struct Terms {
        QDate Begin{2024, 1, 15};
        int Months = 12;
        int Amount = 10000;
        double Rate = 2.25;
        int Source = 0; // 0: the wallet
        uint8_t Type = TFixedDepositAcct::LumpSum;
    };
    // A lump-sum deposit of 10,000 from the wallet, begun 2024-01-15 for 12 months.
    int newDeposit(const QString &name, double endAmount) { return newDeposit(name, endAmount, Terms()); }
    int newDeposit(const QString &name, double endAmount, const Terms &terms)
    {
        TFixedDepositAcct acct;
        acct.Name = name;
        acct.CurrType = Rmb;
        acct.DepositType = terms.Type;
        acct.BeginDate = terms.Begin;
        acct.EndDate = terms.Begin.addMonths(terms.Months);
        acct.Term = terms.Months;
        acct.InitSum = terms.Amount;
        acct.SetYRate(terms.Rate);
        acct.EndAmount = endAmount;
        acct.SetIsRemind(false);
        EXPECT_TRUE(acct.Save());
        TFixedLZDeposit paid;
        paid.SetOutAcct(terms.Source ? terms.Source : wallet);
        paid.SetInAcct(acct.ID);
        paid.SetCurrency(Rmb);
        paid.SetAmount(Currency::fromInt(terms.Amount));
        paid.TransDate = DateToDateTime(acct.BeginDate);
        EXPECT_TRUE(paid.Save());
        return acct.ID;
    }
    static std::unique_ptr<TFixedDepositAcct> loaded(int id)
    {
        auto acct = std::make_unique<TFixedDepositAcct>();
        EXPECT_TRUE(acct->Load(id));
        return acct;
    }
    std::vector<int> transactionsAfterSetUp() const
    {
        std::vector<int> ids = liveIds();
        ids.erase(std::remove(ids.begin(), ids.end(), firstDeposit()), ids.end());
        return ids;
    }
    static int firstDeposit() { return int(value(QStringLiteral("select min(ID) as v from TBTransaction"))); }

    // The salary card opened on the day with 20,000.00.
    void openSalaryCard(const QDate &day)
    {
        TCashAdjust opening;
        opening.SetAcct(salary);
        opening.SetDirection(1);
        opening.SetAmount(Currency::fromInt(20000));
        opening.ObjectID = Rmb;
        opening.TransDate = DateToDateTime(day);
        ASSERT_TRUE(opening.Save());
    }
    // The withdrawal or maturity dialog of the deposit, dated Date and paying into the salary card,
    // filled further by Fill, saved.
    template <class Dialog>
    void saveOn(Dialog &dialog, int acct, const QString &date,
                const std::type_identity_t<std::function<void(Dialog &)>> &fill = {})
    {
        dialog.PresetAcct = acct;
        openDialog(dialog);
        typeDate(dialog.edTransDate, date);
        pick(dialog.selCashInAcct, salary);
        if (fill)
            fill(dialog);
        click(dialog.btnSaveExit);
    }
    // The check box ticked with the space bar.
    static void check(QCheckBox *box)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        ASSERT_TRUE(box->isChecked());
    }

    int deposit = 0;
};

TEST_F(FixedDepositDlgTest, ADepositMovesTheAmountFromItsSourceInTheDepositsCurrency)
{
    struct Case {
        const char *name;
        int deposit;
        int source;
        const char16_t *amount;
        const char16_t *message;
        const char *focus;
    };
    const Case cases[] = {
        {"no deposit", 0, wallet, u"5", u"请选择一个定期账户", "selAcct"},
        {"other currency", -1, dollars, u"5", u"账户的币种不一样，不能保存", "SelCAcct"},
        {"empty amount", -1, wallet, u"", u"请输入金额", "edAmount"},
        {"zero", -1, wallet, u"0", u"金额不能为零和负数", "edAmount"},
    };
    const qint64 before = count("TBTransaction");
    for (const Case &c : cases) {
        TLZCashDepDlgFm dialog;
        openDialog(dialog);
        if (c.deposit)
            pick(dialog.selAcct, deposit);
        if (c.source)
            pick(dialog.SelCAcct, c.source);
        type(dialog.edAmount, QString::fromUtf16(c.amount));
        click(dialog.btnSaveExit);
        expectRefused(dialog, c.message, c.focus, c.name);
    }
    EXPECT_EQ(count("TBTransaction"), before);

    openSalaryCard(QDate(2024, 1, 1));
    TLZCashDepDlgFm dialog;
    dialog.PresetAcct = deposit;
    openDialog(dialog);
    EXPECT_LT(dialog.SelCAcct->IndexOfKey(exchange), 0) << "a deposit comes from cash, current, card or cheque";
    pick(dialog.SelCAcct, salary);
    type(dialog.edAmount, QStringLiteral("2500.5"));
    click(dialog.btnSaveExit);
    EXPECT_TRUE(warnings().isEmpty());
    ASSERT_EQ(transactionsAfterSetUp().size(), 2u);
    const int id = transactionsAfterSetUp()[1];
    EXPECT_EQ(kindOf(id), 8);
    EXPECT_EQ(lines(id), (std::vector<TLineRow>{{salary, 0, Rmb, Raw(-2500.5)}, {deposit, 0, Rmb, Raw(2500.5)}}));
}

TEST_F(FixedDepositDlgTest, AWithdrawalProposesPrincipalAndInterestByItsDate)
{
    const int low = newDeposit(QStringLiteral("低息定期"), 9000);
    Terms educationTerms;
    educationTerms.Type = TFixedDepositAcct::Education;
    const int education = newDeposit(QStringLiteral("教育储蓄"), 10225, educationTerms);
    struct Case {
        const char *name;
        int acct;
        const char16_t *date;
        const char16_t *principal;
        const char16_t *interest;
        const char16_t *sum;
    };
    // Early, 2024-01-15 to 2024-04-15: 90 days of 30/360 at 0.72 %, taxed:
    // 10000 × 0.0072 × 90 / 360 × 0.8 = 14.40. On the end date: 10225 − 10000 = 225. A maturity
    // amount below the value proposes no interest.
    const Case cases[] = {
        {"early", deposit, u"2024-04-15", u"10,000.00", u"14.40", u"10,225.00"},
        // Education savings early: the same taxed current-deposit interest.
        {"education savings early", education, u"2024-04-15", u"10,000.00", u"14.40", u"10,225.00"},
        {"end date", deposit, u"2025-01-15", u"10,000.00", u"225.00", u"10,225.00"},
        {"after it", deposit, u"2025-03-01", u"10,000.00", u"225.00", u"10,225.00"},
        {"below the value", low, u"2025-01-15", u"10,000.00", u"0.00", u"9,000.00"},
    };
    for (const Case &c : cases) {
        TCashWithDrawDlgFm dialog;
        dialog.PresetAcct = deposit;
        openDialog(dialog);
        if (c.acct != deposit)
            pick(dialog.selFixedAcct, c.acct);
        typeDate(dialog.edTransDate, QString::fromUtf16(c.date));
        EXPECT_EQ(dialog.edAmount->text(), QString::fromUtf16(c.principal)) << c.name;
        EXPECT_EQ(dialog.EdInterest->text(), QString::fromUtf16(c.interest)) << c.name;
        EXPECT_EQ(dialog.edSum->text(), QString::fromUtf16(c.sum)) << c.name;
    }
}

TEST_F(FixedDepositDlgTest, AnEarlyWithdrawalIsStoredWithTheDepositsMaturityAmount)
{
    struct Case {
        const char *name;
        int to;
        const char16_t *principal;
        const char16_t *interest;
        const char16_t *sum;
        const char16_t *message;
        const char *focus;
    };
    const Case cases[] = {
        {"other currency", dollars, u"1", u"1", u"1", u"账户的币种不一样，不能保存", "selCashInAcct"},
        {"negative principal", salary, u"-1", u"1", u"1", u"本金不能为负数", "edAmount"},
        {"negative interest", salary, u"1", u"-1", u"1", u"利息不能为负数", "EdInterest"},
        {"both zero", salary, u"0", u"0", u"1", u"本金和利息不能同时为零", "edAmount"},
        {"negative maturity amount", salary, u"1", u"0", u"-1", u"到期金额不能为负数", "edSum"},
    };
    for (const Case &c : cases) {
        TCashWithDrawDlgFm dialog;
        dialog.PresetAcct = deposit;
        openDialog(dialog);
        if (c.to)
            pick(dialog.selCashInAcct, c.to);
        type(dialog.edAmount, QString::fromUtf16(c.principal));
        type(dialog.EdInterest, QString::fromUtf16(c.interest));
        type(dialog.edSum, QString::fromUtf16(c.sum));
        click(dialog.btnSaveExit);
        expectRefused(dialog, c.message, c.focus, c.name);
    }
    EXPECT_TRUE(transactionsAfterSetUp().empty());
    EXPECT_DOUBLE_EQ(loaded(deposit)->EndAmount, 10225);

    TCashWithDrawDlgFm dialog;
    dialog.PresetAcct = deposit;
    openDialog(dialog);
    typeDate(dialog.edTransDate, QStringLiteral("2024-04-15"));
    pick(dialog.selCashInAcct, salary);
    type(dialog.edSum, QStringLiteral("0"));
    click(dialog.btnSaveExit);
    EXPECT_TRUE(warnings().isEmpty());
    ASSERT_EQ(transactionsAfterSetUp().size(), 1u);
    const int id = transactionsAfterSetUp()[0];
    EXPECT_EQ(kindOf(id), 9);
    EXPECT_EQ(lines(id), (std::vector<TLineRow>{{deposit, 0, Rmb, Raw(-10000)},
                                                {salary, 0, Rmb, Raw(10000)},
                                                {salary, 3, Rmb, Raw(14.40)},
                                                {-1, 3, Rmb, Raw(-14.40)}}));
    EXPECT_DOUBLE_EQ(loaded(deposit)->EndAmount, 0);

    // Editing it keeps the stored amounts when the date changes.
    auto stored = TStdTransaction::CreateFromID(id);
    ASSERT_TRUE(stored);
    TCashWithDrawDlgFm edit;
    edit.TransID = id;
    openDialog(edit, stored.get());
    typeDate(edit.edTransDate, QStringLiteral("2025-01-15"));
    EXPECT_EQ(edit.EdInterest->text(), QStringLiteral("14.40"));
    EXPECT_EQ(edit.edSum->text(), QStringLiteral("0.00"));
}

TEST_F(FixedDepositDlgTest, AMaturityRolledOverStartsANewTermWithPrincipalAndInterest)
{
    struct Case {
        const char *name;
        int to;
        bool rollOver;
        const char16_t *principal;
        const char16_t *interest;
        const char16_t *message;
        const char *focus;
    };
    const Case cases[] = {
        {"other currency", dollars, false, u"1", u"1", u"账户的币种不一样，不能保存", "selCashInAcct"},
        {"empty principal", salary, false, u"", u"1", u"请输入到期本金", "edAmount"},
        {"zero principal", 0, true, u"0", u"1", u"到期本金不能为零和负数", "edAmount"},
        {"empty interest", salary, false, u"1", u"", u"请输入利息", "edInterest"},
        {"negative interest", 0, true, u"1", u"-1", u"利息不能为负数", "edInterest"},
    };
    for (const Case &c : cases) {
        TFixDepMatureDlgFm dialog;
        dialog.PresetAcct = deposit;
        openDialog(dialog);
        if (c.to)
            pick(dialog.selCashInAcct, c.to);
        if (c.rollOver)
            check(dialog.RzCbContinue);
        type(dialog.edAmount, QString::fromUtf16(c.principal));
        type(dialog.edInterest, QString::fromUtf16(c.interest));
        click(dialog.btnSaveExit);
        expectRefused(dialog, c.message, c.focus, c.name);
    }
    EXPECT_TRUE(transactionsAfterSetUp().empty());

    TFixDepMatureDlgFm dialog;
    dialog.PresetAcct = deposit;
    openDialog(dialog);
    typeDate(dialog.edTransDate, QStringLiteral("2025-01-15"));
    EXPECT_EQ(dialog.edAmount->text(), QStringLiteral("10,000.00"));
    EXPECT_EQ(dialog.edInterest->text(), QStringLiteral("225.00"));
    check(dialog.RzCbContinue);
    click(dialog.btnSaveExit);
    EXPECT_TRUE(warnings().isEmpty());
    ASSERT_EQ(transactionsAfterSetUp().size(), 1u);
    const int id = transactionsAfterSetUp()[0];
    EXPECT_EQ(kindOf(id), 10);
    EXPECT_EQ(lines(id), (std::vector<TLineRow>{{deposit, 0, Rmb, Raw(-10000)},
                                                {deposit, 0, Rmb, Raw(10000)},
                                                {deposit, 3, Rmb, Raw(225)},
                                                {-1, 3, Rmb, Raw(-225)}}));
    const auto rolled = loaded(deposit);
    EXPECT_EQ(rolled->BeginDate, QDate(2025, 1, 15));
    EXPECT_EQ(rolled->EndDate, QDate(2026, 1, 15));
    EXPECT_DOUBLE_EQ(rolled->InitSum, 10225);
    EXPECT_FALSE(rolled->GetFinished());
}

// A withdrawal (with its interest) or a maturity dated before the deposit began cannot have happened:
// refused with its own message, nothing stored. The deposit began 2024-01-15.
TEST_F(FixedDepositDlgTest, NothingComesOutOfADepositBeforeItBegan)
{
    const auto before = liveIds();
    for (const char16_t *date : {u"1900-01-01", u"2024-01-14"}) {
        TCashWithDrawDlgFm withdrawal;
        saveOn(withdrawal, deposit, QString::fromUtf16(date),
                                   [](TCashWithDrawDlgFm &d) { type(d.EdInterest, QStringLiteral("10")); });
        expectRefused(withdrawal, u"取款日期不能早于存款的起存日期", "edTransDate", "withdrawal");

        TFixDepMatureDlgFm maturity;
        saveOn(maturity, deposit, QString::fromUtf16(date),
                                   [](TFixDepMatureDlgFm &d) { type(d.edAmount, QStringLiteral("10000")); });
        expectRefused(maturity, u"到期日期不能早于存款的起存日期", "edTransDate", "maturity");
    }
    EXPECT_EQ(liveIds(), before);

    // On its begin date a withdrawal is taken without a question.
    TCashWithDrawDlgFm withdrawal;
    saveOn(withdrawal, deposit, QStringLiteral("2024-01-15"),
                               [](TCashWithDrawDlgFm &d) { type(d.edAmount, QStringLiteral("100")); });
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_EQ(liveIds().size(), before.size() + 1);
}

// A 3-month deposit of 2,000.00 begun 2026-12-11 at 1.8 %: 2,009.00 at its end, 2027-03-11. Its
// maturity dated 2026-12-16 proposes the full term's 9.00; rolled over, the new term begins on
// 2027-03-11, and the money can still be taken out on any day since the deposit first began.
TEST_F(FixedDepositDlgTest, AfterARollOverAWithdrawalComparesWithTheDepositsFirstBeginDate)
{
    Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
    openSalaryCard(QDate(2026, 12, 1));
    const int threeMonths = newDeposit(QStringLiteral("三个月定期"), 2009, {QDate(2026, 12, 11), 3, 2000, 1.8, salary});
    ASSERT_EQ(loaded(threeMonths)->EndDate, QDate(2027, 3, 11));

    TFixDepMatureDlgFm maturity;
    maturity.PresetAcct = threeMonths;
    openDialog(maturity);
    typeDate(maturity.edTransDate, QStringLiteral("2026-12-16"));
    EXPECT_EQ(maturity.edAmount->text(), QStringLiteral("2,000.00"));
    EXPECT_EQ(maturity.edInterest->text(), QStringLiteral("9.00"));
    check(maturity.RzCbContinue);
    click(maturity.btnSaveExit);
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_EQ(loaded(threeMonths)->BeginDate, QDate(2027, 3, 11));
    const auto before = liveIds();

    // Before the first begin date: refused with its reason, nothing stored.
    TCashWithDrawDlgFm early;
    saveOn(early, threeMonths, QStringLiteral("2026-12-10"));
    expectRefused(early, u"取款日期不能早于存款的起存日期", "edTransDate", "before the first begin");
    EXPECT_EQ(liveIds(), before);

    // After it, within the term the roll-over has not yet begun: the whole 2,009.00 comes out.
    TCashWithDrawDlgFm withdrawal;
    saveOn(withdrawal, threeMonths, QStringLiteral("2026-12-20"), [](TCashWithDrawDlgFm &d) {
        EXPECT_EQ(d.edAmount->text(), QStringLiteral("2,009.00"));
        type(d.EdInterest, QStringLiteral("0"));
    });
    EXPECT_TRUE(warnings().isEmpty());
    ASSERT_EQ(liveIds().size(), before.size() + 1);
    const int id = liveIds().back();
    EXPECT_EQ(kindOf(id), 9);
    EXPECT_EQ(lines(id), (std::vector<TLineRow>{{threeMonths, 0, Rmb, Raw(-2009)},
                                                {salary, 0, Rmb, Raw(2009)},
                                                {salary, 3, Rmb, 0},
                                                {-1, 3, Rmb, 0}}));
    EXPECT_EQ(cached(threeMonths, Rmb), 0);
    EXPECT_EQ(cached(salary, Rmb), Raw(20000 - 2000 + 2009));
}

// A deposit without a source, a withdrawal and a maturity without a receiving account are taken: the
// missing side's lines carry no account, the dialog shows its list empty (it offers no "<无>") when
// the entry opens again and saves it again as it is; every account's balance is still the sum of its
// lines, and every entry's lines add up to nothing.
TEST_F(FixedDepositDlgTest, EntriesWithoutTheirOtherAccountAreStoredAndSavedAgain)
{
    const auto expectNoneChosen = [](const TLBDropDownList *list) {
        EXPECT_EQ(list->Key(), 0) << list->objectName().toStdString();
        EXPECT_EQ(list->text(), QString()) << list->objectName().toStdString();
        EXPECT_LT(list->IndexOfKey(0), 0) << list->objectName().toStdString();
    };
    // The stored entry opened in its dialog; the entry lives as long as the dialog shows it.
    const auto reopened = [](TTransDlgFm &dialog, int id) {
        std::unique_ptr<TStdTransaction> stored = TStdTransaction::CreateFromID(id);
        EXPECT_TRUE(stored);
        dialog.TransID = id;
        openDialog(dialog, stored.get());
        return stored;
    };

    TLZCashDepDlgFm deposit1;
    deposit1.PresetAcct = deposit;
    openDialog(deposit1);
    expectNoneChosen(deposit1.SelCAcct);
    typeDate(deposit1.edTransDate, QStringLiteral("2024-02-01"));
    type(deposit1.edAmount, QStringLiteral("300"));
    click(deposit1.btnSaveExit);
    EXPECT_TRUE(warnings().isEmpty());
    ASSERT_EQ(transactionsAfterSetUp().size(), 1u);
    const int paidIn = transactionsAfterSetUp()[0];
    EXPECT_EQ(lines(paidIn), (std::vector<TLineRow>{{0, 0, Rmb, Raw(-300)}, {deposit, 0, Rmb, Raw(300)}}));
    {
        std::unique_ptr<TStdTransaction> stored;
        TLZCashDepDlgFm again;
        stored = reopened(again, paidIn);
        expectNoneChosen(again.SelCAcct);
        EXPECT_EQ(again.edAmount->text(), QStringLiteral("300.00"));
        type(again.edAmount, QStringLiteral("350"));
        click(again.btnSaveExit);
        EXPECT_TRUE(warnings().isEmpty());
        EXPECT_FALSE(again.isVisible());
    }
    EXPECT_EQ(lines(paidIn), (std::vector<TLineRow>{{0, 0, Rmb, Raw(-350)}, {deposit, 0, Rmb, Raw(350)}}));

    // Early, 2024-01-15 to 2024-04-15: 10000 × 0.0072 × 90 / 360 × 0.8 = 14.40 on the 10,350.00 held.
    TCashWithDrawDlgFm withdrawal;
    withdrawal.PresetAcct = deposit;
    openDialog(withdrawal);
    expectNoneChosen(withdrawal.selCashInAcct);
    typeDate(withdrawal.edTransDate, QStringLiteral("2024-04-15"));
    EXPECT_EQ(withdrawal.edAmount->text(), QStringLiteral("10,350.00"));
    EXPECT_EQ(withdrawal.EdInterest->text(), QStringLiteral("14.40"));
    click(withdrawal.btnSaveExit);
    EXPECT_TRUE(warnings().isEmpty());
    ASSERT_EQ(transactionsAfterSetUp().size(), 2u);
    const int takenOut = transactionsAfterSetUp()[1];
    const std::vector<TLineRow> withdrawn{{deposit, 0, Rmb, Raw(-10350)},
                                          {0, 0, Rmb, Raw(10350)},
                                          {0, 3, Rmb, Raw(14.40)},
                                          {-1, 3, Rmb, Raw(-14.40)}};
    EXPECT_EQ(lines(takenOut), withdrawn);
    {
        std::unique_ptr<TStdTransaction> stored;
        TCashWithDrawDlgFm again;
        stored = reopened(again, takenOut);
        expectNoneChosen(again.selCashInAcct);
        click(again.btnSaveExit);
        EXPECT_TRUE(warnings().isEmpty());
        EXPECT_FALSE(again.isVisible());
    }
    EXPECT_EQ(lines(takenOut), withdrawn);

    // A second deposit matures on its end date without a roll-over: 10,000.00 and 225.00 leave the book.
    const int second = newDeposit(QStringLiteral("第二张定期"), 10225);
    TFixDepMatureDlgFm maturity;
    maturity.PresetAcct = second;
    openDialog(maturity);
    expectNoneChosen(maturity.selCashInAcct);
    typeDate(maturity.edTransDate, QStringLiteral("2025-01-15"));
    click(maturity.btnSaveExit);
    EXPECT_TRUE(warnings().isEmpty());
    const int matured = liveIds().back();
    const std::vector<TLineRow> maturedLines{
        {second, 0, Rmb, Raw(-10000)}, {0, 0, Rmb, Raw(10000)}, {0, 3, Rmb, Raw(225)}, {-1, 3, Rmb, Raw(-225)}};
    EXPECT_EQ(kindOf(matured), 10);
    EXPECT_EQ(lines(matured), maturedLines);
    EXPECT_TRUE(loaded(second)->GetFinished());
    {
        std::unique_ptr<TStdTransaction> stored;
        TFixDepMatureDlgFm again;
        stored = reopened(again, matured);
        expectNoneChosen(again.selCashInAcct);
        EXPECT_FALSE(again.RzCbContinue->isChecked());
        click(again.btnSaveExit);
        EXPECT_TRUE(warnings().isEmpty());
        EXPECT_FALSE(again.isVisible());
    }
    EXPECT_EQ(lines(matured), maturedLines);
    EXPECT_TRUE(loaded(second)->GetFinished());

    // The audit: balances as their lines, entries that add up to nothing, no balance of "no account".
    TLbQuery q;
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select AcctID, TransObjectID, sum(Amount) from TBStatement where AcctID>0"
                                         " group by AcctID, TransObjectID")));
    for (; !q.Eof(); q.Next())
        EXPECT_EQ(cached(q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger()), q.Fields(2)->AsInt64())
            << "account " << q.Fields(0)->AsInteger();
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from (select TransID from TBStatement group by TransID,"
                                   " TransObjectID having sum(Amount)<>0)")),
              0);
    EXPECT_EQ(cached(0, Rmb), 0);
    EXPECT_EQ(cached(deposit, Rmb), 0);
    EXPECT_EQ(cached(second, Rmb), 0);
}

// A deposit funded on a date before its source account was opened, or before the deposit itself
// began, asks first (default 否): 否 stores nothing and keeps the dialog, 是 stores it.
TEST_F(FixedDepositDlgTest, ADepositDatedBeforeItsAccountsWereOpenedAsksFirst)
{
    openSalaryCard(QDate(2024, 3, 1));
    struct Case {
        const char *name;
        const char16_t *date;
        bool asked;
        const char16_t *overdraft;
    } cases[] = {
        {"before the card", u"2024-02-01", true, u"500.00"},
        {"before the card and the deposit", u"2024-01-10", true, u"1,000.00"},
        {"on the card's opening", u"2024-03-01", false, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = liveIds();
        TLZCashDepDlgFm dialog;
        dialog.PresetAcct = deposit;
        openDialog(dialog);
        typeDate(dialog.edTransDate, QString::fromUtf16(c.date));
        pick(dialog.SelCAcct, salary);
        type(dialog.edAmount, QStringLiteral("500"));
        const QString question = QStringLiteral("日期为%1，是否继续?").arg(QString::fromUtf16(c.date));
        if (c.asked) {
            fixture.ui.boxAnswers = {IDNO};
            click(dialog.btnSaveExit);
            ASSERT_EQ(fixture.ui.boxes.size(), 1u);
            EXPECT_EQ(fixture.ui.boxes[0].text, question);
            EXPECT_EQ(fixture.ui.boxes[0].flags & 0xF, unsigned(MB_YESNO));
            EXPECT_TRUE(fixture.ui.boxes[0].flags & MB_DEFBUTTON2) << "否 is the default";
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(liveIds(), before);
            fixture.ui.boxes.clear();
            fixture.ui.boxAnswers = {IDYES};
        }
        click(dialog.btnSaveExit);
        // Before the card was opened it held nothing: the amount overdraws it (with what the cases
        // before booked then), and that is asked too.
        const QString overdraft = QStringLiteral("账户\"工资卡\"透支%1元(人民币)，是否继续?").arg(QString::fromUtf16(c.overdraft));
        EXPECT_EQ(warnings(), (c.asked ? QStringList{question, overdraft} : QStringList()));
        EXPECT_EQ(liveIds().size(), before.size() + 1);
        fixture.ui.boxes.clear();
    }
}
