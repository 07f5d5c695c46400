// The program upgrade against a fake upgrade service: the request as the service reads it back, the
// reply's reading, and the user's consent, which alone opens the download page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include "online/OnlineUpdates.h"
#include "online/Upgrade.h"
#include "online/VersionCheck.h"
#include "store/LBIniFile.h"
#include "shell/platform/DocumentOpener.h"
#include "shell/platform/QtUserInterface.h"
#include "support/BookFixture.h"
#include "support/FakeHttpServer.h"
#include "support/RecordingUserInterface.h"

namespace {

// Set as PostUrl in upgrade() and registered with the fake server in serve(), so the request and
// the prepared reply meet at one path. A change to one side alone would leave the program without
// the reply.
const QString servicePage = QStringLiteral("/webservice/caculator/FQSoftwareUpgrade.aspx");
// Below the maker's home page (the shipped "HomePageUrl"), named by the configure file.
const QString downloadPage = QStringLiteral("https://www.fernquill.example/tallybook/");

// The first line has to stay. A configure text without it is turned down as not being the wanted
// data, as the "no marker" row of the version check tests shows, and the page named here would
// then not be found.
QByteArray configureNaming(const QString &page)
{
    return "fernquillurl=1\r\nTradeModiDate=2026-01-01\r\nTradeLatestSVer=2.0\r\nTradeDownloadURL=" + page.toUtf8() + "\r\n";
}

QString openedBox(const QString &page)
{
    return QStringLiteral("已请浏览器打开新版本的下载页面。如果浏览器没有打开它，请把下面的下载地址复制到浏览器中打开：\r\n") + page;
}

// Builds the whole text of the failure box, with the cause in the parentheses. The tests compare
// box texts in full, so a change of wording or of the two \r in the program must be made here too.
QString unreachable(const QString &cause)
{
    return QStringLiteral("无法取得升级信息！(%1)\r\r请检查您的网络连接或者稍后再试！").arg(cause);
}

// Takes the browser's place. The address is noted before the result is returned, so a browser that
// does not start still leaves its address in the list; a test of that failure has to look at
// PageOpened() and the boxes instead.
class RecordingOpener final : public IUrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url.toString();
        return browser;
    }
    QStringList opened;
    bool browser = true; // whether a browser could be started
};

// A null hint or force leaves the element out, while an empty string writes an empty element; the
// rows "zero without a hint" and "zero without a hint element" depend on that difference. The
// values go in unescaped, so they must be legal as XML text.
QByteArray reply(const char *latest, const char *hint, const char *force = nullptr, bool packages = true)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><LATESTVERSION>" + QByteArray(latest) + "</LATESTVERSION>";
    if (hint)
        xml += "<HINT>" + QByteArray(hint) + "</HINT>";
    if (force)
        xml += "<FORCEUPGRADE>" + QByteArray(force) + "</FORCEUPGRADE>";
    if (packages)
        xml += "<PACKAGEURL><PACKAGEURLDETAIL VER=\"2.0\">https://download.example/p2.zip</PACKAGEURLDETAIL></PACKAGEURL>";
    return xml + "</ROOT>";
}

// Runs a real TUpgrade against the fake server. A test prepares the answers with serve() or
// server.set(), takes a new run from upgrade(), calls Execute and then reads what was asked, shown
// and opened from server.requests, ui.boxes and opener.opened. These lists grow from call to call,
// so a test with several rows clears those it compares in full.
class UpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The results are shared by the whole process, and a page found at start-up is taken
        // before the one in the configure file. A page left by an earlier test would change which
        // one opens here.
        VersionResults() = TVersionResults{};
        // Written before Load() so that the settings pick up the fake server as the download host;
        // in the other order they would be read without it.
        TLBIniFile(Settings().GetCustomFile()).WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("DownloadHostUrl"), server.baseUrl());
        Settings().Load();
        server.set(QLatin1String(ConfigurePath), configureNaming(downloadPage));
    }
    // A new object for each run, so that Packages and PageOpened() tell of that run alone. It is
    // given the address of the fixture's opener, which therefore has to outlive it. The version
    // set here is the pivot of the tests: 1.00.2026010100 is newer, 1.00.2004010100 is older.
    std::unique_ptr<TUpgrade> upgrade()
    {
        auto run = std::make_unique<TUpgrade>(server.baseUrl(), server.baseUrl(), &opener);
        run->PostUrl = servicePage;
        run->CurrentVersion = QStringLiteral("1.00.2005051000");
        run->ProductID = QStringLiteral("6");
        return run;
    }
    void serve(const QByteArray &xml) { server.set(servicePage, FakeHttpServer::Reply{200, xml, FakeHttpServer::Mode::Normal, {}, "text/xml"}); }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : ui.boxes)
            texts << box.text;
        return texts;
    }

    FakeHttpServer server;
    BookFixture f;
    RecordingUserInterface ui;
    RecordingOpener opener;
};

} // namespace

