#include "model/DicList.h"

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
