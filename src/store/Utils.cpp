/*
 * Gives the rest of the program small conversions and checks for texts, dates, colours and paths,
 * plus a few file operations. Most routines work only on their arguments and answer unusable input
 * with an empty text, 0 or false, so a caller who must tell a real 0 from a failure has to check
 * first. The character tests at the top serve the splitting, number and colour routines, and the
 * base64 helpers feed DecodeBase64. The file routines at the end look at or change the disk, and
 * DeleteFiles may ask the user before it acts.
 */
#include "store/Utils.h"

#include "store/GbkText.h"
#include "store/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <cmath>

// --- Process-wide values -------------------------------------------------------------------------

QString BuildDateOf(QStringView stamp)
{
    return stamp.contains(QLatin1Char('#')) ? QStringLiteral("2004-08-10") : stamp.toString();
}

// Set during static initialization, so initializers of globals in other source files cannot rely
// on it being filled yet. BuildDateOf itself depends on no such value.
const QString BuildDate = BuildDateOf(BuildDateStamp);

QString LastNavigation;

// --- Texts ---------------------------------------------------------------------------------------

namespace {

// Narrower than QChar::isDigit, which also accepts the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return isAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
               || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool isLeadingSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || isLineBreak(c);
}

// The value of a base64 symbol; -1 for a character outside the alphabet.
int base64Value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '+')
        return 62;
    if (u == '/')
        return 63;
    return -1;
}

// Differs from the -1 of base64Value, so that padding is stored in a group while junk is skipped.
constexpr int Pad = -2; // a "=" inside a group

// The bytes of one group of four symbols: three, or fewer when it ends in padding.
void appendBase64Group(const std::array<int, 4> &group, QByteArray &out)
{
    // Counts the symbols before the first padding; anything after it in the group is ignored.
    int symbols = 0;
    while (symbols < 4 && group[size_t(symbols)] != Pad)
        ++symbols;
    // Each symbol adds six bits, missing ones as zeros, and n symbols give n - 1 bytes. "TQ=="
    // holds 19 and 16, which make 0x4D0000, and one byte, 0x4D or "M", is taken from the top.
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits = (bits << 6) | uint32_t(i < symbols ? group[size_t(i)] : 0);
    for (int i = 0; i < symbols - 1; ++i)
        out += char((bits >> (16 - 8 * i)) & 0xFF);
}

} // namespace

bool IsSameText(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString EscapeQuotes(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('"'), QLatin1String("\"\""));
}

int NthCharFromRight(const QString &text, QChar ch, int n)
{
    if (n <= 0)
        return 0;
    // In "a/b/c" the second "/" from the right has index 1, so the answer is 2. The result being
    // one-based leaves 0 free for "not found".
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text[i] == ch && --n == 0)
            return int(i + 1);
    return 0;
}

int SplitText(const QString &separators, const QString &text, QStringList &list)
{
    int added = 0;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        // This also swallows the LF of a CR LF pair, whose CR ended the piece before.
        while (pos < n && isLeadingSpace(text[pos]))
            ++pos;
        const qsizetype start = pos;
        // A null quote means outside quotes. Inside, only the same quote character closes the
        // stretch, so separators, line breaks and the other kind of quote are ordinary text; an
        // unclosed quote runs to the end. With "," as separator, a,"b,c" gives two pieces.
        QChar quote;
        for (; pos < n; ++pos) {
            const QChar c = text[pos];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (isQuote(c)) {
                quote = c;
            } else if (separators.contains(c) || isLineBreak(c)) {
                break;
            }
        }
        // Two separators in a row leave start equal to pos, so no empty piece is added. Blanks at
        // the end of a piece are kept.
        if (pos > start) {
            list << text.mid(start, pos - start);
            ++added;
        }
        ++pos; // past the separator
    }
    return added;
}

QByteArray DecodeBase64(const QString &text)
{
    QByteArray out;
    std::array<int, 4> group{};
    size_t filled = 0;
    for (QChar c : text) {
        int value = base64Value(c);
        // A "=" counts as padding only once a group has begun; elsewhere it stays -1 and is
        // skipped like any other foreign character.
        if (value < 0 && c == QLatin1Char('=') && filled > 0)
            value = Pad;
        if (value == -1)
            continue; // junk, or padding where no group has begun
        group[filled++] = value;
        if (filled == group.size()) {
            appendBase64Group(group, out);
            filled = 0;
        }
    }
    return out; // an incomplete last group is dropped
}

