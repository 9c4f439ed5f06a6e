/*
 * Connects a session to the database that the ini files name, and opens separate side connections
 * for the operator's setup work. DoConnectDB turns the ini entry into ConnectionSettings, and
 * OpenAndKeepSettings turns those into connect parameters, opens the given connection and writes
 * the settings back only once it has opened. When nothing usable is configured, control passes to
 * the wizard opener, which is shared by the whole process behind a mutex and must be registered
 * beforehand. Failures end in a log line, a message to the session or both, and the caller gets
 * false or a null pointer instead of an exception.
 */
#include "shell/OrvinAdoConnection.h"

#include <map>
#include <mutex>

#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Text.h"
#include "schema/Schema.h"
#include "shell/FileDatabaseClaim.h"
#include "shell/SchemaUpgrade.h"
#include "shell/WorkDatabases.h"

namespace tallyra {
namespace {

// DoConnectDB reads DataSource from this section and OpenAndKeepSettings writes it there, so both
// must go on using the same name.
constexpr std::string_view kConnection = "Connection";

// A function-local static is made on first use, so registering a wizard works even during the
// start-up of another source file.
std::mutex& WizardLock() {
    static std::mutex m;
    return m;
}

// Touch this only while holding WizardLock. It is empty until RegisterConnectionWizard has run,
// which CreateNewConn checks for.
TOrvinAdoConnection::WizardOpener& Wizard() {
    static TOrvinAdoConnection::WizardOpener opener;
    return opener;
}

}  // namespace

// A file database is described by its path alone. For a server the keywords are joined in the
// order they are held, with the password left out: host=db1, password=x, dbname=shop gives
// "host=db1 dbname=shop". Values are not quoted, so the result is for reading and not for
// connecting.
std::string DescribeConnectParams(const db::ConnectParams& params) {
    if (params.engine == db::EngineType::Sqlite) return params.path;
    std::string text;
    for (const auto& [key, value] : params.keywords) {
        if (SameText(key, "password")) continue;
        text += (text.empty() ? "" : " ") + key + "=" + value;
    }
    return text;
}

// The map is built on the first call and lives until the program ends, so the returned reference
// may be kept. A TConnMsg value without an entry here makes at() throw std::out_of_range; add the
// text together with the enumerator.
const TBiText& ConnectionText(TConnMsg id) {
    static const std::map<TConnMsg, TBiText> texts{
        {TConnMsg::ConnectError, {"خطأ فى الإتصال بقاعدة البيانات.", "Error in Datbase Connecttion."}},
        {TConnMsg::CreateNewConnection, {"انشاء اتصال جديد", "Create new connection "}},
        {TConnMsg::NotAvailable,
         {"قاعدة البيانات غير متاحة، برجاء إخبار مدير النظام.",
          "The database is not available; please tell the system administrator."}},
        {TConnMsg::NotAllowed,
         {"لا يمكن اختيار قواعد البيانات أو إنشاؤها أو ربطها أو حذفها إلا من جهاز الخادم نفسه أو بمفتاح الإعداد.",
          "Databases can be chosen, created, attached or dropped only from the server's own computer or with the "
          "setup key."}},
        {TConnMsg::CreateError, {"خطأ عند إنشاء قاعدة البيانات.", "Error While Creating Database."}},
        {TConnMsg::AttachError, {"خطأ عند ربط قاعدة البيانات.", "Error While Attaching Database."}},
        {TConnMsg::DropError,
         {"لا توجد صلاحية لحذف قاعدة بيانات الإس كيو إل.برجاء إخبار مدير النظام لحذفها.",
          "No Authority to Delete the MS SQL Server Database,Please tell Administrator to delete it Manualy."}},
        {TConnMsg::FileExists, {"الملف موجود.", "File Already Exists."}},
        {TConnMsg::BadServerDatabaseName,
         {"اسم قاعدة البيانات يتكون من حروف إنجليزية وأرقام والشرطة السفلية فقط، ويبدأ بحرف، ولا يزيد عن 63 حرفاً.",
          "The database name may hold only English letters, digits and the underscore, begins with a letter and "
          "has at most 63 characters."}},
        {TConnMsg::NotOurDatabase, {"قاعدة البيانات لاتخص البرنامج.", "Database doesn't belong to this program."}},
        {TConnMsg::MigrationCompleted, {"تمت عملية نقل البيانات  بنجاح ", "Migration process completed"}},
        {TConnMsg::MigrationFailed,
         {"خطأ عند تحويل قاعدة البيانات، سيتم حذف البيانات المرحلة.",
          "Error While Converting Database, Migrated Data will be deleted."}},
        {TConnMsg::OldDatabaseUnreadable,
         {"لا يمكن فتح قاعدة البيانات القديمة.", "The old database cannot be opened."}},
        {TConnMsg::NewDatabaseUnreachable,
         {"لا يمكن إنشاء قاعدة البيانات الجديدة أو فتحها.", "The new database cannot be created or opened."}},
    };
    return texts.at(id);
}

TServerLogin TServerLogin::Of(const TMMConnectionSettings& settings) {
    return {settings.ServerName, settings.SQLUsr, settings.SQlpasswrd, settings.Persist_Security_Info};
}

// "shop_1" and "_shop" pass, "1shop" and "my-shop" do not. The explicit ASCII ranges keep the
// answer independent of the locale, and the bytes of an accented or Arabic letter in UTF-8 fall
// outside them.
bool ValidServerDatabaseName(std::string_view name) {
    if (name.empty() || name.size() > 63) return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    // The empty name was turned away above, so there is a first character to look at.
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// The session's connection is held by reference and must outlive the manager.
TOrvinAdoConnection::TOrvinAdoConnection(Tx11AdoConnection& sessionConnection, TConfigFiles files, bool rightToLeft,
                                         TSetupRequester requester)
    : BiDiMode(rightToLeft), Requester(std::move(requester)), session_(sessionConnection), files_(std::move(files)) {}

TOrvinAdoConnection::~TOrvinAdoConnection() = default;

void TOrvinAdoConnection::ShowText(const TBiText& text) const { ShowErrorBoxBiDi(text.arabic, text.english, BiDiMode); }

void TOrvinAdoConnection::ShowText(TConnMsg id) const { ShowText(ConnectionText(id)); }

bool TOrvinAdoConnection::MayConfigure() const { return MayConfigureDatabases(files_.programIni, Requester); }

// True means refused, with the message already shown, so a caller only has to return.
bool TOrvinAdoConnection::RefuseUnlessAllowed() const {
    if (MayConfigure()) return false;
    ShowText(TConnMsg::NotAllowed);
    return true;
}

// A later registration replaces the earlier one for all managers of the process.
void TOrvinAdoConnection::RegisterConnectionWizard(WizardOpener opener) {
    std::lock_guard<std::mutex> lock(WizardLock());
    Wizard() = std::move(opener);
}

void TOrvinAdoConnection::CreateNewConn() {
    if (RefuseUnlessAllowed()) return;
    // What creations and migrations killed half-way left in the files folder, whose files
    // nobody would ever open, goes before the operator starts another.
    for (const std::string& stale : RemoveStaleWorkFiles(files_.filesFolder))
        Log("CreateNewConn: the unfinished file " + stale + " was removed");
    // The opener is copied under the lock and called after its release. The mutex is not
    // recursive, so a wizard that registered an opener while it was held would deadlock, and other
    // sessions would wait for the wizard.
    WizardOpener opener;
    {
        std::lock_guard<std::mutex> lock(WizardLock());
        opener = Wizard();
    }
    if (!opener) {
        WriteDebugLog("CreateNewConn: no connection wizard is registered");
        ShowText(TConnMsg::NotAvailable);
        return;
    }
    opener(*this);
}

// The settings go first, so ConnectionSettings is null whichever way this ends. The right is
// checked here although CreateNewConn checks it again, because a visitor whose database is missing
// should read NotAvailable and not NotAllowed.
void TOrvinAdoConnection::OpenWizardOrRefuse() {
    ConnectionSettings.reset();
    if (!MayConfigure()) {
        ShowText(TConnMsg::NotAvailable);
        return;
    }
    try {
        // The wizard opens in the language this byte names; the manager always writes 0.
        IniFile(files_.programIni).Write("Language", "LastLanguage", "0");
    } catch (const std::exception& e) {
        // A language that could not be written is only logged; the wizard opens all the same.
        WriteDebugLog("CreateNewConn: " + std::string(e.what()));
    }
    CreateNewConn();
}

// Anyone but the operator gets no question, having already been shown the connection error. The
// answer arrives through the callback, which holds this manager's pointer, so the manager must
// still exist when the operator replies.
void TOrvinAdoConnection::OfferNewConnection() {
    if (!MayConfigure()) return;
    const TBiText& question = ConnectionText(TConnMsg::CreateNewConnection);
    AskYesNoBox(BiDiMode ? question.arabic : question.english, false, [this](bool yes) {
        if (yes) OpenWizardOrRefuse();
    });
}

bool TOrvinAdoConnection::DoConnectDB() {
    const TBiMessageSink showMsg = [this](const TBiText& text) { ShowText(text); };
    std::string name;
    try {
        name = IniFile(files_.programIni).Read(kConnection, "DataSource", "");
    } catch (const std::exception& e) {
        // An unreadable ini leaves the name empty and is then handled like one without a
        // DataSource.
        WriteDebugLog("DoConnectDB: " + std::string(e.what()));
    }
    ConnectionSettings = std::make_unique<TMMConnectionSettings>(files_, showMsg);
    ConnectionSettings->InitConn();
    if (IsBlank(name)) {
        // A server given directly in the program ini is taken and configured by its name.
        ConnectionSettings->ReadDBSettings(name);
        if (!IsBlank(ConnectionSettings->DatabaseName)) {
            name = ConnectionSettings->DatabaseName;
            // Saved before the connection is tried, so a server that is down at this moment stays
            // configured, and the next call finds it by DataSource in the other branch.
            ConnectionSettings->SaveDBSettings();
            try {
                IniFile(files_.programIni).Write(kConnection, "DataSource", name);
            } catch (const std::exception& e) {
                WriteDebugLog("DoConnectDB: " + std::string(e.what()));
            }
        }
    } else {
        ConnectionSettings->ReadDBSettings(name);
    }
    // Reached from both branches: nothing was configured, or DataSource names a database whose
    // settings were not found.
    if (IsBlank(ConnectionSettings->DatabaseName)) {
        OpenWizardOrRefuse();
        return false;
    }
    if (OpenMainModuleSpecificConnection()) return true;
    OfferNewConnection();
    return false;
}

// Closing first matters because a refused file claim returns before Open: without it the session
// would stay on its former database while the caller is told false.
bool TOrvinAdoConnection::OpenMainModuleSpecificConnection() {
    session_.Close();
    return OpenAndKeepSettings(session_, "OpenMainModuleSpecificConnection");
}

bool TOrvinAdoConnection::OpenSpecificConnection() {
    Tx11AdoConnection test;
    const bool opened = OpenAndKeepSettings(test, "OpenSpecificConnection");
    test.Close();
    return opened;
}

bool TOrvinAdoConnection::OpenAndKeepSettings(Tx11AdoConnection& conn, std::string_view caller) {
    if (!ConnectionSettings) return false;
    try {
        const db::ConnectParams params = ConnectParamsFor(*ConnectionSettings);
        // The file is claimed before the connection learns of it. A refusal is thrown so that it
        // leaves through the handler that shows its own text instead of the general connection
        // error.
        if (params.engine == db::EngineType::Sqlite)
            if (auto refusal = ClaimFileDatabase(params.path)) throw TBiTextError(*refusal);
        conn.SetConnectParams(params);
        conn.Open();
    } catch (const TBiTextError& e) {
        ShowText(e.Message());
        return false;
    } catch (const std::exception& e) {
        // The database's own message names the server or file, never the password.
        WriteDebugLog(std::string(caller) + "(" + ConnectionSettings->DatabaseName + "): " + e.what());
        ShowText(TConnMsg::ConnectError);
        conn.Close();
        return false;
    }
    // Only settings that have just opened a connection get here, so a failed attempt never
    // overwrites what was saved. A failure to write the ini below is logged and still counts as
    // success, since the connection is open.
    ConnectionSettings->SaveDBSettings();
    try {
        IniFile(files_.programIni).Write(kConnection, "DataSource", ConnectionSettings->DatabaseName);
    } catch (const std::exception& e) {
        WriteDebugLog(std::string(caller) + ": " + e.what());
    }
    ConnectionSettings->ConnectionString = DescribeConnectParams(conn.ConnectParams());
    return true;
}

// Built afresh from the current settings without opening anything, so an edited setting shows here
// before it has been tried.
std::string TOrvinAdoConnection::GetSpecificConnection() const {
    if (!ConnectionSettings || ConnectionSettings->EngineType == etNone) return {};
    try {
        return DescribeConnectParams(ConnectParamsFor(*ConnectionSettings));
    } catch (const std::exception&) {
        return {};  // settings naming no database reach nothing
    }
}

void TOrvinAdoConnection::FillTableList(std::vector<std::string>& TablesList, Tx11AdoConnection& DBConnection) {
    TablesList = DBConnection.Db().TableNames();
}

// Goes through a temporary settings object so that server parameters come from ConnectParamsFor
// here as well. Its file locations are empty because it is neither read from nor saved to an ini.
db::ConnectParams TOrvinAdoConnection::GetSQLConnectParams(const TServerLogin& login, std::string_view dbName) {
    TMMConnectionSettings settings(TConfigFiles{});
    settings.EngineType = etSQLServer;
    settings.DatabaseName = std::string(dbName);
    settings.ServerName = login.ServerName;
    settings.SQLUsr = login.SQLUsr;
    settings.SQlpasswrd = login.SQlpasswrd;
    settings.Persist_Security_Info = login.Persist_Security_Info;
    return ConnectParamsFor(settings);
}

// A refusal has shown its message, but a failed open is only logged; a caller that gets nullptr
// can't tell the two apart.
std::unique_ptr<Tx11AdoConnection> TOrvinAdoConnection::GetSQLADOConnection(const TServerLogin& login,
                                                                            std::string_view dbName) {
    if (RefuseUnlessAllowed()) return nullptr;
    try {
        auto conn = std::make_unique<Tx11AdoConnection>();
        conn->SetConnectParams(GetSQLConnectParams(login, dbName));
        conn->Open();
        return conn;
    } catch (const std::exception& e) {
        WriteDebugLog("GetSQLADOConnection(" + std::string(dbName) + "): " + e.what());
        return nullptr;
    }
}

std::unique_ptr<Tx11AdoConnection> TOrvinAdoConnection::GetAccessADOConnection(const std::filesystem::path& dbFile) {
    if (RefuseUnlessAllowed()) return nullptr;
    try {
        db::ConnectParams params = db::ConnectParams::Sqlite(dbFile.string());
        // SQLite can create a missing file when opening it; this makes a wrong path fail instead
        // of leaving an empty database behind.
        params.mustExist = true;
        auto conn = std::make_unique<Tx11AdoConnection>();
        conn->SetConnectParams(std::move(params));
        conn->Open();
        return conn;
    } catch (const std::exception& e) {
        WriteDebugLog("GetAccessADOConnection(" + dbFile.string() + "): " + e.what());
        return nullptr;
    }
}

// The tables are checked before the version is read, so a foreign database is turned away before
// the query on Settings runs. An error on the way counts as not ours.
bool TOrvinAdoConnection::ValidateApplicationDatabase(Tx11AdoConnection& conn) {
    try {
        db::Connection& db = conn.Db();
        for (const char* table : {"Settings", "secUsers", "Items", "Trans_a", "Options"}) {
            if (!db.TableExists(table)) {
                ShowText(TConnMsg::NotOurDatabase);
                return false;
            }
        }
        // The row of user 0 wins, then the lowest User_ID and Dept_ID: among users 3, 0 and 1 it
        // is 0, among 3 and 1 it is 1. The CASE keeps a negative id from sorting ahead of 0.
        const Variant version = db.Scalar(
            "SELECT Setting_value FROM Settings WHERE Setting_id = 1 "
            "ORDER BY CASE WHEN User_ID = 0 THEN 0 ELSE 1 END, User_ID, Dept_ID LIMIT 1");
        // No version row: a database made without its first settings rows, which the
        // upgrade stamps current.
        const std::string stored = version.AsString();
        // A step of 0 or more means the upgrade knows the stored version.
        if (version.IsEmpty() || FirstUpgradeStep(stored) >= 0) return true;
        // A row that is there but blank gives no version to name in the refusal.
        if (IsBlank(stored))
            ShowText(TConnMsg::NotOurDatabase);
        else
            ShowText(RefusedVersionText(stored));
        return false;
    } catch (const std::exception& e) {
        WriteDebugLog("ValidateApplicationDatabase: " + std::string(e.what()));
        ShowText(TConnMsg::NotOurDatabase);
        return false;
    }
}

}  // namespace tallyra
