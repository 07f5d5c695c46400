/*
 * Lets the user enter or edit the maturity of a fixed deposit, on the form and lists that
 * TFixedDepositDlgFm supplies. Prepare fills the lists and either copies a given
 * TFixedDepositMature into the controls or starts an empty one through ClearForNew, which ends by
 * proposing the amounts. On a save the base dialog runs CheckInput first, and SaveTransaction then
 * copies the controls back into the same object and stores it.
 */
#include "entry/dialogs/FixDepMatureDlg.h"

#include <QCheckBox>

#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "model/Cashwithdraw.h"
#include "model/DepositAcct.h"
#include "model/DicTableUT.h"
#include "model/SavingCalc.h"

TFixDepMatureDlgFm::TFixDepMatureDlgFm(QWidget *parent)
    : TFixedDepositDlgFm(parent)
{
    setWindowTitle(QStringLiteral("定期到期|续存"));
    SetHeader(QStringLiteral("定期到期|续存"));
    NewLists(QStringLiteral("selFixedAcct"), QStringLiteral("selCashInAcct"));
    // The base's list under this dialog's own name: both pointers mean one widget, and NewLists
    // must run first because it creates it.
    selFixedAcct = m_deposit;
    selCashInAcct = m_other;
    edAmount = NewAmountEdit(QStringLiteral("edAmount"));
    edInterest = NewAmountEdit(QStringLiteral("edInterest"));
    RzCbContinue = new QCheckBox(QStringLiteral("到期续存"), RzPanel1);
    RzCbContinue->setObjectName(QStringLiteral("RzCbContinue"));

    AddDateRow();
    AddRow(QStringLiteral("定期账户"), selFixedAcct);
    AddRow(QStringLiteral("资金账户"), selCashInAcct);
    AddRow(QStringLiteral("到期本金"), edAmount);
    AddRow(QStringLiteral("利息"), edInterest);
    AddRow(QStringLiteral("人员"), selPerson);
    AddRow(QString(), RzCbContinue);
    AddDescriptionRow();
    FinishLayout();

    // Only a new entry (TransID 0) gets fresh amounts when a deposit is picked; a stored maturity
    // keeps the figures it was booked with.
    selFixedAcct->OnCloseUp = [this](QObject *) {
        if (TransID == 0)
            ProposeMaturity();
    };
}

std::unique_ptr<TStdTransaction> TFixDepMatureDlgFm::NewTransactionObject(int store) const
{
    return std::make_unique<TFixedDepositMature>(store);
}

// The interest is reset first, so a missing or unloadable deposit leaves it at 0 and the principal
// as it was. With a current value of 10000 and an EndAmount of 10275.50, the principal becomes
// 10000.00 and the interest 275.50; an EndAmount at or below the value leaves the interest at 0.
void TFixDepMatureDlgFm::ProposeMaturity()
{
    edInterest->SetValue(Currency());
    TFixedDepositAcct deposit;
    if (selFixedAcct->Key() <= 0 || !deposit.Load(selFixedAcct->Key()))
        return;
    const double principal = DepositValue();
    edAmount->SetValue(Currency::fromDouble(TSavingCalc::RoundToCents(principal)));
    if (deposit.EndAmount - principal > 0)
        edInterest->SetValue(Currency::fromDouble(TSavingCalc::RoundToCents(deposit.EndAmount - principal)));
}

void TFixDepMatureDlgFm::Prepare(TStdTransaction *transaction)
{
    auto *given = dynamic_cast<TFixedDepositMature *>(transaction);
    FillLists(TIndex::SetOf({1, 2, 3, 4, 8, 9, 10}), true, true, given ? given->FromAcct : 0,
              given && !given->RollOver ? given->ToAcct : 0);
    if (given) {
        TakeTransaction(given);
        selFixedAcct->SetKey(given->FromAcct);
        // A roll-over has no receiving account to show, so the list stays empty.
        selCashInAcct->SetKey(given->RollOver ? 0 : given->ToAcct);
        selPerson->SetKey(given->PersonID);
        edAmount->SetValue(given->Principal);
        edInterest->SetValue(given->Interest);
        RzCbContinue->setChecked(given->RollOver);
        edDescription->setText(given->Description);
        PresetAcct = given->FromAcct;
    } else {
        TakeTransaction(nullptr);
        ClearForNew();
    }
}

void TFixDepMatureDlgFm::ClearForNew()
{
    TTransDlgFm::ClearForNew();
    selFixedAcct->SetKey(PresetAcct);
    selCashInAcct->SetKey(0);
    edAmount->SetValue(Currency());
    edInterest->SetValue(Currency());
    selPerson->SetKey(0);
    RzCbContinue->setChecked(false);
    // Runs last, since it reads the deposit just set from PresetAcct and replaces the zeros above.
    ProposeMaturity();
}

bool TFixDepMatureDlgFm::CheckInput()
{
    if (!TTransDlgFm::CheckInput() || !CheckDepositAndCurrency()
        || !CheckNotBeforeBegin(QStringLiteral("到期日期不能早于存款的起存日期")))
        return false;
    return CheckEnteredAmount(edAmount, QStringLiteral("请输入到期本金"), QStringLiteral("到期本金不能为零和负数"))
           && CheckEnteredAmount(edInterest, QStringLiteral("请输入利息"), QStringLiteral("利息不能为负数"), true);
}

int TFixDepMatureDlgFm::SaveTransaction()
{
    TFixedDepositMature &maturity = TransactionAs<TFixedDepositMature>();
    maturity.FromAcct = selFixedAcct->Key();
    maturity.ToAcct = selCashInAcct->Key();
    maturity.Principal = EnteredAmount(edAmount);
    maturity.Interest = EnteredAmount(edInterest);
    maturity.PersonID = selPerson->Key();
    maturity.RollOver = RzCbContinue->isChecked();
    maturity.CurrencyID = GetAcctCurrency(selFixedAcct->Key(), false);
    return StoreTransaction();
}
