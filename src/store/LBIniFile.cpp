/*
 * Reads and changes ini files held as GBK text. Operations on a file take one shared lock, load
 * the whole file into lines and look up section and key without regard to case; a change edits the
 * line list and then replaces the file in one go. Lines that a change does not touch are written
 * back byte for byte. The typed readers and writers go through the string ones, and a missing,
 * empty or unreadable value yields the caller's default.
 */
#include "store/LBIniFile.h"

#include "store/ErrProcess.h"
#include "store/GbkText.h"
#include "store/Utils.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QMutex>

#include <optional>
#include <vector>

namespace {

constexpr int ValueBuffer = 1024;   // a value read back holds at most ValueBuffer - 1 characters
constexpr int SectionBuffer = 16384; // the section read: key=value lines, each ended by a NUL

// One lock serves all instances, since two of them may name the same file. It is not recursive:
// code that holds it must keep to the helpers above and not call a public method that locks again,
// or it would deadlock.
QMutex &iniLock()
{
    static QMutex lock;
    return lock;
}

// One line of an ini file: its bytes as they stand and the decoded text.
struct Line {
    // Keeps a trailing CR but not the LF; the text beside it has neither.
    QByteArray raw;
    QString text;
};

struct IniText {
    std::vector<Line> lines;
    // Remembers whether an LF follows the last line, so that save does not add one to a file that
    // had none.
    bool endsWithNewline = true;
};

IniText load(const QString &fileName)
{
    IniText ini;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return ini;
    const QByteArray all = f.readAll();
    if (all.isEmpty())
        return ini;
    // Splitting "a\r\nb\r\n" at LF gives "a\r", "b\r" and an empty tail. The tail is no line and
    // is dropped; kept, it would add an empty line with each load and save.
    QList<QByteArray> parts = all.split('\n');
    ini.endsWithNewline = all.endsWith('\n');
    if (ini.endsWithNewline)
        parts.removeLast();
    ini.lines.reserve(size_t(parts.size()));
    for (QByteArray &p : parts) {
        QByteArray content = p.endsWith('\r') ? p.chopped(1) : p;
        ini.lines.push_back({p, gbk::decode(content)});
    }
    return ini;
}

bool save(const QString &fileName, const IniText &ini)
{
    QByteArray out;
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        out += ini.lines[i].raw;
        if (i + 1 < ini.lines.size() || ini.endsWithNewline)
            out += '\n';
    }
    // The folder has to exist before the file can be written into it.
    MakePrivatePath(QFileInfo(fileName).absolutePath());
    QString error;
    if (WriteFileAtomically(fileName, out, &error))
        return true;
    // The former file stays as it was; the failure goes to the error log.
    TErrProcess::WriteException(QStringLiteral("不能写入文件 %1：%2").arg(fileName, error), QStringLiteral("EFileError"),
                                fileName);
    return false;
}

// The CR is part of the raw bytes because save adds only the LF; together they make the CR LF line
// end.
Line makeLine(const QString &text)
{
    return {gbk::encode(text) + "\r", text};
}

// The section name of a "[name]" line.
std::optional<QString> sectionName(const QString &line)
{
    // "[ Main ] x" gives "Main", and without a closing bracket the rest of the line is the name.
    // "[]" gives an empty name, which still counts as a header, unlike the nullopt of other lines.
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool isComment(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char(';'));
}

// A "key=value" line split into its trimmed parts.
bool splitEntry(const QString &line, QString &key, QString &value)
{
    if (isComment(line))
        return false;
    // The first '=' separates, so "a=b=c" gives key "a" and value "b=c". This is why putValue
    // refuses a key that contains '='.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    return !key.isEmpty();
}

// A value that holds a line end (or could be taken for an escaped one) is written escaped, so that
// it stays one line and one value: the marker, then the text with "%", CR and LF as %25, %0D, %0A.
const QString EscapeMarker = QStringLiteral("%LB%");

QString escapeValue(const QString &value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')) && !value.startsWith(EscapeMarker))
        return value;
    // "%" has to be replaced first, or the percent signs of %0D and %0A would be escaped again.
    // "50%" followed by LF becomes "%LB%50%25%0A".
    QString out = value;
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    out.replace(QLatin1Char('\r'), QLatin1String("%0D"));
    out.replace(QLatin1Char('\n'), QLatin1String("%0A"));
    return EscapeMarker + out;
}

