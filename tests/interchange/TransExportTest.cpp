#include "TransBook.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "model/TransRows.h"
#include "support/FileLimit.h"

namespace {

class TransExportTest : public TransBook
{
protected:
    // The elements stay valid while this test's last parsed document lives.
    QList<XmlElem> transList(const QByteArray &bytes)
    {
        parsed = XmlDoc::Parse(bytes);
        return parsed.Root().FirstChild("TRANSLIST").Children();
    }
    QList<XmlElem> accounts(const QByteArray &bytes)
    {
        parsed = XmlDoc::Parse(bytes);
        return parsed.Root().FirstChild("ACCTLIST").Children();
    }
    XmlDoc parsed;
};

// A transfer between two accounts belongs to both and to the whole book; a period takes its first
// and its last day and nothing after.
TEST_F(TransExportTest, TheFilterAndThePeriodChooseTheTransactions)
{
    const QString transfer = QStringLiteral(
        "<TRANS TRANSDATE=\"2024-03-31\" TRANSTYPE=\"4\" PERSON=\"\" DESCRIPTION=\"\" FIID=\"\">"
        "<CASHXFER OUTACCT=\"工资卡\" INACCT=\"现金\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"5\"/></TRANS>"
        "<TRANS TRANSDATE=\"2024-04-01\" TRANSTYPE=\"1\" PERSON=\"\" DESCRIPTION=\"\" FIID=\"\">"
        "<INCEXP ACCTNAME=\"现金\" CATEGORY=\"奖金\" AMOUNT=\"5\"/></TRANS>");
    ASSERT_EQ(import(document(transfer)), 0);
    struct Case {
        QString filter;
        QDate first, last;
        QStringList kinds;
    };
    const Case cases[] = {
        {QStringLiteral("工资卡"), QDate(2024, 1, 1), QDate(2024, 12, 31), {QStringLiteral("4")}},
        {QStringLiteral("现金"), QDate(2024, 1, 1), QDate(2024, 12, 31), {QStringLiteral("4"), QStringLiteral("1")}},
        {QString(), QDate(2024, 3, 31), QDate(2024, 3, 31), {QStringLiteral("4")}},
        {QString(), QDate(2024, 1, 1), QDate(2024, 4, 1), {QStringLiteral("4"), QStringLiteral("1")}},
        {QStringLiteral("股票账户"), QDate(2024, 1, 1), QDate(2024, 12, 31), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter.toStdString() + " " + c.last.toString(Qt::ISODate).toStdString());
        TExport exporter;
        exporter.Options = TInOut::TransInfo;
        exporter.FilterAcctID = c.filter.isEmpty() ? 0 : acct(c.filter);
        exporter.FilterBeginDate = c.first;
        exporter.FilterEndDate = c.last;
        ASSERT_TRUE(exporter.BuildDocument());
        QStringList kinds;
        for (const XmlElem &e : transList(exporter.DocumentBytes()))
            kinds.append(e.Attr("TRANSTYPE"));
        EXPECT_EQ(kinds, c.kinds);
    }
}

// Without the account section the document carries exactly the accounts its transactions name on
// demand, and the placeholder account of a transaction without account; a kind the program does
// not know leaves an empty element, which the import passes over.
TEST_F(TransExportTest, OnDemandAccountsPlaceholdersAndUnknownKinds)
{
    const QString goods = QStringLiteral(
        "<TRANS TRANSDATE=\"2024-02-10\" TRANSTYPE=\"39\" PERSON=\"\" DESCRIPTION=\"\" FIID=\"\">"
        "<PRACASSETBUY QUANTITY=\"2\" PRICE=\"1\" PRACOBJNAME=\"\" PRACACCTNAME=\"家居物品\" CASHSUM=\"2\" CASHACCTNAME=\"工资卡\"/></TRANS>"
        "<TRANS TRANSDATE=\"2024-02-11\" TRANSTYPE=\"40\" PERSON=\"\" DESCRIPTION=\"\" FIID=\"\">"
        "<PRACASSETSELL QUANTITY=\"1\" PRICE=\"1\" PRACOBJNAME=\"\" PRACACCTNAME=\"家居物品\" CASHSUM=\"1\" CASHACCTNAME=\"现金\"/></TRANS>");
    ASSERT_EQ(import(document(goods)), 0);
    // An expense whose account is gone, and a row of a kind beyond 52.
    TLbQuery q;
    ASSERT_TRUE(q.InsertRow(QStringLiteral("TBTransaction"), {{QStringLiteral("TransType"), 2}, {QStringLiteral("TDate"), QStringLiteral("2024-02-12")},
                                                               {QStringLiteral("CategoryID"), 111}}));
    const int orphan = int(value(QStringLiteral("select max(ID) as v from TBTransaction")));
    ASSERT_TRUE(q.InsertRow(QStringLiteral("TBStatement"), {{QStringLiteral("TransID"), orphan}, {QStringLiteral("AcctID"), 0},
                                                             {QStringLiteral("CategoryID"), 111}, {QStringLiteral("TransObjectID"), 1},
                                                             {QStringLiteral("Amount"), -100000}, {QStringLiteral("TransDate"), QStringLiteral("2024-02-12")}}));
    ASSERT_TRUE(q.InsertRow(QStringLiteral("TBTransaction"), {{QStringLiteral("TransType"), 53}, {QStringLiteral("TDate"), QStringLiteral("2024-02-13")}}));

    const QByteArray bytes = exportAll(TInOut::AllOptions & ~TInOut::AcctInfo);
    QStringList names;
    for (const XmlElem &e : accounts(bytes))
        names.append(e.Attr("NAME"));
    EXPECT_EQ(names, (QStringList{QStringLiteral("家居物品"), QStringLiteral("工资卡"), QStringLiteral("已注销1类型")}));
    const XmlElem placeholder = accounts(bytes).last();
    EXPECT_EQ(placeholder.AttrNames(), (QList<QByteArray>{"NAME", "TYPE", "CURRNAME", "CURRTYPE", "HIDEFLAG", "WRITEOFF"}));
    EXPECT_EQ(placeholder.Attr("WRITEOFF"), QStringLiteral("True"));
    const QList<XmlElem> written = transList(bytes);
    ASSERT_EQ(written.size(), 4);
    EXPECT_EQ(written[2].FirstChild("INCEXP").Attr("ACCTNAME"), QStringLiteral("已注销1类型"));
    EXPECT_TRUE(written[3].AttrNames().isEmpty());
    EXPECT_EQ(written[3].ChildCount(), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("不支持的数据格式TransType")));

