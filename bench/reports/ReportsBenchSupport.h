#pragma once
// What the report benchmarks share: a staff session with the layouts the program ships,
// and ten repetitions of a case on each engine with their p95.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "../BenchDatabases.h"
#include "../BenchSession.h"
#include "../Percentiles.h"

namespace tallyra::bench {

// A staff session with the layouts the program ships.
struct ReportSession : BenchSession {
    explicit ReportSession(const db::ConnectParams& params) : BenchSession(params) {
        std::filesystem::create_directory_symlink(std::filesystem::path(TALLYRA_RESOURCES) / "Reports",
                                                  program.path() / "Reports");
    }
    // The report windows the prints opened.
    void CloseReportWindows() {
        for (ui::TUniForm* form : module.ShownForms())
            if (form->Name() == "FormUrlView") tester.CloseForm(*form);
    }
};

// Ten repetitions on each engine, with their p95 beside the mean and median.
inline void RepeatedOnEachEngine(benchmark::internal::Benchmark* b) {
    OnEachEngine(b);
    b->Repetitions(10)->ComputeStatistics("p95", P95);
}

}  // namespace tallyra::bench
