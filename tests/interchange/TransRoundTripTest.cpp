#include "TransBook.h"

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
