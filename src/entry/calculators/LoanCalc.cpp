/*
 * Works with three fields, loan, rate and payment, one of which is the unknown: it is read-only
 * and shows the CalculatedText marker until Calculate puts a number there. OptionChanged sets up
 * this state; it runs on a change of option or frequency and on typing, so an old result gives way
 * to the marker. Calculate and ShowSchedule both pass through CheckInput, turn the term into
 * periods with PeriodsOf and hand the rate on as a fraction, 8.00 as 0.08.
 */
#include "entry/calculators/LoanCalc.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "entry/calculators/CalcForm.h"
#include "entry/calculators/LoanSchedule.h"
#include "model/LoanCalc.h"
#include "store/Utils.h"

namespace {

const QString DefaultAmount = QStringLiteral("0.00");
const QString DefaultRate = QStringLiteral("8.00");

} // namespace

TLoanCalcFm::TLoanCalcFm(QWidget *parent)
    : TDialogForm(parent)
{
    setWindowTitle(QStringLiteral("贷款计算器"));
    setObjectName(QStringLiteral("LoanCalcFm"));
    RdoCalcOption = new QGroupBox(QStringLiteral(" 计算选项 "), this);
    RdoCalcOption->setObjectName(QStringLiteral("RdoCalcOption"));
    rbLoanSum = new QRadioButton(QStringLiteral("求贷款总额"), RdoCalcOption);
    rbPaySum = new QRadioButton(QStringLiteral("求每期还款额"), RdoCalcOption);
    rbRate = new QRadioButton(QStringLiteral("求年利率"), RdoCalcOption);
    auto *options = new QHBoxLayout(RdoCalcOption);
    for (QRadioButton *option : {rbLoanSum, rbPaySum, rbRate})
        options->addWidget(option);

    // Drops an old result on a character key in the loan, term or payment field, even a swallowed
    // one. Enter is left out.
    const auto reset = [this](bool, bool enter) {
        if (!enter)
            OptionChanged();
    };
    edLoanSum = NewNumberEdit(this, QStringLiteral("edLoanSum"), 14, QStringLiteral("-."), reset);
    // The rate resets only on keys it takes, so a swallowed letter here leaves the result
    // standing.
    edRate = NewNumberEdit(this, QStringLiteral("edRate"), 13, QStringLiteral("."), [this](bool accepted, bool) {
        if (accepted)
            OptionChanged();
    });
    EdTerm = NewNumberEdit(this, QStringLiteral("EdTerm"), 10, QString(), reset);
    RzCbPayRate = new QComboBox(this);
    RzCbPayRate->setObjectName(QStringLiteral("RzCbPayRate"));
    RzCbPayRate->addItem(QStringLiteral("每月"), 1);
    RzCbPayRate->addItem(QStringLiteral("每季度"), 3);
    RzCbPayRate->addItem(QStringLiteral("每半年"), 6);
    RzCbPayRate->addItem(QStringLiteral("每年"), 12);
    edPaySum = NewNumberEdit(this, QStringLiteral("edPaySum"), 13, QStringLiteral("-."), reset);
    btnCalc = NewButton(this, QStringLiteral("btnCalc"), QStringLiteral("计算"));
    btnClose = NewButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    btnSchedule = NewButton(this, QStringLiteral("btnSchedule"), QStringLiteral("还款表"));

    auto *grid = NewFieldGrid();
    AddFieldRow(*grid, 0, QStringLiteral("贷款总额"), edLoanSum);
    AddFieldRow(*grid, 1, QStringLiteral("年利率"), edRate, QStringLiteral("%"));
    AddFieldRow(*grid, 2, QStringLiteral("贷款期限"), EdTerm, QStringLiteral("月"));
    AddFieldRow(*grid, 3, QStringLiteral("偿还频率"), RzCbPayRate);
    AddFieldRow(*grid, 4, QStringLiteral("每期还款额"), edPaySum);
    QHBoxLayout *buttons = ButtonRow({btnCalc, btnSchedule, btnClose});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(RdoCalcOption);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(420, 300);

    // toggled also fires for the button that goes off; the test makes one reset of each switch.
    for (QRadioButton *option : {rbLoanSum, rbPaySum, rbRate})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                OptionChanged();
        });
    // activated comes only from a choice by the user, so setCurrentIndex below causes no reset.
    connect(RzCbPayRate, &QComboBox::activated, this, [this] { OptionChanged(); });
    connect(btnCalc, &QPushButton::clicked, this, &TLoanCalcFm::Calculate);
    connect(btnSchedule, &QPushButton::clicked, this, &TLoanCalcFm::ShowSchedule);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    RzCbPayRate->setCurrentIndex(0);
    EdTerm->setText(QStringLiteral("120"));
    // Fires OptionChanged through the connection above, which marks the payment as the unknown.
    // The other two fields get their defaults afterwards, as OptionChanged writes a default only
    // where the marker stood.
    rbPaySum->setChecked(true);
    edLoanSum->setText(DefaultAmount);
    edRate->setText(DefaultRate);
}

void TLoanCalcFm::Execute(QWidget *owner)
{
    ExecuteOnce<TLoanCalcFm>(owner);
}

