#pragma once
// The data grids. TLBBrowseGrid is the read-mostly table of the list pages: alternating row colours,
// sorting by a header click (the page's query re-run inside an outer "order by", or a client-side
// order), the column chooser on a right click on the header, the column layout kept in a section of
// an ini file, and HitOnRow for the pages' double-clicks. TLBEditGrid adds the register entry: Enter
// as Tab, a new row from Tab in the last cell or Down in the last row, the cell editor opened at
// once in every cell entered, pick lists dropped down when a new row enters their column, and the
// painting of the row being edited with the captions of its empty cells as grey hints.
//
// A grid shows a row set through a TRowSetModel: the rows of a query (SetQuery; the grid re-runs
// the query to sort, unless the page holds every row of it: they are then put in the sorted query's
// order in memory) or rows held in memory (SetRowSet; sorted in memory). The row set's cursor
// follows the grid's current row and the other way round (FollowCursor).

#include <QColor>
#include <QFontMetrics>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "controls/GridColors.h"
#include "controls/GridColumn.h"
#include "controls/GridEditors.h"
#include "controls/RowSetModel.h"
#include "store/Colors.h"

class QMenu;
class TBaseQuery;
class TRowSet;
class TRowSetModel;
class TLBBrowseGrid;

// The delegate of the data grids: the row colours, and the cell editors from the column kinds'
// factories; in a cell editor Enter works as Tab.
class TLBGridDelegate : public TGridCellDelegate
{
    Q_OBJECT
public:
    explicit TLBGridDelegate(TLBBrowseGrid *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    // The editor opened last, while it is open.
    QWidget *OpenEditor() const { return m_editor; }
    // Whether the user typed into the open editor or chose in its pop-up.
    bool EditorTouched() const { return m_editor && m_touched; }
    // Whether the focused cell refuses what its editor holds; true after the message, the focus back
    // in the editor.
    bool Refused(QWidget *editor) const;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    TLBBrowseGrid *m_grid;
    mutable QPointer<QWidget> m_editor;
    mutable bool m_touched = false;
};

class TLBBrowseGrid : public QTableView
{
    Q_OBJECT
public:
    // Asked before a header click re-runs the query: the page may rewrite the sort text and set the
    // sort type to 2 for the client-side order.
    using TOnBeforeUserSort = std::function<void(QString &sortStr, int &sortType)>;

    explicit TLBBrowseGrid(QWidget *parent = nullptr);
    ~TLBBrowseGrid() override;

    // ---- data ----
    void SetColumns(std::vector<TGridColumn> columns);
    int GridColumnCount() const;
    const TGridColumn &GridColumn(int column) const;
    // The rows of an open query; a header click re-runs it sorted.
    void SetQuery(TBaseQuery *query);
    // Rows held in memory only; a header click sorts them in memory.
    void SetRowSet(TRowSet *rows);
    // The page filled the rows anew (its query re-opened with another filter, ...).
    void DataChanged();
    TRowSet *DataSet() const { return m_rows; }
    TBaseQuery *Query() const { return m_query; }
    TRowSetModel *GridModel() const { return m_model; }

    // ---- the properties of the grid ----
    TOnBeforeUserSort OnBeforeUserSort;
    // Whether the rows held are every row the query gives (the page has read them all): a header
    // click then orders them where they are, as the sorted query would give them, and the query is
    // not read again. Unset, or false, the query is re-run.
    std::function<bool()> HoldsAllRows;
    // Raised when a sort is about to read the query again: the rows held are replaced.
    std::function<void()> BeforeSortRequery;
    // Handed the row set's current record whenever it changes through the grid.
    std::function<void()> AfterScroll;
    TColor ColorOdd() const;
    void SetColorOdd(TColor color);
    TColor Coloreven() const;
    void SetColoreven(TColor color);
    bool ShowColumnListPopup = false;
    QString KeyFieldName = QStringLiteral("ID");
    // All records handed to the view at once; otherwise they are handed over while it scrolls.
    bool LoadAllRecords() const;
    void SetLoadAllRecords(bool on);
    // Whether the last mouse press in the grid hit a data row.
    bool HitOnRow() const { return m_hitOnRow; }
    // The page's query text without any sort wrapper, taken at the first sort.
    const QString &BaseQueryText() const { return m_baseQuery; }
    // The pop-up menu of a right click below the header.
    void SetPopupMenu(QMenu *menu);

    // ---- columns ----
    bool ColumnVisible(int column) const { return !isColumnHidden(column); }
    void SetColumnVisible(int column, bool visible)
    {
        setColumnHidden(column, !visible);
        FitFillColumn();
    }
    int FirstVisibleColumn() const;
    int LastVisibleColumn() const;
    // The column that takes the room the other visible columns leave, so that the columns fill a
    // wider grid; it never gets narrower than its design width. −1: none (the default).
    void SetFillColumn(int column);
    // Closes the cell editor of a column without keeping what it holds.
    void CancelCellEditor(int column);

    // ---- sorting ----
    // A click on a column's header.
    void UserSort(int column);
    // Re-runs the query with a sort text (field ASC|DESC), or orders the rows held when they are all
    // of the query's (HoldsAllRows); false when the sorted query failed and the base query was
    // opened again.
    bool RunSortedQuery(QString sortText);
    // The column carrying the sort mark (−1 for none) and its order.
    int SortColumn() const;
    Qt::SortOrder SortOrder() const;
    void ClearSortMarks();

