/*
 * Drives the browse grid, the edit grid, their row set model and the column chooser as a user or a
 * page would, and checks the outcome in the model, the SQL text, the database, the ini file or the
 * painted pixels. Most tests start from a scratch database whose query feeds a grid: columns are
 * set first, then the query or row set, then the grid is shown where painting or editing matters.
 * Editors open through posted events, so the event loop has to run before their effect can be
 * checked.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include "GridTestSupport.h"
#include "controls/GridPopup.h"
#include "controls/RowSetModel.h"
#include "store/LBIniFile.h"

namespace {

// A grid on an open query over a scratch database. The members depend on each other from top to
// bottom and are destroyed from bottom to top, so the grid goes before the query and the query
// before its connection.
struct QueryGrid {
    ScratchDb db{PersonSchema};
    TBaseQuery query{&db.connect};
    TLBBrowseGrid grid;

    QueryGrid()
    {
        grid.SetColumns(PersonColumns());
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(query.OpenSQL(PersonSelect, {0}));
        grid.SetQuery(&query);
    }
    // Calls the grid's sort directly, without a mouse event, so header geometry plays no part.
    void ClickHeader(int column) { grid.UserSort(column); }
};

// An editor factory that counts its drop-downs.
class RecordingPickFactory : public TPlainEditorFactory
{
public:
    // Mutable because DropDown is const in the factory's interface.
    mutable int drops = 0;
    void DropDown(QWidget *) const override { ++drops; }
};

} // namespace

TEST(RowSetModelTest, PassesTheModelTesterWhileLoadingEditingAndSorting)
{
    QueryGrid g;
    // The tester listens to the model's signals and rechecks its consistency on every change. In
    // fatal mode a breach aborts at once, so it has to be attached before the sort and the append
    // below.
    QAbstractItemModelTester tester(g.grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    TRowSetModel &model = *g.grid.GridModel();
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.index(0, 2).data().toString(), "100.00");
    // The role may combine a horizontal and a vertical flag, so only the right-align bit is
    // compared.
    EXPECT_EQ(model.index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_TRUE(model.SetClientSort("Name DESC"));
    EXPECT_EQ(ShownNames(g.grid), (QStringList{"Eve", "Dai", "Chen", "Bo", "Ann"}));
    EXPECT_FALSE(model.SetClientSort("Missing ASC"));
    EXPECT_GE(model.AppendRecord(), 0);
    EXPECT_TRUE(model.FinishEdit()); // the empty new row goes away again
    EXPECT_EQ(model.rowCount(), 5);
}

TEST(RowSetModelTest, LoadsOnDemandAndMakesTextsForTheRowsShownOnly)
{
    TRowSet rows;
    // Far more rows than fit on a screen, so work done for every row would show in the count.
    FillRows(rows, 100000);
    int textsMade = 0;
    TLBBrowseGrid grid;
    TGridColumn name{.FieldName = "Name", .Caption = "名称"};
    name.OnGetText = [&textsMade](const TRowSet &r, int record) {
        ++textsMade;
        return r.Value(record, 1).toString();
    };
    grid.SetColumns({TGridColumn{.FieldName = "ID", .Caption = "编号"}, name});
    grid.SetRowSet(&rows);
    ShowFocused(grid);
    // Rendering the grid makes it ask for the texts of its visible cells.
    grid.grab();
    // The model reports only the rows fetched so far, in blocks of FetchBlock, and not the 100000
    // of the row set.
    EXPECT_LE(grid.model()->rowCount(), 2 * TRowSetModel::FetchBlock);
    // Guards the upper limit in the next check, which would also hold if the callback were never
    // used.
    EXPECT_GT(textsMade, 0);
    EXPECT_LT(textsMade, 1000);

    // A sort in memory orders all rows, and still makes only the texts on screen.
    textsMade = 0;
    // The first sort is ascending and the second descending, so the highest number must come to
    // the top. That row lay far beyond the fetched blocks, which shows that the sort covers the
    // whole row set.
    grid.UserSort(0);
    grid.UserSort(0);
    grid.grab();
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), "100000");
    EXPECT_LT(textsMade, 1000);
}

TEST(BrowseGridTest, AnAmountBelowZeroPaintsRedFromTheOneTextMadeForItsCell)
{
    TRowSet rows;
    FillRows(rows, 3);
    const QStringList amounts{QStringLiteral("-5.00"), QStringLiteral("7.00"), QStringLiteral("-1,000.00")};
    int textsMade = 0;
    // The cell's text comes from the callback, which allows amounts to be set here without regard
    // to what FillRows stored.
    TGridColumn amount{.FieldName = "Amount", .Caption = "金额", .Width = 90, .Kind = TColumnKind::Currency,
                       .Calculated = true};
    amount.OnGetText = [&](const TRowSet &, int record) {
        ++textsMade;
        return amounts[record];
    };
    TLBBrowseGrid grid;
    grid.SetColumns({amount});
    grid.SetRowSet(&rows);
    ShowFocused(grid);
    // A selected row would be painted in the highlight colours and disturb the search for red.
    grid.selectionModel()->clear();
    // Showing the grid has already made texts; counting starts again for the one painting below.
    textsMade = 0;
    const QImage painted = grid.viewport()->grab().toImage();
    // The delegate has to decide on the colour from the text it is about to draw. Asking again for
    // the sign would give more than three.
    EXPECT_EQ(textsMade, 3) << "one text for each cell painted";
    const auto hasRed = [&](int row) {
        // visualRect answers in viewport coordinates, which fit the picture because the viewport
        // was grabbed and not the whole grid.
        const QRect cell = grid.visualRect(grid.model()->index(row, 0));
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                // Smoothed glyph edges blend with the background, so a range is accepted and not
                // one exact red. Black or grey text has nearly equal channels and does not match.
                const QColor c = painted.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(hasRed(0));
    EXPECT_FALSE(hasRed(1));
    // "-1,000.00" shows that the sign is recognised in a text with a thousands separator as well.
    EXPECT_TRUE(hasRed(2));
}

// A delegate that paints nothing: what is left of a painted grid is its background and its lines.
struct NoCells : QStyledItemDelegate {
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}
};

// A style that asks for a table's top and left lines where no header is beside them.
struct OuterGridLines : QProxyStyle {
    // Changes the answer to one hint and passes the others on, so both views keep their usual
    // look.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *back) const override
    {
        return hint == SH_Table_AlwaysDrawLeftTopGridLines ? 1 : QProxyStyle::styleHint(hint, option, widget, back);
    }
};

// The grid draws its lines itself; they lie where the table view would draw them, pixel for pixel:
// scrolled down and across, beside a hidden column, with a column moved, with no header, and with the
// outer lines a style asks for.
TEST(BrowseGridTest, TheGridLinesLieWhereTheTableViewDrawsThem)
{
    TRowSet rows;
    // Enough rows to scroll row 25 to the top of a view 300 pixels high.
    FillRows(rows, 60);
    TGridColumn id{.FieldName = "ID", .Caption = "编号", .Width = 60};
    TGridColumn name{.FieldName = "Name", .Caption = "名称", .Width = 130};
    const struct Case {
        const char *what;
        int firstRow, scrollAcross;
        bool hideFirstColumn, hideHeader, outerLines;
        // The last two members have defaults, so only the cases about direction or a moved column
        // name them.
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool moveColumn = false;
    } cases[] = {
        {"at the top", 0, 0, false, false, false},
        {"scrolled down and across", 25, 37, false, false, false},
        {"beside a hidden column", 0, 0, true, false, false},
        {"with no header", 0, 0, false, true, false},
        {"scrolled, with no header", 10, 0, false, true, false},
        {"with the outer lines", 0, 0, false, true, true},
        {"with the outer lines, scrolled", 10, 37, false, true, true},
        {"right to left", 10, 37, false, false, false, Qt::RightToLeft},
        {"right to left, with the outer lines", 10, 37, false, true, true, Qt::RightToLeft},
        {"right to left, at the top, with the outer lines", 0, 0, false, true, true, Qt::RightToLeft},
        {"with a column moved by the user", 5, 0, true, false, false, Qt::LeftToRight, true},
    };
    // QWidget::setStyle does not take ownership, so the style stands outside the loop and outlives
    // the views that use it.
    OuterGridLines outer;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLBBrowseGrid grid;
        grid.SetColumns({id, name, name, name, name, name});
        grid.SetRowSet(&rows);
        // The reference: a stock QTableView on the same model, given the palette, row height and
        // column widths of the grid, so that only the line drawing can differ.
        QTableView plain;
        plain.setModel(grid.model());
        plain.setPalette(grid.palette());
        plain.verticalHeader()->hide();
        plain.verticalHeader()->setDefaultSectionSize(grid.verticalHeader()->defaultSectionSize());
        for (int column = 0; column < grid.model()->columnCount(); ++column)
            plain.setColumnWidth(column, grid.columnWidth(column));
        for (QTableView *view : {static_cast<QTableView *>(&grid), &plain}) {
            // The view does not own its delegate through this call; passing the view as parent
            // ties the delegate's life to it.
            view->setItemDelegate(new NoCells(view));
            view->setLayoutDirection(c.direction);
            if (c.outerLines)
                view->setStyle(&outer);
            view->setFrameShape(QFrame::NoFrame);
            view->setColumnHidden(0, c.hideFirstColumn);
            view->horizontalHeader()->setVisible(!c.hideHeader);
            // Moves a column on the screen only: the model's column numbers stay, so drawing code
            // must keep visual and logical positions apart.
            if (c.moveColumn)
                view->horizontalHeader()->moveSection(1, 3);
            view->resize(500, 300);
            view->show();
        }
        for (QTableView *view : {static_cast<QTableView *>(&grid), &plain}) {
            // Layout and scroll ranges are settled once pending events are handled. Before that,
            // the scroll bar could cut a value down to an outdated maximum.
            QApplication::processEvents();
            // Column 1 is used because column 0 may be hidden. This call can also scroll sideways,
            // so the horizontal bar is set after it.
            view->scrollTo(view->model()->index(c.firstRow, 1), QAbstractItemView::PositionAtTop);
            view->horizontalScrollBar()->setValue(c.scrollAcross);
        }
        grid.selectionModel()->clear();
        QApplication::processEvents();
        // Fatal, since the loops below read both pictures at the same coordinates.
        ASSERT_EQ(grid.viewport()->size(), plain.viewport()->size());
        EXPECT_EQ(grid.rowAt(0), plain.rowAt(0));
        const QImage ours = grid.viewport()->grab().toImage(), theirs = plain.viewport()->grab().toImage();
        int differ = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                differ += ours.pixel(x, y) != theirs.pixel(x, y);
        EXPECT_EQ(differ, 0);
        const QRect cell = grid.visualRect(grid.model()->index(c.firstRow + 1, 2));
        // Two pictures without lines would be equal too. visualRect leaves out the line's pixel,
        // so the one just under the cell must differ from the cell's centre.
        EXPECT_NE(ours.pixel(cell.center().x(), cell.bottom() + 1), ours.pixel(cell.center())) << "a line is drawn";
    }
}

TEST(BrowseGridSortTest, HeaderClicksCycleAndRequeryTheBase)
{
    QueryGrid g;
    // The cursor is put on ID 3, which is Bo, and the grid follows it. After the sort Bo is
    // second, hence record 1 below.
    g.query.Locate("ID", {3});
    g.grid.FollowCursor();
    g.ClickHeader(1);
    // The raw string begins with a closing parenthesis that ends the subselect: the base query is
    // wrapped, not edited, so any select can be sorted.
    EXPECT_EQ(g.query.SQL(), "select * from (" + PersonSelect + R"() order by "Name" ASC)");
    EXPECT_EQ(ShownNames(g.grid), (QStringList{"Ann", "Bo", "Chen", "Dai", "Eve"}));
    EXPECT_EQ(g.grid.CurrentRecord(), 1) << "the row with the remembered key stays current";
    g.ClickHeader(1);
    EXPECT_TRUE(g.query.SQL().endsWith(R"(order by "Name" DESC)"));
    EXPECT_EQ(g.grid.SortOrder(), Qt::DescendingOrder);
    // A third click returns to ascending; the cycle has no unsorted step.
    g.ClickHeader(1);
    EXPECT_TRUE(g.query.SQL().endsWith(R"(order by "Name" ASC)"));
    g.ClickHeader(2);
    EXPECT_EQ(g.grid.SortColumn(), 2) << "the other marks are gone";
    // Three requeries later the cursor is still on the record it started from.
    EXPECT_EQ(g.query.FindField("ID")->AsInteger(), 3);

    // The page filters anew: the next sort wraps the new query.
    const QString filtered = "select ID, Name, Amount, Born, Code from Person where Amount > ?";
    g.query.OpenSQL(filtered, {200000});
    // Tells the grid that the query was reopened behind its back. The base must then be the new
    // text, and not the wrapped one of the last sort.
    g.grid.DataChanged();
    g.ClickHeader(1);
    EXPECT_EQ(g.grid.BaseQueryText(), filtered);
    EXPECT_EQ(ShownNames(g.grid), (QStringList{"Ann", "Bo", "Chen"}));
}

TEST(BrowseGridSortTest, ThePageRewritesTheSortOrTheSortFails)
{
    struct Case {
        const char *name;
        QString rewrite;
        int sortType;
        bool wrapped;
        QStringList names;
        int mark;
    };
    const QStringList base{"Chen", "Ann", "Bo", "Dai", "Eve"};
    // The first case sorts the loaded rows by another column, the second has nothing to sort by
    // and keeps the order and the mark, and the third names an unknown field, so the order stays
    // and no mark is set.
    for (const Case &c : {Case{"client side", "Code ASC", 2, false, {"Bo", "Chen", "Eve", "Dai", "Ann"}, 1},
                          Case{"blank", "  ", 1, false, base, 1},
                          Case{"failing", "NoSuchColumn ASC", 1, false, base, -1}}) {
        SCOPED_TRACE(c.name);
        QueryGrid g;
        // The handler receives the sort text and its type by reference and may replace both before
        // the grid acts on them.
        g.grid.OnBeforeUserSort = [&c](QString &sort, int &type) {
            sort = c.rewrite;
            type = c.sortType;
        };
        g.ClickHeader(1);
        // Holds in all three cases: a sort in memory, a blank one and a failed one leave the
        // statement as the page opened it.
        EXPECT_EQ(g.query.SQL(), PersonSelect);
        EXPECT_EQ(ShownNames(g.grid), c.names);
        EXPECT_EQ(g.grid.SortColumn(), c.mark);
    }

    QueryGrid g;
    TGridColumn calc{.Caption = "计算", .Calculated = true};
    auto columns = PersonColumns();
    columns.push_back(calc);
    g.grid.SetColumns(columns);
    // PersonColumns has five columns, so index 5 is the calculated one added here. It has no field
    // name that an "order by" could use.
    g.ClickHeader(5);
    EXPECT_EQ(g.query.SQL(), PersonSelect) << "a calculated column is not sorted";
}

TEST(BrowseGridTest, RowColoursCountRecordsFromOneOrPositionsFromZero)
{
    QueryGrid g;
    auto *delegate = g.grid.GridDelegate();
    EXPECT_EQ(delegate->RowColor(0), 13756649u) << "on demand the first row is record 1";
    // The row stays where it is, but the count changes from record 1 to position 0, so its parity
    // and with it the stripe colour flip.
    g.grid.SetLoadAllRecords(true);
    EXPECT_EQ(delegate->RowColor(0), 15858407u) << "all loaded: position 0";
    TLBEditGrid edit;
    TRowSet rows;
    FillRows(rows, 3);
    edit.SetRowSet(&rows);
    EXPECT_EQ(edit.GridDelegate()->RowColor(0), edit.Coloreven()) << "edit mode uses the position";
}

TEST(EditGridTest, RegisterKeysAppendRowsAndEditorsWriteTheRowSet)
{
    QueryGrid g;
    TLBEditGrid grid;
    grid.SetRowSelect(false); // the registers' layouts enter cell by cell
    grid.SetColumns(PersonColumns());
    grid.SetQuery(&g.query);
    ShowFocused(grid);
    const int last = grid.LastVisibleColumn();

    // Typing into a cell through its editor and Enter (as Tab) writes the row set.
    grid.setCurrentIndex(grid.model()->index(0, 1));
    // Entering a cell only posts the opening of its editor; the event loop has to run before there
    // is one.
    QApplication::processEvents();
    // The cast gives null for an editor of another type, so the assertion covers both a missing
    // and a wrong one.
    auto *editor = qobject_cast<QLineEdit *>(grid.GridDelegate()->OpenEditor());
    ASSERT_NE(editor, nullptr) << "the editor opens in the cell entered";
    editor->setText("Cathy");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(g.query.RowSet().Value(0, 1).toString(), "Cathy");
    EXPECT_EQ(grid.currentIndex().column(), 2);
    grid.setCurrentIndex(grid.model()->index(1, 1)); // leaving the row posts it
    // A second query reads the database itself; the grid's row set would show the new name even if
    // nothing had been posted.
    TBaseQuery check(&g.db.connect);
    EXPECT_EQ(check.GetSQLValue("select Name from Person where ID = 1", "Name"), "Cathy");

    // Tab in the last column of the last row appends a row; Shift+Tab there does not.
    grid.setCurrentIndex(grid.model()->index(4, last));
    // Shift+Tab moves back, so the count stays at five. The current cell is set again below
    // because of that move.
    QTest::keyClick(&grid, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(grid.model()->rowCount(), 5);
    grid.setCurrentIndex(grid.model()->index(4, last));
    grid.HandleTab(false);
    EXPECT_EQ(grid.model()->rowCount(), 6);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(5, grid.FirstVisibleColumn()));

    // Down moves on other rows, appends on the last one.
    grid.setCurrentIndex(grid.model()->index(1, 1));
    // Moving from the appended row 5 to row 1 removes it, since nothing was entered there.
    EXPECT_EQ(grid.model()->rowCount(), 5) << "the untouched new row is dropped when left";
    // False leaves the key to the ordinary cursor movement; true, on the last row, means that the
    // grid has dealt with it by appending.
    EXPECT_FALSE(grid.HandleDown());
    grid.setCurrentIndex(grid.model()->index(4, 1));
    EXPECT_TRUE(grid.HandleDown());
    EXPECT_EQ(grid.model()->rowCount(), 6);
    EXPECT_EQ(grid.currentIndex().row(), 5);
}

// A cell editor asked for while the grid was editable and shown after it became read-only (a
// register that edits no cell reads its rows through the editable state) opens nothing, and Qt is
// never asked to edit what cannot be edited ("edit: editing failed").
TEST(EditGridTest, AnEditorAskedForBeforeTheGridTurnedReadOnlyOpensNothing)
{
    // Static because a Qt message handler is a plain function pointer: the lambda cannot capture,
    // and a static local can be used without it. It is cleared for every pass.
    static QStringList warnings;
    for (const bool readOnlyColumns : {false, true}) {
        warnings.clear();
        // The handler is global to the process, so the previous one is kept and put back before
        // the checks.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
        QueryGrid g;
        TLBEditGrid grid;
        grid.SetRowSelect(false);
        std::vector<TGridColumn> columns = PersonColumns();
        for (TGridColumn &column : columns)
            column.ReadOnly = readOnlyColumns;
        grid.SetColumns(columns);
        grid.SetQuery(&g.query);
        ShowFocused(grid);
        grid.setCurrentIndex(grid.model()->index(0, 1));
        grid.setCurrentIndex(grid.model()->index(1, 1)); // posts the editor's opening
        // Comes before the event loop runs, so the opening already posted finds a grid that is no
        // longer editable.
        grid.SetIsEditGrid(false);
        QApplication::processEvents();
        qInstallMessageHandler(previous);
        EXPECT_EQ(grid.GridDelegate()->OpenEditor(), nullptr) << readOnlyColumns;
        const QString said = warnings.join(QLatin1Char('\n'));
        EXPECT_FALSE(said.contains(QStringLiteral("editing failed"))) << qPrintable(said);
    }
}

TEST(EditGridTest, ANewRowDropsThePickListOfTheColumnItEnters)
{
    for (bool canPopup : {true, false}) {
        QueryGrid g;
        TLBEditGrid grid;
        grid.SetRowSelect(false);
        // Shared between the test and the grid, so the drops can still be read after the factory
        // is handed over.
        auto picks = std::make_shared<RecordingPickFactory>();
        grid.SetEditorFactory(TColumnKind::PickList, picks);
        grid.SetColumns(PersonColumns());
        grid.SetQuery(&g.query);
        std::vector<int> asked;
        // The grid asks before it drops a list. The handler notes the column and answers with the
        // value of this pass.
        grid.OnPopupCellSelBoxEvent = [&](int column, bool &can) {
            asked.push_back(column);
            can = canPopup;
        };
        ShowFocused(grid);
        grid.setCurrentIndex(grid.model()->index(0, 3));
        // Column 4 is the pick-list column. Its editor opens on an existing row here, which must
        // not unfold the list.
        grid.setCurrentIndex(grid.model()->index(0, 4));
        QApplication::processEvents();
        EXPECT_EQ(picks->drops, 0) << "an existing row drops nothing";
        grid.setCurrentIndex(grid.model()->index(4, grid.LastVisibleColumn()));
        // Tab in the last cell of row 4 appends row 5, and the next step enters its pick-list
        // column.
        grid.HandleTab(false);
        grid.setCurrentIndex(grid.model()->index(5, 4));
        QApplication::processEvents();
        // One drop if the handler agreed, none if it refused; in both passes it was asked about
        // column 4 last.
        EXPECT_EQ(picks->drops, canPopup ? 1 : 0);
        EXPECT_EQ(asked.back(), 4);
    }
}

TEST(EditGridTest, EmptyCellsOfTheEditedRowShowTheirCaptionAsAHint)
{
    // An empty cell without the focus shows the caption in grey italics, left-aligned even though
    // the column is right-aligned, so that it does not look like a value.
    const TFocusedCellText hint = FocusedCellText("", "摘要", false, Qt::AlignRight);
    EXPECT_EQ(hint.Text, "摘要");
    EXPECT_TRUE(hint.Italic);
    EXPECT_EQ(hint.Color, QColor(128, 128, 128));
    EXPECT_EQ(hint.Alignment, Qt::AlignLeft);
    // With the focus the hint gives way, so nothing stands where the user is about to type.
    const TFocusedCellText focused = FocusedCellText("", "摘要", true, Qt::AlignRight);
    EXPECT_EQ(focused.Text, "");
    EXPECT_FALSE(focused.Italic);
    EXPECT_EQ(FocusedCellText("12.00", "金额", false, Qt::AlignRight).Alignment, Qt::AlignRight);
}

TEST(ColumnChooserTest, ListsTaggedColumnsAndTogglesVisibilityAtOnce)
{
    QueryGrid g;
    TCustColumnFm chooser(&g.grid);
    chooser.FillColumnList();
    QTreeWidget *list = chooser.DtlCustColumn;
    ASSERT_EQ(list->topLevelItemCount(), 4) << "the id column (tag -1) is not listed";
    // 16 pixels for each of the four rows and 36 beside them, 100 in all.
    EXPECT_EQ(chooser.ListHeight(), 16 * 4 + 36);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "名称");
    // Partly checked stands for a column that is always shown: neither plain on nor off.
    EXPECT_EQ(list->topLevelItem(0)->checkState(1), Qt::PartiallyChecked);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "NotCheck");
    // Takes a row of the list, not a grid column. As the ID column is missing from the list, row 0
    // is grid column 1 and row 1 is column 2.
    chooser.ToggleRow(0);
    EXPECT_TRUE(g.grid.ColumnVisible(1)) << "an always-shown column cannot be hidden";
    chooser.ToggleRow(1);
    EXPECT_FALSE(g.grid.ColumnVisible(2));
    EXPECT_EQ(list->topLevelItem(1)->text(1), "False");
    chooser.ToggleRow(1);
    EXPECT_TRUE(g.grid.ColumnVisible(2));

    const QSize size(138, 100), screen(1024, 768);
    EXPECT_EQ(ChooserPosition({100, 100}, size, screen), QPoint(100, 100));
    // Where the list would cross an edge it flips to the other side of the point: 1000 - 138 = 862
    // and 700 - 100 = 600. In the next case 668 + 100 is exactly 768, and that already flips it.
    EXPECT_EQ(ChooserPosition({1000, 700}, size, screen), QPoint(862, 600));
    EXPECT_EQ(ChooserPosition({500, 668}, size, screen), QPoint(500, 568)) << "reaching the bottom is enough";
}

TEST(ColumnChooserTest, ARightClickOnTheHeaderOpensItUntilEsc)
{
    QueryGrid g;
    g.grid.ShowColumnListPopup = true;
    ShowFocused(g.grid);
    // Stays -1 if no chooser was seen, which differs from an empty list.
    int listed = -1;
    // Queued before the press, because the chooser has to be inspected and closed while it is
    // open, ahead of the check at the end. Without the Esc nothing here would close it.
    QTimer::singleShot(50, [&listed] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *chooser = qobject_cast<TCustColumnFm *>(w); chooser && chooser->isVisible()) {
                listed = chooser->DtlCustColumn->topLevelItemCount();
                QTest::keyClick(chooser, Qt::Key_Escape);
            }
    });
    // Sent to the viewport, which is the widget of a header that receives mouse events.
    QTest::mousePress(g.grid.horizontalHeader()->viewport(), Qt::RightButton, {}, QPoint(60, 5));
    QTest::mouseRelease(g.grid.horizontalHeader()->viewport(), Qt::RightButton, {}, QPoint(60, 5));
    EXPECT_EQ(listed, 4);
}

TEST(BrowseGridLayoutTest, TheLayoutSurvivesClosingAndReopeningThePage)
{
    QueryGrid g;
    const QString ini = g.db.root.file("Ledgerbay.ini");
    // Gives the file an unrelated section first, so the layout is added to an ini file already in
    // use.
    TLBIniFile(ini).WriteString("Other", "Key", "1");
    {
        // The inner block ends this grid's life, as closing a page does, before a second grid
        // reads the same section.
        TLBBrowseGrid grid;
        grid.IniFileName = ini;
        grid.IniSectionName = "TCashRegisterGridOptions";
        grid.StoreToIni = true;
        grid.SetColumns(PersonColumns());
        grid.SetQuery(&g.query);
        grid.show();
        grid.setColumnWidth(1, 150);
        grid.SetColumnVisible(3, false);
        grid.UserSort(2);
        // Makes sure that the sort took effect; otherwise the -1 at the end would prove nothing.
        ASSERT_EQ(grid.SortColumn(), 2);
    }
    TLBBrowseGrid grid;
    // The file and section are named before the columns are set and the grid is shown, in the same
    // order as for the first grid.
    grid.IniFileName = ini;
    grid.IniSectionName = "TCashRegisterGridOptions";
    grid.SetColumns(PersonColumns());
    grid.SetQuery(&g.query);
    grid.show();
    EXPECT_EQ(grid.columnWidth(1), 150);
    EXPECT_FALSE(grid.ColumnVisible(3));
    EXPECT_TRUE(grid.ColumnVisible(2));
    EXPECT_EQ(grid.SortColumn(), -1) << "the headers claim no order after reopening";
}
