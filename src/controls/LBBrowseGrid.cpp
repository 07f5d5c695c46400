/*
 * Shows a row set or the rows of a query in a table view, with sorting by header click, cell
 * editors and a column layout kept in an ini file. Binding rows ends in DataChanged, which hands
 * them to the model, repeats an order made in memory and follows the cursor. The cursor runs both
 * ways: currentChanged carries the view's row to the row set, FollowCursor the row set's record to
 * the view. The delegate picks an editor factory by column kind. The edit grid adds key movement,
 * appending after the last row, and editors opened by a posted message.
 */
#include "controls/LBBrowseGrid.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>

#include "controls/ControlUtils.h"
#include "controls/GridCellEditors.h"
#include "controls/GridPopup.h"
#include "controls/PopupHook.h"
#include "controls/RowSetModel.h"
#include "store/MessageBox.h"
#include "store/BaseQuery.h"
#include "store/LBIniFile.h"
#include "store/RowSet.h"
#include "store/SqlText.h"
#include "store/platform/WindowMessage.h"

namespace {

constexpr TColor DefaultColorOdd = 13756649;   // red 233, green 232, blue 209
constexpr TColor DefaultColorEven = 15858407;  // red 231, green 250, blue 241
const QString layoutKey = QStringLiteral("HeaderState");

// Whether the focus left the editor for a pop-up or dialog window (the editor's own pop-up). A pop-up
// that is closing has already given up being the active pop-up, yet its result is still to be written
// back: while one runs, the editor keeps its edit.
bool PopupTookTheFocus(const QWidget *editor)
{
    if (PopupHookForm() || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return true;
    const QWidget *focus = QApplication::focusWidget();
    // A focus that moved within the editor's own window, or that no widget here holds, counts as
    // leaving the cell.
    if (!editor || !focus || focus->window() == editor->window())
        return false;
    const Qt::WindowType type = focus->window()->windowType();
    return type == Qt::Popup || type == Qt::Dialog;
}

} // namespace

// ---- the delegate ----

TLBGridDelegate::TLBGridDelegate(TLBBrowseGrid *grid) : TGridCellDelegate(grid), m_grid(grid)
{
}

QWidget *TLBGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const TGridColumn &column = m_grid->GridColumn(index.column());
    // The editor is remembered because eventFilter, CancelCellEditor and ShowCellEditor must tell
    // the open editor from others. A new editor starts as untouched.
    m_editor = m_grid->EditorFactory(column.Kind).CreateEditor(parent, column);
    m_touched = false;
    return m_editor;
}

void TLBGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    m_grid->EditorFactory(m_grid->GridColumn(index.column()).Kind).SetEditValue(editor, index.data(Qt::EditRole));
}

// An edit can also end without a leaving key, for instance by a click elsewhere, so the refusal is
// tested here again and not just in Refused. An empty refusal means the value may be written.
void TLBGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const IGridEditorFactory &factory = m_grid->EditorFactory(m_grid->GridColumn(index.column()).Kind);
    const QString refusal = factory.Refusal(editor);
    if (!refusal.isEmpty()) {
        // The cell keeps its value; the user is told why.
        ShowMsgBox(refusal);
        return;
    }
    model->setData(index, factory.EditValue(editor));
}

// Tests the open editor before a leaving key takes effect. The column comes from the grid's
// current index, since the event filter knows just the editor. The message box takes the focus, so
// it is given back to let the user correct the text.
bool TLBGridDelegate::Refused(QWidget *editor) const
{
    const QModelIndex index = m_grid->currentIndex();
    if (!editor || !index.isValid())
        return false;
    const QString refusal = m_grid->EditorFactory(m_grid->GridColumn(index.column()).Kind).Refusal(editor);
    if (refusal.isEmpty())
        return false;
    ShowMsgBox(refusal);
    editor->setFocus();
    return true;
}

void TLBGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // A closed editor lives on until its deferred deletion; it is no longer the open one.
    if (editor == m_editor)
        m_editor = nullptr;
    TGridCellDelegate::destroyEditor(editor, index);
}

bool TLBGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Typing marks the edit as touched: input method events, keys that carry text, Delete and
    // Backspace. Arrow keys carry no text and leave the mark as it is. For an input method event
    // the key pointer is null, which the next test checks first.
    if (object == m_editor && (event->type() == QEvent::InputMethod || event->type() == QEvent::KeyPress)) {
        const auto *key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
        if (!key || !key->text().isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
            m_touched = true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool leaving = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab
                             || key->key() == Qt::Key_Backtab;
        // A text the cell cannot take keeps the editor open: the key goes nowhere.
        if (leaving && Refused(qobject_cast<QWidget *>(object)))
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto *editor = qobject_cast<QWidget *>(object);
            // The value has to be committed before the editor is closed. The hint gives the
            // direction, which the edit grid reads in closeEditor: Enter goes forward, Shift+Enter
            // back.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, (key->modifiers() & Qt::ShiftModifier) ? EditPreviousItem : EditNextItem);
            return true;
        }
    }
    // A double click into the open editor is a double click on its row.
    if (event->type() == QEvent::MouseButtonDblClick && object == m_editor)
        Q_EMIT m_grid->doubleClicked(m_grid->currentIndex());
    // The editor's own pop-up (pick list, calculator, calendar) takes the focus while it runs: the
    // edit goes on until the pop-up has written its result.
    if (event->type() == QEvent::FocusOut && PopupTookTheFocus(qobject_cast<QWidget *>(object))) {
        // The pop-up may write a result without a key reaching the editor, so the edit counts as
        // touched. Returning here keeps the event from the base filter.
        m_touched = m_touched || object == m_editor;
        return false;
    }
    return TGridCellDelegate::eventFilter(object, event);
}

