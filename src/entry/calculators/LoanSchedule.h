#pragma once
// "还款计划": the repayment schedule of a loan period by period, for equal instalments or equal
// principal, with the totals of principal, interest and payments; it can be printed.

#include <QStringList>
#include <vector>

#include "shell/DialogFormUnt.h"
#include "store/Currency.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TLBBrowseGrid;
class TRowSet;

// One row of the schedule as shown: the period, principal, interest, payment and balance left.
struct TLoanScheduleLine {
    int Period = 0;
    Currency Principal;
    Currency Interest;
    Currency Payment;
    Currency Balance;
    // The period's parts as computed (four decimals): the totals add these up.
    Currency PartPrincipal;
    Currency PartInterest;
};

// The rows shown for a schedule of parts (principal p, interest q per period) of a loan amount:
// the principal rounded to the cent (a half cent to the even cent), the payment p + q rounded up to
// the cent (the principal alone without interest), the interest the rest; the last period repays
// the balance left and its interest rounded up to the cent.
std::vector<TLoanScheduleLine> ScheduleLines(int periods, int monthsPerPeriod, double annualRate, Currency amount,
                                             bool equalPrincipal);

class TLoanScheduleFm : public TDialogForm
{
    Q_OBJECT
public:
    TLoanScheduleFm(int periods, int monthsPerPeriod, double annualRate, Currency amount, QWidget *parent = nullptr);
    ~TLoanScheduleFm() override;

    // Fills the grid and the totals for the chosen repayment.
    void FillSchedule();
    // "打印": the schedule through the string-grid printing.
    void PrintSchedule();

    QGroupBox *RdoOption;
    QRadioButton *rbEqualPayment;   // "等额付款"
    QRadioButton *rbEqualPrincipal; // "等本付款"
    TLBBrowseGrid *StringGrid1;
    QLabel *RzLbPSum;
    QLabel *RzLbISum;
    QLabel *RzLbPaySum;
    QPushButton *btnPrint;
    QPushButton *btnClose;

    // The texts of the grid's rows (row 0 the rate and the amount).
    const std::vector<QStringList> &Rows() const { return m_rows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SizeColumns();

    int m_periods;
    int m_monthsPerPeriod;
    double m_annualRate;
    Currency m_amount;
    std::vector<QStringList> m_rows;
    std::unique_ptr<TRowSet> m_rowSet;
};

// Shows the schedule modally; the dialog's result.
int ShowLoanSchedule(int periods, int monthsPerPeriod, double annualRate, Currency amount);
