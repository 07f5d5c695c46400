/*
 * Imports small XML sections (budgets, reminder settings, diary entries, plans) into a newly
 * opened book, then reads the stored rows back with SQL and, for some sections, checks what an
 * export writes. The fixture registers the transaction kinds and model hooks before the book is
 * opened and clears the kinds after it is closed. Queries run through value() must alias their
 * column as V. Amounts are stored multiplied by 10000, so 12.5 in a document is 125000 in a table.
 */
#include <QDate>
#include <gtest/gtest.h>

#include "interchange/Export.h"
#include "interchange/Import.h"
#include "model/AcctKinds.h"
#include "model/Budget.h"
#include "model/DebtAcct.h"
#include "model/Diary.h"
#include "model/ModelHooks.h"
#include "model/Schedule.h"
#include "model/StdTransObject.h"
#include "model/Xfer.h"
#include "support/BookFixture.h"

namespace {

// The body is pasted in unescaped, so a test has to write special characters as XML references
// itself.
QByteArray Doc(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><INOUTDATA>" + body + "</INOUTDATA>";
}

class CalendarSectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterModelTransKinds();
        InstallModelHooks(fixture.book);
        fixture.openNewBook();
    }
    void TearDown() override
    {
        fixture.book.CloseBook();
        // The kind registry outlives the fixture, so each slot from 0 up to and including
        // MaxTransType is reset to null for the next test. The book is closed first, while its
        // kinds are still registered.
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
    }
    int import(const QByteArray &body)
    {
        TImport import;
        import.SelectAll();
        const int result = import.ImportText(Doc(body));
        // ASSERT_EQ cannot be used in a function that returns a value. Callers wrap the result in
        // their own ASSERT_EQ to stop the test.
        EXPECT_EQ(result, 0) << import.LastError.toStdString();
        return result;
    }
    std::string value(const char *sql, const SqlParams &params = {}) { return q.GetSQLValue(QString::fromUtf8(sql), "V", params).toStdString(); }
    // Takes the lowest ID from 100 upwards. std::stoi throws if no category of that kind exists.
    int category(int kind) { return std::stoi(value("select min(ID) as V from TBCategory where CType=? and ID>=100", {kind})); }
    QByteArray categoryName(int id) { return QByteArray::fromStdString(value("select CName as V from TBCategory where ID=?", {id})); }

    BookFixture fixture;
    TLbQuery q;
};

} // namespace

TEST_F(CalendarSectionTest, ABudgetOfTheSameNameIsUpdatedLineByLineWithExpensesSignedBack)
{
    // food is the lowest expense ID from 100 and other the highest, which gives two different
    // categories to budget.
    const int food = category(2), salary = category(1), other = std::stoi(value("select max(ID) as V from TBCategory where CType=2"));
    TBudget budget;
    budget.Name = QString::fromUtf8("年度");
    budget.CurrTypeID = 1;
    ASSERT_TRUE(budget.Save());
    // Expense lines are stored negative. The document below names food, whose -100 must be
    // overwritten, but not other, whose -70 must remain.
    for (auto [cat, sum] : {std::pair{food, -100}, std::pair{other, -70}}) {
        TBudgetItem item;
        item.BudgetID = budget.ID;
        item.CategoryID = cat;
        item.Sum(1) = Currency::fromInt(sum);
        ASSERT_TRUE(item.Save());
    }
    // The amounts are positive for expense and income alike, so the import has to take the sign
    // from the category: 500 for food becomes -5000000, 8000 for salary stays positive. The salary
    // line does not exist yet and must be added.
    const QByteArray body = "<BUDGETS><BUDGET NAME=\"年度\" DESCRIPTION=\"新\" CURRNAME=\"美元\" CURRTYPE=\"0\" BEGINDATE=\"2006-01-01\" "
                            "ENDDATE=\"2006-06-30\" WAY=\"2\"><BUDGETITEM CATEGORYNAME=\"" + categoryName(food) +
                            "\" SUM1=\"500\" SUM3=\"12.5\"/><BUDGETITEM CATEGORYNAME=\"" + categoryName(salary) +
                            "\" SUM1=\"8000\"/></BUDGET></BUDGETS>";
    ASSERT_EQ(import(body), 0);
    EXPECT_EQ(value("select count(*) as V from TBBudget where Name='年度'"), std::string("1"));
    EXPECT_EQ(value("select Description || '/' || CurrTypeID || '/' || BeginDate || '/' || EndDate || '/' || BudgetWay as V "
                    "from TBBudget where Name='年度'"),
              std::string("新/2/2006-01-01/2006-06-30/2"));
    // In SQL, joining text with NULL gives NULL, so an expected "/0" also proves that a sum left
    // out of the document is stored as zero.
    auto line = [&](int cat) {
        return value("select Sum1 || '/' || Sum3 as V from TBBudgetItem i join TBBudget b on b.ID=i.BudgetID where b.Name='年度' and i.CategoryID=?",
                     {cat});
    };
    EXPECT_EQ(line(food), std::string("-5000000/-125000"));
    EXPECT_EQ(line(salary), std::string("80000000/0"));
    EXPECT_EQ(line(other), std::string("-700000/0")) << "a line the document does not name stays";

    // Written back with the expense's sign turned, the income's kept.
    TExport exporter;
    exporter.Options = TInOut::Budget;
    ASSERT_TRUE(exporter.BuildDocument());
    const XmlDoc parsed = XmlDoc::Parse(exporter.DocumentBytes());
    QStringList sums;
    for (const XmlElem &b : parsed.Root().FirstChild("BUDGETS").Children())
        if (b.Attr("NAME") == u"年度")
            for (const XmlElem &item : b.Children())
                sums << item.Attr("SUM1");
    // The list comparison includes order: the two lines saved first, then the imported salary. The
    // stored -700000 comes out as 70.
    EXPECT_EQ(sums, (QStringList{"500", "70", "8000"}));
    EXPECT_TRUE(parsed.Root().FirstChild("CATEGORYLIST")) << "the lines' categories travel on demand";
}

