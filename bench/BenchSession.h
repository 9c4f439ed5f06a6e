#pragma once
// A staff session on a benchmark's database, as the server makes one: the session module
// on its own program folder, connected with its stock and money engines, the shared
// settings loaded, a user with every right logged in and store 1 chosen, a store the
// user is allowed (every document checks its store against the user's). Link the
// benchmark with shell.
#include <memory>
#include <string>

#include "Percentiles.h"
#include "platform/db/Connection.h"
#include "platform/ui/UiTester.h"
#include "shell/MainModule.h"
#include "testing/ProgramFolderScope.h"

namespace tallyra::bench {

struct BenchSession {
    explicit BenchSession(const db::ConnectParams& params)
        : tester(std::make_unique<TUniMainModule>(ui::TSessionStart{"127.0.0.1", program.path() / "temp" / "b"})),
          module(tester.SessionAs<TUniMainModule>()) {
        module.Conn.SetConnectParams(params);
        module.Conn.Open();
        module.CashLedger = std::make_unique<TCashLedger>(module.Conn);
        module.Stock = TTStock::CreateUser(module.Conn);
        module.Stock->SetupData = &module.SetupData;
        module.Conn.Db().Execute(
            "INSERT INTO Stores_user (User_id, Store_id) SELECT 2, 1 WHERE NOT EXISTS "
            "(SELECT 1 FROM Stores_user WHERE User_id = 2 AND Store_id = 1)");
        TzSecUserInfo user{false, 2, "bench", 1, 0, {}};
        std::string userText, rightsText;
        PackUserPrivileges(user, {}, userText, rightsText);
        tester.Run([&] {
            module.LoadSettings(0);
            UnpackUserPrivileges(userText, rightsText, module.UserInfo, module.UserScreenPrivileges);
            module.CurrStore_id = 1;
        });
    }
    // The session's instance of a screen shown as its command shows it.
    template <class F>
    F& OpenScreen() {
        F* form = nullptr;
        tester.Run([&] {
            form = &module.Form<F>();
            form->Show();
        });
        return *form;
    }

    tallyra::testing::ProgramFolderScope program;
    ui::TUiTester tester;
    TUniMainModule& module;
};

// A document screen opened (each opening one sample, with the heap it holds), then moved
// to its next document `moves` times: the counters "open_", "next_" and "heap_kib". The
// run ends with an error unless the screen lists `documents`.
template <class F>
void MeasureOpenAndNext(benchmark::State& state, const db::ConnectParams* params, int documents, int moves) {
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    BenchSession s(*params);
    std::vector<double> open, next;
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = HeapBytes();
        F* f = nullptr;
        open.push_back(Timed([&] { f = &s.OpenScreen<F>(); }));
        held = HeapBytes() - before;
        int listed = 0;
        s.tester.Run([&] { listed = f->DocumentCount(); });
        if (listed != documents) return state.SkipWithError("the screen does not list the documents");
        s.tester.Click(f->btnCancel);
        s.tester.Click(f->btnFirst);
        for (int i = 0; i < moves; ++i) next.push_back(Timed([&] { s.tester.Click(f->btnNext); }));
        s.tester.CloseForm(*f);
    }
    Report(state, open, "open_");
    Report(state, next, "next_");
    state.counters["heap_kib"] = double(held) / 1024;
}

}  // namespace tallyra::bench
