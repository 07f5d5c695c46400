// Every date field of the report pages' quick options and of the options dialog, typed as a user
// types: a day its month lacks, a month the year lacks and an erased text. "刷新" (or "确定") refuses
// it with the date's message: the report is not built again, the options keep their range, and the
// book's file is byte for byte as it was.
#include <QCryptographicHash>
#include <QPushButton>
#include <QTabWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include "controls/fqDatetimePicker.h"
#include "reports/ReportDateBar.h"
#include "reports/ReportFixtureBook.h"
#include "reports/ReportOptionDlg.h"
#include "reports/ReportPreview.h"
#include "reports/ReportReading.h"
#include "reports/RptAcctCapitalDetail.h"
#include "reports/RptCompareIncExp.h"
#include "reports/RptIncExp.h"
#include "reports/RptMonthIncExp.h"
#include "reports/TypeKeys.h"
#include "support/TempRoot.h"

namespace {

// A page built on the fixture's four months, and the date field of its quick options.
struct TReportDate {
    // Names the case in a failure's trace; no check depends on it.
    const char *Field;
    // A function and not a page, so that every text is typed into a newly opened page and no case
    // inherits the state of the one before.
    std::function<std::unique_ptr<TReportFormFm>()> Open;
    // Casts the page to its own class to reach the field, so Open and Date of one row must name
    // the same page class.
    std::function<TLBDatetimePicker *(TReportFormFm &)> Date;
};

template <typename Page>
std::unique_ptr<TReportFormFm> builtPage()
{
    return OpenReportPage<Page>();
}

template <typename Page>
Page &as(TReportFormFm &page)
{
    // Unchecked: a page of another class would be undefined behaviour, not a failed test.
    return static_cast<Page &>(page);
}

// February 2026 ends on the 28th, and there is no month 13; the last entry stands for the erased
// field.
const QString BadTexts[] = {QStringLiteral("2026-02-30"), QStringLiteral("2026-13-01"), QString()};

} // namespace

class ReportDateFieldsTest : public ReportBookTest
{
protected:
    QByteArray bookBytes() const
    {
        // Comparing digests covers the whole file, yet a mismatch prints 32 bytes instead of the
        // book.
        return QCryptographicHash::hash(TempRoot::readBytes(fixture.book.BookFile), QCryptographicHash::Sha256);
    }
    QStringList takeBoxes() { return fixture.ui.takeBoxTexts(); }
};

