#pragma once
// The program's folders and fixed file names, set once when the process starts. The
// program folder is the executable's folder unless the command line names another
// (tests run the server in a temporary program folder).
#include <filesystem>
#include <string>

namespace tallyra {

struct ProgramFolders {
    std::filesystem::path programFolder;  // holds the ini file, the library log, imgs/
    std::filesystem::path filesFolder;    // the server's files folder: programFolder/"files"
    std::filesystem::path tempFolder;     // programFolder/"temp": per-session cache folders
    std::filesystem::path reportsFolder;  // programFolder/"files"/"Reports"
    std::filesystem::path iniFile;        // programFolder/"TallyraWeb.ini"
    std::filesystem::path libraryLog;     // programFolder/"TallyraWeb.LOG"
    std::string programName = "TallyraWeb";
    // Keyboard layouts of the desktop original; a browser chooses its own, so these are
    // kept as values only.
    std::string bidiKeyboardLayout = "00000401";
    std::string otherKeyboardLayout = "00000409";
};

// Sets the process's folders from a program folder; creates files/ and temp/ when missing.
void InitProgramFolders(const std::filesystem::path& programFolder);
const ProgramFolders& Folders();

// The folder of the running executable.
std::filesystem::path ExecutableFolder();

}  // namespace tallyra
