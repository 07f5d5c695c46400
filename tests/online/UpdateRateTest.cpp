// The deposit-rate, exchange-rate and fee update against the fake rate service: which rows each
// reply stores, that a second identical update changes nothing, and that a bad reply changes
// nothing and says why.
#include <gtest/gtest.h>

#include "online/RateReplies.h"
#include "online/UpdateRate.h"
#include "store/BaseObject.h"
#include "store/Clock.h"
#include "online/Upgrade.h"
#include "support/Utf16Text.h"
#include "support/BookFixture.h"
#include "support/FakeRateService.h"

namespace {

// Every row of a table, one text a row, in key order.
QStringList dump(const QString &sql)
{
    TLbQuery q;
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE(q.OpenSQL(sql));
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList fields;
        for (int i = 0; i < q.FieldCount(); ++i)
            fields << q.Fields(i)->AsString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList rates() { return dump(QStringLiteral("select CurrType, DepoType, DepoTime, ARate from common.HbRate order by 1, 2, 3")); }
// Ordered by ID, so currencies added by an update come last. The tests rely on that when they
// compare the first rows with the old table and look for new ones behind them. The last field is 0
// for cash and 1 for remittance.
QStringList currencies() { return dump(QStringLiteral("select TransObjID, RMBPrice, ChineseName, EnglishAbbr, CashOrBill from TBCurrency order by ID")); }
// In order of Type, so index 0 is type 1 and index 4 is type 5; the fee tests address the rows
// that way.
QStringList fees() { return dump(QStringLiteral("select * from common.TbTransFee order by Type")); }

// One record of the deposit reply for the yuan. The method goes into TYPEID and the term into
// SAVEENDTERM, the two values that decide the kind. The default date lies well before the fixed
// clock, so it isn't refused as a future one.
TFields rmb(const char *method, const char *term, const char *rate, const char *date = "2005-01-01")
{
    return {{"ID", "1"}, {"SAVINGMETHOD", "x"}, {"SAVEBEGINTERM", "0"}, {"SAVEENDTERM", term}, {"TYPEID", method},
            {"_TYPE", "x"}, {"EFFECTDATE", date}, {"RATE", rate}};
}

// Fixture for running the update without a page. It serves a good reply for the server time and
// the three deposit replies, and tests replace single ones to provoke a case; exchange and fee
// replies are left to the tests. The lines that the update logs are gathered in log for checking.
class UpdateRateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed day gives the date checks a known today: 2024-06-16 is in the future,
        // 2005-01-01 is not.
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(9, 0)));
        f.openNewBook();
        // Differs from the fixed clock in day and hour, so a stored date shows whether it came
        // from the server or from the local clock.
        service.Serve(QStringLiteral("ServerTime"), FakeRateService::ServerTime("2024-06-14 23:10:00"));
        // Three of the five records are stored. A notice term of 3 days has no kind, and a rate of
        // 0 is skipped, so the 1.98 for the same method and term doesn't contradict it.
        service.Serve(QStringLiteral("RMBSaveRate"),
                      FakeRateService::Envelope("INFORMBSAVERATE", {rmb("8", "7", "1.35"), rmb("8", "3", "1.5"), rmb("2", "12", "0"),
                                                                    rmb("1", "0", "0.72"), rmb("2", "12", "1.98")}));
        // The field names vary in case on purpose: both records must be read. The second has a
        // name unknown to the book and is stored under currency 3, its MONEYID, not under its id
        // 1.
        service.Serve(QStringLiteral("ForeignSaveRate"),
                      FakeRateService::Envelope("INFOFOREIGNSAVERATE",
                                                {{{"ID", "4"}, {"MoneyID", "2"}, {"CURRNAME", "美元"}, {"SAVEENDTERM", "3"}, {"RATE", "1.0"}},
                                                 {{"id", "1"}, {"MONEYID", "3"}, {"CurrName", "某币"}, {"SaveEndTerm", "0"}, {"rate", "0.5"}}}));
        service.Serve(QStringLiteral("OtherSaveRate"),
                      FakeRateService::Envelope("INFOOTHERSAVERATE", {{{"SAVETYPEID", "1"}, {"SAVETERM", "36"}, {"RATE", "2.52"}}}));
        // Has to be set before Run, or the lines of that run are lost.
        update.OnLog = [this](const QString &line) { log << line; };
    }
    // The fixed clock is shared by the whole process and would otherwise stay in force for the
    // tests that follow.
    void TearDown() override { Clock::reset(); }

    // The date of the last stored update of a kind: SavingRate, ExchangeRate or TransFee. It is
    // empty as long as nothing was stored, which the refusal tests use.
    QString iniDate(const char *key) const
    {
        return Settings().IniFile().ReadString(QStringLiteral("OnlineUpdate"), QString::fromLatin1(key), QString());
    }

    BookFixture f;
    FakeRateService service;
    // Must stay declared after service: members are initialized in order of declaration, and this
    // one needs the address of the running service.
    TRateUpdate update{service.baseUrl()};
    QStringList log;
};

} // namespace