QString unescapeValue(const QString &value)
{
    if (!value.startsWith(EscapeMarker))
        return value;
    QString out;
    const QString body = value.mid(EscapeMarker.size());
    // One pass from left to right, so that a decoded "%" is not read again as the start of a code:
    // "%250A" gives the text "%0A" and not a line feed. A "%" with an unknown or incomplete code
    // after it stays as it is.
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QStringView code = QStringView(body).mid(i + 1, 2);
        if (body[i] == QLatin1Char('%') && code.size() == 2) {
            const QChar decoded = code == u"25" ? QChar(u'%') : code.compare(u"0D", Qt::CaseInsensitive) == 0 ? QChar(u'\r')
                                : code.compare(u"0A", Qt::CaseInsensitive) == 0 ? QChar(u'\n') : QChar();
            if (!decoded.isNull()) {
                out += decoded;
                i += 2;
                continue;
            }
        }
        out += body[i];
    }
    return out;
}

// Keys and section names are never escaped: one with a line end (or a NUL) is refused.
bool isPlainName(const QString &name)
{
    return !name.contains(QLatin1Char('\r')) && !name.contains(QLatin1Char('\n')) && !name.contains(QChar(u'\0'));
}

QString stripQuotes(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front(), last = value.back();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && first == last)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// The range [begin, end) of a section's body lines, or -1 when the section is missing.
struct SectionRange {
    qsizetype header = -1;
    qsizetype begin = -1;
    qsizetype end = -1;
};

// The first section with the name wins, and its body runs to the next header of whatever name or
// to the end of the file. A later section of the same name is therefore not seen by the lookups.
SectionRange findSection(const IniText &ini, const QString &section)
{
    SectionRange r;
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        const auto name = sectionName(ini.lines[i].text);
        if (!name)
            continue;
        if (r.header >= 0) {
            r.end = qsizetype(i);
            return r;
        }
        if (name->compare(section, Qt::CaseInsensitive) == 0) {
            r.header = qsizetype(i);
            r.begin = qsizetype(i) + 1;
        }
    }
    if (r.header >= 0)
        r.end = qsizetype(ini.lines.size());
    return r;
}

