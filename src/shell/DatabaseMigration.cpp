// Migrating an older database into a new one of the current schema: the connection
// manager's migrations, the rebuilding of the accounts and the check of the old
// administrator. The copying itself is MigrationCopy.h.
#include <cstring>
#include <fstream>
#include <optional>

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
#include "shell/WorkDatabases.h"

namespace tallyra {
namespace {

void ShowInformation(const TBiText& text, bool rightToLeft) {
    if (LibraryDialogSink* sink = ThreadDialogSink()) {
        TT11FormMsg form = TT11FormMsg::CreateForm(rightToLeft ? text.arabic : text.english, TMsgIcon::Information);
        form.rightToLeft = rightToLeft;
        sink->ShowDialog(std::move(form), nullptr);
    }
}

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

// The version the old database names: its Settings row 1 (the shared row first); "" when
// it names none. Older releases' Settings tables may lack the user and department columns.
std::string StoredVersionOf(db::Connection& old) {
    std::string settings;
    for (const std::string& t : old.TableNames())
        if (SameText(t, "Settings")) settings = t;
    if (settings.empty()) return {};
    bool perUser = false;
    for (const db::ColumnInfo& c : old.Columns(settings)) perUser = perUser || SameText(c.name, "User_ID");
    return old
        .Scalar("SELECT Setting_value FROM " + settings + " WHERE Setting_id = 1" +
                (perUser ? " ORDER BY CASE WHEN User_ID = 0 THEN 0 ELSE 1 END" : "") + " LIMIT 1")
        .AsString();
}

// The names a migration told apart, as the operator reads them at its end.
TBiText RenamedTwinsText(const std::vector<TTableCopyResult>& tables) {
    constexpr size_t kShown = 20;
    std::string lines;
    size_t count = 0;
    for (const TTableCopyResult& t : tables) {
        for (const TRenamedTwin& r : t.renamed) {
            if (++count <= kShown)
                lines += "\n" + t.table + "." + r.column + ": \"" + r.from + "\" -> \"" + r.to + "\"";
        }
    }
    if (count == 0) return {};
    const std::string more = count > kShown ? std::to_string(count - kShown) : "";
    return {"\nأسماء لا تختلف إلا في حالة الأحرف، ميّزت بلاحقة:" + lines +
                (more.empty() ? "" : "\nو" + more + " غيرها في سجل البرنامج."),
            "\nNames that differed only in letter case were told apart:" + lines +
                (more.empty() ? "" : "\nand " + more + " more in the application log.")};
}

}  // namespace

struct TOrvinAdoConnection::TWorkingCopy {
    const TOrvinAdoConnection& manager;
    std::optional<TWorkFile> file;
    ~TWorkingCopy() {
        if (!file) return;
        manager.Log("Deleting Temp Access file started");
        file.reset();
        manager.Log("Deleting Temp Access file Completed");
    }
};

void TOrvinAdoConnection::Log(const std::string& line) const {
    try {
        WriteAppLog(line);
    } catch (const std::exception& e) {
        WriteDebugLog("Migration: " + line + " (" + e.what() + ")");
    }
    if (LogObserver) LogObserver(line);
}

std::unique_ptr<db::Connection> TOrvinAdoConnection::OpenMigrationSource(const TMigrationSource& source,
                                                                         TWorkingCopy& workingCopy) {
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
        // An Access file is read once into a working copy that only this migration knows;
        // the copies of migrations that were killed go first.
        for (const std::string& stale : RemoveStaleWorkFiles(files_.filesFolder))
            Log("Migration: the unfinished file " + stale + " was removed");
        workingCopy.file.emplace(TWorkFile::Create(files_.filesFolder, "reading"));
        ConvertAccessFile(source.file, workingCopy.file->Path());
        db::ConnectParams params = db::ConnectParams::Sqlite(workingCopy.file->Path().string());
        params.mustExist = true;
        return db::Connection::Open(params);
    } catch (const std::exception& e) {
        Log("Migration: the old database cannot be opened: " + std::string(e.what()));
        return nullptr;
    }
}

