#pragma once
// The form a character takes in the documents the program writes (declared GB2312): ASCII as it
// is, a character GB2312 holds as its two bytes, any other as a decimal character reference
// ("&#128512;"). Every character costs the same: the two bytes are looked up in a table that the C
// library's converter fills the first time a character is met (the converter itself, handed a
// text with characters it lacks, starts over at each of them).

#include <QByteArray>
#include <QStringView>
#include <cstddef>

namespace gb2312 {

// The longest form a character takes: "&#1114111;".
constexpr size_t MaxFormBytes = 10;

// Writes the form of one code point at out (room for MaxFormBytes); the number of bytes written.
size_t WriteForm(char32_t code, char *out);
// Appends the forms of a text's characters; a lone surrogate is written as U+FFFD, as it stands
// once the text is UTF-8.
void AppendForms(QByteArray &out, QStringView text);

} // namespace gb2312
