#include "interchange/XmlDoc.h"
#include "interchange/XmlText.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <iconv.h>
#include <tuple>

#include "store/GbkText.h"
#include "support/Utf16Text.h"

namespace {

// 人 = C8 CB and 堃 = 88 D2 in code page 936; 堃 is not in GB2312 proper.
const QByteArray RenKunGbk("\xC8\xCB\x88\xD2");
const QString RenKun = QString::fromUtf8("人堃");

// The encodings a document from outside comes in.
enum class Encoding {
    Utf8,
    Utf8Marked,
    Gbk,
    Gb18030,
    Utf16,
    Utf16LittleEndianUnmarked,
    Utf16BigEndianMarked,
    Utf16BigEndianUnmarked
};
const Encoding EveryEncoding[] = {Encoding::Utf8,  Encoding::Utf8Marked, Encoding::Gbk, Encoding::Gb18030, Encoding::Utf16,
                                  Encoding::Utf16LittleEndianUnmarked, Encoding::Utf16BigEndianMarked,
                                  Encoding::Utf16BigEndianUnmarked};

const char *NameOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8: return "UTF-8";
    case Encoding::Utf8Marked: return "UTF-8 (marked)";
    case Encoding::Gbk: return "GBK";
    case Encoding::Gb18030: return "GB18030";
    case Encoding::Utf16: return "UTF-16 (little-endian, marked)";
    case Encoding::Utf16LittleEndianUnmarked: return "UTF-16 (little-endian, unmarked)";
    case Encoding::Utf16BigEndianMarked: return "UTF-16 (big-endian, marked)";
    default: return "UTF-16 (big-endian, unmarked)";
    }
}

// The text in GB18030, converted by the C library.
QByteArray Gb18030Bytes(const QString &text)
{
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 2 + 16, '\0');
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    EXPECT_NE(cd, iconv_t(-1));
    char *from = in.data(), *to = out.data();
    size_t left = size_t(in.size()), room = size_t(out.size());
    EXPECT_NE(iconv(cd, &from, &left, &to, &room), size_t(-1));
    iconv_close(cd);
    out.truncate(to - out.data());
    return out;
}

// A document's text in an encoding, declared so on its first line (or as another encoding).
QByteArray Encoded(const QString &body, Encoding encoding, const QString &declaredAs = {})
{
    const QString declared = !declaredAs.isEmpty() ? declaredAs
                             : encoding == Encoding::Utf8 || encoding == Encoding::Utf8Marked ? QStringLiteral("UTF-8")
                             : encoding == Encoding::Gbk                                    ? QStringLiteral("GBK")
                             : encoding == Encoding::Gb18030                                ? QStringLiteral("GB18030")
                                                                                            : QStringLiteral("UTF-16");
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(declared) + body;
    switch (encoding) {
    case Encoding::Utf8: return text.toUtf8();
    case Encoding::Utf8Marked: return "\xEF\xBB\xBF" + text.toUtf8();
    case Encoding::Gbk: return gbk::encode(text);
    case Encoding::Gb18030: return Gb18030Bytes(text);
    case Encoding::Utf16: return Utf16Bytes(text);
    case Encoding::Utf16LittleEndianUnmarked: return Utf16Bytes(text).mid(2);
    case Encoding::Utf16BigEndianMarked: return "\xFE\xFF" + Utf16Bytes(text, true);
    default: return Utf16Bytes(text, true);
    }
}

QString ReadName(const QByteArray &bytes)
{
    QString error;
    XmlDoc doc = XmlDoc::Parse(bytes, &error);
    EXPECT_FALSE(doc.IsNull()) << error.toStdString();
    return doc.IsNull() ? QString() : doc.Root().Attr("NAME");
}

} // namespace

TEST(XmlDocTest, ReadsGbkBytesUnderEveryGbkDeclarationAndHonoursUtf8)
{
    for (const char *decl : {"<?xml version=\"1.0\" encoding=\"GB2312\"?>", "<?xml version=\"1.0\" encoding=\"gbk\"?>",
                             "<?xml version='1.0' encoding='CP936'?>", "<?xml version=\"1.0\"?>", ""})
        EXPECT_EQ(ReadName(QByteArray(decl) + "<R NAME=\"" + RenKunGbk + "\"/>"), RenKun) << decl;
    EXPECT_EQ(ReadName("<?xml version=\"1.0\" encoding=\"UTF-8\"?><R NAME=\"" + RenKun.toUtf8() + "\"/>"), RenKun);
    EXPECT_EQ(ReadName("\xEF\xBB\xBF<R NAME=\"" + RenKun.toUtf8() + "\"/>"), RenKun);
}

