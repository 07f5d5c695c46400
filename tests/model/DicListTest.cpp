// The list queries: which rows each one returns, and in what order.

#include <algorithm>

#include "CashBook.h"
#include "model/DicList.h"
#include "model/Schedule.h"

namespace {

// Account a is plain; the others differ from it in what the list queries look at, so a wrong row
// in a result points to the condition that failed. The second argument of addAccount is the
// account type, the third the currency. b is hidden, c finished, d written off, e in the group, f
// linked to capital account a, g in currency 2, and h has a transaction line.
class DicListTest : public CashBook
{
protected:
    void SetUp() override
    {
        CashBook::SetUp();
        a = addAccount(QStringLiteral("a"), 1);
        b = addAccount(QStringLiteral("b"), 2);
        c = addAccount(QStringLiteral("c"), 2);
        d = addAccount(QStringLiteral("d"), 1);
        e = addAccount(QStringLiteral("e"), 3);
        f = addAccount(QStringLiteral("f"), 8);
        g = addAccount(QStringLiteral("g"), 1, 2);
        h = addAccount(QStringLiteral("h"), 2);
        ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set HideFlag=1 where ID=?"), {b}));
        ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set Finished=1 where ID=?"), {c}));
        ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set WriteOff=1 where ID=?"), {d}));
        ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set CAcct=? where ID=?"), {a, f}));
        group = newId(QStringLiteral("TBAcctGroup"), {{QStringLiteral("Name"), QStringLiteral("银行")}});
        ASSERT_TRUE(exec(QStringLiteral("insert into TBAcctRelation (AcctID, GroupID) values (?, ?)"), {e, group}));
        // The two lines balance, +10 against -10. Only h counts as an account with lines, because
        // -1 is no account's ID.
        saved(TestToday, {line(h, 1, 10, 6), line(-1, 1, -10, 6)});
    }

    // A column of every row as integers, in row order.
    static std::vector<int> ids(TDicList &list, const char *column = "ID")
    {
        std::vector<int> result;
        // Starts at the row the query stands on and leaves it past the last one, so a test that
        // then wants the first row's fields calls First(). An inactive query gives an empty
        // vector, the same as a query without rows.
        for (TBaseQuery &q = list.Query(); q.Active() && !q.Eof(); q.Next())
            result.push_back(q.FieldByName(QLatin1String(column))->AsInteger());
        return result;
    }

    TDicList list;
    int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, group = 0;
};

TEST_F(DicListTest, AccountsByFlags)
{
    // An empty idList, a currType or types of 0 and empty groups set no condition. types is a bit
    // set, 1u << 2 for type 2, and groups may be "-" for accounts in no group. finished and hidden
    // let more rows in, while used keeps only accounts with lines.
    struct Case {
        const char *name;
        QString idList;
        int currType;
        unsigned types;
        QString groups;
        bool finished, used, hidden;
        std::vector<int> expected;
    };
    // Rows come by ascending type, not in the order of idList: asking for g,a gives a,g, and the
    // first case runs through types 1, 1, 2, 2, 3, 8. d, being written off, is in none of the
    // results, even with finished and hidden both let in. The last two cases let both in, so text
    // taken up as a condition would return rows.
    const std::vector<Case> cases = {
        {"no condition", {}, 0, 0, {}, true, false, false, {a, g, c, h, e, f}},
        {"hidden too", {}, 0, 0, {}, true, false, true, {a, g, b, c, h, e, f}},
        {"no finished", {}, 0, 0, {}, false, false, false, {a, g, h, e, f}},
        {"current accounts", {}, 0, 1u << 2, {}, true, false, false, {c, h}},
        {"in the group", {}, 0, 0, QString::number(group), true, false, false, {e}},
        {"in no group", {}, 0, 0, QStringLiteral("-"), true, false, false, {a, g, c, h, f}},
        {"base currency without capital account", {}, 1, 0, {}, true, false, false, {a, c, h, e}},
        {"with lines", {}, 0, 0, {}, true, true, false, {h}},
        {"chosen", QStringLiteral("%1,%2").arg(g).arg(a), 0, 0, {}, true, false, false, {a, g}},
        {"a list that is no list", QStringLiteral("1) or (1=1"), 0, 0, {}, true, false, true, {}},
        {"groups that are no list", {}, 0, 0, QStringLiteral("0 or 1=1"), true, false, true, {}},
    };
    for (const Case &k : cases) {
        list.QueryAccounts(k.idList, k.currType, k.types, k.groups, k.finished, k.used, k.hidden);
        EXPECT_EQ(ids(list), k.expected) << k.name;
    }
    // The last case left no rows, so the list is queried again; the fields are then read from the
    // first row, a, of type 1 and currency 1.
    ASSERT_TRUE(list.QueryAccounts({}, 0, 0, {}, true, false, false));
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("TypeName"))->AsString(), QStringLiteral("现金账户"));
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("ChineseName"))->AsString(), QStringLiteral("人民币"));
}

