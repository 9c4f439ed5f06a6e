// Creating, attaching and dropping databases: the operator's tools of the connection
// manager, used by the connection wizard.
#include "common/AppLog.h"
#include "common/AppSettings.h"
#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Text.h"
#include "schema/Schema.h"
#include "schema/SchemaCreation.h"
#include "shell/OrvinAdoConnection.h"
#include "shell/PasswordHash.h"
#include "shell/WorkDatabases.h"

namespace tallyra {

std::string QuoteServerIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

namespace {

// The database's own message before the manager's text, in both languages.
TBiText WithServerMessage(const std::string& message, const TBiText& text) {
    return {message + text.arabic, message + text.english};
}

}  // namespace

TBiText ServerDatabaseExistsText(std::string_view name) {
    const std::string quoted = "\"" + std::string(name) + "\"";
    return {"قاعدة البيانات " + quoted + " موجودة على الخادم بالفعل.",
            "The database " + quoted + " already exists on the server."};
}

bool ServerHasIcu(db::Connection& server) {
    return server.Scalar("SELECT COUNT(*) FROM pg_collation WHERE collprovider = 'i'").AsInt() > 0;
}

std::string CreateServerDatabaseSql(std::string_view quotedName, bool withIcu) {
    // A new database is copied from the pristine template, so nothing of another database
    // comes with it.
    std::string sql = "CREATE DATABASE " + std::string(quotedName) + " TEMPLATE template0 ENCODING 'UTF8'";
    if (withIcu) sql += " LOCALE_PROVIDER icu ICU_LOCALE 'ar'";
    return sql;
}

void AddAdminAccount(Tx11AdoConnection& conn, const TMMConnectionSettings& account,
                     const std::filesystem::path& filesFolder) {
    db::Connection& db = conn.Db();
    db::TransactionGuard unit(db);
    db.Execute("INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (1, 0, ?, 4095)",
               {account.AdminGroupName});
    db.Execute("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) VALUES (2, 1, ?, ?, 4095)",
               {account.AdminUserName, HashPassword(account.AdminUserPass)});
    if (!account.FirstStoreName.empty() || !account.FirstStoreNameE.empty()) {
        db.Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE, Is_Main_store) VALUES (1, ?, ?, 1)",
                   {account.FirstStoreName, account.FirstStoreNameE});
        db.Execute("INSERT INTO Stores_user (User_id, Store_id) VALUES (2, 1)");
        // The only store sells on the web and is the administrator's default store: a web
        // customer who names no store at registration buys from it, and the settings
        // screen shows both, to be changed there.
        const std::string& storeName =
            account.FirstStoreName.empty() ? account.FirstStoreNameE : account.FirstStoreName;
        WriteSettingRow(conn, 253, "WebDStoreNo", Variant("1"), 0);
        WriteSettingRow(conn, 254, "WebDStoreName", Variant(storeName), 0);
        WriteSettingRow(conn, 157, "UseDefaultStore", Variant(true), 2);
        WriteSettingRow(conn, 158, "DStoreNo", Variant("1"), 2);
        WriteSettingRow(conn, 159, "DStoreName", Variant(storeName), 2);
        WriteSettingRow(conn, 100, "SetupData.FirmInfo.FirmName", Variant(account.FirmName), 0);
        // The item photos' folder, inside the files folder, made with the database.
        const std::filesystem::path data = filesFolder / "Data";
        std::filesystem::create_directories(data / "Photos");
        WriteSettingRow(conn, 166, "DataPath", Variant(data.string() + "/"), 0);
    }
    WriteSettingRow(conn, 1, "Version", Variant(std::string(schema::kSchemaVersion)), 0);
    WriteSettingRow(conn, 3, "DoBackup", Variant(false), 0);
    WriteSettingRow(conn, 4, "BackupPath", Variant((filesFolder / "BackUp").string() + "/"), 0);
    WriteSettingRow(conn, 6, "BackupCount", Variant(1), 0);
    WriteSettingRow(conn, 5, "BackupLastDate", Variant("0"), 0);
    unit.Commit();
}

// Either the whole schema with the account and the settings rows is there afterwards, or
// nothing of it is.
void TOrvinAdoConnection::BuildNewDatabase(Tx11AdoConnection& conn, const TMMConnectionSettings& vConnSet,
                                           bool withAccount) {
    db::TransactionGuard unit(conn.Db());
    schema::CreateSchema(conn.Db());
    Log("Database " + vConnSet.DatabaseName + ": the tables are made");
    if (withAccount) AddAdminAccount(conn, vConnSet, files_.filesFolder);
    unit.Commit();
}

