/*
 * Turns a clicked "$" link into an action of the program. ExecuteLink cuts out the text after the
 * last "$" and either splits it into a page name and number or looks it up as a command word, then
 * calls the current target. The built-in target passes the call on to the page controller, the
 * main window or one of the service interfaces, which it fetches anew at each call because some of
 * them may be absent. Another target can be installed in its place, but links that cannot be
 * understood are still written to the program's error log.
 */
#include "shell/HTMLNavigate.h"

#include <QApplication>
#include <QWidget>

#include "shell/EntryServices.h"
#include "shell/InterchangeServices.h"
#include "shell/MainCtrl.h"
#include "shell/OnlineServices.h"
#include "shell/ShellServices.h"
#include "store/ErrProcess.h"
#include "store/platform/WindowMessage.h"
#include "store/Clock.h"

namespace {

// What a command word does: an account wizard of a kind, the account chooser, or a command.
struct LinkWord {
    // Compared with the whole link text, underscore included.
    const char16_t *Word;
    enum { Command, Guide, Account } What;
    // Read for Command rows alone. The {} of the other rows equals the first enumerator,
    // NewOnlineBankAcct, so What has to be tested before this field is used.
    TLinkCommand Cmd;
    // Passed to NewAccount for Account rows; the 0 in the other rows is a filler.
    int AcctType;
};

constexpr auto C = LinkWord::Command;
constexpr auto G = LinkWord::Guide;
constexpr auto A = LinkWord::Account;
using L = TLinkCommand;

// In the order in which the words are compared.
const LinkWord LinkWords[] = {
    {u"_NewOnlineBankAcct", C, L::NewOnlineBankAcct, 0},
    {u"_NewAccount", G, {}, 0},
    {u"_Help", C, L::Help, 0},
    {u"_OpenBook", C, L::OpenBook, 0},
    {u"_NewInvestAccount", G, {}, 0},
    {u"_NewBankAccount", G, {}, 0},
    {u"_FeeSet", C, L::FeeSet, 0},
    {u"_NewCashAcct", A, {}, 1},
    {u"_NewCurrentAcct", A, {}, 2},
    {u"_NewCreditCardAcct", A, {}, 3},
    {u"_NewFixedDepositAcct", A, {}, 5},
    {u"_NewDebtAcct", A, {}, 6},
    {u"_NewAssetAcct", A, {}, 7},
    {u"_NewSecurityAcct", A, {}, 8},
    {u"_NewNMarketBondAcct", A, {}, 9},
    {u"_NewOpenFundAcct", A, {}, 10},
    {u"_NewPracAcct", A, {}, 11},
    {u"_NewExchangeAcct", A, {}, 12},
    {u"_NewInsureAcct", A, {}, 13},
    {u"_TaxCalc", C, L::TaxCalc, 0},
    {u"_SavingCalc", C, L::SavingCalc, 0},
    {u"_MonthSavingCalc", C, L::MonthSavingCalc, 0},
    {u"_LoanCalc", C, L::LoanCalc, 0},
    {u"_SecuPriceCalc", C, L::SecuPriceCalc, 0},
    {u"_UpdateSecuPrice", C, L::UpdateSecuPrice, 0},
    {u"_UpdateFundPrice", C, L::UpdateFundPrice, 0},
    {u"_UpdateData", C, L::UpdateData, 0},
    {u"_CheckUpdate", C, L::CheckUpdate, 0},
    {u"_CompactBook", C, L::CompactBook, 0},
    {u"_CheckBook", C, L::CheckBook, 0},
    {u"_BackupBook", C, L::BackupBook, 0},
    {u"_RestoreBook", C, L::RestoreBook, 0},
    {u"_SetBookPassword", C, L::SetBookPassword, 0},
    {u"_ImportData", C, L::ImportData, 0},
    {u"_ExportData", C, L::ExportData, 0},
    {u"_WriteNote", C, L::WriteNote, 0},
    {u"_Calculator", C, L::Calculator, 0},
    {u"_SysSetting", C, L::SysSetting, 0},
};

// The main window: the top-level window that holds the controller's pages.
QWidget *mainWindow()
{
    // inherits() compares class names at run time, so the form's header is not needed here;
    // renaming the class would make this search fail.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->inherits("TMainForm"))
            return window;
    return nullptr;
}

// Runs a command of the main window's by its name (a QAction child).
void triggerMainCommand(const char *name)
{
    // findChild searches the whole tree below the window by object name. Without the window or the
    // action, the command does nothing.
    if (QWidget *window = mainWindow())
        if (auto *action = window->findChild<QAction *>(QLatin1String(name)))
            action->trigger();
}

class TProgramLinkTarget final : public IHTMLLinkTarget
{
public:
    void ShowPage(const QString &className, int id, int page) override
    {
        // A missing controller and a refusal by ShowPage end in the same log line, with the class
        // name in it.
        if (TMainCtrl *ctrl = MainCtrl(); !ctrl || !ctrl->ShowPage(className, id, page, false))
            LogLinkFailure(QStringLiteral("页面不能显示：%1").arg(className));
    }
    void NewAccountGuide(bool showRegister) override
    {
        // Without a controller the request is dropped without a log line, unlike in ShowPage;
        // NewAccount does the same.
        if (TMainCtrl *ctrl = MainCtrl())
            ctrl->NewAccountGuide(showRegister);
    }
    void NewAccount(int acctType, int mode, bool showRegister) override
    {
        if (TMainCtrl *ctrl = MainCtrl())
            ctrl->NewAccount(acctType, mode, showRegister);
    }
    void Run(TLinkCommand command) override;

