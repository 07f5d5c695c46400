#pragma once
// The reminder engine of the open book: due schedules and planned transactions, the reminders of
// account balances, credit cards, security and fund prices, birthdays and account maturities, the
// budget reminders of the current budget, the bond reminders, and the schedules executed today.
// Which kinds are on is stored per book in TBRemindTypeSet (1 balances, 2 credit cards, 3 security
// prices, 4 fund prices, 5 budget); the limits are rows of TBRemindSetting, each kept ×10000 in the
// unit of its kind (money, a price, the budget tolerance as a fraction).
//
// Each list is rebuilt at its next use once the data-change counter (or the day) has moved since it
// was built, so the main window's poll costs one comparison while nothing is written. The listed
// schedules are shared: a caller that holds one keeps it alive across a rebuild.
//
// One engine exists per process: the book opening creates it and marks it stale, the book object
// frees it (InstallReminderHooks).

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "store/BaseObject.h"
#include "store/Currency.h"

class TBook;
class TSchedule;

// One reminder.
struct RRemind {
    // The kinds (RemindKind).
    enum : uint8_t {
        Balance = 1, CreditCard = 2, Security = 3, Fund = 4, OtherBudget = 5, Bond = 9, Birthday = 10,
        DepositMaturity = 12, BudgetIncome = 13, BudgetExpense = 14, AccountMaturity = 15,
    };

    int SourceID = 0;  // the setting row, the person, the account, the bond; 0 for budgets
    uint8_t RemindKind = 0;
    int ObjectID = 0;  // the account or trade object; the category kind for budgets; 0 otherwise
    Currency MinValue;
    Currency MaxValue;
    QString RemindText;
    Currency CurrentValue;
    QString RemindName;
};

struct TRemindEntry {
    QString Caption; // the list caption, "账户余额提醒" …
    RRemind Remind;
};

struct TScheduleEntry {
    QString Caption; // "2"
    std::shared_ptr<TSchedule> Schedule;
};

class TReminder : public TBaseObject
{
public:
    static constexpr const char *IniSection = "RemindSet";
    static constexpr const char *NoRemindKey = "NoRemindDate";
    static constexpr int DaysAhead = 3; // birthdays, bonds and debts are reminded this many days ahead

    // The switchable kinds (TBRemindTypeSet, TBRemindSetting.RemindType).
    enum : int { KindBalance = 1, KindCreditCard = 2, KindSecurity = 3, KindFund = 4, KindBudget = 5 };

    TReminder();
    ~TReminder() override;

    bool Load(int) override { return true; }

    bool IsRemindOn(int kind);
    // Switches a kind on or off (the row is made when it is missing).
    bool SetIsRemind(int kind, bool on);
    // The overdraft (×10000) at which to remind for a credit card.
    bool SaveCreditCardRemind(int acctId, Currency point);
    // The budget tolerance as a fraction; 0.1 without a setting.
    double GetBudgetTolerance();

    const std::vector<TScheduleEntry> &GetDueSchedules();
    const std::vector<TRemindEntry> &GetReminders();
    // Empty while the budget kind is off.
    const std::vector<TRemindEntry> &GetBudgetReminders();
    const std::vector<TRemindEntry> &GetBondReminders();
    const std::vector<TScheduleEntry> &GetTodaySchedules();

    // Whether there is something to signal: any of the due schedules, reminders, budget and bond
    // reminders; once they have been viewed, only when one of their counts changed.
    bool CheckRemind();
    void SetRemindViewed(bool value) { Viewed = value; }
    // The user chose not to be reminded again today (settings ini "RemindSet", "NoRemindDate").
    bool IsNoRemindToday();
    void SetNoRemindToday(bool on);
    // Every list rebuilds at its next use (the book was opened).
    void MarkStale();

    bool Viewed = false;    // the current reminders have been viewed
    bool FirstCheck = true; // no check has signalled yet in this run
    int SeenCount = -1;     // the data-change counter at the poll's last look

private:
    // When a list was built: the counter and the day.
    struct TStamp {
        int Count = -1;
        QDate Day;
        bool Fresh() const;
        void Take();
    };

    void RebuildDueSchedules();
    void RebuildTodaySchedules();
    void RebuildReminders();
    void RebuildBudgetReminders();
    void RebuildBondReminders();
    void AddBalanceReminders();
    void AddCardReminders();
    void AddPriceReminders(int kind);
    void AddBirthdays();
    void AddMaturities();
    void Add(std::vector<TRemindEntry> &list, const QString &caption, RRemind remind);

    std::vector<TScheduleEntry> m_due, m_today;
    std::vector<TRemindEntry> m_reminders, m_budget, m_bonds;
    TStamp m_dueStamp, m_todayStamp, m_remindStamp, m_budgetStamp, m_bondStamp;
};

// The engine of the process; none before the first book opening.
TReminder *BookReminder();
TReminder &EnsureBookReminder();
void FreeBookReminder();
// The book opening creates the engine and marks it stale; the book object's end frees it.
void InstallReminderHooks(TBook &book);

// "%.2n" of the absolute value followed by "元": 1,234.56元.
QString RemindAmountText(Currency amount);
// The currency's name in round brackets: "(人民币)"; nothing when it has no name.
QString CurrencyLabel(int currency);
