#include "reports/IncExpItems.h"

#include <algorithm>
#include <cmath>

#include "model/DicTableUT.h"
#include "model/Statistic.h"
#include "store/BaseObject.h"
#include "store/BusiSetting.h"
#include "store/DateTime.h"
#include "store/GbkText.h"

namespace {

const QString None = QStringLiteral("无");

QString nameOr(const QString &name, const QString &blank)
{
    const QString plain = DicPlainText(name);
    return plain.trimmed().isEmpty() ? blank : plain;
}

QString categoryName(int id)
{
    return DicTableList() ? DicPlainText(DicTableList()->GetCategoryDicTable().GetText(id)) : QString();
}

} // namespace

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
    TLbQuery q;
    std::vector<RIncExpItem> lines;
    if (!q.OpenSQL(s.Text, s.Params))
        return lines;
    TDicTableList *dics = DicTableList();
    const auto field = [&q](const char *name) { return q.FieldByName(QLatin1String(name)); };
    for (; !q.Eof(); q.Next()) {
        RIncExpItem item;
        item.TransID = field("TransID")->AsInteger();
        item.TransDate = DateTimeToDate(field("TransDate")->AsDateTime());
        item.AcctID = field("AcctID")->AsInteger();
        item.CategoryID = field("CategoryID")->AsInteger();
        item.CType = field("CType")->AsInteger();
        item.CName = field("CName")->AsString();
        item.FatherID = field("FatherID")->AsInteger();
        item.TransObjectID = field("TransObjectID")->AsInteger();
        item.PersonID = field("PersonID")->AsInteger();
        item.Quant = field("Quant")->AsCurrency();
        item.Description = field("Description")->AsString();
        item.LocalQuant = ToLocalAmount(item.TransObjectID, item.Quant);
        // Rows of debt instalments carry the kind's name in CName and no parent.
        item.FatherCName = item.FatherID != 0 ? categoryName(item.FatherID) : item.CName;
        item.AcctName = nameOr(dics ? dics->GetAcctDicTable().GetText(item.AcctID) : QString(), None);
        item.Person = nameOr(dics ? dics->GetPersonDicTable().GetText(item.PersonID) : QString(), None);
        lines.push_back(std::move(item));
    }
    return lines;
}

void SortIncExpLines(std::vector<RIncExpItem> &lines, const TReportSet &o)
{
    const auto order = [&o](const RIncExpItem &a, const RIncExpItem &b) {
        if (a.CType != b.CType)
            return a.CType < b.CType;
        if (o.GroupByAcct && a.AcctID != b.AcctID)
            return a.AcctID < b.AcctID;
        if (o.GroupByPerson && a.PersonID != b.PersonID)
            return a.PersonID < b.PersonID;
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
        if (o.CanOrderByDate && a.TransDate != b.TransDate)
            return o.DateOrderAscending ? a.TransDate < b.TransDate : a.TransDate > b.TransDate;
        if (o.CanOrderBySum && a.Quant != b.Quant)
            return o.SumOrderAscending ? a.Quant < b.Quant : a.Quant > b.Quant;
        return false;
    };
    std::stable_sort(lines.begin(), lines.end(), order);
}

std::vector<RIncExpItem> IncExpItemsOf(const std::vector<RIncExpItem> &lines, const TReportSet &options)
{
    std::vector<RIncExpItem> items;
    for (const RIncExpItem &line : lines) {
        if (line.Quant.raw() == 0)
            continue;
        items.push_back(line);
        if (options.GroupByDescri && items.back().Description.isEmpty())
            items.back().Description = None;
    }
    return items;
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
