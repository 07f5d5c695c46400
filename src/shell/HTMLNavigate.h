#pragma once
// The "$" links of the program's own HTML panes (the centre pages and the knowledge page): a link
// whose address holds a "$" opens a page or runs a command of the program instead of being followed.
// Only the text after the last "$" counts, with every "," read as "|":
//   ClassName or ClassName|N  - the page of a registered class for the id N (0 when N is missing or
//                               no whole number); N < 0 shows the page with id 0 on its sub-page -N;
//   _Word                     - a command word of the table in HTMLNavigate.cpp, without regard to case.
// A word in no row of the table, or a page that cannot be shown, does nothing but leave a line in the
// error log. What the links do goes through a target, so that tests can record it.

#include <QString>

class QObject;

// The commands of the links, besides pages and the account wizards.
enum class TLinkCommand {
    NewOnlineBankAcct, Help, OpenBook, FeeSet, TaxCalc, SavingCalc, MonthSavingCalc, LoanCalc,
    SecuPriceCalc, UpdateSecuPrice, UpdateFundPrice, UpdateData, CheckUpdate, CompactBook, CheckBook,
    BackupBook, RestoreBook, SetBookPassword, ImportData, ExportData, WriteNote, Calculator, SysSetting,
};

// What the links reach: the page controller, the main window and the services of the screens.
class IHTMLLinkTarget
{
public:
    virtual ~IHTMLLinkTarget() = default;
    virtual void ShowPage(const QString &className, int id, int page) = 0;
    virtual void NewAccountGuide(bool showRegister) = 0;
    virtual void NewAccount(int acctType, int mode, bool showRegister) = 0;
    virtual void Run(TLinkCommand command) = 0;
};

// The program's target: the controller (MainCtrl()), the main window (CM_OPENBOOK, the calculator)
// and the installed services.
IHTMLLinkTarget &LinkTarget();
// Installs a target (not owned); nullptr returns to the program's.
void SetLinkTarget(IHTMLLinkTarget *target);

class THTMLNavigate
{
public:
    // 0 when the link holds no "$" (the pane may follow it); otherwise the page or command is carried
    // out and the answer is 1, also for an unknown word or a page that cannot be shown.
    int ExecuteLink(const QString &link);
};