TEST_F(UpgradeTest, TheRequestCarriesItsValuesExactlyAndNoFolder)
{
    serve(reply("0", ""));
    auto run = upgrade();
    // Left unescaped, the & would start a new item named x, the # would cut the query off as a
    // fragment and the % would be read as an escape. The check for x further down catches the
    // first of these.
    run->ProductID = QStringLiteral("6 &x=#%中文");
    run->CurrentVersion = QStringLiteral("1.0 b");
    run->ShowHint = false;
    run->Execute(false);
    // Stops the test here if it fails, since requests[0] is read next. A count of one also shows
    // that the configure file is not fetched when the service offers nothing.
    ASSERT_EQ(server.requests.size(), 1);
    const QUrl asked(server.requests[0]);
    EXPECT_EQ(asked.path(), servicePage);
    // The query is taken still encoded, so that it is split at its real separators and each value
    // is decoded afterwards. Decoding first would turn the escaped & of the value into a
    // separator.
    const QUrlQuery query(asked.query(QUrl::FullyEncoded));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("ProductID"), QUrl::FullyDecoded), QStringLiteral("6 &x=#%中文"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("OldVersion"), QUrl::FullyDecoded), QStringLiteral("1.0 b"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("ExeName"), QUrl::FullyDecoded),
              QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("x")));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(UpgradeReply, ReadsTheVersionTheHintTheForceAndTheWholePackages)
{
    const TUpgradeReply read = ParseUpgradeReply(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><LATESTVERSION> 2.1 </LATESTVERSION><HINT> 新版本 </HINT><FORCEUPGRADE> true </FORCEUPGRADE><PACKAGEURL>"
        "<PACKAGEURLDETAIL VER=\"2.0\"> https://d.example/a.zip </PACKAGEURLDETAIL>"
        "<PACKAGEURLDETAIL>https://d.example/nover.zip</PACKAGEURLDETAIL><PACKAGEURLDETAIL VER=\"2.1\"> </PACKAGEURLDETAIL>"
        "<OTHER VER=\"3\">https://d.example/other.zip</OTHER><PACKAGEURLDETAIL VER=\"2.1\">https://d.example/b.zip</PACKAGEURLDETAIL>"
        "</PACKAGEURL></ROOT>");
    ASSERT_TRUE(read.Valid);
    EXPECT_EQ(read.LatestVersion, QStringLiteral("2.1"));
    EXPECT_EQ(read.Hint, QStringLiteral("新版本"));
    EXPECT_TRUE(read.Force);
    // Two of the five children are kept: the one without VER, the one holding a blank and the one
    // named OTHER drop out. Each kept entry reads version=address, with the spaces around the
    // address trimmed.
    EXPECT_EQ(read.Packages, (QStringList{QStringLiteral("2.0=https://d.example/a.zip"), QStringLiteral("2.1=https://d.example/b.zip")}));
    EXPECT_FALSE(ParseUpgradeReply("<ROOT><LATESTVERSION>2</LATESTVERSION><FORCEUPGRADE>yes</FORCEUPGRADE></ROOT>").Force);
    // A valid reply needs a ROOT element with a LATESTVERSION in it. These three lack the version,
    // the right root name and any XML at all.
    EXPECT_FALSE(ParseUpgradeReply("<ROOT><HINT>x</HINT></ROOT>").Valid);
    EXPECT_FALSE(ParseUpgradeReply("<OTHER><LATESTVERSION>2</LATESTVERSION></OTHER>").Valid);
    EXPECT_FALSE(ParseUpgradeReply("not xml").Valid);
    EXPECT_TRUE(IsNewerVersion(QStringLiteral("1.00.2026010100"), QStringLiteral("1.00.2005051000")));
    // The parts are compared as numbers: 10 is greater than 9, though as text "1.10" sorts before
    // "1.9". In the next line the absent third part counts as 0, so 1.0 is not newer than 1.0.0.
    EXPECT_TRUE(IsNewerVersion(QStringLiteral("1.10"), QStringLiteral("1.9")));
    EXPECT_FALSE(IsNewerVersion(QStringLiteral("1.0"), QStringLiteral("1.0.0")));
}

