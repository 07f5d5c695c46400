// The credit-card wizard walked page by page as a user walks it: the account with its limit, its
// overdraft reminder and its opening balance land in the book once; every refused check shows its
// message and writes nothing; cancelling writes nothing; a reminder that cannot be stored leaves no
// half-made account.
#include "WizardTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "controls/LBCalcuEdit.h"
#include "controls/fqDatetimePicker.h"
#include "entry/EntryScreens.h"
#include "entry/wizards/OnlineBankList.h"
#include "entry/wizards/UNewCreditCardAcct.h"
#include "model/AcctKinds.h"

namespace {

class CreditCardWizardTest : public WizardBook
{
protected:
    // The bank source outlives a single wizard, so it is emptied after each test. Otherwise a
    // plug-in installed by one test would still be there for the test that expects the online box
    // to be disabled.
    void TearDown() override
    {
        SetOnlineBankSource({});
        WizardBook::TearDown();
    }
    static qint64 reminderRows() { return value(QStringLiteral("select count(*) as v from TBRemindSetting")); }
    // Gives the number of type rows with ID 2 that are switched on. The same 2 is the RemindType
    // of the stored reminder point, so the pair shows both halves of a credit-card reminder.
    static qint64 creditCardRemindOn()
    {
        return value(QStringLiteral("select count(*) as v from TBRemindTypeSet where ID=2 and IsRemind<>0"));
    }
    static void installPlugin()
    {
        // Offers exactly one plug-in, at index 0 of the online bank list. Its number 7 is what the
        // online card must later carry in BankID.
        SetOnlineBankSource([] { return QList<TOnlineBank>{{QStringLiteral("澜桥网银"), 7}}; });
    }

    // Pages "One" to "Three" filled as a user fills them; the wizard is then on "Last".
    void walkToLast(TNewCreditCardAcct &wizard)
    {
        EXPECT_EQ(page(wizard), QStringLiteral("One"));
        type(wizard.Basic0.Name, QStringLiteral("招行信用卡"));
        type(wizard.Basic0.Description, QStringLiteral("日常消费"));
        wizard.Basic0.Owner->SetKey(Father);
        next(wizard);
        EXPECT_EQ(page(wizard), QStringLiteral("Two"));
        wizard.Bank0.Bank->SetKey(Bank);
        type(wizard.Bank0.AcctNo, QStringLiteral("6225 8800"));
        wizard.Bank0.OpenDate->SetDate(QDate(2024, 5, 1));
        type(wizard.Bank0.OpenBalance, QStringLiteral("-1500"));
        next(wizard);
        EXPECT_EQ(page(wizard), QStringLiteral("Three"));
        type(wizard.Limit0.Limitation, QStringLiteral("5000"));
        // The point can be typed only while the box is ticked, so the click has to come before the
        // 4000 is entered.
        EXPECT_FALSE(wizard.Limit0.RemindPoint->isEnabled());
        click(wizard.Limit0.LimitRemind);
        EXPECT_TRUE(wizard.Limit0.RemindPoint->isEnabled());
        type(wizard.Limit0.RemindPoint, QStringLiteral("4000"));
        next(wizard);
        EXPECT_EQ(page(wizard), QStringLiteral("Last"));
    }
};

} // namespace

