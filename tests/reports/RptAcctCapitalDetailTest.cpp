// The cash-flow report on the report book over all dates: the flows per account in the account's
// currency and the totals in RMB, as worked out by hand in ReportFixtureBook.h.
#include <QCheckBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "reports/ReportFixtureBook.h"
#include "reports/ReportPreview.h"
#include "reports/ReportReading.h"
#include "reports/RptAcctCapitalDetail.h"
#include "store/BaseObject.h"

namespace {

using Rows = std::vector<QStringList>;

class RptAcctCapitalDetailTest : public ReportBookTest
{
protected:
    static std::unique_ptr<TRptAcctCapitalDetailFm> open() { return OpenReportPage<TRptAcctCapitalDetailFm>(); }
};

} // namespace

TEST_F(RptAcctCapitalDetailTest, EachAccountsLinesWithSubtotalsInItsCurrencyAndTotalsInTheBase)
{
    auto page = open();
    QString title;
    page->GetPageTitle(title);
    EXPECT_EQ(title, QStringLiteral("资金流量表"));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("资金流量"));
    EXPECT_EQ(page->Options.BeginDate, QDate(2023, 12, 28)); // all dates
    const Rows rows = ReportRows(page->ReportView->Document());
    const Rows expected = {
        {"现金"},
        {"支出", "早午晚餐", "2023-12-28", "50.00", "人民币"},
        {"支出", "早午晚餐", "2024-01-12", "35.50", "人民币"},
        {"支出", "食品酒水", "2024-01-20", "120.00", "人民币"},
        {"转账", "2024-01-25", "1,000.00", "人民币"},
        {"支出", "衣服裤子", "2024-02-14", "300.00", "人民币"},
        {"收入", "礼金收入", "2024-03-08", "888.00", "人民币"},
        {"支出", "买菜做饭", "2024-03-15", "64.50", "人民币"},
        {"转账", "2024-04-02", "500.00", "人民币"},
        {"小计（按人民币）", "1,888.00", "1,070.00"},
        {"美元现金"},
        {"支出", "早午晚餐", "2024-02-20", "25.00", "美元"},
        {"收入", "其他收入", "2024-03-18", "100.00", "美元"},
        {"小计（按美元）", "100.00", "25.00"},
        {"活期"},
        {"收入", "基本工资", "2024-01-05", "5,000.00", "人民币"},
        {"转账", "2024-01-25", "1,000.00", "人民币"},
        {"收入", "基本工资", "2024-02-05", "5,000.00", "人民币"},
        {"收入", "奖金", "2024-02-10", "2,000.00", "人民币"},
        {"收入", "基本工资", "2024-03-05", "5,000.00", "人民币"},
        {"转账", "2024-04-02", "500.00", "人民币"},
        {"支出", "衣服饰品", "2024-04-10", "150.00", "人民币"},
        {"小计（按人民币）", "17,500.00", "1,150.00"},
        {"合计（按人民币）", "20,188.00", "2,420.00"},
    };
    EXPECT_EQ(rows, expected) << RowsText(rows);
    // The transfer of 2024-01-25 flows out of 活期 and into 现金.
    const rpt::Document &doc = page->ReportView->Document();
    const auto column = [&doc](const char *memo) {
        QStringList texts;
        for (const rpt::PageItem *item : MemoItems(doc, QLatin1String(memo)))
            texts << item->Text;
        return texts;
    };
    EXPECT_EQ(column("mInAmount").value(3), QStringLiteral("1,000.00"));
    EXPECT_EQ(column("mOutAmount").value(11), QStringLiteral("1,000.00"));
    EXPECT_EQ(column("mInAmount").value(11), QString());
    // A second build gives the same totals.
    EXPECT_EQ(RefreshedRows(*page).back(), expected.back());
}

TEST_F(RptAcctCapitalDetailTest, WithoutSingleLinesEachKindCurrencyAndDirectionIsOneRow)
{
    auto page = open();
    ClickBox(page->RzCBListChild);
    EXPECT_FALSE(page->Options.ListDetail);
    // Per account: the three salaries and the bonus of 活期 are one inflow row.
    Rows rows = RefreshedRows(*page);
    const Rows bank = {{"活期"},
                       {"支出", "150.00", "人民币"},
                       {"收入", "17,000.00", "人民币"},
                       {"转账", "500.00", "人民币"},
                       {"转账", "1,000.00", "人民币"},
                       {"小计（按人民币）", "17,500.00", "1,150.00"}};
    EXPECT_NE(std::search(rows.begin(), rows.end(), bank.begin(), bank.end()), rows.end()) << RowsText(rows);
    EXPECT_EQ(rows.back(), (QStringList{"合计（按人民币）", "20,188.00", "2,420.00"}));
    EXPECT_TRUE(MemoItems(page->ReportView->Document(), QStringLiteral("mhCategory")).empty());

    // Over all accounts: by direction (流出 before 流入 in the code page's order), then kind.
    ClickBox(page->AcctGroupCk);
    rows = RefreshedRows(*page);
    const Rows expected = {
        {"支出", "720.00", "人民币"}, {"支出", "25.00", "美元"},  {"转账", "1,500.00", "人民币"},
        {"收入", "17,888.00", "人民币"}, {"收入", "100.00", "美元"}, {"转账", "1,500.00", "人民币"},
        {"合计（按人民币）", "20,188.00", "2,420.00"},
    };
    EXPECT_EQ(rows, expected) << RowsText(rows);
    EXPECT_TRUE(MemoItems(page->ReportView->Document(), QStringLiteral("mhAcct")).empty());
}

TEST_F(RptAcctCapitalDetailTest, ALineOfNoAmountCountsAsAnInflow)
{
    TLbQuery q;
    qint64 trans = 0;
    ASSERT_TRUE(q.InsertRow(QStringLiteral("TBTransaction"), {{QStringLiteral("TransType"), 1},
                                                              {QStringLiteral("TDate"), QDate(2024, 4, 15)},
                                                              {QStringLiteral("CategoryID"), ReportFixtureBook::Gifts},
                                                              {QStringLiteral("AcctNo1"), data.dollars}},
                            &trans));
    ASSERT_TRUE(q.InsertRow(QStringLiteral("TBStatement"), {{QStringLiteral("TransID"), trans},
                                                            {QStringLiteral("AcctID"), data.dollars},
                                                            {QStringLiteral("CategoryID"), ReportFixtureBook::Gifts},
                                                            {QStringLiteral("TransObjectID"), ReportFixtureBook::Usd},
                                                            {QStringLiteral("Amount"), Currency()},
                                                            {QStringLiteral("TransDate"), QDate(2024, 4, 15)}}));
    auto page = open();
    const Rows rows = ReportRows(page->ReportView->Document());
    const Rows dollars = {{"收入", "其他收入", "2024-03-18", "100.00", "美元"},
                          {"收入", "礼金收入", "2024-04-15", "0", "美元"},
                          {"小计（按美元）", "100.00", "25.00"}};
    EXPECT_NE(std::search(rows.begin(), rows.end(), dollars.begin(), dollars.end()), rows.end()) << RowsText(rows);
    EXPECT_EQ(MemoItems(page->ReportView->Document(), QStringLiteral("mInAmount"))[10]->Text, QStringLiteral("0"));
}
