/*
 * Asks for a kind of income, an amount and a threshold and shows the tax that TTaxCalc computes
 * from them. Calculate checks both numbers before it calls the formula and writes edTax. Choosing
 * another kind or typing in the income field goes through ResetResult, which takes the old tax
 * away.
 */
#include "entry/calculators/TaxCalc.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "entry/calculators/CalcForm.h"
#include "model/TaxCalc.h"

TTaxCalcFm::TTaxCalcFm(QWidget *parent)
    : TDialogForm(parent)
{
    setWindowTitle(QStringLiteral("个人所得税计算器"));
    setObjectName(QStringLiteral("TaxCalcFm"));
    RzCbType = new QComboBox(this);
    RzCbType->setObjectName(QStringLiteral("RzCbType"));
    // Kinds are added in order from 0, so the list index is the kind number that Calculate passes
    // on. Sorting or inserting entries would tax the wrong kind.
    for (int kind = 0; kind <= TTaxCalc::MaxKind; ++kind)
        RzCbType->addItem(TTaxCalc::IncomeKindName(kind));
    const QString amountKeys = QStringLiteral(".");
    edIncome = NewNumberEdit(this, QStringLiteral("edIncome"), 14, amountKeys, [this](bool, bool enter) {
        // A key reported as enter does not clear the tax shown.
        if (!enter)
            ResetResult();
    });
    edPoint = NewNumberEdit(this, QStringLiteral("edPoint"), 14, amountKeys);
    edTax = new QLineEdit(this);
    edTax->setObjectName(QStringLiteral("edTax"));
    edTax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edTax->setReadOnly(true);
    edTax->setFixedHeight(21);
    btnCalc = NewButton(this, QStringLiteral("btnCalc"), QStringLiteral("计算"));
    btnClose = NewButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));

    auto *grid = NewFieldGrid();
    AddFieldRow(*grid, 0, QStringLiteral("收入类型"), RzCbType);
    AddFieldRow(*grid, 1, QStringLiteral("税前收入/纯利润"), edIncome, QStringLiteral("元"));
    AddFieldRow(*grid, 2, QStringLiteral("起征额"), edPoint, QStringLiteral("元"));
    AddFieldRow(*grid, 3, QStringLiteral("所得税"), edTax, QStringLiteral("元"));
    QHBoxLayout *buttons = ButtonRow({btnCalc, btnClose});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(14);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(460, 210);

    // Connected after the list is filled, so that adding the first item does not call ResetResult
    // before edTax exists.
    connect(RzCbType, &QComboBox::currentIndexChanged, this, [this] { ResetResult(); });
    connect(btnCalc, &QPushButton::clicked, this, &TTaxCalcFm::Calculate);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    RzCbType->setCurrentIndex(0);
    // Selecting index 0 above changes nothing and emits no signal, so the result's starting text
    // is set here.
    edTax->setText(CalculatedText());
    edPoint->setText(QStringLiteral("800"));
    edIncome->setText(QStringLiteral("0"));
}

void TTaxCalcFm::Execute(QWidget *owner)
{
    ExecuteOnce<TTaxCalcFm>(owner);
}

// The position is worked out at show time, when the owner's frame is known, and after the base
// handler so that this move comes last. Half the dialog's size is taken from the owner's centre:
// for 460 by 210 that is 230 and 105. Without an owner the position is left alone.
void TTaxCalcFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    if (const QWidget *owner = parentWidget()) {
        const QRect frame = owner->window()->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
}

void TTaxCalcFm::ResetResult()
{
    edTax->setText(CalculatedText());
}

// Zero is accepted for both numbers; a negative or unreadable one ends the calculation and leaves
// edTax as it was.
void TTaxCalcFm::Calculate()
{
    const QString incomeWarning = QStringLiteral("请在税前收入/纯利润输入一个正数。");
    double income = 0;
    // Text that is empty or no number is reported without naming a field, while a negative income
    // passes edIncome to the warning.
    if (edIncome->text().isEmpty() || !ReadFloat(edIncome, income)) {
        Warn(incomeWarning);
        return;
    }
    if (income < 0) {
        Warn(incomeWarning, edIncome);
        return;
    }
    const QString pointWarning = QStringLiteral("请在起征额输入一个正数。");
    double point = 0;
    if (edPoint->text().isEmpty()) {
        Warn(pointWarning);
        return;
    }
    if (!ReadFloat(edPoint, point) || point < 0) {
        Warn(pointWarning, edPoint);
        return;
    }
    // The values are read again through ReadFixed; income and point served the checks alone.
    const long double tax = TTaxCalc::CalcIncomeTax(RzCbType->currentIndex(), ReadFixed(edIncome).toDouble(),
                                                    ReadFixed(edPoint).toDouble());
    edTax->setText(ShortestText(Currency::fromDouble(double(tax))));
}