TEST(XmlDocTest, WritesGb2312WithReferencesForWhatItCannotHoldAndKeepsAttributeOrder)
{
    XmlDoc doc;
    XmlElem root = doc.SetRoot("INOUTDATA");
    XmlElem item = root.AppendChild("PERSON");
    item.SetAttr("NAME", QString::fromUtf8("人堃€"));
    item.SetAttr("B", "2");
    item.SetAttr("A", "1");
    item.SetAttr("NAME", QString::fromUtf8("张人堃€"));
    item.SetAttr("MEMO", "a\tb\r\nc");
    const QByteArray bytes = doc.Serialize();

    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("&#22531;")) << bytes.constData(); // 堃
    EXPECT_TRUE(bytes.contains("&#8364;")) << bytes.constData();  // €
    EXPECT_TRUE(bytes.contains("\xD5\xC5\xC8\xCB"));               // 张人 as GB2312 bytes

    XmlDoc back = XmlDoc::Parse(bytes);
    ASSERT_FALSE(back.IsNull());
    XmlElem person = back.Root().FirstChild("PERSON");
    EXPECT_EQ(person.Attr("NAME"), QString::fromUtf8("张人堃€"));
    EXPECT_EQ(person.Attr("MEMO"), QString("a\tb\r\nc"));
    EXPECT_EQ(person.AttrNames(), (QList<QByteArray>{"NAME", "B", "A", "MEMO"}));
}

TEST(XmlDocTest, MissingAttributesAreNullAndControlCharactersAreDropped)
{
    XmlDoc doc = XmlDoc::Parse("<R E=\"\"><A/>text<B/><!-- c --><A X=\"2\"/></R>");
    ASSERT_FALSE(doc.IsNull());
    XmlElem root = doc.Root();
    EXPECT_FALSE(root.Find("MISSING").has_value());
    EXPECT_EQ(root.Attr("MISSING"), QString());
    ASSERT_TRUE(root.Find("E").has_value());
    EXPECT_EQ(*root.Find("E"), QString());
    EXPECT_EQ(root.ChildCount(), 3);
    EXPECT_EQ(root.Children()[2].Attr("X"), QString("2"));
    EXPECT_FALSE(root.FirstChild("A").Has("X"));
    EXPECT_TRUE(root.FirstChild("C").IsNull());

    root.SetAttr("E", QString("a") + QChar(1) + "b" + QChar(0x1F) + "c");
    EXPECT_EQ(root.Attr("E"), QString("abc"));
    EXPECT_FALSE(XmlDoc::Parse(doc.Serialize()).IsNull());
}

TEST(XmlDocTest, RefusesWhatIsNoSafeDocument)
{
    const QList<QByteArray> bad = {
        "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><R N=\"&e;\"/>",
        "<?xml version=\"1.0\"?><!DOCTYPE R SYSTEM \"http://127.0.0.1:1/r.dtd\"><R/>",
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA><PERSONS><PERSON NAME=\"a\"",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R N=\"\xFF\xFE\x80\"/>",
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><R N=\"\xFF\xFF\"/>",
        "", "no markup at all", "<R>&undefined;</R>"};
    for (const QByteArray &bytes : bad) {
        QString error;
        EXPECT_TRUE(XmlDoc::Parse(bytes, &error).IsNull()) << bytes.constData();
        EXPECT_FALSE(error.isEmpty()) << bytes.constData();
    }
}