TEST_F(DicListTest, CategoryLists)
{
    // Kind 1: by the top category's frequency, each top category before its subcategories, then
    // frequency, then name; worked out here from the rows themselves.
    struct Row {
        int id, parent, freq, parentFreq;
        QString name;
    };
    std::vector<Row> rows;
    TLbQuery q;
    // The left join keeps top categories, which have no parent row; coalesce then gives them their
    // own frequency as parentFreq, so a top category and its subcategories share the first sort
    // key.
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select a.ID, a.ID1, a.Freq, coalesce(p.Freq, a.Freq), a.CName from TBCategory a "
                                         "left join TBCategory p on p.ID=a.ID1 where a.CName<>'' and a.CType in (1,2)")));
    for (; !q.Eof(); q.Next())
        rows.push_back({q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger(), q.Fields(2)->AsInteger(),
                        q.Fields(3)->AsInteger(), q.Fields(4)->AsString()});
    std::stable_sort(rows.begin(), rows.end(), [](const Row &x, const Row &y) {
        // Keeps families together where the frequencies tie: with parent 12, the top category has
        // 12, its subcategories 12.1 and the next family 13, so the parent comes first in its
        // group.
        const double gx = x.parent > 0 ? x.parent + 0.1 : x.id, gy = y.parent > 0 ? y.parent + 0.1 : y.id;
        if (x.parentFreq != y.parentFreq)
            return x.parentFreq > y.parentFreq;
        if (gx != gy)
            return gx < gy;
        if (x.freq != y.freq)
            return x.freq > y.freq;
        return gbk::compare(x.name, y.name) < 0;
    });
    std::vector<int> expected;
    for (const Row &r : rows)
        expected.push_back(r.id);
    ASSERT_TRUE(list.QueryCategoryList(0, 1));
    EXPECT_EQ(ids(list), expected);
    list.Query().First();
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("TypeName"))->AsString(),
              expected.empty() ? QString() : QStringLiteral("支出"));

    ASSERT_TRUE(list.QueryCategoryList(0, 0));
    EXPECT_EQ(qint64(ids(list).size()),
              value(QStringLiteral("select count(*) as v from TBCategory where CName<>'' and CType in (1,2,3,4)")));
    ASSERT_TRUE(list.QueryCategoryList(1u << 5, 0));
    EXPECT_TRUE(ids(list).empty());

    // The transfer items: accounts of the cash-like kinds without a capital account.
    ASSERT_TRUE(list.QueryCategoryList(0, 2));
    // Hidden, finished and written-off accounts (b, c, d) are kept here, unlike in QueryAccounts.
    // f, of type 8 and linked to a, is the one left out.
    EXPECT_EQ(ids(list), (std::vector<int>{a, b, c, d, e, g, h}));
    list.Query().First();
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("CNameStr"))->AsString(), QStringLiteral("a转账"));
    ASSERT_TRUE(list.QueryCategoryList(0, 4));
    EXPECT_EQ(ids(list), (std::vector<int>{0, 7, 11, 12, 20, 21, 27, 28, 41, 44, 45, 49, 50, 51}));
    ASSERT_TRUE(list.QueryCategoryList(0, 3));
    EXPECT_EQ(ids(list).size(), 53u - 14u - 3u);
}

TEST_F(DicListTest, DepositCertificatesWithOrWithoutFinishedOnes)
{
    const int open = addAccount(QStringLiteral("定期一"), 5), closed = addAccount(QStringLiteral("定期二"), 5);
    ASSERT_TRUE(exec(QStringLiteral("insert into TBDepositAcct (AcctID, Type, Term) values (?, 0, 12), (?, 1, 36)"),
                     {open, closed}));
    ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set Finished=1 where ID=?"), {closed}));
    ASSERT_TRUE(list.QueryDepositAccts(0, {}, false, false));
    EXPECT_EQ(ids(list, "AcctID"), (std::vector<int>{open}));
    // ids() has run to the end, yet the fields still answer for the single row.
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("TypeName"))->AsString(), QStringLiteral("整存整取"));
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("TermStr"))->AsString(), QStringLiteral("12月"));
    ASSERT_TRUE(list.QueryDepositAccts(0, {}, true, false));
    EXPECT_EQ(ids(list, "AcctID"), (std::vector<int>{open, closed}));
    // The first argument is a bit set of deposit types: 1u << 1 matches Type 1, which only the
    // finished certificate has.
    ASSERT_TRUE(list.QueryDepositAccts(1u << 1, {}, true, false));
    EXPECT_EQ(ids(list, "AcctID"), (std::vector<int>{closed}));
    ASSERT_TRUE(list.QueryDepositAccts(0, QStringLiteral("-"), true, false));
    EXPECT_EQ(ids(list, "AcctID").size(), 2u);
}

