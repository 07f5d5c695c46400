// The transfer dialog: the checks in their order (a transfer needs one account at least), the
// currency rule, and a transfer stored as exactly two lines, a side left empty on account 0.
#include <QLabel>

#include "TransDlgBook.h"
#include "controls/LBCalcuEdit.h"
#include "entry/dialogs/CashXferDlg.h"
#include "model/AcctKinds.h"

// Drives the dialog through picks, typing and clicks, then checks both what the user sees and what
// the book holds. Table rows each get a new dialog, so no choice carries over, but the rows of one
// test share a book. Accounts are picked before the currency, because an account pick can set it.
// The tests that save also load the stored transaction and open it in a second dialog, which ties
// what is written to what is read back.
class CashXferDlgTest : public TransDlgBook
{
};

TEST_F(CashXferDlgTest, ChecksRefuseInTheirOrder)
{
    struct Case {
        const char *name;
        int out;
        int in;
        int currency; // 0: left as the rule set it
        const char16_t *amount;
        const char16_t *message;
        const char *focus;
    };
    // In the first row both sides are equally empty, yet the missing account is reported, so that
    // check precedes the one for equal accounts. The last row picks Usd because two foreign
    // exchange accounts leave the currency at 0, which the fourth row shows to be refused by
    // itself.
    const Case cases[] = {
        {"none", 0, 0, 0, u"5", u"请选择转入转出账户", "selAcctOut"},
        {"same", wallet, wallet, 0, u"5", u"转出转入账户不能相同", "selAcctIn"},
        {"two currencies", salary, dollars, 0, u"5", u"转出转入账户货币不相同，不能转账", "selAcctIn"},
        {"foreign exchange, no currency", exchange, exchange2, 0, u"5", u"请选择转账货币", "SelCurrType"},
        {"empty amount", wallet, salary, 0, u"", u"请输入转账金额", "edAmount"},
        {"zero", wallet, salary, 0, u"0", u"转账金额不能为零和负数", "edAmount"},
        {"negative", exchange, exchange2, Usd, u"-1", u"转账金额不能为零和负数", "edAmount"},
    };
    for (const Case &c : cases) {
        TCashXferDlgFm dialog;
        openDialog(dialog);
        if (c.out)
            pick(dialog.selAcctOut, c.out);
        if (c.in)
            pick(dialog.selAcctIn, c.in);
        if (c.currency)
            pick(dialog.SelCurrType, c.currency);
        type(dialog.edAmount, QString::fromUtf16(c.amount));
        click(dialog.btnSaveExit);
        expectRefused(dialog, c.message, c.focus, c.name);
    }
    // One count after the loop is enough, since a transfer stored by any row would still be there.
    EXPECT_EQ(count("TBTransaction"), 0);
}

TEST_F(CashXferDlgTest, TheCurrencyIsFreeOnlyBetweenForeignExchangeAccounts)
{
    struct Case {
        const char *name;
        int out;
        int in;
        int currency;
        bool free;
    };
    // The side that is not foreign exchange fixes the currency, whichever side it is: exchange to
    // dollars gives Usd, salary to exchange gives Rmb. With no such side the key stays 0 and the
    // user chooses.
    const Case cases[] = {{"foreign exchange to current", exchange, dollars, Usd, false},
                          {"current to foreign exchange", salary, exchange, Rmb, false},
                          {"cash to current", wallet, salary, Rmb, false},
                          {"foreign exchange only", exchange, 0, 0, true},
                          {"two foreign exchange", exchange, exchange2, 0, true}};
    for (const Case &c : cases) {
        TCashXferDlgFm dialog;
        openDialog(dialog);
        if (c.out)
            pick(dialog.selAcctOut, c.out);
        if (c.in)
            pick(dialog.selAcctIn, c.in);
        EXPECT_EQ(dialog.SelCurrType->Key(), c.currency) << c.name;
        EXPECT_EQ(dialog.SelCurrType->isEnabled(), c.free) << c.name;
        EXPECT_EQ(dialog.LBCurr->isEnabled(), c.free) << c.name;
    }
}

