#pragma once
// What the benchmarks that run each case on both engines share: the engine argument (0
// SQLite, 1 PostgreSQL; BenchDatabases::OfEngineArg gives its database) with ten
// repetitions (one in the small form) reported as mean, median and p95.
#include <benchmark/benchmark.h>

#include "BenchDatabases.h"
#include "Percentiles.h"
#include "SmallForm.h"

namespace tallyra::bench {

inline void OnEachEngineTenTimes(benchmark::internal::Benchmark* b) {
    b->ArgName("engine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(Sized(10, 1))->ComputeStatistics("p95", P95);
}

// A baseline on SQLite alone, reported as OnEachEngineTenTimes reports.
inline void OnSqliteTenTimes(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(Sized(10, 1))->ComputeStatistics("p95", P95);
}

}  // namespace tallyra::bench
