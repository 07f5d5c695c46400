// The securities price and fund value updates against the fake service: what each reply line does
// to the book and the common quotes, the held-only choice and a holding's value, the cache files,
// the refused replies that change nothing, the user's price files.
#include <gtest/gtest.h>

#include <QFile>

#include "PriceTestBook.h"
#include "model/DicList.h"
#include "online/PriceUpdate.h"

namespace {

class PriceUpdateTest : public PriceTestBook
{
protected:
    // The service of the base class is already constructed here, so its address can be passed on.
    // Both updates ask the same fake service and differ in the kind of reply they read.
    TPriceUpdate secu{TPriceReplyKind::Securities, service.baseUrl()};
    TPriceUpdate funds{TPriceReplyKind::Funds, service.baseUrl()};
    QStringList log;

    // The book must be open before a test runs an update, so the base goes first. Both updates
    // write to one log; a test that cares which of them spoke clears it in between.
    void SetUp() override
    {
        PriceTestBook::SetUp();
        for (TPriceUpdate *update : {&secu, &funds})
            update->OnLog = [this](const QString &line) { log << line; };
    }
    // Finds a part of a line, which suits messages whose end varies. Tests that need the exact
    // line use log.contains instead.
    bool logged(const QString &text) const { return log.join(QLatin1Char('\n')).contains(text); }
};

TEST_F(PriceUpdateTest, SecuritiesPricesLandAsTheRepliesSayAndEachExchangeKeepsItsOwnCodes)
{
    // The stored name is shorter than the one in the reply, so that the renaming can be seen.
    const int pufa = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发"), 2);
    // Seven records: 600000 is known, four others are added, and two are dropped, 000012 and
    // 600999, whose LB2 "9" is no known class. 600998 has the price 0, so it is added but gets no
    // quote.
    serveSecurities(QStringLiteral("SecuritiesPrices?ModifyDate=2024-06-03"), "2024-06-03",
                    {spj("600000", "浦发银行", "0", "3", "1", "10.5"), spj("000001", "平安银行", "1", "3", "1", "12.25"),
                     spj("000001", "上证指数", "0", "9", "", "3050.1"), spj("200002", "万科B", "1", "3", "2", "6.5"),
                     spj("000012", "不要", "0", "9", "", "1"), spj("600999", "未知类", "0", "3", "9", "5"),
                     spj("600998", "无价", "0", "3", "1", "0")});
    secu.OnlyHeld = false;
    const QDate day(2024, 6, 3);
    // The result counts securities added, while Updated counts those priced. Both are 4 here but
    // for different records: 无价 is added without a price, and 600000 is priced without being
    // added.
    EXPECT_EQ(secu.RunDay(day), 4); // 平安银行, 上证指数, 万科B, 无价
    EXPECT_EQ(secu.Updated(), 4);
    EXPECT_EQ(secuName(pufa), QStringLiteral("浦发银行"));
    // The Shanghai index and the Shenzhen share, both 000001, are two securities with their own quotes.
    EXPECT_EQ(quotes(3), (std::vector<TQuote>{{"000001", 0, 30501000}, {"000001", 1, 122500}, {"200002", 1, 65000},
                                              {"600000", 2, 105000}}));
    EXPECT_EQ(securityType(QStringLiteral("000001"), QStringLiteral("上证指数")), 0);
    EXPECT_EQ(securityType(QStringLiteral("000001"), QStringLiteral("平安银行")), 1);
    EXPECT_EQ(securityType(QStringLiteral("200002"), QStringLiteral("万科B")), 7);
    EXPECT_EQ(securityType(QStringLiteral("000012"), QStringLiteral("不要")), -1);
    EXPECT_EQ(securityType(QStringLiteral("600999"), QStringLiteral("未知类")), -1);
    // A B share of Shenzhen is priced in Hong Kong dollars (object 3), the others in object 1.
    EXPECT_EQ(bookPrice(objectOf(QStringLiteral("200002"))), (std::pair<int, qint64>{3, 65000}));
    EXPECT_EQ(bookPrice(pufa), (std::pair<int, qint64>{1, 105000}));
    // The same price in two forms: raw with four decimals in the table, 105000, and as a plain
    // number in the price memory, 10.5.
    EXPECT_EQ(cachePrice(pufa), 10.5L);
    EXPECT_EQ(ini("SecuPrice"), QStringLiteral("2024-06-03"));
    EXPECT_TRUE(logged(QStringLiteral("成功地更新了4条证券价格记录")));

    // The day is kept: the next run reads the file, asks nothing and writes nothing new.
    EXPECT_TRUE(QFile::exists(secu.CacheFile(day)));
    // Cleared so that the checks below see the second run alone.
    service.requests.clear();
    log.clear();
    EXPECT_EQ(secu.RunDay(day), 0);
    EXPECT_TRUE(service.requests.isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("直接读取已下载的2024年6月3日的证券价格")));
    EXPECT_TRUE(logged(QStringLiteral("没有证券价格记录被更新")));
    // Reading the kept day again must not store its quotes a second time.
    EXPECT_EQ(quotes(3).size(), 4u);
}

