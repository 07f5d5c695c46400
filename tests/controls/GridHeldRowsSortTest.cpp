// A header click on a grid that holds every row of its query orders the rows where they are, in
// the order the engine's "order by" over the query gives them: the expected orders are read from
// SQLite itself on a connection of the test's own. The order stays while the page changes the rows.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "GridTestSupport.h"
#include "support/RawSelect.h"
#include "controls/RowSetModel.h"

namespace {

// Two tables read as one through a union, as the registers read the two sides of an account: Name
// orders without case (declared so in both tables), Code by its bytes, Amount and Data hold values
// of every kind.
constexpr const char *MixedSchema = R"(
create table A (ID integer primary key, Name text collate nocase, Code text, Amount, Day text, Data);
create table B (ID integer primary key, Name text collate nocase, Code text, Amount, Day text, Data);
create temp table mixed as
with recursive n(i) as (select 0 union all select i + 1 from n where i < 59),
names(k, v) as (values (0, 'b'), (1, 'A'), (2, 'a'), (3, 'B'), (4, '_x'), (5, '['), (6, 'Zoe'), (7, 'zoe'),
                       (8, '中文'), (9, '餐饮'), (10, ''), (11, null)),
codes(k, v) as (values (0, 'b'), (1, 'B'), (2, '_'), (3, '账'), (4, ''), (5, null), (6, 'Ab')),
amounts(k, v) as (values (0, 1), (1, 1.0), (2, 2.5), (3, 2), (4, null), (5, -3), (6, 0), (7, 10000000000), (8, 'x')),
data(k, v) as (values (0, null), (1, x'00ff'), (2, 'txt'), (3, 5), (4, x''))
select n.i + 1 as ID, names.v as Name, codes.v as Code, amounts.v as Amount, '2024-01-0' || (1 + n.i % 3) as Day,
       data.v as Data, n.i % 2 as Side
from n join names on names.k = n.i % 12 join codes on codes.k = n.i % 7
join amounts on amounts.k = n.i % 9 join data on data.k = n.i % 5;
insert into A select ID, Name, Code, Amount, Day, Data from mixed where Side = 0;
insert into B select ID, Name, Code, Amount, Day, Data from mixed where Side = 1;
)";

// The rows in the order of their day and id; Label is an expression.
const QString MixedSelect = QStringLiteral(
    "select r.*, r.Code || '' as Label from (select ID, Name, Code, Amount, Day, Data from A"
    " union all select ID, Name, Code, Amount, Day, Data from B) r where r.ID > ? order by r.Day, r.ID");

std::vector<TGridColumn> mixedColumns()
{
    std::vector<TGridColumn> columns;
    for (const char *field : {"ID", "Name", "Code", "Amount", "Day", "Data", "Label"})
        columns.push_back({.FieldName = field, .Caption = field, .Width = 60});
    return columns;
}

// The ids SQLite gives for the select ordered by Order.
std::vector<int> idsInOrder(const QString &file, const QString &order)
{
    return RawIntColumn(file, QStringLiteral("select ID from (") + QString(MixedSelect).replace(QLatin1Char('?'), QLatin1Char('0'))
                                  + QStringLiteral(") order by ") + order);
}

std::vector<int> shownIds(const TLBBrowseGrid &grid)
{
    std::vector<int> ids;
    const TRowSet &rows = *grid.DataSet();
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        ids.push_back(rows.Value(grid.GridModel()->RecordOfRow(r), 0).toInt());
    return ids;
}

void clickHeader(TLBBrowseGrid &grid, int section)
{
    QHeaderView *header = grid.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
}

struct HeldGrid {
    ScratchDb db{MixedSchema};
    TBaseQuery query{&db.connect};
    TLBBrowseGrid grid;
    int requeries = 0;

    explicit HeldGrid(bool holdsAll)
    {
        grid.SetColumns(mixedColumns());
        EXPECT_TRUE(query.OpenSQL(MixedSelect, {0}));
        EXPECT_EQ(query.RecordCount(), 60);
        grid.SetQuery(&query);
        if (holdsAll)
            grid.HoldsAllRows = [] { return true; };
        grid.BeforeSortRequery = [this] { ++requeries; };
        grid.resize(900, 300);
        ShowFocused(grid);
    }
};

} // namespace

