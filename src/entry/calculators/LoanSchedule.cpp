/*
 * Turns a loan into a table of payments and shows it in a modal dialog. ScheduleLines takes the
 * unrounded parts from TLoanCalc and fits them to whole cents; FillSchedule puts the lines into
 * m_rows, the row set and the totals, and runs again when the repayment method changes.
 * SizeColumns and PrintSchedule read m_rows, so both follow the last fill. The grid only borrows
 * the row set, which the dialog owns and must detach before it is destroyed.
 */
#include "entry/calculators/LoanSchedule.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QEvent>
#include <QVBoxLayout>

#include "controls/ColorScheme.h"
#include "controls/GridColors.h"
#include "controls/LBBrowseGrid.h"
#include "controls/PrintGR.h"
#include "entry/EntryWidgets.h"
#include "entry/calculators/CalcForm.h"
#include "model/LoanCalc.h"
#include "store/RowSet.h"

namespace {

const QStringList ColumnTitles = {QStringLiteral("期次"), QStringLiteral("本金"), QStringLiteral("利息"),
                                  QStringLiteral("每期还款额"), QStringLiteral("余款")};

QString money(Currency amount)
{
    return QString::asprintf("%.2f", amount.toDouble());
}

} // namespace

std::vector<TLoanScheduleLine> ScheduleLines(int periods, int monthsPerPeriod, double annualRate, Currency amount,
                                             bool equalPrincipal)
{
    TLoanSchedule parts;
    if (equalPrincipal)
        TLoanCalc::EqualPrincipalSchedule(periods, monthsPerPeriod, parts, annualRate, amount.toDouble());
    else
        TLoanCalc::EqualPaymentSchedule(periods, monthsPerPeriod, parts, annualRate, amount.toDouble());
    std::vector<TLoanScheduleLine> lines;
    Currency balance = amount;
    for (size_t k = 0; k < parts.size(); ++k) {
        const Currency p = Currency::fromDouble(double(parts[k].Principal));
        const Currency q = Currency::fromDouble(double(parts[k].Interest));
        TLoanScheduleLine line;
        line.Period = int(k) + 1;
        line.PartPrincipal = p;
        line.PartInterest = q;
        // The last line repays whatever is left, so the balance ends at exactly 0 and the earlier
        // rounding is made up. With 1000 in three parts of 333.3333, two lines repay 333.33 each
        // and the last 333.34.
        if (k + 1 == parts.size()) {
            line.Principal = balance;
            line.Interest = CeilToCent(q);
        } else {
            // The payment is rounded up and the interest is what remains of it, so the two cells
            // add up to the payment. With p = 100.125 and q = 5.001 the principal is 100.12, the
            // payment 105.13 and the interest 5.01.
            line.Principal = RoundToCent(p);
            // Without interest the payment is the rounded principal itself; rounding 333.3333 up
            // to 333.34 would show a cent of interest where there is none.
            const Currency payment = q.isZero() ? line.Principal : CeilToCent(p + q);
            line.Interest = payment - line.Principal;
        }
        line.Payment = line.Principal + line.Interest;
        balance -= line.Principal;
        line.Balance = balance;
        lines.push_back(line);
    }
    TLoanCalc::ClearSchedule(parts);
    return lines;
}

TLoanScheduleFm::TLoanScheduleFm(int periods, int monthsPerPeriod, double annualRate, Currency amount,
                                 QWidget *parent)
    : TDialogForm(parent), m_periods(periods), m_monthsPerPeriod(monthsPerPeriod), m_annualRate(annualRate),
      m_amount(amount), m_rowSet(std::make_unique<TRowSet>())
{
    setWindowTitle(QStringLiteral("还款计划"));
    setObjectName(QStringLiteral("LoanScheduleFm"));
    RdoOption = new QGroupBox(QStringLiteral(" 还款方式 "), this);
    RdoOption->setObjectName(QStringLiteral("RdoOption"));
    rbEqualPayment = new QRadioButton(QStringLiteral("等额付款"), RdoOption);
    rbEqualPrincipal = new QRadioButton(QStringLiteral("等本付款"), RdoOption);
    auto *options = new QHBoxLayout(RdoOption);
    options->addWidget(rbEqualPayment);
    options->addWidget(rbEqualPrincipal);
    options->addStretch();

    StringGrid1 = new TLBBrowseGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    QFont gridFont(QStringLiteral("宋体"));
    gridFont.setPointSize(9);
    StringGrid1->setFont(gridFont);
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->horizontalHeader()->setSectionsMovable(false);
    std::vector<TGridColumn> columns;
    for (int c = 0; c < ColumnTitles.size(); ++c) {
        TGridColumn column;
        // FillSchedule gives the row set's columns the same names, C0 to C4; the two must stay
        // alike.
        column.FieldName = QStringLiteral("C%1").arg(c);
        column.Caption = ColumnTitles[c];
        column.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        column.Calculated = true;
        columns.push_back(column);
    }
    StringGrid1->SetColumns(columns);
    ApplyGridColors(StringGrid1, SchemeBrowseGridColors());
    StringGrid1->installEventFilter(this);

    auto *totals = new QFrame(this);
    totals->setObjectName(QStringLiteral("TotalPanel"));
    ColourPanel(*totals, scDialogPanel);
    RzLbPSum = new QLabel(totals);
    RzLbPSum->setObjectName(QStringLiteral("RzLbPSum"));
    RzLbISum = new QLabel(totals);
    RzLbISum->setObjectName(QStringLiteral("RzLbISum"));
    RzLbPaySum = new QLabel(totals);
    RzLbPaySum->setObjectName(QStringLiteral("RzLbPaySum"));
    auto *totalLine = new QHBoxLayout(totals);
    totalLine->setContentsMargins(8, 4, 10, 4);
    totalLine->setSpacing(10);
    totalLine->addWidget(new QLabel(QStringLiteral("总计："), totals));
    totalLine->addWidget(RzLbPSum);
    totalLine->addWidget(RzLbISum);
    totalLine->addStretch();
    totalLine->addWidget(RzLbPaySum);

    btnPrint = NewButton(this, QStringLiteral("btnPrint"), QStringLiteral("打印"));
    btnClose = NewButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    QHBoxLayout *buttons = ButtonRow({btnPrint, btnClose});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    layout->addWidget(RdoOption);
    layout->addWidget(StringGrid1, 1);
    layout->addWidget(totals);
    layout->addLayout(buttons);
    setFixedSize(560, 460);

    // One connection serves both buttons, since toggled also fires when this one goes off.
    // FillSchedule then asks rbEqualPrincipal which method holds.
    connect(rbEqualPayment, &QRadioButton::toggled, this, [this] { FillSchedule(); });
    connect(btnPrint, &QPushButton::clicked, this, &TLoanScheduleFm::PrintSchedule);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Makes the first fill, so it comes after the connection and after the grid and the labels
    // exist.
    rbEqualPayment->setChecked(true);
}

