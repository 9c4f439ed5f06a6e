#pragma once
// The statements and round trips of timed events, beside their times: each event counted on
// the connection it runs on (db::Connection::Sent) and kept as a sample; Report gives the
// counters prefix + "trips" and prefix + "stmts", their median per event, and
// prefix + "trips_max", the most one event took (the first use of a statement prepares it).
//
//     bench::TrafficSamples traffic;
//     samples.push_back(traffic.Timed(session.module.Conn.Db(), [&] { ... }));
//     traffic.Report(state);
#include <benchmark/benchmark.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "Percentiles.h"
#include "platform/db/Connection.h"

namespace tallyra::bench {

class TrafficSamples {
public:
    // The time f takes, in milliseconds, its traffic on conn kept.
    template <class F>
    double Timed(db::Connection& conn, F&& f) {
        const db::Traffic before = conn.Sent();
        const double ms = bench::Timed(std::forward<F>(f));
        Add(conn.Sent() - before);
        return ms;
    }
    // Safe from several threads at once.
    void Add(const db::Traffic& t) {
        std::lock_guard lock(mutex_);
        trips_.push_back(double(t.roundTrips));
        statements_.push_back(double(t.statements));
    }
    void Report(benchmark::State& state, const std::string& prefix = "") {
        std::lock_guard lock(mutex_);
        state.counters[prefix + "trips"] = Median(trips_);
        state.counters[prefix + "stmts"] = Median(statements_);
        state.counters[prefix + "trips_max"] = trips_.empty() ? 0 : *std::max_element(trips_.begin(), trips_.end());
    }

private:
    static double Median(std::vector<double> v) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    std::mutex mutex_;
    std::vector<double> trips_, statements_;
};

}  // namespace tallyra::bench
