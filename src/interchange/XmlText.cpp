/*
 * Builds indented XML directly in a byte array, with a stack of open elements deciding the layout.
 * Open leaves the start tag unfinished so that Attr can add to it; the first child's Open finishes
 * that tag, or Close ends it as an empty element. Attributes therefore have to be set before the
 * first child is opened.
 */
#include "XmlText.h"

#include "interchange/Gb2312Form.h"

XmlText::XmlText(QByteArray &out, int depth) : m_out(out), m_depth(depth) {}

void XmlText::Indent(int depth) { m_out.append(2 * depth, ' '); }

void XmlText::Open(const char *name)
{
    if (!m_open.empty() && !m_open.back().hasChildren) {
        m_out.append(">\n");
        m_open.back().hasChildren = true;
    }
    Indent(m_depth + int(m_open.size()));
    m_out.append('<').append(name);
    // Only the pointer is kept, so the name must stay valid until Close; a string literal does.
    m_open.push_back({name, false});
}

void XmlText::Close()
{
    const Open_ element = m_open.back();
    // Popped before indenting, so the end tag lines up with its start tag: at depth 1 with one
    // element open, both get 2 spaces.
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
            // The run is handed over whole, which keeps surrogate pairs together; c already stands
            // behind it, hence the continue.
            const QChar *run = c;
            while (c != end && c->unicode() >= 0x80)
                ++c;
            gb2312::AppendForms(m_out, QStringView(run, c));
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
