#include "controls/PdfTextNames.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QMutex>
#include <QPrinter>
#include <QRawFont>
#include <algorithm>
#include <charconv>
#include <functional>
#include <string_view>

namespace {

QString codeRange(char16_t first, char16_t last)
{
    QString text;
    text.reserve(last - first + 1);
    for (char32_t c = first; c <= last; ++c)
        text += QChar(char16_t(c));
    return text;
}

// The code of a name of four hex digits ("<2F47>" from its '<'), or -1.
int fourDigitCode(const char *at, const char *end)
{
    if (end - at < 6 || at[0] != '<' || at[5] != '>')
        return -1;
    unsigned code = 0;
    const auto [stop, fault] = std::from_chars(at + 1, at + 5, code, 16);
    return fault == std::errc() && stop == at + 5 ? int(code) : -1;
}

void writeFourDigits(char *at, char16_t code)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 4; i >= 1; --i, code >>= 4)
        at[i] = digits[code & 0xF];
}

// The tokens of a text map section: hex names ("<...>"), '[' and ']'; Take gets each with its
// place and returns nothing.
void forEachToken(char *begin, char *end, const std::function<void(char *token)> &take)
{
    for (char *at = begin; at < end; ++at) {
        if (*at == '[' || *at == ']') {
            take(at);
        } else if (*at == '<') {
            take(at);
            at = std::find(at, end, '>');
            if (at == end)
                return;
        }
    }
}

// A name of four hex digits that is a radical of the map renamed after its ideograph.
void renameName(char *token, const char *end, const QHash<char16_t, char16_t> &ideographs)
{
    const int code = fourDigitCode(token, end);
    if (const auto found = ideographs.constFind(char16_t(code)); code >= 0 && found != ideographs.constEnd())
        writeFourDigits(token, *found);
}

// One "beginbfchar … endbfchar" section: pairs of a glyph and its name.
void renameChars(char *begin, char *end, const QHash<char16_t, char16_t> &ideographs)
{
    bool isName = false;
    forEachToken(begin, end, [&](char *token) {
        if (*token != '<')
            return;
        if (isName)
            renameName(token, end, ideographs);
        isName = !isName;
    });
}

// One "beginbfrange … endbfrange" section: a first and last glyph, then the first name of the
// range or an array of names, one per glyph. A range of several glyphs named from one code is kept.
void renameRanges(char *begin, char *end, const QHash<char16_t, char16_t> &ideographs)
{
    int place = 0; // 0 the first glyph, 1 the last, 2 the name or array
    bool inArray = false;
    bool single = false;
    int first = -1;
    const auto rename = [&](char *token) { renameName(token, end, ideographs); };
    forEachToken(begin, end, [&](char *token) {
        if (inArray) {
            if (*token == ']') {
                inArray = false;
                place = 0;
            } else if (*token == '<') {
                rename(token);
            }
            return;
        }
        if (place == 2) {
            if (*token == '[') {
                inArray = true;
                return;
            }
            if (*token == '<' && single)
                rename(token);
            place = 0;
            return;
        }
        if (*token != '<')
            return;
        if (place == 0)
            first = fourDigitCode(token, end);
        else
            single = first >= 0 && fourDigitCode(token, end) == first;
        ++place;
    });
}

// Calls Rename on each section between Open and Close.
void forEachSection(char *data, char *end, std::string_view open, std::string_view close,
                    const std::function<void(char *begin, char *end)> &rename)
{
    const std::boyer_moore_horspool_searcher opening(open.begin(), open.end());
    const std::boyer_moore_horspool_searcher closing(close.begin(), close.end());
    for (char *at = data; at < end;) {
        char *begin = std::search(at, end, opening);
        if (begin == end)
            return;
        begin += open.size();
        char *stop = std::search(begin, end, closing);
        rename(begin, stop);
        at = stop;
    }
}

} // namespace

QHash<char16_t, char16_t> RadicalIdeographs(const QFont &font)
{
    // The face that draws Chinese for the font: its own, or the one Qt falls back on.
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    QHash<char16_t, char16_t> ideographs;
    if (!raw.isValid())
        return ideographs;
    // The unified ideographs first, then those of the first extension.
    const QString unified = codeRange(0x4E00, 0x9FFF) + codeRange(0x3400, 0x4DBF);
    const QList<quint32> unifiedGlyphs = raw.glyphIndexesForString(unified);
    QHash<quint32, char16_t> byGlyph;
    for (qsizetype i = 0; i < unifiedGlyphs.size() && i < unified.size(); ++i)
        if (unifiedGlyphs[i] != 0 && !byGlyph.contains(unifiedGlyphs[i]))
            byGlyph.insert(unifiedGlyphs[i], unified[i].unicode());
    const QString radicals = codeRange(0x2E80, 0x2FDF);
    const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
    for (qsizetype i = 0; i < radicalGlyphs.size() && i < radicals.size(); ++i)
        if (const auto found = byGlyph.constFind(radicalGlyphs[i]); radicalGlyphs[i] != 0 && found != byGlyph.constEnd())
            ideographs.insert(radicals[i].unicode(), *found);
    return ideographs;
}

bool RenameRadicalGlyphs(const QString &pdfFile, const QHash<char16_t, char16_t> &ideographs)
{
    QFile file(pdfFile);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    if (ideographs.isEmpty() || file.size() == 0)
        return true;
    uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return false;
    char *data = reinterpret_cast<char *>(mapped);
    char *end = data + file.size();
    forEachSection(data, end, "beginbfchar", "endbfchar", [&](char *b, char *e) { renameChars(b, e, ideographs); });
    forEachSection(data, end, "beginbfrange", "endbfrange", [&](char *b, char *e) { renameRanges(b, e, ideographs); });
    return file.unmap(mapped);
}

bool NamePdfTexts(const QString &pdfFile, const QFont &font)
{
    static QMutex mutex;
    static QHash<QString, QHash<char16_t, char16_t>> byFace;
    QHash<char16_t, char16_t> ideographs;
    {
        QMutexLocker lock(&mutex);
        const QString face = font.family() + QLatin1Char('|') + font.styleName();
        auto found = byFace.constFind(face);
        if (found == byFace.constEnd())
            found = byFace.insert(face, RadicalIdeographs(font));
        ideographs = *found;
    }
    return RenameRadicalGlyphs(pdfFile, ideographs);
}

bool NamePrintedPdfTexts(const QPrinter &printer, const QFont &font)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return true;
    return NamePdfTexts(printer.outputFileName(), font);
}
