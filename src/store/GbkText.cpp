#include "store/GbkText.h"

#include <QTextCodec>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

QTextCodec *gbkCodec()
{
    static QTextCodec *codec = QTextCodec::codecForName("GBK");
    Q_ASSERT(codec);
    return codec;
}

// The GBK bytes of one code point through the converter, or an empty array when the code page has
// no such character.
QByteArray convertChar(char32_t ch)
{
    const QString s = QString::fromUcs4(&ch, 1);
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QByteArray bytes = gbkCodec()->fromUnicode(s.constData(), int(s.size()), &state);
    if (state.invalidChars > 0)
        return {};
    return bytes;
}

// The forms of the basic plane's characters, each made by the converter the first time it is met
// and kept: 0 not yet made, else Made with the length (0 where the code page lacks the character)
// above the bytes. Threads that meet a character at once store the same value.
constexpr uint32_t Made = 0x80000000u;
std::atomic<uint32_t> basicForms[0x10000];

uint32_t basicForm(char16_t ch)
{
    uint32_t form = basicForms[ch].load(std::memory_order_relaxed);
    if (form != 0)
        return form;
    const QByteArray bytes = convertChar(ch);
    if (bytes.size() > 2)
        return 0; // not kept: made again each time
    form = Made | uint32_t(bytes.size()) << 16;
    for (const char byte : bytes)
        form = (form & 0xffff0000u) | ((form & 0xffu) << 8) | uchar(byte);
    basicForms[ch].store(form, std::memory_order_relaxed);
    return form;
}

// The GBK bytes of one code point, or an empty array when the code page has no such character.
QByteArray encodeChar(char32_t ch)
{
    if (ch < 0x80)
        return QByteArray(1, char(ch));
    const uint32_t form = ch < 0x10000 ? basicForm(char16_t(ch)) : 0;
    if (form == 0)
        return convertChar(ch);
    const int length = int(form >> 16 & 0x3);
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = char(form >> (8 * (length - 1 - i)) & 0xff);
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
