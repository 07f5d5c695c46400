/*
 * Builds the reminder lists from the book's tables and hands them out through getters that first
 * check whether the list's stamp is still fresh. A rebuild takes its stamp, empties its list and
 * then queries, writing the display text together with the figures. An entry that ends up without
 * a text is dropped on its way into the list. Writing a setting raises the data-change counter,
 * which outdates the stamps. The poll calls the getters and compares the list sizes from before
 * and after.
 */
#include "model/Reminder.h"

#include <QLocale>

#include "model/AcctKinds.h"
#include "model/DicList.h"
#include "model/DicTableUT.h"
#include "model/PriceMemory.h"
#include "model/Schedule.h"
#include "model/Statistic.h"
#include "store/Book.h"
#include "store/BusiSetting.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/Utils.h"
#include "store/WriteScope.h"

namespace {

// Owns the engine. BookReminder hands out a plain pointer, which dangles once FreeBookReminder has
// run.
std::unique_ptr<TReminder> processReminder;

const QString BalanceCaption = QStringLiteral("账户余额提醒");

QString Quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

Currency Abs(Currency value)
{
    return value < Currency() ? -value : value;
}

// A null date for an empty column.
QDate RowDate(TBaseQuery &q, const char *column)
{
    const TDateTime value = q.FieldByName(QLatin1String(column))->AsDateTime();
    return value == 0 ? QDate() : DateTimeToDate(value);
}

// The day of Date's month and day within today … today + Ahead, this year or next; null when neither.
QDate NextAnniversary(const QDate &date, const QDate &today, int ahead)
{
    // Next year is tried as well so that the window can cross the year's end. With today 30
    // December and 3 days ahead, 1 January of this year is already past, but 1 January of the next
    // lies before the window's end on 2 January.
    for (int year : {today.year(), today.year() + 1}) {
        const QDate day = DateTimeToDate(SameDateInYear(year, DateToDateTime(date)));
        if (day >= today && day <= today.addDays(ahead))
            return day;
    }
    return {};
}

QString DayText(const QDate &date)
{
    return date.toString(QLatin1String(DateFormat));
}

} // namespace

QString CurrencyLabel(int currency)
{
    // Only the part of the name before the first character of code 4 is shown; a name without that
    // character is shown whole.
    const QString name = GetCurrencyName(currency).section(QChar(4), 0, 0);
    return name.isEmpty() ? QString() : QLatin1Char('(') + name + QLatin1Char(')');
}

QString RemindAmountText(Currency amount)
{
    // The sign is dropped, so callers may pass a shortfall as a negative difference: −1234.5 gives
    // 1,234.50元. The wording around the amount has to say which way it goes.
    return QLocale(QLocale::Chinese, QLocale::China).toString(Abs(amount).toDouble(), 'f', 2) + QStringLiteral("元");
}

// ---- The engine ----

bool TReminder::TStamp::Fresh() const
{
    // The day counts as well as the counter, because the date windows move at midnight even when
    // nothing is written. A stamp never taken holds an invalid day, which cannot equal today, so
    // its list is built at first use.
    return Count == ChangeCount() && Day == Clock::today();
}

// Taken at the start of a rebuild, so a counter that moves while the list is being built makes it
// stale again. It also means that a list left empty by a failed query stays empty until the
// counter or the day moves.
void TReminder::TStamp::Take()
{
    Count = ChangeCount();
    Day = Clock::today();
}

TReminder::TReminder() = default;
TReminder::~TReminder() = default;

// Only the stamps are reset. The old entries stay in the lists until a getter rebuilds them, so
// references handed out earlier still see them until then.
void TReminder::MarkStale()
{
    SeenCount = -1;
    for (TStamp *stamp : {&m_dueStamp, &m_todayStamp, &m_remindStamp, &m_budgetStamp, &m_bondStamp})
        *stamp = TStamp();
}

