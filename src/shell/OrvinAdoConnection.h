#pragma once
// The connection manager of a session: connects the session's connection to the configured
// database, and is the connection wizard's toolbox for testing servers and for creating,
// attaching and dropping databases.
//
// The session's main form and both login dialogs, finding the session's connection closed:
//
//     session.ConnManager = std::make_unique<TOrvinAdoConnection>(session.Conn, files, session.RTL(),
//                                                                 TSetupRequester{session.ClientAddress(), ""});
//     session.ConnManager->DoConnectDB();
//     ... engines on session.Conn, then the schema upgrade (RunDBUpgrade), connected or not
//
// The file database is a SQLite file DataPath/DatabaseName.db, opened by its path; there is
// no database password. The server database is a PostgreSQL database reached by libpq
// keyword parameters built from the settings (ConnectParamsFor), never by a connection
// string put together from texts.
//
// Creating, attaching and dropping databases, opening the wizard and testing servers are
// for the operator only (MayConfigureDatabases): everyone else gets a message.
//
// Messages go to the session through the library dialogs (an error box with OK, a Yes/No
// question) in the language of BiDiMode, and never wait.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/ConnectionSettings.h"
#include "lib/BiTextError.h"
#include "lib/Tx11AdoConnection.h"
#include "shell/DatabaseSetupAccess.h"
#include "shell/MigrationCopy.h"

namespace tallyra {

// The manager's own texts.
enum class TConnMsg {
    ConnectError,         // the configured database could not be opened
    CreateNewConnection,  // the question after a failed connect
    NotAvailable,         // a session that may not configure finds no usable database
    NotAllowed,           // create, attach, drop or wizard refused to this requester
    CreateError,
    AttachError,
    DropError,
    FileExists,
    BadServerDatabaseName,
    NotOurDatabase,
    MigrationCompleted,      // a migration ended well
    MigrationFailed,         // a migration failed: nothing of it is kept
    OldDatabaseUnreadable,   // the database to migrate from cannot be opened
    NewDatabaseUnreachable,  // the database to migrate into cannot be made or opened
};
const TBiText& ConnectionText(TConnMsg id);

// The login of a database server: what a server test, a creation, an attach or a drop
// connects with.
struct TServerLogin {
    std::string ServerName;  // host, host:port, [v6]:port or a socket folder
    std::string SQLUsr;
    std::string SQlpasswrd;
    bool Persist_Security_Info = false;  // the service's own account, no password

    static TServerLogin Of(const TMMConnectionSettings& settings);
};

// Where a migration reads from: a database file (SQLite of any schema version, or an Access
// file, which is read through a working copy), or a database of a server.
struct TMigrationSource {
    std::filesystem::path file;  // empty for a server database
    TServerLogin server;
    std::string databaseName;
};

// The outcome of checking the old database's administrator before a migration.
enum class TAdminCheck { Ok, UnknownUser, WrongPassword, Unreadable };

// The maintenance database every server has, which the manager connects to for creating and
// dropping databases.
inline constexpr std::string_view kServerMaintenanceDatabase = "postgres";

// A server database's name: ASCII letters, digits and "_", beginning with a letter or "_",
// at most 63 characters (what the server keeps of a name).
bool ValidServerDatabaseName(std::string_view name);

class TOrvinAdoConnection {
public:
    TOrvinAdoConnection(Tx11AdoConnection& sessionConnection, TConfigFiles files, bool rightToLeft,
                        TSetupRequester requester);
    ~TOrvinAdoConnection();
    TOrvinAdoConnection(const TOrvinAdoConnection&) = delete;
    TOrvinAdoConnection& operator=(const TOrvinAdoConnection&) = delete;

    // True: the manager's messages in Arabic.
    bool BiDiMode = false;
    // The configured database; null until DoConnectDB runs and after the wizard was opened.
    std::unique_ptr<TMMConnectionSettings> ConnectionSettings;
    // Who is asking (for the operator-only operations).
    TSetupRequester Requester;

    const TConfigFiles& Files() const { return files_; }

    // --- Connecting the session ---------------------------------------------------------

