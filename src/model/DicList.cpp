/*
 * Builds the queries behind the program's selection lists: accounts, categories, schedules, trade
 * objects, deposits, persons, rates and others. Most methods open their result on the list's one
 * shared query and answer whether that worked; the caller then reads the rows from it, so the next
 * call replaces them. Optional filters are appended to a base statement as further conditions,
 * with bit sets, ID texts and group choices turned into SQL by the helpers at the top.
 * GetDueSchedules and QueryHeldSecurities first run another list method, copy the IDs out of the
 * shared query and continue from the copy.
 */
#include "model/DicList.h"

#include "model/Balance.h"
#include "model/IntegerList.h"
#include "model/Schedule.h"
#include "model/SecuType.h"
#include "store/Clock.h"

namespace {

// The members of a set (bit n for member n) from First to Last, joined by ",".
QString members(unsigned set, int first, int last)
{
    // A set of binary 1010 with the range 1 to 4 gives "1,3". Bits outside the range are ignored,
    // and a set with none inside it gives an empty text, which the callers must handle, mostly by
    // leaving the filter out.
    QStringList list;
    for (int m = first; m <= last; ++m)
        if (set & (1u << m))
            list << QString::number(m);
    return list.join(QLatin1Char(','));
}

// A list of IDs for an "in (...)" test; a text that is no integer list matches nothing.
QString idList(const QString &text)
{
    return ParseIntegerList(text);
}

// The group condition on an account column: "-" the accounts in no group, else those in the groups.
QString groupCondition(const QString &groups, const QString &column)
{
    if (groups == QLatin1String("-"))
        return QStringLiteral(" and %1 not in (select AcctID from TBAcctRelation)").arg(column);
    return QStringLiteral(" and %1 in (select AcctID from TBAcctRelation where GroupID in (%2))").arg(column, idList(groups));
}

// Keeps each subcategory behind its parent. A subcategory (ID1 above 0) sorts by its parent's
// Freq, then by the parent's ID plus 0.1: parent 100 sorts at 100 and its children at 100.1,
// before a parent 101 of equal frequency. Among themselves the children go by their own Freq and
// then by name. The placeholder takes the list of CType values.
const char *CategoryListSQL =
    "select * from (select iif(a.ID1>0, (select Freq from TBCategory as b where a.ID1=b.ID), a.Freq) as pFreq, "
    "a.Freq, a.ID, a.ID1, a.CName, a.Mandatory, a.Description, iif(a.ID1>0, '  '||a.CName, a.CName) as CNameStr, "
    "a.CType, case a.CType when 1 then '收入' when 2 then '支出' when 3 then '投资' when 4 then '其他' end as TypeName, "
    "a.HideFlag from TBCategory as a where a.CName<>'' and a.CType in (%1)) "
    "order by pFreq desc, iif(ID1>0, ID1+0.1, ID), Freq desc, CName collate GBK";

// The first placeholder is "not" or empty and the second extends the ID list, so one text serves
// both the listed kinds and the remaining ones. The constant columns give the rows the column
// names that the category list also has, so both can be read alike.
const char *SystemKindsSQL =
    "select -1 as ID1, 0 as Freq, ID, '系统收支' as TypeName, Name as CNameStr, 0 as Mandatory, '' as Description "
    "from TBTransType where ID %1 in (0,7,11,12,20,21,27,28,51,41,49,50,44,45%2) order by ID";

} // namespace

// Written-off accounts are left out whatever the arguments say. The other filters each have a
// value that turns them off: an empty text, a currency of 0, an empty set or the matching flag.
// The tables are inner-joined, so an account whose type or currency has no row does not appear.
bool TDicList::QueryAccounts(const QString &ids, int currType, unsigned typeSet, const QString &groups,
                             bool includeFinished, bool onlyUsed, bool includeHidden)
{
    QString sql = QStringLiteral(
        "select a.*, b.Name as TypeName, c.ChineseName from TBStdAcct as a, TBAcctType as b, TBCurrency as c "
        "where a.WriteOff=0 and a.AcctType=b.ID and a.CurrType=c.TransObjID");
    if (!includeHidden)
        sql += QStringLiteral(" and a.HideFlag=0");
    // Bit n stands for account type n, so 1u << 8 lists type 8 only; bit 0 has no effect.
    if (const QString kinds = members(typeSet, 1, 13); !kinds.isEmpty())
        sql += QStringLiteral(" and a.AcctType in (%1)").arg(kinds);
    if (!ids.isEmpty())
        sql += QStringLiteral(" and a.ID in (%1)").arg(idList(ids));
    if (!includeFinished)
        sql += QStringLiteral(" and a.Finished=0");
    if (!groups.isEmpty())
        sql += groupCondition(groups, QStringLiteral("a.ID"));
    // A currency filter also drops the accounts whose CAcct is not 0; without one they stay in the
    // list.
    if (currType > 0)
        sql += QStringLiteral(" and a.CurrType=%1 and a.CAcct=0").arg(currType);
    // Used means that at least one statement line refers to the account.
    if (onlyUsed)
        sql += QStringLiteral(" and a.ID in (select AcctID from TBStatement)");
    sql += QStringLiteral(" order by a.AcctType, a.CurrType, a.Name collate GBK");
    return Query().OpenSQL(sql);
}