TEST_F(CreditCardWizardTest, AWalkThroughEveryPageBooksAccountLimitReminderAndOpeningBalanceOnce)
{
    TNewCreditCardAcct wizard;
    // Start(0) begins on page "One" and goes through the steps, while Start(1) opens "Last" at
    // once. Either way it is called before the wizard is shown.
    wizard.Start(0);
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("新建信用卡账户"));
    walkToLast(wizard);

    // "Last" shows what the step pages took.
    EXPECT_EQ(wizard.Basic.Name->text(), QStringLiteral("招行信用卡"));
    EXPECT_EQ(wizard.Basic.Owner->Key(), Father);
    EXPECT_EQ(wizard.Bank.Bank->Key(), Bank);
    EXPECT_EQ(wizard.Bank.AcctNo->text(), QStringLiteral("6225 8800"));
    EXPECT_EQ(wizard.Bank.OpenDate->date(), QDate(2024, 5, 1));
    EXPECT_EQ(wizard.Limit.Limitation->Value(), Currency::fromInt(5000));
    EXPECT_TRUE(wizard.Limit.LimitRemind->isChecked());
    EXPECT_TRUE(wizard.Limit.RemindPoint->isEnabled());
    // On "Last" the next button carries the finishing text, so the following next(wizard) saves
    // the account instead of turning a page.
    EXPECT_EQ(wizard.WizardCtrl->NextButton()->text(), QStringLiteral("完成"));
    next(wizard);

    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    const int id = wizard.Result();
    // The id keys almost all the queries below, so the test stops here if nothing was saved,
    // rather than reporting a row of misleading mismatches.
    ASSERT_GT(id, 0);
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStdAcct where Name=? and AcctType=3"),
                    {QStringLiteral("招行信用卡")}),
              1);
    EXPECT_EQ(value(QStringLiteral("select Owner as v from TBStdAcct where ID=?"), {id}), Father);
    // Amounts are stored as whole numbers of 1/10000: the limit 5000 becomes 5000 × 10000 =
    // 50000000.
    EXPECT_EQ(value(QStringLiteral("select Limited as v from TBCreditCardAcct where AcctID=?"), {id}), 50000000);
    EXPECT_EQ(value(QStringLiteral("select InstitutionID as v from TBAcctDetail where AcctID=?"), {id}), Bank);
    EXPECT_EQ(text(QStringLiteral("select AcctNo as v from TBAcctDetail where AcctID=?"), {id}),
              QStringLiteral("6225 8800"));
    // The reminder point 4000 × 10000 for the account, and the credit-card reminder on.
    EXPECT_EQ(reminderRows(), 1);
    EXPECT_EQ(value(QStringLiteral("select MaxValue as v from TBRemindSetting where RemindType=2 and ObjectID=?"), {id}),
              40000000);
    EXPECT_EQ(creditCardRemindOn(), 1);
    // The opening balance: one adjustment of −1500 × 10000 on the opening date.
    EXPECT_EQ(transactions(), 1);
    EXPECT_EQ(value(QStringLiteral("select TransType as v from TBTransaction where AcctNo1=?"), {id}), 0);
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) as v from TBStatement where AcctID=?"), {id}), -15000000);
    EXPECT_EQ(text(QStringLiteral("select TDate as v from TBTransaction where AcctNo1=?"), {id}),
              QStringLiteral("2024-05-01"));
    // The description of the opening entry is built from the account's name, set in brackets after
    // a fixed prefix.
    EXPECT_EQ(text(QStringLiteral("select Description as v from TBTransaction where AcctNo1=?"), {id}),
              QStringLiteral("新开户[招行信用卡]"));
}

TEST_F(CreditCardWizardTest, AnUncheckedReminderPointIsNeitherCheckedNorStored)
{
    // The switch is compared with its earlier state and not with 0, because only a change made by
    // these wizards matters here.
    const qint64 remindOnBefore = creditCardRemindOn();
    // A point above the limit, or longer than an amount may be, typed while checked, then unchecked again.
    for (const char16_t *point : {u"9000", u"1234567890123"}) {
        SCOPED_TRACE(QString::fromUtf16(point).toStdString());
        TNewCreditCardAcct wizard;
        wizard.Start(1);
        wizard.show();
        // The point becomes part of the name, since both rounds save into the same book and a
        // second account of the same name would be refused.
        const QString name = QStringLiteral("备用卡") + QString::fromUtf16(point);
        type(wizard.Basic.Name, name);
        type(wizard.Limit.Limitation, QStringLiteral("3000"));
        click(wizard.Limit.LimitRemind);
        type(wizard.Limit.RemindPoint, QString::fromUtf16(point));
        // The second click unticks the box again. From here on the typed point must count for
        // nothing, neither in the checks nor in the tables.
        click(wizard.Limit.LimitRemind);
        EXPECT_FALSE(wizard.Limit.RemindPoint->isEnabled());
        next(wizard);

        EXPECT_TRUE(takeBoxes().isEmpty());
        ASSERT_GT(wizard.Result(), 0);
        EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStdAcct where Name=?"), {name}), 1);
    }
    // One account from each round, so both were saved although their points were out of range.
    EXPECT_EQ(accounts(), 2);
    EXPECT_EQ(reminderRows(), 0);
    EXPECT_EQ(creditCardRemindOn(), remindOnBefore);
    EXPECT_EQ(transactions(), 0); // an opening balance of 0 books nothing
}

