#pragma once
// Reads the cells of the first sheet of a workbook file: unzips the sheet and the shared strings with
// "unzip -p" and maps every cell reference ("A1", "C3") to its text (a number or date cell: the
// number as stored) and to the number format of its style.

#include <QMap>
#include <QProcess>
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
};

// The number format codes of the styles (cellXfs order) of a workbook.
inline QStringList ReadCellFormats(const QString &zipFile)
{
    QMap<QString, QString> codes{{QStringLiteral("0"), QStringLiteral("General")}};
    QStringList formats;
    bool inCellXfs = false;
    QXmlStreamReader styles(UnzipMember(zipFile, QStringLiteral("xl/styles.xml")));
    while (!styles.atEnd()) {
        const QXmlStreamReader::TokenType token = styles.readNext();
        if (token == QXmlStreamReader::EndElement && styles.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (styles.name() == u"numFmt")
            codes[styles.attributes().value(QStringLiteral("numFmtId")).toString()] =
                styles.attributes().value(QStringLiteral("formatCode")).toString();
        else if (styles.name() == u"cellXfs")
            inCellXfs = true;
        else if (styles.name() == u"xf" && inCellXfs)
            formats.append(codes.value(styles.attributes().value(QStringLiteral("numFmtId")).toString(),
                                       QStringLiteral("builtin")));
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
    const QStringList formats = ReadCellFormats(zipFile);
    QString reference;
    bool sharedText = false;
    while (!cells.atEnd()) {
        if (cells.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (cells.name() == u"c") {
            reference = cells.attributes().value(QStringLiteral("r")).toString();
            sharedText = cells.attributes().value(QStringLiteral("t")) == u"s";
            sheet.Formats[reference] = formats.value(cells.attributes().value(QStringLiteral("s")).toInt(),
                                                     QStringLiteral("General"));
        } else if (cells.name() == u"v") {
            const QString value = cells.readElementText();
            sheet.Cells[reference] = sharedText ? shared.value(value.toInt()) : value;
        } else if (cells.name() == u"is") {
            sheet.Cells[reference] = cells.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    return sheet;
}
