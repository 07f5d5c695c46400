#pragma once
// The main window driven as a user drives it, for the benchmarks that time a command: the event loop
// run until something has happened (or for a while), a command found by its name, the longest
// stretch the window's thread goes without turning its event loop, the window as the user meets it
// after the start and a command timed until the user sees its work. The programs that use it link
// the shell (tb_entry).

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

#include "BenchRoot.h"
#include "BenchTimes.h"
#include "ScaleBook.h"
#include "shell/MainUnit.h"
#include "shell/centre/HomePageWatch.h"
#include "store/Book.h"

// What the window's thread is waiting in, read from /proc while it is blocked: its system call (the
// file its first argument names, when that is a descriptor) and its wait channel in the kernel.
inline std::string WindowThreadWait()
{
    const auto read = [](const std::string &path) {
        std::ifstream in(path);
        std::string text;
        std::getline(in, text);
        return text;
    };
    const std::string task = "/proc/self/task/" + std::to_string(::getpid());
    const std::string call = read(task + "/syscall");
    std::string wait = "syscall " + call.substr(0, call.find(' ', call.find(' ') + 1));
    // The x86-64 calls of the file system whose first argument is a descriptor: read, write, close,
    // ioctl, pread64, pwrite64, fcntl, flock, fsync, fdatasync, ftruncate.
    static const std::set<long> onDescriptor{0, 1, 3, 16, 17, 18, 72, 73, 74, 75, 77};
    std::istringstream fields(call);
    long number = -1;
    std::string first;
    if (fields >> number >> first && onDescriptor.count(number)) {
        char target[512] = {};
        const std::string fd = "/proc/self/fd/" + std::to_string(std::stol(first, nullptr, 16));
        if (::readlink(fd.c_str(), target, sizeof target - 1) > 0)
            wait += std::string(" (") + target + ")";
    }
    return wait + ", wchan " + read(task + "/wchan");
}

// The longest stretch the window's thread goes without turning its event loop, from Start (the
// caller's own work after it included) to Stop: a timer beats every millisecond, and each gap
// between two beats is a block. A watch of its own notes what the window's thread waits in once a
// block has lasted WaitNotedAfter (LongestWait: that of the longest block, none when it was shorter).
class TLongestBlock : public QObject
{
public:
    static constexpr std::chrono::milliseconds WaitNotedAfter{100};
    TLongestBlock()
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(1);
        connect(&m_beat, &QTimer::timeout, this, [this] { Beat(); });
    }
    ~TLongestBlock() override { StopWatch(); }
    void Start()
    {
        m_longest = 0;
        m_longestWait.clear();
        m_last = benchtimes::Clock::now();
        m_lastBeat = m_last.time_since_epoch().count();
        m_beat.start();
        StopWatch();
        m_watching = true;
        m_watch = std::thread([this] { Watch(); });
    }
    // The longest block in seconds.
    double Stop()
    {
        Beat();
        m_beat.stop();
        StopWatch();
        return m_longest;
    }
    std::string LongestWait() const { return m_longestWait; }

private:
    void Beat()
    {
        const auto now = benchtimes::Clock::now();
        const double gap = std::chrono::duration<double>(now - m_last).count();
        const std::lock_guard<std::mutex> hold(m_noted);
        if (gap > m_longest) {
            m_longest = gap;
            m_longestWait = m_blockWait;
        }
        m_last = now;
        m_lastBeat = now.time_since_epoch().count();
        m_blockWait.clear();
    }
    void Watch()
    {
        const auto limit = std::chrono::duration_cast<benchtimes::Clock::duration>(WaitNotedAfter).count();
        while (m_watching) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::lock_guard<std::mutex> hold(m_noted);
            if (m_blockWait.empty() && benchtimes::Clock::now().time_since_epoch().count() - m_lastBeat > limit)
                m_blockWait = WindowThreadWait();
        }
    }
    void StopWatch()
    {
        m_watching = false;
        if (m_watch.joinable())
            m_watch.join();
    }
    QTimer m_beat;
    benchtimes::Clock::time_point m_last;
    double m_longest = 0;
    std::atomic<benchtimes::Clock::rep> m_lastBeat{0};
    std::atomic<bool> m_watching{false};
    std::thread m_watch;
    std::mutex m_noted;
    std::string m_blockWait, m_longestWait;
};

// Runs the event loop until Done or 120 s.
template <typename Done>
inline void runUntil(const Done &done)
{
    QEventLoop loop;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    beat.start(1);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(120000);
    if (!done())
        loop.exec();
}