TEST_F(CreditCardWizardTest, WithoutAPlugInTheOnlineBoxCannotBeTicked)
{
    TNewCreditCardAcct wizard;
    wizard.Start(1);
    wizard.show();
    type(wizard.Basic.Name, QStringLiteral("新卡"));
    // The step page and "Last" have an online box each, and both must be disabled and give the
    // reason in their tooltip.
    for (QCheckBox *box : {wizard.Bank0.IsOnline, wizard.Bank.IsOnline}) {
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(box->toolTip(), QStringLiteral("没有发现网银插件，请联网更新插件"));
    }
    // A click on a disabled box does nothing, so the card is saved as an ordinary one with
    // IsOnline 0.
    click(wizard.Bank.IsOnline);
    EXPECT_FALSE(wizard.Bank.IsOnline->isChecked());
    next(wizard);
    EXPECT_TRUE(takeBoxes().isEmpty());
    ASSERT_GT(wizard.Result(), 0);
    EXPECT_EQ(value(QStringLiteral("select IsOnline as v from TBAcctDetail where AcctID=?"), {wizard.Result()}), 0);
}

// One refused input: Input spoils a wizard that is otherwise ready to save, Message is the one box
// expected, and Focus names the control to be corrected. Focus must not be null, because its first
// character is read to see whether there is a name.
struct CreditCardCheck {
    const char *Case;
    std::function<void(TNewCreditCardAcct &)> Input;
    QString Message;
    const char *Focus; // object name of the control that gets the focus; "" none
};

TEST_F(CreditCardWizardTest, EveryCheckShowsItsMessageAndWritesNothing)
{
    // This account is saved through the model, without a wizard, so that the duplicate case has a
    // name to collide with. That case types the name with a blank on each side, which shows that
    // outer blanks do not make a name different.
    TCreditCardAcct existing;
    existing.Name = QStringLiteral("现金卡");
    existing.CurrType = 1;
    ASSERT_TRUE(existing.Save());
    const qint64 accountsBefore = accounts();

    const std::vector<CreditCardCheck> cases = {
        {"blank name", [](TNewCreditCardAcct &w) { type(w.Basic.Name, QStringLiteral("   ")); },
         QStringLiteral("账户名称不能为空 "), "edtAcctName"},
        {"duplicate with blanks",
         [](TNewCreditCardAcct &w) { type(w.Basic.Name, QStringLiteral(" 现金卡 ")); },
         QStringLiteral("已有相同名称账户！"), "edtAcctName"},
        {"no currency", [](TNewCreditCardAcct &w) { w.Basic.Currency->SetKey(0); },
         QStringLiteral("请选择币种！"), "edtCurrType"},
        {"online without a plug-in", [](TNewCreditCardAcct &w) { click(w.Bank.IsOnline); },
         QStringLiteral("请选择联网银行！"), ""},
        {"online without a number",
         [](TNewCreditCardAcct &w) {
             // A bank is chosen here so that the check for the missing bank passes and the one for
             // the account number is reached. Two blanks count as no number.
             click(w.Bank.IsOnline);
             w.Bank.OnlineBank->setCurrentIndex(0);
             type(w.Bank.AcctNo, QStringLiteral("  "));
         },
         QStringLiteral("请输入联网账号！"), ""},
        {"negative limit", [](TNewCreditCardAcct &w) { type(w.Limit.Limitation, QStringLiteral("-1")); },
         QStringLiteral("信用卡限额不能小于0"), "edtLimitation"},
        {"point above the limit",
         [](TNewCreditCardAcct &w) {
             // 6000 against a limit of 5000 is refused. A point equal to the limit is allowed, as
             // the online card test shows with 2000 and 2000.
             type(w.Limit.Limitation, QStringLiteral("5000"));
             click(w.Limit.LimitRemind);
             type(w.Limit.RemindPoint, QStringLiteral("6000"));
         },
         QStringLiteral("信用卡限额提醒点不能小于0或大于信用卡限额"), "edtLimitRemind1"},
        {"negative point",
         [](TNewCreditCardAcct &w) {
             type(w.Limit.Limitation, QStringLiteral("5000"));
             click(w.Limit.LimitRemind);
             type(w.Limit.RemindPoint, QStringLiteral("-1"));
         },
         QStringLiteral("信用卡限额提醒点不能小于0或大于信用卡限额"), "edtLimitRemind1"},
        {"an opening balance longer than the dialogs take",
         [](TNewCreditCardAcct &w) { type(w.Bank.OpenBalance, QStringLiteral("-1234567890123")); },
         QStringLiteral("金额不能超过12位"), "edtOpenBalance"},
        {"a limit longer than the dialogs take",
         [](TNewCreditCardAcct &w) { type(w.Limit.Limitation, QStringLiteral("1234567890123")); },
         QStringLiteral("金额不能超过12位"), "edtLimitation"},
        {"a checked point longer than the dialogs take",
         [](TNewCreditCardAcct &w) {
             // The limit is left as the wizard proposes it. The message expected is the one about
             // the length of the amount, not the one comparing the point with the limit.
             click(w.Limit.LimitRemind);
             type(w.Limit.RemindPoint, QStringLiteral("1234567890123"));
         },
         QStringLiteral("金额不能超过12位"), "edtLimitRemind1"},
    };
    // Installed before any wizard is made, because the online cases have to tick a box that stays
    // disabled without a plug-in.
    installPlugin();
    for (const CreditCardCheck &c : cases) {
        SCOPED_TRACE(c.Case);
        TNewCreditCardAcct wizard;
        wizard.Start(1);
        wizard.show();
        wizard.activateWindow();
        // Qt reports a focus widget only while a window of the application is active. Without this
        // wait the focus checks below could fail for reasons that have nothing to do with the
        // wizard.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
        // A valid name goes in first, so that the case's own input is the only thing to refuse.
        // The name cases then type over it.
        type(wizard.Basic.Name, QStringLiteral("新卡"));
        c.Input(wizard);
        next(wizard);
        // The whole list is compared, so a second message after the first would fail the case too.
        EXPECT_EQ(takeBoxes(), QStringList{c.Message});
        EXPECT_TRUE(wizard.isVisible()); // the wizard stays open
        EXPECT_EQ(wizard.Result(), 0);
        if (*c.Focus) {
            EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                      QLatin1String(c.Focus));
        }
        // Compared with the count taken after the existing account was saved, since the book is
        // not empty in this test.
        EXPECT_EQ(accounts(), accountsBefore);
        EXPECT_EQ(reminderRows(), 0);
        EXPECT_EQ(transactions(), 0);
    }
}

