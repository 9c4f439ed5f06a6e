#pragma once
// The 95th percentile of a benchmark's repetitions, beside Google Benchmark's own mean and
// median: ->ComputeStatistics("p95", tallyra::bench::P95). A benchmark that times events one
// by one keeps each as a sample (Timed) and reports their median, p95 and mean (Report,
// ReportBesideRaw).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace tallyra::bench {

inline double P95(const std::vector<double>& v) {
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(0.95 * double(sorted.size())))];
}

// The time f takes, in milliseconds.
template <class F>
double Timed(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The samples' median, p95 and mean as the counters prefix + "median_ms", "p95_ms", "mean_ms".
inline void Report(benchmark::State& state, std::vector<double> ms, const std::string& prefix = "") {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    state.counters[prefix + "median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters[prefix + "p95_ms"] = P95(ms);
    state.counters[prefix + "mean_ms"] = ms.empty() ? 0 : sum / double(ms.size());
}

// Samples of a screen beside the same work written by hand: both reported (the hand-written
// ones as "raw_..."), and how many times the hand-written median the screen's is ("x_raw").
inline void ReportBesideRaw(benchmark::State& state, std::vector<double> screen, std::vector<double> raw) {
    Report(state, std::move(screen));
    Report(state, std::move(raw), "raw_");
    state.counters["x_raw"] = state.counters["median_ms"] / state.counters["raw_median_ms"];
}

// The heap the process holds, to weigh an open screen.
inline size_t HeapBytes() { return mallinfo2().uordblks; }

// A benchmark run once on SQLite (argument 0) and once on PostgreSQL (1), in milliseconds.
inline void OnEachEngine(benchmark::internal::Benchmark* b) {
    b->ArgName("engine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

}  // namespace tallyra::bench
