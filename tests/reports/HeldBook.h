#pragma once
// Another program holding the report book while a report page builds: the build waits under its
// progress pop-up, which the tests either stop by Esc or let finish by letting the book go.
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "controls/ProgressUnit.h"
#include "reports/ReportReading.h"
#include "store/Book.h"
#include "support/WhenTrue.h"

// Another program writing into the book: every reader waits for it until it lets go.
class OtherWriter
{
public:
    OtherWriter()
    {
        if (sqlite3_open_v2(QFile::encodeName(Book()->BookFile).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            m_holds = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherWriter()
    {
        LetGo();
        sqlite3_close(m_db);
    }
    OtherWriter(const OtherWriter &) = delete;
    OtherWriter &operator=(const OtherWriter &) = delete;
    bool Holds() const { return m_holds; }
    void LetGo()
    {
        if (m_holds)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_holds = false;
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_holds = false;
};

// What the progress pop-up of a held build showed before Esc stopped it.
struct StoppedBuild {
    std::vector<QStringList> Rows; // the page's rows after the stopped 刷新
    QString Shown;                 // the pop-up's text
    bool BusyBar = false;          // a moving bar (a count of no parts)
};

// 刷新 clicked while the book is held; once the window's timers have run three times under the
// pop-up (the event loop turns), Esc on it.
inline StoppedBuild RefreshStoppedByEsc(TReportFormFm &page)
{
    int beats = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&beats] {
        if (ProgressForm() && ProgressForm()->isVisible())
            ++beats;
    });
    beat.start(5);
    StoppedBuild stopped;
    WhenTrue(&page, [&beats] { return beats >= 3; }, [&stopped] {
        stopped.Shown = ProgressForm()->RzPanel1->text();
        stopped.BusyBar = ProgressForm()->RzProgressBar->maximum() == 0;
        QTest::keyClick(ProgressForm(), Qt::Key_Escape);
    });
    stopped.Rows = RefreshedRows(page);
    return stopped;
}

// The stopped build ended without a word: its pop-up showed "准备报表数据..." with a moving bar and
// is gone, the page shows no rows and has no data.
inline void ExpectStoppedWithoutAWord(const StoppedBuild &stopped, TReportFormFm &page)
{
    EXPECT_TRUE(stopped.Rows.empty());
    EXPECT_EQ(stopped.Shown, QStringLiteral("  准备报表数据..."));
    EXPECT_TRUE(stopped.BusyBar);
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_FALSE(page.HasData());
}

// 刷新 clicked while the book is held, the book let go once the pop-up shows: the page's rows.
inline std::vector<QStringList> RefreshLettingGo(TReportFormFm &page, OtherWriter &other)
{
    WhenTrue(&page, [] { return ProgressForm() && ProgressForm()->isVisible(); }, [&other] { other.LetGo(); });
    return RefreshedRows(page);
}
