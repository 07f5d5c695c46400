/*
 * Moves one amount between two accounts in a single currency. The accounts decide the currency:
 * choosing an account, clearing the form and loading an entry all end in ApplyCurrencyRule, which
 * either leaves the currency list open or sets its key and locks it. CheckInput therefore asks for
 * a currency only while the list is enabled. Loading and saving work through the common TXfer
 * type, so new and stored entries take the same path.
 */
#include "entry/dialogs/CashXferDlg.h"

#include <QLabel>

#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "model/BussAccountUT.h"
#include "model/CashTransKinds.h"
#include "model/DicTableUT.h"
#include "model/Xfer.h"

namespace {

// Every kind but household items (11).
unsigned transferAccountKinds() { return TIndex::SetOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}); }
// An account of this kind does not dictate the transfer's currency; an account of another kind
// does.
constexpr int ForeignExchangeKind = 12;
constexpr int WithoutCapitalLink = 1;

bool isForeignExchange(int acct) { return TStdAcct::GetTypeByID(acct) == ForeignExchangeKind; }

} // namespace

TCashXferDlgFm::TCashXferDlgFm(QWidget *parent)
    : TTransDlgFm(parent)
{
    setWindowTitle(QStringLiteral("资金转账"));
    SetHeader(QStringLiteral("登记资金转账情况"));
    selAcctOut = NewPickList(QStringLiteral("selAcctOut"), QStringLiteral("ID"), QStringLiteral("Name"), true);
    selAcctIn = NewPickList(QStringLiteral("selAcctIn"), QStringLiteral("ID"), QStringLiteral("Name"), true);
    SelCurrType = NewPickList(QStringLiteral("SelCurrType"), QStringLiteral("TransObjID"), QStringLiteral("ObjName"), false);
    edAmount = NewAmountEdit(QStringLiteral("edAmount"));
    selPerson = NewPickList(QStringLiteral("selPerson"), QStringLiteral("ID"), QStringLiteral("Name"), true);

    AddDateRow();
    AddRow(QStringLiteral("转出账户"), selAcctOut);
    AddRow(QStringLiteral("转入账户"), selAcctIn);
    LBCurr = AddRow(QStringLiteral("转账币种"), SelCurrType);
    LBCurr->setObjectName(QStringLiteral("LBCurr"));
    AddRow(QStringLiteral("转账金额"), edAmount);
    AddRow(QStringLiteral("人员"), selPerson);
    AddDescriptionRow();
    FinishLayout();

    for (TLBDropDownList *list : {selAcctOut, selAcctIn}) {
        // Both lists share one handler because the rule reads both keys, whichever list was
        // closed.
        list->OnCloseUp = [this](QObject *) { ApplyCurrencyRule(); };
        // The pointer is captured by value, as the loop variable is gone by the time the handler
        // runs.
        list->OnAddNew = [list](QObject *, int &newId, bool &) { newId = TransDlgPickLists::AddNewAccount(*list); };
    }
    TransDlgPickLists::InstallAddNew(*SelCurrType, QStringLiteral("CURRENCY"));
    TransDlgPickLists::InstallAddNew(*selPerson, QStringLiteral("FAMILY"));
}

std::unique_ptr<TStdTransaction> TCashXferDlgFm::NewTransactionObject(int store) const
{
    return std::make_unique<TCashXfer>(store);
}

void TCashXferDlgFm::FillAccounts(TLBDropDownList &list, int extraAcct)
{
    FillAcctDropDown(transferAccountKinds(), 0, list, WithoutCapitalLink, QString(), extraAcct);
}

void TCashXferDlgFm::ApplyCurrencyRule()
{
    const int out = selAcctOut->Key();
    const int in = selAcctIn->Key();
    // An empty side counts as free. Empty and foreign-exchange leaves the list open; a cash
    // account on either side locks it.
    const bool free = (out <= 0 || isForeignExchange(out)) && (in <= 0 || isForeignExchange(in));
    // When the rule is free the currency key stays as it was, so unlocking the list does not clear
    // an earlier choice.
    if (!free) {
        // The order gives the outgoing account priority: its currency is set second and replaces
        // the incoming one's if both are fixed.
        if (in > 0 && !isForeignExchange(in))
            SelCurrType->SetKey(AccountCurrency(in).value_or(0));
        if (out > 0 && !isForeignExchange(out))
            SelCurrType->SetKey(AccountCurrency(out).value_or(0));
    }
    LBCurr->setEnabled(free);
    SelCurrType->setEnabled(free);
}

