/*
 * Builds a large, repeatable account book for the benchmarks, reads back what they need to know of
 * it, and measures the process's memory. EnsureScaleBook drives the making: it reuses a kept file
 * that readBook accepts, else it creates a book, saves the accounts through the program's objects,
 * reads their IDs back, writes the planned transactions over a raw SQLite connection and copies
 * the file to its place. The order matters, since plan draws from the accounts and categories
 * readBook found.
 */
#include "ScaleBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <random>
#include <sqlite3.h>

#include "model/AcctKinds.h"
#include "store/Book.h"
#include "store/Settings.h"

namespace {

// readBook accepts a book only with exactly this many accounts, so a change here makes every kept
// book be made anew. A change to the draws in plan does not: that needs another MadeMark.
constexpr int AccountCount = 50;
constexpr int Currencies = 3; // trade objects 1-3: 人民币, 美元, 港元
// Each transaction has two lines and one of them is on the planned account, so a fifth of the
// transactions is a tenth of the lines: 100,000 of 1,000,000.
constexpr int BusyShare = 5;  // one transaction in five is the busy account's
// The book's user_version once every row is in: a book without it was left half made.
constexpr int MadeMark = 18002;
const QDate FirstDay(2021, 1, 1);
const QDate LastDay(2025, 12, 31);

const char *const Notes[] = {"午餐", "超市", "水电费", "房租", "交通", "话费", "工资", "奖金", "书籍", "药品", "礼物", "旅游"};

struct Transaction {
    int day; // days after FirstDay
    int kind;
    int category;
    int acct1, acct2; // acct2 only for transfers: the receiving side
    int currency;
    qint64 amount; // raw fixed-point value, above 0
    int note;      // −1 no text, −2 a text of its own, else one of Notes
};

// The list must not be empty, as the remainder would divide by zero; readBook refuses a book
// without categories for this reason.
int pick(std::mt19937 &rng, const std::vector<int> &from) { return from[rng() % from.size()]; }

// A query that cannot be prepared gives an empty list, which readBook then takes as a book that is
// not usable.
std::vector<int> readIds(sqlite3 *db, const char *sql)
{
    std::vector<int> ids;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    return ids;
}

// What the benchmarks need to know of a made book, read back from it.
bool readBook(TScaleBook &book, bool needMark)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(book.File).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
        sqlite3_close(db);
        return false;
    }
    const std::vector<int> mark = readIds(db, "PRAGMA user_version");
    book.Accounts.clear();
    sqlite3_stmt *stmt = nullptr;
    // The order by ID decides which account is at index 0, the one plan and BusyAccount treat as
    // the busy one.
    sqlite3_prepare_v2(db, "select ID, CurrType from TBStdAcct order by ID", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        book.Accounts.push_back({sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1)});
    sqlite3_finalize(stmt);
    book.IncomeCategories = readIds(db, "select ID from TBCategory where ID>=100 and CType=1 order by ID");
    book.ExpenseCategories = readIds(db, "select ID from TBCategory where ID>=100 and CType=2 order by ID");
    sqlite3_close(db);
    book.FirstDay = FirstDay;
    book.LastDay = LastDay;
    // The mark is not asked of a fresh book, whose transactions are still to be written.
    return (!needMark || (!mark.empty() && mark.front() == MadeMark)) && int(book.Accounts.size()) == AccountCount &&
           !book.IncomeCategories.empty() && !book.ExpenseCategories.empty();
}

// The accounts through the business objects: cash, current and cheque accounts, the currencies in
// turn; the first is the busy cash account in 人民币.
bool saveAccounts(TBook &book, const QString &file)
{
    if (!OpenBenchBook(book, file))
        return false;
    bool ok = true;
    for (int i = 0; i < AccountCount && ok; ++i) {
        std::unique_ptr<TStdAcct> acct;
        // Kind and currency both turn by three, so they go together: i = 0 is a cash account in
        // currency 1, i = 1 a current account in 2, i = 2 a cheque account in 3, i = 3 cash in 1
        // again.
        switch (i % 3) {
        case 0: acct = std::make_unique<TCashAcct>(); break;
        case 1: acct = std::make_unique<TCurrentAcct>(); break;
        default: acct = std::make_unique<TCheckAcct>(); break;
        }
        acct->Name = QStringLiteral("账户%1").arg(i + 1);
        acct->CurrType = 1 + i % Currencies;
        ok = acct->Save();
    }
    // Closed after a failed save as well, and before writeTransactions opens the same file on its
    // own connection.
    book.CloseBook();
    return ok;
}

