/*
 * Asks for the log's path inside the session through Ui().Run, then reads the file's bytes whole
 * in the caller.
 */
#include "testing/AppLogText.h"

#include <fstream>
#include <iterator>

#include "common/AppLog.h"

namespace tallyra::testing {

std::string AppLogText(TScreenSession& session) {
    std::filesystem::path file;
    session.Ui().Run([&] { file = AppLogFile(); });
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tallyra::testing