TEST_F(CreditCardWizardTest, AnOnlineCardKeepsThePluginAndAPointEqualToTheLimitIsAccepted)
{
    installPlugin();
    TNewCreditCardAcct wizard;
    wizard.Start(0);
    wizard.show();
    type(wizard.Basic0.Name, QStringLiteral("网银卡"));
    next(wizard);
    // Ticking the box changes the page: the label now asks for the online bank, and the plug-in
    // list takes the place of the ordinary bank selector.
    click(wizard.Bank0.IsOnline);
    EXPECT_EQ(wizard.Bank0.BankLabel->text(), QStringLiteral("联网银行"));
    EXPECT_TRUE(wizard.Bank0.OnlineBank->isVisibleTo(&wizard));
    EXPECT_FALSE(wizard.Bank0.Bank->isVisibleTo(&wizard));
    wizard.Bank0.OnlineBank->setCurrentIndex(0);
    type(wizard.Bank0.AcctNo, QStringLiteral("62258800"));
    next(wizard);
    type(wizard.Limit0.Limitation, QStringLiteral("2000"));
    click(wizard.Limit0.LimitRemind);
    type(wizard.Limit0.RemindPoint, QStringLiteral("2000"));
    next(wizard);
    // The tick and the changed label must have reached "Last" as well, because the card is saved
    // from there.
    EXPECT_TRUE(wizard.Bank.IsOnline->isChecked());
    EXPECT_EQ(wizard.Bank.BankLabel->text(), QStringLiteral("联网银行"));
    next(wizard);

    EXPECT_TRUE(takeBoxes().isEmpty());
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    // An online card keeps the plug-in's number in BankID and leaves InstitutionID at 0. The
    // ordinary card of the first test stores its bank in InstitutionID.
    EXPECT_EQ(value(QStringLiteral("select BankID as v from TBAcctDetail where AcctID=?"), {id}), 7);
    EXPECT_EQ(value(QStringLiteral("select InstitutionID as v from TBAcctDetail where AcctID=?"), {id}), 0);
    EXPECT_EQ(value(QStringLiteral("select IsOnline as v from TBAcctDetail where AcctID=?"), {id}), 1);
    EXPECT_EQ(value(QStringLiteral("select MaxValue as v from TBRemindSetting where ObjectID=?"), {id}), 20000000);
}

