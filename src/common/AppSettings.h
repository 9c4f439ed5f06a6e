#pragma once
// The session's settings record and the Settings table it is kept in.
//
// A setting is a row (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) with its
// value as text: Booleans "True"/"False" ("0" also reads as false, any other number as
// true), numbers in decimal, texts as they are. User_ID tells the scope: 0 shared by all
// users, -1 a fixed installation value, a user's id for that user's own value. Dept_ID
// is always 0. The catalogue of ids, names, defaults and scopes is the stored format:
// another installation's database reads the same.
//
// LoadSettings reads every catalogue row into the record and inserts the missing ones
// with their defaults; SaveSettings writes the record back, whole or not at all. Each
// session holds its own record (the currency word forms included) and loads it on its own
// connection, so sessions never see each other's values until they load again; the
// version row tells a session cheaply when there is something new to load.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/AmountsInWords.h"
#include "lib/BiTextError.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

struct TCreditFooter {
    std::string Footer1, Footer2, Footer3, Footer4, Footer5;
};
struct TDebitsFooter {
    std::string Footer1, Footer2, Footer3, Footer4, Footer5;
};
struct TFirmInfo {
    std::string FirmName, Address, Phone, Fax;
    TCreditFooter CRFooter;
    TDebitsFooter DebFoorer;
};
// Positions and sizes of the elements of the barcode label, as texts.
struct TBarcodeLabel {
    std::string LabelWidth, LabelHeight;
    std::string HzItemNameHeader, VerItemNameHeader, HeightItemNameHeader, WidthItemNameHeader;
    std::string HzItemName, VerItemName, HeightItemName, WidthItemName;
    std::string HzBarcode, VerBarcode, HeightBarcode, WidthBarcode;
    std::string HzItemNo, VerItemNo, HeightItemNo, WidthItemNo;
    std::string HzItemPriceHeader, VerItemPriceheader, HeightItemPriceHeader, WidthItemPriceHeader;
    std::string HzCurrency, VerCurrency, HeightCurrency, WidthCurrency;
    std::string HzItemPrice, VerItemPrice, HeightItemPrice, WidthItemPrice;
};
struct TBarCodeInfo {
    int32_t LabelType = 0, Printer = 0, commport = 0;
    std::string company;
    int32_t barratio = 0, bartype = 0, barheight = 0, barlength = 0, Itemsize = 0;
    int32_t companyh = 0, companyv = 0, barcodeh = 0, barcodev = 0, itemnoh = 0, itemnov = 0;
    int32_t itemnameh = 0, itemnameV = 0, priceh = 0, pricev = 0, SpriceH = 0, SpriceV = 0;
};
struct TRecieptInfo {
    int32_t rWidth = 0;
    std::string Header1, Header2, Header3, Footer1, Footer2, Footer3;
};

// The Arabic currency word forms before any load: singular, dual, plural, and the form
// after eleven to ninety-nine.
inline const std::array<std::string, 4> kDefaultCurrencyNames = {"ريال", "ريالان", "ريالات", "ريالاً"};

// The session's settings. Arrays the original indexed from 1 are indexed from 0 here
// (CurrNames[0] is the first name, Audit_1[0] the first caption).
struct TAppSetupDataRec {
    bool ShowDesign = false;
    bool TimeAM_PM = false;
    std::array<std::string, 10> AdviseFooter;
    std::string Version;
    TFirmInfo FirmInfo;
    TBarcodeLabel BarcodeLabel;
    TBarCodeInfo BarCodeInfo;
    int32_t BarCodePrinter = 0;
    int32_t DefaultPrinter = 0;
    std::string PhotosPath;
    std::string DesktopBackground;
    int16_t Language = 0;
    bool UseHijri = false;
    bool UseHijriDate = false;
    bool ShowHijriInReport = false;
    bool DoBackup = false;
    int32_t BackupCount = 0;
    std::string BackupPath;
    bool BackupOnExit = false;
    bool BackupOnceDaily = false;
    int32_t BackupLastDate = 0;
    std::string LogoPath;
    std::array<std::string, 4> CurrNames;  // no row loads these; see CurrencyNames
    std::string MainFormBackground;
    std::array<std::string, 5> Audit_1;
    std::array<std::string, 5> Audit_2;
    bool RestrictUser = false;
    int32_t Valid_days = 0;
    std::string Photos;  // the data folder + "Photos/"
    bool SaveRepQuery = false;
    int32_t IconSize = 0;
    bool UseExpireDate = false;
    int32_t CashCustomer = 0;
    std::string DateFormat;
    std::string DateSeparator;
    bool UseDefaultStore = false;
    std::string DStoreNo;
    std::string DStoreName;
    bool UsePOS = false;
    int32_t POSNo = 0;
    std::string POSName;
    bool UseCashCustomer = false;
    bool UseGeneralVendor = false;
    bool AutomaticInvoicePayment = false;
    bool UseTotalsAproxNearstInt = false;
    bool UseTotalsAproxHieghtHalf = false;
    int32_t MaxInvoiceOutlayPercent = 0;
    bool PreviewReceipt = false;
    bool LinkToAccounts = false;
    std::string AccountsPath;
    int32_t AccFirm_id = 0;
    int32_t AccYear_id = 0;
    Currency AccSales, AccCust, AccPurchase, AccVendor, AccCash, AccBank;
    int32_t AccUser = 0;
    bool Show_Del_Document = false;
    bool UsePostpenedInvoices = false;
    bool PosponedInvoiceAffectStock = false;
    bool PurchaseAffectCashBox = false;
    bool UseReceiptinPOSEndOfDayRep = false;
    int32_t ReceiptPrinter = 0;
    TRecieptInfo RecieptInfo;
    bool LinktoMainStock = false;
    int32_t ServerStock_ID = 0;
    int32_t ClientStock_ID = 0;
    int32_t ExpiryStock_ID = 0;
    int32_t Items_Stock_Log_P_ID = 0;
    int32_t Items_Log_Stock_Time = 0;
    Currency SalesTax;
    std::string WebDStoreNo;
    std::string WebDStoreName;
    bool ShowTaxInProductDetails = false;
    bool ShowTaxinCart = false;
    int32_t NoOfColumnMainPage = 0;
    bool ShowonlyItemshasStock = false;
    int32_t AutoMailSendLastDate = 0;
    bool AllowMailSender = false;
    std::string MailSenderAdress;
    // Replayed to the mail server only: never put into a widget, a page or a log.
    std::string MailSenderPassword;
    std::string MailHost;
    std::string MailBCC;
    std::string MailCC;
    int32_t MailPort = 0;
    std::string MessageOrderA;
    std::string MessageOrderE;