TEST_F(PriceUpdateTest, HeldOnlyPricesTheHoldingsWhoseValueFollowsAndTheDateNeverMovesBack)
{
    const int broker = addAccount(QStringLiteral("证券"), 8);
    const int pufa = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    // OnlyHeld is left as the update sets it by itself; that 600001 is not added below shows that
    // this means held only.
    hold(broker, pufa, 100);
    serveSecurities(QStringLiteral("LatestSecuritiesPrices"), "2024-06-14",
                    {spj("600001", "邯郸钢铁", "0", "3", "1", "4"), spj("600000", "浦发银行", "0", "3", "1", "11")});
    // Nothing is added, yet 600000 is priced: 100 held at 11 give the 1100 checked next. The
    // unheld 600001 comes first in the reply, so skipping it must not end the run.
    EXPECT_EQ(secu.RunLatest(), 0);
    EXPECT_DOUBLE_EQ(AcctObjBalance()->GetAcctValue(broker, true), 1100);
    EXPECT_EQ(objectOf(QStringLiteral("600001")), 0) << "a security not held is not added";
    EXPECT_EQ(ini("SecuPrice"), QStringLiteral("2024-06-14"));
    EXPECT_FALSE(QFile::exists(secu.CacheFile(QDate(2024, 6, 14)))) << "the latest prices are not a kept day";

    // An earlier day stores its quote; the holding keeps the newer price and the date stays.
    serveSecurities(QStringLiteral("SecuritiesPrices?ModifyDate=2024-06-10"), "2024-06-10", {spj("600000", "浦发银行", "0", "3", "1", "9")});
    // Two quotes now exist for 600000, one for each day. Had the older price of 9 reached the
    // holding, its value would be 900.
    secu.RunDay(QDate(2024, 6, 10));
    EXPECT_EQ(quotes(3).size(), 2u);
    EXPECT_DOUBLE_EQ(AcctObjBalance()->GetAcctValue(broker, true), 1100);
    EXPECT_EQ(ini("SecuPrice"), QStringLiteral("2024-06-14"));
}