TEST_F(UpgradeTest, ANewerVersionAsksAndOnlyYesOpensTheDownloadPage)
{
    // The forced row shows that a no still holds when the service demands the upgrade. The empty
    // hint row shows the question being built from the version number when the service sends no
    // words of its own.
    struct Case {
        const char *name;
        QByteArray xml;
        std::deque<int> answers;
        QString question;
        bool opened;
    } cases[] = {
        {"yes", reply("1.00.2026010100", "有新版本"), {IDYES}, QStringLiteral("有新版本\r\n是否继续？"), true},
        {"no", reply("1.00.2026010100", "有新版本"), {IDNO}, QStringLiteral("有新版本\r\n是否继续？"), false},
        {"forced no", reply("1.00.2026010100", "必须升级", " true "), {IDNO}, QStringLiteral("必须升级\r\n是否继续？"), false},
        {"empty hint", reply("1.00.2026010100", "", "TRUE"), {IDYES},
         QStringLiteral("发现新版本 1.00.2026010100。\r\n是否继续？"), true},
    };
    for (const Case &c : cases) {
        serve(c.xml);
        ui.boxes.clear();
        opener.opened.clear();
        // One answer is queued, for the question. The address box that follows a yes is given
        // none.
        ui.boxAnswers = c.answers;
        auto run = upgrade();
        run->Execute(true);
        // The question, then (when the page was opened) its address.
        QStringList expected{c.question};
        if (c.opened)
            expected << openedBox(downloadPage);
        EXPECT_EQ(boxTexts(), expected) << c.name;
        const QStringList expectedOpened = c.opened ? QStringList{downloadPage} : QStringList();
        EXPECT_EQ(opener.opened, expectedOpened) << c.name;
        EXPECT_EQ(run->PageOpened(), c.opened) << c.name;
        // Checked for a no as well: the packages are read from the reply whatever the user
        // answers.
        EXPECT_EQ(run->Packages, QStringList{QStringLiteral("2.0=https://download.example/p2.zip")}) << c.name;
    }
    // The main window's question takes the versions and the force.
    serve(reply("1.00.2026010100", "有新版本", "true"));
    QStringList asked;
    auto run = upgrade();
    // Returning false counts as a no, so nothing may open. The force arrives as a bool and is
    // noted through QString::number, which is why "1" is expected below.
    run->OnUpgradeConfirm = [&](const QString &oldVersion, const QString &newVersion, const QString &hint, bool force) {
        asked << oldVersion << newVersion << hint << QString::number(force);
        return false;
    };
    // The last row above was answered with yes, and its address would still be in the list and
    // fail the check for an empty one.
    opener.opened.clear();
    run->Execute(true);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("1.00.2005051000"), QStringLiteral("1.00.2026010100"), QStringLiteral("有新版本"),
                                  QStringLiteral("1")}));
    EXPECT_TRUE(opener.opened.isEmpty());
    // Without doUpgrade the packages are read and nothing is asked; a page that is no web page never opens.
    ui.boxes.clear();
    upgrade()->Execute(false);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(UpgradeTest, TheDownloadPageIsTheMakersAndANoBrowserShowsTheAddress)
{
    const QString noPage = QStringLiteral("没有找到新版本的下载地址，请稍后再试！");
    const QString package = QStringLiteral("https://www.fernquill.example/p/3.0.zip");
    // The 2.0 package lies outside the maker's pages in each row, so a row that opens a package
    // can owe it to the 3.0 entry alone, whose address the row chooses.
    const auto packages = [](const QString &newest) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><LATESTVERSION>1.00.2026010100</LATESTVERSION><HINT>有新版本</HINT><PACKAGEURL>"
               "<PACKAGEURLDETAIL VER=\"2.0\">https://evil.example/p2.zip</PACKAGEURLDETAIL><PACKAGEURLDETAIL VER=\"3.0\">"
               + newest.toUtf8() + "</PACKAGEURLDETAIL></PACKAGEURL></ROOT>";
    };
    // The rows follow the order of choice: the page found at start-up, then the configure file's,
    // then the package. An address outside the maker's pages is passed over, as in the third row,
    // where both pages fail and the 3.0 package opens. In the last row the file: page and the
    // plain http package both fail, so the user is told that there is no address.
    const struct {
        const char *name;
        QString startUpPage;    // what the start-up check found
        QByteArray configure;   // what the configure file names now
        QByteArray reply;
        QString opened;
        QStringList boxes;
    } rows[] = {
        {"found at start-up", QStringLiteral("https://www.fernquill.example/found/"), configureNaming(QStringLiteral("https://evil.example/")),
         packages(package), QStringLiteral("https://www.fernquill.example/found/"), {openedBox(QStringLiteral("https://www.fernquill.example/found/"))}},
        {"from the configure file", QString(), configureNaming(downloadPage), packages(package), downloadPage, {openedBox(downloadPage)}},
        {"configure elsewhere: the newest package", QStringLiteral("https://evil.example/x"),
         configureNaming(QStringLiteral("https://evil.example/")), packages(package), package, {openedBox(package)}},
        {"no page of the maker's", QString(), configureNaming(QStringLiteral("file:///etc/passwd")),
         packages(QStringLiteral("http://www.fernquill.example/p.zip")), QString(), {noPage}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Set in each row, empty ones included; otherwise the page of the first row would go on
        // winning.
        VersionResults().TradeDownloadUrlText = row.startUpPage;
        server.set(QLatin1String(ConfigurePath), row.configure);
        serve(row.reply);
        ui.boxes.clear();
        opener.opened.clear();
        ui.boxAnswers = {IDYES};
        auto run = upgrade();
        run->Execute(true);
        EXPECT_EQ(opener.opened, row.opened.isEmpty() ? QStringList() : QStringList{row.opened});
        // Drops the question, whose text the test before this one checks. It is asked even in the
        // row where no page is found afterwards.
        EXPECT_EQ(boxTexts().mid(1), row.boxes);
        // The address box offers its copy button whatever the desktop said of the page.
        if (!row.opened.isEmpty()) {
            ASSERT_EQ(ui.boxes.size(), 2u);
            EXPECT_TRUE(ui.boxes[1].flags & MB_COPYBUTTON);
            EXPECT_EQ(ui.boxes[1].caption, QStringLiteral("智能升级程序"));
        }
    }
    // No browser: the address is said, to be copied.
    VersionResults().TradeDownloadUrlText.clear();
    server.set(QLatin1String(ConfigurePath), configureNaming(downloadPage));
    serve(packages(package));
    opener.browser = false;
    ui.boxes.clear();
    ui.boxAnswers = {IDYES};
    auto run = upgrade();
    run->Execute(true);
    // PageOpened() follows what the opener returned, not the fact that it was asked.
    EXPECT_FALSE(run->PageOpened());
    EXPECT_EQ(boxTexts().mid(1), QStringList{QStringLiteral("无法启动浏览器。请把下面的下载地址复制到浏览器中打开：\r\n") + downloadPage});
    EXPECT_TRUE(ui.boxes.back().flags & MB_COPYBUTTON);
}

