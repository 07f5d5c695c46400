#pragma once
// Text as the book and the program's files count it: code page 936 (GBK) bytes.
// Inside, text is QString; these helpers are the one place that knows the byte form.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace gbk {

// The GBK bytes of a text; a character outside the code page is written as '?'.
QByteArray encode(QStringView text);
// Whether every character of a text has a GBK form (encode then loses nothing).
bool canEncode(QStringView text);
// A GBK byte text as QString (invalid sequences become U+FFFD).
QString decode(QByteArrayView bytes);

// Bytes one character takes: 1 for ASCII, 2 for a double-byte character. A character outside the
// code page counts as 2 and is never split.
int charWidth(char32_t ch);
// The byte length of a text as the book counts it.
int byteLength(QStringView text);

// Plain byte comparison of the GBK forms (case-sensitive): <0, 0, >0.
int compare(QStringView a, QStringView b);
// GBK byte order with ASCII letters folded to upper case: the order of name lists.
int compareNoCase(QStringView a, QStringView b);

} // namespace gbk

// Cuts a text to a byte width without splitting a double-byte character: the Count bytes from byte
// From (one-based), one byte fewer when the cut would fall inside a double-byte character, then
// trailing blanks removed. Every text bound for a book column is cut this way to the column's width.
QString CopyDBCS(const QString &text, int from, int count);
