/*
 * Compares the balance the user types with the one computed from the book and stores the result as
 * a TReconcile. A change of account goes through ApplyAccountRule, which sets the currency and
 * then calls ApplyBookBalanceRule; a change of currency or date calls the latter directly. That
 * rule keeps the book balance in m_bookBalance and ends in ShowDifference, which also runs when
 * the typed text changes. CheckInput relies on the kept balance, so code that changes account,
 * currency or date must end in the rule.
 */
#include "entry/dialogs/ReconcileDlg.h"

#include <QLabel>
#include <QRadioButton>

#include "controls/ControlUtils.h"
#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "controls/fqDatetimePicker.h"
#include "entry/EntryWidgets.h"
#include "model/DicTableUT.h"
#include "model/Reconcile.h"

namespace {

unsigned reconcileAccountKinds() { return TIndex::SetOf({1, 2, 3, 4, 6, 8, 9, 10, 12}); }

// An amount as it is shown, to the cent (halves away from zero).
Currency toCents(Currency amount)
{
    // The remainder has the sign of the amount, hence the two tests. With a Scale of 10000, for
    // example, a cent is 100 raw units: raw 12350 gives 123 and rest 50, which rounds to 124, and
    // raw -12350 gives -123 and rest -50, which rounds to -124.
    constexpr qint64 cent = Currency::Scale / 100;
    const qint64 raw = amount.raw();
    qint64 cents = raw / cent;
    const qint64 rest = raw % cent;
    if (rest * 2 >= cent)
        ++cents;
    else if (rest * 2 <= -cent)
        --cents;
    return Currency::fromRaw(cents * cent);
}

} // namespace

TReconcileDlgFm::TReconcileDlgFm(QWidget *parent)
    : TTransDlgFm(parent)
{
    setWindowTitle(QStringLiteral("对账"));
    QWidget *booking = NewRadioPair(RdBala, QStringLiteral("RdBala"), QStringLiteral("差额记为余额调整"), RdIncExp,
                                    QStringLiteral("RdIncExp"), QStringLiteral("差额记为收支"));

    selPerson = NewPickList(QStringLiteral("selPerson"), QStringLiteral("ID"), QStringLiteral("Name"), true);
    selAcct = NewPickList(QStringLiteral("selAcct"), QStringLiteral("ID"), QStringLiteral("Name"), false);
    selCurr = NewPickList(QStringLiteral("selCurr"), QStringLiteral("TransObjID"), QStringLiteral("ObjName"), false);
    LbOrigin = new QLabel(QStringLiteral("0.00"), RzPanel1);
    LbOrigin->setObjectName(QStringLiteral("LbOrigin"));
    edNewBalance = NewAmountEdit(QStringLiteral("edNewBalance"));
    LbDiff = new QLabel(RzPanel1);
    LbDiff->setObjectName(QStringLiteral("LbDiff"));

    AddDateRow();
    AddWideRow(booking);
    AddRow(QStringLiteral("人员"), selPerson);
    AddRow(QStringLiteral("账户"), selAcct);
    AddRow(QStringLiteral("货币"), selCurr);
    AddRow(QStringLiteral("账面余额"), LbOrigin);
    AddRow(QStringLiteral("真实余额"), edNewBalance);
    AddRow(QStringLiteral("差额"), LbDiff);
    AddDescriptionRow();
    FinishLayout();

    selAcct->OnCloseUp = [this](QObject *) { ApplyAccountRule(); };
    selCurr->OnCloseUp = [this](QObject *) { ApplyBookBalanceRule(); };
    // EditTransaction sets the date before Prepare has given the dialog a transaction; the rule
    // then just shows a book balance of 0.
    connect(edTransDate, &QDateEdit::dateChanged, this, [this] { ApplyBookBalanceRule(); });
    selAcct->OnAddNew = [this](QObject *, int &newId, bool &) {
        newId = TransDlgPickLists::AddNewAccount(*selAcct);
        if (newId > 0) {
            selAcct->SetKey(newId);
            ApplyAccountRule();
        }
    };
    selCurr->OnAddNew = [this](QObject *, int &newId, bool &) {
        if (TransDlgPickLists::AddNewItem(*selCurr, QStringLiteral("Currency"), newId) && newId > 0) {
            selCurr->SetKey(newId);
            ApplyBookBalanceRule();
        }
    };
    TransDlgPickLists::InstallAddNew(*selPerson, QStringLiteral("FAMILY"));
    connect(edNewBalance, &QLineEdit::textChanged, this, &TReconcileDlgFm::ShowDifference);
}

// The new balance's edit follows its edits with the difference shown beside it.
TReconcileDlgFm::~TReconcileDlgFm()
{
    // The child widgets are deleted by the QWidget destructor, after this class's own part is
    // gone, so the focus is released while the handlers still have a whole dialog to work on.
    ReleaseFocusQuietly(*this);
}

