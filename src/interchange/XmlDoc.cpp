#include "XmlDoc.h"

#include <algorithm>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace {

const xmlChar *X(const char *text) { return reinterpret_cast<const xmlChar *>(text); }

constexpr const char *WrittenEncoding = "GB2312";

int AppendBytes(void *bytes, const char *buffer, int size)
{
    static_cast<QByteArray *>(bytes)->append(buffer, size);
    return size;
}

QString FromXml(const xmlChar *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

// Drops what XML 1.0 cannot carry: the control characters other than TAB, LF and CR.
bool Carried(QChar c) { return c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r'; }

QByteArray ToXml(const QString &text)
{
    if (std::all_of(text.begin(), text.end(), Carried))
        return text.toUtf8();
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text)
        if (Carried(c))
            clean.append(c);
    return clean.toUtf8();
}

void Silent(void *, xmlErrorPtr) {}

// The value of encoding="..." in a leading declaration, lower case; "" when there is none.
QByteArray DeclaredEncoding(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return {};
    const QByteArray decl = bytes.left(end);
    qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    at = decl.indexOf('=', at);
    if (at < 0)
        return {};
    ++at;
    while (at < decl.size() && (decl[at] == ' ' || decl[at] == '\t' || decl[at] == '\r' || decl[at] == '\n'))
        ++at;
    if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\''))
        return {};
    const char quote = decl[at];
    const qsizetype close = decl.indexOf(quote, at + 1);
    if (close < 0)
        return {};
    return decl.mid(at + 1, close - at - 1).trimmed().toLower();
}

} // namespace

// ---- XmlElem ----

QString XmlElem::Name() const { return m_node ? FromXml(m_node->name) : QString(); }

bool XmlElem::Has(const char *name) const { return m_node && xmlHasProp(m_node, X(name)); }

std::optional<QString> XmlElem::Find(const char *name) const
{
    if (!Has(name))
        return std::nullopt;
    xmlChar *value = xmlGetProp(m_node, X(name));
    QString text = value ? FromXml(value) : QString();
    xmlFree(value);
    return text;
}

QString XmlElem::Attr(const char *name) const { return Find(name).value_or(QString()); }

void XmlElem::SetAttr(const char *name, const QString &value)
{
    if (m_node)
        xmlSetProp(m_node, X(name), X(ToXml(value).constData()));
}

QList<QByteArray> XmlElem::AttrNames() const
{
    QList<QByteArray> names;
    for (xmlAttr *a = m_node ? m_node->properties : nullptr; a; a = a->next)
        names.append(QByteArray(reinterpret_cast<const char *>(a->name)));
    return names;
}

QString XmlElem::Text() const
{
    if (!m_node)
        return {};
    xmlChar *text = xmlNodeGetContent(m_node);
    QString result = text ? FromXml(text) : QString();
    xmlFree(text);
    return result;
}

void XmlElem::SetText(const QString &text)
{
    if (!m_node)
        return;
    xmlChar *escaped = xmlEncodeSpecialChars(m_node->doc, X(ToXml(text).constData()));
    xmlNodeSetContent(m_node, escaped);
    xmlFree(escaped);
}

QList<XmlElem> XmlElem::Children() const
{
    QList<XmlElem> children;
    for (xmlNode *c = m_node ? m_node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            children.append(XmlElem(c));
    return children;
}

int XmlElem::ChildCount() const
{
    int count = 0;
    for (xmlNode *c = m_node ? m_node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            ++count;
    return count;
}

XmlElem XmlElem::FirstChild(const char *name) const
{
    for (xmlNode *c = m_node ? m_node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, X(name)))
            return XmlElem(c);
    return {};
}

XmlElem XmlElem::AppendChild(const char *name)
{
    if (!m_node)
        return {};
    return XmlElem(xmlNewChild(m_node, nullptr, X(name), nullptr));
}

void XmlElem::Remove()
{
    if (!m_node)
        return;
    xmlUnlinkNode(m_node);
    xmlFreeNode(m_node);
    m_node = nullptr;
}

// ---- XmlDoc ----

void XmlDoc::Free::operator()(_xmlDoc *doc) const { xmlFreeDoc(doc); }

XmlDoc::XmlDoc() : m_doc(xmlNewDoc(X("1.0"))) {}
XmlDoc::XmlDoc(_xmlDoc *doc) : m_doc(doc) {}
XmlDoc::~XmlDoc() = default;
XmlDoc::XmlDoc(XmlDoc &&) noexcept = default;
XmlDoc &XmlDoc::operator=(XmlDoc &&) noexcept = default;

QByteArray XmlDoc::ReadEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return "UTF-8";
    const QByteArray declared = DeclaredEncoding(bytes);
    if (declared.isEmpty() || declared == "gb2312" || declared == "gbk" || declared == "cp936")
        return "GBK";
    if (declared == "utf-8" || declared == "utf8")
        return "UTF-8";
    return {};
}

