// The register page's running balances, kept per row from the balance cache and moved as rows are
// saved and deleted, the amounts saved last per transaction, and the footer totals.
#include "entry/registers/DealFm.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "controls/LBBrowseGrid.h"
#include "controls/LBCalcuEdit.h"
#include "entry/registers/DealFmInternal.h"
#include "model/Balance.h"
#include "model/BussAccountUT.h"
#include "model/TranslList.h"
#include "shell/MainCtrl.h"
#include "store/BaseObject.h"
#include "store/ChangeCount.h"
#include "store/ReadMoment.h"

using namespace deal_page;

namespace {

TIterBalance::TLineAmount lineAmountOf(const std::unordered_map<int, Currency> &amounts)
{
    return [&amounts](int transId) -> std::optional<Currency> {
        const auto found = amounts.find(transId);
        return found == amounts.end() ? std::nullopt : std::optional(found->second);
    };
}

} // namespace

bool TDealFm::BalancesShown() const
{
    const int bala = GridColumnOf(QStringLiteral("Bala"));
    return bala >= 0 && DBGrid->ColumnVisible(bala);
}

void TDealFm::AfterGridOpen()
{
    if (BalancesShown())
        LoadRunningBalances();
    else
        RunningBalance.Clear();
    UpdateTotals();
    m_savedAmounts.clear();
    if (TMainCtrl *ctrl = MainCtrl())
        ctrl->UpdatePrintButton();
}

