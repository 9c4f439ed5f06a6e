/*
 * Reads and changes ini files as lists of lines that hold both the text and its parsed section,
 * key and value, so comments and blank lines survive a rewrite. Queries go through Parsed, which
 * answers from a process-wide cache while stat still describes the same file. Changes load the
 * file afresh, alter the list and pass it to Save, which writes a sibling file and renames it into
 * place. The lock is held from load to save, so changes made by threads of this process cannot
 * overwrite one another.
 */
#include "platform/rtl/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "platform/rtl/Text.h"

namespace tallyra {
namespace {

// One lock serves all paths and all IniFile objects. It is not recursive: code that holds it must
// not call Read, Write or another method that takes it.
std::mutex& IniLock() {
    static std::mutex m;
    return m;
}

// Save writes text and nothing else; the other fields serve lookups. A change to value alone would
// never reach the disk.
struct Line {
    std::string text;
    std::string section;  // the section this line belongs to ("" before the first)
    bool isHeader = false;
    std::string key;      // set for key=value lines
    std::string value;
};

// Atomic because FilesParsed reads it without taking the lock.
std::atomic<size_t> filesParsed{0};

std::vector<Line> Load(const std::filesystem::path& path) {
    std::vector<Line> lines;
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty list and is not counted as parsed; this is how
    // Write can start a new file.
    if (!in) return lines;
    std::string raw, section;
    bool first = true;
    while (std::getline(in, raw)) {
        // The stream is binary and getline splits at the line feed, so the carriage return is
        // still there. Save adds its own, and keeping this one would double it.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // A UTF-8 byte order mark would stand before the bracket of a header on the first line,
        // and that section would go unrecognised.
        if (first && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
        first = false;
        Line l;
        l.text = raw;
        std::string t = TrimCopy(raw);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            section = TrimCopy(t.substr(1, t.size() - 2));
            l.isHeader = true;
        } else if (!t.empty() && t[0] != ';' && t[0] != '#') {
            // The first equals sign divides the line, so "a = b=c" gives key "a" and value "b=c".
            auto eq = t.find('=');
            if (eq != std::string::npos) {
                l.key = TrimCopy(t.substr(0, eq));
                l.value = TrimCopy(t.substr(eq + 1));
                // One matching pair of quotes is removed after trimming, so spaces inside the
                // quotes are kept. The size test leaves a lone quote character as it is.
                if (l.value.size() >= 2 && ((l.value.front() == '"' && l.value.back() == '"') ||
                                            (l.value.front() == '\'' && l.value.back() == '\'')))
                    l.value = l.value.substr(1, l.value.size() - 2);
            }
        }
        l.section = section;
        lines.push_back(std::move(l));
    }
    ++filesParsed;
    return lines;
}

// The files this process has parsed, by path. A file is the one parsed while it is the same
// file (device and inode) of the same size, modified and changed at the same times; the change
// time moves at every write, whoever writes, and no one can set it back. A file changed within
// kSettleTime of the read is not kept (a second change in the same clock tick would keep its
// times); nor is a missing file.
struct TParsedFile {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    std::vector<Line> lines;
};

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameFile(const TParsedFile& kept, const struct stat& st) {
    return kept.device == st.st_dev && kept.inode == st.st_ino && kept.size == st.st_size &&
           SameTime(kept.modified, st.st_mtim) && SameTime(kept.changed, st.st_ctim);
}

bool Settled(const struct stat& st) {
    using namespace std::chrono;
    const auto at = [](const timespec& t) {
        return system_clock::time_point(seconds(t.tv_sec) + nanoseconds(t.tv_nsec));
    };
    // The later of the two times counts. A time in the future gives a negative age, so such a file
    // is not settled and is parsed at each read.
    return system_clock::now() - std::max(at(st.st_mtim), at(st.st_ctim)) > IniFile::kSettleTime;
}

// Bounded: sessions may read ini files of their own folders, and the server runs for months.
constexpr size_t kMaxParsedFiles = 64;

std::unordered_map<std::string, TParsedFile>& ParsedFiles() {
    static std::unordered_map<std::string, TParsedFile> files;
    return files;
}

// The file's lines, parsed again only when it changed; the caller holds IniLock.
const std::vector<Line>& Parsed(const std::filesystem::path& path) {
    // The list returned is borrowed from the cache or from this thread's own buffer, and a later
    // call may replace it. Callers must copy what they need before they release the lock.
    auto& files = ParsedFiles();
    struct stat st {};
    // A file that is gone, or a path that is not a regular file, reads as empty, and its old entry
    // is dropped so that it cannot answer later.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        files.erase(path.string());
        static const std::vector<Line> none;
        return none;
    }
    if (auto it = files.find(path.string()); it != files.end()) {
        if (SameFile(it->second, st)) return it->second.lines;
        files.erase(it);
    }
    // Holds a list that must outlive the call but may not enter the cache; the thread's next
    // unsettled read overwrites it.
    static thread_local std::vector<Line> unsettled;
    if (!Settled(st)) return unsettled = Load(path);
    // A full cache is emptied as a whole, which costs each file still in use one more parse.
    if (files.size() >= kMaxParsedFiles) files.clear();
    TParsedFile& kept = files[path.string()];
    // The times and size come from the stat made before the read. If the file changes in between,
    // the entry holds the older facts, so the next call finds a difference and parses again.
    kept = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, Load(path)};
    return kept.lines;
}

