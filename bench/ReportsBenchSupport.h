#pragma once
// What the report benchmarks share: a staff session with the layouts the program ships
// (the benchmark defines TALLYRA_RESOURCES), a print timed again and again with the report
// windows it opens closed outside the timing, and a print's statements read alone in one
// read unit.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "BenchSession.h"
#include "platform/db/Transaction.h"
#include "reports/DocumentPrint.h"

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
    // Whether a print called inside the session printed.
    template <class F>
    bool Printed(F&& print) {
        bool printed = false;
        tester.Run([&] { printed = print(); });
        return printed;
    }
};

// Times `print` (true when it printed) once an iteration, closing the report windows it
// opened outside the timing; the run ends with `failure` the first time it does not print.
template <class F>
void TimePrints(benchmark::State& state, ReportSession& s, F&& print, const char* failure) {
    for (auto _ : state) {
        if (!print()) return state.SkipWithError(failure);
        state.PauseTiming();
        s.CloseReportWindows();
        state.ResumeTiming();
    }
}

// The rows of a report's dataset, counted on a confirm outside every timing that keeps
// them (a timed print streams its rows into its pages and keeps none); 0 when nothing
// printed.
template <class F>
size_t PrintedRows(ReportSession& s, F& form, const char* dataset) {
    form.KeepRows = true;
    s.tester.Click(form.btnOk);
    s.CloseReportWindows();
    form.KeepRows = false;
    return form.LastData().Count() == 0 ? 0 : form.LastData().Rows(dataset).RowCount();
}

// A print's datasets read in one read unit, as the print reads them; the rows read.
inline size_t ReadAll(db::Connection& conn, const std::vector<TPrintDataSet>& sets) {
    db::TransactionGuard unit(conn, db::TxMode::Read);
    size_t rows = 0;
    for (const TPrintDataSet& set : sets) rows += conn.Query(set.Sql, set.Params).RowCount();
    unit.Commit();
    return rows;
}

}  // namespace tallyra::bench
