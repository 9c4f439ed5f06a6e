#pragma once
// Waits until the ini files a test wrote have rested long enough for the process to keep
// their parse (IniFile::kSettleTime since their last change), so that a test can tell a read
// answered from the kept parse from one that read the file again.
//
//     WaitUntilSettled(dir / "a.ini");
//     const size_t parsed = IniFile::FilesParsed();
#include <filesystem>

namespace tallyra::testing {

// A file, or every "*.ini" file below a folder.
void WaitUntilSettled(const std::filesystem::path& fileOrFolder);

}  // namespace tallyra::testing
