#include "XmlText.h"

#include <cerrno>
#include <iconv.h>
#include <QSysInfo>

namespace {

iconv_t Converter(void *handle) { return static_cast<iconv_t>(handle); }

// The code point of the UTF-16 character at text and the number of its units; a lone surrogate
// stands for U+FFFD, as it does once the text is UTF-8.
char32_t DecodeUtf16(const char16_t *text, size_t left, size_t &units)
{
    units = 1;
    if (QChar::isHighSurrogate(text[0]) && left > 1 && QChar::isLowSurrogate(text[1])) {
        units = 2;
        return QChar::surrogateToUcs4(text[0], text[1]);
    }
    return QChar::isSurrogate(text[0]) ? char32_t(0xFFFD) : char32_t(text[0]);
}

const char *HostUtf16() { return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE"; }

} // namespace

XmlText::XmlText(QByteArray &out, int depth)
    : m_out(out), m_depth(depth), m_iconv(iconv_open("GB2312", HostUtf16()))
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
            Encoded(QStringView(run, c));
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

void XmlText::Encoded(QStringView run)
{
    const iconv_t cd = Converter(m_iconv);
    char *in = reinterpret_cast<char *>(const_cast<QChar *>(run.data()));
    size_t inLeft = size_t(run.size()) * sizeof(char16_t);
    char buffer[256];
    while (inLeft > 0) {
        char *out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = cd == iconv_t(-1) ? size_t(-1) : iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = done == size_t(-1) ? (cd == iconv_t(-1) ? EILSEQ : errno) : 0;
        m_out.append(buffer, out - buffer);
        if (error == EILSEQ || error == EINVAL) {
            size_t units = 0;
            const char32_t code = DecodeUtf16(reinterpret_cast<const char16_t *>(in), inLeft / sizeof(char16_t), units);
            m_out.append("&#").append(QByteArray::number(uint(code))).append(';');
            in += units * sizeof(char16_t);
            inLeft -= units * sizeof(char16_t);
        }
    }
}
