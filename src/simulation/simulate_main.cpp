// tallyra-simulate SEEDS STEPS [--engine sqlite|postgres|both] [--first-seed N]
//                  [--exclude kind,kind] [--no-shrink]
// Runs SEEDS seeded days of STEPS steps on each engine (PostgreSQL when TALLYRA_PG names a
// cluster), with a progress bar on the terminal, then a summary table (steps per second,
// operations drawn and accepted, checks run) and, for every failing seed, its report: the
// step, the check it broke, the steps shrunk to the fewest that still fail, and a test case
// to paste.
// Exits 1 when a seed failed.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "simulation/ShopSimulator.h"

using namespace tallyra::simulation;
using tallyra::testing::EngineParam;
using tallyra::testing::TestDatabase;

namespace {

std::set<std::string> SplitKinds(const std::string& text) {
    std::set<std::string> kinds;
    std::stringstream s(text);
    for (std::string kind; std::getline(s, kind, ',');)
        if (!kind.empty()) kinds.insert(kind);
    return kinds;
}

void Bar(const char* engine, uint64_t seed, size_t done, size_t total) {
    const int width = 40, filled = total ? int(width * done / total) : width;
    std::fprintf(stderr, "\r%-10s seed %-6llu [%s%s] %zu/%zu", engine, static_cast<unsigned long long>(seed),
                 std::string(size_t(filled), '#').c_str(), std::string(size_t(width - filled), '.').c_str(), done,
                 total);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: tallyra-simulate SEEDS STEPS [--engine sqlite|postgres|both] [--first-seed N] "
                     "[--exclude kind,kind] [--no-shrink]\n";
        return 2;
    }
    const int seeds = std::atoi(argv[1]), steps = std::atoi(argv[2]);
    std::string engines = "both";
    uint64_t first = 1;
    bool shrink = true;
    TDrawOptions options;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--engine" && i + 1 < argc)
            engines = argv[++i];
        else if (a == "--first-seed" && i + 1 < argc)
            first = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--exclude" && i + 1 < argc)
            options.excluded = SplitKinds(argv[++i]);
        else if (a == "--no-shrink")
            shrink = false;
        else {
            std::cerr << "unknown argument " << a << "\n";
            return 2;
        }
    }
    struct TTotals {
        int seeds = 0, failed = 0;
        TRunStats stats;
    };
    std::map<std::string, TTotals> totals;
    std::vector<std::string> reports;
    for (EngineParam engine : {EngineParam::Sqlite, EngineParam::Postgres}) {
        const char* name = engine == EngineParam::Sqlite ? "SQLite" : "PostgreSQL";
        if (engines != "both" && engines != (engine == EngineParam::Sqlite ? "sqlite" : "postgres")) continue;
        if (!TestDatabase::Available(engine)) {
            std::cerr << name << ": not available here (set TALLYRA_PG for PostgreSQL)\n";
            continue;
        }
        TTotals& t = totals[name];
        for (uint64_t seed = first; seed < first + uint64_t(seeds); ++seed) {
            const TSimulation sim = Simulate(engine, seed, steps, options, shrink,
                                             [&](size_t at) { Bar(name, seed, at + 1, size_t(steps)); });
            ++t.seeds;
            t.stats.steps += sim.stats.steps;
            t.stats.accepted += sim.stats.accepted;
            t.stats.refused += sim.stats.refused;
            t.stats.checks += sim.stats.checks;
            t.stats.seconds += sim.stats.seconds;
            for (const auto& [kind, n] : sim.stats.drawn) t.stats.drawn[kind] += n;
            for (const auto& [kind, n] : sim.stats.taken) t.stats.taken[kind] += n;
            if (sim.failure) {
                ++t.failed;
                reports.push_back(Report(engine, sim, options));
                std::fprintf(stderr, "  failed: %s\n", sim.failure->check.c_str());
            }
        }
        std::fprintf(stderr, "\n");
    }
    std::printf("\n%-11s %6s %7s %9s %9s %9s %11s %8s\n", "engine", "seeds", "failed", "steps", "accepted", "refused",
                "checks run", "steps/s");
    for (const auto& [name, t] : totals)
        std::printf("%-11s %6d %7d %9zu %9zu %9zu %11zu %8.1f\n", name.c_str(), t.seeds, t.failed, t.stats.steps,
                    t.stats.accepted, t.stats.refused, t.stats.checks,
                    t.stats.seconds > 0 ? double(t.stats.steps) / t.stats.seconds : 0.0);
    std::printf("\n%-20s %8s %9s\n", "operation", "drawn", "accepted");
    std::map<std::string, int> drawn, taken;
    for (const auto& [name, t] : totals) {
        for (const auto& [kind, n] : t.stats.drawn) drawn[kind] += n;
        for (const auto& [kind, n] : t.stats.taken) taken[kind] += n;
    }
    for (const auto& [kind, n] : drawn) std::printf("  %-18s %8d %9d\n", kind.c_str(), n, taken[kind]);
    for (const std::string& r : reports) std::printf("\n%s", r.c_str());
    return reports.empty() ? 0 : 1;
}
