/*
 * Holds the rows of a query in memory and offers a cursor, filter, search and edit over them.
 * Cells lie row after row in one flat list; texts and blobs sit in pools, and a cell holds only an
 * index into them. Reset sets the columns, the Add calls fill cells from left to right with EndRow
 * after each row, and Activate then opens the set for browsing. The cursor counts positions in the
 * list of visible rows, which maps them to stored rows, so filtering moves no cells. Edits change
 * the cells directly and keep the old ones for CancelEdit; nothing here writes to a book.
 */
#include "store/RowSet.h"

#include "store/Exception.h"

#include <cstring>

namespace {

// The slots a column's texts start with, and the most they grow to (powers of two).
constexpr size_t FirstTextSlots = 16;
// Both sizes must be powers of two, because a slot is picked by masking the hash with the slot
// count less one.
constexpr size_t MostTextSlots = 1024;

// FNV-1a: short texts (dates, names) hash in a few steps.
size_t textHash(std::string_view text)
{
    // The cast to uint8_t below matters for UTF-8 bytes above 127: a signed char would extend its
    // sign into the upper bits of the hash.
    uint32_t hash = 2166136261u;
    for (const char c : text)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    return hash;
}

bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool isNumber(const QVariant &v)
{
    const int id = v.typeId();
    return id == QMetaType::LongLong || id == QMetaType::Double || id == QMetaType::Int || id == QMetaType::Bool;
}

// Whole numbers are parsed as such first, so long ones keep digits a double would lose. Text such
// as "12.0" fails that and goes through double and Round; text that is no number gives 0.
qint64 textToInt64(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (ok)
        return n;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? qint64(Round(d)) : 0;
}

// Compares a stored value with a searched one: numbers as numbers, everything else as text.
bool sameValue(const QVariant &stored, const QVariant &wanted, unsigned options)
{
    // Null matches null and nothing else, not even 0 or an empty text.
    if (isNullVariant(stored) || isNullVariant(wanted))
        return isNullVariant(stored) && isNullVariant(wanted);
    // A partial search skips this branch and compares numbers as text too: a stored 125 is found
    // by 12, since "125" starts with "12".
    if (isNumber(stored) && isNumber(wanted) && !(options & loPartialKey))
        return stored.toDouble() == wanted.toDouble();
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString s = stored.toString(), w = wanted.toString();
    return (options & loPartialKey) ? s.startsWith(w, cs) : s.compare(w, cs) == 0;
}

} // namespace

// ---- SqlValue ----

SqlValue SqlValue::fromVariant(const QVariant &value)
{
    SqlValue v;
    if (isNullVariant(value))
        return v;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return SqlValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return SqlValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return SqlValue(value.toDouble());
    case QMetaType::QByteArray:
        return SqlValue(value.toByteArray());
    case QMetaType::QDate:
        return SqlValue(value.toDate());
    case QMetaType::QDateTime:
        return SqlValue(value.toDateTime());
    default:
        return SqlValue(value.toString());
    }
}

// ---- TField ----

const QString &TField::FieldName() const
{
    return m_rows->Column(m_column).name;
}

// An empty set, or one with no current row, gives an invalid QVariant, which the typed reads turn
// into 0, false or an empty text.
QVariant TField::Value() const
{
    const int row = m_rows->CurrentRow();
    return row < 0 ? QVariant() : m_rows->RawValue(row, m_column);
}

// The fast reads go to the held value itself; their results are those of the QVariant's.

bool TField::IsNull() const
{
    return isNullVariant(Value());
}

QString TField::AsString() const
{
    const int row = m_rows->CurrentRow();
    if (row < 0)
        return QString();
    const TCell &cell = m_rows->Cell(row, m_column);
    switch (cell.kind) {
    case TCell::Null:
        return QString();
    case TCell::Integer:
        return QString::number(cell.integer);
    case TCell::Real:
        // Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 shows as 0.3.
        return QString::number(cell.real, 'g', 15);
    case TCell::Text:
        return m_rows->TextOf(cell);
    case TCell::Blob:
        break;
    }
    return QString::fromUtf8(m_rows->VariantOf(cell).toByteArray());
}

