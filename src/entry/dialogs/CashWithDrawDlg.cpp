/*
 * Enters a withdrawal from a fixed deposit. For a new entry, a change of deposit or date
 * recalculates principal, interest and maturity amount; a stored entry shows its own principal and
 * interest instead. The deposit record in m_account is a working copy shared by proposing, loading
 * and saving, and each of these loads it again by key before reading it. Saving stores the
 * transaction first and then writes the edited maturity amount back to the deposit.
 */
#include "entry/dialogs/CashWithDrawDlg.h"

#include <cmath>

#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/fqDatetimePicker.h"
#include "entry/EntryWidgets.h"
#include "model/Cashwithdraw.h"
#include "model/DepositAcct.h"
#include "model/DicTableUT.h"
#include "model/SavingCalc.h"

namespace {

// The days of the average month.
constexpr double DaysPerMonth = 30.4375;
// The deposit kind outside the table's kinds: the rate for all such kinds (the current deposit's).
constexpr int AnyDepositType = 255;

// Rounds to cents first, so no finer fraction from the interest calculation reaches the edits.
Currency amountOf(double value) { return Currency::fromDouble(TSavingCalc::RoundToCents(value)); }

} // namespace

TCashWithDrawDlgFm::TCashWithDrawDlgFm(QWidget *parent)
    : TFixedDepositDlgFm(parent)
    , m_account(std::make_unique<TFixedDepositAcct>())
{
    setWindowTitle(QStringLiteral("取款"));
    SetHeader(QStringLiteral("定期取款"));
    NewLists(QStringLiteral("selFixedAcct"), QStringLiteral("selCashInAcct"));
    // The base class's two lists get a second name here, so this must follow NewLists; both names
    // point to the same widgets.
    selFixedAcct = m_deposit;
    selCashInAcct = m_other;
    edAmount = NewAmountEdit(QStringLiteral("edAmount"));
    EdInterest = NewAmountEdit(QStringLiteral("EdInterest"));
    edSum = NewAmountEdit(QStringLiteral("edSum"));

    AddDateRow();
    AddRow(QStringLiteral("定期账户"), selFixedAcct);
    AddRow(QStringLiteral("资金去向"), selCashInAcct);
    AddRow(QStringLiteral("本金"), edAmount);
    AddRow(QStringLiteral("利息"), EdInterest);
    AddRow(QStringLiteral("到期金额"), edSum);
    AddRow(QStringLiteral("人员"), selPerson);
    AddDescriptionRow();
    FinishLayout();

    // Only a new entry (TransID 0) follows the choice; a stored one keeps its booked figures when
    // its deposit or date is changed.
    selFixedAcct->OnCloseUp = [this](QObject *) {
        if (TransID == 0)
            ProposeWithdrawal();
    };
    connect(edTransDate, &QDateEdit::dateChanged, this, [this] {
        if (TransID == 0)
            ProposeWithdrawal();
    });
}

// The date's edit follows its changes with the withdrawal proposed for the new day.
TCashWithDrawDlgFm::~TCashWithDrawDlgFm()
{
    // Must happen while m_account still exists: an edit losing focus later could report a date
    // change and start a proposal on destroyed members.
    ReleaseFocusQuietly(*this);
}

std::unique_ptr<TStdTransaction> TCashWithDrawDlgFm::NewTransactionObject(int store) const
{
    return std::make_unique<TCashwithdraw>(store);
}

// Overwrites all three amounts, typed ones included, because another deposit or day makes them
// stale.
void TCashWithDrawDlgFm::ProposeWithdrawal()
{
    // Nothing is proposed from a date the edit does not show.
    const QDate date = edTransDate->date();
    if (!date.isValid() || selFixedAcct->Key() <= 0 || !m_account->Load(selFixedAcct->Key()))
        return;
    const TFixedDepositAcct &deposit = *m_account;
    const double principal = DepositValue();
    double interest = 0;
    // The end date itself already counts as matured. A maturity amount of 10300 on a value of
    // 10000 gives 300 interest.
    if (date >= deposit.EndDate) {
        interest = deposit.EndAmount - principal;
    } else {
        // Counts whole average months, not calendar months: 91 days / 30.4375 = 2.99 gives 2, and
        // 92 days = 3.02 gives 3.
        const int months = int(std::trunc(deposit.BeginDate.daysTo(date) / DaysPerMonth));
        // The table's rate is a percentage; the day interest takes a fraction.
        const long double rate = TFixedDepositAcct::GetDepositRate(months, AnyDepositType, deposit.CurrType) / 100.0L;
        // An early withdrawal earns the taxed current-deposit interest, whatever the deposit's kind.
        interest = double(TSavingCalc::CalcDayInterest(true, date, deposit.BeginDate, rate, deposit.InitSum));
    }
    edAmount->SetValue(amountOf(principal));
    // A maturity amount below the principal would give negative interest, which CheckInput
    // refuses, so the proposal stops at 0.
    EdInterest->SetValue(amountOf(std::max(0.0, interest)));
    // Even for an early withdrawal this is the deposit's recorded maturity amount, not principal
    // plus interest.
    edSum->SetValue(amountOf(deposit.EndAmount));
}

