#pragma once
// The page "存单列表": the book's fixed deposits (certificates) with their terms, balances and
// maturity, and the total of their balances in the base currency. From it a certificate is created
// (the fixed-deposit wizard), opened on its register's overview, or deleted. The options
// "ShowCompleteAccount" (显示到期存单) and "ShowHideAccount" (显示隐藏存单) of the settings file's
// section "TSavingAccountListFm" are read at creation and written at destruction ("1"/"0").

#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "entry/lists/ListPageFm.h"
#include "store/Currency.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class TDicList;

// The balances of the listed accounts.
class TSumList
{
public:
    void Add(int acctId, Currency amount) { m_sums.emplace_back(acctId, amount); }
    void Clear() { m_sums.clear(); }
    // The amount of the account's first entry; −1 when it has none.
    Currency GetSum(int acctId) const;
    bool Has(int acctId) const;

private:
    std::vector<std::pair<int, Currency>> m_sums;
};

class TSavingAccountListFm final : public TListPageFm
{
    Q_OBJECT
public:
    static constexpr const char *OptionSection = "TSavingAccountListFm";

    explicit TSavingAccountListFm(QWidget *parent = nullptr);
    ~TSavingAccountListFm() override;

    void RefreshData() override;
    void Print() override;
    bool GetCanPrint() const override;

    // Lists the certificates again; 0 keeps the current one, a positive id selects that account.
    void ReloadList(int acctId);
    void actAddAccountExecute();
    void actEditAccountExecute();
    void actDeleteAccountExecute();

    // The current row's account; 0 without one.
    int CurrentAccount() const;
    // The text of the balance cell of an account: its balance in its currency, "%.2n".
    QString SumText(int acctId) const;
    Currency Total() const { return m_total; }

    QToolButton *sbAdd;
    QToolButton *sbEdit;
    QToolButton *sbDelete;
    QAction *actAddAccount;
    QAction *actEditAccount;
    QAction *actDeleteAccount;
    QMenu *pmAccount;
    TLBBrowseGrid *LBBGAccount;
    QLabel *RzlblSumDesc;
    QLabel *RzlblSum;
    QCheckBox *RzcbShowAccount;
    QCheckBox *RzcbShowHideAccount;

private:
    void ComputeSums();
    void UpdateActions();

    std::unique_ptr<TDicList> m_list;
    TSumList m_sums;
    Currency m_total;
};
