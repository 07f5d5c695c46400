#include "store/RowSet.h"

#include "store/Exception.h"

namespace {

const QVariant &nullValue()
{
    static const QVariant none;
    return none;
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
    if (isNullVariant(stored) || isNullVariant(wanted))
        return isNullVariant(stored) && isNullVariant(wanted);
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

QVariant TField::Value() const
{
    const int row = m_rows->CurrentRow();
    return row < 0 ? QVariant() : m_rows->RawValue(row, m_column);
}

bool TField::IsNull() const
{
    return isNullVariant(Value());
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (isNullVariant(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

int TField::AsInteger() const
{
    return int(AsInt64());
}

qint64 TField::AsInt64() const
{
    const QVariant v = Value();
    if (isNullVariant(v))
        return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return qint64(Round(v.toDouble()));
    default:
        return textToInt64(v.toString());
    }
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
    return TextToDateTime(v.toString(), out) ? out : 0;
}

void TField::SetValue(const SqlValue &value)
{
    m_rows->SetValue(m_column, value);
}

// ---- TRowSet ----

void TRowSet::Reset(std::vector<TColumnInfo> columns)
{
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
    m_state = TRowSetState::Browse;
    RebuildVisible();
}

void TRowSet::Close()
{
    m_rows.clear();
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

const QVariant &TRowSet::Value(int visibleRow, int column) const
{
    if (visibleRow < 0 || visibleRow >= int(m_visible.size()) || column < 0 || column >= FieldCount())
        return nullValue();
    return m_rows[size_t(m_visible[size_t(visibleRow)])][size_t(column)];
}

void TRowSet::First()
{
    if (!Active())
        return;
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
    if (!Active() || recNo < 1 || recNo > int(m_visible.size()))
        return;
    m_pos = recNo - 1;
    m_bof = m_eof = false;
}

void TRowSet::SetFilter(Filter filter)
{
    m_filter = std::move(filter);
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
    for (int r = 0; r < int(m_rows.size()); ++r)
        if (Passes(r))
            m_visible.push_back(r);
    First();
}

bool TRowSet::Matches(int row, const std::vector<int> &columns, const QVariantList &values, unsigned options) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (!sameValue(m_rows[size_t(row)][size_t(columns[i])], values[qsizetype(i)], options))
            return false;
    return true;
}

bool TRowSet::Locate(const QString &keyFields, const QVariantList &values, unsigned options)
{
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
    m_original = m_rows[size_t(CurrentRow())];
    m_modified.assign(m_columns.size(), false);
    m_state = TRowSetState::Edit;
    return true;
}

void TRowSet::BeginAppend()
{
    if (m_state != TRowSetState::Browse)
        return;
    m_rows.emplace_back(m_columns.size());
    m_visible.push_back(int(m_rows.size()) - 1);
    m_original = m_rows.back();
    m_modified.assign(m_columns.size(), false);
    m_pos = int(m_visible.size()) - 1;
    m_bof = m_eof = false;
    m_state = TRowSetState::Insert;
}

void TRowSet::SetValue(int column, const SqlValue &value)
{
    if (!Editing())
        throw Exception(QStringLiteral("数据集不在编辑或插入状态"));
    m_rows[size_t(CurrentRow())][size_t(column)] = value.variant();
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
    if (HasCurrent())
        m_rows[size_t(CurrentRow())][size_t(column)] = value;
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
        m_rows[size_t(CurrentRow())] = m_original;
    } else if (m_state == TRowSetState::Insert) {
        // The appended row is the last one of both lists.
        m_rows.pop_back();
        m_visible.pop_back();
        m_pos = std::min(m_pos, int(m_visible.size()) - 1);
        m_eof = m_visible.empty();
    }
    EndEdit();
}
