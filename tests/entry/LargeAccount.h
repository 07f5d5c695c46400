#pragma once
// A large account made quickly, in the book itself: copies of an income and an expense of the
// account stored already (Count transactions in all, the two among them), a third of them incomes,
// twenty a day from 2000-01-01, each of an amount 1 to 97 times its template's, with their
// statement lines; the balance cache is built again afterwards.

#include <QString>

#include "model/Balance.h"
#include "store/BaseObject.h"

inline bool FillLargeAccount(int income, int expense, int count)
{
    TLbQuery query;
    const bool filled =
        query.ExecSQL(QStringLiteral(
                          "with recursive n(i) as (select 0 union all select i + 1 from n where i < ?3)\n"
                          "insert into TBTransaction (TransType, Price, PersonID, Description, FIID, Commission, TotalFee, TDate,"
                          " UpdateTime, CategoryID, AcctNo1, AcctNo2, Sum1, Sum2, AssetID1, AssetID2)\n"
                          "select t.TransType, t.Price, t.PersonID, 'r' || n.i, t.FIID, t.Commission, t.TotalFee,"
                          " date('2000-01-01', '+' || (n.i / 20) || ' days'), t.UpdateTime, t.CategoryID, t.AcctNo1, t.AcctNo2,"
                          " t.Sum1 * (1 + n.i % 97), t.Sum2 * (1 + n.i % 97), t.AssetID1, t.AssetID2\n"
                          "from n join TBTransaction t on t.ID = iif(n.i % 3 = 0, ?1, ?2) order by n.i"),
                      {income, expense, count - 3})
        && query.ExecSQL(QStringLiteral(
                             "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate)\n"
                             "select n.ID, s.AcctID, s.CategoryID, s.TransObjectID, s.Amount * (n.Sum1 / t.Sum1),"
                             " s.Cost * (n.Sum1 / t.Sum1), s.ESum, n.TDate\n"
                             "from TBTransaction n join TBTransaction t on t.TransType = n.TransType and t.ID in (?1, ?2)\n"
                             "join TBStatement s on s.TransID = t.ID where n.ID > ?2 order by n.ID, s.ID"),
                         {income, expense});
    LoadAcctObjBalance();
    return filled;
}
