#pragma once
// The program's ini files ("Ledgerbay.ini", "Custom.ini", "DealOption.ini", colour schemes, report
// options) in their Windows form: GBK text, CR LF line ends, sections and keys matched without regard
// to case (the first match wins), blanks around keys and values trimmed, enclosing quotes stripped on
// read. A new key goes at the end of its section, a new section at the end of the file; every other
// line stays byte for byte. Nothing is kept in memory: each read goes to the file, each write replaces
// the file at once (atomically). One process-wide lock serialises every access, so a worker thread
// may write its keys while the UI thread writes others. A value holding a line end is written
// escaped and read back as it was; a key or section name with a line end is refused, so no written
// text ever adds lines or sections of its own.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "store/Colors.h"
#include "store/DateTime.h"

class TLBIniFile
{
public:
    TLBIniFile() = default;
    explicit TLBIniFile(const QString &fileName) : FileName(fileName) {}

    QString FileName;         // the ini file's full path, assigned by the owner
    QStringList SectionLines; // filled by ReadSection

    // Reads one value without an object: cut to 1,023 characters; Default when missing or empty.
    static QString ReadProfileString(const QString &fileName, const QString &section,
                                     const QString &ident, const QString &defaultValue);

    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) const;
    QString ReadStringNoDef(const QString &section, const QString &ident) const;
    int ReadInteger(const QString &section, const QString &ident, int defaultValue) const;
    TDateTime ReadDate(const QString &section, const QString &ident, TDateTime defaultValue) const;
    bool ReadBool(const QString &section, const QString &ident, bool defaultValue) const;
    TColor ReadColor(const QString &section, const QString &ident, TColor defaultValue) const;

    // Writes fail silently (a read-only or unreachable file keeps its old content); the answer tells
    // callers that want to know.
    bool WriteString(const QString &section, const QString &ident, const QString &value);
    bool WriteInteger(const QString &section, const QString &ident, int value);
    bool WriteDateTime(const QString &section, const QString &ident, TDateTime value);
    bool WriteBool(const QString &section, const QString &ident, bool value);
    bool WriteColor(const QString &section, const QString &ident, TColor value);
    // Several keys of a section in one replacement of the file (in their written forms): all of them
    // or, when a name is refused or the file cannot be written, none.
    using Values = std::vector<std::pair<QString, QString>>;
    bool WriteStrings(const QString &section, const Values &values);

    bool DeleteKey(const QString &section, const QString &ident);
    bool EraseSection(const QString &section);

    // Fills SectionLines with the section's "key=value" lines and answers their count.
    int ReadSection(const QString &section);
    // The names of all sections, in file order.
    QStringList ReadSections() const;

    // Rewrites the file with one empty line before every "[" line that follows a non-empty line.
    void FormatFile();

    // The written and read forms of the value kinds (colours are written by ColorToHex).
    static QString BoolToText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
    static bool TextToColor(const QString &text, TColor &value);
};
