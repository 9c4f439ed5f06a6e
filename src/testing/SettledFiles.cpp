/*
 * Finds the latest change among a file, or a folder and its ini files, and sleeps in short steps
 * until that change is kSettleTime old. A missing path yields the epoch, so the wait ends at once.
 */
#include "testing/SettledFiles.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/rtl/IniFile.h"
#include "platform/rtl/Text.h"

namespace tallyra::testing {
namespace {

using Clock = std::chrono::system_clock;

// When the file last changed (its contents or its entry); the epoch when it is missing.
Clock::time_point ChangedAt(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    const auto at = [](const timespec& t) {
        return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(t.tv_sec) +
                                                                             std::chrono::nanoseconds(t.tv_nsec)));
    };
    // Setting a file's modification time back still moves its change time to the present, so the
    // later of the two counts.
    return std::max(at(st.st_mtim), at(st.st_ctim));
}

}  // namespace

void WaitUntilSettled(const std::filesystem::path& fileOrFolder) {
    Clock::time_point last = ChangedAt(fileOrFolder);
    std::error_code ec;
    if (std::filesystem::is_directory(fileOrFolder, ec))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fileOrFolder, ec))
            if (entry.is_regular_file(ec) && LowerAscii(entry.path().extension().string()) == ".ini")
                last = std::max(last, ChangedAt(entry.path()));
    // The extra 20 ms keep the wait clear of the exact limit.
    const Clock::time_point settled = last + IniFile::kSettleTime + std::chrono::milliseconds(20);
    while (Clock::now() < settled) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace tallyra::testing