    // Static, so that ExecuteLink can log a bad link whichever target is installed.
    static void LogLinkFailure(const QString &text) { TErrProcess::WriteLog(text); }
};

void TProgramLinkTarget::Run(TLinkCommand command)
{
    // Each of these three pointers may be null, and its commands then do nothing. ShellServices()
    // below is used as an object and needs no such test.
    IEntryServices *entry = EntryServices();
    IOnlineServices *online = OnlineServices();
    IInterchangeServices *interchange = InterchangeServices();
    switch (command) {
    case L::NewOnlineBankAcct:
        if (entry)
            entry->NewOnlineBankAcct(0);
        break;
    case L::Help:
        if (TMainCtrl *ctrl = MainCtrl())
            ctrl->ShowHelp(QString());
        break;
    case L::OpenBook:
        // The message is posted, which leaves the opening to the event loop after the link has
        // been handled.
        if (QWidget *window = mainWindow())
            PostMessage(window, CM_OPENBOOK, 0, 0);
        break;
    case L::FeeSet:
        if (entry)
            entry->ShowFeeSet();
        break;
    case L::TaxCalc:
        if (entry)
            entry->ShowTaxCalc();
        break;
    case L::SavingCalc:
        if (entry)
            entry->ShowSavingCalc();
        break;
    case L::MonthSavingCalc:
        if (entry)
            entry->ShowMonthSaving();
        break;
    case L::LoanCalc:
        if (entry)
            entry->ShowLoanCalc();
        break;
    case L::SecuPriceCalc:
        if (entry)
            entry->ShowSecuPriceCalc(0, 0, Currency(), Currency(), 0);
        break;
    case L::UpdateSecuPrice:
        // The three update commands share this call and differ in the first argument: 1, 2 or 3.
        // UpdateData alone passes true as the second.
        if (online)
            online->ShowOnlineUpdate(1, false);
        break;
    case L::UpdateFundPrice:
        if (online)
            online->ShowOnlineUpdate(2, false);
        break;
    case L::UpdateData:
        if (online)
            online->ShowOnlineUpdate(3, true);
        break;
    case L::CheckUpdate:
        if (online)
            online->CheckForUpdate(0);
        break;
    case L::CompactBook:
        ShellServices().ShowCompactBookDialog();
        break;
    case L::CheckBook:
        ShellServices().ShowCheckBookDialog();
        break;
    case L::BackupBook:
        ShellServices().ShowBackupBookDialog();
        break;
    case L::RestoreBook:
        ShellServices().ShowRestoreBookDialog();
        break;
    case L::SetBookPassword:
        ShellServices().ShowPasswordDialog();
        break;
    case L::ImportData:
        if (interchange)
            interchange->ImportData();
        break;
    case L::ExportData:
        if (interchange)
            interchange->ExportData();
        break;
    case L::WriteNote:
        if (entry)
            entry->WriteDiary(Clock::todayValue());
        break;
    case L::Calculator:
        // Must match the object name of the QAction in the main window, as no compiler check ties
        // the two together.
        triggerMainCommand("dxBBCalculator");
        break;
    case L::SysSetting:
        ShellServices().ShowSettingDialog(1);
        break;
    }
}

TProgramLinkTarget programTarget;
// Null means that programTarget answers. The pointer is not owned, so whoever installs a target
// must reset it before destroying that target.
IHTMLLinkTarget *installedTarget = nullptr;

// A whole number, or 0.
int numberOf(const QString &text)
{
    // Surrounding blanks are allowed and a sign is kept: " -3 " gives -3. Empty text, "12a" and
    // numbers beyond the range of int give 0.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

IHTMLLinkTarget &LinkTarget()
{
    return installedTarget ? *installedTarget : programTarget;
}

void SetLinkTarget(IHTMLLinkTarget *target)
{
    installedTarget = target;
}

int THTMLNavigate::ExecuteLink(const QString &link)
{
    // The last "$" counts: "a$b$TPage,5" leaves "TPage,5", which the replacement below turns into
    // "TPage|5".
    const int dollar = link.lastIndexOf(QLatin1Char('$'));
    if (dollar < 0)
        return 0;
    QString text = link.mid(dollar + 1);
    text.replace(QLatin1Char(','), QLatin1Char('|'));
    IHTMLLinkTarget &target = LinkTarget();
    // The underscore alone decides between the two forms, so a page class whose name begins with
    // one cannot be reached by a link.
    if (!text.startsWith(QLatin1Char('_'))) {
        const int bar = text.indexOf(QLatin1Char('|'));
        const QString name = bar < 0 ? text : text.left(bar);
        // The text is split at the first bar and the rest must be one number: "TPage|7" gives id
        // 7, "TPage|-2" gives id 0 with sub-page 2, and "TPage|7|8" gives 0 because "7|8" is no
        // number.
        const int n = bar < 0 ? 0 : numberOf(text.mid(bar + 1));
        // An empty name, as in "x$" or "x$|5", is logged here and does not reach the target; the
        // answer is still 1, so the pane does not try to follow the link.
        if (name.trimmed().isEmpty())
            TProgramLinkTarget::LogLinkFailure(QStringLiteral("链接没有页面：%1").arg(link));
        else if (n < 0)
            target.ShowPage(name, 0, -n);
        else
            target.ShowPage(name, n, 0);
        return 1;
    }
    for (const LinkWord &row : LinkWords) {
        // The whole text has to match: "_help" finds its row, but "_Help|1" finds none and ends in
        // the log line after the loop. As no word is in the table twice, the order of the rows
        // does not affect the result.
        if (text.compare(QString::fromUtf16(row.Word), Qt::CaseInsensitive) != 0)
            continue;
        // What is checked before a field of the row is used, since Cmd and AcctType mean something
        // for one kind of row each.
        if (row.What == LinkWord::Guide)
            target.NewAccountGuide(true);
        else if (row.What == LinkWord::Account)
            target.NewAccount(row.AcctType, 0, true);
        else
            target.Run(row.Cmd);
        return 1;
    }
    TProgramLinkTarget::LogLinkFailure(QStringLiteral("未知的链接命令：%1").arg(link));
    return 1;
}
