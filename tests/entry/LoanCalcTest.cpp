// The loan calculator and its repayment schedule as a user works them: the quantity to solve chosen,
// amounts, rate and term typed, "计算" or "还款表" clicked. The expected values are worked out by hand
// from the annuity formula (instalment = A·i·(1+i)^n / ((1+i)^n − 1)) and the rounding rules.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPrinter>
#include <QPushButton>
#include <cmath>

#include "CalcTestSupport.h"
#include "controls/LBBrowseGrid.h"
#include "controls/PrintGR.h"
#include "controls/RowSetModel.h"
#include "entry/calculators/LoanCalc.h"
#include "entry/calculators/LoanSchedule.h"

namespace {

class LoanCalcTest : public CalcBook
{
protected:
    void SetUp() override
    {
        CalcBook::SetUp();
        show(dialog);
    }
    struct Input {
        const char *amount;
        const char *rate;
        const char *term;
        int frequency; // index: 每月, 每季度, 每半年, 每年
        const char *payment;
    };
    // Chooses what to solve, types the other fields and clicks "计算"; the solved field's text.
    QString solve(QRadioButton *option, const Input &in)
    {
        click(option);
        pick(dialog.RzCbPayRate, in.frequency);
        if (option != dialog.rbLoanSum)
            type(dialog.edLoanSum, QString::fromLatin1(in.amount));
        if (option != dialog.rbRate)
            type(dialog.edRate, QString::fromLatin1(in.rate));
        type(dialog.EdTerm, QString::fromLatin1(in.term));
        if (option != dialog.rbPaySum)
            type(dialog.edPaySum, QString::fromLatin1(in.payment));
        click(dialog.btnCalc);
        QLineEdit *solved = option == dialog.rbLoanSum ? dialog.edLoanSum
                            : option == dialog.rbRate  ? dialog.edRate
                                                       : dialog.edPaySum;
        return solved->text();
    }
    // Opens the schedule with "还款表" and hands the open window to the step.
    void withSchedule(std::function<void(TLoanScheduleFm &)> step)
    {
        bool opened = false;
        whenModal<TLoanScheduleFm>([&opened, step](TLoanScheduleFm &schedule) {
            opened = true;
            step(schedule);
            click(schedule.btnClose);
        });
        click(dialog.btnSchedule);
        EXPECT_TRUE(opened) << "the schedule opened";
    }
    static QString cell(TLoanScheduleFm &schedule, int row, int column)
    {
        TRowSetModel *model = schedule.StringGrid1->GridModel();
        return model->data(model->index(row, column)).toString();
    }

