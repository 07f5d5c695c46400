#include "XmlDoc.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interchange/Gb2312Form.h"

#include <algorithm>
#include <atomic>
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

// The UTF-8 of the tree as the written documents carry it (gb2312::WriteForm), for the writer's
// output buffer: as many characters as in and out have room for, a character cut short by the end
// of in left for the next call. Bytes that are no UTF-8 stop it with -2, and the writer reports them.
int WriteGb2312(unsigned char *out, int *outSize, const unsigned char *in, int *inSize)
{
    const int inEnd = in ? *inSize : 0, outEnd = *outSize;
    int read = 0, written = 0, result = 0;
    while (read < inEnd) {
        const unsigned char lead = in[read];
        const int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                                                          : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        if (length == 0) {
            result = -2;
            break;
        }
        if (read + length > inEnd || outEnd - written < int(gb2312::MaxFormBytes))
            break;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int i = 1; i < length; ++i) {
            valid = valid && (in[read + i] & 0xC0) == 0x80;
            code = code << 6 | (in[read + i] & 0x3F);
        }
        if (!valid || (length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))
            || (code >= 0xD800 && code < 0xE000)) {
            result = -2;
            break;
        }
        written += int(gb2312::WriteForm(code, reinterpret_cast<char *>(out) + written));
        read += length;
    }
    *inSize = read;
    *outSize = written;
    return result < 0 ? result : written;
}

// The writer's encoder: not a converter of the C library's, which meets a character it lacks only
// by starting over from it (the cost of a text grew with the square of such characters). Not
// registered: nothing but the writer finds it, and closing an output buffer leaves it alone.
xmlCharEncodingHandler Gb2312Writer = [] {
    xmlCharEncodingHandler writer{};
    writer.name = const_cast<char *>(WrittenEncoding);
    writer.output = WriteGb2312;
    return writer;
}();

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

// UTF-8 as its standard has it, byte by byte: no overlong form, no surrogate, nothing above
// U+10FFFF, no sequence cut short.
class Utf8Check
{
public:
    // False at the first byte that no character can have there.
    bool Step(unsigned char b)
    {
        if (m_left > 0) {
            if (b < m_low || b > m_high)
                return false;
            m_low = 0x80;
            m_high = 0xBF;
            --m_left;
            return true;
        }
        if (b < 0x80)
            return true;
        if (b >= 0xC2 && b <= 0xDF)
            m_left = 1;
        else if (b >= 0xE0 && b <= 0xEF) {
            m_left = 2;
            m_low = b == 0xE0 ? 0xA0 : 0x80;
            m_high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            m_left = 3;
            m_low = b == 0xF0 ? 0x90 : 0x80;
            m_high = b == 0xF4 ? 0x8F : 0xBF;
        } else
            return false;
        return true;
    }
    bool Complete() const { return m_left == 0; }

private:
    int m_left = 0; // continuation bytes still to come
    unsigned char m_low = 0x80, m_high = 0xBF;
};

// What the bytes of a text are as UTF-8: whether all of them are (no byte that fits no character, no
// sequence cut short at the end), and whether they hold more valid sequences of more than one byte
// than bytes that fit none.
struct Utf8Census {
    bool whole = false;
    bool mostly = false;
};

Utf8Census CountUtf8(const XmlSource &source)
{
    XmlSource::Reader reader(source);
    char buffer[XmlSource::PieceBytes];
    qint64 sequences = 0, misfits = 0;
    Utf8Check check;
    bool inSequence = false;
    qsizetype n;
    while ((n = reader.Read(buffer, sizeof buffer)) > 0)
        for (qsizetype i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(buffer[i]);
            if (inSequence) {
                if (check.Step(b)) {
                    if (check.Complete()) {
                        ++sequences;
                        inSequence = false;
                    }
                    continue;
                }
                ++misfits; // the sequence broke off; the byte may begin the next
                inSequence = false;
                check = Utf8Check();
            }
            if (b < 0x80)
                continue;
            if (check.Step(b))
                inSequence = true;
            else
                ++misfits;
        }
    return {n == 0 && misfits == 0 && !inSequence, sequences > misfits};
}

