// The category lists of the comparison and the averages: key fields, the top category's own entry
// first, the zero entries of top categories without one, and the sums by prefix.
#include <QStringList>
#include <gtest/gtest.h>

#include "reports/CategoryEntries.h"

namespace {

const TEntryKey Compare{4, 2};
const TEntryKey Average{5, 3};

QStringList keys(const std::vector<TReportEntry> &entries)
{
    QStringList out;
    for (const TReportEntry &e : entries)
        out << e.Key;
    return out;
}

TEST(CategoryEntries, FieldsAreTakenByPositionAndTheNameKeepsItsCommas)
{
    const QString key = QStringLiteral("2,0000000110,0000000111,    早,午,晚餐,");
    EXPECT_EQ(Compare.Field(key, 1), QStringLiteral("2"));
    EXPECT_EQ(Compare.Field(key, 2), QStringLiteral("0000000110"));
    EXPECT_EQ(Compare.Field(key, 3), QStringLiteral("0000000111"));
    EXPECT_EQ(Compare.Field(key, 4), QStringLiteral("    早,午,晚餐"));
    EXPECT_EQ(Compare.ParentPrefix(key), QStringLiteral("2,0000000110,"));
    EXPECT_TRUE(Compare.IsSub(key));
    EXPECT_EQ(Average.ParentPrefix(QStringLiteral("0000000003,1,0000000100,0000000100,工资收入,")),
              QStringLiteral("0000000003,1,0000000100,"));
}

TEST(CategoryEntries, EachTopCategoryHeadsItsSubCategories)
{
    // 150 is a sub-category of 200 with the smaller id; 110 has no entry of its own; 300 has no subs.
    std::vector<TReportEntry> entries = {
        {QStringLiteral("2,0000000110,0000000111,    早午晚餐,"), -877, -70},
        {QStringLiteral("2,0000000110,0000000112,    买菜做饭,"), -10, 0},
        {QStringLiteral("2,0000000200,0000000150,    子,"), -5, -1},
        {QStringLiteral("2,0000000200,0000000200,父,"), -7, -2},
        {QStringLiteral("2,0000000300,0000000300,单,"), -1, -1},
    };
    OrderParentFirst(entries, Compare);
    InsertParentEntries(entries, Compare, [](int parent) { return parent == 110 ? QStringLiteral("食品酒水") : QStringLiteral("?"); });
    EXPECT_EQ(keys(entries), (QStringList{QStringLiteral("2,0000000110,0000000110,食品酒水,"),
                                          QStringLiteral("2,0000000110,0000000111,    早午晚餐,"),
                                          QStringLiteral("2,0000000110,0000000112,    买菜做饭,"),
                                          QStringLiteral("2,0000000200,0000000200,父,"),
                                          QStringLiteral("2,0000000200,0000000150,    子,"),
                                          QStringLiteral("2,0000000300,0000000300,单,")}));
    EXPECT_EQ(entries[0].First, 0);
    const TReportEntry group = SumEntries(entries, QStringLiteral("2,0000000200,"), 4);
    EXPECT_EQ(group.First, -12);
    EXPECT_EQ(group.Second, -3);
    // Only the entries up to the last index count.
    EXPECT_EQ(SumEntries(entries, QString(), 2).First, -887);
    EXPECT_EQ(SumEntries(entries, QString(), entries.size()).First, -900);
}

TEST(CategoryEntries, AverageListsGetTheirParentsPerPersonAndKind)
{
    // The same top category under two persons: each person's run gets its own parent entry.
    std::vector<TReportEntry> entries = {
        {QStringLiteral("0000000001,2,0000000110,0000000111,    早午晚餐,"), -100, 0},
        {QStringLiteral("0000000002,2,0000000110,0000000111,    早午晚餐,"), -200, 0},
    };
    InsertParentEntries(entries, Average, [](int) { return QStringLiteral("食品酒水"); });
    EXPECT_EQ(keys(entries), (QStringList{QStringLiteral("0000000001,2,0000000110,0000000110,食品酒水,"),
                                          QStringLiteral("0000000001,2,0000000110,0000000111,    早午晚餐,"),
                                          QStringLiteral("0000000002,2,0000000110,0000000110,食品酒水,"),
                                          QStringLiteral("0000000002,2,0000000110,0000000111,    早午晚餐,")}));
}

} // namespace
