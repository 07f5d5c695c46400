/*
 * Takes pick item texts apart and searches them by name or by pinyin initials. SplitItem yields up
 * to two name parts and a colour, and both FilterItems and PreSearchKey compare those parts and
 * their initials with what the user typed. Comparison ignores case for ASCII letters, as both
 * sides pass through AsciiUpper.
 */
#include "controls/PickItems.h"

#include <QByteArray>

#include "controls/ControlUtils.h"
#include "model/DicTableUT.h"
#include "store/GbkText.h"

namespace {

struct InitialRange {
    char Letter;
    unsigned First;
    unsigned Last;
};

// Both ends of a range are inclusive, and the codes are two GBK bytes with the lead byte high. The
// letters I, U and V have no range.
constexpr InitialRange initialRanges[] = {
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD188}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
};

// The prefix must already be in upper case, since just the text is converted.
bool startsWith(const QString &text, const QString &prefix)
{
    return AsciiUpper(text).startsWith(prefix);
}

} // namespace

TPickItemParts SplitItem(const TPickItem &item)
{
    TPickItemParts s;
    s.Key = item.Key;
    QString text = item.Text;
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // Both "@$FF" and "@255" give the colour value 255. The text is cut at the first '@' even when
    // no number follows, and then the item has no colour.
    if (at >= 0) {
        QString number = text.mid(at + 1).trimmed();
        bool ok = false;
        const uint value = number.startsWith(QLatin1Char('$')) ? number.mid(1).toUInt(&ok, 16) : number.toUInt(&ok, 10);
        if (ok) {
            s.HasColor = true;
            s.Color = ToQColor(TColor(value));
        }
        text.truncate(at);
    }
    // The separators are tried in this order, not by position: "a|b,c" splits at the comma into
    // "a|b" and "c". Parts found this way keep their spaces, so FilterItems trims them itself.
    for (QChar separator : {QChar(u','), QChar(4), QChar(u'|')}) {
        const qsizetype i = text.indexOf(separator);
        if (i >= 0) {
            s.Part1 = text.left(i);
            s.Part2 = text.mid(i + 1);
            return s;
        }
    }
    s.Part1 = text.trimmed();
    return s;
}

QString ItemDisplayText(const QString &text)
{
    return DicDisplayText(text);
}

char PinyinInitial(unsigned char b1, unsigned char b2)
{
    const unsigned code = unsigned(b1) * 256 + b2;
    for (const InitialRange &r : initialRanges)
        if (code >= r.First && code <= r.Last)
            return r.Letter;
    return ' ';
}

// Gives one character per encoded character, with ASCII kept as it is and a space for a code
// outside the ranges. A count of 0 means no limit: "A奖金" gives "AJJ", and with count 2 "AJ".
QString PinyinInitials(const QString &text, int count)
{
    const QByteArray bytes = gbk::encode(text);
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size() && (count == 0 || out.size() < count); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += char(b);
        } else {
            // A lead byte at the very end is paired with 0 instead of reading past the buffer.
            const auto b2 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
            out += PinyinInitial(b, static_cast<unsigned char>(b2));
            ++i;
        }
    }
    return AsciiUpper(QString::fromLatin1(out));
}

QString AsciiUpper(const QString &text)
{
    QString t = text;
    for (QChar &c : t)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return t;
}

TPickItems FilterItems(const TPickItems &items, const QString &search)
{
    const QString s = AsciiUpper(search);
    if (s.isEmpty())
        return items;
    // At least 1 after the check above, which matters because PinyinInitials takes 0 as no limit.
    const int n = int(s.size());
    // The items the text names whole (a name, or all of a name's initials) come first: "JJ" picks 奖金
    // before 居家物业, whose initials only begin so.
    TPickItems exact, found;
    for (const TPickItem &item : items) {
        const TPickItemParts parts = SplitItem(item);
        const QString part1 = parts.Part1.trimmed(), part2 = parts.Part2.trimmed();
        if (AsciiUpper(part1) == s || AsciiUpper(part2) == s || PinyinInitials(part1, 0) == s
            || PinyinInitials(part2, 0) == s)
            exact.push_back(item);
        else if (AsciiUpper(parts.Part1).contains(s) || AsciiUpper(parts.Part2).contains(s)
                 || PinyinInitials(part1, n).startsWith(s) || PinyinInitials(part2, n).startsWith(s))
            found.push_back(item);
    }
    return exact + found;
}

// The first matching item in list order wins, so 'j' finds 奖金 through its initial J; without a
// match the key is left untouched.
bool PreSearchKey(const TPickItems &items, QChar ch, int &key)
{
    const QString c = AsciiUpper(QString(ch));
    for (const TPickItem &item : items) {
        const TPickItemParts parts = SplitItem(item);
        if (startsWith(parts.Part1, c) || startsWith(parts.Part2, c) || PinyinInitials(parts.Part1, 1).startsWith(c)
            || PinyinInitials(parts.Part2, 1).startsWith(c)) {
            key = item.Key;
            return true;
        }
    }
    return false;
}
