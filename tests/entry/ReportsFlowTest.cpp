// The report pages on the real main window: the report menu opens the daily report and the report
// centre's link the cash-flow report, each showing the numbers of the report book.
#include "MainWindowTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QtCharts/QPieSeries>
#include <QMenuBar>
#include <QToolButton>

#include "reports/ReportDateBar.h"
#include "reports/ReportFixtureBook.h"
#include "reports/ReportPreview.h"
#include "reports/RptAcctCapitalDetail.h"
#include "reports/RptIncExp.h"
#include "shell/centre/ReportsCenter.h"
#include "support/AnchorClick.h"
#include "controls/fqHTMLViewer.h"

namespace {

// The main window on a new book, and the report menu picked as the user does.
class EmptyBookReports : public MainWindowBook
{
protected:
    bool pickMenuItem(const QString &menuCaption, const QString &caption)
    {
        return PickMenuItem(*form, MenuOfCaption(form->menuBar()->actions(), menuCaption), caption);
    }
    // The report's body rows, texts joined by "|".
    static QStringList rows(TReportFormFm &page)
    {
        QStringList lines;
        for (const auto &items : rpt::DocumentRows(page.ReportView->Document())) {
            QStringList texts;
            for (const rpt::PageItem *item : items)
                if (!item->Text.isEmpty() && item->Tag.toInt() >= 4)
                    texts << item->Text;
            if (!texts.isEmpty())
                lines << texts.join(QLatin1Char('|'));
        }
        return lines;
    }
};

class ReportsFlow : public EmptyBookReports
{
protected:
    void SetUp() override
    {
        EmptyBookReports::SetUp();
        data.Fill();
    }

    ReportFixtureBook data;
};

} // namespace

TEST_F(ReportsFlow, TheReportMenuAndTheReportCentreOpenTheReportsOnTheBooksNumbers)
{
    ASSERT_TRUE(pickMenuItem(QStringLiteral("报表"), QStringLiteral("日常收支表")));
    auto *daily = qobject_cast<TRptIncExpFm *>(form->Ctrl().CurrentPage());
    ASSERT_TRUE(daily);
    // Every date of the book, picked in the date box.
    QComboBox *sections = daily->DateBar->CbDateSect;
    sections->setFocus();
    QTest::keyClick(sections, Qt::Key_Home);
    QTest::keyClick(daily, Qt::Key_F5);
    // December 2023's breakfast joins 食品酒水.
    EXPECT_EQ(rows(*daily), (QStringList{"收入", "工资收入|17,000.00|人民币", "其他收入|1,688.00|人民币", "收入小计：|18,688.00|人民币",
                                         "支出", "食品酒水|470.00|人民币", "衣服饰品|450.00|人民币", "支出小计：|920.00|人民币",
                                         "合计：|17,768.00|人民币"}));

    ASSERT_TRUE(pickMenuItem(QStringLiteral("报表"), QStringLiteral("报表中心")));
    auto *centre = qobject_cast<TReportsCenterFm *>(form->Ctrl().CurrentPage());
    ASSERT_TRUE(centre);
    ASSERT_TRUE(ClickAnchor(*centre->fqHTMLViewer2, QStringLiteral("Rpt_AcctCapitalDetail.htm$TRptAcctCapitalDetailFm")));
    QApplication::processEvents();
    auto *cashFlow = qobject_cast<TRptAcctCapitalDetailFm *>(form->Ctrl().CurrentPage());
    ASSERT_TRUE(cashFlow);
    const QStringList flows = rows(*cashFlow);
    ASSERT_FALSE(flows.isEmpty());
    EXPECT_EQ(flows.front(), QStringLiteral("现金"));
    EXPECT_EQ(flows.back(), QStringLiteral("合计（按人民币）|20,188.00|2,420.00"));
}

TEST_F(EmptyBookReports, OnABookWithoutLinesTheReportsSayThereIsNothingToShow)
{
    for (const QString &item : {QStringLiteral("日常收支表"), QStringLiteral("资金流量表")}) {
        books.ui.boxes.clear();
        ASSERT_TRUE(pickMenuItem(QStringLiteral("报表"), item));
        auto *page = qobject_cast<TReportFormFm *>(form->Ctrl().CurrentPage());
        ASSERT_TRUE(page) << item.toStdString();
        EXPECT_FALSE(page->HasData());
        QTest::keyClick(page, Qt::Key_F5);
        ASSERT_FALSE(books.ui.boxes.empty()) << item.toStdString();
        EXPECT_EQ(books.ui.boxes.back().text, QStringLiteral("本次查询没有记录！"));
        // The daily report's charts stay empty.
        if (auto *daily = qobject_cast<TRptIncExpFm *>(page)) {
            QTest::mouseClick(daily->RzTabControl, Qt::LeftButton, {}, daily->RzTabControl->tabRect(1).center());
            EXPECT_EQ(daily->LBtolin->text(), QStringLiteral("0"));
            EXPECT_EQ(daily->Series2->count(), 0);
            EXPECT_TRUE(daily->BarPages().Shown().isEmpty());
        }
    }
}