TEST_F(CalendarSectionTest, ReminderSettingsReplaceTheSwitchesAndMatchLimitsByKindAndObject)
{
    TSecuritiesObj security;
    security.SecuCode = QString::fromUtf8("600036");
    security.SecuName = QString::fromUtf8("招商银行");
    ASSERT_TRUE(security.Save());
    // These limits are raw table values, far below the imported ones, so a replaced row is easy to
    // tell from a kept one.
    ASSERT_TRUE(q.ExecSQL("insert into TBRemindSetting (RemindType, ObjectID, MinValue, MaxValue) values (3, ?, 10, 20)", {security.ID}));
    // The account 新卡 is defined in a section after the reminder that names it, so it must be
    // resolved ahead of its turn. The item of type 9 must leave no row and must not fail the
    // import.
    ASSERT_EQ(import("<REMINDSET><REMINDITEM REMINDTYPE=\"1\" ITEMNAME=\"新卡\" MINVALUE=\"100\" MAXVALUE=\"900.5\"/>"
                     "<REMINDITEM REMINDTYPE=\"3\" ITEMNAME=\"600036\" MINVALUE=\"8\" MAXVALUE=\"12\"/>"
                     "<REMINDITEM REMINDTYPE=\"9\" ITEMNAME=\"0\"/></REMINDSET>"
                     "<ACCTLIST><ACCOUNT NAME=\"新卡\" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/></ACCTLIST>"),
              0);
    // REMINDSET carries no switch attributes here, and all five switches end up off instead of
    // keeping their former state.
    EXPECT_EQ(value("select group_concat(IsRemind, '') as V from (select IsRemind from TBRemindTypeSet order by ID)"), std::string("00000"));
    // One row per type shows that the limit for 600036 was replaced, not added to: 8 and 12 become
    // 80000 and 120000.
    EXPECT_EQ(value("select group_concat(RemindType || ':' || MinValue || '-' || MaxValue, ',') as V from "
                    "(select * from TBRemindSetting order by RemindType)"),
              std::string("1:1000000-9005000,3:80000-120000"));
    EXPECT_EQ(value("select a.Name as V from TBRemindSetting r join TBStdAcct a on a.ID=r.ObjectID where r.RemindType=1"), std::string("新卡"));

    // An export of the reminders alone carries the account and security they name.
    TExport exporter;
    exporter.Options = TInOut::RemindSet;
    ASSERT_TRUE(exporter.BuildDocument());
    const XmlDoc parsed = XmlDoc::Parse(exporter.DocumentBytes());
    EXPECT_TRUE(exporter.FindAccountNode(QString::fromUtf8("新卡"), false));
    EXPECT_TRUE(exporter.FindSecurityNode(QString::fromUtf8("600036"), false));
    EXPECT_EQ(parsed.Root().FirstChild("REMINDSET").Attr("ACCTBALA").toStdString(), std::string("False"));
}

