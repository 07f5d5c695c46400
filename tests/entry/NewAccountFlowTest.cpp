// "新建账户" from the navigation bar through the controller: the chooser, the wizard of the chosen
// kind in the chosen mode, then the new account's register page with its bar; and "新增" of a list
// that stands on two pages of a wizard.
#include "support/NoEntryServices.h"
#include "WizardTestSupport.h"

#include <QAction>
#include <QRadioButton>

#include "controls/LBCalcuEdit.h"
#include "controls/ViewBarList.h"
#include "entry/EntryScreens.h"
#include "entry/wizards/UGuideMainFrm.h"
#include "entry/wizards/UNewCashAcct.h"
#include "entry/wizards/UNewCreditCardAcct.h"
#include "entry/wizards/UNewCurrentAcct.h"
#include "entry/wizards/UNewFixedDepositAcct.h"
#include "model/BussAccountUT.h"
#include "model/DicTableUT.h"
#include "shell/ChildFormUnt.h"
#include "shell/MainCtrl.h"
#include "shell/MainHost.h"

namespace {

// The main window as the controller sees it: a client panel and a navigation bar.
class PlainHost final : public IMainHost
{
public:
    QWidget *ClientPanel() override { return &client; }
    TViewBarList *ViewBar() override { return &bar; }
    QAction *BackAction() override { return &backAction; }
    QAction *ForwardAction() override { return &forwardAction; }
    void SetTitle(const QString &) override {}
    void SetCanPrint(bool) override {}
    void LockShell() override {}
    void UnlockShell() override {}
    void AddRecentBook(const QString &) override {}
    void ClearRecentMarks() override {}
    void ClearWheelEvents() override {}
    void ApplyColors() override {}
    void SetWindowEnabled(bool) override {}
    std::unique_ptr<IUpgradeProgress> ShowUpgradeProgress(const QString &) override { return nullptr; }

