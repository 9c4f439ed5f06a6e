/*
 * Registers a main-form factory that gives each session's module a shared, open connection,
 * upgrades the schema and attaches a stock engine before building the form, which needs them.
 */
#include "testing/ServedMainForms.h"

#include <memory>

#include "engine/Stock.h"
#include "shell/MainForm.h"
#include "shell/MainModule.h"

namespace tallyra::testing {

void ServeMainFormsOn(const db::ConnectParams& params) {
    TUniMainModule::RegisterMainForm([params](TUniMainModule& m) {
        m.Conn.SetShared(true);
        m.Conn.SetConnectParams(params);
        m.Conn.Open();
        m.UpgradeSessionDB();
        m.Stock = TTStock::CreateUser(m.Conn);
        m.Stock->SetupData = &m.SetupData;
        return std::make_unique<TMainForm>(m);
    });
}

}  // namespace tallyra::testing
