// The browser control: the before-navigate hook sees every address and may stop it, pages load
// local files only, and back and forward follow the visited pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "controls/WebBrowserEx.h"
#include "support/AnchorClick.h"

namespace {

// Gives each test a fresh folder with two linked pages and a picture, and a browser whose hook
// records every address it is asked about. The hook refuses addresses that contain a dollar sign
// or start with http, and all of them while cancelAll is set.
class WebBrowserExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that could not be made.
        ASSERT_TRUE(dir.isValid());
        // The three links cover a local page, a remote address and a command for the program,
        // which the hook tells apart by the dollar sign.
        write(QStringLiteral("a.htm"), "<html><head><meta charset=\"utf-8\"></head><body><p>"
                                       "<a href=\"b.htm\">下一页</a> <a href=\"http://example.com/x\">网站</a> "
                                       "<a href=\"a.htm$TCashRegisterFm,5\">账户</a></p></body></html>");
        write(QStringLiteral("b.htm"), "<html><body><p>第二页 <img src=\"dot.png\"></p></body></html>");
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::red);
        dot.save(dir.filePath(QStringLiteral("dot.png")));
        browser.resize(400, 300);
        browser.show();
        browser.OnBeforeNavigate = [this](TWebBrowserEx *, const QString &url, bool &cancel) {
            asked << url;
            cancel = cancelAll || url.contains(QLatin1Char('$')) || url.startsWith(QLatin1String("http"));
        };
    }
    void write(const QString &name, const QByteArray &html)
    {
        // The file is closed, and its content written out, when this object goes out of scope,
        // before a page is loaded.
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
    }
    QString file(const QString &name) const { return dir.filePath(name); }

    // Declared before the browser and so destroyed after it: the pages stay on disk as long as the
    // browser lives.
    QTemporaryDir dir;
    TWebBrowserEx browser;
    QStringList asked;
    bool cancelAll = false;
};

} // namespace

TEST_F(WebBrowserExTest, TheHookSeesEveryAddressAndANavigationGoesOnlyWhenNotCancelled)
{
    ASSERT_TRUE(browser.NavigateURL(file(QStringLiteral("a.htm"))));
    EXPECT_EQ(browser.source(), QUrl::fromLocalFile(file(QStringLiteral("a.htm"))));
    // Opening a page from code asks the hook as well, and exactly once.
    ASSERT_EQ(asked.size(), 1);

    ASSERT_TRUE(ClickAnchor(browser, QStringLiteral("http://example.com/x")));
    EXPECT_EQ(asked.last(), QStringLiteral("http://example.com/x"));
    ASSERT_TRUE(ClickAnchor(browser, QStringLiteral("a.htm$TCashRegisterFm,5")));
    // A relative link reaches the hook resolved against the page, decoded.
    EXPECT_EQ(asked.last(), QUrl::fromLocalFile(file(QStringLiteral("a.htm$TCashRegisterFm,5"))).toString());
    EXPECT_EQ(browser.source(), QUrl::fromLocalFile(file(QStringLiteral("a.htm"))));

    // The same link is clicked twice, refused and then allowed, so the page staying put the first
    // time is due to the hook. NavigateURL reports a refusal by returning false.
    cancelAll = true;
    ASSERT_TRUE(ClickAnchor(browser, QStringLiteral("b.htm")));
    EXPECT_EQ(browser.source(), QUrl::fromLocalFile(file(QStringLiteral("a.htm"))));
    EXPECT_FALSE(browser.NavigateURL(file(QStringLiteral("b.htm"))));
    cancelAll = false;
    ASSERT_TRUE(ClickAnchor(browser, QStringLiteral("b.htm")));
    EXPECT_EQ(browser.source(), QUrl::fromLocalFile(file(QStringLiteral("b.htm"))));
}

TEST_F(WebBrowserExTest, PagesLoadLocalFilesOnly)
{
    // The page must be open first, because the relative picture name is resolved against its
    // address.
    ASSERT_TRUE(browser.NavigateURL(file(QStringLiteral("b.htm"))));
    const QVariant image = browser.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("dot.png")));
    EXPECT_FALSE(image.toByteArray().isEmpty());
    // A remote address yields an invalid variant whatever its scheme, where the local picture
    // yielded the bytes of its file.
    for (const char *remote : {"http://127.0.0.1:9/x.png", "https://example.com/x.png", "ftp://example.com/x.png"})
        EXPECT_FALSE(browser.loadResource(QTextDocument::ImageResource, QUrl(QLatin1String(remote))).isValid()) << remote;
    EXPECT_FALSE(browser.loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("http://example.com/"))).isValid());
    // The fixture's hook turns this address down too, as it starts with http.
    EXPECT_FALSE(browser.NavigateURL(QStringLiteral("http://example.com/")));
    EXPECT_EQ(browser.contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(WebBrowserExTest, BackAndForwardFollowTheVisitedPages)
{
    QStringList states;
    // Each call notes two digits, back then forward: "10" means that only going back is possible.
    // The test asks only that some calls arrive, not in which order.
    browser.OnCommandStateChange = [&](TWebBrowserEx *b) {
        states << QStringLiteral("%1%2").arg(b->isBackwardAvailable()).arg(b->isForwardAvailable());
    };
    browser.NavigateURL(file(QStringLiteral("a.htm")));
    browser.NavigateURL(file(QStringLiteral("b.htm")));
    EXPECT_TRUE(browser.isBackwardAvailable());
    browser.backward();
    EXPECT_EQ(browser.source(), QUrl::fromLocalFile(file(QStringLiteral("a.htm"))));
    EXPECT_TRUE(browser.isForwardAvailable());
    EXPECT_FALSE(states.isEmpty());
}
