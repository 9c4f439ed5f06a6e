/*
 * Builds a new database under a work name and gives it its real name in one step, so that a
 * half-built one is not found under the real name. A lock marks a build as alive: flock on a lock
 * file beside a file database, an advisory lock on the server. The system drops either lock when
 * its holder dies, so a sweep treats a work database whose lock it can take as left over and
 * removes it. A separate claim file lets one process at a time do the first start of a database
 * file and remembers which file an interrupted start had created.
 */
#include "shell/WorkDatabases.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "lib/LibraryDialogs.h"
#include "platform/rtl/Random.h"
#include "shell/OrvinAdoConnection.h"

namespace tallyra {
namespace {

constexpr std::string_view kServerPrefix = "tallyra_unfinished_";
// Names are made with RandomHex(kHexDigits / 2, false) and recognised by IsHex; the two must agree
// on length and lower case, or the sweeps would pass over the left-over databases.
constexpr size_t kHexDigits = 16;

// Takes the error as an argument, so that a caller can save errno before cleaning up, which may
// change it.
std::system_error SystemError(int error, const std::filesystem::path& file) {
    return std::system_error(error, std::generic_category(), file.string());
}

// Whether the descriptor still names the file of that path: a sweep may have removed the
// file between its opening and its locking.
bool SameFile(int fd, const std::filesystem::path& path) {
    struct stat held {
    }, named{};
    // Device and inode together name a file. When the path is gone, stat fails and the answer is
    // false, the same as for another file that has taken the path.
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool IsHex(std::string_view text) {
    if (text.size() != kHexDigits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The work name of a file name ".<kind>-<hex>" + ending, "" for any other file.
std::string WorkStem(const std::string& name, std::string_view ending) {
    // With the ending ".db", ".build-0123456789abcdef.db" gives ".build-0123456789abcdef".
    if (name.size() <= ending.size() || name[0] != '.' || !name.ends_with(ending)) return {};
    const std::string stem = name.substr(0, name.size() - ending.size());
    // The first dash has to end the kind, which must be one or more letters a to z; a kind with a
    // digit or a dash would make files that no sweep recognises.
    const size_t dash = stem.find('-');
    if (dash == std::string::npos || dash < 2) return {};
    for (size_t i = 1; i < dash; ++i)
        if (stem[i] < 'a' || stem[i] > 'z') return {};
    return IsHex(std::string_view(stem).substr(dash + 1)) ? stem : std::string();
}

// The lock of a work file, taken when nobody holds it; -1 otherwise.
int TakeLock(const std::filesystem::path& lock) {
    // Opened without O_CREAT, so a lock file that has just vanished is not brought back. O_CLOEXEC
    // keeps the descriptor out of started programs, which would otherwise go on holding the lock.
    const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    // flock belongs to the opened file, so a build in another session of this same process refuses
    // the lock just as one in another process does.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, lock)) return fd;
    ::close(fd);
    return -1;
}

// The prefix keeps these keys apart from other advisory locks on the server, which share one space
// of numbers per database.
std::string LockKey(std::string_view name) { return "tallyra.work-database:" + std::string(name); }

// The lock belongs to the server session and ends with it, even when the process is killed. A
// session that already holds it is granted it again, so this tells only whether another session
// has it.
bool TryServerLock(db::Connection& server, std::string_view name) {
    return server.Scalar("SELECT pg_try_advisory_lock(hashtextextended(?, 0))", {LockKey(name)}).AsBool();
}

// Must run on the connection that took the lock; the server does not let another session release
// it.
void ReleaseServerLock(db::Connection& server, std::string_view name) {
    server.Scalar("SELECT pg_advisory_unlock(hashtextextended(?, 0))", {LockKey(name)});
}

}  // namespace

bool IsWorkFile(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    for (std::string_view ending : {".lock", ".db", ".db-wal", ".db-shm", ".db-journal"})
        if (!WorkStem(name, ending).empty()) return true;
    return false;
}

// Errors are dropped, as most of the side files are usually absent. The side files go too, so that
// a later database of the same name does not meet a stale journal.
void RemoveDatabaseFiles(const std::filesystem::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(file.string() + suffix, ec);
}

// Makes the lock file first and the empty database second, and returns with the lock held. A sweep
// can therefore meet a lock without a database, but not a database under construction without its
// lock.
TWorkFile TWorkFile::Create(const std::filesystem::path& folder, std::string_view kind) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string stem = "." + std::string(kind) + "-" + RandomHex(kHexDigits / 2, false);
        const std::filesystem::path lock = folder / (stem + ".lock"), file = folder / (stem + ".db");
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // The name is taken, by chance or by a left-over; another random one is tried. Other
            // errors, such as a missing folder, would fail again and are thrown.
            if (errno == EEXIST) continue;
            throw SystemError(errno, lock);
        }
        // Another session's sweep may take the new lock for a stale one before it is held:
        // then it is gone, and another name is tried.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !SameFile(fd, lock)) {
            ::close(fd);
            // The lock file is not unlinked here: the sweep that got hold of it removes it.
            continue;
        }
        // An empty file is a valid empty SQLite database, so the builder can open it as it is.
        const int db = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (db < 0) {
            // Saved first, because unlink and close may overwrite errno.
            const int error = errno;
            ::unlink(lock.c_str());
            ::close(fd);
            throw SystemError(error, file);
        }
        ::close(db);
        return TWorkFile(file, lock, fd);
    }
    throw SystemError(EEXIST, folder);
}

