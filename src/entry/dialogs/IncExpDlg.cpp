/*
 * Enters and edits everyday income and expenses in a dialog built on TTransDlgFm. The constructor
 * creates the lists and lays out the rows; Prepare fills the lists and loads a given TIncExp or
 * starts a blank entry. When the user saves, the base calls CheckInput and then, inside its write
 * scope, SaveTransaction, which copies the controls into the transaction, stores it and raises the
 * category's frequency.
 */
#include "entry/dialogs/IncExpDlg.h"

#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "entry/dialogs/AmountCheck.h"
#include "model/Category.h"
#include "model/DicTableUT.h"
#include "model/IncExp.h"

namespace {

// Cash, current, credit-card and cheque accounts.
unsigned incExpAccountKinds() { return TIndex::SetOf({1, 2, 3, 4}); }
// Family members and other persons.
constexpr int PersonKinds = 1 | 2;

} // namespace

TIncExpDlgFm::TIncExpDlgFm(QWidget *parent)
    : TTransDlgFm(parent), m_category(std::make_unique<TCategory>())
{
    setWindowTitle(QStringLiteral("普通收支"));
    SetHeader(QStringLiteral("登记工资，生活开销等日常收支"));
    SelCategory = NewPickList(QStringLiteral("SelCategory"), QStringLiteral("cateid"), QStringLiteral("CCName"), false);
    edAmount = NewAmountEdit(QStringLiteral("edAmount"));
    SelAcct = NewPickList(QStringLiteral("SelAcct"), QStringLiteral("ID"), QStringLiteral("Name"), false);
    SelPerson = NewPickList(QStringLiteral("SelPerson"), QStringLiteral("ID"), QStringLiteral("Name"), true);

    AddDateRow();
    AddRow(QStringLiteral("收支类别"), SelCategory);
    AddRow(QStringLiteral("收支金额"), edAmount);
    AddRow(QStringLiteral("收支账户"), SelAcct);
    AddRow(QStringLiteral("人员"), SelPerson);
    AddDescriptionRow();
    FinishLayout();

    TransDlgPickLists::InstallAddNew(*SelCategory, QStringLiteral("CATEGORY"));
    TransDlgPickLists::InstallAddNew(*SelPerson, QStringLiteral("FAMILY"));
    SelAcct->OnAddNew = [this](QObject *, int &newId, bool &) {
        newId = TransDlgPickLists::AddNewAccount(*SelAcct);
    };
}

// Defined here, where TCategory is complete: the unique_ptr member cannot delete a type that the
// header only declares.
TIncExpDlgFm::~TIncExpDlgFm() = default;

std::unique_ptr<TStdTransaction> TIncExpDlgFm::NewTransactionObject(int store) const
{
    return std::make_unique<TIncExp>(store);
}

void TIncExpDlgFm::FillAccounts(int extraAcct)
{
    // 0 and 3 are the values that FixedDepositDlg.cpp names NotFinished and AnyCapitalLink, so
    // finished accounts are left out, apart from the one given as extraAcct.
    FillAcctDropDown(incExpAccountKinds(), 0, *SelAcct, 3, QString(), extraAcct);
}

void TIncExpDlgFm::Prepare(TStdTransaction *transaction)
{
    FillPersonDropDown(PersonKinds, *SelPerson);
    // A transaction of another class gives null here and is treated like none: the dialog starts a
    // blank entry with TransID 0.
    auto *given = dynamic_cast<TIncExp *>(transaction);
    if (given) {
        TakeTransaction(given);
        FillCategoryDropDown(*SelCategory, true);
        RemoveHiddenCategories(*SelCategory, given->GetCategory());
        FillAccounts(given->AcctID);
        SelAcct->SetKey(given->AcctID);
        SelCategory->SetKey(given->GetCategory());
        SelPerson->SetKey(given->PersonID);
        edAmount->SetValue(given->GetAmount());
        edDescription->setText(given->Description);
        // When the dialog stays open after a save, ClearForNew starts the next entry on this
        // account.
        PresetAcct = given->AcctID;
    } else {
        FillCategoryDropDown(*SelCategory, false);
        FillAccounts(0);
        TakeTransaction(nullptr);
        ClearForNew();
    }
}

void TIncExpDlgFm::ClearForNew()
{
    TTransDlgFm::ClearForNew();
    SelCategory->SetKey(0);
    edAmount->SetValue(Currency());
    SelPerson->SetKey(0);
    SelAcct->SetKey(PresetAcct);
}

QList<int> TIncExpDlgFm::EntryAccounts() const
{
    return {SelAcct->Key()};
}

bool TIncExpDlgFm::CheckInput()
{
    if (!TTransDlgFm::CheckInput())
        return false;
    if (SelCategory->Key() <= 0)
        return Refuse(QStringLiteral("请选择收支类别"), SelCategory);
    if (SelAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择收支账户"), SelAcct);
    // The category gives the sign: an amount of 0 or below would book nothing or the wrong way.
    // The register's grid checks its rows with the same routine.
    if (!CheckAmountText(edAmount))
        return false;
    Currency amount;
    // Text without an amount becomes 0 here, so IncExpProblem judges it together with zero and
    // negative amounts.
    const QString problem = AmountCheck::IncExpProblem(ReadAmount(edAmount, amount) ? amount : Currency());
    return problem.isEmpty() || Refuse(problem, edAmount);
}

// Relies on CheckInput having passed, which is why the result of ReadAmount is not looked at. When
// storing fails it returns -1 before the frequency is raised, and the base rolls the write back.
int TIncExpDlgFm::SaveTransaction()
{
    TIncExp &incExp = TransactionAs<TIncExp>();
    incExp.SetAcct(SelAcct->Key());
    incExp.SetCategory(SelCategory->Key());
    incExp.PersonID = SelPerson->Key();
    Currency amount;
    ReadAmount(edAmount, amount);
    incExp.SetAmount(amount);
    if (StoreTransaction() < 0)
        return -1;
    // Counted with the save, in its write.
    m_category->IncFreq(SelCategory->Key(), true);
    return 0;
}