    openBook(QStringLiteral("乙"));
    const int rows = count();
    ASSERT_EQ(import(bytes, TInOut::TransInfo), 0);
    EXPECT_EQ(count(), rows + 3); // the empty element is passed over
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction t join TBStdAcct a on a.ID=t.AcctNo1 "
                                   "where a.Name='已注销1类型' and a.HideFlag=1 and a.WriteOff=1")),
              1);
}

// A transaction read through the class of another kind is written with its own kind.
TEST_F(TransExportTest, AnInstalmentDepositIsWrittenAsItsOwnKind)
{
    ASSERT_EQ(import(fixtureFile("alltrans.xml")), 0);
    TExport exporter;
    exporter.Options = TInOut::TransInfo;
    exporter.FilterBeginDate = QDate(2024, 1, 10);
    exporter.FilterEndDate = QDate(2024, 1, 10);
    ASSERT_TRUE(exporter.BuildDocument());
    const QList<XmlElem> written = transList(exporter.DocumentBytes());
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0].Attr("TRANSTYPE"), QStringLiteral("8"));
    EXPECT_TRUE(written[0].FirstChild("LZCASHDEP"));
}

// Reading the rows ahead in batches, and writing the section out batch by batch, gives the same
// document as loading each transaction by its own selects into the whole tree: every kind, more
// transactions than one batch holds, for the whole book and for one account, read through the lines
// of a current book and through the summary columns of an old one, every reference written on demand.
TEST_F(TransExportTest, ReadingAheadWritesTheSameBytesAsLoadingEachTransaction)
{
    const QByteArray every = fixtureFile("alltrans.xml");
    while (count() <= TTransRowsAhead::DefaultBatchSize)
        ASSERT_EQ(import(every), 0);
    // A kind the program does not know, written as an empty element.
    ASSERT_TRUE(TLbQuery().InsertRow(QStringLiteral("TBTransaction"),
                                     {{QStringLiteral("TransType"), 53}, {QStringLiteral("TDate"), QStringLiteral("2024-02-13")}}));
    // Texts the writer must escape: markup, line breaks and a tab, a control character XML cannot
    // carry, characters GB2312 cannot hold (one outside the basic plane, a lone surrogate), in a description and in a
    // category name that transactions name.
    TLbQuery q;
    const QString texts[] = {QStringLiteral("<a & \"b\"> 'c'\r\n\td"), QStringLiteral("欧元€ 😀 ß\x01!"), QStringLiteral("纯中文"), QStringLiteral("  ") + QChar(0xD800) + QStringLiteral("孤")};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(q.ExecSQL(QStringLiteral("update TBTransaction set Description=? where ID=(select min(ID) + ? from TBTransaction)"), {texts[i], i}));
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("update TBCategory set CName=CName || ? where ID=(select CategoryID from TBTransaction where CategoryID > 0 limit 1)"),
                          {QStringLiteral("€&<")}));
    for (const QString &version : {QStringLiteral("4.50"), QStringLiteral("4.05")})
        for (const int filter : {0, acct(QStringLiteral("工资卡"))}) {
            SCOPED_TRACE(version.toStdString() + " " + std::to_string(filter));
            QByteArray written[2];
            for (const bool ahead : {true, false}) {
                TExport exporter;
                exporter.Options = TInOut::TransInfo;
                exporter.FilterAcctID = filter;
                exporter.SetSourceVersion(version);
                exporter.ReadAhead = ahead;
                ASSERT_TRUE(exporter.BuildDocument());
                written[ahead] = exporter.DocumentBytes();
            }
            EXPECT_EQ(transList(written[true]).size(),
                      value(QStringLiteral("select count(*) as v from TBTransaction where ?1 in (0, AcctNo1, AcctNo2)"), {filter}));
            EXPECT_EQ(written[true], written[false]);
            // The escapes and character references the tree's writer gives these texts.
            if (filter == 0) {
                for (const char *escaped : {"&lt;a &amp; &quot;b&quot;&gt; 'c'&#13;&#10;&#9;d\"", "&#8364; &#128512; &#223;!\"", "&#8364;&amp;&lt;\""})
                    EXPECT_TRUE(written[true].contains(escaped)) << escaped;
            }
        }
}