int TField::AsInteger() const
{
    return int(AsInt64());
}

qint64 TField::AsInt64() const
{
    const int row = m_rows->CurrentRow();
    if (row < 0)
        return 0;
    const TCell &cell = m_rows->Cell(row, m_column);
    switch (cell.kind) {
    case TCell::Null:
        return 0;
    case TCell::Integer:
        return cell.integer;
    case TCell::Real:
        return qint64(Round(cell.real));
    case TCell::Text:
        return textToInt64(m_rows->TextOf(cell));
    case TCell::Blob:
        break;
    }
    return textToInt64(m_rows->VariantOf(cell).toString());
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (isNullVariant(v))
        return 0;
    if (isNumber(v))
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

Currency TField::AsCurrency() const
{
    // The stored number is taken as the raw amount, with no scaling here; a real or a text is
    // first brought to a whole number by AsInt64.
    return Currency::fromRaw(AsInt64());
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (isNullVariant(v))
        return false;
    if (isNumber(v))
        return v.toDouble() != 0;
    const QString text = v.toString().trimmed();
    // Besides "true" in any case, a text counts as true when it reads as a non-zero number: "1"
    // and "-2" do, "0" and "yes" do not.
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || textToInt64(text) != 0;
}

TDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (isNullVariant(v))
        return 0;
    if (isNumber(v))
        return v.toDouble();
    TDateTime out = 0;
    // Text that cannot be read as a date gives 0, the same answer as null.
    return TextToDateTime(v.toString(), out) ? out : 0;
}

void TField::SetValue(const SqlValue &value)
{
    m_rows->SetValue(m_column, value);
}

// ---- TRowSet ----

void TRowSet::Reset(std::vector<TColumnInfo> columns)
{
    // Closing first drops cells laid out for the old columns; the set then stays inactive until
    // Activate is called.
    Close();
    m_columns = std::move(columns);
    m_fields.clear();
    m_index.clear();
    for (int c = 0; c < int(m_columns.size()); ++c) {
        m_fields.emplace_back(this, c);
        const QString key = m_columns[size_t(c)].name.toCaseFolded();
        if (!m_index.contains(key)) // the first of two equal names wins
            m_index.insert(key, c);
    }
}

void TRowSet::Activate()
{
    // The state has to change before RebuildVisible, which ends in First, and First does nothing
    // on an inactive set.
    m_state = TRowSetState::Browse;
    RebuildVisible();
}

void TRowSet::AddInteger(qint64 value)
{
    TCell &cell = m_cells.emplace_back();
    cell.kind = TCell::Integer;
    cell.integer = value;
}

void TRowSet::AddReal(double value)
{
    TCell &cell = m_cells.emplace_back();
    cell.kind = TCell::Real;
    cell.real = value;
}

void TRowSet::AddText(const char *utf8, int bytes)
{
    TCell &cell = m_cells.emplace_back();
    cell.kind = TCell::Text;
    // TextIndex works out the column from the number of cells, so the new cell must already be in
    // the list.
    cell.index = TextIndex(utf8, bytes);
}

