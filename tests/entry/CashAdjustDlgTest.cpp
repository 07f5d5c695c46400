// The balance adjustment dialog: the direction signs the amount (also for a stored adjustment, which
// loads as the plain adjustment class), the currency follows the account, and the amount checks.
#include <QRadioButton>

#include "TransDlgBook.h"
#include "controls/LBCalcuEdit.h"
#include "entry/dialogs/CashAdjustDlg.h"
#include "model/AcctBalaAdjust.h"

// These tests drive the dialog as a user does and then read the stored transaction lines, so they
// cover both what the dialog shows and what it saves. The user types a positive amount, and the
// radio button RdAdd or RdDec gives it its sign.
class CashAdjustDlgTest : public TransDlgBook
{
protected:
    // A new adjustment of the wallet saved through the dialog; its id.
    int adjustWallet(bool increase, const QString &amount)
    {
        TCashAdjustDlgFm dialog;
        dialog.PresetAcct = wallet;
        openDialog(dialog);
        click(increase ? dialog.RdAdd : dialog.RdDec);
        type(dialog.edAmount, amount);
        click(dialog.btnSaveExit);
        EXPECT_EQ(dialog.result(), TTransDlgFm::ResultSaved);
        // Takes the last live id as the one just saved, which holds as long as liveIds lists the
        // newest at the end. With nothing stored the result is 0.
        return liveIds().empty() ? 0 : liveIds().back();
    }
};

TEST_F(CashAdjustDlgTest, TheDirectionSignsTheAmount)
{
    const int up = adjustWallet(true, QStringLiteral("50"));
    EXPECT_EQ(lines(up), (std::vector<TLineRow>{{wallet, 0, Rmb, Raw(50)}}));
    EXPECT_EQ(kindOf(up), 0);
    const int down = adjustWallet(false, QStringLiteral("50"));
    // The same "50" was typed as for the increase; the minus comes from RdDec alone. The cached
    // balance of the wallet is then 50 − 50 = 0.
    EXPECT_EQ(lines(down), (std::vector<TLineRow>{{wallet, 0, Rmb, Raw(-50)}}));
    EXPECT_EQ(cached(wallet, Rmb), 0);

    // The stored decrease loads as the plain adjustment class and is turned into an increase.
    auto stored = TStdTransaction::CreateFromID(down);
    ASSERT_TRUE(stored);
    // The loaded object is not a TCashAdjust, so the dialog has to work from a plain adjustment:
    // the stored −50 must come out as RdDec checked and the amount 50.00 without a sign.
    ASSERT_EQ(dynamic_cast<TCashAdjust *>(stored.get()), nullptr);
    TCashAdjustDlgFm dialog;
    dialog.TransID = down;
    openDialog(dialog, stored.get());
    EXPECT_TRUE(dialog.RdDec->isChecked());
    EXPECT_EQ(dialog.edAmount->text(), QStringLiteral("50.00"));
    EXPECT_EQ(dialog.selAcct->Key(), wallet);
    EXPECT_EQ(dialog.selCurr->Key(), Rmb);
    click(dialog.RdAdd);
    click(dialog.btnSaveExit);
    EXPECT_EQ(dialog.result(), TTransDlgFm::ResultSaved);
    // The ids are the same two as before: saving an edited adjustment changes the stored one and
    // adds no third. With the decrease turned round, the wallet holds 50 + 50 = 100.
    EXPECT_EQ(liveIds(), (std::vector<int>{up, down}));
    EXPECT_EQ(lines(down), (std::vector<TLineRow>{{wallet, 0, Rmb, Raw(50)}}));
    EXPECT_EQ(cached(wallet, Rmb), Raw(100));
}

TEST_F(CashAdjustDlgTest, TheCurrencyFollowsTheAccount)
{
    struct Case {
        const char *name;
        int acct;
        int currency;
        bool free;
    };
    // The currency box is locked when the account settles the currency, as for salary and dollars.
    // A foreign-exchange account merely proposes one, and with no account (0) the box starts at
    // Rmb; in both cases the user may change it.
    const Case cases[] = {{"current", salary, Rmb, false},
                          {"current in dollars", dollars, Usd, false},
                          {"foreign exchange", exchange, Usd, true},
                          {"none", 0, Rmb, true}};
    for (const Case &c : cases) {
        TCashAdjustDlgFm dialog;
        dialog.PresetAcct = c.acct;
        openDialog(dialog);
        EXPECT_EQ(dialog.selCurr->Key(), c.currency) << c.name;
        EXPECT_EQ(dialog.selCurr->isEnabled(), c.free) << c.name;
    }
    // Choosing an account applies the rule; a foreign-exchange account takes any currency.
    TCashAdjustDlgFm dialog;
    openDialog(dialog);
    pick(dialog.selAcct, dollars);
    EXPECT_EQ(dialog.selCurr->Key(), Usd);
    EXPECT_FALSE(dialog.selCurr->isEnabled());
    // Coming from the dollar account, the currency box is locked and must open again. The account
    // is picked before the currency, because choosing an account can set the currency itself.
    pick(dialog.selAcct, exchange);
    EXPECT_TRUE(dialog.selCurr->isEnabled());
    pick(dialog.selCurr, Hkd);
    type(dialog.edAmount, QStringLiteral("7"));
    click(dialog.btnSaveExit);
    ASSERT_EQ(liveIds().size(), 1u);
    EXPECT_EQ(lines(liveIds()[0]), (std::vector<TLineRow>{{exchange, 0, Hkd, Raw(7)}}));
}

TEST_F(CashAdjustDlgTest, ChecksRefuseInTheirOrder)
{
    struct Case {
        const char *name;
        int acct;
        const char16_t *amount;
        const char16_t *message;
        const char *focus;
    };
    // Each row has one thing wrong, so the message can be tied to it: the case without an account
    // has a good amount, and the others have the wallet. A blank amount gets its own message,
    // while zero and −5 share one.
    const Case cases[] = {{"no account", 0, u"5", u"请输入调整账户", "selAcct"},
                          {"empty", wallet, u" ", u"请输入金额", "edAmount"},
                          {"zero", wallet, u"0", u"金额不能为零和负数", "edAmount"},
                          {"negative", wallet, u"-5", u"金额不能为零和负数", "edAmount"}};
    for (const Case &c : cases) {
        TCashAdjustDlgFm dialog;
        dialog.PresetAcct = c.acct;
        openDialog(dialog);
        type(dialog.edAmount, QString::fromUtf16(c.amount));
        click(dialog.btnSaveNew);
        expectRefused(dialog, c.message, c.focus, c.name);
    }
    // Counted after all four refusals: none of them may leave a transaction behind.
    EXPECT_EQ(count("TBTransaction"), 0);
}
