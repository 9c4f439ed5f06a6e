#pragma once
// The configured databases of an installation and the database type.
//
// The database a session opens is named in the program ini (section "Connection", key
// "DataSource") and described in "Database.ini" in the session's files folder:
//
//     [Data Sources]
//     Shop=0
//     [Shop]
//     Description=Main shop
//     Engine=2                    1: the file database (SQLite), 2: the database server
//     ConnectionType=1            (PostgreSQL); an Engine other than 2 reads as 1
//     Persist_Security_Info=0     1: log in as the service's own account, no password
//     ServerName=...              host, host:port or a socket folder, letter-pair coded
//     SQLUsr=...                  login name, letter-pair coded
//     password=...                password, letter-pair coded
//     DataPath=/srv/tallyra/data/ the file database's folder (engine 1), plain
//
// A server given directly in the program ini ("Connection": "Host", "Data source",
// "User name", "Password") overrides "Database.ini".
//
// Credentials stay in the letter-pair code of the file format; the file is written
// readable by the service user only, and nothing here logs or shows a credential.
//
// The engine type belongs to each connection (Tx11AdoConnection::DatabaseType), never to
// the process: InitDatabaseType only records it in the program ini ("AppDBType").
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lib/BiTextError.h"
#include "platform/db/Connection.h"

namespace tallyra {

// The engine numbers of "Database.ini": etAccess is the file database (SQLite), etSQLServer
// the database server (PostgreSQL). A value read from the file may be any number.
enum TMMDBEnginType : int32_t { etNone = 0, etAccess = 1, etSQLServer = 2 };
enum TMMDBConnectionType : int32_t { dbctNone = 0, dbctClient = 1, dbctServer = 2 };

// Where configured databases are described: "Database.ini" in the session's files folder,
// and the program ini.
struct TConfigFiles {
    std::filesystem::path filesFolder;
    std::filesystem::path programIni;

    std::filesystem::path DatabaseIni() const { return filesFolder / "Database.ini"; }
};

// Shows a message to the user of the calling session (the session passes its ShowMsg,
// which picks the text of its language).
using TBiMessageSink = std::function<void(const TBiText&)>;

// "The specified database does not exist." followed by a line break and the name.
TBiText MissingDatabaseText(std::string_view dbName);
// A login finds no configured database.
TBiText NoConfiguredDatabaseText();

class TMMConnectionSettings {
public:
    explicit TMMConnectionSettings(TConfigFiles files, TBiMessageSink showMsg = {});

    std::string DatabaseName;  // the section in "Database.ini"; the server's database name
    std::string Description;
    TMMDBEnginType EngineType = etNone;
    std::string DataPath;  // the file database's folder
    TMMDBConnectionType ConnectionType = dbctNone;
    // True: the server login is the service's own account without a password (peer
    // authentication over the local socket); false: SQLUsr and SQlpasswrd.
    bool Persist_Security_Info = false;
    std::string ServerName;  // host, host:port, [v6 address]:port or a socket folder
    std::string SQLLogPath;
    std::string SQLDataPath;
    std::string SQLUsr;
    std::string SQlpasswrd;
    // What the last successful open connected to; never holds a password.
    std::string ConnectionString;
    std::string AdminGroupName, AdminUserName, AdminUserPass;
    // The first start's firm name and first store (allowed to the administrator); a new
    // database without a store name gets neither.
    std::string FirmName, FirstStoreName, FirstStoreNameE;
    bool UseSQLAnotherDBPath = false;
    bool InitUSerData = false;

    const TConfigFiles& Files() const { return files_; }

    // Empties the stored fields; the others stay as they are.
    void InitConn();
    // Reads the database of that name, or the server given directly in the program ini
    // (then true, whatever the name). A name "Database.ini" lacks shows
    // MissingDatabaseText and leaves the fields as they are. False otherwise: callers judge
    // by a non-empty DatabaseName.
    bool ReadDBSettings(std::string_view dbName);
    // Writes the stored fields under DatabaseName; false when the file cannot be written
    // or a field cannot be kept in it (CheckStorable). Keys this write does not name stay.
    bool SaveDBSettings();
    // Why the fields cannot be written to "Database.ini" (a blank name, a name with
    // brackets, "=" or path separators, a line break in a plain value); nullopt when they can.
    std::optional<TBiText> CheckStorable() const;

private:
    TConfigFiles files_;
    TBiMessageSink showMsg_;
};

// Whether the program ini gives a server directly ("Connection"/"Host"), which then stands
// for whatever name is asked for.
bool ServerGivenDirectly(const std::filesystem::path& programIni);

// The file database of a configuration: DataPath/DatabaseName + this extension.
inline constexpr std::string_view kDatabaseFileExtension = ".db";

// What opens the configured database: engine 2 the server (host and port from
// ServerName, the database DatabaseName, the login unless Persist_Security_Info), any other
// engine the existing file DataPath/DatabaseName.db. Throws TBiTextError for a
// configuration without a database or with a name that cannot be a file name.
db::ConnectParams ConnectParamsFor(const TMMConnectionSettings& settings);

// Whether a database is configured ("Connection"/"DataSource" names one that can be
// read); isAccess becomes true for the file database, false for the server, and stays as
// it was for any other engine number.
bool ReadCurrentDBEngine(const TConfigFiles& files, bool& isAccess, const TBiMessageSink& showMsg = {});

// The database type as the program ini records it ("AppDBType": "DBType", "IsAccess").
struct TDatabaseTypeInfo {
    uint8_t DatabaseType = 0;  // 1 the file database, 2 the server, 0 before the first set
    bool IsAccessDatabase = false;
    // The flag literals are the same on both engines.
    int32_t SqlTrue = 1;
    int32_t SqlFalse = 0;
};

// Reads the configured database's type and writes it back to "AppDBType". False when no
// database is configured: the caller refuses the login with NoConfiguredDatabaseText();
// the server goes on serving every other session.
bool InitDatabaseType(const TConfigFiles& files, TDatabaseTypeInfo& info, const TBiMessageSink& showMsg = {});

// The login of a server given directly in the program ini without "User name" or
// "Password": the settings "Connection"/"DefaultUserName" (plain) and
// "Connection"/"DefaultPassword" (letter-pair code), whose own defaults are the values
// the program always used.
struct TDirectServerLogin {
    std::string userName;
    std::string password;
};
TDirectServerLogin DirectServerDefaultLogin(const std::filesystem::path& programIni);

}  // namespace tallyra