// Offers the income and expense categories, joined to the transaction type of the same number.
// CCName packs several parts into one text: the name, indented for a subcategory, then the kind
// after a comma, then a code after "@" that depends on whether the category is income. The order
// is that of CategoryListSQL, parents followed by their children.
bool TDicList::QueryCategoryPicks()
{
    return Query().OpenSQL(QStringLiteral(
        "select * from (select iif(a.ID1>0, (select Freq from TBCategory as c where a.ID1=c.ID), a.Freq) as PFreq, "
        "3*a.ID as XID, b.ID as TransType, a.CName||b.Name as TransName, a.ID as CateID, a.ID1 as fatherID, "
        "a.CType, a.CName, "
        "iif(a.ID1<>0, '  '||a.CName, a.CName)||','||iif(a.CType=1, '收  入', iif(a.CType=2, '支  出', b.Name))"
        "||'@'||iif(a.CType=1, '$003E7749', '$00426CC4') as CCName, a.Mandatory, a.Freq, a.HideFlag "
        "from TBCategory as a, TBTransType as b where a.CName<>'' and a.CType=b.ID and b.ID in (1, 2)) "
        "order by PFreq desc, iif(fatherID>0, fatherID+0.1, CateID), Freq desc, CName collate GBK"));
}

// Kinds 1 to 4 are fixed lists and ignore cTypes; any other kind lists the categories of the types
// set in cTypes.
bool TDicList::QueryCategoryList(unsigned cTypes, int kind)
{
    switch (kind) {
    case 1:
        return Query().OpenSQL(QString::fromUtf8(CategoryListSQL).arg(QStringLiteral("1,2")));
    case 2:
        // The rows here are accounts dressed as categories, so ID is an account ID and not a
        // category ID.
        return Query().OpenSQL(QStringLiteral(
            "select -1 as ID1, 0 as Freq, ID, '转账' as TypeName, Name||'转账' as CNameStr, 0 as Mandatory, "
            "'' as Description from TBStdAcct where AcctType in (1,2,3,8,9,10,12) and CAcct=0 order by ID"));
    case 3:
        // Lists the transaction types outside the fixed list, leaving out 1, 2 and 4 as well; kind
        // 4 below lists exactly those in it.
        return Query().OpenSQL(QString::fromUtf8(SystemKindsSQL).arg(QStringLiteral("not"), QStringLiteral(",1,2,4")));
    case 4:
        return Query().OpenSQL(QString::fromUtf8(SystemKindsSQL).arg(QString(), QString()));
    default: {
        // A set of 6 (bits 1 and 2) gives "1,2". An empty set means all four types, while a set
        // holding only bits outside 1 to 4 asks for −1, so that it does not widen to everything.
        QString kinds = members(cTypes, 1, 4);
        if (cTypes == 0)
            kinds = QStringLiteral("1,2,3,4");
        else if (kinds.isEmpty())
            kinds = QStringLiteral("-1");
        return Query().OpenSQL(QString::fromUtf8(CategoryListSQL).arg(kinds));
    }
    }
}

bool TDicList::QuerySchedules(bool includeFinished, bool includeAcctBound)
{
    // A schedule counts as finished when its end flag is set or its executions have reached
    // RepeatTimes, for example 12 of 12. Those with a positive AcctID belong to an account and
    // come only on request.
    QString sql = QStringLiteral("select ID, Type, AheadDays from TBSchedule where Type>1");
    if (!includeFinished)
        sql += QStringLiteral(" and RepeatTimes>ExcutedTimes and Endflag=0");
    if (!includeAcctBound)
        sql += QStringLiteral(" and AcctID<=0");
    return Query().OpenSQL(sql + QStringLiteral(" order by ID"));
}

