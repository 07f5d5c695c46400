#include "XmlDoc.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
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
    return decl.mid(at + 1, close - at - 1).trimmed();
}

// Whether the bytes convert from that encoding without a fault; read in pieces, so that a document
// of any size takes no copy.
bool ValidIn(const QByteArray &bytes, const char *encoding)
{
    iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == iconv_t(-1))
        return false;
    char *in = const_cast<char *>(bytes.constData());
    size_t left = size_t(bytes.size());
    char buffer[16384];
    bool valid = true;
    while (left > 0 && valid) {
        char *out = buffer;
        size_t room = sizeof buffer;
        valid = iconv(cd, &in, &left, &out, &room) != size_t(-1) || errno == E2BIG;
    }
    iconv_close(cd);
    return valid;
}

QString Describe(int code)
{
    switch (code) {
    case XML_ERR_DOCUMENT_EMPTY: return QStringLiteral("文档是空的");
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_EXTRA_CONTENT: return QStringLiteral("根元素之后还有内容");
    case XML_ERR_TAG_NAME_MISMATCH: return QStringLiteral("结束标记与开始标记不一致");
    case XML_ERR_TAG_NOT_FINISHED: return QStringLiteral("元素没有结束标记");
    case XML_ERR_LT_IN_ATTRIBUTE: return QStringLiteral("属性值中含有“<”");
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE: return QStringLiteral("属性缺少带引号的值");
    case XML_ERR_ATTRIBUTE_NOT_FINISHED: return QStringLiteral("属性值没有结束");
    case XML_ERR_ATTRIBUTE_REDEFINED: return QStringLiteral("同一属性出现了两次");
    case XML_ERR_GT_REQUIRED: return QStringLiteral("标记缺少“>”");
    case XML_ERR_LTSLASH_REQUIRED: return QStringLiteral("缺少结束标记");
    case XML_ERR_NAME_REQUIRED: return QStringLiteral("缺少元素或属性的名称");
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING: return QStringLiteral("含有无法识别的实体引用");
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_HEX_CHARREF: return QStringLiteral("含有XML不允许的字符");
    case XML_ERR_INVALID_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_I18N_CONV_FAILED: return QStringLiteral("文字的编码无效");
    case XML_ERR_XMLDECL_NOT_FINISHED:
    case XML_ERR_XMLDECL_NOT_STARTED: return QStringLiteral("XML声明不完整");
    default: return QStringLiteral("不是有效的XML文档");
    }
}

QString ParseMessage(const xmlError *e)
{
    if (!e)
        return QStringLiteral("格式错误：不是有效的XML文档");
    if (e->line <= 0) // the encoder's errors know no line
        return QStringLiteral("格式错误：") + Describe(e->code);
    return QStringLiteral("第%1行格式错误：%2").arg(e->line).arg(Describe(e->code));
}

// The first error a reader reports.
void KeepFirstError(void *kept, xmlErrorPtr e)
{
    auto *message = static_cast<QString *>(kept);
    if (e && e->level >= XML_ERR_ERROR && message->isEmpty())
        *message = ParseMessage(e);
}

// The checks before any parser sees the bytes; the encoding to read them in, or "" and the message.
QByteArray Admit(const QByteArray &bytes, QString &message)
{
    if (bytes.size() > XmlDoc::MaxBytes) {
        message = QStringLiteral("太大");
        return {};
    }
    // "<!" cannot be part of a multi-byte character in GBK or UTF-8, so the bytes can be searched.
    if (bytes.contains("<!DOCTYPE")) {
        message = QStringLiteral("含有文档类型声明");
        return {};
    }
    if (!XmlDoc::CheckLimits(bytes, &message))
        return {};
    const QByteArray encoding = XmlDoc::ReadEncoding(bytes);
    if (encoding.isEmpty())
        message = QStringLiteral("编码不受支持：") + QString::fromLatin1(DeclaredEncoding(bytes).left(40));
    return encoding;
}

// The encoding named to libxml2: UTF-16 it finds by its byte-order mark.
const char *ForcedEncoding(const QByteArray &encoding) { return encoding == "UTF-16" ? nullptr : encoding.constData(); }

constexpr int ReadOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS;

// The tree builder of libxml2 with the children of one section under the root passed over.
struct Skipping
{
    const xmlChar *section = nullptr;
    int depth = 0;
    bool inSection = false;
    int passing = 0; // depth inside a passed-over child; 0 outside
    int skipped = 0;
};

