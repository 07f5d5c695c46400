/*
 * Keeps schedules in TBSchedule, works out when they are next due and books what a plan holds.
 * TSchedule exchanges its fields with a TAcctSchedule row; TPlanTrans adds a transaction, either
 * read from the planned store or built from an account by a maker registered for its role.
 * m_builtFromAccount records which, and decides whether Save stores the transaction and how
 * Execute moves the plan on. Changes to the database run in a WriteScope, and where a save or
 * booking fails, the ids it had set are put back. Makers must be registered before the plans that
 * need them are loaded.
 */
#include "model/Schedule.h"

#include <map>

#include "model/BussAccountUT.h"
#include "model/CashTransKinds.h"
#include "model/Cashwithdraw.h"
#include "model/DebtAcct.h"
#include "model/DepositAcct.h"
#include "model/IncExp.h"
#include "model/Xfer.h"
#include "store/Clock.h"
#include "store/GbkText.h"
#include "store/WriteScope.h"

namespace {

// Being local to the function, the map exists from the first call on, even if that call comes from
// a static initialiser elsewhere.
std::map<TAcctScheduleRole, TAccountPlanMaker> &AccountPlanMakers()
{
    static std::map<TAcctScheduleRole, TAccountPlanMaker> makers;
    return makers;
}

const QString AutoBookSuffix = QStringLiteral("计划自动入账");

} // namespace

// An empty maker removes the role. Plans of that role still load afterwards, but without a
// transaction, so Execute refuses them.
void SetAccountPlanMaker(TAcctScheduleRole role, TAccountPlanMaker maker)
{
    if (maker)
        AccountPlanMakers()[role] = std::move(maker);
    else
        AccountPlanMakers().erase(role);
}

// ---- TSchedule ----

TSchedule::TSchedule()
{
    // Set here because Clear leaves Type and AheadDays alone.
    Type = TAcctSchedule::PlainSchedule;
    TSchedule::Clear();
}

void TSchedule::Clear()
{
    TBaseObject::Clear();
    Loaded = false;
    Cyc = Once;
    AcctId = 0;
    Describe.clear();
    Begindate = Clock::today();
    Frequency = 0;
    RepeatTimes = 0;
    EndFlag = false;
    ExcutedTimes = 0;
    AutoExecute = false;
    LastDate = QDate();
    PlanTransId = 0;
    Role = TAcctScheduleRole::None;
}

// Row and TakeRow must cover the same fields. Execute uses the pair to take a copy and put it
// back, so a field missing from one would not be restored after a failed booking.
TAcctSchedule TSchedule::Row() const
{
    TAcctSchedule row;
    row.ID = ID;
    row.AcctId = AcctId;
    row.Describe = Describe;
    row.Begindate = Begindate;
    row.Cyc = Cyc;
    row.Frequency = Frequency;
    row.Type = Type;
    row.RepeatTimes = RepeatTimes;
    row.AheadDays = AheadDays;
    row.PlanTransId = PlanTransId;
    row.AutoExecute = AutoExecute;
    row.EndFlag = EndFlag;
    row.ExcutedTimes = ExcutedTimes;
    row.LastDate = LastDate;
    row.Role = Role;
    return row;
}

void TSchedule::TakeRow(const TAcctSchedule &row)
{
    ID = row.ID;
    AcctId = row.AcctId;
    Describe = row.Describe;
    Begindate = row.Begindate;
    Cyc = row.Cyc;
    Frequency = row.Frequency;
    Type = row.Type;
    RepeatTimes = row.RepeatTimes;
    AheadDays = row.AheadDays;
    PlanTransId = row.PlanTransId;
    AutoExecute = row.AutoExecute;
    EndFlag = row.EndFlag;
    ExcutedTimes = row.ExcutedTimes;
    LastDate = row.LastDate;
    Role = row.Role;
}