// ---- the browse grid ----

TLBBrowseGrid::TLBBrowseGrid(QWidget *parent)
    : QTableView(parent), m_model(new TRowSetModel(this)), m_delegate(new TLBGridDelegate(this))
{
    TGridColors colors;
    colors.Odd = DefaultColorOdd;
    colors.Even = DefaultColorEven;
    m_delegate->SetColors(colors);
    setItemDelegate(m_delegate);
    setModel(m_model);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    // In a plain browse grid no click or key opens an editor; the edit grid sets its own triggers.
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    setGridStyle(Qt::NoPen); // the cells keep their room for the lines, PaintGridLines draws them
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height follows the font: a font height of 15 gives rows of 21.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setSectionsClickable(true);
    // Mouse events of a header arrive at its viewport, so the filter for the right click has to
    // sit there.
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TLBBrowseGrid::UserSort);
    UpdateRowNumbering();
}

void TLBBrowseGrid::SetFillColumn(int column)
{
    // The signal is connected when a fill column is set for the first time. Going from column 2 to
    // 5 adds no second connection, since the handler reads m_fillColumn when the signal comes.
    if (m_fillColumn < 0)
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
            if (section != m_fillColumn)
                FitFillColumn();
        });
    m_fillColumn = column;
    FitFillColumn();
}

// Gives the fill column the room the other visible columns leave, but no less than its configured
// width. With a viewport of 500, others of 380 and a configured width of 100 it becomes 120; with
// others of 450 it stays 100 and the grid scrolls sideways.
void TLBBrowseGrid::FitFillColumn()
{
    if (m_fitting || m_fillColumn < 0 || m_fillColumn >= GridColumnCount() || isColumnHidden(m_fillColumn))
        return;
    int others = 0;
    for (int c = 0; c < GridColumnCount(); ++c)
        if (c != m_fillColumn && !isColumnHidden(c))
            others += columnWidth(c);
    const int width = std::max(GridColumn(m_fillColumn).Width, viewport()->width() - others);
    if (width == columnWidth(m_fillColumn))
        return;
    // Setting a width can resize the viewport or signal a section change, and both lead back here.
    // The flag stops that inner call, and its former value is put back afterwards.
    const bool fitting = std::exchange(m_fitting, true);
    ChangeColumns([&] { setColumnWidth(m_fillColumn, width); });
    m_fitting = fitting;
}

// A resize fits the fill column before the view handles the event. Once a paint has been handled
// the grid has been shown, so ChangeColumns may go back to the normal way with its own repaints.
bool TLBBrowseGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize)
        FitFillColumn();
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Paint)
        m_wholePaintDue = false;
    return handled;
}

void TLBBrowseGrid::paintEvent(QPaintEvent *event)
{
    // The cells are painted first; lines drawn before them would be covered by the cell
    // backgrounds.
    QTableView::paintEvent(event);
    if (showGrid())
        PaintGridLines(event->region());
}

