/*
 * Pins down what the store's helper functions return for dates, texts, colours, paths and files,
 * above all for malformed and borderline input. Number texts and path shortening run from tables
 * whose rows feed a parameterised test body; the other helpers are called directly with
 * written-out results. File tests work in temporary folders of their own. The desktop and download
 * tests install a fake in a process-wide slot for as long as the fake object lives, so two fakes
 * of one kind must not overlap, and the negative answers expected with nothing installed depend on
 * that slot being cleared again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <ostream>
#include <stdexcept>

#include "store/Utils.h"
#include "store/platform/DesktopServices.h"
#include "support/RecordingUserInterface.h"
#include "support/TempRoot.h"

namespace {

// The result is a whole day number; tests add a fraction for the time of day, such as 0.5 for
// noon.
TDateTime day(int y, int m, int d)
{
    return DateToDateTime(QDate(y, m, d));
}

void touch(const QString &fileName)
{
    TempRoot::writeBytes(fileName, "x");
}

} // namespace

TEST(Utils, BuildDateFallsBackWhenTheStampIsAPlaceholder)
{
    // A stamp that still reads #BUILDDATE# is replaced by a fixed date, so callers get a date text
    // either way.
    EXPECT_EQ(BuildDate, QStringLiteral("2005-05-10"));
    EXPECT_EQ(BuildDateOf(u"#BUILDDATE#"), QStringLiteral("2004-08-10"));
}

// --- Dates ---------------------------------------------------------------------------------------

TEST(Utils, ChineseDateTexts)
{
    EXPECT_EQ(ShortDateToChinese(QStringLiteral("2005-10-05")), QStringLiteral("2005年10月5日"));
    EXPECT_EQ(ShortDateToChinese(QStringLiteral("2005-01-01")), QStringLiteral("2005年1月1日"));
    EXPECT_EQ(ShortDateToChinese(QStringLiteral("2005-10-10")), QStringLiteral("2005年10月10日"));

    EXPECT_EQ(DateToChineseText(day(2005, 5, 10) + 0.75), QStringLiteral("2005年5月10日"));
    EXPECT_EQ(DateToChineseText(0), QString());
    EXPECT_EQ(DateToChineseText(0.5), QString()); // day number 0 with a time of day
    EXPECT_EQ(DateToChineseText(-3), QString());
}

TEST(Utils, SameDateInYearMovesTheLeapDayOnlyIntoCommonYears)
{
    // 29 February moves back to the 28th in 2006, a common year, and stays put in 2008, a leap
    // year. Nothing moves the other way: 28 February of 2003 remains the 28th in the leap year
    // 2000.
    EXPECT_EQ(SameDateInYear(2006, day(2004, 2, 29)), day(2006, 2, 28));
    EXPECT_EQ(SameDateInYear(2008, day(2004, 2, 29)), day(2008, 2, 29));
    EXPECT_EQ(SameDateInYear(2000, day(2003, 2, 28)), day(2000, 2, 28));
    EXPECT_EQ(SameDateInYear(2006, day(2004, 12, 31) + 0.5), day(2006, 12, 31));
    // 0.99 is about a quarter to midnight; rounding the day number instead of cutting it would
    // land in 2005.
    EXPECT_EQ(YearOfDate(day(2004, 12, 31) + 0.99), 2004);
}

TEST(Utils, ValidDatesLieAfterDayZeroAndBefore3000)
{
    // Ties the limit to the calendar first: 401769 is 1 January 3000, so 401768 is 31 December
    // 2999, the last valid day.
    ASSERT_EQ(day(3000, 1, 1), 401769);
    EXPECT_FALSE(IsValidDate(0));
    EXPECT_TRUE(IsValidDate(1));
    EXPECT_TRUE(IsValidDate(401768));
    EXPECT_FALSE(IsValidDate(401769));
    EXPECT_FALSE(IsValidDate(-1));
}

TEST(Utils, StrToDatePartReadsTheDateBeforeTheFirstBlank)
{
    EXPECT_EQ(StrToDatePart(QStringLiteral("2005-05-10 14:03")), day(2005, 5, 10));
    EXPECT_EQ(StrToDatePart(QStringLiteral("2005-05-10 no time")), day(2005, 5, 10));
    EXPECT_EQ(StrToDatePart(QStringLiteral("2005-05-10")), day(2005, 5, 10));
    // Text without a real date gives 0, a number that IsValidDate refuses, so the two functions
    // can be used together.
    EXPECT_EQ(StrToDatePart(QStringLiteral("x")), 0);
    EXPECT_EQ(StrToDatePart(QString()), 0);
    EXPECT_EQ(StrToDatePart(QStringLiteral("2005-02-30")), 0);
    EXPECT_EQ(StrToDatePart(QStringLiteral(" 2005-05-10")), 0); // the part before the blank is empty
}

// --- Texts ---------------------------------------------------------------------------------------

TEST(Utils, NthCharFromRightCountsFromTheEnd)
{
    const QString text = QStringLiteral("a$b$c");
    // Positions count from 1 at the left, while the last argument counts matches from the right:
    // in a$b$c the last $ is at 4 and the one before it at 2. That leaves 0 to mean "no such
    // match".
    EXPECT_EQ(NthCharFromRight(text, QLatin1Char('$'), 1), 4);
    EXPECT_EQ(NthCharFromRight(text, QLatin1Char('$'), 2), 2);
    EXPECT_EQ(NthCharFromRight(text, QLatin1Char('$'), 3), 0);
    EXPECT_EQ(NthCharFromRight(text, QLatin1Char('$'), 0), 0);
    EXPECT_EQ(NthCharFromRight(QString(), QLatin1Char('$'), 1), 0);
}

TEST(Utils, SplitTextKeepsQuotedStretchesWholeAndSkipsEmptyPieces)
{
    // The entry already in the list shows that SplitText appends, and that it returns the number
    // of pieces added (6), not the list size (7).
    QStringList list{QStringLiteral("kept")};
    // The blank before a and the tab before b are dropped, and ",,;" yields nothing. Separators
    // inside single or double quotes do not cut, but a line break outside them does, which parts
    // "e;f", g and x"y,z". Blanks after a closing quote stay, and so do the quotes.
    const int added = SplitText(QStringLiteral(",;"),
                                QStringLiteral(" a,\tb,,;'c,d' ,\"e;f\"\r\n g\nx\"y,z\" ,  ,"), list);
    EXPECT_EQ(added, 6);
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), QStringLiteral("a"), QStringLiteral("b"),
                                 QStringLiteral("'c,d' "), QStringLiteral("\"e;f\""), QStringLiteral("g"),
                                 QStringLiteral("x\"y,z\" ")}));

    QStringList none;
    EXPECT_EQ(SplitText(QStringLiteral(","), QStringLiteral(" , ,\r\n"), none), 0);
    EXPECT_TRUE(none.isEmpty());
}

TEST(Utils, ValueOfLineTakesTheFirstLineOfTheNameWithoutRegardToCase)
{
    const QString text = QStringLiteral("LatestSVer=1.2\r\nadhrefurl=http://a/?x=1\r\nADHrefUrl=http://b/\nDownADUrl=\nno equals");
    // Two lines match and the first wins, although the later one has the exact spelling. The value
    // starts after the first equals sign, so the one in ?x=1 stays part of it.
    EXPECT_EQ(ValueOfLine(text, QStringLiteral("ADHrefUrl")), QStringLiteral("http://a/?x=1"));
    EXPECT_EQ(ValueOfLine(text, QStringLiteral("LatestSVer")), QStringLiteral("1.2"));
    EXPECT_EQ(ValueOfLine(text, QStringLiteral("DownADUrl")), QString());
    EXPECT_EQ(ValueOfLine(text, QStringLiteral("no equals")), QString());
    // The name must match whole, so LatestSVer is not found by its beginning.
    EXPECT_EQ(ValueOfLine(text, QStringLiteral("Latest")), QString());
}

TEST(Utils, DecodeBase64SkipsJunkAndDropsAnIncompleteLastGroup)
{
    EXPECT_EQ(DecodeBase64(QStringLiteral("QUJD")), QByteArray("ABC"));
    EXPECT_EQ(DecodeBase64(QStringLiteral("QUJD\r\nRA==")), QByteArray("ABCD"));
    EXPECT_EQ(DecodeBase64(QStringLiteral("QUJDREU=")), QByteArray("ABCDE"));
    EXPECT_EQ(DecodeBase64(QStringLiteral("Q*U J\u4E2DD")), QByteArray("ABC"));
    EXPECT_EQ(DecodeBase64(QStringLiteral("QUJDRA")), QByteArray("ABC"));  // "RA" is incomplete
    EXPECT_EQ(DecodeBase64(QStringLiteral("=QUJD")), QByteArray("ABC"));   // stray padding
    // + is 62 and / is 63, so the bits are 111110 111111 111110 111111, regrouped as FB, FF and
    // BF. Bytes above 7F must come through unchanged.
    EXPECT_EQ(DecodeBase64(QStringLiteral("+/+/")), QByteArray("\xFB\xFF\xBF"));
    EXPECT_EQ(DecodeBase64(QString()), QByteArray());
}

TEST(Utils, EscapeQuotesDoublesEveryDoubleQuote)
{
    EXPECT_EQ(EscapeQuotes(QStringLiteral("a\"b\"\"'c")), QStringLiteral("a\"\"b\"\"\"\"'c"));
}

struct NumberCase {
    const char *text;
    bool isInteger;
    bool isFloat;
};

// GoogleTest finds this overload through the argument's type, so it has to stand in the namespace
// of NumberCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, WholeTextMustConvert)
{
    const QString text = QString::fromLatin1(GetParam().text);
    EXPECT_EQ(IsInteger(text), GetParam().isInteger);
    EXPECT_EQ(IsFloat(text), GetParam().isFloat);
}

// 2147483647 is the largest signed 32-bit integer; one more is no integer here but still a float.
// Blanks at either end, commas, hexadecimal and the words inf and nan are refused by both checks.
INSTANTIATE_TEST_SUITE_P(Table, NumberTextTest, ::testing::Values(
    NumberCase{"12", true, true}, NumberCase{"-7", true, true}, NumberCase{"+3", true, true},
    NumberCase{"1.5", false, true}, NumberCase{"-0.25", false, true}, NumberCase{"1e3", false, true},
    NumberCase{"2147483647", true, true}, NumberCase{"2147483648", false, true},
    NumberCase{"", false, false}, NumberCase{"-", false, false}, NumberCase{" 1", false, false},
    NumberCase{"1 ", false, false}, NumberCase{"1,5", false, false}, NumberCase{"1,000", false, false},
    NumberCase{"0x1F", false, false}, NumberCase{"abc", false, false}, NumberCase{"inf", false, false},
    NumberCase{"nan", false, false}));

TEST(Utils, SortStringListOrdersByGbkBytesAndKeepsEqualEntriesInOrder)
{
    // 阿 (B0A2) before 中 (D6D0) by GBK bytes, though not by code point; upper case before lower;
    // two characters outside the code page both count as "?" and so keep their order.
    const QString grin = QString::fromUcs4(U"x\U0001F600"), smile = QString::fromUcs4(U"x\U0001F642");
    // The three x entries all compare as the bytes 78 3F, so an unstable sort could swap them.
    QStringList list{QStringLiteral("中"), grin, QStringLiteral("阿"), QStringLiteral("x?"), smile,
                     QStringLiteral("a"), QStringLiteral("B")};
    SortStringList(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("B"), QStringLiteral("a"), grin, QStringLiteral("x?"), smile,
                                 QStringLiteral("阿"), QStringLiteral("中")}));
}

TEST(Utils, StringAndObjectLookups)
{
    const TStringIdList list{{QStringLiteral("张三"), 1}, {QStringLiteral("Li"), 2}, {QStringLiteral("li"), 3},
                             {QStringLiteral("again"), 2}};
    EXPECT_EQ(StringOfObject(list, 2), QStringLiteral("Li"));
    EXPECT_EQ(StringOfObject(list, 9), QString());
    // LI matches both Li and li, and the earlier entry gives 2. An unknown name gives 0, so 0
    // cannot serve as an id that callers need to tell apart.
    EXPECT_EQ(ObjectOfString(list, QStringLiteral("LI")), 2);
    EXPECT_EQ(ObjectOfString(list, QStringLiteral("张三")), 1);
    EXPECT_EQ(ObjectOfString(list, QStringLiteral("王五")), 0);
}

// --- Colours -------------------------------------------------------------------------------------

TEST(Utils, ColoursAsHexTextAreRedGreenBlue)
{
    // TColor keeps red in the lowest byte, so red is the number 255, while the hex text puts red
    // first. Both conversions have to swap: #12AB9C is the number 0x9CAB12.
    const TColor red = RGBToColor(0xFF, 0, 0);
    EXPECT_EQ(HexToColor(QStringLiteral("#FF0000")), red);
    EXPECT_EQ(ColorToHex(red), QStringLiteral("#FF0000"));
    EXPECT_EQ(HexToColor(QStringLiteral("#12ab9c")), RGBToColor(0x12, 0xAB, 0x9C));
    EXPECT_EQ(ColorToHex(RGBToColor(0x12, 0xAB, 0x9C)), QStringLiteral("#12AB9C"));
    EXPECT_EQ(ColorToHex(0), QStringLiteral("#000000"));

    EXPECT_EQ(HexToColor(QStringLiteral("255")), red); // a decimal value is a BGR colour value
    EXPECT_EQ(HexToColor(QStringLiteral("16777215")), RGBToColor(0xFF, 0xFF, 0xFF));
    // The result for bad text is 0, the same number as black, so a caller cannot tell the two
    // apart. "#0xFFFF" has the right length but an x among its digits.
    for (const char *bad : {"bogus", "#FFF", "#GG0000", "#0xFFFF", "#FF00001", ""})
        EXPECT_EQ(HexToColor(QString::fromLatin1(bad)), 0) << bad;

    // A system colour refers to the desktop's palette. Hex text holds its resolved RGB value, so
    // reading it back gives a plain colour; the decimal number brings back the system colour
    // itself.
    TColor btnFace = 0;
    ASSERT_TRUE(IdentToColor(QStringLiteral("clBtnFace"), btnFace));
    EXPECT_EQ(ColorToHex(btnFace), ColorToHex(ColorToRGB(btnFace)));
    EXPECT_EQ(HexToColor(ColorToHex(btnFace)), ColorToRGB(btnFace));
    EXPECT_EQ(HexToColor(QString::number(btnFace)), btnFace); // a negative decimal system colour
}

// --- Paths and files -----------------------------------------------------------------------------

struct ShortenCase {
    const char *path;
    int maxLen;
    const char *expected;
};

void PrintTo(const ShortenCase &c, std::ostream *os)
{
    *os << c.path << " at " << c.maxLen;
}

class ShortenPathTest : public ::testing::TestWithParam<ShortenCase> {};

TEST_P(ShortenPathTest, KeepsTheHeadAndTheTailFromTheSecondStop)
{
    const ShortenCase &c = GetParam();
    const QString shortened = ShortenPath(QString::fromLatin1(c.path), c.maxLen);
    EXPECT_EQ(shortened, QString::fromLatin1(c.expected));
    // A path that fits, or a limit of 6 or less, comes back whole and may exceed the limit. The
    // length is checked where a cut is made, and there the result fills the limit exactly.
    if (qstrlen(c.path) > uint(c.maxLen) && c.maxLen > 6) {
        EXPECT_EQ(shortened.size(), c.maxLen);
    }
}

// The path has 36 characters, its tail "/Data/abc.tb1" 13 and the dots 3. A limit of 20 leaves 20
// - 13 - 3 = 4 for the head, "C:/P"; 35 leaves 19. Without a separator the room is shared out: a
// limit of 10 leaves 7, of which 3 go in front and 4 behind.
INSTANTIATE_TEST_SUITE_P(Table, ShortenPathTest, ::testing::Values(
    ShortenCase{"C:/Program Files/Ledger/Data/abc.tb1", 20, "C:/P.../Data/abc.tb1"},
    ShortenCase{"C:/Program Files/Ledger/Data/abc.tb1", 6, "C:/Program Files/Ledger/Data/abc.tb1"},
    ShortenCase{"C:/Program Files/Ledger/Data/abc.tb1", 0, "C:/Program Files/Ledger/Data/abc.tb1"},
    ShortenCase{"C:/Program Files/Ledger/Data/abc.tb1", 36, "C:/Program Files/Ledger/Data/abc.tb1"},
    ShortenCase{"C:/Program Files/Ledger/Data/abc.tb1", 35, "C:/Program Files/Le.../Data/abc.tb1"},
    ShortenCase{"abcdefghijklmnopqrstuvwxyz", 10, "abc...wxyz"}, // no separator: the count decides
    ShortenCase{"abcdefghijklmnopqrstuvwxyz", 7, "ab...yz"}));

TEST(Utils, PathPieces)
{
    EXPECT_EQ(ExtractFileTitle(QStringLiteral("/home/u/Data/我的家.备份.tb1")), QStringLiteral("我的家.备份"));
    EXPECT_EQ(ExtractFileTitle(QStringLiteral("book")), QStringLiteral("book"));
    EXPECT_EQ(AddBackslash(QStringLiteral("/tmp")), QStringLiteral("/tmp/"));
    EXPECT_EQ(AddBackslash(QStringLiteral("/tmp/")), QStringLiteral("/tmp/"));
    // An empty path must not become "/", which would name the root folder.
    EXPECT_EQ(AddBackslash(QString()), QString());
    EXPECT_EQ(RemoveBackslash(QStringLiteral("/tmp//")), QStringLiteral("/tmp/")); // only one goes
    EXPECT_EQ(RemoveBackslash(QStringLiteral("/tmp")), QStringLiteral("/tmp"));
    EXPECT_EQ(RemoveBackslash(QStringLiteral("/")), QStringLiteral("/"));          // the root stays
    // Exactly one slash at the end lets callers append a file name directly.
    EXPECT_TRUE(GetTempFolder().endsWith(QLatin1Char('/')));
    EXPECT_FALSE(GetTempFolder().endsWith(QLatin1String("//")));
    EXPECT_TRUE(IsSameText(QStringLiteral("Data"), QStringLiteral("dATA")));
    EXPECT_FALSE(IsSameText(QStringLiteral("Data"), QStringLiteral("Data1")));
}

TEST(Utils, ValidFileNames)
{
    EXPECT_TRUE(IsValidFileName(QStringLiteral("我的家.tb1")));
    // 260 characters is the longest name accepted, and 261 is the first length refused.
    EXPECT_TRUE(IsValidFileName(QString(260, QLatin1Char('a'))));
    EXPECT_FALSE(IsValidFileName(QString(261, QLatin1Char('a'))));
    EXPECT_FALSE(IsValidFileName(QString()));
    for (QChar c : QStringLiteral("\\/:*?\"<>|"))
        EXPECT_FALSE(IsValidFileName(QStringLiteral("a") + c + QStringLiteral("b"))) << c.toLatin1();
}

TEST(Utils, ListFilesNamesMatchingFilesOnly)
{
    QTemporaryDir dir;
    for (const char *name : {"a.tb1", "B.TB1", "c.txt", "noext", ".hidden.tb1"})
        touch(dir.filePath(QString::fromLatin1(name)));
    // The folder's name fits the pattern, so its absence below shows that folders are left out.
    QDir(dir.path()).mkdir(QStringLiteral("folder.tb1"));

    // ListFiles replaces what the list held, so this entry must be gone afterwards.
    QStringList list{QStringLiteral("stale")};
    ListFiles(dir.path(), QStringLiteral("*.tb1"), list);
    EXPECT_THAT(list, ::testing::UnorderedElementsAre(QStringLiteral("a.tb1"), QStringLiteral("B.TB1"),
                                                      QStringLiteral(".hidden.tb1")));
    // "*.*" takes noext as well, though it has no dot, which makes five files.
    ListFiles(dir.path(), QStringLiteral("*.*"), list);
    EXPECT_EQ(list.size(), 5);
    ListFiles(dir.filePath(QStringLiteral("missing")), QStringLiteral("*"), list);
    EXPECT_TRUE(list.isEmpty());
}

TEST(Utils, DeleteFilesTakesNamesThatHoldCommas)
{
    QTemporaryDir dir;
    const QString withComma = dir.filePath(QStringLiteral("a,b.tb1"));
    // If the name were cut at its comma, its pieces would be a and b.tb1; these neighbours must
    // survive.
    const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b.tb1"));
    for (const QString &f : {withComma, a, b})
        touch(f);

    EXPECT_TRUE(DeleteFiles({withComma}, false, false));
    EXPECT_FALSE(QFile::exists(withComma));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));

    // One missing file makes the whole call false, so false does not mean that nothing was
    // deleted.
    EXPECT_FALSE(DeleteFiles({a, dir.filePath(QStringLiteral("missing"))}, false, false));
    EXPECT_FALSE(QFile::exists(a)); // the others are still deleted
}

TEST(Utils, DeleteFilesAsksWhenToldAndKeepsTheFilesOnNo)
{
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("x.tb1"));
    touch(f);
    RecordingUserInterface ui;
    // The answers are used in order: No for the first call, Yes for the second.
    ui.boxAnswers = {IDNO, IDYES};

    EXPECT_FALSE(DeleteFiles({f}, false, true));
    EXPECT_TRUE(QFile::exists(f));
    EXPECT_TRUE(DeleteFiles({f}, false, true));
    EXPECT_FALSE(QFile::exists(f));
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST(Utils, DeleteFilesMovesToTheTrash)
{
    // The trash lies below the user's data folder; the test has a home of its own, on the file
    // system of the file, so that the real trash is never touched. The data folder does not exist
    // yet: the file must still land in the trash, not in "files" below the working folder.
    QTemporaryDir sandbox;
    ASSERT_TRUE(sandbox.isValid());
    const QByteArray previousHome = qgetenv("HOME"), previousData = qgetenv("XDG_DATA_HOME");
    // Both variables must be set before DeleteFiles runs, because the place of the trash is
    // derived from them.
    qputenv("HOME", sandbox.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", sandbox.filePath(QStringLiteral("share")).toLocal8Bit());
    const QString f = sandbox.filePath(QStringLiteral("book.tb1"));
    touch(f);

    EXPECT_TRUE(DeleteFiles({f}, true, false));
    EXPECT_FALSE(QFile::exists(f));
    EXPECT_TRUE(QFile::exists(sandbox.filePath(QStringLiteral("share/Trash/files/book.tb1"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("files/book.tb1")));
    qputenv("HOME", previousHome);
    qputenv("XDG_DATA_HOME", previousData);
}

// --- Desktop services ----------------------------------------------------------------------------

namespace {

// Installs itself on construction and takes itself out on destruction, so the registered pointer
// does not outlast the object.
class FakeDesktop final : public IDesktopServices
{
public:
    FakeDesktop() { SetDesktopServices(this); }
    ~FakeDesktop() override { SetDesktopServices(nullptr); }
    bool hasSoundDevice() override { return true; }
    void postKeyDown(QObject *window, int key) override { posted.push_back({window, key}); }
    std::vector<std::pair<QObject *, int>> posted;
};

class FakeDownloader final : public IFileDownloader
{
public:
    // Covers a file that is written, a success reported without a file, and an exception.
    enum Mode { Write, ClaimWithoutFile, Throw };
    explicit FakeDownloader(Mode m) : mode(m) { SetFileDownloader(this); }
    ~FakeDownloader() override { SetFileDownloader(nullptr); }
    bool downloadFile(const QString &, const QString &fileName) override
    {
        if (mode == Throw)
            throw std::runtime_error("connection reset");
        if (mode == Write)
            touch(fileName);
        return true;
    }
    Mode mode;
};

} // namespace

TEST(DesktopServices, AnswerNegativelyUntilInstalled)
{
    // These answers hold as long as no earlier test has left a fake installed.
    EXPECT_FALSE(HasSoundDevice());
    PostKeyDown(nullptr, 13); // nothing happens
    QTemporaryDir dir;
    EXPECT_FALSE(DownloadFile(QStringLiteral("http://127.0.0.1/x"), dir.filePath(QStringLiteral("x"))));

    FakeDesktop desktop;
    QObject window;
    EXPECT_TRUE(HasSoundDevice());
    PostKeyDown(nullptr, 13);
    // Of the two calls this one alone is recorded: a null window is dropped before the service
    // sees it.
    PostKeyDown(&window, 13);
    ASSERT_EQ(desktop.posted.size(), 1u);
    EXPECT_EQ(desktop.posted[0], std::make_pair(&window, 13));
}

TEST(DesktopServices, DownloadFileIsFalseOnAnyFailure)
{
    QTemporaryDir dir;
    const QString url = QStringLiteral("http://127.0.0.1/ad.jpg");
    const QString target = dir.filePath(QStringLiteral("ad.jpg"));
    {
        // DownloadFile has to turn the exception into false; if it escaped, the test would fail.
        FakeDownloader throwing(FakeDownloader::Throw);
        EXPECT_FALSE(DownloadFile(url, target));
    }
    {
        // The downloader reports success but target does not exist, so DownloadFile must look for
        // the file itself. The throwing case before this left no file there either.
        FakeDownloader claiming(FakeDownloader::ClaimWithoutFile);
        EXPECT_FALSE(DownloadFile(url, target));
    }
    // The blocks above have ended the earlier fakes; a destructor running after this line would
    // uninstall this one.
    FakeDownloader writing(FakeDownloader::Write);
    // Refused without a download, since this fake would have written the file and reported
    // success.
    EXPECT_FALSE(DownloadFile(QString(), target));
    EXPECT_TRUE(DownloadFile(url, target));
    EXPECT_TRUE(QFile::exists(target));
}