TLoanScheduleFm::~TLoanScheduleFm()
{
    // m_rowSet is destroyed before the base class deletes the child widgets, so the grid would
    // otherwise be left with a dangling pointer.
    StringGrid1->SetRowSet(nullptr);
}

void TLoanScheduleFm::FillSchedule()
{
    const std::vector<TLoanScheduleLine> lines =
        ScheduleLines(m_periods, m_monthsPerPeriod, m_annualRate, m_amount, rbEqualPrincipal->isChecked());
    m_rows.clear();
    // An opening row above the payments: the rate in the interest column and the full loan in the
    // balance column. m_rows thus has one row more than there are lines.
    m_rows.push_back({QString(), QString(), QString::asprintf("年利率%0.2f", m_annualRate * 100) + QLatin1Char('%'),
                      QString(), money(m_amount)});
    // The totals add up the parts as computed, not the rounded cells.
    Currency principal, interest;
    for (const TLoanScheduleLine &line : lines) {
        m_rows.push_back({QString::number(line.Period), money(line.Principal), money(line.Interest), money(line.Payment),
                          money(line.Balance)});
        principal += line.PartPrincipal;
        interest += line.PartInterest;
    }
    std::vector<TColumnInfo> columns;
    for (int c = 0; c < ColumnTitles.size(); ++c)
        columns.push_back({QStringLiteral("C%1").arg(c), {}, {}, {}});
    // The grid lets go of the row set while its columns and rows are rebuilt, and gets it back
    // once it is active.
    StringGrid1->SetRowSet(nullptr);
    m_rowSet->Reset(columns);
    for (const QStringList &row : m_rows)
        m_rowSet->AddRow(QVariantList(row.begin(), row.end()));
    m_rowSet->Activate();
    StringGrid1->SetRowSet(m_rowSet.get());
    RzLbPSum->setText(QStringLiteral("本金 ") + money(principal));
    RzLbISum->setText(QStringLiteral("利息 ") + money(interest));
    RzLbPaySum->setText(QStringLiteral("总付款项 ") + money(principal + interest));
    SizeColumns();
}

void TLoanScheduleFm::SizeColumns()
{
    const int width = StringGrid1->width() - 2 * StringGrid1->frameWidth();
    // For a width of 536, first is 67 and second is 117 - 3 = 114, so the first four columns get
    // 67, 114, 110 and 110.
    const int first = width / 8;
    const int second = (width - first) / 4 - 3;
    StringGrid1->setColumnWidth(0, first);
    StringGrid1->setColumnWidth(1, second);
    StringGrid1->setColumnWidth(2, second - 4);
    StringGrid1->setColumnWidth(3, second - 4);
    // The last column leaves room for the scroll bar when the rows do not all fit.
    const int rowsHeight = int(m_rows.size()) * StringGrid1->verticalHeader()->defaultSectionSize()
                           + StringGrid1->horizontalHeader()->height();
    const int spare = rowsHeight > StringGrid1->height() ? 18 : 2;
    // Takes the rest of the width less spare; the 8 gives back the two 4s taken off above. At a
    // width of 536 that is 135 - 18 = 117 with a scroll bar and 133 without.
    StringGrid1->setColumnWidth(4, std::max(width - first - 3 * second + 8 - spare, 40));
}

// The columns share the grid's width whenever it changes.
bool TLoanScheduleFm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StringGrid1 && event->type() == QEvent::Resize)
        SizeColumns();
    return TDialogForm::eventFilter(watched, event);
}

// Prints the rows as last filled, the opening row included, and takes the totals from the labels,
// so they match the screen.
void TLoanScheduleFm::PrintSchedule()
{
    std::vector<QStringList> rows(m_rows.begin(), m_rows.end());
    PrintStringGrid(windowTitle(), ColumnTitles,
                    {QStringLiteral("总计"), RzLbPSum->text(), RzLbISum->text(), RzLbPaySum->text()}, {10, 20, 20, 20, 30},
                    rows);
}

// Has its own guard because ExecuteOnce can pass only an owner to the constructor. A second call
// while the dialog is open returns 0 at once. The QPointer clears itself when the dialog is
// destroyed, also when an exception ends it.
int ShowLoanSchedule(int periods, int monthsPerPeriod, double annualRate, Currency amount)
{
    static QPointer<TLoanScheduleFm> open;
    if (open)
        return 0;
    TLoanScheduleFm dialog(periods, monthsPerPeriod, annualRate, amount);
    open = &dialog;
    return dialog.exec();
}
