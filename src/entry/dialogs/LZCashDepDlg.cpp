/*
 * Records money paid into a fixed deposit as a transfer whose in-account is the deposit and whose
 * out-account is the source of the money. The lists and the deposit checks come from
 * TFixedDepositDlgFm; this class adds the amount and maps the controls to and from a TXfer. The
 * base dialog asks EntryOutflows for its overdraft question after CheckInput and before
 * SaveTransaction.
 */
#include "entry/dialogs/LZCashDepDlg.h"

#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "model/BussAccountUT.h"
#include "model/DicTableUT.h"
#include "model/Xfer.h"

TLZCashDepDlgFm::TLZCashDepDlgFm(QWidget *parent)
    : TFixedDepositDlgFm(parent)
{
    setWindowTitle(QStringLiteral("存款"));
    SetHeader(QStringLiteral("存款"));
    NewLists(QStringLiteral("selAcct"), QStringLiteral("SelCAcct"));
    selAcct = m_deposit;
    SelCAcct = m_other;
    edAmount = NewAmountEdit(QStringLiteral("edAmount"));

    AddDateRow();
    AddRow(QStringLiteral("定期账户"), selAcct);
    AddRow(QStringLiteral("资金来源"), SelCAcct);
    AddRow(QStringLiteral("金额"), edAmount);
    AddRow(QStringLiteral("人员"), selPerson);
    AddDescriptionRow();
    FinishLayout();
}

std::unique_ptr<TStdTransaction> TLZCashDepDlgFm::NewTransactionObject(int store) const
{
    return std::make_unique<TFixedLZDeposit>(store);
}

void TLZCashDepDlgFm::Prepare(TStdTransaction *transaction)
{
    // NewTransactionObject makes a TFixedLZDeposit, but the dialog handles it through TXfer; a
    // transaction of another class counts as none given.
    auto *given = dynamic_cast<TXfer *>(transaction);
    FillLists(TIndex::SetOf({1, 2, 3, 4}), false, false, given ? given->GetInAcct() : 0,
              given ? given->GetOutAcct() : 0);
    if (given) {
        TakeTransaction(given);
        selAcct->SetKey(given->GetInAcct());
        SelCAcct->SetKey(given->GetOutAcct());
        selPerson->SetKey(given->PersonID);
        edAmount->SetValue(given->GetInAmount());
        edDescription->setText(given->Description);
        PresetAcct = given->GetInAcct();
    } else {
        TakeTransaction(nullptr);
        ClearForNew();
    }
}

void TLZCashDepDlgFm::ClearForNew()
{
    TTransDlgFm::ClearForNew();
    selAcct->SetKey(PresetAcct);
    SelCAcct->SetKey(0);
    edAmount->SetValue(Currency());
    selPerson->SetKey(0);
}

bool TLZCashDepDlgFm::CheckInput()
{
    // A deposit without a source is taken (its money comes from outside the book).
    if (!TTransDlgFm::CheckInput() || !CheckDepositAndCurrency())
        return false;
    return CheckEnteredAmount(edAmount, QStringLiteral("请输入金额"), QStringLiteral("金额不能为零和负数"));
}

QList<TEntryOutflow> TLZCashDepDlgFm::EntryOutflows() const
{
    Currency amount;
    // CheckInput has passed by the time the base asks, so the text is a readable amount. The
    // account key is 0 when no source was chosen.
    ReadAmount(edAmount, amount);
    return {{SelCAcct->Key(), GetAcctCurrency(selAcct->Key(), false), amount}};
}

int TLZCashDepDlgFm::SaveTransaction()
{
    TXfer &xfer = TransactionAs<TXfer>();
    xfer.SetInAcct(selAcct->Key());
    xfer.SetOutAcct(SelCAcct->Key());
    Currency amount;
    ReadAmount(edAmount, amount);
    xfer.SetAmount(amount);
    // The account is loaded for its own CurrType. One that cannot be loaded fails the save: the
    // base rolls back and shows the message once the write is over.
    const std::unique_ptr<TStdAcct> deposit = TStdAcct::CreateFromID(selAcct->Key());
    if (!deposit) {
        WarnSaveFailed();
        return -1;
    }
    xfer.SetCurrency(deposit->CurrType);
    xfer.PersonID = selPerson->Key();
    return StoreTransaction();
}