// The length of the byte-order mark the bytes begin with; 0 when none.
qsizetype MarkLength(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? 3 : bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ? 2 : 0;
}

// The bytes in which a declaration is looked for: past a byte-order mark, and for UTF-16 text the
// low bytes of its first characters (a declaration is ASCII).
QByteArray DeclarationBytes(const QByteArray &bytes)
{
    const QByteArray order = XmlDoc::Utf16Order(bytes);
    const qsizetype from = MarkLength(bytes);
    if (order.isEmpty())
        return bytes.mid(from, 512);
    const qsizetype low = order == "UTF-16LE" ? 0 : 1;
    QByteArray ascii;
    for (qsizetype i = from; i + 1 < bytes.size() && ascii.size() < 512; i += 2)
        ascii.append(bytes[i + low]);
    return ascii;
}

// Why an encoding the reader would take is refused: a byte-order mark, or UTF-16 text, that the
// declaration contradicts; "" when nothing contradicts.
QString Contradiction(const QByteArray &bytes)
{
    const QString declared = QString::fromLatin1(DeclaredEncoding(DeclarationBytes(bytes)).left(40));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("以UTF-8标记开头，却声明为%1编码").arg(declared);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("以UTF-16标记开头，却声明为%1编码").arg(declared);
    if (!XmlDoc::Utf16Order(bytes).isEmpty())
        return QStringLiteral("是UTF-16文字，却声明为%1编码").arg(declared);
    return {};
}

// The limits of a document, checked on its text as UTF-8 handed over in pieces of any size: the
// characters of every text, character data section and attribute value (a reference counting as
// one, but in character data, which holds none), the attributes of every start tag, the depth of
// the elements, and no DOCTYPE. Lines end at LF, CR LF or CR, as the parser counts them.
class LimitScan
{
public:
    // False once the text is refused.
    bool Feed(const char *text, size_t size)
    {
        for (const char *p = text, *end = text + size; p != end && m_refusal.isEmpty(); ++p)
            Step(*p);
        return m_refusal.isEmpty();
    }
    // The same for bytes that come as they are, in UTF-8 that must be valid: a byte sequence no
    // character has is refused on its line, as the other encodings' faults are.
    bool FeedUtf8(const char *text, size_t size)
    {
        for (const char *p = text, *end = text + size; p != end && m_refusal.isEmpty(); ++p) {
            if (!m_utf8.Step(static_cast<unsigned char>(*p)))
                Undecodable();
            else
                Step(*p);
        }
        return m_refusal.isEmpty();
    }
    // After the last piece of UTF-8: a sequence cut short is refused.
    bool EndUtf8()
    {
        if (!m_utf8.Complete())
            Undecodable();
        return m_refusal.isEmpty();
    }
    // The bytes could not be decoded from the encoding they are read in.
    void Undecodable() { Refuse(QStringLiteral("格式错误：文字的编码无效")); }
    // The bytes could not be read: why, which no line has.
    void Fail(const QString &why)
    {
        if (m_refusal.isEmpty())
            m_refusal = why;
    }
    QString Refusal() const { return m_refusal; }

private:
    enum class State { Text, Open, Markup, Comment, CData, Instruction, Declaration, EndTag, Tag, Value };

    void Refuse(const QString &what)
    {
        if (m_refusal.isEmpty())
            m_refusal = QStringLiteral("第%1行%2").arg(m_line).arg(what);
    }

    void Step(char c)
    {
        if (c == '\r' || (c == '\n' && m_last != '\r'))
            ++m_line;
        switch (m_state) {
        case State::Text: Characters(c, QStringLiteral("的文字太长")); break;
        case State::Open: Open(c); break;
        case State::Markup: Markup(c); break;
        case State::Comment: Until(c, '-', '-'); break;
        case State::CData: CData(c); break;
        case State::Instruction: Until(c, 0, '?'); break;
        case State::Declaration:
        case State::EndTag:
            if (c == '>')
                m_state = State::Text;
            break;
        case State::Tag: Tag(c); break;
        case State::Value:
            if (c == m_quote)
                m_state = State::Tag;
            else
                Characters(c, QStringLiteral("的属性值太长"));
            break;
        }
        m_before = m_last;
        m_last = c;
    }

