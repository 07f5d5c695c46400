#pragma once
// The open account book: one SQLite file with the extension ".tb1". TBook checks a file before it
// is opened, opens it (with a snapshot for crash recovery, the common database, the structure
// upgrades and the caches the rest of the program needs), closes it, creates books from the
// template, backs them up, restores and compacts them, and keeps the shell's two small tables in the
// book (the pages that were open, the last register).
//
// Every replacement of a book file is made safe: the new content is written beside the target,
// checked with PRAGMA quick_check, stale "-journal"/"-wal"/"-shm" files are removed, and only then is
// it renamed over the target. A failure leaves the target as it was.

#include <QDateTime>
#include <QObject>

#include "store/BookSnapshot.h"
#include "store/DateTime.h"
#include <QString>
#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

class TDBConnect;

// An entry of the book lists of the open-book and restore dialogs.
struct TBookRec {
    QString Name;     // the file name without folder and extension
    QString FileName; // the full path
};
using TBookRecList = std::vector<TBookRec>;
void ClearBookRecList(TBookRecList &list);
QString GetBookRecFileName(const TBookRecList &list, int index);

// The entries of TbHistory: a page class name and its id.
using THistoryList = std::vector<std::pair<QString, int>>;

// The steps of opening and closing a book that belong to the caches of the business model. The
// model installs one hook for each when it starts; OpenBook and CloseBook run them at these places.
enum class TBookHook {
    ResetReminders,   // open step 8: the reminders rebuild at the next poll
    CreatePriceCache, // open step 13
    ResetFeeTable,    // open step 14: the dealing-fee table reloads at its next use
    LoadPriceCache,   // open step 15: synchronise with the common prices, then load
    LoadBalances,     // open step 16: the balance cache
    LoadDictionaries, // open step 17: the lookup dictionaries
    CreateDefaultBudget, // open step 18, when the current budget id is below 1
    FreeDictionaries, // close
    ClearPriceCache,  // close
    FreeBalances,     // close
    ClearClipboard,   // close
    FreeCaches,       // the book object's end: the caches kept across books go
};

class TBook
{
public:
    static constexpr const char *DefaultExt = ".tb1";
    static constexpr const char *BackupExt = ".tb1k";
    // Books up to this size get the engine's quick check before they are opened; larger ones get
    // it in the background once open (a setting of the tests).
    static inline qint64 QuickCheckLimit = 32 * 1024 * 1024;
    // How long the check before opening waits for another program's hold on the book.
    static constexpr int OpenWaitMs = 60000;
    // The name dialog's message for a name that cannot be a book's (IsValidBookName).
    static constexpr const char16_t *BookNameRefused = u"请输入合法的账薄名！";
    // The message for a password with a character that has no GBK form.
    static constexpr const char16_t *PasswordCharsRefused = u"密码中含有不能使用的字符，请只使用汉字、字母、数字和常用符号！";

    // Whether a bare name (without folder and extension) can name a new book: a valid file name
    // (IsValidFileName) without control characters whose file name with ".tb1" takes at most 255
    // bytes, the longest name the file system keeps.
    static bool IsValidBookName(const QString &name);

    explicit TBook(TDBConnect &connection);
    ~TBook();
    TBook(const TBook &) = delete;
    TBook &operator=(const TBook &) = delete;

    // The model's part of opening and closing (see TBookHook); a later hook of a kind replaces one.
    void SetHook(TBookHook hook, std::function<void()> run);
    // What ends the reads the model began ahead of the opening (true when one ended): a commit of the
    // book's connection that finds the book held by one of them has it end rather than wait for it.
    void SetEarlyReadsEnd(std::function<bool()> end) { m_endEarlyReads = std::move(end); }
    // What closes the book once its file was found deleted and its content kept in a new file (the
    // shell closes its pages first); without one the book closes itself.
    void SetDeletedHandler(std::function<void()> close) { m_onDeleted = std::move(close); }
    // Whether the window is at a quiet moment: no box, dialog or menu of its own running (the shell
    // tells). A book whose file was deleted or replaced is closed or opened again only then, never
    // under a page or dialog that is still inside one of its own steps. Without one every turn of
    // the event loop is quiet.
    void SetQuietCheck(std::function<bool()> quiet) { m_quiet = std::move(quiet); }
    // How often a book waiting for a quiet moment looks again.
    static constexpr int QuietRetryMs = 100;
    // Where the content of the open book went when its file was deleted (empty while it was not).
    const QString &DeletedBookCopy() const { return m_deletedCopy; }

    // 0 when the file can be opened (a small book found damaged is opened after a warning); else the
    // code of the failing check, after its error box. On 0,
    // Hash holds the book's password verifier when it has one and the user typed it.
    int CanOpenBook(const QString &fileName, QString &hash);
    // 0, or −1 when the common database is read-only; other failures raise Exception.
    int OpenBook(const QString &fileName, const QString &hash);
    // Closes the book; its statistics for the query planner are brought up to date first
    // (TDBConnect::Optimize).
    void CloseBook();
    bool IsOpen() const;
    const QString &GetBookVersion() const { return Version; }

