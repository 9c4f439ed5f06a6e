#pragma once
// A new database is built under a work name and takes its own name only when it is whole,
// so that a first start, a creation or a migration killed half-way leaves nothing under
// that name to block the next try, and the next try clears what the killed one left.
//
// A file database is built in the folder it is for, as a hidden file ".<kind>-<16 hex>.db"
// ("creating", "migrating", or "reading" for an Access file's working copy), beside its
// lock file ".<kind>-<16 hex>.lock", which the building process holds locked while it
// builds. The system drops the lock when the process ends, however it ends: a work file
// whose lock nobody holds is the remains of a killed build, and RemoveStaleWorkFiles
// removes it with what SQLite left beside it. The lock has a file of its own so that a
// sweep never opens (and closes) a database file a connection of its process has open,
// which would drop that connection's own locks.
//
//     RemoveStaleWorkFiles(folder);
//     TWorkFile work = TWorkFile::Create(folder, "creating");
//     ... open work.Path(), build, close every connection to it ...
//     if (!work.Commit(folder / "Shop.db")) ...   // a file of that name is there: refused
//
// On a database server the work database is "tallyra_unfinished_<16 hex>"; the connection
// to the server's maintenance database that made it holds the server's advisory lock of
// that name until it is renamed or dropped. A work database whose lock nobody holds is the
// remains of a killed build, and the next build on that server drops it. No database of
// any other name is ever dropped.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"

namespace tallyra {

class TWorkFile {
public:
    // A new, empty work file in folder, locked by this process; throws std::system_error.
    // Close every connection to it before the object goes.
    static TWorkFile Create(const std::filesystem::path& folder, std::string_view kind);
    TWorkFile(TWorkFile&& other) noexcept;
    TWorkFile& operator=(TWorkFile&&) = delete;
    // Unless committed: the work file and its SQLite companions are removed.
    ~TWorkFile();

    const std::filesystem::path& Path() const { return path_; }
    // Gives the whole file its own name, never over an existing file: false when one is
    // there (the work file stays the object's). Throws std::system_error on other failures.
    bool Commit(const std::filesystem::path& file);

private:
    TWorkFile(std::filesystem::path path, std::filesystem::path lock, int fd)
        : path_(std::move(path)), lock_(std::move(lock)), fd_(fd) {}
    std::filesystem::path path_, lock_;
    int fd_ = -1;  // the lock file, locked
};

// The first start's hold on the database file it makes, kept from before its work file takes
// the file's name until the settings name the database. Its file ".<stem>.first-start" is
// locked by the first start that holds it and records the identity of the file that first
// start gave the name; the first start removes it when done. A first start killed after the
// rename and before its settings leaves both: the next first start, finding the claim free
// and naming the file under that name, takes the file over as its own (builds it anew). Any
// other file of that name is nobody's to replace.
//
// The creation of a file database asks for the claim its own thread holds on that file
// (HeldHere), so only the first start that took the claim acts on it.
//
//     auto claim = TFirstStartClaim::Take(folder / "Tallyra.db");   // null: another one holds it
//     ... CreateNewAccessDatabase: a file the claim left behind is built anew; the new file
//         is recorded before it takes the name ...
//     ... write the settings ...; claim->Finish();
class TFirstStartClaim {
public:
    // Throws std::system_error when the claim's file cannot be made.
    static std::unique_ptr<TFirstStartClaim> Take(const std::filesystem::path& databaseFile);
    // The claim the calling thread holds on the database file; null for none.
    static TFirstStartClaim* HeldHere(const std::filesystem::path& file);
    TFirstStartClaim(const TFirstStartClaim&) = delete;
    TFirstStartClaim& operator=(const TFirstStartClaim&) = delete;
    // Lets the claim go; its file stays unless finished, naming what was recorded.
    ~TFirstStartClaim();

    // Whether file is the very file a first start holding this claim before named its own.
    bool LeftBehind(const std::filesystem::path& file) const;
    // Records the file about to take the database's name (the rename keeps its identity);
    // throws std::system_error.
    void Record(const std::filesystem::path& file);
    // The settings name the database: nothing is left to take over.
    void Finish();

private:
    TFirstStartClaim(std::filesystem::path database, std::filesystem::path path, int fd);
    std::filesystem::path database_, path_;
    int fd_ = -1;  // the claim file, locked
};

// Whether the file is a work file (or its lock, or what SQLite keeps beside it): never a
// database to choose.
bool IsWorkFile(const std::filesystem::path& file);

// Removes the work files of folder that no process holds (builds that were killed), with
// the files SQLite keeps beside a database; their names, for the log.
std::vector<std::string> RemoveStaleWorkFiles(const std::filesystem::path& folder);

// The files SQLite may keep beside a database file.
void RemoveDatabaseFiles(const std::filesystem::path& file);

class TServerWorkDatabase {
public:
    // Drops the server's stale work databases, then creates a new one (UTF-8, the Arabic
    // ordering where the server has it). server is a connection to the maintenance
    // database and must outlive this object. Throws db::DbError.
    explicit TServerWorkDatabase(db::Connection& server);
    TServerWorkDatabase(const TServerWorkDatabase&) = delete;
    TServerWorkDatabase& operator=(const TServerWorkDatabase&) = delete;
    // Unless committed: the work database is dropped (a failure is logged) and the lock let go.
    ~TServerWorkDatabase();

    const std::string& Name() const { return name_; }
    // Gives the whole database (nobody connected to it any more) its own name: false when a
    // database of that name exists. Throws db::DbError on other failures.
    bool Commit(std::string_view name);

private:
    db::Connection& server_;
    std::string name_;
    bool committed_ = false;
};

// Drops the work databases of the server that nobody builds; their names, for the log.
std::vector<std::string> DropStaleServerWorkDatabases(db::Connection& server);

// Whether the server has a database of that name.
bool ServerDatabaseExists(db::Connection& server, std::string_view name);

}  // namespace tallyra
