#pragma once
// The program folder is the process's: a test that moves it into a temporary folder gives
// the previous one back when it ends, so later tests of the same executable still find a
// folder to write their logs and ini files into.
#include <filesystem>

#include "platform/rtl/ProgramFolders.h"
#include "testing/TempDir.h"

namespace tallyra::testing {

class ProgramFolderScope {
public:
    ProgramFolderScope() : previous_(Folders().programFolder) { InitProgramFolders(dir_.path()); }
    ~ProgramFolderScope() {
        if (!previous_.empty() && std::filesystem::is_directory(previous_)) InitProgramFolders(previous_);
    }
    ProgramFolderScope(const ProgramFolderScope&) = delete;
    ProgramFolderScope& operator=(const ProgramFolderScope&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return dir_.path() / p; }

private:
    std::filesystem::path previous_;
    TempDir dir_;
};

}  // namespace tallyra::testing