std::unique_ptr<TStdTransaction> TReconcileDlgFm::NewTransactionObject(int store) const
{
    return std::make_unique<TReconcile>(store);
}

void TReconcileDlgFm::ApplyBookBalanceRule()
{
    // The account, currency and date of the controls are written into the transaction itself
    // before it is asked for the balance. In an edit that is the given object, so it changes in
    // memory before any save.
    m_bookBalance = Currency();
    if (Transaction() && selAcct->Key() > 0 && selCurr->Key() > 0 && edTransDate->date().isValid()) {
        TReconcile &reconcile = TransactionAs<TReconcile>();
        reconcile.AcctID = selAcct->Key();
        reconcile.CurrencyID = selCurr->Key();
        reconcile.SetTransDate(DateToDateTime(edTransDate->date()));
        m_bookBalance = reconcile.GetBalanceBefore();
    }
    LbOrigin->setText(FormatAmount(m_bookBalance));
    ShowDifference();
}

void TReconcileDlgFm::ShowDifference()
{
    Currency balance;
    // Both sides are rounded before the subtraction, so the result agrees with the amounts as
    // shown: 10.006 against 10.004 gives 10.01 - 10.00 = 0.01, not 0.00.
    LbDiff->setText(ReadAmount(edNewBalance, balance) ? FormatAmount(toCents(balance) - toCents(m_bookBalance)) : QString());
}

void TReconcileDlgFm::ApplyAccountRule(bool keepCurrency)
{
    FollowAccountCurrency(*selAcct, *selCurr, keepCurrency);
    ApplyBookBalanceRule();
}

void TReconcileDlgFm::Prepare(TStdTransaction *transaction)
{
    FillPersonDropDown(0, *selPerson);
    FillCurrencyDropDown(*selCurr);
    selCurr->SetKey(BaseCurrency());
    auto *given = dynamic_cast<TReconcile *>(transaction);
    if (given) {
        TakeTransaction(given);
        // The two 3s are the values that FixedDepositDlg.cpp names AnyFinished and AnyCapitalLink,
        // so finished accounts are offered too.
        FillAcctDropDown(reconcileAccountKinds(), 3, *selAcct, 3, QString(), given->AcctID);
        PresetAcct = given->AcctID;
        selAcct->SetKey(given->AcctID);
        selPerson->SetKey(given->PersonID);
        edNewBalance->SetValue(given->GetTargetBalance());
        // Must come before ApplyAccountRule, which writes the list's currency back into this same
        // object.
        selCurr->SetKey(given->CurrencyID);
        (given->AsIncExp ? RdIncExp : RdBala)->setChecked(true);
        edDescription->setText(given->Description);
        // A stored reconciliation keeps the currency it was booked in.
        ApplyAccountRule(true);
    } else {
        FillAcctDropDown(reconcileAccountKinds(), 3, *selAcct, 3);
        TakeTransaction(nullptr);
        ClearForNew();
    }
}

void TReconcileDlgFm::ClearForNew()
{
    TTransDlgFm::ClearForNew();
    selAcct->SetKey(PresetAcct);
    m_bookBalance = Currency();
    // Empty, not 0: a save without a look at the account would book its balance away.
    edNewBalance->clear();
    selPerson->SetKey(0);
    RdBala->setChecked(true);
    // Runs last, because it derives the currency and the book balance from the account set above.
    ApplyAccountRule();
}

QList<int> TReconcileDlgFm::EntryAccounts() const
{
    return {selAcct->Key()};
}

bool TReconcileDlgFm::CheckInput()
{
    if (!TTransDlgFm::CheckInput() || !CheckAccountAndCurrency(selAcct, selCurr))
        return false;
    if (!CheckAmountText(edNewBalance))
        return false;
    Currency balance;
    if (!ReadAmount(edNewBalance, balance))
        return Refuse(QStringLiteral("请输入真实余额"), edNewBalance);
    // Compared to the cent, so a fraction that is not shown does not count as a difference: 50.004
    // in the book and 50.00 typed are equal.
    if (toCents(balance) == toCents(m_bookBalance))
        return Refuse(QStringLiteral("账面余额与真实余额相同，不能添加对账记录!"), edNewBalance);
    return true;
}

int TReconcileDlgFm::SaveTransaction()
{
    // The date is already in the transaction, as SaveFromControls sets it before this call.
    TReconcile &reconcile = TransactionAs<TReconcile>();
    reconcile.AcctID = selAcct->Key();
    reconcile.CurrencyID = selCurr->Key();
    reconcile.PersonID = selPerson->Key();
    Currency balance;
    ReadAmount(edNewBalance, balance);
    reconcile.SetTargetBalance(balance);
    reconcile.AsIncExp = RdIncExp->isChecked();
    return StoreTransaction();
}