    // One byte of a text or a value: a character unless it continues one; a reference counts once.
    void Characters(char c, const QString &tooLong)
    {
        if (m_state == State::Text && c == '<') {
            m_state = State::Open; // the next text is another one
            m_count = 0;
            m_reference = 0;
            return;
        }
        if (m_reference > 0) {
            // A reference ends at ";"; one longer than any name of ours counts byte by byte (the
            // parser refuses it anyway).
            if (c == ';' || ++m_reference > MaxReferenceBytes) {
                m_count += c == ';' ? 0 : m_reference - 1;
                m_reference = 0;
            }
            return;
        }
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80)
            return;
        if (c == '&')
            m_reference = 1;
        if (++m_count > XmlDoc::MaxValueChars)
            Refuse(tooLong);
    }

    // One byte of character data, which holds no references: every character counts as itself.
    // The brackets of a run are counted once it is known whether they end the section ("]]>").
    void CData(char c)
    {
        if (c == ']') {
            ++m_brackets;
            return;
        }
        if (c == '>' && m_brackets >= 2) {
            Literal(m_brackets - 2);
            Begin(State::Text); // the text after the section is one of its own, as the parser has it
            return;
        }
        Literal(m_brackets);
        m_brackets = 0;
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            Literal(1);
    }

    void Literal(qsizetype characters)
    {
        m_count += characters;
        if (m_count > XmlDoc::MaxValueChars)
            Refuse(QStringLiteral("的文字太长"));
    }

    // The end of a comment, character data or instruction: the two bytes before ">" (0: any).
    void Until(char c, char before, char last)
    {
        if (c == '>' && m_last == last && (before == 0 || m_before == before) && m_since >= 2)
            m_state = State::Text;
        ++m_since;
    }

    void Begin(State state)
    {
        m_state = state;
        m_count = 0;
        m_reference = 0;
        m_since = 0;
        m_brackets = 0;
    }

    void Open(char c)
    {
        if (c == '/') {
            --m_depth;
            m_state = State::EndTag;
        } else if (c == '?') {
            Begin(State::Instruction);
        } else if (c == '!') {
            m_markup.clear();
            m_state = State::Markup;
        } else {
            if (++m_depth > XmlDoc::MaxDepth)
                Refuse(QStringLiteral("的元素嵌套太深"));
            m_attributes = 0;
            m_state = State::Tag;
        }
    }

    // After "<!": a comment, character data, a DOCTYPE or another declaration.
    void Markup(char c)
    {
        m_markup.append(c);
        if (m_markup == "--")
            Begin(State::Comment);
        else if (m_markup == "[CDATA[")
            Begin(State::CData);
        else if (m_markup == "DOCTYPE")
            Refuse(QStringLiteral("含有文档类型声明"));
        else if (!QByteArrayLiteral("--").startsWith(m_markup) && !QByteArrayLiteral("[CDATA[").startsWith(m_markup)
                 && !QByteArrayLiteral("DOCTYPE").startsWith(m_markup))
            m_state = c == '>' ? State::Text : State::Declaration;
    }

    // Inside a start tag: every quoted value is one attribute.
    void Tag(char c)
    {
        if (c == '"' || c == '\'') {
            if (++m_attributes > XmlDoc::MaxAttributes)
                Refuse(QStringLiteral("的元素带有太多属性"));
            m_quote = c;
            Begin(State::Value);
        } else if (c == '>') {
            if (m_last == '/')
                --m_depth;
            m_state = State::Text;
            m_count = 0; // the values are no part of the text
            m_reference = 0;
        }
    }

    static constexpr int MaxReferenceBytes = 16;
    State m_state = State::Text;
    QString m_refusal;
    int m_line = 1;
    qsizetype m_count = 0; // characters of the text or value being read
    int m_reference = 0;   // bytes of the reference being read, "&" included; 0 outside one
    int m_attributes = 0;
    int m_depth = 0;
    int m_since = 0; // bytes since a comment, character data or instruction began
    qsizetype m_brackets = 0; // "]" in a row in character data, not counted yet
    char m_quote = 0;
    char m_last = 0, m_before = 0;
    QByteArray m_markup;
    Utf8Check m_utf8; // the UTF-8 sequence being read, across pieces
};