bool IsInteger(const QString &text)
{
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    const QStringView digits = QStringView(text).mid(digitsFrom);
    // The digits are checked here because toInt alone would also accept surrounding blanks.
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit))
        return false;
    bool ok = false;
    // The conversion is needed for the range: "2147483647" passes and "2147483648" does not.
    text.toInt(&ok, 10);
    return ok;
}

bool IsFloat(const QString &text)
{
    if (text.isEmpty() || text.trimmed().size() != text.size())
        return false;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

QString ValueOfLine(const QString &text, const QString &name)
{
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only the first "=" divides the line, so "a=b=c" has the value "b=c". Blanks around the
        // name are not trimmed and would prevent a match.
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && line.left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).toString();
    }
    return {};
}

void SortStringList(QStringList &list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QString &a, const QString &b) { return gbk::compare(a, b) < 0; });
}

QString StringOfObject(const TStringIdList &list, int id)
{
    for (const TStringIdItem &item : list)
        if (item.id == id)
            return item.text;
    return {};
}

// An entry whose own id is 0 cannot be told from a missing one by the result.
int ObjectOfString(const TStringIdList &list, const QString &text)
{
    for (const TStringIdItem &item : list)
        if (IsSameText(item.text, text))
            return item.id;
    return 0;
}

// --- Dates ---------------------------------------------------------------------------------------

TDateTime StrToDatePart(const QString &text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    // "2005-05-10 08:30" is cut to "2005-05-10". A text that begins with a blank leaves an empty
    // date part, which is no date.
    const QString datePart = blank < 0 ? text : text.left(blank);
    return DateToDateTime(QDate::fromString(datePart, QLatin1String(DateFormat)));
}

QString DateToChineseText(TDateTime date)
{
    if (DatePart(date) <= 0)
        return {};
    const QDate d = DateTimeToDate(date);
    return QStringLiteral("%1年%2月%3日")
        .arg(QString::number(d.year()), QString::number(d.month()), QString::number(d.day()));
}

QString ShortDateToChinese(const QString &text)
{
    // "2005-10-05" becomes "2005#10#5#" (with a private-use placeholder for "#"): every "-0" and
    // then every "-" is a placeholder, and the placeholders are filled with 年, 月, 日.
    constexpr QChar placeholder(0xE000);
    // The added "-" supplies the third mark, the one that becomes 日 after the day.
    QString marked = text + QLatin1Char('-');
    // Must run before the plain "-" is replaced, since the leading zero can only be recognized
    // together with its dash.
    marked.replace(QLatin1String("-0"), QString(placeholder));
    marked.replace(QLatin1Char('-'), placeholder);

    static const QString fills[] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
    QString out;
    size_t filled = 0;
    for (QChar c : marked) {
        if (c != placeholder)
            out += c;
        else if (filled < std::size(fills))
            out += fills[filled++];
    }
    return out;
}

bool IsValidDate(TDateTime date)
{
    return date > 0 && date < 401769; // 401769 is 3000-01-01
}

int YearOfDate(TDateTime date)
{
    return DateTimeToDate(date).year();
}

TDateTime SameDateInYear(int year, TDateTime date)
{
    const QDate d = DateTimeToDate(date);
    // QDate(2005, 2, 29) would be invalid, so 2004-02-29 moved to 2005 becomes 2005-02-28. The
    // time of day is lost in the result.
    const bool lostLeapDay = d.month() == 2 && d.day() == 29 && !QDate::isLeapYear(year);
    return DateToDateTime(QDate(year, d.month(), lostLeapDay ? 28 : d.day()));
}

// --- Colours -------------------------------------------------------------------------------------