Skipping &StateOf(void *ctx) { return *static_cast<Skipping *>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

void SkipStart(void *ctx, const xmlChar *name, const xmlChar *prefix, const xmlChar *uri, int namespaces,
               const xmlChar **nsList, int attributes, int defaulted, const xmlChar **attrList)
{
    Skipping &s = StateOf(ctx);
    ++s.depth;
    if (s.passing) {
        ++s.passing;
        return;
    }
    if (s.depth == 2)
        s.inSection = xmlStrEqual(name, s.section);
    else if (s.depth == 3 && s.inSection) {
        ++s.skipped;
        s.passing = 1;
        return;
    }
    xmlSAX2StartElementNs(ctx, name, prefix, uri, namespaces, nsList, attributes, defaulted, attrList);
}

void SkipEnd(void *ctx, const xmlChar *name, const xmlChar *prefix, const xmlChar *uri)
{
    Skipping &s = StateOf(ctx);
    --s.depth;
    if (s.passing) {
        --s.passing;
        return;
    }
    xmlSAX2EndElementNs(ctx, name, prefix, uri);
}

void SkipCharacters(void *ctx, const xmlChar *text, int size)
{
    if (!StateOf(ctx).passing)
        xmlSAX2Characters(ctx, text, size);
}

void SkipCData(void *ctx, const xmlChar *text, int size)
{
    if (!StateOf(ctx).passing)
        xmlSAX2CDataBlock(ctx, text, size);
}

void SkipComment(void *ctx, const xmlChar *text)
{
    if (!StateOf(ctx).passing)
        xmlSAX2Comment(ctx, text);
}

void SkipInstruction(void *ctx, const xmlChar *target, const xmlChar *data)
{
    if (!StateOf(ctx).passing)
        xmlSAX2ProcessingInstruction(ctx, target, data);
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

bool XmlDoc::IsUtf16(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith(QByteArray("<\0?\0", 4))
        || bytes.startsWith(QByteArray("\0<\0?", 4));
}

QByteArray XmlDoc::ReadEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return "UTF-8";
    if (IsUtf16(bytes))
        return "UTF-16";
    const QByteArray declared = DeclaredEncoding(bytes).toLower();
    if (declared.isEmpty())
        return ValidIn(bytes, "UTF-8") ? "UTF-8" : "GBK";
    if (declared == "gb2312" || declared == "gbk" || declared == "cp936")
        return "GBK";
    if (declared == "gb18030")
        return "GB18030";
    if (declared == "utf-8" || declared == "utf8")
        return "UTF-8";
    if (declared == "utf-16")
        return "UTF-16";
    return {};
}

bool XmlDoc::CheckLimits(const QByteArray &bytes, QString *error)
{
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    int line = 1;
    const auto lines = [&line](const char *from, const char *to) { line += int(std::count(from, to, '\n')); };
    const auto refuse = [&](const char *from, const char *to, const QString &what) {
        lines(from, to);
        if (error)
            *error = QStringLiteral("第%1行%2").arg(line).arg(what);
        return false;
    };
    const auto find = [end](const char *from, const char *what) {
        const char *at = std::search(from, end, what, what + std::strlen(what));
        return at;
    };
    while (p < end) {
        const char *open = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        const char *stop = open ? open : end;
        if (stop - p > MaxValueBytes)
            return refuse(p, p + MaxValueBytes, QStringLiteral("的文字太长"));
        lines(p, stop);
        if (!open)
            break;
        p = open + 1;
        if (p < end && (*p == '?' || *p == '!' || *p == '/')) {
            const bool cdata = end - p >= 8 && std::memcmp(p, "![CDATA[", 8) == 0;
            const bool comment = end - p >= 3 && std::memcmp(p, "!--", 3) == 0;
            const char *terminator = *p == '?' ? "?>" : cdata ? "]]>" : comment ? "-->" : ">";
            const char *close = find(p, terminator);
            if (cdata && close - p > MaxValueBytes)
                return refuse(p, p + MaxValueBytes, QStringLiteral("的文字太长"));
            lines(p, close);
            p = std::min(end, close + std::strlen(terminator));
            continue;
        }
        // A start tag: every quoted value is one attribute.
        int attributes = 0;
        while (p < end && *p != '>') {
            if (*p != '"' && *p != '\'') {
                line += *p++ == '\n';
                continue;
            }
            const char *closing = static_cast<const char *>(std::memchr(p + 1, *p, size_t(end - p - 1)));
            if (!closing)
                closing = end;
            if (closing - p - 1 > MaxValueBytes)
                return refuse(p, p + MaxValueBytes, QStringLiteral("的属性值太长"));
            if (++attributes > MaxAttributes)
                return refuse(p, p, QStringLiteral("的元素带有太多属性"));
            lines(p, closing);
            p = closing + 1;
        }
        if (p < end)
            ++p; // the tag's ">"
    }
    return true;
}

XmlDoc XmlDoc::Parse(const QByteArray &bytes, QString *error, int *errorLine)
{
    return ParseWithout(bytes, nullptr, nullptr, error, errorLine);
}

XmlDoc XmlDoc::ParseWithout(const QByteArray &bytes, const char *section, int *skipped, QString *error, int *errorLine)
{
    if (errorLine)
        *errorLine = 0;
    auto refuse = [error](const QString &message) {
        if (error)
            *error = message;
        return XmlDoc(nullptr);
    };
    QString message;
    const QByteArray encoding = Admit(bytes, message);
    if (encoding.isEmpty())
        return refuse(message);

    // The first error says what is wrong; those after it follow from it.
    xmlSetStructuredErrorFunc(&message, KeepFirstError);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return refuse(QStringLiteral("内存不足"));
    Skipping skipping;
    if (section) {
        skipping.section = X(section);
        ctxt->_private = &skipping;
        ctxt->sax->startElementNs = SkipStart;
        ctxt->sax->endElementNs = SkipEnd;
        ctxt->sax->characters = SkipCharacters;
        ctxt->sax->cdataBlock = SkipCData;
        ctxt->sax->comment = SkipComment;
        ctxt->sax->processingInstruction = SkipInstruction;
    }
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr, ForcedEncoding(encoding), ReadOptions);
    if (!doc || !ctxt->wellFormed) {
        const xmlError *last = xmlCtxtGetLastError(ctxt);
        if (message.isEmpty())
            message = ParseMessage(last);
        if (errorLine && last)
            *errorLine = last->line;
    }
    xmlFreeParserCtxt(ctxt);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (skipped)
        *skipped = skipping.skipped;

    XmlDoc result(doc);
    if (!message.isEmpty())
        return refuse(message);
    if (doc->intSubset || doc->extSubset)
        return refuse(QStringLiteral("含有文档类型声明"));
    if (!result.Root())
        return refuse(QStringLiteral("没有根元素"));
    return result;
}

