#pragma once
// Sessions that work at once: each on its own thread (and its own connection, which the
// caller makes), released together by a barrier, each running its units one after another.
// The iteration's time is the wall time of them all (use ->UseManualTime()); the counters
// give the units per second, the 50th, 95th and 99th percentile of one unit in ms, and the
// units refused (false or an exception).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tallyra::bench {

inline void RunTogether(benchmark::State& state, int sessions, int unitsPerSession,
                        const std::function<bool(int session, int unit)>& unit) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> latencies;
    std::mutex mutex;
    std::atomic<int> refused{0};
    std::barrier start(sessions + 1);
    std::vector<std::thread> threads;
    for (int s = 0; s < sessions; ++s)
        threads.emplace_back([&, s] {
            std::vector<double> mine;
            start.arrive_and_wait();
            for (int k = 0; k < unitsPerSession; ++k) {
                const auto t0 = Clock::now();
                bool ok = false;
                try {
                    ok = unit(s, k);
                } catch (const std::exception&) {
                }
                if (!ok) ++refused;
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    const auto t0 = Clock::now();
    start.arrive_and_wait();
    for (std::thread& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(seconds);
    std::sort(latencies.begin(), latencies.end());
    const auto pct = [&](double p) { return latencies[size_t(p * double(latencies.size() - 1))]; };
    state.counters["units/s"] = double(latencies.size()) / seconds;
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p95_ms"] = pct(0.95);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["refused"] = refused.load();
}

}  // namespace tallyra::bench
