// The reconciliation dialog: the book balance before the date, the difference booked as a
// reconciliation or as income or expense, the checks, and the currency of the account.
#include <QLabel>
#include <QRadioButton>

#include "TransDlgBook.h"
#include "controls/LBCalcuEdit.h"
#include "controls/fqDatetimePicker.h"
#include "entry/dialogs/ReconcileDlg.h"
#include "model/AcctBalaAdjust.h"
#include "model/Reconcile.h"

// Opens the reconciliation dialog on a test book, types a real balance, saves, and reads back the
// lines that were booked. SetUp puts two amounts on the wallet, 1234.56 on 1 June and 100 on 20
// June; the dialog opens on a date that takes in the first but not the second, so its book balance
// starts at 1,234.56. What gets booked is the real balance minus the book balance.
class ReconcileDlgTest : public TransDlgBook
{
protected:
    void SetUp() override
    {
        TransDlgBook::SetUp();
        adjust(wallet, Rmb, 1234.56, QDate(2024, 6, 1));
        adjust(wallet, Rmb, 100, QDate(2024, 6, 20));
    }
    // Books an amount through the model, without the dialog. The amount is a change and not a new
    // balance: 100 on top of 1234.56 makes 1,334.56. A failed save is reported but does not stop
    // the test.
    static int adjust(int acct, int currency, double amount, const QDate &date)
    {
        TCashAdjust t;
        t.SetAcct(acct);
        t.ObjectID = currency;
        t.SetAmount(Currency::fromDouble(amount));
        t.TransDate = DateToDateTime(date);
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
    // The reconciliation saved last.
    static int last() { return liveIds().empty() ? 0 : liveIds().back(); }
};

TEST_F(ReconcileDlgTest, TheDifferenceIsBookedSoThatTheBalanceIsTheRealOne)
{
    struct Case {
        const char *name;
        bool asIncExp;
        const char16_t *real;
        int kind;
        std::vector<TLineRow> lines;
    };
    // Against a book balance of 1234.56, 1200 gives -34.56 and 1300 gives 65.44. The adjustment
    // writes one line on the wallet; expense and income write a second one with the opposite
    // amount, so that the two add up to zero. Both click the same radio button: the sign of the
    // difference decides which of them is booked.
    const Case cases[] = {
        {"adjustment", false, u"1200.00", 7, {{wallet, 0, Rmb, Raw(-34.56)}}},
        {"expense", true, u"1200", 2, {{wallet, 7, Rmb, Raw(-34.56)}, {-1, 7, Rmb, Raw(34.56)}}},
        {"income", true, u"1300", 1, {{wallet, 6, Rmb, Raw(65.44)}, {-1, 6, Rmb, Raw(-65.44)}}},
    };
    for (const Case &c : cases) {
        TReconcileDlgFm dialog;
        dialog.PresetAcct = wallet;
        openDialog(dialog);
        EXPECT_EQ(dialog.LbOrigin->text(), QStringLiteral("1,234.56")) << c.name;
        EXPECT_EQ(dialog.selCurr->Key(), Rmb) << c.name;
        EXPECT_FALSE(dialog.selCurr->isEnabled()) << c.name;
        click(c.asIncExp ? dialog.RdIncExp : dialog.RdBala);
        type(dialog.edNewBalance, QString::fromUtf16(c.real));
        click(dialog.btnSaveExit);
        EXPECT_EQ(dialog.result(), TTransDlgFm::ResultSaved) << c.name;
        EXPECT_EQ(kindOf(last()), c.kind) << c.name;
        EXPECT_EQ(lines(last()), c.lines) << c.name;
        // Undone for the next case.
        auto saved = TStdTransaction::CreateFromID(last());
        // Left in the book, the -34.56 of the first case would make the next dialog open at
        // 1,200.00 instead of 1,234.56.
        ASSERT_TRUE(saved && saved->Delete());
    }
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(ReconcileDlgTest, TheBookBalanceFollowsTheDate)
{
    TReconcileDlgFm dialog;
    dialog.PresetAcct = wallet;
    openDialog(dialog);
    EXPECT_EQ(dialog.LbOrigin->text(), QStringLiteral("1,234.56"));
    // The chosen day itself counts: the 100 booked on 20 June is already in that date's balance.
    typeDate(dialog.edTransDate, QStringLiteral("2024-06-20"));
    EXPECT_EQ(dialog.LbOrigin->text(), QStringLiteral("1,334.56"));
    typeDate(dialog.edTransDate, QStringLiteral("2024-05-31"));
    EXPECT_EQ(dialog.LbOrigin->text(), QStringLiteral("0.00"));

    // Without an account: the base currency, free, and no balance.
    TReconcileDlgFm none;
    openDialog(none);
    EXPECT_EQ(none.selAcct->Key(), 0);
    EXPECT_EQ(none.selCurr->Key(), Rmb);
    EXPECT_TRUE(none.selCurr->isEnabled());
    EXPECT_EQ(none.LbOrigin->text(), QStringLiteral("0.00"));
    // An account picked later must bring up its balance just as a preset one does.
    pick(none.selAcct, wallet);
    EXPECT_EQ(none.LbOrigin->text(), QStringLiteral("1,234.56"));
}

TEST_F(ReconcileDlgTest, ChecksRefuseInTheirOrder)
{
    struct Case {
        const char *name;
        int acct;
        const char16_t *real;
        const char16_t *message;
        const char *focus;
    };
    // The last two rows show that amounts are compared and not texts: 1234.5600 is refused like
    // 1234.56.
    const Case cases[] = {{"no account", 0, u"5", u"请输入调整账户", "selAcct"},
                          {"empty", wallet, u"", u"请输入真实余额", "edNewBalance"},
                          // A lone sign is no balance: it must not reconcile the account to 0.
                          {"no number", wallet, u"-", u"请输入有效的数字", "edNewBalance"},
                          {"letters", wallet, u"abc", u"请输入有效的数字", "edNewBalance"},
                          {"equal", wallet, u"1234.56", u"账面余额与真实余额相同，不能添加对账记录!", "edNewBalance"},
                          {"equal to the cent", wallet, u"1234.5600", u"账面余额与真实余额相同，不能添加对账记录!",
                           "edNewBalance"}};
    for (const Case &c : cases) {
        TReconcileDlgFm dialog;
        dialog.PresetAcct = c.acct;
        openDialog(dialog);
        type(dialog.edNewBalance, QString::fromUtf16(c.real));
        click(dialog.btnSaveExit);
        expectRefused(dialog, c.message, c.focus, c.name);
    }
    // The two are those booked in SetUp, so no refused dialog has stored anything.
    EXPECT_EQ(count("TBTransaction"), 2);
}

// A foreign-exchange account holds several currencies: each can be reconciled, and a stored
// reconciliation keeps its own currency when it is opened again.
TEST_F(ReconcileDlgTest, ForeignExchangeAccountsReconcileAnyCurrency)
{
    adjust(exchange, Hkd, 500, QDate(2024, 6, 1));
    TReconcileDlgFm dialog;
    dialog.PresetAcct = exchange;
    openDialog(dialog);
    // The account opens in Usd, where nothing is booked; the 500 appears once Hkd is picked.
    EXPECT_EQ(dialog.selCurr->Key(), Usd);
    EXPECT_TRUE(dialog.selCurr->isEnabled());
    EXPECT_EQ(dialog.LbOrigin->text(), QStringLiteral("0.00"));
    pick(dialog.selCurr, Hkd);
    EXPECT_EQ(dialog.LbOrigin->text(), QStringLiteral("500.00"));
    type(dialog.edNewBalance, QStringLiteral("450"));
    click(dialog.btnSaveExit);
    const int id = last();
    EXPECT_EQ(lines(id), (std::vector<TLineRow>{{exchange, 0, Hkd, Raw(-50)}}));

    auto stored = TStdTransaction::CreateFromID(id);
    ASSERT_TRUE(stored);
    TReconcileDlgFm edit;
    edit.TransID = id;
    edit.edTransDate->SetDate(DialogToday);
    // The dialog gets a plain pointer; stored is declared before edit and so outlives it.
    openDialog(edit, stored.get());
    EXPECT_EQ(edit.selCurr->Key(), Hkd);
    // The reconciliation being edited is left out of the book balance, which is 500.00 and not
    // 450.00; adding its -50 gives the real balance shown. Typing 400 then turns the line into 400
    // - 500 = -100 under the same id, with no second reconciliation on top.
    EXPECT_EQ(edit.LbOrigin->text(), QStringLiteral("500.00"));
    EXPECT_EQ(edit.edNewBalance->text(), QStringLiteral("450.00"));
    type(edit.edNewBalance, QStringLiteral("400"));
    click(edit.btnSaveExit);
    EXPECT_EQ(lines(id), (std::vector<TLineRow>{{exchange, 0, Hkd, Raw(-100)}}));
    EXPECT_EQ(cached(exchange, Hkd), Raw(400));
}

// Saved without a look, a reconciliation would book the account's balance away: the real balance
// starts empty and must be typed, and the difference to be booked shows as it is typed.
TEST_F(ReconcileDlgTest, TheRealBalanceStartsEmptyAndTheDifferenceShows)
{
    TReconcileDlgFm dialog;
    dialog.PresetAcct = wallet;
    openDialog(dialog);
    EXPECT_TRUE(dialog.edNewBalance->text().isEmpty());
    EXPECT_TRUE(dialog.LbDiff->text().isEmpty());
    click(dialog.btnSaveExit);
    expectRefused(dialog, u"请输入真实余额", "edNewBalance", "untouched");
    // The refused save leaves the dialog usable: the same one goes on from here to a successful
    // save.
    type(dialog.edNewBalance, QStringLiteral("1200"));
    EXPECT_EQ(dialog.LbDiff->text(), QStringLiteral("-34.56"));
    type(dialog.edNewBalance, QStringLiteral("3775.76"));
    EXPECT_EQ(dialog.LbDiff->text(), QStringLiteral("2,541.20")) << "amounts show their thousands";
    // The last text typed is the one that counts: -34.56 is booked, not the 2,541.20 shown a
    // moment ago.
    type(dialog.edNewBalance, QStringLiteral("1200"));
    click(dialog.btnSaveExit);
    EXPECT_EQ(dialog.result(), TTransDlgFm::ResultSaved);
    EXPECT_EQ(lines(last()), (std::vector<TLineRow>{{wallet, 0, Rmb, Raw(-34.56)}}));
}