// A file written with its transaction section spooled through a temporary file beside it, a few
// elements at a time, holds the bytes of the document built in memory as a tree; the temporary
// file goes with the exporter.
TEST_F(TransExportTest, TheSpooledSectionWritesTheSameFileAsTheTree)
{
    const QByteArray every = fixtureFile("alltrans.xml");
    while (count() <= TTransRowsAhead::DefaultBatchSize)
        ASSERT_EQ(import(every), 0);
    TExport tree;
    tree.SelectAll();
    tree.ReadAhead = false;
    ASSERT_TRUE(tree.BuildDocument());
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("导出.xml"));
    {
        TExport spooled;
        spooled.SelectAll();
        spooled.SpoolBytes = 1000;
        ASSERT_EQ(spooled.ExportFile(file), 0) << spooled.LastError.toStdString();
        EXPECT_EQ(spooled.DocumentBytes(), tree.DocumentBytes());
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), tree.DocumentBytes());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("导出.xml")});
}

// On a full disk the spool beside the file cannot be written: the export says so, naming the
// folder, and leaves nothing there.
TEST_F(TransExportTest, ASpoolThatCannotBeWrittenNamesTheFolderAndTheCause)
{
    const QByteArray every = fixtureFile("alltrans.xml");
    while (count() <= TTransRowsAhead::DefaultBatchSize)
        ASSERT_EQ(import(every), 0);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("导出.xml"));
    const TChildResult child = RunWithFileLimit(4096, [&] {
        TExport spooled;
        spooled.SelectAll();
        spooled.SpoolBytes = 1000;
        const int result = spooled.ExportFile(file);
        std::fprintf(stderr, "%s\n", qPrintable(spooled.LastError));
        return result == -2
            && spooled.LastError.startsWith(QStringLiteral("文件夹 %1 不能写入（磁盘空间已满").arg(QDir::toNativeSeparators(folder.path())));
    });
    EXPECT_EQ(child.exitCode, 1) << child.stderrText.toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Rows asked for across several batches, with transactions between them that are not asked for