// The pool index of a text read from the book: the column's last text when it is the same (dates
// repeat row after row), else the text held in its slot when it is the same, else a new one, which
// takes the slot.
int TRowSet::TextIndex(const char *utf8, int bytes)
{
    // The new cell's place in the unfinished row: with 3 columns, 2 finished rows and 8 cells, 7 -
    // 6 gives 1, the second column. This holds only while the row count excludes the row being
    // filled.
    const size_t column = (m_cells.size() - 1) - size_t(m_rowCount) * m_columns.size();
    if (column >= m_columnTexts.size())
        m_columnTexts.resize(column + 1);
    TColumnTexts &seen = m_columnTexts[column];
    const std::string_view text(utf8, size_t(bytes));
    if (seen.slots.empty())
        seen.slots.resize(FirstTextSlots);
    else if (const TTextSlot &last = seen.slots[seen.last]; last.index >= 0 && last.bytes == text)
        return last.index;
    // Each hash has just one slot and a collision overwrites it. That costs a duplicate in the
    // pool at worst, because cells refer to the pool and not to the slot.
    const size_t hash = textHash(text);
    size_t slot = hash & (seen.slots.size() - 1);
    if (seen.slots[slot].index >= 0 && seen.slots[slot].bytes == text) {
        seen.last = slot;
        return seen.slots[slot].index;
    }
    const int index = int(m_texts.size());
    m_texts.push_back(QString::fromUtf8(utf8, bytes));
    // More misses than slots means many different texts: the 17th miss on 16 slots doubles them to
    // 32. The slots are emptied rather than rehashed, and the slot is picked again for the new
    // mask. From 1,024 slots on the table no longer grows.
    if (++seen.misses > seen.slots.size() && seen.slots.size() < MostTextSlots) {
        seen.slots.assign(seen.slots.size() * 2, TTextSlot());
        seen.misses = 0;
        slot = hash & (seen.slots.size() - 1);
    }
    seen.slots[slot].bytes.assign(text);
    seen.slots[slot].index = index;
    seen.last = slot;
    return index;
}

void TRowSet::AddBlob(const void *data, int bytes)
{
    TCell &cell = m_cells.emplace_back();
    cell.kind = TCell::Blob;
    cell.index = int(m_blobs.size());
    m_blobs.emplace_back(static_cast<const char *>(data), bytes);
}

QVariant TRowSet::VariantOf(const TCell &cell) const
{
    switch (cell.kind) {
    case TCell::Integer:
        return QVariant(cell.integer);
    case TCell::Real:
        return QVariant(cell.real);
    case TCell::Text:
        return QVariant(m_texts[size_t(cell.index)]);
    case TCell::Blob:
        return QVariant(m_blobs[size_t(cell.index)]);
    case TCell::Null:
        break;
    }
    return QVariant();
}

int TRowSet::PoolText(const QString &text)
{
    m_texts.push_back(text);
    return int(m_texts.size()) - 1;
}

// A value written by an edit, held as a value read from the book would be.
TCell TRowSet::CellOf(const QVariant &value)
{
    // Going through SqlValue narrows the many QVariant types to the few kinds a cell has; whatever
    // is not an integer, a real or a blob is held as its text.
    const QVariant bindable = SqlValue::fromVariant(value).variant();
    TCell cell;
    if (isNullVariant(bindable))
        return cell;
    switch (bindable.typeId()) {
    case QMetaType::LongLong:
        cell.kind = TCell::Integer;
        cell.integer = bindable.toLongLong();
        break;
    case QMetaType::Double:
        cell.kind = TCell::Real;
        cell.real = bindable.toDouble();
        break;
    case QMetaType::QByteArray:
        cell.kind = TCell::Blob;
        cell.index = int(m_blobs.size());
        m_blobs.push_back(bindable.toByteArray());
        break;
    default:
        cell.kind = TCell::Text;
        cell.index = PoolText(bindable.toString());
        break;
    }
    return cell;
}

// Puts the other set's rows before the ones held. It does nothing when this set is inactive, the
// other is empty or the column counts differ; column names are not compared.
void TRowSet::PrependRows(const TRowSet &front)
{
    const size_t width = m_columns.size();
    const int count = front.m_rowCount;
    if (!Active() || count <= 0 || front.m_columns.size() != width)
        return;
    // Worked on as a copy, since the indexes in these cells point into the other set's pools and
    // must be changed to this set's before they are inserted.
    std::vector<TCell> cells(front.m_cells.begin(), front.m_cells.begin() + std::ptrdiff_t(size_t(count) * width));
    for (TCell &cell : cells) {
        // The other set's texts are shared into this one's pool (QString copies share their data).
        if (cell.kind == TCell::Text) {
            cell.index = PoolText(front.m_texts[size_t(cell.index)]);
        } else if (cell.kind == TCell::Blob) {
            m_blobs.push_back(front.m_blobs[size_t(cell.index)]);
            cell.index = int(m_blobs.size()) - 1;
        }
    }
    m_cells.insert(m_cells.begin(), cells.begin(), cells.end());
    m_rowCount += count;
    // The rows held move down by Count.
    std::vector<int> visible(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r)
        visible[size_t(r)] = r;
    visible.reserve(m_visible.size() + size_t(count));
    for (const int r : m_visible)
        visible.push_back(r + count);
    // With 2 rows put in front, visible rows 0 and 3 become 0, 1, 2 and 5.
    m_visible = std::move(visible);
    // Moving the position by the same count keeps the cursor on the record it was on.
    if (m_pos >= 0)
        m_pos += count;
    else if (!m_visible.empty())
        First();
}