void TCashWithDrawDlgFm::Prepare(TStdTransaction *transaction)
{
    // Null, or a transaction of another type, gives null here and opens the form as a new entry.
    auto *given = dynamic_cast<TCashwithdraw *>(transaction);
    FillLists(TIndex::SetOf({1, 2, 3, 4, 8, 9, 10}), true, false, given ? given->FromAcct : 0,
              given ? given->ToAcct : 0);
    if (given) {
        TakeTransaction(given);
        selFixedAcct->SetKey(given->FromAcct);
        selCashInAcct->SetKey(given->ToAcct);
        selPerson->SetKey(given->PersonID);
        edAmount->SetValue(given->Principal);
        EdInterest->SetValue(given->Interest);
        edDescription->setText(given->Description);
        // A later ClearForNew starts on this same deposit.
        PresetAcct = given->FromAcct;
        // The maturity amount belongs to the deposit, not to the transaction, so it is read from
        // the account and shown as zero when that does not load.
        edSum->SetValue(m_account->Load(given->FromAcct) ? amountOf(m_account->EndAmount) : Currency());
    } else {
        TakeTransaction(nullptr);
        ClearForNew();
    }
}

void TCashWithDrawDlgFm::ClearForNew()
{
    TTransDlgFm::ClearForNew();
    selFixedAcct->SetKey(PresetAcct);
    selCashInAcct->SetKey(0);
    // Zeroed before the proposal, which leaves the edits alone when no deposit is preset; the
    // previous entry's figures would remain.
    for (TLBCalcuEdit *edit : {edAmount, EdInterest, edSum})
        edit->SetValue(Currency());
    selPerson->SetKey(0);
    ProposeWithdrawal();
}

bool TCashWithDrawDlgFm::CheckInput()
{
    if (!TTransDlgFm::CheckInput() || !CheckDepositAndCurrency()
        || !CheckNotBeforeBegin(QStringLiteral("取款日期不能早于存款的起存日期")))
        return false;
    // The texts are checked before EnteredAmount reads them as numbers below.
    for (TLBCalcuEdit *edit : {edAmount, EdInterest, edSum})
        if (!CheckAmountText(edit))
            return false;
    const Currency principal = EnteredAmount(edAmount);
    const Currency interest = EnteredAmount(EdInterest);
    const Currency sum = EnteredAmount(edSum);
    if (principal < Currency())
        return Refuse(QStringLiteral("本金不能为负数"), edAmount);
    if (interest < Currency())
        return Refuse(QStringLiteral("利息不能为负数"), EdInterest);
    // One of the two may be zero: principal 0 with interest 50 passes as a withdrawal of interest
    // alone.
    if (principal == Currency() && interest == Currency())
        return Refuse(QStringLiteral("本金和利息不能同时为零"), edAmount);
    if (sum < Currency())
        return Refuse(QStringLiteral("到期金额不能为负数"), edSum);
    return true;
}

int TCashWithDrawDlgFm::SaveTransaction()
{
    // Loading the record again means that Save below changes only the maturity amount, and it
    // supplies the currency. A failure here leaves the transaction untouched.
    if (!m_account->Load(selFixedAcct->Key())) {
        WarnSaveFailed();
        return -1;
    }
    TCashwithdraw &withdrawal = TransactionAs<TCashwithdraw>();
    withdrawal.FromAcct = selFixedAcct->Key();
    withdrawal.ToAcct = selCashInAcct->Key();
    withdrawal.CurrencyID = m_account->CurrType;
    withdrawal.Principal = EnteredAmount(edAmount);
    withdrawal.Interest = EnteredAmount(EdInterest);
    withdrawal.PersonID = selPerson->Key();
    // Changes the copy in memory only; the record is written by Save, after the transaction is
    // stored.
    m_account->EndAmount = EnteredAmount(edSum).toDouble();
    // The withdrawal and the deposit's maturity amount are one write (the save's scope): a failed
    // account save takes the withdrawal back with it.
    if (StoreTransaction() < 0)
        return -1;
    if (!m_account->Save()) {
        WarnSaveFailed();
        return -1;
    }
    return 0;
}
