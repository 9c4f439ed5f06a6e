#pragma once
// Windows-style ini files: "[section]" lines, then "key=value" lines. Section and key
// names compare without regard to case. Every call opens the file, reads or writes one
// thing and closes it again, so several processes and sessions see each other's writes.
// Writes hold one process-wide lock and replace the file atomically (write a sibling
// file, then rename), so two sessions writing different keys never lose either write
// and a crash never leaves half a file.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

class IniFile {
public:
    explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }

    std::string Read(std::string_view section, std::string_view key, std::string_view def = {}) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    long long ReadInt(std::string_view section, std::string_view key, long long def) const;
    bool HasKey(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;

    // Throws std::runtime_error when the file cannot be written.
    void Write(std::string_view section, std::string_view key, std::string_view value) const;
    void WriteBool(std::string_view section, std::string_view key, bool value) const;
    // Writes the key as the newest of its section (moved to the section's end) and drops the
    // oldest keys of the section beyond maxKeys, in one write.
    void WriteNewest(std::string_view section, std::string_view key, std::string_view value, size_t maxKeys) const;
    void EraseSection(std::string_view section) const;
    void DeleteKey(std::string_view section, std::string_view key) const;

    // How many times this process has read a file and parsed it. A read of a file that has not
    // changed since the process last parsed it is answered from that parse.
    static size_t FilesParsed();
    // A file changed less than this long ago is parsed at every read: a file system's clock
    // ticks coarsely, so a second change within the tick of the first could pass unseen.
    static constexpr std::chrono::seconds kSettleTime{2};

    // Files holding credentials are written readable by their owner only.
    void SetPrivate(bool on) { private_ = on; }

private:
    std::filesystem::path path_;
    bool private_ = false;
};

}  // namespace tallyra