bool TSchedule::Load(int id)
{
    // Kept across the Clear, so a failed read leaves both as they were; a successful one replaces
    // them from the row.
    const int type = Type;
    const int aheadDays = AheadDays;
    Clear();
    Type = type;
    AheadDays = aheadDays;
    std::optional<TAcctSchedule> row;
    // No row with this id also ends here, with the object cleared and Loaded false.
    if (!GuardedWrite([&] { return bool(row = TAcctSchedules::Load(Query(), id)); }))
        return false;
    TakeRow(*row);
    Loaded = true;
    return true;
}

bool TSchedule::SaveSchedule()
{
    // A one-time schedule without a count would never count as executed.
    if (Cyc == Once && RepeatTimes <= 0)
        RepeatTimes = 1;
    // An ID whose row has gone is dropped, so the schedule is saved as a new one and not under an
    // ID that no longer exists.
    if (ID > 0 && !Query().RecordExists(QStringLiteral("select ID from TBSchedule where ID=?"), {ID}))
        ID = 0;
    TAcctSchedule row = Row();
    if (!TAcctSchedules::Save(Query(), row, Role))
        return false;
    ID = row.ID;
    Describe = row.Describe;
    RepeatTimes = row.RepeatTimes;
    return true;
}

bool TSchedule::Save()
{
    const int formerId = ID;
    const bool ok = GuardedWrite([this] {
        WriteScope scope;
        return SaveSchedule() && scope.commit();
    });
    // The write was undone, so an ID assigned during it would point to no row.
    if (!ok)
        ID = formerId;
    return ok;
}

bool TSchedule::Delete()
{
    // A schedule that was never saved has nothing to remove, which counts as success.
    if (ID < 1)
        return true;
    return GuardedWrite([this] {
        WriteScope scope;
        if (!Query().ExecSQL(QStringLiteral("delete from TBSchedule where ID=?"), {ID}))
            return false;
        IncChangeCount();
        return scope.commit();
    });
}

void TSchedule::SetCyc(int value)
{
    Cyc = value;
    if (value == Once)
        RepeatTimes = 1;
}

QDate TSchedule::GetNextDate() const
{
    // Counts from Begindate and not from the last date, so a month end is not lost: monthly from
    // 31 January gives 28 February after one execution and 31 March after two. With Frequency 0
    // the date stays at Begindate.
    const int units = ExcutedTimes * Frequency;
    switch (Cyc) {
    case Months:
        return Begindate.addMonths(units);
    case Days:
        return Begindate.addDays(units);
    case Years:
        return Begindate.addYears(units);
    case Weeks:
        return Begindate.addDays(qint64(units) * 7);
    default:
        return Begindate;
    }
}

bool TSchedule::MarkExecuted()
{
    // A schedule without a count, or with its count used up, cannot be executed again.
    if (RepeatTimes <= 0 || ExcutedTimes >= RepeatTimes)
        return false;
    const QDate today = Clock::today();
    const bool ok = GuardedWrite([&] {
        WriteScope scope;
        // An update that hits no row fails too; otherwise a schedule deleted meanwhile would seem
        // executed.
        if (!Query().ExecSQL(QStringLiteral("update TBSchedule set ExcutedTimes=?, LastDate=? where ID=?"),
                             {ExcutedTimes + 1, today, ID}) ||
            Query().RowsAffected() != 1)
            return false;
        IncChangeCount();
        return scope.commit();
    });
    // The fields move on after the commit, so a failed write leaves them in step with the table.
    if (ok) {
        ++ExcutedTimes;
        LastDate = today;
    }
    return ok;
}

// The text is cut to DescribeCap before the comparison, so a long title is matched by its cut
// form. Leaving out the own ID lets a schedule keep its title.
bool TSchedule::DescribeExists(const QString &text)
{
    return Query().RecordExists(QStringLiteral("select ID from TBSchedule where Describe=? and ID<>?"),
                                {CopyDBCS(text, 1, DescribeCap), ID});
}

