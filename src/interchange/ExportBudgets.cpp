// The budgets and reminder settings of the export (BUDGETS, REMINDSET). A budget line names its
// category, which travels on demand when the categories are not exported, so that the line can be
// read back; a reminder names its account, security or fund, which travel whatever the sections.
// A failing read fails the export instead of leaving a section half written.

#include "interchange/Export.h"
#include "model/Budget.h"

bool TExport::WriteBudgets()
{
    FindSection("BUDGETS", true);
    QList<int> ids;
    if (!Ids(QStringLiteral("select ID from TBBudget order by ID"), ids))
        return false;
    SetProgressTotal(int(ids.size()));
    for (int id : std::as_const(ids)) {
        StepProgress();
        WriteBudget(id);
    }
    return true;
}

void TExport::WriteBudget(int id)
{
    TBudget budget;
    if (!budget.Load(id))
        return;
    XmlElem e = FindSection("BUDGETS", true).AppendChild("BUDGET");
    e.SetAttr("NAME", budget.Name);
    e.SetAttr("DESCRIPTION", budget.Description);
    if (!Has(CurrencyBit))
        WriteCurrency(budget.CurrTypeID);
    CurrencyAttrs(e, budget.CurrTypeID);
    e.SetAttr("BEGINDATE", DateText(budget.BeginDate));
    e.SetAttr("ENDDATE", DateText(budget.EndDate));
    e.SetAttr("WAY", QString::number(budget.GetBudgetWay()));
    for (int itemID : budget.GetItemIDs()) {
        TBudgetItem item;
        if (!item.Load(itemID))
            continue;
        if (!Has(Category))
            WriteCategory(item.CategoryID);
        XmlElem line = e.AppendChild("BUDGETITEM");
        TLbQuery q;
        line.SetAttr("CATEGORYNAME", q.GetSQLValue(QStringLiteral("select CName from TBCategory where ID=?"),
                                                   QStringLiteral("CName"), {item.CategoryID}));
        const int sign = item.CType == 2 ? -1 : 1;
        for (int month = 1; month <= 12; ++month)
            line.SetAttr(QByteArray("SUM").append(QByteArray::number(month)).constData(),
                         AmountText(item.Sum(month).raw() * sign));
    }
}

bool TExport::WriteReminders()
{
    XmlElem section = FindSection("REMINDSET", true);
    static const char *const kinds[] = {"ACCTBALA", "CREDIT", "BONDPRICE", "FUNDPRICE", "BUDGET"};
    if (!Open(QStringLiteral("select ID, IsRemind from TBRemindTypeSet where ID between 1 and 5 order by ID")))
        return false;
    for (m_query.First(); !m_query.Eof(); m_query.Next())
        section.SetAttr(kinds[Field("ID").toInt() - 1], BoolText(Field("IsRemind").toInt() != 0));
    m_query.Close();
    struct Row {
        int type, object;
        int64_t min, max;
    };
    QList<Row> rows;
    if (!Open(QStringLiteral("select RemindType, ObjectID, MinValue, MaxValue from TBRemindSetting order by ID")))
        return false;
    for (m_query.First(); !m_query.Eof(); m_query.Next())
        rows.append({Field("RemindType").toInt(), Field("ObjectID").toInt(), Field("MinValue").toLongLong(),
                     Field("MaxValue").toLongLong()});
    m_query.Close();
    for (const Row &row : std::as_const(rows)) {
        QString name;
        if (row.type == 1 || row.type == 2)
            name = WriteAccount(row.object).Attr("NAME");
        else if (row.type == 3)
            name = WriteSecurity(row.object).Attr("CODE");
        else if (row.type == 4)
            name = WriteFund(row.object).Attr("SHORTNAME");
        else if (row.type == 5)
            name = QStringLiteral("0");
        if (name.isEmpty())
            continue; // another type, or an object that is gone
        XmlElem item = section.AppendChild("REMINDITEM");
        item.SetAttr("REMINDTYPE", QString::number(row.type));
        item.SetAttr("ITEMNAME", name);
        item.SetAttr("MINVALUE", AmountText(row.min));
        item.SetAttr("MAXVALUE", AmountText(row.max));
    }
    return true;
}
