// Every report page on a book without transactions: it opens, says that nothing was found, shows
// its empty report from the first page, and offers neither another page nor a print or export.
#include <QCoreApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "model/ModelHooks.h"
#include "reports/ReportPreview.h"
#include "reports/ReportReading.h"
#include "reports/RptAcctCapitalDetail.h"
#include "reports/RptCompareIncExp.h"
#include "reports/RptIncExp.h"
#include "reports/RptMonthIncExp.h"
#include "reports/RptYearIncExp.h"
#include "shell/FileChooser.h"
#include "store/Clock.h"
#include "support/BookFixture.h"

namespace {

class ReportPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2024, 4, 20), QTime(10, 30)));
        InstallModelHooks(fixture.book);
        fixture.openNewBook();
    }
    void TearDown() override
    {
        SetFileChooser({});
        fixture.book.CloseBook();
        Clock::reset();
    }

    template <typename Page>
    void opensEmpty(const char *name)
    {
        SCOPED_TRACE(name);
        const size_t before = fixture.ui.boxes.size();
        auto page = OpenReportPage<Page>();
        QCoreApplication::processEvents();
        ASSERT_EQ(fixture.ui.boxes.size(), before + 1);
        EXPECT_EQ(fixture.ui.boxes.back().text, QStringLiteral("本次查询没有记录！"));
        EXPECT_FALSE(page->HasData());
        EXPECT_FALSE(page->GetCanPrint());
        // The empty report is one page (every page found, not only those laid out so far), shown
        // from its start; "下一页" finds no other.
        EXPECT_EQ(page->ReportView->PageCount(), 1);
        EXPECT_EQ(page->ReportView->CurrentPage(), 1);
        QTest::mouseClick(page->Spnext, Qt::LeftButton);
        EXPECT_EQ(page->ReportView->CurrentPage(), 1);
        EXPECT_TRUE(ReportRows(page->ReportView->Document()).size() <= 1) << RowsText(ReportRows(page->ReportView->Document()));
        // Neither export nor PDF asks for a file.
        bool asked = false;
        SetFileChooser([&](QWidget *, const TFileChoice &) {
            asked = true;
            return QString();
        });
        QTest::mouseClick(page->exportToExcel, Qt::LeftButton);
        page->PrintToPdf();
        EXPECT_FALSE(asked);
    }

    BookFixture fixture;
};

} // namespace

TEST_F(ReportPagesTest, EveryReportPageOpensOnAnEmptyBook)
{
    opensEmpty<TRptAcctCapitalDetailFm>("资金流量");
    opensEmpty<TRptIncExpFm>("日常收支");
    opensEmpty<TRptYearIncExpFm>("年度收支统计");
    opensEmpty<TRptCompareIncExpFm>("两段时间收支对比");
    opensEmpty<TRptMonthIncExpfm>("月平均收支");
}
