#include "shell/MainModule.h"

#include <iostream>
#include <stdexcept>

#include "common/AppLog.h"
#include "common/BlockCompressor.h"
#include "common/DataFrTools.h"
#include "common/DateTexts.h"
#include "common/ReportSession.h"
#include "common/ShopView.h"
#include "common/StoredVersions.h"
#include "common/WebCart.h"
#include "lib/DateTextFormat.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Random.h"
#include "common/Messages.h"
#include "shell/SessionConfig.h"
#include "shell/UserSecurity.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"

namespace tallyra {

namespace {
TUniMainModule::MainFormFactory& MainFormClass() {
    static TUniMainModule::MainFormFactory factory;
    return factory;
}

std::string WithSlash(const std::filesystem::path& p) {
    std::string s = p.lexically_normal().string();
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}
}  // namespace

struct TUniMainModule::TLogScope {
    explicit TLogScope(const std::filesystem::path& folder) : scope(folder) {}
    TAppLogFolderScope scope;
};

struct TUniMainModule::TReportScope {
    explicit TReportScope(const TReportContext& c) : context(c), scope(context) {}
    TReportContext context;
    TReportContextScope scope;
};

TUniMainModule::TUniMainModule(ui::TSessionStart start)
    : ui::TUniSession(std::move(start)), CustodyCash(Conn, LastError, [this] { return SessionConfigFiles(*this); }) {
    filesFolder_ = Folders().filesFolder;
}

TUniMainModule::~TUniMainModule() {
    // The forms go first: their destructors may still use the connection.
    CloseAllForms();
}

void TUniMainModule::RegisterMainForm(MainFormFactory factory) { MainFormClass() = std::move(factory); }

std::unique_ptr<ui::TUniForm> TUniMainModule::CreateMainForm() {
    return MainFormClass() ? MainFormClass()(*this) : nullptr;
}

TUniMainModule& UniMainModule() {
    auto* module = dynamic_cast<TUniMainModule*>(ui::CurrentSession());
    if (!module) throw std::logic_error("No session is served by this thread");
    return *module;
}

std::filesystem::path ResolveFilesFolder(const std::filesystem::path& programFolder, std::string value) {
    for (char& c : value)
        if (c == '\\') c = '/';
    value = TrimCopy(value);
    if (value.empty()) value = "files";
    std::filesystem::path p(value);
    return p.is_absolute() ? p.lexically_normal() : (programFolder / p).lexically_normal();
}

void TUniMainModule::UniGUIMainModuleCreate() {
    const ProgramFolders& folders = Folders();
    IniFile pathIni(folders.filesFolder / "DatabasePath.ini");
    ServerPath = WithSlash(folders.programFolder);
    filesFolder_ = ResolveFilesFolder(folders.programFolder, pathIni.Read("path", "current", "files"));
    FilesPath = WithSlash(filesFolder_);
    // A session without an address (none is served) remembers no language.
    if (!ClientAddress().empty()) LoadLanguage(ClientAddress(), "0", "0", "0");
    ApplyFormatSettings();
}

std::string TUniMainModule::MakeLanguageKey(std::string_view p1, std::string_view p2, std::string_view p3,
                                            std::string_view p4) {
    LangKeyParts = {std::string(p1), std::string(p2), std::string(p3), std::string(p4)};
    return "RTL_" + LangKeyParts[0] + "_" + LangKeyParts[1] + "_" + LangKeyParts[2] + "_" + LangKeyParts[3];
}

void TUniMainModule::LoadLanguage(std::string_view p1, std::string_view p2, std::string_view p3, std::string_view p4) {
    std::string key = MakeLanguageKey(p1, p2, p3, p4);
    SetRTL(IniFile(Folders().iniFile).ReadBool("Lang", key, false));
}

void TUniMainModule::SaveLanguage(bool arabic) {
    if (!LangKeyParts[0].empty()) {
        const std::string key =
            "RTL_" + LangKeyParts[0] + "_" + LangKeyParts[1] + "_" + LangKeyParts[2] + "_" + LangKeyParts[3];
        // A visitor stepping through addresses cannot grow the file without end.
        IniFile(Folders().iniFile).WriteNewest("Lang", key, arabic ? "1" : "0", kMaxLanguageKeys);
    }
    RestartSession();
}

void TUniMainModule::RestartSession() { Restart(); }

namespace {

// Date boxes and cells read the format of the session they serve.
const bool dateTextFormatInstalled = [] {
    SetSessionDateTextFormatSource([] {
        TDateTextFormat format;
        const auto* m = dynamic_cast<const TUniMainModule*>(ui::CurrentSession());
        if (!m) return format;
        const std::string pattern = TrimCopy(m->SetupData.DateFormat);
        const std::string separator = TrimCopy(m->SetupData.DateSeparator);
        if (!pattern.empty()) format.pattern = pattern;
        if (!separator.empty()) format.separator = separator[0];
        return format;
    });
    return true;
}();

// Every path that opens Conn passes here (the connection set-up, also when another path
// opened it), so no screen meets a connected session without its engines; each is made once.
void MakeSessionEngines(TUniMainModule& m) {
    if (m.Conn.Connected() && !m.CashLedger) m.CashLedger = std::make_unique<TCashLedger>(m.Conn);
    if (!m.Stock) m.Stock = TTStock::CreateUser(m.Conn);
    // The engine reads the session's settings (batches and expiry dates, sales tax).
    m.Stock->SetupData = &m.SetupData;
}

}  // namespace

bool TUniMainModule::SetUpConnection() {
    if (Conn.Connected()) {
        // Opened by another path (the first start): the engines may still be missing.
        MakeSessionEngines(*this);
        return true;
    }
    // Until somebody logs in, the session borrows a connection for each event (LeaveEvent
    // gives it back): a crowd of visitors holds no more connections than events run at once.
    if (!StaffLoggedIn() && !CustomerLoggedIn()) Conn.SetShared(true);
    if (!ConnManager)
        ConnManager = std::make_unique<TOrvinAdoConnection>(Conn, SessionConfigFiles(*this), RTL(), SetupRequester());
    ConnManager->DoConnectDB();
    // A database at a version this program does not know is not worked on: the upgrade
    // said why and left it as it is.
    if (UpgradeSessionDB().outcome == TUpgradeOutcome::UnknownVersion) Conn.Close();
    MakeSessionEngines(*this);
    return Conn.Connected();
}

bool TUniMainModule::DeleteStockDocument(int32_t storeId, int32_t transType, int32_t transId, std::string& refusal) {
    if (!Stock) Stock = TTStock::CreateUser(Conn);
    if (Stock->DelTransaction(storeId, transType, transId)) return true;
    refusal = Stock->ErrorMessage();
    return false;
}

TUpgradeResult TUniMainModule::UpgradeSessionDB() {
    TUpgradeResult result = RunDBUpgrade(Conn);
    if (!result.error.empty()) WriteAppLog("UpgradeSessionDB:" + result.error);
    if (!result.message.Text(RTL()).empty()) ShowMsg(nullptr, result.message.Text(RTL()));
    return result;
}

void TUniMainModule::LoadSettings(int32_t userId) {
    // The version is read before the rows: a save landing between the two makes the copy
    // look older than it is, never newer.
    const std::optional<int64_t> version = StoredSettingsVersion(Conn);
    tallyra::LoadSettings(Conn, userId, SetupData, SessionSettingsContext(*this));
    ApplyFormatSettings(SetupData.DateSeparator, SetupData.DateFormat);
    settingsUser_ = userId;
    settingsAsRead_ = SetupData;
    settingsVersion_ = version;
    // The shared settings were just read: the shop's copy is these.
    if (userId == 0) {
        sharedSettings_ = SetupData;
        sharedSettingsVersion_ = version;
        sharedSettingsCheckedIn_ = events_;
    }
}

const TAppSetupDataRec& TUniMainModule::SharedSettings() {
    // What one event builds (a page of cards, the cart) works with one state of the settings.
    if (sharedSettings_ && sharedSettingsVersion_ && events_ % 2 == 1 && sharedSettingsCheckedIn_ == events_)
        return *sharedSettings_;
    sharedSettingsCheckedIn_ = events_;
    const std::optional<int64_t> version = StoredSettingsVersion(Conn);
    // Without a version to compare (no database, or none readable) nothing read is kept.
    if (!sharedSettings_ || !version || sharedSettingsVersion_ != version) {
        TAppSetupDataRec rec;
        tallyra::LoadSettings(Conn, 0, rec, SessionSettingsContext(*this));
        sharedSettings_ = std::move(rec);
        sharedSettingsVersion_ = version;
    }
    return *sharedSettings_;
}

const TAppSetupDataRec* TUniMainModule::SharedSettingsAsRead() const {
    return sharedSettings_ && sharedSettingsVersion_ ? &*sharedSettings_ : nullptr;
}

bool TUniMainModule::SharedSettingsAreAt(int64_t version) {
    if (!sharedSettings_ || sharedSettingsVersion_ != version) return false;
    sharedSettingsCheckedIn_ = events_;
    return true;
}

bool TUniMainModule::SaveSettings(int32_t userId, const TAppSetupDataRec* shown) {
    // A record this session never read is written whole.
    if (!shown && settingsUser_) shown = &settingsAsRead_;
    const std::vector<TSettingWriteFailure> failures =
        tallyra::SaveSettings(Conn, userId, SetupData, SessionSettingsContext(*this), shown);
    // The save moved the version on: the shared copy is compared again at its next use.
    sharedSettingsCheckedIn_ = 0;
    for (const TSettingWriteFailure& failure : failures) ShowMsg(nullptr, failure.message.Text(RTL()));
    if (!failures.empty()) return false;
    // What other users saved and this save left alone comes into the record.
    if (settingsUser_) LoadSettings(*settingsUser_);
    return true;
}

void TUniMainModule::FollowStoredState() {
    // One event works with one state of the account and the settings.
    if (StoredStateFollowedInEvent()) return;
    storedStateCheckedIn_ = events_;
    if (!StaffLoggedIn() || !Conn.Connected()) return;
    if (const std::optional<TStoredVersions> now = ReadStoredVersions(Conn)) FollowVersions(*now);
}

// Only once the counters have been read on their own: a database that cannot answer them
// leaves the session as it is, and must not fail the unit that would read them.
bool TUniMainModule::StoredStateDue() {
    return !StoredStateFollowedInEvent() && StaffLoggedIn() && Conn.Connected() && accountsVersion_.has_value();
}

void TUniMainModule::FollowStoredVersions(const TStoredVersions& now) {
    if (StoredStateFollowedInEvent()) return;
    storedStateCheckedIn_ = events_;
    if (StaffLoggedIn()) FollowVersions(now);
}

void TUniMainModule::FollowVersions(const TStoredVersions& now) {
    try {
        const int32_t today = TodayIntDate();
        if (accountOf_ != UserInfo.User_ID) {
            accountOf_ = UserInfo.User_ID;  // logged in since: the login read the account
        } else if (now.accounts != accountsVersion_ || today != accountDay_) {
            std::string userText, rightsText;
            if (StoredStaffAccount(Conn, UserInfo.User_ID, userText, rightsText)) {
                UnpackUserPrivileges(userText, rightsText, UserInfo, UserScreenPrivileges);
            } else {
                WriteAppLog("FollowStoredState: the account of " + UserInfo.User_name + " can no longer log in");
                ClearUser();
                CurrStore_id = 0;
                accountOf_ = 0;
            }
        }
        accountsVersion_ = now.accounts;
        accountDay_ = today;
        if (settingsUser_ && settingsVersion_ != now.settings) {
            TAppSetupDataRec stored;
            const TSettingsContext context = SessionSettingsContext(*this);
            tallyra::LoadSettings(Conn, *settingsUser_, stored, context);
            FollowStoredChanges(SetupData, settingsAsRead_, stored, context.programFolder);
            settingsAsRead_ = std::move(stored);
            settingsVersion_ = now.settings;
            ApplyFormatSettings(SetupData.DateSeparator, SetupData.DateFormat);
        }
    } catch (const std::exception& e) {
        WriteAppLog("FollowStoredState:" + std::string(e.what()));
    }
}

bool TUniMainModule::CustomerStillLoggedIn() {
    if (!CustomerLoggedIn()) return false;
    if (events_ % 2 == 1 && customerCheckedIn_ == events_) return true;
    customerCheckedIn_ = events_;
    TStoredCustomer account = TStoredCustomer::Open;
    try {
        account = StoredCustomerAccount(Conn, UserInfo.User_ID, UserInfo.User_name);
    } catch (const std::exception& e) {
        // A database that cannot answer ends no login: what the customer asked fails on its own.
        WriteAppLog("CustomerStillLoggedIn:" + std::string(e.what()));
    }
    if (account == TStoredCustomer::Open) return true;
    WriteAppLog("CustomerStillLoggedIn: the account of customer " + std::to_string(UserInfo.User_ID) +
                " can no longer log in");
    ClearUser();
    CurrStore_id = 0;
    if (TShopHost* host = SessionShopHost()) host->CustomerLoggedOut();
    ShowMsg(nullptr, account == TStoredCustomer::Gone
                         ? CustomerAccountGoneText().Text(RTL())
                         : BiText("انتهى حساب هذا العميل: سجّل الدخول من جديد.",
                                  "This customer account has ended: log in again."));
    return false;
}

void TUniMainModule::ApplyFormatSettings(std::string_view dateSeparator, std::string_view dateFormat) {
    TFormatSettings f;  // the Arabic locale's formats
    if (!dateSeparator.empty()) f.DateSeparator = dateSeparator[0];
    if (!dateFormat.empty()) f.ShortDateFormat = std::string(dateFormat);
    f.ShortTimeFormat = "HH:mm";
    f.LongDateFormat = "hh:mm tt";
    FormatSettings = f;
}

std::string TUniMainModule::BiText(std::string_view arabicText, std::string_view englishText) const {
    return std::string(RTL() ? arabicText : englishText);
}

std::string TUniMainModule::NewGuidHex() { return RandomHex(16); }

std::string TUniMainModule::NewTempFileName(std::string_view extension, bool withPath) {
    std::filesystem::create_directories(filesFolder_ / "Temp");
    std::string name = NewGuidHex();
    if (!withPath) return name;
    return (filesFolder_ / "Temp" / (name + std::string(extension))).string();
}

std::string TUniMainModule::DocCheckIn(int32_t, std::string_view, std::string_view, std::string_view,
                                       std::string_view prefix, const std::filesystem::path& source, bool compressed) {
    try {
        std::string p = TrimCopy(prefix);
        // The stored name stays inside the documents folder whatever the prefix holds.
        if (p.find_first_of("/\\") != std::string::npos || p.find("..") != std::string::npos)
            throw std::invalid_argument("the prefix \"" + p + "\" is no plain name");
        std::string name = p.empty() ? NewGuidHex() : p + "_" + NewGuidHex();
        std::filesystem::create_directories(filesFolder_ / "files");
        if (compressed) {
            if (!CompressDocumentFile(source, filesFolder_ / "files" / name))
                throw std::runtime_error("cannot store " + source.filename().string());
        } else {
            std::filesystem::copy_file(source, filesFolder_ / "files" / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return name;
    } catch (const std::exception& e) {
        WriteAppLog(std::string("DocCheckIn:") + e.what());
        return {};
    }
}

std::string TUniMainModule::DocCopyOutForPreview(int32_t, std::string_view tableName, std::string_view,
                                                std::string_view criteria, std::string_view fileName, const Variant&,
                                                bool compressed, const db::Params& params) {
    if (fileName.empty()) return {};
    try {
        std::unique_ptr<Tx60ADODataSet> row =
            Conn.OpenRecordSet("Select * From " + std::string(tableName) + "  where " + std::string(criteria), true,
                               params);
        if (!row || row->RecordCount() == 0) {
            LastError = ReplaceWithFlags("The required document (@) not found in database!.", "@", criteria);
            return {};
        }
        // Stored names are the document store's own; one that is no plain name is refused
        // rather than followed out of the documents folder.
        const std::string name(fileName);
        if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
            throw std::invalid_argument("the stored name \"" + name + "\" is no plain name");
        const std::filesystem::path stored = filesFolder_ / "files" / name;
        if (!std::filesystem::is_regular_file(stored)) {
            WriteAppLog("DocCopyOutForPreview:File not found " + name);
            return {};
        }
        if (!compressed) return stored.string();
        // The name the user sees is the day, the second and the table; two documents shown
        // in one second each get a folder of their own, so neither overwrites the other.
        const std::filesystem::path folder = CacheFolder() / NewGuidHex();
        std::filesystem::create_directories(folder);
        const std::filesystem::path restored =
            folder / (std::to_string(TodayIntDate()) + "_" + std::to_string(TimeToIntHMS(Now())) +
                      std::string(tableName) + ".");
        if (!DecompressDocumentFile(stored, restored)) throw std::runtime_error("cannot restore " + name);
        return restored.string();
    } catch (const std::exception& e) {
        LastError = e.what();
        WriteAppLog(std::string("DocCopyOutForPreview:") + e.what());
        return {};
    }
}

bool TUniMainModule::OpenRecordSet(std::string_view name, std::unique_ptr<Tx60ADODataSet>& dataSet,
                                   std::string_view sql, bool readOnly, const db::Params& params) {
    dataSet.reset();
    try {
        auto ds = std::make_unique<Tx60ADODataSet>(&Conn);
        ds->CommandText = std::string(sql);
        ds->Parameters = params;
        ds->ReadOnly = readOnly;
        ds->Open();
        dataSet = std::move(ds);
        return true;
    } catch (const std::exception& e) {
        LastError = std::string(e.what()) + "\r\n" + std::string(sql);
        WriteAppLog("OpenRecordSet(" + std::string(name) + "):" + LastError);
        return false;
    }
}

bool TUniMainModule::OpenQuerySet(std::string_view name, std::unique_ptr<Tx60AdoQuery>& query, std::string_view sql,
                                  bool readOnly, const db::Params& params) {
    query.reset();
    try {
        auto q = std::make_unique<Tx60AdoQuery>(&Conn);
        q->SetSQLText(sql);
        q->Parameters = params;
        q->ReadOnly = readOnly;
        q->Open();
        query = std::move(q);
        return true;
    } catch (const std::exception& e) {
        LastError = std::string(e.what()) + "\r\n" + std::string(sql);
        WriteAppLog("OpenQuerySet(" + std::string(name) + "):" + LastError);
        return false;
    }
}

Variant TUniMainModule::DLookup_1(std::string_view tableName, std::string_view expression, std::string_view criteria,
                                  const db::Params& params) {
    Variant result = 0;
    std::string sql = "Select " + std::string(expression) + " From " + std::string(tableName);
    if (!TrimCopy(criteria).empty()) sql += " Where (" + std::string(criteria) + ")";
    try {
        std::unique_ptr<Tx60AdoQuery> q;
        if (OpenQuerySet("DLookup_1", q, sql, true, params)) {
            if (!q->IsEmpty() && q->FieldCount() > 0 && !q->Fields(0).IsNull()) result = q->Fields(0).Value();
            q->Close();
        }
    } catch (const std::exception& e) {
        LastError = e.what();
        WriteAppLog("DLookup_1:" + LastError + ":" + sql);
    }
    return result;
}

Variant TUniMainModule::DMax(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                             const db::Params& params) {
    return DLookup_1(tableName, "Max (" + std::string(fieldName) + ") As The_Max_Value", criteria, params);
}

Variant TUniMainModule::DMin(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                             const db::Params& params) {
    return DLookup_1(tableName, "Min (" + std::string(fieldName) + ") As The_Min_Value", criteria, params);
}

Variant TUniMainModule::DMin_1(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                               const db::Params& params) {
    return DMin(tableName, fieldName, criteria, params);
}

// ---- per-thread services while the session's event runs -----------------------------------

void TUniMainModule::EnterEvent() {
    ++events_;
    previousSink_ = SetThreadDialogSink(this);
    logScope_ = std::make_unique<TLogScope>(filesFolder_);
    if (!reportTools_) reportTools_ = std::make_unique<TDataFrTools>(*this);
    reportScope_ = std::make_unique<TReportScope>(
        TReportContext{this, filesFolder_, Folders().programFolder, &SetupData, reportTools_.get(),
                       [this] { return StaffLoggedIn(); }});
}

void TUniMainModule::LeaveEvent() {
    ++events_;
    // A logged-in user keeps the connection; a visitor's goes back to the pool.
    if (StaffLoggedIn() || CustomerLoggedIn())
        Conn.KeepOwnConnection();
    else
        Conn.GiveBackShared();
    reportScope_.reset();
    logScope_.reset();
    SetThreadDialogSink(previousSink_);
    previousSink_ = nullptr;
}

void TUniMainModule::LogError(std::string_view text) { WriteAppLogQuietly("Error:" + std::string(text)); }

// The library's dialogs become the session's message boxes.
void TUniMainModule::ShowDialog(TT11FormMsg d, std::function<void(bool)> onResult) {
    ui::TMessageBox box;
    box.Text = d.message;
    box.Caption = d.caption;
    box.Type = d.icon == TMsgIcon::Error ? ui::mtError : d.icon == TMsgIcon::Question ? ui::mtConfirmation : ui::mtInformation;
    auto result = [](TMsgButton b) {
        switch (b) {
            case TMsgButton::Ok: return ui::mrOk;
            case TMsgButton::Cancel: return ui::mrCancel;
            case TMsgButton::Yes: return ui::mrYes;
            case TMsgButton::No: return ui::mrNo;
        }
        return ui::mrOk;
    };
    box.Buttons.clear();
    for (TMsgButton b : d.buttons) {
        box.Buttons.push_back(result(b));
        box.ButtonCaptions.push_back(TT11FormMsg::ButtonCaption(b, d.rightToLeft));
    }
    if (box.Buttons.empty()) box.Buttons = {ui::mrOk};
    box.Default = result(d.focused);
    box.RightToLeft = d.rightToLeft;
    box.BoldText = d.boldMessage;
    ui::ShowMessageBox(std::move(box), [onResult = std::move(onResult)](ui::TModalResult r) {
        if (onResult) onResult(r == ui::mrOk || r == ui::mrYes);
    });
}

}  // namespace tallyra
