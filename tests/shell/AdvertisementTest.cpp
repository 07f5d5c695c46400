// The advertisement area: the download from the download host at most once a day, the link and the
// picture it leaves, and the built-in picture whenever there is no good downloaded one.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "MainFormTestSupport.h"
#include "shell/DownAdThread.h"
#include "support/FakeHttpServer.h"

namespace {

// Runs the main window against a fake download server and checks the stored picture, the stored
// link, the download date and the picture on screen. StartWindow() points the settings at the
// server, makes the window and waits for its download, so the server's replies must be set before
// it is called. Calling it again in one test plays the next start of the program, with the
// settings and files of the last one still in place. Failures are run as table rows that differ in
// the configure text and the picture reply.
QByteArray pictureBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class AdvertisementTest : public ::testing::Test
{
protected:
    // The window made again with the fake server as the download host; waits for its download.
    void StartWindow()
    {
        // The host is written to the custom settings file and loaded before the form is made,
        // because the form starts its download from the settings.
        TLBIniFile(Settings().GetCustomFile())
            .WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("DownloadHostUrl"), server.baseUrl() + QLatin1Char('/'));
        Settings().Load();
        f.CreateForm();
        // The download thread is a child of the form, so the wait ends once none is left. It ends
        // at once when no download was due.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !f.form->findChild<TDownAdThread *>(); }, 10000));
        // The picture is shown through a posted message, which needs one more turn of the event
        // loop after the thread has gone.
        QCoreApplication::processEvents(); // CM_SHOWADVERT
    }

    void SetConfigure(const QString &text) { server.set(QStringLiteral("/download/configure/configure"), text.toUtf8()); }

    QSize ShownPicture() const
    {
        return qobject_cast<QLabel *>(f.form->Component(QStringLiteral("ImgAD")))->pixmap().size();
    }

    QString PictureFile() const { return Settings().InstallDir() + QStringLiteral("/Picture/DownAd.gif"); }

    // Declared before the window's fixture and so destroyed after it: the window never outlives
    // the server it talks to.
    FakeHttpServer server;
    MainFormFixture f;
    RecordingOpener opener;
    const QSize builtIn{150, 110};
};

TEST_F(AdvertisementTest, ThePictureOfTheDayIsDownloadedShownAndLinked)
{
    SetConfigure(QStringLiteral("LatestSVer=1.0\r\nADHrefUrl=https://www.fernquill.example/ad/spring\r\nDownADUrl=%1\r\n")
                     .arg(server.url(QStringLiteral("/ad/spring.gif"))));
    // The body is PNG data under a .gif name, and the size on screen is expected to be that of the
    // data.
    server.set(QStringLiteral("/ad/spring.gif"), pictureBytes(40, 30));
    StartWindow();

    // The order counts: the picture's address is known from the configure text alone.
    EXPECT_EQ(server.requests, (QStringList{QStringLiteral("/download/configure/configure"), QStringLiteral("/ad/spring.gif")}));
    // The expected bytes are made afresh, which works because the same image encodes to the same
    // bytes.
    EXPECT_EQ(TempRoot::readBytes(PictureFile()), pictureBytes(40, 30));
    EXPECT_EQ(Settings().ADHrefUrl(), QStringLiteral("https://www.fernquill.example/ad/spring"));
    EXPECT_EQ(Settings().LastDownAdPicDate(), Clock::todayValue());
    EXPECT_EQ(ShownPicture(), QSize(40, 30));

    // Once a day: the next start asks nothing and shows the stored picture.
    server.requests.clear();
    StartWindow();
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(ShownPicture(), QSize(40, 30));
}

// One failing download: what the server offers, and the link expected in the settings when it is
// over.
struct FailureRow {
    const char *name;
    const char *configure; // "%1" stands for the server's address
    FakeHttpServer::Reply picture;
    const char *link;      // the advertisement link afterwards
};