void Save(const std::filesystem::path& path, const std::vector<Line>& lines, bool isPrivate) {
    static std::atomic<unsigned> counter{0};
    auto dir = path.parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir);
    // The copy lies in the same folder because a rename replaces a file atomically only within one
    // file system. Process id and counter keep the names of simultaneous writers apart.
    auto tmp = path;
    tmp += ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
    std::string text;
    for (const Line& l : lines) text += l.text + "\r\n";
    // A private file's copy is private from its first byte: created 0600, never widened
    // by the umask's mode in between.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, isPrivate ? 0600 : 0666);
    if (fd < 0) throw std::runtime_error("Cannot write file " + path.string());
    bool written = true;
    for (size_t done = 0; written && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted call has written nothing, so it is simply repeated. A short write moves
        // done forward and the loop sends the rest; a result of 0 counts as failure, so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += size_t(n);
    }
    // Some file systems report a failed write only at close, and this must be known before the old
    // file is replaced.
    if (::close(fd) != 0) written = false;
    if (!written) {
        std::filesystem::remove(tmp);
        throw std::runtime_error("Cannot write file " + path.string());
    }
    std::error_code ec;
    if (isPrivate) std::filesystem::permissions(tmp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
    else if (std::filesystem::exists(path)) {
        // The rename puts a new file in the old one's place, so the old mode is copied over;
        // otherwise the file would take the default one.
        auto perms = std::filesystem::status(path).permissions();
        std::filesystem::permissions(tmp, perms, ec);
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp);
        throw std::runtime_error("Cannot write file " + path.string() + ": " + ec.message());
    }
}

const Line* Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    for (const Line& l : lines)
        if (!l.key.empty() && SameText(l.section, section) && SameText(l.key, key)) return &l;
    return nullptr;
}

}  // namespace

size_t IniFile::FilesParsed() { return filesParsed; }

std::string IniFile::Read(std::string_view section, std::string_view key, std::string_view def) const {
    std::lock_guard lock(IniLock());
    const Line* l = Find(Parsed(path_), section, key);
    // The value is copied while the lock is still held, since the pointer leads into a list
    // another thread could replace.
    return l ? l->value : std::string(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    std::string v = Read(section, key, def ? "1" : "0");
    if (SameText(v, "true")) return true;
    if (SameText(v, "false")) return false;
    char* end = nullptr;
    // The whole text must be a number: "2" is true, while "1x" or an empty value gives def.
    long n = std::strtol(v.c_str(), &end, 10);
    return (end && *end == '\0' && !v.empty()) ? n != 0 : def;
}

long long IniFile::ReadInt(std::string_view section, std::string_view key, long long def) const {
    // The default travels as text and is parsed back, so a missing key yields def. A number too
    // large or small for the type becomes strtoll's nearest limit.
    std::string v = Read(section, key, std::to_string(def));
    char* end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 10);
    return (end && *end == '\0' && !v.empty()) ? n : def;
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
    std::lock_guard lock(IniLock());
    return Find(Parsed(path_), section, key) != nullptr;
}

bool IniFile::HasSection(std::string_view section) const {
    std::lock_guard lock(IniLock());
    // Only a header line counts, so a section without keys exists too.
    for (const Line& l : Parsed(path_))
        if (l.isHeader && SameText(l.section, section)) return true;
    return false;
}

