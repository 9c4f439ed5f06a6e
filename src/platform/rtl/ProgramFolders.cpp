/*
 * Keeps one process-wide ProgramFolders, built on first use, and derives the paths in it from the
 * program folder. InitProgramFolders is to run before other threads read, since it writes the
 * shared object without a lock.
 */
#include "platform/rtl/ProgramFolders.h"

#include <mutex>

namespace tallyra {
namespace {
ProgramFolders& Mutable() {
    static ProgramFolders folders;
    return folders;
}
}  // namespace

void InitProgramFolders(const std::filesystem::path& programFolder) {
    namespace fs = std::filesystem;
    ProgramFolders& f = Mutable();
    f.programFolder = fs::absolute(programFolder).lexically_normal();
    f.filesFolder = f.programFolder / "files";
    f.tempFolder = f.programFolder / "temp";
    f.reportsFolder = f.filesFolder / "Reports";
    f.iniFile = f.programFolder / (f.programName + ".ini");
    f.libraryLog = f.programFolder / (f.programName + ".LOG");
    std::error_code ec;
    fs::create_directories(f.filesFolder, ec);
    fs::create_directories(f.tempFolder, ec);
}

const ProgramFolders& Folders() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A folder set earlier by InitProgramFolders is kept; the executable's folder is only the
        // default.
        if (Mutable().programFolder.empty()) InitProgramFolders(ExecutableFolder());
    });
    return Mutable();
}

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Falls back to the current directory when the link cannot be read.
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace tallyra
