// The reports that read their lines off the window's thread, each on its default range of the
// report book (today 2024-04-20): while another program holds the book the window keeps
// turning its event loop under the progress pop-up, Esc on it stops the build with nothing shown and
// nothing said, and once the book is let go the same build shows every row as before.
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "controls/ProgressUnit.h"
#include "reports/HeldBook.h"
#include "reports/ReportFixtureBook.h"
#include "reports/ReportReading.h"
#include "reports/RptAcctCapitalDetail.h"
#include "reports/RptCompareIncExp.h"
#include "reports/RptIncExp.h"
#include "reports/RptMonthIncExp.h"
#include "reports/RptYearIncExp.h"
#include "store/Book.h"
#include "support/RecordingUserInterface.h"
#include "support/WhenTrue.h"

namespace {

using Rows = std::vector<QStringList>;

template <typename Page>
class ReportReadTest : public ReportBookTest
{
};

using ReportsReadApart =
    ::testing::Types<TRptIncExpFm, TRptYearIncExpFm, TRptCompareIncExpFm, TRptMonthIncExpfm, TRptAcctCapitalDetailFm>;
TYPED_TEST_SUITE(ReportReadTest, ReportsReadApart);

} // namespace

TYPED_TEST(ReportReadTest, WhileTheBookIsHeldTheWindowAnswersAndEscStopsTheBuild)
{
    RecordingUserInterface ui;
    auto page = OpenReportPage<TypeParam>();
    const Rows whole = ReportRows(page->ReportView->Document());
    ASSERT_FALSE(whole.empty());
    ASSERT_TRUE(ui.takeBoxTexts().isEmpty());

    OtherWriter other;
    ASSERT_TRUE(other.Holds());
    ExpectStoppedWithoutAWord(RefreshStoppedByEsc(*page), *page);
    EXPECT_TRUE(ui.takeBoxTexts().isEmpty());

    // The same build, the book let go while it waits: every row as before.
    const Rows again = RefreshLettingGo(*page, other);
    EXPECT_EQ(again, whole) << RowsText(again);
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_TRUE(page->HasData());
    EXPECT_TRUE(ui.takeBoxTexts().isEmpty());
}

// A close that comes while the page reads (a click on its close button before the pop-up takes the
// input) waits for the build: the page stays until the build has ended, then closes and is freed.
TYPED_TEST(ReportReadTest, APageClosedWhileItReadsClosesOnceItsBuildHasEnded)
{
    RecordingUserInterface ui;
    QPointer<TypeParam> page(OpenReportPage<TypeParam>().release());
    OtherWriter other;
    ASSERT_TRUE(other.Holds());
    bool stayed = false;
    WhenTrue(page.data(), [] { return ProgressForm() && ProgressForm()->isVisible(); }, [&] {
        stayed = !page->close() && page->isVisible();
        other.LetGo();
    });
    QTest::mouseClick(page->Sprefurbish, Qt::LeftButton);
    EXPECT_TRUE(stayed) << "the page stays while its build reads";
    EXPECT_TRUE(QTest::qWaitFor([&page] { return page.isNull(); })) << "closed and freed once its build has ended";
    EXPECT_TRUE(ui.takeBoxTexts().isEmpty());
}