TWorkFile::TWorkFile(TWorkFile&& other) noexcept
    : path_(std::move(other.path_)), lock_(std::move(other.lock_)), fd_(other.fd_) {
    // Leaves the source without a descriptor, so its destructor returns at once and does not
    // remove the files now owned here.
    other.fd_ = -1;
}

TWorkFile::~TWorkFile() {
    if (fd_ < 0) return;
    // The path is empty after a successful Commit, and then just the lock file is left to remove.
    // It goes after the database and while still locked, so no sweep can step in between.
    if (!path_.empty()) RemoveDatabaseFiles(path_);
    ::unlink(lock_.c_str());
    ::close(fd_);
}

bool TWorkFile::Commit(const std::filesystem::path& file) {
    // RENAME_NOREPLACE makes the check and the rename one step: an existing database is not
    // overwritten, even one created a moment ago. On false the work file stays and the destructor
    // removes it. The builder must have closed the database before, since changes still in a -wal
    // file are not carried over, and the target must be on the same file system.
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        throw SystemError(errno, file);
    }
    // What SQLite may have left under the work name is no part of the database.
    RemoveDatabaseFiles(path_);
    // Tells the destructor that the database is no longer its to remove.
    path_.clear();
    return true;
}

std::vector<std::string> RemoveStaleWorkFiles(const std::filesystem::path& folder) {
    std::vector<std::string> removed;
    std::error_code ec;
    std::vector<std::filesystem::path> names;
    // The names are gathered before anything is removed, since changing a folder while iterating
    // it leaves open which entries are seen. A folder that cannot be read gives an empty list and
    // no exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path());
    for (const std::filesystem::path& p : names) {
        const std::string name = p.filename().string();
        if (const std::string stem = WorkStem(name, ".lock"); !stem.empty()) {
            const int fd = TakeLock(p);
            // Somebody is building under this lock, or another sweep is at work on it.
            if (fd < 0) continue;
            RemoveDatabaseFiles(folder / (stem + ".db"));
            ::unlink(p.c_str());
            ::close(fd);
            // Reported even when the build had ended before creating its database and only the
            // lock file was there.
            removed.push_back(stem + ".db");
            continue;
        }
        // A work database without its lock file: its build created the lock first and
        // removes it last, so nobody builds it.
        for (std::string_view ending : {".db", ".db-wal", ".db-shm", ".db-journal"}) {
            const std::string stem = WorkStem(name, ending);
            if (stem.empty() || std::filesystem::exists(folder / (stem + ".lock"), ec)) continue;
            // A file from the gathered list may have gone already with its lock above; remove then
            // returns false and it is not reported twice.
            if (std::filesystem::remove(p, ec)) removed.push_back(name);
        }
    }
    return removed;
}

