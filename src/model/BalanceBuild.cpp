#include "model/BalanceBuild.h"

#include <QFile>
#include <sqlite3.h>

#include "store/DBConnect.h"
#include "store/ErrProcess.h"

namespace {

// How long the start waits for another program's write to end before the cache is built the old
// way, on the book's own connection (which says that it waits).
constexpr int StartWaitMs = 100;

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

} // namespace

void SetBalanceBuildRunner(TBalanceBuildRunner runner)
{
    installedRunner() = std::move(runner);
}

TBalanceBuild::~TBalanceBuild()
{
    // A read not begun is not begun now.
    m_self.reset();
    if (m_worker.joinable()) {
        sqlite3_interrupt(m_db);
        m_worker.join();
    }
    Close();
}

bool TBalanceBuild::Start(const QString &bookFile, const QString &statement, const QDate &today,
                          std::function<void()> ended)
{
    m_today = today;
    m_whenEnded = std::move(ended);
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
    m_self = std::make_shared<TBalanceBuild *>(this);
    std::function<void()> begin = [self = std::weak_ptr<TBalanceBuild *>(m_self)] {
        if (const auto build = self.lock())
            (*build)->Begin();
    };
    if (const TBalanceBuildRunner &runner = installedRunner())
        runner(std::move(begin));
    else
        begin();
    return true;
}

void TBalanceBuild::Begin()
{
    if (m_self) {
        m_self.reset();
        m_worker = std::thread([this] { Read(); });
    }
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
    // The read lock goes as soon as everything is read.
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    m_ended = true;
    if (m_whenEnded)
        m_whenEnded();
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
