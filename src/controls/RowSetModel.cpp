#include "controls/RowSetModel.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <optional>

#include "store/Currency.h"
#include "store/GbkText.h"
#include "store/RowSet.h"

namespace {

// Negative amounts show in red.
bool IsAmountColumn(const TGridColumn &column)
{
    return column.Kind == TColumnKind::Currency || column.Kind == TColumnKind::Calc;
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// A held value made ready for comparing, once per row: its kind in the order kinds sort in, and its
// number, or for a text or blob its rank among the key's texts and blobs by their bytes.
struct SortValue {
    enum Kind : uint8_t { Null, Integer, Real, Text, Blob } kind = Null;
    union {
        qint64 integer = 0;
        double real;
    };
};

// A text's bytes in a text order: GBK bytes, or UTF-8 bytes with the ASCII capitals folded for
// NOCASE (the engine folds them to small letters and then compares bytes).
QByteArray orderedBytes(const QString &text, TTextOrder order)
{
    if (order == TTextOrder::Gbk)
        return gbk::encode(text);
    QByteArray bytes = text.toUtf8();
    if (order == TTextOrder::NoCase)
        for (char &c : bytes)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    return bytes;
}

// The values of one sort key made ready for comparing. The bytes of a text or blob are made once for
// a run of rows that hold it (dates repeat row after row), and ranked once all are made, so that the
// sort compares numbers only. The data set's own sort reads a blob as a text; the engine puts blobs
// after every text and compares their bytes.
class TKeyValues
{
public:
    TKeyValues(const TRowSet &rows, TTextOrder order) : m_rows(rows), m_order(order) {}

    // A row's value; a text or blob holds the number of its bytes until Rank.
    SortValue Value(const TCell &cell)
    {
        SortValue s;
        switch (cell.kind) {
        case TCell::Null:
            break;
        case TCell::Integer:
            s.kind = SortValue::Integer;
            s.integer = cell.integer;
            break;
        case TCell::Real:
            s.kind = SortValue::Real;
            s.real = cell.real;
            break;
        case TCell::Text:
        case TCell::Blob:
            s.kind = cell.kind == TCell::Blob && m_order != TTextOrder::Gbk ? SortValue::Blob : SortValue::Text;
            s.integer = BytesOf(cell);
            break;
        }
        return s;
    }

    // Gives each text and blob of Values its rank by its bytes (equal bytes, equal ranks).
    void Rank(std::vector<SortValue> &values) const
    {
        std::vector<int> byBytes(m_bytes.size());
        for (size_t i = 0; i < byBytes.size(); ++i)
            byBytes[i] = int(i);
        std::sort(byBytes.begin(), byBytes.end(), [&](int a, int b) { return m_bytes[size_t(a)] < m_bytes[size_t(b)]; });
        std::vector<qint64> rank(m_bytes.size());
        for (size_t i = 0; i < byBytes.size(); ++i)
            rank[size_t(byBytes[i])] =
                i == 0 ? 0 : rank[size_t(byBytes[i - 1])] + (m_bytes[size_t(byBytes[i - 1])] == m_bytes[size_t(byBytes[i])] ? 0 : 1);
        for (SortValue &value : values)
            if (value.kind == SortValue::Text || value.kind == SortValue::Blob)
                value.integer = rank[size_t(value.integer)];
    }

private:
    qint64 BytesOf(const TCell &cell)
    {
        if (!m_bytes.empty() && cell.kind == m_last.kind
            && (cell.index == m_last.index || (cell.kind == TCell::Text && m_rows.TextOf(cell) == m_rows.TextOf(m_last))))
            return qint64(m_bytes.size() - 1);
        if (cell.kind == TCell::Text)
            m_bytes.push_back(orderedBytes(m_rows.TextOf(cell), m_order));
        else if (m_order == TTextOrder::Gbk)
            m_bytes.push_back(gbk::encode(QString::fromUtf8(m_rows.VariantOf(cell).toByteArray())));
        else
            m_bytes.push_back(m_rows.VariantOf(cell).toByteArray());
        m_last = cell;
        return qint64(m_bytes.size() - 1);
    }

    const TRowSet &m_rows;
    TTextOrder m_order;
    std::vector<QByteArray> m_bytes;
    TCell m_last; // the cell the last bytes were made of
};

template <typename T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool isNumber(const SortValue &v)
{
    return v.kind == SortValue::Integer || v.kind == SortValue::Real;
}

// NULL first, then the numbers by value (an integer against a real exactly: a long double holds
// every 64-bit integer), then the texts, then the blobs, each by its rank.
int compareValues(const SortValue &a, const SortValue &b)
{
    if (a.kind == SortValue::Integer && b.kind == SortValue::Integer)
        return threeWay(a.integer, b.integer);
    if (isNumber(a) && isNumber(b))
        return threeWay(a.kind == SortValue::Integer ? static_cast<long double>(a.integer) : a.real,
                        b.kind == SortValue::Integer ? static_cast<long double>(b.integer) : b.real);
    const int kindA = isNumber(a) ? SortValue::Integer : a.kind, kindB = isNumber(b) ? SortValue::Integer : b.kind;
    if (kindA != kindB || kindA == SortValue::Null)
        return threeWay(kindA, kindB);
    return threeWay(a.integer, b.integer);
}

struct SortKey {
    int field;
    bool descending;
    TTextOrder texts;
};

// The keys of a sort text ("Field ASC, Other DESC"); none when a field is not in the row set or the
// order of its texts is not known.
std::optional<std::vector<SortKey>> sortKeysOf(const QString &sortText, const TRowSet *rows, const TTextOrderOf &textOrderOf)
{
    std::vector<SortKey> keys;
    for (const QString &part : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString name = words.first();
        if (name.size() > 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        const int field = rows ? rows->IndexOf(name) : -1;
        if (field < 0)
            return std::nullopt;
        const std::optional<TTextOrder> texts = textOrderOf ? textOrderOf(field) : std::optional(TTextOrder::Gbk);
        if (!texts)
            return std::nullopt;
        keys.push_back({field, words.size() > 1 && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0, *texts});
    }
    return keys;
}

// The visible records in the order of the keys (grid row → record).
std::vector<int> sortedRecords(const TRowSet &rows, const std::vector<SortKey> &keys)
{
    std::vector<int> order(size_t(std::max(rows.RecordCount(), 0)));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Each value is made ready once, not at every comparison.
    std::vector<std::vector<SortValue>> values(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        TKeyValues key(rows, keys[k].texts);
        values[k].reserve(order.size());
        for (size_t r = 0; r < order.size(); ++r)
            values[k].push_back(key.Value(rows.Cell(rows.RowIndex(int(r)), keys[k].field)));
        key.Rank(values[k]);
    }
    // Rows equal on every key keep the row set's order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int c = compareValues(values[k][size_t(a)], values[k][size_t(b)]);
            if (c != 0)
                return keys[k].descending ? c > 0 : c < 0;
        }
        return false;
    });
    return order;
}

} // namespace

