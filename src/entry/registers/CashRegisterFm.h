#pragma once
// The register of the cash, current, credit-card and cheque accounts (kinds 1 to 4). Income and
// expense are typed straight into the grid: a row holds a date, a category, an amount in the income
// or the expense column, a description and a person, and becomes an income or expense transaction of
// the account when it is posted. Every other transaction that touches the account (transfers,
// exchanges, downloads, ...) is listed as a read-only row and edited in its dialog.
//
// A row's kind ("TransType"): 1 income, 2 expense, −1 a new row without category, anything else a
// read-only row. Picking a category gives the row the category's kind.

#include <memory>

#include "entry/registers/DealFm.h"
#include "entry/registers/DealFmInternal.h"

class TCategory;
class TLBTreeCloumDropDownList;
class TCashOverview;
class TPluginList;

class TCashRegisterFm : public TDealFm
{
    Q_OBJECT
public:
    explicit TCashRegisterFm(QWidget *parent = nullptr);
    ~TCashRegisterFm() override;

    bool OpenGridRows() override;
    void UpdateTotals() override;
    int GetAccountList(std::vector<TAccountMenuEntry> &list) override;
    int SaveRecord() override;
    bool CheckRecord() override;
    void LoadPickLists() override;
    void InitAmountFields() override;
    bool CanEditRow() override;
    void NewRecordDefaults() override;
    // The overview: the account reloaded, then the month's pie and the rows filled.
    void ReloadAccount() override;
    bool CheckAttributes(int row) override;
    bool SaveAttributes(int row) override;
    // The overview sheet, made when first asked for.
    TCashOverview *CashOverview();

    // The online bar shows for an online current or credit-card account: its institution and the
    // date of its last download; then the rows.
    void OpenTransactions() override;
    bool ShowsOnlineBar() const;
    // "下载交易信息": the account's new transactions through its institution's plug-in (institution 4
    // by the card number, operation 2; any other by the client number, operation 4), then the page
    // refreshed. True when the plug-in's document was imported.
    bool RzOnLineClick();

    // The cell texts: the category's name (kinds 1 and 2) or the kind's text, and the two amounts.
    QString CategoryText(int record) const;
    QString AmountText(int record, bool income) const;
    // What an amount cell takes from the typed text (the value written, or a value the cell refuses
    // so that the amount stays): only an amount is taken, as typed (the cell refuses any other text
    // with the dialogs' message); an amount other than 0 clears the other column.
    QVariant AmountTyped(const QString &field, const QString &text, const QString &startText);
    // Tab in the category cell of an income or expense row: the focus goes to its amount column.
    bool JumpFromCategory(QWidget *editor);
    // Tab or Enter in the income cell of an income row: the focus goes past the expense column.
    bool JumpFromIncome(QWidget *editor);

    // The kind ("TransType") of a record, and of the row being edited or shown.
    int RowKind(int record) const;
    int CurrentKind() const;

    QToolButton *SBTrans = nullptr;
    QToolButton *SBExchange = nullptr;
    QToolButton *SBCheckAcct = nullptr;
    // The categories of every kind, for the kind a picked category gives its row.
    TLBTreeCloumDropDownList *SelCategory = nullptr;

protected:
    TDealOverview *NewOverview() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildColumns();
    void BuildToolButtons();
    void RenameFooter();
    void FollowCategory();
    void FillCategoryPick(class TLBDropDownList &list) const;

    std::unique_ptr<TCategory> m_category;
    std::unique_ptr<TPluginList> m_plugins;
    bool m_followingCategory = false;
    deal_page::TFieldIndex m_kindField{"TransType"};
};
