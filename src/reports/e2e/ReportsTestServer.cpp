// tallyra-reports-testserver --root PROGRAM_FOLDER
// The program itself (main form, menu, every screen) with one report entry of the browser
// tests' own, so that the report catalogue has a leaf to run before the report units land:
// the key "PrintRep472" shows "Report entry PrintRep472 ran". When that report's own unit
// registers the key, this server refuses to start: give the probe another key whose report
// is not built yet, and change client/e2e/reports.test.mjs to match.
#include <csignal>
#include <cstring>
#include <iostream>

#include "common/Messages.h"
#include "common/Registries.h"
#include "platform/rtl/ProgramFolders.h"
#include "shell/MainForm.h"
#include "shell/ServerModule.h"

namespace {

void OnSignal(int) {
    if (auto* module = tallyra::UniServerModule()) module->Stop();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--root") != 0) {
        std::cerr << "usage: tallyra-reports-testserver --root PROGRAM_FOLDER\n";
        return 2;
    }
    try {
        tallyra::RegisterReportEntry("PrintRep472", "Rep472_ItemsTransfer",
                                     [] { tallyra::ShowMsg(nullptr, "Report entry PrintRep472 ran"); });
        tallyra::InitProgramFolders(argv[2]);
        tallyra::RegisterTMainForm();
        tallyra::TUniServerModule module;
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        return module.Run() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "tallyra-reports-testserver: " << e.what() << std::endl;
        return 1;
    }
}
