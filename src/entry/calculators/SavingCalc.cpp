/*
 * Builds and runs the savings dialog that both calculators share, and supplies the lump-sum one.
 * The chosen option makes one of edOpen and edEnd the input and the other the read-only result. A
 * change of term, tax option, rate or amount puts CalculatedText() back into the result field, so
 * that an old figure does not stand beside new inputs. Calculate checks the fields, then calls the
 * subclass's EndOf or OpenOf and writes the answer into the result field.
 */
#include "entry/calculators/SavingCalc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/fqDatetimePicker.h"
#include "entry/calculators/CalcForm.h"
#include "model/DepositRate.h"
#include "model/SavingCalc.h"
#include "store/Clock.h"

namespace {

// The renminbi's trade-object id, whose stored rates preset the rate.
constexpr int RenminbiID = 1;

} // namespace

// Creates the widgets, lays them out, connects them and sets the first state last, because that
// state is partly set up by the connected handlers. EndOf and OpenOf are pure virtual here, so
// nothing in this constructor may lead to Calculate.
TSavingCalcBase::TSavingCalcBase(const TKind &kind, QWidget *parent)
    : TDialogForm(parent), m_kind(kind)
{
    setWindowTitle(kind.Caption);
    etDate = new TLBDatetimePicker(this);
    etDate->setObjectName(QStringLiteral("etDate"));
    etDate->setFixedHeight(21);
    Cterm = new QComboBox(this);
    Cterm->setObjectName(QStringLiteral("Cterm"));
    // The months travel as the item's data; TermChanged and Calculate read them from there, so
    // captions can change freely.
    for (const TSavingTerm &term : kind.Terms)
        Cterm->addItem(term.Caption, term.Months);
    const QString keys = QStringLiteral("-.");
    edRate = NewNumberEdit(this, QStringLiteral("edRate"), 14, keys, [this](bool, bool) { ResetResult(); });
    // In the amount fields a key reported as enter leaves the result standing; the rate field
    // above resets it in either case.
    const auto amountKey = [this](bool, bool enter) {
        if (!enter)
            ResetResult();
    };
    edOpen = NewNumberEdit(this, QStringLiteral("edOpen"), 14, keys, amountKey);
    edEnd = NewNumberEdit(this, QStringLiteral("edEnd"), 14, keys, amountKey);
    CBtax = new QCheckBox(QStringLiteral("到期本息总额为扣除利息税后值"), this);
    CBtax->setObjectName(QStringLiteral("CBtax"));
    RdoCalcOption = new QGroupBox(QStringLiteral(" 计算选项 "), this);
    RdoCalcOption->setObjectName(QStringLiteral("RdoCalcOption"));
    rbCalcEnd = new QRadioButton(QStringLiteral("计算到期本息总额"), RdoCalcOption);
    rbCalcEnd->setObjectName(QStringLiteral("rbCalcEnd"));
    rbCalcOpen = new QRadioButton(kind.SecondOption, RdoCalcOption);
    rbCalcOpen->setObjectName(QStringLiteral("rbCalcOpen"));
    auto *options = new QVBoxLayout(RdoCalcOption);
    options->addWidget(rbCalcEnd);
    options->addWidget(rbCalcOpen);
    btnCalc = NewButton(this, QStringLiteral("btnCalc"), QStringLiteral("计算"));
    btnClose = NewButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));

    auto *grid = NewFieldGrid();
    AddFieldRow(*grid, 0, QStringLiteral("初始存入日期"), etDate);
    AddFieldRow(*grid, 1, QStringLiteral("期限"), Cterm);
    AddFieldRow(*grid, 2, QStringLiteral("年利率(%)"), edRate);
    AddFieldRow(*grid, 3, kind.OpenCaption, edOpen);
    AddFieldRow(*grid, 4, QStringLiteral("到期本息总额"), edEnd);
    grid->addWidget(CBtax, 5, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {btnCalc, btnClose})
        buttons->addWidget(button);
    buttons->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(RdoCalcOption);
    right->addStretch();
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(16);
    layout->addLayout(grid, 1);
    layout->addLayout(right);
    setFixedSize(500, 240);

    connect(Cterm, &QComboBox::currentIndexChanged, this, [this] { TermChanged(); });
    connect(CBtax, &QCheckBox::clicked, this, [this] { ResetResult(); });
    // Switching options makes both buttons emit toggled. Acting just on the one turned on runs
    // OptionChanged once, when the other is already off and ResultField() gives the new field.
    for (QRadioButton *option : {rbCalcEnd, rbCalcOpen})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                OptionChanged();
        });
    connect(btnCalc, &QPushButton::clicked, this, &TSavingCalcBase::Calculate);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    CBtax->setChecked(true);
    // This fires toggled and so runs OptionChanged, which gives edOpen its 0.00 and makes edEnd
    // read-only.
    rbCalcEnd->setChecked(true);
    etDate->SetDate(Clock::today());
    Cterm->setCurrentIndex(0);
    // The combo box has been at index 0 since its first item was added, so the line above emits no
    // change; without this call the rate would start empty.
    TermChanged();
}