TEST(XmlDocTest, TakesTheEncodingFromTheMarkTheDeclarationOrTheBytesAndRefusesOthers)
{
    struct Case {
        QByteArray bytes;
        QByteArray encoding;
    };
    const Case cases[] = {
        {"<R NAME=\"" + RenKun.toUtf8() + "\"/>", "UTF-8"},                     // valid UTF-8, no declaration
        {"<?xml version=\"1.0\"?><R NAME=\"" + RenKunGbk + "\"/>", "GBK"},     // not UTF-8
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><R/>", "UTF-8"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GB2312\"?><R/>", ""}, // the mark and the declaration disagree
        {Encoded(QStringLiteral("<R/>"), Encoding::Utf16BigEndianUnmarked), "UTF-16"},
        {"<?xml version=\"1.0\" encoding=\"gb18030\"?><R/>", "GB18030"},
        {"<?xml version=\"1.0\" encoding=\"UTF-7\"?><R/>", ""},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R/>", ""},
        {QByteArray("\xFF\xFE<\0R\0/\0>\0", 10), "UTF-16"},
        {"<R NAME=\"\xF8\x88\x80\x80\x80\"/>", "GBK"}, // a five-byte form is no UTF-8
        // Wholly GBK, though most of its pairs are valid UTF-8 too (母 C4 B8, 婴 D3 A4, 鞋 D0 AC).
        {gbk::encode(QStringLiteral("<R A=\"现金\" B=\"母婴\" C=\"童鞋 鞋帽\"/>")), "GBK"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XmlDoc::ReadEncoding(c.bytes), c.encoding) << c.bytes.constData();
    const std::pair<Encoding, QByteArray> declared[] = {
        {Encoding::Utf8, "UTF-8"},   {Encoding::Utf8Marked, "UTF-8"},
        {Encoding::Gbk, "GBK"},      {Encoding::Gb18030, "GB18030"},
        {Encoding::Utf16, "UTF-16"}, {Encoding::Utf16LittleEndianUnmarked, "UTF-16"},
        {Encoding::Utf16BigEndianMarked, "UTF-16"}, {Encoding::Utf16BigEndianUnmarked, "UTF-16"},
    };
    for (const auto &[encoding, name] : declared)
        EXPECT_EQ(XmlDoc::ReadEncoding(Encoded(QStringLiteral("<R/>"), encoding)), name) << NameOf(encoding);
    EXPECT_EQ(ReadName("<R NAME=\"" + RenKun.toUtf8() + "\"/>"), RenKun);
    const XmlDoc gbkAlike = XmlDoc::Parse(gbk::encode(QStringLiteral("<R A=\"现金\" B=\"母婴\" C=\"童鞋 鞋帽\"/>")));
    ASSERT_FALSE(gbkAlike.IsNull());
    EXPECT_EQ(gbkAlike.Root().Attr("A") + gbkAlike.Root().Attr("B") + gbkAlike.Root().Attr("C"), QStringLiteral("现金母婴童鞋 鞋帽"));
    EXPECT_EQ(ReadName(QByteArray("\xFF\xFE<\0R\0 \0N\0A\0M\0E\0=\0\"\0\xBA\x4E\"\0/\0>\0", 28)), QString::fromUtf8("人"));
    const struct {
        QByteArray bytes;
        QString message;
    } refused[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-7\"?><R/>", QStringLiteral("编码不受支持：UTF-7")},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GBK\"?><R/>", QStringLiteral("以UTF-8标记开头，却声明为GBK编码")},
        {gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><R/>")).prepend("\xEF\xBB\xBF"),
         QStringLiteral("以UTF-8标记开头，却声明为GB2312编码")},
        {Encoded(QStringLiteral("<R/>"), Encoding::Utf16).replace(QByteArray("U\0T\0F\0-\0\x31\0\x36\0", 12), QByteArray("G\0B\0K\0", 6)),
         QStringLiteral("以UTF-16标记开头，却声明为GBK编码")},
        {Encoded(QStringLiteral("<R/>"), Encoding::Utf16BigEndianUnmarked)
             .replace(QByteArray("\0U\0T\0F\0-\0\x31\0\x36", 12), QByteArray("\0G\0B\0K", 6)),
         QStringLiteral("是UTF-16文字，却声明为GBK编码")},
        {Encoded(QStringLiteral("<R/>"), Encoding::Utf16BigEndianMarked, QStringLiteral("GBK")),
         QStringLiteral("以UTF-16标记开头，却声明为GBK编码")},
        {Encoded(QStringLiteral("<R/>"), Encoding::Utf16LittleEndianUnmarked, QStringLiteral("GB18030")),
         QStringLiteral("是UTF-16文字，却声明为GB18030编码")},
        {Encoded(QStringLiteral("<R/>"), Encoding::Utf8Marked, QStringLiteral("GB18030")),
         QStringLiteral("以UTF-8标记开头，却声明为GB18030编码")},
        {Encoded(QStringLiteral("\n<R N=\"X\"/>"), Encoding::Gb18030).replace("X", "\x81\x20"), // a lead byte alone
         QStringLiteral("第2行格式错误：文字的编码无效")},
        // Bytes no character has, in a document declared or marked UTF-8, as in the other encodings.
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R N=\"\xFF\"/>", QStringLiteral("第2行格式错误：文字的编码无效")},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<R>\n<A N=\"\xED\xA0\x80\"/></R>", QStringLiteral("第3行格式错误：文字的编码无效")},
        {"\xEF\xBB\xBF<R>\n<A N=\"\xC0\xAF\"/></R>", QStringLiteral("第2行格式错误：文字的编码无效")},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><R/>\n\xE5\xA4", QStringLiteral("第2行格式错误：文字的编码无效")},
        {gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n\n<R/>")) + "\xFF", QStringLiteral("第3行格式错误：文字的编码无效")},
        // Undeclared, neither UTF-8 nor GBK: refused as the GBK it mostly is, on the line of the fault.
        {"<R>\n<A N=\"" + gbk::encode(QStringLiteral("现金")) + "\xFF\"/></R>", QStringLiteral("第2行格式错误：文字的编码无效")},
    };
    for (const auto &c : refused) {
        QString error;
        EXPECT_TRUE(XmlDoc::Parse(c.bytes, &error).IsNull()) << c.message.toStdString();
        EXPECT_EQ(error, c.message);
    }
}

