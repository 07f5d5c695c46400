#pragma once
// The connection to a book: one SQLite database file, opened read-write and never created by
// opening. Every connection is set up alike (ConfigureHandle): double-quoted words are identifiers
// only, foreign keys are enforced, the schema is not trusted (trusted_schema off, defensive mode on:
// a crafted book can neither run side effects from its schema nor have its schema written), and the
// "GBK" collation (GBK byte order, ASCII letters folded) is
// registered. When a common-database file is given, it is attached under the schema CommonSchema at
// every opening, so the book's statements name its tables unqualified.
//
// A statement that finds the book locked by another connection waits up to BusyTimeoutMs for it;
// a write still refused after that fails with the message BookInUse.
//
// Prepared statements are kept in a small cache keyed by their text; they are finalized when the
// connection closes.
//
// A connection belongs to the thread that opened it: it is opened without SQLite's per-call mutex,
// so no other thread may use it (work in the background opens a connection of its own).

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <list>

struct sqlite3;
struct sqlite3_stmt;
class WriteScope;

class TDBConnect
{
public:
    static constexpr const char *CommonSchema = "common";
    // The compaction's scratch file, beside the book.
    static constexpr const char *CompactScratchName = "~$TMP_DB.$$$";
    // How long a statement waits for a book that another connection holds.
    static constexpr int BusyTimeoutMs = 5000;
    static constexpr const char16_t *BookInUse = u"账簿正在被其他程序使用，请稍后再试！";

    TDBConnect();
    ~TDBConnect();
    TDBConnect(const TDBConnect &) = delete;
    TDBConnect &operator=(const TDBConnect &) = delete;

    // Raises EFileError "数据库不存在！" when the file does not exist; closes an open connection; keeps
    // the file's absolute path.
    void SetDBFile(const QString &fileName);
    QString GetDBFile() const { return m_file; }

    // The common database attached at every opening (none when empty). Given while connected, it is
    // attached at once (the former one detached); raises ESqlError when it cannot be attached.
    void SetCommonDBFile(const QString &fileName);
    QString GetCommonDBFile() const { return m_commonFile; }

    // The workgroup file of the installation: when one is named and it is missing, Open refuses with
    // "请重新安装软件！". The database itself does not use it.
    void SetWorkgroupFile(const QString &fileName) { m_workgroupFile = fileName; }

    // Opens the stored file. Raises Exception "请重新安装软件！" (workgroup file missing), EFileError
    // "数据库不存在！" (book missing), ESqlError with the engine's message (no database, cannot attach).
    void Open();
    void Close();
    bool GetConnected() const { return m_db != nullptr; }
    void SetConnected(bool connected);

    // Compacts the stored book in place: a compacted copy in the scratch file beside it, PRAGMA
    // quick_check of the copy while it is flushed to the disk, then an atomic replace (rename), all
    // while this program is the book's sole user (TBookSoleUse) and holds it exclusively from the
    // copy to the rename. The connection is left as it was found. False, with the book byte for byte as it was, when the book
    // is missing, a write scope is open, another program has the book open or holds it
    // (RefusedInUse), or any step fails (the failure is written to the error log).
    bool CompactDB();
    // Whether the last compaction was refused because another program uses the book.
    bool RefusedInUse() const { return m_refusedInUse; }
    // The system's error number of the last compaction's failed write of its copy (0 when none).
    int CompactSystemError() const { return m_compactSystemError; }

    // A consistent copy of a database into a new file through the engine's backup (another
    // program's write waits meanwhile); false with the engine's message and the system's error
    // number (0 when the system reported none), and no Target left.
    static bool CopyDatabase(const QString &source, const QString &target, QString *error = nullptr,
                             int *systemError = nullptr);
    // The same as a compacted copy (VACUUM INTO Target, on a connection of its own that only reads):
    // the source is only read, in one read of the engine, and never written. The copy is not flushed
    // to the disk: the caller flushes it before it is used.
    static bool CompactCopy(const QString &source, const QString &target, QString *error = nullptr,
                            int *systemError = nullptr);
    // Renames NewFile over a book while this program is its sole user and holds it exclusively;
    // false with BookInUse (nothing changed) when another program has it open, else the system's
    // message. Stale journals of the book are removed first.
    static bool ReplaceBookFile(const QString &newFile, const QString &book, QString *error = nullptr);

    // The book's tables (main schema, without SQLite's own), and whether Name is among them; case is
    // ignored. The list, when given, is emptied first.
    bool TableExists(const QString &name, QStringList *list = nullptr);
    // The columns of Table (in the book or the common database), and whether Field is among them.
    bool FieldExists(const QString &table, const QString &field, QStringList *list = nullptr);

    // The engine's handle (none while closed), for the query layer and for tools that need the C API.
    sqlite3 *Handle() const { return m_db; }
    // A prepared statement for a text, from the cache; none when the text does not compile (the
    // engine's message is then in ErrorMessage). Trailing text after one statement is refused.
    sqlite3_stmt *Prepare(const QString &sql);
    // The engine's message of the last failure; BookInUse when another connection held the book.
    QString ErrorMessage() const;

    // Called while the book is locked, before the usual wait: it waits for a job of this program
    // that holds the book for a while (the snapshot copy) and answers true when it did; the
    // statement is then retried at once.
    void SetBusyWait(std::function<bool()> wait) { m_busyWait = std::move(wait); }
    // The longest wait for a locked book (BusyTimeoutMs unless set).
    void SetBusyTimeout(int ms) { m_busyTimeoutMs = ms; }