TEST_F(DicListTest, TransactionDateBounds)
{
    // SetUp has already saved a transaction on TestToday. With the tables empty, the minimum falls
    // back to 1900-01-01 and the maximum to today.
    ASSERT_TRUE(exec(QStringLiteral("delete from TBStatement")));
    ASSERT_TRUE(exec(QStringLiteral("delete from TBTransaction")));
    EXPECT_EQ(list.GetMinTransDate(), QDate(1900, 1, 1));
    EXPECT_EQ(list.GetMaxTransDate(), TestToday);
    saved(QDate(2023, 2, 1), {line(a, 1, 1, 6), line(-1, 1, -1, 6)});
    saved(QDate(2023, 8, 9), {line(a, 1, 1, 6), line(-1, 1, -1, 6)});
    EXPECT_EQ(list.GetMinTransDate(), QDate(2023, 2, 1));
    EXPECT_EQ(list.GetMaxTransDate(), QDate(2023, 8, 9));
}

TEST_F(DicListTest, DueSchedulesAndTheGroupList)
{
    // One-time schedules three days from now: due with three days' notice, not with two; an ended
    // one never.
    const auto schedule = [&](int ahead, bool ended) {
        return newId(QStringLiteral("TBSchedule"), {{QStringLiteral("Describe"), QStringLiteral("提醒")},
                                                    {QStringLiteral("Type"), 2},
                                                    {QStringLiteral("Begindate"), TestToday.addDays(3)},
                                                    {QStringLiteral("AheadDays"), ahead},
                                                    {QStringLiteral("RepeatTimes"), 5},
                                                    {QStringLiteral("Endflag"), ended}});
    };
    // The schedule starts on day 3: three days' notice reaches back to today, two only to
    // tomorrow.
    const int exact = schedule(3, false), early = schedule(2, false);
    // Thirty days' notice would make it due by date, so Endflag alone keeps it out.
    schedule(30, true);
    std::vector<int> due;
    for (const auto &s : list.GetDueSchedules())
        due.push_back(s->ID);
    EXPECT_EQ(due, (std::vector<int>{exact}));
    EXPECT_NE(exact, early);

    // The two pseudo-groups come first.
    ASSERT_TRUE(list.QueryAcctGroups());
    EXPECT_EQ(ids(list), (std::vector<int>{-1, 0, group}));
    list.Query().First();
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("<所有账户>"));
}

TEST_F(DicListTest, PersonsObjectsAndHeldSecurities)
{
    newId(QStringLiteral("TBPerson"), {{QStringLiteral("Name"), QStringLiteral("银行")}, {QStringLiteral("Type"), 2},
                                       {QStringLiteral("Icon"), 7}});
    const int mum = newId(QStringLiteral("TBPerson"), {{QStringLiteral("Name"), QStringLiteral("妈妈")},
                                                       {QStringLiteral("Sex"), 1}, {QStringLiteral("Icon"), 7}});
    ASSERT_TRUE(list.QueryPersons(0));
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("ID"))->AsInteger(), mum);
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("sexname"))->AsString(), QStringLiteral("女"));
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("typename"))->AsString(), QStringLiteral("家庭成员"));
    // Both persons store Icon 7, but mum reads -1; the type 2 bank below reads 7.
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("TheIcon"))->AsInteger(), -1);
    ASSERT_TRUE(list.QueryPersons(1u << 2));
    EXPECT_EQ(list.Query().RecordCount(), 1);
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("TheIcon"))->AsInteger(), 7);

    ASSERT_TRUE(list.QueryTransObjects(1, 0, false));
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("ObjName"))->AsString(), QStringLiteral("人民币") + QChar(4) + QStringLiteral("RMB"));
    ASSERT_TRUE(list.QueryTransObjects(1, 0, true));
    // With true the list shrinks to objects that transaction lines use; account g's being in
    // currency 2 is not enough.
    EXPECT_EQ(ids(list, "TransObjID"), (std::vector<int>{1}));

    const int held = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int other = addSecurity(QStringLiteral("000001"), QStringLiteral("平安银行"));
    // Only held gets type 2, so the two securities differ under that filter, while 0, 9 and 10 let
    // both through.
    ASSERT_TRUE(exec(QStringLiteral("update TBSecurities set SecuType=2 where TransObjID=?"), {held}));
    saved(TestToday, {line(f, held, 100, 20), line(-1, held, -100, 20)});
    for (int type : {0, 9, 10}) {
        ASSERT_TRUE(list.QueryTransObjects(3, type, false));
        // other was added second but comes first, as 000001 sorts before 600000.
        EXPECT_EQ(ids(list, "TransObjID"), (std::vector<int>{other, held})) << type;
    }
    ASSERT_TRUE(list.QueryTransObjects(3, 2, false));
    EXPECT_EQ(ids(list, "TransObjID"), (std::vector<int>{held}));
    ASSERT_TRUE(list.QueryHeldSecurities());
    // f holds 100 of held after the transaction above; other was never traded, so it is left out.
    EXPECT_EQ(ids(list, "TransObjID"), (std::vector<int>{held}));
    EXPECT_EQ(TDicList::GetSecuTypeName(2), QStringLiteral("沪市股票"));
    EXPECT_FALSE(list.QueryObjectDetails(1, 0));
}

} // namespace