void TRowSet::Close()
{
    // The columns, the fields, the name index and the filter stay; Reset replaces the first three.
    m_cells.clear();
    m_rowCount = 0;
    m_texts.clear();
    m_blobs.clear();
    m_columnTexts.clear();
    m_visible.clear();
    m_original.clear();
    m_modified.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    m_state = TRowSetState::Inactive;
}

int TRowSet::IndexOf(const QString &name) const
{
    return m_index.value(name.toCaseFolded(), -1);
}

TField *TRowSet::FindField(const QString &name)
{
    if (!Active())
        return nullptr;
    const int c = IndexOf(name);
    return c < 0 ? nullptr : Field(c);
}

QVariant TRowSet::Value(int visibleRow, int column) const
{
    if (visibleRow < 0 || visibleRow >= int(m_visible.size()) || column < 0 || column >= FieldCount())
        return QVariant();
    return RawValue(m_visible[size_t(visibleRow)], column);
}

void TRowSet::First()
{
    if (!Active())
        return;
    // An empty set has position -1 with both end flags true, so a loop that tests for the end does
    // not start.
    m_pos = m_visible.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_visible.empty();
}

void TRowSet::Last()
{
    if (!Active())
        return;
    m_pos = int(m_visible.size()) - 1;
    m_eof = true;
    m_bof = m_visible.empty();
}

void TRowSet::Next()
{
    if (!Active() || m_visible.empty())
        return;
    m_bof = false;
    // On the last row the position stays and only the end flag rises, so a loop from First until
    // the end sees each visible row once.
    if (m_pos + 1 < int(m_visible.size()))
        ++m_pos;
    else
        m_eof = true;
}

void TRowSet::Prior()
{
    if (!Active() || m_visible.empty())
        return;
    m_eof = false;
    if (m_pos > 0)
        --m_pos;
    else
        m_bof = true;
}

void TRowSet::SetRecNo(int recNo)
{
    // Record numbers start at 1; a number out of range leaves the cursor where it was.
    if (!Active() || recNo < 1 || recNo > int(m_visible.size()))
        return;
    m_pos = recNo - 1;
    m_bof = m_eof = false;
}

void TRowSet::SetFilter(Filter filter)
{
    m_filter = std::move(filter);
    // With filtering off the new filter is only kept; SetFiltered applies it later. Applying it
    // sends the cursor to the first visible row.
    if (Active() && m_filtered)
        RebuildVisible();
}

void TRowSet::SetFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (Active())
        RebuildVisible();
}

void TRowSet::RebuildVisible()
{
    m_visible.clear();
    for (int r = 0; r < m_rowCount; ++r)
        if (Passes(r))
            m_visible.push_back(r);
    First();
}

bool TRowSet::Matches(int row, const std::vector<int> &columns, const QVariantList &values, unsigned options) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (!sameValue(RawValue(row, columns[i]), values[qsizetype(i)], options))
            return false;
    return true;
}