TEST_F(CreditCardWizardTest, QuickModeOpensLastAndBackFillsTheThreeStepPages)
{
    TNewCreditCardAcct wizard;
    wizard.Start(1);
    wizard.show();
    EXPECT_EQ(page(wizard), QStringLiteral("Last"));
    EXPECT_EQ(wizard.Basic.Name->text(), TCreditCardAcct().Name); // the kind's default name
    type(wizard.Basic.Name, QStringLiteral("快速卡"));
    wizard.Basic.Owner->SetKey(Father);
    wizard.Bank.Bank->SetKey(Bank);
    type(wizard.Bank.AcctNo, QStringLiteral("123"));
    wizard.Bank.OpenDate->SetDate(QDate(2024, 6, 1));
    type(wizard.Bank.OpenBalance, QStringLiteral("88.5"));
    type(wizard.Limit.Limitation, QStringLiteral("800"));
    click(wizard.Limit.LimitRemind);
    type(wizard.Limit.RemindPoint, QStringLiteral("700"));

    // Going back from "Last" leads through "Three", "Two" and "One", though none of them was
    // visited before. Each must show what was typed on "Last", not its own starting values.
    back(wizard);
    EXPECT_EQ(page(wizard), QStringLiteral("Three"));
    EXPECT_EQ(wizard.Limit0.Limitation->Value(), Currency::fromInt(800));
    EXPECT_TRUE(wizard.Limit0.LimitRemind->isChecked());
    EXPECT_TRUE(wizard.Limit0.RemindPoint->isEnabled());
    EXPECT_EQ(wizard.Limit0.RemindPoint->Value(), Currency::fromInt(700));
    back(wizard);
    EXPECT_EQ(page(wizard), QStringLiteral("Two"));
    EXPECT_EQ(wizard.Bank0.Bank->Key(), Bank);
    EXPECT_EQ(wizard.Bank0.AcctNo->text(), QStringLiteral("123"));
    EXPECT_EQ(wizard.Bank0.OpenDate->date(), QDate(2024, 6, 1));
    EXPECT_EQ(wizard.Bank0.OpenBalance->Value(), Currency::fromDouble(88.5));
    back(wizard);
    EXPECT_EQ(page(wizard), QStringLiteral("One"));
    EXPECT_EQ(wizard.Basic0.Name->text(), QStringLiteral("快速卡"));
    EXPECT_EQ(wizard.Basic0.Owner->Key(), Father);
    // Turning pages only moves values between controls; no account is written on the way.
    EXPECT_EQ(accounts(), 0);
}

TEST_F(CreditCardWizardTest, CancellingOnAnyPageWritesNothing)
{
    // Each round uses a fresh wizard and presses next that many times before cancelling: 0 cancels
    // on the first page, PageLast on the last one, just before the press that would save.
    for (int steps = 0; steps <= TNewCreditCardAcct::PageLast; ++steps) {
        SCOPED_TRACE(steps);
        TNewCreditCardAcct wizard;
        wizard.Start(0);
        wizard.show();
        type(wizard.Basic0.Name, QStringLiteral("取消卡"));
        for (int i = 0; i < steps; ++i)
            next(wizard);
        EXPECT_EQ(wizard.NoteBook->currentIndex(), steps);
        cancel(wizard);
        EXPECT_EQ(wizard.result(), QDialog::Rejected);
        EXPECT_EQ(wizard.Result(), 0);
        EXPECT_EQ(accounts(), 0);
        EXPECT_EQ(reminderRows(), 0);
        EXPECT_EQ(transactions(), 0);
    }
}

TEST_F(CreditCardWizardTest, AReminderThatCannotBeStoredLeavesNoAccountAndKeepsTheWizardOpen)
{
    // With its table gone the reminder cannot be written, so saving fails inside the database and
    // not in one of the input checks.
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("drop table TBRemindSetting")));
    TNewCreditCardAcct wizard;
    wizard.Start(1);
    wizard.show();
    type(wizard.Basic.Name, QStringLiteral("坏卡"));
    // The opening balance is there so that a transaction would also be left behind if only part of
    // the saving were undone.
    type(wizard.Bank.OpenBalance, QStringLiteral("100"));
    type(wizard.Limit.Limitation, QStringLiteral("1000"));
    click(wizard.Limit.LimitRemind);
    type(wizard.Limit.RemindPoint, QStringLiteral("500"));
    next(wizard);

    EXPECT_EQ(takeBoxes(), QStringList{TAcctGuideMain::SaveFailedText()});
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.Result(), 0);
    EXPECT_EQ(accounts(), 0);
    EXPECT_EQ(transactions(), 0);
    // The credit-card row belongs to the account and must be gone with it; accounts() alone would
    // not show one left over.
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBCreditCardAcct")), 0);
}

TEST_F(CreditCardWizardTest, TheEntryScreensMakeTheCreditCardWizard)
{
    std::unique_ptr<IAccountWizard> wizard = TEntryScreens().CreateAccountWizard(QStringLiteral("TNewCreditCardAcct"));
    // The cast gives null for a wizard of another kind and for no wizard at all, so this one check
    // covers both.
    EXPECT_NE(dynamic_cast<TNewCreditCardAcct *>(wizard.get()), nullptr);
}
