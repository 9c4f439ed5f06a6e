// tallyra-web: the program is its own web server.
//   tallyra-web [--root PROGRAM_FOLDER]
// The program folder holds "TallyraWeb.ini", imgs/, files/, temp/ and the built client;
// by default it is the executable's folder.
#include <csignal>
#include <cstring>
#include <iostream>

#include "platform/rtl/ProgramFolders.h"
#include "shell/MainForm.h"
#include "shell/ServerModule.h"

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

void OnSignal(int) {
    g_stopRequested = 1;
    if (auto* module = tallyra::UniServerModule()) module->Stop();
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path root = tallyra::ExecutableFolder();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) root = argv[++i];
        else {
            std::cerr << "usage: tallyra-web [--root PROGRAM_FOLDER]\n";
            return 2;
        }
    }
    try {
        tallyra::InitProgramFolders(root);
        tallyra::RegisterTMainForm();
        tallyra::TUniServerModule module;
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        // Said once the port takes connections, so whoever waits for the line can connect.
        if (!module.Run([&module] {
                std::cout << tallyra::kApplicationTitle << " listening on port " << module.Port() << std::endl;
            })) {
            std::cerr << "tallyra-web: cannot listen on port " << module.Port() << std::endl;
            return 1;
        }
        return 0;
    } catch (const tallyra::StartupError& e) {
        std::cerr << "tallyra-web: " << e.what() << std::endl;
        return 3;
    } catch (const std::exception& e) {
        std::cerr << "tallyra-web: start failed: " << e.what() << std::endl;
        return 1;
    }
}