TEST_F(AdvertisementTest, AFailedDownloadKeepsWhatWasThere)
{
    // The link does not depend on the picture: the first and third rows keep their link although
    // no picture arrives. Rows whose link is absent or not accepted end at the maker's home
    // address.
    const FailureRow rows[] = {
        {"picture missing", "ADHrefUrl=https://www.fernquill.example/ad/a\nDownADUrl=%1/ad.gif", {404, "x", FakeHttpServer::Mode::Normal},
         "https://www.fernquill.example/ad/a"},
        {"picture cut short", "DownADUrl=%1/ad.gif", {200, pictureBytes(40, 30), FakeHttpServer::Mode::Truncate},
         "https://www.fernquill.example/"},
        {"no picture named", "ADHrefUrl=https://www.fernquill.example/ad/b\nDownADUrl= ", {}, "https://www.fernquill.example/ad/b"},
        {"local file named", "ADHrefUrl=file:///etc/hostname\nDownADUrl=file:///etc/hostname", {},
         "https://www.fernquill.example/"},
        // A hostile configure file: a link and a picture of other machines, plain http to the maker.
        {"other hosts", "ADHrefUrl=https://evil.example/a\nDownADUrl=http://192.0.2.1/ad.gif", {}, "https://www.fernquill.example/"},
        {"plain http", "ADHrefUrl=http://www.fernquill.example/ad/c\nDownADUrl=https://evil.example/ad.gif", {},
         "https://www.fernquill.example/"},
    };
    for (const FailureRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the link of the row before would stay: the second row names none and would
        // still show /ad/a from the first.
        Settings().IniFile().DeleteKey(QStringLiteral("Ledgerbay"), QStringLiteral("ADHrefUrl"));
        // Makes a download due again, so that the row really asks the server.
        Settings().IniFile().DeleteKey(QStringLiteral("Ledgerbay"), QStringLiteral("LastDownAdPicDate"));
        SetConfigure(QString::fromUtf8(row.configure).replace(QStringLiteral("%1"), server.baseUrl()));
        server.set(QStringLiteral("/ad.gif"), row.picture);
        server.requests.clear();
        StartWindow();
        // Nothing but the download host is asked.
        for (const QString &asked : server.requests)
            EXPECT_TRUE(asked == QLatin1String("/download/configure/configure") || asked == QLatin1String("/ad.gif")) << asked.toStdString();
        EXPECT_FALSE(QFileInfo::exists(PictureFile()));
        // A failure does not use up the day, so a later start may try again.
        EXPECT_LT(Settings().LastDownAdPicDate(), Clock::todayValue());
        EXPECT_EQ(Settings().ADHrefUrl(), QLatin1String(row.link));
        EXPECT_EQ(ShownPicture(), builtIn);
    }
}

TEST_F(AdvertisementTest, AnUnreadablePictureGivesWayToTheBuiltInOne)
{
    SetConfigure(QStringLiteral("DownADUrl=%1").arg(server.url(QStringLiteral("/ad.gif"))));
    server.set(QStringLiteral("/ad.gif"), QByteArrayLiteral("GIF89a but not a picture"));
    StartWindow();
    // The transfer itself was complete, so the file is kept; the built-in picture comes in when
    // the stored one cannot be decoded.
    EXPECT_TRUE(QFileInfo::exists(PictureFile()));
    EXPECT_EQ(ShownPicture(), builtIn);
}

TEST_F(AdvertisementTest, TheConfigureFileIsAskedOnlyOfAServiceAddress)
{
    QObject window;
    // A refused address gives no thread, and nothing is left behind as a child of the window.
    EXPECT_EQ(TDownAdThread::Start(&window, QStringLiteral("http://192.0.2.1")), nullptr);
    EXPECT_EQ(TDownAdThread::Start(&window, QStringLiteral("ftp://download.example")), nullptr);
    EXPECT_TRUE(window.children().isEmpty());
}

TEST(MainFormConfigure, ValidatorWantsTheConfigureAddressAndTheMakersKey)
{
    // Address and key are both needed: the third row has just the key, the fourth just the
    // address. The second row shows that letter case matters in neither.
    const struct {
        const char *url, *page;
        bool ok;
    } rows[] = {
        {"http://h/download/configure/configure", "<pre>FernquillUrl=http://x</pre>", true},
        {"http://h/download/CONFIGURE", "fernquillurl", true},
        {"http://h/download/info.htm", "fernquillurl", false},
        {"http://h/download/configure/configure", "LatestSVer=1.0", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(TMainForm::ConfigureValidator(QLatin1String(row.url), QLatin1String(row.page)), row.ok) << row.url;
}

} // namespace
