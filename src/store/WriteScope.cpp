#include "store/WriteScope.h"

#include "store/DBConnect.h"
#include "store/ErrProcess.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/Folders.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <sqlite3.h>

namespace {

unsigned long long lastUnit = 0;

} // namespace

WriteScope::WriteScope()
    : WriteScope(SharedConnection())
{
}

WriteScope::WriteScope(TDBConnect *connection)
    : m_connection(connection)
    , m_parent(connection ? connection->m_scope : nullptr)
    , m_outermost(m_parent ? m_parent->m_outermost : this)
    , m_depth(m_parent ? m_parent->m_depth + 1 : 1)
    , m_unit(m_parent ? m_parent->m_unit : ++lastUnit)
{
    if (connection)
        connection->m_scope = this;
    if (connection && !m_parent) {
        connection->m_writeRefusedInUse = false;
        connection->m_writeDiskError = 0;
        connection->m_writeRefusedReadOnly = false;
        connection->m_writeRefusedFile = TDBConnect::TFileState::Same;
        connection->m_writeFoundDamage = false;
        connection->m_writeRefusedByBook.clear();
    }
    if (!m_parent && insideTransaction()) {
        TErrProcess::WriteException(QStringLiteral("上一次写入尚未结束"), QStringLiteral("ESqlError"),
                                    QStringLiteral("BEGIN IMMEDIATE"));
        fail();
        return;
    }
    // A book found unfit for writes (see TDBConnect::RefuseWrites) takes none.
    if (!m_parent && connection && !connection->m_writesRefused.isEmpty()) {
        TErrProcess::WriteException(connection->m_writesRefused, QStringLiteral("ESqlError"), connection->GetDBFile());
        fail();
        return;
    }
    // The outermost level takes the book for writing at once (waiting for another writer), so two
    // programs saving at the same time queue up instead of failing in the middle of a save. An inner
    // level opens nothing of its own: a failure anywhere rolls the whole unit back, so a savepoint
    // would only cost its sub-journal (every page the level changes copied once more, which made a
    // batch of saves in one write half as slow again as the plain inserts).
    m_savepointOpen = m_parent ? m_parent->m_savepointOpen : exec("BEGIN IMMEDIATE");
    if (!m_savepointOpen) {
        fail();
        return;
    }
    // With the book held for writing no program can replace it: a file replaced before that would
    // take the writes into the old file, which is gone.
    if (!m_parent && connection->FileReplaced()) {
        connection->m_writeRefusedFile = connection->FileState();
        const bool deleted = connection->m_writeRefusedFile == TDBConnect::TFileState::Deleted;
        TErrProcess::WriteException(deleted ? QStringLiteral("账簿文件已被删除") : QStringLiteral("账簿文件已经被其他程序替换"),
                                    QStringLiteral("EFileError"), connection->GetDBFile());
        connection->m_replacedSeen = true;
        fail();
        return;
    }
    // A book made read-only while it is open takes no more saves.
    if (!m_parent && !connection->GetDBFile().isEmpty() && !MayWrite(connection->GetDBFile())) {
        TErrProcess::WriteException(QStringLiteral("账簿文件具有只读属性"), QStringLiteral("EFileError"),
                                    connection->GetDBFile());
        connection->m_writeRefusedReadOnly = true;
        fail();
        return;
    }
    if (!m_parent)
        m_changesAtBegin = sqlite3_total_changes64(m_connection->Handle());
}

WriteScope::~WriteScope()
{
    if (m_finished)
        return;
    fail();
    rollbackLevel();
    leave();
}

