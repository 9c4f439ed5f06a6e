#pragma once
// For the connection manager's tests: a program ini and a files folder in a temporary
// folder, the dialogs shown (answered as told), the wizard openings counted, and the test
// cluster's login as a server login.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/AdoTestFixture.h"
#include "platform/rtl/IniFile.h"
#include "shell/OrvinAdoConnection.h"
#include "testing/DbFixture.h"
#include "testing/TempDir.h"

namespace tallyra::testing {

struct ConnectionSandbox {
    TempDir dir;
    TConfigFiles files{dir.path() / "files", dir.path() / "TallyraWeb.ini"};
    RecordingDialogs dialogs;
    int wizardOpened = 0;

    ConnectionSandbox() {
        std::filesystem::create_directories(files.filesFolder);
        TOrvinAdoConnection::RegisterConnectionWizard([this](TOrvinAdoConnection&) { ++wizardOpened; });
    }
    ~ConnectionSandbox() { TOrvinAdoConnection::RegisterConnectionWizard(nullptr); }

    IniFile Program() const { return IniFile(files.programIni); }
    IniFile DatabaseIni() const { return IniFile(files.DatabaseIni()); }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const TT11FormMsg& d : dialogs.shown) out.push_back(d.message);
        return out;
    }
};

inline const TSetupRequester kOperator{"127.0.0.1", ""};
inline const TSetupRequester kVisitor{"203.0.113.7", ""};

// The test cluster's server and login.
inline TServerLogin ClusterLogin() {
    const db::ConnectParams p = db::ConnectParams::PostgresFromKeywordString(PgClusterKeywords());
    TServerLogin login;
    login.ServerName = p.Keyword("host") + (p.Keyword("port").empty() ? "" : ":" + p.Keyword("port"));
    login.SQLUsr = p.Keyword("user");
    login.SQlpasswrd = p.Keyword("password");
    return login;
}

// Settings of a database dbName on the test cluster, with its login.
inline TMMConnectionSettings OnTheCluster(const TConfigFiles& files, const std::string& dbName) {
    const TServerLogin login = ClusterLogin();
    TMMConnectionSettings s(files);
    s.EngineType = etSQLServer;
    s.DatabaseName = dbName;
    s.ServerName = login.ServerName;
    s.SQLUsr = login.SQLUsr;
    s.SQlpasswrd = login.SQlpasswrd;
    return s;
}

// A server database name no other test of any process takes.
inline std::string NewServerDatabaseName(std::string_view prefix) {
    static std::atomic<int> n{0};
    return std::string(prefix) + "_" + std::to_string(getpid()) + "_" + std::to_string(++n);
}

// Drops the server databases a test made, whatever became of the test.
struct ServerDatabasesToDrop {
    std::vector<std::string> names;
    ~ServerDatabasesToDrop() {
        if (names.empty()) return;
        try {
            auto admin = db::Connection::Open(db::ConnectParams::PostgresFromKeywordString(PgClusterKeywords()));
            for (const std::string& n : names)
                admin->ExecuteDirect("DROP DATABASE IF EXISTS \"" + n + "\" WITH (FORCE)");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "could not drop the test databases: " << e.what();
        }
    }
};

}  // namespace tallyra::testing
