#pragma once
// One running program per user. The first start takes the lock "TallybookAppMutex" in the user
// root and listens on a local socket named after the main window's class "TTallybook" (per user
// root, reachable by this user only, a stale socket of a crashed run removed first). A second start
// hands its request to the first and ends: "restore", and the book to open when its first argument
// names a ".tb1" file.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;

class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TSingleInstance(QObject *parent = nullptr);
    ~TSingleInstance() override;

    // Takes the lock and starts listening; false when another instance holds the lock, or when the
    // lock file cannot be made (LockNotMade then tells which, with the system's error number).
    bool TryBecomePrimary();
    bool LockNotMade() const { return m_lockError != 0; }
    int LockError() const { return m_lockError; }
    // Sends the request of a second start to the running instance; false when none answers.
    static bool HandOver(const QStringList &arguments, int waitMs = 3000);

    // The book a command line names: its first argument when that ends in ".tb1" (any case).
    static QString BookArgument(const QStringList &arguments);
    static QString ServerName();

Q_SIGNALS:
    void restoreRequested();
    void openBookRequested(const QString &path);

private:
    void ReadRequest();

    std::unique_ptr<QLockFile> m_lock;
    int m_lockError = 0;
    QLocalServer *m_server = nullptr;
};