TEST_F(UpgradeTest, ACurrentOrUnreachableProgramIsSaidSoAndNothingOpens)
{
    // Version 0 means there is nothing to offer: its hint is shown if ShowHint is on, and an empty
    // or absent hint shows nothing. Version -1 shows its hint even with ShowHint off. For an older
    // or equal version the hint is dropped for a fixed text, so a hint speaking of a new version
    // cannot contradict it.
    struct Case {
        const char *name;
        FakeHttpServer::Reply answer;
        bool showHint;
        QStringList boxes;
    } cases[] = {
        {"older", {200, reply("1.00.2004010100", "")}, true, {QStringLiteral("您使用的已经是最新版本。")}},
        {"older with a hint", {200, reply("1.00.2004010100", "新版本1.01已发布")}, true, {QStringLiteral("您使用的已经是最新版本。")}},
        {"the same with a hint", {200, reply("1.00.2005051000", "新版本1.01已发布")}, true, {QStringLiteral("您使用的已经是最新版本。")}},
        {"zero with hint", {200, reply("0", "已是最新")}, true, {QStringLiteral("已是最新")}},
        {"zero, hints off", {200, reply("0", "已是最新")}, false, {}},
        {"zero without a hint", {200, reply("0", "")}, true, {}},
        {"zero without a hint element", {200, reply("0", nullptr)}, true, {}},
        {"minus one, hints off", {200, reply("-1", "暂不提供")}, false, {QStringLiteral("暂不提供")}},
        {"not found", {404, {}}, true, {unreachable(QStringLiteral("服务器回答 HTTP 404"))}},
        {"cut short", {200, reply("2.0", "x"), FakeHttpServer::Mode::Truncate}, true, {unreachable(QStringLiteral("下载的内容不完整"))}},
        {"no root", {200, "<HTML>busy</HTML>"}, true, {unreachable(QStringLiteral("服务器的回答不是升级信息"))}},
        {"empty", {200, {}}, true, {unreachable(QStringLiteral("服务器的回答是空的"))}},
        {"no version", {200, "<ROOT><HINT>x</HINT></ROOT>"}, true, {unreachable(QStringLiteral("服务器的回答不是升级信息"))}},
    };
    for (const Case &c : cases) {
        // Set directly rather than through serve(), because the rows bring their own status and
        // transfer mode.
        server.set(servicePage, c.answer);
        ui.boxes.clear();
        auto run = upgrade();
        run->ShowHint = c.showHint;
        run->Execute(true);
        EXPECT_EQ(boxTexts(), c.boxes) << c.name;
        // The opener is not cleared between rows, so a page opened by one row would also fail the
        // rows after it.
        EXPECT_TRUE(opener.opened.isEmpty()) << c.name;
    }
}

