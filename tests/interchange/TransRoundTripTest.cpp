#include "TransBook.h"

#include <algorithm>
#include <functional>

#include "model/Diary.h"
#include "model/IncExp.h"

namespace {

XmlElem Section(const XmlDoc &doc, const char *name) { return doc.Root().FirstChild(name); }

// Every TRANS of the expected section stands in the written one in the same place, with the same
// attributes in the same order and the same values, and with the same child elements.
void ExpectSameElements(const XmlElem &expected, const XmlElem &written)
{
    ASSERT_EQ(written.Name(), expected.Name());
    EXPECT_EQ(written.AttrNames(), expected.AttrNames()) << expected.Name().toStdString();
    for (const QByteArray &name : expected.AttrNames())
        EXPECT_EQ(written.Attr(name.constData()), expected.Attr(name.constData()))
            << expected.Name().toStdString() << " " << name.constData();
    const QList<XmlElem> want = expected.Children(), got = written.Children();
    ASSERT_EQ(got.size(), want.size()) << expected.Name().toStdString() << " " << expected.Attr("TRANSTYPE").toStdString();
    for (qsizetype i = 0; i < want.size(); ++i)
        ExpectSameElements(want[i], got[i]);
}

class TransRoundTripTest : public TransBook
{
};

// One transaction of each of the 53 kinds, written by hand as the document's form fixes it, imports
// as its kind, exports as it was written, and goes through a second book unchanged: the two exports
// are the same bytes, and every account holds the same quantity and cost of every object.
TEST_F(TransRoundTripTest, EveryKindComesBackAsItWasWrittenAndTheTwoExportsAreTheSameBytes)
{
    const QByteArray source = fixtureFile("alltrans.xml");
    QString error;
    ASSERT_EQ(import(source, TInOut::AllOptions, &error), 0) << error.toStdString();
    TLbQuery kinds;
    ASSERT_TRUE(kinds.OpenSQL(QStringLiteral("select TransType from TBTransaction order by ID")));
    QList<int> stored;
    for (; !kinds.Eof(); kinds.Next())
        stored.append(kinds.Fields(0)->AsInteger());
    QList<int> every;
    for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
        every.append(kind);
    ASSERT_EQ(stored, every) << log().toStdString();

    const QByteArray kept = exportAll();
    ExpectSameElements(Section(XmlDoc::Parse(source), "TRANSLIST"), Section(XmlDoc::Parse(kept), "TRANSLIST"));
    const QByteArray applied = exportAll(TInOut::AllOptions, 0, false);
    const THoldings before = holdings();

    // Into a book from the template (the accounts come with the document), with the balances as the
    // transactions leave them and with the document's balances applied.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "balances kept" : "balances from the document");
        const QByteArray &first = keep ? kept : applied;
        openBook(keep ? QStringLiteral("乙") : QStringLiteral("丙"), false);
        ASSERT_EQ(import(first, TInOut::AllOptions, &error), 0) << error.toStdString();
        EXPECT_EQ(holdings(), before);
        EXPECT_EQ(exportAll(TInOut::AllOptions, 0, keep), first);
    }
}

} // namespace

namespace {

class SampleRoundTripTest : public TransBook
{
};

// The shipped sample book goes through the document into a book from the template, holds the same
// lines there and exports again byte for byte.
TEST_F(SampleRoundTripTest, TheSampleBookHoldsTheSameLinesAfterTheRoundTrip)
{
    fixture.book.CloseBook();
    QString hash;
    const QString sample = fixture.dataFile(QStringLiteral("例子账簿.tb1"));
    ASSERT_EQ(fixture.book.CanOpenBook(sample, hash), 0);
    ASSERT_EQ(fixture.book.OpenBook(sample, hash), 0);
    const QStringList before = heldLines();
    const THoldings holdingsBefore = holdings();
    ASSERT_GT(before.size(), 100);
    const QByteArray document = exportAll();

    openBook(QStringLiteral("乙"), false);
    QString error;
    ASSERT_EQ(import(document, TInOut::AllOptions, &error), 0) << error.toStdString();
    EXPECT_EQ(heldLines(), before);
    EXPECT_EQ(holdings(), holdingsBefore);
    EXPECT_EQ(exportAll(), document);
}

} // namespace

namespace {

class LongestTextsRoundTripTest : public TransBook
{
};

// Every element of a document, depth first.
void ForEachElement(const XmlElem &e, const std::function<void(const XmlElem &)> &visit)
{
    visit(e);
    for (const XmlElem &child : e.Children())
        ForEachElement(child, visit);
}

// A text of the given length made of characters GB2312 cannot hold (each written as a reference of
// eight bytes, the most a character of ours takes), quotes and line ends.
QString LongText(qsizetype length)
{
    QString text;
    while (text.size() < length)
        text += QStringLiteral("堃\"€\n款");
    text.truncate(length);
    return text;
}

// A book with a transaction of every kind and the longest texts the book and its dialogs take (the
// diary editor keeps 16,384 characters, a transaction's description 100 bytes, an account's note 200
// bytes), exported: no element carries more attributes than an import takes, and the document goes
// through a book from the template and exports again byte for byte.
TEST_F(LongestTextsRoundTripTest, TheLongestTextsTheDialogsAllowComeBackByteForByte)
{
    QString error;
    ASSERT_EQ(import(fixtureFile("alltrans.xml"), TInOut::AllOptions, &error), 0) << error.toStdString();
    const QString diaryText = LongText(16384);
    TDiary diary;
    diary.Clear();
    diary.TheDate = QDate(2024, 3, 1);
    diary.Content = diaryText;
    ASSERT_TRUE(diary.Save());
    TCurrentAcct card;
    card.Detail().SetNote(QStringLiteral("堃").repeated(100));
    save(card, QStringLiteral("长备注卡"));
    TIncExp income;
    income.SetAcct(card.ID);
    income.SetCategory(102);
    income.SetAmount(Currency::fromInt(5));
    income.TransDate = DateToDateTime(QDate(2024, 3, 1));
    income.Description = QStringLiteral("堃").repeated(50);
    ASSERT_TRUE(income.Save());

    const QByteArray document = exportAll();
    const XmlDoc written = XmlDoc::Parse(document, &error);
    ASSERT_FALSE(written.IsNull()) << error.toStdString();
    int most = 0;
    ForEachElement(written.Root(), [&most](const XmlElem &e) { most = std::max(most, int(e.AttrNames().size())); });
    EXPECT_LE(most, XmlDoc::MaxAttributes);
    const XmlElem entry = written.Root().FirstChild("DIARYS").FirstChild("DIARY");
    EXPECT_EQ(entry.Attr("CONTENT"), diaryText);
    // Written with its references the entry takes more bytes than a value may have characters.
    EXPECT_GT(document.indexOf("</DIARYS>") - document.indexOf("<DIARYS>"), XmlDoc::MaxValueChars);

    openBook(QStringLiteral("乙"), false);
    ASSERT_EQ(import(document, TInOut::AllOptions, &error), 0) << error.toStdString();
    EXPECT_EQ(exportAll(), document);
}

} // namespace