// Depends on rbCalcEnd alone: with it unchecked, edOpen counts as the result.
QLineEdit *TSavingCalcBase::ResultField() const
{
    return rbCalcEnd->isChecked() ? edEnd : edOpen;
}

void TSavingCalcBase::ResetResult()
{
    ResultField()->setText(CalculatedText());
}

// Overwrites a rate typed by the user with the stored one for the new term. A stored value of zero
// or less shows as 0.00.
void TSavingCalcBase::TermChanged()
{
    const int rate = GetDepositRate(RenminbiID, m_kind.DepoType, Cterm->currentData().toInt());
    edRate->setText(rate > 0 ? ShortestText(Currency::fromRaw(rate)) : QStringLiteral("0.00"));
    ResetResult();
}

// The new input starts from 0.00 rather than from the figure last calculated in it. It must also
// be made writable again, since it was the read-only result under the other option.
void TSavingCalcBase::OptionChanged()
{
    const bool forward = rbCalcEnd->isChecked();
    QLineEdit *input = forward ? edOpen : edEnd;
    input->setText(QStringLiteral("0.00"));
    input->setReadOnly(false);
    ResultField()->setText(CalculatedText());
    ResultField()->setReadOnly(true);
}

// Stops at the first bad field with a warning and leaves the result field as it was. The rate is a
// percentage with both ends allowed: 0 and 100 pass, 100.5 does not.
void TSavingCalcBase::Calculate()
{
    double rate = 0;
    if (!ReadFloat(edRate, rate) || rate < 0 || rate > 100) {
        Warn(QStringLiteral("请在年利率输入0-100的数。"), edRate);
        return;
    }
    double amount = 0;
    // A field that IsCalculated accepts holds no number to check. After a calculation the result
    // field does hold one, and it then goes through the same check as the input.
    if (!IsCalculated(edOpen) && (!ReadFloat(edOpen, amount) || amount < 0)) {
        Warn(m_kind.OpenWarning, edOpen);
        return;
    }
    if (!IsCalculated(edEnd) && (!ReadFloat(edEnd, amount) || amount < 0)) {
        Warn(QStringLiteral("请在到期本息总额输入一个正数。"), edEnd);
        return;
    }
    if (!etDate->CheckDate())
        return;
    const bool taxed = CBtax->isChecked();
    const int months = Cterm->currentData().toInt();
    const QDate start = etDate->date();
    const bool forward = rbCalcEnd->isChecked();
    // The input is read again because amount may by now hold the other field's number: going
    // forward after an earlier result, edEnd was parsed last.
    const double given = ReadFixed(forward ? edOpen : edEnd).toDouble();
    const double result = forward ? EndOf(taxed, rate, months, given, start) : OpenOf(taxed, rate, months, given, start);
    ResultField()->setText(ShortestText(Currency::fromDouble(result)));
}

// The one-month term stands last so that index 0, the preselected term, is three months.
TSavingCalcFm::TSavingCalcFm(QWidget *parent)
    : TSavingCalcBase({QStringLiteral("整存整取计算器"), QStringLiteral("初期存入金额"), QStringLiteral("计算初期存入金额"),
                       QStringLiteral("请在初期存入金额输入一个正数。"),
                       {{QStringLiteral("三个月"), 3},
                        {QStringLiteral("半年"), 6},
                        {QStringLiteral("一年"), 12},
                        {QStringLiteral("两年"), 24},
                        {QStringLiteral("三年"), 36},
                        {QStringLiteral("五年"), 60},
                        {QStringLiteral("一个月"), 1}},
                       40},
                      parent)
{
    setObjectName(QStringLiteral("SavingCalcFm"));
}

void TSavingCalcFm::Execute(QWidget *owner)
{
    ExecuteOnce<TSavingCalcFm>(owner);
}

double TSavingCalcFm::EndOf(bool taxed, double rate, int months, double amount, const QDate &start) const
{
    return TSavingCalc::CalcLumpSumEnd(taxed, rate, months, amount, start);
}

double TSavingCalcFm::OpenOf(bool taxed, double rate, int months, double target, const QDate &start) const
{
    return TSavingCalc::CalcLumpSumPrincipal(taxed, rate, months, target, start);
}
