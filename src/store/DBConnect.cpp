#include "store/DBConnect.h"

#include "store/BookWait.h"

#include "store/ErrProcess.h"
#include "store/Exception.h"
#include "store/GbkText.h"
#include "store/WriteScope.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/BookLock.h"
#include "store/platform/Folders.h"
#include "store/platform/UserInterface.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <thread>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TDBConnect *sharedConnection = nullptr;

constexpr int CacheLimit = 64;
constexpr int WaitNoteAfterMs = 300;

int gbkCollate(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return gbk::compareNoCase(QString::fromUtf8(static_cast<const char *>(a), lengthA),
                              QString::fromUtf8(static_cast<const char *>(b), lengthB));
}

QString engineMessage(sqlite3 *db)
{
    // Busy: another connection holds the book (a lock within this connection is no such case).
    if ((sqlite3_errcode(db) & 0xff) == SQLITE_BUSY)
        return QString::fromUtf16(TDBConnect::BookInUse);
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The waits for a locked book, in milliseconds; the last repeats. Short, so that a program saving
// one transaction after another does not keep the book from a waiting one for long.
int busyDelay(int count)
{
    static constexpr int delays[] = {1, 2, 5, 10, 15, 20};
    constexpr int last = int(std::size(delays)) - 1;
    return delays[std::min(count, last)];
}

int busyWaited(int count)
{
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += busyDelay(i);
    return total;
}

// One turn of the wait for a book that another connection holds, the count-th: 1 after a short
// sleep, 0 once the wait has lasted timeoutMs. A wait that the user would notice is said (Noted).
int waitForBook(int count, int timeoutMs, bool &noted)
{
    if (busyWaited(count) >= timeoutMs)
        return 0;
    if (!noted && busyWaited(count) >= WaitNoteAfterMs) {
        noted = true;
        UserInterface().showWaiting(QString::fromUtf16(TDBConnect::WaitingForBook));
    }
    return BookWaitTurn(count, timeoutMs);
}

// Runs one statement with one bound text (a file name); false and the engine's message on failure.
bool execWithFileName(sqlite3 *db, const char *sql, const QString &fileName, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray name = QFile::encodeName(fileName);
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
    }
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok && error)
        *error = engineMessage(db);
    sqlite3_finalize(stmt);
    return ok;
}

// The first column of every row of a statement with at most one bound text.
QStringList textsOf(sqlite3 *db, const char *sql, const QString &param = QString())
{
    QStringList out;
    sqlite3_stmt *stmt = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return out;
    const QByteArray p = param.toUtf8();
    if (!param.isNull())
        sqlite3_bind_text(stmt, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                 sqlite3_column_bytes(stmt, 0));
    sqlite3_finalize(stmt);
    return out;
}

bool containsNoCase(const QStringList &list, const QString &name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

// Whether what follows a statement is only blanks and semicolons.
bool onlySeparators(const char *tail)
{
    for (; tail && *tail; ++tail)
        if (*tail != ';' && !QChar::isSpace(uchar(*tail)))
            return false;
    return true;
}

void logFailure(const QString &message, const char *className, const QString &debugText)
{
    TErrProcess::WriteException(message, QString::fromLatin1(className), debugText);
}

// PRAGMA quick_check of a database file opened read-only on a connection of its own.
TDBConnect::TCheck checkFile(const QString &fileName, QString *error, int busyTimeoutMs,
                             const std::atomic<bool> *cancel = nullptr)
{
    sqlite3 *db = nullptr;
    TDBConnect::TCheck found = TDBConnect::TCheck::Damaged;
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        TDBConnect::ConfigureHandle(db);
        sqlite3_busy_timeout(db, busyTimeoutMs);
        if (cancel)
            sqlite3_progress_handler(
                db, 1000, [](void *flag) { return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0; },
                const_cast<std::atomic<bool> *>(cancel));
        const QStringList result = textsOf(db, "PRAGMA quick_check");
        const int code = sqlite3_errcode(db) & 0xff;
        if (result == QStringList{QStringLiteral("ok")})
            found = TDBConnect::TCheck::Passed;
        else if (result.isEmpty() && (code == SQLITE_BUSY || code == SQLITE_INTERRUPT))
            found = TDBConnect::TCheck::Busy;
        if (found != TDBConnect::TCheck::Passed && error)
            *error = result.isEmpty() ? engineMessage(db) : result.join(QLatin1Char(' '));
    } else if (error) {
        *error = engineMessage(db);
    }
    sqlite3_close_v2(db);
    return found;
}

