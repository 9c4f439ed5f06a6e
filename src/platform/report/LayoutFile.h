#pragma once
// Reading and writing layout files (the XML format of FORMAT.md), and the process-wide
// cache of parsed layouts.
//
// A layout that does not parse raises LayoutError with the file, the line and the object
// at fault. Saving writes a sibling file and renames it over the old one, so a reader
// sees the old layout or the new one, never half of either. The cache keys a layout by
// its path, size and modification time; the layouts it hands out are immutable and shared
// by every session.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/report/Layout.h"

namespace tallyra::report {

class LayoutError : public std::runtime_error {
public:
    LayoutError(std::string file, int line, std::string object, const std::string& what);
    const std::string& File() const { return file_; }
    int Line() const { return line_; }  // 0 when unknown
    const std::string& Object() const { return object_; }

private:
    std::string file_;
    int line_;
    std::string object_;
};

// Parses a layout from its XML text; fileName only names the source in errors. Every
// expression is parsed as well, so a layout that loads prints.
Layout ParseLayout(std::string_view xml, const std::string& fileName = "<text>");
std::string LayoutToXml(const Layout& layout);

Layout LoadLayoutFile(const std::filesystem::path& file);
// Writes file + ".tmp" then renames it to file. Throws std::runtime_error on failure.
void SaveLayoutFile(const Layout& layout, const std::filesystem::path& file);

// The parsed layout of a file, shared read-only; parsed again when the file's size or time
// changed. Throws LayoutError or std::runtime_error (missing file).
LayoutPtr CachedLayout(const std::filesystem::path& file);
void ClearLayoutCache();

}  // namespace tallyra::report