bool TOrvinAdoConnection::CreateNewAccessDatabase(TMMConnectionSettings& vConnSet) {
    if (RefuseUnlessAllowed()) return false;
    if (auto refusal = vConnSet.CheckStorable()) {
        ShowText(*refusal);
        return false;
    }
    if (IsBlank(vConnSet.DataPath)) {
        WriteDebugLog("CreateNewAccessDatabase: no folder given");
        ShowText(TConnMsg::CreateError);
        return false;
    }
    const std::filesystem::path folder(vConnSet.DataPath);
    const std::filesystem::path file = folder / (vConnSet.DatabaseName + std::string(kDatabaseFileExtension));
    // A first start creating the file holds its claim on this thread.
    TFirstStartClaim* const firstStart = TFirstStartClaim::HeldHere(file);
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        if (!firstStart || !firstStart->LeftBehind(file)) {
            ShowText(TConnMsg::FileExists);
            return false;
        }
        // A first start killed before its settings named the file: nobody ever used it.
        RemoveDatabaseFiles(file);
        Log("CreateNewAccessDatabase: the database " + file.string() + " a first start left unfinished is made anew");
    }
    // What a creation or migration killed half-way left in the folder goes first; an
    // existing database, or one another session is creating at this moment, is never
    // replaced: the work file takes the name only when whole, and only a free name.
    for (const std::string& stale : RemoveStaleWorkFiles(folder))
        Log("CreateNewAccessDatabase: the unfinished file " + stale + " was removed");
    try {
        TWorkFile work = TWorkFile::Create(folder, "creating");
        Log("Creating database " + file.string());
        {
            Tx11AdoConnection conn;
            conn.SetConnectParams(db::ConnectParams::Sqlite(work.Path().string()));
            conn.Open();
            BuildNewDatabase(conn, vConnSet, true);
            conn.Close();
        }
        if (firstStart) firstStart->Record(work.Path());
        if (!work.Commit(file)) {
            ShowText(TConnMsg::FileExists);
            return false;
        }
    } catch (const std::exception& e) {
        WriteDebugLog("CreateNewAccessDatabase(" + file.string() + "): " + e.what());
        ShowText(TConnMsg::CreateError);
        return false;
    }
    Log("Database " + file.string() + " created");
    vConnSet.ConnectionString = file.string();
    return true;
}

bool TOrvinAdoConnection::CreateNewSQLServerDatabase(TMMConnectionSettings& vConnSet) {
    if (RefuseUnlessAllowed()) return false;
    const std::string name = vConnSet.DatabaseName;
    if (!ValidServerDatabaseName(name)) {
        ShowText(TConnMsg::BadServerDatabaseName);
        return false;
    }
    const TServerLogin login = TServerLogin::Of(vConnSet);
    std::unique_ptr<Tx11AdoConnection> server = GetSQLADOConnection(login, kServerMaintenanceDatabase);
    if (!server) {
        ShowText(TConnMsg::CreateError);
        return false;
    }
    const TBiText& created = ConnectionText(TConnMsg::CreateError);
    std::unique_ptr<TServerWorkDatabase> work;
    try {
        if (ServerDatabaseExists(server->Db(), name)) {
            const TBiText taken = ServerDatabaseExistsText(name);
            ShowText(TBiText{taken.arabic + "\n" + created.arabic, taken.english + "\n" + created.english});
            return false;
        }
        work = std::make_unique<TServerWorkDatabase>(server->Db());
    } catch (const std::exception& e) {
        WriteDebugLog("CreateNewSQLServerDatabase(" + name + "): " + e.what());
        ShowText(WithServerMessage(e.what(), created));
        return false;
    }
    Log("Creating database " + name + " as " + work->Name());
    bool opened = false;
    try {
        {
            Tx11AdoConnection conn;
            conn.SetConnectParams(GetSQLConnectParams(login, work->Name()));
            conn.Open();
            opened = true;
            BuildNewDatabase(conn, vConnSet, vConnSet.InitUSerData);
            conn.Close();
        }
        // Another operator's database may have taken the name meanwhile: it stays as it is.
        if (!work->Commit(name)) {
            work.reset();
            const TBiText taken = ServerDatabaseExistsText(name);
            ShowText(TBiText{taken.arabic + "\n" + created.arabic, taken.english + "\n" + created.english});
            return false;
        }
    } catch (const std::exception& e) {
        WriteDebugLog("CreateNewSQLServerDatabase(" + name + "): " + e.what());
        work.reset();
        // The server's refusal to connect tells the administrator what to mend; a failure
        // while building the tables names a statement, and stays in the log.
        if (!opened) {
            ShowText(WithServerMessage(e.what(), created));
        } else {
            WriteAppLogQuietly("CreateNewSQLServerDatabase(" + name + "): " + e.what());
            const TBiText& plain = FailureText();
            ShowText(TBiText{plain.arabic + "\n" + created.arabic, plain.english + "\n" + created.english});
        }
        return false;
    }
    Log("Database " + name + " created");
    vConnSet.ConnectionString = DescribeConnectParams(GetSQLConnectParams(login, name));
    return true;
}

bool TOrvinAdoConnection::AttachSQLServerDatabase(std::string_view DatabaseName, const TServerLogin& login) {
    if (RefuseUnlessAllowed()) return false;
    if (IsBlank(DatabaseName)) {
        ShowText(TConnMsg::AttachError);
        return false;
    }
    std::unique_ptr<Tx11AdoConnection> conn = GetSQLADOConnection(login, DatabaseName);
    if (!conn) {
        ShowText(TConnMsg::AttachError);
        return false;
    }
    return ValidateApplicationDatabase(*conn);
}

bool TOrvinAdoConnection::DropSQLDB(std::string_view DatabaseName, const TServerLogin& login) {
    if (RefuseUnlessAllowed()) return false;
    // The server's own databases are not the program's to drop.
    for (std::string_view own :
         {kServerMaintenanceDatabase, std::string_view("template0"), std::string_view("template1")}) {
        if (IsBlank(DatabaseName) || SameText(DatabaseName, own)) {
            ShowText(TConnMsg::DropError);
            return false;
        }
    }
    const TBiText& refusal = ConnectionText(TConnMsg::DropError);
    std::unique_ptr<Tx11AdoConnection> server = GetSQLADOConnection(login, kServerMaintenanceDatabase);
    std::string error = "the server could not be reached";
    if (server) {
        try {
            server->Db().ExecuteDirect("DROP DATABASE " + QuoteServerIdentifier(DatabaseName));
            return true;
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    try {
        WriteAppLog(refusal.english);
        WriteAppLog("DropSQLDB(" + std::string(DatabaseName) + "): " + error);
    } catch (const std::exception& e) {
        WriteDebugLog("DropSQLDB: " + std::string(e.what()));
    }
    ShowText(refusal);
    return false;
}

}  // namespace tallyra