    // The client panel, the bar and both actions are held by value and handed out by address, so
    // the host has to outlive any controller built on it.
    QWidget client;
    TViewBarList bar;
    QAction backAction;
    QAction forwardAction;
};

// A register page titled by its account.
class RegisterPage final : public TChildForm
{
public:
    // The name is read from the book by PageId, so the id must be set before the title is asked
    // for.
    void GetPageTitle(QString &title) override { title = TStdAcct::GetNameByID(PageId); }
};

// Finds the chooser's radio button by its exact visible caption. Null comes back when no caption
// matches, and the callers hand the result straight to click, so the captions in the tests must
// stay equal to those of the dialog.
QRadioButton *kindButton(TGuideMainFrm &chooser, const QString &caption)
{
    for (QRadioButton *b : chooser.findChildren<QRadioButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Joins the wizard fixture's book to a controller on the plain host. The host is declared before
// the controller, so even without TearDown the controller would be destroyed first.
class NewAccountFlowTest : public WizardBook
{
protected:
    void SetUp() override
    {
        // The base makes the book first, because the controller is built on a pointer to it. The
        // page factory and the bar's entries need the controller, so they come last.
        WizardBook::SetUp();
        InstallEntryScreens();
        ctrl = std::make_unique<TMainCtrl>(host, &fixture.book);
        ctrl->SetPageFactory(QStringLiteral("TCashRegisterFm"), [] { return new RegisterPage; });
        ctrl->BuildViewBar();
    }
    void TearDown() override
    {
        // The controller goes before the base tears down the book it points to.
        ctrl.reset();
        WizardBook::TearDown();
    }

    PlainHost host;
    std::unique_ptr<TMainCtrl> ctrl;
};

TEST_F(NewAccountFlowTest, TheNavigationBarsNewAccountOpensTheNewAccountsRegister)
{
    // Both dialog handlers are set up before ViewBarChange, since a modal dialog holds that call
    // until it is closed. The chooser's Back button serves as the quick-mode choice here, not as a
    // step back.
    whenModal<TGuideMainFrm>([](TGuideMainFrm &chooser) {
        click(kindButton(chooser, QStringLiteral("活期")));
        click(chooser.WizardCtrl->BackButton()); // 快速建立
    });
    QString firstPage;
    whenModal<TNewCurrentAcct>([&firstPage](TNewCurrentAcct &wizard) {
        firstPage = page(wizard);
        type(wizard.Basic.Name, QStringLiteral("工资卡"));
        type(wizard.edtOpenBalance, QStringLiteral("800"));
        next(wizard);
    });
    // It starts as true so that the check for false proves the call has written to it.
    bool cancel = true;
    ctrl->ViewBarChange(QStringLiteral("TGuideMainFrm"), 0, cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(firstPage, QStringLiteral("Last")); // the quick mode

    const int id = int(value(QStringLiteral("select ID as v from TBStdAcct where Name=?"), {QStringLiteral("工资卡")}));
    ASSERT_GT(id, 0);
    // Amounts are stored in ten-thousandths: the opening balance typed as 800 becomes 800 × 10000
    // = 8000000, booked as a transaction of the new account.
    EXPECT_EQ(value(QStringLiteral("select Sum1 as v from TBTransaction where AcctNo1=?"), {id}), 8000000);
    TChildForm *page = ctrl->CurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(dynamic_cast<RegisterPage *>(page), nullptr);
    EXPECT_EQ(page->PageId, id);
    // The bar is searched by page code and account id together; an index of 0 or more means that
    // the new account has its own entry.
    const int bar = host.bar.FindBar(page->PageCode, id, false);
    ASSERT_GE(bar, 0);
    EXPECT_TRUE(host.bar.ItemText(bar).contains(QStringLiteral("工资卡")));
}

TEST_F(NewAccountFlowTest, CancellingTheChooserOrTheWizardMakesNothing)
{
    whenModal<TGuideMainFrm>([](TGuideMainFrm &chooser) { click(chooser.WizardCtrl->CancelButton()); });
    EXPECT_EQ(ctrl->NewAccountGuide(true), 0);
    // No kind is picked before Next, so this also shows that cash is the chooser's preselected
    // kind: the next handler waits for the cash wizard. A name is typed before cancelling, to show
    // that a partly filled wizard leaves no account behind either.
    whenModal<TGuideMainFrm>([](TGuideMainFrm &chooser) { click(chooser.WizardCtrl->NextButton()); });
    whenModal<TNewCashAcct>([](TNewCashAcct &wizard) {
        type(wizard.Basic.Name, QStringLiteral("钱包"));
        cancel(wizard);
    });
    EXPECT_EQ(ctrl->NewAccountGuide(true), 0);
    EXPECT_EQ(accounts(), 0);
    EXPECT_EQ(transactions(), 0);
    EXPECT_EQ(ctrl->CurrentPage(), nullptr);
}

// The person dialog stands in for the entry services' own: it makes a family member.
class FamilyDialogServices final : public NoEntryServices
{
public:
    // Kind 0, a family member, is written to the book and its id returned. Any other kind gives
    // -1, the same value the person dialog gives when it is cancelled.
    int AddPerson(int kind) override { return kind == 0 ? WizardBook::addPerson<TFamilies>(QStringLiteral("妈妈")) : -1; }
};

TEST_F(NewAccountFlowTest, ANewOwnerIsListedAndChosenOnBothPages)
{
    // The installed services are kept and put back right after the one call that needs the
    // substitute. That happens before the first ASSERT, which could leave the test early with the
    // global pointer still set to a local object.
    IEntryServices *installed = EntryServices();
    FamilyDialogServices dialogs;
    SetEntryServices(&dialogs);
    TNewCurrentAcct wizard;
    wizard.Start(0);
    wizard.show();
    int newId = 0;
    bool display = true;
    // The list's add handler is called directly, as the list would call it. It answers through its
    // two reference arguments, which start at 0 and true so that a changed value can be told from
    // an untouched one.
    wizard.Basic0.Owner->OnAddNew(wizard.Basic0.Owner, newId, display);
    SetEntryServices(installed);

    // The new person is added after the fixture's people, so the id must be larger than Father's.
    ASSERT_GT(newId, Father);
    EXPECT_FALSE(display); // the lists were chosen already
    // One call has to update the owner lists of both wizard pages: each gets the new person as its
    // choice and keeps its earlier entries, including the one with key 0.
    for (TLBDropDownList *owner : {wizard.Basic0.Owner, wizard.Basic.Owner}) {
        EXPECT_EQ(owner->Key(), newId);
        EXPECT_EQ(owner->text(), QStringLiteral("妈妈"));
        EXPECT_GE(owner->IndexOfKey(Father), 0);
        EXPECT_GE(owner->IndexOfKey(0), 0); // "<无>" stays
    }
}

} // namespace

TEST_F(NewAccountFlowTest, CreditCardAndFixedDepositRunTheirWizardsAndOpenTheirRegisters)
{
    // A fixed deposit opens under another page code than the card, so that code needs a factory
    // too.
    ctrl->SetPageFactory(QStringLiteral("TFixedAcctRegisterFm"), [] { return new RegisterPage; });
    whenModal<TGuideMainFrm>([](TGuideMainFrm &chooser) {
        click(kindButton(chooser, QStringLiteral("信用卡")));
        click(chooser.WizardCtrl->BackButton()); // 快速建立
    });
    whenModal<TNewCreditCardAcct>([](TNewCreditCardAcct &wizard) {
        EXPECT_EQ(page(wizard), QStringLiteral("Last"));
        type(wizard.Basic.Name, QStringLiteral("信用卡甲"));
        next(wizard);
    });
    EXPECT_GT(ctrl->NewAccountGuide(true), 0);
    // The card is looked up by name and AcctType 3 together, so an account of another kind with
    // the same name would not satisfy the test.
    const int card = int(value(QStringLiteral("select ID as v from TBStdAcct where Name=? and AcctType=3"),
                               {QStringLiteral("信用卡甲")}));
    ASSERT_GT(card, 0);
    ASSERT_NE(ctrl->CurrentPage(), nullptr);
    EXPECT_EQ(ctrl->CurrentPage()->PageId, card);

    whenModal<TGuideMainFrm>([](TGuideMainFrm &chooser) {
        click(kindButton(chooser, QStringLiteral("定期")));
        click(chooser.WizardCtrl->NextButton()); // 轻松入门
    });
    whenModal<TNewFixedDepositAcct>([](TNewFixedDepositAcct &wizard) {
        // The guided mode begins on a selection page, so Next is needed twice: once to accept the
        // default selection and reach the name, and once to finish. The quick mode above starts on
        // the last page and needs it once.
        EXPECT_EQ(page(wizard), QStringLiteral("Sel"));
        next(wizard);
        type(wizard.Zczq.Basic.Name, QStringLiteral("定期甲"));
        next(wizard);
    });
    const int deposit = ctrl->NewAccountGuide(true);
    ASSERT_GT(deposit, 0);
    EXPECT_EQ(value(QStringLiteral("select AcctType as v from TBStdAcct where ID=?"), {deposit}), 5);
    ASSERT_NE(ctrl->CurrentPage(), nullptr);
    EXPECT_EQ(ctrl->CurrentPage()->PageId, deposit);
}
