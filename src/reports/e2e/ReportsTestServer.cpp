// tallyra-reports-testserver --root PROGRAM_FOLDER
// The program itself (main form, menu, every screen, every report of the catalogue) for the
// report browser tests.
#include <csignal>
#include <cstring>
#include <iostream>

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
