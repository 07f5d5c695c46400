// The income-tax and savings calculators as a user works them: kinds, terms and dates chosen with the
// keyboard, amounts typed, "计算" clicked, and the result read off the screen. The expected values
// are worked out by hand from the tax brackets and the interest rules.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "CalcTestSupport.h"
#include "controls/fqDatetimePicker.h"
#include "entry/calculators/MonthSaving.h"
#include "entry/calculators/SavingCalc.h"
#include "entry/calculators/TaxCalc.h"

namespace {

// Works the income-tax, lump-sum and monthly savings calculators through their widgets and
// compares the text of the result field with worked figures. The helpers taxOf and run fill in the
// inputs, click the button and return the result text, so one dialog can serve a whole table of
// cases. Any input change puts the prompt "计算得出" back in the tax field, which is why the click
// comes last. Warnings are collected through takeBoxes, whose result shows whether an entry was
// refused.
class TaxCalcTest : public CalcBook
{
protected:
    void SetUp() override
    {
        CalcBook::SetUp();
        show(dialog);
    }
    // Chooses the kind, types the income (and the threshold, unless empty) and clicks "计算".
    QString taxOf(int kind, const QString &income, const QString &threshold)
    {
        pick(dialog.RzCbType, kind);
        type(dialog.edIncome, income);
        // An empty threshold leaves the field as it stands, either its initial 800 or what an
        // earlier call typed.
        if (!threshold.isEmpty())
            type(dialog.edPoint, threshold);
        click(dialog.btnCalc);
        return dialog.edTax->text();
    }
    TTaxCalcFm dialog;
};

TEST_F(TaxCalcTest, TheTaxOfEachKindIsWorkedOutFromItsBrackets)
{
    EXPECT_EQ(dialog.edTax->text(), QStringLiteral("计算得出"));
    EXPECT_EQ(dialog.edPoint->text(), QStringLiteral("800"));
    EXPECT_EQ(dialog.edIncome->text(), QStringLiteral("0"));
    // Kinds are list indexes, here 0 to 10. The table below has no row for kinds 3 and 9.
    EXPECT_EQ(dialog.RzCbType->count(), 11);

    struct Row {
        int kind;
        const char *income;
        const char *threshold;
        const char *tax;
    };
    // The rows sit on both sides of the points where the rule changes. For kind 0, 1300 leaves 500
    // at 5 %, which is 25, and one cent more gives 50.001 − 25 = 25.001, so the tax is not rounded
    // to cents. Kind 4 deducts the threshold from 3000 but a fifth from 10000, leaving 8000; at
    // 4000, used for kind 6, both ways give 3200. Kind 1 deducts 4000 although 800 is typed as the
    // threshold.
    const Row rows[] = {
        {0, "0", "800", "0"},             // nothing earned
        {0, "500", "800", "0"},           // below the threshold
        {0, "1300", "800", "25"},         // 500 × 5 %, the bound inclusive
        {0, "1300.01", "800", "25.001"},  // 500.01 × 10 % − 25
        {0, "5000", "800", "505"},        // 4200 × 15 % − 125
        {0, "100800", "800", "29625"},    // 100000 × 40 % − 10375
        {1, "10000", "800", "825"},       // (10000 − 4000) × 20 % − 375
        {2, "30000", "800", "4750"},      // 30000 × 20 % − 1250
        {4, "3000", "800", "440"},        // (3000 − 800) × 20 %
        {4, "10000", "800", "1600"},      // 8000 × 20 %
        {4, "30000", "800", "5200"},      // 24000 × 30 % − 2000
        {5, "3000", "800", "308"},        // 2200 × 20 % × 70 %
        {5, "10000", "800", "1120"},      // 8000 × 20 % × 70 %
        {6, "4000", "800", "640"},        // 3200 × 20 %
        {8, "5000", "800", "800"},        // 4000 × 20 %
        {7, "1000", "800", "200"},        // 20 %
        {10, "250.5", "800", "50.1"},     // 20 %
    };
    for (const Row &row : rows)
        EXPECT_EQ(taxOf(row.kind, QString::fromLatin1(row.income), QString::fromLatin1(row.threshold)),
                  QString::fromLatin1(row.tax))
            << row.kind << " " << row.income;
    // No row may raise a warning, so an income of 0 counts as a valid entry.
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(TaxCalcTest, TypingAndChangingTheKindAskForANewCalculation)
{
    EXPECT_EQ(taxOf(0, QStringLiteral("5000"), QStringLiteral("800")), QStringLiteral("505"));
    pick(dialog.RzCbType, 4);
    EXPECT_EQ(dialog.edTax->text(), QStringLiteral("计算得出")) << "a new kind";
    // The income and threshold survive the change of kind, so a click alone is enough for the new
    // result.
    click(dialog.btnCalc);
    EXPECT_EQ(dialog.edTax->text(), QStringLiteral("800")) << "5000 × 80 % × 20 %";
    QTest::keyClick(dialog.edIncome, Qt::Key_0);
    EXPECT_EQ(dialog.edTax->text(), QStringLiteral("计算得出")) << "a key in the income";

    // Only digits and "." reach the fields.
    type(dialog.edIncome, QStringLiteral("12a-3.5x"));
    // The letters and the minus sign are dropped as they are typed, and the remaining keys join up
    // to 123.5.
    EXPECT_EQ(dialog.edIncome->text(), QStringLiteral("123.5"));
}

TEST_F(TaxCalcTest, BadEntriesAreRefusedAndLeaveTheTax)
{
    EXPECT_EQ(taxOf(0, QStringLiteral("5000"), QStringLiteral("800")), QStringLiteral("505"));
    // Empties the record of boxes, so that each row below is compared with its own warning alone.
    takeBoxes();
    struct Row {
        const char *income;
        const char *threshold;
        const char16_t *warning;
    };
    // "1.2.3" and "8..0" consist of permitted keys but are not numbers, so they get past the
    // typing filter and must be caught at the click. Each row has a single bad field, which
    // decides the warning expected.
    const Row rows[] = {
        {"", "800", u"请在税前收入/纯利润输入一个正数。"},
        {"1.2.3", "800", u"请在税前收入/纯利润输入一个正数。"},
        {"5000", "", u"请在起征额输入一个正数。"},
        {"5000", "8..0", u"请在起征额输入一个正数。"},
    };
    for (const Row &row : rows) {
        type(dialog.edIncome, QString::fromLatin1(row.income));
        type(dialog.edPoint, QString::fromLatin1(row.threshold));
        dialog.edTax->setFocus();
        click(dialog.btnCalc);
        EXPECT_EQ(takeBoxes(), QStringList{QString::fromUtf16(row.warning)}) << row.income << "/" << row.threshold;
    }
    EXPECT_EQ(dialog.edTax->text(), QStringLiteral("计算得出")) << "typing reset it; nothing was computed";
}

class SavingCalcTest : public CalcBook
{
protected:
    // With forward set, amount is the opening sum and result the final one; otherwise the two
    // change places. The term index depends on the dialog: a year is 2 in the lump-sum list and 0
    // in the monthly one.
    struct Case {
        QDate start;
        int term; // index in the term list
        const char *rate;
        bool taxed;
        bool forward;
        const char *amount;
        const char *result;
    };
    // Types one case into a calculator and answers the result field's text.
    static QString run(TSavingCalcBase &dialog, const Case &c)
    {
        // The order matters. Choosing a term overwrites the rate with the stored one, so the rate
        // is typed afterwards; choosing the direction swaps which field is read-only, so the
        // amount follows it.
        pick(dialog.Cterm, c.term);
        typeDate(dialog.etDate, c.start);
        click(c.forward ? dialog.rbCalcEnd : dialog.rbCalcOpen);
        type(dialog.edRate, QString::fromLatin1(c.rate));
        // A click toggles the box, and the dialog keeps its state from the case before, so it is
        // clicked only when it differs.
        if (dialog.CBtax->isChecked() != c.taxed)
            click(dialog.CBtax);
        QLineEdit *input = c.forward ? dialog.edOpen : dialog.edEnd;
        type(input, QString::fromLatin1(c.amount));
        click(dialog.btnCalc);
        return (c.forward ? dialog.edEnd : dialog.edOpen)->text();
    }
};

TEST_F(SavingCalcTest, ALumpSumGrowsByItsInterestLessTheTaxOfTheDaysFrom1999November)
{
    TSavingCalcFm dialog;
    show(dialog);
    EXPECT_EQ(dialog.etDate->date(), WizardToday);
    EXPECT_TRUE(dialog.CBtax->isChecked());
    EXPECT_EQ(dialog.edOpen->text(), QStringLiteral("0.00"));
    EXPECT_EQ(dialog.edEnd->text(), QStringLiteral("计算得出"));
    EXPECT_TRUE(dialog.edEnd->isReadOnly());
    EXPECT_EQ(dialog.edRate->text(), QStringLiteral("1.8")) << "the stored rate of three months";

    // In the second case the full interest is 225. Half of the year is taxed, 112.5 of it, and 20
    // % of that is 22.5, which leaves 10202.5. The backward case divides 10180 by 1.018.
    const Case cases[] = {
        // 10000 + 10000 × 2.25 % × 0.8: all of the interest is taxed.
        {QDate(2000, 1, 1), 2, "2.25", true, true, "10000", "10180"},
        // Maturity 2000-05-01: 180 taxed days of 360; 10000 × (2.25 % − 180 × 2.25 % / 360 × 0.2).
        {QDate(1999, 5, 1), 2, "2.25", true, true, "10000", "10202.5"},
        // Matured 1999-01-01, before the tax.
        {QDate(1998, 1, 1), 2, "2.25", true, true, "10000", "10225"},
        {QDate(2000, 1, 1), 2, "2.25", false, true, "10000", "10225"},
        // Six months at 2.25 % untaxed: 10000 × 1.125 %.
        {QDate(2005, 3, 1), 1, "2.25", false, true, "10000", "10112.5"},
        // Backward: the deposit that reaches 10180.
        {QDate(2000, 1, 1), 2, "2.25", true, false, "10180", "10000"},
        // A rate of exactly 100 %: 1000 doubles in a year.
        {QDate(1998, 1, 1), 2, "100", false, true, "1000", "2000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(dialog, c), QString::fromLatin1(c.result)) << qPrintable(c.start.toString()) << " " << c.amount;
    // The case with a rate of exactly 100 must pass without a warning too; the upper bound is
    // inclusive.
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(SavingCalcTest, MonthlyDepositsEarnTheirInterestMonthByMonth)
{
    TMonthSavingFm dialog;
    show(dialog);
    EXPECT_EQ(dialog.Cterm->count(), 3);
    EXPECT_EQ(dialog.edRate->text(), QStringLiteral("1.8")) << "the stored rate of one year";
    // Interest 13 × 12 / 2 × 1000 × 1.71 % / 12 = 111.15; taxed from 2005 on, 80 % of it.
    const Case cases[] = {
        {QDate(2005, 1, 1), 0, "1.71", false, true, "1000", "12111.15"},
        {QDate(2005, 1, 1), 0, "1.71", true, true, "1000", "12088.92"},
        {QDate(2005, 1, 1), 0, "1.71", false, false, "12111.15", "1000"},
        {QDate(2005, 1, 1), 0, "1.71", true, false, "12088.92", "1000"},
    };
    // Twelve deposits of 1000 stay for 12, 11, down to 1 months, together 78 deposit-months, hence
    // 12000 + 111.15. With the tax the interest is 88.92. The backward cases feed those sums in
    // and must get 1000 back.
    for (const Case &c : cases)
        EXPECT_EQ(run(dialog, c), QString::fromLatin1(c.result)) << c.amount;
}

TEST_F(SavingCalcTest, OptionsSwapTheFieldsAndBadEntriesAreRefused)
{
    TSavingCalcFm dialog;
    show(dialog);
    // Computing backward makes the opening sum the result, so that field turns read-only with the
    // prompt and the final sum becomes an input starting at 0.00.
    click(dialog.rbCalcOpen);
    EXPECT_EQ(dialog.edOpen->text(), QStringLiteral("计算得出"));
    EXPECT_TRUE(dialog.edOpen->isReadOnly());
    EXPECT_EQ(dialog.edEnd->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(dialog.edEnd->isReadOnly());
    click(dialog.rbCalcEnd);
    EXPECT_EQ(dialog.edOpen->text(), QStringLiteral("0.00"));
    EXPECT_EQ(dialog.edEnd->text(), QStringLiteral("计算得出"));

    // The term sets the stored rate; "一个月" has none.
    pick(dialog.Cterm, 6);
    EXPECT_EQ(dialog.edRate->text(), QStringLiteral("0.00"));
    // Moving on from a term without a rate must replace the 0.00 again.
    pick(dialog.Cterm, 5);
    EXPECT_EQ(dialog.edRate->text(), QStringLiteral("4.14"));

    struct Row {
        const char *rate;
        const char *amount;
        const char16_t *warning;
    };
    // 100.01 lies just above the permitted range. The minus sign can be typed here, so negative
    // entries reach the check at the click. The last two rows carry a valid rate so that the
    // amount is what gets refused.
    const Row rows[] = {
        {"100.01", "1000", u"请在年利率输入0-100的数。"},
        {"-1", "1000", u"请在年利率输入0-100的数。"},
        {"", "1000", u"请在年利率输入0-100的数。"},
        {"2.25", "-5", u"请在初期存入金额输入一个正数。"},
        {"2.25", "1-", u"请在初期存入金额输入一个正数。"},
    };
    // Both fields are typed again in each round, since a refused entry stays in its field.
    for (const Row &row : rows) {
        type(dialog.edRate, QString::fromLatin1(row.rate));
        type(dialog.edOpen, QString::fromLatin1(row.amount));
        click(dialog.btnCalc);
        EXPECT_EQ(takeBoxes(), QStringList{QString::fromUtf16(row.warning)}) << row.rate << " " << row.amount;
        EXPECT_EQ(dialog.edEnd->text(), QStringLiteral("计算得出"));
    }
    // In the backward direction the final sum is the input, and its warning names that field
    // instead.
    click(dialog.rbCalcOpen);
    type(dialog.edRate, QStringLiteral("2.25"));
    type(dialog.edEnd, QStringLiteral("-1"));
    click(dialog.btnCalc);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("请在到期本息总额输入一个正数。")});

    TMonthSavingFm monthly;
    show(monthly);
    // The rate stays at the stored one the dialog opened with, which is valid, so the amount alone
    // causes the warning.
    type(monthly.edOpen, QStringLiteral("-1"));
    click(monthly.btnCalc);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("请在每月零存金额输入一个正数。")});
}

TEST_F(SavingCalcTest, WithoutStoredRatesEveryTermOffersNone)
{
    // The rates are deleted before the dialog is created, so it has none to find from the start.
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("delete from HbRate")));
    TSavingCalcFm dialog;
    show(dialog);
    // Goes by the list's own count, so a term added later is covered as well.
    for (int term = 0; term < dialog.Cterm->count(); ++term) {
        pick(dialog.Cterm, term);
        EXPECT_EQ(dialog.edRate->text(), QStringLiteral("0.00")) << term;
    }
}

} // namespace
