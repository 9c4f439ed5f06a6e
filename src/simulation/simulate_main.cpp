// tallyra-simulate SEEDS STEPS [--engine sqlite|postgres|both] [--first-seed N] [--jobs N]
//                  [--exclude kind,kind] [--no-shrink] [--stop-at-failure] [--evenly] [--check-last]
// Runs SEEDS seeded days of STEPS steps on each engine (PostgreSQL when TALLYRA_PG names a
// cluster), up to N seeds at once (3 unless told), with a progress bar on the terminal,
// then a summary table (steps per second, checks run), each operation's draws and how many
// the shop took (those taken in fewer than one in ten marked) and, for every failing seed,
// its report: the step, the check it broke, the steps shrunk to the fewest that still fail,
// and a test case to paste. Exits 1 when a seed failed. --evenly draws every kind in turn
// instead of by its weight; --check-last runs the checks after the last step alone.
//
// Each seed runs in a process of its own: a seed's day then owns the process's program
// folder and databases as a single run does, so it replays alike whatever else runs
// beside it. The child tells its progress and its result to the parent through a pipe.
// With --stop-at-failure the first seed to fail ends the run: no further seed starts and
// the seeds still running are stopped (the mutation run wants a find, not every find).
#include <poll.h>
#include <signal.h>
#include <algorithm>
#include <chrono>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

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

void Bar(const char* engine, size_t seedsDone, size_t seeds, size_t stepsDone, size_t steps, int failed) {
    const int width = 40, filled = steps ? int(width * stepsDone / steps) : width;
    std::fprintf(stderr, "\r%-10s [%s%s] seeds %zu/%zu, steps %zu/%zu, failed %d ", engine,
                 std::string(size_t(filled), '#').c_str(), std::string(size_t(width - filled), '.').c_str(), seedsDone,
                 seeds, stepsDone, steps, failed);
    std::fflush(stderr);
}

void WriteAll(int fd, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n <= 0) return;
        at += size_t(n);
    }
}

// What a child tells: "P n" after each step, then the result: "S steps accepted refused
// checks seconds", "D kind n" and "A kind n" per operation (drawn, accepted), "G rule n" per rule of the
// commit's gate whose refusal the users met, "F check" when it failed, and "R length" followed by the
// report's bytes.
void RunChild(int fd, EngineParam engine, uint64_t seed, int steps, const TDrawOptions& options, bool shrink) {
    std::string out;
    try {
        const TSimulation sim = Simulate(engine, seed, steps, options, shrink,
                                         [&](size_t at) { WriteAll(fd, "P " + std::to_string(at + 1) + "\n"); });
        std::ostringstream s;
        s << "S " << sim.stats.steps << " " << sim.stats.accepted << " " << sim.stats.refused << " " << sim.stats.checks
          << " " << sim.stats.seconds << "\n";
        for (const auto& [kind, n] : sim.stats.drawn) s << "D " << kind << " " << n << "\n";
        for (const auto& [kind, n] : sim.stats.taken) s << "A " << kind << " " << n << "\n";
        for (const auto& [rule, n] : sim.stats.heldAtCommit) s << "G " << rule << " " << n << "\n";
        if (sim.failure) {
            const std::string report = Report(engine, sim, options);
            s << "F " << sim.failure->check << "\nR " << report.size() << "\n" << report;
        }
        out = s.str();
    } catch (const std::exception& e) {
        const std::string report = "seed " + std::to_string(seed) + ": the run stopped: " + e.what() + "\n";
        out = "F exception\nR " + std::to_string(report.size()) + "\n" + report;
    }
    WriteAll(fd, out);
}

struct TChild {
    pid_t pid = 0;
    int fd = -1;
    uint64_t seed = 0;
    size_t progress = 0;
    std::string buffer;
};

struct TSeedResult {
    TRunStats stats;
    std::string check, report;
};