void TCashXferDlgFm::Prepare(TStdTransaction *transaction)
{
    // These lists are filled before either branch selects a key in them.
    FillCurrencyDropDown(*SelCurrType);
    FillPersonDropDown(0, *selPerson);
    auto *given = dynamic_cast<TXfer *>(transaction);
    if (given) {
        TakeTransaction(given);
        FillAccounts(*selAcctOut, given->GetOutAcct());
        FillAccounts(*selAcctIn, given->GetInAcct());
        selAcctOut->SetKey(given->GetOutAcct());
        selAcctIn->SetKey(given->GetInAcct());
        selPerson->SetKey(given->PersonID);
        // SaveTransaction gives both sides the same currency and amount, so the incoming side's
        // values stand for the whole transfer.
        SelCurrType->SetKey(given->GetInCurrency());
        edAmount->SetValue(given->GetInAmount());
        edDescription->setText(given->Description);
        PresetAcct = given->GetOutAcct();
    } else {
        FillAccounts(*selAcctOut, 0);
        FillAccounts(*selAcctIn, 0);
        TakeTransaction(nullptr);
        ClearForNew();
    }
    // Runs after the stored currency is set: an open list keeps that currency, a locked one takes
    // the account's. For a new entry it repeats the call in ClearForNew with the same result.
    ApplyCurrencyRule();
}

void TCashXferDlgFm::ClearForNew()
{
    TTransDlgFm::ClearForNew();
    // Both sides start on the register's account: the user changes one of them.
    selAcctOut->SetKey(PresetAcct);
    selAcctIn->SetKey(PresetAcct);
    edAmount->SetValue(Currency());
    selPerson->SetKey(0);
    // Cleared before the rule runs, so that a preset account with a fixed currency puts its own
    // in; otherwise the user has to choose.
    SelCurrType->SetKey(0);
    ApplyCurrencyRule();
}

QList<int> TCashXferDlgFm::EntryAccounts() const
{
    return {selAcctOut->Key(), selAcctIn->Key()};
}

QList<TEntryOutflow> TCashXferDlgFm::EntryOutflows() const
{
    Currency amount;
    ReadAmount(edAmount, amount);
    // Only the outgoing side is reported, as a single outflow in the transfer's currency.
    return {{selAcctOut->Key(), SelCurrType->Key(), amount}};
}

bool TCashXferDlgFm::CheckInput()
{
    if (!TTransDlgFm::CheckInput())
        return false;
    const int out = selAcctOut->Key();
    const int in = selAcctIn->Key();
    // One side is enough: the other one's line goes to no account (money from or to outside the book).
    if (out <= 0 && in <= 0)
        return Refuse(QStringLiteral("请选择转入转出账户"), selAcctOut);
    // Both keys are real accounts if they match here. This also catches a new entry whose two
    // preset sides were left unchanged.
    if (out == in)
        return Refuse(QStringLiteral("转出转入账户不能相同"), selAcctIn);
    const int outCurrency = GetAcctCurrency(out, false);
    const int inCurrency = GetAcctCurrency(in, false);
    // Only two known currencies are compared: 1 against 2 is refused, while 1 against 0 passes.
    if (outCurrency > 0 && inCurrency > 0 && outCurrency != inCurrency)
        return Refuse(QStringLiteral("转出转入账户货币不相同，不能转账"), selAcctIn);
    if (SelCurrType->isEnabled() && SelCurrType->Key() <= 0)
        return Refuse(QStringLiteral("请选择转账货币"), SelCurrType);
    return CheckEnteredAmount(edAmount, QStringLiteral("请输入转账金额"), QStringLiteral("转账金额不能为零和负数"));
}

int TCashXferDlgFm::SaveTransaction()
{
    TXfer &xfer = TransactionAs<TXfer>();
    xfer.SetOutAcct(selAcctOut->Key());
    xfer.SetInAcct(selAcctIn->Key());
    xfer.SetCurrency(SelCurrType->Key());
    xfer.PersonID = selPerson->Key();
    Currency amount;
    // The result of the read is not tested here, so CheckInput has to have accepted the amount
    // beforehand.
    ReadAmount(edAmount, amount);
    xfer.SetAmount(amount);
    return StoreTransaction();
}
