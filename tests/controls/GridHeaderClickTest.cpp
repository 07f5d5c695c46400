// Header clicks with the mouse: the header turns its own sort mark on a click before the grid
// sorts, so the grid keeps its mark itself.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "GridTestSupport.h"

namespace {

void clickHeader(TLBBrowseGrid &grid, int section)
{
    QHeaderView *header = grid.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
}

} // namespace

TEST(GridHeaderClickTest, AClickSortsANewColumnAscendingAndTheSameColumnTheOtherWay)
{
    ScratchDb db{PersonSchema};
    TBaseQuery query{&db.connect};
    TLBBrowseGrid grid;
    grid.SetColumns(PersonColumns());
    ASSERT_TRUE(query.OpenSQL(PersonSelect, {0}));
    grid.SetQuery(&query);
    ShowFocused(grid);

    clickHeader(grid, 1);
    EXPECT_EQ(ShownNames(grid), (QStringList{"Ann", "Bo", "Chen", "Dai", "Eve"}));
    clickHeader(grid, 1);
    EXPECT_EQ(ShownNames(grid), (QStringList{"Eve", "Dai", "Chen", "Bo", "Ann"}));
    EXPECT_EQ(grid.SortOrder(), Qt::DescendingOrder);
    clickHeader(grid, 0);
    EXPECT_EQ(grid.SortColumn(), 0);
    EXPECT_EQ(grid.SortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}