TEST(DepositKinds, FollowTheMethodAndTheNoticeTerms)
{
    // Each row gives the method and term of a reply, then the kind and term to store. Method 8
    // sets the term to 0, as its kind already tells 1 day (60) from 7 days (61). A kind of 0 means
    // there is nothing to store: 3 days' notice or the unknown method 9.
    const struct {
        int method, term, kind, storedTerm;
    } rows[] = {{1, 0, 2, 0}, {2, 12, 40, 12}, {3, 12, 20, 12}, {4, 36, 50, 36}, {5, 12, 30, 12}, {6, 72, 25, 72},
                {7, 3, 10, 3},  {8, 1, 60, 0},   {8, 7, 61, 0},   {8, 3, 0, 0},    {9, 12, 0, 12}};
    for (const auto &row : rows) {
        // A copy, because DepositKindOf takes the term by reference and may change it.
        int term = row.term;
        EXPECT_EQ(DepositKindOf(row.method, term), row.kind) << row.method << "/" << row.term;
        EXPECT_EQ(term, row.storedTerm);
    }
    // Type 11 has no row in the fee table and gives 0, so its record is dropped in the fee test
    // below.
    EXPECT_EQ(FeeKindOfBondType(6), 1);
    EXPECT_EQ(FeeKindOfBondType(10), 9);
    EXPECT_EQ(FeeKindOfBondType(11), 0);
}

TEST_F(UpdateRateTest, TheDepositRepliesStoreTheirRatesOnceAndTheServerDate)
{
    // Starts from the rates of the new book, so the test doesn't depend on which rows that book
    // comes with.
    QStringList expected = rates();
    const QStringList added = {QStringLiteral("1|2|0|7200"), QStringLiteral("1|25|36|25200"), QStringLiteral("1|40|12|19800"),
                               QStringLiteral("1|61|0|13500"), QStringLiteral("2|40|3|10000"), QStringLiteral("3|2|0|5000")};
    for (const QString &row : added) {
        // The closing bar belongs to the key: without it, 1|2|0 would also match a row that starts
        // with 1|2|01 or the like. The old row of the key goes before the new one is added, as an
        // update replaces it.
        const QString key = row.section(QLatin1Char('|'), 0, 2) + QLatin1Char('|');
        expected.erase(std::remove_if(expected.begin(), expected.end(), [&](const QString &r) { return r.startsWith(key); }),
                       expected.end());
        expected << row;
    }
    // Sorted by number to match the query. As text, a kind of 10 would come before 2.
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        const QStringList x = a.split(QLatin1Char('|')), y = b.split(QLatin1Char('|'));
        for (int i = 0; i < 3; ++i)
            if (x[i].toInt() != y[i].toInt())
                return x[i].toInt() < y[i].toInt();
        return false;
    });

    // 3 + 2 + 1 from the three replies, although they hold eight records.
    EXPECT_EQ(update.Run(TRateKind::Deposit), 6);
    EXPECT_EQ(rates(), expected);
    EXPECT_EQ(iniDate("SavingRate"), QStringLiteral("2024-06-14 23:10:00"));
    EXPECT_TRUE(log.contains(QStringLiteral("成功地更新了6条存款利率记录")));

    // The count covers the rates taken from the replies, not those that changed, so it is 6 again
    // while the table stays the same.
    EXPECT_EQ(update.Run(TRateKind::Deposit), 6);
    EXPECT_EQ(rates(), expected);
}