    TLoanCalcFm dialog;
};

TEST_F(LoanCalcTest, OpensToSolveThePayment)
{
    EXPECT_TRUE(dialog.rbPaySum->isChecked());
    EXPECT_EQ(dialog.edPaySum->text(), QStringLiteral("计算得出"));
    EXPECT_TRUE(dialog.edPaySum->isReadOnly());
    EXPECT_EQ(dialog.edLoanSum->text(), QStringLiteral("0.00"));
    EXPECT_EQ(dialog.edRate->text(), QStringLiteral("8.00"));
    EXPECT_EQ(dialog.EdTerm->text(), QStringLiteral("120"));
    EXPECT_EQ(dialog.RzCbPayRate->currentText(), QStringLiteral("每月"));
    click(dialog.rbRate);
    EXPECT_EQ(dialog.edRate->text(), QStringLiteral("计算得出"));
    EXPECT_TRUE(dialog.edRate->isReadOnly());
    EXPECT_FALSE(dialog.edPaySum->isReadOnly());
    EXPECT_EQ(dialog.edPaySum->text(), QStringLiteral("0.00")) << "the field left holds an amount again";
}

TEST_F(LoanCalcTest, EachQuantityIsSolvedFromTheOtherTwo)
{
    // 100000 at 0.5 % a month for 120 months: 1110.2050..., rounded up to the cent.
    EXPECT_EQ(solve(dialog.rbPaySum, {"100000", "6", "120", 0, ""}), QStringLiteral("1110.21"));
    // 1000 a month: 1000 × (1.005^120 − 1) / (0.005 × 1.005^120) = 90073.4533.
    EXPECT_EQ(solve(dialog.rbLoanSum, {"", "6", "120", 0, "1000"}), QStringLiteral("90073.45"));
    // The rounded-up payment repays a little more than 6 %.
    EXPECT_EQ(solve(dialog.rbRate, {"100000", "", "120", 0, "1110.21"}), QStringLiteral("6.0001"));
    // Yearly: 100000 × 0.1 × 1.1^10 / (1.1^10 − 1) = 16274.5395; a periodic rate above 1/12.
    EXPECT_EQ(solve(dialog.rbPaySum, {"100000", "10", "120", 3, ""}), QStringLiteral("16274.54"));
    EXPECT_EQ(solve(dialog.rbRate, {"100000", "", "120", 3, "16274.54"}), QStringLiteral("10.0000"));
    // Quarterly, 121 months are 41 quarters: without interest 41000 / 41.
    EXPECT_EQ(solve(dialog.rbPaySum, {"41000", "0", "121", 1, ""}), QStringLiteral("1000.00"));
    // Terms above 600 months count as 600: 600 × 10 without interest.
    EXPECT_EQ(solve(dialog.rbLoanSum, {"", "0", "700", 0, "10"}), QStringLiteral("6000.00"));
    EXPECT_EQ(dialog.EdTerm->text(), QStringLiteral("600")) << "the field shows the term computed";
    EXPECT_TRUE(takeBoxes().isEmpty());
}

// Ctrl+A selects a field's whole text, which the next keys replace; the solved field stays as it was.
TEST_F(LoanCalcTest, CtrlASelectsAFieldsText)
{
    type(dialog.edLoanSum, QStringLiteral("50000"));
    dialog.edLoanSum->setFocus();
    QTest::keyClick(dialog.edLoanSum, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(dialog.edLoanSum->selectedText(), QStringLiteral("50000"));
    EXPECT_EQ(dialog.edPaySum->text(), QStringLiteral("计算得出"));
    QTest::keyClicks(dialog.edLoanSum, QStringLiteral("80000"));
    EXPECT_EQ(dialog.edLoanSum->text(), QStringLiteral("80000"));
}

TEST_F(LoanCalcTest, PeriodsCountAStartedPeriodWhole)
{
    EXPECT_EQ(TLoanCalcFm::PeriodsOf(121, 3), 41);
    EXPECT_EQ(TLoanCalcFm::PeriodsOf(600, 1), 600);
    EXPECT_EQ(TLoanCalcFm::PeriodsOf(7, 12), 1);
    EXPECT_EQ(TLoanCalcFm::PeriodsOf(12, 6), 2);
}

TEST_F(LoanCalcTest, BadEntriesAreRefusedInOrder)
{
    const struct {
        const char *amount, *rate, *term;
        const char16_t *warning;
    } rows[] = {
        {"1000", "100.01", "12", u"请在年利率输入0-100的数。"},
        {"1000", "", "12", u"请在年利率输入0-100的数。"},
        {"1000", "5", "", u"请在贷款期限输入一个正整数。"},
        // No months, no periods: refused (it would divide by zero).
        {"1000", "5", "0", u"请在贷款期限输入一个正整数。"},
        {"-1", "5", "12", u"请在贷款总额输入一个正数。"},
        {"1-2", "5", "12", u"请在贷款总额输入一个正数。"},
    };
    for (const auto &row : rows) {
        type(dialog.edLoanSum, QString::fromLatin1(row.amount));
        type(dialog.edRate, QString::fromLatin1(row.rate));
        type(dialog.EdTerm, QString::fromLatin1(row.term));
        click(dialog.btnCalc);
        EXPECT_EQ(takeBoxes(), QStringList{QString::fromUtf16(row.warning)}) << row.amount << row.rate << row.term;
        EXPECT_EQ(dialog.edPaySum->text(), QStringLiteral("计算得出"));
    }
    click(dialog.rbLoanSum);
    type(dialog.edRate, QStringLiteral("5"));
    type(dialog.EdTerm, QStringLiteral("12"));
    type(dialog.edPaySum, QStringLiteral("-3"));
    click(dialog.btnCalc);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("请在每期还款额输入一个正数。")});
    EXPECT_EQ(dialog.edLoanSum->text(), QStringLiteral("计算得出"));

    // Payments that repay nothing have no rate.
    EXPECT_EQ(solve(dialog.rbRate, {"1000", "", "12", 0, "0"}), QStringLiteral("计算得出"));
    EXPECT_EQ(takeBoxes().size(), 1);
    // Only digits reach the term.
    type(dialog.EdTerm, QStringLiteral("1.5a2"));
    EXPECT_EQ(dialog.EdTerm->text(), QStringLiteral("152"));
}

