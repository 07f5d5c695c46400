#include "store/GbkText.h"

#include <QTextCodec>
#include <algorithm>
#include <cstring>

namespace {

QTextCodec *gbkCodec()
{
    static QTextCodec *codec = QTextCodec::codecForName("GBK");
    Q_ASSERT(codec);
    return codec;
}

// The GBK bytes of one code point, or an empty array when the code page has no such character.
QByteArray encodeChar(char32_t ch)
{
    if (ch < 0x80)
        return QByteArray(1, char(ch));
    const QString s = QString::fromUcs4(&ch, 1);
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QByteArray bytes = gbkCodec()->fromUnicode(s.constData(), int(s.size()), &state);
    if (state.invalidChars > 0)
        return {};
    return bytes;
}

template <typename Fn>
void forEachCodePoint(QStringView text, Fn fn)
{
    for (qsizetype i = 0; i < text.size();) {
        char32_t ch = text[i].unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        fn(ch, i, units);
        i += units;
    }
}

unsigned char foldAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

} // namespace

namespace gbk {

QByteArray encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) { ascii = false; break; }
    if (ascii)
        return text.toLatin1();
    forEachCodePoint(text, [&](char32_t ch, qsizetype, qsizetype) {
        const QByteArray b = encodeChar(ch);
        out += b.isEmpty() ? QByteArray("?") : b;
    });
    return out;
}

QString decode(QByteArrayView bytes)
{
    // The code page keeps ASCII as it is; the converter is made only for the other bytes.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes.data(), bytes.size());
    return gbkCodec()->toUnicode(bytes.data(), int(bytes.size()));
}

bool canEncode(QStringView text)
{
    bool all = true;
    forEachCodePoint(text, [&all](char32_t ch, qsizetype, qsizetype) {
        all = all && (ch == 0 || !encodeChar(ch).isEmpty());
    });
    return all;
}

int charWidth(char32_t ch)
{
    if (ch < 0x80)
        return 1;
    const QByteArray b = encodeChar(ch);
    return b.size() == 1 ? 1 : 2;
}

int byteLength(QStringView text)
{
    int n = 0;
    forEachCodePoint(text, [&](char32_t ch, qsizetype, qsizetype) { n += charWidth(ch); });
    return n;
}

int compare(QStringView a, QStringView b)
{
    const QByteArray x = encode(a), y = encode(b);
    const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

int compareNoCase(QStringView a, QStringView b)
{
    const QByteArray x = encode(a), y = encode(b);
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char p = foldAscii(uchar(x[i])), q = foldAscii(uchar(y[i]));
        if (p != q)
            return p < q ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

} // namespace gbk

QString CopyDBCS(const QString &text, int from, int count)
{
    if (text.isEmpty() || count <= 0)
        return {};
    const int start = std::max(from, 1) - 1; // zero-based first byte
    const int end = start + count;           // one past the last byte
    QString out;
    int offset = 0;
    forEachCodePoint(text, [&](char32_t ch, qsizetype i, qsizetype units) {
        const int w = gbk::charWidth(ch);
        if (offset >= start && offset + w <= end)
            out += QStringView(text).mid(i, units);
        offset += w;
    });
    qsizetype n = out.size();
    while (n > 0 && out[n - 1] == QLatin1Char(' '))
        --n;
    out.truncate(n);
    return out;
}