// Runs the event loop for a while (the window's idle work meanwhile).
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window's command (a menu item) of the object name.
inline QAction *menuCommand(QWidget &window, const char *name)
{
    for (QAction *action : window.findChildren<QAction *>())
        if (action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

// The main window on the program's default book as a user meets it the moment its home page has
// painted after the start: made and shown, the opening's work in the background still running (the
// window opens the book on a book object of its own, the program's book then); null when the home
// page did not come.
inline std::unique_ptr<TMainForm> HomeJustShownWindow()
{
    auto window = std::make_unique<TMainForm>();
    bool home = false;
    THomePageWatch homeShown([&home] { home = true; });
    window->show();
    runUntil([&] { return home; });
    if (!home)
        return nullptr;
    return window;
}

// The same window a moment later: the opening's work in the background ended, and a moment of its
// idle work.
inline std::unique_ptr<TMainForm> HomeShownWindow()
{
    std::unique_ptr<TMainForm> window = HomeJustShownWindow();
    if (!window)
        return nullptr;
    TBenchRoot::WaitForTheOpening(*Book());
    runFor(200);
    return window;
}

// What a command of the window took as the user waits for it.
struct TCommandRun {
    bool Seen = false;       // the user's view of its work was painted
    double BeforeMb = 0;     // the process's resident memory before the command
    double PeakMb = 0;       // its peak from the command to that paint
    double BlockSeconds = 0; // the longest block from the command to a second after that paint
    std::string BlockWait;   // what the window's thread waited in during it, when it passed 100 ms
};

// The largest figures of a command's runs, for the bench's counters: "before_mb", "peak_mb" and
// "block_ms" (as TCommandRun gives them).
struct TCommandFigures {
    double BeforeMb = 0, PeakMb = 0, BlockSeconds = 0;
    std::string BlockWait;
    void Add(const TCommandRun &run)
    {
        BeforeMb = std::max(BeforeMb, run.BeforeMb);
        PeakMb = std::max(PeakMb, run.PeakMb);
        if (run.BlockSeconds > BlockSeconds) {
            BlockSeconds = run.BlockSeconds;
            BlockWait = run.BlockWait;
        }
    }
    // The figures as counters; the longest block's wait, where one was noted, as the row's label.
    void Report(benchmark::State &state) const
    {
        state.counters["peak_mb"] = PeakMb;
        state.counters["before_mb"] = BeforeMb;
        state.counters["block_ms"] = BlockSeconds * 1e3;
        if (!BlockWait.empty())
            state.SetLabel("longest block in " + BlockWait);
    }
};

// Watches the application for the end of the first paint of a widget that Shows the user what a
// command did, then calls Painted: the end of the window's paint that held it, the window's pixels
// handed to the screen (the moment the user sees it), whatever the event loop does after it.
class TFirstPaintOf : public QObject
{
public:
    TFirstPaintOf(std::function<bool(QWidget &painted)> shows, std::function<void()> painted)
        : m_shows(std::move(shows)), m_painted(std::move(painted))
    {
        qApp->installEventFilter(this);
    }
    ~TFirstPaintOf() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_done || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && m_shows(*widget)) {
            m_shown = true;
            // A paint outside a window's paint (none the program makes): once it has ended.
            if (!m_inWindowPaint)
                QTimer::singleShot(0, this, [this] { Done(); });
            return false;
        }
        if (event->type() != QEvent::UpdateRequest || !widget->isWindow() || m_inWindowPaint)
            return false;
        // The window paints its widgets and flushes them to the screen in this event: it is
        // delivered from here, so that its end is seen.
        m_inWindowPaint = true;
        QCoreApplication::sendEvent(watched, event);
        m_inWindowPaint = false;
        if (m_shown)
            Done();
        return true;
    }

private:
    void Done()
    {
        if (std::exchange(m_done, true))
            return;
        m_painted();
    }
    std::function<bool(QWidget &)> m_shows;
    std::function<void()> m_painted;
    bool m_shown = false;
    bool m_inWindowPaint = false;
    bool m_done = false;
};

// Times the raw side of a command into Total, from a heap given back to the system as TimeCommand's
// command starts from, so that both sides start alike.
template <typename Run>
inline void TimeRawSide(double &total, Run run)
{
    malloc_trim(0);
    benchtimes::Timed(total, run);
}

// Triggers Command and runs the event loop until the first paint of a widget that Shows its work has
// ended, that stretch (to the end of the window's paint, whatever the window does after it) added to
// Total; then a second of the window's idle work. The command starts from a heap given back to the
// system, so that the memory figures are the command's own.
inline TCommandRun TimeCommand(QAction &command, double &total, std::function<bool(QWidget &painted)> shows)
{
    TCommandRun run;
    malloc_trim(0);
    ResetPeakMemory();
    run.BeforeMb = double(ResidentMemory()) / 1e6;
    bool painted = false;
    double seen = 0;
    benchtimes::Clock::time_point start;
    TFirstPaintOf watch(std::move(shows), [&] {
        seen = benchtimes::Seconds(start);
        painted = true;
    });
    TLongestBlock blocks;
    blocks.Start();
    start = benchtimes::Clock::now();
    command.trigger();
    runUntil([&] { return painted; });
    total += seen;
    run.PeakMb = double(PeakMemory()) / 1e6;
    runFor(1000);
    run.BlockSeconds = blocks.Stop();
    run.BlockWait = blocks.LongestWait();
    run.Seen = painted;
    return run;
}
