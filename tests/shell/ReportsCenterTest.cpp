// The report centre's panes and layout, and the knowledge page: its titles and files, the links
// that switch its sub-page or are refused on a planning page, the fallback for a missing guide, and
// closing, which only hides the one shared page.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include "MainCtrlTestSupport.h"
#include "RecordingLinkTarget.h"
#include "RecordingOpener.h"
#include "controls/HeaderPanel.h"
#include "controls/WebBrowserEx.h"
#include "controls/fqHTMLViewer.h"
#include "controls/fqScrollBox.h"
#include "shell/centre/NavigateForm.h"
#include "shell/centre/ReportsCenter.h"
#include "shell/centre/ShippedPages.h"
#include "store/platform/Folders.h"
#include "support/AnchorClick.h"

namespace {

// A resource root of its own for a test: a copy of the shipped "Center" folder, changed as told.
class FixtureResources
{
public:
    // The shipped folder is resolved before the variable is redirected at the end, otherwise the
    // copy would read from the empty new root. Only files directly in "Center" are copied, not
    // subfolders. A test has to create this object before the page that is to read from it.
    FixtureResources() : m_previous(qgetenv("TALLYBOOK_RESOURCE_ROOT"))
    {
        const QDir shipped(PathJoin(ResourceRoot(), QStringLiteral("Center")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("Center")));
        for (const QString &name : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(name), m_dir.filePath(QStringLiteral("Center/") + name));
        qputenv("TALLYBOOK_RESOURCE_ROOT", m_dir.path().toLocal8Bit());
    }
    // Runs before the members are destroyed, so the variable stops pointing at the temporary
    // folder before that folder is deleted.
    ~FixtureResources() { qputenv("TALLYBOOK_RESOURCE_ROOT", m_previous); }
    void remove(const QString &name) { QFile::remove(m_dir.filePath(QStringLiteral("Center/") + name)); }
    void write(const QString &name, const QByteArray &html)
    {
        // Replaces the copied file completely. The QFile closes when the function returns, so a
        // page built afterwards reads the full content.
        QFile file(m_dir.filePath(QStringLiteral("Center/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(html);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// The first row below the widget, in its parent's coordinates: y 8 and height 100 give 108, where
// QRect::bottom() would give 107. Only siblings can be compared this way.
int bottom(const QWidget *w)
{
    return w->y() + w->height();
}

} // namespace

TEST(ReportsCenterTest, AMissingPaneFileShowsTheFallbackAndTheOthersLoad)
{
    BookFixture books;
    FixtureResources resources;
    // Has to come before the page is built, which is when the panes read their files.
    resources.remove(QStringLiteral("Rpt_MonthIncExp.htm"));
    TReportsCenterFm page;
    QString title;
    page.GetPageTitle(title);
    EXPECT_EQ(title, QStringLiteral("报表中心"));
    EXPECT_TRUE(page.mpDesc->isHidden());
    EXPECT_TRUE(page.mpAccounts->isHidden());
    // mp5 is the pane around fqHTMLViewer4, the one whose file was removed: it keeps its title
    // while its content becomes the fallback text.
    EXPECT_EQ(page.mp5->Title(), QStringLiteral("月平均收支报表图"));
    EXPECT_TRUE(page.fqHTMLViewer4->toPlainText().contains(QStringLiteral("系统文件丢失，您可能需要重新安装软件。")));
    for (TfqHTMLViewer *viewer : {page.fqHTMLViewer, page.fqHTMLViewer1, page.fqHTMLViewer2, page.fqHTMLViewer3}) {
        EXPECT_FALSE(viewer->toPlainText().contains(QStringLiteral("系统文件丢失")));
        EXPECT_TRUE(viewer->source().isLocalFile());
    }
    EXPECT_TRUE(page.fqHTMLViewer->toPlainText().contains(QStringLiteral("打开年度收支统计表")));
}

TEST(ReportsCenterTest, APaneLinkOpensItsReport)
{
    BookFixture books;
    // Installed before the page and destroyed after it, so a link clicked on the page reaches the
    // recorder.
    RecordingLinkTarget target;
    TReportsCenterFm page;
    page.resize(900, 700);
    page.show();
    // Places the panes before the click, which goes to the link's position in the viewer.
    page.ArrangePanels();
    // The part after "$" in the link names the report page to open; the id and the page number
    // then arrive as 0.
    ASSERT_TRUE(ClickAnchor(*page.fqHTMLViewer2, QStringLiteral("Rpt_AcctCapitalDetail.htm$TRptAcctCapitalDetailFm")));
    EXPECT_EQ(target.calls, QStringList{QStringLiteral("ShowPage TRptAcctCapitalDetailFm 0 0")});
}

// Forces both layouts by swapping which of the third and fourth panes has the long text, twelve
// paragraphs against one.
TEST(ReportsCenterTest, TheLastPaneGoesUnderTheFourthOrAcrossThePage)
{
    BookFixture books;
    FixtureResources resources;
    {
        // The fourth pane shorter than the third: the last one goes under the fourth.
        resources.write(QStringLiteral("Rpt_AcctCapitalDetail.htm"),
                        QByteArray("<html><body>") + QByteArray("<p>资金流量表的说明。</p>").repeated(12) + "</body></html>");
        resources.write(QStringLiteral("Rpt_CompareIncExp.htm"), "<html><body><p>对比</p></body></html>");
        TReportsCenterFm page;
        page.resize(900, 700);
        page.show();
        page.ArrangePanels();
        // Guards the premise: if fonts or wrapping made the fourth pane the taller one, the
        // position checks below would test the wrong case.
        ASSERT_LT(bottom(page.Mp4), bottom(page.Mp3));
        EXPECT_EQ(page.mp5->x(), page.Mp4->x());
        EXPECT_EQ(page.mp5->y(), bottom(page.Mp4) + 8);
        EXPECT_EQ(page.Mp1->pos(), QPoint(8, 8));
        // 8 pixels of margin, the first pane's width, then a gap of 8: a width of 400 puts the
        // second pane at x = 416.
        EXPECT_EQ(page.Mp2->x(), page.Mp1->width() + 16);
        EXPECT_EQ(page.Mp3->y(), bottom(page.Mp1) + 8);
    }
    // Otherwise it spans the page below the lower of the two.
    resources.write(QStringLiteral("Rpt_AcctCapitalDetail.htm"), "<html><body><p>流量</p></body></html>");
    resources.write(QStringLiteral("Rpt_CompareIncExp.htm"),
                    QByteArray("<html><body>") + QByteArray("<p>两段时间对比的说明。</p>").repeated(12) + "</body></html>");
    // A fresh page is needed to pick up the rewritten files; the first one went out of scope with
    // the block above.
    TReportsCenterFm page;
    page.resize(900, 700);
    page.show();
    page.ArrangePanels();
    // Equal bottoms belong to the spanning case too, hence GE here against LT above.
    ASSERT_GE(bottom(page.Mp4), bottom(page.Mp3));
    EXPECT_EQ(page.mp5->x(), 8);
    EXPECT_EQ(page.mp5->y(), qMax(bottom(page.Mp3), bottom(page.Mp4)) + 8);
    // The viewport less a margin of 8 on both sides, plus 2: a viewport of 880 gives a pane of
    // 866.
    EXPECT_EQ(page.mp5->width(), page.ScrollBox->viewport()->width() - 16 + 2);
}

TEST(NavigatePageTest, IdsGiveTheTitlesAndTheShippedFiles)
{
    BookFixture books;
    // Id 0 is the knowledge page and 1 to 4 are the planning pages. An id beyond them, such as 5,
    // gives an empty title and, further down, an empty file name, not an error.
    const std::pair<int, const char *> titles[] = {{0, "理财知识"}, {1, "车辆保险规划"}, {2, "人寿保险规划"},
                                                   {3, "外汇投资规划"}, {4, "房地产投资规划"}, {5, ""}};
    for (const auto &[id, title] : titles)
        EXPECT_EQ(TNavigateFm::TitleOf(id), QString::fromUtf8(title)) << id;
    EXPECT_TRUE(TNavigateFm::FileOf(0, 2).endsWith(QStringLiteral("html/rjjs.htm")));
    EXPECT_TRUE(TNavigateFm::FileOf(3, 0).endsWith(QStringLiteral("html/Plan/exchange/exchange.htm")));
    EXPECT_TRUE(TNavigateFm::FileOf(5, 0).isEmpty());
    // Looks for the files on disk, so a guide or sub-page that was renamed or not shipped fails
    // here.
    for (int id = 1; id <= 4; ++id)
        EXPECT_TRUE(QFileInfo(TNavigateFm::FileOf(id, 0)).isFile()) << id;
    for (int sub = 0; sub < 4; ++sub)
        EXPECT_TRUE(QFileInfo(TNavigateFm::FileOf(0, sub)).isFile()) << sub;

    TNavigateFm page;
    page.resize(700, 500);
    page.show();
    page.RefreshData();
    // Without any choice the knowledge page opens on sub-page 1, not 0.
    EXPECT_EQ(page.GetPage(), 1);
    EXPECT_TRUE(page.WebBrowserEx->LocationURL().endsWith(QStringLiteral("/scdir.htm")));
    EXPECT_EQ(page.lblName->text(), QStringLiteral("理财知识"));
    page.SetPage(0);
    EXPECT_TRUE(page.WebBrowserEx->LocationURL().endsWith(QStringLiteral("/lcrm.htm")));
    // The move from sub-page 1 to 0 left an entry in the history, which is what enables the Back
    // button.
    EXPECT_TRUE(page.tbBack->isEnabled());
}

TEST(NavigatePageTest, TheWeeklyPageIsTheDownloadedOneWhenThereIsOne)
{
    BookFixture books;
    RecordingLinkTarget target;
    // Clears a page left by an earlier run, so that the first check sees the shipped info1.htm.
    // FileOf looks at the disk on each call: the same arguments give the downloaded file once it
    // has been written.
    QFile::remove(DownloadedWeeklyPage());
    EXPECT_TRUE(TNavigateFm::FileOf(0, TNavigateFm::WeeklySubPage).endsWith(QStringLiteral("html/info1.htm")));

    // A downloaded page: shown as the shipped pages are, its commands refused and its pictures
    // from elsewhere never fetched.
    QDir().mkpath(QFileInfo(DownloadedWeeklyPage()).absolutePath());
    QFile file(DownloadedWeeklyPage());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The markup serves the checks below: text that must appear, a script whose source must not
    // show up as text, and a link carrying a command that works when it stands on a shipped page.
    file.write("<html><head><meta charset=\"utf-8\"><script>alert(1)</script></head><body><p>本周理财 money</p>"
               "<img src=\"http://127.0.0.1:1/x.png\"><a href=\"x.htm$_BackupBook\">备份</a></body></html>");
    // Flushes the content to disk before the page loads it.
    file.close();
    EXPECT_EQ(TNavigateFm::FileOf(0, TNavigateFm::WeeklySubPage), DownloadedWeeklyPage());
    EXPECT_FALSE(IsShippedPage(QUrl::fromLocalFile(DownloadedWeeklyPage())));
    TNavigateFm page;
    page.resize(700, 500);
    page.show();
    page.SetPage(TNavigateFm::WeeklySubPage);
    EXPECT_TRUE(page.WebBrowserEx->LocationURL().endsWith(QStringLiteral("/info.htm")));
    EXPECT_TRUE(page.WebBrowserEx->toPlainText().contains(QStringLiteral("本周理财")));
    EXPECT_FALSE(page.WebBrowserEx->toPlainText().contains(QStringLiteral("alert")));
    // True only tells that the link was found and clicked; the refusal shows in the empty call
    // list after it.
    ASSERT_TRUE(ClickAnchor(*page.WebBrowserEx, QStringLiteral("x.htm$_BackupBook")));
    EXPECT_TRUE(target.calls.isEmpty());
    // The file lies outside this test's objects, so it is removed by hand to let later tests find
    // the shipped page again.
    QFile::remove(DownloadedWeeklyPage());
}

TEST(NavigatePageTest, KnowledgeLinksSwitchTheSubPageAndAreRefusedOnAPlanningPage)
{
    BookFixture books;
    RecordingLinkTarget target;
    RecordingOpener opener;
    TNavigateFm page;
    page.resize(700, 500);
    page.show();
    page.RefreshData();
    // A plain file link that matches a knowledge sub-page is turned into a switch of sub-page, so
    // GetPage moves from 1 to 2 along with the address.
    ASSERT_TRUE(ClickAnchor(*page.WebBrowserEx, QStringLiteral("rjjs.htm")));
    EXPECT_EQ(page.GetPage(), 2);
    EXPECT_TRUE(page.WebBrowserEx->LocationURL().endsWith(QStringLiteral("/rjjs.htm")));
    // The book tools the page offers, each clicked as a user clicks it.
    const std::pair<const char *, TLinkCommand> tools[] = {{"rjjs.htm$_BackupBook", TLinkCommand::BackupBook},
                                                           {"rjjs.htm$_CompactBook", TLinkCommand::CompactBook},
                                                           {"rjjs.htm$_CheckBook", TLinkCommand::CheckBook}};
    for (const auto &[anchor, command] : tools) {
        SCOPED_TRACE(anchor);
        // Empties the record so that the comparison covers this click alone. The address check at
        // the end of the loop shows that a command runs without leaving the page.
        target.calls.clear();
        ASSERT_TRUE(ClickAnchor(*page.WebBrowserEx, QLatin1String(anchor)));
        EXPECT_EQ(target.calls, QStringList{QStringLiteral("Run %1").arg(int(command))});
        EXPECT_TRUE(page.WebBrowserEx->LocationURL().endsWith(QStringLiteral("/rjjs.htm")));
    }
    QTest::mouseClick(page.tbHome, Qt::LeftButton);
    EXPECT_EQ(page.GetPage(), 1);
    // The shipped pages open whole at once: nothing is ever loading, so "停止" is never offered.
    EXPECT_FALSE(page.tbStop->isEnabled());
    QTest::mouseClick(page.tbStop, Qt::LeftButton);
    EXPECT_TRUE(page.WebBrowserEx->LocationURL().endsWith(QStringLiteral("/scdir.htm")));

    // A planning page keeps its guide: a link to a knowledge file is cancelled.
    page.PageId = 1;
    // Setting PageId alone loads nothing; this call brings up the guide that belongs to it.
    page.RefreshData();
    const QString guide = page.WebBrowserEx->LocationURL();
    EXPECT_TRUE(guide.endsWith(QStringLiteral("/car.htm")));
    bool cancel = false;
    // The handler is called directly with the file of sub-page 2, the same target that switched
    // the page earlier while PageId was 0. Cancelling is how it tells the browser to stay where it
    // is.
    page.BeforeNavigate(QUrl::fromLocalFile(TNavigateFm::FileOf(0, 2)).toString(), cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(page.WebBrowserEx->LocationURL(), guide);
    EXPECT_EQ(page.GetPage(), 0);
    // A web address goes to the desktop and the page stays.
    page.BeforeNavigate(QStringLiteral("https://example.com/"), cancel);
    EXPECT_TRUE(cancel);
    // Exactly one address is recorded, which also shows that none of the local links clicked
    // before were passed to the desktop.
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/"))});
}

TEST(NavigatePageTest, AMissingGuideShowsTheFallbackPage)
{
    BookFixture books;
    FixtureResources resources; // no html folder at all
    TNavigateFm page;
    // Chosen before the refresh, so the page looks for a planning guide under the fixture's root
    // and finds no file there.
    page.PageId = 2;
    page.RefreshData();
    EXPECT_EQ(page.WebBrowserEx->documentTitle(), QStringLiteral("错误"));
    EXPECT_TRUE(page.WebBrowserEx->toPlainText().contains(QStringLiteral("系统文件丢失，您可能需要重新安装软件。")));
}

// Follows one page object through open, close and open again, using the controller itself instead
// of a recorder.
TEST(NavigatePageTest, ClosingHidesTheSharedPageAndOpeningItAgainKeepsItsHistory)
{
    CtrlFixture f;
    f.ctrl->SetPageFactory(pages::Navigate, [] { return new TNavigateFm; });
    f.books.openNewBook();
    // Opened first so that the controller has another page besides the one about to be closed.
    ASSERT_TRUE(f.ctrl->ShowPage(pages::FinanceCenter, 0, 0));
    ASSERT_TRUE(f.ctrl->ShowPage(pages::Navigate, 0, 1));
    // A QPointer turns null when its object is deleted, which lets the test tell a hidden page
    // from a destroyed one without touching freed memory.
    QPointer<TNavigateFm> page = qobject_cast<TNavigateFm *>(f.ctrl->CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsShared);
    ASSERT_TRUE(ClickAnchor(*page->WebBrowserEx, QStringLiteral("info1.htm")));
    EXPECT_EQ(page->GetPage(), 3);

    QTest::mouseClick(page->sbClose, Qt::LeftButton);
    QApplication::processEvents();
    // Deletion with deleteLater is deferred, so pending events and deletes are run first;
    // otherwise a page already marked for deletion would still look alive below.
    CtrlFixture::FlushDeletes();
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page->isHidden());
    EXPECT_NE(f.ctrl->CurrentPage(), page);

    // Page -1 asks for no particular sub-page: the page comes back on sub-page 3, where the link
    // had left it, with the step from 1 to 3 still in its history.
    ASSERT_TRUE(f.ctrl->ShowPage(pages::Navigate, 0, -1));
    EXPECT_EQ(f.ctrl->CurrentPage(), page);
    EXPECT_EQ(page->GetPage(), 3);
    EXPECT_TRUE(page->WebBrowserEx->isBackwardAvailable());
}
