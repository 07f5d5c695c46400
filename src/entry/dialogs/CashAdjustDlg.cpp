/*
 * Enters or changes a balance adjustment of one account: a direction, an amount, a currency, a
 * person and a description. Prepare fills the lists, then shows the given adjustment or clears the
 * fields for a new one; CheckInput tests the fields and SaveTransaction copies them into the
 * transaction object and stores it. The currency list depends on the account, so code that sets
 * the account runs the currency rule after it.
 */
#include "entry/dialogs/CashAdjustDlg.h"

#include <QRadioButton>

#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "model/AcctBalaAdjust.h"
#include "model/DicTableUT.h"

namespace {

// Cash, current, credit card, cheque, debt, listed securities, unlisted bonds, open-end funds and
// foreign exchange.
unsigned adjustAccountKinds() { return TIndex::SetOf({1, 2, 3, 4, 6, 8, 9, 10, 12}); }

} // namespace

TCashAdjustDlgFm::TCashAdjustDlgFm(QWidget *parent)
    : TTransDlgFm(parent)
{
    setWindowTitle(QStringLiteral("资金开户/余额调整"));
    QWidget *direction = NewRadioPair(RdAdd, QStringLiteral("RdAdd"), QStringLiteral("增加"), RdDec,
                                      QStringLiteral("RdDec"), QStringLiteral("减少"));

    selAcct = NewPickList(QStringLiteral("selAcct"), QStringLiteral("ID"), QStringLiteral("Name"), false);
    selCurr = NewPickList(QStringLiteral("selCurr"), QStringLiteral("TransObjID"), QStringLiteral("ObjName"), false);
    edAmount = NewAmountEdit(QStringLiteral("edAmount"));
    selPerson = NewPickList(QStringLiteral("selPerson"), QStringLiteral("ID"), QStringLiteral("Name"), true);

    AddDateRow();
    AddRow(QString(), direction);
    AddRow(QStringLiteral("账户"), selAcct);
    AddRow(QStringLiteral("货币"), selCurr);
    AddRow(QStringLiteral("金额"), edAmount);
    AddRow(QStringLiteral("人员"), selPerson);
    AddDescriptionRow();
    FinishLayout();

    selAcct->OnCloseUp = [this](QObject *) { ApplyAccountRule(); };
    selAcct->OnAddNew = [this](QObject *, int &newId, bool &) {
        newId = TransDlgPickLists::AddNewAccount(*selAcct);
        // An id of 0 or below selects nothing and leaves the account as it was. For a new account
        // the rule is run here, as the key is set by code and not picked from the list.
        if (newId > 0) {
            selAcct->SetKey(newId);
            ApplyAccountRule();
        }
    };
    TransDlgPickLists::InstallAddNew(*selCurr, QStringLiteral("Currency"));
    TransDlgPickLists::InstallAddNew(*selPerson, QStringLiteral("FAMILY"));
}

std::unique_ptr<TStdTransaction> TCashAdjustDlgFm::NewTransactionObject(int store) const
{
    return std::make_unique<TCashAdjust>(store);
}

void TCashAdjustDlgFm::ApplyAccountRule()
{
    // Passes false, where Prepare passes true to keep the shown currency: after a choice of
    // account the currency may follow it.
    FollowAccountCurrency(*selAcct, *selCurr, false);
}

void TCashAdjustDlgFm::Prepare(TStdTransaction *transaction)
{
    FillPersonDropDown(0, *selPerson);
    FillCurrencyDropDown(*selCurr);
    selCurr->SetKey(BaseCurrency());
    // The cast gives null for a null pointer and for a transaction of another type; both lead to
    // an empty form for a new adjustment.
    auto *given = dynamic_cast<TAcctBalaAdjust *>(transaction);
    if (given) {
        TakeTransaction(given);
        FillAcctDropDown(adjustAccountKinds(), 3, *selAcct, 3, QString(), given->AcctID);
        selAcct->SetKey(given->AcctID);
        selPerson->SetKey(given->PersonID);
        (given->Direction == 1 ? RdAdd : RdDec)->setChecked(true);
        edAmount->SetValue(given->GetAmount());
        selCurr->SetKey(given->ObjectID);
        edDescription->setText(given->Description);
        // ClearForNew selects PresetAcct, so a new entry begun after this one starts on the same
        // account.
        PresetAcct = given->AcctID;
    } else {
        FillAcctDropDown(adjustAccountKinds(), 3, *selAcct, 3);
        TakeTransaction(nullptr);
        ClearForNew();
    }
    // The currency list opens or locks for the account; the shown currency stays.
    FollowAccountCurrency(*selAcct, *selCurr, true);
}

void TCashAdjustDlgFm::ClearForNew()
{
    TTransDlgFm::ClearForNew();
    // The account must be set before ApplyAccountRule, which reads it to settle the currency.
    selAcct->SetKey(PresetAcct);
    edAmount->SetValue(Currency());
    selPerson->SetKey(0);
    ApplyAccountRule();
}

QList<int> TCashAdjustDlgFm::EntryAccounts() const
{
    return {selAcct->Key()};
}

bool TCashAdjustDlgFm::CheckInput()
{
    // The first failing check ends the test, so the amount is looked at only once account and
    // currency are in order.
    if (!TTransDlgFm::CheckInput() || !CheckAccountAndCurrency(selAcct, selCurr))
        return false;
    return CheckEnteredAmount(edAmount, QStringLiteral("请输入金额"), QStringLiteral("金额不能为零和负数"));
}

// Direction is stored as 1 or −1, and Prepare reads it back by the test for 1. With 减少 chosen, a
// typed 250 is signed to −250 by SetAmount.
int TCashAdjustDlgFm::SaveTransaction()
{
    TAcctBalaAdjust &adjust = TransactionAs<TAcctBalaAdjust>();
    adjust.SetAcct(selAcct->Key());
    adjust.ObjectID = selCurr->Key();
    adjust.PersonID = selPerson->Key();
    // The direction first: SetAmount signs the amount by it (a stored adjustment is a
    // TAcctBalaAdjust, which has no SetDirection of its own).
    adjust.Direction = RdAdd->isChecked() ? 1 : -1;
    Currency amount;
    ReadAmount(edAmount, amount);
    adjust.SetAmount(amount);
    return StoreTransaction();
}