TEST(XmlDocTest, ParserMessagesAreChineseAndNameTheLine)
{
    const struct {
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"<R>\n<A>\n</B>\n</R>", QStringLiteral("第3行格式错误：结束标记与开始标记不一致")},
        {"<R>\n<A N=1/>\n</R>", QStringLiteral("第2行格式错误：属性缺少带引号的值")},
        {"<R>\n<A N=\"1\" N=\"2\"/>\n</R>", QStringLiteral("第2行格式错误：同一属性出现了两次")},
        {"<R/>\n<R/>", QStringLiteral("第2行格式错误：根元素之后还有内容")},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_TRUE(XmlDoc::Parse(c.bytes, &error).IsNull());
        EXPECT_EQ(error, c.message) << c.bytes.constData();
    }
}

// The shared check before any parser, on the decoded text whatever the encoding: too many
// attributes on one element, one over-long text or value (in characters, a reference counting as
// one; character data counts as it stands), elements nested too deep or a DOCTYPE refuse the bytes,
// naming the line; what the formats use passes. The values are of characters (大 礼 款) whose UTF-16
// bytes hold quotes and angle brackets.
TEST(XmlDocTest, RefusesTooManyAttributesOverlongValuesDeepNestingAndDoctypesBeforeParsingInEveryEncoding)
{
    const auto element = [](int attributes, qsizetype valueChars, qsizetype textChars, const QString &unit = QStringLiteral("大"),
                            const QString &textUnit = QStringLiteral("礼")) {
        QString text = QStringLiteral("\n<R>\n<A");
        for (int i = 0; i < attributes; ++i)
            text += QStringLiteral(" N%1='%2'").arg(i).arg(i == 0 ? unit.repeated(valueChars) : QStringLiteral("款"));
        return text + u'>' + textUnit.repeated(textChars) + QStringLiteral("</A></R>");
    };
    const auto cdata = [](const QString &text) { return QStringLiteral("\n<R>\n<![CDATA[") + text + QStringLiteral("]]></R>"); };
    const auto nested = [](int depth) {
        return QStringLiteral("\n") + QStringLiteral("<E>").repeated(depth) + QStringLiteral("\n") + QStringLiteral("</E>").repeated(depth);
    };
    struct Case {
        const char *what;
        QString body;
        QString message; // "" passes
    };
    const Case cases[] = {
        {"at every limit", element(XmlDoc::MaxAttributes, XmlDoc::MaxValueChars, XmlDoc::MaxValueChars), {}},
        {"references count as the character they stand for",
         element(1, XmlDoc::MaxValueChars, XmlDoc::MaxValueChars, QStringLiteral("&#8364;"), QStringLiteral("&amp;")), {}},
        {"one attribute too many", element(XmlDoc::MaxAttributes + 1, 1, 1), QStringLiteral("第3行的元素带有太多属性")},
        {"200,000 attributes", element(200000, 1, 1), QStringLiteral("第3行的元素带有太多属性")},
        {"a value one character too long", element(1, XmlDoc::MaxValueChars + 1, 1), QStringLiteral("第3行的属性值太长")},
        {"a text one character too long", element(1, 1, XmlDoc::MaxValueChars + 1), QStringLiteral("第3行的文字太长")},
        {"character data at the limit", cdata(QStringLiteral("款").repeated(XmlDoc::MaxValueChars)), {}},
        {"character data ending in brackets at the limit",
         cdata(QStringLiteral("款").repeated(XmlDoc::MaxValueChars - 2) + QStringLiteral("]]")), {}},
        {"character data too long", cdata(QStringLiteral("款").repeated(XmlDoc::MaxValueChars + 1)), QStringLiteral("第3行的文字太长")},
        // In character data "&amp;" is five characters of text, no reference.
        {"character data of reference-like text counted as it stands",
         cdata(QStringLiteral("&amp;").repeated(XmlDoc::MaxValueChars / 5 + 1)), QStringLiteral("第3行的文字太长")},
        {"a comment with quotes and brackets", QStringLiteral("<R><!-- 大 \" ' and > --><A N=\"a>b\"/></R>"), {}},
        {"nested as deep as the parser goes", nested(XmlDoc::MaxDepth), {}},
        {"nested deeper", nested(XmlDoc::MaxDepth + 1), QStringLiteral("第2行的元素嵌套太深")},
        {"a document type", QStringLiteral("\n<!DOCTYPE R [<!ENTITY e \"大\">]><R>&e;</R>"), QStringLiteral("第2行含有文档类型声明")},
    };
    for (const Encoding encoding : EveryEncoding) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(NameOf(encoding)) + ": " + c.what);
            const QByteArray bytes = Encoded(c.body, encoding);
            QString error;
            EXPECT_EQ(XmlDoc::CheckLimits(bytes, &error), c.message.isEmpty());
            EXPECT_EQ(error, c.message);
            error.clear();
            EXPECT_EQ(XmlDoc::Parse(bytes, &error).IsNull(), !c.message.isEmpty()) << error.toStdString();
            EXPECT_EQ(error, c.message);
        }
    }
}

