// The main window's commands: the handlers of the menus, the tool bar and the status bar.
#include "shell/MainUnit.h"

#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

#include "controls/ControlUtils.h"
#include "controls/ViewBarList.h"
#include "model/Balance.h"
#include "model/ModelHooks.h"
#include "shell/ChildFormUnt.h"
#include "shell/EntryServices.h"
#include "shell/MainCtrl.h"
#include "shell/OnlineServices.h"
#include "shell/BookReminder.h"
#include "shell/MainFormParts.h"
#include "shell/ShellServices.h"
#include "shell/platform/DocumentOpener.h"
#include "shell/platform/ProgramStarter.h"
#include "store/Book.h"
#include "store/BusiSetting.h"
#include "store/Clock.h"
#include "store/Exception.h"
#include "store/LBIniFile.h"
#include "store/MessageBox.h"
#include "store/Settings.h"

namespace {

// Marks, in the status tip, the menu items that RebuildAccountMenu adds, so that the next rebuild
// can tell them from the fixed items of the same menu.
const QString AutoMenu = QStringLiteral("_automenu_");

// The upgrade service of the program (below the maker's web address) and the program's identity.
const QString UpgradeServicePage = QStringLiteral("/webservice/caculator/FQSoftwareUpgrade.aspx");
const QString ProgramVersion = QStringLiteral("1.00.2005051000");
const QString ProductID = QStringLiteral("6");
constexpr int UpgradeTimeoutMs = 30000;

// The desktop calculators tried in turn.
const char *const Calculators[] = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"};

} // namespace

using namespace mainform;

// --- Commands ----------------------------------------------------------------------------------

void TMainForm::RebuildAccountMenu(QMenu *menu, unsigned typeMask, int kind)
{
    // Remembered for NewFixedAcctCmd, which makes an account of the kind whose menu was rebuilt
    // last.
    m_lastAcctKind = kind;
    // actions() returns a list of its own, so items can be taken out of the menu during the walk.
    // The separator carries the mark too and goes with the accounts.
    for (QAction *item : menu->actions())
        if (item->statusTip() == AutoMenu) {
            menu->removeAction(item);
            delete item;
        }
    // A kind outside 1 to 5 leaves the class name empty, and ShowPage refuses an empty name, so a
    // click on such an item shows nothing.
    QString className;
    TMainCtrl::GetRegisterClassName(kind, className);
    TObjectStrings accounts;
    TMainCtrl::FillAccountList(accounts, typeMask);
    for (const TObjectString &account : accounts) {
        // The address test is true for the first account only: one separator goes before the list,
        // and none is added when there are no accounts.
        if (&account == &accounts.front())
            menu->addSeparator()->setStatusTip(AutoMenu);
        QAction *item = menu->addAction(account.Text);
        item->setStatusTip(AutoMenu);
        SetTag(item, account.ID);
        // The id is copied into the handler because the account list ends with this call, long
        // before an item is clicked.
        const int id = account.ID;
        connect(item, &QAction::triggered, this, [this, className, id] { m_ctrl->ShowPage(className, id, 0, false); });
    }
}

void TMainForm::FillHistoryMenu(QMenu *menu, bool back)
{
    // The menu is filled afresh each time, because its items hold trail positions as numbers and
    // those numbers go out of date when the trail changes.
    menu->clear();
    for (const TTrailItem &entry : back ? m_ctrl->GetBackList() : m_ctrl->GetForwardList()) {
        QAction *item = menu->addAction(entry.Title);
        SetTag(item, entry.Position);
        const int position = entry.Position;
        connect(item, &QAction::triggered, this, [this, position] { m_ctrl->GoToHistory(position); });
    }
}

void TMainForm::SetDefaultPage()
{
    TChildForm *page = m_ctrl->CurrentPage();
    if (!page || !BusiSetting())
        return;
    QString title;
    page->GetPageTitle(title);
    // Class, id and the register flag are what TMainCtrl::HomePageChoice reads back. The flag
    // makes it check that the account still exists before it opens the register.
    BusiSetting()->SetDefaultPage(PageClassName(page), page->PageId, page->IsRegister);
    ShowMsgBox(QStringLiteral("您已将 \"%1\" 设置为首页，下次进入软件时将直接进入该页面。").arg(title), QString(),
               MB_OK | MB_ICONWARNING);
}

// A forced upgrade is asked too: only the user lets the program go to its upgrade. The upgrade
// only opens the download page, so the book stays open.
bool TMainForm::ConfirmUpgrade(const QString &hint)
{
    return AskYesNo(hint + QStringLiteral("\n是否继续？"));
}

void TMainForm::OpenBookCmd()
{
    ShellServices().ShowOpenBookDialog();
}

void TMainForm::SampleBookCmd()
{
    const QString path = Settings().GetDataPath() + QStringLiteral("例子账簿") + QLatin1String(TBook::DefaultExt);
    // The false keeps the password check of OpenBookFile. The open book is unloaded only after
    // that check, and its pages may still refuse.
    if (QFileInfo::exists(path))
        m_ctrl->LoadBook(path, false);
    else
        ShowMsgBox(QStringLiteral("例子账簿不存在，请重新安装软件！"));
}

