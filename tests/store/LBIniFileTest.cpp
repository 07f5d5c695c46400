/*
 * Checks TLBIniFile by comparing typed reads with bytes placed in the file, and the file's exact
 * bytes with what the writes should leave. The fixture's setText and bytes go to the file
 * directly, past the object under test, so a read has to see content that changed outside it. The
 * later cases cover what a rewrite must preserve: foreign lines, the updates of another writer,
 * one line per value, and all keys or none when several go in together.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "store/GbkText.h"
#include "store/LBIniFile.h"
#include "support/TempRoot.h"

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    TempRoot root;
    // Has to be declared after root, because members are initialised in declaration order and this
    // one uses root.
    TLBIniFile ini{root.file(QStringLiteral("Ledgerbay.ini"))};

    void setText(const QByteArray &bytes) { TempRoot::writeBytes(ini.FileName, bytes); }
    QByteArray bytes() const { return TempRoot::readBytes(ini.FileName); }
};

struct ValueCase {
    const char *stored; // nullptr: the key is missing
    // 1 stands for true, 0 for false and -1 for the default given by the caller.
    int expected;
};

} // namespace

TEST_F(IniFileTest, BooleansCountOnlyOneAndZero)
{
    const ValueCase cases[] = {{"1", 1}, {"0", 0}, {"yes", -1}, {"true", -1}, {"", -1}, {nullptr, -1}};
    for (const ValueCase &c : cases) {
        setText(c.stored ? QByteArray("[S]\r\nB=") + c.stored + "\r\n" : QByteArray("[S]\r\n"));
        // Trying both defaults tells a value that was read from a fallback that happens to match
        // it: a stored 1 must give true even when the default is false.
        for (bool def : {false, true}) {
            const bool expected = c.expected < 0 ? def : c.expected == 1;
            EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("B"), def), expected)
                << (c.stored ? c.stored : "(missing)") << " default " << def;
        }
    }
}

TEST_F(IniFileTest, IntegersDatesAndTextsFallBackToTheirDefaults)
{
    setText("[S]\r\nI=12\r\nX=x\r\nD=2005-05-10\r\nT=2005-05-10 14:03:07\r\nBad=2005-13-01\r\nE=\r\n");
    const QString s = QStringLiteral("S");
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("I"), 7), 12);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("X"), 7), 7);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Missing"), 7), 7);
    EXPECT_EQ(DateToText(ini.ReadDate(s, QStringLiteral("D"), 0)), QStringLiteral("2005-05-10"));
    // Despite its name, ReadDate keeps the time of day when the stored text has one.
    EXPECT_EQ(DateTimeToText(ini.ReadDate(s, QStringLiteral("T"), 0)), QStringLiteral("2005-05-10 14:03:07"));
    // Month 13 makes the whole text invalid, so the default comes back and no date is rolled over
    // into the next year.
    EXPECT_EQ(ini.ReadDate(s, QStringLiteral("Bad"), 42.0), 42.0);
    EXPECT_EQ(ini.ReadDate(s, QStringLiteral("X"), 42.0), 42.0);
    // The key is present but empty, and ReadString treats that as missing.
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("E"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(ini.ReadStringNoDef(s, QStringLiteral("X")), QStringLiteral("x"));
}

TEST_F(IniFileTest, ColoursReadInEveryForm)
{
    const TColor white = RGBToColor(255, 255, 255), red = RGBToColor(255, 0, 0), dflt = RGBToColor(1, 2, 3);
    // The plain number 255 is red because a TColor keeps red in its lowest byte, while the # form
    // puts red first. A # form with too few digits, such as #12, falls back to the default.
    const std::pair<const char *, TColor> cases[] = {
        {"white", white}, {"clWhite", white}, {"CLWHITE", white}, {"#FFFFFF", white},
        {"16777215", white}, {"255", red}, {"#FF0000", red}, {"bogus", dflt}, {"#12", dflt}, {"", dflt},
    };
    for (const auto &[stored, expected] : cases) {
        setText(QByteArray("[S]\r\nC=") + stored + "\r\n");
        EXPECT_EQ(ini.ReadColor(QStringLiteral("S"), QStringLiteral("C"), dflt), expected) << stored;
    }
    setText("[S]\r\nC=clBtnFace\r\n");
    // This name yields its own code, with the high byte set, and not an RGB value.
    EXPECT_EQ(ini.ReadColor(QStringLiteral("S"), QStringLiteral("C"), dflt), TColor(0xFF00000F));

    ini.WriteColor(QStringLiteral("S"), QStringLiteral("W"), RGBToColor(0xC6, 0xBA, 0x9C));
    EXPECT_EQ(ini.ReadStringNoDef(QStringLiteral("S"), QStringLiteral("W")), QStringLiteral("#C6BA9C"));
}

TEST_F(IniFileTest, WrittenFormsReadBack)
{
    const QString s = QStringLiteral("Ledgerbay");
    ini.WriteBool(s, QStringLiteral("DelConf"), true);
    ini.WriteInteger(s, QStringLiteral("ExitKind"), -3);
    TDateTime day = 0, moment = 0;
    TextToDateTime(QStringLiteral("2006-02-28"), day);
    TextToDateTime(QStringLiteral("2006-02-28 08:09:10"), moment);
    ini.WriteDateTime(s, QStringLiteral("Day"), day);
    ini.WriteDateTime(s, QStringLiteral("Moment"), moment);
    // A moment at midnight is written as a date alone, so Day has no time part while Moment keeps
    // its own.
    EXPECT_EQ(bytes(), QByteArray("[Ledgerbay]\r\nDelConf=1\r\nExitKind=-3\r\nDay=2006-02-28\r\n"
                                  "Moment=2006-02-28 08:09:10\r\n"));
    EXPECT_EQ(ini.ReadDate(s, QStringLiteral("Moment"), 0), moment);
}

TEST_F(IniFileTest, FileSemanticsFollowThePrivateProfileRules)
{
    setText("; settings\r\n[Main]\r\n  Alpha = one \r\nQuoted=\"two words\"\r\nforeign line\r\n\r\n[Other]\r\nk=v\r\n");
    // Sections and keys are found without regard to case; blanks and enclosing quotes go.
    EXPECT_EQ(ini.ReadStringNoDef(QStringLiteral("MAIN"), QStringLiteral("alpha")), QStringLiteral("one"));
    EXPECT_EQ(ini.ReadStringNoDef(QStringLiteral("main"), QStringLiteral("QUOTED")), QStringLiteral("two words"));

    // Rewriting a key keeps every other line byte for byte; a new key lands inside its section.
    ini.WriteString(QStringLiteral("main"), QStringLiteral("Alpha"), QStringLiteral("uno"));
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("Beta"), QStringLiteral("二"));
    ini.WriteString(QStringLiteral("New"), QStringLiteral("n"), QStringLiteral("1"));
    // Rewriting Alpha replaces its whole line, so the blanks around it go. Beta lands after the
    // last non-empty line of [Main], ahead of the empty line that parts it from [Other]. The new
    // section is appended with no empty line before it.
    EXPECT_EQ(bytes(), QByteArray("; settings\r\n[Main]\r\nAlpha=uno\r\nQuoted=\"two words\"\r\nforeign line\r\n"
                                  "Beta=\xB6\xFE\r\n\r\n[Other]\r\nk=v\r\n[New]\r\nn=1\r\n"));
    EXPECT_EQ(ini.ReadStringNoDef(QStringLiteral("Main"), QStringLiteral("Beta")), QStringLiteral("二"));

    // Three and not four: the foreign line has no equals sign and does not count as a key.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("main")), 3);
    EXPECT_EQ(ini.SectionLines, (QStringList{QStringLiteral("Alpha=uno"), QStringLiteral("Quoted=two words"),
                                             QStringLiteral("Beta=二")}));
    ini.DeleteKey(QStringLiteral("MAIN"), QStringLiteral("beta"));
    ini.EraseSection(QStringLiteral("other"));
    // Erasing [Other] takes its heading and keys but leaves the empty line before it, which stood
    // above the heading.
    EXPECT_EQ(bytes(), QByteArray("; settings\r\n[Main]\r\nAlpha=uno\r\nQuoted=\"two words\"\r\nforeign line\r\n"
                                  "\r\n[New]\r\nn=1\r\n"));
}

TEST_F(IniFileTest, LongValuesAreCutTo1023Characters)
{
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Long"), QString(1500, QLatin1Char('x')));
    EXPECT_EQ(ini.ReadStringNoDef(QStringLiteral("S"), QStringLiteral("Long")).size(), 1023);
    // The static reader gives the same limit as the member, so neither way returns the full 1500
    // characters.
    EXPECT_EQ(TLBIniFile::ReadProfileString(ini.FileName, QStringLiteral("S"), QStringLiteral("Long"), {}).size(), 1023);
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndUnwritableFileFailsQuietly)
{
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 5), 5);
    TLBIniFile bad(QStringLiteral("/proc/tallybook-no-such-dir/x.ini"));
    EXPECT_FALSE(bad.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
    // Reading from a path that does not exist gives the default, with no error to handle.
    EXPECT_EQ(bad.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(IniFileTest, FormatFileSeparatesSectionsByOneEmptyLine)
{
    // Covers neighbours with no empty line between them (A and B, C and D), a pair that already
    // has one (B and C), and a section without keys.
    setText("[A]\r\na=1\r\n[B]\r\nb=2\r\n\r\n[C]\r\n[D]\r\nd=4\r\n");
    ini.FormatFile();
    EXPECT_EQ(bytes(), QByteArray("[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n\r\n[C]\r\n\r\n[D]\r\nd=4\r\n"));
    const QByteArray once = bytes();
    // A second run must change nothing, so empty lines cannot pile up with repeated calls.
    ini.FormatFile();
    EXPECT_EQ(bytes(), once);
}

TEST_F(IniFileTest, ConcurrentWritersLoseNoUpdate)
{
    // The advertisement thread writes its keys while the UI thread writes others.
    auto writer = [this](const QString &key) {
        return QThread::create([this, key] {
            // Each writer has its own object on the same path, so a lock held inside one object
            // would not be enough to keep them apart.
            TLBIniFile own(ini.FileName);
            for (int i = 1; i <= 500; ++i)
                own.WriteInteger(QStringLiteral("Ledgerbay"), key, i);
        });
    };
    std::unique_ptr<QThread> a(writer(QStringLiteral("LastDownAdPicDate"))), b(writer(QStringLiteral("UsedTimes")));
    a->start();
    b->start();
    // Both threads must have finished before the pointers go out of scope, since destroying a
    // running QThread ends the program.
    a->wait();
    b->wait();
    // A lost update would show here: if one writer put back a copy of the file read before the
    // other's last write, that other key would stand at 499.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Ledgerbay"), QStringLiteral("LastDownAdPicDate"), 0), 500);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Ledgerbay"), QStringLiteral("UsedTimes"), 0), 500);
    EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("Ledgerbay")});
}

TEST_F(IniFileTest, LineEndsNeverAddLinesOrSections)
{
    // Holds all three kinds of line end. Written as it stands, it would open a section of its own
    // and set a second DefaultDB.
    const QString path = QStringLiteral("/书/a\r\n[Evil]\nDefaultDB=/tmp/x.tb1\rb.tb1");
    // Percent signs in a value without line ends must come back unchanged too, so stored text is
    // never taken for an escape.
    const QString marked = QStringLiteral("%LB%100%");
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("DefaultDB"), path));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("Plain"), marked));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("After"), QStringLiteral("1")));
    EXPECT_EQ(ini.ReadStringNoDef(QStringLiteral("Ledgerbay"), QStringLiteral("DefaultDB")), path);
    EXPECT_EQ(ini.ReadStringNoDef(QStringLiteral("Ledgerbay"), QStringLiteral("Plain")), marked);
    EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("Ledgerbay")});
    ASSERT_EQ(ini.ReadSection(QStringLiteral("Ledgerbay")), 3);
    EXPECT_EQ(ini.SectionLines[0], QStringLiteral("DefaultDB=") + path);
    EXPECT_EQ(bytes().count('\n'), 4); // the section line and three keys

    // Names are not escaped: one with a line end is refused and nothing is written.
    const QByteArray before = bytes();
    EXPECT_FALSE(ini.WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("Key\n[Evil]"), QStringLiteral("1")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("Ledger\rbay"), QStringLiteral("Key"), QStringLiteral("1")));
    // An equals sign in a name would move the boundary, and the line would read back as key a with
    // the value b=1.
    EXPECT_FALSE(ini.WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("a=b"), QStringLiteral("1")));
    EXPECT_EQ(bytes(), before);
}

TEST_F(IniFileTest, SeveralKeysGoInOneWriteOrNotAtAll)
{
    setText("[S]\r\nA=1\r\n\r\n[T]\r\nX=9\r\n");
    EXPECT_TRUE(ini.WriteStrings(QStringLiteral("S"), {{QStringLiteral("A"), QStringLiteral("2")}, {QStringLiteral("B"), QStringLiteral("#00FF00")}}));
    // A is replaced in place, and B joins the section before its closing empty line.
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nA=2\r\nB=#00FF00\r\n\r\n[T]\r\nX=9\r\n"));
    EXPECT_TRUE(ini.WriteStrings(QStringLiteral("N"), {{QStringLiteral("C"), QStringLiteral("3")}}));
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nA=2\r\nB=#00FF00\r\n\r\n[T]\r\nX=9\r\n[N]\r\nC=3\r\n"));
    // A refused name keeps every key of the write out.
    const QByteArray before = bytes();
    // The valid name comes first on purpose: A must not become 5 even though the refused name
    // follows it.
    EXPECT_FALSE(ini.WriteStrings(QStringLiteral("S"), {{QStringLiteral("A"), QStringLiteral("5")}, {QStringLiteral("B=C"), QStringLiteral("6")}}));
    EXPECT_EQ(bytes(), before);
}