// ---- TPlanTrans ----

TPlanTrans::TPlanTrans()
{
    TPlanTrans::Clear();
}

TPlanTrans::~TPlanTrans() = default;

void TPlanTrans::Clear()
{
    TSchedule::Clear();
    Type = TAcctSchedule::PlanSchedule;
    m_transaction.reset();
    m_builtFromAccount = false;
    BookedID = 0;
}

TStdTransaction *TPlanTrans::CreateTransaction(int transType)
{
    std::unique_ptr<TStdTransaction> made;
    switch (transType) {
    case 1:
    case 2:
        made = std::make_unique<TIncExp>(tsPlanned);
        break;
    case 4:
        made = std::make_unique<TCashXfer>(tsPlanned);
        break;
    case 10:
        made = std::make_unique<TFixedDepositMature>(tsPlanned);
        break;
    case 46:
        made = CreateTransKind(transType, tsPlanned);
        break;
    default:
        // Another kind changes nothing: the caller gets the transaction already held, or null when
        // there is none.
        return m_transaction.get();
    }
    // Needed because kinds 1 and 2 share the class TIncExp and differ only in this number.
    made->Category.TransType = transType;
    // Destroys the former transaction, so pointers returned earlier are dead from here on.
    m_transaction = std::move(made);
    m_builtFromAccount = false;
    return m_transaction.get();
}

// Execute calls this in its scope after saving the booking, so the row read here already has what
// that save changed. LastDate is set after TakeRow, which would otherwise bring back the old day.
bool TPlanTrans::TakeAccountAdvance()
{
    const QDate today = Clock::today();
    // The row only: a reload would clear the booking at hand.
    const std::optional<TAcctSchedule> row = TAcctSchedules::Load(Query(), ID);
    if (!row || !Query().ExecSQL(QStringLiteral("update TBSchedule set LastDate=? where ID=?"), {today, ID}))
        return false;
    TakeRow(*row);
    LastDate = today;
    IncChangeCount();
    return true;
}

TAcctScheduleRole TPlanTrans::AccountPlanRole(TStdAcct &account) const
{
    // Only the account's own schedule books from the account (a row of an older book by its exact
    // title); any other plan of the account books its stored transaction.
    auto ownPlan = [this](TAcctScheduleRole role, const QString &title) {
        // The title counts only for a row without a role; a row with a different role does not
        // match even under the same title.
        const bool own = Role == role || (Role == TAcctScheduleRole::None && Describe == CopyDBCS(title, 1, DescribeCap));
        return own ? role : TAcctScheduleRole::None;
    };
    if (auto *debt = dynamic_cast<TDebtAcct *>(&account))
        return ownPlan(TAcctScheduleRole::DebtPlan, debt->PlanTitle());
    if (auto *deposit = dynamic_cast<TFixedDepositAcct *>(&account))
        return ownPlan(TAcctScheduleRole::MaturityReminder, deposit->ReminderTitle());
    return TAcctScheduleRole::None;
}

// Chooses the source of the transaction: no account means the stored plan, an account's own
// schedule means the maker, any other plan of an account the stored plan again. The result is null
// when that source yields nothing.
TStdTransaction *TPlanTrans::LoadTransaction()
{
    m_transaction.reset();
    m_builtFromAccount = false;
    GuardedWrite([this] {
        auto storedPlan = [this] {
            return PlanTransId > 0 ? TStdTransaction::CreateFromID(PlanTransId, tsPlanned) : nullptr;
        };
        if (AcctId <= 0) {
            m_transaction = storedPlan();
        } else {
            // The account object ends with this lambda, so a maker must not return a transaction
            // that still points to it.
            const std::unique_ptr<TStdAcct> account = TStdAcct::CreateFromID(AcctId);
            if (!account || !account->Loaded)
                return false;
            const TAcctScheduleRole role = AccountPlanRole(*account);
            if (role != TAcctScheduleRole::None) {
                // Set before the maker is looked up, so that Load accepts the plan even when no
                // maker is registered.
                m_builtFromAccount = true;
                const auto maker = AccountPlanMakers().find(role);
                if (maker != AccountPlanMakers().end())
                    m_transaction = maker->second(*account, *this);
            } else {
                m_transaction = storedPlan();
            }
        }
        if (m_transaction) {
            // Replaces the date and description that came with the transaction, so what is shown
            // and booked carries the next due date and this plan's title.
            m_transaction->TransDate = DateToDateTime(GetNextDate());
            m_transaction->Description = CopyDBCS(Describe + AutoBookSuffix, 1, AutoBookCap);
        }
        return true;
    });
    return m_transaction.get();
}