bool WriteScope::exec(const char *sql) const
{
    sqlite3 *db = m_connection ? m_connection->Handle() : nullptr;
    if (db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    const QString message = db ? m_connection->ErrorMessage() : QStringLiteral("数据库未连接！");
    if (db)
        m_connection->NoteWriteFailure();
    TErrProcess::WriteException(message, QStringLiteral("ESqlError"), QString::fromLatin1(sql));
    return false;
}

bool WriteScope::insideTransaction() const
{
    sqlite3 *db = m_connection ? m_connection->Handle() : nullptr;
    return db && !sqlite3_get_autocommit(db);
}

bool WriteScope::release()
{
    if (m_parent)
        return true;
    // The commit counts only when the connection is out of the transaction afterwards.
    return exec("COMMIT") && !insideTransaction();
}

QString SaveFailureCause(const TDBConnect *connection)
{
    if (connection && !connection->WritesRefused().isEmpty())
        return connection->WritesRefused();
    if (connection && connection->WriteFoundDamage())
        return QStringLiteral("账簿文件已经损坏，修改没有保存。请使用菜单[账簿文件]下的[账薄恢复]功能从备份恢复此账簿！");
    if (connection && connection->WriteRefusedFileState() == TDBConnect::TFileState::Deleted)
        return QStringLiteral("账簿文件 %1 已被删除，修改没有保存。").arg(QDir::toNativeSeparators(connection->GetDBFile()));
    if (connection && connection->WriteRefusedFileState() == TDBConnect::TFileState::Replaced)
        return QStringLiteral("账簿文件 %1 已经被其他程序替换，修改没有保存。").arg(QDir::toNativeSeparators(connection->GetDBFile()));
    if (connection && connection->WriteRefusedInUse())
        return QString::fromUtf16(TDBConnect::BookInUse);
    if (connection && connection->WriteRefusedReadOnly())
        return QStringLiteral("账簿文件 %1 具有只读属性，修改不能保存！").arg(QDir::toNativeSeparators(connection->GetDBFile()));
    if (connection && connection->WriteDiskError())
        return FileNotWrittenText(connection->GetDBFile(), connection->WriteDiskError());
    if (connection && !connection->WriteRefusedByBook().isEmpty())
        return QStringLiteral("账簿拒绝了这次修改，修改没有保存：%1").arg(connection->WriteRefusedByBook());
    return {};
}

QString SaveFailedText(const TDBConnect *connection)
{
    const QString cause = SaveFailureCause(connection);
    return cause.isEmpty() ? QStringLiteral("保存失败") : cause;
}

bool WriteScope::commit()
{
    if (m_finished)
        return !failed();
    if (failed() || !release()) {
        fail();
        rollbackLevel();
        leave();
        return false;
    }
    leave();
    if (this == m_outermost) {
        const std::vector<std::function<void()>> moves = std::move(m_moves);
        m_moves.clear();
        for (const auto &move : moves)
            move();
        // A large write may change what the planner should know of the tables.
        if (sqlite3_total_changes64(m_connection->Handle()) - m_changesAtBegin >= TDBConnect::LargeWriteRows)
            m_connection->Optimize();
    }
    return true;
}

void WriteScope::onCommit(std::function<void()> move)
{
    if (!failed())
        m_outermost->m_moves.push_back(std::move(move));
}

void WriteScope::fail()
{
    m_outermost->m_doomed = true;
    m_outermost->m_moves.clear();
}

bool WriteScope::failed() const
{
    return m_outermost->m_doomed;
}

void WriteScope::rollbackLevel()
{
    // A failure the engine answers with a rollback of its own (full disk, I/O error) leaves no
    // transaction to roll back.
    if (!m_savepointOpen || !insideTransaction())
        return;
    // An inner level leaves the rollback to the outermost one, which its failure has doomed.
    if (!m_parent)
        exec("ROLLBACK");
}

void WriteScope::leave()
{
    m_finished = true;
    if (!m_connection)
        return;
    Q_ASSERT(m_connection->m_scope == this); // scopes end in the reverse order of their opening
    m_connection->m_scope = m_parent;
    if (!m_parent)
        m_connection->EndWaitingNote();
    if (!m_parent && m_connection->m_replacedSeen) {
        m_connection->m_replacedSeen = false;
        if (m_connection->m_onReplaced)
            m_connection->m_onReplaced();
    }
}
