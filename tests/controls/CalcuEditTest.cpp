// The calculator: exact fixed-point arithmetic chained left to right, and the amount edit that opens
// it, takes its result and reopens it after an error.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "PopupTestSupport.h"
#include "controls/Calculator.h"
#include "controls/LBCalcuEdit.h"

namespace {

Currency amount(const char *text)
{
    Currency c;
    EXPECT_TRUE(Currency::tryParse(QString::fromLatin1(text), c)) << text;
    return c;
}

TEST(CalcEngineTest, ComputesExactlyFromLeftToRight)
{
    struct Case {
        const char *start;
        const char *keys;
        const char *result; // nullptr: an error
    } cases[] = {
        {"0", "12+3=", "15"},
        {"0", "0.1+0.2=", "0.3"},
        {"0", "2+3*4=", "20"},          // a pocket calculator's chain
        {"0", "10-2.5*2=", "15"},
        {"0", "1/3=", "0.3333"},
        {"0", "2/3=", "0.6667"},        // four decimals, rounded
        {"0", "1/0=", nullptr},
        {"1234.5", "*2=", "2469"},      // the start value is the first operand
        {"0", "5+*3=", "15"},           // a second operator replaces the first
        {"0", "123BB4=", "14"},         // backspace
        {"0", "7N+10=", "3"},           // change of sign
        {"0", "200+10%=", "220"},
        {"0", "1.23456=", "1.2345"},    // a fifth decimal is not taken
        {"0", "9E4=", "4"},             // clear entry
    };
    for (const Case &c : cases) {
        TCalcEngine e;
        e.SetValue(amount(c.start));
        e.PressKeys(c.keys);
        if (!c.result) {
            EXPECT_TRUE(e.Error()) << c.keys;
            EXPECT_FALSE(e.Press('1'));
            EXPECT_TRUE(e.Press('C'));
            EXPECT_FALSE(e.Error());
            continue;
        }
        EXPECT_FALSE(e.Error()) << c.keys;
        EXPECT_EQ(e.Value(), amount(c.result)) << c.keys;
        EXPECT_EQ(e.DisplayText(), QString::fromLatin1(c.result)) << c.keys;
    }
}

TEST(CalcEngineTest, ResultsBeyondTheRangeAreErrors)
{
    TCalcEngine e;
    e.SetValue(Currency::fromRaw(INT64_MAX / 4));
    e.PressKeys("*1000=");
    EXPECT_TRUE(e.Error());
    Currency out;
    EXPECT_TRUE(TCalcEngine::Multiply(amount("-1.5"), amount("0.0001"), out));
    EXPECT_EQ(out, amount("-0.0002")); // -0.00015 rounded away from zero
}

// An edit on screen with its change event counted.
class CalcuEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edit.resize(120, 21);
        edit.show();
        edit.OnChange = [this](TLBCalcuEdit *) { ++changes; };
    }
    // Keys pressed on the calculator of the next pop-up; Esc when keys is empty.
    void OnNextCalculator(const char *keys, QString *shown = nullptr)
    {
        WhenShown<TCalcuFm>([keys, shown](TCalcuFm &form) {
            if (shown)
                *shown = form.Calculator()->Engine().DisplayText();
            if (!*keys)
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                for (const char *k = keys; *k; ++k)
                    form.Calculator()->Press(*k);
        });
    }

    TLBCalcuEdit edit;
    int changes = 0;
};

TEST_F(CalcuEditTest, TheResultIsWrittenBackAsAnExactAmount)
{
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    changes = 0;
    edit.setText(QStringLiteral("1,234.50"));
    changes = 0;
    QString started;
    OnNextCalculator("+0.1+0.2=", &started);
    edit.DropButton()->click();
    EXPECT_EQ(started, QStringLiteral("1234.5"));
    EXPECT_EQ(edit.text(), QStringLiteral("1234.80"));
    EXPECT_EQ(edit.Value(), amount("1234.8"));
    EXPECT_EQ(changes, 1);

    edit.setText(QString());
    changes = 0;
    OnNextCalculator("0.1+0.2=", &started);
    QTest::keyClick(&edit, Qt::Key_F4);
    EXPECT_EQ(started, QStringLiteral("0"));
    EXPECT_EQ(edit.text(), QStringLiteral("0.30"));
    EXPECT_EQ(changes, 1);
}

