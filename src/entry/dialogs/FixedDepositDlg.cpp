/*
 * Builds and fills the deposit, other-account and person lists for the fixed-deposit dialogs and
 * gives them their common checks. A derived constructor must call NewLists before anything reads
 * m_deposit or m_other, which are null until then. Its Prepare then calls FillLists, and its
 * CheckInput calls the checks, which read the chosen keys straight from the lists.
 */
#include "entry/dialogs/FixedDepositDlg.h"

#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "controls/fqDatetimePicker.h"
#include "model/AccountOpening.h"
#include "model/Balance.h"
#include "model/DicTableUT.h"
#include "shell/MainCtrl.h"

namespace {

constexpr int DepositKind = 5;
constexpr int AnyFinished = 3;
constexpr int NotFinished = 0;
constexpr int AnyCapitalLink = 3;
constexpr int WithoutCapitalLink = 1;

} // namespace

TFixedDepositDlgFm::TFixedDepositDlgFm(QWidget *parent)
    : TTransDlgFm(parent)
{
}

void TFixedDepositDlgFm::NewLists(const QString &depositName, const QString &otherName)
{
    m_deposit = NewPickList(depositName, QStringLiteral("ID"), QStringLiteral("Name"), false);
    // No none-item: an entry without its other account (money from or to outside the book) shows
    // the list empty (key 0).
    m_other = NewPickList(otherName, QStringLiteral("ID"), QStringLiteral("Name"), false);
    selPerson = NewPickList(QStringLiteral("selPerson"), QStringLiteral("ID"), QStringLiteral("Name"), true);
    m_deposit->OnAddNew = [list = m_deposit](QObject *, int &newId, bool &) {
        TMainCtrl *ctrl = MainCtrl();
        // Without a main controller newId becomes 0, and the selection changes only for an account
        // that was really added.
        newId = ctrl ? ctrl->AddNewAccountOfKind(*list, DepositKind, false, 0) : 0;
        if (newId > 0)
            list->SetKey(newId);
    };
    m_other->OnAddNew = [list = m_other](QObject *, int &newId, bool &) { newId = TransDlgPickLists::AddNewAccount(*list); };
    TransDlgPickLists::InstallAddNew(*selPerson, QStringLiteral("FAMILY"));
}

void TFixedDepositDlgFm::FillLists(unsigned otherKinds, bool anyFinished, bool unlinkedOnly, int deposit, int other)
{
    FillAcctDropDown(TIndex::SetOf({DepositKind}), AnyFinished, *m_deposit, AnyCapitalLink, QString(), deposit);
    FillAcctDropDown(otherKinds, anyFinished ? AnyFinished : NotFinished, *m_other,
                     unlinkedOnly ? WithoutCapitalLink : AnyCapitalLink, QString(), other);
    FillPersonDropDown(0, *selPerson);
}

bool TFixedDepositDlgFm::CheckDepositAndCurrency()
{
    if (m_deposit->Key() <= 0)
        return Refuse(QStringLiteral("请选择一个定期账户"), m_deposit);
    if (m_other->Key() > 0) {
        // A foreign-exchange account (0) holds any currency.
        const int a = GetAcctCurrency(m_deposit->Key(), false);
        const int b = GetAcctCurrency(m_other->Key(), false);
        // Currencies 1 and 2 give the product 2 and differ, so they are refused; 1 and 0 give 0
        // and pass. An account whose currency cannot be found counts as -1 and is refused beside a
        // known one.
        if (a * b != 0 && a != b)
            return Refuse(QStringLiteral("账户的币种不一样，不能保存"), m_other);
    }
    return true;
}

QList<int> TFixedDepositDlgFm::EntryAccounts() const
{
    return {m_deposit->Key(), m_other->Key()};
}

bool TFixedDepositDlgFm::CheckNotBeforeBegin(const QString &refusal)
{
    const QDate begin = AccountOpeningDate(m_deposit->Key(), TransID);
    // An entry on the begin date itself passes, and a deposit without a valid opening date is not
    // held back.
    if (begin.isValid() && edTransDate->date() < begin)
        return Refuse(refusal, edTransDate);
    return true;
}

double TFixedDepositDlgFm::DepositValue() const
{
    TAcctObjBalance *balances = AcctObjBalance();
    return balances && m_deposit->Key() > 0 ? balances->GetAcctValue(m_deposit->Key(), true) : 0;
}

// Unreadable text gives 0 as well, so CheckInput must have passed before this value is stored.
Currency TFixedDepositDlgFm::EnteredAmount(const QLineEdit *edit)
{
    Currency amount;
    return ReadAmount(edit, amount) ? amount : Currency();
}
