/*
 * Checks the text, caption, flags and answers of the message box helpers without putting a window
 * on screen. A RecordingUserInterface made at the start of each test collects the boxes in order
 * and supplies the replies queued in boxAnswers. The test then calls the helpers and compares the
 * recorded boxes with what a user would have seen. The parameterised test covers how an error
 * number is turned into the first line of the text.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "store/MessageBox.h"
#include "support/RecordingUserInterface.h"

namespace {

struct ErrorBoxCase {
    const char16_t *errId;
    const char16_t *expectedText;
};

// GoogleTest finds this by argument lookup and shows the error id in its output instead of the raw
// bytes of two pointers.
void PrintTo(const ErrorBoxCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.errId).toStdString() << '"';
}

class ErrorBoxTest : public ::testing::TestWithParam<ErrorBoxCase> {};

} // namespace

TEST_P(ErrorBoxTest, ShowsTheNumberWithoutItsPrefixAboveTheMessage)
{
    RecordingUserInterface ui;
    ShowErrorMsg(QStringLiteral("打开账簿失败！"), QString::fromUtf16(GetParam().errId));
    // Stops the test here if the count is wrong, because the next lines index the list.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, QString::fromUtf16(GetParam().expectedText));
    EXPECT_EQ(ui.boxes[0].caption, ProductCaption);
    EXPECT_EQ(ui.boxes[0].flags, unsigned(MB_OK | MB_ICONERROR));
}

INSTANTIATE_TEST_SUITE_P(Ids, ErrorBoxTest, ::testing::Values(
    ErrorBoxCase{u"E_01309", u"错误编号：01309\n\n打开账簿失败！"},
    ErrorBoxCase{u"e_00101", u"错误编号：00101\n\n打开账簿失败！"},  // the prefix in any case
    ErrorBoxCase{u"01302", u"错误编号：01302\n\n打开账簿失败！"},    // no prefix to remove
    ErrorBoxCase{u"E_E_1", u"错误编号：E_1\n\n打开账簿失败！"},      // only the first prefix goes
    ErrorBoxCase{u"", u"打开账簿失败！"}));                           // no number line at all

TEST(MessageBox, EmptyCaptionBecomesTheProductCaptionAndFlagsPassThrough)
{
    RecordingUserInterface ui;
    ui.boxAnswers = {IDCANCEL};
    EXPECT_EQ(ShowMsgBox(QStringLiteral("备份完成"), QString(), MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
    ShowMsgBox(QStringLiteral("提示"), QStringLiteral("备份"));
    ShowErrorMsg(QStringLiteral("失败"), QStringLiteral("E_00601"), QStringLiteral("恢复"), MB_ICONWARNING);

    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].caption, QStringLiteral("岚澄记账本－－澜桥银行客户专用版"));
    EXPECT_EQ(ui.boxes[0].flags, unsigned(MB_OKCANCEL | MB_ICONWARNING));
    EXPECT_EQ(ui.boxes[1].caption, QStringLiteral("备份"));
    // MB_OK is zero, so a box with just the OK button shows up as its icon flag alone.
    EXPECT_EQ(ui.boxes[1].flags, unsigned(MB_ICONWARNING));
    EXPECT_EQ(ui.boxes[2].caption, QStringLiteral("恢复"));
    EXPECT_EQ(ui.boxes[2].flags, unsigned(MB_ICONWARNING));
}

TEST(MessageBox, AskYesNoIsTrueOnlyForYes)
{
    RecordingUserInterface ui;
    // One reply for each question below, used in order; the third shows that a cancelled box
    // counts as a refusal too.
    ui.boxAnswers = {IDYES, IDNO, IDCANCEL};
    EXPECT_TRUE(AskYesNo(QStringLiteral("您确定删除此记录吗？")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("您确定删除此记录吗？"), QStringLiteral("删除")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("您确定删除此记录吗？")));

    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(ui.boxes[0].caption, ProductCaption);
    EXPECT_EQ(ui.boxes[1].caption, QStringLiteral("删除"));
}