TEST_F(UpdateRateTest, ABadReplyChangesNothingAndSaysWhy)
{
    // The message is a part of the expected text, searched for in the whole log.
    struct BadCase {
        const char *name;
        FakeHttpServer::Reply reply;
        QString message;
    };
    // A reply that would be accepted as it stands. Where it is used in a row below, the refusal
    // must come from the transfer, not from the content.
    const QByteArray good = FakeRateService::Envelope("INFORMBSAVERATE", {rmb("2", "12", "2.25")});
    // The records with abc and with the missing rate follow good ones, which must not be stored
    // either. The 50 MB row pads a good reply with spaces, so its size alone is at fault. The
    // future date is one day after the fixed clock.
    const BadCase rows[] = {
        {"truncated", {200, good, FakeHttpServer::Mode::Truncate}, QStringLiteral("不完整")},
        {"not XML", {200, QByteArray("this is not xml at all")}, QStringLiteral("服务器返回的数据无法解析（第1行）")},
        {"broken on line 3", {200, QByteArray("<?xml version=\"1.0\"?>\n<string>\n<INFORMBSAVERATE><RATE>1</RATE></string>")},
         QStringLiteral("服务器返回的数据无法解析（第3行）")},
        {"no data", {200, FakeRateService::Envelope("OTHER", {{{"RATE", "1"}}})}, QStringLiteral("没有数据")},
        {"rate abc", {200, FakeRateService::Envelope("INFORMBSAVERATE", {rmb("2", "6", "2.5"), rmb("2", "12", "abc")})},
         QStringLiteral("不是数字")},
        {"negative rate", {200, FakeRateService::Envelope("INFORMBSAVERATE", {rmb("2", "12", "-1.5")})}, QStringLiteral("超出范围")},
        {"huge rate", {200, FakeRateService::Envelope("INFORMBSAVERATE", {rmb("2", "12", "1e9")})}, QStringLiteral("超出范围")},
        {"missing rate", {200, FakeRateService::Envelope("INFORMBSAVERATE", {rmb("2", "12", "2.5"), {{"TYPEID", "2"}, {"SAVEENDTERM", "6"}}})},
         QStringLiteral("缺少 RATE")},
        {"date in the future", {200, FakeRateService::Envelope("INFORMBSAVERATE", {rmb("2", "12", "2.5", "2024-06-16")})},
         QStringLiteral("晚于今天")},
        {"server error", {500, good}, QStringLiteral("服务器没有返回数据！(服务器回答 HTTP 500)")},
        {"50 MB", {200, good + QByteArray(50 * 1024 * 1024, ' ')}, QStringLiteral("上限")},
        {"redirect out", {302, {}, FakeHttpServer::Mode::Normal, "http://192.0.2.1/x"}, QStringLiteral("服务地址以外")},
    };
    const QStringList before = rates();
    for (const BadCase &row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        // The other two deposit replies stay good, so a count of 0 also shows that their rates are
        // held back.
        service.Serve(QStringLiteral("RMBSaveRate"), row.reply);
        EXPECT_EQ(update.Run(TRateKind::Deposit), 0);
        EXPECT_EQ(rates(), before);
        EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(row.message)) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(iniDate("SavingRate").isEmpty());
    }
    // One of three deposit replies refused: none of them is stored.
    service.Serve(QStringLiteral("RMBSaveRate"), good);
    // The same rule for a failure in the last reply: the good yuan and foreign rates before it
    // must not be stored.
    service.Serve(QStringLiteral("OtherSaveRate"), FakeHttpServer::Reply{404, {}});
    EXPECT_EQ(update.Run(TRateKind::Deposit), 0);
    EXPECT_EQ(rates(), before);
    EXPECT_TRUE(log.contains(QStringLiteral("服务器没有返回数据！(服务器回答 HTTP 404)")));
}

TEST_F(UpdateRateTest, TheParseIsLoggedWithItsCountAndATimeOutIsNoCancel)
{
    // Six stored against eight parsed: the count logged after parsing includes the two records
    // that are dropped later.
    EXPECT_EQ(update.Run(TRateKind::Deposit), 6);
    // Five, two and one data elements of the three replies.
    const qsizetype start = log.indexOf(QStringLiteral("开始解析数据(共8条记录)"));
    // A missing line gives -1; the test then stops here and shows the log.
    ASSERT_GE(start, 0) << log.join(QLatin1Char('\n')).toStdString();
    // The lines must follow each other directly: received, parse begun with its count, parse done.
    EXPECT_EQ(log.indexOf(QStringLiteral("解析数据完成")), start + 1);
    EXPECT_TRUE(log[start - 1].startsWith(QStringLiteral("成功地接收到服务器返回的数据")));

    // Changes a single limit of the defaults, so the stalled reply ends after 300 ms and the test
    // stays short.
    THttpLimits quick = TWebDownloader::DefaultLimits();
    quick.transferTimeoutMs = 300;
    // An update of its own, since the limits are handed over at construction and the fixture's
    // update has the defaults.
    TRateUpdate slow(service.baseUrl(), quick);
    QStringList slowLog;
    slow.OnLog = [&](const QString &line) { slowLog << line; };
    service.Serve(QStringLiteral("ExchangeRate"), FakeHttpServer::Reply{200, {}, FakeHttpServer::Mode::Stall});
    EXPECT_EQ(slow.Run(TRateKind::Exchange), 0);
    EXPECT_TRUE(slowLog.contains(QStringLiteral("服务器没有返回数据！(连接超时)"))) << slowLog.join(QLatin1Char('\n')).toStdString();
    // A time-out also breaks off the transfer, but it must not be reported as if the user had
    // cancelled it.
    EXPECT_FALSE(slowLog.join(QString()).contains(QStringLiteral("操作被取消")));
}