namespace {

// "<device> <inode> <birth>": what names one file however it is renamed; the birth time,
// where the file system keeps one, tells a file apart from a later one given the same inode.
std::optional<std::string> FileIdentity(const std::filesystem::path& file) {
    struct statx st {};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_INO | STATX_BTIME, &st) != 0) return std::nullopt;
    std::string identity =
        std::to_string(st.stx_dev_major) + ":" + std::to_string(st.stx_dev_minor) + " " + std::to_string(st.stx_ino);
    // The mask tells which fields the file system filled in. Device 8:1, inode 42 and a birth at
    // 100 s and 5 ns give "8:1 42 100.5"; without a birth time, "8:1 42". The text is compared
    // only for equality.
    if (st.stx_mask & STATX_BTIME)
        identity += " " + std::to_string(st.stx_btime.tv_sec) + "." + std::to_string(st.stx_btime.tv_nsec);
    return identity;
}

// The claims held in this process, by the thread that took each: a first start takes its
// claim and creates its database on one thread, in one event of its session.
std::mutex claimsMutex;
// Plain pointers, not owned: a claim enters itself when constructed and takes itself out when
// destroyed, both under claimsMutex.
std::vector<std::pair<std::thread::id, TFirstStartClaim*>> claims;

}  // namespace

// Null means another start holds the claim. For "/data/shop.db" the claim file is
// "/data/.shop.first-start". The path is normalized here and again in HeldHere, so
// "/data/./shop.db" finds the same claim.
std::unique_ptr<TFirstStartClaim> TFirstStartClaim::Take(const std::filesystem::path& databaseFile) {
    const std::filesystem::path database = databaseFile.lexically_normal();
    const std::filesystem::path path = database.parent_path() / ("." + database.stem().string() + ".first-start");
    // A first start finishing removes its claim: a claim locked after its removal is retried.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Neither O_EXCL nor O_TRUNC: the claim file of a start that broke off is opened again
        // with its record intact, which LeftBehind then reads.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) throw SystemError(errno, path);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return nullptr;
        }
        if (SameFile(fd, path)) return std::unique_ptr<TFirstStartClaim>(new TFirstStartClaim(database, path, fd));
        ::close(fd);
    }
    return nullptr;
}

TFirstStartClaim::TFirstStartClaim(std::filesystem::path database, std::filesystem::path path, int fd)
    : database_(std::move(database)), path_(std::move(path)), fd_(fd) {
    const std::lock_guard lock(claimsMutex);
    claims.emplace_back(std::this_thread::get_id(), this);
}

// The claim stays owned by whoever called Take. One that is finished still stands in the list but
// has no descriptor, so it is passed over.
TFirstStartClaim* TFirstStartClaim::HeldHere(const std::filesystem::path& file) {
    const std::lock_guard lock(claimsMutex);
    for (const auto& [thread, claim] : claims)
        if (thread == std::this_thread::get_id() && claim->fd_ >= 0 && claim->database_ == file.lexically_normal())
            return claim;
    return nullptr;
}

// Closing gives up the lock but leaves the claim file: without Finish, its record must last for
// the next start to read.
TFirstStartClaim::~TFirstStartClaim() {
    {
        const std::lock_guard lock(claimsMutex);
        std::erase_if(claims, [this](const auto& held) { return held.second == this; });
    }
    if (fd_ >= 0) ::close(fd_);
}

// True when the file is the very one noted by Record, hence made by a first start that did not
// finish. An empty claim, or a file put there by other means, gives false.
bool TFirstStartClaim::LeftBehind(const std::filesystem::path& file) const {
    const std::optional<std::string> identity = FileIdentity(file);
    if (fd_ < 0 || !identity) return false;
    char recorded[128] = {};
    const ssize_t n = ::pread(fd_, recorded, sizeof recorded - 1, 0);
    return n > 0 && std::string(recorded, size_t(n)) == *identity;
}

void TFirstStartClaim::Record(const std::filesystem::path& file) {
    const std::optional<std::string> found = FileIdentity(file);
    if (!found) throw SystemError(errno, file);
    const std::string& identity = *found;
    // The old text is cut off first, or writing "8:1 42" over "8:1 4210" would leave "8:1 4210".
    // fsync brings the record to the disk, so that it outlasts a crash.
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, identity.data(), identity.size(), 0) != ssize_t(identity.size()) ||
        ::fsync(fd_) != 0)
        throw SystemError(errno, path_);
}