// The bytes of a source past its byte-order mark, a piece at a time.
class MarkSkipping
{
public:
    explicit MarkSkipping(const XmlSource &source) : m_skip(MarkLength(source.Head())), m_reader(source) {}
    qsizetype Read(char *buffer, qsizetype size)
    {
        while (m_skip > 0) {
            char mark[3];
            const qsizetype n = Kept(m_reader.Read(mark, m_skip));
            if (n <= 0)
                return n;
            m_skip -= n;
        }
        return Kept(m_reader.Read(buffer, size));
    }
    // Whether a read failed: what the reader of the bytes reports then follows from it.
    bool Failed() const { return m_failed; }

private:
    qsizetype Kept(qsizetype n)
    {
        m_failed = m_failed || n < 0;
        return n;
    }
    qsizetype m_skip;
    XmlSource::Reader m_reader;
    bool m_failed = false;
};

// How a pass over the bytes ended.
enum class PassEnd { Whole, Stopped, Undecodable, Unreadable };

// The bytes past the byte-order mark, decoded from an encoding of the C library's converter into
// UTF-8 and handed to take a piece at a time (take returns false to stop).
PassEnd Decode(const XmlSource &source, const QByteArray &from, const std::function<bool(const char *, size_t)> &take)
{
    iconv_t cd = iconv_open("UTF-8", from.constData());
    if (cd == iconv_t(-1))
        return PassEnd::Undecodable;
    MarkSkipping bytes(source);
    char piece[XmlSource::PieceBytes];
    // A character cut by the end of a piece waits at the start of the next.
    qsizetype kept = 0, n = 0;
    char buffer[4 * XmlSource::PieceBytes];
    PassEnd end = PassEnd::Whole;
    while (end == PassEnd::Whole && (n = bytes.Read(piece + kept, qsizetype(sizeof piece) - kept)) > 0) {
        char *in = piece;
        size_t left = size_t(kept + n);
        while (left > 0 && end == PassEnd::Whole) {
            char *out = buffer;
            size_t room = sizeof buffer;
            const bool converted = iconv(cd, &in, &left, &out, &room) != size_t(-1);
            const int failure = converted ? 0 : errno;
            if (!take(buffer, size_t(out - buffer)))
                end = PassEnd::Stopped;
            else if (failure == EINVAL)
                break; // the rest of a character comes with the next piece
            else if (!converted && failure != E2BIG)
                end = PassEnd::Undecodable;
        }
        kept = qsizetype(left);
        std::memmove(piece, in, left);
    }
    iconv_close(cd);
    if (end == PassEnd::Whole && n < 0)
        return PassEnd::Unreadable;
    if (end == PassEnd::Whole && kept > 0) // a character cut short by the end of the text
        return PassEnd::Undecodable;
    return end;
}

// Whether all the bytes decode from that encoding.
bool DecodesWhole(const XmlSource &source, const QByteArray &from)
{
    return Decode(source, from, [](const char *, size_t) { return true; }) == PassEnd::Whole;
}