TEST_F(PriceUpdateTest, ARefusedReplyChangesNothingAndACorruptCacheIsFetchedAgain)
{
    addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    // Nothing is held in this book, so in held-only mode even a good reply would change nothing
    // and the digests would prove nothing.
    secu.OnlyHeld = false;
    const QByteArray before = bookDigest();
    // The fixed today is 2024-06-15, so 2024-06-20 lies ahead. The security is already known under
    // the same name, so an accepted reply would show up through its price. The truncated reply
    // keeps 9000 bytes, more than the 8192 minimum, and so is not refused for its length.
    const struct {
        const char *name;
        QByteArray reply;
    } cases[] = {
        {"a date after today", securitiesReply("2024-06-20", {spj("600000", "浦发银行", "0", "3", "1", "10")})},
        {"no date for the latest", securitiesReply("", {spj("600000", "浦发银行", "0", "3", "1", "10")})},
        {"a price that is no number", securitiesReply("2024-06-14", {spj("600000", "浦发银行", "0", "3", "1", "1,5")})},
        {"a name with a comma", securitiesReply("2024-06-14", {spj("600000", "浦发,银行", "0", "3", "1", "10")})},
        {"truncated", securitiesReply("2024-06-14", {spj("600000", "浦发银行", "0", "3", "1", "10")}).left(9000)},
    };
    for (const auto &c : cases) {
        service.Serve(QStringLiteral("LatestSecuritiesPrices"), c.reply);
        // Zero is also what a good run returns when it adds nothing, so the unchanged digest is
        // the real proof of refusal.
        EXPECT_EQ(secu.RunLatest(), 0) << c.name;
        EXPECT_EQ(bookDigest(), before) << c.name;
    }
    EXPECT_TRUE(ini("SecuPrice").isEmpty());

    // The log says why a reply gave nothing, as the rate page does, for both kinds of prices.
    const QByteArray good = securitiesReply("2024-06-14", {spj("600000", "浦发银行", "0", "3", "1", "10")});
    // The status decides before the content: the HTTP 500 case carries a good body. The text that
    // is not XML is 9004 characters long, to get past both length minimums and reach the parser.
    // The busy page is far shorter than either minimum, yet its cause is that it is the wrong
    // data, not its length. Texts ending in the middle of a sentence leave out a part that varies,
    // such as the size limit.
    const struct {
        const char *name;
        FakeHttpServer::Reply reply;
        QString cause;
    } causes[] = {
        {"cut short", {200, good, FakeHttpServer::Mode::Truncate}, QStringLiteral("服务器没有返回数据！(下载的内容不完整)")},
        {"server error", {500, good}, QStringLiteral("服务器没有返回数据！(服务器回答 HTTP 500)")},
        {"redirect out", {302, {}, FakeHttpServer::Mode::Normal, "http://192.0.2.1/x"}, QStringLiteral("服务器没有返回数据！(下载地址转向了服务地址以外的")},
        {"oversized", {200, good + QByteArray(9 * 1024 * 1024, ' ')}, QStringLiteral("服务器没有返回数据！(下载的内容超过了")},
        {"not XML", {200, QByteArray("xml ") + QByteArray(9000, 'x')}, QStringLiteral("操作失败：服务器返回的数据无法解析（第1行）")},
        {"empty", {200, QByteArray()}, QStringLiteral("服务器没有返回数据！(服务器的回答是空的)")},
        {"another page", {200, QByteArray("<html>busy</html>")}, QStringLiteral("服务器没有返回数据！(服务器的回答不是所要的数据)")},
    };
    for (const auto &c : causes) {
        // The body made for securities serves the funds too, since these causes are found before
        // its records matter.
        for (TPriceUpdate *update : {&secu, &funds}) {
            // Without this, a message left by the update before could satisfy the check.
            log.clear();
            service.Serve(update == &secu ? QStringLiteral("LatestSecuritiesPrices") : QStringLiteral("LatestOpenFundNetValue"), c.reply);
            EXPECT_EQ(update->RunLatest(), 0) << c.name;
            EXPECT_TRUE(logged(c.cause)) << c.name << "\n" << log.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(bookDigest(), before) << c.name;
        }
    }

    // A securities reply cut below the length a whole one has, with a matching Content-Length: its
    // length is the cause; the funds' shorter minimum lets the cut reply reach the parser, which
    // names its line.
    log.clear();
    // The first 5000 bytes end inside the blanks, where one byte is one character, so the count in
    // the message is exact.
    service.Serve(QStringLiteral("LatestSecuritiesPrices"), good.left(5000));
    EXPECT_EQ(secu.RunLatest(), 0);
    EXPECT_TRUE(logged(QStringLiteral("服务器没有返回数据！(服务器的回答只有5000个字符，不完整（应多于8192个）)")))
        << log.join(QLatin1Char('\n')).toStdString();
    log.clear();
    // A thousand characters are below the funds' own minimum of 2048, so the length is the logged
    // cause here as well.
    service.Serve(QStringLiteral("LatestOpenFundNetValue"), good.left(1000));
    EXPECT_EQ(funds.RunLatest(), 0);
    EXPECT_TRUE(logged(QStringLiteral("服务器没有返回数据！(服务器的回答只有1000个字符，不完整（应多于2048个）)")))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(bookDigest(), before);

    // A cache file cut short is not read: it goes, and the day is fetched again.
    const QDate day(2024, 6, 3);
    writeFile(secu.CacheFile(day), securitiesReply("2024-06-03", {spj("600000", "浦发银行", "0", "3", "1", "10")}).left(500));
    serveSecurities(QStringLiteral("SecuritiesPrices?ModifyDate=2024-06-03"), "2024-06-03", {spj("600000", "浦发银行", "0", "3", "1", "10")});
    // The security is known, so the result is 0 even though the day is written; the single request
    // and the single quote below show that the fetch took place.
    EXPECT_EQ(secu.RunDay(day), 0);
    EXPECT_EQ(service.requests.filter(QStringLiteral("ModifyDate=2024-06-03")).size(), 1);
    EXPECT_EQ(quotes(3).size(), 1u);
}