TEST_F(UpdateRateTest, ExchangeRatesSetEveryMatchingCurrencyAndAddAnUnknownOneTwice)
{
    // Four cases in one reply: a currency of the book, the base currency, an unknown currency, and
    // a price of 0, which is skipped. The first and the third count.
    service.Serve(QStringLiteral("ExchangeRate"),
                  FakeRateService::Envelope("INFOQUOTEPRICE",
                                            {{{"CURRTYPEID", "2"}, {"CURRNAME", "美元"}, {"SELLPRICE", "8.2765"}, {"CURRSYMBOL", "USD"}},
                                             {{"CURRTYPEID", "1"}, {"CURRNAME", "人民币"}, {"SELLPRICE", "1"}, {"CURRSYMBOL", "RMB"}},
                                             {{"CURRTYPEID", "9"}, {"CURRNAME", "泰铢"}, {"SELLPRICE", "0.25"}, {"CURRSYMBOL", "THB"}},
                                             {{"CURRTYPEID", "5"}, {"CURRNAME", "日元"}, {"SELLPRICE", "0"}, {"CURRSYMBOL", "JPY"}}}));
    QStringList expected = currencies();
    // The dollar has two rows, 2 and 11, and both take the new price. The bar after the number
    // keeps 2 from matching 21.
    for (QString &row : expected)
        if (row.startsWith(QLatin1String("2|")) || row.startsWith(QLatin1String("11|")))
            row.replace(QStringLiteral("|79700|"), QStringLiteral("|82765|"));
    // Counts currencies, not rows: two dollar rows changed and two baht rows were added.
    EXPECT_EQ(update.Run(TRateKind::Exchange), 2);
    const QStringList after = currencies();
    ASSERT_EQ(after.size(), expected.size() + 2);
    EXPECT_EQ(after.mid(0, expected.size()), expected);
    // The section from field 1 on leaves out the number that the new row was given. 0.25 * 10000 =
    // 2500.
    EXPECT_EQ(after[expected.size()].section(QLatin1Char('|'), 1), QStringLiteral("2500|泰铢|THB|0"));
    EXPECT_EQ(after[expected.size() + 1].section(QLatin1Char('|'), 1), QStringLiteral("2500|泰铢(汇)|THB|1"));
    EXPECT_FALSE(iniDate("ExchangeRate").isEmpty());

    // The second run finds the baht added by the first one, so no further rows appear.
    EXPECT_EQ(update.Run(TRateKind::Exchange), 2);
    EXPECT_EQ(currencies(), after);
}

TEST_F(UpdateRateTest, TheBaseCurrencysRateStaysOneUnderEverySpellingAReplyMayGiveIt)
{
    const QStringList before = currencies();
    // The precondition of the test: the base currency comes first, and its price 10000 stands for
    // a rate of 1.
    ASSERT_EQ(before.first(), QStringLiteral("1|10000|人民币|RMB|0"));
    // The name as the start of the currency's, the symbol without case, and the yuan's other code.
    const struct {
        const char *name;
        const char *symbol;
    } spellings[] = {{"人民币", "RMB"}, {"人民币", "rmb"}, {"人民币", "Rmb"}, {"人民币", "CNY"}, {"人民币", "cny"},
                     {"人民", "XYZ"},   {"人", "QQQ"},     {"Renminbi", "rmb"}, {"Yuan", "CNY"}};
    // A spelling that went unrecognized would show up in the table, either as a price of 72000 or
    // as a new currency, so comparing the whole table covers both.
    for (const auto &s : spellings) {
        SCOPED_TRACE(std::string(s.name) + " " + s.symbol);
        service.Serve(QStringLiteral("ExchangeRate"),
                      FakeRateService::Envelope("INFOQUOTEPRICE",
                                                {{{"CURRTYPEID", "1"}, {"CURRNAME", s.name}, {"SELLPRICE", "7.2"}, {"CURRSYMBOL", s.symbol}}}));
        update.Run(TRateKind::Exchange);
        EXPECT_EQ(currencies(), before);
    }
}

