#include "interchange/XmlDoc.h"

#include <gtest/gtest.h>

namespace {

// 人 = C8 CB and 堃 = 88 D2 in code page 936; 堃 is not in GB2312 proper.
const QByteArray RenKunGbk("\xC8\xCB\x88\xD2");
const QString RenKun = QString::fromUtf8("人堃");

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
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GB2312\"?><R/>", "UTF-8"}, // the mark wins
        {"<?xml version=\"1.0\" encoding=\"gb18030\"?><R/>", "GB18030"},
        {"<?xml version=\"1.0\" encoding=\"UTF-7\"?><R/>", ""},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R/>", ""},
        {QByteArray("\xFF\xFE<\0R\0/\0>\0", 10), "UTF-16"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XmlDoc::ReadEncoding(c.bytes), c.encoding) << c.bytes.constData();
    EXPECT_EQ(ReadName("<R NAME=\"" + RenKun.toUtf8() + "\"/>"), RenKun);
    EXPECT_EQ(ReadName(QByteArray("\xFF\xFE<\0R\0 \0N\0A\0M\0E\0=\0\"\0\xBA\x4E\"\0/\0>\0", 30)), QString::fromUtf8("人"));
    QString error;
    EXPECT_TRUE(XmlDoc::Parse("<?xml version=\"1.0\" encoding=\"UTF-7\"?><R/>", &error).IsNull());
    EXPECT_EQ(error, QStringLiteral("编码不受支持：UTF-7"));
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

// The shared check before any parser: too many attributes on one element, or one over-long text or
// value, refuse the bytes; what the formats use passes.
TEST(XmlDocTest, RefusesTooManyAttributesAndOverlongValuesBeforeParsing)
{
    const auto element = [](int attributes, qsizetype valueBytes, qsizetype textBytes) {
        QByteArray bytes = "<?xml version=\"1.0\"?>\n<R>\n<A";
        for (int i = 0; i < attributes; ++i)
            bytes += " N" + QByteArray::number(i) + "='" + QByteArray(i == 0 ? valueBytes : 1, 'x') + '\'';
        return bytes + '>' + QByteArray(textBytes, 't') + "</A></R>";
    };
    struct Case {
        QByteArray bytes;
        QString message; // "" passes
    };
    const Case cases[] = {
        {element(XmlDoc::MaxAttributes, XmlDoc::MaxValueBytes, XmlDoc::MaxValueBytes), {}},
        {element(XmlDoc::MaxAttributes + 1, 1, 1), QStringLiteral("第3行的元素带有太多属性")},
        {element(200000, 1, 1), QStringLiteral("第3行的元素带有太多属性")},
        {element(1, XmlDoc::MaxValueBytes + 1, 1), QStringLiteral("第3行的属性值太长")},
        {element(1, 1, XmlDoc::MaxValueBytes + 1), QStringLiteral("第3行的文字太长")},
        {"<R><!-- a comment with quotes \" ' and > --><A N=\"a>b\"/></R>", {}},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(XmlDoc::CheckLimits(c.bytes, &error), c.message.isEmpty()) << c.bytes.left(60).constData();
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(XmlDoc::Parse(c.bytes, &error).IsNull(), !c.message.isEmpty());
    }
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