// Returns the index of the first matching line, or -1. For a missing section begin and end are
// both -1, so the loop does not run.
qsizetype findKey(const IniText &ini, const SectionRange &r, const QString &ident)
{
    QString key, value;
    for (qsizetype i = r.begin; i < r.end; ++i)
        if (splitEntry(ini.lines[size_t(i)].text, key, value) && key.compare(ident, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<QString> readValue(const QString &fileName, const QString &section, const QString &ident)
{
    const IniText ini = load(fileName);
    const SectionRange r = findSection(ini, section);
    if (r.header < 0)
        return std::nullopt;
    const qsizetype i = findKey(ini, r, ident);
    if (i < 0)
        return std::nullopt;
    QString key, value;
    splitEntry(ini.lines[size_t(i)].text, key, value);
    // The quotes come off before the escape marker is looked for, and the cut comes last, so the
    // limit of 1023 counts decoded characters.
    return unescapeValue(stripQuotes(value)).left(ValueBuffer - 1);
}

// Puts a value into the text (Changed telling whether it changed it): false when the names are
// refused.
bool putValue(IniText &ini, const QString &section, const QString &ident, const QString &value, bool &changed)
{
    changed = false;
    // Such names would not read back as written: a ']' would end the header early, an '=' would
    // move the split into the key, and a line end would break the line in two.
    if (!isPlainName(section) || !isPlainName(ident) || ident.contains(QLatin1Char('=')) || section.contains(QLatin1Char(']')))
        return false;
    const Line entry = makeLine(ident + QLatin1Char('=') + escapeValue(value));
    const SectionRange r = findSection(ini, section);
    if (r.header < 0) {
        if (!ini.lines.empty() && !ini.endsWithNewline)
            ini.endsWithNewline = true;
        ini.lines.push_back(makeLine(QLatin1Char('[') + section + QLatin1Char(']')));
        ini.lines.push_back(entry);
        // The new entry is now the last line, and it ends with a line end like the others.
        ini.endsWithNewline = true;
        changed = true;
        return true;
    }
    const qsizetype i = findKey(ini, r, ident);
    // A value the file holds already in these very words is not written again.
    if (i >= 0 && ini.lines[size_t(i)].text == entry.text)
        return true;
    changed = true;
    if (i >= 0) {
        ini.lines[size_t(i)] = entry;
    } else {
        // After the section's last non-empty line, so that a blank line before the next section stays.
        qsizetype at = r.end;
        // With the body "a=1", "" before the next header, the position moves back from the header
        // to just after "a=1".
        while (at > r.begin && ini.lines[size_t(at - 1)].text.trimmed().isEmpty())
            --at;
        ini.lines.insert(ini.lines.begin() + at, entry);
        if (at == qsizetype(ini.lines.size()) - 1)
            ini.endsWithNewline = true;
    }
    return true;
}

// The values into the file in one replacement of it, all or none.
bool writeValues(const QString &fileName, const QString &section, const TLBIniFile::Values &values)
{
    // All values go into one loaded text, each seeing the changes of those before it. A refused
    // name returns before save, so the file then takes none of them. If nothing changed, the
    // result is true without touching the disk.
    IniText ini = load(fileName);
    bool changed = false;
    for (const auto &[ident, value] : values) {
        bool one = false;
        if (!putValue(ini, section, ident, value, one))
            return false;
        changed = changed || one;
    }
    return !changed || save(fileName, ini);
}

} // namespace

QString TLBIniFile::ReadProfileString(const QString &fileName, const QString &section,
                                      const QString &ident, const QString &defaultValue)
{
    QMutexLocker lock(&iniLock());
    const auto value = readValue(fileName, section, ident);
    // A key that is present with an empty value counts as missing and gives the default.
    return (value && !value->isEmpty()) ? *value : defaultValue;
}

QString TLBIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    return ReadProfileString(FileName, section, ident, defaultValue);
}

QString TLBIniFile::ReadStringNoDef(const QString &section, const QString &ident) const
{
    return ReadString(section, ident, QString());
}

int TLBIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue) const
{
    bool ok = false;
    // The whole text must be a number: "12x" or an empty text gives the default, not 12 or 0.
    const int v = ReadStringNoDef(section, ident).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

TDateTime TLBIniFile::ReadDate(const QString &section, const QString &ident, TDateTime defaultValue) const
{
    TDateTime v = 0;
    return TextToDateTime(ReadStringNoDef(section, ident), v) ? v : defaultValue;
}

bool TLBIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) const
{
    const QString v = ReadStringNoDef(section, ident);
    if (v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("0"))
        return false;
    return defaultValue;
}

TColor TLBIniFile::ReadColor(const QString &section, const QString &ident, TColor defaultValue) const
{
    TColor c = 0;
    return TextToColor(ReadStringNoDef(section, ident), c) ? c : defaultValue;
}

bool TLBIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    // The lock covers loading, changing and saving together. Released in between, it would let
    // another thread's write be overwritten with the older text.
    QMutexLocker lock(&iniLock());
    return writeValues(FileName, section, {{ident, value}});
}

bool TLBIniFile::WriteStrings(const QString &section, const Values &values)
{
    QMutexLocker lock(&iniLock());
    return writeValues(FileName, section, values);
}

bool TLBIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    return WriteString(section, ident, QString::number(value));
}

bool TLBIniFile::WriteDateTime(const QString &section, const QString &ident, TDateTime value)
{
    // 45000 is written as "2023-03-15" and 45000.5 as "2023-03-15 12:00:00". Day 0 without a time
    // is written as an empty text, which ReadDate later answers with its default.
    const bool hasTime = value != DatePart(value);
    return WriteString(section, ident, hasTime ? DateTimeToText(value) : DateToText(value));
}

bool TLBIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    return WriteString(section, ident, BoolToText(value));
}

bool TLBIniFile::WriteColor(const QString &section, const QString &ident, TColor value)
{
    return WriteString(section, ident, ColorToHex(value));
}

