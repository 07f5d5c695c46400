// The start of the program itself on the book at scale (ScaleBook.h), as the run command starts it:
// the built binary (tallybook beside this program) started as a child process on a user root of its
// own whose default book is a copy of the book at scale, from just before the process is made to the
// line the program writes at the first paint of the home page "我的账务中心" with its balances
// (TALLYBOOK_REPORT_HOME_PAINTED); beside raw SQLite aggregating the balances of every account and
// trade object on the same file through the C API (the sums the home page shows). A first start on
// the root (the book named on its command line) makes the root's files, so that every timed start
// is a later start, which opens the default book. 1.5 s after the paint (the opening's work in the
// background has ended by then, as before any exit a user makes) the program is ended by SIGTERM, as
// a logout ends it, and "close_ms" is the time until it has left. The counter "ratio" is ours /
// raw; "peak_mb" is the child's peak resident memory; "longest_block_ms" the longest time the
// window's event loop did not run from the window being shown to the SIGTERM, as the program says
// on stderr when `TALLYBOOK_REPORT_BLOCKS` is set. The child runs on the offscreen platform unless
// QT_QPA_PLATFORM names another one (xcb with a DISPLAY, for example).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BenchRoot.h"
#include "BenchTimes.h"
#include "ScaleBook.h"

extern char **environ;

namespace {

using benchtimes::Clock;
using benchtimes::Seconds;

// How long a start may take before the row gives up on it.
constexpr int GiveUpMs = 60000;
// How long the program runs on after the paint.
constexpr int SettleMs = 1500;
const std::string PaintedLine = "home page painted";

struct TChildRoot {
    QTemporaryDir Dir;
    QString Book;
    std::vector<std::string> Environment;
};

TChildRoot *root = nullptr;

// The parent's environment with the child's user root, its own runtime folder (so that no running
// instance takes the start over), the Chinese locale, the paint report and the platform.
std::vector<std::string> childEnvironment(const QString &folder)
{
    std::vector<std::string> env;
    const char *const replaced[] = {"TALLYBOOK_HOME=", "XDG_RUNTIME_DIR=", "LANG=", "LC_ALL=",
                                    "TALLYBOOK_REPORT_HOME_PAINTED=", "TALLYBOOK_REPORT_BLOCKS="};
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        bool keep = true;
        for (const char *name : replaced)
            keep = keep && entry.rfind(name, 0) != 0;
        if (keep)
            env.push_back(entry);
    }
    const QString runtime = folder + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.push_back("TALLYBOOK_HOME=" + (folder + QStringLiteral("/home")).toStdString());
    env.push_back("XDG_RUNTIME_DIR=" + runtime.toStdString());
    env.push_back("LANG=zh_CN.UTF-8");
    env.push_back("LC_ALL=zh_CN.UTF-8");
    env.push_back("TALLYBOOK_REPORT_HOME_PAINTED=1");
    env.push_back("TALLYBOOK_REPORT_BLOCKS=1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

struct TStart {
    bool Painted = false;
    double ToPaint = 0;  // seconds from before the spawn to the painted line
    double ToLeave = 0;  // seconds from SIGTERM to the end of the process
    long PeakKb = 0;
    double LongestBlockMs = 0;
};

// The longest block the child's lines "longest block N ms" name.
double longestBlockMs(const std::string &output)
{
    const std::string line = "longest block ";
    double longest = 0;
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
        longest = std::max(longest, std::atof(output.c_str() + at + line.size()));
    return longest;
}

// Reads the child's standard error into Pending until the painted line, the end or the time given
// (ms); true at the line.
bool awaitPainted(int fd, std::string &pending, int giveUpMs = GiveUpMs)
{
    const size_t from = pending.size();
    const auto start = Clock::now();
    while (Seconds(start) * 1e3 < giveUpMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) < 0 && errno != EINTR)
            return false;
        if (!(p.revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        pending.append(buffer, size_t(n));
        if (pending.find(PaintedLine, from) != std::string::npos)
            return true;
    }
    return false;
}

// One start of the program with the given arguments, ended by SIGTERM once it has painted.
TStart startProgram(const std::vector<std::string> &arguments)
{
    TStart result;
    const std::string program = (QCoreApplication::applicationDirPath() + QStringLiteral("/tallybook")).toStdString();
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : root->Environment)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return result;
    }
    std::string output;
    result.Painted = awaitPainted(pipeFds[0], output);
    result.ToPaint = Seconds(start);
    awaitPainted(pipeFds[0], output, SettleMs);
    const auto leave = Clock::now();
    ::kill(pid, SIGTERM);
    result.LongestBlockMs = longestBlockMs(output);
    // The rest of its output is read away, so that the child never waits on a full pipe.
    char buffer[4096];
    while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    result.ToLeave = Seconds(leave);
    result.PeakKb = usage.ru_maxrss;
    ::close(pipeFds[0]);
    return result;
}

void BM_ProgramStartToHomePage(benchmark::State &state)
{
    benchtimes::Times times;
    double leave = 0, longestBlock = 0;
    long peakKb = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        int pairs = 0;
        benchmark::DoNotOptimize(RawBalanceAggregate(root->Book, &pairs));
        times.raw += Seconds(start);
        if (pairs == 0)
            state.SkipWithError("the aggregate found nothing");

        const TStart run = startProgram({});
        if (!run.Painted) {
            state.SkipWithError("the home page was not painted");
            break;
        }
        times.ours += run.ToPaint;
        leave += run.ToLeave;
        peakKb = std::max(peakKb, run.PeakKb);
        longestBlock = std::max(longestBlock, run.LongestBlockMs);
    }
    benchtimes::ReportMs(state, times);
    state.counters["close_ms"] = leave / double(state.iterations()) * 1e3;
    state.counters["peak_mb"] = double(peakKb) / 1e3;
    state.counters["longest_block_ms"] = longestBlock;
}

} // namespace

BENCHMARK(BM_ProgramStartToHomePage)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    TBenchMain program;
    program.Screens = false;
    TChildRoot child;
    program.Ready = [&child](TBenchRoot &, const TScaleBook &made) {
        child.Book = child.Dir.filePath(QStringLiteral("scale.tb1"));
        if (!QFile::copy(made.File, child.Book)) {
            std::fprintf(stderr, "the book at scale could not be copied\n");
            return false;
        }
        child.Environment = childEnvironment(child.Dir.path());
        root = &child;
        // The first start, on the book of the command line, makes the root a later start finds.
        if (!startProgram({child.Book.toStdString()}).Painted) {
            std::fprintf(stderr, "the first start did not paint the home page\n");
            return false;
        }
        return true;
    };
    return program.Run(argc, argv);
}
