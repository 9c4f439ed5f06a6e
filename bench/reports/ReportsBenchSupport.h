#pragma once
// The report benchmarks' staff session: the layouts the program ships, and the report
// windows its prints open closed again.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "../BenchSession.h"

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

}  // namespace tallyra::bench
