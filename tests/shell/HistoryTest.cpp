/*
 * Checks the trail behind the back and forward buttons, and the cache of open pages that a book
 * stores and gets back. The trail cases form a table: each row's steps are applied to a fresh
 * THistoryObject, whose entries, position and buttons are then compared. The cache cases go
 * through a page controller with an open book, because saving, restoring and closing pages also
 * touch the view bar, the trail and the current page.
 */
#include <gtest/gtest.h>

#include <QAction>

#include "MainCtrlTestSupport.h"
#include "store/ChangeCount.h"
#include "store/Utils.h"

using namespace pages;

namespace {

// A trail step: "+A2" visits page A with id 2, "-A" removes A's entries with id 0, "*A" those with
// any id, "<" and ">" go back and forward.
void Apply(THistoryObject &trail, const QString &step)
{
    // A step splits into the operator, the name up to the first digit, and the id: "+R1" gives
    // '+', "R" and 1. Without a digit the id text is empty and toInt gives 0. The step must not be
    // empty, which SkipEmptyParts ensures where the steps are split.
    const QChar op = step[0];
    qsizetype digits = 1;
    while (digits < step.size() && !step[digits].isDigit())
        ++digits;
    const QString name = step.mid(1, digits - 1);
    const int id = step.mid(digits).toInt();
    if (op == QLatin1Char('+'))
        trail.Add(name, id);
    else if (op == QLatin1Char('-'))
        trail.Remove(name, id, false);
    else if (op == QLatin1Char('*'))
        trail.Remove(name, id, true);
    else if (op == QLatin1Char('<'))
        trail.Back();
    else if (op == QLatin1Char('>'))
        trail.Forward();
}

QString Entries(const THistoryObject &trail)
{
    // An id of 0 is left out, so page A with id 0 reads "A" while page R with id 2 reads "R2".
    QStringList names;
    for (int i = 0; i < trail.Count(); ++i)
        names << trail.GetName(i) + (trail.GetId(i) ? QString::number(trail.GetId(i)) : QString());
    return names.join(QLatin1Char(','));
}

// The position is the zero-based index of the current entry, or -1 for an empty trail; back and
// forward are the expected enabled states of the two buttons.
struct TrailCase {
    const char *steps;
    const char *entries;
    int position;
    bool back;
    bool forward;
};

class TrailTest : public ::testing::TestWithParam<TrailCase>
{
};

} // namespace

TEST_P(TrailTest, StepsLeaveTheEntriesAndButtons)
{
    const TrailCase &c = GetParam();
    QAction back, forward;
    THistoryObject trail;
    // A new QAction is enabled, so for the row without steps it is the trail that has to switch
    // both buttons off.
    trail.SetButtons(&back, &forward);
    for (const QString &step : QString::fromUtf8(c.steps).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        Apply(trail, step);
    EXPECT_EQ(Entries(trail), QString::fromUtf8(c.entries));
    EXPECT_EQ(trail.Position(), c.position);
    EXPECT_EQ(back.isEnabled(), c.back);
    EXPECT_EQ(forward.isEnabled(), c.forward);
}

// In "+A +B +A +B < < +C" two steps back land on index 1, and the new visit drops what follows,
// leaving A,B,C. Removing B from A,B,A leaves two neighbouring A entries, which merge into one.
// "+A +B < +A" repeats the current entry and still drops B. Surplus steps back or forward stop at
// the ends.
INSTANTIATE_TEST_SUITE_P(Trail, TrailTest,
                         ::testing::Values(TrailCase{"", "", -1, false, false},
                                           TrailCase{"+A +B +A +B", "A,B,A,B", 3, true, false},
                                           TrailCase{"+A +B +A +B < <", "A,B,A,B", 1, true, true},
                                           TrailCase{"+A +B +A +B < < +C", "A,B,C", 2, true, false},
                                           TrailCase{"+A +A", "A", 0, false, false},
                                           TrailCase{"+A +a", "A", 0, false, false}, // names without case
                                           TrailCase{"+R1 +R2", "R1,R2", 1, true, false},
                                           TrailCase{"+A +B +A -B", "A", 0, false, false},
                                           TrailCase{"+A +B +C < < -A", "B,C", 0, false, true},
                                           TrailCase{"+R1 +A +R2 *R", "A", 0, false, false},
                                           TrailCase{"+A +B < +A", "A", 0, false, false},
                                           TrailCase{"+A +B < < < > > >", "A,B", 1, true, false}));

namespace {

class PageCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The change count and LastNavigation live outside the fixture, so TearDown resets both
        // for the tests that follow.
        SetChangeCount(1);
        LastNavigation.clear();
        f.books.openNewBook();
        f.ctrl->BuildViewBar();
    }
    void TearDown() override
    {
        LastNavigation.clear();
        SetChangeCount(0);
    }

    bool Show(const QString &className, int id = 0, int page = -1)
    {
        return f.ctrl->ShowPage(className, id, page, false);
    }
    THistory &Cache() { return f.ctrl->PageCache(); }

    CtrlFixture f;
};

} // namespace

