#include "model/CheckBook.h"

#include <QFileInfo>
#include <algorithm>
#include <tuple>

#include "model/AcctBalaAdjust.h"
#include "model/Balance.h"
#include "model/CashTransKinds.h"
#include "store/BaseObject.h"
#include "store/Book.h"
#include "store/DBConnect.h"
#include "store/ErrProcess.h"
#include "store/Exception.h"
#include "store/Utils.h"
#include "store/WriteScope.h"

namespace {

// The lines the settlement removes, in two parts taken one after the other: first the lines of the
// transactions dated up to the day, read through the lines' index by transaction; then the lines
// dated up to the day that have no transaction. Once the first part is gone, few lines (those of
// later transactions, and those without one) are left dated up to the day, so the second part is
// found in a short walk of the lines by date.
const char *const SettledParts[] = {
    "TransID in (select ID from TBTransaction where TDate<=?1)",
    "TransDate<=?1 and not exists (select 1 from TBTransaction t where t.ID=TBStatement.TransID)",
};

} // namespace

bool TCheckBook::GetItem(int index, TCheckBookItem &item) const
{
    if (index < 0 || index >= GetCount())
        return false;
    item = Items[size_t(index)];
    return true;
}

bool TCheckBook::AddTotals(const char *lines)
{
    // "+AcctID" keeps the account's indexes out of the walk: they hold no transaction, so every line
    // they found would be read from the table to learn it.
    TLbQuery q;
    if (!q.OpenSQL(QStringLiteral("select a.AcctID, (select AcctType from TBStdAcct where ID=a.AcctID) as AcctType, "
                                  "a.TransObjectID, (select ObjectTypeID from TBStdTransObject where TransObjID=a.TransObjectID) "
                                  "as ObjType, a.MaxTransDate, a.tAmount, a.tCost from (select sum(Amount) as tAmount, "
                                  "sum(Cost) as tCost, AcctID, TransObjectID, max(TransDate) as MaxTransDate from TBStatement "
                                  "where +AcctID>0 and %1 group by AcctID, TransObjectID) as a")
                       .arg(QLatin1String(lines)),
                   {SettleDate}))
        return false;
    for (; !q.Eof(); q.Next()) {
        TCheckBookItem item;
        item.AcctID = q.Fields(0)->AsInteger();
        item.AcctType = q.Fields(1)->AsInteger();
        item.TransObjectID = q.Fields(2)->AsInteger();
        item.ObjType = q.Fields(3)->AsInteger();
        item.MaxTransDate = DateTimeToDate(q.Fields(4)->AsDateTime());
        item.Amount = q.Fields(5)->AsCurrency();
        item.Cost = q.Fields(6)->AsCurrency();
        AddItem(item);
    }
    return true;
}

void TCheckBook::AddItem(const TCheckBookItem &item)
{
    const auto byPair = [](const TCheckBookItem &a, const TCheckBookItem &b) {
        return std::tie(a.AcctID, a.TransObjectID) < std::tie(b.AcctID, b.TransObjectID);
    };
    const auto at = std::lower_bound(Items.begin(), Items.end(), item, byPair);
    if (at == Items.end() || byPair(item, *at)) {
        Items.insert(at, item);
        return;
    }
    at->Amount += item.Amount;
    at->Cost += item.Cost;
    at->MaxTransDate = std::max(at->MaxTransDate, item.MaxTransDate);
}

bool TCheckBook::Settle()
{
    Items.clear();
    if (!SettleDate.isValid())
        return false;
    WriteScope scope;
    TLbQuery q;
    for (const char *lines : SettledParts)
        if (!AddTotals(lines) || !q.ExecSQL(QStringLiteral("delete from TBStatement where %1").arg(QLatin1String(lines)), {SettleDate}))
            return false;
    // A maturity that goes keeps no former term of its deposit.
    if (!q.ExecSQL(QStringLiteral("delete from TBRollOver where TransID in (select ID from TBTransaction where TDate<=?)"),
                   {SettleDate}) ||
        !q.ExecSQL(QStringLiteral("delete from TBTransaction where TDate<=?"), {SettleDate}))
        return false;
    IncChangeCount();
    return scope.commit();
}

