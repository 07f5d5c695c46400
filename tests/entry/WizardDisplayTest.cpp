// How the account wizards show what the user enters: amounts in one form on every page, the same
// fields in the same order under the same names on the step pages and on the summary, and hints that
// keep a quoted term on one line.
#include "WizardTestSupport.h"

#include <QFormLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTextLayout>

#include "controls/LBCalcuEdit.h"
#include "entry/wizards/UNewCashAcct.h"
#include "entry/wizards/UNewCreditCardAcct.h"
#include "entry/wizards/UNewCurrentAcct.h"
#include "entry/wizards/UNewFixedDepositAcct.h"

namespace {

class WizardDisplayTest : public WizardBook
{
protected:
    // The window must be active, because an edit gets its focus events only in an active window,
    // and leaving the field is what the amount checks depend on. A failed ASSERT here returns from
    // this helper alone; the calling test carries on.
    static void showActive(QWidget &wizard)
    {
        wizard.show();
        wizard.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
    }
    // The caption of a field in its form, and its row there.
    static QString captionOf(QWidget *field)
    {
        // Works only for a field whose direct parent has the form as its own layout. Any other
        // field gives an empty caption, which then fails the comparison with the expected name.
        auto *form = qobject_cast<QFormLayout *>(field->parentWidget()->layout());
        if (!form)
            return {};
        auto *label = qobject_cast<QLabel *>(form->labelForField(field));
        return label ? label->text() : QString();
    }
    static int rowOf(QWidget *field)
    {
        auto *form = qobject_cast<QFormLayout *>(field->parentWidget()->layout());
        // Stays -1 when there is no form or the field is not in it. Two such fields still fail the
        // order check, as -1 is not -1 + 1.
        int row = -1;
        QFormLayout::ItemRole role;
        if (form)
            form->getWidgetPosition(field, &row, &role);
        return row;
    }
};

TEST_F(WizardDisplayTest, TheCurrentWizardShowsItsFieldsAlikeOnItsStepsAndItsSummary)
{
    TNewCurrentAcct wizard;
    wizard.Start(0);
    showActive(wizard);
    type(wizard.Basic0.Name, QStringLiteral("工资卡"));
    next(wizard);
    type(wizard.edtOpenBalance0, QStringLiteral("10000"));
    // Tab takes the focus out of the edit, and the typed 10000 is expected to be regrouped only
    // then.
    QTest::keyClick(wizard.edtOpenBalance0, Qt::Key_Tab);
    EXPECT_EQ(wizard.edtOpenBalance0->text(), QStringLiteral("10,000.00")) << "once the field is left";
    next(wizard);
    ASSERT_EQ(page(wizard), QStringLiteral("Last"));
    EXPECT_EQ(wizard.edtOpenBalance->text(), QStringLiteral("10,000.00"));

    EXPECT_EQ(captionOf(wizard.edtOpenBalance0), QStringLiteral("开户余额"));
    EXPECT_EQ(captionOf(wizard.edtOpenBalance), QStringLiteral("开户余额"));
    for (const TBasicFields *fields : {&wizard.Basic0, &wizard.Basic}) {
        EXPECT_EQ(captionOf(fields->Owner), QStringLiteral("所有人"));
        EXPECT_EQ(captionOf(fields->Currency), QStringLiteral("币种"));
        EXPECT_EQ(rowOf(fields->Currency), rowOf(fields->Owner) + 1) << "the owner, then the currency";
    }

    // Back on the step page the balance is the same text.
    back(wizard);
    EXPECT_EQ(wizard.edtOpenBalance0->text(), QStringLiteral("10,000.00"));
}

TEST_F(WizardDisplayTest, TheCreditCardWizardNamesItsBalanceAndOrdersItsFieldsOneWay)
{
    TNewCreditCardAcct wizard;
    wizard.Start(0);
    EXPECT_EQ(captionOf(wizard.Bank0.OpenBalance), QStringLiteral("开户余额"));
    EXPECT_EQ(captionOf(wizard.Bank.OpenBalance), QStringLiteral("开户余额"));
    for (const TBasicFields *fields : {&wizard.Basic0, &wizard.Basic})
        EXPECT_EQ(rowOf(fields->Currency), rowOf(fields->Owner) + 1);
}

TEST_F(WizardDisplayTest, TheFixedDepositWizardShowsTypedAndWorkedOutAmountsInOneForm)
{
    TNewFixedDepositAcct wizard;
    wizard.Start(0);
    showActive(wizard);
    next(wizard); // 整存整取
    ASSERT_EQ(page(wizard), QStringLiteral("zczq"));
    type(wizard.Zczq.InitSum, QStringLiteral("10000"));
    QTest::keyClick(wizard.Zczq.InitSum, Qt::Key_Tab);
    // An optional minus, one to three digits, groups of three after commas, and two decimals.
    // 10,000.00 matches; 10000.00 does not, since after 100 a comma or the point must follow.
    const QRegularExpression amountForm(QStringLiteral(R"(^-?\d{1,3}(,\d{3})*\.\d{2}$)"));
    EXPECT_EQ(wizard.Zczq.InitSum->text(), QStringLiteral("10,000.00"));
    // The end sum is calculated by the wizard, so only its form is checked, not its value. An
    // empty text fails too.
    EXPECT_TRUE(amountForm.match(wizard.Zczq.EndSum->text()).hasMatch()) << wizard.Zczq.EndSum->text().toStdString();
}

// The lines a label's text wraps into at a width.
QList<QPair<int, int>> wrappedLines(const QLabel *label, int width)
{
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<QPair<int, int>> lines;
    layout.beginLayout();
    // createLine gives an invalid line once the text is used up. The width has to be set before
    // the length is read, because setting it is what fills the line.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return lines;
}

TEST_F(WizardDisplayTest, TheCashWizardsHintKeepsTheNoneEntryOnOneLine)
{
    TNewCashAcct wizard;
    wizard.Start(0);
    const QLabel *hint = nullptr;
    for (const QLabel *label : wizard.findChildren<QLabel *>())
        if (label->text().contains(QStringLiteral("可选项")))
            hint = label;
    ASSERT_NE(hint, nullptr);
    // The search starts at 可以选, so quotes earlier in the hint are passed over.
    const qsizetype open = hint->text().indexOf(QStringLiteral("“"), hint->text().indexOf(QStringLiteral("可以选")));
    const qsizetype close = hint->text().indexOf(QStringLiteral("”"), open);
    ASSERT_GT(open, 0);
    ASSERT_GT(close, open);
    QString term = hint->text().mid(open, close - open + 1);
    // U+2060 is the invisible word joiner that forbids a break at its place; it is dropped only
    // from this copy, while the wrapping below uses the label's own text.
    term.remove(QChar(0x2060));
    EXPECT_EQ(term, QStringLiteral("“<无>”"));
    for (int width = 120; width <= 440; width += 4)
        for (const auto &[start, length] : wrappedLines(hint, width)) {
            const qsizetype end = start + length;
            // The end is the index of the next line's first character. With the quotes at 10 and
            // 14, an end of 10 or 15 leaves the term whole, while 11 to 14 splits it.
            EXPECT_FALSE(end > open && end <= close) << "broken at width " << width;
        }
}

} // namespace
