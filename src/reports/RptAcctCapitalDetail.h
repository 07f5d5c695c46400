#pragma once
// The cash-flow report ("资金流量", title "资金流量表"): the money flowing into and out of the cash,
// current, credit-card, cheque, securities, bond, fund and foreign-exchange accounts over a date
// range, per line or per kind of transaction, the inflow and the outflow with their currency,
// optionally grouped per account with subtotals in the account's currency, and the totals in the
// base currency.

#include <QHash>
#include <memory>
#include <deque>
#include <vector>

#include "reports/ReportForm.h"
#include "store/Currency.h"

class QCheckBox;
class TReportDateBar;

// One row of the report: a line (or, without ListDetail, a kind of transaction in one currency and
// one direction, per account when grouping by account), held as numbers; the names it prints are
// in its table.
struct TCapitalRow {
    int AcctID = 0;
    int TransObjectID = 0;
    int TransType = 0;
    int AcctType = 0;
    int AcctCurrType = 0;
    int CategoryID = 0;
    qint64 Day = 0;            // the transaction date as a julian day
    Currency Amount;           // in the line's currency; 0 and above flows in
    Currency AcctLocalAmount;  // in the account's currency
    Currency GroupIn, GroupOut; // the account's flows up to this row, in the account's currency

    bool Inflow() const { return Amount.raw() >= 0; }
};

// The rows of the options' range, summed without ListDetail, in the report's order, with the names
// they print as they were when the rows were read, and the totals in the base currency.
struct TCapitalTable {
    // Grown in pieces, never copied to a block twice its size (the lines of all dates are many).
    std::deque<TCapitalRow> Rows;
    QHash<int, QString> AcctNames, KindNames, CurrencyNames, CategoryNames;
    Currency InAll, OutAll;
};

// Read off the window's thread, which answers meanwhile (the progress pop-up shows after a moment;
// Esc on it stops the read). False with the table empty when the read was stopped (Error empty) or
// failed (Error the cause).
bool ReadCapitalTable(const TReportSet &options, TCapitalTable &table, QString &error);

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

    // The rows of the last build.
    const TCapitalTable &Table() const { return *m_table; }

protected:
    void SetDefaultOptions() override;
    int BuildReport() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildTemplate();

    std::shared_ptr<const TCapitalTable> m_table = std::make_shared<TCapitalTable>();
};