    // ---- the cursor ----
    // The grid's current row moves to the row set's current record.
    void FollowCursor();
    // The record of the grid's current row (−1 for none).
    int CurrentRecord() const;

    // ---- the column layout ----
    // The ini file and section of the layout; without a section it is the window's and the grid's
    // object names joined by "_". With StoreToIni the layout is written back when the grid closes.
    QString IniFileName;
    QString IniSectionName;
    bool StoreToIni = false;
    QString LayoutSection() const;
    // Reads the layout (widths, order, visibility) when the file exists; the sort marks are cleared.
    void RestoreLayout();
    void StoreLayout() const;

    // ---- cell editors ----
    void SetEditorFactory(TColumnKind kind, std::shared_ptr<IGridEditorFactory> factory);
    const IGridEditorFactory &EditorFactory(TColumnKind kind) const;
    TLBGridDelegate *GridDelegate() const { return m_delegate; }

protected:
    // The number of the first row for the row colours: 1 while records load on demand, else 0.
    virtual int FirstRowNumber() const;
    void UpdateRowNumbering();
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The grid's lines where the view would draw them, as one-pixel fills: the view strokes them
    // with its pen, some thirty times the work of the fills (an eighth of a register's paint).
    void PaintGridLines(const QRegion &region);
    void FitFillColumn();
    // Changes the columns' widths or visibility; before the paint that shows the grid whole, without
    // a repaint of their own.
    void ChangeColumns(const std::function<void()> &change);
    void BindRows(TRowSet *rows, TBaseQuery *query);
    void ReopenBase(const QString &base);
    // Orders the rows in memory, as the query's "order by" would (AsQuery) or in the data set's own
    // order (GBK texts), and keeps the order for the rows the page changes later; false when they
    // cannot be ordered so.
    bool KeepClientSort(const QString &sortText, bool asQuery);
    // The text orders of the query's columns, as the engine's collations order them.
    TTextOrderOf QueryTextOrders() const;
    QVariant CurrentKeyValue() const;

    TRowSetModel *m_model;
    TLBGridDelegate *m_delegate;
    TRowSet *m_rows = nullptr;
    TBaseQuery *m_query = nullptr;
    QString m_baseQuery;
    // The order of the rows while it is made in memory (empty: none), made again whenever the page
    // changes the rows.
    QString m_clientSort;
    bool m_clientSortAsQuery = false;
    bool m_hitOnRow = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_layoutRead = false;
    bool m_following = false;
    int m_fillColumn = -1;
    bool m_fitting = false;
    // Hidden, or shown and not painted yet: the next paint paints every row and column.
    bool m_wholePaintDue = true;
    QPointer<QMenu> m_popupMenu;
    std::map<TColumnKind, std::shared_ptr<IGridEditorFactory>> m_factories;
};

// How a cell of the row being edited is painted: its edit text, or, for an empty cell that is not
// the focused one, the column's caption in grey italics as a hint of what to type.
struct TFocusedCellText {
    QString Text;
    QColor Color;
    bool Italic = false;
    Qt::Alignment Alignment = Qt::AlignLeft;
};
TFocusedCellText FocusedCellText(const QString &editText, const QString &caption, bool focusedCell,
                                 Qt::Alignment alignment);
// A cell's text as it fits a width: whole, or cut with "…" at its end so that a number too wide for
// its cell is marked as such and never shows as other digits.
QString FittedCellText(const QFontMetrics &metrics, const QString &text, int width);

class TLBEditGrid : public TLBBrowseGrid
{
    Q_OBJECT
public:
    // Asked when the focus moves to another column of the same row; CanPopup false keeps a pick
    // list up.
    using TOnPopupCellSelBoxEvent = std::function<void(int column, bool &canPopup)>;

    explicit TLBEditGrid(QWidget *parent = nullptr);
    using TLBBrowseGrid::edit;

    TOnPopupCellSelBoxEvent OnPopupCellSelBoxEvent;
    // Esc in the grid or in its cell editor (after the editor closed without keeping its text).
    std::function<void()> OnCancelKey;
    TColor ColorSelectRow = 0xFFFFFF;
    bool IsEditGrid() const { return m_isEditGrid; }
    // Switches row selection off (cell-by-cell entry) or on; acts only on a change.
    void SetIsEditGrid(bool on);
    bool RowSelect() const { return selectionBehavior() == QAbstractItemView::SelectRows; }
    void SetRowSelect(bool on);

    // The last visible column a user types into (not read-only, not calculated); −1 for none. Tab or
    // Enter there finishes the row.
    int LastEditableColumn() const;
    // The register keys; true when the key was used.
    bool HandleTab(bool shift);
    bool HandleDown();
    // Opens the cell editor of the focused cell when the grid is enabled, shown and focused.
    void ShowCellEditor();

protected:
    // Paints the row being edited over the painted grid.
    virtual void DrawFocusedRow(QPainter &painter);
    int FirstRowNumber() const override;
    void keyPressEvent(QKeyEvent *event) override;
    // A click on the row the cursor rests on (row selection after a delete) lets the page decide
    // again whether its cells are edited, as moving onto it does.
    void mousePressEvent(QMouseEvent *event) override;
    // A row selected as a whole is read-only: no cell editor opens in it.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool EditModeActive() const;
    void AppendAndFocus();
    void FocusCell(int row, int column);

    bool m_isEditGrid = true;
    bool m_sameRow = true;
    bool m_dropDownPending = false;
};
