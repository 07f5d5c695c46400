#pragma once
// The cash-flow report ("资金流量", title "资金流量表"): the money flowing into and out of the cash,
// current, credit-card, cheque, securities, bond, fund and foreign-exchange accounts over a date
// range, per line or per kind of transaction, the inflow and the outflow with their currency,
// optionally grouped per account with subtotals in the account's currency, and the totals in the
// base currency.

#include <QDate>
#include <vector>

#include "reports/ReportForm.h"
#include "store/Currency.h"

class QCheckBox;
class TReportDateBar;

// One row of the report: a line (or, without ListDetail, a kind of transaction in one currency and
// one direction, per account when grouping by account) with its names.
struct TCapitalRow {
    int AcctID = 0;
    int TransObjectID = 0;
    QDate TransDate;
    Currency Amount;           // in the line's currency
    int TransType = 0;
    int AcctType = 0;
    int AcctCurrType = 0;
    QString AcctTypeName, TransName;
    int CategoryID = 0;
    QString Cashflow;          // "流入" (amount 0 included) or "流出"
    Currency AcctLocalAmount;  // in the account's currency
    QString AcctName, ObjName, ActName, AcctCurrName, CategoryName;
};

// The rows of the options' range, summed without ListDetail, in the report's order.
std::vector<TCapitalRow> ReadCapitalRows(const TReportSet &options);

class TRptAcctCapitalDetailFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptAcctCapitalDetailFm(QWidget *parent = nullptr);

    void GetPageTitle(QString &title) override;
    void sbOptionClick() override;
    // The options into the quick controls (after the options dialog, or a caller that set them).
    void OptionsChanged() override;

    TReportDateBar *DateBar = nullptr;
    QCheckBox *AcctGroupCk = nullptr, *RzCBListChild = nullptr;

    const std::vector<TCapitalRow> &Rows() const { return m_rows; }

protected:
    void SetDefaultOptions() override;
    int BuildReport() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildTemplate();

    std::vector<TCapitalRow> m_rows;
};