TEST_F(UpdateRateTest, AFullWidthCurrencySymbolRefusesTheReply)
{
    const QStringList before = currencies();
    // The first quote is good and has another price than the book, so it would show in the table
    // if the reply were stored in part.
    service.Serve(QStringLiteral("ExchangeRate"),
                  FakeRateService::Envelope("INFOQUOTEPRICE",
                                            {{{"CURRTYPEID", "2"}, {"CURRNAME", "美元"}, {"SELLPRICE", "7.1"}, {"CURRSYMBOL", "USD"}},
                                             {{"CURRTYPEID", "2"}, {"CURRNAME", "美利坚元"}, {"SELLPRICE", "7.2"}, {"CURRSYMBOL", "ＵＳＤ"}}}));
    EXPECT_EQ(update.Run(TRateKind::Exchange), 0);
    EXPECT_EQ(currencies(), before);
    // The record number counts from 1 within the reply.
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("第2条记录有误：代码“ＵＳＤ”无效"))) << log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(UpdateRateTest, FeeRepliesReplaceTheGivenRatesAndKeepTheOthers)
{
    // The first record gives a value for each rate. In the second, -1 and an empty text both mean
    // that the stored rate is kept. The third is of type 11, which has no row in the table.
    service.Serve(QStringLiteral("GetStockDealFee"),
                  FakeRateService::Envelope("InfoDealFee",
                                            {{{"BondType", "6"}, {"TypeName", "x"}, {"YJ", "0.25"}, {"YHS", "0.2"}, {"ZDYJ", "5"},
                                              {"GHF", "1"}, {"FJF", "0"}, {"JSF", "0.1"}, {"JYGF", "0"}},
                                             {{"BONDTYPE", "1"}, {"YJ", "-1"}, {"YHS", ""}, {"ZDYJ", "3"}, {"GHF", "0"}, {"FJF", "0"},
                                              {"JSF", "0"}, {"JYGF", "0"}},
                                             {{"BondType", "11"}, {"YJ", "0.3"}, {"YHS", "0.1"}, {"ZDYJ", "5"}, {"GHF", "0"}, {"FJF", "0"},
                                              {"JSF", "0"}, {"JYGF", "0"}}}));
    // Rates come in percent and are stored as fractions: 0.25 becomes 0.0025 and 0.1 becomes
    // 0.001. The minimum commission 5 and the GHF of 1 are stored as they come.
    QStringList expected = fees();
    // Type|YJFL|YHSL|JSFL|JYGF|ZDYJ|GHF|FJF|JSFSX
    expected[0] = QStringLiteral("1|0.0025|0.002|0.001|0|5|1|0|0");
    // The first two rates are those that the row had before; the minimum commission of 3 is new.
    expected[4] = QStringLiteral("5|0.003|0.001|0|0|3|0|0|0");
    EXPECT_EQ(update.Run(TRateKind::Fees), 2);
    EXPECT_EQ(fees(), expected);
    EXPECT_EQ(iniDate("TransFee"), QStringLiteral("2024-06-14 23:10:00"));
    EXPECT_EQ(update.Run(TRateKind::Fees), 2);
    EXPECT_EQ(fees(), expected);

    service.Serve(QStringLiteral("GetStockDealFee"),
                  FakeRateService::Envelope("InfoDealFee", {{{"BondType", "6"}, {"YJ", "abc"}}}));
    log.clear();
    EXPECT_EQ(update.Run(TRateKind::Fees), 0);
    // Compared with the state after the good update, which the refused reply must leave as it is.
    EXPECT_EQ(fees(), expected);
    EXPECT_TRUE(log.join(QString()).contains(QStringLiteral("不是数字")));
}

// A hostile reply within the size cap, in UTF-16 (whose bytes of 大 hold a quote) with an element of
// 200,000 attributes, is refused before it is parsed, as its UTF-8 twin is; so is an upgrade reply.
TEST(RateReplies, AUtf16ReplyOfTooManyAttributesIsRefusedBeforeItIsParsed)
{
    QString attributes;
    // Each attribute has a name of its own, since XML allows a name just once in an element. In
    // UTF-16 the character 大 is 0x5927, and 0x27 is the code of the quote, so a count that went
    // byte by byte would see the value end too early.
    for (int i = 0; i < 200000; ++i)
        attributes += QStringLiteral(" A%1='大'").arg(i);
    const QString element = QStringLiteral("\n<string><INFORMBSAVERATE") + attributes + QStringLiteral("/></string>");
    const QByteArray utf16 = Utf16Bytes(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\"?>") + element);
    // An attribute takes at most 12 characters of two bytes, so 200,000 of them need at most 4.8
    // million bytes. Below this bound, the size can't be the reason for the refusal.
    ASSERT_LT(utf16.size(), 8 * 1024 * 1024);
    const QByteArray utf8 = (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + element).toUtf8();
    for (const QByteArray &reply : {utf16, utf8}) {
        const TParsedReply parsed = ParseServiceReply(reply, TServiceReply::RMBSaveRate, QDate(2024, 6, 15));
        EXPECT_TRUE(parsed.Lines.isEmpty());
        EXPECT_EQ(parsed.Error, QStringLiteral("服务器返回的数据无法解析（第2行的元素带有太多属性）"));
    }
    // The version text itself is readable, so the attributes are what makes the reply invalid.
    const QString upgrade = QStringLiteral("\n<ROOT><LATESTVERSION") + attributes + QStringLiteral(">2.1</LATESTVERSION></ROOT>");
    EXPECT_FALSE(ParseUpgradeReply(Utf16Bytes(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\"?>") + upgrade)).Valid);
}

