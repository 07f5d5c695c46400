#pragma once
// The XML layer of the interchange documents and of the web service's replies: a small owner of a
// libxml2 tree.
//
// Reading (XmlDoc::Parse):
//   - a document that declares GB2312, GBK or CP936, or declares no encoding, is decoded as GBK (the
//     files are written by programs that put code page 936 text under a GB2312 declaration); a
//     declared UTF-8 is honoured; any other declared encoding is left to libxml2;
//   - a document holding a DOCTYPE is refused, external entities and the network are never loaded,
//     and a text longer than MaxBytes is refused;
//   - a failure gives a null document and a message.
// Writing (XmlDoc::Serialize): indented, declared and encoded GB2312; characters GB2312 cannot hold
// are written as numeric character references, so nothing is lost.
//
// Attributes keep the order in which they were read or first set; a missing attribute reads as null
// (Has() is false, Attr() gives ""). Control characters that XML cannot carry (everything below 32
// but TAB, LF and CR) are dropped when a value is set, so that what is written is always well formed.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

struct _xmlDoc;
struct _xmlNode;

class XmlElem
{
public:
    XmlElem() = default;
    explicit XmlElem(_xmlNode *node) : m_node(node) {}

    bool IsNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    QString Name() const;

    bool Has(const char *name) const;
    // The attribute's value, nullopt when missing.
    std::optional<QString> Find(const char *name) const;
    // The attribute's value, "" when missing.
    QString Attr(const char *name) const;
    // Replaces the value in place, or appends the attribute after the others.
    void SetAttr(const char *name, const QString &value);
    // The attribute names in document order.
    QList<QByteArray> AttrNames() const;

    // The text of the element's own text and character-data children.
    QString Text() const;
    void SetText(const QString &text);

    // Element children only (no text, comments or instructions), in document order.
    QList<XmlElem> Children() const;
    int ChildCount() const;
    // The first child element with exactly that name, null when none.
    XmlElem FirstChild(const char *name) const;
    XmlElem AppendChild(const char *name);
    void Remove(); // unlinks and frees this element; the handle becomes dangling

    _xmlNode *Node() const { return m_node; }
    bool operator==(const XmlElem &other) const { return m_node == other.m_node; }

private:
    _xmlNode *m_node = nullptr;
};

class XmlDoc
{
public:
    static constexpr qsizetype MaxBytes = 256 * 1024 * 1024;

    XmlDoc(); // an empty document (version 1.0, no root)
    ~XmlDoc();
    XmlDoc(XmlDoc &&) noexcept;
    XmlDoc &operator=(XmlDoc &&) noexcept;
    XmlDoc(const XmlDoc &) = delete;
    XmlDoc &operator=(const XmlDoc &) = delete;

    // A null document and the parser's message on failure.
    // errorLine, when given, receives the line of a parse error (0 when the document was refused
    // before it was parsed, or read).
    static XmlDoc Parse(const QByteArray &bytes, QString *error = nullptr, int *errorLine = nullptr);
    // The encoding the reader uses for these bytes: "GBK", "UTF-8" or "" (left to libxml2).
    static QByteArray ReadEncoding(const QByteArray &bytes);

    bool IsNull() const { return !m_doc; }
    XmlElem Root() const;
    // Makes (or replaces) the root element.
    XmlElem SetRoot(const char *name);

    // GB2312 bytes with the declaration, indented; "" for a null document.
    QByteArray Serialize() const;
    // The child elements of an element at that depth (the root's is 0) as Serialize writes them
    // there, each on its own indented line; "" for a null element.
    QByteArray SerializeChildren(const XmlElem &parent, int depth) const;

private:
    struct Free
    {
        void operator()(_xmlDoc *doc) const;
    };
    explicit XmlDoc(_xmlDoc *doc);
    std::unique_ptr<_xmlDoc, Free> m_doc;
};