bool passesQuickCheck(const QString &fileName, QString *error)
{
    return checkFile(fileName, error, TDBConnect::BusyTimeoutMs) == TDBConnect::TCheck::Passed;
}

// The check of a copy just written, while a thread of its own flushes the copy to the disk (the
// check only reads it, mostly from the system's cache): the copy passes when both succeed.
bool passesQuickCheckFlushing(const QString &fileName, QString *error)
{
    bool flushed = false;
    QString flushError;
    std::thread flush([&] { flushed = FlushFile(fileName, &flushError); });
    const bool checked = passesQuickCheck(fileName, error);
    flush.join();
    if (checked && !flushed && error)
        *error = flushError;
    return checked && flushed;
}

} // namespace

int BookWaitTurn(int count, int timeoutMs)
{
    if (busyWaited(count) >= timeoutMs)
        return 0;
    sqlite3_sleep(busyDelay(count));
    return 1;
}

TDBConnect *SharedConnection()
{
    return sharedConnection;
}

void SetSharedConnection(TDBConnect *connection)
{
    sharedConnection = connection;
}

TDBConnect::TDBConnect() = default;

TDBConnect::~TDBConnect()
{
    Q_ASSERT(!m_scope);
    Close();
    if (sharedConnection == this)
        sharedConnection = nullptr;
}

void TDBConnect::SetDBFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw EFileError(QStringLiteral("数据库不存在！"));
    Close();
    m_file = info.absoluteFilePath();
}

void TDBConnect::SetCommonDBFile(const QString &fileName)
{
    const QString path = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
    if (path == m_commonFile)
        return;
    if (m_db && !m_commonFile.isEmpty())
        sqlite3_exec(m_db, "DETACH DATABASE common", nullptr, nullptr, nullptr);
    m_commonFile = path;
    if (m_db)
        Attach();
}

void TDBConnect::ConfigureHandle(sqlite3 *db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FKEY, 1, nullptr);
    // A book file is outside input: its schema may not run functions with side effects, and no
    // statement may write the schema or the file's structure directly.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_create_collation_v2(db, "GBK", SQLITE_UTF8, nullptr, gbkCollate, nullptr);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // Statement journals and sorts of everyday work stay in memory rather than in temporary files;
    // work on the whole book sets its own temporary store on disk.
    sqlite3_exec(db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
}

int TDBConnect::onBusy(void *self, int count)
{
    auto *connection = static_cast<TDBConnect *>(self);
    if (connection->m_busyWait && connection->m_busyWait())
        return 1;
    return waitForBook(count, connection->m_busyTimeoutMs, connection->m_waitNoted);
}