TEST_F(PageCacheTest, OpenPagesAreStoredWithTheirSubPagesButNeverThePinnedOnes)
{
    ASSERT_TRUE(Show(FinanceCenter));
    ASSERT_TRUE(Show(CashRegister, 5, 2));
    ASSERT_TRUE(Show(Navigate, 3, 0));
    ASSERT_TRUE(Show(CategoryList, 0, 4)); // a list keeps no sub-page in the store
    QPointer<CtrlTestPage> shared = f.Last(Navigate);
    QPointer<CtrlTestPage> centre = f.Last(FinanceCenter);

    // Each row holds the upper-case class name, with the sub-page appended only for the register.
    // The pinned centre gets no row, and the 4 of the category list is lost.
    ASSERT_TRUE(Cache().SaveOpenPages(f.books.book));
    THistoryList rows;
    f.books.book.LoadHistory(rows);
    EXPECT_EQ(rows, (THistoryList{{QStringLiteral("TCASHREGISTERFM|2"), 5},
                                  {QStringLiteral("TNAVIGATEFM"), 3},
                                  {QStringLiteral("TCATEGORYLISTFM"), 0}}));
    // Pending deletes have to run before the QPointers can tell a destroyed page from a hidden
    // one. Saving also empties the cache, so the centre is destroyed although it was not stored.
    CtrlFixture::FlushDeletes();
    EXPECT_EQ(Cache().Count(), 0);
    EXPECT_EQ(f.ctrl->CurrentPage(), nullptr);
    EXPECT_TRUE(centre.isNull());
    ASSERT_FALSE(shared.isNull()); // the shared page is only hidden
    EXPECT_FALSE(shared->isVisible());
}

TEST_F(PageCacheTest, StoredPagesComeBackCachedWithTheirBarsButUnshown)
{
    // For the fixed register the sign of the stored id carries the sub-page: -6 comes back as page
    // 6 on sub-page 1. A suffix that is no number, as in "|x", counts as sub-page 0. The unknown
    // class is skipped, so five rows give four pages.
    f.books.book.SaveHistory({{QStringLiteral("TCASHREGISTERFM|2"), 5},
                              {QStringLiteral("TFIXEDACCTREGISTERFM"), -6}, // sub-page 1
                              {QStringLiteral("TPLANLISTFM"), 0},           // no such page any more
                              {QStringLiteral("TNAVIGATEFM"), 3},
                              {QStringLiteral("TCATEGORYLISTFM|x"), 0}});
    Cache().RestoreOpenPages(f.books.book);

    ASSERT_EQ(Cache().Count(), 4);
    EXPECT_EQ(f.Last(CashRegister)->SubPage, 2);
    EXPECT_EQ(f.Last(FixedRegister)->PageId, 6);
    EXPECT_EQ(f.Last(FixedRegister)->SubPage, 1);
    EXPECT_EQ(f.Last(CategoryList)->SubPage, 0);
    EXPECT_EQ(f.Last(Navigate)->PageId, 3);
    // FindBar gives -1 for an absent entry, so these lines prove that the three pages restored
    // with an id got their bar entries back.
    EXPECT_NE(f.host.bar->FindBar(22, 5, false), -1);
    EXPECT_NE(f.host.bar->FindBar(23, 6, false), -1);
    EXPECT_NE(f.host.bar->FindBar(15, 3, false), -1);
    for (const QString &name : {CashRegister, FixedRegister, Navigate, CategoryList}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(f.Last(name)->parentWidget(), f.host.client);
        EXPECT_FALSE(f.Last(name)->isVisible());
        EXPECT_EQ(f.Last(name)->Refreshes, 0);
    }
    // Restoring is not a visit: the trail and LastNavigation stay as SetUp left them.
    EXPECT_EQ(f.ctrl->Trail().Count(), 0);
    EXPECT_TRUE(LastNavigation.isEmpty());
}

TEST_F(PageCacheTest, ClosingInBulkStopsAtARefusingPageAndSparesPinnedAndSharedPages)
{
    ASSERT_TRUE(Show(FinanceCenter));
    ASSERT_TRUE(Show(CashRegister, 5));
    ASSERT_TRUE(Show(Navigate, 3));
    ASSERT_TRUE(Show(CategoryList));
    QPointer<CtrlTestPage> centre = f.Last(FinanceCenter);
    QPointer<CtrlTestPage> cash = f.Last(CashRegister);
    QPointer<CtrlTestPage> shared = f.Last(Navigate);
    QPointer<CtrlTestPage> list = f.Last(CategoryList);

    // An answer of 1 makes the page refuse. The list is the current page, and its refusal ends
    // both bulk closes before another page is lost, so all four remain.
    list->AskCloseAnswer = 1;
    EXPECT_FALSE(Cache().CloseUnpinned());
    EXPECT_FALSE(Cache().CloseAll());
    CtrlFixture::FlushDeletes();
    EXPECT_EQ(Cache().Count(), 4);
    EXPECT_FALSE(cash.isNull());
    EXPECT_EQ(f.ctrl->CurrentPage(), list);

    list->AskCloseAnswer = 0;
    EXPECT_TRUE(Cache().CloseUnpinned());
    CtrlFixture::FlushDeletes();
    // Only the pinned centre stays cached. The shared page leaves the cache and loses its bar
    // entry, but the object itself survives.
    EXPECT_EQ(Cache().Count(), 1);
    EXPECT_TRUE(cash.isNull());
    EXPECT_TRUE(list.isNull());
    EXPECT_FALSE(shared.isNull());
    EXPECT_FALSE(centre.isNull());
    EXPECT_EQ(f.host.bar->FindBar(22, 5, false), -1);
    EXPECT_EQ(f.host.bar->FindBar(15, 3, false), -1);
    EXPECT_EQ(f.ctrl->Trail().Count(), 1); // the centre's visit

    // A pinned current page is not asked.
    ASSERT_TRUE(Show(FinanceCenter));
    centre->AskCloseAnswer = 1;
    // Unlike CloseUnpinned, CloseAll takes the pinned centre as well, whatever its AskCloseAnswer
    // says.
    EXPECT_TRUE(Cache().CloseAll());
    CtrlFixture::FlushDeletes();
    EXPECT_TRUE(centre.isNull());
    EXPECT_FALSE(shared.isNull());
    EXPECT_EQ(Cache().Count(), 0);
    EXPECT_EQ(f.ctrl->CurrentPage(), nullptr);
}