TEST_F(UpgradeTest, AVersionThatIsNoVersionIsSaidWithItsCauseAndNothingOpens)
{
    // A version is made of digits parted by single dots. "-1.5" is refused although -1 alone has a
    // meaning, "1e308" and "NaN" are refused although a floating-point reader would take them, and
    // the last two have an empty part.
    for (const char *version : {"abc", "-1.5", "1e308", "NaN", "2.0.", "1..2"}) {
        SCOPED_TRACE(version);
        serve(reply(version, "新版本1.01已发布"));
        ui.boxes.clear();
        opener.opened.clear();
        auto run = upgrade();
        run->Execute(true);
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("无法取得升级信息！(服务器回答的版本号“%1”无法识别)").arg(QLatin1String(version))});
        EXPECT_TRUE(opener.opened.isEmpty());
        // The reply does carry a package, so an empty list shows that a version which cannot be
        // read keeps the packages from being taken over.
        EXPECT_TRUE(run->Packages.isEmpty());
    }
    EXPECT_TRUE(IsVersionText(QStringLiteral(" 1.00.2026010100 ")));
    EXPECT_TRUE(IsVersionText(QStringLiteral("2")));
}

TEST(OnlineServices, TheShellGetsTheUpgrade)
{
    BookFixture f;
    InstallOnlineServices();
    ASSERT_NE(OnlineServices(), nullptr);
    EXPECT_NE(OnlineServices()->CreateUpgrade(), nullptr);
    // The services are reached through a free function and would stay installed for later tests,
    // so they are taken out again.
    SetOnlineServices(nullptr);
}
