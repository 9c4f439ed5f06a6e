#include "shell/FileDatabaseClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "common/AppLog.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

// The claims of this process: database file -> the open lock file, kept open until the
// process ends. Sessions connect on parallel threads, hence the mutex.
std::mutex claimsMutex;
std::map<std::filesystem::path, int> claims;

std::filesystem::path Normal(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(file, ec);
    return ec ? file.lexically_normal() : p;
}

TBiText ServedElsewhereText(const std::filesystem::path& file) {
    const std::string name = file.string();
    return {"قاعدة البيانات \"" + name +
                "\" مفتوحة في برنامج خادم آخر؛ قاعدة بيانات الملف تخدم برنامجاً واحداً فقط. لتشغيل أكثر من برنامج "
                "استخدم خادم قاعدة البيانات.",
            "The database \"" + name +
                "\" is served by another server process; a file database serves one process only. Run several "
                "processes on the database server."};
}

}  // namespace

std::optional<TBiText> ClaimFileDatabase(const std::filesystem::path& databaseFile) {
    const std::filesystem::path file = Normal(databaseFile);
    std::lock_guard lock(claimsMutex);
    if (claims.count(file)) return std::nullopt;
    // A database file that is gone (dropped, or a test's) keeps nothing open.
    for (auto it = claims.begin(); it != claims.end();) {
        std::error_code ec;
        if (std::filesystem::exists(it->first, ec) || ec) {
            ++it;
            continue;
        }
        ::close(it->second);
        it = claims.erase(it);
    }
    const std::string lockName = file.string() + "-served";
    const int fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A folder this process cannot write to holds no claim; the database's own
        // locks still keep its writes apart.
        WriteAppLogQuietly("ClaimFileDatabase: " + lockName + ": " + std::strerror(errno));
        return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return ServedElsewhereText(file);
    }
    claims.emplace(file, fd);
    return std::nullopt;
}

std::optional<TBiText> ClaimConfiguredFileDatabase(const TConfigFiles& files) {
    bool isAccess = false;
    if (!ReadCurrentDBEngine(files, isAccess) || !isAccess) return std::nullopt;
    TMMConnectionSettings settings(files);
    settings.InitConn();
    settings.ReadDBSettings(TrimCopy(IniFile(files.programIni).Read("Connection", "DataSource", "")));
    try {
        const db::ConnectParams params = ConnectParamsFor(settings);
        if (params.engine != db::EngineType::Sqlite || !std::filesystem::exists(params.path)) return std::nullopt;
        return ClaimFileDatabase(params.path);
    } catch (const std::exception&) {
        return std::nullopt;  // nothing usable is configured: the first session says so
    }
}

}  // namespace tallyra
