#pragma once
// What a PDF file shows, read back with poppler's tools: its text (pdftotext) compared glyph by glyph
// (pdftotext maps some CJK glyphs to compatibility characters, such as ⼯ for 工) and its page
// count (pdfinfo).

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

inline int PdfPageCount(const QString &pdf)
{
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(RunPdfTool(QStringLiteral("pdfinfo"), {pdf}));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}
