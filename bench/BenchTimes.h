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

// Each side's time per iteration under its counter's name (scaled: 1e3 for ms, 1e6/n for µs per one
// of n), and "ratio", ours / raw.
inline void Report(benchmark::State &state, const Times &times, const char *rawName, const char *oursName, double scale)
{
    const double n = double(state.iterations());
    state.counters[rawName] = times.raw / n * scale;
    state.counters[oursName] = times.ours / n * scale;
    if (times.raw > 0)
        state.counters["ratio"] = times.ours / times.raw;
}

// Each side's time per iteration in milliseconds ("raw_ms", "ours_ms"), and "ratio".
inline void ReportMs(benchmark::State &state, const Times &times) { Report(state, times, "raw_ms", "ours_ms", 1e3); }

} // namespace benchtimes
