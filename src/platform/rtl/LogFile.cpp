/*
 * Appends lines to log files while holding down their size and their repeats. Append cuts the
 * text, looks the line up by file and text, and either counts it or hands it to Write, which
 * rotates a full file first. The table of repeats is shared by all files and guarded by one lock,
 * which Append takes; Write, Rotate and Tidy rely on being called under it.
 */
#include "platform/rtl/LogFile.h"

#include <fstream>

namespace tallyra {

namespace {

// The text cut at a character's start no later than max bytes.
std::string_view CutAt(std::string_view text, size_t max) {
    if (text.size() <= max) return text;
    // Steps back over UTF-8 continuation bytes: with "abc", then a three-byte character and max 4,
    // the cut falls at 3 and the whole character goes.
    size_t at = max;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return text.substr(0, at);
}

std::filesystem::path Numbered(const std::filesystem::path& file, int n) {
    return std::filesystem::path(file.string() + "." + std::to_string(n));
}

}  // namespace

TLogWriter::TLogWriter(TLogLimits limits, Clock clock)
    : limits_(limits), clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

TLogWriter& TLogWriter::Process() {
    static TLogWriter writer;
    return writer;
}

void TLogWriter::Rotate(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(Numbered(file, limits_.keptFiles), ignored);
    // Goes from the highest number down so that each new name is already free; upwards, NAME.1
    // would overwrite NAME.2.
    for (int n = limits_.keptFiles - 1; n >= 1; --n)
        if (std::filesystem::exists(Numbered(file, n), ignored))
            std::filesystem::rename(Numbered(file, n), Numbered(file, n + 1), ignored);
    if (limits_.keptFiles > 0)
        std::filesystem::rename(file, Numbered(file, 1), ignored);
    else
        std::filesystem::remove(file, ignored);
}

bool TLogWriter::Write(const std::filesystem::path& file, std::string_view line, std::string* why) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A missing file sets ec and needs no rotation. The size is tested before the line is added,
    // so a file can pass maxBytes by its last line.
    if (!ec && size >= limits_.maxBytes) Rotate(file);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (out) {
        out << line;
        // Closing flushes the buffer, so a full disk shows in the stream's state before it is
        // tested.
        out.close();
    }
    if (out) return true;
    if (why) *why = "cannot write " + file.string();
    return false;
}

// Lines whose window has passed are dropped from the list, their counts written first; the
// line being appended keeps its entry, as it is written with its count at once.
void TLogWriter::Tidy(std::chrono::steady_clock::time_point now, const std::string& appending) {
    for (auto it = repeats_.begin(); it != repeats_.end();) {
        TRepeat& r = it->second;
        if (now - r.written < limits_.repeatWindow || it->first == appending) {
            ++it;
            continue;
        }
        if (r.suppressed > 0)
            Write(r.file, r.text + " [repeated " + std::to_string(r.suppressed) + " times]" + r.eol, nullptr);
        it = repeats_.erase(it);
    }
}

bool TLogWriter::Append(const std::filesystem::path& file, std::string_view text, std::string_view eol,
                        std::string* why) {
    std::string body(CutAt(text, limits_.maxLineBytes));
    if (body.size() < text.size()) body += " [cut]";
    std::lock_guard guard(lock_);
    const auto now = clock_();
    const std::string key = file.string() + '\n' + body;
    if (now - lastTidy_ >= limits_.repeatWindow) {
        Tidy(now, key);
        lastTidy_ = now;
    }
    // Looked up after Tidy, which erases entries and could leave an earlier iterator dangling.
    auto it = repeats_.find(key);
    if (it != repeats_.end() && now - it->second.written < limits_.repeatWindow) {
        // The time of writing is not moved, so a line that comes without pause is still written
        // once per window.
        ++it->second.suppressed;
        return true;
    }
    std::string line = body;
    if (it != repeats_.end() && it->second.suppressed > 0)
        line += " [repeated " + std::to_string(it->second.suppressed) + " times]";
    line += eol;
    // On failure the entry stays as it was, and its count goes out with the next successful write.
    if (!Write(file, line, why)) return false;
    if (it == repeats_.end()) {
        if (repeats_.size() >= limits_.maxTrackedLines) Tidy(now, key);
        // Still full of lines said within the minute: the newest is written every time.
        if (repeats_.size() >= limits_.maxTrackedLines) return true;
        it = repeats_.emplace(key, TRepeat{file, body, std::string(eol), now, 0}).first;
    }
    it->second.written = now;
    it->second.suppressed = 0;
    return true;
}

}  // namespace tallyra
