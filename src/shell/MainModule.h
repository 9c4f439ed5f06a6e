#pragma once
// The session module: one per browser session, the one place where a session keeps its
// state. Every subsystem reaches the session it serves through UniMainModule().
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/AppSettings.h"
#include "common/SessionServices.h"
#include "common/UserRights.h"
#include "common/WebCart.h"
#include "engine/CashLedgerss.h"
#include "engine/CustodyCash.h"
#include "engine/Stock.h"
#include "lib/LibraryDialogs.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Session.h"
#include "shell/OrvinAdoConnection.h"
#include "shell/SchemaUpgrade.h"

namespace tallyra {

class TDataFrTools;
class TUserSecurity;

// The date and time formats of one session. The process keeps none: sessions run on
// parallel threads, and each formats with its own.
struct TFormatSettings {
    char DateSeparator = '/';
    std::string ShortDateFormat = "dd/MM/yy";
    std::string LongDateFormat = "hh:mm tt";
    std::string ShortTimeFormat = "HH:mm";
    std::string LongTimeFormat = "hh:mm:ss tt";
    std::string TimeAMString = "ص";
    std::string TimePMString = "م";
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
};

// UserInfo and UserScreenPrivileges, the logged-in user and that user's rights, come with
// TSessionUser: cleared until a login of this session unpacks the account's texts.
class TUniMainModule : public ui::TUniSession,
                       public TSessionUser,
                       public TSessionServices,
                       private LibraryDialogSink {
public:
    explicit TUniMainModule(ui::TSessionStart start);
    ~TUniMainModule() override;

    // The parts of the client's language key, kept so that SaveLanguage writes the key
    // LoadLanguage read.
    std::array<std::string, 4> LangKeyParts;
    // The last error of the module's data routines; never cleared.
    std::string LastError;
    // The store the session works in; 0 until a staff user chooses one.
    int32_t CurrStore_id = 0;
    // The session's files folder, ending in "/": "Database.ini", "Reports/", the
    // application log, "Temp/" and the stored documents "files/".
    std::string FilesPath;
    // The program folder, ending in "/".
    std::string ServerPath;
    // The session's database connection, opened by the connection manager.
    Tx11AdoConnection Conn;
    TFormatSettings FormatSettings;

    // The settings record: the shared settings when the main form first shows, the
    // user's own at every login. A row another session or process saves meanwhile comes
    // into it at this session's next test of a right (see FollowStoredState).
    TAppSetupDataRec SetupData;
    // The connection manager that opened Conn (made by the first connection set-up).
    std::unique_ptr<TOrvinAdoConnection> ConnManager;

    // The session's money-ledger engine, made on Conn by the first connection set-up.
    std::unique_ptr<TCashLedger> CashLedger;
    // The session's stock engine, made on Conn by the first connection set-up (also when
    // the connection could not be opened: its operations then refuse).
    std::unique_ptr<TTStock> Stock;

    // The session's custody cash engine on Conn; its failures land in LastError. The
    // module carries its operations under their own names, below.
    TCustodyCash CustodyCash;

    // The account service, made on Conn each time a login dialog is shown.
    std::unique_ptr<TUserSecurity> UserSecurity;

    // The web shop's cart of this session; a new session starts with an empty one.
    TCartList CartList;

    // The connection set-up of the main form and both login dialogs, while Conn is still
    // closed: the connection manager opens the configured database (offering a new
    // connection to the operator when it cannot), then the schema upgrade runs. When Conn
    // is already open (the first start opened it), it only gets the engines it lacks. True
    // when Conn is open afterwards.
    bool SetUpConnection();
    // Who this session is to the database set-up rule: its address, setup key, and whether
    // it came through a proxy.
    TSetupRequester SetupRequester() const { return {ClientAddress(), SetupKey(), ClientForwarded()}; }
    // The shared services' view of the session.
    Tx11AdoConnection& SessionConnection() override { return Conn; }
    int32_t SessionStoreId() const override { return CurrStore_id; }
    const TAppSetupDataRec& SessionSettings() const override { return SetupData; }
    const TAppSetupDataRec& FirmSettings() override { return SharedSettings(); }
    bool DeleteStockDocument(int32_t storeId, int32_t transType, int32_t transId, std::string& refusal) override;
    // The schema upgrade on Conn; its message, when it has one, is shown to the user.
    TUpgradeResult UpgradeSessionDB();
    // The settings record from the Settings table (userId 0: the shared settings), then
    // the session's formats from its date separator and format.
    void LoadSettings(int32_t userId);
    // Writes the record back, all of it or nothing; false, with what could not be written
    // shown to the user, when nothing was saved. Only the rows the record holds otherwise
    // than shown (the record a settings screen showed; by default the rows as this session
    // last read them) are written: a row left alone stays as another user may have saved it
    // since. Afterwards the record is read again.
    bool SaveSettings(int32_t userId, const TAppSetupDataRec* shown = nullptr);
    // The shared settings (user 0), whatever user the session's own record is for: read
    // once for the session, and again once the settings' version in the database moved on
    // (a save by this server process or by another sharing the database); the version,
    // one read of one row, is compared once an event (a save of this session's own
    // compares it again), and at every call outside events.
    const TAppSetupDataRec& SharedSettings();
    // For a reader that reads the settings' version within its own statement rather than
    // asking first (a page of the shop: one round trip, not two): the copy as last read,
    // null when there is none or its version is unknown. The reader then confirms it with
    // SharedSettingsAreAt and, when it is older, reads again with SharedSettings.
    const TAppSetupDataRec* SharedSettingsAsRead() const;
    // Whether the copy is of the version the reader's statement read; if so it stands for
    // the rest of the event, as a version SharedSettings compared would.
    bool SharedSettingsAreAt(int64_t version);

    // The session's instance of a screen class (made with this module).
    template <class F>
    F& Form() {
        return FormOf<F>(*this);
    }

    // The creation handler: files folder, language of the client's address, formats.
    void UniGUIMainModuleCreate();
    // "RTL_" + the four parts joined by "_"; keeps the parts.
    std::string MakeLanguageKey(std::string_view part1, std::string_view part2, std::string_view part3,
                                std::string_view part4);
    void LoadLanguage(std::string_view part1, std::string_view part2, std::string_view part3, std::string_view part4);
    // Remembers the language for the client's address (the most recent kMaxLanguageKeys
    // addresses are kept, the oldest dropped), then restarts the session.
    void SaveLanguage(bool arabic);
    static constexpr size_t kMaxLanguageKeys = 10000;
    void RestartSession();
    // The session's formats from the Arabic locale, with the settings record's date
    // separator and short date format where they are given (empty keeps the locale's).
    void ApplyFormatSettings(std::string_view dateSeparator = {}, std::string_view dateFormat = {});
    std::string BiText(std::string_view arabicText, std::string_view englishText) const;

    // 32 upper-case hexadecimal digits of 16 random bytes.
    static std::string NewGuidHex();
    // FilesPath + "Temp/" + NewGuidHex() + extension (the folder is created), or the hex
    // digits alone.
    std::string NewTempFileName(std::string_view extension, bool withPath);
    // Copies a file into FilesPath + "files/" under prefix + "_" + NewGuidHex() (or the
    // hex alone), in the block format when compressed is set, and returns that name; empty
    // when it fails (logged). The user id, table, field and criteria are the caller's
    // business.
    std::string DocCheckIn(int32_t userId, std::string_view tableName, std::string_view fieldName,
                           std::string_view criteria, std::string_view prefix, const std::filesystem::path& source,
                           bool compressed);
    // The file to show for a stored document: its path in FilesPath + "files/", or, for a
    // document stored compressed, a restored copy in a folder of its own in the session's
    // cache folder (which the browser can be served from), named for the day, the second and
    // the table. Empty when the name is empty or no plain name, when the
    // document's row is missing (LastError says so) or its file is (the application log says
    // so). The document's row is "Select * From " + table + " where " + criteria, the
    // criteria's values bound.
    std::string DocCopyOutForPreview(int32_t userId, std::string_view tableName, std::string_view fieldName,
                                     std::string_view criteria, std::string_view fileName, const Variant& spare,
                                     bool compressed, const db::Params& params = {});

    // Data routines on Conn: failures end in LastError and one application-log line; the
    // caller gets an empty dataset or 0. Values of criteria are bound ("?" in the text).
    bool OpenRecordSet(std::string_view name, std::unique_ptr<Tx60ADODataSet>& dataSet, std::string_view sql,
                       bool readOnly, const db::Params& params = {});
    bool OpenQuerySet(std::string_view name, std::unique_ptr<Tx60AdoQuery>& query, std::string_view sql,
                      bool readOnly, const db::Params& params = {});
    Variant DLookup_1(std::string_view tableName, std::string_view expression, std::string_view criteria,
                      const db::Params& params = {});
    Variant DMax(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                 const db::Params& params = {});
    Variant DMin(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                 const db::Params& params = {});
    Variant DMin_1(std::string_view tableName, std::string_view fieldName, std::string_view criteria,
                   const db::Params& params = {});

    // The custody cash engine's operations (see engine/CustodyCash.h).
    Currency CashAmount(int32_t user, int32_t day) { return CustodyCash.CashAmount(user, day); }
    Currency PreviousCashAmount(int32_t day) { return CustodyCash.PreviousCashAmount(day); }
    Currency PreviousCashAmountUser(int32_t day, int32_t user) { return CustodyCash.PreviousCashAmountUser(day, user); }
    void CurrentCashAmount(int32_t day, Currency& credits, Currency& debits) {
        CustodyCash.CurrentCashAmount(day, credits, debits);
    }
    void CurrentCashAmountUser(int32_t day, int32_t user, Currency& credits, Currency& debits) {
        CustodyCash.CurrentCashAmountUser(day, user, credits, debits);
    }
    Currency CheckAmount(int32_t day, int32_t user) { return CustodyCash.CheckAmount(day, user); }
    Currency PreviousCheckAmount(int32_t day) { return CustodyCash.PreviousCheckAmount(day); }
    Currency PreviousCheckAmountUser(int32_t day, int32_t user) {
        return CustodyCash.PreviousCheckAmountUser(day, user);
    }
    void CurrentCheckAmount(int32_t day, Currency& credits, Currency& debits) {
        CustodyCash.CurrentCheckAmount(day, credits, debits);
    }
    void CurrentCheckAmountUser(int32_t day, int32_t user, Currency& credits, Currency& debits) {
        CustodyCash.CurrentCheckAmountUser(day, user, credits, debits);
    }
    Currency CreditCardAmount(int32_t day, int32_t user) { return CustodyCash.CreditCardAmount(day, user); }
    Currency PreviousCreditCardAmount(int32_t day) { return CustodyCash.PreviousCreditCardAmount(day); }
    Currency PreviousCreditCardAmountUser(int32_t day, int32_t user) {
        return CustodyCash.PreviousCreditCardAmountUser(day, user);
    }
    void CurrentCreditCardAmount(int32_t day, Currency& credits, Currency& debits) {
        CustodyCash.CurrentCreditCardAmount(day, credits, debits);
    }
    void CurrentCreditCardAmountUser(int32_t day, int32_t user, Currency& credits, Currency& debits) {
        CustodyCash.CurrentCreditCardAmountUser(day, user, credits, debits);
    }
    bool UpdateCashLedger(int32_t user, int32_t day, Currency moneyIn, Currency moneyOut) {
        return CustodyCash.UpdateCashLedger(user, day, moneyIn, moneyOut);
    }
    bool UpdateCustLedger(int32_t user, int32_t day, Currency custodian, Currency debits, Currency credits) {
        return CustodyCash.UpdateCustLedger(user, day, custodian, debits, credits);
    }
    bool DeleteVoucher(int32_t voucherType, int32_t voucherId) {
        return CustodyCash.DeleteVoucher(voucherType, voucherId);
    }
    bool LockForVoucher(bool box, Currency custodian) { return CustodyCash.LockForVoucher(box, custodian); }
    bool Exec_1(std::string_view statements, const db::Params& params = {}) {
        return CustodyCash.Exec_1(statements, params);
    }
    void DSum(std::string_view table, std::string_view expression, Variant& value, std::string_view criteria,
              const db::Params& params = {}) {
        CustodyCash.DSum(table, expression, value, criteria, params);
    }
    bool GetConnectionType2() { return CustodyCash.GetConnectionType2(); }
    void GetServerDateTime(int32_t& day, int32_t& time) { CustodyCash.GetServerDateTime(day, time); }

    // The class of every session's main form (registered by the main form's unit).
    using MainFormFactory = std::function<std::unique_ptr<ui::TUniForm>(TUniMainModule&)>;
    static void RegisterMainForm(MainFormFactory factory);

protected:
    void OnCreate() override { UniGUIMainModuleCreate(); }
    std::unique_ptr<ui::TUniForm> CreateMainForm() override;
    void EnterEvent() override;
    void LeaveEvent() override;
    void LogError(std::string_view text) override;

private:
    void ShowDialog(TT11FormMsg dialog, std::function<void(bool)> onResult) override;
public:
    // Before a right is tested, once per event of a staff session: the logged-in user's
    // account and rights, and the settings record, read again where another session changed
    // them since this one read them (an account deleted, made a group or expired logs the
    // session out). Events that test no right (a code typed into a line) read nothing more.
    void FollowStoredState() override;
    bool StoredStateDue() override;
    void FollowStoredVersions(const TStoredVersions& now) override;
    // Read at most once per event.
    bool CustomerStillLoggedIn() override;

private:
    LibraryDialogSink* previousSink_ = nullptr;
    std::filesystem::path filesFolder_;
    // The session's copy of the shared settings and the process's settings writes it saw.
    std::optional<TAppSetupDataRec> sharedSettings_;
    // The user SetupData was last read for, the rows as read then and their version.
    std::optional<int32_t> settingsUser_;
    TAppSetupDataRec settingsAsRead_;
    std::optional<int64_t> settingsVersion_;
    // The account the session's user record was last compared for, the accounts' version
    // and the day then (an account expires with the day).
    int32_t accountOf_ = 0;
    std::optional<int64_t> accountsVersion_;
    int32_t accountDay_ = 0;
    std::optional<int64_t> sharedSettingsVersion_;
    // One more at each event's start and end (odd while one runs), and its value when the
    // shared settings' version was last compared: within one event the settings are
    // taken as they were when it first asked.
    uint64_t events_ = 0;
    uint64_t sharedSettingsCheckedIn_ = 0;
    uint64_t storedStateCheckedIn_ = 0;
    uint64_t customerCheckedIn_ = 0;
    bool StoredStateFollowedInEvent() const { return events_ % 2 == 1 && storedStateCheckedIn_ == events_; }
    void FollowVersions(const TStoredVersions& now);
    struct TLogScope;
    std::unique_ptr<TLogScope> logScope_;
    // The report routines' view of this session, installed around each event.
    std::unique_ptr<TDataFrTools> reportTools_;
    struct TReportScope;
    std::unique_ptr<TReportScope> reportScope_;
};

// The session module of the session served by the calling thread. Throws std::logic_error
// when the thread serves none.
TUniMainModule& UniMainModule();

// The session's files folder as "DatabasePath.ini" names it: absolute paths as they are,
// anything else below the program folder; backslashes read as folder separators.
std::filesystem::path ResolveFilesFolder(const std::filesystem::path& programFolder, std::string value);

}  // namespace tallyra
