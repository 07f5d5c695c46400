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
