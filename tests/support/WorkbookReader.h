#pragma once
// Reads the cells of the first sheet of a workbook file: unzips the sheet, its styles and its shared
// strings (when it has them) with "unzip -p" and maps every cell reference ("A1", "C3") to its text
// (a shared string, t="s", or one the cell holds itself, t="inlineStr"; a number or date cell: the
// number as stored), to the number format of its style and to whether that style's font is bold.

#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

inline QByteArray UnzipMember(const QString &zipFile, const QString &member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zipFile, member});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

struct TWorkbookSheet {
    QString Name;
    QMap<QString, QString> Cells;   // reference → text
    QMap<QString, QString> Formats; // reference → its number format's code ("General" when none)
    QSet<QString> Bold;             // the references of the cells in a bold font
};

struct TCellStyle {
    QString Format; // the number format's code
    bool Bold = false;
};

// The styles (cellXfs order) of a workbook: their number format codes and bold fonts.
inline QList<TCellStyle> ReadCellFormats(const QString &zipFile)
{
    QMap<QString, QString> codes{{QStringLiteral("0"), QStringLiteral("General")}};
    QList<bool> boldFonts;
    QList<TCellStyle> formats;
    bool inCellXfs = false;
    QXmlStreamReader styles(UnzipMember(zipFile, QStringLiteral("xl/styles.xml")));
    while (!styles.atEnd()) {
        const QXmlStreamReader::TokenType token = styles.readNext();
        if (token == QXmlStreamReader::EndElement && styles.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (styles.name() == u"font")
            boldFonts.append(false);
        else if (styles.name() == u"b" && !boldFonts.isEmpty())
            boldFonts.last() = true;
        else if (styles.name() == u"numFmt")
            codes[styles.attributes().value(QStringLiteral("numFmtId")).toString()] =
                styles.attributes().value(QStringLiteral("formatCode")).toString();
        else if (styles.name() == u"cellXfs")
            inCellXfs = true;
        else if (styles.name() == u"xf" && inCellXfs)
            formats.append({codes.value(styles.attributes().value(QStringLiteral("numFmtId")).toString(), QStringLiteral("builtin")),
                            boldFonts.value(styles.attributes().value(QStringLiteral("fontId")).toInt())});
    }
    return formats;
}

inline TWorkbookSheet ReadFirstSheet(const QString &zipFile)
{
    TWorkbookSheet sheet;
    QStringList shared;
    QXmlStreamReader strings(UnzipMember(zipFile, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"si")
            shared.append(strings.readElementText(QXmlStreamReader::IncludeChildElements));
    QXmlStreamReader book(UnzipMember(zipFile, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd())
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == u"sheet" && sheet.Name.isEmpty())
            sheet.Name = book.attributes().value(QStringLiteral("name")).toString();
    QXmlStreamReader cells(UnzipMember(zipFile, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QList<TCellStyle> styles = ReadCellFormats(zipFile);
    QString reference;
    bool sharedText = false;
    while (!cells.atEnd()) {
        if (cells.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (cells.name() == u"c") {
            reference = cells.attributes().value(QStringLiteral("r")).toString();
            sharedText = cells.attributes().value(QStringLiteral("t")) == u"s";
            const TCellStyle style = styles.value(cells.attributes().value(QStringLiteral("s")).toInt(), {QStringLiteral("General")});
            sheet.Formats[reference] = style.Format;
            if (style.Bold)
                sheet.Bold.insert(reference);
        } else if (cells.name() == u"v") {
            const QString value = cells.readElementText();
            sheet.Cells[reference] = sharedText ? shared.value(value.toInt()) : value;
        } else if (cells.name() == u"is") { // an inline string (t="inlineStr"): its runs' texts
            sheet.Cells[reference] = cells.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    return sheet;
}
