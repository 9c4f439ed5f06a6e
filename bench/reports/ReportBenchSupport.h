#pragma once
// What the report benchmarks share: a staff session with the layouts the program ships.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "../BenchDatabases.h"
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
    // A report's criteria form, as its entry shows it.
    template <class F>
    F& Open() {
        F* form = nullptr;
        tester.Run([&] {
            form = &module.Form<F>();
            form->Show();
        });
        return *form;
    }
};

}  // namespace tallyra::bench