TEST(RateReplies, AGbkReplyReadsAsItsUtf8Twin)
{
    const QByteArray utf8 = FakeRateService::Envelope("INFOFOREIGNSAVERATE",
                                                      {{{"ID", "7"}, {"CURRNAME", "镕币"}, {"SAVEENDTERM", "6"}, {"RATE", "1.2"}}});
    QByteArray gbk = QString::fromUtf8(utf8).replace(QLatin1String("utf-8"), QLatin1String("gb2312")).toLocal8Bit();
    // Swaps the XML declaration for one that names gb2312 and keeps the rest; the name still has
    // to be recoded below.
    gbk = QByteArray("<?xml version=\"1.0\" encoding=\"gb2312\"?>") + utf8.mid(utf8.indexOf("?>") + 2);
    // The second byte, 0x46, lies outside the range of GB2312, so a reply that declares gb2312 has
    // to be read as GBK for this name to come out right.
    gbk.replace("镕币", QByteArray("\xe9\x46\xb1\xd2")); // GBK bytes of 镕币
    const QDate today(2024, 6, 15);
    const TParsedReply a = ParseServiceReply(utf8, TServiceReply::ForeignSaveRate, today);
    const TParsedReply b = ParseServiceReply(gbk, TServiceReply::ForeignSaveRate, today);
    // A parsed line holds name, ID, term and rate, separated by commas.
    EXPECT_EQ(a.Lines, QStringList{QStringLiteral("镕币,7,6,1.2")});
    EXPECT_EQ(b.Lines, a.Lines);
    const QDateTime now(QDate(2024, 6, 15), QTime(9, 5, 7));
    // Both separators between date and time are accepted, the space here and the T below.
    EXPECT_EQ(ParseServerTime(FakeRateService::ServerTime("2024-06-14 23:10:00"), now), QDateTime(QDate(2024, 6, 14), QTime(23, 10)));
    EXPECT_EQ(ParseServerTime(FakeRateService::ServerTime("2024-06-14T23:10:01"), now), QDateTime(QDate(2024, 6, 14), QTime(23, 10, 1)));
    // A date alone: that day at the time of now.
    EXPECT_EQ(ParseServerTime(FakeRateService::ServerTime("2024-06-14"), now), QDateTime(QDate(2024, 6, 14), QTime(9, 5, 7)));
    // An element without text and a text that is no date both give an invalid time.
    EXPECT_FALSE(ParseServerTime("<string/>", now).isValid());
    EXPECT_FALSE(ParseServerTime(FakeRateService::ServerTime("abc"), now).isValid());
}

