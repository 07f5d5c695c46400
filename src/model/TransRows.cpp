/*
 * Turns rows of the transaction header and line tables into plain structs, one row at a time or in
 * batches. A column object looks up its fields once per open select, and each Read then converts
 * whatever row the query stands on. TTransRowsAhead walks its ID list and the ordered selects side
 * by side: Find calls ReadBatch when an ID lies past the current batch, and ReadBatch matches
 * first headers, then lines, to the wanted IDs. The positions only move forward, so both the list
 * and the calls to Find must ascend.
 */
#include "model/TransRows.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <limits>

#include "store/BaseObject.h"

namespace {

TField *Column(TBaseQuery &q, const char *name) { return q.FieldByName(QLatin1String(name)); }

// The digits of Text from Index on as a number; −1 when one of them is no digit.
int Digits(QStringView text, qsizetype index, qsizetype count)
{
    int value = 0;
    for (qsizetype i = index; i < index + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// A stored date or date and time: the forms the book writes ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss")
// read directly, which is many times quicker than the general reading of TField; anything else
// goes through that.
TDateTime StoredDateTime(const TField *field)
{
    const QString text = field->AsString();
    const qsizetype size = text.size();
    if ((size != 10 && size != 19) || text[4] != u'-' || text[7] != u'-')
        return field->AsDateTime();
    const QDate date(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2));
    // A bad month or day comes out as −1 and makes the date invalid, but QDate accepts negative
    // years, so −1 for the year needs its own test.
    if (!date.isValid() || Digits(text, 0, 4) < 0)
        return field->AsDateTime();
    if (size == 10)
        return DateToDateTime(date);
    if (text[10] != u' ' || text[13] != u':' || text[16] != u':')
        return field->AsDateTime();
    const QTime time(Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2));
    if (!time.isValid())
        return field->AsDateTime();
    // The time becomes a fraction of a day: 18:00:00 is 64800000 ms, and 64800000 / 86400000 adds
    // 0.75.
    return DateToDateTime(date) + time.msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

// ---- columns ----

TTransHeaderColumns::TTransHeaderColumns(TBaseQuery &q, bool hasUpdateTime, bool hasSummary)
    : m_id(Column(q, "ID"))
    , m_type(Column(q, "TransType"))
    , m_price(Column(q, "Price"))
    , m_person(Column(q, "PersonID"))
    , m_description(Column(q, "Description"))
    , m_totalFee(Column(q, "TotalFee"))
    , m_commission(Column(q, "Commission"))
    , m_date(Column(q, "TDate"))
    , m_fiid(Column(q, "FIID"))
{
    if (hasUpdateTime)
        m_updateTime = Column(q, "UpdateTime");
    if (!hasSummary)
        return;
    m_category = Column(q, "CategoryID");
    m_acct1 = Column(q, "AcctNo1");
    m_acct2 = Column(q, "AcctNo2");
    m_asset1 = Column(q, "AssetID1");
    m_asset2 = Column(q, "AssetID2");
    m_sum1 = Column(q, "Sum1");
    m_sum2 = Column(q, "Sum2");
}

int TTransHeaderColumns::ID() const { return m_id->AsInteger(); }

TTransHeader TTransHeaderColumns::Read() const
{
    // Summary columns that were not looked up are null and read as zero.
    const auto id = [](const TField *f) { return f ? f->AsInteger() : 0; };
    const auto sum = [](const TField *f) { return f ? f->AsCurrency() : Currency(); };
    TTransHeader h;
    h.ID = m_id->AsInteger();
    h.TransType = m_type->AsInteger();
    h.Price = m_price->AsFloat();
    h.PersonID = m_person->AsInteger();
    h.Description = m_description->AsString();
    h.TotalFee = m_totalFee->AsCurrency();
    h.Commission = m_commission->AsCurrency();
    // The stored day itself: a held date within a day of it must not win over it.
    h.TransDate = DatePart(StoredDateTime(m_date));
    h.UpdateTime = m_updateTime ? StoredDateTime(m_updateTime) : 0;
    h.FIID = m_fiid->AsString();
    h.CategoryID = id(m_category);
    h.AcctNo1 = id(m_acct1);
    h.AcctNo2 = id(m_acct2);
    h.AssetID1 = id(m_asset1);
    h.AssetID2 = id(m_asset2);
    h.Sum1 = sum(m_sum1);
    h.Sum2 = sum(m_sum2);
    return h;
}

TStatementColumns::TStatementColumns(TBaseQuery &q, bool withDate)
    : m_trans(Column(q, "TransID"))
    , m_acct(Column(q, "AcctID"))
    , m_category(Column(q, "CategoryID"))
    , m_object(Column(q, "TransObjectID"))
    , m_amount(Column(q, "Amount"))
    , m_cost(Column(q, "Cost"))
    , m_eSum(Column(q, "ESum"))
{
    if (withDate)
        m_date = Column(q, "TransDate");
}

TStatementLine TStatementColumns::Read() const
{
    // The values must follow the field order of TStatementLine; with three ints and then three
    // amounts, a swap within either group would still compile.
    return {m_acct->AsInteger(),   m_category->AsInteger(), m_object->AsInteger(),
            m_amount->AsCurrency(), m_cost->AsCurrency(),    m_eSum->AsCurrency()};
}

int TStatementColumns::TransID() const { return m_trans->AsInteger(); }
QString TStatementColumns::Date() const { return m_date ? m_date->AsString() : QString(); }

// ---- reading ahead ----

TTransRowsAhead::TTransRowsAhead(QList<int> ids, int batchSize)
    : m_ids(std::move(ids))
    , m_batchSize(std::max(batchSize, 1))
{
}

// The pointer leads into m_batch, so it holds only until a later call reads the next batch. An ID
// smaller than one already passed is not found again, while asking for the same ID twice gives the
// same rows, because m_at stays on the match.
const TTransRows *TTransRowsAhead::Find(int id)
{
    while (id > m_high)
        if (m_failed || m_next >= m_ids.size() || !ReadBatch())
            return nullptr;
    while (m_at < m_batch.size() && m_batch[m_at].Header.ID < id)
        ++m_at;
    return m_at < m_batch.size() && m_batch[m_at].Header.ID == id ? &m_batch[m_at] : nullptr;
}

// The headers of the batch's IDs and their lines, each select over the batch's range of IDs, in
// ID order; rows of transactions in the range that were not asked for are passed over.
bool TTransRowsAhead::ReadBatch()
{
    // With 1200 IDs and batches of 500 the ends are 500, 1000 and 1200; the last batch is just
    // shorter.
    const qsizetype end = std::min(m_next + qsizetype(m_batchSize), m_ids.size());
    const int low = m_ids[m_next];
    m_high = m_ids[end - 1];
    m_batch.clear();
    m_at = 0;
    TLbQuery q;
    if (m_next == 0) {
        if (!q.OpenSQL(QStringLiteral("select ID, CType from TBCategory"))) {
            m_failed = true;
            return false;
        }
        for (; !q.Eof(); q.Next())
            m_categoryKinds.insert(q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger());
    }
    if (!q.OpenSQL(QStringLiteral("select * from TBTransaction where ID between ? and ? order by ID"), {low, m_high})) {
        m_failed = true;
        return false;
    }
    const TTransHeaderColumns header(q, true, true);
    qsizetype wanted = m_next;
    for (; !q.Eof() && wanted < end; q.Next()) {
        const int id = header.ID();
        // Skips wanted IDs that have no header row. With 3, 5 and 9 wanted, row 4 moves wanted on
        // to 5 and is itself dropped, then row 5 matches. A match leaves wanted where it is, so an
        // ID listed twice in a batch still gives one entry.
        while (wanted < end && m_ids[wanted] < id)
            ++wanted;
        // The entry points at this object's own category map, so the rows must not outlive it.
        if (wanted < end && m_ids[wanted] == id)
            m_batch.push_back({header.Read(), {}, &m_categoryKinds});
    }
    m_next = end;
    if (!q.OpenSQL(QStringLiteral("select TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum from TBStatement "
                                  "where TransID between ? and ? order by TransID, ID"),
                   {low, m_high})) {
        m_failed = true;
        return false;
    }
    const TStatementColumns line(q, false);
    size_t at = 0;
    for (; !q.Eof() && at < m_batch.size(); q.Next()) {
        const int id = line.TransID();
        // After a match the position stays, because a transaction can have several lines; it moves
        // on when a larger TransID arrives. Lines of 4 between headers 3 and 5 move it to 5 and
        // are dropped.
        while (at < m_batch.size() && m_batch[at].Header.ID < id)
            ++at;
        if (at < m_batch.size() && m_batch[at].Header.ID == id)
            m_batch[at].Lines.Add(line.Read());
    }
    q.Close();
    return true;
}