bool TReminder::IsRemindOn(int kind)
{
    // A kind without a row counts as off, just like one whose row says 0.
    return Query().RecordExists(QStringLiteral("select ID from TBRemindTypeSet where ID=? and IsRemind<>0"), {kind});
}

bool TReminder::SetIsRemind(int kind, bool on)
{
    WriteScope scope;
    if (!Query().ExecSQL(QStringLiteral("insert into TBRemindTypeSet (ID, IsRemind) values (?, ?) "
                                        "on conflict (ID) do update set IsRemind=excluded.IsRemind"),
                         {kind, on}))
        return false;
    // The lists depend on this switch but notice changes only through the counter. Without this
    // step a kind switched on or off would have no effect until some other write.
    IncChangeCount();
    return scope.commit();
}

bool TReminder::SaveCreditCardRemind(int acctId, Currency point)
{
    WriteScope scope;
    // The upsert relies on a unique key over RemindType and ObjectID. For an existing row only
    // MaxValue changes, so its ID and MinValue survive. AddCardReminders reads that MaxValue back
    // as the reminder point.
    if (!Query().ExecSQL(QStringLiteral("insert into TBRemindSetting (RemindType, ObjectID, MaxValue) values (?, ?, ?) "
                                        "on conflict (RemindType, ObjectID) do update set MaxValue=excluded.MaxValue"),
                         {int(KindCreditCard), acctId, point}))
        return false;
    IncChangeCount();
    return scope.commit();
}

double TReminder::GetBudgetTolerance()
{
    const QString text = Query().GetSQLValue(
        QStringLiteral("select MinValue from TBRemindSetting where RemindType=? and ObjectID=0"), QStringLiteral("MinValue"),
        {int(KindBudget)});
    // Empty text means there is no row or no value, and only then does the default apply. A stored
    // 0 is a real tolerance of 0, and a raw 500 reads as 0.05, or 5 percent.
    return text.isEmpty() ? 0.1 : Currency::fromRaw(text.toLongLong()).toDouble();
}

void TReminder::Add(std::vector<TRemindEntry> &list, const QString &caption, RRemind remind)
{
    // The builders fill in a text only when a limit is crossed or a date is near, so an empty text
    // is their way of saying there is nothing to remind.
    if (!remind.RemindText.isEmpty())
        list.push_back({caption, std::move(remind)});
}

// ---- Schedules ----

const std::vector<TScheduleEntry> &TReminder::GetDueSchedules()
{
    // The caller gets a reference to the member list. A later call may clear and refill it, so
    // iterators and element references must not be kept across calls; a copied shared pointer may
    // be.
    if (!m_dueStamp.Fresh())
        RebuildDueSchedules();
    return m_due;
}

const std::vector<TScheduleEntry> &TReminder::GetTodaySchedules()
{
    if (!m_todayStamp.Fresh())
        RebuildTodaySchedules();
    return m_today;
}

void TReminder::RebuildDueSchedules()
{
    m_dueStamp.Take();
    m_due.clear();
    TDicList list;
    // The pointers are moved out of the local list, which ends with this method, so the engine's
    // list takes over its share of the schedules.
    for (std::shared_ptr<TSchedule> &schedule : list.GetDueSchedules())
        m_due.push_back({QStringLiteral("2"), std::move(schedule)});
}

void TReminder::RebuildTodaySchedules()
{
    m_todayStamp.Take();
    m_today.clear();
    TLbQuery q;
    if (!q.OpenSQL(QStringLiteral("select ID from TBSchedule where Type>1 and LastDate=? order by ID"), {Clock::today()}))
        return;
    for (; !q.Eof(); q.Next()) {
        auto schedule = std::make_shared<TSchedule>();
        // A schedule that cannot be loaded is left out without stopping the others.
        if (schedule->Load(q.Fields(0)->AsInteger()))
            m_today.push_back({QStringLiteral("2"), std::move(schedule)});
    }
}

// ---- Balances, cards, prices, birthdays, maturities ----

const std::vector<TRemindEntry> &TReminder::GetReminders()
{
    if (!m_remindStamp.Fresh())
        RebuildReminders();
    return m_reminders;
}

