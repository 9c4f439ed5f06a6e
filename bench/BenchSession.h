#pragma once
// A staff session on a benchmark's database, as the server makes one: the session module
// on its own program folder, connected with its stock and money engines, the shared
// settings loaded, a user with every right logged in and store 1 chosen. Link the
// benchmark with shell.
#include <memory>
#include <string>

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
        TzSecUserInfo user{false, 2, "bench", 1, 0, {}};
        std::string userText, rightsText;
        PackUserPrivileges(user, {}, userText, rightsText);
        tester.Run([&] {
            module.LoadSettings(0);
            UnpackUserPrivileges(userText, rightsText, module.UserInfo, module.UserScreenPrivileges);
            module.CurrStore_id = 1;
        });
    }
    tallyra::testing::ProgramFolderScope program;
    ui::TUiTester tester;
    TUniMainModule& module;
};

}  // namespace tallyra::bench