TEST_F(PriceUpdateTest, TheTypeOfANewCodeFollowsItsMarketAndBeginningAndTheKindOfAnElementItsClass)
{
    // The first digit gives the exchange, 8 for Shenzhen and 7 for Shanghai, and the six after it
    // are the code: 8000002 is type 1 and 7000002 type 4, though both codes are 000002. The last
    // two entries have six and eight characters instead of seven and fall back to type 1, although
    // they begin like 7600000 of type 2.
    const struct {
        const char *code;
        int type;
    } cases[] = {{"8399001", 0}, {"8184688", 5}, {"8174001", 5}, {"8100001", 3}, {"8131001", 3}, {"8200002", 7},
                 {"8280001", 7}, {"8000002", 1}, {"7000001", 0}, {"7500001", 6}, {"7550501", 6}, {"7900901", 8},
                 {"7010001", 4}, {"7000002", 4}, {"7100001", 4}, {"7110001", 4}, {"7120001", 4}, {"7600000", 2},
                 {"760000", 1},  {"76000001", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(SecurityTypeOfCode(QLatin1String(c.code)), c.type) << c.code;
    // The kind a reply element gives: its class (LB1, LB2) and its market (CS "1" Shenzhen).
    const struct {
        // The pairs show the market at work: with the same class, Shenzhen gives an odd kind and
        // Shanghai the next even one, such as 1 and 2 for shares. LB2 "9" under LB1 "3" is unknown
        // and gives -1, which differs from the valid kind 0.
        const char *market, *lb1, *lb2;
        int kind;
    } kinds[] = {{"1", "1", "", 5}, {"0", "1", "", 6}, {"1", "2", "", 3}, {"0", "2", "", 4}, {"1", "3", "1", 1},
                 {"0", "3", "1", 2}, {"1", "3", "2", 7}, {"0", "3", "2", 8}, {"0", "3", "9", -1}, {"1", "5", "", 0}};
    for (const auto &k : kinds)
        EXPECT_EQ(SecuKindOf(QLatin1String(k.market), QLatin1String(k.lb1), QLatin1String(k.lb2)), k.kind)
            << k.market << k.lb1 << k.lb2;
}

TEST_F(PriceUpdateTest, PriceFilesAreReadByTheirFormAndEncoding)
{
    addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    secu.OnlyHeld = false;
    const QString dir = fixture.root.path() + QStringLiteral("/files/");
    // The first line holds the date and the others an exchange digit with the code, the name and
    // the price. 8000001 is thus 000001 of Shenzhen, and it is the one security this file adds.
    writeFile(dir + QStringLiteral("utf8.txt"), QStringLiteral("date,2024-06-05,0\r\n7600000,浦发银行,10.1\r\n8000001,平安银行,12\r\n").toUtf8());
    // The same RunFile must recognise a saved service reply by its content; its later date also
    // moves the saved date on to 2024-06-06.
    writeFile(dir + QStringLiteral("reply.xml"), securitiesReply("2024-06-06", {spj("600000", "浦发银行", "0", "3", "1", "10.2")}));
    writeFile(dir + QStringLiteral("other.txt"), "price list\n7600000,x,1\n");
    writeFile(dir + QStringLiteral("empty.txt"), QByteArray());
    EXPECT_EQ(secu.RunFile(dir + QStringLiteral("utf8.txt")), 1);
    EXPECT_EQ(secu.RunFile(dir + QStringLiteral("reply.xml")), 0);
    // One file has text but no date line, the other has no bytes at all. Both must end with a
    // message that names the path, and not with a partial import.
    for (const char *name : {"other.txt", "empty.txt"}) {
        EXPECT_EQ(secu.RunFile(dir + QLatin1String(name)), 0);
        EXPECT_TRUE(logged(QStringLiteral("操作终止：文件") + dir + QLatin1String(name) + QStringLiteral("不可识别"))) << name;
    }
    EXPECT_EQ(securityType(QStringLiteral("000001"), QStringLiteral("平安银行")), 1) << "the UTF-8 name is read whole";
    // 600000 appears twice because the two files are of different days, at 10.1 and 10.2.
    EXPECT_EQ(quotes(3), (std::vector<TQuote>{{"000001", 1, 120000}, {"600000", 2, 101000}, {"600000", 2, 102000}}));
    EXPECT_EQ(ini("SecuPrice"), QStringLiteral("2024-06-06"));
}

TEST_F(PriceUpdateTest, FundValuesAddRenameAndPriceFundsOnce)
{
    const int known = addFund(QStringLiteral("110011"), QStringLiteral("易方达"));
    // addFund stores one name in both columns. Making them differ here shows that an update
    // renames ShortName and leaves FullName alone.
    exec(QStringLiteral("update TBOpenFund set FullName = '易方达中小盘混合' where TransObjID = ?"), {known});
    // Three records with three outcomes: 110011 is renamed and priced, 161725 is added with its
    // short name also used as full name, and the code of eleven characters is skipped. That makes
    // one fund added.
    serveFunds(QStringLiteral("OpenFundNetValue?ModifyDate=2024-06-03"), "2024-06-03",
               {fund("110011", "易方达中小盘", "3.5"), fund("161725", "招商白酒", "1.2"), fund("16172599999", "代码过长", "1")});
    const QDate day(2024, 6, 3);
    EXPECT_EQ(funds.RunDay(day), 1);
    TLbQuery q;
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select Code, ShortName, FullName from TBOpenFund order by Code")));
    std::vector<std::tuple<QString, QString, QString>> rows;
    for (; !q.Eof(); q.Next())
        rows.emplace_back(q.Fields(0)->AsString(), q.Fields(1)->AsString(), q.Fields(2)->AsString());
    EXPECT_EQ(rows, (std::vector<std::tuple<QString, QString, QString>>{
                        {"110011", "易方达中小盘", "易方达中小盘混合"}, {"161725", "招商白酒", "招商白酒"}}));
    // Funds have no exchange in the common quotes, so their market is -1, although the reply
    // carries a MARKETPLACE.
    EXPECT_EQ(quotes(4), (std::vector<TQuote>{{"110011", -1, 35000}, {"161725", -1, 12000}}));
    EXPECT_EQ(ini("FundPrice"), QStringLiteral("2024-06-03"));

    // The same values again, a line of four fields and the long code once more: nothing changes.
    const QByteArray before = bookDigest();
    // The second line repeats stored values, the third has one field too many, so its new value
    // 1.3 must not be taken, and the fourth has the overlong code.
    funds.WriteLines({QStringLiteral("date,2024-06-03,0"), QStringLiteral("110011,易方达中小盘,3.5"),
                      QStringLiteral("161725,招商白酒,1.3,x"), QStringLiteral("16172599999,代码过长,1")},
                     day);
    EXPECT_EQ(funds.Updated(), 0);
    EXPECT_EQ(bookDigest(), before);

    // The funds' and the securities' caches of one day are two files, each read by its own update.
    EXPECT_TRUE(QFile::exists(funds.CacheFile(day)));
    EXPECT_NE(funds.CacheFile(day), secu.CacheFile(day));
    EXPECT_TRUE(funds.CacheFile(day).endsWith(QStringLiteral("/Data/Stock/mf20240603.xml")));
    serveSecurities(QStringLiteral("SecuritiesPrices?ModifyDate=2024-06-03"), "2024-06-03", {spj("600000", "浦发银行", "0", "3", "1", "10")});
    secu.OnlyHeld = false;
    // If the two kinds shared a cache file, this run would read the fund values of the same day
    // and find no security to add.
    EXPECT_EQ(secu.RunDay(day), 1);
    EXPECT_EQ(funds.RunDay(day), 0);
    // The two fund runs of this day made one request between them; the second was answered from
    // the file.
    EXPECT_EQ(service.requests.filter(QStringLiteral("OpenFundNetValue")).size(), 1);
}

TEST_F(PriceUpdateTest, ACancelledWriteLeavesTheBookAsItWas)
{
    secu.OnlyHeld = false;
    const QByteArray before = bookDigest();
    int seen = 0;
    // Waiting for the second report puts the cancel in the middle of the run and not before its
    // start. The counter is captured by reference and outlives the call below.
    secu.OnProgress = [&](int) {
        if (++seen == 2)
            secu.Abort();
    };
    // The result is 0 and the digest is unchanged, so securities and prices written before the
    // cancel do not stay behind; a cancelled run is all or nothing.
    EXPECT_EQ(secu.WriteLines({QStringLiteral("date,2024-06-03,0"), QStringLiteral("7600000,浦发银行,10"),
                               QStringLiteral("7600001,邯郸钢铁,4"), QStringLiteral("7600002,武钢股份,3")},
                              QDate(2024, 6, 3)),
              0);
    EXPECT_EQ(bookDigest(), before);
    EXPECT_TRUE(ini("SecuPrice").isEmpty());
}

// A reply whose records give one key two values, and the refusal the log shows for it.
struct TContradiction {
    const char *name;
    QList<TFields> records;
    // The complete log line, since it is compared with whole entries of the log.
    QString refusal;
};

// A reply that names one security or fund twice: the same values add and price it once; two names or
// prices refuse the reply whole, whatever the book holds, and the log names the code and both records.
TEST_F(PriceUpdateTest, ASecurityNamedTwiceIsAddedAndPricedOnceOrRefusesTheReplyWhenItsValuesDiffer)
{
    const int broker = addAccount(QStringLiteral("证券"), 8);
    const int pufa = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    // With 600000 held, a held-only run that accepted a reply would change the book, so the digest
    // means something in both modes.
    hold(broker, pufa, 100);
    const QByteArray before = bookDigest();
    // Records are numbered from 1 in the order of the reply, counting those not involved: in the
    // first case the Shanghai index stands between the two 000001 of Shenzhen, so the message
    // names 1 and 3. The index shares the code but not the exchange and is no clash.
    const TContradiction contradictions[] = {
        {"two prices", {spj("000001", "平安银行", "1", "3", "1", "10"), spj("000001", "上证指数", "0", "9", "", "3050"),
                        spj("000001", "平安银行", "1", "3", "1", "11")},
         QStringLiteral("操作失败：证券 深市000001在回答中出现两次，数值不同（第1条记录和第3条记录）")},
        {"two names", {spj("600000", "浦发银行", "0", "3", "1", "10"), spj("600000", "浦发", "0", "3", "1", "10")},
         QStringLiteral("操作失败：证券 沪市600000在回答中出现两次，数值不同（第1条记录和第2条记录）")},
        // One code of one exchange named as a share and as an index is still one security.
        {"a share and an index", {spj("000001", "平安银行", "1", "3", "1", "10"), spj("000001", "平安银行", "1", "9", "", "10")},
         QStringLiteral("操作失败：证券 深市000001在回答中出现两次，数值不同（第1条记录和第2条记录）")},
    };
    // In held-only mode the clash of the unheld 000001 must refuse the reply as well. The order
    // matters: the loop ends with OnlyHeld false, which the accepted reply further down needs in
    // order to add its securities.
    for (const bool onlyHeld : {true, false}) {
        secu.OnlyHeld = onlyHeld;
        for (const auto &c : contradictions) {
            SCOPED_TRACE(std::string(c.name) + (onlyHeld ? ", held only" : ""));
            log.clear();
            serveSecurities(QStringLiteral("SecuritiesPrices?ModifyDate=2024-06-13"), "2024-06-13", c.records);
            EXPECT_EQ(secu.RunDay(QDate(2024, 6, 13)), 0);
            EXPECT_EQ(bookDigest(), before);
            EXPECT_TRUE(log.contains(c.refusal)) << log.join(QLatin1Char('\n')).toStdString();
            // The cases share one day, and a file kept for it would answer the next run in place
            // of the newly served records.
            QFile::remove(secu.CacheFile(QDate(2024, 6, 13)));
        }
    }
    EXPECT_TRUE(ini("SecuPrice").isEmpty());

    // The same line twice: one security, one quote, one book price; the index of the other exchange
    // is a security of its own.
    log.clear();
    serveSecurities(QStringLiteral("SecuritiesPrices?ModifyDate=2024-06-13"), "2024-06-13",
                    {spj("000001", "平安银行", "1", "3", "1", "10"), spj("000001", "上证指数", "0", "9", "", "3050"),
                     spj("000001", "平安银行", "1", "3", "1", "10"), spj("600000", "浦发银行", "0", "3", "1", "9.5"),
                     spj("600000", "浦发银行", "0", "3", "1", "9.5")});
    // Five records name three securities. Two of them are new, the 000001 of either exchange, and
    // all three are priced once.
    EXPECT_EQ(secu.RunDay(QDate(2024, 6, 13)), 2);
    EXPECT_EQ(secu.Updated(), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("成功地添加了2条证券记录"))) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("成功地更新了3条证券价格记录")));
    EXPECT_EQ(log.filter(QStringLiteral("添加新证券：000001 平安银行")).size(), 1);
    TLbQuery q;
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select SecuCode, SecuName, SecuType from TBSecurities order by SecuCode, SecuType")));
    QStringList securities;
    for (; !q.Eof(); q.Next())
        securities << QStringLiteral("%1|%2|%3").arg(q.Fields(0)->AsString(), q.Fields(1)->AsString(), q.Fields(2)->AsString());
    // The rows are sorted by code and then type, so the index of type 0 comes before the share of
    // type 1.
    EXPECT_EQ(securities.filter(QStringLiteral("000001|")), (QStringList{QStringLiteral("000001|上证指数|0"), QStringLiteral("000001|平安银行|1")}));
    EXPECT_EQ(securities.filter(QStringLiteral("600000|")), QStringList{QStringLiteral("600000|浦发银行|2")});
    EXPECT_EQ(quotes(3), (std::vector<TQuote>{{"000001", 0, 30500000}, {"000001", 1, 100000}, {"600000", 2, 95000}}));
    EXPECT_EQ(bookPrice(pufa), (std::pair<int, qint64>{1, 95000}));
    EXPECT_EQ(ini("SecuPrice"), QStringLiteral("2024-06-13"));
}

