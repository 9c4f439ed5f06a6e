// Migrating an older database into a new one of the current schema: the connection
// manager's migrations, the rebuilding of the accounts and the check of the old
// administrator. The copying itself is MigrationCopy.h.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/AppLog.h"
#include "common/AppSettings.h"
#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Text.h"
#include "schema/Schema.h"
#include "schema/SchemaCreation.h"
#include "schema/ServerObjects.h"
#include "shell/AccessSource.h"
#include "shell/OrvinAdoConnection.h"
#include "shell/PasswordHash.h"
#include "shell/SchemaUpgrade.h"

namespace tallyra {
namespace {

thread_local const TOrvinAdoConnection* tLogging = nullptr;

// A line of the application log; the manager's observer (tests) sees it too.
void Log(const std::string& line) {
    try {
        WriteAppLog(line);
    } catch (const std::exception& e) {
        WriteDebugLog("Migration: " + line + " (" + e.what() + ")");
    }
    if (tLogging && tLogging->MigrationLogObserver) tLogging->MigrationLogObserver(line);
}

// Routes the migration's log lines to this manager's observer while it runs.
struct LoggingFor {
    const TOrvinAdoConnection* previous;
    explicit LoggingFor(const TOrvinAdoConnection& m) : previous(tLogging) { tLogging = &m; }
    ~LoggingFor() { tLogging = previous; }
};

void ShowInformation(const TBiText& text, bool rightToLeft) {
    if (LibraryDialogSink* sink = ThreadDialogSink()) {
        TT11FormMsg form = TT11FormMsg::CreateForm(rightToLeft ? text.arabic : text.english, TMsgIcon::Information);
        form.rightToLeft = rightToLeft;
        sink->ShowDialog(std::move(form), nullptr);
    }
}

// A file database and what SQLite may have left beside it.
void RemoveDatabaseFiles(const std::filesystem::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(file.string() + suffix, ec);
}

// Deletes a file when the migration leaves, whatever way it leaves.
struct RemoveOnExit {
    std::filesystem::path file;
    ~RemoveOnExit() {
        if (file.empty()) return;
        Log("Deleting Temp Access file started");
        RemoveDatabaseFiles(file);
        Log("Deleting Temp Access file Completed");
    }
};

bool IsSqliteFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    return in.gcount() == 16 && std::memcmp(head, "SQLite format 3", 16) == 0;
}

bool HasTable(db::Connection& conn, std::string_view name) {
    for (const std::string& t : conn.TableNames())
        if (SameText(t, name)) return true;
    return false;
}

std::string TextOrZero(const Variant& v) {
    std::string t = TrimCopy(v.AsString());
    return t.empty() ? "0" : t;
}

// The stored password of a current-schema account as the password it opens with: a hash
// stays a hash; an older release's letter-pair code is decoded.
bool StoredPasswordMatches(const std::string& stored, std::string_view password) {
    if (IsPasswordHash(stored)) return VerifyPassword(stored, password);
    return SecretsEqual(TrimCopy(DecodeLetterPairs(stored)), TrimCopy(password)) ||
           SecretsEqual(TrimCopy(stored), TrimCopy(password));
}

}  // namespace

std::unique_ptr<db::Connection> TOrvinAdoConnection::OpenMigrationSource(const TMigrationSource& source,
                                                                         std::filesystem::path& workingCopy) {
    try {
        if (source.file.empty()) {
            db::ConnectParams params = GetSQLConnectParams(source.server, source.databaseName);
            return db::Connection::Open(params);
        }
        if (!std::filesystem::is_regular_file(source.file)) return nullptr;
        if (IsSqliteFile(source.file)) {
            db::ConnectParams params = db::ConnectParams::Sqlite(source.file.string());
            params.mustExist = true;
            return db::Connection::Open(params);
        }
        // An Access file is read once into a working copy that only this migration knows.
        workingCopy = files_.filesFolder / ("migrating-" + RandomHex(16, false) + ".db");
        ConvertAccessFile(source.file, workingCopy);
        db::ConnectParams params = db::ConnectParams::Sqlite(workingCopy.string());
        params.mustExist = true;
        return db::Connection::Open(params);
    } catch (const std::exception& e) {
        Log("Migration: the old database cannot be opened: " + std::string(e.what()));
        return nullptr;
    }
}