bool XmlDoc::ForEachIn(const QByteArray &bytes, const char *section, const std::function<void(const XmlElem &)> &visit,
                       QString *error)
{
    QString message;
    const QByteArray encoding = Admit(bytes, message);
    if (!encoding.isEmpty()) {
        std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)> reader(
            xmlReaderForMemory(bytes.constData(), int(bytes.size()), nullptr, ForcedEncoding(encoding), ReadOptions),
            xmlFreeTextReader);
        if (!reader)
            message = QStringLiteral("内存不足");
        else {
            xmlTextReaderSetStructuredErrorHandler(reader.get(), KeepFirstError, &message);
            // Errors of the encoder come without a parser: they go to the thread's handler.
            const struct ThreadHandler {
                explicit ThreadHandler(QString *kept) { xmlSetStructuredErrorFunc(kept, KeepFirstError); }
                ~ThreadHandler() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
            } handler(&message);
            int step = xmlTextReaderRead(reader.get());
            while (step == 1 && message.isEmpty()) {
                const bool element = xmlTextReaderNodeType(reader.get()) == XML_READER_TYPE_ELEMENT;
                const int depth = xmlTextReaderDepth(reader.get());
                if (element && depth == 1 && !xmlStrEqual(xmlTextReaderConstName(reader.get()), X(section))) {
                    step = xmlTextReaderNext(reader.get()); // another section: passed over whole
                } else if (element && depth == 2) {
                    xmlNodePtr node = xmlTextReaderExpand(reader.get());
                    if (!node || !message.isEmpty())
                        break;
                    visit(XmlElem(node));
                    step = xmlTextReaderNext(reader.get());
                } else {
                    step = xmlTextReaderRead(reader.get());
                }
            }
            if (step < 0 && message.isEmpty())
                message = QStringLiteral("格式错误：不是有效的XML文档");
        }
    }
    if (message.isEmpty())
        return true;
    if (error)
        *error = message;
    return false;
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