TEST_F(CashXferDlgTest, ATransferMovesTheAmountBetweenTwoAccounts)
{
    TCashXferDlgFm dialog;
    dialog.PresetAcct = wallet;
    openDialog(dialog);
    // From a register: both sides show its account, so saving at once is refused.
    EXPECT_EQ(dialog.selAcctOut->Key(), wallet);
    EXPECT_EQ(dialog.selAcctIn->Key(), wallet);
    EXPECT_EQ(dialog.SelCurrType->Key(), Rmb);
    click(dialog.btnSaveNew);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("转出转入账户不能相同")});
    EXPECT_EQ(count("TBTransaction"), 0);

    // The refused dialog is used again; only the in side changes, so the out side still holds the
    // preset wallet.
    pick(dialog.selAcctIn, salary);
    type(dialog.edAmount, QStringLiteral("100"));
    click(dialog.btnSaveExit);
    EXPECT_EQ(dialog.result(), TTransDlgFm::ResultSaved);
    ASSERT_EQ(liveIds().size(), 1u);
    const int id = liveIds()[0];
    EXPECT_EQ(kindOf(id), 4);
    // The out side comes first with the negative amount, and the two lines cancel out.
    EXPECT_EQ(lines(id), (std::vector<TLineRow>{{wallet, 0, Rmb, Raw(-100)}, {salary, 0, Rmb, Raw(100)}}));
    EXPECT_EQ(value(QStringLiteral("select Sum1 as v from TBTransaction where ID=?"), {id}), Raw(-100));
    EXPECT_EQ(value(QStringLiteral("select Sum2 as v from TBTransaction where ID=?"), {id}), Raw(100));
    EXPECT_EQ(cached(wallet, Rmb), Raw(-100));
    EXPECT_EQ(cached(salary, Rmb), Raw(100));

    // Edited: both sides and the amount come back, and the save updates the transfer.
    auto stored = TStdTransaction::CreateFromID(id);
    ASSERT_TRUE(stored);
    TCashXferDlgFm edit;
    edit.TransID = id;
    // The dialog gets a plain pointer; stored is declared before edit and so outlives it.
    openDialog(edit, stored.get());
    EXPECT_EQ(edit.selAcctOut->Key(), wallet);
    EXPECT_EQ(edit.selAcctIn->Key(), salary);
    EXPECT_EQ(edit.SelCurrType->Key(), Rmb);
    // The amount comes back positive, although the out line and Sum1 hold it as negative.
    EXPECT_EQ(edit.edAmount->text(), QStringLiteral("100.00"));
    type(edit.edAmount, QStringLiteral("60"));
    click(edit.btnSaveExit);
    EXPECT_EQ(liveIds(), std::vector<int>{id});
    EXPECT_EQ(lines(id), (std::vector<TLineRow>{{wallet, 0, Rmb, Raw(-60)}, {salary, 0, Rmb, Raw(60)}}));
    // The old amount is taken back before the new one counts: the balance goes from 100 to 60, not
    // to 160.
    EXPECT_EQ(cached(salary, Rmb), Raw(60));
}

// One side chosen is enough: the other side's line goes to account 0, and the transfer opens again
// with that side empty.
TEST_F(CashXferDlgTest, ATransferWithOneSideBooksTheOtherOnNoAccount)
{
    struct Case {
        const char *name;
        int preset; // the register's account
        int out;    // picked; -1: left as it opened
        int in;
        std::vector<TLineRow> lines;
    };
    // In the last row the preset fills both sides with the wallet, and picking 0 then empties the
    // in side, so 100 goes to account 0.
    const Case cases[] = {
        {"in only", 0, -1, salary, {{0, 0, Rmb, Raw(-100)}, {salary, 0, Rmb, Raw(100)}}},
        {"out only", 0, wallet, -1, {{wallet, 0, Rmb, Raw(-100)}, {0, 0, Rmb, Raw(100)}}},
        {"from a register, in set to none", wallet, -1, 0, {{wallet, 0, Rmb, Raw(-100)}, {0, 0, Rmb, Raw(100)}}},
    };
    for (const Case &c : cases) {
        TCashXferDlgFm dialog;
        dialog.PresetAcct = c.preset;
        openDialog(dialog);
        // Zero is a real pick here, meaning no account, so only -1 skips the step.
        if (c.out >= 0)
            pick(dialog.selAcctOut, c.out);
        if (c.in >= 0)
            pick(dialog.selAcctIn, c.in);
        type(dialog.edAmount, QStringLiteral("100"));
        click(dialog.btnSaveExit);
        // Saved (the wallet's overdraft question answered yes).
        EXPECT_EQ(dialog.result(), TTransDlgFm::ResultSaved) << c.name;
        // Clears the boxes this row raised so that they don't carry over into the next one.
        fixture.ui.boxes.clear();
        // Earlier rows' transfers are still in the book, so this relies on the newest id being
        // last.
        const int id = liveIds().back();
        EXPECT_EQ(kindOf(id), 4) << c.name;
        EXPECT_EQ(lines(id), c.lines) << c.name;

        auto stored = TStdTransaction::CreateFromID(id);
        ASSERT_TRUE(stored) << c.name;
        TCashXferDlgFm edit;
        edit.TransID = id;
        openDialog(edit, stored.get());
        // The expected lines serve twice: the first names the out account and the second the in
        // account, with 0 for an empty side.
        EXPECT_EQ(edit.selAcctOut->Key(), std::get<0>(c.lines[0])) << c.name;
        EXPECT_EQ(edit.selAcctIn->Key(), std::get<0>(c.lines[1])) << c.name;
        EXPECT_EQ(edit.edAmount->text(), QStringLiteral("100.00")) << c.name;
    }
    // One transfer per row; opening one for editing without saving adds none.
    EXPECT_EQ(liveIds().size(), 3u);
}

TEST_F(CashXferDlgTest, HouseholdAndLinkedAccountsAreNotOffered)
{
    // Created before the dialog opens, so its absence from the list can't come from being added
    // too late.
    const int goods = newAccount<TPracAcct>(QStringLiteral("家居物品"), Rmb);
    TCashXferDlgFm dialog;
    openDialog(dialog);
    EXPECT_LT(dialog.selAcctOut->IndexOfKey(goods), 0);
    // Shows that the list is filled, so the missing goods account was left out on purpose.
    EXPECT_GE(dialog.selAcctOut->IndexOfKey(exchange), 0);
    EXPECT_GE(dialog.selAcctIn->IndexOfKey(0), 0); // "<无>"
}
