#pragma once
// Rows for the grid tests: a small book table read through a query, and row sets filled in memory.

#include <QApplication>
#include <QTest>
#include <vector>

#include "controls/GridColumn.h"
#include "controls/LBBrowseGrid.h"
#include "store/BaseQuery.h"
#include "store/RowSet.h"
#include "support/ScratchDb.h"

// Five persons: ID 1..5, names and amounts out of order, dates with one- and two-digit months.
inline constexpr const char *PersonSchema = R"(
create table Person (ID integer primary key, Name text, Amount integer, Born text, Code text);
insert into Person values (1, 'Chen', 1000000, '2005-05-01', 'b');
insert into Person values (2, 'Ann', 11000000, '2004-12-31', 'e');
insert into Person values (3, 'Bo', 250000, '2005-05-10', 'a');
insert into Person values (4, 'Dai', 0, '2001-01-01', 'd');
insert into Person values (5, 'Eve', 120000, '2005-11-01', 'c');
)";

inline std::vector<TGridColumn> PersonColumns()
{
    TGridColumn id{.FieldName = "ID", .Caption = "编号", .Width = 40, .Kind = TColumnKind::Integer, .Tag = ColumnNotListed};
    TGridColumn name{.FieldName = "Name", .Caption = "名称", .Width = 90, .Tag = ColumnAlwaysShown};
    TGridColumn amount{.FieldName = "Amount", .Caption = "金额", .Width = 80, .Alignment = Qt::AlignRight,
                       .Kind = TColumnKind::Currency};
    TGridColumn born{.FieldName = "Born", .Caption = "日期", .Width = 80, .Kind = TColumnKind::Date};
    TGridColumn code{.FieldName = "Code", .Caption = "代码", .Width = 60, .Kind = TColumnKind::PickList};
    return {id, name, amount, born, code};
}

inline const QString PersonSelect = QStringLiteral("select ID, Name, Amount, Born, Code from Person where ID > ?");

// Names of the rows in the order the grid shows them.
inline QStringList ShownNames(const TLBBrowseGrid &grid)
{
    QStringList names;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        names << grid.model()->index(r, 1).data().toString();
    return names;
}

// A row set of Count rows (ID, Name) held in memory.
inline void FillRows(TRowSet &rows, int count)
{
    rows.Reset({{"ID", "main", "T", "ID"}, {"Name", "main", "T", "Name"}});
    for (int i = 0; i < count; ++i)
        rows.AddRow({qint64(i + 1), QStringLiteral("行%1").arg(i + 1)});
    rows.Activate();
}

// Shows a grid in an active window so that it takes the keyboard focus.
inline void ShowFocused(QWidget &grid)
{
    grid.resize(600, 300);
    grid.show();
    grid.activateWindow();
    grid.setFocus();
    (void)QTest::qWaitForWindowActive(&grid);
    QApplication::processEvents();
}
