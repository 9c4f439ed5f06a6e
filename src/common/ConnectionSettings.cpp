/*
 * Turns entries of two ini files into the parameters that open a database. InitConn empties a
 * TMMConnectionSettings, ReadDBSettings fills it from a server in the program ini or else from a
 * section of "Database.ini", and ConnectParamsFor builds PostgreSQL keywords or a SQLite path from
 * it. SaveDBSettings writes such a section once CheckStorable accepts the fields. InitDatabaseType
 * goes through ReadCurrentDBEngine, which reads the configured name the same way and derives the
 * engine flag. Reading and saving log exceptions and return false, while ConnectParamsFor throws a
 * TBiTextError for the user.
 */
#include "common/ConnectionSettings.h"

#include <fstream>

#include "common/Messages.h"
#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Text.h"

namespace tallyra {
namespace {

constexpr std::string_view kConnection = "Connection";
constexpr std::string_view kDataSources = "Data Sources";
// Passed as the default when "Host" is read and then compared with the result, so a missing key
// and a key holding this very text both mean that no server is given.
constexpr std::string_view kNoHost = "***";

// The built-in login of a directly given server, kept as the defaults of its settings.
constexpr std::string_view kBuiltInUser = "sa";
constexpr std::string_view kBuiltInPassword = "sa";

// The loop variable is unsigned so that UTF-8 bytes from 128 up, as in Arabic names, do not turn
// negative and count as below 32.
bool HasControlCharacter(std::string_view s) {
    for (unsigned char c : s)
        if (c < 32 || c == 127) return true;
    return false;
}

// The file exists but cannot be read: a failure, not a missing database.
bool ExistsUnreadable(const std::filesystem::path& path) {
    // The error_code overloads do not throw; when the check itself fails, the path counts as not
    // existing.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    // On some platforms a folder can be opened as a stream without an error, so it is tested
    // separately.
    return !in || std::filesystem::is_directory(path, ec);
}

void Show(const TBiMessageSink& sink, const TBiText& text) {
    if (sink)
        sink(text);
    else
        ShowErrorBoxBiDi(text.arabic, text.english, IsArabicSession());
}

}  // namespace

TBiText MissingDatabaseText(std::string_view dbName) {
    return {"قاعدة البيانات المحددة غير موجودة.\r\n" + std::string(dbName),
            "The specified database does not exist.\r\n" + std::string(dbName)};
}

TBiText NoConfiguredDatabaseText() {
    return {"لم يتم إعداد قاعدة بيانات، لا يمكن الدخول.", "No database is configured; the login cannot go on."};
}

// The user name is kept plain and the password in letter pairs. HasKey makes the choice, so a key
// that is present is decoded even when empty, while the built-in value is already plain and must
// bypass the decoding.
TDirectServerLogin DirectServerDefaultLogin(const std::filesystem::path& programIni) {
    IniFile ini(programIni);
    TDirectServerLogin login;
    login.userName = ini.Read(kConnection, "DefaultUserName", kBuiltInUser);
    login.password = ini.HasKey(kConnection, "DefaultPassword")
                         ? DecodeLetterPairs(ini.Read(kConnection, "DefaultPassword"))
                         : std::string(kBuiltInPassword);
    return login;
}

// Has to use the same test as ReadDBSettings, or the two would disagree on which source describes
// the database.
bool ServerGivenDirectly(const std::filesystem::path& programIni) {
    return IniFile(programIni).Read(kConnection, "Host", kNoHost) != kNoHost;
}

TMMConnectionSettings::TMMConnectionSettings(TConfigFiles files, TBiMessageSink showMsg)
    : files_(std::move(files)), showMsg_(std::move(showMsg)) {}

// Covers the fields that ReadDBSettings can fill. Run it before reading into a used object: a
// failed lookup changes nothing, and a DatabaseName left from an earlier read would then pass for
// a success.
void TMMConnectionSettings::InitConn() {
    DatabaseName.clear();
    Description.clear();
    EngineType = etNone;
    DataPath.clear();
    ConnectionType = dbctNone;
    Persist_Security_Info = false;
    ServerName.clear();
    SQLUsr.clear();
    SQlpasswrd.clear();
}

bool TMMConnectionSettings::ReadDBSettings(std::string_view dbName) {
    try {
        IniFile program(files_.programIni);
        const std::string host = program.Read(kConnection, "Host", kNoHost);
        // The server in the program ini is looked at first and ends the method, so "Database.ini"
        // is not opened in that case and dbName is not used.
        if (host != kNoHost) {
            const TDirectServerLogin defaults = DirectServerDefaultLogin(files_.programIni);
            EngineType = etSQLServer;
            ConnectionType = dbctServer;
            Persist_Security_Info = false;
            ServerName = host;
            DatabaseName = program.Read(kConnection, "Data source", "");
            // The default login stands in only for a missing key; one that is present but empty is
            // still decoded and used. The password below follows the same rule on its own.
            SQLUsr = program.HasKey(kConnection, "User name")
                         ? DecodeLetterPairs(program.Read(kConnection, "User name"))
                         : defaults.userName;
            SQlpasswrd = program.HasKey(kConnection, "Password")
                             ? DecodeLetterPairs(program.Read(kConnection, "Password"))
                             : defaults.password;
            return true;
        }

        // Has to come before the section test: otherwise a file that cannot be read could be
        // reported to the user as a database that does not exist.
        if (ExistsUnreadable(files_.DatabaseIni())) return false;
        IniFile file(files_.DatabaseIni());
        if (!file.HasSection(dbName)) {
            Show(showMsg_, MissingDatabaseText(dbName));
            return false;
        }
        DatabaseName = std::string(dbName);
        Description = file.Read(dbName, "Description", "");
        // A section without "Engine" is read as the file database. The number is kept unchecked:
        // an Engine of 7 stays 7 in EngineType and takes the DataPath branch below, like 1.
        EngineType = TMMDBEnginType(int32_t(file.ReadInt(dbName, "Engine", etAccess)));
        if (EngineType == etSQLServer) {
            ConnectionType = TMMDBConnectionType(int32_t(file.ReadInt(dbName, "ConnectionType", dbctClient)));
            Persist_Security_Info = file.ReadBool(dbName, "Persist_Security_Info", false);
            ServerName = DecodeLetterPairs(file.Read(dbName, "ServerName", ""));
            SQLUsr = DecodeLetterPairs(file.Read(dbName, "SQLUsr", ""));
            SQlpasswrd = DecodeLetterPairs(file.Read(dbName, "password", ""));
        } else {
            DataPath = file.Read(dbName, "DataPath", "");
        }
        return false;
    } catch (const std::exception& e) {
        WriteDebugLog("ReadDBSettings: " + std::string(e.what()));
        return false;
    }
}

std::optional<TBiText> TMMConnectionSettings::CheckStorable() const {
    const std::string name = DatabaseName;
    // Compares the name with its trimmed copy, so " Shop" is refused and not silently stored as
    // "Shop".
    if (IsBlank(name) || TrimCopy(name) != name)
        return TBiText{"اسم قاعدة البيانات فارغ أو يبدأ أو ينتهي بمسافة.",
                       "The database name is empty or begins or ends with a blank."};
    // The name becomes a section title, a key under "Data Sources" and part of a file name.
    // Brackets and "=" would break the ini syntax, a leading ";" or "#" commonly marks a comment
    // there, and separators, "." and ".." have a meaning of their own in paths.
    if (HasControlCharacter(name) || name.find_first_of("[]=/\\") != std::string::npos || name[0] == ';' ||
        name[0] == '#' || name == "." || name == "..")
        return TBiText{"اسم قاعدة البيانات يحتوي على حرف غير مسموح به.",
                       "The database name holds a character that is not allowed."};
    // These two are written as plain text, where a line break would end the value and start a new
    // line of the file. The server name and login are left out here because they are written in
    // letter pairs.
    if (HasControlCharacter(Description) || HasControlCharacter(DataPath))
        return TBiText{"الوصف أو المسار يحتوي على سطر جديد أو حرف تحكم.",
                       "The description or the folder holds a line break or a control character."};
    return std::nullopt;
}

bool TMMConnectionSettings::SaveDBSettings() {
    // Checked before the file is opened, so refused fields leave it untouched.
    if (CheckStorable()) return false;
    try {
        IniFile file(files_.DatabaseIni());
        // Comes before the first Write, and so ahead of the credentials written below.
        file.SetPrivate(true);
        file.Write(kDataSources, DatabaseName, "0");
        file.Write(DatabaseName, "Description", Description);
        file.Write(DatabaseName, "Engine", std::to_string(int32_t(EngineType)));
        // Only the keys of the current engine are written. After a change of engine the other
        // one's keys can remain in the section, and ReadDBSettings passes over them because it
        // branches on the same number.
        if (EngineType == etSQLServer) {
            file.Write(DatabaseName, "ConnectionType", std::to_string(int32_t(ConnectionType)));
            file.Write(DatabaseName, "Persist_Security_Info", Persist_Security_Info ? "1" : "0");
            file.Write(DatabaseName, "ServerName", EncodeLetterPairs(ServerName));
            file.Write(DatabaseName, "SQLUsr", EncodeLetterPairs(SQLUsr));
            file.Write(DatabaseName, "password", EncodeLetterPairs(SQlpasswrd));
        } else {
            file.Write(DatabaseName, "DataPath", DataPath);
        }
        return true;
    } catch (const std::exception& e) {
        WriteDebugLog("SaveDBSettings: " + std::string(e.what()));
        return false;
    }
}

namespace {

bool IsPortText(std::string_view s) {
    // At most five characters, all of them digits, means that std::stol below can neither throw
    // nor overflow. "65536" gets through to the range check and fails there, and "0" does too.
    if (s.empty() || s.size() > 5) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    const long port = std::stol(std::string(s));
    return port >= 1 && port <= 65535;
}

// "host", "host:5433", "host,5433", "[::1]:5433", "/run/postgresql" -> host and port.
void SplitServerName(std::string_view server, std::string& host, std::string& port) {
    // Starts with the whole text as host and no port, so the early returns below leave a name that
    // cannot be split unchanged.
    host = std::string(server);
    port.clear();
    if (server.empty() || server[0] == '/') return;
    // Brackets set the colons of a v6 address apart from the one before the port. For "[::1]:5433"
    // the closing bracket is at 4, the host is the 3 characters from 1, "::1", and the rest is
    // ":5433".
    if (server[0] == '[') {
        const size_t close = server.find(']');
        if (close == std::string_view::npos) return;
        host = std::string(server.substr(1, close - 1));
        std::string_view rest = server.substr(close + 1);
        if (rest.size() > 1 && (rest[0] == ':' || rest[0] == ',') && IsPortText(rest.substr(1)))
            port = std::string(rest.substr(1));
        return;
    }
    // A comma takes precedence. A colon separates only when it is the single one, which the equal
    // results of find and rfind show, so "db:5433" splits at 2 while a bare "::1" stays a host.
    size_t sep = server.rfind(',');
    if (sep == std::string_view::npos && server.find(':') == server.rfind(':')) sep = server.rfind(':');
    if (sep == std::string_view::npos || !IsPortText(server.substr(sep + 1))) return;
    host = std::string(server.substr(0, sep));
    port = std::string(server.substr(sep + 1));
}

}  // namespace

// An empty value is left out of the keywords and not passed as an empty one, which applies to
// host, port, user and password alike.
db::ConnectParams ConnectParamsFor(const TMMConnectionSettings& settings) {
    if (IsBlank(settings.DatabaseName) || settings.EngineType == etNone) throw TBiTextError(NoConfiguredDatabaseText());
    if (settings.EngineType == etSQLServer) {
        std::vector<std::pair<std::string, std::string>> keywords;
        const std::string server = TrimCopy(settings.ServerName);
        if (!server.empty()) {
            std::string host, port;
            SplitServerName(server, host, port);
            keywords.emplace_back("host", host);
            if (!port.empty()) keywords.emplace_back("port", port);
        }
        keywords.emplace_back("dbname", settings.DatabaseName);
        if (!settings.Persist_Security_Info) {
            if (!settings.SQLUsr.empty()) keywords.emplace_back("user", settings.SQLUsr);
            if (!settings.SQlpasswrd.empty()) keywords.emplace_back("password", settings.SQlpasswrd);
        }
        // libpq counts this in seconds; it limits how long a login waits for a server that does
        // not answer.
        keywords.emplace_back("connect_timeout", "15");
        keywords.emplace_back("application_name", "Tallyra web");
        return db::ConnectParams::Postgres(std::move(keywords));
    }
    // Only the file database needs this check, because here the name becomes part of a path: with
    // a separator in it, the file could lie outside DataPath.
    if (auto refusal = settings.CheckStorable()) throw TBiTextError(*refusal);
    std::filesystem::path file =
        std::filesystem::path(settings.DataPath) / (settings.DatabaseName + std::string(kDatabaseFileExtension));
    db::ConnectParams params = db::ConnectParams::Sqlite(file.string());
    // SQLite by default creates a file that is missing, so a wrong folder would otherwise open as
    // a new, empty database.
    params.mustExist = true;
    return params;
}

bool ReadCurrentDBEngine(const TConfigFiles& files, bool& isAccess, const TBiMessageSink& showMsg) {
    const std::string name = IniFile(files.programIni).Read(kConnection, "DataSource", "");
    if (IsBlank(name)) return false;
    TMMConnectionSettings settings(files, showMsg);
    settings.InitConn();
    // The result is not used, since it is false for a section that was read well too; the name
    // tested next shows whether a database was found.
    settings.ReadDBSettings(name);
    if (IsBlank(settings.DatabaseName)) return false;
    if (settings.EngineType == etAccess) isAccess = true;
    if (settings.EngineType == etSQLServer) isAccess = false;
    return true;
}

bool InitDatabaseType(const TConfigFiles& files, TDatabaseTypeInfo& info, const TBiMessageSink& showMsg) {
    IniFile program(files.programIni);
    // The recorded values are loaded first because ReadCurrentDBEngine leaves the flag alone for
    // an unknown engine number. With Engine 7 and a recorded IsAccess of 1, the flag stays true
    // and DatabaseType becomes 1. When no database is configured, info keeps what was recorded.
    info.DatabaseType = uint8_t(program.ReadInt("AppDBType", "DBType", 0));
    info.IsAccessDatabase = program.ReadBool("AppDBType", "IsAccess", false);
    if (!ReadCurrentDBEngine(files, info.IsAccessDatabase, showMsg)) return false;
    info.DatabaseType = info.IsAccessDatabase ? 1 : 2;
    try {
        program.Write("AppDBType", "DBType", std::to_string(info.DatabaseType));
        program.WriteBool("AppDBType", "IsAccess", info.IsAccessDatabase);
    } catch (const std::exception& e) {
        // The record is informational: no SQL reads it, so the login goes on.
        WriteDebugLog("InitDatabaseType: " + std::string(e.what()));
    }
    info.SqlTrue = 1;
    info.SqlFalse = 0;
    return true;
}

}  // namespace tallyra
