// Writes while another connection or another program holds the book.
#include <gtest/gtest.h>

#include "store/BaseQuery.h"
#include "store/WriteScope.h"
#include "support/ScratchDb.h"

#include <QFile>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Checks that a save's answer matches what ends up in the database file while something else is
// holding it. Each test saves rows through saveOne, lets a raw SQLite read transaction, a
// left-open transaction or a forked process get in the way, then reads the file back through a new
// connection in names. Rows are compared in ID order, which is the order of insertion.
const char *Schema = "create table TBPerson (ID integer primary key autoincrement, Name text not null);";

// A raw connection of its own that holds a read transaction on the book while it lives.
class Reader
{
public:
    explicit Reader(const QString &file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        // BEGIN alone takes no lock in SQLite; the select takes the shared lock, which then lasts
        // until the COMMIT in release.
        sqlite3_exec(m_db, "BEGIN; select count(*) from TBPerson;", nullptr, nullptr, nullptr);
    }
    // After an earlier release this second COMMIT finds no transaction and its error is ignored.
    ~Reader() { release(); sqlite3_close(m_db); }
    void release() { sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_db = nullptr;
};

bool saveOne(TDBConnect &connection, const QString &name)
{
    WriteScope scope(&connection);
    TBaseQuery q(&connection);
    // A failed insert skips the commit, so true means that both succeeded.
    return q.ExecSQL(QStringLiteral("insert into TBPerson (Name) values (?)"), {name}) && scope.commit();
}

QStringList names(const QString &file)
{
    TDBConnect fresh;
    fresh.SetDBFile(file);
    fresh.Open();
    TBaseQuery q(&fresh);
    QStringList out;
    if (q.OpenSQL(QStringLiteral("select Name from TBPerson order by ID")))
        for (; !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("Name"))->AsString();
    return out;
}

class BookInUseTest : public ::testing::Test
{
protected:
    ScratchDb db{Schema};
};

TEST_F(BookInUseTest, ACommitRefusedByAReaderIsReportedAndLaterSavesSurviveClosing)
{
    // The reader stays for the whole block, so a short wait only brings the refusal sooner.
    db.connect.SetBusyTimeout(100);
    {
        Reader reader(db.file);
        EXPECT_FALSE(saveOne(db.connect, QStringLiteral("refused")));
        // Nonzero autocommit means no transaction is open; otherwise the next save would start
        // inside the refused one.
        EXPECT_TRUE(sqlite3_get_autocommit(db.connect.Handle())) << "the refused commit left its transaction open";
        EXPECT_TRUE(db.Log().contains(QString::fromUtf16(TDBConnect::BookInUse)));
    }
    EXPECT_TRUE(saveOne(db.connect, QStringLiteral("later")));
    db.connect.Close();
    EXPECT_EQ(names(db.file), QStringList{QStringLiteral("later")});
}

TEST_F(BookInUseTest, ACommitWaitsForAShortReadAndSucceeds)
{
    Reader reader(db.file);
    std::thread releaser([&reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        reader.release();
    });
    EXPECT_TRUE(saveOne(db.connect, QStringLiteral("waited")));
    // The join comes before the reader is destroyed, since the thread uses it by reference.
    releaser.join();
    db.connect.Close();
    EXPECT_EQ(names(db.file), QStringList{QStringLiteral("waited")});
}

TEST_F(BookInUseTest, AnOutermostScopeRefusesAConnectionLeftInsideATransaction)
{
    // Begun on the raw handle, so no WriteScope opened this transaction.
    sqlite3_exec(db.connect.Handle(), "BEGIN", nullptr, nullptr, nullptr);
    EXPECT_FALSE(saveOne(db.connect, QStringLiteral("nested")));
    sqlite3_exec(db.connect.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_TRUE(saveOne(db.connect, QStringLiteral("free")));
    db.connect.Close();
    EXPECT_EQ(names(db.file), QStringList{QStringLiteral("free")});
}

// Saves "<prefix><n>" one by one and writes each name reported saved to a pipe.
void saveMany(const QString &file, const QString &prefix, int count, int reportTo)
{
    TDBConnect connection;
    connection.SetDBFile(file);
    connection.Open();
    for (int n = 0; n < count; ++n) {
        const QString name = prefix + QString::number(n);
        if (saveOne(connection, name)) {
            const QByteArray line = name.toUtf8() + '\n';
            // Both processes share this pipe; a line this short is written whole, so their names
            // cannot mix.
            if (::write(reportTo, line.constData(), size_t(line.size())) != line.size())
                break;
        }
        ::usleep(1000); // a moment between saves, in which the other program gets its turn
    }
}

QStringList readReports(int fd)
{
    QByteArray all;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        all.append(buffer, n);
    QStringList out = QString::fromUtf8(all).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return out;
}

TEST_F(BookInUseTest, TwoProgramsSavingAtOnceKeepEverySaveReportedDone)
{
    // An SQLite connection must not be carried across a fork, so each process opens its own in
    // saveMany.
    db.connect.Close();
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    const int count = 150;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipes[0]);
        saveMany(db.file, QStringLiteral("child"), count, pipes[1]);
        ::_exit(0);
    }
    // Nobody reads until this returns, but all 300 names come to under 3 KB and fit in the pipe's
    // buffer.
    saveMany(db.file, QStringLiteral("parent"), count, pipes[1]);
    ::close(pipes[1]);
    // Reading ends only once every write end is closed: this process's just above, the child's
    // when it exits.
    const QStringList reported = readReports(pipes[0]);
    ::close(pipes[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));

    const QStringList stored = names(db.file);
    for (const QString &name : reported)
        EXPECT_TRUE(stored.contains(name)) << name.toStdString() << " was reported saved and is missing";
    // With every reported name found in the file, equal sizes rule out extra rows.
    EXPECT_EQ(reported.size(), stored.size()) << "a save reported failed was kept";
    // One process can report at most 150 saves, so more than that proves both got some through.
    EXPECT_GT(reported.size(), count);
}

} // namespace