bool TRowSet::Locate(const QString &keyFields, const QVariantList &values, unsigned options)
{
    // Searches the visible rows from the top, wherever the cursor is, so a row the filter hides is
    // not found. Field names are separated by ";" and pair with the values in order. An unknown
    // name throws, while a differing number of names and values answers false. Without a match the
    // cursor stays put.
    if (!Active())
        return false;
    std::vector<int> columns;
    for (const QString &name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int c = IndexOf(name.trimmed());
        if (c < 0)
            throw ESqlError(QStringLiteral("找不到字段 %1").arg(name.trimmed()));
        columns.push_back(c);
    }
    if (columns.empty() || qsizetype(columns.size()) != values.size())
        return false;
    for (int v = 0; v < int(m_visible.size()); ++v) {
        if (Matches(m_visible[size_t(v)], columns, values, options)) {
            m_pos = v;
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

bool TRowSet::BeginEdit()
{
    if (m_state != TRowSetState::Browse || !HasCurrent())
        return false;
    const int row = CurrentRow();
    // Copying the cells is enough to undo an edit: pool entries are only added until Close, so an
    // old index still leads to the old text.
    m_original.clear();
    for (int c = 0; c < FieldCount(); ++c)
        m_original.push_back(Cell(row, c));
    m_modified.assign(m_columns.size(), false);
    m_state = TRowSetState::Edit;
    return true;
}

void TRowSet::BeginAppend()
{
    if (m_state != TRowSetState::Browse)
        return;
    // The new cells are null, and the row goes to the end of both the cells and the visible list,
    // which CancelEdit relies on to remove it.
    m_cells.resize(m_cells.size() + m_columns.size());
    m_visible.push_back(m_rowCount++);
    m_original.assign(m_columns.size(), TCell());
    m_modified.assign(m_columns.size(), false);
    m_pos = int(m_visible.size()) - 1;
    m_bof = m_eof = false;
    m_state = TRowSetState::Insert;
}

void TRowSet::SetValue(int column, const SqlValue &value)
{
    if (!Editing())
        throw Exception(QStringLiteral("数据集不在编辑或插入状态"));
    CellAt(CurrentRow(), column) = CellOf(value.variant());
    // Marked even when the new value equals the old one.
    m_modified[size_t(column)] = true;
}

bool TRowSet::AnyModified() const
{
    for (bool m : m_modified)
        if (m)
            return true;
    return false;
}

void TRowSet::StoreValue(int column, const QVariant &value)
{
    // Unlike SetValue this works in any state with a current row and leaves the modified marks
    // alone.
    if (HasCurrent())
        CellAt(CurrentRow(), column) = CellOf(value);
}

void TRowSet::EndEdit()
{
    m_original.clear();
    m_modified.clear();
    m_state = TRowSetState::Browse;
}

void TRowSet::CancelEdit()
{
    if (m_state == TRowSetState::Edit) {
        const int row = CurrentRow();
        for (int c = 0; c < FieldCount(); ++c)
            CellAt(row, c) = m_original[size_t(c)];
    } else if (m_state == TRowSetState::Insert) {
        // The appended row is the last one of both lists.
        m_cells.resize(m_cells.size() - m_columns.size());
        --m_rowCount;
        m_visible.pop_back();
        // With 3 rows before the append, position 3 falls back to 2, the last remaining row; with
        // none before, it becomes -1.
        m_pos = std::min(m_pos, int(m_visible.size()) - 1);
        m_eof = m_visible.empty();
    }
    EndEdit();
}

void TRowSet::AddRow(const QVariantList &values)
{
    for (const QVariant &value : values) {
        // A null value of any type becomes a null cell. Texts go through AddText as UTF-8 and so
        // share the pool like texts read from the book.
        switch (value.isNull() ? QMetaType::UnknownType : value.metaType().id()) {
        case QMetaType::UnknownType:
            AddNull();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            AddReal(value.toDouble());
            break;
        case QMetaType::QString: {
            const QByteArray utf8 = value.toString().toUtf8();
            AddText(utf8.constData(), int(utf8.size()));
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            AddBlob(bytes.constData(), int(bytes.size()));
            break;
        }
        default:
            AddInteger(value.toLongLong());
        }
    }
    EndRow();
}
