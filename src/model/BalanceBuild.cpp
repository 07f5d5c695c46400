#include "model/BalanceBuild.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <functional>
#include <sqlite3.h>
#include <utility>
#include <vector>

#include "store/DBConnect.h"
#include "store/ErrProcess.h"

namespace {

// How long the start waits for another program's write to end before the cache is built the old
// way, on the book's own connection (which says that it waits).
constexpr int StartWaitMs = 100;

// ?1 and ?2 the dates: the lines of every account, account by account, each transaction's lines one
// after the other in date and id order, from the accounts' date index alone (as a register's own
// pass reads one account's).
const char *FooterLinesSQL = "select AcctID, TransID, TransObjectID, Amount from TBStatement"
                             " where AcctID > 0 and TransDate >= ?1 and TransDate <= ?2"
                             " order by AcctID, TransDate, TransID";

// Whether the connection's book is written ahead of its file (a write-ahead log).
bool writtenAhead(sqlite3 *db)
{
    sqlite3_stmt *mode = nullptr;
    bool wal = true;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK && sqlite3_step(mode) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(mode, 0));
        wal = !text || sqlite3_stricmp(text, "wal") == 0;
    }
    sqlite3_finalize(mode);
    return wal;
}

int columnOf(sqlite3_stmt *statement, const char *name)
{
    for (int c = 0; c < sqlite3_column_count(statement); ++c)
        if (sqlite3_stricmp(sqlite3_column_name(statement, c), name) == 0)
            return c;
    return -1;
}

QString textOf(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

TBalanceBuildRunner &installedRunner()
{
    static TBalanceBuildRunner runner;
    return runner;
}

TBalanceBuildRunner &installedFooterRunner()
{
    static TBalanceBuildRunner runner;
    return runner;
}

// A read's end on its thread: the statement finalized and the read lock let go as soon as everything
// is read, the end marked, then told.
void endRead(sqlite3 *db, sqlite3_stmt *&statement, std::atomic<bool> &ended, const std::function<void()> &tell)
{
    sqlite3_finalize(statement);
    statement = nullptr;
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    ended = true;
    if (tell)
        tell();
}

} // namespace

void SetBalanceBuildRunner(TBalanceBuildRunner runner)
{
    installedRunner() = std::move(runner);
}

void SetFooterReadRunner(TBalanceBuildRunner runner)
{
    installedFooterRunner() = std::move(runner);
}

TBalanceBuild::~TBalanceBuild()
{
    // A read not begun is not begun now.
    m_self.reset();
    EndFooters();
    if (m_worker.joinable()) {
        sqlite3_interrupt(m_db);
        m_worker.join();
    }
    Close();
}