QString ColorToHex(TColor color)
{
    const uint32_t bgr = uint32_t(ColorToRGB(color));
    // TColor keeps red in the lowest byte, so the outer bytes change places: 0x00FF8040 becomes
    // 0x4080FF, shown as "#4080FF". Bits above the three colour bytes are masked off.
    const uint32_t rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    // The padding keeps six digits for colours with little red: 0xFF becomes "#0000FF".
    return QLatin1Char('#') + QString::number(rgb, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

TColor HexToColor(const QString &text)
{
    // All six characters are checked beforehand because toUInt would accept a sign among them.
    if (text.size() == 7 && text[0] == QLatin1Char('#') && isHexDigits(QStringView(text).mid(1))) {
        const uint32_t rgb = text.mid(1).toUInt(nullptr, 16);
        return RGBToColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    }
    // The text "0" and an unreadable text give the same result.
    return IsInteger(text) ? TColor(text.toInt()) : 0;
}

// --- Paths and files -----------------------------------------------------------------------------

QString ExtractFileTitle(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

QString AddBackslash(const QString &path)
{
    // An empty path stays empty; with a "/" added it would turn into the root folder.
    return path.isEmpty() || path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString RemoveBackslash(const QString &path)
{
    return path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
}

QString GetTempFolder()
{
    return AddBackslash(QDir::tempPath());
}

QString ShortenPath(const QString &path, int maxLen)
{
    const qsizetype len = path.size();
    if (len <= maxLen || maxLen <= 6)
        return path;
    // Walk back to the second stop. Every character with at least maxLen - 8 after it is a stop, so
    // the tail holds at most maxLen - 6 characters and the head keeps at least two.
    qsizetype i = len - 1;
    for (int stops = 0; i > 0; --i) {
        const bool stop = path[i] == QLatin1Char('/') || len - 1 - i >= maxLen - 8;
        if (stop && ++stops == 2)
            break;
    }
    const QString tail = path.mid(i);
    // The head gets what the dots and the tail leave over. "/home/user/books/ledger.db" (26
    // characters) with maxLen 24 stops at the last two "/", the tail "/books/ledger.db" takes 16,
    // and 5 remain for the head: "/home.../books/ledger.db".
    return path.left(maxLen - 3 - tail.size()) + QLatin1String("...") + tail;
}

bool SamePath(const QString &a, const QString &b)
{
    // Only the path texts are compared: the files need not exist, and symbolic links are not
    // followed.
    return !a.isEmpty() && QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

QString FreeFileName(const QString &wanted)
{
    if (!QFileInfo::exists(wanted))
        return wanted;
    const QFileInfo info(wanted);
    // Only the last extension is split off, so "a.tar.gz" is followed by "a.tar(2).gz".
    const QString stem = QDir(info.absolutePath()).filePath(info.completeBaseName());
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Counting starts at 2 because the wanted name itself is the first. Nothing is created here,
    // so a second call before the file is written gives the same name again.
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1(%2)%3").arg(stem).arg(n).arg(ext);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool IsValidFileName(const QString &name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    // The length counts UTF-16 units, not bytes. As both slashes are forbidden, a name with a
    // folder part fails.
    return !name.isEmpty() && name.size() <= 260
           && std::none_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); });
}

void ListFiles(const QString &folder, const QString &mask, QStringList &list)
{
    // For Qt "*.*" demands a dot in the name, so it is widened to include files without an
    // extension.
    const QString filter = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    // The assignment replaces the old contents, and a folder that does not exist leaves the list
    // empty. Hidden files are included.
    list = QDir(folder).entryList({filter}, QDir::Files | QDir::Hidden, QDir::Name);
}

namespace {

// Qt 6.4 answers success when the user's data folder (where the home trash lies) is missing, and
// moves the file into "files" below the working folder. Make the folder first; should the trash path
// still come back relative, put the file back and report the failure.
bool moveToTrash(const QString &name)
{
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile file(name);
    if (!file.moveToTrash())
        return false;
    // After a successful move fileName() gives the file's place in the trash, which is what the
    // check looks at.
    if (QFileInfo(file.fileName()).isAbsolute())
        return true;
    QFile::rename(file.fileName(), name);
    return false;
}

} // namespace

bool DeleteFiles(const QStringList &names, bool toRecycleBin, bool confirm)
{
    // Nothing to delete counts as success, and no question is asked.
    if (names.isEmpty())
        return true;
    if (confirm) {
        const QString question = toRecycleBin ? QStringLiteral("确实要把这 %1 个文件放入回收站吗？")
                                              : QStringLiteral("确实要删除这 %1 个文件吗？");
        if (!AskYesNo(question.arg(names.size())))
            return false;
    }
    bool all = true;
    for (const QString &name : names) {
        // The deletion is done before its result is combined with the others; inside the "&&" it
        // would be skipped for every file after the first failure.
        const bool gone = toRecycleBin ? moveToTrash(name) : QFile::remove(name);
        all = all && gone;
    }
    return all;
}
