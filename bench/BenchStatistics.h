#pragma once
// The shape of the interactive benchmarks: each case on each engine (argument "engine": 0
// SQLite, 1 PostgreSQL), in milliseconds, 20 repetitions reporting mean, median and p95.
//
//     BENCHMARK(BM_PickerKeystroke)->Apply(bench::OnEachEngine)->Iterations(5);
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace tallyra::bench {

inline double P95(const std::vector<double>& v) {
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(0.95 * double(sorted.size())))];
}

inline void OnEachEngine(benchmark::internal::Benchmark* b) {
    b->ArgName("engine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(20)->ComputeStatistics("p95", P95);
}

}  // namespace tallyra::bench
