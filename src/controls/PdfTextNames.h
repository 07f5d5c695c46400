#pragma once
// The names a PDF file gives the glyphs of its fonts, which text extraction, search and copying
// read. Qt's PDF writer names each embedded glyph by the lowest code point its font draws with it,
// and the CJK fonts draw a Kangxi radical or a supplementary radical with the glyph of the
// ideograph it looks like (⽇ and 日, ⺠ and 民): such a text would read back as radicals.

#include <QHash>
#include <QString>

class QFont;
class QPrinter;

// The ideograph the font (or the face it falls back on for Chinese) draws with the glyph of each
// radical (U+2E80 to U+2FDF) it shares.
QHash<char16_t, char16_t> RadicalIdeographs(const QFont &font);

// Renames, in the text maps of a written PDF file, every glyph named by a radical after its
// ideograph, in place (each name keeps its length); false when the file cannot be read or written.
bool RenameRadicalGlyphs(const QString &pdfFile, const QHash<char16_t, char16_t> &ideographs);

// The same for a PDF file painted in the font, whose radical map is worked out once per face.
bool NamePdfTexts(const QString &pdfFile, const QFont &font);

// After a print that went into a PDF file (the print dialog's "print to file"), the file's texts
// named as above; nothing for a print to a printer. False when the file cannot be read or written.
bool NamePrintedPdfTexts(const QPrinter &printer, const QFont &font);