void TMainForm::BackupCmd()
{
    ShellServices().ShowBackupBookDialog();
}

void TMainForm::RestoreCmd()
{
    ShellServices().ShowRestoreBookDialog();
}

void TMainForm::PasswordCmd()
{
    ShellServices().ShowPasswordDialog();
}

void TMainForm::CompactCmd()
{
    ShellServices().ShowCompactBookDialog();
}

void TMainForm::CheckBookCmd()
{
    ShellServices().ShowCheckBookDialog();
}

void TMainForm::ExitCmd()
{
    close();
}

void TMainForm::NewCashAcctCmd()
{
    m_ctrl->NewAccountGuide(true);
}

void TMainForm::NewFixedAcctCmd()
{
    // The kind comes from the account menu rebuilt last. NewAccount returns 0 without opening a
    // wizard when that kind is not between 1 and 5.
    m_ctrl->NewAccount(m_lastAcctKind, 1, true);
}

void TMainForm::DiaryCmd()
{
    IEntryServices *entry = EntryServices();
    // The order of the tests matters: the diary is written first, whichever page is shown, and the
    // notes are loaded again only when it was written and the calendar is the current page.
    if (entry && entry->WriteDiary(Clock::todayValue()) && isClass(PageClassName(m_ctrl->CurrentPage()), CalendarFm))
        entry->LoadDiaryNotes(0);
}

void TMainForm::ForumCmd()
{
    openWebAddress(Settings().ForumUrl());
}

void TMainForm::HomePageCmd()
{
    openWebAddress(Settings().HomePageUrl());
}

void TMainForm::TaxCalcCmd()
{
    if (IEntryServices *entry = EntryServices())
        entry->ShowTaxCalc();
}

void TMainForm::SavingCalcCmd()
{
    if (IEntryServices *entry = EntryServices())
        entry->ShowSavingCalc();
}

void TMainForm::MonthSavingCmd()
{
    if (IEntryServices *entry = EntryServices())
        entry->ShowMonthSaving();
}

void TMainForm::LoanCalcCmd()
{
    if (IEntryServices *entry = EntryServices())
        entry->ShowLoanCalc();
}

void TMainForm::SecuPriceCalcCmd()
{
    if (IEntryServices *entry = EntryServices())
        entry->ShowSecuPriceCalc(0, 0, Currency(), Currency(), 0);
}

void TMainForm::FeeSetCmd()
{
    if (IEntryServices *entry = EntryServices())
        entry->ShowFeeSet();
}

// The desktop's calculator: the first one installed.
void TMainForm::CalculatorCmd()
{
    // A program that is missing or does not start passes the turn to the next name. When none of
    // them starts, the command ends without a message.
    for (const char *name : Calculators) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(name));
        if (!program.isEmpty() && StartProgram(program))
            return;
    }
}

void TMainForm::SettingCmd()
{
    ShellServices().ShowSettingDialog(1);
}

void TMainForm::HelpCmd()
{
    m_ctrl->ShowHelp(QString());
}

void TMainForm::AdviceCmd()
{
    OpenDocument(Settings().GetHelpPath() + QStringLiteral("advice.htm"));
}

void TMainForm::UpgradeCmd()
{
    // Without online services, or when they create no upgrade, the command does nothing. The
    // upgrade object belongs to this call and is freed when it returns.
    IOnlineServices *online = OnlineServices();
    std::unique_ptr<IProgramUpgrade> upgrade = online ? online->CreateUpgrade() : nullptr;
    if (!upgrade)
        return;
    upgrade->PostUrl = UpgradeServicePage;
    upgrade->CurrentVersion = ProgramVersion;
    upgrade->ProductID = ProductID;
    upgrade->InstallDir = Settings().InstallDir();
    upgrade->ShowHint = true;
    upgrade->ConnectTimeout = UpgradeTimeoutMs;
    // The three unnamed arguments are ignored: the answer rests on the user's reply to the hint
    // alone. The handler captures the window, so it must not be called once the window is gone.
    upgrade->OnUpgradeConfirm = [this](const QString &, const QString &, const QString &hint, bool) {
        return ConfirmUpgrade(hint);
    };
    upgrade->Execute(true);
}

void TMainForm::AboutCmd()
{
    ShellServices().ShowAboutBox();
}

void TMainForm::PrintCmd()
{
    if (TChildForm *page = m_ctrl->CurrentPage())
        page->Print();
}

void TMainForm::BackCmd()
{
    m_ctrl->GoBack();
}

void TMainForm::ForwardCmd()
{
    m_ctrl->GoForward();
}

void TMainForm::NewAcctCmd()
{
    m_ctrl->NewAccountGuide(true);
}

// The reminder item opens the reminder page; while there is none, a click counts the reminders as
// seen so that the item stops blinking.
void TMainForm::RemindCmd()
{
    // When the page is shown, the command ends here and neither marks the reminders as seen nor
    // stops the blinking itself.
    if (m_ctrl->ShowPage(RecentRemindsFm, 0, 0, false))
        return;
    if (IReminder *reminder = Reminder())
        reminder->SetRemindViewed(true);
    StopBlink();
}