TEST_F(CalendarSectionTest, DiaryEntriesMergeByDayOnANewLineAndNeverTwice)
{
    TDiary diary;
    diary.TheDate = QDate(2006, 5, 1);
    diary.Content = QString::fromUtf8("Hello 世界");
    ASSERT_TRUE(diary.Save());
    // The first entry differs from the stored text only in case and counts as already present. The
    // second is appended after a line break, and the empty third creates no row for its day. The
    // line break is written as character references because an XML parser turns literal ones in
    // attributes into spaces.
    const QByteArray body = "<DIARYS><DIARY DATE=\"2006-05-01\" CONTENT=\"hello 世界\"/>"
                            "<DIARY DATE=\"2006-05-01\" CONTENT=\"second&#13;&#10;line\"/>"
                            "<DIARY DATE=\"2006-05-02\" CONTENT=\"\"/></DIARYS>";
    // The second run must recognise both the original text and the appended one inside the merged
    // entry.
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(import(body), 0);
    EXPECT_EQ(value("select group_concat(TheDate || '=' || Content, ';') as V from TBDiary"),
              std::string("2006-05-01=Hello 世界\r\nsecond\r\nline"));
}

TEST_F(CalendarSectionTest, PlansAreMatchedByTitleAndPlannedTransactionsNeedTheirAccountsButNoDebt)
{
    TCurrentAcct card;
    card.Name = QString::fromUtf8("工资卡");
    card.CurrType = 1;
    ASSERT_TRUE(card.Save());
    TDebtAcct debt;
    debt.Name = QString::fromUtf8("欠款");
    debt.CurrType = 1;
    debt.PayMode = TDebtAcct::NoPlan;
    ASSERT_TRUE(debt.Save());
    TSchedule existing;
    existing.Describe = QString::fromUtf8("已有");
    existing.RepeatTimes = 1;
    ASSERT_TRUE(existing.Save());
    const QByteArray food = categoryName(category(2));
    // 已有 matches the saved plan, which keeps its count of 1 despite the 7 given here. 还债 pays into
    // a debt account and 到期 has transaction type 10; neither is stored, yet the import succeeds.
    // 存入 needs 零钱, which is defined only in the later account list.
    const QByteArray body =
        "<PLANS><PLAN NAME=\"已有\" PlanType=\"2\" REPEATTIMES=\"7\"/>"
        "<PLAN NAME=\"提醒\" PlanType=\"2\" REPEATTIMES=\"0\" Cyc=\"1\" BEGINDATE=\"2006-01-01\"/>"
        "<PLAN NAME=\"买菜\" PlanType=\"3\" REPEATTIMES=\"0\" Cyc=\"2\" FREQNUMBER=\"7\" BEGINDATE=\"2006-01-02\" TransType=\"2\" "
        "ACCTNAME=\"工资卡\" CategoryName=\"" + food + "\" Amount=\"88\" AutoExecute=\"True\" Person=\"\"/>"
        "<PLAN NAME=\"还债\" PlanType=\"3\" TransType=\"4\" ACCTNAME=\"工资卡\" InAcctName=\"欠款\" Amount=\"10\"/>"
        "<PLAN NAME=\"存入\" PlanType=\"3\" TransType=\"4\" ACCTNAME=\"工资卡\" InAcctName=\"零钱\" Amount=\"10\"/>"
        "<PLAN NAME=\"到期\" PlanType=\"3\" TransType=\"10\" ACCTNAME=\"工资卡\"/></PLANS>"
        "<ACCTLIST><ACCOUNT NAME=\"零钱\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/></ACCTLIST>";
    ASSERT_EQ(import(body), 0);
    EXPECT_EQ(value("select group_concat(Describe || ':' || Type || '/' || RepeatTimes || '/' || AutoExecute, ',') as V from "
                    "(select * from TBSchedule where AcctID<=0 order by ID)"),
              std::string("已有:2/1/0,提醒:2/9999999/0,买菜:3/1/1,存入:3/1/0"))
        << "a repeating reminder without a count repeats without end; a planned transaction occurs once";
    // A planned transfer is stored as two statement rows in ID order: -100000 for the paying
    // account and 100000 for the receiving one, from an amount of 10.
    EXPECT_EQ(value("select group_concat(a.Name || p.Amount, ',') as V from (select * from TBPlanStatement order by ID) p "
                    "join TBSchedule s on s.PlanTransId=p.TransID join TBStdAcct a on a.ID=p.AcctID where s.Describe='存入'"),
              std::string("工资卡-100000,零钱100000"));

    // Exported without the accounts, a planned transfer still carries both of its accounts.
    TExport exporter;
    exporter.Options = TInOut::PlanDiary;
    ASSERT_TRUE(exporter.BuildDocument());
    EXPECT_TRUE(exporter.FindAccountNode(QString::fromUtf8("零钱"), false));
    EXPECT_TRUE(exporter.FindAccountNode(QString::fromUtf8("工资卡"), false));
}
