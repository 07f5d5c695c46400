#pragma once
// What the shell calls of the registers, transaction dialogs, account wizards, lists, calculators
// and the financial calendar. Those screens are built above the shell: they implement this interface
// and install it at start-up. The page classes themselves (registers, lists, calendar) reach the
// shell as page factories registered with the page controller.

#include <QString>
#include <memory>

#include "shell/ServiceSlot.h"
#include "store/Currency.h"
#include "store/DateTime.h"

// An account wizard for one account kind.
class IAccountWizard
{
public:
    virtual ~IAccountWizard() = default;
    // Runs the wizard; mode 1 starts on the summary page of the current-account wizard, 0 otherwise.
    // The new account's id; 0 or less when none was created.
    virtual int Execute(int mode) = 0;
};

class IEntryServices
{
public:
    virtual ~IEntryServices() = default;

    // The transaction dialog for a new transaction of a kind, dated today, for the account (0: none);
    // planMode 2 puts "收支计划-" before its caption. The dialog's result; -1 when the kind has none.
    virtual int NewTransaction(int transType, int acctId, int planMode, int extra) = 0;
    // The account-kind chooser, opened on its page "Cash" with kind preselected. True on OK, with the
    // chosen kind and mode (0 from the finish button, 1 from the back button).
    virtual bool ChooseAccountKind(int &kind, int &mode) = 0;
    // A new wizard of the named class ("TNewCashAcct", ...); nullptr when there is none.
    virtual std::unique_ptr<IAccountWizard> CreateAccountWizard(const QString &className) = 0;
    // The online-bank account wizard; 0 passes no plug-in.
    virtual void NewOnlineBankAcct(int pluginId) = 0;

    // The person dialog for a new entry (0 family member, 1 other person, 2 institution); the new
    // id, -1 when cancelled.
    virtual int AddPerson(int kind) = 0;
    // The currency dialog for a new currency; the new id, -1 when cancelled.
    virtual int AddCurrency() = 0;
    // The category editor (a new category when id <= 0); the saved id, 0 when cancelled.
    virtual int ShowCategoryDialog(int id) = 0;

    // The dealing-fee settings and the calculators, shown modally.
    virtual void ShowFeeSet() = 0;
    virtual void ShowTaxCalc() = 0;
    virtual void ShowSavingCalc() = 0;
    virtual void ShowMonthSaving() = 0;
    virtual void ShowLoanCalc() = 0;
    // The securities target-price calculator; ids 0 and amounts 0 pass nothing.
    virtual void ShowSecuPriceCalc(int acctId, int securityId, Currency cost, Currency quantity, int extra) = 0;

    // The diary editor for a date (that day's entry, else a new one); true when saved.
    virtual bool WriteDiary(TDateTime date) = 0;
    // Reloads the calendar's diary notes; 0 = the month shown.
    virtual void LoadDiaryNotes(TDateTime date) = 0;

    // The full lunar date of a day with the customary month names, a leap month marked
    // ("庚子年(鼠)闰四月初一"); empty outside the lunar years 1901-2050.
    virtual QString GetLunarDateName(TDateTime date) = 0;
    // The solar term of the day; empty when none.
    virtual QString GetSolarTerm(TDateTime date) = 0;
    // "%d年%d月%d日".
    virtual QString FormatChineseDate(TDateTime date) = 0;
    // "星期日" ... "星期六".
    virtual QString GetChineseWeekday(TDateTime date) = 0;
};

// The installed services; nullptr until the screens install theirs.
inline IEntryServices *EntryServices() { return TServiceSlot<IEntryServices>::Get(); }
// Installs the services (not owned); nullptr removes them.
inline void SetEntryServices(IEntryServices *services) { TServiceSlot<IEntryServices>::Set(services); }