// The file is unlinked while still locked: a start that opened it meanwhile gets the lock after
// the close, finds in SameFile that the path is gone, and tries again. A second call does nothing.
void TFirstStartClaim::Finish() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

bool ServerDatabaseExists(db::Connection& server, std::string_view name) {
    return server.Scalar("SELECT COUNT(*) FROM pg_database WHERE datname = ?", {std::string(name)}).AsInt() > 0;
}

std::vector<std::string> DropStaleServerWorkDatabases(db::Connection& server) {
    std::vector<std::string> dropped;
    // starts_with and not LIKE, in which the underscores of the prefix would match any character.
    db::RecordSet rs = server.Query("SELECT datname FROM pg_database WHERE starts_with(datname, ?) ORDER BY datname",
                                    {std::string(kServerPrefix)});
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const std::string name = rs.Value(r, 0).AsString();
        // The query guarantees the prefix, so substr stays in range. A database that has the
        // prefix but not sixteen hex digits after it is left alone.
        if (!IsHex(std::string_view(name).substr(kServerPrefix.size()))) continue;
        // A build killed a moment ago: the server may still be closing its sessions.
        bool free = TryServerLock(server, name);
        // Waits at most 20 times 100 ms, two seconds for one database; after that its build is
        // taken to be alive.
        for (int wait = 0; !free && wait < 20; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            free = TryServerLock(server, name);
        }
        if (!free) continue;
        try {
            // DROP DATABASE takes no bound values, so the name goes in as a quoted identifier.
            server.ExecuteDirect("DROP DATABASE " + QuoteServerIdentifier(name));
            dropped.push_back(name);
        } catch (const db::DbError& e) {
            WriteDebugLog("The unfinished database " + name + " cannot be dropped: " + e.what());
        }
        // Reached after a failed drop too, so that another session's sweep can try again.
        ReleaseServerLock(server, name);
    }
    return dropped;
}

TServerWorkDatabase::TServerWorkDatabase(db::Connection& server) : server_(server) {
    // The sweep comes before this build takes its own lock, because a session is granted a lock it
    // already holds and would take its own database for a stale one.
    for (const std::string& name : DropStaleServerWorkDatabases(server_))
        WriteDebugLog("The unfinished database " + name + ", left by a build that ended half-way, was dropped");
    const bool icu = ServerHasIcu(server_);
    if (!icu)
        WriteDebugLog(
            "The database server is built without ICU; a new database takes the cluster's default "
            "collation in place of the Arabic ordering");
    // A new name, whose lock nobody holds (unless its key meets another's by chance).
    do {
        name_ = std::string(kServerPrefix) + RandomHex(kHexDigits / 2, false);
    } while (!TryServerLock(server_, name_));
    // The lock is held before the database appears, so no other sweep sees it unguarded. When the
    // creation throws, the destructor does not run, and the lock has to be released here.
    try {
        server_.ExecuteDirect(CreateServerDatabaseSql(QuoteServerIdentifier(name_), icu));
    } catch (...) {
        ReleaseServerLock(server_, name_);
        throw;
    }
}

// Two separate try blocks: a failed drop must not keep the lock from being released, and an
// exception leaving a destructor would end the program.
TServerWorkDatabase::~TServerWorkDatabase() {
    try {
        if (!committed_) server_.ExecuteDirect("DROP DATABASE " + QuoteServerIdentifier(name_));
    } catch (const std::exception& e) {
        WriteDebugLog("The unfinished database " + name_ + " cannot be dropped: " + e.what());
    }
    try {
        ReleaseServerLock(server_, name_);
    } catch (const std::exception& e) {
        WriteDebugLog("The lock of the unfinished database " + name_ + ": " + e.what());
    }
}

bool TServerWorkDatabase::Commit(std::string_view name) {
    try {
        // The server refuses to rename a database that has sessions, so the builder's connections
        // to it must be closed and server_ must be connected to another one.
        server_.ExecuteDirect("ALTER DATABASE " + QuoteServerIdentifier(name_) + " RENAME TO " +
                              QuoteServerIdentifier(name));
    } catch (const db::DbError& e) {
        // The name was taken meanwhile. The database keeps its work name, and the destructor drops
        // it.
        if (e.SqlState() == "42P04") return false;  // duplicate_database
        throw;
    }
    committed_ = true;
    return true;
}

}  // namespace tallyra