// Hands the bytes to the scan as UTF-8, decoded in pieces from the encoding the reader takes them
// in (UTF-8, checked as it goes, and an encoding the reader refuses, as they are); false when the
// scan refuses them, they cannot be decoded or they cannot be read.
bool Scan(const XmlSource &source, const QByteArray &encoding, LimitScan &scan)
{
    const QByteArray from = encoding == "UTF-16" ? XmlDoc::Utf16Order(source.Head()) : encoding;
    if (from == "GBK" || from == "GB18030" || from == "UTF-16LE" || from == "UTF-16BE") {
        switch (Decode(source, from, [&scan](const char *text, size_t size) { return scan.Feed(text, size); })) {
        case PassEnd::Whole: return true;
        case PassEnd::Stopped: return false;
        case PassEnd::Undecodable: scan.Undecodable(); return false;
        case PassEnd::Unreadable: scan.Fail(source.ReadFailure()); return false;
        }
    }
    MarkSkipping bytes(source);
    char piece[XmlSource::PieceBytes];
    const bool utf8 = from == "UTF-8";
    qsizetype n;
    while ((n = bytes.Read(piece, sizeof piece)) > 0)
        if (!(utf8 ? scan.FeedUtf8(piece, size_t(n)) : scan.Feed(piece, size_t(n))))
            return false;
    if (n < 0) {
        scan.Fail(source.ReadFailure());
        return false;
    }
    return !utf8 || scan.EndUtf8();
}

