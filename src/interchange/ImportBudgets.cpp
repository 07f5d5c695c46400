// The budgets and reminder settings of the import (BUDGETS, REMINDSET). A budget whose name the book
// has is updated: its period, currency and way, and the lines the document names; its other lines
// stay. The reminder switches of the document replace the book's (a missing one is off), and each
// reminder limit updates the book's limit of the same kind and object or is added.

#include "interchange/Import.h"
#include "model/Budget.h"
#include "model/BussAccountUT.h"
#include "model/DicTableUT.h"
#include "store/WriteScope.h"

// The check for budgets of the same name runs before the first one is stored, since ImportBudget
// finds an existing budget by its name alone.
void TImport::ImportBudgets()
{
    const XmlElem section = FindSection("BUDGETS", false);
    RefuseTwins(section, [](const XmlElem &e) { return e.Attr("NAME"); }, QStringLiteral("预算"));
    const QList<XmlElem> items = section.Children();
    SetProgressTotal(int(items.size()));
    for (const XmlElem &e : items) {
        StepProgress();
        ImportBudget(e);
    }
}

// Stores one budget and its lines and returns its ID. An element without a name, currency name,
// currency type or way returns 0 and is skipped without a message, while a currency or category
// that cannot be resolved throws.
int TImport::ImportBudget(const XmlElem &e)
{
    const QString name = AttrText(e, "NAME"), currName = AttrText(e, "CURRNAME");
    const std::optional<int> currType = ParseInt(AttrText(e, "CURRTYPE")), way = ParseInt(AttrText(e, "WAY"));
    if (e.IsNull() || name.trimmed().isEmpty() || currName.isEmpty() || !currType || !way)
        return 0;
    const QString item = QStringLiteral("预算“%1”").arg(name.left(40));
    const int currency = NeedCurrency(currName, *currType);
    if (currency == 0)
        throw Unresolvable(item, QStringLiteral("币种"), CurrencyLabelOf(currName, *currType), bool(FindCurrencyNode(currName, *currType, false)));
    TBudget budget;
    // A budget found by name is loaded first, so Save updates it. If it does not load, the import
    // stops, as going on with the empty object would treat a known budget as new.
    const int existing = BudgetIDOf(name);
    if (existing > 0 && !budget.Load(existing))
        throw EImportRefused{QStringLiteral("无法读取账簿数据！")};
    budget.Name = Fitted(e, "NAME", name.trimmed(), TBudget::NameCap);
    budget.Description = AttrFitted(e, "DESCRIPTION", TBudget::DescriptionCap);
    budget.BeginDate = DateTimeToDate(AttrDate(e, "BEGINDATE"));
    budget.EndDate = DateTimeToDate(AttrDate(e, "ENDDATE"));
    budget.CurrTypeID = currency;
    budget.SetBudgetWay(*way);
    // The budget is saved ahead of its lines because each line needs budget.ID.
    if (!budget.Save())
        throw EImportRefused{QStringLiteral("导入文件中的%1不能保存：%2").arg(item, SaveFailedText(m_query.GetConnect()))};
    // Only a new name is added to m_budgets; an updated budget was found by its name already.
    if (existing <= 0)
        m_budgets.Add(name, budget.ID);
    RefuseTwins(e, [](const XmlElem &line) { return line.Attr("CATEGORYNAME"); }, item + QStringLiteral("的分类"), "BUDGETITEM");
    for (const XmlElem &line : e.Children()) {
        if (line.Name() != u"BUDGETITEM")
            continue;
        const QString category = AttrText(line, "CATEGORYNAME");
        // A line without a category stops the import, unlike an incomplete budget, which is only
        // skipped.
        if (category.trimmed().isEmpty())
            throw EImportRefused{QStringLiteral("导入文件中的%1缺少必需的数据：BUDGETITEM 的 CATEGORYNAME").arg(item)};
        // A category the book lacks may be made from the document here; 0 means it could not be
        // resolved.
        const int categoryID = NeedCategory(category);
        if (categoryID == 0)
            throw Unresolvable(item, QStringLiteral("分类"), category, bool(FindCategoryNode(category, false)));
        // From here to the end of the loop body this item hides the text of the same name above,
        // which is why the message below uses name. The line is built afresh, not loaded, so its
        // sums come from the document alone.
        TBudgetItem item;
        item.BudgetID = budget.ID;
        item.CategoryID = categoryID;
        const int kind = m_query.GetSQLValue(QStringLiteral("select CType from TBCategory where ID=?"),
                                             QStringLiteral("CType"), {categoryID}).toInt();
        // Sums of categories with CType 2 change sign on the way in. A raw SUM3 of 500 is stored
        // as -500 for such a category and as 500 for the others.
        const int sign = kind == 2 ? -1 : 1;
        // Months count from 1 and the attribute name is built to match, so month 3 reads SUM3. All
        // twelve months are assigned.
        for (int month = 1; month <= 12; ++month)
            item.Sum(month) = Currency::fromRaw(AttrAmount(line, QByteArray("SUM").append(QByteArray::number(month)).constData()) * sign);
        if (!item.Save())
            throw EImportRefused{QStringLiteral("无法保存预算：%1").arg(name)};
    }
    return budget.ID;
}