// Every book of a size is made from the same draws: the default book as it has always been.
std::vector<Transaction> plan(const TScaleBook &book, int transactions)
{
    // The standard fixes this generator's sequence for a seed, and plain remainders keep the draws
    // the same with any library. An added, dropped or moved draw changes everything drawn after
    // it.
    std::mt19937 r(18);
    std::vector<std::vector<int>> byCurrency(Currencies + 1);
    // Starts at 1 to keep the busy account out of the lists that the other side of a transfer is
    // picked from.
    for (size_t i = 1; i < book.Accounts.size(); ++i)
        byCurrency[size_t(book.Accounts[i].Currency)].push_back(int(i));
    // Both end days count: 1826 days, so day runs from 0 to 1825.
    const int days = int(FirstDay.daysTo(LastDay)) + 1;
    std::vector<Transaction> all(size_t(transactions), Transaction{});
    for (Transaction &t : all) {
        // Index 0 in one draw of five, else evenly one of 1 to 49.
        const int acct = r() % BusyShare == 0 ? 0 : 1 + int(r() % (book.Accounts.size() - 1));
        t.day = int(r() % unsigned(days));
        t.currency = book.Accounts[size_t(acct)].Currency;
        t.acct1 = book.Accounts[size_t(acct)].ID;
        t.amount = qint64(1 + r() % 500000) * 100; // 0.01 … 5,000.00
        const unsigned n = r() % 3;
        t.note = n == 0 ? -1 : n == 1 ? -2 : int(r() % std::size(Notes));
        const unsigned kind = r() % 10;
        // Of ten draws, 0–3 are expenses, 4–6 incomes and 7–9 transfers.
        if (kind < 4) {
            t.kind = 2;
            t.category = pick(r, book.ExpenseCategories);
        } else if (kind < 7) {
            t.kind = 1;
            t.category = pick(r, book.IncomeCategories);
        } else {
            // A transfer with another account of the currency, either way; the busy account
            // takes part only as the planned side, so that its share stays as planned.
            t.kind = 4;
            t.category = 0;
            int other = pick(r, byCurrency[size_t(t.currency)]);
            // An account cannot transfer to itself: the first of its currency's list stands in, or
            // the last when the account is itself the first. With the list 3, 6, … 48, account 9
            // gets 3 and account 3 gets 48. This needs two accounts in the list.
            if (other == acct)
                other = byCurrency[size_t(t.currency)].front() == acct ? byCurrency[size_t(t.currency)].back()
                                                                        : byCurrency[size_t(t.currency)].front();
            t.acct2 = book.Accounts[size_t(other)].ID;
            if (r() % 2)
                std::swap(t.acct1, t.acct2);
        }
    }
    // Stable, so that transactions of one day keep the order they were drawn in and the book comes
    // out the same each time.
    std::stable_sort(all.begin(), all.end(), [](const Transaction &a, const Transaction &b) { return a.day < b.day; });
    return all;
}

// Every transaction and its two lines in one write, then the mark.
bool writeTransactions(const TScaleBook &book, int transactions)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(book.File).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const std::vector<Transaction> all = plan(book, transactions);
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    bool ok = true;
    {
        // The block ends the life of both statements before the COMMIT and the close;
        // sqlite3_close refuses a connection that still has statements.
        RawStatement header(db, "insert into TBTransaction (TransType, Description, TDate, UpdateTime, CategoryID,"
                             " AcctNo1, AcctNo2, Sum1, Sum2, AssetID1, AssetID2) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        RawStatement line(db, "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate)"
                           " values (?, ?, ?, ?, ?, ?)");
        int unique = 0;
        for (const Transaction &t : all) {
            if (!ok)
                break;
            const QByteArray date = FirstDay.addDays(t.day).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            const QByteArray note = t.note == -1 ? QByteArray()
                                    : t.note == -2 ? QStringLiteral("第%1笔").arg(++unique).toUtf8()
                                                   : QByteArray(Notes[t.note]);
            const bool transfer = t.kind == 4;
            // Money leaving acct1 is negative. An expense of 12.50 is −125000 here and on its
            // first line, and +125000 on the second, so the two lines of a transaction add up to
            // zero.
            const qint64 sum1 = transfer || t.kind == 2 ? -t.amount : t.amount;
            header.bind(1, t.kind);
            header.bind(2, note);
            header.bind(3, date);
            header.bind(4, date + " 20:00:00");
            header.bind(5, t.category);
            header.bind(6, t.acct1);
            header.bind(7, transfer ? t.acct2 : 0);
            header.bind(8, sum1);
            header.bind(9, transfer ? t.amount : 0);
            header.bind(10, t.currency);
            header.bind(11, transfer ? t.currency : 0);
            ok = header.run();
            // Read before the lines are inserted, since each insert replaces the last row id.
            const qint64 id = sqlite3_last_insert_rowid(db);
            // Incomes and expenses have no second account: their counter line goes to −1, which
            // RawBalanceAggregate leaves out by AcctID > 0.
            const int acct2 = transfer ? t.acct2 : -1;
            for (int side = 0; side < 2 && ok; ++side) {
                line.bind(1, id);
                line.bind(2, side == 0 ? t.acct1 : acct2);
                line.bind(3, t.category);
                line.bind(4, t.currency);
                line.bind(5, side == 0 ? sum1 : -sum1);
                line.bind(6, date);
                ok = line.run();
            }
        }
    }
    // user_version is part of the transaction, so the mark is committed together with the rows and
    // only when all of them went in.
    ok = ok && sqlite3_exec(db, (QByteArray("PRAGMA user_version=") + QByteArray::number(MadeMark)).constData(),
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    // The old ok is tested last: the COMMIT or ROLLBACK must run in either case, and a ROLLBACK
    // that succeeds must not turn a failure into success.
    ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_close(db);
    return ok;
}