// The encoding of a text without a declaration or a byte-order mark: UTF-8 when all of it decodes as
// UTF-8, else GBK when all of it decodes as GBK (GBK text holds many pairs that are valid UTF-8 too,
// 母 is C4 B8). Text that is neither is read in the one it resembles more, so that the check refuses
// it on the line of its fault: UTF-8 with a GBK pair in it on the pair's line.
QByteArray UndeclaredEncoding(const XmlSource &source)
{
    const Utf8Census utf8 = CountUtf8(source);
    if (utf8.whole)
        return "UTF-8";
    if (DecodesWhole(source, "GBK"))
        return "GBK";
    return utf8.mostly ? "UTF-8" : "GBK";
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
QByteArray Admit(const XmlSource &source, QString &message)
{
    const qint64 size = source.Size();
    if (size < 0) {
        message = QStringLiteral("无法读取");
        return {};
    }
    if (size > XmlDoc::MaxBytes) {
        message = QStringLiteral("太大");
        return {};
    }
    const QByteArray encoding = XmlDoc::ReadEncoding(source);
    if (encoding.isEmpty()) {
        const QByteArray head = source.Head();
        message = Contradiction(head);
        if (message.isEmpty())
            message = QStringLiteral("编码不受支持：") + QString::fromLatin1(DeclaredEncoding(head).left(40));
        return {};
    }
    LimitScan scan;
    if (!Scan(source, encoding, scan)) {
        message = scan.Refusal();
        return {};
    }
    return encoding;
}

// The encoding named to libxml2: UTF-16 in its byte order.
QByteArray ForcedEncoding(const QByteArray &bytes, const QByteArray &encoding)
{
    return encoding == "UTF-16" ? XmlDoc::Utf16Order(bytes) : encoding;
}

// The encoding is always named to the parser (the one the check read the bytes in): the declaration
// must not switch it again, or a GB2312 declaration over code page 936 text would be read as strict
// GB2312, which lacks characters GBK has and maps some others elsewhere.
constexpr int ReadOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_IGNORE_ENC;

// The bytes handed to the parser a piece at a time, past the byte-order mark (the encoding is named
// to the parser): a parser given the whole memory at once copies it first, which doubles what a
// large document takes; read this way it keeps only what it has not parsed yet, and a file is never
// held whole.
int ReadPiece(void *context, char *buffer, int size)
{
    return int(static_cast<MarkSkipping *>(context)->Read(buffer, size));
}

int ClosePieces(void *) { return 0; }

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

// ---- XmlSource ----

// A file opened once for every pass: its state when it was opened, to which each read compares it.
struct XmlSource::OpenFile {
    int descriptor = -1;
    struct stat opened = {};
    std::atomic<bool> changed = false;
    ~OpenFile()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    // Whether the file still is as it was opened: written over in place, its size or its time of
    // change differs (the time in the steps of the system's clock).
    bool Unchanged()
    {
        struct stat now = {};
        if (::fstat(descriptor, &now) == 0 && now.st_size == opened.st_size && now.st_mtim.tv_sec == opened.st_mtim.tv_sec
            && now.st_mtim.tv_nsec == opened.st_mtim.tv_nsec)
            return true;
        changed = true;
        return false;
    }
};

XmlSource XmlSource::FromFile(const QString &fileName)
{
    XmlSource source;
    source.m_file = std::make_shared<OpenFile>();
    OpenFile &file = *source.m_file;
    file.descriptor = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (file.descriptor >= 0 && (::fstat(file.descriptor, &file.opened) != 0 || !S_ISREG(file.opened.st_mode))) {
        ::close(file.descriptor);
        file.descriptor = -1;
    }
    return source;
}

qint64 XmlSource::Size() const
{
    if (!m_file)
        return m_bytes.size();
    return m_file->descriptor >= 0 ? qint64(m_file->opened.st_size) : -1;
}

QString XmlSource::ReadFailure() const
{
    return m_file && m_file->changed ? QStringLiteral("在读取期间被改动了") : QStringLiteral("无法读取");
}

QByteArray XmlSource::Head() const
{
    Reader reader(*this);
    QByteArray head(PieceBytes, Qt::Uninitialized);
    const qsizetype n = reader.Read(head.data(), head.size());
    head.truncate(std::max<qsizetype>(n, 0));
    return head;
}

XmlSource::Reader::Reader(const XmlSource &source) : m_source(source)
{
    if (source.BeforePass)
        source.BeforePass();
}

XmlSource::Reader::~Reader() = default;

QByteArray XmlSource::Reader::RawPiece(bool *failed)
{
    *failed = false;
    if (!m_source.m_file) {
        const QByteArray raw = m_source.m_bytes.mid(m_at, PieceBytes);
        m_at += raw.size();
        return raw;
    }
    OpenFile &file = *m_source.m_file;
    QByteArray raw(PieceBytes, Qt::Uninitialized);
    qsizetype got = 0;
    *failed = file.descriptor < 0;
    while (!*failed && got < raw.size()) {
        const ssize_t n = ::pread(file.descriptor, raw.data() + got, size_t(raw.size() - got), off_t(m_at + got));
        if (n == 0)
            break;
        if (n > 0)
            got += n;
        else if (errno != EINTR)
            *failed = true;
    }
    // Checked after the read: a piece read while the file was written over is never handed out.
    *failed = *failed || !file.Unchanged();
    raw.truncate(got);
    m_at += got;
    return raw;
}

qsizetype XmlSource::Reader::Read(char *buffer, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        if (m_used == m_piece.size()) {
            bool failed = false;
            const QByteArray raw = RawPiece(&failed);
            if (failed)
                return -1;
            if (raw.isEmpty())
                break;
            m_piece = m_source.Filter ? m_source.Filter(raw) : raw;
            m_used = 0;
            continue;
        }
        const qsizetype n = std::min(size - done, m_piece.size() - m_used);
        std::memcpy(buffer + done, m_piece.constData() + m_used, size_t(n));
        m_used += n;
        done += n;
    }
    return done;
}

// ---- XmlElem ----

QString XmlElem::Name() const { return m_node ? FromXml(m_node->name) : QString(); }

bool XmlElem::Has(const char *name) const { return m_node && xmlHasNsProp(m_node, X(name), nullptr); }

std::optional<QString> XmlElem::Find(const char *name) const
{
    if (!Has(name))
        return std::nullopt;
    xmlChar *value = xmlGetNoNsProp(m_node, X(name));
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
        if (!a->ns)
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

bool XmlDoc::IsUtf16(const QByteArray &bytes) { return !Utf16Order(bytes).isEmpty(); }

QByteArray XmlDoc::Utf16Order(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith(QByteArray("<\0", 2)))
        return "UTF-16LE";
    if (bytes.startsWith("\xFE\xFF") || bytes.startsWith(QByteArray("\0<", 2)))
        return "UTF-16BE";
    return {};
}