// and one whose header row is gone, are the rows a load of each one reads.
TEST_F(TransExportTest, RowsReadAheadAreTheRowsOfEachTransaction)
{
    ASSERT_EQ(import(fixtureFile("alltrans.xml")), 0);
    TLbQuery q;
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select ID from TBTransaction order by ID")));
    QList<int> asked;
    for (int i = 0; !q.Eof(); q.Next(), ++i)
        if (i % 3 != 1)
            asked.append(q.Fields(0)->AsInteger());
    const int gone = asked[5];
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("delete from TBTransaction where ID=?"), {gone}));

    const auto same = [](const TStdTransaction &a, const TStdTransaction &b) {
        const auto header = [](const TStdTransaction &t) {
            return std::make_tuple(t.ID, t.Category.TransType, t.Category.CategoryID, t.TransDate, t.UpdateTime, t.Price,
                                   t.PersonID, t.Description, t.FIID, t.TotalFee.raw(), t.Commission.raw(), t.AcctNo1,
                                   t.AcctNo2, t.AssetID1, t.AssetID2, t.Sum1.raw(), t.Sum2.raw(), t.Lines.Count());
        };
        if (header(a) != header(b))
            return false;
        for (int i = 0; i < a.Lines.Count(); ++i) {
            const TStatementLine &x = a.Lines[i], &y = b.Lines[i];
            if (std::tie(x.AcctID, x.CategoryID, x.TransObjectID) != std::tie(y.AcctID, y.CategoryID, y.TransObjectID)
                || x.Amount != y.Amount || x.Cost != y.Cost || x.ESum != y.ESum)
                return false;
        }
        return true;
    };
    TTransRowsAhead ahead(asked, 4);
    int lines = 0;
    for (const int id : asked) {
        SCOPED_TRACE(id);
        const TTransRows *rows = ahead.Find(id);
        if (id == gone) {
            EXPECT_EQ(rows, nullptr);
            continue;
        }
        ASSERT_NE(rows, nullptr);
        TStdTransaction each, fromRows;
        ASSERT_TRUE(each.Load(id));
        ASSERT_TRUE(fromRows.LoadFromRows(*rows));
        EXPECT_TRUE(same(each, fromRows));
        lines += fromRows.Lines.Count();
    }
    EXPECT_FALSE(ahead.Failed());
    EXPECT_EQ(lines, value(QStringLiteral("select count(*) as v from TBStatement s join TBTransaction t on t.ID=s.TransID "
                                          "where t.ID in (%1)")
                               .arg([&] {
                                   QStringList ids;
                                   for (const int id : asked)
                                       ids.append(QString::number(id));
                                   return ids.join(u',');
                               }())));
}

} // namespace
