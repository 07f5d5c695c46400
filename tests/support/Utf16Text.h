#pragma once
// A text as UTF-16 bytes, as documents from outside come: little-endian with its byte-order mark, or
// big-endian without one.

#include <QByteArray>
#include <QString>

inline QByteArray Utf16Bytes(const QString &text, bool bigEndianUnmarked = false)
{
    QByteArray bytes = bigEndianUnmarked ? QByteArray() : QByteArray("\xFF\xFE");
    bytes.reserve(bytes.size() + 2 * text.size());
    for (QChar c : text) {
        const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
        if (bigEndianUnmarked)
            bytes.append(high).append(low);
        else
            bytes.append(low).append(high);
    }
    return bytes;
}