    // Opens the session's connection on the configured database ("Connection"/"DataSource"
    // of the program ini, or a server given there directly). False when no database is
    // configured (the wizard opens for the operator, a message for anyone else) or when the
    // database cannot be opened ("Error in Datbase Connecttion.", then the operator is asked
    // "Create new connection "). The session's connection stays closed on false.
    bool DoConnectDB();
    // Opens the session's connection on ConnectionSettings; on success saves them to
    // "Database.ini" and names them in the program ini.
    bool OpenMainModuleSpecificConnection();
    // OpenMainModuleSpecificConnection on a connection of its own, to test the settings:
    // the same message on failure and the same saving on success, and the session's
    // connection is left as it was.
    bool OpenSpecificConnection();
    // What ConnectionSettings reach, without the password (DescribeConnectParams); empty
    // without settings, without an engine, or for settings that name no database.
    std::string GetSpecificConnection() const;
    // The connection's table names, the engine's own tables left out.
    static void FillTableList(std::vector<std::string>& TablesList, Tx11AdoConnection& DBConnection);
    // Opens the session's connection wizard (operator only) without waiting for it.
    void CreateNewConn();
    // The wizard screen registers how it is opened (once, before the server starts).
    using WizardOpener = std::function<void(TOrvinAdoConnection&)>;
    static void RegisterConnectionWizard(WizardOpener opener);

    // Whether Requester may create, attach, drop or choose databases.
    bool MayConfigure() const;

    // --- Side connections (operator only; nullptr when refused or when they cannot open) --

    // The named database of a server (kServerMaintenanceDatabase for the server itself).
    std::unique_ptr<Tx11AdoConnection> GetSQLADOConnection(const TServerLogin& login, std::string_view dbName);
    // An existing file database.
    std::unique_ptr<Tx11AdoConnection> GetAccessADOConnection(const std::filesystem::path& dbFile);
    // The parameters of a server database; nothing is opened.
    static db::ConnectParams GetSQLConnectParams(const TServerLogin& login, std::string_view dbName);

    // True when the database holds this program's schema at a version it knows (current or
    // older, which the upgrade brings up to date). Otherwise shows why (not ours, a later
    // release's, a version it does not know) and gives false.
    bool ValidateApplicationDatabase(Tx11AdoConnection& conn);

    // --- Creating, attaching, dropping (operator only) -----------------------------------

    // A new file database DataPath/DatabaseName.db (never over an existing file) with the
    // whole schema, the first administrator group and user (AdminGroupName, AdminUserName,
    // AdminUserPass) and the first settings rows, in one unit of work, built under a work
    // name and renamed when whole (WorkDatabases.h); what a killed build left in the folder
    // is removed first. On any failure nothing stays and "Error While Creating Database." is
    // shown. ConnectionString becomes the file's path.
    bool CreateNewAccessDatabase(TMMConnectionSettings& vConnSet);
    // A new server database DatabaseName (UTF-8, Arabic ordering) on the server of
    // vConnSet, with the schema and, when InitUSerData is set, the administrator account
    // and settings rows, in one unit, built under a work name and renamed when whole; what
    // a killed build left on the server is dropped first. On any failure the work database
    // is dropped again and the server's message with "Error While Creating Database." is
    // shown.
    bool CreateNewSQLServerDatabase(TMMConnectionSettings& vConnSet);
    // Takes an existing server database: it must open and hold this program's schema.
    bool AttachSQLServerDatabase(std::string_view DatabaseName, const TServerLogin& login);
    // Drops a server database; a refusal is logged and shown.
    bool DropSQLDB(std::string_view DatabaseName, const TServerLogin& login);

    // --- Migrating (operator only; DatabaseMigration.cpp) ---------------------------------

