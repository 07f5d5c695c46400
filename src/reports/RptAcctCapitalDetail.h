#pragma once
// The cash-flow report ("资金流量", title "资金流量表"): the money flowing into and out of the cash,
// current, credit-card, cheque, securities, bond, fund and foreign-exchange accounts over a date
// range, per line or per kind of transaction, the inflow and the outflow with their currency,
// optionally grouped per account with subtotals in the account's currency, and the totals in the
// base currency.

#include <QHash>
#include <memory>

#include "reports/CapitalRows.h"
#include "reports/ReportForm.h"

class QCheckBox;
class TReportDateBar;

// The rows of the options' range, summed without ListDetail, in the report's order, kept in a
// scratch file; the names they print as they were when the rows were read, and the totals in the
// base currency.
struct TCapitalTable {
    TCapitalRowFile Rows;
    QHash<int, QString> AcctNames, KindNames, CurrencyNames, CategoryNames;
    Currency InAll, OutAll;
};

// Read off the window's thread, which answers meanwhile (the progress pop-up shows after a moment;
// Esc on it stops the read): the lines converted, summed and written out as they come. None when
// the read was stopped (Error empty) or failed (Error the cause).
std::shared_ptr<TCapitalTable> ReadCapitalTable(const TReportSet &options, QString &error);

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