// Draws the grid lines for just the exposed rectangles. Each is cut to the area the cells take;
// then one line is filled at the bottom of each visible row and at the outer edge of each visible
// column in it.
void TLBBrowseGrid::PaintGridLines(const QRegion &region)
{
    QHeaderView *across = horizontalHeader(), *down = verticalHeader();
    if (across->count() == 0 || down->count() == 0)
        return;
    const bool rightToLeft = isRightToLeft();
    // The cells' area: the view paints no grid below the last row nor beside the last column.
    const int cellsBottom = down->length() - down->offset() - 1;
    // Left to right this is the last pixel column of the cells: 300 wide and unscrolled gives 299.
    // Right to left it is subtracted from the viewport width instead: 500 less 300 gives 200 as
    // the first pixel column, so nothing is taken off.
    const int cellsEdge = across->length() - across->offset() - (rightToLeft ? 0 : 1);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The style returns the colour as a signed integer; the cast restores the unsigned value that
    // fromRgba expects.
    const QColor color = QColor::fromRgba(unsigned(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool outerLines = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    QPainter painter(viewport());
    for (QRect area : region) {
        area.setBottom(std::min(area.bottom(), cellsBottom));
        if (rightToLeft)
            area.setLeft(std::max(area.left(), viewport()->width() - cellsEdge));
        else
            area.setRight(std::min(area.right(), cellsEdge));
        // A rectangle wholly below the last row or beside the last column has nothing left after
        // the cut.
        if (!area.isValid())
            continue;
        // A position where no section lies gives -1; the range then starts at the first section or
        // ends at the last. In a right-to-left grid the first column is at the right, so the two
        // sides swap.
        const int top = std::max(0, down->visualIndexAt(area.top()));
        int bottom = down->visualIndexAt(area.bottom());
        if (bottom < 0)
            bottom = down->count() - 1;
        int left = across->visualIndexAt(rightToLeft ? area.right() : area.left());
        int right = across->visualIndexAt(rightToLeft ? area.left() : area.right());
        if (left < 0)
            left = 0;
        if (right < 0)
            right = across->count() - 1;
        const auto lineAcross = [&](int y) { painter.fillRect(QRect(area.left(), y, area.width(), 1), color); };
        const auto lineDown = [&](int x) { painter.fillRect(QRect(x, area.top(), 1, area.height()), color); };
        // The loops run over visual positions, because moved columns are numbered differently on
        // the screen than in the model; each is turned into its logical index before sizes are
        // asked for.
        for (int v = top; v <= bottom; ++v) {
            const int row = down->logicalIndex(v);
            if (!down->isSectionHidden(row))
                lineAcross(rowViewportPosition(row) + rowHeight(row) - 1);
        }
        for (int h = left; h <= right; ++h) {
            const int column = across->logicalIndex(h);
            if (!across->isSectionHidden(column))
                lineDown(columnViewportPosition(column) + (rightToLeft ? 0 : columnWidth(column) - 1));
        }
        // Where the style asks for them, the top line of the first row and the outer line of the
        // first column in the area, when no header is beside them and they begin at its edge.
        const int firstRow = down->logicalIndex(top), firstColumn = across->logicalIndex(left);
        const int rowEdge = rowViewportPosition(firstRow);
        const int columnEdge = columnViewportPosition(firstColumn) + (rightToLeft ? columnWidth(firstColumn) - 1 : 0);
        if (outerLines && across->isHidden() && rowEdge == area.top())
            lineAcross(rowEdge);
        if (outerLines && down->isHidden() && columnEdge == (rightToLeft ? area.right() : area.left()))
            lineDown(columnEdge);
    }
}

// Runs a change of column widths, order or visibility. While a whole paint is due the header is
// kept quiet, so the sectionResized handler does not run either; SetColumns and RestoreLayout
// therefore call FitFillColumn themselves afterwards.
void TLBBrowseGrid::ChangeColumns(const std::function<void()> &change)
{
    if (!m_wholePaintDue) {
        change();
        return;
    }
    // The view would repaint the columns right of a changed one once the event loop turns, after
    // the paint that shows the grid: the rows painted twice. That paint shows every column as it
    // is now, so only the geometries follow.
    {
        const QSignalBlocker quiet(horizontalHeader());
        change();
    }
    // The header's signals are free again by now, so the view can work out its scroll ranges in
    // the normal way.
    updateGeometries();
}

TLBBrowseGrid::~TLBBrowseGrid()
{
    // The header is a child widget and is still alive in this body, so its state can be saved
    // here.
    if (StoreToIni)
        StoreLayout();
}

void TLBBrowseGrid::SetColumns(std::vector<TGridColumn> columns)
{
    // The model gets the columns first, since the header has no sections to size or hide before
    // that.
    m_model->SetColumns(std::move(columns));
    ChangeColumns([this] {
        for (int c = 0; c < GridColumnCount(); ++c) {
            setColumnWidth(c, GridColumn(c).Width);
            setColumnHidden(c, !GridColumn(c).Visible);
        }
    });
    FitFillColumn();
}

int TLBBrowseGrid::GridColumnCount() const
{
    return int(m_model->Columns().size());
}

const TGridColumn &TLBBrowseGrid::GridColumn(int column) const
{
    return m_model->Column(column);
}

void TLBBrowseGrid::BindRows(TRowSet *rows, TBaseQuery *query)
{
    m_rows = rows;
    m_query = query;
    // The remembered base text belongs to the query bound before; the first sort of the new one
    // sets it again.
    m_baseQuery.clear();
    // The step holds the query by pointer, so the query has to live as long as it is bound. A
    // plain row set has nothing to post and gets an empty step.
    if (query)
        m_model->SetPostStep([query] { return query->Post(); });
    else
        m_model->SetPostStep({});
    DataChanged();
}

void TLBBrowseGrid::SetQuery(TBaseQuery *query)
{
    // A null query unbinds the rows as well.
    BindRows(query ? &query->RowSet() : nullptr, query);
}

void TLBBrowseGrid::SetRowSet(TRowSet *rows)
{
    BindRows(rows, nullptr);
}

void TLBBrowseGrid::DataChanged()
{
    m_model->SetRowSet(m_rows);
    // An order made in memory is made again over the rows as the page left them (a deleted row
    // hidden), so that the sort mark keeps telling the order of the rows.
    if (!m_clientSort.isEmpty()
        && !m_model->SetClientSort(m_clientSort, m_clientSortAsQuery ? QueryTextOrders() : TTextOrderOf()))
        ClearSortMarks();
    UpdateRowNumbering();
    // Comes last, because the row of a record is known only when the model has its rows in their
    // final order.
    FollowCursor();
}

TColor TLBBrowseGrid::ColorOdd() const
{
    return m_delegate->Colors().Odd;
}

void TLBBrowseGrid::SetColorOdd(TColor color)
{
    TGridColors colors = m_delegate->Colors();
    colors.Odd = color;
    m_delegate->SetColors(colors);
    // The cells are painted on the viewport, so that is what must be updated.
    viewport()->update();
}

TColor TLBBrowseGrid::Coloreven() const
{
    return m_delegate->Colors().Even;
}

void TLBBrowseGrid::SetColoreven(TColor color)
{
    TGridColors colors = m_delegate->Colors();
    colors.Even = color;
    m_delegate->SetColors(colors);
    viewport()->update();
}

bool TLBBrowseGrid::LoadAllRecords() const
{
    return m_model->LoadAllRecords();
}

void TLBBrowseGrid::SetLoadAllRecords(bool on)
{
    m_model->SetLoadAllRecords(on);
    // The number of the first row depends on this setting and has to be handed to the delegate
    // again.
    UpdateRowNumbering();
}

int TLBBrowseGrid::FirstRowNumber() const
{
    // The record number counts from 1; a position in the grid from 0.
    return !LoadAllRecords() && m_rows && m_rows->Active() ? 1 : 0;
}

void TLBBrowseGrid::UpdateRowNumbering()
{
    // FirstRowNumber is virtual, so an edit grid gives its own start here. Call this whenever the
    // rows, the load mode or the edit mode change.
    m_delegate->SetFirstRowNumber(FirstRowNumber());
    viewport()->update();
}

int TLBBrowseGrid::FirstVisibleColumn() const
{
    // Searched in screen order, since the user can move columns. The result is the logical column,
    // or -1 when all are hidden.
    for (int v = 0; v < horizontalHeader()->count(); ++v) {
        const int c = horizontalHeader()->logicalIndex(v);
        if (!isColumnHidden(c))
            return c;
    }
    return -1;
}

int TLBBrowseGrid::LastVisibleColumn() const
{
    for (int v = horizontalHeader()->count() - 1; v >= 0; --v) {
        const int c = horizontalHeader()->logicalIndex(v);
        if (!isColumnHidden(c))
            return c;
    }
    return -1;
}

void TLBBrowseGrid::CancelCellEditor(int column)
{
    // The base version is called by name on purpose: the edit grid's closeEditor answers this hint
    // by calling OnCancelKey, and cancelling one cell here must not cancel the whole row.
    if (state() == EditingState && currentIndex().column() == column && m_delegate->OpenEditor())
        QTableView::closeEditor(m_delegate->OpenEditor(), QAbstractItemDelegate::RevertModelCache);
}

// ---- sorting ----

// The grid keeps the mark itself: the header flips its indicator on a click before the click
// reaches UserSort, which would read the order already turned.
int TLBBrowseGrid::SortColumn() const
{
    return m_sortColumn;
}

Qt::SortOrder TLBBrowseGrid::SortOrder() const
{
    return m_sortOrder;
}

void TLBBrowseGrid::ClearSortMarks()
{
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    // With the text gone, DataChanged no longer repeats the order made in memory.
    m_clientSort.clear();
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

// The key of the current record, or an invalid value when there are no rows, no key column or no
// current record. RecNo counts from 1 and Value from 0, hence the -1.
QVariant TLBBrowseGrid::CurrentKeyValue() const
{
    const int key = m_rows ? m_rows->IndexOf(KeyFieldName) : -1;
    return key >= 0 && m_rows->HasCurrent() ? m_rows->Value(m_rows->RecNo() - 1, key) : QVariant();
}

void TLBBrowseGrid::UserSort(int column)
{
    // The header's own flip is undone: the mark changes only when the rows are sorted.
    horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
    horizontalHeader()->setSortIndicatorShown(m_sortColumn >= 0);
    // Sorting while a cell or a row is being edited would move the row away under the edit, so the
    // click is dropped.
    if (!m_rows || !m_rows->Active() || state() == EditingState || m_rows->Editing())
        return;
    // A calculated column has no field of its own to order by.
    if (column < 0 || column >= GridColumnCount() || GridColumn(column).Calculated)
        return;
    const int field = m_model->FieldIndex(column);
    if (field < 0)
        return;
    const QVariant key = CurrentKeyValue();
    // The first click on a column sorts ascending, the second descending, the third ascending
    // again; a click on another column starts with ascending.
    const bool descending = SortColumn() == column && SortOrder() == Qt::AscendingOrder;
    m_sortColumn = column;
    m_sortOrder = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    horizontalHeader()->setSortIndicator(column, m_sortOrder);
    horizontalHeader()->setSortIndicatorShown(true);
    const QString sortText = sqltext::QuoteIdentifier(m_rows->Column(field).name)
                             + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    try {
        // Without a query, or with all records loaded, the model orders the rows it has. Otherwise
        // the query is run again with the order in its text.
        if (!m_query || LoadAllRecords()) {
            // Rows in memory are sorted in memory.
            KeepClientSort(sortText, false);
        } else {
            RunSortedQuery(sortText);
        }
    } catch (...) {
        // A failed sort leaves the rows as they came; nothing is shown.
    }
    // Rows sorted where they are held keep the cursor on its row.
    if (key.isValid() && CurrentKeyValue() != key)
        m_rows->Locate(KeyFieldName, {key});
    FollowCursor();
}

void TLBBrowseGrid::ReopenBase(const QString &base)
{
    // The parameters are copied before the query is opened again, so opening cannot disturb what
    // is passed to it.
    const SqlParams params = m_query->Params();
    m_query->OpenSQL(base, params);
    m_model->SetRowSet(m_rows);
}

// Orders the rows of a query by one of three ways: in memory when the page says all rows are held,
// by wrapping the base text in an outer select, or by running the query's own text and then
// sorting in memory. A failure puts the base query back and clears the marks. Returns whether the
// order was made.
bool TLBBrowseGrid::RunSortedQuery(QString sortText)
{
    if (!m_query)
        return false;
    const SqlParams params = m_query->Params();
    const QString current = m_query->SQL().trimmed();
    if (m_baseQuery.isEmpty())
        m_baseQuery = current;
    // 1 lets the query do the ordering; a handler may set another value to have it done in memory,
    // and may also change the sort text.
    int sortType = 1;
    if (OnBeforeUserSort)
        OnBeforeUserSort(sortText, sortType);
    // No rows have to be read again in this case. If the query would have done the ordering, texts
    // are compared by its collations, so the result matches. When the model refuses the sort, the
    // query is run after all.
    if (HoldsAllRows && HoldsAllRows() && KeepClientSort(sortText, sortType == 1)) {
        UpdateRowNumbering();
        return true;
    }
    // From here the query gives the order, so DataChanged must not lay an old one over it.
    m_clientSort.clear();
    if (BeforeSortRequery)
        BeforeSortRequery();
    bool opened;
    if (sortType == 1) {
        // The page may have changed its query since the last sort.
        if (!current.contains(m_baseQuery))
            m_baseQuery = current;
        // A blank sort text runs the base as it is, since an order clause without a column would
        // be an error.
        const QString sql = sortText.trimmed().isEmpty()
                                ? m_baseQuery
                                : QStringLiteral("select * from (") + m_baseQuery + QStringLiteral(") order by ") + sortText;
        opened = m_query->OpenSQL(sql, params);
        // The query now holds other rows, so the model has to take the row set anew.
        m_model->SetRowSet(m_rows);
    } else {
        opened = m_query->OpenSQL(m_query->SQL(), params);
        m_model->SetRowSet(m_rows);
        opened = opened && KeepClientSort(sortText, false);
    }
    // The grid goes back to the unsorted rows, and the header must then claim no order.
    if (!opened) {
        ReopenBase(m_baseQuery);
        ClearSortMarks();
    }
    UpdateRowNumbering();
    return opened;
}

bool TLBBrowseGrid::KeepClientSort(const QString &sortText, bool asQuery)
{
    // Text and comparison mode are kept only after a successful sort, because DataChanged repeats
    // exactly these.
    if (!m_model->SetClientSort(sortText, asQuery ? QueryTextOrders() : TTextOrderOf()))
        return false;
    m_clientSort = sortText.trimmed();
    m_clientSortAsQuery = asQuery;
    return true;
}

TTextOrderOf TLBBrowseGrid::QueryTextOrders() const
{
    // Maps the column collations BINARY and NOCASE to the matching text order, so a sort in memory
    // agrees with an ORDER BY. Another collation, or no query, gives no order.
    return [query = m_query](int field) -> std::optional<TTextOrder> {
        const QString collation = query ? query->ColumnCollation(field) : QString();
        if (collation == QLatin1String("BINARY"))
            return TTextOrder::Binary;
        if (collation == QLatin1String("NOCASE"))
            return TTextOrder::NoCase;
        return std::nullopt;
    };
}

// ---- the cursor ----

int TLBBrowseGrid::CurrentRecord() const
{
    return m_model->RecordOfRow(currentIndex().row());
}

// Moves the view to the row set's current record and keeps the column. Nothing happens without a
// current record or when the record has no row in the view.
void TLBBrowseGrid::FollowCursor()
{
    if (!m_rows || !m_rows->HasCurrent() || m_following)
        return;
    // RecNo 5 is record 4 counted from 0, and a sort may show it in quite another row.
    const int row = m_model->RowOfRecord(m_rows->RecNo() - 1);
    if (row < 0)
        return;
    // The model hands out its rows in portions; the row has to be there before an index to it can
    // be made.
    m_model->FetchUpTo(row);
    const int column = currentIndex().isValid() ? currentIndex().column() : FirstVisibleColumn();
    // Moving the current cell runs currentChanged and with it AfterScroll, whose handler may
    // refresh the grid. The flag stops a second round from in there.
    m_following = true;
    setCurrentIndex(m_model->index(row, std::max(column, 0)));
    scrollTo(currentIndex());
    m_following = false;
}

void TLBBrowseGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // A move within the row leaves the record alone. On the first selection the previous row is
    // -1, so it counts as a change.
    if (!m_rows || !current.isValid() || current.row() == previous.row())
        return;
    const int record = m_model->RecordOfRow(current.row());
    // Entering the entry row appends the new row there (the row being edited is finished first).
    if (m_model->IsEntryRow(current.row()))
        m_model->AppendRecord();
    else if (m_rows->Editing() && m_rows->RecNo() - 1 != record)
        m_model->FinishEdit();
    // Finishing may have dropped an empty new row before this one; the index stays valid.
    const int now = m_model->RecordOfRow(currentIndex().row());
    // The row set is moved only if it stands elsewhere, and not while a row is being edited, such
    // as the one just appended. Record 4 becomes RecNo 5.
    if (now >= 0 && !m_rows->Editing() && m_rows->RecNo() != now + 1)
        m_rows->SetRecNo(now + 1);
    if (AfterScroll)
        AfterScroll();
}

// ---- the mouse ----

void TLBBrowseGrid::SetPopupMenu(QMenu *menu)
{
    m_popupMenu = menu;
}

void TLBBrowseGrid::mousePressEvent(QMouseEvent *event)
{
    // The hit is worked out before anything else, as later steps may scroll or change the rows.
    // The menu's popup returns at once, so the press still selects the row beneath it.
    const bool onRow = indexAt(event->position().toPoint()).isValid();
    if (event->button() == Qt::RightButton && m_popupMenu)
        m_popupMenu->popup(event->globalPosition().toPoint());
    m_hitOnRow = onRow;
    QTableView::mousePressEvent(event);
}

bool TLBBrowseGrid::eventFilter(QObject *object, QEvent *event)
{
    if (object == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            if (ShowColumnListPopup)
                ShowColumnChooser(this, mouse->globalPosition().toPoint());
            // The right press is used up even when the column list is switched off, so the header
            // does not act on it.
            return true;
        }
    }
    return QTableView::eventFilter(object, event);
}

// ---- the layout ----

void TLBBrowseGrid::showEvent(QShowEvent *event)
{
    // Read at the first showing and not again, so later hiding and showing keeps the user's
    // changes. The ini names and object names it needs are not known in the constructor.
    if (!m_layoutRead) {
        m_layoutRead = true;
        RestoreLayout();
    }
    QTableView::showEvent(event);
}

void TLBBrowseGrid::hideEvent(QHideEvent *event)
{
    // Shown again, the grid is painted whole.
    m_wholePaintDue = true;
    QTableView::hideEvent(event);
}

QString TLBBrowseGrid::LayoutSection() const
{
    if (!IniSectionName.isEmpty())
        return IniSectionName;
    // A window named MainFm with a grid named Grid1 gives the section MainFm_Grid1.
    return window()->objectName() + QLatin1Char('_') + objectName();
}

void TLBBrowseGrid::RestoreLayout()
{
    if (IniFileName.isEmpty() || !QFileInfo::exists(IniFileName))
        return;
    const QString state = TLBIniFile(IniFileName).ReadString(LayoutSection(), layoutKey, QString());
    // The saved state holds order, widths and hidden columns, and replaces what SetColumns set. It
    // is binary and is therefore kept as hex text in the ini file.
    if (!state.isEmpty())
        ChangeColumns([&] { horizontalHeader()->restoreState(QByteArray::fromHex(state.toLatin1())); });
    // The headers claim no order the query does not have.
    ClearSortMarks();
    // The stored widths may come from a window of another size, so the fill column is fitted once
    // more.
    FitFillColumn();
}

void TLBBrowseGrid::StoreLayout() const
{
    if (IniFileName.isEmpty())
        return;
    TLBIniFile(IniFileName).WriteString(LayoutSection(), layoutKey,
                                        QString::fromLatin1(horizontalHeader()->saveState().toHex()));
}

// ---- cell editors ----

void TLBBrowseGrid::SetEditorFactory(TColumnKind kind, std::shared_ptr<IGridEditorFactory> factory)
{
    m_factories[kind] = std::move(factory);
}

const IGridEditorFactory &TLBBrowseGrid::EditorFactory(TColumnKind kind) const
{
    const auto it = m_factories.find(kind);
    // A factory set to null counts as none, and the default for the kind takes over.
    return it != m_factories.end() && it->second ? *it->second : *DefaultEditorFactory(kind);
}

// ---- the row being edited ----

TFocusedCellText FocusedCellText(const QString &editText, const QString &caption, bool focusedCell,
                                 Qt::Alignment alignment)
{
    // An empty cell outside the focus shows its column caption in grey italics, left-aligned, as a
    // hint of what belongs there. The focused cell stays empty for typing.
    if (!editText.trimmed().isEmpty() || focusedCell)
        return {editText, QColor(Qt::black), false, alignment};
    return {caption, QColor(128, 128, 128), true, Qt::AlignLeft};
}

QString FittedCellText(const QFontMetrics &metrics, const QString &text, int width)
{
    return metrics.elidedText(text, Qt::ElideRight, width);
}

// ---- the edit grid ----

TLBEditGrid::TLBEditGrid(QWidget *parent) : TLBBrowseGrid(parent)
{
    // A new edit grid keeps the row selection its layout gives it. A double click is the page's (it
    // opens the row's dialog): it opens no cell editor.
    setEditTriggers(EditKeyPressed | AnyKeyPressed | SelectedClicked);
    // While the base constructor runs, its own FirstRowNumber is called; this second call uses the
    // edit grid's.
    UpdateRowNumbering();
}

void TLBEditGrid::SetIsEditGrid(bool on)
{
    // A repeated call must change nothing, or it would undo a selection mode set meanwhile by
    // SetRowSelect.
    if (on == m_isEditGrid)
        return;
    m_isEditGrid = on;
    // Editing works on single cells, browsing on whole rows.
    SetRowSelect(!on);
    UpdateRowNumbering();
}

void TLBEditGrid::SetRowSelect(bool on)
{
    setSelectionBehavior(on ? SelectRows : SelectItems);
    viewport()->update();
}

int TLBEditGrid::FirstRowNumber() const
{
    return m_isEditGrid ? 0 : TLBBrowseGrid::FirstRowNumber();
}

bool TLBEditGrid::EditModeActive() const
{
    return m_isEditGrid && DataSet() && DataSet()->Active();
}

void TLBEditGrid::FocusCell(int row, int column)
{
    // Stepping back from the first row gives row -1, which simply stays where it is.
    if (row < 0 || column < 0)
        return;
    GridModel()->FetchUpTo(row);
    setCurrentIndex(GridModel()->index(row, column));
}

void TLBEditGrid::AppendAndFocus()
{
    const int row = GridModel()->AppendRecord();
    // A negative row means nothing was appended; the selection mode and the focus stay as they
    // were.
    if (row < 0)
        return;
    // Row selection has to go first, because edit and ShowCellEditor open nothing while it is on.
    SetRowSelect(false);
    FocusCell(row, FirstVisibleColumn());
}

int TLBEditGrid::LastEditableColumn() const
{
    for (int v = horizontalHeader()->count() - 1; v >= 0; --v) {
        const int c = horizontalHeader()->logicalIndex(v);
        // Row 0 is asked on behalf of the column, so the rows are taken to agree on which columns
        // can be edited. If none qualifies, the last visible column is used.
        if (!isColumnHidden(c) && (GridModel()->flags(GridModel()->index(0, c)) & Qt::ItemIsEditable))
            return c;
    }
    return LastVisibleColumn();
}

// Handles Tab and Enter in edit mode. True means the key is done with; false leaves the step to
// the next or previous cell to the caller.
bool TLBEditGrid::HandleTab(bool shift)
{
    if (!EditModeActive())
        return false;
    const int row = currentIndex().row();
    // The read-only cells after the last one typed into (the running balance) are no stop.
    const int lastEditable = LastEditableColumn();
    // The positions are compared as seen on the screen. With the columns name, amount and a
    // read-only balance, Tab in amount already finishes the row.
    const bool finished = RowSelect()
                          || (lastEditable >= 0
                              && horizontalHeader()->visualIndex(currentIndex().column()) >= horizontalHeader()->visualIndex(lastEditable));
    // A row being inserted counts as the last one, wherever it stands.
    const bool lastOrNew = GridModel()->Inserting() || row == GridModel()->RecordCount() - 1;
    if (finished && lastOrNew && !shift) {
        AppendAndFocus();
        return true;
    }
    if (!RowSelect())
        return false;
    // With whole rows selected, Shift+Tab goes to the end of the row above and Tab to the start of
    // the row below.
    if (shift)
        FocusCell(row - 1, LastVisibleColumn());
    else
        FocusCell(row + 1, FirstVisibleColumn());
    return true;
}

// Down on the last or a new row appends another row; elsewhere false lets the view move down. On
// the last row of a closed data set the key is used up without effect.
bool TLBEditGrid::HandleDown()
{
    if (!m_isEditGrid || !DataSet())
        return false;
    const int row = currentIndex().row();
    if (!GridModel()->Inserting() && row != GridModel()->RecordCount() - 1)
        return false;
    if (DataSet()->Active())
        AppendAndFocus();
    return true;
}

void TLBEditGrid::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    Qt::KeyboardModifiers modifiers = event->modifiers();
    // Enter acts as Tab, and Backtab is turned into Tab with Shift, so one branch serves all of
    // them.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        key = Qt::Key_Tab;
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    if (key == Qt::Key_Tab) {
        const bool shift = modifiers & Qt::ShiftModifier;
        if (HandleTab(shift)) {
            event->accept();
            return;
        }
        // The view knows Tab and Backtab but not Enter as a step, so it gets a new event. Whether
        // it took the key is copied back, so an unused key can travel on to the parent.
        QKeyEvent tab(QEvent::KeyPress, shift ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
        TLBBrowseGrid::keyPressEvent(&tab);
        event->setAccepted(tab.isAccepted());
        return;
    }
    if (key == Qt::Key_Down && HandleDown()) {
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        if (OnCancelKey)
            OnCancelKey();
        // Accepted even without a handler, so Esc does not go on to the parent widget.
        event->accept();
        return;
    }
    TLBBrowseGrid::keyPressEvent(event);
}

void TLBEditGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    // A press on the row that is already current causes no currentChanged, so AfterScroll is
    // called here for it.
    if (m_isEditGrid && RowSelect() && event->button() == Qt::LeftButton && at.isValid()
        && at.row() == currentIndex().row() && AfterScroll)
        AfterScroll();
    TLBBrowseGrid::mousePressEvent(event);
}

