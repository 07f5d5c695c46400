/*
 * Checks the conversion between QString and GBK bytes, and the byte counts, ordering and cutting
 * by byte width that go with it. A character without a GBK form is written as one question mark
 * but counted as two bytes, so length and encoded size can differ. Converted forms are kept
 * between calls, which is why some cases ask for the same characters again or from several threads
 * at once.
 */
#include <gtest/gtest.h>

#include "store/GbkText.h"

#include <QTextCodec>
#include <thread>
#include <vector>

TEST(GbkText, EncodesChineseAsGbkBytes)
{
    EXPECT_EQ(gbk::encode(u"中文"), QByteArray("\xD6\xD0\xCE\xC4"));
    EXPECT_EQ(gbk::decode(QByteArray("\xD6\xD0\xCE\xC4")), QStringLiteral("中文"));
    EXPECT_EQ(gbk::byteLength(u"ab中文"), 6);
}

TEST(GbkText, AsciiBytesReadAsThemselvesAloneAndBesideDoubleByteCharacters)
{
    QByteArray ascii;
    QString expected;
    for (int b = 0; b < 0x80; ++b) {
        ascii += char(b);
        expected += QChar(b);
    }
    EXPECT_EQ(gbk::decode(ascii), expected);
    // The literal is split because b is a hex digit and would be read as part of the escape before
    // it.
    EXPECT_EQ(gbk::decode(QByteArray("a\xD6\xD0" "b")), QStringLiteral("a中b"));
    EXPECT_EQ(gbk::decode(QByteArray("\x80")), QStringLiteral("€"));
    EXPECT_EQ(gbk::decode(QByteArray()), QString());
}

TEST(GbkText, ThreadsMeetingTheSameCharactersAtOnceAllGetTheirForms)
{
    // 中 D6D0, 文 CEC4, 阿 B0A2, € 80; the Thai ก (U+0E01) has no form.
    const QString text = QStringLiteral("中文阿€") + QChar(0x0E01);
    const QByteArray expected("\xD6\xD0\xCE\xC4\xB0\xA2\x80?");
    // Sized before the threads start, and each thread writes only its own element, so the results
    // need no lock.
    std::vector<QByteArray> seen(8);
    std::vector<int> lengths(8);
    {
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&, i] {
                // The index is captured by value, as the loop goes on changing it while the
                // threads run.
                seen[i] = gbk::encode(text);
                lengths[i] = gbk::byteLength(text);
            });
        for (std::thread &thread : threads)
            thread.join();
    }
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], expected);
        // Nine, though eight bytes are written: 2 + 2 + 2 for the Chinese characters, 1 for € and
        // 2 for the Thai one, which is written as a single question mark.
        EXPECT_EQ(lengths[i], 9);
    }
    EXPECT_EQ(gbk::encode(text), expected); // and again, from what was kept
    EXPECT_FALSE(gbk::canEncode(text));
    EXPECT_TRUE(gbk::canEncode(text.left(4)));
    EXPECT_EQ(gbk::charWidth(U'€'), 1);
}

TEST(GbkText, EveryCharacterOfTheBasicPlaneKeepsTheCodePagesFormOnceKept)
{
    QTextCodec *codec = QTextCodec::codecForName("GBK");
    ASSERT_NE(codec, nullptr);
    // The first round meets each character for the first time; the second must get the same answer
    // from what was kept.
    for (int round = 0; round < 2; ++round)
        for (char32_t ch = 0x80; ch < 0x10000; ++ch) {
            if (ch >= 0xD800 && ch < 0xE000) {
                // A half of a surrogate pair alone is no character: written "?", counted as two.
                const QString half{QChar(char16_t(ch))};
                ASSERT_EQ(gbk::encode(half), QByteArray("?")) << std::hex << uint32_t(ch);
                ASSERT_EQ(gbk::byteLength(half), 2);
                continue;
            }
            const QString text = QString::fromUcs4(&ch, 1);
            // A new state for each character keeps the count of invalid ones to that character,
            // which tells a real form from a substitute.
            QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
            const QByteArray form = codec->fromUnicode(text.constData(), int(text.size()), &state);
            const QByteArray expected = state.invalidChars > 0 ? QByteArray("?") : form;
            ASSERT_EQ(gbk::encode(text), expected) << "U+" << std::hex << uint32_t(ch) << " round " << round;
        }
}

TEST(GbkText, CharacterOutsideTheCodePageCountsTwoAndIsWrittenAsQuestionMark)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // The emoji takes two UTF-16 units but counts as one character: 2 and not 4.
    EXPECT_EQ(gbk::byteLength(emoji), 2);
    EXPECT_EQ(gbk::encode(emoji), QByteArray("?"));
}

TEST(GbkText, OrdersByGbkBytesNotCodePoints)
{
    // 阿 is B0A2 and 中 is D6D0 in GBK, though 阿 (U+963F) comes after 中 (U+4E2D) by code point.
    EXPECT_LT(gbk::compare(u"阿", u"中"), 0);
    EXPECT_GT(gbk::compare(u"b", u"B"), 0);
    EXPECT_EQ(gbk::compareNoCase(u"abc", u"ABC"), 0);
    // When one text is the beginning of the other, the shorter one comes first.
    EXPECT_LT(gbk::compareNoCase(u"ab", u"ABC"), 0);
}

// Both numbers are in GBK bytes, and from starts at 1. For 中文字 with from 3 and count 4, bytes 3 to
// 6 are taken, which gives 文字.
struct CopyCase {
    const char16_t *text;
    int from;
    int count;
    const char16_t *expected;
};

class CopyDBCSTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyDBCSTest, CutsWithoutSplittingADoubleByteCharacter)
{
    const CopyCase &c = GetParam();
    EXPECT_EQ(CopyDBCS(QString::fromUtf16(c.text), c.from, c.count), QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, CopyDBCSTest, ::testing::Values(
    CopyCase{u"ab中文", 1, 3, u"ab"},       // the cut would fall inside 中
    CopyCase{u"ab中文", 1, 4, u"ab中"},
    CopyCase{u"ab中文", 1, 100, u"ab中文"},
    CopyCase{u"short  ", 1, 50, u"short"},   // shorter than the width: whole, trailing blanks gone
    CopyCase{u"abcdef", 2, 3, u"bcd"},       // from byte 2
    CopyCase{u"中文字", 3, 4, u"文字"},
    CopyCase{u"a \"b\" c", 1, 4, u"a \"b"},
    CopyCase{u"", 1, 10, u""}));