// The order of these calls is the order of the entries in the list. The balance, card and price
// builders each check their own switch; birthdays and maturities have none and are added
// regardless.
void TReminder::RebuildReminders()
{
    m_remindStamp.Take();
    m_reminders.clear();
    AddBalanceReminders();
    AddCardReminders();
    AddPriceReminders(KindSecurity);
    AddPriceReminders(KindFund);
    AddBirthdays();
    AddMaturities();
}

void TReminder::AddBalanceReminders()
{
    if (!IsRemindOn(KindBalance))
        return;
    TLbQuery q;
    if (!q.OpenSQL(QStringLiteral("select ID, ObjectID, MinValue, MaxValue from TBRemindSetting where RemindType=? order by ID"),
                   {int(KindBalance)}))
        return;
    for (; !q.Eof(); q.Next()) {
        const std::unique_ptr<TStdAcct> account = TStdAcct::CreateFromID(q.Fields(1)->AsInteger());
        // A setting row may name an account that does not load; it is skipped and the row stays in
        // the table.
        if (!account || !account->Loaded)
            continue;
        // The values follow the field order of RRemind, with the text still empty. With a minimum
        // of 100 and a balance of 80 the text reports 20.00元. A balance exactly on a limit leaves
        // the text empty, and the entry is dropped.
        RRemind r{q.Fields(0)->AsInteger(), RRemind::Balance, account->ID, q.Fields(2)->AsCurrency(), q.Fields(3)->AsCurrency(),
                  QString(), account->GetBalance(), account->Name};
        const QString prefix = QStringLiteral("账户") + Quoted(r.RemindName);
        const QString label = CurrencyLabel(account->CurrType);
        // A minimum of 0 is still a limit; a maximum of 0 means none.
        if (r.MinValue > r.CurrentValue)
            r.RemindText = prefix + QStringLiteral("余额低于账户最小限额") + RemindAmountText(r.CurrentValue - r.MinValue) + label;
        else if (!r.MaxValue.isZero() && r.CurrentValue > r.MaxValue)
            r.RemindText = prefix + QStringLiteral("余额超过账户最大限额") + RemindAmountText(r.CurrentValue - r.MaxValue) + label;
        Add(m_reminders, BalanceCaption, std::move(r));
    }
}

void TReminder::AddCardReminders()
{
    if (!IsRemindOn(KindCreditCard))
        return;
    TLbQuery q;
    if (!q.OpenSQL(QStringLiteral("select ID, ObjectID, MinValue, MaxValue from TBRemindSetting where RemindType=? order by ID"),
                   {int(KindCreditCard)}))
        return;
    for (; !q.Eof(); q.Next()) {
        const std::unique_ptr<TStdAcct> account = TStdAcct::CreateFromID(q.Fields(1)->AsInteger());
        // The cast gives null both for a missing account and for one that is not a credit card, so
        // one test covers both. The account pointer keeps ownership, so card is valid only within
        // this pass of the loop.
        auto *card = dynamic_cast<TCreditCardAcct *>(account.get());
        if (!card || !card->Loaded)
            continue;
        const Currency balance = card->GetBalance();
        // A card in credit owes nothing. A balance of 0 goes on with an overdraft of 0, which
        // exceeds neither a point nor a limit of 0.
        if (balance > Currency())
            continue;
        const Currency overdraft = -balance;
        const Currency limit = Currency::fromDouble(card->Limited);
        // Shared by the two checks below. Each copies it before adding its text, because the copy
        // is moved into the list.
        const RRemind base{q.Fields(0)->AsInteger(), RRemind::CreditCard, card->ID, q.Fields(2)->AsCurrency(),
                           q.Fields(3)->AsCurrency(), QString(), balance, card->Name};
        const QString prefix = QStringLiteral("信用卡账户") + Quoted(card->Name);
        const QString label = CurrencyLabel(card->CurrType);
        // The reminder point and the card's limit are checked separately, so one card can give two
        // entries. With a balance of −6000, a point of 4000 and a limit of 5000, the first reports
        // 2,000.00元 and the second 1,000.00元. Unlike the maximum of a plain balance, a point of 0
        // does not mean none: any overdraft then reminds.
        if (overdraft > base.MaxValue) {
            RRemind r = base;
            r.RemindText = prefix + QStringLiteral("透支超过提醒点") + RemindAmountText(overdraft - base.MaxValue) + label;
            Add(m_reminders, BalanceCaption, std::move(r));
        }
        if (overdraft > limit) {
            RRemind r = base;
            r.RemindText = prefix + QStringLiteral("透支超过限额") + RemindAmountText(overdraft - limit) + label;
            Add(m_reminders, BalanceCaption, std::move(r));
        }
    }
}