// An attribute in a namespace is never taken for the attribute of that name.
TEST(XmlDocTest, ReadsOnlyAttributesWithoutANamespace)
{
    const XmlDoc doc = XmlDoc::Parse("<R xmlns:q=\"urn:q\"><A q:AMOUNT=\"1\" AMOUNT=\"12000\" q:NAME=\"x\"/></R>");
    ASSERT_FALSE(doc.IsNull());
    const XmlElem a = doc.Root().FirstChild("A");
    EXPECT_EQ(a.Attr("AMOUNT"), QStringLiteral("12000"));
    EXPECT_FALSE(a.Has("NAME"));
    EXPECT_EQ(a.AttrNames(), QList<QByteArray>{"AMOUNT"});
}

// A section read one child at a time, and the rest of the document parsed without it.
TEST(XmlDocTest, ASectionIsReadChildByChildAndTheRestWithoutIt)
{
    const QByteArray bytes = "<?xml version=\"1.0\"?><R V=\"1\"><S><I N=\"s\"/></S><L><T N=\"1\"><C X=\"a\"/></T><!-- c -->"
                             "<T N=\"2\">text</T><T N=\"3\"/></L><P><I N=\"p\"/></P></R>";
    int skipped = -1;
    XmlDoc doc = XmlDoc::ParseWithout(bytes, "L", &skipped);
    ASSERT_FALSE(doc.IsNull());
    EXPECT_EQ(skipped, 3);
    EXPECT_EQ(doc.Root().Attr("V"), QStringLiteral("1"));
    EXPECT_EQ(doc.Root().ChildCount(), 3);
    EXPECT_EQ(doc.Root().FirstChild("L").ChildCount(), 0);
    EXPECT_TRUE(doc.Root().FirstChild("L").Children().isEmpty());
    EXPECT_EQ(doc.Root().FirstChild("P").FirstChild("I").Attr("N"), QStringLiteral("p"));

    QStringList seen;
    EXPECT_TRUE(XmlDoc::ForEachIn(bytes, "L", [&](const XmlElem &e) {
        seen << e.Attr("N") + u':' + e.FirstChild("C").Attr("X") + e.Text();
    }));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1:a"), QStringLiteral("2:text"), QStringLiteral("3:")}));

    QString error;
    EXPECT_FALSE(XmlDoc::ForEachIn("<R><L><T/>\n<T></L></R>", "L", [](const XmlElem &) {}, &error));
    EXPECT_EQ(error, QStringLiteral("第2行格式错误：结束标记与开始标记不一致"));
}