bool TLBEditGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // While whole rows are selected no trigger may open an editor, whatever the edit triggers say.
    if (m_isEditGrid && RowSelect())
        return false;
    return TLBBrowseGrid::edit(index, trigger, event);
}

// Sorts the ways an editor closes: Esc goes back to the grid and tells the page, next and previous
// are steered here, and the rest is left to the view.
void TLBEditGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        // Esc in the editor: the cell keeps its value, and the page cancels the row's edit.
        TLBBrowseGrid::closeEditor(editor, hint);
        // The closing editor had the focus; the grid takes it so that the following keys arrive
        // here.
        setFocus();
        if (OnCancelKey)
            OnCancelKey();
        return;
    }
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        TLBBrowseGrid::closeEditor(editor, hint);
        return;
    }
    // The view is given no hint, or it would move by itself and the step would be taken twice.
    TLBBrowseGrid::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const bool shift = hint == QAbstractItemDelegate::EditPreviousItem;
    if (!HandleTab(shift)) {
        // Reached when HandleTab left the step open. An invalid index means there is no cell to go
        // to.
        const QModelIndex next = moveCursor(shift ? MovePrevious : MoveNext, Qt::NoModifier);
        if (next.isValid())
            setCurrentIndex(next);
    }
}

void TLBEditGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    m_sameRow = current.row() == previous.row();
    TLBBrowseGrid::currentChanged(current, previous);
    if (!m_isEditGrid || !current.isValid())
        return;
    if (!m_sameRow) {
        // DrawFocusedRow paints over a whole row, so both the old and the new row need repainting.
        viewport()->update();
        // Posted rather than called, so the editor opens after the change of cell is complete.
        PostMessage(this, CM_SHOWCELLEDITOR);
        return;
    }
    if (current.column() == previous.column())
        return;
    PostMessage(this, CM_SHOWCELLEDITOR);
    bool canPopup = true;
    // The page may forbid the drop-down for this column through the second argument.
    if (OnPopupCellSelBoxEvent)
        OnPopupCellSelBoxEvent(current.column(), canPopup);
    // The list drops down by itself only in a row being inserted; ShowCellEditor takes up the wish
    // when the posted message arrives.
    m_dropDownPending = canPopup && DataSet() && DataSet()->Active() && GridModel()->Inserting()
                        && GridColumn(current.column()).Kind == TColumnKind::PickList;
}

