#include "reports/IncExpItems.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <deque>

#include "model/DicTableUT.h"
#include "model/IdCache.h"
#include "model/PriceMemory.h"
#include "model/Statistic.h"
#include "store/BaseObject.h"
#include "store/BusiSetting.h"
#include "store/GbkText.h"

namespace {

const QString None = QStringLiteral("无");

QString nameOr(const QString &name, const QString &blank)
{
    const QString plain = DicPlainText(name);
    return plain.trimmed().isEmpty() ? blank : plain;
}

} // namespace

TField *TQueryFields::operator()(const char *name)
{
    auto it = m_fields.find(name);
    if (it == m_fields.end())
        it = m_fields.insert(name, m_query.FieldByName(QLatin1String(name)));
    return *it;
}

Currency ToLocalAmount(int objectID, Currency amount)
{
    return ConvertAmount(amount, objectID, BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1);
}

QString CategoryKindText(int cType)
{
    switch (cType) {
    case 1: return QStringLiteral("收入");
    case 2: return QStringLiteral("支出");
    case 3: return QStringLiteral("投资");
    case 4: return QStringLiteral("其他");
    default: return {};
    }
}

std::vector<RIncExpItem> ReadIncExpLines(const TReportSet &options)
{
    TStatistic statistic;
    const TSqlStatement s = statistic.GetIncExpSQL(options, false);
    TDicTableList *dics = DicTableList();
    TIdCache<QString> category([dics](int id) { return dics ? DicPlainText(dics->GetCategoryDicTable().GetText(id)) : QString(); });
    TIdCache<QString> acct([dics](int id) { return nameOr(dics ? dics->GetAcctDicTable().GetText(id) : QString(), None); });
    TIdCache<QString> person([dics](int id) { return nameOr(dics ? dics->GetPersonDicTable().GetText(id) : QString(), None); });
    const int base = BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1;
    TIdCache<long double> price([base](int object) { return PriceMemory() ? PriceMemory()->GetPrice(object, base) : 1.0L; });
    QHash<qint64, QString> lineNames;
    const auto names = [&lineNames](qint64 key, const TBaseQuery::TRowValues &row, int column) -> const QString & {
        auto it = lineNames.find(key);
        if (it == lineNames.end())
            it = lineNames.insert(key, row.Text(column));
        return *it;
    };
    // The lines are read one by one, without a row set that holds them all, into blocks that are not
    // moved as they grow.
    std::deque<RIncExpItem> lines;
    using C = TIncExpColumns;
    TLbQuery q;
    q.ForEachRow(s.Text, s.Params, [&](const TBaseQuery::TRowValues &row) {
        RIncExpItem &item = lines.emplace_back();
        item.TransID = int(row.Integer(C::TransID));
        item.TransDate = row.Date(C::TransDate);
        item.AcctID = int(row.Integer(C::AcctID));
        item.CategoryID = int(row.Integer(C::CategoryID));
        item.CType = int(row.Integer(C::CType));
        // The name is that of the category, or of the kind for debt instalments.
        const qint64 kind = row.Integer(C::TransType);
        item.CName = names(kind == 37 || kind == 38 ? -kind : row.Integer(C::cateID), row, C::CName);
        item.FatherID = int(row.Integer(C::FatherID));
        item.TransObjectID = int(row.Integer(C::TransObjectID));
        item.PersonID = int(row.Integer(C::PersonID));
        item.Quant = Currency::fromRaw(row.Integer(C::Quant));
        item.Description = row.Text(C::Description);
        item.LocalQuant = Currency::fromRaw(int64_t(std::nearbyintl(price(item.TransObjectID) * item.Quant.raw())));
        // Rows of debt instalments carry the kind's name in CName and no parent.
        item.FatherCName = item.FatherID != 0 ? category(item.FatherID) : item.CName;
        item.AcctName = acct(item.AcctID);
        item.Person = person(item.PersonID);
    });
    return {std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end())};
}

void SortIncExpLines(std::vector<RIncExpItem> &lines, const TReportSet &o)
{
    // Persons of one name are one person of the report: they sort under the first id of the name, so
    // that their lines stand together under one row.
    QHash<QString, int> firstId;
    if (o.GroupByPerson)
        for (const RIncExpItem &line : lines) {
            auto it = firstId.find(line.Person);
            if (it == firstId.end())
                firstId.insert(line.Person, line.PersonID);
            else
                *it = std::min(*it, line.PersonID);
        }
    const auto order = [&o, &firstId](const RIncExpItem &a, const RIncExpItem &b) {
        if (a.CType != b.CType)
            return a.CType < b.CType;
        if (o.GroupByAcct && a.AcctID != b.AcctID)
            return a.AcctID < b.AcctID;
        if (o.GroupByPerson) {
            const int personA = firstId.value(a.Person), personB = firstId.value(b.Person);
            if (personA != personB)
                return personA < personB;
        }
        if (o.GroupByCategory) {
            if (a.FatherID != b.FatherID)
                return a.FatherID < b.FatherID;
            if (o.ListChild) {
                // A parent's own lines first, whatever the ids of its sub-categories.
                const bool subA = a.CategoryID != a.FatherID, subB = b.CategoryID != b.FatherID;
                if (subA != subB)
                    return subB;
                if (a.CategoryID != b.CategoryID)
                    return a.CategoryID < b.CategoryID;
            }
        }
        if (o.GroupByDescri) {
            const int c = gbk::compare(a.Description, b.Description);
            if (c != 0)
                return c < 0;
        }
        if (o.SortByDate && a.TransDate != b.TransDate)
            return o.DateOrderAscending ? a.TransDate < b.TransDate : a.TransDate > b.TransDate;
        if (o.SortBySum && a.Quant != b.Quant)
            return o.SumOrderAscending ? a.Quant < b.Quant : a.Quant > b.Quant;
        return false;
    };
    std::stable_sort(lines.begin(), lines.end(), order);
}

