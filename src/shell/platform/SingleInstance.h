#pragma once
// One running program per user. The first start takes the lock "TallybookAppMutex" in the user
// root and listens on a local socket named after the main window's class "TTallybook". The socket
// lies where only the user can make or reach it: the user's runtime folder ($XDG_RUNTIME_DIR, when
// it is the user's and private), else the private user root; a stale socket of a crashed run is
// removed first, and the socket goes when the program quits. A second start hands its request to
// the first and ends: "restore", and the book to open when its first argument names a ".tb1" file.
// Both ends check that the other is the same user before anything passes, and a request line is
// at most MaxRequestLine bytes. The first takes a request only from a start of this very program
// (the peer's executable is its own), answering "ready" before it reads one, so that the start
// waits while it is checked; it takes none while a plug-in runs, and never a book inside a
// plug-in's folder (THandOverPause).

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;

class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    // "open\t", a path of at most PATH_MAX bytes and the line end.
    static constexpr int MaxRequestLine = 4096 + 16;

    explicit TSingleInstance(QObject *parent = nullptr);
    ~TSingleInstance() override;

    // Takes the lock and starts listening; false when another instance holds the lock, or when the
    // lock or the socket cannot be made (LockNotMade then tells which, with the system's error
    // number and the folder that could not be written).
    bool TryBecomePrimary();
    bool LockNotMade() const { return m_lockError != 0; }
    int LockError() const { return m_lockError; }
    QString LockFolder() const { return m_lockFolder; }
    // Stops listening (the socket file goes) and gives the lock up; part of every normal end.
    void Close();

    // Sends the request of a second start to the running instance; false when none answers or when
    // the one answering is not this user's.
    static bool HandOver(const QStringList &arguments, int waitMs = 3000, const QString &server = ServerName());

    // The book a command line names: its first argument when that ends in ".tb1" (any case).
    static QString BookArgument(const QStringList &arguments);
    // The socket's full path.
    static QString ServerName();

Q_SIGNALS:
    void restoreRequested();
    void openBookRequested(const QString &path);

private:
    void Accept();
    void ReadRequest(QLocalSocket *socket);

    std::unique_ptr<QLockFile> m_lock;
    int m_lockError = 0;
    QString m_lockFolder;
    QLocalServer *m_server = nullptr;
};

// Whether the process at the other end of a connected local socket runs as this user and is this
// program: its executable is the running program's.
bool PeerIsThisProgram(qintptr socketDescriptor);

// Held while code that is not the user's own runs beside the program (a plug-in): the running
// program takes no hand-over meanwhile, and no hand-over ever names a book inside the folder given,
// during the run or after it.
class THandOverPause
{
public:
    explicit THandOverPause(const QString &untrustedFolder);
    ~THandOverPause();
    THandOverPause(const THandOverPause &) = delete;
    THandOverPause &operator=(const THandOverPause &) = delete;

    static bool Held();
    // Whether the path lies inside a folder that any pause of this run named.
    static bool InUntrustedFolder(const QString &path);
};
