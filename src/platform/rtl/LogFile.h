#pragma once
// The program's log files (the application log, the library log) are appended to one line
// at a time by every session, and visitors nobody knows can cause lines: a log must not grow
// without end nor fill with one line said a thousand times.
//
//     TLogWriter::Process().Append(folder / "Tallyra.LOG", "OpenRecordSet(...):...", "\r\n");
//
// - A file that has reached maxBytes is renamed to NAME.1 (NAME.1 to NAME.2 and so on, the
//   oldest beyond keptFiles removed) before the next line starts a new one.
// - A line said again within repeatWindow of when it was last written is counted, not
//   written; the next time it is written (once the window has passed) it carries the count:
//   "text [repeated 37 times]". Counts of lines that stop coming are written with the
//   next line of any log once their window has passed.
// - A line longer than maxLineBytes is cut there and marked.
// Lines of all threads are written under one lock, so they never interleave.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tallyra {

struct TLogLimits {
    std::uintmax_t maxBytes = 10u * 1024 * 1024;
    int keptFiles = 4;  // older files kept beside the one being written: five in all
    std::chrono::seconds repeatWindow{60};
    size_t maxLineBytes = 4096;
    size_t maxTrackedLines = 1000;  // distinct lines whose repeats are being counted
};

class TLogWriter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit TLogWriter(TLogLimits limits = {}, Clock clock = {});

    // The program's writer, shared by every log file and session.
    static TLogWriter& Process();

    // Appends text and eol to file (created when missing); false, with the reason in why,
    // when the file cannot be written. A repeat that is only counted returns true.
    bool Append(const std::filesystem::path& file, std::string_view text, std::string_view eol,
                std::string* why = nullptr);

private:
    struct TRepeat {
        std::filesystem::path file;
        std::string text, eol;
        std::chrono::steady_clock::time_point written;
        unsigned suppressed = 0;
    };
    bool Write(const std::filesystem::path& file, std::string_view line, std::string* why);
    void Rotate(const std::filesystem::path& file);
    void Tidy(std::chrono::steady_clock::time_point now, const std::string& appending);

    TLogLimits limits_;
    Clock clock_;
    std::mutex lock_;
    std::unordered_map<std::string, TRepeat> repeats_;
    std::chrono::steady_clock::time_point lastTidy_{};
};

}  // namespace tallyra
