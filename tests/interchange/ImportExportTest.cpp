/*
 * Runs whole documents through import and export against a new book, checking that data survives
 * the round trip and that a refused or failed run changes nothing. The helpers import with all
 * sections selected, export everything and parse the written bytes again, so serialising is tested
 * too. Checksum() hashes the book file to detect any write to it. An import returns 0 on success,
 * -1 when the document is refused and -2 when the user declines; a failed export returns -2.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <random>

#include "interchange/Export.h"
#include "interchange/Import.h"
#include "support/BookFixture.h"

namespace {

QByteArray Fixture(const char *name)
{
    QFile file(QStringLiteral(TALLYBOOK_TEST_DATA_DIR "/interchange/") + QLatin1String(name));
    // A missing file is reported here but does not stop the caller, which goes on with empty
    // bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Hashing the raw file catches writes that a query on selected tables would miss.
QByteArray Checksum(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

int Import(const QByteArray &text, QString *error = nullptr)
{
    // A new importer for each call keeps selections and errors from carrying over. Neither Confirm
    // nor ImportDefaultFees is set here, so tests that need them build their own importer.
    TImport import;
    import.SelectAll();
    const int result = import.ImportText(text);
    if (error)
        *error = import.LastError;
    return result;
}

XmlDoc ExportAll()
{
    TExport exporter;
    exporter.SelectAll();
    EXPECT_TRUE(exporter.BuildDocument());
    return XmlDoc::Parse(exporter.DocumentBytes());
}

// Names the attribute that identifies an element among its siblings. Elements not listed, such as
// persons and categories, are identified by NAME.
QByteArray KeyOf(const XmlElem &item)
{
    if (item.Name() == u"CURRENCY")
        return "CNNAME";
    if (item.Name() == u"SECURITY")
        return "CODE";
    if (item.Name() == u"OPENFUND")
        return "SHORTNAME";
    if (item.Name() == u"TRANSFEE")
        return "TYPE";
    return "NAME";
}

// Every item of the fixture's sections stands in the export with the same attributes, in order
// (for the fee tables: every fee row of the fixture's tables).
void ExpectItemsSurvive(const XmlElem &section, const XmlElem &writtenSection)
{
    // The list is kept in a local because the iterator found below points into it.
    const QList<XmlElem> written = writtenSection.Children();
    for (const XmlElem &item : section.Children()) {
            const QByteArray key = KeyOf(item);
            // CASHORBILL is part of the match because a currency name alone may not be unique. For
            // elements without that attribute both sides compare equal.
            const auto match = std::find_if(written.begin(), written.end(), [&](const XmlElem &w) {
                return w.Name() == item.Name() && w.Attr(key.constData()) == item.Attr(key.constData())
                    && w.Attr("CASHORBILL") == item.Attr("CASHORBILL");
            });
            // A failed ASSERT leaves only this function, so the sections that follow are still
            // compared.
            ASSERT_NE(match, written.end()) << item.Attr(key.constData()).toStdString();
            // Attribute names are compared as lists, order included. For ACCT only the values of
            // the fixture's own attributes are checked below, so the export may write others
            // there.
            if (item.Name() != u"ACCT") {
                EXPECT_EQ(match->AttrNames(), item.AttrNames()) << item.Attr(key.constData()).toStdString();
            }
            for (const QByteArray &name : item.AttrNames())
                EXPECT_EQ(match->Attr(name.constData()), item.Attr(name.constData()))
                    << item.Attr(key.constData()).toStdString() << " " << name.constData();
            // Fee rows are nested one level down, inside their account, and are matched by TYPE in
            // the recursive call.
            if (item.Name() == u"ACCT")
                ExpectItemsSurvive(item, *match);
    }
}

void ExpectSectionsSurvive(const XmlDoc &fixture, const XmlDoc &exported)
{
    ASSERT_FALSE(exported.IsNull());
    // The comparison goes one way: items that only the export contains, such as those a new book
    // starts with, are not reported.
    for (const XmlElem &section : fixture.Root().Children())
        ExpectItemsSurvive(section, exported.Root().FirstChild(section.Name().toLatin1().constData()));
}

class ImportExportTest : public ::testing::Test
{
protected:
    void SetUp() override { bookFile = fixture.openNewBook(); }
    BookFixture fixture;
    QString bookFile;
};

} // namespace

TEST_F(ImportExportTest, GbkAndUtf8DocumentsSurviveARoundTripValueForValue)
{
    TLbQuery account;
    // The document's fee table refers to this account by name, and the fee check further down
    // joins through it.
    ASSERT_TRUE(account.ExecSQL("insert into TBStdAcct (Name, AcctType) values ('证券账户', 4)"));
    // Both documents go into the same book, so the second import also has to cope with the data of
    // the first.
    for (const char *name : {"book-gbk.xml", "person-utf8.xml"}) {
        const QByteArray bytes = Fixture(name);
        QString error;
        ASSERT_EQ(Import(bytes, &error), 0) << name << " " << error.toStdString();
        ExpectSectionsSurvive(XmlDoc::Parse(bytes), ExportAll());
    }
    TLbQuery q;
    // A round trip alone would miss an error that import and export make alike, so some stored
    // values are checked directly. Amounts are in ten-thousandths: 2345 is 0.2345 and 49995000 is
    // 4999.5.
    EXPECT_EQ(q.GetSQLValue("select Name from TBPerson where Type=1 and Address='上海'", "Name"), QString::fromUtf8("王堃"));
    EXPECT_EQ(q.GetSQLValue("select Connect from TBPerson where Name='王堃'", "Connect"), QString::fromUtf8("€"));
    EXPECT_EQ(q.GetSQLValue("select RMBPrice from TBCurrency where ChineseName='泰铢'", "RMBPrice"), QString("2345"));
    EXPECT_EQ(q.GetSQLValue("select value from TBPracObj where PracName='电视机'", "value"), QString("49995000"));
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBPracType where TypeName='家用电器'", "N"), QString("1"));
    EXPECT_EQ(q.GetSQLValue("select p.CName as P from TBCategory c join TBCategory p on p.ID=c.ID1 where c.CName='公交地铁'", "P"),
              QString::fromUtf8("交通出行"));

    EXPECT_EQ(q.GetSQLValue("select SecuName from TBSecurities where SecuCode='600000'", "SecuName"), QString::fromUtf8("浦发银行"));
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBOpenFund", "N"), QString("2")); // 成长 is no 华夏成长
    EXPECT_EQ(q.GetSQLValue("select ParValue from TBDebtObject where DebtName='国库券2005'", "ParValue"), QString("1000000"));
    EXPECT_EQ(q.GetSQLValue("select f.ZDYJ from TBAcctTransFee f join TBStdAcct a on a.ID=f.AcctID where a.Name='证券账户' and f.Type=1", "ZDYJ").toDouble(), 5.0);

    // The same documents again store nothing new.
    const QByteArray before = ExportAll().Serialize();
    ASSERT_EQ(Import(Fixture("book-gbk.xml")), 0);
    EXPECT_EQ(ExportAll().Serialize(), before);
}

TEST_F(ImportExportTest, TheExportIsWellFormedGb2312ForAStrictReader)
{
    ASSERT_TRUE(TLbQuery().ExecSQL("insert into TBStdAcct (Name, AcctType) values ('证券账户', 4)")); // the fee table's
    ASSERT_EQ(Import(Fixture("book-gbk.xml")), 0);
    const QString target = QDir(fixture.root.file("out")).filePath("export.xml");
    // The folder has to exist beforehand, since exporting into a missing one fails with -2.
    QDir().mkpath(QFileInfo(target).path());
    TExport exporter;
    exporter.SelectAll();
    ASSERT_EQ(exporter.ExportFile(target), 0) << exporter.LastError.toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The declared GB2312 read strictly (no GBK override): 堃 must travel as a reference.
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_NE(doc, nullptr);
    xmlFreeDoc(doc);
    // 堃 is U+5803, which is 22531 in decimal. GB2312 has no code for it, while a numeric reference
    // can be read under any declared encoding.
    EXPECT_TRUE(bytes.contains("&#22531;"));
    EXPECT_TRUE(bytes.contains("VERSION=\"1.1\" KEEPACCTONLINEBALA=\"True\" ADDTRANSTYPE=\"1\""));
    EXPECT_FALSE(bytes.contains("DELTRANSDATETYPE"));
}

TEST_F(ImportExportTest, AFailedExportLeavesThePreviousFile)
{
    const QString target = QDir(fixture.root.file("out")).filePath("export.xml");
    QDir().mkpath(QFileInfo(target).path());
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();

    TLbQuery q;
    // Renaming the table makes the persons query fail during the export, after the target file
    // already exists with known content.
    ASSERT_TRUE(q.ExecSQL("alter table TBPerson rename to TBPersonGone"));
    TExport exporter;
    exporter.SelectAll();
    EXPECT_EQ(exporter.ExportFile(target), -2);
    ASSERT_TRUE(q.ExecSQL("alter table TBPersonGone rename to TBPerson"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("previous"));
    old.close();
    // With export.xml as the only entry, the failed export has left no temporary file behind.
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files), QStringList{"export.xml"});

    EXPECT_EQ(exporter.ExportFile(fixture.root.file("no/such/folder/x.xml")), -2);
    // The same exporter succeeds after two failures, so an earlier error must not stick to the
    // object.
    EXPECT_EQ(exporter.ExportFile(target), 0);
    EXPECT_FALSE(XmlDoc::Parse([&] { old.open(QIODevice::ReadOnly); return old.readAll(); }()).IsNull());
}

TEST_F(ImportExportTest, MalformedDocumentsAreRefusedWithTheirMessageAndTheBookUnchanged)
{
    const QByteArray good = Fixture("book-gbk.xml");
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA>";
    const QByteArray persons = "<PERSONS><PERSON NAME=\"A\" TYPE=\"1\"/></PERSONS>";
    // An empty message means that only the presence of some error text is checked, since every
    // string contains the empty one. Several cases put a valid person before the faulty item, so
    // that a partial import would show up in the count at the end.
    const struct { const char *what; QByteArray text; const char *message; } cases[] = {
        {"truncated", good.left(good.size() / 2), ""},
        {"doctype", "<?xml version=\"1.0\"?><!DOCTYPE INOUTDATA [<!ENTITY x \"y\">]><INOUTDATA>&x;</INOUTDATA>", "文档类型"},
        {"no text", head + "<PERSONS><PERSON NAME=\"\xFF\xFF\xFF\" TYPE=\"1\"/></PERSONS></INOUTDATA>", ""},
        {"amount", head + persons + "<CURRENCYS><CURRENCY CNNAME=\"X\" ENABBR=\"X\" CASHORBILL=\"0\" RMBPRICE=\"1,5\"/></CURRENCYS></INOUTDATA>", "金额"},
        {"long name", head + "<PERSONS><PERSON NAME=\"" + QByteArray(10000, 'n') + "\" TYPE=\"1\"/></PERSONS></INOUTDATA>", "太长"},
        {"missing key", head + "<PERSONS><PERSON NAME=\"B\" TYPE=\"1\"/><PERSON TYPE=\"1\"/></PERSONS></INOUTDATA>", "NAME"},
        {"bad number", head + persons + "<CURRENCYS><CURRENCY CNNAME=\"X\" ENABBR=\"X\" CASHORBILL=\"x\"/></CURRENCYS></INOUTDATA>", "x"},
        {"other root", "<INOUT><PERSONS/></INOUT>", "不是"},
        {"no sections", "<INOUTDATA>\n   \n</INOUTDATA>", "不是"}};
    for (const auto &c : cases) {
        // The checksum is taken anew for each case, which ties a change to the document that
        // caused it.
        const QByteArray before = Checksum(bookFile);
        QString error;
        EXPECT_EQ(Import(c.text, &error), -1) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.what << ": " << error.toStdString();
        EXPECT_EQ(Checksum(bookFile), before) << c.what;
    }
    TLbQuery q;
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBPerson", "N"), QString("0"));
    // The global busy flag must be cleared on the refusal paths too, not only after a successful
    // import.
    EXPECT_FALSE(InOutBusy);
}

TEST_F(ImportExportTest, OnDemandChainsEndAndCategoriesStayTwoLevels)
{
    // Children stand before their parents, so a parent has to be created on demand. C asks for B
    // and B for A; B goes under A, and C, which would be a third level, goes under A as well. S
    // names itself and ends up without a parent. X and Y name each other: the chain ends at Y,
    // which stays at the top with X below it.
    const QByteArray doc = "<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA><CATEGORYLIST>"
                           "<CATEGORY NAME=\"C\" FNAME=\"B\" CTYPE=\"2\"/>"
                           "<CATEGORY NAME=\"B\" FNAME=\"A\" CTYPE=\"2\"/>"
                           "<CATEGORY NAME=\"A\" FNAME=\"\" CTYPE=\"2\"/>"
                           "<CATEGORY NAME=\"S\" FNAME=\"S\" CTYPE=\"1\"/>"
                           "<CATEGORY NAME=\"X\" FNAME=\"Y\" CTYPE=\"1\"/><CATEGORY NAME=\"Y\" FNAME=\"X\" CTYPE=\"1\"/>"
                           "</CATEGORYLIST></INOUTDATA>";
    QString error;
    ASSERT_EQ(Import(doc, &error), 0) << error.toStdString();
    TLbQuery q;
    auto parentOf = [&](const char *name) {
        // The left join keeps categories without a parent, and coalesce turns their missing parent
        // name into an empty string.
        return q.GetSQLValue("select coalesce(p.CName,'') as P from TBCategory c left join TBCategory p on p.ID=c.ID1 where c.CName=?", "P", {QString(name)});
    };
    EXPECT_EQ(parentOf("A"), QString());
    EXPECT_EQ(parentOf("B"), QString("A"));
    EXPECT_EQ(parentOf("C"), QString("A")); // a third level joins the top category
    EXPECT_EQ(parentOf("S"), QString());
    EXPECT_EQ(parentOf("Y"), QString());
    EXPECT_EQ(parentOf("X"), QString("Y"));
    // A household item whose currency is nowhere refuses the document, naming it.
    EXPECT_EQ(Import("<INOUTDATA><PRACS><PRAC NAME=\"P\" TYPE=\"T\" CURRNAME=\"NoSuchMoney\" CURRTYPE=\"0\"/></PRACS></INOUTDATA>",
                     &error),
              -1);
    EXPECT_EQ(error, QStringLiteral("导入文件中的物品“P”所用的币种在账簿和文件中都没有：NoSuchMoney"));
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBPracObj", "N"), QString("0"));

    // Categories are matched by name alone: a later Other under another parent is the first one.
    ASSERT_EQ(Import("<INOUTDATA><CATEGORYLIST><CATEGORY NAME=\"Other\" FNAME=\"A\" CTYPE=\"2\"/></CATEGORYLIST></INOUTDATA>"), 0);
    // The match ignores case, so "other" finds "Other". The existing category keeps parent A
    // although this document names X and another type.
    ASSERT_EQ(Import("<INOUTDATA><CATEGORYLIST><CATEGORY NAME=\"other\" FNAME=\"X\" CTYPE=\"1\"/></CATEGORYLIST></INOUTDATA>"), 0);
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBCategory where CName='Other'", "N"), QString("1"));
    EXPECT_EQ(parentOf("Other"), QString("A"));
}

TEST_F(ImportExportTest, ConfirmationNamesWhatTheImportWouldDo)
{
    const QByteArray body = "><PERSONS><PERSON NAME=\"A\" TYPE=\"1\"/></PERSONS></INOUTDATA>";
    // Each root tag is left open because the shared body starts with its closing bracket. The
    // first case is also answered with IDNO, so its result of 0 proves that no question was asked.
    // The second omits KEEPACCTONLINEBALA and its question does not mention balances, so a missing
    // attribute counts as keeping them.
    const struct { QByteArray root; QString question; int answer; int result; } cases[] = {
        {"<INOUTDATA KEEPACCTONLINEBALA=\"True\" ADDTRANSTYPE=\"1\"", {}, IDNO, 0},
        {"<INOUTDATA ADDTRANSTYPE=\"3\"", QString::fromUtf8("您导入的数据将会删除指定时间段内的交易数据!\r您是否确定导入？"), IDNO, -2},
        {"<INOUTDATA KEEPACCTONLINEBALA=\"false\" ADDTRANSTYPE=\"2\"",
         QString::fromUtf8("您导入的数据将会更新账户余额并且删除指定时间段内的交易数据!\r您是否确定导入？"), IDNO, -2}};
    for (const auto &c : cases) {
        fixture.ui.boxes.clear();
        // Boxes and answers are reset for each case, so the count below covers only the current
        // import.
        fixture.ui.boxAnswers = {c.answer};
        TImport import;
        import.SelectAll();
        import.Confirm = true;
        EXPECT_EQ(import.ImportText(c.root + body), c.result);
        EXPECT_FALSE(InOutBusy);
        ASSERT_EQ(fixture.ui.boxes.size(), c.question.isEmpty() ? 0u : 1u);
        if (!c.question.isEmpty()) {
            EXPECT_EQ(fixture.ui.boxes[0].text, c.question);
        }
    }
    fixture.ui.boxes.clear();
    // Confirm is not set here, yet a missing file is still reported in a message box.
    TImport import;
    EXPECT_EQ(import.ImportFile(fixture.root.file("missing.xml")), -1);
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text, QString::fromUtf8("导入文件不存在！"));
}

TEST_F(ImportExportTest, MutatedDocumentsNeverCrashAndAFailureChangesNothing)
{
    const QList<QByteArray> seeds = {Fixture("book-gbk.xml"), Fixture("person-utf8.xml")};
    // The fixed seed gives the same edits on every run, so a failing case number can be
    // reproduced.
    std::mt19937 random(46);
    // Raising n to at least 1 avoids a division by zero when the range is empty; the result is
    // then 0.
    auto pick = [&](int n) { return int(random() % unsigned(std::max(n, 1))); };
    // These fragments aim at the parser and the value checks: stray markup, a document type, lone
    // non-ASCII bytes, a reference to character zero and a number that cannot be read.
    const char *inserts[] = {"<", ">", "\"", "&", "<!DOCTYPE x>", "\x88", "\xFF", "=\"", "/>", "&#0;", "CASHORBILL=\"q\""};
    QByteArray checksum = Checksum(bookFile);
    for (int n = 0; n < 300; ++n) {
        QByteArray text = seeds[n % seeds.size()];
        for (int edits = 1 + pick(4); edits > 0; --edits) {
            const int at = pick(int(text.size()));
            // Each document gets one to four edits: overwrite a byte, delete up to 20, insert a
            // fragment, or copy up to 39 bytes from elsewhere in the text.
            switch (pick(4)) {
            case 0: text[at] = char(random()); break;
            case 1: text.remove(at, 1 + pick(20)); break;
            case 2: text.insert(at, inserts[pick(std::size(inserts))]); break;
            default: text.insert(at, text.mid(pick(int(text.size())), pick(40))); break;
            }
        }
        const int result = Import(text);
        const QByteArray after = Checksum(bookFile);
        if (result != 0) {
            EXPECT_EQ(after, checksum) << "case " << n;
        }
        // A mutated document may still be valid and change the book, so the baseline moves on
        // after each run. Only a nonzero result requires an identical file.
        checksum = after;
    }
    EXPECT_FALSE(InOutBusy);
}

TEST_F(ImportExportTest, FundsMatchWholeNamesAndSecuritiesKeepUnreadableTypes)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><INOUTDATA>";
    // This fund has no CODE and is stored with its short name as the code. The security type "abc"
    // is stored as -1 without failing the import, unlike an unreadable CASHORBILL, which refuses
    // the whole document.
    ASSERT_EQ(Import(head + "<OPENFUNDS><OPENFUND FULLNAME=\"成长基金\" SHORTNAME=\"成长\"/></OPENFUNDS>"
                            "<SECURITIES><SECURITY TYPE=\"abc\" NAME=\"某股\" CODE=\"600001\"/></SECURITIES></INOUTDATA>"), 0);
    // 华夏成长 contains 成长 but is a separate fund and gets its own row. 又一个 has exactly the short name
    // 成长, so it matches the stored fund, whose code is not replaced by X.
    ASSERT_EQ(Import(head + "<OPENFUNDS><OPENFUND FULLNAME=\"华夏成长基金\" SHORTNAME=\"华夏成长\" CODE=\"000001\"/>"
                            "<OPENFUND FULLNAME=\"又一个\" SHORTNAME=\"成长\" CODE=\"X\"/></OPENFUNDS></INOUTDATA>"), 0);
    TLbQuery q;
    EXPECT_EQ(q.GetSQLValue("select Code from TBOpenFund where ShortName='成长'", "Code"), QString::fromUtf8("成长"));
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBOpenFund", "N"), QString("2"));
    EXPECT_EQ(q.GetSQLValue("select SecuType from TBSecurities where SecuCode='600001'", "SecuType"), QString("-1"));
}

TEST_F(ImportExportTest, OnlyAChosenImportChangesTheCommonDefaultFees)
{
    TLbQuery q;
    auto fee = [&](const char *column, int type) {
        // A column name cannot be bound as an SQL parameter, so it is inserted into the text; the
        // type is bound normally.
        return q.GetSQLValue(QStringLiteral("select %1 as V from common.TbTransFee where Type=?").arg(QLatin1String(column)), "V", {type}).toDouble();
    };
    // The value for type 10, which the document does not mention, serves as a control that other
    // rows stay untouched.
    const double zdyj1 = fee("ZDYJ", 1), yjfl10 = fee("YJFL", 10);
    const QByteArray doc = "<INOUTDATA><TRANSFEES><ACCT NAME=\"\">"
                           "<TRANSFEE TYPE=\"1\" ZDYJ=\"5.123456\" YJFL=\"0.0007\"/>"
                           "<TRANSFEE TYPE=\"0\" ZDYJ=\"99\"/><TRANSFEE TYPE=\"11\" ZDYJ=\"99\"/>"
                           "</ACCT></TRANSFEES></INOUTDATA>";
    // The helper selects all sections but leaves ImportDefaultFees unset. The import therefore
    // succeeds while the common fees stay as they were.
    ASSERT_EQ(Import(doc), 0);
    EXPECT_EQ(fee("ZDYJ", 1), zdyj1); // a plug-in's or an unchosen default table changes nothing

    TImport chosen;
    chosen.SelectAll();
    chosen.ImportDefaultFees = true;
    ASSERT_EQ(chosen.ImportText(doc), 0) << chosen.LastError.toStdString();
    // Fees are kept to four decimals: 5.123456 rounds to 5.1235, while 0.0007 already fits.
    EXPECT_DOUBLE_EQ(fee("ZDYJ", 1), 5.1235);
    EXPECT_DOUBLE_EQ(fee("YJFL", 1), 0.0007);
    EXPECT_EQ(fee("YJFL", 10), yjfl10);
    // Types 0 and 11 are passed over without refusing the document, and no rows are created for
    // them.
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from common.TbTransFee where Type in (0, 11)", "N"), QString("0"));
}

TEST_F(ImportExportTest, OnDemandWritersWriteAReferencedItemOnce)
{
    ASSERT_TRUE(TLbQuery().ExecSQL("insert into TBStdAcct (Name, AcctType) values ('证券账户', 4)")); // the fee table's
    ASSERT_EQ(Import(Fixture("book-gbk.xml")), 0);
    TLbQuery q;
    // Securities and household items are addressed by TransObjID, categories by their own ID.
    const int security = q.GetSQLValue("select TransObjID from TBSecurities where SecuCode='600000'", "TransObjID").toInt();
    const int child = q.GetSQLValue("select ID from TBCategory where CName='公交地铁'", "ID").toInt();
    const int prac = q.GetSQLValue("select TransObjID from TBPracObj where PracName='相机'", "TransObjID").toInt();
    TExport exporter; // no section chosen
    // Builds a document without any section. The writers called below then add their items to it.
    exporter.BuildDocument();
    // Repeating the calls shows that each writer recognises what it has already written, including
    // the parent and the currency it pulls in.
    for (int n = 0; n < 10; ++n) {
        exporter.WriteSecurity(security);
        exporter.WriteCategory(child);
        exporter.WritePrac(prac);
    }
    const XmlElem root = exporter.Document().Root();
    EXPECT_EQ(root.FirstChild("SECURITIES").ChildCount(), 1);
    const QList<XmlElem> categories = root.FirstChild("CATEGORYLIST").Children();
    ASSERT_EQ(categories.size(), 2);
    EXPECT_EQ(categories[0].Attr("NAME"), QString::fromUtf8("公交地铁")); // the child, then its parent
    EXPECT_EQ(categories[1].Attr("NAME"), QString::fromUtf8("交通出行"));
    EXPECT_EQ(root.FirstChild("PRACS").ChildCount(), 1);
    const QList<XmlElem> currencies = root.FirstChild("CURRENCYS").Children();
    ASSERT_EQ(currencies.size(), 1); // the household item's currency travels with it
    EXPECT_EQ(currencies[0].Attr("CNNAME"), QString::fromUtf8("泰铢"));
    // The exact list shows that writing items on demand adds no section-specific attributes to the
    // root.
    EXPECT_EQ(root.AttrNames(), (QList<QByteArray>{"VERSION", "KEEPACCTONLINEBALA", "ADDTRANSTYPE"}));
}