    // The old database into a new server database DatabaseName on the server of vConnSet.
    // All or nothing: the schema, the rows, the users and the change-log triggers are made
    // in one unit of work on a work database, each table verified before the commit, and the
    // work database takes the name when whole; on any failure it is dropped. A database
    // newer than this program is refused before anything is made. Names the new keys take
    // for the same (CAFÉ and café) are told apart and listed when it ends. ConnectionString
    // becomes the new database's on success.
    bool MigrateAccessToSQL(TMMConnectionSettings& vConnSet, const TMigrationSource& source);
    // The old database into a new file database DataPath/DatabaseName.db: built under a
    // work name in that folder and renamed into place after the commit, never over an
    // existing file; on any failure the work file is deleted. Otherwise as above.
    bool MigrateAccessToNewAccess(const TMigrationSource& source, TMMConnectionSettings& vConnSet);
    // Rebuilds the accounts of the new database (inside the caller's unit) from the old
    // database's: old-style sec_Users rows under a new administrators group whose id and
    // the administrator's (adminName, "admin" when blank, with the password the operator
    // typed) are above every old id, an old user the table refuses (the group's name, a
    // name or id twice) left out with a log line; current-schema secUsers rows as copied,
    // their passwords as hashes; with neither, the group and the administrator alone. Every
    // password becomes an argon2id hash. Throws TMigrationError when the group or the
    // administrator cannot be added (also for an empty password).
    void FixMigratedDB(db::Connection& oldDb, db::Connection& newDb, std::string_view adminName,
                       std::string_view adminPassword);
    // The administrator's name and password checked against the old database's accounts; an
    // old database without accounts passes (the operator's right to configure is the check).
    TAdminCheck CheckMigrationAdmin(const TMigrationSource& source, std::string_view userName,
                                    std::string_view password);
    // Writes a line of a creation's or a migration's progress to the application log.
    void Log(const std::string& line) const;
    // Sees every line a creation or a migration writes to the application log, in order
    // (tests).
    std::function<void(const std::string&)> LogObserver;
    // The tables the last migration copied, with their row counts and checksums.
    const std::vector<TTableCopyResult>& LastMigration() const { return lastMigration_; }

private:
    void ShowText(TConnMsg id) const;
    void ShowText(const TBiText& text) const;
    bool RefuseUnlessAllowed() const;
    void OfferNewConnection();
    void OpenWizardOrRefuse();
    // Opens conn on ConnectionSettings; on success saves and names them.
    bool OpenAndKeepSettings(Tx11AdoConnection& conn, std::string_view caller);
    // The schema, the account and the settings rows on a new, empty database.
    void BuildNewDatabase(Tx11AdoConnection& conn, const TMMConnectionSettings& vConnSet, bool withAccount);

    // The old database's working copy, removed when the migration leaves.
    struct TWorkingCopy;
    // Opens the old database for reading; an Access file becomes a working copy first
    // (DatabaseMigration.cpp). nullptr when it cannot be read.
    std::unique_ptr<db::Connection> OpenMigrationSource(const TMigrationSource& source, TWorkingCopy& workingCopy);
    // The old database when the migration may read it; the refusal shown otherwise (it
    // cannot be read, or it is a later release's).
    std::unique_ptr<db::Connection> OpenAcceptedSource(const TMigrationSource& source, TWorkingCopy& workingCopy);
    // The schema, the rows, the accounts and (server) the change-log triggers, inside the
    // caller's unit on the new database.
    void FillNewDatabase(db::Connection& oldDb, db::Connection& newDb, const TMMConnectionSettings& account);
    // Opens the new database (built under the work name building) and fills it in one unit
    // of work over one snapshot of the old one, committed only when every table verified;
    // the failure's text, "" on success.
    std::string MigrateInto(db::Connection& oldDb, const db::ConnectParams& target, std::string_view building,
                            const TMMConnectionSettings& account);
    void ReportMigrationFailure(const std::string& failure);
    // "Migration process completed", with the names told apart.
    void ReportMigrationCompleted();

    Tx11AdoConnection& session_;
    TConfigFiles files_;
    std::vector<TTableCopyResult> lastMigration_;
};

// A server identifier between double quotes, each double quote inside doubled.
std::string QuoteServerIdentifier(std::string_view name);
// Whether the server was built with ICU, which the Arabic ordering of a new database needs.
bool ServerHasIcu(db::Connection& server);
// The statement that makes a new server database (the name already quoted): UTF-8, and the
// Arabic ordering of ICU when the server has it, else the cluster's default collation.
std::string CreateServerDatabaseSql(std::string_view quotedName, bool withIcu);

// That a database of that name is there already.
TBiText ServerDatabaseExistsText(std::string_view name);

// What a connection reaches, without its password: the file's path, or the server's
// keywords ("host=... dbname=... user=..."). Kept as ConnectionString.
std::string DescribeConnectParams(const db::ConnectParams& params);

// The first administrator group (id 1) and user (id 2, password as its hash) of
// AdminGroupName, AdminUserName and AdminUserPass, and the five settings rows a new
// database starts with; with a first store's name also store 1 allowed to that user, the
// firm's name and the item photos' folder under the files folder. Raises db::DbError (or
// TBiTextError for a settings value that is too long) on failure.
void AddAdminAccount(Tx11AdoConnection& conn, const TMMConnectionSettings& account,
                     const std::filesystem::path& filesFolder);

}  // namespace tallyra
