#pragma once
// The application log: "Tallyra.LOG" in the session's files folder, one line per event,
// written by the session module's data routines and the database routines. Callers put
// the operation's name and the error into the text themselves:
//     WriteAppLog("OpenRecordSet(" + name + "):" + error);
#include <filesystem>
#include <string_view>

namespace tallyra {

// Appends Text as one line (ended by CR LF). Lines of all sessions sharing the folder are
// written under one lock, so they never interleave; the file is rotated by size and a line
// repeated within a minute is counted rather than written again (TLogWriter). A file that
// cannot be created or written raises std::ios_base::failure to the caller.
void WriteAppLog(std::string_view text);
// The same where a log that cannot be written must not end the caller's work: the failure
// goes to the standard error stream instead.
void WriteAppLogQuietly(std::string_view text);

// The log file WriteAppLog writes on the calling thread: the session's files folder +
// "Tallyra.LOG" while the session module runs an event; the server's files folder
// otherwise.
std::filesystem::path AppLogFile();

// Set by the session module around each of its events: the session's files folder.
class TAppLogFolderScope {
public:
    explicit TAppLogFolderScope(const std::filesystem::path& filesFolder);
    ~TAppLogFolderScope();
    TAppLogFolderScope(const TAppLogFolderScope&) = delete;
    TAppLogFolderScope& operator=(const TAppLogFolderScope&) = delete;

private:
    std::filesystem::path folder_;
    const std::filesystem::path* previous_;
};

}  // namespace tallyra
