#pragma once
// The two savings calculators: "整存整取计算器" (a lump sum) and "零存整取计算器" (monthly deposits,
// MonthSaving.h). Forward they give the maturity amount of the deposit, backward the deposit a wanted
// maturity amount needs, with or without the interest tax. The stored renminbi deposit rate of the
// chosen term presets the rate. They store nothing.

#include <QDate>
#include <QList>

#include "shell/DialogFormUnt.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TLBDatetimePicker;

// A term of the term list: its caption and months.
struct TSavingTerm {
    QString Caption;
    int Months = 0;
};

// What the two calculators share; each states its texts, terms, deposit kind and formulas.
class TSavingCalcBase : public TDialogForm
{
    Q_OBJECT
public:
    struct TKind {
        QString Caption;       // the window's caption
        QString OpenCaption;   // the deposit field's caption
        QString SecondOption;  // the caption of the backward option
        QString OpenWarning;   // the warning of a bad deposit
        QList<TSavingTerm> Terms;
        int DepoType = 0;      // the HbRate deposit kind whose rate presets edRate
    };

    TSavingCalcBase(const TKind &kind, QWidget *parent);

    // "计算": the checks, then the result into the result field.
    void Calculate();

    TLBDatetimePicker *etDate;
    QComboBox *Cterm;
    QLineEdit *edRate;
    QLineEdit *edOpen;
    QLineEdit *edEnd;
    QCheckBox *CBtax;
    QGroupBox *RdoCalcOption;
    QRadioButton *rbCalcEnd;  // "计算到期本息总额"
    QRadioButton *rbCalcOpen; // the backward option
    QPushButton *btnCalc;
    QPushButton *btnClose;

protected:
    // The maturity amount of a deposit, and the deposit of a maturity amount.
    virtual double EndOf(bool taxed, double rate, int months, double amount, const QDate &start) const = 0;
    virtual double OpenOf(bool taxed, double rate, int months, double target, const QDate &start) const = 0;

private:
    QLineEdit *ResultField() const;
    void ResetResult();
    void TermChanged();
    void OptionChanged();

    TKind m_kind;
};

class TSavingCalcFm : public TSavingCalcBase
{
    Q_OBJECT
public:
    explicit TSavingCalcFm(QWidget *parent = nullptr);
    static void Execute(QWidget *owner);

protected:
    double EndOf(bool taxed, double rate, int months, double amount, const QDate &start) const override;
    double OpenOf(bool taxed, double rate, int months, double target, const QDate &start) const override;
};