void TOrvinAdoConnection::FillNewDatabase(db::Connection& oldDb, db::Connection& newDb,
                                          const TMMConnectionSettings& account) {
    const bool server = newDb.Engine() == db::EngineType::Postgres;
    schema::CreateSchema(newDb);
    // The change logs record what users change later, not the migrated rows: the triggers
    // come last.
    if (server) {
        for (const std::string& statement : schema::LogTriggerStatements())
            if (statement.rfind("DROP TRIGGER", 0) == 0) newDb.ExecuteDirect(statement);
    }
    TMigrationCopier copier(oldDb, newDb, [](const std::string& line) { Log(line); });
    lastMigration_ = copier.CopyAll();
    // An older database handed slips over without recording its ends of day.
    if (!oldDb.TableExists("POS_CheckOut_Lines")) RecordEarlierHandOvers(newDb);
    FixMigratedDB(oldDb, newDb, account.AdminUserName, account.AdminUserPass);
    // The new database is of the current schema, whatever version the old one named.
    newDb.Execute("DELETE FROM Settings WHERE Setting_id = 1 AND Dept_ID = 0 AND User_ID = 0");
    newDb.Execute("INSERT INTO Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) VALUES (1, ?, ?, 0, 0)",
                  {std::string("Version"), std::string(schema::kSchemaVersion)});
    if (server) {
        for (const std::string& statement : schema::LogTriggerStatements()) newDb.ExecuteDirect(statement);
    }
}