void TDBConnect::Open()
{
    if (!m_workgroupFile.isEmpty() && !QFileInfo::exists(m_workgroupFile))
        throw Exception(QStringLiteral("请重新安装软件！"));
    if (m_file.isEmpty() || !QFileInfo(m_file).isFile())
        throw EFileError(QStringLiteral("数据库不存在！"));
    Close();
    sqlite3 *db = nullptr;
    // Read-write without SQLITE_OPEN_CREATE: a book that vanished is reported, never recreated.
    // Without the engine's per-call mutex: a connection is used by the thread that opened it only
    // (the snapshot copy in the background opens connections of its own).
    int rc = sqlite3_open_v2(QFile::encodeName(m_file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        ConfigureHandle(db);
        sqlite3_busy_handler(db, &TDBConnect::onBusy, this);
        // Reading the schema makes a file that is no database fail here rather than at first use.
        rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        const QString message = engineMessage(db);
        sqlite3_close_v2(db);
        throw ESqlError(message);
    }
    m_db = db;
    ++m_openings;
    m_writesRefused.clear();
    struct stat opened {};
    if (::stat(QFile::encodeName(m_file).constData(), &opened) == 0) {
        m_device = opened.st_dev;
        m_inode = opened.st_ino;
    }
    try {
        Attach();
    } catch (...) {
        Close();
        throw;
    }
}

void TDBConnect::Attach()
{
    if (m_commonFile.isEmpty())
        return;
    if (!QFileInfo(m_commonFile).isFile())
        throw EFileError(QStringLiteral("指定的文件 ") + m_commonFile + QStringLiteral(" 不存在！"));
    QString error;
    if (!execWithFileName(m_db, "ATTACH DATABASE ? AS common", m_commonFile, &error))
        throw ESqlError(error);
}

void TDBConnect::Close()
{
    if (!m_db)
        return;
    // Closing ends the transaction: an open write is lost, and its scope with it.
    if (m_scope)
        m_scope->fail();
    ClearStatementCache();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    EndWaitingNote();
}

void TDBConnect::NoteWriteFailure()
{
    if (!m_db)
        return;
    const int code = sqlite3_errcode(m_db) & 0xff;
    const int system = sqlite3_system_errno(m_db);
    if (code == SQLITE_BUSY)
        m_writeRefusedInUse = true;
    else if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        m_writeFoundDamage = true;
    else if (code == SQLITE_FULL)
        m_writeDiskError = system ? system : ENOSPC;
    else if (code == SQLITE_IOERR && (system == ENOSPC || system == EDQUOT || system == EFBIG))
        m_writeDiskError = system;
    // The book's own structure refused the statement: a trigger that aborts it, a view in a table's
    // place, a table or column gone. No input of the user's could mend that; the first cause counts.
    else if ((code == SQLITE_ERROR || sqlite3_extended_errcode(m_db) == SQLITE_CONSTRAINT_TRIGGER)
             && m_writeRefusedByBook.isEmpty())
        m_writeRefusedByBook = ErrorMessage();
}

TDBConnect::TFileState TDBConnect::FileState() const
{
    struct stat named {};
    if (!m_db)
        return TFileState::Same;
    if (::stat(QFile::encodeName(m_file).constData(), &named) != 0)
        return errno == ENOENT || errno == ENOTDIR ? TFileState::Deleted : TFileState::Replaced;
    return named.st_dev != m_device || named.st_ino != m_inode ? TFileState::Replaced : TFileState::Same;
}

quint64 TDBConnect::DataVersion() const
{
    if (!m_db)
        return 0;
    const QStringList version = textsOf(m_db, "PRAGMA main.data_version");
    return version.isEmpty() ? 0 : quint64(m_openings) << 32 | quint32(version.front().toUInt());
}

void TDBConnect::Optimize()
{
    if (!m_db || m_scope || !sqlite3_get_autocommit(m_db))
        return;
    // The analyses the engine would run now (its own quoting of each table, "ANALYZE "main"."T"").
    // The index of an empty table never gets statistics, so the engine asks for it again at every
    // close: an analysis that writes nothing useful, but commits (and flushes) all the same. Only
    // the tables with rows are analysed, all in one write; mostly there is none and nothing is written.
    const QString analyze = QStringLiteral("ANALYZE ");
    QStringList wanted;
    for (const QString &statement : textsOf(m_db, "PRAGMA main.optimize(3)"))
        if (statement.startsWith(analyze)
            && !textsOf(m_db, ("select 1 from " + statement.mid(analyze.size()) + " limit 1").toUtf8().constData()).isEmpty())
            wanted << statement;
    if (wanted.isEmpty())
        return;
    const QByteArray sql = "PRAGMA analysis_limit=" + QByteArray::number(AnalysisLimit) + "; BEGIN; "
                         + wanted.join(QStringLiteral("; ")).toUtf8() + "; COMMIT";
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        logFailure(engineMessage(m_db), "ESqlError", QString::fromUtf8(sql));
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void TDBConnect::SetConnected(bool connected)
{
    if (connected == GetConnected())
        return;
    if (connected)
        Open();
    else
        Close();
}

QString TDBConnect::ErrorMessage() const
{
    if (!m_prepareError.isEmpty())
        return m_prepareError;
    return m_db ? engineMessage(m_db) : QStringLiteral("数据库未连接！");
}

sqlite3_stmt *TDBConnect::Prepare(const QString &sql)
{
    m_prepareError.clear();
    if (!m_db) {
        m_prepareError = QStringLiteral("数据库未连接！");
        return nullptr;
    }
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->sql == sql) {
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front().stmt;
        }
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail) !=
        SQLITE_OK)
        return nullptr;
    if (!stmt || !onlySeparators(tail)) {
        sqlite3_finalize(stmt);
        m_prepareError = stmt ? QStringLiteral("一次只能执行一条语句") : QStringLiteral("语句为空");
        return nullptr;
    }
    m_cache.push_front({sql, stmt});
    if (int(m_cache.size()) > CacheLimit) {
        sqlite3_finalize(m_cache.back().stmt);
        m_cache.pop_back();
    }
    return stmt;
}