bool TBalanceBuild::Start(const QString &bookFile, const QString &statement, const QDate &today,
                          std::function<void()> ended, std::optional<TDateRange> footers,
                          std::function<void()> footersEnded)
{
    m_today = today;
    m_whenEnded = std::move(ended);
    m_whenFootersEnded = std::move(footersEnded);
    // The book's connection is never used off its thread: the build reads on one of its own, begun
    // here and used by the build's thread alone from then on.
    if (sqlite3_open_v2(QFile::encodeName(bookFile).constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Close();
        return false;
    }
    TDBConnect::ConfigureHandle(m_db);
    sqlite3_busy_timeout(m_db, StartWaitMs);
    const QByteArray sql = statement.toUtf8();
    const QByteArray day = today.toString(Qt::ISODate).toUtf8();
    const bool begun = sqlite3_exec(m_db, "BEGIN; select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK
                    && sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_statement, nullptr) == SQLITE_OK
                    && sqlite3_bind_text(m_statement, 1, day.constData(), int(day.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    if (!begun) {
        Close();
        return false;
    }
    if (footers && OpenFooters(bookFile, *footers)) {
        m_footers = std::make_shared<TFooterSource>(*footers);
        m_footersEnded = false;
    }
    m_self = std::make_shared<TBalanceBuild *>(this);
    if (m_footers)
        m_footerSelf = std::make_shared<TBalanceBuild *>(this);
    const auto begin = [](const std::shared_ptr<TBalanceBuild *> &self, void (TBalanceBuild::*read)()) {
        return [self = std::weak_ptr<TBalanceBuild *>(self), read] {
            if (const auto build = self.lock())
                ((*build)->*read)();
        };
    };
    const TBalanceBuildRunner &footerRunner = installedFooterRunner();
    if (m_footerSelf && footerRunner)
        footerRunner(begin(m_footerSelf, &TBalanceBuild::BeginFooters));
    if (const TBalanceBuildRunner &runner = installedRunner())
        runner(begin(m_self, &TBalanceBuild::Begin));
    else
        Begin();
    return true;
}

bool TBalanceBuild::OpenFooters(const QString &bookFile, const TDateRange &range)
{
    // The items' read holds the book from now on: a read taken meanwhile reads the same moment,
    // unless the book is written ahead of its file, where a commit may come between the two.
    if (writtenAhead(m_db))
        return false;
    const QByteArray from = range.Begin.toString(QLatin1String(DateFormat)).toUtf8(),
                     to = range.End.toString(QLatin1String(DateFormat)).toUtf8();
    const bool begun =
        sqlite3_open_v2(QFile::encodeName(bookFile).constData(), &m_footerDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK
        && (TDBConnect::ConfigureHandle(m_footerDb), sqlite3_busy_timeout(m_footerDb, StartWaitMs) == SQLITE_OK)
        && sqlite3_exec(m_footerDb, "BEGIN; select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(m_footerDb, FooterLinesSQL, -1, &m_footerLines, nullptr) == SQLITE_OK
        && sqlite3_bind_text(m_footerLines, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT) == SQLITE_OK
        && sqlite3_bind_text(m_footerLines, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    if (!begun)
        CloseFooters();
    return begun;
}

void TBalanceBuild::Begin()
{
    if (m_self) {
        m_self.reset();
        m_worker = std::thread([this] { Read(); });
        if (!installedFooterRunner())
            BeginFooters();
    }
}

void TBalanceBuild::BeginFooters()
{
    if (m_footerSelf) {
        m_footerSelf.reset();
        m_footerWorker = std::thread([this] { ReadFooters(); });
    }
}

void TBalanceBuild::ReadFooters()
{
    // Each transaction's lines of an account come one after the other: their sum per object is its
    // row's amount in the account's register of that object.
    TFooterSource::TAccountSums sums;
    std::vector<std::pair<int, qint64>> run;
    int acctID = 0;
    qint64 runTrans = 0;
    const auto endRun = [&] {
        for (const auto &[objID, amount] : run)
            sums[objID].Add(amount);
        run.clear();
    };
    const auto endAccount = [&] {
        endRun();
        if (acctID > 0)
            m_footers->Put(acctID, std::exchange(sums, {}));
    };
    int rc = SQLITE_INTERRUPT;
    while (!m_stopFooters.load(std::memory_order_relaxed) && (rc = sqlite3_step(m_footerLines)) == SQLITE_ROW) {
        const int lineAcct = sqlite3_column_int(m_footerLines, 0);
        const qint64 transID = sqlite3_column_int64(m_footerLines, 1);
        const int objID = sqlite3_column_int(m_footerLines, 2);
        if (lineAcct != acctID) {
            endAccount();
            acctID = lineAcct;
            m_footers->SetReading(acctID);
        } else if (transID != runTrans) {
            endRun();
        }
        runTrans = transID;
        const auto object = std::find_if(run.begin(), run.end(), [objID](const auto &entry) { return entry.first == objID; });
        (object == run.end() ? run.emplace_back(objID, 0).second : object->second) += sqlite3_column_int64(m_footerLines, 3);
    }
    if (rc == SQLITE_DONE && !m_stopFooters)
        endAccount();
    m_footers->SetReading(0);
    endRead(m_footerDb, m_footerLines, m_footersEnded, m_whenFootersEnded);
}

void TBalanceBuild::EndFooters()
{
    // A read not begun is not begun now.
    m_footerSelf.reset();
    if (m_footerWorker.joinable()) {
        m_stopFooters = true;
        sqlite3_interrupt(m_footerDb);
        m_footerWorker.join();
    }
    CloseFooters();
    m_footersEnded = true;
}

void TBalanceBuild::CloseFooters()
{
    sqlite3_finalize(m_footerLines);
    m_footerLines = nullptr;
    sqlite3_close_v2(m_footerDb);
    m_footerDb = nullptr;
}

void TBalanceBuild::Read()
{
    const int acct = columnOf(m_statement, "AcctID"), obj = columnOf(m_statement, "TransObjectID"),
              zero = columnOf(m_statement, "Zero"), total = columnOf(m_statement, "LastSum"),
              cost = columnOf(m_statement, "LastCost"), todaySum = columnOf(m_statement, "CurrenctSum"),
              name = columnOf(m_statement, "Name"), currName = columnOf(m_statement, "currname"),
              currType = columnOf(m_statement, "CurrType");
    int rc = acct < 0 || obj < 0 || total < 0 ? SQLITE_ERROR : SQLITE_ROW;
    while (rc == SQLITE_ROW && (rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
        const int acctID = sqlite3_column_int(m_statement, acct), objID = sqlite3_column_int(m_statement, obj);
        TAcctObjBalanceItem &item = m_items[{acctID, objID}];
        item.AcctID = acctID;
        item.ObjID = objID;
        item.KeepsBalance = zero < 0 || sqlite3_column_int(m_statement, zero) == 0;
        item.Total = Currency::fromRaw(sqlite3_column_int64(m_statement, total));
        item.TodaySum = todaySum < 0 ? Currency() : Currency::fromRaw(sqlite3_column_int64(m_statement, todaySum));
        item.Cost = cost < 0 ? Currency() : Currency::fromRaw(sqlite3_column_int64(m_statement, cost));
        item.AcctName = name < 0 ? QString() : textOf(m_statement, name);
        item.CurrName = currName < 0 ? QString() : textOf(m_statement, currName);
        item.CurrType = currType < 0 ? 0 : sqlite3_column_int(m_statement, currType);
    }
    m_ok = rc == SQLITE_DONE;
    if (!m_ok && rc != SQLITE_INTERRUPT)
        TErrProcess::WriteException(QString::fromUtf8(sqlite3_errmsg(m_db)), QStringLiteral("ESqlError"),
                                    QStringLiteral("balance cache"));
    endRead(m_db, m_statement, m_ended, m_whenEnded);
}

std::optional<TBalanceItems> TBalanceBuild::Finish()
{
    Begin(); // a read kept back goes on for the one who waits for it
    if (m_worker.joinable())
        m_worker.join();
    Close();
    if (!m_ok)
        return std::nullopt;
    m_ok = false;
    return std::move(m_items);
}

void TBalanceBuild::Close()
{
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}