bool TLBIniFile::DeleteKey(const QString &section, const QString &ident)
{
    QMutexLocker lock(&iniLock());
    IniText ini = load(FileName);
    const SectionRange r = findSection(ini, section);
    const qsizetype i = r.header < 0 ? -1 : findKey(ini, r, ident);
    // A key or section that is not there counts as deleted, and the file is not rewritten.
    // Otherwise only the first matching line goes; a second one with the same key would then be
    // the one found.
    if (i < 0)
        return true;
    ini.lines.erase(ini.lines.begin() + i);
    return save(FileName, ini);
}

bool TLBIniFile::EraseSection(const QString &section)
{
    QMutexLocker lock(&iniLock());
    IniText ini = load(FileName);
    const SectionRange r = findSection(ini, section);
    if (r.header < 0)
        return true;
    // The range runs from the header up to the next header, so comments and blank lines at the
    // section's end are removed with it.
    ini.lines.erase(ini.lines.begin() + r.header, ini.lines.begin() + r.end);
    return save(FileName, ini);
}

int TLBIniFile::ReadSection(const QString &section)
{
    // The lines of an earlier call are dropped first, so a missing section leaves the list empty
    // and not stale.
    SectionLines.clear();
    QMutexLocker lock(&iniLock());
    const IniText ini = load(FileName);
    const SectionRange r = findSection(ini, section);
    if (r.header < 0)
        return 0;
    // Counts characters, with one more per entry for its NUL. With 16380 used, "a=1" needs 4 and
    // would reach 16384, above the 16383 allowed, so reading stops there. Entries are kept whole
    // or left out, and after the first that does not fit no later one is tried.
    int used = 0;
    QString key, value;
    for (qsizetype i = r.begin; i < r.end; ++i) {
        if (!splitEntry(ini.lines[size_t(i)].text, key, value))
            continue;
        const QString entry = key + QLatin1Char('=') + unescapeValue(stripQuotes(value));
        // The section is read through one buffer; what does not fit (with its NUL) is cut off.
        if (used + entry.size() + 1 > SectionBuffer - 1)
            break;
        used += int(entry.size()) + 1;
        SectionLines << entry;
    }
    return int(SectionLines.size());
}

QStringList TLBIniFile::ReadSections() const
{
    QMutexLocker lock(&iniLock());
    // Names come in file order, and a name that heads two sections is listed twice.
    QStringList names;
    for (const Line &l : load(FileName).lines)
        if (const auto name = sectionName(l.text))
            names << *name;
    return names;
}

void TLBIniFile::FormatFile()
{
    QMutexLocker lock(&iniLock());
    if (!QFileInfo::exists(FileName))
        return;
    IniText ini = load(FileName);
    std::vector<Line> out;
    out.reserve(ini.lines.size() + 16);
    for (const Line &l : ini.lines) {
        // The check looks at the last line already put out, so a header that follows an empty line
        // gets no second one, and no blank is put before the first line of the file.
        if (l.text.startsWith(QLatin1Char('[')) && !out.empty() && !out.back().text.isEmpty())
            out.push_back(makeLine(QString()));
        out.push_back(l);
    }
    // Lines are only ever added above, so an equal count means the file is already in form and
    // need not be written.
    if (out.size() == ini.lines.size())
        return;
    ini.lines = std::move(out);
    save(FileName, ini);
}

// Takes "#" with six hex digits, a decimal number or a colour name, tried in that order. An empty
// text gives false, which is how ReadColor comes to its default for a missing key.
bool TLBIniFile::TextToColor(const QString &text, TColor &value)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#'))) {
        bool hex = false;
        t.mid(1).toUInt(&hex, 16);
        // The size check is needed besides the hex check, since a shorter form such as "#FFF" also
        // parses as a hex number.
        if (t.size() != 7 || !hex)
            return false;
        value = HexToColor(t);
        return true;
    }
    if (IsInteger(t)) {
        value = HexToColor(t); // a decimal colour value
        return true;
    }
    QString ident = t.toLower();
    if (ident.isEmpty())
        return false;
    // Names may be given without the prefix: "Red" is looked up as "clred".
    if (!ident.contains(QLatin1String("cl")))
        ident.prepend(QLatin1String("cl"));
    return IdentToColor(ident, value);
}
