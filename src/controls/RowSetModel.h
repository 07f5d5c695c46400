#pragma once
// The table model of the data grids over a row set of the query layer. The rows stay in the row
// set in their stored form; a cell's text is made in data() when the view asks for it, which it does
// for the rows on screen only. Rows are handed to the view in blocks while it scrolls (loading on
// demand) unless the model loads all records at once; a client-side sort order is kept as a
// permutation of the rows, the row set itself is never reordered.
//
// Editing writes the row set: the first changed cell puts its row into the edit state, and the row is
// finished (posted) before another row is written or appended, through the post step the grid sets
// (the query's Post for a grid over a query). An appended row that was never changed is dropped when
// it is finished.
//
// A register keeps an entry row: one empty row after the last record, there while no row is being
// appended, whatever row the cursor is on. It is no record of the row set (RecordOfRow gives −1);
// appending turns it into the appended row in place, and dropping an untouched appended row turns
// that back into the entry row.

#include <QAbstractTableModel>
#include <QColor>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "controls/GridColumn.h"

class TRowSet;

// How the texts of a sort key compare: in GBK byte order (a page's client-side sort), or as the
// engine's collations order them in an "order by" of the query: BINARY (the UTF-8 bytes) and
// NOCASE (the same with the ASCII letters A-Z taken as a-z).
enum class TTextOrder { Gbk, Binary, NoCase };
// The text order of a row-set column; none when its texts cannot be ordered as the query orders them.
using TTextOrderOf = std::function<std::optional<TTextOrder>(int field)>;

class TRowSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Rows handed to the view at a time while it loads on demand.
    static constexpr int FetchBlock = 256;

    explicit TRowSetModel(QObject *parent = nullptr);

    void SetColumns(std::vector<TGridColumn> columns);
    const std::vector<TGridColumn> &Columns() const { return m_columns; }
    const TGridColumn &Column(int column) const { return m_columns[size_t(column)]; }
    // The row-set column of a grid column; −1 when it has no field or the row set lacks it.
    int FieldIndex(int column) const;

    // A row set filled anew (or another one): the view starts over, the client sort is dropped.
    void SetRowSet(TRowSet *rows);
    TRowSet *RowSet() const { return m_rows; }
    void Reload() { SetRowSet(m_rows); }

    void SetLoadAllRecords(bool on);
    bool LoadAllRecords() const { return m_loadAll; }
    // The rows of the row set (the view may hold fewer while it loads on demand); 0 when closed.
    int RecordCount() const;
    // Makes sure the view holds the row of a record.
    void FetchUpTo(int row);
    // Count records were put before the first one (TRowSet::PrependRows): the view gets them as
    // rows inserted at the top; a client sort is dropped.
    void RecordsPrepended(int count);

    // The client-side sort: "Field ASC, Other DESC" (ASC when neither is given); blank keeps the row
    // set's order. NULL comes first, then numbers by value, then texts: in GBK byte order, or, with
    // TextOrderOf, in each column's order and with blobs after the texts, as the engine's "order by"
    // gives them. Rows equal on every key keep the row set's order. False, with the order unchanged,
    // when a field is not in the row set or TextOrderOf knows no order for it.
    bool SetClientSort(const QString &sortText, const TTextOrderOf &textOrderOf = {});
    const QString &ClientSort() const { return m_sortText; }

    // Grid rows and row-set records (the index among the row set's visible rows).
    int RecordOfRow(int row) const;
    int RowOfRecord(int record) const;

    // The text a cell shows (the column's text handler first) and the value an editor starts from.
    QString DisplayText(int record, int column) const;
    QVariant EditValue(int record, int column) const;

    // Writes a cell of a row: a text is read as the column's kind reads it; false, with nothing
    // written, for a read-only cell or a text the kind cannot take.
    bool WriteCell(int row, int column, const QVariant &value);
    // Appends an empty row after the last one; answers its grid row.
    int AppendRecord();
    // Finishes the row being edited (the post step); false when posting fails.
    bool FinishEdit();
    void SetPostStep(std::function<bool()> post) { m_post = std::move(post); }
    // Whether the row being appended holds nothing the user gave, so that finishing it drops it;
    // without a test of the page's, when none of its fields changed.
    void SetUntouchedTest(std::function<bool()> untouched) { m_untouched = std::move(untouched); }
    bool AppendedUntouched() const;
    // The text colour of a record's cells (an invalid colour keeps the grid's own).
    void SetRowColor(std::function<QColor(int record)> color) { m_rowColor = std::move(color); }
    bool Inserting() const;
    // The entry row after the last record (off by default).
    void SetEntryRow(bool on);
    bool EntryRow() const { return m_entryRow; }
    // Whether a grid row is the shown entry row.
    bool IsEntryRow(int row) const;

Q_SIGNALS:
    // A row was appended (the entry row taken, or a row added) and waits, in insert state, at a row.
    void RecordAppended(int row);

public:

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The roles a view asks for at once (as it paints a cell): the cell's text made once for them all.
    void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    // A role's value of a cell; Text gives the cell's text.
    QVariant RoleValue(const QModelIndex &index, int role, const std::function<QString()> &text) const;
    bool ToFieldValue(const TGridColumn &column, const QVariant &value, QVariant *out) const;
    void PositionOn(int record);
    int FetchedRecords() const { return std::min(m_fetched, RecordCount()); }
    bool WantsEntryRow() const;
    // Shows or hides the entry row as the row set's state asks.
    void SyncEntryRow();

    std::vector<TGridColumn> m_columns;
    TRowSet *m_rows = nullptr;
    bool m_loadAll = false;
    int m_fetched = 0;
    std::vector<int> m_order; // grid row → record while a client sort is set
    QString m_sortText;
    std::function<bool()> m_post;
    std::function<bool()> m_untouched;
    std::function<QColor(int record)> m_rowColor;
    bool m_entryRow = false;
    bool m_entryShown = false; // changes only between the view's begin and end notices
};
