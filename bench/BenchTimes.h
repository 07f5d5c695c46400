#pragma once
// The timing of the benchmarks' rows: each side's time summed over a benchmark's iterations (each
// iteration runs raw and ours in turn, so that both meet the same machine), and the counters.

#include <benchmark/benchmark.h>

#include <chrono>

namespace benchtimes {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Times {
    double raw = 0;
    double ours = 0;
};

template <typename Run>
void Timed(double &total, Run run)
{
    const auto start = Clock::now();
    run();
    total += Seconds(start);
}

// Each side's time per iteration in milliseconds ("raw_ms", "ours_ms"), and "ratio", ours / raw.
inline void ReportMs(benchmark::State &state, const Times &times)
{
    const double n = double(state.iterations());
    state.counters["raw_ms"] = times.raw / n * 1e3;
    state.counters["ours_ms"] = times.ours / n * 1e3;
    if (times.raw > 0)
        state.counters["ratio"] = times.ours / times.raw;
}

} // namespace benchtimes
