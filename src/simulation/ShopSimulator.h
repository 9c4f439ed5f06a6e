#pragma once
// The shop simulator: seeded, deterministic days of a shop's users driving the real screens
// in-process (several sessions on one database: clerks limited to some stores, cashiers at
// two tills, a purchasing clerk, a custody clerk), with every audit of the system run after
// each step beside the simulator's own model of what each store, box and party should hold.
//
//     const TSimulation sim = Simulate(EngineParam::Sqlite, 42, 300);
//     if (sim.failure) std::cout << Report(EngineParam::Sqlite, sim);
//
// A run is a list of steps drawn from the seed before anything runs: each names its
// operation, its actor and the numbers its inputs are read from, so the same list replays
// the same day exactly, and a shorter list (a failure shrunk to the steps that still show
// it) is a day of its own.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/DbFixture.h"

namespace tallyra::simulation {

using testing::EngineParam;

// One step of a day: the operation, who does it, and the numbers its inputs come from.
struct TStep {
    std::string kind;  // "receive", "till-sale", ...
    int actor = 0;     // index into Actors()
    std::array<uint32_t, 8> draw{};
    // The shop's today while the step runs (yyyymmdd); 0: the machine's.
    int32_t day = 0;
    bool operator==(const TStep&) const = default;
};

// The users of the simulated shop.
struct TActorSpec {
    const char* name;
    int32_t user;             // secUsers row; 0 for the web customer
    int32_t store;            // the session's store
    std::vector<int> stores;  // the stores the user may use
    int32_t till;             // the terminal the session stands at; 0 for none
    bool hijri;               // types and reads dates in the Hijri calendar
};
const std::vector<TActorSpec>& Actors();

// An operation of the weighted table: which actors may draw it and how often it is drawn.
struct TOperationSpec {
    const char* kind;
    int weight;
    std::vector<int> actors;
};
const std::vector<TOperationSpec>& Operations();

// What a run may draw: every operation unless excluded (an operation that meets a known
// fault not mended yet is left out of the fixed budget until its mend lands). Besides the
// operations' kinds, two kinds of hurtful input can be left out: "forged-store" (a store
// typed into a header that the user may not use) and "hijri-dates" (dates typed or picked
// in the Hijri calendar). "lived-days" left out keeps every step on the machine's today
// and the fixed dates around it, rather than living through the shop's days.
struct TDrawOptions {
    std::set<std::string> excluded;
    bool Allows(const std::string& kind) const { return !excluded.count(kind); }
    // Every kind drawn in turn, in rounds of one draw of each in a drawn order, rather than
    // by its weight; and the checks run after the last step alone rather than after each (a
    // run that measures what each kind reaches).
    bool evenly = false;
    bool checkLastOnly = false;
};
std::vector<TStep> DrawSteps(uint64_t seed, int count, const TDrawOptions& options = {});

// The first check that failed: after which step, its name ("stock-model", "AuditStock",
// "business-rules", ...) and what it said.
struct TFailure {
    size_t step = 0;
    std::string check;
    std::string detail;
};

struct TRunStats {
    size_t steps = 0, accepted = 0, refused = 0, checks = 0;
    std::map<std::string, int> drawn, taken;  // per operation: drawn, and accepted by the shop
    // Per rule of the commit's gate, the refusals in its words the users met: a screen that
    // let a breach through to the commit (a mutant that drops a screen's check) shows here.
    std::map<std::string, int> heldAtCommit;
    double seconds = 0;
};
// The gate rule whose refusal a message a user met is, in either language; "" for none.
std::string GateRuleOf(const std::string& message);

// The share of its draws an operation must be taken in: a kind refused nearly always tests
// its refusal alone and none of what it would have done.
inline constexpr double kAcceptanceFloor = 0.1;
// One line per operation kind drawn: its draws, how many the shop took and their share,
// "below" where the share is under the floor.
std::string AcceptanceTable(const TRunStats& stats, double floor = kAcceptanceFloor);
// The kinds drawn at least `leastDrawn` times and taken in fewer than `floor` of their draws.
std::vector<std::string> BelowFloor(const TRunStats& stats, double floor = kAcceptanceFloor, int leastDrawn = 1);

struct TSimulation {
    uint64_t seed = 0;
    std::vector<TStep> steps;
    std::vector<std::string> described;  // one readable line per step run
    std::optional<TFailure> failure;
    TRunStats stats;
    std::vector<TStep> shrunk;             // the fewest steps that still fail, with
    std::vector<std::string> shrunkLines;  // their readable lines
};

// Runs the steps on a fresh shop of that engine, checking after each; stops at the first
// failure. progress(step) is called after each step.
TSimulation RunSteps(EngineParam engine, const std::vector<TStep>& steps, const TDrawOptions& options = {},
                     const std::function<void(size_t)>& progress = {});
// Draws a day from the seed, runs it, and shrinks a failure (shrink = false leaves it).
TSimulation Simulate(EngineParam engine, uint64_t seed, int count, const TDrawOptions& options = {},
                     bool shrink = true, const std::function<void(size_t)>& progress = {});
// The fewest steps (removing runs of steps, then single steps) that still fail the same check.
std::vector<TStep> Shrink(EngineParam engine, const std::vector<TStep>& steps, const TFailure& failure,
                          const TDrawOptions& options = {});
// The same over any test of a list: failsAt gives the index of the step that fails, or
// nothing when the list passes.
using TFailsAt = std::function<std::optional<size_t>(const std::vector<TStep>&)>;
std::vector<TStep> ShrinkSteps(const std::vector<TStep>& steps, const TFailsAt& failsAt);

// The failure as a person reads it: seed, step, check, what it said, the shrunk steps as a
// list and as a test case to paste; then, failed or sound, the operations drawn and taken.
std::string Report(EngineParam engine, const TSimulation& sim, const TDrawOptions& options = {});
std::string AsTestCase(const std::vector<TStep>& steps, const TDrawOptions& options = {});

// The simulator's own checks, run after every step beside the system's audits: each reads
// the database (and the model where it has one) and returns its breaches, empty when sound.
struct TModel;
struct TModelCheck {
    const char* name;
    std::function<std::vector<std::string>(db::Connection&, const TModel&)> check;
};
const std::vector<TModelCheck>& ModelChecks();

// The checks through the reports users read, run after the model's: each reads reports
// through their own queries and compares them with the engine's balances or the model.
class TShop;
struct TReportCheck {
    const char* name;
    std::function<std::vector<std::string>(TShop&)> check;
};
const std::vector<TReportCheck>& ReportChecks();

}  // namespace tallyra::simulation