TEST_F(LoanCalcTest, TheScheduleRepaysTheLoanToTheCent)
{
    // 100000 at 6 % over 24 months: instalment 4432.0601, first interest 500.
    type(dialog.edLoanSum, QStringLiteral("100000"));
    type(dialog.edRate, QStringLiteral("6"));
    type(dialog.EdTerm, QStringLiteral("24"));
    withSchedule([](TLoanScheduleFm &schedule) {
        EXPECT_TRUE(schedule.rbEqualPayment->isChecked());
        ASSERT_EQ(schedule.StringGrid1->GridModel()->rowCount(), 25);
        EXPECT_EQ(cell(schedule, 0, 2), QStringLiteral("年利率6.00%"));
        EXPECT_EQ(cell(schedule, 0, 4), QStringLiteral("100000.00"));
        const QStringList first = {cell(schedule, 1, 0), cell(schedule, 1, 1), cell(schedule, 1, 2),
                                   cell(schedule, 1, 3), cell(schedule, 1, 4)};
        EXPECT_EQ(first, (QStringList{"1", "3932.06", "500.01", "4432.07", "96067.94"}));
        EXPECT_EQ(cell(schedule, 24, 4), QStringLiteral("0.00")) << "the last row repays the balance";
        double principal = 0;
        for (int row = 1; row <= 24; ++row) {
            principal += cell(schedule, row, 1).toDouble();
            EXPECT_NEAR(cell(schedule, row, 3).toDouble(),
                        cell(schedule, row, 1).toDouble() + cell(schedule, row, 2).toDouble(), 0.001)
                << row;
        }
        EXPECT_NEAR(principal, 100000, 0.001);
        // The totals add the exact parts, not the rounded cells: the interest is 24 instalments less
        // the loan, 24 × 4432.061025 − 100000 = 6369.46 (the cells' interest, rounded up, is more).
        const double instalment = 100000 * 0.005 / (1 - std::pow(1.005, -24));
        const double interest = 24 * instalment - 100000;
        EXPECT_EQ(schedule.RzLbPSum->text(), QStringLiteral("本金 100000.00"));
        EXPECT_EQ(schedule.RzLbISum->text(), QStringLiteral("利息 ") + QString::asprintf("%.2f", interest));
        EXPECT_EQ(schedule.RzLbPaySum->text(),
                  QStringLiteral("总付款项 ") + QString::asprintf("%.2f", 100000 + interest));
    });
}

TEST_F(LoanCalcTest, EqualPrincipalRepaysTheSamePartEachPeriod)
{
    // 12000 at 12 % over 12 months: 1000 a month, interest 1 % of the balance, 120 down to 10.
    type(dialog.edLoanSum, QStringLiteral("12000"));
    type(dialog.edRate, QStringLiteral("12"));
    type(dialog.EdTerm, QStringLiteral("12"));
    withSchedule([](TLoanScheduleFm &schedule) {
        click(schedule.rbEqualPrincipal);
        ASSERT_EQ(schedule.StringGrid1->GridModel()->rowCount(), 13);
        for (int row = 1; row <= 12; ++row) {
            EXPECT_EQ(cell(schedule, row, 1), QStringLiteral("1000.00")) << row;
            EXPECT_EQ(cell(schedule, row, 2), QString::asprintf("%.2f", 10.0 * (13 - row))) << row;
            EXPECT_EQ(cell(schedule, row, 4), QString::asprintf("%.2f", 1000.0 * (12 - row))) << row;
        }
        EXPECT_EQ(schedule.RzLbISum->text(), QStringLiteral("利息 780.00"));
        EXPECT_EQ(schedule.RzLbPaySum->text(), QStringLiteral("总付款项 12780.00"));
        click(schedule.rbEqualPayment);
        EXPECT_EQ(cell(schedule, 1, 2), QStringLiteral("120.00")) << "the first interest is the same";
        EXPECT_NE(cell(schedule, 1, 1), QStringLiteral("1000.00"));
    });

    // Without interest both ways repay amount / n.
    type(dialog.edRate, QStringLiteral("0"));
    withSchedule([](TLoanScheduleFm &schedule) {
        for (int row = 1; row <= 12; ++row) {
            EXPECT_EQ(cell(schedule, row, 1), QStringLiteral("1000.00")) << row;
            EXPECT_EQ(cell(schedule, row, 2), QStringLiteral("0.00")) << row;
        }
    });
}

TEST_F(LoanCalcTest, TheScheduleOpensOnlyWithARateAndAnAmount)
{
    click(dialog.rbLoanSum);
    bool opened = false;
    whenModal<TLoanScheduleFm>([&opened](TLoanScheduleFm &schedule) {
        opened = true;
        schedule.reject();
    });
    click(dialog.btnSchedule);
    // The schedule opens in the click's own handling, where the watch meets it.
    QApplication::processEvents();
    EXPECT_FALSE(opened) << "the amount is still to be solved";
    EXPECT_TRUE(takeBoxes().isEmpty());
    // The timer left waiting ends with the next schedule.
    click(dialog.rbPaySum);
    type(dialog.edLoanSum, QStringLiteral("1000"));
    click(dialog.btnSchedule);
    EXPECT_TRUE(opened);
}

TEST_F(LoanCalcTest, ThePrintedScheduleHoldsItsRowsAndTotals)
{
    const QString pdf = fixture.root.file(QStringLiteral("schedule.pdf"));
    SetPrintSetup([pdf](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    type(dialog.edLoanSum, QStringLiteral("12000"));
    type(dialog.edRate, QStringLiteral("12"));
    type(dialog.EdTerm, QStringLiteral("12"));
    withSchedule([](TLoanScheduleFm &schedule) {
        click(schedule.rbEqualPrincipal);
        click(schedule.btnPrint);
    });
    SetPrintSetup({});
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(10000));
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{2E80}-\\x{2FDF}]")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("年利率12.00%")));
    EXPECT_TRUE(text.contains(QStringLiteral("11000.00"))) << "the first balance";
    EXPECT_TRUE(text.contains(QStringLiteral("12780.00"))) << "the total";
}

} // namespace