TRowSetModel::TRowSetModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void TRowSetModel::SetColumns(std::vector<TGridColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

int TRowSetModel::FieldIndex(int column) const
{
    if (!m_rows || column < 0 || column >= int(m_columns.size()) || m_columns[size_t(column)].FieldName.isEmpty())
        return -1;
    return m_rows->IndexOf(m_columns[size_t(column)].FieldName);
}

void TRowSetModel::SetRowSet(TRowSet *rows)
{
    beginResetModel();
    m_rows = rows;
    m_order.clear();
    m_sortText.clear();
    m_fetched = m_loadAll ? RecordCount() : std::min(RecordCount(), FetchBlock);
    m_entryShown = WantsEntryRow();
    endResetModel();
}

void TRowSetModel::SetLoadAllRecords(bool on)
{
    if (m_loadAll == on)
        return;
    m_loadAll = on;
    if (on && m_fetched < RecordCount()) {
        beginInsertRows({}, m_fetched, RecordCount() - 1);
        m_fetched = RecordCount();
        endInsertRows();
        SyncEntryRow();
    }
}

int TRowSetModel::RecordCount() const
{
    return m_rows && m_rows->Active() ? m_rows->RecordCount() : 0;
}

void TRowSetModel::FetchUpTo(int row)
{
    const int wanted = std::min(row + 1, RecordCount());
    if (wanted <= m_fetched)
        return;
    beginInsertRows({}, m_fetched, wanted - 1);
    m_fetched = wanted;
    endInsertRows();
    SyncEntryRow();
}

void TRowSetModel::RecordsPrepended(int count)
{
    if (count <= 0)
        return;
    if (!m_order.empty()) {
        Reload();
        return;
    }
    beginInsertRows({}, 0, count - 1);
    m_fetched += count;
    endInsertRows();
}

bool TRowSetModel::SetClientSort(const QString &sortText, const TTextOrderOf &textOrderOf)
{
    const std::optional<std::vector<SortKey>> keys = sortKeysOf(sortText, m_rows, textOrderOf);
    if (!keys)
        return false;
    beginResetModel();
    m_sortText = sortText.trimmed();
    m_order.clear();
    if (!keys->empty())
        m_order = sortedRecords(*m_rows, *keys);
    m_entryShown = WantsEntryRow();
    endResetModel();
    return true;
}

int TRowSetModel::RecordOfRow(int row) const
{
    if (row < 0 || row >= RecordCount())
        return -1;
    return m_order.empty() ? row : m_order[size_t(row)];
}

int TRowSetModel::RowOfRecord(int record) const
{
    if (record < 0 || record >= RecordCount())
        return -1;
    if (m_order.empty())
        return record;
    const auto it = std::find(m_order.begin(), m_order.end(), record);
    return it == m_order.end() ? -1 : int(it - m_order.begin());
}

QString TRowSetModel::DisplayText(int record, int column) const
{
    if (!m_rows || record < 0 || record >= RecordCount() || column < 0 || column >= columnCount())
        return QString();
    const TGridColumn &col = m_columns[size_t(column)];
    if (col.OnGetText)
        return col.OnGetText(*m_rows, record);
    const int field = FieldIndex(column);
    if (field < 0)
        return QString();
    const QVariant &v = m_rows->Value(record, field);
    if (isNull(v))
        return QString();
    switch (col.Kind) {
    case TColumnKind::Integer:
        return QString::number(v.toLongLong());
    case TColumnKind::Float:
        return QString::number(v.toDouble(), 'f', col.Decimals);
    case TColumnKind::Currency:
    case TColumnKind::Calc:
        return Currency::fromRaw(v.toLongLong()).toString(col.Decimals);
    case TColumnKind::Date:
        return v.toString().left(10);
    case TColumnKind::Check:
        return v.toLongLong() != 0 ? QStringLiteral("√") : QString();
    default:
        return v.toString();
    }
}

QVariant TRowSetModel::EditValue(int record, int column) const
{
    // A pick-list cell is edited by its stored id, not by the text shown for it.
    const int field = FieldIndex(column);
    if (m_rows && field >= 0 && record >= 0 && record < RecordCount()
        && m_columns[size_t(column)].Kind == TColumnKind::PickList)
        return m_rows->Value(record, field);
    return DisplayText(record, column);
}

bool TRowSetModel::ToFieldValue(const TGridColumn &column, const QVariant &value, QVariant *out) const
{
    if (value.typeId() != QMetaType::QString) {
        if (column.Kind == TColumnKind::Currency || column.Kind == TColumnKind::Calc) {
            if (value.typeId() == QMetaType::Double) {
                *out = qint64(Currency::fromDouble(value.toDouble()).raw());
                return true;
            }
        }
        *out = SqlValue::fromVariant(value).variant();
        return true;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty() && column.Kind != TColumnKind::Text && column.Kind != TColumnKind::PickList) {
        *out = QVariant();
        return true;
    }
    bool ok = true;
    switch (column.Kind) {
    case TColumnKind::Integer:
        *out = text.toLongLong(&ok);
        return ok;
    case TColumnKind::Float:
        *out = text.toDouble(&ok);
        return ok;
    case TColumnKind::Currency:
    case TColumnKind::Calc: {
        Currency amount;
        ok = Currency::tryParse(text, amount);
        *out = qint64(amount.raw());
        return ok;
    }
    case TColumnKind::Date: {
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        *out = SqlValue(date).variant();
        return date.isValid();
    }
    case TColumnKind::Check:
        *out = qint64(text == QLatin1String("1") || text == QStringLiteral("√")
                      || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        return true;
    default:
        *out = value.toString();
        return true;
    }
}

void TRowSetModel::PositionOn(int record)
{
    if (m_rows->CurrentRow() < 0 || m_rows->RecNo() != record + 1)
        m_rows->SetRecNo(record + 1);
}

bool TRowSetModel::WriteCell(int row, int column, const QVariant &value)
{
    const int record = RecordOfRow(row);
    const int field = FieldIndex(column);
    if (record < 0 || field < 0 || m_columns[size_t(column)].ReadOnly || m_columns[size_t(column)].Calculated)
        return false;
    QVariant stored;
    if (!ToFieldValue(m_columns[size_t(column)], value, &stored))
        return false;
    // A cell left with the value it holds (an editor opened and closed) does not change its row.
    if (SqlValue::fromVariant(m_rows->Value(record, field)).variant() == SqlValue::fromVariant(stored).variant())
        return true;
    if (m_rows->Editing() && m_rows->RecNo() != record + 1 && !FinishEdit())
        return false;
    if (!m_rows->Editing()) {
        PositionOn(record);
        if (!m_rows->BeginEdit())
            return false;
    }
    m_rows->SetValue(field, SqlValue::fromVariant(stored));
    // A text handler may read any field of the row.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

int TRowSetModel::AppendRecord()
{
    if (!m_rows || !m_rows->Active() || !FinishEdit())
        return -1;
    FetchUpTo(RecordCount() - 1);
    const int row = RecordCount();
    // The entry row becomes the appended row where it stands.
    const bool inPlace = m_entryShown;
    if (!inPlace)
        beginInsertRows({}, row, row);
    m_rows->BeginAppend();
    if (!m_order.empty())
        m_order.push_back(row);
    ++m_fetched;
    m_entryShown = false;
    if (inPlace)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    else
        endInsertRows();
    Q_EMIT RecordAppended(row);
    return row;
}

bool TRowSetModel::Inserting() const
{
    return m_rows && m_rows->State() == TRowSetState::Insert;
}

void TRowSetModel::SetEntryRow(bool on)
{
    m_entryRow = on;
    SyncEntryRow();
}

bool TRowSetModel::IsEntryRow(int row) const
{
    return m_entryShown && row == FetchedRecords();
}

bool TRowSetModel::WantsEntryRow() const
{
    return m_entryRow && m_rows && m_rows->Active() && !Inserting() && m_fetched >= RecordCount();
}

void TRowSetModel::SyncEntryRow()
{
    const bool wanted = WantsEntryRow();
    if (wanted == m_entryShown)
        return;
    const int row = FetchedRecords();
    if (wanted)
        beginInsertRows({}, row, row);
    else
        beginRemoveRows({}, row, row);
    m_entryShown = wanted;
    if (wanted)
        endInsertRows();
    else
        endRemoveRows();
}

bool TRowSetModel::AppendedUntouched() const
{
    if (!Inserting())
        return false;
    return m_untouched ? m_untouched() : !m_rows->AnyModified();
}

bool TRowSetModel::FinishEdit()
{
    if (!m_rows || !m_rows->Editing())
        return true;
    if (AppendedUntouched()) {
        const int row = RowOfRecord(m_rows->RecNo() - 1);
        // Left untouched, the row becomes the entry row again where it stands.
        const bool inPlace = m_entryRow;
        if (!inPlace)
            beginRemoveRows({}, row, row);
        m_rows->CancelEdit();
        if (!m_order.empty())
            m_order.erase(m_order.begin() + row);
        --m_fetched;
        m_entryShown = inPlace;
        if (inPlace)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        else
            endRemoveRows();
        return true;
    }
    bool posted = true;
    if (m_post)
        posted = m_post();
    else
        m_rows->EndEdit();
    // A posted new row is a record now: the entry row comes after it.
    if (posted)
        SyncEntryRow();
    return posted;
}

int TRowSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FetchedRecords() + (m_entryShown ? 1 : 0);
}

int TRowSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TRowSetModel::data(const QModelIndex &index, int role) const
{
    return RoleValue(index, role, [&] { return DisplayText(RecordOfRow(index.row()), index.column()); });
}

void TRowSetModel::multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const
{
    std::optional<QString> text;
    const auto madeOnce = [&] {
        if (!text)
            text = DisplayText(RecordOfRow(index.row()), index.column());
        return *text;
    };
    for (QModelRoleData &roleData : roleDataSpan)
        roleData.setData(RoleValue(index, roleData.role(), madeOnce));
}

QVariant TRowSetModel::RoleValue(const QModelIndex &index, int role, const std::function<QString()> &text) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (IsEntryRow(index.row()))
        return role == Qt::TextAlignmentRole ? QVariant(int(m_columns[size_t(index.column())].Alignment | Qt::AlignVCenter))
                                             : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text();
    case Qt::EditRole:
        return EditValue(RecordOfRow(index.row()), index.column());
    case Qt::TextAlignmentRole:
        return int(m_columns[size_t(index.column())].Alignment | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (IsAmountColumn(m_columns[size_t(index.column())]) && text().startsWith(QLatin1Char('-')))
            return QColor(Qt::red);
        if (m_rowColor) {
            const QColor color = m_rowColor(RecordOfRow(index.row()));
            if (color.isValid())
                return color;
        }
        return {};
    default:
        return {};
    }
}

QVariant TRowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].Caption;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags TRowSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && FieldIndex(index.column()) >= 0 && !m_columns[size_t(index.column())].ReadOnly
        && !m_columns[size_t(index.column())].Calculated)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TRowSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return role == Qt::EditRole && index.isValid() && WriteCell(index.row(), index.column(), value);
}

bool TRowSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_fetched < RecordCount();
}

void TRowSetModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        FetchUpTo(m_fetched + FetchBlock - 1);
}