// Children enough for three pieces and more, each named after the pattern, and a last one when named.
struct ManyChildren {
    QString body;
    QStringList names;
    explicit ManyChildren(const QString &pattern, const QString &last = {})
    {
        body = QStringLiteral("<R><L>");
        for (int i = 0; i < 20000; ++i) {
            names << pattern.arg(i);
            body += QStringLiteral("<T N=\"%1\"/>\n").arg(names.last());
        }
        if (!last.isEmpty()) {
            names << last;
            body += QStringLiteral("<T N=\"%1\"/>").arg(last);
        }
        body += QStringLiteral("</L></R>");
    }
};

// A file read in pieces: characters cut by the pieces' ends in every encoding, the section read
// child by child from the file again, and a byte that does not fit named on its line far into it.
TEST(XmlDocTest, AFileIsReadInPiecesWhereverTheyCutItsCharacters)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("pieces.xml"));
    // Each name of an odd number of bytes before it.
    const ManyChildren odd(QStringLiteral("镕%1堃"));
    // Every pair of these names is valid UTF-8 too (母 C4 B8, 婴 D3 A4, 鞋 D0 AC): as a whole the
    // undeclared text is GBK only by the last name, pieces after the start (现 CF D6 is no UTF-8).
    const ManyChildren gbkAlike(QStringLiteral("母婴童鞋帽%1"), QStringLiteral("现金"));
    const QString &body = odd.body;
    const QStringList &names = odd.names;
    const auto write = [&](const QByteArray &bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    };
    const std::tuple<const char *, QByteArray, QStringList> encodings[] = {
        {"GB2312", "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + gbk::encode(body), names},
        {"UTF-8", ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body).toUtf8(), names},
        {"UTF-16", Utf16Bytes(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + body), names},
        {"UTF-8 undeclared", body.toUtf8(), names},
        {"GBK undeclared", gbk::encode(gbkAlike.body), gbkAlike.names},
    };
    for (const auto &[what, bytes, children] : encodings) {
        SCOPED_TRACE(what);
        ASSERT_GT(bytes.size(), 3 * XmlSource::PieceBytes);
        write(bytes);
        const XmlSource source = XmlSource::FromFile(file);
        int skipped = 0;
        QString error;
        EXPECT_FALSE(XmlDoc::ParseWithout(source, "L", &skipped, &error).IsNull()) << error.toStdString();
        EXPECT_EQ(skipped, children.size());
        QStringList seen;
        EXPECT_TRUE(XmlDoc::ForEachIn(source, "L", [&](const XmlElem &e) { seen << e.Attr("N"); }, &error)) << error.toStdString();
        EXPECT_EQ(seen, children);
    }
    // Undeclared UTF-8 with one GBK pair on line 5000: refused there, never read as GBK.
    QByteArray mixed = body.toUtf8();
    const QByteArray pair = names[4999].toUtf8();
    mixed.replace(mixed.indexOf(pair), pair.size(), gbk::encode(names[4999]));
    write(mixed);
    QString error;
    EXPECT_TRUE(XmlDoc::ParseWithout(XmlSource::FromFile(file), "L", nullptr, &error).IsNull());
    EXPECT_EQ(error, QStringLiteral("第5000行格式错误：文字的编码无效"));
}

// What GB2312 lacks is written as one decimal reference a character, by the tree's writer and by
// the writer of straight text alike, however many of them one text holds.
TEST(XmlDocTest, WhatGb2312LacksIsWrittenAsReferencesByBothWriters)
{
    // 😀 U+1F600, 堃 U+5803 (GBK only), € U+20AC, ñ U+00F1; 张 is D5 C5 in GB2312.
    const QString lacking = QString::fromUtf8("😀堃€ñ");
    const QByteArray references = "&#128512;&#22531;&#8364;&#241;";
    QString text = QStringLiteral("张");
    QByteArray expected = "\xD5\xC5";
    for (int i = 0; i < 10000; ++i) {
        text += lacking;
        expected += references;
    }
    text += QStringLiteral("<张>");
    expected += "&lt;\xD5\xC5&gt;";

    XmlDoc doc;
    doc.SetRoot("R").AppendChild("T").SetAttr("D", text);
    EXPECT_EQ(doc.Serialize(), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<R>\n  <T D=\"" + expected + "\"/>\n</R>\n");
    QByteArray straight;
    {
        XmlText writer(straight, 1);
        writer.Open("T");
        writer.Attr("D", text);
        writer.Close();
    }
    EXPECT_EQ(straight, "  <T D=\"" + expected + "\"/>\n");
    XmlDoc back = XmlDoc::Parse(doc.Serialize());
    ASSERT_FALSE(back.IsNull());
    EXPECT_EQ(back.Root().FirstChild("T").Attr("D"), text);
}