bool TLBEditGrid::event(QEvent *event)
{
    if (TMessageEvent *message = TMessageEvent::Of(event); message && message->Msg == CM_SHOWCELLEDITOR) {
        ShowCellEditor();
        return true;
    }
    return TLBBrowseGrid::event(event);
}

void TLBEditGrid::ShowCellEditor()
{
    // The wish is cleared before the checks below, so a request that opens nothing does not leave
    // it for a later cell.
    const bool dropDown = std::exchange(m_dropDownPending, false);
    QWidget *focus = QApplication::focusWidget();
    // The focus may lie in the grid or in a widget inside it, such as an open editor. If it has
    // gone elsewhere meanwhile, no editor may pull it back.
    if (!isEnabled() || !isVisible() || !(focus == this || isAncestorOf(focus)) || !currentIndex().isValid())
        return;
    // The request may have been posted while the grid was still editable (a register reading its
    // rows makes it so for a moment): a read-only grid, row or cell opens no editor.
    if (!m_isEditGrid || RowSelect() || !(model()->flags(currentIndex()) & Qt::ItemIsEditable))
        return;
    if (state() != EditingState)
        edit(currentIndex());
    if (dropDown && GridDelegate()->OpenEditor())
        EditorFactory(GridColumn(currentIndex().column()).Kind).DropDown(GridDelegate()->OpenEditor());
}