// A reply that names one key twice: the same value is stored and counted once, two values refuse the
// kind whole (nothing stored, no update date) and the log names the key and both records.
TEST_F(UpdateRateTest, ADepositRateNamedTwiceCountsOnceOrRefusesTheRepliesWhenItsValuesDiffer)
{
    // Served by each call of serve below, so a yuan record of method 6 with 36 months always meets
    // this one: both lead to kind 25.
    const TFields other36{{"SAVETYPEID", "1"}, {"SAVETERM", "36"}, {"RATE", "2.52"}};
    const TFields usd3{{"ID", "2"}, {"CURRNAME", "美元"}, {"SAVEENDTERM", "3"}, {"RATE", "1.0"}};
    // Replaces the three deposit replies together, so no record of the fixture's own replies gets
    // into the count.
    const auto serve = [&](const QList<TFields> &rmbs, const QList<TFields> &foreign) {
        service.Serve(QStringLiteral("RMBSaveRate"), FakeRateService::Envelope("INFORMBSAVERATE", rmbs));
        service.Serve(QStringLiteral("ForeignSaveRate"), FakeRateService::Envelope("INFOFOREIGNSAVERATE", foreign));
        service.Serve(QStringLiteral("OtherSaveRate"), FakeRateService::Envelope("INFOOTHERSAVERATE", {other36}));
    };
    const QStringList before = rates();
    // Two records clash when currency, kind and term are the same but the rates differ. In the
    // first case, records 1 and 3 both give 12 months, with 2.25 and 2.5. The message numbers the
    // records within their own reply.
    const struct {
        const char *name;
        QList<TFields> rmbs, foreign;
        QString refusal;
    } contradictions[] = {
        {"within one reply", {rmb("2", "12", "2.25"), rmb("2", "6", "2"), rmb("2", "12", "2.5")}, {usd3},
         QStringLiteral("操作失败：人民币整存整取12个月的利率在回答中出现两次，数值不同（RMBSaveRate 第1条记录和RMBSaveRate 第3条记录）")},
        // Education savings of six months' kind come both as method 6 and as the other reply's rows.
        {"across the replies", {rmb("6", "36", "2.6")}, {usd3},
         QStringLiteral("操作失败：人民币教育储蓄36个月的利率在回答中出现两次，数值不同（RMBSaveRate 第1条记录和OtherSaveRate 第1条记录）")},
        // "美" is the US dollar too: the currency is the key, not the name the reply wrote.
        {"one currency by two names", {rmb("2", "12", "2.25")},
         {usd3, {{"ID", "3"}, {"CURRNAME", "美"}, {"SAVEENDTERM", "3"}, {"RATE", "1.1"}}},
         QStringLiteral("操作失败：美元整存整取3个月的利率在回答中出现两次，数值不同（ForeignSaveRate 第1条记录和ForeignSaveRate 第2条记录）")},
    };
    for (const auto &c : contradictions) {
        SCOPED_TRACE(c.name);
        log.clear();
        serve(c.rmbs, c.foreign);
        EXPECT_EQ(update.Run(TRateKind::Deposit), 0);
        // The records without a contradiction, such as the 6 months at 2, are held back as well.
        EXPECT_EQ(rates(), before);
        EXPECT_TRUE(log.contains(c.refusal)) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(log.join(QString()).contains(QStringLiteral("成功地更新了")));
        EXPECT_TRUE(iniDate("SavingRate").isEmpty());
    }

    // The same rate twice in one reply, across two replies and by two names: four keys, four rows.
    log.clear();
    // Seven records with four keys. The dollar comes as 1.0 and as 1, which counts as the same
    // value, so rates are compared as numbers and not as text.
    serve({rmb("2", "12", "2.25"), rmb("2", "6", "2"), rmb("2", "12", "2.25"), rmb("6", "36", "2.52")},
          {usd3, {{"ID", "3"}, {"CURRNAME", "美"}, {"SAVEENDTERM", "3"}, {"RATE", "1"}}});
    EXPECT_EQ(update.Run(TRateKind::Deposit), 4);
    EXPECT_TRUE(log.contains(QStringLiteral("成功地更新了4条存款利率记录"))) << log.join(QLatin1Char('\n')).toStdString();
    const QStringList after = rates();
    for (const char *row : {"1|25|36|25200", "1|40|6|20000", "1|40|12|22500", "2|40|3|10000"})
        EXPECT_TRUE(after.contains(QLatin1String(row))) << row;
    // The rows that the update has no business with, taken from the state before it.
    QStringList untouched = before;
    untouched.erase(std::remove_if(untouched.begin(), untouched.end(), [](const QString &r) {
                        return r.startsWith(QLatin1String("1|25|36|")) || r.startsWith(QLatin1String("1|40|6|"))
                            || r.startsWith(QLatin1String("1|40|12|")) || r.startsWith(QLatin1String("2|40|3|"));
                    }),
                    untouched.end());
    // Together with the checks around it, this shows that a repeated key left no second row
    // behind.
    EXPECT_EQ(after.size(), untouched.size() + 4);
    for (const QString &row : untouched)
        EXPECT_TRUE(after.contains(row)) << row.toStdString();
    EXPECT_EQ(iniDate("SavingRate"), QStringLiteral("2024-06-14 23:10:00"));
}

TEST_F(UpdateRateTest, AnExchangeRateNamedTwiceCountsOnceOrRefusesTheReplyWhenItsPricesDiffer)
{
    // CURRTYPEID is 2 for all quotes, the baht too, so the tests show that a currency is
    // recognized by its name or symbol and not by this field.
    const auto quote = [](const char *name, const char *price, const char *symbol) -> TFields {
        return {{"CURRTYPEID", "2"}, {"CURRNAME", name}, {"SELLPRICE", price}, {"CURRSYMBOL", symbol}};
    };
    const QStringList before = currencies();
    const struct {
        const char *name;
        QList<TFields> quotes;
        QString refusal;
    } contradictions[] = {
        {"a currency of the book", {quote("美元", "8.2765", "USD"), quote("泰铢", "0.25", "THB"), quote("美元", "8.3", "USD")},
         QStringLiteral("操作失败：美元的汇率在回答中出现两次，数值不同（第1条记录和第3条记录）")},
        // The second line finds the dollar by its symbol.
        {"the same currency by its symbol", {quote("美元", "8.2765", "USD"), quote("美金", "8.3", "USD")},
         QStringLiteral("操作失败：美元的汇率在回答中出现两次，数值不同（第1条记录和第2条记录）")},
        // A currency the first line added is no second currency: the two new ones go too.
        {"a new currency", {quote("泰铢", "0.25", "THB"), quote("泰铢", "0.26", "THB")},
         QStringLiteral("操作失败：泰铢的汇率在回答中出现两次，数值不同（第1条记录和第2条记录）")},
    };
    // The cases share one book, so a refused reply that stored anything would also break the cases
    // after it.
    for (const auto &c : contradictions) {
        SCOPED_TRACE(c.name);
        log.clear();
        service.Serve(QStringLiteral("ExchangeRate"), FakeRateService::Envelope("INFOQUOTEPRICE", c.quotes));
        EXPECT_EQ(update.Run(TRateKind::Exchange), 0);
        EXPECT_EQ(currencies(), before);
        EXPECT_TRUE(log.contains(c.refusal)) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(iniDate("ExchangeRate").isEmpty());
    }

    log.clear();
    // Four records, two currencies: the repeated prices agree and count once.
    service.Serve(QStringLiteral("ExchangeRate"),
                  FakeRateService::Envelope("INFOQUOTEPRICE", {quote("美元", "8.2765", "USD"), quote("泰铢", "0.25", "THB"),
                                                               quote("美元", "8.2765", "USD"), quote("泰铢", "0.25", "THB")}));
    EXPECT_EQ(update.Run(TRateKind::Exchange), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("成功地更新了2条外汇汇率记录"))) << log.join(QLatin1Char('\n')).toStdString();
    QStringList expected = before;
    // Both dollar rows take the price, as after a reply that names the dollar once.
    for (QString &row : expected)
        if (row.startsWith(QLatin1String("2|")) || row.startsWith(QLatin1String("11|")))
            row.replace(QStringLiteral("|79700|"), QStringLiteral("|82765|"));
    const QStringList after = currencies();
    // Fatal, because the checks below index into the added rows.
    ASSERT_EQ(after.size(), expected.size() + 2) << "the baht is added once, as cash and as remittance";
    EXPECT_EQ(after.mid(0, expected.size()), expected);
    EXPECT_EQ(after[expected.size()].section(QLatin1Char('|'), 1), QStringLiteral("2500|泰铢|THB|0"));
    EXPECT_EQ(after[expected.size() + 1].section(QLatin1Char('|'), 1), QStringLiteral("2500|泰铢(汇)|THB|1"));
}