void TDBConnect::ClearStatementCache()
{
    for (const CachedStatement &c : m_cache)
        sqlite3_finalize(c.stmt);
    m_cache.clear();
}

bool TDBConnect::TableExists(const QString &name, QStringList *list)
{
    const QStringList tables =
        textsOf(m_db, "select name from main.sqlite_master where type='table' and name not like 'sqlite\\_%' "
                      "escape '\\' order by name");
    if (list)
        *list = tables;
    return containsNoCase(tables, name);
}

bool TDBConnect::FieldExists(const QString &table, const QString &field, QStringList *list)
{
    const QStringList fields = textsOf(m_db, "select name from pragma_table_info(?)", table);
    if (list)
        *list = fields;
    return containsNoCase(fields, field);
}

// ---- compaction and replacement ----

namespace {

void removeJournalsOf(const QString &file)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// A connection that holds a book exclusively while it lives: no other connection, of this program or
// another, reads or writes it meanwhile. Busy when another connection kept the book past the wait;
// a file the engine cannot read as a database is held by nobody (and Busy is false).
class ExclusiveHold
{
public:
    // Exclusive at once, or (Exclusive false) open for reading, each statement in its own read,
    // until Escalate.
    explicit ExclusiveHold(const QString &book, bool exclusive = true)
    {
        if (sqlite3_open_v2(QFile::encodeName(book).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            TDBConnect::ConfigureHandle(m_db);
            // Work on the whole book keeps its scratch data on disk, not in memory.
            run("PRAGMA temp_store=FILE");
            if (exclusive ? run("BEGIN EXCLUSIVE") : run("select count(*) from sqlite_master")) {
                m_version = dataVersion();
                m_held = exclusive;
                m_open = true;
                return;
            }
        }
        noteFailure();
        release();
    }
    ~ExclusiveHold() { release(); }
    // From reading to exclusive; false when another connection committed since the hold was
    // opened (Changed) or kept the book past the wait (Busy).
    bool escalate()
    {
        if (!run("BEGIN EXCLUSIVE")) {
            noteFailure();
            release();
            return false;
        }
        m_held = true;
        m_changed = dataVersion() != m_version;
        return !m_changed;
    }
    void release()
    {
        if (m_held)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
        m_open = false;
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3 *handle() const { return m_db; }
    // Whether the book was opened (and, when asked at once, held exclusively).
    bool held() const { return m_open; }
    bool busy() const { return m_busy; }
    bool changed() const { return m_changed; }
    const QString &error() const { return m_error; }

private:
    bool run(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    int dataVersion()
    {
        const QStringList v = textsOf(m_db, "PRAGMA data_version");
        return v.isEmpty() ? -1 : v.front().toInt();
    }
    void noteFailure()
    {
        m_busy = (sqlite3_errcode(m_db) & 0xff) == SQLITE_BUSY;
        m_error = engineMessage(m_db);
    }

    sqlite3 *m_db = nullptr;
    int m_version = -1; // the book's data version when the hold was opened
    bool m_open = false;
    bool m_held = false; // inside the exclusive transaction
    bool m_busy = false;
    bool m_changed = false;
    QString m_error;
};

// Writes the compacted copy of a connection's book into a new file in one pass (VACUUM INTO, in
// one read of the book); false with the engine's message, and no Target left.
bool vacuumInto(sqlite3 *source, const QString &target, QString &error, int &systemError)
{
    QString failure;
    const bool ok = execWithFileName(source, "VACUUM INTO ?", target, &failure);
    if (!ok) {
        error = failure;
        systemError = sqlite3_system_errno(source);
        QFile::remove(target);
        removeJournalsOf(target);
    }
    return ok;
}

// The same for a copy that its caller flushes to the disk itself before it is used (once, before
// renaming it into place): the engine's own flushes of the copy as it writes it are left out.
bool vacuumIntoUnflushed(sqlite3 *source, const QString &target, QString &error, int &systemError)
{
    sqlite3_exec(source, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    return vacuumInto(source, target, error, systemError);
}

// Copies the whole database of a connection into a new file through the engine's backup.
bool backupInto(sqlite3 *source, const QString &target, QString &error, int &systemError)
{
    sqlite3 *to = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(target).constData(), &to,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        TDBConnect::ConfigureHandle(to);
        // A new file that is checked and flushed before it is used, and removed when it fails:
        // it needs no journal of its own.
        sqlite3_exec(to, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
        sqlite3_backup *backup = sqlite3_backup_init(to, "main", source, "main");
        ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        if (sqlite3_backup_finish(backup) != SQLITE_OK)
            ok = false;
        if (!ok) {
            error = engineMessage(to);
            systemError = sqlite3_system_errno(to);
        }
    } else {
        error = engineMessage(to);
        systemError = sqlite3_system_errno(to);
    }
    sqlite3_close_v2(to);
    if (!ok) {
        QFile::remove(target);
        removeJournalsOf(target);
    }
    return ok;
}

} // namespace

bool TDBConnect::ReplaceBook(const QString &compacted)
{
    QString error;
    if (!passesQuickCheckFlushing(compacted, &error)) {
        logFailure(error, "ESqlError", QStringLiteral("PRAGMA quick_check"));
        return false;
    }
    const QString book = WrittenFile(m_file); // a book opened through a link keeps its link
    QFile::setPermissions(compacted, QFile::permissions(book));
    // Journals of the old file would be applied to the new one: they go first.
    removeJournalsOf(book);
    if (ReplaceFileAtomically(compacted, book, &error))
        return true;
    logFailure(error, "EFileError", compacted);
    return false;
}

bool TDBConnect::RefuseInUse(const QString &file)
{
    m_refusedInUse = true;
    logFailure(QString::fromUtf16(BookInUse), "EFileError", file);
    return false;
}

bool TDBConnect::CompactDB()
{
    m_refusedInUse = false;
    m_compactSystemError = 0;
    if (m_file.isEmpty() || !QFileInfo(m_file).isFile() || m_scope)
        return false;
    // A read-only book stays as it is: the compacted file would replace it.
    if (!MayWrite(m_file)) {
        logFailure(QStringLiteral("不能压缩具有只读属性的账簿 ") + m_file, "EFileError", m_file);
        return false;
    }
    const QString target = PathJoin(QFileInfo(WrittenFile(m_file)).absolutePath(), QLatin1String(CompactScratchName));
    const QFileInfo scratch(target);
    if ((scratch.exists() || scratch.isSymLink()) && !QFile::remove(target)) {
        logFailure(QStringLiteral("不能删除文件 ") + target, "EFileError", target);
        return false;
    }
    // The book is replaced only while this program is its sole user, and held exclusively from
    // the copy to the rename, so that no other connection's write can fall between them.
    const TBookSoleUse sole(m_file);
    if (!sole.Held())
        return RefuseInUse(m_file);
    const TBookSoleUse writing(target); // tells the running compaction's scratch from a leftover
    const bool wasOpen = GetConnected();
    Close(); // no handle of this connection may stay on the file that is replaced
    if (TBookLock::OpenElsewhere(m_file)) {
        if (wasOpen)
            Open();
        return RefuseInUse(m_file);
    }
    bool ok = false;
    // The copy is read under a read lock; a write of another connection that falls between the
    // copy and the exclusive lock makes the copy stale, and it is made again.
    for (int attempt = 0; attempt < 3 && !ok && !m_refusedInUse; ++attempt) {
        QFile::remove(target); // a stale copy of the attempt before
        ExclusiveHold hold(m_file, false);
        QString error;
        if (hold.busy()) {
            RefuseInUse(m_file);
        } else if (!hold.held()) {
            logFailure(hold.error(), "ESqlError", QStringLiteral("BEGIN"));
            break;
        } else if (!vacuumInto(hold.handle(), target, error, m_compactSystemError)) {
            logFailure(error, "ESqlError", QStringLiteral("VACUUM INTO"));
            break;
        } else if (hold.escalate()) {
            ok = ReplaceBook(target);
            if (!ok)
                break;
        } else if (hold.busy() || attempt == 2) {
            RefuseInUse(m_file);
        }
    }
    if (!ok && QFileInfo(target).isFile())
        QFile::remove(target);
    removeJournalsOf(target);
    if (wasOpen)
        Open();
    return ok;
}

namespace {

// Copies a database file through Copy (backupInto or vacuumInto) on a connection of its own, opened
// with Flags, that only reads it. It waits for another program's hold on the file as a save waits
// (saying so when the wait is noticeable) and fails with BookInUse once that wait is over.
bool copyThrough(bool (*copy)(sqlite3 *, const QString &, QString &, int &), int flags, const QString &source,
                 const QString &target, QString *error, int *systemError)
{
    sqlite3 *from = nullptr;
    QString failure;
    int code = 0;
    bool ok = false;
    bool noted = false;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from, flags, nullptr) == SQLITE_OK) {
        TDBConnect::ConfigureHandle(from);
        sqlite3_busy_handler(
            from, [](void *noted, int count) { return waitForBook(count, TDBConnect::BusyTimeoutMs, *static_cast<bool *>(noted)); },
            &noted);
        ok = copy(from, target, failure, code);
    } else {
        failure = engineMessage(from);
    }
    sqlite3_close_v2(from);
    if (noted)
        UserInterface().showWaiting(QString());
    if (!ok && error)
        *error = failure;
    if (!ok && systemError)
        *systemError = code;
    return ok;
}

} // namespace

bool TDBConnect::CopyDatabase(const QString &source, const QString &target, QString *error, int *systemError)
{
    return copyThrough(backupInto, SQLITE_OPEN_READONLY, source, target, error, systemError);
}

bool TDBConnect::CompactCopy(const QString &source, const QString &target, QString *error, int *systemError)
{
    // Opened for writing, though nothing is written to it: a read-only connection leaves the tables'
    // CHECK constraints out of its schema, and VACUUM INTO then copies a table with such constraints
    // row by row, each row checked and each index grown a key at a time, instead of page after page
    // (many times as long on a large book). A file that cannot be written is opened read-only all the same.
    return copyThrough(vacuumIntoUnflushed, SQLITE_OPEN_READWRITE, source, target, error, systemError);
}

bool TDBConnect::CopyOpenDatabase(const QString &target)
{
    QString error;
    int systemError = 0;
    if (m_db && !m_scope && backupInto(m_db, target, error, systemError)) {
        // Flushed before anyone is told that it holds the book.
        const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
        const bool flushed = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (flushed) {
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
            return true;
        }
        QFile::remove(target);
    }
    logFailure(error.isEmpty() ? QStringLiteral("不能另存账簿") : error, "ESqlError", target);
    return false;
}

bool TDBConnect::ReplaceBookFile(const QString &newFile, const QString &book, QString *error)
{
    auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const TBookSoleUse sole(book);
    // A program that keeps the book open without this program's lock (a plain database tool) would
    // go on writing into the file replaced.
    if (!sole.Held() || TBookLock::OpenElsewhere(book))
        return refuse(QString::fromUtf16(BookInUse));
    std::optional<ExclusiveHold> hold;
    if (QFileInfo::exists(book)) {
        hold.emplace(book);
        if (hold->busy())
            return refuse(QString::fromUtf16(BookInUse));
    }
    removeJournalsOf(book);
    QString failure;
    if (!ReplaceFileAtomically(newFile, book, &failure))
        return refuse(failure);
    return true;
}

bool TDBConnect::QuickCheck(const QString &fileName, QString *error)
{
    return passesQuickCheck(fileName, error);
}

bool TDBConnect::QuickCheckNewCopy(const QString &fileName, QString *error)
{
    return passesQuickCheckFlushing(fileName, error);
}

TDBConnect::TCheck TDBConnect::CheckFile(const QString &fileName, QString *error, int busyTimeoutMs,
                                         const std::atomic<bool> *cancel)
{
    return checkFile(fileName, error, busyTimeoutMs, cancel);
}

void TDBConnect::EndWaitingNote()
{
    if (m_waitNoted)
        UserInterface().showWaiting(QString());
    m_waitNoted = false;
}