XmlDoc XmlDoc::Parse(const QByteArray &bytes, QString *error, int *errorLine)
{
    if (errorLine)
        *errorLine = 0;
    auto refuse = [error](const QString &message) {
        if (error)
            *error = message;
        return XmlDoc(nullptr);
    };
    if (bytes.size() > MaxBytes)
        return refuse(QStringLiteral("文档太大"));
    // "<!" cannot be part of a multi-byte character in GBK or UTF-8, so the bytes can be searched.
    if (bytes.contains("<!DOCTYPE"))
        return refuse(QStringLiteral("文档含有文档类型声明"));
    const QByteArray encoding = ReadEncoding(bytes);

    xmlSetStructuredErrorFunc(nullptr, Silent);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return refuse(QStringLiteral("内存不足"));
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr,
                                      encoding.isEmpty() ? nullptr : encoding.constData(),
                                      XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    QString message;
    if (!doc || !ctxt->wellFormed) {
        xmlErrorPtr e = xmlCtxtGetLastError(ctxt);
        message = e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("文档格式错误");
        if (errorLine && e)
            *errorLine = e->line;
    }
    xmlFreeParserCtxt(ctxt);
    xmlSetStructuredErrorFunc(nullptr, nullptr);

    XmlDoc result(doc);
    if (!message.isEmpty())
        return refuse(message);
    if (doc->intSubset || doc->extSubset)
        return refuse(QStringLiteral("文档含有文档类型声明"));
    if (!result.Root())
        return refuse(QStringLiteral("文档没有根元素"));
    return result;
}

XmlElem XmlDoc::Root() const { return XmlElem(m_doc ? xmlDocGetRootElement(m_doc.get()) : nullptr); }

XmlElem XmlDoc::SetRoot(const char *name)
{
    if (!m_doc)
        m_doc.reset(xmlNewDoc(X("1.0")));
    xmlNodePtr root = xmlNewDocNode(m_doc.get(), nullptr, X(name), nullptr);
    xmlNodePtr old = xmlDocSetRootElement(m_doc.get(), root);
    if (old)
        xmlFreeNode(old);
    return XmlElem(root);
}

QByteArray XmlDoc::Serialize() const
{
    if (!m_doc)
        return {};
    xmlChar *mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(m_doc.get(), &mem, &size, WrittenEncoding, 1);
    QByteArray bytes(reinterpret_cast<const char *>(mem), size);
    xmlFree(mem);
    return bytes;
}

QByteArray XmlDoc::SerializeChildren(const XmlElem &parent, int depth) const
{
    QByteArray bytes;
    if (!m_doc || !parent)
        return bytes;
    xmlOutputBufferPtr out =
        xmlOutputBufferCreateIO(AppendBytes, nullptr, &bytes, xmlFindCharEncodingHandler(WrittenEncoding));
    if (!out)
        return bytes;
    // As while the whole document is written: attribute texts go to the encoder as they are, and
    // what GB2312 cannot hold becomes a character reference there.
    const xmlChar *declared = m_doc->encoding;
    m_doc->encoding = X(WrittenEncoding);
    const QByteArray indent(2 * depth, ' ');
    for (xmlNode *c = parent.Node()->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        xmlOutputBufferWrite(out, int(indent.size()), indent.constData());
        xmlNodeDumpOutput(out, m_doc.get(), c, depth, 1, WrittenEncoding);
        xmlOutputBufferWrite(out, 1, "\n");
    }
    m_doc->encoding = declared;
    xmlOutputBufferClose(out);
    return bytes;
}