// Finds the line "name:" and reads the number after it, given in kB: 2048 gives 2,097,152 bytes.
// The test for the colon keeps a name from matching a longer one that begins with it.
qint64 statusField(const char *name)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    qint64 kb = 0;
    const size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, name, n) == 0 && line[n] == ':')
            kb = std::atoll(line + n + 1);
    std::fclose(f);
    return kb * 1024;
}

} // namespace

// The hash is handed from the check to the opening, so the two calls must stay in this order; a
// check that does not give 0 ends it there.
bool OpenBenchBook(TBook &book, const QString &file)
{
    QString hash;
    return book.CanOpenBook(file, hash) == 0 && book.OpenBook(file, hash) == 0;
}

TScaleBook EnsureScaleBook(TBook &book, const QString &folder, const TScaleSize &size)
{
    const QString name = QString::fromLatin1(size.Name);
    TScaleBook scale;
    scale.File = QDir(folder).filePath(name + QLatin1String(TBook::DefaultExt));
    if (QFileInfo::exists(scale.File) && readBook(scale, true))
        return scale;
    std::fprintf(stderr, "making the book at scale in %s …\n", qPrintable(scale.File));
    QDir().mkpath(folder);
    // QFile::copy does not overwrite, so a rejected book must be gone before the new one is copied
    // here.
    QFile::remove(scale.File);
    const QString made = Settings().GetDataPath() + name + QLatin1String(TBook::DefaultExt);
    QFile::remove(made);
    TScaleBook fresh;
    fresh.File = made;
    // Each step needs the one before it, and the first failure skips the rest. The last readBook
    // checks the copy and fills the lists that are returned.
    if (!book.CreateBook(name) || !saveAccounts(book, made) || !readBook(fresh, false) ||
        !writeTransactions(fresh, size.Transactions) || !QFile::copy(made, scale.File) || !readBook(scale, true)) {
        QFile::remove(scale.File);
        return {};
    }
    QFile::remove(made);
    return scale;
}

qint64 RawBalanceAggregate(sqlite3 *db, int *pairs)
{
    qint64 sum = 0;
    int found = 0;
    {
        // Dates written yyyy-MM-dd sort as text in the order of time, so a plain comparison with
        // today's date finds the lines up to today.
        RawStatement q(db, "select AcctID, TransObjectID, sum(Amount), sum(Cost), sum(iif(TransDate <= ?1, Amount, 0))"
                           " from TBStatement where AcctID > 0 group by AcctID, TransObjectID");
        q.bind(1, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
        // Every column is read, as a reader building the cache would; each row is one pair of
        // account and trade object.
        for (; q.row(); ++found)
            sum += q.number(0) + q.number(1) + q.number(2) + q.number(3) + q.number(4);
    }
    if (pairs)
        *pairs = found;
    return sum;
}

qint64 RawBalanceAggregate(const QString &file, int *pairs)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const qint64 sum = RawBalanceAggregate(db, pairs);
    sqlite3_close(db);
    return sum;
}

qint64 ResidentMemory() { return statusField("VmRSS"); }
qint64 PeakMemory() { return statusField("VmHWM"); }

// Writing 5 to clear_refs makes Linux set the peak (VmHWM) back to the present resident size.
// Where the file cannot be opened, the peak simply goes on from before.
void ResetPeakMemory()
{
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

qint64 HeapInUse()
{
    // uordblks leaves out the large blocks that malloc maps on their own, so hblkhd is added for
    // them.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}