TEST_F(UpdateRateTest, AFeeRowNamedTwiceTakesEachRateOnceAndRefusesARateGivenTwoValues)
{
    // The four rates that the tests don't vary are -1, so they stay as stored and can't cause a
    // contradiction.
    const auto fee = [](const char *type, const char *yj, const char *yhs, const char *zdyj) -> TFields {
        return {{"BondType", type}, {"YJ", yj}, {"YHS", yhs}, {"ZDYJ", zdyj}, {"GHF", "-1"}, {"FJF", "-1"}, {"JSF", "-1"}, {"JYGF", "-1"}};
    };
    const QStringList before = fees();
    log.clear();
    // Records 1 and 3 agree on two rates and differ in the commission, 0.25 against 0.3. That one
    // difference refuses the reply, with the good record of type 1 in between.
    service.Serve(QStringLiteral("GetStockDealFee"),
                  FakeRateService::Envelope("InfoDealFee", {fee("6", "0.25", "0.1", "5"), fee("1", "0.3", "-1", "-1"), fee("6", "0.3", "0.1", "5")}));
    EXPECT_EQ(update.Run(TRateKind::Fees), 0);
    EXPECT_EQ(fees(), before);
    EXPECT_TRUE(log.contains(QStringLiteral("操作失败：沪市股票的佣金在回答中出现两次，数值不同（第1条记录和第3条记录）")))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(iniDate("TransFee").isEmpty());

    // A row's line twice, and a row whose rates come in two lines that leave each other's rates alone:
    // two rows updated.
    log.clear();
    // The two lines of type 1 fill different rates: the first gives the commission, the second the
    // YHS rate. A value of -1 or an empty text counts as not given, so it doesn't contradict the
    // other line.
    service.Serve(QStringLiteral("GetStockDealFee"),
                  FakeRateService::Envelope("InfoDealFee", {fee("6", "0.25", "0.1", "5"), fee("1", "0.3", "-1", "-1"), fee("6", "0.25", "0.1", "5"),
                                                            fee("1", "-1", "0.2", "")}));
    // Rows are counted, not records: four lines for two rows.
    EXPECT_EQ(update.Run(TRateKind::Fees), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("成功地更新了2条证券交易费率记录"))) << log.join(QLatin1Char('\n')).toStdString();
    QStringList expected = before;
    // Type|YJFL|YHSL|JSFL|JYGF|ZDYJ|GHF|FJF|JSFSX: kind 1 (BondType 6) and kind 5 (BondType 1).
    QStringList one = expected[0].split(QLatin1Char('|')), five = expected[4].split(QLatin1Char('|'));
    // Positions follow the column list above: 1 and 2 are percent values divided by 100, and 5 is
    // the minimum commission, taken as it is.
    one[1] = QStringLiteral("0.0025"), one[2] = QStringLiteral("0.001"), one[5] = QStringLiteral("5");
    five[1] = QStringLiteral("0.003"), five[2] = QStringLiteral("0.002");
    expected[0] = one.join(QLatin1Char('|'));
    expected[4] = five.join(QLatin1Char('|'));
    // The whole table is compared, so a rate changed by mistake in another row or column would
    // show here.
    EXPECT_EQ(fees(), expected);
}