void TReminder::AddPriceReminders(int kind)
{
    if (!IsRemindOn(kind))
        return;
    const bool security = kind == KindSecurity;
    const QString nameSql = security ? QStringLiteral("select SecuName as N from TBSecurities where TransObjID=?")
                                     : QStringLiteral("select ShortName as N from TBOpenFund where TransObjID=?");
    const QString prefixWord = security ? QStringLiteral("证券") : QStringLiteral("基金");
    const QString caption = security ? QStringLiteral("证券行情提醒") : QStringLiteral("基金行情提醒");
    TLbQuery q;
    if (!q.OpenSQL(QStringLiteral("select ID, ObjectID, MinValue, MaxValue from TBRemindSetting where RemindType=? order by ID"),
                   {kind}))
        return;
    // A second query object for the lookups, since q is still being stepped through and must keep
    // its position.
    TLbQuery look;
    for (; !q.Eof(); q.Next()) {
        const int object = q.Fields(1)->AsInteger();
        // Without any price there is nothing to compare.
        const QString price = look.GetSQLValue(
            QStringLiteral("select MessureQuant from TBStdPrice where ObjectID=? order by PriceDate desc, ID limit 1"),
            QStringLiteral("MessureQuant"), {object});
        // The price is read as text so that a missing one differs from a price of 0, which is
        // compared like any other. The query takes the newest date and, within that date, the
        // lowest ID.
        if (price.isEmpty())
            continue;
        // The kind can be stored directly as RemindKind because securities and funds are 3 and 4
        // in both enumerations.
        RRemind r{q.Fields(0)->AsInteger(), uint8_t(kind), object, q.Fields(2)->AsCurrency(), q.Fields(3)->AsCurrency(),
                  QString(), Currency::fromRaw(price.toLongLong()), look.GetSQLValue(nameSql, QStringLiteral("N"), {object})};
        const QString prefix = prefixWord + Quoted(r.RemindName);
        // As for balances, a maximum of 0 means no upper limit.
        if (r.MinValue > r.CurrentValue)
            r.RemindText = prefix + QStringLiteral("行情低于提醒设置") + RemindAmountText(r.CurrentValue - r.MinValue);
        else if (!r.MaxValue.isZero() && r.CurrentValue > r.MaxValue)
            r.RemindText = prefix + QStringLiteral("行情超出提醒设置") + RemindAmountText(r.CurrentValue - r.MaxValue);
        Add(m_reminders, caption, std::move(r));
    }
}