std::vector<RIncExpItem> IncExpItemsOf(std::vector<RIncExpItem> lines, const TReportSet &options)
{
    std::erase_if(lines, [](const RIncExpItem &line) { return line.Quant.raw() == 0; });
    if (options.GroupByDescri)
        for (RIncExpItem &item : lines)
            if (item.Description.isEmpty())
                item.Description = None;
    return lines;
}

Currency SumItems(const std::vector<RIncExpItem> &items, const TItemFilter &f)
{
    Currency sum;
    for (const RIncExpItem &item : items) {
        if ((f.CType >= 0 && item.CType != f.CType) || (f.AcctID >= 0 && item.AcctID != f.AcctID)
            || (f.ByPerson && item.Person != f.Person) || (f.FatherID >= 0 && item.FatherID != f.FatherID)
            || (f.CategoryID >= 0 && item.CategoryID != f.CategoryID)
            || (f.ByDescription && item.Description != f.Description))
            continue;
        sum += item.LocalQuant;
    }
    return sum;
}

TIncExpLayout ArrangeIncExpColumns(const TReportSet &o)
{
    using L = TIncExpLayout;
    L layout;
    const double start[L::ColumnCount] = {109, 105, 66, 77, 133, 75, 56};
    double width[L::ColumnCount];
    for (int c = 0; c < L::ColumnCount; ++c) {
        width[c] = start[c];
        layout.Cols[c].Visible = true;
    }
    const double baseX = L::Left + (o.ListDetail ? 5 : 45);
    const double step = o.ListDetail ? 20 : 35;
    const double offset = o.ListDetail ? 10 : 45;
    double extra = 0, d = 0;
    QStringList heads;
    layout.LevelX[L::Base] = baseX;
    // A grouped column becomes a row level: its head is hidden and gives its room to the others.
    const auto grouped = [&](L::Column column, double room, const QString &head) {
        layout.Cols[column].Visible = false;
        width[column] = 0;
        extra += room;
        heads << head;
    };
    if (o.GroupByAcct) {
        d = step;
        layout.LevelX[L::AcctLevel] = baseX + d;
        grouped(L::Account, 60, QStringLiteral("账户"));
    } else {
        layout.Cols[L::Account].Visible = o.ListDetail;
    }
    if (o.GroupByPerson) {
        d += step;
        layout.LevelX[L::PersonLevel] = baseX + d;
        grouped(L::Person, 30, QStringLiteral("人员"));
    } else {
        layout.Cols[L::Person].Visible = o.ListDetail;
    }
    if (o.GroupByCategory) {
        d += step;
        layout.LevelX[L::CategoryLevel] = baseX + d;
        if (o.ListChild) {
            d += 15;
            layout.LevelX[L::SubLevel] = baseX + d;
        }
        grouped(L::Category, 60, QStringLiteral("收支类目"));
    } else {
        layout.Cols[L::Category].Visible = o.ListDetail;
    }
    if (o.GroupByDescri) {
        layout.LevelX[L::DescrLevel] = baseX + d + step;
        grouped(L::Description, 30, QStringLiteral("说明"));
    } else {
        layout.Cols[L::Description].Visible = o.ListDetail && o.Showdescribe;
    }
    layout.Cols[L::Date].Visible = o.ListDetail;
    if (!o.ListDetail)
        width[L::Date] = 0;
    layout.GroupHead = heads.join(QLatin1Char('/'));
    layout.GroupHeadX = L::Left + offset;

    double total = 0;
    for (double w : width)
        total += w;
    // Rounded to the nearest whole number, halves to even.
    const auto grow = [](double w, double share) { return w + std::nearbyint(share); };
    if (total == width[L::Amount] + width[L::CurrencyName]) {
        for (int c : {int(L::Amount), int(L::CurrencyName)})
            width[c] = grow(width[c], width[c] / (total + 133) * extra);
    } else if (total > 0) {
        for (double &w : width)
            w = grow(w, w / total * extra);
    }
    double right = L::RightEdge;
    for (int c : {L::CurrencyName, L::Amount, L::Description, L::Date, L::Person, L::Category, L::Account}) {
        L::Col &col = layout.Cols[c];
        col.W = width[c];
        if (!col.Visible)
            continue;
        if (!o.ListDetail && (c == L::CurrencyName || c == L::Amount))
            right -= 30;
        right -= col.W;
        col.X = right;
    }
    return layout;
}
