#pragma once
// The 95th percentile of a benchmark's repetitions, beside Google Benchmark's own mean and
// median: ->ComputeStatistics("p95", tallyra::bench::P95).
#include <algorithm>
#include <vector>

namespace tallyra::bench {

inline double P95(const std::vector<double>& v) {
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(0.95 * double(sorted.size())))];
}

}  // namespace tallyra::bench