std::chrono::microseconds TDealFm::TotalsTurn{30'000};

bool TDealFm::KeptSumsComing(const TTotalsPass &totals) const
{
    return !isVisible() && totals.begun.elapsed() < KeptSumsWait.count() && TransList->RowSumsComing();
}

void TDealFm::LoadRunningBalances()
{
    RunningBalance.Clear();
    TakeTotalsPass();
    if (!m_account)
        return;
    RunningBalance.SetIDFieldName(QStringLiteral("TransId"));
    // The balance of the moment comes with the totals, now or once their pass has ended.
    if (!TransList->EarlierRowsLeft() || !BeginLastRowBalances())
        LoadEveryRowBalances();
}

void TDealFm::LoadEveryRowBalances()
{
    // The balances come from every row: the rows not read yet are read first.
    while (TransList->EarlierRowsLeft() && TransList->ReadEarlierRows(std::numeric_limits<int>::max()) > 0) {
    }
    m_account->LoadRegisterBalances(RunningBalance, *GridQuery, *BalanceQuery, BeginDate(), EndDate());
    RunningBalance.Balance = BalanceOfMoment();
}

bool TDealFm::BeginLastRowBalances()
{
    // The lines of a capital account never show among the account's own rows.
    if (m_account->cacct != 0)
        return false;
    // The sums the balance cache keeps need no pass over the account's lines.
    if (const std::optional<TInOutSums> kept = TransList->KeptRowSums()) {
        std::unordered_map<int, Currency> lineAmounts;
        if (!TransList->ReadLineAmounts(GridQuery->RowSet(), GridQuery->RecordCount(), lineAmounts))
            return false;
        PutLastRowBalances(*kept, m_account->GetCashBalanceBefore(BeginDate()), lineAmounts);
        return true;
    }
    auto totals = std::unique_ptr<TTotalsPass>(new TTotalsPass{TTranslList::TRowSumsPass(*TransList), {}, {}, 0, {}, {}});
    totals->begun.start();
    // The pass's first lines are read in the rows' moment: the book holds that moment until it ends.
    const auto budget = isVisible()                ? std::chrono::microseconds::max()
                      : KeptSumsComing(*totals) ? std::chrono::microseconds(0)
                                                : TotalsTurn;
    const auto state = totals->pass.ReadOn(budget);
    if (state == TRowPass::TState::Failed
        || !TransList->ReadLineAmounts(GridQuery->RowSet(), GridQuery->RecordCount(), totals->lineAmounts))
        return false;
    totals->before = m_account->GetCashBalanceBefore(BeginDate());
    totals->changes = ChangeCount();
    m_totals = std::move(totals);
    if (state == TRowPass::TState::Ended) {
        FinishLastRowBalances();
        return true;
    }
    // A page not shown yet goes on reading in the next turns; the window shows it once it is whole.
    m_totals->cursor = std::make_unique<TBusyCursor>();
    AtNextTurn(m_totalsGeneration, [this] { ReadTotalsOn(TotalsTurn); });
    return true;
}

bool TDealFm::TakeKeptSums()
{
    const std::optional<TInOutSums> kept = m_totals->changes == ChangeCount() ? TransList->KeptRowSums() : std::nullopt;
    if (!kept)
        return false;
    const std::unique_ptr<TTotalsPass> totals = TakeTotalsPass();
    PutLastRowBalances(*kept, totals->before, totals->lineAmounts);
    return true;
}

void TDealFm::ReadTotalsOn(std::chrono::microseconds budget)
{
    if (!m_totals)
        return;
    // The sums come from the pass, or from the book's opening when it has read them meanwhile.
    if (!TakeKeptSums()) {
        if (budget != std::chrono::microseconds::max() && KeptSumsComing(*m_totals)) {
            AtNextTurn(m_totalsGeneration, [this] { ReadTotalsOn(TotalsTurn); }, 1);
            return;
        }
        switch (m_totals->pass.ReadOn(budget)) {
        case TRowPass::TState::Reading:
            AtNextTurn(m_totalsGeneration, [this] { ReadTotalsOn(TotalsTurn); });
            return;
        case TRowPass::TState::Failed: {
            TakeTotalsPass();
            const TReadMoment moment;
            LoadEveryRowBalances();
            break;
        }
        case TRowPass::TState::Ended:
            // A save since the rows were read makes them another moment: this program's, or another's
            // that the window noted (while the pass runs, its read holds the book: another program's
            // save waits for its end).
            if (m_totals->changes != ChangeCount()) {
                OpenTransactions();
                return;
            }
            FinishLastRowBalances();
            break;
        }
    }
    UpdateTotals();
    DBGrid->viewport()->update();
    Q_EMIT ReadyToShow();
}

void TDealFm::FinishLastRowBalances()
{
    const std::unique_ptr<TTotalsPass> totals = TakeTotalsPass();
    PutLastRowBalances(totals->pass.Sums(), totals->before, totals->lineAmounts);
}

void TDealFm::PutLastRowBalances(const TInOutSums &sums, Currency before, const std::unordered_map<int, Currency> &lineAmounts)
{
    RunningBalance.LoadLastRows(GridQuery->RowSet(), before + sums.In - sums.Out, lineAmountOf(lineAmounts));
    RunningBalance.InTotal = sums.In;
    RunningBalance.OutTotal = sums.Out;
    RunningBalance.Balance = BalanceOfMoment();
}

std::unique_ptr<TDealFm::TTotalsPass> TDealFm::TakeTotalsPass()
{
    // What waits for a later turn of the pass is dropped with it.
    ++m_totalsGeneration;
    return std::move(m_totals);
}

void TDealFm::showEvent(QShowEvent *event)
{
    // Shown before its totals' pass has ended, the page reads the rest of it now.
    ReadTotalsOn(std::chrono::microseconds::max());
    TChildForm::showEvent(event);
}

void TDealFm::PrependRowBalances(int count)
{
    std::unordered_map<int, Currency> amounts;
    TransList->ReadLineAmounts(GridQuery->RowSet(), count, amounts);
    RunningBalance.PrependRows(GridQuery->RowSet(), count, lineAmountOf(amounts));
}

Currency TDealFm::BalanceOfMoment()
{
    const Currency closing =
        RunningBalance.Count() > 0 ? RunningBalance.Item(RunningBalance.Count() - 1).Balance : RunningBalance.OpeningBalance;
    const Currency ownCurrency = closing + m_account->GetCashSumAfter(EndDate());
    // While the opening still builds the balance cache the account's own currency is what the
    // book holds; the footer takes the cache's value when the build is in place.
    if (!AcctObjBalanceReady()) {
        WhenAcctObjBalanceReady(this, [this] {
            if (m_account && GridQuery->Active()) {
                RunningBalance.Balance = BalanceOfMoment();
                UpdateTotals();
            }
        });
        return m_account->cacct == 0 ? ownCurrency : Currency();
    }
    TAcctObjBalance *cache = AcctObjBalance();
    if (!cache)
        return Currency();
    Currency balance = Currency::fromDouble(cache->GetAcctValue(m_account->ID, true));
    // The cache takes another program's saves a moment after the book has them: the account's own
    // currency is taken from the book as the rows were read, so that the balance follows the rows.
    const TAcctObjBalanceItem *item = cache->FindItem(m_account->ID, m_account->CurrType);
    if (m_account->cacct == 0 && item && item->KeepsBalance)
        balance += ownCurrency - item->Total;
    return balance;
}

QString TDealFm::BalanceKeyOf(int record) const
{
    const TRowSet &rows = GridQuery->RowSet();
    const int id = rows.IndexOf(KeyFieldName);
    const int date = rows.IndexOf(QStringLiteral("TransDate"));
    if (id < 0 || date < 0 || record < 0 || record >= rows.RecordCount())
        return QString();
    return IterBalanceKey(rows.Value(record, id).toInt(), dateOfValue(rows.Value(record, date)));
}

bool TDealFm::RowBalance(int record, Currency &balance) const
{
    const QString key = BalanceKeyOf(record);
    TSumIter *item = key.isEmpty() ? nullptr : const_cast<TIterBalance &>(RunningBalance).FindItem(key);
    if (!item)
        return false;
    balance = item->Balance;
    return true;
}

void TDealFm::UpdateTotals()
{
    editsum->SetValue(Currency());
    EditEXp->SetValue(Currency());
    editBaba->SetValue(Currency());
}

void TDealFm::UpdateRunningBalance(int transId)
{
    TRowSet &rows = GridQuery->RowSet();
    const QString newKey = BalanceKeyOf(rows.RecNo() - 1);
    if (OldBalanceKey.isEmpty() || idOfBalanceKey(OldBalanceKey) != transId)
        RunningBalance.AddItem(newKey, LastSavedAmount);
    else
        RunningBalance.ReplaceItem(OldBalanceKey, newKey, LastSavedAmount);
    OldBalanceKey.clear();
}

void TDealFm::RowsDeleted()
{
    RunningBalance.DeleteItem(DeletedBalanceKey);
    DeletedBalanceKey.clear();
    UpdateTotals();
}

bool TDealFm::OutOfDateOrder(int record) const
{
    const TRowSet &rows = GridQuery->RowSet();
    const int date = rows.IndexOf(QStringLiteral("TransDate"));
    const int id = rows.IndexOf(KeyFieldName);
    if (date < 0 || id < 0 || record < 0)
        return false;
    // The rows stand by date and then by id, as the balances are worked out; rows without a date
    // (the empty entry row) have no place.
    const auto keyAt = [&](int row) { return std::pair(dateOfValue(rows.Value(row, date)), rows.Value(row, id).toInt()); };
    const auto own = keyAt(record);
    for (int before = record - 1; before >= 0; --before) {
        const auto key = keyAt(before);
        if (!key.first.isValid())
            continue;
        if (own < key)
            return true;
        break;
    }
    for (int after = record + 1; after < rows.RecordCount(); ++after) {
        const auto key = keyAt(after);
        if (key.first.isValid())
            return key < own;
    }
    return false;
}

// ---- amounts ----

bool TDealFm::AmountChanged(int index) const
{
    const TRowSet &rows = GridQuery->RowSet();
    if (index < 0 || index >= int(AmountFields.size()) || !rows.Editing())
        return false;
    const int field = rows.IndexOf(AmountFields[size_t(index)]);
    return field >= 0 && rows.Modified(field);
}

Currency TDealFm::AmountValueAt(int record, const QString &fieldName) const
{
    const TRowSet &rows = GridQuery->RowSet();
    const int field = rows.IndexOf(fieldName);
    if (field < 0 || record < 0 || record >= rows.RecordCount())
        return Currency();
    const auto index = std::find_if(AmountFields.begin(), AmountFields.end(),
                                    [&](const QString &name) { return sameName(name, fieldName.toLatin1().constData()); });
    const bool edited = rows.Editing() && rows.RecNo() == record + 1;
    if (index != AmountFields.end() && !(edited && rows.Modified(field))) {
        const int id = rows.IndexOf(KeyFieldName) >= 0 ? rows.Value(record, rows.IndexOf(KeyFieldName)).toInt() : 0;
        const auto saved = m_savedAmounts.find(id);
        if (id > 0 && saved != m_savedAmounts.end())
            return saved->second[size_t(index - AmountFields.begin())];
    }
    return Currency::fromRaw(rows.Value(record, field).toLongLong());
}

Currency TDealFm::GetAmountValue(const QString &fieldName) const
{
    return AmountValueAt(GridQuery->RowSet().RecNo() - 1, fieldName);
}

void TDealFm::RememberAmounts(int transId)
{
    std::vector<Currency> values;
    for (const QString &field : AmountFields)
        values.push_back(GetAmountValue(field));
    m_savedAmounts[transId] = std::move(values);
}