TEST_F(CalcuEditTest, AnErrorSetsZeroAndReopensTheCalculator)
{
    edit.setText(QStringLiteral("8"));
    changes = 0;
    QString reopenedWith;
    WhenShown<TCalcuFm>([&](TCalcuFm &form) {
        for (char k : {'/', '0', '='})
            form.Calculator()->Press(k);
        // the second run
        OnNextCalculator("", &reopenedWith);
    });
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(reopenedWith, QStringLiteral("0"));
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    EXPECT_FALSE(edit.Reopen());
    EXPECT_EQ(changes, 1);
}

TEST_F(CalcuEditTest, TheFirstClickAfterEnteringSelectsAll)
{
    QLineEdit other;
    other.show();
    edit.setText(QStringLiteral("12.5"));
    edit.setFocus();
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("12.5"));
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(edit.selectedText(), QString());
    // Leaving and coming back: the first click selects again.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &out);
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("12.5"));
}

// A form with the edit and a second field to Tab to, as a dialog has them.
class FormattedCalcuEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&form);
        edit = new TLBCalcuEdit(&form);
        other = new QLineEdit(&form);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->SetDisplayFormat(QStringLiteral("#,##0.00"));
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void clickInto(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, w->height() / 2)); }

    QWidget form;
    TLBCalcuEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(FormattedCalcuEditTest, ATypedAmountShowsGroupedOnceTheFieldIsLeft)
{
    EXPECT_EQ(edit->text(), QStringLiteral("0.00")) << "formatted from the start";
    clickInto(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("22200"));
    EXPECT_EQ(edit->text(), QStringLiteral("22200")) << "as typed while the user types";
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("22,200.00"));
    EXPECT_EQ(edit->Value(), amount("22200"));

    // Back in the field the number is plain again, and a negative one keeps its sign.
    clickInto(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("22200.00"));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("-1234567.5"));
    clickInto(other);
    EXPECT_EQ(edit->text(), QStringLiteral("-1,234,567.50"));

    // An edit that holds at most 12 characters is never cut to other digits by the separators.
    edit->setMaxLength(12);
    edit->SetValue(amount("12345678.9"));
    EXPECT_EQ(edit->text(), QStringLiteral("12345678.90"));
    EXPECT_EQ(edit->Value(), amount("12345678.9"));
    edit->SetValue(amount("1234567.8"));
    EXPECT_EQ(edit->text(), QStringLiteral("1,234,567.80"));
    edit->setMaxLength(32767);
    edit->SetValue(amount("-1234567.5"));

    // Without thousands in the format: the decimals only.
    edit->SetDisplayFormat(QStringLiteral("0.00;-0.00"));
    EXPECT_EQ(edit->text(), QStringLiteral("-1234567.50"));
}

TEST_F(FormattedCalcuEditTest, AReadOnlyEditShowsNoGlyphAndOpensNothing)
{
    edit->SetValue(amount("18076"));
    edit->setReadOnly(true);
    EXPECT_FALSE(edit->DropButton()->isVisible());
    // A calculator that opened anyway would be found (and closed) by this watch.
    auto opened = std::make_shared<bool>(false);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [opened] {
        if (TCalcuFm *calculator = TCalcuFm::Current()) {
            *opened = true;
            calculator->reject();
        }
    });
    watch.start(20);
    clickInto(edit);
    QTest::keyClick(edit, Qt::Key_F4);
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::mouseClick(edit->DropButton(), Qt::LeftButton);
    QTest::keyClicks(edit, QStringLiteral("5"));
    // A calculator opens at once, in the key's or the click's own handling: what they posted is
    // handled here, and one opened meanwhile would have met the watch in its own loop.
    QApplication::processEvents();
    EXPECT_FALSE(*opened);
    EXPECT_EQ(TCalcuFm::Current(), nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("18,076.00"));

    edit->setReadOnly(false);
    EXPECT_TRUE(edit->DropButton()->isVisible()) << "an editable edit has its glyph back";
}

TEST_F(FormattedCalcuEditTest, ANegativeValueShowsInItsColour)
{
    clickInto(other);
    edit->SetNegativeColor(Qt::red);
    const QColor normal = edit->palette().color(QPalette::Text);
    edit->SetValue(amount("-4124"));
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(edit->text(), QStringLiteral("-4,124.00"));
    edit->SetValue(amount("4124"));
    EXPECT_EQ(edit->palette().color(QPalette::Text), normal);
}

} // namespace