TEST(GridHeldRowsSortTest, EveryColumnSortsBothWaysAsTheSortedQueryOrdersItsRows)
{
    HeldGrid g(true);
    ASSERT_EQ(shownIds(g.grid), idsInOrder(g.db.file, "Day, ID"));
    for (int column = 0; column < g.grid.GridColumnCount(); ++column) {
        const QString field = g.grid.GridColumn(column).FieldName;
        SCOPED_TRACE(field.toStdString());
        // The current row is found again after each sort.
        g.query.Locate("ID", {17});
        g.grid.FollowCursor();
        for (const char *order : {" ASC", " DESC"}) {
            clickHeader(g.grid, column);
            // Rows equal on the key keep the order they are held in: by day, then by id.
            EXPECT_EQ(shownIds(g.grid), idsInOrder(g.db.file, QLatin1Char('"') + field + QLatin1Char('"') + QLatin1String(order) + QStringLiteral(", Day, ID"))) << order;
            EXPECT_EQ(g.grid.SortColumn(), column);
            EXPECT_EQ(g.grid.horizontalHeader()->sortIndicatorOrder(),
                      order == QLatin1String(" ASC") ? Qt::AscendingOrder : Qt::DescendingOrder);
            EXPECT_EQ(g.query.FindField("ID")->AsInteger(), 17);
            EXPECT_EQ(g.grid.CurrentRecord(), g.query.GetRecNo() - 1);
        }
    }
    EXPECT_EQ(g.query.SQL(), MixedSelect) << "the query was not run again";
    EXPECT_EQ(g.requeries, 0);
}

// A row the page hides (deleted) after the sort leaves the others in their order, for an order by
// the query's rules and for the data set's own order alike, whether the rows were all held or the
// query was run again; a cleared mark gives the rows back in the order they are held in.
TEST(GridHeldRowsSortTest, TheOrderStaysWhileThePageChangesTheRowsUntilTheMarkIsCleared)
{
    // The data set's own order of the codes, by their GBK bytes: NULL, '', 'Ab', 'B', '_', 'b', '账'.
    const char *GbkCodeOrder = "case when Code is null then 0 when Code = '' then 1 when Code = 'Ab' then 2"
                               " when Code = 'B' then 3 when Code = '_' then 4 when Code = 'b' then 5 else 6 end, Day, ID";
    struct Case {
        const char *name;
        bool holdsAll;
        int sortType;
        const char *expected;
    };
    for (const Case &c : {Case{"held, as the query", true, 1, "Name ASC, Day, ID"},
                          Case{"held, the data set's own order", true, 2,
                               GbkCodeOrder},
                          Case{"read again, the data set's own order", false, 2,
                               GbkCodeOrder}}) {
        SCOPED_TRACE(c.name);
        HeldGrid g(c.holdsAll);
        const QString field = c.sortType == 1 ? QStringLiteral("Name") : QStringLiteral("Code");
        g.grid.OnBeforeUserSort = [&](QString &sort, int &type) {
            sort = field + QStringLiteral(" ASC");
            type = c.sortType;
        };
        clickHeader(g.grid, 1);
        std::vector<int> expected = idsInOrder(g.db.file, c.expected);
        ASSERT_EQ(shownIds(g.grid), expected);
        EXPECT_EQ(g.requeries, c.holdsAll ? 0 : 1);

        g.query.SetFilter([](const TRowSet &rows, int row) { return rows.RawValue(row, 0).toInt() != 7; });
        g.query.SetFiltered(true);
        g.grid.DataChanged();
        std::erase(expected, 7);
        EXPECT_EQ(shownIds(g.grid), expected);
        EXPECT_EQ(g.grid.SortColumn(), 1);

        g.grid.ClearSortMarks();
        g.grid.DataChanged();
        std::vector<int> held = idsInOrder(g.db.file, "Day, ID");
        std::erase(held, 7);
        EXPECT_EQ(shownIds(g.grid), held);
    }
}