    // The Arabic currency word forms the amounts in words of this session read (rows 104
    // to 107), kept with the session's settings rather than in the process.
    std::array<std::string, 4> CurrencyNames = kDefaultCurrencyNames;
};

// The currency forms of the record for AmountToArabicWords.
TArabicNameForms ArabicCurrencyNameForms(const TAppSetupDataRec& rec);

// Scopes of a catalogue row.
enum class TSettingScope { Shared, Fixed, User };

// What a load or save needs besides the connection.
struct TSettingsContext {
    // The program folder: the defaults of the backup, background and data folders lie
    // under it.
    std::filesystem::path programFolder;
    // The session's application log (WriteAppLog); the library log when empty.
    std::function<void(const std::string&)> appLog;
};

// A row that could not be written, with a message for the user.
struct TSettingWriteFailure {
    int settingId = 0;
    std::string settingName;
    TBiText message;
};

// The printer rows (BarCodePrinter, ReceiptPrinter, DefaultPrinter) hold indexes into the
// server's printer list. A server here has no printer list, so load and save leave those
// rows as they are stored and the record's printer fields keep their values.
//
// Fills rec from the Settings rows of the user (scope U) and the shared and fixed rows,
// inserting every missing row with its default. A row that cannot be read as its field's
// type gives the field its default (logged, the row left as it is). When the table cannot
// be read every field gets its default. Never raises.
void LoadSettings(Tx11AdoConnection& conn, int32_t userId, TAppSetupDataRec& rec, const TSettingsContext& context);
// LoadSettings, then, when DoBackup is set: an empty BackupPath becomes the program
// folder's "Backup/", and the BackupPath folder is created when missing.
void LoadSettingsFromConnection(Tx11AdoConnection& conn, int32_t userId, TAppSetupDataRec& rec,
                                const TSettingsContext& context);
// The rows of rec the Settings table cannot hold (a value longer than kSettingValueMax),
// each with its message; empty when the whole record can be saved.
std::vector<TSettingWriteFailure> CheckSettings(const TAppSetupDataRec& rec, const TSettingsContext& context);
// Writes every catalogue row from rec, and raises the settings' version, in one unit of
// work, or nothing at all: every value is checked (CheckSettings) before the first row is
// written, and a refusal of the database rolls the whole unit back. The failures are
// logged and returned; empty when the record was saved. With shown (the record as the user
// was shown it), only the rows rec holds otherwise are written: another user may have saved
// the others since, and what this user left alone stays as that user saved it.
std::vector<TSettingWriteFailure> SaveSettings(Tx11AdoConnection& conn, int32_t userId, const TAppSetupDataRec& rec,
                                               const TSettingsContext& context,
                                               const TAppSetupDataRec* shown = nullptr);

// One row: the stored value, or the default (inserted when the row is missing; also for a
// Null or empty value). Raises db::DbError when the table cannot be read or written.
Variant ReadSettingOrDefault(Tx11AdoConnection& conn, int settingId, std::string_view settingName,
                             const Variant& pDefault, int32_t userId);
// Writes one row (inserted when missing; an empty Setting_name gets the name) and raises
// the settings' version, in one unit. Raises db::DbError on failure, TBiTextError for a
// value longer than a setting holds.
void WriteSettingRow(Tx11AdoConnection& conn, int settingId, std::string_view settingName, const Variant& value,
                     int32_t userId);

// The settings' version the database holds (Settings_Version): raised by every save, of
// this server process or of another sharing the database. A session that keeps a copy of
// the settings reads it first and reads the settings again only once it moved on. nullopt
// when it cannot be read.
std::optional<int64_t> StoredSettingsVersion(Tx11AdoConnection& conn);
// A session's record after the table changed under it: every row whose stored value moved
// from before (the rows as the session last read them) to now takes its new value; the rest
// of rec stays as the session holds it.
void FollowStoredChanges(TAppSetupDataRec& rec, const TAppSetupDataRec& before, const TAppSetupDataRec& now,
                         const std::filesystem::path& programFolder);

// The most characters a Setting_value holds.
inline constexpr size_t kSettingValueMax = 128;

// The catalogue, for the settings screens and the tests: id, name, scope and the default
// as stored text (empty for the printer rows, whose default is the current printer).
struct TSettingCatalogueEntry {
    int settingId;
    std::string settingName;
    TSettingScope scope;
    Variant defaultValue;
    bool printerRow;
};
std::vector<TSettingCatalogueEntry> SettingsCatalogue(const std::filesystem::path& programFolder);

}  // namespace tallyra
