#pragma once
// What a PDF file shows, read back with poppler's tools: its text (pdftotext) as it reads, or
// compared glyph by glyph (where only the look counts), its fonts (pdffonts) and its page count
// (pdfinfo).

#include <QFont>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QString>

// A text as the glyph indexes of the report font, so that texts compare by what they show.
inline QString ByGlyphs(const QString &text)
{
    static const QRawFont font = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    QString out;
    for (quint32 glyph : font.glyphIndexesForString(text))
        out += QString::number(glyph) + QLatin1Char(' ');
    return out;
}

inline QString RunPdfTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF's text without line breaks, by glyphs.
inline QString PdfGlyphs(const QString &pdf)
{
    return ByGlyphs(RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
                        .remove(QLatin1Char('\n')));
}

// The PDF's text as pdftotext reads it (what a search in a PDF reader finds), lines joined.
inline QString PdfText(const QString &pdf)
{
    return RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
        .remove(QLatin1Char('\n'));
}

// The families of the PDF's fonts (pdffonts), each once, without blanks, in lower case
// ("QMAAAA+NotoSerifCJKsc-Bold" is "notoserifcjksc").
inline QStringList PdfFontFamilies(const QString &pdf)
{
    QStringList families;
    const QStringList lines = RunPdfTool(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QString name = lines[i].section(QLatin1Char(' '), 0, 0);
        name = name.mid(name.indexOf(QLatin1Char('+')) + 1).section(QLatin1Char('-'), 0, 0).toLower();
        if (!families.contains(name))
            families << name;
    }
    return families;
}

inline int PdfPageCount(const QString &pdf)
{
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(RunPdfTool(QStringLiteral("pdfinfo"), {pdf}));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}
