#include "reports/ReportRead.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <sqlite3.h>

#include "controls/ProgressUnit.h"
#include "store/Book.h"
#include "store/BookWait.h"
#include "store/DBConnect.h"

namespace {

int bindValue(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (v.typeId()) {
    case QMetaType::LongLong: return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::Double: return sqlite3_bind_double(stmt, index, v.toDouble());
    default: {
        const QByteArray text = v.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

} // namespace

TReportRead::TReportRead(const QString &book, const QString &sql, const SqlParams &params, int columns, RowReader row)
{
    const int count = std::clamp(columns, 0, MaxColumns);
    m_row = [count, row = std::move(row)](int, const TBaseQuery::TRowValues &values) {
        qint64 integers[MaxColumns] = {};
        const int n = std::min(count, values.Count());
        for (int c = 0; c < n; ++c)
            integers[c] = values.Integer(c);
        row(integers);
    };
    Start(book, {TSqlStatement{sql, params}}, {});
}

TReportRead::TReportRead(const QString &book, const std::vector<TSqlStatement> &statements, TStatementRows row,
                         std::function<void()> then)
    : m_row(std::move(row))
{
    Start(book, statements, std::move(then));
}

void TReportRead::Start(const QString &book, std::vector<TSqlStatement> statements, std::function<void()> then)
{
    // The connection is opened here, so that Abort always finds it.
    const int rc = sqlite3_open_v2(QFile::encodeName(book).constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_ended = true;
        return;
    }
    TDBConnect::ConfigureHandle(m_db);
    // A book another program holds is waited for as a save waits, and no longer once stopped.
    sqlite3_busy_handler(m_db, &TReportRead::OnBusy, this);
    // The statement may sort every line of the range: its scratch data goes to disk, not memory.
    sqlite3_exec(m_db, "PRAGMA temp_store=FILE", nullptr, nullptr, nullptr);
    m_worker = std::thread([this, statements = std::move(statements), then = std::move(then)] { Read(statements, then); });
}

TReportRead::~TReportRead()
{
    Abort();
    if (m_worker.joinable())
        m_worker.join();
    sqlite3_close_v2(m_db);
}

void TReportRead::Abort()
{
    m_aborted = true;
    if (m_db && !m_ended)
        sqlite3_interrupt(m_db);
}

int TReportRead::OnBusy(void *self, int count)
{
    if (static_cast<TReportRead *>(self)->m_aborted)
        return 0;
    return BookWaitTurn(count, TDBConnect::BusyTimeoutMs);
}

bool TReportRead::ReadStatement(int number, const TSqlStatement &statement)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = statement.Text.toUtf8();
    int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < int(statement.Params.size()); ++i)
        rc = bindValue(stmt, i + 1, statement.Params[size_t(i)].variant());
    if (rc == SQLITE_OK) {
        const TBaseQuery::TRowValues values(stmt);
        while (!m_aborted && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
            m_row(number, values);
    }
    if (m_aborted)
        m_error = QStringLiteral("interrupted");
    else if (rc == SQLITE_BUSY)
        m_error = QString::fromUtf16(TDBConnect::BookInUse);
    else if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(stmt);
    return m_error.isEmpty();
}

void TReportRead::Read(const std::vector<TSqlStatement> &statements, const std::function<void()> &then)
{
    bool read = true;
    for (size_t i = 0; read && i < statements.size(); ++i)
        read = ReadStatement(int(i), statements[i]);
    if (read && then)
        then();
    m_ended = true;
}

bool TReportRead::WaitShowingProgress(const QString &text)
{
    QEventLoop loop;
    QTimer poll;
    // The end is seen within a few milliseconds: the window goes on at once.
    poll.setInterval(4);
    QElapsedTimer clock;
    clock.start();
    bool shown = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_ended) {
            loop.quit();
            return;
        }
        if (!shown && clock.elapsed() >= MomentMs) {
            // A count of no parts: the bar shows work going on.
            ShowProgress(0, 1, text);
            HoldInputWhileProgress();
            shown = true;
        }
        if (shown && ProgressAborted())
            Abort();
    });
    poll.start();
    if (!m_ended)
        loop.exec();
    if (shown)
        CloseProgress();
    return Succeeded();
}

TLineReader TReportReads::Reader()
{
    return [this](const std::vector<TSqlStatement> &statements, const TStatementRows &row, const std::function<void()> &then) {
        m_failed = false;
        m_error.clear();
        if (!Book() || !Book()->IsOpen()) {
            m_failed = true;
            return false;
        }
        TReportRead read(Book()->BookFile, statements, row, then);
        if (read.WaitShowingProgress(QStringLiteral("准备报表数据...")))
            return true;
        m_failed = true;
        if (!read.Aborted())
            m_error = read.Error();
        return false;
    };
}