TEST_F(ReportDateFieldsTest, AQuickOptionDateThatIsNoDateIsRefusedAndNothingIsBuilt)
{
    // Ten fields with three texts each give 30 runs. The comparison page has four rows because it
    // has two ranges, each with a begin and an end.
    const TReportDate fields[] = {
        {"日常收支 开始", builtPage<TRptIncExpFm>, [](TReportFormFm &p) { return as<TRptIncExpFm>(p).DateBar->edBeginDate; }},
        {"日常收支 结束", builtPage<TRptIncExpFm>, [](TReportFormFm &p) { return as<TRptIncExpFm>(p).DateBar->edEndDate; }},
        {"资金流量 开始", builtPage<TRptAcctCapitalDetailFm>,
         [](TReportFormFm &p) { return as<TRptAcctCapitalDetailFm>(p).DateBar->edBeginDate; }},
        {"资金流量 结束", builtPage<TRptAcctCapitalDetailFm>,
         [](TReportFormFm &p) { return as<TRptAcctCapitalDetailFm>(p).DateBar->edEndDate; }},
        {"两段时间收支对比 第一段开始", builtPage<TRptCompareIncExpFm>,
         [](TReportFormFm &p) { return as<TRptCompareIncExpFm>(p).First.Begin; }},
        {"两段时间收支对比 第一段结束", builtPage<TRptCompareIncExpFm>,
         [](TReportFormFm &p) { return as<TRptCompareIncExpFm>(p).First.End; }},
        {"两段时间收支对比 第二段开始", builtPage<TRptCompareIncExpFm>,
         [](TReportFormFm &p) { return as<TRptCompareIncExpFm>(p).Second.Begin; }},
        {"两段时间收支对比 第二段结束", builtPage<TRptCompareIncExpFm>,
         [](TReportFormFm &p) { return as<TRptCompareIncExpFm>(p).Second.End; }},
        {"月平均收支 开始", builtPage<TRptMonthIncExpfm>, [](TReportFormFm &p) { return as<TRptMonthIncExpfm>(p).Range.Begin; }},
        {"月平均收支 结束", builtPage<TRptMonthIncExpfm>, [](TReportFormFm &p) { return as<TRptMonthIncExpfm>(p).Range.End; }},
    };
    for (const TReportDate &f : fields) {
        for (const QString &typed : BadTexts) {
            SCOPED_TRACE(std::string(f.Field) + " \"" + typed.toStdString() + "\"");
            std::unique_ptr<TReportFormFm> page = f.Open();
            TLBDatetimePicker *date = f.Date(*page);
            // The result is dropped on purpose: boxes from opening the page must not count towards
            // the single one expected after the click.
            takeBoxes();
            const QDate begin = page->Options.BeginDate, end = page->Options.EndDate;
            // The second range is held for every page, so a date that lands in the wrong range is
            // noticed too.
            const QDate begin2 = page->Options.BeginDate2, end2 = page->Options.EndDate2;
            const size_t pages = page->ReportView->Document().Pages.size();
            // Read after the page is open, so that only what the typing and the click do to the
            // file can make a difference.
            const QByteArray before = bookBytes();

            typeDate(date, typed);
            QTest::mouseClick(page->Sprefurbish, Qt::LeftButton);

            // Exactly one box: a second message, or none, fails as well.
            EXPECT_EQ(takeBoxes(), QStringList{TLBDatetimePicker::NoDateMessage()});
            EXPECT_EQ(date->text().trimmed(), typed) << "the text stays as typed";
            EXPECT_EQ(page->Options.BeginDate, begin);
            EXPECT_EQ(page->Options.EndDate, end);
            EXPECT_EQ(page->Options.BeginDate2, begin2);
            EXPECT_EQ(page->Options.EndDate2, end2);
            // The page count stands in for the built report: a rebuild that emptied or lengthened
            // it would show here.
            EXPECT_EQ(page->ReportView->Document().Pages.size(), pages);
            EXPECT_EQ(bookBytes(), before);
        }
    }
}

TEST_F(ReportDateFieldsTest, AnOptionsDialogDateThatIsNoDateIsRefusedOnItsPage)
{
    // One set of options serves all six dialogs, so a refused date that got into it would also
    // spoil the runs that follow.
    TReportSet options;
    ReportFixtureBook::SetRange(options);
    for (const bool endDate : {false, true}) {
        for (const QString &typed : BadTexts) {
            SCOPED_TRACE(std::string(endDate ? "结束日期" : "开始日期") + " \"" + typed.toStdString() + "\"");
            TReportOptionDlgFm dialog(options);
            dialog.show();
            TLBDatetimePicker *date = endDate ? dialog.edEndDate : dialog.edBeginDate;
            // A widget on a tab page that is not current is not visible, so this proves that the
            // date's page is in front at the start; the same check after the click then has a
            // meaning.
            ASSERT_TRUE(date->isVisible());
            takeBoxes();
            const QByteArray before = bookBytes();
            typeDate(date, typed);
            // The dialog's other pages are no way round the refusal.
            QTabBar *bar = dialog.PageControl1->tabBar();
            // Leaves the date's page before OK is pressed, so the dialog itself has to find the
            // bad date and bring its page back. The tab's centre is in the bar's own coordinates,
            // as mouseClick expects.
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
            QTest::mouseClick(dialog.btnOk, Qt::LeftButton);

            EXPECT_EQ(takeBoxes(), QStringList{TLBDatetimePicker::NoDateMessage()});
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(date->isVisible()) << "its page is shown again";
            EXPECT_EQ(date->text().trimmed(), typed);
            // Both ends are checked although only one was typed: the good date must not be taken
            // over while the other is refused.
            EXPECT_EQ(options.BeginDate, ReportFixtureBook::First);
            EXPECT_EQ(options.EndDate, ReportFixtureBook::Last);
            EXPECT_EQ(bookBytes(), before);
        }
    }
}
