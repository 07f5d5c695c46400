#pragma once
// The names a PDF file gives the glyphs of its fonts, which text extraction, search and copying
// read. Qt's PDF writer names each embedded glyph by the lowest code point its font draws with it,
// and the CJK fonts draw a Kangxi radical or a supplementary radical with the glyph of the
// ideograph it looks like (⽇ and 日, ⺠ and 民): such a text would read back as radicals.

#include <QHash>
#include <QString>

class QFont;

// The ideograph the font draws with the glyph of each radical (U+2E80 to U+2FDF) it shares.
QHash<char16_t, char16_t> RadicalIdeographs(const QFont &font);

// Renames, in the text maps of a written PDF file, every glyph named by a radical after its
// ideograph, in place (each name keeps its length); false when the file cannot be read or written.
bool RenameRadicalGlyphs(const QString &pdfFile, const QHash<char16_t, char16_t> &ideographs);
