#pragma once
// The overview sheet of the cash register: the account's attributes by kind (bank and online details
// for current, credit-card and cheque accounts), its status, and a pie of the current month's income
// or expense by top-level category, in the book's base currency.

#include <QDate>
#include <vector>

#include "entry/registers/DealOverview.h"
#include "store/Currency.h"

class QAction;
class TPieFrame;
class TPluginList;
class TfqInspectorRow;

// One top-level category of the month: its kind, id and name, and its sums in the base currency.
struct RMonthPieItem {
    int CType = 0;
    int FatherID = 0;
    QString Name;
    Currency Total;
    Currency Income;
    Currency Expense;
};

class TCashOverview : public TDealOverview
{
    Q_OBJECT
public:
    explicit TCashOverview(IDealOverviewHost &host, QWidget *parent = nullptr);
    ~TCashOverview() override;

    void ArrangeDetailPanel() override;
    void ArrangeOverviewPanels() override;

    // Fills the attribute and status rows from the account (the plug-ins named by their list).
    void FillRows(TStdAcct &acct, const TPluginList &plugins);
    // The month's entries from the first day of the month of `today` to `today`, and the pie.
    void BuildComposition(int acctId, const QDate &today);
    void DrawPie();
    const std::vector<RMonthPieItem> &Composition() const { return m_items; }

    // The check and the store of the attribute rows into the account (and its detail).
    bool CheckAttributes(TStdAcct &acct);
    bool SaveAttributes(TStdAcct &acct, const TPluginList &plugins);

    int PieMode = 1; // 1 income, 2 expense

    TfqInspectorRow *fqInspAcctName, *fqInspDescript, *fqInspBank, *fqInspAcctNo, *fqInspOwner,
        *fqInspTopAmount, *fqInspCurrency, *fqInspCardNo, *fqInspClientNo, *fqInspAddress, *fqInspTel,
        *fqInspInterest, *fqInspOnlineBank, *fqInspIsOnline, *fqInspNote, *fqInspPassword;
    TfqInspectorRow *fqInspLastDate, *fqInspOnlineLastDate, *fqInspEndBalance;
    TTitlePanel *pnlPie;
    TPieFrame *PieFrame;
    QMenu *pmPie;
    QAction *N1, *N2, *N3; // 本月收入构成图, 本月支出构成图, 查看图表详情
    QAction *N4;           // the status menu's 对账

private:
    void BuildRows();
    void BuildPie();

    std::vector<RMonthPieItem> m_items;
    QString m_shownPassword; // the masked text the password row started with
};
