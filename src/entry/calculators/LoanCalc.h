#pragma once
// "贷款计算器": solves one of the loan amount, the payment per period and the annual rate of an
// instalment loan from the other two, the term and the payment frequency. "还款表" opens the
// repayment schedule (LoanSchedule.h). It stores nothing.

#include "shell/DialogFormUnt.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TLoanCalcFm : public TDialogForm
{
    Q_OBJECT
public:
    // The longest term that counts, in months.
    static constexpr int MaxTerm = 600;

    explicit TLoanCalcFm(QWidget *parent = nullptr);

    static void Execute(QWidget *owner);

    // "计算" and "还款表".
    void Calculate();
    void ShowSchedule();

    // The number of periods of a term in months paid every monthsPerPeriod months.
    static int PeriodsOf(int termMonths, int monthsPerPeriod);
    // The months per period of the chosen frequency.
    int MonthsPerPeriod() const;

    QGroupBox *RdoCalcOption;
    QRadioButton *rbLoanSum; // "求贷款总额" (0)
    QRadioButton *rbPaySum;  // "求每期还款额" (1)
    QRadioButton *rbRate;    // "求年利率" (2)
    QLineEdit *edLoanSum;
    QLineEdit *edRate;
    QLineEdit *EdTerm;
    QComboBox *RzCbPayRate;
    QLineEdit *edPaySum;
    QPushButton *btnCalc;
    QPushButton *btnClose;
    QPushButton *btnSchedule;

private:
    int Option() const;
    QLineEdit *ChosenField() const;
    void OptionChanged();
    // The checks in order; the payment is checked only for "计算". The term that counts on success.
    bool CheckInput(bool withPayment, int &term);
};