    // Whether the file under the book's name is no longer the one this connection opened (another
    // program put a new file in its place). A write scope that finds it so fails before it writes
    // anything and calls the handler once its outermost level has ended.
    bool FileReplaced() const { return FileState() != TFileState::Same; }
    void SetReplacedHandler(std::function<void()> handler) { m_onReplaced = std::move(handler); }
    // What is under the book's name now: the file this connection opened, another file, or none
    // (the book was deleted; the connection still reads the file it opened).
    enum class TFileState { Same, Replaced, Deleted };
    // The book's data version as this connection sees it: it moves when another connection (of
    // this program or another) commits a change to the book, and when this connection is opened
    // again (what happened meanwhile is not known); never for this connection's own commits. 0 while
    // closed or unreadable.
    quint64 DataVersion() const;
    TFileState FileState() const;
    // A consistent copy of the open database into a new file, flushed, the user's alone (also of a
    // book deleted under the connection); false (logged) with no Target left.
    bool CopyOpenDatabase(const QString &target);

    // Whether the last write on this connection was refused because another program held the book.
    bool WriteRefusedInUse() const { return m_writeRefusedInUse; }
    // The system's error number when the last write on this connection failed for want of room (a
    // full disk, a quota, a file-size limit); 0 otherwise.
    int WriteDiskError() const { return m_writeDiskError; }
    // Notes why a statement just failed, from the engine's last error (the two answers above); the
    // outermost write scope clears both when it begins.
    void NoteWriteFailure();
    // Whether the last write was refused because the book's file had been made read-only.
    bool WriteRefusedReadOnly() const { return m_writeRefusedReadOnly; }
    // Refuses every later write on this connection with Cause (the book found too damaged to be
    // kept right, say) until it is set empty or the connection is opened again.
    void RefuseWrites(const QString &cause) { m_writesRefused = cause; }
    const QString &WritesRefused() const { return m_writesRefused; }
    // Whether the last write failed because the engine found the book damaged.
    bool WriteFoundDamage() const { return m_writeFoundDamage; }
    // The engine's words when the book itself refused the last write (a trigger that aborts it, a
    // view in a table's place); empty when it did not.
    const QString &WriteRefusedByBook() const { return m_writeRefusedByBook; }
    // What the last write found under the book's name when it was refused for that (the file
    // deleted or replaced by another program); Same when it was not.
    TFileState WriteRefusedFileState() const { return m_writeRefusedFile; }

    // The innermost write scope open on this connection, none outside of scopes.
    WriteScope *ActiveScope() const { return m_scope; }
    bool InWriteScope() const { return m_scope != nullptr; }

    // Keeps the book's statistics for the query planner as SQLite advises for applications: the
    // analyses PRAGMA optimize asks for in the book (not in the common database, which may be
    // read-only), of tables that hold rows, in one write, each bounded by AnalysisLimit rows per
    // index; nothing is written when none is due. Run when the book closes and after a large write
    // (WriteScope, LargeWriteRows). Nothing while closed or inside a write.
    static constexpr int AnalysisLimit = 400;
    static constexpr int LargeWriteRows = 1000;
    void Optimize();

    // PRAGMA quick_check of a database file on a read-only connection of its own.
    static bool QuickCheck(const QString &fileName, QString *error = nullptr);
    // The same for a copy this program has just written, flushed to the disk meanwhile: false also
    // when the flush fails (Error then holds the system's message).
    static bool QuickCheckNewCopy(const QString &fileName, QString *error = nullptr);
    // The same, telling a book that another program held past the wait (Busy) from a damaged one.
    enum class TCheck { Passed, Damaged, Busy };
    // A check given Cancel ends (as Busy) soon after it is set.
    static TCheck CheckFile(const QString &fileName, QString *error = nullptr, int busyTimeoutMs = BusyTimeoutMs,
                            const std::atomic<bool> *cancel = nullptr);

    // The note shown while a statement waits for another program's hold on the book.
    static constexpr const char16_t *WaitingForBook = u"账簿正在被其他程序使用，正在等待……";
    // Takes the waiting note away when a wait of this connection showed it.
    void EndWaitingNote();

    // Sets up a freshly opened handle as every connection of the program is set up.
    static void ConfigureHandle(sqlite3 *db);

private:
    friend class WriteScope;

    static int onBusy(void *self, int count);
    void Attach();
    void ClearStatementCache();
    bool ReplaceBook(const QString &compacted);
    bool RefuseInUse(const QString &file);

    sqlite3 *m_db = nullptr;
    QString m_file;
    QString m_commonFile;
    QString m_workgroupFile;
    WriteScope *m_scope = nullptr;
    bool m_refusedInUse = false;
    int m_compactSystemError = 0;
    bool m_writeRefusedInUse = false;
    int m_writeDiskError = 0;
    bool m_writeRefusedReadOnly = false;
    TFileState m_writeRefusedFile = TFileState::Same;
    bool m_writeFoundDamage = false;
    QString m_writeRefusedByBook;
    QString m_writesRefused;
    bool m_waitNoted = false;
    bool m_replacedSeen = false;
    std::function<void()> m_onReplaced;
    unsigned long long m_device = 0, m_inode = 0; // of the file opened
    quint32 m_openings = 0; // how often this connection was opened
    QString m_prepareError;
    std::function<bool()> m_busyWait;
    int m_busyTimeoutMs = BusyTimeoutMs;
    struct CachedStatement {
        QString sql;
        sqlite3_stmt *stmt;
    };
    std::list<CachedStatement> m_cache; // most recently used first
};

// The process-wide connection that every query binds to. The settings object creates and owns it,
// installs it at start-up and removes it (nullptr) before freeing it.
TDBConnect *SharedConnection();
void SetSharedConnection(TDBConnect *connection);
