#include "interchange/Gb2312Form.h"

#include <QChar>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iconv.h>

namespace {

// The two GB2312 bytes of a basic-plane character, as the converter gives them from UTF-8 (the
// form the documents' trees hold); 0 when GB2312 lacks it. Lead and trail bytes are 0xA1 and above,
// so no form is 0 or Lacking.
uint16_t Converted(char16_t code)
{
    const QByteArray utf8 = QStringView(&code, 1).toUtf8();
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    if (cd == iconv_t(-1))
        return 0;
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    unsigned char bytes[8];
    char *out = reinterpret_cast<char *>(bytes);
    size_t outLeft = sizeof bytes;
    const bool converted = iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    const size_t length = sizeof bytes - outLeft;
    return converted && length == 2 ? uint16_t(bytes[0] << 8 | bytes[1]) : 0;
}

// The forms met so far: 0 not yet asked, Lacking where GB2312 has no such character, else the two
// bytes. Threads that meet a character at once store the same value.
constexpr uint16_t Lacking = 1;
std::atomic<uint16_t> basicForms[0x10000];

uint16_t BasicForm(char16_t code)
{
    uint16_t form = basicForms[code].load(std::memory_order_relaxed);
    if (form == 0) {
        form = Converted(code);
        if (form == 0)
            form = Lacking;
        basicForms[code].store(form, std::memory_order_relaxed);
    }
    return form;
}

} // namespace

namespace gb2312 {

size_t WriteForm(char32_t code, char *out)
{
    if (code < 0x80) {
        out[0] = char(code);
        return 1;
    }
    const uint16_t form = code < 0x10000 ? BasicForm(char16_t(code)) : Lacking;
    if (form != Lacking) {
        out[0] = char(form >> 8);
        out[1] = char(form & 0xFF);
        return 2;
    }
    char reference[MaxFormBytes + 1];
    const int length = std::snprintf(reference, sizeof reference, "&#%u;", unsigned(code));
    std::memcpy(out, reference, size_t(length));
    return size_t(length);
}

void AppendForms(QByteArray &out, QStringView text)
{
    char form[MaxFormBytes];
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (text[i].isSurrogate()) {
            code = 0xFFFD;
        }
        out.append(form, qsizetype(WriteForm(code, form)));
    }
}

} // namespace gb2312