std::unique_ptr<db::Connection> TOrvinAdoConnection::OpenAcceptedSource(const TMigrationSource& source,
                                                                        TWorkingCopy& workingCopy) {
    std::unique_ptr<db::Connection> oldDb = OpenMigrationSource(source, workingCopy);
    if (!oldDb) {
        ShowText(TConnMsg::OldDatabaseUnreadable);
        return nullptr;
    }
    try {
        // A later release's tables and columns have no place here: it is refused whole,
        // before anything is made.
        const std::string version = StoredVersionOf(*oldDb);
        if (IsNewerVersion(version)) {
            Log("Migration: the old database is of version " + version + ", newer than this program's " +
                std::string(schema::kSchemaVersion));
            ShowText(NewerVersionText(version));
            return nullptr;
        }
    } catch (const std::exception& e) {
        Log("Migration: the old database's version cannot be read: " + std::string(e.what()));
        ShowText(TConnMsg::OldDatabaseUnreadable);
        return nullptr;
    }
    return oldDb;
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
    TMigrationCopier copier(oldDb, newDb, [this](const std::string& line) { Log(line); });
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
                                             std::string_view building, const TMMConnectionSettings& account) {
    Log("Migration process started");
    Log("Migration: the new database " + account.DatabaseName + " is built as " + std::string(building));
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
    TWorkingCopy copy{*this, {}};
    std::unique_ptr<db::Connection> oldDb = OpenMigrationSource(source, copy);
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

void TOrvinAdoConnection::ReportMigrationCompleted() {
    const TBiText& done = ConnectionText(TConnMsg::MigrationCompleted);
    const TBiText renamed = RenamedTwinsText(lastMigration_);
    ShowInformation({done.arabic + renamed.arabic, done.english + renamed.english}, BiDiMode);
}

bool TOrvinAdoConnection::MigrateAccessToSQL(TMMConnectionSettings& vConnSet, const TMigrationSource& source) {
    if (RefuseUnlessAllowed()) return false;
    lastMigration_.clear();
    const std::string name = vConnSet.DatabaseName;
    if (!ValidServerDatabaseName(name)) {
        ShowText(TConnMsg::BadServerDatabaseName);
        return false;
    }
    TWorkingCopy copy{*this, {}};
    std::unique_ptr<db::Connection> oldDb = OpenAcceptedSource(source, copy);
    if (!oldDb) return false;
    vConnSet.InitUSerData = false;
    const TServerLogin login = TServerLogin::Of(vConnSet);
    std::unique_ptr<Tx11AdoConnection> server = GetSQLADOConnection(login, kServerMaintenanceDatabase);
    if (!server) {
        ShowText(TConnMsg::NewDatabaseUnreachable);
        return false;
    }
    std::unique_ptr<TServerWorkDatabase> work;
    try {
        // A name taken already is refused, and that database untouched.
        if (ServerDatabaseExists(server->Db(), name)) {
            Log("MigrateAccessToSQL(" + name + "): the name is taken");
            ShowText(ServerDatabaseExistsText(name));
            return false;
        }
        work = std::make_unique<TServerWorkDatabase>(server->Db());
    } catch (const std::exception& e) {
        Log("MigrateAccessToSQL(" + name + "): " + e.what());
        const TBiText& text = ConnectionText(TConnMsg::NewDatabaseUnreachable);
        ShowText(TBiText{std::string(e.what()) + "\n" + text.arabic, std::string(e.what()) + "\n" + text.english});
        return false;
    }
    std::string failure = MigrateInto(*oldDb, GetSQLConnectParams(login, work->Name()), work->Name(), vConnSet);
    try {
        // Another operator's database may have taken the name meanwhile: it stays as it is.
        if (failure.empty() && !work->Commit(name)) {
            lastMigration_.clear();
            Log("Process of migration failed");
            work.reset();
            ShowText(ServerDatabaseExistsText(name));
            return false;
        }
    } catch (const std::exception& e) {
        failure = "The new database cannot take its name: " + std::string(e.what());
    }
    if (!failure.empty()) {
        Log("Droping SQL Database started");
        work.reset();
        ReportMigrationFailure(failure);
        return false;
    }
    vConnSet.ConnectionString = DescribeConnectParams(GetSQLConnectParams(login, name));
    ReportMigrationCompleted();
    Log("Migration process completed");
    return true;
}

bool TOrvinAdoConnection::MigrateAccessToNewAccess(const TMigrationSource& source, TMMConnectionSettings& vConnSet) {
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
    TWorkingCopy copy{*this, {}};
    std::unique_ptr<db::Connection> oldDb = OpenAcceptedSource(source, copy);
    if (!oldDb) return false;
    vConnSet.InitUSerData = false;
    // Built under a work name of its own in the target folder; only a finished, verified
    // database takes the real name. What killed migrations left there goes first.
    for (const std::string& stale : RemoveStaleWorkFiles(folder))
        Log("MigrateAccessToNewAccess: the unfinished file " + stale + " was removed");
    std::optional<TWorkFile> building;
    try {
        building.emplace(TWorkFile::Create(folder, "migrating"));
    } catch (const std::exception& e) {
        Log("MigrateAccessToNewAccess(" + folder.string() + "): " + e.what());
        ShowText(TConnMsg::NewDatabaseUnreachable);
        return false;
    }
    std::string failure = MigrateInto(*oldDb, db::ConnectParams::Sqlite(building->Path().string()),
                                      building->Path().filename().string(), vConnSet);
    try {
        // Never over a file that appeared meanwhile (another operator's migration).
        if (failure.empty() && !building->Commit(file)) {
            lastMigration_.clear();
            Log("Process of migration failed");
            ShowText(TConnMsg::FileExists);
            return false;
        }
    } catch (const std::exception& e) {
        failure = "The new database cannot take its name: " + std::string(e.what());
    }
    if (!failure.empty()) {
        building.reset();
        ReportMigrationFailure(failure);
        return false;
    }
    vConnSet.ConnectionString = file.string();
    Log("Migration process completed");
    ReportMigrationCompleted();
    return true;
}

}  // namespace tallyra
