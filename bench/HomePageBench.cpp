// The start on the book at scale (ScaleBook.h), in process: from the main window's creation (the
// book named as the default book, as a later start finds it, its balances begun just before, as the
// program begins them before it makes its window) to the first paint of the home page
// "我的账务中心" with its balances, beside raw SQLite aggregating the balances of every account and
// trade object on the same file through the C API (the sums the home page shows). The counter
// "ratio" is ours / raw; "peak_mb" is the peak memory the start takes above the process before the
// window; "longest_block_ms" is the longest time the window's event loop did not run from the
// window being shown to 1.5 s after the page was painted (a 5 ms heartbeat that falls behind).
// The window is shown on the bench's platform (TBenchMain); the services are those the program installs.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>

#include "BenchRoot.h"
#include "BenchTimes.h"
#include "ScaleBook.h"
#include "entry/EntryScreens.h"
#include "interchange/InOutServices.h"
#include "reports/MonthIncExpChart.h"
#include "shell/MainUnit.h"
#include "shell/StartUp.h"
#include "shell/centre/HomePageWatch.h"
#include "store/Book.h"
#include "store/Settings.h"

namespace {

TSettings *settings = nullptr;
TBook *book = nullptr;
TScaleBook scale;

using benchtimes::Clock;
using benchtimes::Seconds;

// The sums the home page shows, raw: the balance of every account and trade object.
int rawBalanceAggregate()
{
    int pairs = 0;
    benchmark::DoNotOptimize(RawBalanceAggregate(scale.File, &pairs));
    return pairs;
}

// How long the window is watched after the first paint of the home page.
constexpr int SettleMs = 1500;

void BM_StartToHomePage(benchmark::State &state)
{
    double raw = 0, ours = 0, longestBlock = 0;
    qint64 peak = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (rawBalanceAggregate() == 0)
            state.SkipWithError("the aggregate found nothing");
        raw += Seconds(start);

        settings->SetDefaultDB(scale.File);
        malloc_trim(0);
        ResetPeakMemory();
        const qint64 base = ResidentMemory();
        QEventLoop loop;
        THomePageWatch painted([&loop] { loop.quit(); });
        TBlockWatch blocks;
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
        start = Clock::now();
        // As the program begins the default book's balances before it makes its window.
        PrepareStartBook({});
        auto window = std::make_unique<TMainForm>();
        window->show();
        blocks.Start();
        giveUp.start(60000);
        if (!painted.Painted())
            loop.exec();
        ours += Seconds(start);
        // What runs after the first paint (the month's figures, the reminders) counts for the
        // longest block as well.
        QTimer::singleShot(SettleMs, &loop, &QEventLoop::quit);
        loop.exec();
        longestBlock = std::max(longestBlock, blocks.Longest());
        peak = std::max(peak, PeakMemory() - base);
        if (!painted.Painted())
            state.SkipWithError("the home page was not painted");

        state.PauseTiming();
        window.reset();
        if (book->IsOpen())
            book->CloseBook();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["raw_ms"] = raw / n * 1e3;
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["ratio"] = raw > 0 ? ours / raw : 0;
    state.counters["longest_block_ms"] = longestBlock * 1e3;
    state.counters["peak_mb"] = double(peak) / 1e6;
}

} // namespace

BENCHMARK(BM_StartToHomePage)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    TBenchMain program;
    program.Ready = [](TBenchRoot &root, const TScaleBook &made) {
        settings = root.Settings.get();
        book = root.Book.get();
        scale = made;
        InstallEntryScreens();
        InstallInOutServices();
        InstallReportServices();
        if (book->IsOpen())
            book->CloseBook();
        // A later start: the default book opens at once.
        settings->SetUsedTimes(5);
        return true;
    };
    return program.Run(argc, argv);
}
