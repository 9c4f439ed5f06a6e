#pragma once
// Timed samples of a benchmark, one per event: the time of one call in milliseconds, and
// the median, p95 and mean of the samples as the benchmark's counters ("prefix" +
// "median_ms", "p95_ms", "mean_ms"); the heap the process holds, to weigh an open screen.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Percentiles.h"

namespace tallyra::bench {

template <class F>
double TimedMs(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline void ReportSamples(benchmark::State& state, std::vector<double> ms, const std::string& prefix = "") {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    state.counters[prefix + "median_ms"] = ms[ms.size() / 2];
    state.counters[prefix + "p95_ms"] = P95(ms);
    state.counters[prefix + "mean_ms"] = sum / double(ms.size());
}

inline size_t HeapBytes() { return mallinfo2().uordblks; }

// A benchmark run once on SQLite (argument 0) and once on PostgreSQL (1), in milliseconds.
inline void OnEachEngine(benchmark::internal::Benchmark* b) {
    b->ArgName("engine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

}  // namespace tallyra::bench