// Writes the reminder switches first and the single limits after them. A document without a
// REMINDSET section returns early, so the book's switches stay as they are; only a section that
// exists replaces them.
void TImport::ImportReminders()
{
    const XmlElem section = FindSection("REMINDSET", false);
    if (section.IsNull())
        return;
    const QList<XmlElem> items = section.Children();
    SetProgressTotal(int(items.size()));
    // The position in this array ties a switch to its row: entry kind - 1 goes to the row with ID
    // kind, so BONDPRICE, the third, sets row 3. Reordering the names would set the wrong
    // switches.
    static const char *const kinds[] = {"ACCTBALA", "CREDIT", "BONDPRICE", "FUNDPRICE", "BUDGET"};
    // The key joins name and type, because one account may have both a type 1 and a type 2
    // reminder; only the same pair twice is a duplicate.
    RefuseTwins(section,
                [](const XmlElem &e) { return QStringLiteral("%1（REMINDTYPE=%2）").arg(e.Attr("ITEMNAME").trimmed(), e.Attr("REMINDTYPE").trimmed()); },
                QStringLiteral("提醒设置"), "REMINDITEM");
    for (int kind = 1; kind <= 5; ++kind)
        if (!m_query.ExecSQL(QStringLiteral("update TBRemindTypeSet set IsRemind=? where ID=?"),
                             {AttrBool(section, kinds[kind - 1]), kind}))
            throw EImportRefused{QStringLiteral("无法保存提醒设置！")};
    for (const XmlElem &e : items) {
        StepProgress();
        const int type = AttrInt(e, "REMINDTYPE");
        const QString name = AttrText(e, "ITEMNAME");
        if (e.Name() != u"REMINDITEM")
            continue;
        const QString reminder = QStringLiteral("提醒设置“%1”").arg(name.left(40));
        if (type < 1 || type > 5) { // no other kind of reminder exists
            PassOverItem(reminder, QStringLiteral("提醒类型%1本程序不能记录").arg(e.Attr("REMINDTYPE").left(40)));
            continue;
        }
        // Types 1 to 4 watch an object found by name. Type 5 has none, so its object stays 0 and
        // its limits share one row per book.
        int object = 0;
        if (type == 1 || type == 2)
            object = NeedAccount(name);
        else if (type == 3)
            object = NeedSecurity(name);
        else if (type == 4)
            object = NeedFund(name);
        // The second search only serves the message: it tells whether the document holds an
        // element of that name at all.
        if (type <= 4 && object < 1) {
            const bool inDocument = type <= 2 ? bool(FindAccountNode(name, false))
                                    : type == 3 ? bool(FindSecurityNode(name, false)) : bool(FindFundNode(name, false));
            throw Unresolvable(QStringLiteral("提醒设置"), type <= 2 ? QStringLiteral("账户") : type == 3 ? QStringLiteral("证券") : QStringLiteral("基金"),
                               name, inDocument);
        }
        // A balance reminder watches an account that holds money, a credit-card reminder a credit card.
        if (type <= 2) {
            // The allowed kinds form a bit set with bit n for kind n. For a type 2 reminder only
            // bit 3 is set, so an account of kind 2 gives 4 & 8 = 0 and is refused. This kinds
            // hides the array of switch names above.
            const unsigned kinds = type == 1 ? TIndex::SetOf({1, 2, 3, 4}) : TIndex::SetOf({3});
            const int kind = TStdAcct::GetTypeByID(object);
            if (!(kinds & (1u << kind)))
                throw EImportRefused{QStringLiteral("导入文件中的%1：%2“%3”不能用于这种提醒（REMINDITEM 的 ITEMNAME）")
                                         .arg(reminder, AcctKindName(kind), name.trimmed().left(40))};
        }
        const SqlValue low = Currency::fromRaw(AttrFloatAmount(e, "MINVALUE")), high = Currency::fromRaw(AttrFloatAmount(e, "MAXVALUE"));
        // The pair of type and object identifies a limit: if a row exists its two bounds are
        // overwritten, otherwise a row is inserted. Both ways report through written, so one check
        // covers them.
        const bool written =
            m_query.RecordExists(QStringLiteral("select ID from TBRemindSetting where RemindType=? and ObjectID=?"), {type, object})
                ? m_query.ExecSQL(QStringLiteral("update TBRemindSetting set MinValue=?, MaxValue=? where RemindType=? and ObjectID=?"),
                                  {low, high, type, object})
                : m_query.InsertRow(QStringLiteral("TBRemindSetting"), {{QStringLiteral("RemindType"), type},
                                                                       {QStringLiteral("ObjectID"), object},
                                                                       {QStringLiteral("MinValue"), low},
                                                                       {QStringLiteral("MaxValue"), high}});
        if (!written)
            throw EImportRefused{QStringLiteral("无法保存提醒设置！")};
    }
    // The section counts as one change, made after its last row; a document without the section
    // does not get here.
    IncChangeCount();
}
