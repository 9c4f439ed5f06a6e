#include "common/AppLog.h"

#include <fstream>
#include <iostream>
#include <mutex>

#include "platform/rtl/ProgramFolders.h"

namespace tallyra {
namespace {
thread_local const std::filesystem::path* t_filesFolder = nullptr;
}

TAppLogFolderScope::TAppLogFolderScope(const std::filesystem::path& filesFolder)
    : folder_(filesFolder), previous_(t_filesFolder) {
    t_filesFolder = &folder_;
}

TAppLogFolderScope::~TAppLogFolderScope() { t_filesFolder = previous_; }

std::filesystem::path AppLogFile() {
    const std::filesystem::path& folder = t_filesFolder ? *t_filesFolder : Folders().filesFolder;
    return folder / "Tallyra.LOG";
}

void WriteAppLog(std::string_view text) {
    static std::mutex lock;
    std::filesystem::path file = AppLogFile();
    std::lock_guard guard(lock);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (!out) throw std::ios_base::failure("Cannot open the application log " + file.string());
    out << text << "\r\n";
    out.close();
    if (!out) throw std::ios_base::failure("Cannot write the application log " + file.string());
}

void WriteAppLogQuietly(std::string_view text) {
    try {
        WriteAppLog(text);
    } catch (const std::exception& e) {
        std::cerr << "tallyra-web: " << text << " (" << e.what() << ")" << std::endl;
    }
}

}  // namespace tallyra
