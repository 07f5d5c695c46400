/*
 * Turns a workbook into a sheet name and a map of cell texts for tests to compare. Each member is
 * unzipped into memory and parsed in one forward pass. The shared strings are read first, because
 * cells refer to them by index. A member that can't be read comes back empty, so its part of the
 * result stays empty and no error is reported.
 */
#pragma once
// Reads the cells of the first sheet of a workbook file: unzips the sheet and the shared strings with
// "unzip -p" and maps every cell reference ("A1", "C3") to its text.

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
    QMap<QString, QString> Cells; // reference → text
};

inline TWorkbookSheet ReadFirstSheet(const QString &zipFile)
{
    TWorkbookSheet sheet;
    QStringList shared;
    QXmlStreamReader strings(UnzipMember(zipFile, QStringLiteral("xl/sharedStrings.xml")));
    // One entry for each si element, with the text of its formatted runs joined, so that list
    // positions match the indexes in the cells.
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"si")
            shared.append(strings.readElementText(QXmlStreamReader::IncludeChildElements));
    QXmlStreamReader book(UnzipMember(zipFile, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd())
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == u"sheet" && sheet.Name.isEmpty())
            sheet.Name = book.attributes().value(QStringLiteral("name")).toString();
    QXmlStreamReader cells(UnzipMember(zipFile, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString reference;
    bool sharedText = false;
    while (!cells.atEnd()) {
        if (cells.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (cells.name() == u"c") {
            reference = cells.attributes().value(QStringLiteral("r")).toString();
            sharedText = cells.attributes().value(QStringLiteral("t")) == u"s";
        } else if (cells.name() == u"v") {
            const QString value = cells.readElementText();
            // With t="s" a value of 2 means the third shared string; otherwise 2 is the text
            // itself. An index out of range gives an empty text.
            sheet.Cells[reference] = sharedText ? shared.value(value.toInt()) : value;
        } else if (cells.name() == u"is") {
            sheet.Cells[reference] = cells.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    return sheet;
}