int TCheckBook::AdjustmentKind(const TCheckBookItem &item)
{
    const bool increase = item.Amount > Currency();
    switch (item.ObjType) {
    case 1:
        if (item.AcctType == 7)
            return increase ? 44 : 45;
        if (item.AcctType == 13)
            return increase ? 49 : 50;
        return 0;
    case 2:
        return 41;
    case 3:
        return increase ? 11 : 12;
    case 4:
        return increase ? 27 : 28;
    case 5:
        return increase ? 20 : 21;
    default:
        return 0;
    }
}

namespace {

bool SaveAdjustment(const TCheckBookItem &item, const QDate &settleDate)
{
    TAcctBalaAdjust adjust;
    adjust.Category.TransType = TCheckBook::AdjustmentKind(item);
    adjust.Direction = item.Amount < Currency() ? -1 : 1;
    adjust.SetAcct(item.AcctID);
    adjust.ObjectID = item.TransObjectID;
    // The totals as they were, each with its own sign, so that the cost survives an amount of the
    // other sign.
    adjust.Amount = item.Amount;
    adjust.Cost = item.Cost;
    adjust.TransDate = DateToDateTime(settleDate.addDays(-1));
    adjust.Description = DateToChineseText(DateToDateTime(settleDate)) + QStringLiteral("结算记录");
    return adjust.Save();
}

} // namespace

TSettleResult SettleBook(TBook &book, const QDate &date, const QString &backupFile, const TSettleProgress &progress,
                         QString *failure)
{
    if (!book.IsOpen() || !date.isValid() || backupFile.trimmed().isEmpty())
        return TSettleResult::Failed;
    bool backedUp = false;
    QString cause;
    // An earlier backup of that name (a settlement earlier the same day) is the only copy of what it
    // took away: this one goes beside it.
    const QString target = FreeFileName(backupFile.trimmed());
    try {
        backedUp = book.BackupBook(QString(), target, false) && QFileInfo(target).size() > 0;
        cause = book.LastFailure();
    } catch (const std::exception &e) {
        TErrProcess::WriteException(&e, QString());
        const auto *own = dynamic_cast<const Exception *>(&e);
        cause = own ? own->message() : QString::fromLocal8Bit(e.what());
    }
    if (!backedUp) {
        if (failure)
            *failure = cause;
        return TSettleResult::NoBackup;
    }
    const auto tell = [&](int done, int total) {
        if (progress)
            progress(done, total);
    };
    const bool ok = GuardedWrite([&] {
        WriteScope scope;
        TCheckBook check;
        check.SetSettleDate(date);
        if (!check.Settle())
            return false;
        const int total = check.GetCount();
        tell(0, total);
        for (int done = 0; done < total; ++done) {
            if (!SaveAdjustment(check.Items[size_t(done)], date))
                return false;
            tell(done + 1, total);
        }
        // The removed lines never moved the cache: it is read anew from the settled book.
        scope.onCommit([] { LoadAcctObjBalance(); });
        return scope.commit();
    });
    // A cause outside the book's data (a full disk, another program holding the book) is said.
    if (!ok && failure)
        *failure = SaveFailureCause(SharedConnection());
    return ok ? TSettleResult::Settled : TSettleResult::Failed;
}

QString SettleBackupFileName(const TBook &book)
{
    QString name = book.GetBackupFileName(book.BookFile);
    if (name.endsWith(QLatin1String(TBook::BackupExt), Qt::CaseInsensitive))
        name.chop(int(qstrlen(TBook::BackupExt)));
    return FreeFileName(name + QStringLiteral(" 结算备份") + QLatin1String(TBook::BackupExt));
}