std::vector<std::string> IniFile::Sections() const {
    std::lock_guard lock(IniLock());
    std::vector<std::string> out;
    // A section whose header occurs twice in the file is listed twice.
    for (const Line& l : Parsed(path_))
        if (l.isHeader) out.push_back(l.section);
    return out;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
    std::lock_guard lock(IniLock());
    std::vector<std::string> out;
    for (const Line& l : Parsed(path_))
        if (!l.key.empty() && SameText(l.section, section)) out.push_back(l.key);
    return out;
}

namespace {

// Appends a key line at the end of its section, adding the section when it is missing.
void AppendKey(std::vector<Line>& lines, std::string_view section, const std::string& text) {
    // Finds the section's last line that is not blank, so a new key goes above the blank lines
    // that part it from the next section. With [Port], HTTP=9090, a blank line and [Lang], last is
    // 1 and the key is inserted at 2.
    ptrdiff_t last = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (SameText(lines[i].section, section) && (lines[i].isHeader || !TrimCopy(lines[i].text).empty()))
            last = ptrdiff_t(i);
    bool sectionExists = false;
    for (const Line& l : lines) sectionExists |= l.isHeader && SameText(l.section, section);
    Line nl;
    nl.text = text;
    if (sectionExists && last >= 0) {
        lines.insert(lines.begin() + last + 1, nl);
    } else {
        if (!lines.empty() && !TrimCopy(lines.back().text).empty()) lines.push_back(Line{});
        Line header;
        header.text = "[" + std::string(section) + "]";
        lines.push_back(header);
        lines.push_back(nl);
    }
}

bool IsKeyOf(const Line& l, std::string_view section) { return !l.key.empty() && SameText(l.section, section); }

}  // namespace

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) const {
    std::lock_guard lock(IniLock());
    // Loaded from disk, not taken from the cache, because the list is altered here and must hold
    // what other processes wrote last.
    auto lines = Load(path_);
    std::string text = std::string(key) + "=" + std::string(value);
    // Replace the key in place; else append it at the end of its section; else add the section.
    for (Line& l : lines)
        if (IsKeyOf(l, section) && SameText(l.key, key)) {
            // The first match is the one Find returns, so a later read gives the new value even if
            // the key occurs twice. The parsed fields go stale, but the list is dropped after the
            // save.
            l.text = text;
            Save(path_, lines, private_);
            return;
        }
    AppendKey(lines, section, text);
    Save(path_, lines, private_);
}

void IniFile::WriteNewest(std::string_view section, std::string_view key, std::string_view value,
                          size_t maxKeys) const {
    std::lock_guard lock(IniLock());
    auto lines = Load(path_);
    std::vector<Line> kept;
    size_t others = 0;
    for (Line& l : lines) {
        // The key's old line is left out and not counted, so rewriting a key that is already there
        // does not push out another one.
        if (IsKeyOf(l, section) && SameText(l.key, key)) continue;
        others += IsKeyOf(l, section);
        kept.push_back(std::move(l));
    }
    // The first keys of the section are the oldest.
    size_t drop = others + 1 > maxKeys ? others + 1 - maxKeys : 0;
    // With a, b, c present and maxKeys 3, writing d finds 3 others, so drop is 1 and a goes. A
    // maxKeys of 0 still leaves the new key.
    std::vector<Line> out;
    for (Line& l : kept) {
        if (drop > 0 && IsKeyOf(l, section)) {
            --drop;
            continue;
        }
        out.push_back(std::move(l));
    }
    AppendKey(out, section, std::string(key) + "=" + std::string(value));
    Save(path_, out, private_);
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) const {
    Write(section, key, value ? "1" : "0");
}

void IniFile::EraseSection(std::string_view section) const {
    std::lock_guard lock(IniLock());
    auto lines = Load(path_);
    std::vector<Line> kept;
    for (Line& l : lines)
        if (!SameText(l.section, section) || (l.section.empty() && !l.isHeader && section.empty() == false))
            kept.push_back(std::move(l));
    // When nothing matched, the file is left alone: its times do not move and a missing file is
    // not created.
    if (kept.size() != lines.size()) Save(path_, kept, private_);
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) const {
    std::lock_guard lock(IniLock());
    auto lines = Load(path_);
    // Removes each line with this key in the section; a duplicate left behind would become the
    // value that Read returns.
    std::vector<Line> kept;
    for (Line& l : lines)
        if (l.key.empty() || !SameText(l.section, section) || !SameText(l.key, key)) kept.push_back(std::move(l));
    if (kept.size() != lines.size()) Save(path_, kept, private_);
}

}  // namespace tallyra