void TReminder::AddBirthdays()
{
    TLbQuery q;
    // A member without a birthday has none to remind.
    if (!q.OpenSQL(QStringLiteral("select ID, Name, Birth from TBPerson where Type=0 and Birth is not null and Birth<>'' "
                                  "order by ID")))
        return;
    const QDate today = Clock::today();
    for (; !q.Eof(); q.Next()) {
        // Yields the coming birthday, not the date of birth. For someone born on 3 May 1990, a
        // rebuild on 1 May 2024 gives 3 May 2024, and the text then says 2 days remain.
        const QDate day = NextAnniversary(RowDate(q, "Birth"), today, DaysAhead);
        if (!day.isValid())
            continue;
        RRemind r;
        r.SourceID = q.Fields(0)->AsInteger();
        r.RemindKind = RRemind::Birthday;
        r.RemindName = q.Fields(1)->AsString();
        const qint64 days = today.daysTo(day);
        r.RemindText = days == 0 ? QStringLiteral("今天是") + Quoted(r.RemindName) + QStringLiteral("的生日[") + DayText(day) + "]"
                                 : QStringLiteral("今天离") + Quoted(r.RemindName) + QStringLiteral("的生日[") + DayText(day) +
                                       QStringLiteral("]还有") + QString::number(days) + QStringLiteral("天");
        Add(m_reminders, QStringLiteral("生日提醒"), std::move(r));
    }
}

void TReminder::AddMaturities()
{
    const QDate today = Clock::today();
    // Shared by deposits and debts, whose texts read alike; only the kind tells them apart. The
    // account goes into SourceID, and ObjectID stays 0.
    auto remind = [&](int acctId, const QString &name, const QDate &endDate, uint8_t kind) {
        RRemind r;
        r.SourceID = acctId;
        r.RemindKind = kind;
        r.RemindName = name;
        r.RemindText = QStringLiteral("账户") + Quoted(name) + DayText(endDate) + QStringLiteral("到期");
        Add(m_reminders, QStringLiteral("账户到期提醒"), std::move(r));
    };
    TLbQuery q;
    // Fixed deposits with their reminder on, from their days of notice on (overdue ones too).
    if (q.OpenSQL(QStringLiteral("select a.ID, a.Name, d.EndDate, d.InformDate from TBStdAcct a "
                                 "join TBDepositAcct d on d.AcctID=a.ID where a.AcctType=5 and a.Finished=0 and "
                                 "a.WriteOff=0 and d.RemindFlag<>0 and d.EndDate is not null and d.EndDate<>'' order by a.ID"))) {
        for (; !q.Eof(); q.Next()) {
            const QDate end = RowDate(q, "EndDate");
            // InformDate is a number of days: a deposit ending on 10 June with 5 days of notice
            // appears from 5 June. The validity test is needed because a null date sorts before
            // every real one and would pass the comparison.
            if (end.isValid() && end <= today.addDays(q.Fields(3)->AsInteger()))
                remind(q.Fields(0)->AsInteger(), q.Fields(1)->AsString(), end, RRemind::DepositMaturity);
        }
    }
    // Debts with a repayment plan: their last due date.
    if (q.OpenSQL(QStringLiteral("select a.ID, a.Name, d.BeginDate, d.Times, d.PayFreq from TBStdAcct a "
                                 "join TBDebtAcct d on d.AcctID=a.ID where a.AcctType=6 and a.Finished=0 and "
                                 "a.WriteOff=0 and d.PayMode<>0 and d.BeginDate is not null and d.BeginDate<>'' order by a.ID"))) {
        for (; !q.Eof(); q.Next()) {
            // Times multiplied by PayFreq gives the months to the last payment: 12 payments, each
            // 3 months apart, end 36 months after BeginDate. A day the target month lacks becomes
            // that month's last day. A null start stays null and is caught by the next test.
            const QDate end = RowDate(q, "BeginDate").addMonths(q.Fields(3)->AsInteger() * q.Fields(4)->AsInteger());
            // There is no lower bound, so an overdue debt keeps reminding until the account is
            // finished or written off.
            if (end.isValid() && end <= today.addDays(DaysAhead))
                remind(q.Fields(0)->AsInteger(), q.Fields(1)->AsString(), end, RRemind::AccountMaturity);
        }
    }
}

// ---- Budget ----

const std::vector<TRemindEntry> &TReminder::GetBudgetReminders()
{
    if (!m_budgetStamp.Fresh())
        RebuildBudgetReminders();
    return m_budget;
}

