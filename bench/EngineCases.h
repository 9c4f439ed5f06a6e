#pragma once
// What the benchmarks that run each case on both engines share: the engine argument (0
// SQLite, 1 PostgreSQL; BenchDatabases::OfEngineArg gives its database) with ten
// repetitions reported as mean, median and p95, and the rows 1 to N for filling tables on
// either engine.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchDatabases.h"
#include "Percentiles.h"

namespace tallyra::bench {

inline void OnEachEngineTenTimes(benchmark::internal::Benchmark* b) {
    b->ArgName("engine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(10)->ComputeStatistics("p95", P95);
}

// The rows i = 1 to Count, on either engine.
inline std::string Numbers(bool pg, int count) {
    return pg ? "SELECT i FROM generate_series(1, " + std::to_string(count) + ") AS n(i)"
              : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
                    ") SELECT i FROM n";
}

}  // namespace tallyra::bench