bool TPlanTrans::Load(int id)
{
    if (!TSchedule::Load(id))
        return false;
    LoadTransaction();
    // A missing transaction is an error only when PlanTransId names a stored one that could not be
    // read.
    Loaded = m_builtFromAccount || PlanTransId <= 0 || m_transaction;
    return Loaded;
}

bool TPlanTrans::SaveInScope()
{
    WriteScope scope;
    // The transaction goes first because the schedule row stores its ID. One built from the
    // account is not stored, since each load builds it anew.
    if (m_transaction && !m_builtFromAccount) {
        m_transaction->SetStore(tsPlanned);
        if (!m_transaction->Save())
            return false;
        PlanTransId = m_transaction->ID;
    }
    return SaveSchedule() && scope.commit();
}

bool TPlanTrans::Save()
{
    const int formerId = ID;
    const int formerPlan = PlanTransId;
    const int formerTransId = m_transaction ? m_transaction->ID : 0;
    if (GuardedWrite([this] { return SaveInScope(); }))
        return true;
    // Three ids may have been set before the failure. Put back, they let a second attempt start
    // from the same state.
    ID = formerId;
    PlanTransId = formerPlan;
    if (m_transaction)
        m_transaction->ID = formerTransId;
    return false;
}

bool TPlanTrans::Delete()
{
    if (ID < 1)
        return true;
    // Remove gets the whole row, so an object not yet loaded reads it first. The base Load is used
    // because a plan whose transaction cannot be read must still be deletable.
    if (!Loaded && !TSchedule::Load(ID))
        return false;
    return GuardedWrite([this] {
        WriteScope scope;
        return TAcctSchedules::Remove(Query(), Row()) && scope.commit();
    });
}

bool TPlanTrans::Execute()
{
    BookedID = 0;
    if (!m_transaction || ID < 1 || IsFinished())
        return false;
    TStdTransaction &booking = *m_transaction;
    const int formerId = booking.ID;
    const QString formerHeader = booking.TransTable;
    const QString formerLines = booking.StatementTable;
    const TAcctSchedule former = Row();
    const bool ok = GuardedWrite([&] {
        WriteScope scope;
        booking.SetStore(tsLive);
        // With ID 0 the booking is saved as a new live entry and not under the ID it has in the
        // planned store.
        booking.ID = 0;
        // An account's own booking moves the account's plan on by itself (a repayment sets the
        // periods still to pay, a renewal the next maturity): the plan only notes the day.
        return booking.Save() && (m_builtFromAccount ? TakeAccountAdvance() : MarkExecuted()) && scope.commit();
    });
    // The scope undoes the tables but not the objects: the booking gets back its ID and table
    // names, and TakeRow reverses what MarkExecuted or TakeAccountAdvance changed.
    if (!ok) {
        booking.ID = formerId;
        booking.TransTable = formerHeader;
        booking.StatementTable = formerLines;
        TakeRow(former);
        return false;
    }
    // Must be read before LoadTransaction, which destroys the booking and prepares the next one,
    // dated by the count just raised or by the row the account changed.
    BookedID = booking.ID;
    LoadTransaction();
    return true;
}