std::vector<std::shared_ptr<TSchedule>> TDicList::GetDueSchedules()
{
    // A failed query gives an empty list, the same answer as when nothing is due.
    std::vector<std::shared_ptr<TSchedule>> due;
    if (!QuerySchedules(false, true))
        return due;
    // The IDs are copied first, so the walk over the open query is over before the schedules are
    // loaded.
    std::vector<int> ids;
    for (TBaseQuery &q = Query(); !q.Eof(); q.Next())
        ids.push_back(q.FieldByName(QStringLiteral("ID"))->AsInteger());
    // The day is read once, so all schedules are measured against the same date. With AheadDays 3
    // on 10 May, a schedule whose next date is 13 May is due and one for 14 May is not. A schedule
    // that cannot be loaded is skipped.
    const QDate today = Clock::today();
    for (const int id : ids) {
        auto schedule = std::make_shared<TSchedule>();
        // Overdue schedules stay due.
        if (schedule->Load(id) && schedule->GetNextDate() <= today.addDays(schedule->AheadDays))
            due.push_back(std::move(schedule));
    }
    return due;
}

bool TDicList::QueryObjectDetails(int objType, int secuType)
{
    switch (objType) {
    case 3:
        // With a type given, only securities of that type are listed and the bare SecuType column
        // is left out; 0 lists them all with it.
        if (secuType != 0)
            return Query().OpenSQL(QStringLiteral(
                "select b.TransObjID, b.SecuCode, b.SecuName, cast(b.SecuType as text) as SecuTypeName, a.ObjName "
                "from TBStdTransObject as a, TBSecurities as b where a.TransObjID=b.TransObjID and a.ObjectTypeID=3 "
                "and b.SecuType=? order by b.SecuCode"), {secuType});
        return Query().OpenSQL(QStringLiteral(
            "select b.TransObjID, b.SecuCode, b.SecuName, b.SecuType, cast(b.SecuType as text) as SecuTypeName, a.ObjName "
            "from TBStdTransObject as a, TBSecurities as b where a.TransObjID=b.TransObjID order by b.SecuCode"));
    case 4:
        return Query().OpenSQL(QStringLiteral(
            "select a.*, b.ChineseName from TBOpenFund a left join TBCurrency b on a.CurrType=b.TransObjID order by a.Code"));
    case 5:
        return Query().OpenSQL(QStringLiteral(
            "select a.*, cast(a.PayType as text) as PayTypeStr, b.ChineseName from TBDebtObject a "
            "left join TBCurrency b on a.CurrType=b.TransObjID order by a.DebtName collate GBK"));
    default:
        // Other object types answer false without opening anything, so the query keeps its
        // previous state.
        return false;
    }
}

// Each case supplies a statement, the column that holds the object ID and the sort order; the
// shared end adds the usage filter and the order. Every statement therefore has to finish inside a
// where clause, with "where 1" where there is no real condition, so that " and ..." can follow.
bool TDicList::QueryTransObjects(int objType, int secuType, bool onlyUsed)
{
    QString select, id, order;
    SqlParams params;
    switch (objType) {
    case 1:
        // ObjName joins its two parts with character 4, a separator that does not occur in
        // ordinary names. Currencies whose CashOrBill is not 0 get a suffix that tells them from
        // the cash entry of the same name.
        select = QStringLiteral(
            "select ID, TransObjID, iif(CashOrBill=0, ChineseName||char(4)||EnglishAbbr, "
            "ChineseName||'(汇)'||char(4)||EnglishAbbr) as ObjName, ChineseName, EnglishAbbr, RMBPrice, CashOrBill "
            "from TBCurrency where 1");
        id = QStringLiteral("TransObjID");
        order = QStringLiteral("TransObjID");
        break;
    case 2:
        // The left joins keep objects whose type or currency row is missing, with empty names.
        select = QStringLiteral(
            "select a.TransObjID, a.PracName||char(4)||c.TypeName as ObjName, a.Type, a.MessureObjID, a.Description, "
            "a.value, iif(m.CashOrBill=0, m.ChineseName, m.ChineseName||'(汇)') as CurrName "
            "from (TBPracObj as a left join TBCurrency as m on m.TransObjID=a.MessureObjID) "
            "left join TBPracType as c on a.Type=c.ID where 1");
        id = QStringLiteral("a.TransObjID");
        order = QStringLiteral("c.TypeName collate GBK, a.PracName collate GBK");
        break;
    case 3:
        // Types 1 to 8 filter the list; any other value lists all securities and adds the SecuType
        // column so that they can be told apart.
        select = QStringLiteral("select a.ObjectTypeID, b.TransObjID, b.SecuCode||char(4)||b.SecuName as ObjName%1 "
                                "from TBStdTransObject as a, TBSecurities as b where a.TransObjID=b.TransObjID")
                     .arg(secuType >= 1 && secuType <= 8 ? QString() : QStringLiteral(", b.SecuType"));
        if (secuType >= 1 && secuType <= 8) {
            select += QStringLiteral(" and a.ObjectTypeID=3 and b.SecuType=?");
            params.push_back(secuType);
        }
        id = QStringLiteral("b.TransObjID");
        order = QStringLiteral("b.SecuCode");
        break;
    case 4:
        select = QStringLiteral("select TransObjID, Code||char(4)||ShortName as ObjName, Code, ShortName from TBOpenFund where 1");
        id = QStringLiteral("TransObjID");
        order = QStringLiteral("Code");
        break;
    case 5:
        select = QStringLiteral("select TransObjID, DebtName as ObjName from TBDebtObject where 1");
        id = QStringLiteral("TransObjID");
        order = QStringLiteral("DebtName collate GBK");
        break;
    default:
        select = QStringLiteral("select a.TransObjID, a.ObjectTypeID, a.ObjName from TBStdTransObject as a where 1");
        id = QStringLiteral("a.TransObjID");
        order = QStringLiteral("a.TransObjID");
        break;
    }
    // The column name comes from the case above because the joined statements need its table alias
    // to be unambiguous.
    if (onlyUsed)
        select += QStringLiteral(" and %1 in (select TransObjectID from TBStatement)").arg(id);
    return Query().OpenSQL(select + QStringLiteral(" order by ") + order, params);
}