// Rounds up, so a started period counts: 13 months paid every 3 give 4 + 1 = 5 periods, and 120
// paid every 12 give 10.
int TLoanCalcFm::PeriodsOf(int termMonths, int monthsPerPeriod)
{
    return termMonths / monthsPerPeriod + (termMonths % monthsPerPeriod != 0 ? 1 : 0);
}

int TLoanCalcFm::MonthsPerPeriod() const
{
    return RzCbPayRate->currentData().toInt();
}

int TLoanCalcFm::Option() const
{
    return rbLoanSum->isChecked() ? 0 : rbRate->isChecked() ? 2 : 1;
}

// The order of the array must match the numbers from Option: 0 loan, 1 payment, 2 rate.
QLineEdit *TLoanCalcFm::ChosenField() const
{
    QLineEdit *const fields[] = {edLoanSum, edPaySum, edRate};
    return fields[Option()];
}

// Only the marker is replaced by a default; a number stays. After a payment was computed, a switch
// to 求年利率 therefore keeps it as an input.
void TLoanCalcFm::OptionChanged()
{
    QLineEdit *chosen = ChosenField();
    for (QLineEdit *field : {edLoanSum, edPaySum, edRate}) {
        if (field == chosen)
            field->setText(CalculatedText());
        else if (IsCalculated(field))
            field->setText(field == edRate ? DefaultRate : DefaultAmount);
        field->setReadOnly(field == chosen);
    }
}

// A field that shows the marker is skipped, as it is the unknown. ReadFloat comes first in each
// test because value counts only when the reading succeeded. Zero passes for the rate and both
// amounts.
bool TLoanCalcFm::CheckInput(bool withPayment, int &term)
{
    double value = 0;
    if (!IsCalculated(edRate) && (!ReadFloat(edRate, value) || value < 0 || value > 100))
        return Warn(QStringLiteral("请在年利率输入0-100的数。"), edRate);
    // A term of no months has no periods to pay in.
    if (!IsInteger(EdTerm->text()) || EdTerm->text().toInt() < 1)
        return Warn(QStringLiteral("请在贷款期限输入一个正整数。"), EdTerm);
    term = std::min(EdTerm->text().toInt(), MaxTerm);
    // A longer term is computed as the longest: the field shows the term that was computed.
    if (EdTerm->text().toInt() > MaxTerm)
        EdTerm->setText(QString::number(MaxTerm));
    if (!IsCalculated(edLoanSum) && (!ReadFloat(edLoanSum, value) || value < 0))
        return Warn(QStringLiteral("请在贷款总额输入一个正数。"), edLoanSum);
    if (withPayment && !IsCalculated(edPaySum) && (!ReadFloat(edPaySum, value) || value < 0))
        return Warn(QStringLiteral("请在每期还款额输入一个正数。"), edPaySum);
    return true;
}

void TLoanCalcFm::Calculate()
{
    int term = 0;
    if (!CheckInput(true, term))
        return;
    const int m = MonthsPerPeriod();
    const int n = PeriodsOf(term, m);
    switch (Option()) {
    case 1: {
        TLoanScheduleRow first;
        // The two parts of the first payment are added and rounded up to the cent: 1213.2759
        // becomes 1213.28, and 500.00 stays.
        TLoanCalc::CalcFirstPayment(n, m, first, ReadFixed(edRate).toDouble() / 100, ReadFixed(edLoanSum).toDouble());
        const Currency payment = CeilToCent(Currency::fromDouble(double(first.Principal + first.Interest)));
        edPaySum->setText(QString::asprintf("%0.2f", payment.toDouble()));
        break;
    }
    case 0: {
        long double amount = 0;
        TLoanCalc::CalcLoanAmount(n, m, amount, ReadFixed(edRate).toDouble() / 100, ReadFixed(edPaySum).toDouble());
        edLoanSum->setText(QString::asprintf("%0.2f", double(amount)));
        break;
    }
    default: {
        const std::optional<long double> rate =
            TLoanCalc::CalcRate(n, ReadFixed(edPaySum).toDouble(), ReadFixed(edLoanSum).toDouble());
        // Without a solution the rate field keeps its text and the focus goes to the payment.
        if (!rate) {
            Warn(QStringLiteral("按输入的贷款总额、期限和每期还款额求不出年利率。"), edPaySum);
            return;
        }
        // The solved rate is per period and is scaled to a yearly percentage: 0.02 a quarter, with
        // m = 3, gives 0.02 * 100 * 12 / 3 = 8.0000.
        edRate->setText(QString::asprintf("%0.4f", double(*rate * 100 * 12 / m)));
        break;
    }
    }
}

void TLoanCalcFm::ShowSchedule()
{
    int term = 0;
    // CheckInput lets the marker through, but a schedule needs both numbers, so a marker in either
    // ends the call silently. The payment goes unchecked because it is not passed on.
    if (!CheckInput(false, term) || IsCalculated(edRate) || IsCalculated(edLoanSum))
        return;
    const int m = MonthsPerPeriod();
    // A schedule that cannot be shown leaves the calculator as it was, without a message.
    try {
        ShowLoanSchedule(PeriodsOf(term, m), m, ReadFixed(edRate).toDouble() / 100, ReadFixed(edLoanSum));
    } catch (...) {
    }
}