    // A bare name is refused (false, nothing made) unless IsValidBookName.
    bool CreateBook(const QString &name);
    // Writes a compacted copy of a book (the open one when Source is empty; VACUUM INTO a scratch
    // file beside Target) into Target (today's backup name when empty), asking before it replaces a
    // file unless Overwrite; the copy is checked before it replaces anything. The book itself is
    // only read: neither compacted (CompactBook) nor closed.
    bool BackupBook(const QString &source, const QString &target, bool overwrite);
    void DeleteTooMuchBackupFiles(int keep);
    QString GetBackupFileName(const QString &book) const;
    // When the open book was last backed up: the newest of the backups this program wrote of it
    // (to any file) and of its dated backups in the backup folder; 0 when none is known.
    TDateTime GetLastBackupDate() const;
    // Refused first, with the opening's own cause in LastFailure and nothing asked, when the backup
    // would not open as a book (BackupRefusal). Asks before it replaces an existing target unless
    // askOverwrite is false (the caller asked). Refused with "账簿正在被其他程序使用，请稍后再试！" while another program has the book open.
    bool RestoreBook(const QString &backup, const QString &target, bool askOverwrite = true);
    // Compacts a book in place in one pass (VACUUM INTO a scratch file beside it, checked, then
    // renamed over it), only while no other program has it open.
    bool CompactBook(const QString &fileName, const QString &copyTo);
    // The compaction of an exit: nothing is said when another program has the book open.
    bool CompactBookIfAlone(const QString &fileName);
    // Why the last BackupBook, CompactBook or RestoreBook failed, in the program's words, naming the
    // folder and the cause (damage, a full disk naming the disk, no permission, a read-only book,
    // another program); empty after one that succeeded, and after a backup the user declined to
    // write over an existing one.
    const QString &LastFailure() const { return m_failure; }
    int SetLinkDB();
    QString GetTempBookName(const QString &book = QString()) const;
    // Where the snapshot of a book goes when its name beside the book is taken by another user's
    // file (a folder shared with others): a name of its own in the user root.
    static QString PrivateTempBookName(const QString &book);
    // Whether the snapshot of the open book is complete under its name (it is taken in the
    // background when the file system cannot clone the book), waiting for it first when Wait.
    bool TempBookReady(bool wait);
    // Whether the background check of the open book still runs (its warning follows at the next
    // quiet moment when it found damage).
    bool BackgroundCheckRunning() const;

    int LoadHistory(THistoryList &list);
    void SaveHistory(const THistoryList &list);
    // The register visited last. Remembering it never stops the window: the text waits in memory
    // and is written when the book closes, or into the book before a backup of it, since a commit
    // on the window's thread waits for the disk (for as long as a second while the system writes
    // out a large copy); Get reads a text still waiting.
    QString GetLastRegisterAcct();
    void SetLastRegisterAcct(const QString &text);
    // Whether a last register is waiting to be written.
    bool LastRegisterAcctPending() const { return m_lastRegisterPending; }

    // The password: a verifier of the typed text; SetPassword stores it for the open book, and
    // refuses (with PasswordCharsRefused) a text with a character outside GBK.
    static QString HashPassword(const QString &text);
    bool SetPassword(const QString &text);
    const QString &GetPasswordHash() const { return PasswordHash; }
    // Whether a typed text opens the open book (its password as it stood at opening).
    bool CheckPassword(const QString &typed) const;

    QString BookFile;
    QString TempFile;
    QString TemplateFile;
    QString PasswordHash;
    QString Version;

private:
    void CheckOpen() const;
    bool CompactInPlace(const QString &fileName);
    static void ShowInUse();
    QString BackupFailureCause(const QString &book, const QString &folder, int systemError) const;
    QString CompactFailureCause(const QString &file, int systemError) const;
    // Why a file of Needed bytes could not be written into Folder (Kind names the folder), given the
    // system's error number of the failed write (0 when unknown).
    static QString FolderFailure(const QString &kind, const QString &folder, int systemError, qint64 needed);
    // Keeps the time of a book's backup that was just written (its last backup, GetLastBackupDate).
    static void NoteBackup(const QString &book);
    void ReleaseBookLock();
    void ReopenReplacedBook();
    void WritePendingLastRegisterAcct();
    bool KeepDeletedBook();
    void RemoveLeftovers();
    void RemoveSuperJournals();
    void Reconnect();
    void RunHook(TBookHook hook);
    bool CreateTempBook();
    void DeleteTempBook();
    void RecoverFromAbnormalEnd();
    void RecoverFromSnapshot(const QString &snapshot);
    QString SnapshotNameFor(const QString &book) const;
    int CheckPassword(const QString &fileName, class TBusiSetting &settings, QString &hash);
    void WarnWhenDamaged(const QString &fileName);
    void WarnDamaged(const QString &fileName, const QString &found);
    void StartBackgroundCheck();
    void StopBackgroundCheck();
    QString ReadBookVersion();
    QString CommonDBFile() const;

    TDBConnect &m_connection;
    std::vector<std::pair<TBookHook, std::function<void()>>> m_hooks;
    std::function<bool()> m_endEarlyReads;
    TBookSnapshot m_snapshot;
    QObject m_quietMoment; // receives the reopening after the book was replaced
    bool m_shared = false; // this program's open-book lock on BookFile
    bool m_compactRefusedInUse = false;
    QString m_failure;
    QString m_checkLater; // a book passed on to the background check
    std::function<void()> m_onDeleted;
    std::function<bool()> m_quiet;
    QString m_deletedCopy; // the new file that holds the open book whose file was deleted
    QString m_lastRegister; // the last register while it waits to be written
    bool m_lastRegisterPending = false;
    std::thread m_checker;
    std::atomic<bool> m_stopCheck{false};
    std::atomic<bool> m_checkRunning{false};
};

// The process-wide book object (owned by the page controller; none while it does not exist).
TBook *Book();
void SetBook(TBook *book);