std::string TOrvinAdoConnection::MigrateInto(db::Connection& oldDb, const db::ConnectParams& target,
                                             const TMMConnectionSettings& account) {
    Log("Migration process started");
    bool opened = false;
    try {
        std::unique_ptr<db::Connection> newDb = db::Connection::Open(target);
        opened = true;
        // One big unit: a page cache of its own keeps the indexes' pages off the disk until
        // the commit (64 MB, whatever the size of the tables).
        if (newDb->Engine() == db::EngineType::Sqlite) newDb->ExecuteDirect("PRAGMA cache_size = -65536");
        // One snapshot of the old database for the whole copy, whoever writes to it meanwhile.
        db::TransactionGuard snapshot(oldDb, db::TxMode::Read);
        if (oldDb.Engine() == db::EngineType::Postgres)
            oldDb.ExecuteDirect("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        db::TransactionGuard unit(*newDb);
        try {
            FillNewDatabase(oldDb, *newDb, account);
            Log("start Commiting");
            unit.Commit();
            Log("Commiting completed");
        } catch (...) {
            Log("start Rollingback");
            unit.Rollback();
            Log("Rollingback completed");
            throw;
        }
        return {};
    } catch (const TMigrationError& e) {
        Log("Filling table " + e.Table() + " Failled");
        return e.what();
    } catch (const std::exception& e) {
        // The server's refusal to connect tells the administrator what to mend; the
        // database's words on a statement of the copy stay in the log.
        if (!opened || !dynamic_cast<const TLogOnlyError*>(&e)) return e.what();
        Log("Migration: " + std::string(e.what()));
        return FailureText().Text(BiDiMode);
    }
}

void TOrvinAdoConnection::ReportMigrationFailure(const std::string& failure) {
    Log("Process of migration failed");
    Log(failure);
    lastMigration_.clear();
    const TBiText& text = ConnectionText(TConnMsg::MigrationFailed);
    ShowText(TBiText{failure + "\n" + text.arabic, failure + "\n" + text.english});
}

void TOrvinAdoConnection::FixMigratedDB(db::Connection& oldDb, db::Connection& newDb, std::string_view adminName,
                                        std::string_view adminPassword) {
    const std::string admin = IsBlank(adminName) ? std::string("admin") : TrimCopy(adminName);
    auto insert = [&newDb](int64_t id, int64_t parent, const std::string& name, const std::string* password) {
        if (password)
            newDb.Execute(
                "INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) "
                "VALUES (?, ?, ?, ?, 4095)",
                {id, parent, name, HashPassword(*password)});
        else
            newDb.Execute("INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (?, ?, ?, 4095)",
                          {id, parent, name});
    };
    // The group and the administrator the operator named, whose password was typed for this
    // migration: nothing else may fail to go in.
    auto required = [&](int64_t id, int64_t parent, const std::string& name, const std::string* password) {
        if (password && password->empty())
            throw TMigrationError("secUsers", "No password was given for the administrator " + name + ".");
        try {
            insert(id, parent, name, password);
        } catch (const std::exception& e) {
            throw TMigrationError("secUsers", "The user " + name + " (" + std::to_string(id) +
                                                  ") cannot be added: " + e.what());
        }
    };
    const std::string password(adminPassword);
    auto builtIn = [&] {
        required(1, 0, "Administrator", nullptr);
        required(2, 1, admin, &password);
        Log("FixMigratedDB: the group Administrator (1) and the user " + admin + " (2)");
    };

    if (HasTable(oldDb, "sec_Users")) {
        newDb.Execute("DELETE FROM secUsers");
        db::RecordSet old = oldDb.Query("SELECT User_id, User_name, User_pass FROM sec_Users");
        struct OldUser {
            int64_t id;
            std::string name, password;
        };
        std::vector<OldUser> users;
        int64_t highest = 0;
        bool hasAdmin = false;
        for (size_t r = 0; r < old.RowCount(); ++r) {
            users.push_back(
                {StrToIntDef0(TextOrZero(old.Value(r, 0))), TextOrZero(old.Value(r, 1)), TextOrZero(old.Value(r, 2))});
            highest = std::max(highest, users.back().id);
            hasAdmin = hasAdmin || SameText(users.back().name, admin);
        }
        // The group and the administrator take ids no old user has.
        const int64_t group = highest + 1;
        required(group, 0, "Administrator", nullptr);
        if (!hasAdmin) required(group + 1, group, admin, &password);
        // An old user the new table refuses (the group's name, a name or id taken twice) is
        // left out and named in the log; the others come over.
        size_t added = 0;
        for (const OldUser& u : users) {
            db::TransactionGuard one(newDb);
            try {
                insert(u.id, group, u.name, &u.password);
                one.Commit();
                ++added;
            } catch (const db::DbError& e) {
                one.Rollback();
                Log("FixMigratedDB: the old user " + u.name + " (" + std::to_string(u.id) +
                    ") is skipped: " + e.what());
            }
        }
        Log("FixMigratedDB: " + std::to_string(added) + " users under the group Administrator (" +
            std::to_string(group) + ")");
        return;
    }
    if (HasTable(oldDb, "secUsers")) {
        // Copied as a table; what is not yet a hash becomes one.
        db::RecordSet rows = newDb.Query("SELECT User_id, User_pass FROM secUsers WHERE User_pass IS NOT NULL");
        for (size_t r = 0; r < rows.RowCount(); ++r) {
            const std::string stored = rows.Value(r, 1).AsString();
            if (IsPasswordHash(stored)) continue;
            newDb.Execute("UPDATE secUsers SET User_pass = ? WHERE User_id = ?",
                          {HashPassword(DecodeLetterPairs(stored)), rows.Value(r, 0)});
        }
        if (newDb.Scalar("SELECT COUNT(*) FROM secUsers").AsInt64() > 0) {
            Log("FixMigratedDB: the accounts of the old database kept");
            return;
        }
    }
    newDb.Execute("DELETE FROM secUsers");
    builtIn();
}

TAdminCheck TOrvinAdoConnection::CheckMigrationAdmin(const TMigrationSource& source, std::string_view userName,
                                                     std::string_view password) {
    if (!MayConfigure()) return TAdminCheck::Unreadable;
    std::filesystem::path workingCopy;
    RemoveOnExit copy;
    std::unique_ptr<db::Connection> oldDb = OpenMigrationSource(source, workingCopy);
    copy.file = workingCopy;
    if (!oldDb) return TAdminCheck::Unreadable;
    const std::string name = TrimCopy(userName);
    try {
        if (HasTable(*oldDb, "sec_Users")) {
            db::RecordSet rs = oldDb->Query("SELECT User_name, User_pass FROM sec_Users");
            for (size_t r = 0; r < rs.RowCount(); ++r) {
                if (!SameText(TrimCopy(rs.Value(r, 0).AsString()), name)) continue;
                return SecretsEqual(TrimCopy(rs.Value(r, 1).AsString()), TrimCopy(password))
                           ? TAdminCheck::Ok
                           : TAdminCheck::WrongPassword;
            }
            return TAdminCheck::UnknownUser;
        }
        if (HasTable(*oldDb, "secUsers")) {
            db::RecordSet rs = oldDb->Query("SELECT User_name, User_pass FROM secUsers WHERE Parent_id <> 0");
            for (size_t r = 0; r < rs.RowCount(); ++r) {
                if (!SameText(TrimCopy(rs.Value(r, 0).AsString()), name)) continue;
                return StoredPasswordMatches(rs.Value(r, 1).AsString(), password) ? TAdminCheck::Ok
                                                                                   : TAdminCheck::WrongPassword;
            }
            return TAdminCheck::UnknownUser;
        }
    } catch (const std::exception& e) {
        Log("CheckMigrationAdmin: " + std::string(e.what()));
        return TAdminCheck::Unreadable;
    }
    // An old database without accounts has no administrator to prove: the operator's own
    // right to configure databases is the check.
    return TAdminCheck::Ok;
}

bool TOrvinAdoConnection::MigrateAccessToSQL(TMMConnectionSettings& vConnSet, const TMigrationSource& source) {
    const LoggingFor logging(*this);
    if (RefuseUnlessAllowed()) return false;
    lastMigration_.clear();
    const std::string name = vConnSet.DatabaseName;
    if (!ValidServerDatabaseName(name)) {
        ShowText(TConnMsg::BadServerDatabaseName);
        return false;
    }
    std::filesystem::path workingCopy;
    RemoveOnExit copy;
    std::unique_ptr<db::Connection> oldDb = OpenMigrationSource(source, workingCopy);
    copy.file = workingCopy;
    if (!oldDb) {
        ShowText(TConnMsg::OldDatabaseUnreadable);
        return false;
    }
    vConnSet.InitUSerData = false;
    const TServerLogin login = TServerLogin::Of(vConnSet);
    std::unique_ptr<Tx11AdoConnection> server = GetSQLADOConnection(login, kServerMaintenanceDatabase);
    if (!server) {
        ShowText(TConnMsg::NewDatabaseUnreachable);
        return false;
    }
    try {
        // A name another operator took first is refused here, and that database untouched.
        server->Db().ExecuteDirect(CreateServerDatabaseSql(QuoteServerIdentifier(name), ServerHasIcu(server->Db())));
    } catch (const std::exception& e) {
        Log("MigrateAccessToSQL(" + name + "): " + e.what());
        const TBiText& text = ConnectionText(TConnMsg::NewDatabaseUnreachable);
        ShowText(TBiText{std::string(e.what()) + "\n" + text.arabic, std::string(e.what()) + "\n" + text.english});
        return false;
    }
    server.reset();
    const db::ConnectParams params = GetSQLConnectParams(login, name);
    if (const std::string failure = MigrateInto(*oldDb, params, vConnSet); !failure.empty()) {
        Log("Droping SQL Database started");
        DropSQLDB(name, login);
        ReportMigrationFailure(failure);
        return false;
    }
    vConnSet.ConnectionString = DescribeConnectParams(params);
    ShowInformation(ConnectionText(TConnMsg::MigrationCompleted), BiDiMode);
    Log("Migration process completed");
    return true;
}

bool TOrvinAdoConnection::MigrateAccessToNewAccess(const TMigrationSource& source, TMMConnectionSettings& vConnSet) {
    const LoggingFor logging(*this);
    if (RefuseUnlessAllowed()) return false;
    lastMigration_.clear();
    if (auto refusal = vConnSet.CheckStorable()) {
        ShowText(*refusal);
        return false;
    }
    if (IsBlank(vConnSet.DataPath) || IsBlank(vConnSet.DatabaseName)) {
        ShowText(TConnMsg::NewDatabaseUnreachable);
        return false;
    }
    const std::filesystem::path folder(vConnSet.DataPath);
    const std::filesystem::path file = folder / (vConnSet.DatabaseName + std::string(kDatabaseFileExtension));
    if (std::filesystem::exists(file)) {
        ShowText(TConnMsg::FileExists);
        return false;
    }
    std::filesystem::path workingCopy;
    RemoveOnExit copy;
    std::unique_ptr<db::Connection> oldDb = OpenMigrationSource(source, workingCopy);
    copy.file = workingCopy;
    if (!oldDb) {
        ShowText(TConnMsg::OldDatabaseUnreadable);
        return false;
    }
    vConnSet.InitUSerData = false;
    // Built under a name of its own in the target folder; only a finished, verified database
    // takes the real name.
    const std::filesystem::path building = folder / (".migrating-" + RandomHex(16, false) + ".db");
    const int fd = ::open(building.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log("MigrateAccessToNewAccess(" + building.string() + "): " + std::strerror(errno));
        ShowText(TConnMsg::NewDatabaseUnreachable);
        return false;
    }
    ::close(fd);
    std::string failure = MigrateInto(*oldDb, db::ConnectParams::Sqlite(building.string()), vConnSet);
    // Never over a file that appeared meanwhile (another operator's migration).
    if (failure.empty() && ::renameat2(AT_FDCWD, building.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        RemoveDatabaseFiles(building);
        lastMigration_.clear();
        if (error == EEXIST) {
            Log("Process of migration failed");
            ShowText(TConnMsg::FileExists);
            return false;
        }
        failure = "The new database cannot take its name: " + std::string(std::strerror(error));
    }
    if (!failure.empty()) {
        RemoveDatabaseFiles(building);
        ReportMigrationFailure(failure);
        return false;
    }
    vConnSet.ConnectionString = file.string();
    Log("Migration process completed");
    ShowInformation(ConnectionText(TConnMsg::MigrationCompleted), BiDiMode);
    return true;
}

}  // namespace tallyra