bool TDicList::QueryAcctGroups()
{
    // The union adds two artificial rows, −1 for all accounts and 0 for accounts in no group,
    // which sort ahead of groups with positive IDs. It also removes equal rows, so a group joined
    // to several detail rows with the same icon appears once.
    return Query().OpenSQL(QStringLiteral(
        "select a.ID as ID, a.Name as Name, c.Icon as Icon from (TBAcctGroup as a left join TBAcctDetail as b on a.ID=b.GroupID) "
        "left join TBPerson as c on b.InstitutionID=c.ID "
        "union select -1, '<所有账户>', -1 union select 0, '<无账户组>', -1 order by ID"));
}

bool TDicList::QueryDepositAccts(unsigned depositTypes, const QString &groups, bool includeFinished, bool includeHidden)
{
    QString sql = QStringLiteral(
        "select a.*, b.HideFlag, b.Name, b.AcctType, b.Finished, b.CurrType, c.ChineseName, "
        "case a.Type when 0 then '整存整取' when 1 then '零存整取' when 2 then '定活两便' when 3 then '存本取息' "
        "when 4 then '整存零取' when 5 then '教育储蓄' end as TypeName, cast(a.Term as text)||'月' as TermStr "
        "from TBDepositAcct as a, TBStdAcct as b, TBCurrency as c where a.AcctID=b.ID and b.CurrType=c.TransObjID");
    if (!includeHidden)
        sql += QStringLiteral(" and b.HideFlag=0");
    // Deposit kinds start at 0, so bit 0 is the first kind: a set of 3 gives "0,1". An empty set
    // leaves all kinds in.
    if (const QString types = members(depositTypes, 0, 5); !types.isEmpty())
        sql += QStringLiteral(" and a.Type in (%1)").arg(types);
    if (!groups.isEmpty())
        sql += groupCondition(groups, QStringLiteral("a.AcctID"));
    // Written-off accounts are excluded in both cases; the flag decides only about finished ones.
    sql += includeFinished ? QStringLiteral(" and b.WriteOff=0") : QStringLiteral(" and b.Finished=0 and b.WriteOff=0");
    return Query().OpenSQL(sql + QStringLiteral(" order by a.AcctID"));
}

bool TDicList::QueryDiary()
{
    return Query().OpenSQL(QStringLiteral("select ID, Content, TheDate as Begindate from TBDiary order by TheDate, ID"));
}

bool TDicList::QueryBudgets()
{
    return Query().OpenSQL(
        QStringLiteral("select ID, Name, Description, CurrTypeID, BeginDate, EndDate, BudgetWay from TBBudget order by ID"));
}

// The aggregate's name is put straight into the statement, so it must be a fixed function name
// such as the "min" and "max" passed below. A result that does not parse as a date, as with no
// transactions at all, gives the fallback.
QDate TDicList::TransDateBound(const char *aggregate, const QDate &none)
{
    TLbQuery q;
    const QString text = q.GetSQLValue(QStringLiteral("select %1(TDate) as MDate from TBTransaction").arg(QLatin1String(aggregate)),
                                       QStringLiteral("MDate"));
    const QDate date = QDate::fromString(text, QLatin1String(DateFormat));
    return date.isValid() ? date : none;
}