void TReminder::RebuildBudgetReminders()
{
    // The stamp and the clearing come before the early returns, so switching the kind off really
    // empties the list, and the next poll does not run the checks again.
    m_budgetStamp.Take();
    m_budget.clear();
    TBusiSetting *settings = BusiSetting();
    if (!IsRemindOn(KindBudget) || !settings)
        return;
    const int budgetId = settings->GetCurBudgetID();
    if (budgetId < 1)
        return;
    // The settings may hold the id of a budget that has no row; the list then stays empty.
    if (Query().GetSQLValue(QStringLiteral("select ID from TBBudget where ID=?"), QStringLiteral("ID"), {budgetId}).isEmpty())
        return;
    const QDate today = Clock::today();
    // The top categories of the month: a subcategory's amounts count with its top category.
    TBudgetQuery budget;
    budget.Options.ListChild = false;
    std::vector<BudgetActualRecord> items;
    // Run fills items and returns the budget's currency, which labels every amount in the list.
    const QString label = CurrencyLabel(budget.Run(budgetId, today.year(), today.month(), items));
    const double tolerance = GetBudgetTolerance();
    for (const BudgetActualRecord &item : items) {
        // A category whose budgeted amount is 0 has no budget: nothing to be over or under.
        if (item.Budget.isZero())
            continue;
        RRemind r;
        // Kinds other than 1 and 2 are classified here, but they get no text below and so never
        // reach the list.
        r.RemindKind = item.CType == 1 ? RRemind::BudgetIncome : item.CType == 2 ? RRemind::BudgetExpense : RRemind::OtherBudget;
        r.ObjectID = item.CType;
        r.MaxValue = item.Budget;
        r.CurrentValue = item.Actual;
        r.RemindName = item.Name;
        // Expenses are stored negative: what was spent is the negated sum, so that money coming back
        // into an expense category lowers it instead of counting as more spending.
        const Currency actual = item.CType == 2 ? -item.Actual : item.Actual;
        const Currency difference = actual - Abs(item.Budget);
        // Budgets of 0 were skipped above, so the divisor is never 0. For an expense budget of
        // 1000 and a stored sum of −1200, actual is 1200, the difference 200 and the ratio 0.2,
        // which passes a tolerance of 0.1 and reports 200.00元 over. Falling short counts too: 300
        // spent gives −700 and a ratio of 0.7.
        const double ratio = Abs(difference).toDouble() / Abs(item.Budget).toDouble();
        if (ratio >= tolerance && (item.CType == 1 || item.CType == 2)) {
            const QString word = item.CType == 1 ? QStringLiteral("收入") : QStringLiteral("支出");
            const QString head = QStringLiteral("本月实际") + word + Quoted(item.Name);
            // An exact match has a ratio of 0, so this wording appears only when the tolerance is
            // set to 0 or less.
            if (difference.isZero())
                r.RemindText = head + QStringLiteral("与该项预算") + word + QStringLiteral("持平");
            else
                r.RemindText = head + (difference < Currency() ? QStringLiteral("低于该项预算") : QStringLiteral("超过该项预算")) +
                               word + RemindAmountText(difference) + label;
        }
        Add(m_budget, QStringLiteral("预算提醒"), std::move(r));
    }
}

// ---- Bonds ----

const std::vector<TRemindEntry> &TReminder::GetBondReminders()
{
    if (!m_bondStamp.Fresh())
        RebuildBondReminders();
    return m_bonds;
}

