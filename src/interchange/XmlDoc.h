#pragma once
// The XML layer of the interchange documents and of the web service's replies: a small owner of a
// libxml2 tree.
//
// Reading (XmlDoc::Parse, XmlDoc::ParseWithout, XmlDoc::ForEachIn):
//   - a document that declares GB2312, GBK or CP936 is decoded as GBK (the files are written by
//     programs that put code page 936 text under a GB2312 declaration), one that declares GB18030 as
//     GB18030, one that declares UTF-8 or starts with its byte-order mark as UTF-8, one in UTF-16 (by
//     its byte-order mark) as UTF-16; without a declaration and a byte-order mark the bytes are
//     UTF-8 when all of them decode as UTF-8, else GBK when all of them decode as GBK; bytes that
//     are neither are refused, read in the one of the two they resemble more so that the refusal
//     names the line of the fault (UTF-8 text with a GBK pair in it: the pair's line). Any other
//     declared encoding is refused, and so are bytes that are invalid in the encoding they are read
//     in. The encoding is named to the parser: a GB2312 declaration is parsed as GBK too;
//   - a byte-order mark that contradicts the declared encoding is refused, naming both;
//   - CheckLimits runs first, on the text decoded from the encoding it is read in: an element with
//     more attributes than any document of ours carries, a single text or attribute value longer
//     than any field of ours holds, elements nested deeper than the parser goes, a DOCTYPE, or bytes
//     invalid in the encoding are refused, naming the line, before the parser sees them (the
//     parser's cost grows with the square of an element's attributes);
//   - external entities and the network are never loaded, and a text longer than MaxBytes is
//     refused;
//   - a failure gives a null document and a message in Chinese that reads after the name of what
//     was read ("第3行格式错误：结束标记与开始标记不一致").
// Writing (XmlDoc::Serialize): indented, declared and encoded GB2312; characters GB2312 cannot hold
// are written as decimal character references, so nothing is lost (gb2312::WriteForm: the
// encoder is the program's own, at the same cost for every character).
//
// Attributes keep the order in which they were read or first set; a missing attribute reads as null
// (Has() is false, Attr() gives ""). Only attributes without a namespace are read: "q:AMOUNT" is
// never taken for AMOUNT. Control characters that XML cannot carry (everything below 32
// but TAB, LF and CR) are dropped when a value is set, so that what is written is always well formed.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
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

// The bytes of a document, read from the start in pieces as often as a reader needs them: from
// memory, or from a file that is never held whole. A file is opened once, when the source is made,
// and every pass reads that one open file: a file renamed over it meanwhile is never read, and once
// the file is written over in place (its size or time of change differ from when it was opened)
// every read fails, so that no reader takes parts of two files. A filter, when set, is applied to
// every piece as it is read; the pieces have an even length but for the last, so that a filter of
// UTF-16 units never sees a unit cut in two.
class XmlSource
{
public:
    static constexpr qsizetype PieceBytes = 64 * 1024;

    XmlSource() = default;
    explicit XmlSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    static XmlSource FromFile(const QString &fileName);

    std::function<QByteArray(const QByteArray &piece)> Filter;
    // Called as each pass over the bytes begins, before its first read.
    std::function<void()> BeforePass;

    // The raw size in bytes; -1 when the file cannot be read.
    qint64 Size() const;
    // The first piece, filtered: what the encoding and its declaration are read from.
    QByteArray Head() const;
    // Why a read failed, to follow the name of what was read: "无法读取", or "在读取期间被改动了"
    // for a file written over since it was opened.
    QString ReadFailure() const;

    class Reader
    {
    public:
        explicit Reader(const XmlSource &source);
        ~Reader();
        Reader(const Reader &) = delete;
        Reader &operator=(const Reader &) = delete;
        // The next bytes, at most size of them; 0 at the end; -1 when the file cannot be read.
        qsizetype Read(char *buffer, qsizetype size);

    private:
        QByteArray RawPiece(bool *failed);
        const XmlSource &m_source;
        qint64 m_at = 0;    // the raw bytes read so far
        QByteArray m_piece; // filtered, not handed out yet
        qsizetype m_used = 0;
    };

private:
    struct OpenFile;
    QByteArray m_bytes;
    std::shared_ptr<OpenFile> m_file; // set: the bytes are this open file's
};

class XmlDoc
{
public:
    static constexpr qsizetype MaxBytes = 256 * 1024 * 1024;
    // No element of an interchange document or a service reply carries more attributes than this.
    static constexpr int MaxAttributes = 64;
    // No field holds a longer text: characters of the decoded text, whatever the encoding, a
    // character or entity reference counting as the one character it stands for, character data
    // (CDATA) as it stands (the longest text the book takes, a diary entry, is a quarter of it).
    static constexpr qsizetype MaxValueChars = 64 * 1024;
    // The parser's own limit of nesting.
    static constexpr int MaxDepth = 256;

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
    // As Parse, but the children of the root's element named section are left out (the element
    // itself stays, empty); their number goes to *skipped. They are read by ForEachIn.
    static XmlDoc ParseWithout(const QByteArray &bytes, const char *section, int *skipped, QString *error = nullptr,
                               int *errorLine = nullptr);
    static XmlDoc ParseWithout(const XmlSource &source, const char *section, int *skipped, QString *error = nullptr,
                               int *errorLine = nullptr);
    // Reads the children of the root's element named section one at a time, each as a subtree that
    // lives only during its call of visit, so that a section of any size takes no more memory than
    // one child. False (and the message) when the bytes cannot be read. An exception of visit ends
    // the reading and passes through.
    static bool ForEachIn(const QByteArray &bytes, const char *section,
                          const std::function<void(const XmlElem &)> &visit, QString *error = nullptr);
    static bool ForEachIn(const XmlSource &source, const char *section,
                          const std::function<void(const XmlElem &)> &visit, QString *error = nullptr);
    // The check every document from outside passes before a parser sees it, on the text decoded
    // from the encoding ReadEncoding gives: no element with more than MaxAttributes attributes, no
    // text or attribute value longer than MaxValueChars, no element deeper than MaxDepth, no DOCTYPE,
    // no bytes invalid in the encoding. False and the message (naming the line) when the bytes fail it.
    static bool CheckLimits(const QByteArray &bytes, QString *error = nullptr);
    // The encoding the reader uses for these bytes: "GBK", "GB18030", "UTF-8", "UTF-16", or "" for an
    // encoding the reader refuses (also a byte-order mark that another declared encoding contradicts).
    static QByteArray ReadEncoding(const QByteArray &bytes);
    static QByteArray ReadEncoding(const XmlSource &source);
    // Whether the bytes are UTF-16 text (by its byte-order mark or its first two characters).
    static bool IsUtf16(const QByteArray &bytes);
    // The UTF-16 byte order of the bytes, by their byte-order mark or their first character ("<"):
    // "UTF-16LE", "UTF-16BE", or "" for bytes that are no UTF-16 text.
    static QByteArray Utf16Order(const QByteArray &bytes);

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