void TLBEditGrid::paintEvent(QPaintEvent *event)
{
    // The row is drawn over the finished cells and grid lines; an open editor is a child widget
    // and stays on top.
    TLBBrowseGrid::paintEvent(event);
    if (EditModeActive() && !RowSelect() && currentIndex().isValid()) {
        QPainter painter(viewport());
        DrawFocusedRow(painter);
    }
}

// Paints the current row cell by cell: background, fitted text, then a thin line above and a thick
// one below.
void TLBEditGrid::DrawFocusedRow(QPainter &painter)
{
    const int row = currentIndex().row();
    const int record = GridModel()->RecordOfRow(row);
    for (int c = 0; c < GridColumnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        QRect cell = visualRect(GridModel()->index(row, c));
        if (cell.isEmpty())
            continue;
        // A cell from 100 to 179 is filled up to 177, and one pixel more is then given back to the
        // text and lines. Above and below the fill reaches one pixel past the cell.
        cell.adjust(0, -1, -2, 1);
        painter.fillRect(cell, ToQColor(ColorSelectRow));
        cell.adjust(0, 0, 1, 0);
        const TGridColumn &column = GridColumn(c);
        TFocusedCellText look = FocusedCellText(GridModel()->DisplayText(record, c), column.Caption,
                                                c == currentIndex().column(), column.Alignment);
        QFont font = painter.font();
        // Set for each cell, since the painter would otherwise keep the italics of a caption drawn
        // before.
        font.setItalic(look.Italic);
        painter.setFont(font);
        painter.setPen(look.Color);
        // Cut to the width less 4 before it is measured, so the alignment below works with the
        // text really drawn.
        look.Text = FittedCellText(painter.fontMetrics(), look.Text, cell.width() - 4);
        const int width = painter.fontMetrics().horizontalAdvance(look.Text);
        int x = cell.left() + 1;
        // With a right edge at 178 and a text 40 wide the text starts at 135. A start left of the
        // cell falls back to one pixel inside it.
        if (look.Alignment & Qt::AlignRight)
            x = cell.right() - 3 - width;
        else if (look.Alignment & Qt::AlignHCenter)
            x = cell.center().x() - width / 2;
        if (x < cell.left())
            x = cell.left() + 1;
        const QRect textRect(x, cell.top() + 2, cell.right() - x, cell.height() - 2);
        // The clip holds for the text alone; the lines below lie partly outside it and need it
        // lifted.
        painter.save();
        painter.setClipRect(textRect);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, look.Text);
        painter.restore();
        painter.setPen(QPen(Qt::black, 1));
        // The lines begin one and two pixels left of the cell to close the gap to its neighbour,
        // so the row shows an unbroken line.
        painter.drawLine(cell.left() - 1, cell.top(), cell.right(), cell.top());
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(cell.left() - 2, cell.bottom(), cell.right(), cell.bottom());
    }
}
