// The register date filter: the fixed ranges on given days, what the options file's section gives
// when read, and what each choice writes.

#include <gtest/gtest.h>

#include "entry/registers/DealOption.h"
#include "store/LBIniFile.h"
#include "support/TempRoot.h"

namespace {

// Checks FixedDateRange on its own first, then TDealDateFilter against an ini file in a temporary
// root. The fixture writes and reads that file through TLBIniFile directly, so what the file holds
// is judged apart from the filter's own getters. The current day is passed in as an argument, so
// results don't depend on when the tests run.
TEST(DealDateFilter, FixedRangesEndToday)
{
    struct Case {
        TDateSect sect;
        QDate today;
        TDateRange range;
    } cases[] = {
        {TDateSect::All, QDate(2024, 3, 15), {QDate(1900, 1, 1), QDate(2500, 1, 1)}},
        {TDateSect::Month, QDate(2024, 3, 15), {QDate(2024, 3, 1), QDate(2024, 3, 15)}},
        {TDateSect::Month, QDate(2024, 3, 1), {QDate(2024, 3, 1), QDate(2024, 3, 1)}},
        {TDateSect::Week, QDate(2024, 3, 13), {QDate(2024, 3, 10), QDate(2024, 3, 13)}}, // a Wednesday
        {TDateSect::Week, QDate(2024, 3, 10), {QDate(2024, 3, 10), QDate(2024, 3, 10)}}, // a Sunday
        {TDateSect::Week, QDate(2024, 3, 16), {QDate(2024, 3, 10), QDate(2024, 3, 16)}}, // a Saturday
    };
    for (const Case &c : cases)
        EXPECT_EQ(FixedDateRange(c.sect, c.today), c.range) << c.today.toString().toStdString();
}

class DealOptionFile : public ::testing::Test
{
protected:
    // The path stays the same within one test, so filters made there share one file; each test
    // gets a new fixture with its own root.
    QString file() const { return root.path() + QStringLiteral("/DealOption.ini"); }
    void write(const QString &section, const QString &key, const QString &value)
    {
        TLBIniFile(file()).WriteString(section, key, value);
    }
    QString read(const QString &section, const QString &key) const
    {
        // The default marks a missing key, which an empty default would confuse with a stored
        // blank.
        return TLBIniFile(file()).ReadString(section, key, QStringLiteral("<none>"));
    }

    TempRoot root;
    const QString cash = QStringLiteral("TCashRegisterFm");
    const QString fixed = QStringLiteral("TFixedAcctRegisterFm");
    // A Wednesday in mid-month, so the week (from Sunday the 10th) and the month (from the 1st)
    // begin on different days.
    const QDate today = QDate(2024, 3, 13);
};

TEST_F(DealOptionFile, ReadingASectionGivesItsRange)
{
    // Section words match in either case, and an unknown word falls back to All. Stored dates
    // count only under Custom, where an unreadable or blank one opens that end of the range.
    struct Case {
        const char *sect;
        const char *begin;
        const char *end;
        TDateSect expected;
        TDateRange range;
    } cases[] = {
        {"CUSTOM", "2024-01-02", "2024-02-03", TDateSect::Custom, {QDate(2024, 1, 2), QDate(2024, 2, 3)}},
        {"custom", "garbage", "", TDateSect::Custom, {QDate(1900, 1, 1), QDate(2500, 1, 1)}},
        {"Month", "2020-01-01", "2020-01-02", TDateSect::Month, {QDate(2024, 3, 1), today}},
        {"WEEK", "", "", TDateSect::Week, {QDate(2024, 3, 10), today}},
        {"SOMETIMES", "2020-01-01", "2020-01-02", TDateSect::All, {QDate(1900, 1, 1), QDate(2500, 1, 1)}},
    };
    // The rows reuse one section, so each must write all three keys or it would inherit the dates
    // of the row before.
    for (const Case &c : cases) {
        write(cash, QStringLiteral("DateSect"), QLatin1String(c.sect));
        write(cash, QStringLiteral("BeginDate"), QLatin1String(c.begin));
        write(cash, QStringLiteral("EndDate"), QLatin1String(c.end));
        TDealDateFilter filter(cash, file());
        filter.Load(today);
        EXPECT_EQ(filter.Sect(), c.expected) << c.sect;
        EXPECT_EQ(filter.Range(), c.range) << c.sect;
    }
    // Nothing was written by the reads.
    EXPECT_EQ(read(cash, QStringLiteral("DateSect")), QStringLiteral("SOMETIMES"));
}

TEST_F(DealOptionFile, NoFileGivesAllRecords)
{
    TDealDateFilter filter(cash, file());
    filter.Load(today);
    EXPECT_EQ(filter.Sect(), TDateSect::All);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(filter.Range(), (TDateRange{QDate(1900, 1, 1), QDate(2500, 1, 1)}));
}

TEST_F(DealOptionFile, ChoicesAreWrittenToTheClassSection)
{
    TDealDateFilter filter(cash, file());
    filter.Load(today);
    filter.ChooseFixed(TDateSect::Month, today);
    EXPECT_EQ(read(cash, QStringLiteral("DateSect")), QStringLiteral("MONTH"));
    // A fixed choice stores no end date, since its range is worked out from the day given.
    EXPECT_EQ(read(cash, QStringLiteral("EndDate")), QStringLiteral("<none>"));

    // A custom begin after "all" keeps the end of "all", in memory and in the file.
    filter.ChooseFixed(TDateSect::All, today);
    filter.SetBeginDate(QDate(2024, 2, 1));
    EXPECT_EQ(filter.Range(), (TDateRange{QDate(2024, 2, 1), QDate(2500, 1, 1)}));
    // A second filter on the same file shows that the custom range survives a reload.
    TDealDateFilter next(cash, file());
    next.Load(today);
    EXPECT_EQ(next.Sect(), TDateSect::Custom);
    EXPECT_EQ(next.Range(), filter.Range());

    // An end before 1900 means no end.
    filter.SetEndDate(QDate(1899, 12, 30));
    EXPECT_EQ(filter.EndDate(), QDate(2500, 1, 1));
    EXPECT_EQ(read(cash, QStringLiteral("EndDate")), QStringLiteral("2500-01-01"));

    // The other register class keeps its own section.
    TDealDateFilter other(fixed, file());
    other.Load(today);
    EXPECT_EQ(other.Sect(), TDateSect::All);
    other.ChooseFixed(TDateSect::Week, today);
    // Still CUSTOM from the date edits above, although the other section has just been set to
    // WEEK.
    EXPECT_EQ(read(cash, QStringLiteral("DateSect")), QStringLiteral("CUSTOM"));
    EXPECT_EQ(read(fixed, QStringLiteral("DateSect")), QStringLiteral("WEEK"));
}

TEST_F(DealOptionFile, RecomputeMovesOnlyTheFixedRanges)
{
    TDealDateFilter filter(cash, file());
    filter.ChooseFixed(TDateSect::Week, today);
    // The 18th is a Monday, so the week now starts on Sunday the 17th.
    filter.Recompute(QDate(2024, 3, 18));
    EXPECT_EQ(filter.Range(), (TDateRange{QDate(2024, 3, 17), QDate(2024, 3, 18)}));
    // Setting an end makes the range custom and keeps the begin of the 17th. Were it still a week,
    // the next Recompute would give 31 March to 1 April.
    filter.SetEndDate(QDate(2024, 3, 20));
    filter.Recompute(QDate(2024, 4, 1));
    EXPECT_EQ(filter.Range(), (TDateRange{QDate(2024, 3, 17), QDate(2024, 3, 20)}));
}

} // namespace