QByteArray XmlDoc::ReadEncoding(const QByteArray &bytes) { return ReadEncoding(XmlSource(bytes)); }

QByteArray XmlDoc::ReadEncoding(const XmlSource &source)
{
    const QByteArray bytes = source.Head();
    const QByteArray declared = DeclaredEncoding(DeclarationBytes(bytes)).toLower();
    const bool utf8Declared = declared == "utf-8" || declared == "utf8";
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return declared.isEmpty() || utf8Declared ? "UTF-8" : "";
    if (IsUtf16(bytes))
        return declared.isEmpty() || declared.startsWith("utf-16") ? "UTF-16" : "";
    if (declared.isEmpty())
        return UndeclaredEncoding(source);
    if (declared == "gb2312" || declared == "gbk" || declared == "cp936")
        return "GBK";
    if (declared == "gb18030")
        return "GB18030";
    if (utf8Declared)
        return "UTF-8";
    if (declared == "utf-16")
        return "UTF-16";
    return {};
}

bool XmlDoc::CheckLimits(const QByteArray &bytes, QString *error)
{
    LimitScan scan;
    const XmlSource source(bytes);
    const bool passed = Scan(source, IsUtf16(bytes) ? QByteArray("UTF-16") : ReadEncoding(source), scan);
    if (!passed && error)
        *error = scan.Refusal();
    return passed;
}

XmlDoc XmlDoc::Parse(const QByteArray &bytes, QString *error, int *errorLine)
{
    return ParseWithout(bytes, nullptr, nullptr, error, errorLine);
}

XmlDoc XmlDoc::ParseWithout(const QByteArray &bytes, const char *section, int *skipped, QString *error, int *errorLine)
{
    return ParseWithout(XmlSource(bytes), section, skipped, error, errorLine);
}

XmlDoc XmlDoc::ParseWithout(const XmlSource &source, const char *section, int *skipped, QString *error, int *errorLine)
{
    if (errorLine)
        *errorLine = 0;
    auto refuse = [error](const QString &message) {
        if (error)
            *error = message;
        return XmlDoc(nullptr);
    };
    QString message;
    const QByteArray encoding = Admit(source, message);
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
    const QByteArray forced = ForcedEncoding(source.Head(), encoding);
    MarkSkipping pieces(source);
    xmlDocPtr doc = xmlCtxtReadIO(ctxt, ReadPiece, ClosePieces, &pieces, nullptr, forced.constData(), ReadOptions);
    if (pieces.Failed()) {
        message = source.ReadFailure();
    } else if (!doc || !ctxt->wellFormed) {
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
    return ForEachIn(XmlSource(bytes), section, visit, error);
}

bool XmlDoc::ForEachIn(const XmlSource &source, const char *section, const std::function<void(const XmlElem &)> &visit,
                       QString *error)
{
    QString message;
    const QByteArray encoding = Admit(source, message);
    const QByteArray forced = ForcedEncoding(source.Head(), encoding);
    MarkSkipping pieces(source);
    if (!encoding.isEmpty()) {
        std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)> reader(
            xmlReaderForIO(ReadPiece, ClosePieces, &pieces, nullptr, forced.constData(), ReadOptions),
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
            if (pieces.Failed())
                message = source.ReadFailure();
            else if (step < 0 && message.isEmpty())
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
    QByteArray bytes;
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(AppendBytes, nullptr, &bytes, &Gb2312Writer);
    if (!out || xmlSaveFormatFileTo(out, m_doc.get(), WrittenEncoding, 1) < 0)
        return {};
    return bytes;
}

QByteArray XmlDoc::SerializeChildren(const XmlElem &parent, int depth) const
{
    QByteArray bytes;
    if (!m_doc || !parent)
        return bytes;
    xmlOutputBufferPtr out =
        xmlOutputBufferCreateIO(AppendBytes, nullptr, &bytes, &Gb2312Writer);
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
