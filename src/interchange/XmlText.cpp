#include "XmlText.h"

#include <cerrno>
#include <iconv.h>

namespace {

iconv_t Converter(void *handle) { return static_cast<iconv_t>(handle); }

// The code point of the UTF-8 character at text, and its length in bytes.
char32_t DecodeUtf8(const unsigned char *text, size_t left, size_t &length)
{
    const unsigned char b = text[0];
    length = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (length > left)
        length = left;
    char32_t code = b & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (size_t i = 1; i < length; ++i)
        code = code << 6 | (text[i] & 0x3F);
    return code;
}

} // namespace

XmlText::XmlText(QByteArray &out, int depth)
    : m_out(out), m_depth(depth), m_iconv(iconv_open("GB2312", "UTF-8"))
{
}

XmlText::~XmlText()
{
    if (Converter(m_iconv) != iconv_t(-1))
        iconv_close(Converter(m_iconv));
}

void XmlText::Indent(int depth) { m_out.append(2 * depth, ' '); }

void XmlText::Open(const char *name)
{
    if (!m_open.empty() && !m_open.back().hasChildren) {
        m_out.append(">\n");
        m_open.back().hasChildren = true;
    }
    Indent(m_depth + int(m_open.size()));
    m_out.append('<').append(name);
    m_open.push_back({name, false});
}

void XmlText::Close()
{
    const Open_ element = m_open.back();
    m_open.pop_back();
    if (element.hasChildren) {
        Indent(m_depth + int(m_open.size()));
        m_out.append("</").append(element.name).append('>');
    } else {
        m_out.append("/>");
    }
    m_out.append('\n');
}

void XmlText::Attr(const char *name, const QString &value)
{
    m_out.append(' ').append(name).append("=\"");
    Escaped(value);
    m_out.append('"');
}

void XmlText::Escaped(const QString &value)
{
    const QChar *c = value.constData(), *end = c + value.size();
    while (c != end) {
        const char16_t u = c->unicode();
        if (u >= 0x80) {
            const QChar *run = c;
            while (c != end && c->unicode() >= 0x80)
                ++c;
            Encoded(QStringView(run, c).toUtf8());
            continue;
        }
        switch (u) {
        case '<': m_out.append("&lt;"); break;
        case '>': m_out.append("&gt;"); break;
        case '&': m_out.append("&amp;"); break;
        case '"': m_out.append("&quot;"); break;
        case '\n': m_out.append("&#10;"); break;
        case '\r': m_out.append("&#13;"); break;
        case '\t': m_out.append("&#9;"); break;
        default:
            if (u >= 0x20)
                m_out.append(char(u));
        }
        ++c;
    }
}

void XmlText::Encoded(const QByteArray &utf8)
{
    const iconv_t cd = Converter(m_iconv);
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char buffer[256];
    while (inLeft > 0) {
        char *out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = cd == iconv_t(-1) ? size_t(-1) : iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = done == size_t(-1) ? (cd == iconv_t(-1) ? EILSEQ : errno) : 0;
        m_out.append(buffer, out - buffer);
        if (error == EILSEQ || error == EINVAL) {
            size_t length = 0;
            const char32_t code = DecodeUtf8(reinterpret_cast<const unsigned char *>(in), inLeft, length);
            m_out.append("&#").append(QByteArray::number(uint(code))).append(';');
            in += length;
            inLeft -= length;
        }
    }
}
