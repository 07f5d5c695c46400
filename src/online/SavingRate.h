#pragma once
// "存款利率表": the deposit rates of the common HbRate as two fixed tables, RMB deposits by kind and
// term and foreign-currency deposits by currency, and their printing. It reads only.

#include <QString>

#include "shell/DialogFormUnt.h"

class QPushButton;
class QTabWidget;
class QTreeWidget;

// A stored rate as the table shows it: ARate / 10000 without trailing zeros; "-" for 0 or less.
QString DepositRateText(int aRate);

class TSavingRateFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TSavingRateFm(QWidget *parent = nullptr);

    // Prints the shown tab's table with its title and today's date.
    void btnPrintClick();

    QTabWidget *PageControl;
    QTreeWidget *dxTreeList1; // RMB: "储蓄类型", "储蓄期间", "年利率(%)"
    QTreeWidget *dxTreeList2; // foreign: a heading row, then one row a currency
    QPushButton *btnOk;
    QPushButton *btnPrint;

private:
    void FormCreate();
};

// Shows the viewer modally.
void ShowSavingRates();
