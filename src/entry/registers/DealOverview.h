#pragma once
// The overview sheet of an account register ("账户概况"): a scroll box of titled panels with the
// account's attributes in an editable inspector ("账户属性", with the link "删除本账户"), its status in a
// read-only one ("账户状态", values starting with "-" in red) and its balances per trade object
// ("余额明细"). An attribute edit is stored as soon as it is finished; leaving the page with an edit
// not finished asks "<title>已经改变，保存吗？". The registers fill the rows (ReloadAccount) and check
// and store them through the page (IDealOverviewHost).
//
// The account is deleted at once, inside the account's one write transaction, when the user
// confirms "删除本账户"; the page is closed only after the deletion succeeded.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "controls/PickListFill.h"
#include "controls/fqInspector.h"

class QLabel;
class QMenu;
class QTreeWidget;
class TfqInspector;
class TfqInspectorRow;
class TfqScrollBox;
class TStdAcct;
class TTitlePanel;

// What the register page gives its overview.
class TDealOverview;

class IDealOverviewHost
{
public:
    virtual ~IDealOverviewHost() = default;
    // The page's account (owned by the page; nullptr when the account does not exist).
    virtual TStdAcct *OverviewAccount() = 0;
    // The account's text in the page's title bar.
    virtual QString OverviewTitle() = 0;
    // Validates an attribute edit (the register shows its own message); stores the attributes
    // into the account and saves it.
    virtual bool CheckAttributes(TfqInspectorRow *row) = 0;
    virtual bool SaveAttributes(TfqInspectorRow *row) = 0;
    // After a stored edit: the account's new caption for the controller (TMainCtrl::RenameAccountPage
    // by default), then the page's refresh.
    virtual void RenameAccountPage(int acctId, int acctType, const QString &name);
    virtual void RefreshOverviewPage() = 0;
    // The account was deleted: the page closes (without asking about its pending edits).
    virtual void CloseOverviewPage() = 0;
    // The panels are laid out anew (the sheet was resized or reloaded); by default the overview's
    // own ArrangeOverviewPanels and ArrangeDetailPanel.
    virtual void ArrangeOverview(TDealOverview &overview);
};

// "%.2n": two decimals with thousands separators, "-1,234.50".
QString FormatAmount2n(double value);

class TDealOverview : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PanelLeft = 16;
    static constexpr int PanelTop = 16;
    static constexpr int PanelGap = 8;
    static constexpr int AttrDivider = 120;
    static constexpr int WheelStep = 8;

    TDealOverview(IDealOverviewHost &host, QWidget *parent = nullptr);
    ~TDealOverview() override;

    // Shows the overview of the page's account: ReloadAccount, then AfterReload.
    void ShowOverview();
    // After the rows were filled: scrolled to the top the first time, the editor showing the
    // reloaded row, no edit pending, the panels laid out (through the host).
    void AfterReload();
    // The register's reload: the account object from the book, then FillObjectBalances. Overrides
    // run the base first and fill their rows.
    virtual void ReloadAccount();
    // Splits the sheet's width between the panels (only when it is wider than 400 pixels).
    virtual void ArrangeOverviewPanels();
    // Gives the panels their heights and places the detail panel and the end of the scroll range.
    virtual void ArrangeDetailPanel();
    // The tree of the account's trade objects with their values in the account currency.
    virtual void FillObjectBalances();
    // The leave question of a pending attribute edit; true when the page may be left.
    bool CanLeave();
    // "删除本账户": the question, the deletion, the page's close.
    void BtnDelAcctClick();
    // A refresh of the page: no edit pending, no deletion.
    void ResetEditState();

    // Fills a pick row with the list's entries and shows the entry whose id is objectId.
    static void FillPickRow(TfqInspectorRow &row, const TObjectStrings &list, int objectId);
    // The id of the entry a pick row shows; 0 when it shows none of its entries.
    static int PickRowId(const TfqInspectorRow &row);

    bool AttrEditPending = false;
    bool DeleteAccountOnClose = false; // the account was deleted; the page is closing
    bool ScrollOverviewToTop = true;

    TfqScrollBox *ScrollBox;
    QWidget *Sheet;
    TTitlePanel *pnlAttr;
    TTitlePanel *pnlStat;
    TTitlePanel *pnlDetail;
    QLabel *lblDelAcct;
    TfqInspector *fqInspAttr;
    TfqInspector *fqInspStat;
    QMenu *pmAccountStat;  // the status panel's menu (the registers add their items)
    QWidget *pnlTreeHeader;
    QLabel *lblValueTitle; // "折合%s"
    QTreeWidget *dxTreeList;
    QLabel *lblNoObject;
    QLabel *lblTotal;
    QLabel *lblTotalValue;
    QLabel *lblScrollEnd;  // keeps the scroll range below the lowest panel

protected:
    IDealOverviewHost &Host() { return m_host; }
    // A row of the attribute inspector with its caption and tag (1: a text the account keeps trimmed).
    TfqInspectorRow *AddAttrRow(TfqInspectorRow::TKind kind, const char16_t *caption, int tag = 0);
    TStdAcct *Account() { return m_host.OverviewAccount(); }
    // Places the end of the scroll range 8 pixels under this bottom edge and sizes the sheet.
    void PlaceScrollEnd(int bottom);
    // The height a panel of an inspector gets: header plus visible rows, within the room left.
    int InspectorPanelHeight(const TTitlePanel &panel, const TfqInspector &inspector) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildAttrPanel();
    void BuildStatPanel();
    void BuildDetailPanel();
    void AttachAttrHandlers();
    void DetachAttrHandlers();
    void fqInspAttrEnter();
    void fqInspAttrEdited(TfqInspectorRow *row);
    // Check, save, rename and refresh; false when the check or the save failed.
    bool StoreAttributes(TfqInspectorRow *row);
    void PlaceDetailParts();

    IDealOverviewHost &m_host;
};