TEST_F(PriceUpdateTest, AFundNamedTwiceIsAddedAndPricedOnceOrRefusesTheReplyWhenItsValuesDiffer)
{
    const QByteArray before = bookDigest();
    // The first case differs only in the value, 3.5 against 3.6, and has another fund in between,
    // so the clash must be found between records that are not neighbours. The second differs only
    // in the name.
    const TContradiction contradictions[] = {
        {"two values", {fund("110011", "易方达中小盘", "3.5"), fund("161725", "招商白酒", "1.2"), fund("110011", "易方达中小盘", "3.6")},
         QStringLiteral("操作失败：基金 110011在回答中出现两次，数值不同（第1条记录和第3条记录）")},
        {"two names", {fund("110011", "易方达中小盘", "3.5"), fund("110011", "易方达", "3.5")},
         QStringLiteral("操作失败：基金 110011在回答中出现两次，数值不同（第1条记录和第2条记录）")},
    };
    for (const auto &c : contradictions) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Served as the latest values, so there is no kept file to remove between the cases.
        serveFunds(QStringLiteral("LatestOpenFundNetValue"), "2024-06-14", c.records);
        EXPECT_EQ(funds.RunLatest(), 0);
        EXPECT_EQ(bookDigest(), before);
        EXPECT_TRUE(log.contains(c.refusal)) << log.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(ini("FundPrice").isEmpty());

    log.clear();
    serveFunds(QStringLiteral("LatestOpenFundNetValue"), "2024-06-14",
               {fund("110011", "易方达中小盘", "3.5"), fund("161725", "招商白酒", "1.2"), fund("110011", "易方达中小盘", "3.5")});
    // Three records, two funds: the repeated 110011 has the same name and value and counts once,
    // both as added and as priced.
    EXPECT_EQ(funds.RunLatest(), 2);
    EXPECT_EQ(funds.Updated(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("成功地添加了2条基金记录"))) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("成功地更新了2条基金净值记录")));
    TLbQuery q;
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select Code, ShortName from TBOpenFund order by Code")));
    QStringList rows;
    for (; !q.Eof(); q.Next())
        rows << q.Fields(0)->AsString() + QLatin1Char('|') + q.Fields(1)->AsString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("110011|易方达中小盘"), QStringLiteral("161725|招商白酒")}));
    EXPECT_EQ(quotes(4), (std::vector<TQuote>{{"110011", -1, 35000}, {"161725", -1, 12000}}));
    // The date is saved now that a reply was accepted; after the refused ones above it was still
    // empty.
    EXPECT_EQ(ini("FundPrice"), QStringLiteral("2024-06-14"));
}

} // namespace