// With no transactions this answers 1 January 1900 and GetMaxTransDate answers today, so the two
// still form an ordered range.
QDate TDicList::GetMinTransDate()
{
    return TransDateBound("min", QDate(1900, 1, 1));
}

QDate TDicList::GetMaxTransDate()
{
    return TransDateBound("max", Clock::today());
}

// Bit n of the set stands for person type n, starting at 0, and an empty set lists everyone.
// TheIcon carries the stored icon for type 2 only and is −1 for the others.
bool TDicList::QueryPersons(unsigned types)
{
    QString sql = QStringLiteral(
        "select iif(Sex=0, '男', '女') as sexname, "
        "case Type when 0 then '家庭成员' when 1 then '往来人员' when 2 then '机构' end as typename, "
        "iif(Type<>2, -1, Icon) as TheIcon, * from TBPerson");
    if (const QString kinds = members(types, 0, 2); !kinds.isEmpty())
        sql += QStringLiteral(" where Type in (%1)").arg(kinds);
    return Query().OpenSQL(sql + QStringLiteral(" order by Type, ID"));
}

QString TDicList::GetSecuTypeName(int secuType)
{
    return SecuTypeName(secuType);
}

// Lists the children of one category apart from excludeID, and only those with an ID of 100 or
// more and a positive CType.
bool TDicList::QueryChildCategories(int parentID, int excludeID)
{
    return Query().OpenSQL(
        QStringLiteral("select * from TBCategory where ID1=? and ID<>? and ID>=100 and CType>0 order by ID"),
        {parentID, excludeID});
}

bool TDicList::QueryHeldSecurities()
{
    QStringList accounts;
    // Accounts of type 8 are taken with finished and hidden ones included, so their holdings count
    // too. Their IDs are copied out here because the shared query is opened again below for the
    // securities.
    if (QueryAccounts(QString(), 0, 1u << 8, QString(), true, false, true))
        for (TBaseQuery &q = Query(); !q.Eof(); q.Next())
            accounts << q.FieldByName(QStringLiteral("ID"))->AsString();
    // Without a balance object the list of held objects stays empty.
    const QString held = AcctObjBalance() ? ParseIntegerList(AcctObjBalance()->GetHeldObjectIDs(accounts)) : QString();
    return Query().OpenSQL(QStringLiteral("select TransObjID, SecuCode, SecuName, SecuType from TBSecurities "
                                          "where TransObjID in (%1) order by SecuCode")
                               .arg(held));
}

// A price row counts as an exchange rate only when both its object and its measure are of object
// type 1. Abbr reads object first, then measure: a dollar priced in yuan shows as USD/CNY. The
// names come from subqueries, so a pair whose currency row is missing stays in the list with an
// empty name.
bool TDicList::QueryExchangeRates()
{
    return Query().OpenSQL(QStringLiteral(
        "select a.ID, a.ObjectID, a.MessureObjectID, "
        "(select ChineseName from TBCurrency where TransObjID=a.ObjectID) as Curr1name, "
        "(select ChineseName from TBCurrency where TransObjID=a.MessureObjectID) as Curr2name, "
        "(select EnglishAbbr from TBCurrency where TransObjID=a.ObjectID)||'/'||"
        "(select EnglishAbbr from TBCurrency where TransObjID=a.MessureObjectID) as Abbr, a.MessureQuant "
        "from TBStdPrice as a where a.ObjectID in (select TransObjID from TBStdTransObject where ObjectTypeID=1) "
        "and a.MessureObjectID in (select TransObjID from TBStdTransObject where ObjectTypeID=1) "
        "order by a.MessureObjectID, a.ObjectID, a.ID"));
}

// Accounts of the same bank and client number come out next to each other, so a caller can work
// through them client by client. The download date is a subquery, so an account without a state
// row is still listed, with no date.
bool TDicList::QueryOnlineAccts()
{
    return Query().OpenSQL(QStringLiteral(
        "select a.BankID, a.ClientNo, a.AcctNo, b.*, "
        "(select LastDownloadDate from TBAcctState c where c.AcctID=a.AcctID) as LastDownDate "
        "from TBAcctDetail a, TBStdAcct b where b.WriteOff=0 and a.IsOnline<>0 and a.AcctID=b.ID "
        "order by a.BankID, a.ClientNo, b.AcctType, b.Name collate GBK"));
}