// Reads what the child told; the result once its pipe closed.
TSeedResult Parse(const std::string& text) {
    TSeedResult r;
    std::istringstream s(text);
    for (std::string tag; s >> tag;) {
        if (tag == "P") {
            size_t n;
            s >> n;
        } else if (tag == "S") {
            s >> r.stats.steps >> r.stats.accepted >> r.stats.refused >> r.stats.checks >> r.stats.seconds;
        } else if (tag == "D") {
            std::string kind;
            int n = 0;
            s >> kind >> n;
            r.stats.drawn[kind] += n;
        } else if (tag == "A") {
            std::string kind;
            int n = 0;
            s >> kind >> n;
            r.stats.taken[kind] += n;
        } else if (tag == "G") {
            std::string rule;
            int n = 0;
            s >> rule >> n;
            r.stats.heldAtCommit[rule] += n;
        } else if (tag == "F") {
            s >> r.check;
        } else if (tag == "R") {
            size_t length = 0;
            s >> length;
            s.get();
            r.report.resize(length);
            s.read(r.report.data(), std::streamsize(length));
        }
    }
    return r;
}

// The last "P n" the child told so far.
size_t LastProgress(const std::string& buffer) {
    const size_t at = buffer.rfind("P ");
    if (at == std::string::npos || (at > 0 && buffer[at - 1] != '\n')) return 0;
    return size_t(std::strtoull(buffer.c_str() + at + 2, nullptr, 10));
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage =
        "usage: tallyra-simulate SEEDS STEPS [--engine sqlite|postgres|both] [--first-seed N] [--jobs N] "
        "[--exclude kind,kind] [--no-shrink] [--stop-at-failure] [--evenly] [--check-last]\n";
    if (argc < 3) {
        std::cerr << usage;
        return 2;
    }
    const int seeds = std::atoi(argv[1]), steps = std::atoi(argv[2]);
    std::string engines = "both";
    uint64_t first = 1;
    int jobs = 3;
    bool shrink = true, stopAtFailure = false;
    TDrawOptions options;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--engine" && i + 1 < argc)
            engines = argv[++i];
        else if (a == "--first-seed" && i + 1 < argc)
            first = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--jobs" && i + 1 < argc)
            jobs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--exclude" && i + 1 < argc)
            options.excluded = SplitKinds(argv[++i]);
        else if (a == "--no-shrink")
            shrink = false;
        else if (a == "--stop-at-failure")
            stopAtFailure = true;
        else if (a == "--evenly")
            options.evenly = true;
        else if (a == "--check-last")
            options.checkLastOnly = true;
        else {
            std::cerr << "unknown argument " << a << "\n" << usage;
            return 2;
        }
    }
    struct TTotals {
        int seeds = 0, failed = 0;
        TRunStats stats;
        double wall = 0;  // seconds on the clock, the seeds run side by side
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
        const auto started = std::chrono::steady_clock::now();
        // The results by seed, so that the reports come in the seeds' order.
        std::map<uint64_t, TSeedResult> results;
        std::vector<TChild> running;
        uint64_t next = first;
        size_t finishedSteps = 0;
        const size_t allSteps = size_t(seeds) * size_t(std::max(steps, 0));
        const auto show = [&] {
            size_t done = finishedSteps;
            for (const TChild& c : running) done += c.progress;
            Bar(name, results.size(), size_t(seeds), done, allSteps, t.failed);
        };
        show();
        while (next < first + uint64_t(seeds) || !running.empty()) {
            while (int(running.size()) < jobs && next < first + uint64_t(seeds)) {
                int fds[2];
                if (pipe(fds) != 0) {
                    std::perror("pipe");
                    return 2;
                }
                std::fflush(nullptr);
                const pid_t pid = fork();
                if (pid < 0) {
                    std::perror("fork");
                    return 2;
                }
                if (pid == 0) {
                    close(fds[0]);
                    for (const TChild& c : running) close(c.fd);
                    RunChild(fds[1], engine, next, steps, options, shrink);
                    close(fds[1]);
                    std::exit(0);
                }
                close(fds[1]);
                running.push_back({pid, fds[0], next, 0, {}});
                ++next;
            }
            std::vector<pollfd> polls;
            for (const TChild& c : running) polls.push_back({c.fd, POLLIN, 0});
            if (poll(polls.data(), polls.size(), 1000) < 0) continue;
            for (size_t i = running.size(); i-- > 0;) {
                if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                TChild& c = running[i];
                char chunk[4096];
                const ssize_t n = read(c.fd, chunk, sizeof chunk);
                if (n > 0) {
                    c.buffer.append(chunk, size_t(n));
                    c.progress = LastProgress(c.buffer);
                    continue;
                }
                // The child is done: its result read, the process reaped.
                close(c.fd);
                int status = 0;
                waitpid(c.pid, &status, 0);
                TSeedResult r = Parse(c.buffer);
                if (r.stats.steps == 0 && r.check.empty()) {
                    r.check = "crash";
                    r.report = "seed " + std::to_string(c.seed) + " on " + name + ": the run ended without a result (status " +
                               std::to_string(status) + ")\n";
                }
                finishedSteps += size_t(std::max(steps, 0));
                if (!r.check.empty()) ++t.failed;
                results[c.seed] = std::move(r);
                running.erase(running.begin() + long(i));
            }
            if (stopAtFailure && t.failed > 0) {
                for (TChild& c : running) {
                    kill(c.pid, SIGKILL);
                    close(c.fd);
                    waitpid(c.pid, nullptr, 0);
                }
                running.clear();
                next = first + uint64_t(seeds);
            }
            show();
        }
        std::fprintf(stderr, "\n");
        t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        for (const auto& [seed, r] : results) {
            ++t.seeds;
            t.stats.steps += r.stats.steps;
            t.stats.accepted += r.stats.accepted;
            t.stats.refused += r.stats.refused;
            t.stats.checks += r.stats.checks;
            t.stats.seconds += r.stats.seconds;
            for (const auto& [kind, n] : r.stats.drawn) t.stats.drawn[kind] += n;
            for (const auto& [kind, n] : r.stats.taken) t.stats.taken[kind] += n;
            for (const auto& [rule, n] : r.stats.heldAtCommit) t.stats.heldAtCommit[rule] += n;
            if (!r.check.empty()) {
                reports.push_back(r.report);
                std::fprintf(stderr, "  seed %llu failed: %s\n", static_cast<unsigned long long>(seed), r.check.c_str());
            }
        }
    }
    // Steps per second of one run (the seeds' own times summed), and of the whole on the
    // clock with the seeds side by side.
    std::printf("\n%-11s %6s %7s %9s %9s %9s %11s %8s %8s\n", "engine", "seeds", "failed", "steps", "accepted",
                "refused", "checks run", "steps/s", "on clock");
    for (const auto& [name, t] : totals)
        std::printf("%-11s %6d %7d %9zu %9zu %9zu %11zu %8.1f %8.1f\n", name.c_str(), t.seeds, t.failed,
                    t.stats.steps, t.stats.accepted, t.stats.refused, t.stats.checks,
                    t.stats.seconds > 0 ? double(t.stats.steps) / t.stats.seconds : 0.0,
                    t.wall > 0 ? double(t.stats.steps) / t.wall : 0.0);
    TRunStats all;
    for (const auto& [name, t] : totals) {
        for (const auto& [kind, n] : t.stats.drawn) all.drawn[kind] += n;
        for (const auto& [kind, n] : t.stats.taken) all.taken[kind] += n;
    }
    // The refusals the commit's gate gave where a screen let the breach through, per engine.
    for (const auto& [name, t] : totals) {
        if (t.stats.heldAtCommit.empty()) continue;
        std::printf("\nheld at the commit on %s:", name.c_str());
        for (const auto& [rule, n] : t.stats.heldAtCommit) std::printf(" %s %d", rule.c_str(), n);
        std::printf("\n");
    }
    std::printf("\n%s", AcceptanceTable(all).c_str());
    for (const std::string& r : reports) std::printf("\n%s", r.c_str());
    return reports.empty() ? 0 : 1;
}
