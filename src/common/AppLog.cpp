/*
 * Chooses the log file for the calling thread and appends lines to it; a TAppLogFolderScope sets
 * that thread's folder while it lives and then puts the former one back, so nested scopes must end
 * in reverse order.
 */
#include "common/AppLog.h"

#include <iostream>

#include "platform/rtl/LogFile.h"
#include "platform/rtl/ProgramFolders.h"

namespace tallyra {
namespace {
thread_local const std::filesystem::path* t_filesFolder = nullptr;
}

TAppLogFolderScope::TAppLogFolderScope(const std::filesystem::path& filesFolder)
    : folder_(filesFolder), previous_(t_filesFolder) {
    // Points at the scope's own copy of the path, so the caller's path may go away meanwhile.
    t_filesFolder = &folder_;
}

TAppLogFolderScope::~TAppLogFolderScope() { t_filesFolder = previous_; }

std::filesystem::path AppLogFile() {
    const std::filesystem::path& folder = t_filesFolder ? *t_filesFolder : Folders().filesFolder;
    return folder / "Tallyra.LOG";
}

void WriteAppLog(std::string_view text) {
    const std::filesystem::path file = AppLogFile();
    if (!TLogWriter::Process().Append(file, text, "\r\n"))
        throw std::ios_base::failure("Cannot write the application log " + file.string());
}

void WriteAppLogQuietly(std::string_view text) {
    try {
        WriteAppLog(text);
    } catch (const std::exception& e) {
        std::cerr << "tallyra-web: " << text << " (" << e.what() << ")" << std::endl;
    }
}

}  // namespace tallyra