void TReminder::RebuildBondReminders()
{
    m_bondStamp.Take();
    m_bonds.clear();
    TLbQuery q;
    // A bond needs an end date and at least one payment date to be looked at. No switch is
    // consulted for this list.
    if (!q.OpenSQL(QStringLiteral("select TransObjID, DebtName, EndDate, PayDate1, PayDate2 from TBDebtObject "
                                  "where coalesce(EndDate, '')<>'' and (coalesce(PayDate1, '')<>'' or coalesce(PayDate2, '')<>'') "
                                  "order by TransObjID")))
        return;
    const QDate today = Clock::today();
    for (; !q.Eof(); q.Next()) {
        const int bond = q.Fields(0)->AsInteger();
        const QString head = QStringLiteral("非上市债券") + Quoted(q.Fields(1)->AsString());
        // The bond's id serves as both source and object. One bond can add up to three entries:
        // its maturity and two interest payments.
        auto add = [&](const QString &text) {
            Add(m_bonds, QStringLiteral("非上市债券提醒"), {bond, RRemind::Bond, bond, {}, {}, text, {}, q.Fields(1)->AsString()});
        };
        const QDate end = RowDate(q, "EndDate");
        // Unlike deposits and debts, a bond whose end date has passed gives no maturity entry. A
        // null date fails the first comparison.
        if (end >= today && end <= today.addDays(DaysAhead))
            add(head + DayText(end) + QStringLiteral("到期"));
        const QDate pay1 = RowDate(q, "PayDate1");
        const QDate pay2 = RowDate(q, "PayDate2");
        // When both payment dates are the same, the second is replaced by a null date, which the
        // loop skips, so the payment is listed once.
        for (const QDate &pay : {pay1, pay2 != pay1 ? pay2 : QDate()}) {
            if (!pay.isValid())
                continue;
            // Only the month and day of a payment date count, so it recurs yearly: one stored as
            // 10 March 2020 reminds from 7 March of each year.
            const QDate day = NextAnniversary(pay, today, DaysAhead);
            if (day.isValid())
                add(head + DayText(day) + QStringLiteral("即将付息"));
        }
    }
}

// ---- Signalling ----

bool TReminder::CheckRemind()
{
    // Today's executed schedules are left out of the counts, so they never cause a signal.
    auto counts = [this] {
        return QString::asprintf("%d,%d,%d,%d", int(m_due.size()), int(m_reminders.size()), int(m_budget.size()),
                                 int(m_bonds.size()));
    };
    // Has to run before the getters, which may rebuild the lists; afterwards the old sizes are
    // gone.
    const QString before = counts();
    GetBondReminders();
    GetDueSchedules();
    GetReminders();
    GetBudgetReminders();
    // Brings the list up to date along with the others, although its size plays no part in the
    // result.
    GetTodaySchedules();
    const QString after = counts();
    const bool any = !m_due.empty() || !m_reminders.empty() || !m_budget.empty() || !m_bonds.empty();
    // Only the sizes are compared. Once viewed, a reminder that replaces another in the same list
    // goes unsignalled, while a list going from 2 to 3 entries signals again. Viewed itself is not
    // changed here; that is left to the caller.
    if (Viewed && after == before)
        return false;
    return any;
}

bool TReminder::IsNoRemindToday()
{
    const TDateTime day = Settings().IniFile().ReadDate(QLatin1String(IniSection), QLatin1String(NoRemindKey), 0);
    // A missing key reads as 0 and means no such choice was made. The stored day stops matching at
    // midnight, so the choice lapses without being deleted.
    return day != 0 && DatePart(day) == Clock::todayValue();
}

void TReminder::SetNoRemindToday(bool on)
{
    TLBIniFile &ini = Settings().IniFile();
    if (on)
        ini.WriteDateTime(QLatin1String(IniSection), QLatin1String(NoRemindKey), Clock::todayValue());
    else
        ini.DeleteKey(QLatin1String(IniSection), QLatin1String(NoRemindKey));
}

// ---- The process's engine ----

TReminder *BookReminder()
{
    return processReminder.get();
}

TReminder &EnsureBookReminder()
{
    // Creates the engine on the first call and returns the same one afterwards, until
    // FreeBookReminder drops it.
    if (!processReminder)
        processReminder = std::make_unique<TReminder>();
    return *processReminder;
}

void FreeBookReminder()
{
    processReminder.reset();
}

void InstallReminderHooks(TBook &book)
{
    // The hook looks the engine up when it runs and holds no pointer to it, so it also works after
    // the engine was freed: a new one is then created.
    book.SetHook(TBookHook::ResetReminders, [] { EnsureBookReminder().MarkStale(); });
}
