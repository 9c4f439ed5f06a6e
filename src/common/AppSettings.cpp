/*
 * Loads, checks and saves the program's settings, which live as text rows in the Settings table
 * and as typed fields in one record. A catalogue ties each setting id to its record field through
 * a pair of set and get functions, so loading, checking, saving and comparing are all loops over
 * the same list. A load converts the stored texts, falls back to defaults and inserts the rows
 * that are absent. A save turns the fields back into text, writes them in one transaction and
 * raises a stored version, by which other sessions can notice the change.
 */
#include "common/AppSettings.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "common/SchemaVersion.h"
#include "common/StoredVersions.h"
#include "lib/IntegerText.h"
#include "lib/LibraryDialogs.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"

namespace tallyra {

// Filled by position: CurrencyNames holds the single, dual, plural and mnwan forms in that order,
// as rows 104 to 107 do.
TArabicNameForms ArabicCurrencyNameForms(const TAppSetupDataRec& rec) {
    return {rec.CurrencyNames[0], rec.CurrencyNames[1], rec.CurrencyNames[2], rec.CurrencyNames[3]};
}

namespace {

using Scope = TSettingScope;

// The type a row's text is read as.
enum class Kind { Bool, Int, Curr, Text, DataFolder };

// One catalogue row with the record field it fills.
struct Row {
    int id;
    std::string name;
    // Chooses the User_ID the stored row carries, through ScopeUser.
    Scope scope;
    Variant def;
    Kind kind;
    // Printer rows are only listed by SettingsCatalogue; loading, checking, saving and following
    // changes all pass over them.
    bool printer = false;
    // Stores the converted value in the record, and reads it back for saving.
    std::function<void(TAppSetupDataRec&, const Variant&)> set;
    std::function<Variant(const TAppSetupDataRec&)> get;
};

// Setting calls Assign with the record field itself, so the field's type picks the overload. A
// field of a new type needs an overload here and a branch in Setting's choice of kind.
void Assign(bool& field, const Variant& v) { field = v.AsBool(); }
void Assign(int32_t& field, const Variant& v) { field = v.AsInt(); }
void Assign(Currency& field, const Variant& v) { field = v.AsCurrency(); }
void Assign(std::string& field, const Variant& v) { field = v.AsString(); }

// A row kept in the record field that field(record) names; its type decides how the
// stored text is read.
template <typename Get>
Row Setting(int id, std::string name, Scope scope, Variant def, Get field) {
    using T = std::remove_cvref_t<decltype(field(std::declval<TAppSetupDataRec&>()))>;
    // Every type other than the three named ends up as Text; Assign then has to accept it, or the
    // row does not compile.
    const Kind kind = std::is_same_v<T, bool>       ? Kind::Bool
                      : std::is_same_v<T, Currency> ? Kind::Curr
                      : std::is_same_v<T, int32_t>  ? Kind::Int
                                                    : Kind::Text;
    // The values follow the order of Row's members. Both functions hold their own copy of field, a
    // generic lambda that works on a constant record for reading and on a changeable one for
    // storing.
    return {id,
            std::move(name),
            scope,
            std::move(def),
            kind,
            false,
            [field](TAppSetupDataRec& r, const Variant& v) { Assign(field(r), v); },
            [field](const TAppSetupDataRec& r) { return Variant(field(r)); }};
}

template <typename Get>
Row PrinterRow(int id, std::string name, Get field) {
    // Printer rows carry an unset default; no load reads it, because loads pass over them.
    Row row = Setting(id, std::move(name), Scope::User, Variant(), field);
    row.printer = true;
    return row;
}

// The folder text with one trailing separator, as the defaults are written.
std::string FolderText(const std::filesystem::path& folder) {
    // "/srv/app" becomes "/srv/app/" and "/srv/app/" stays as it is, so a name can be added
    // straight after.
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

// Row 166 adds this on loading, and DataFolderOf takes the same ending off on saving. The two must
// match; if they differed, the path would grow with each load and save.
constexpr std::string_view kPhotosFolder = "Photos/";

// The data folder of a Photos folder: without its final "Photos/" (or the "Photos\"
// of rows written on another system).
std::string DataFolderOf(const std::string& photos) {
    // "/srv/Data/Photos/" gives "/srv/Data/". A text without either ending comes back whole.
    for (std::string_view suffix : {std::string_view("Photos/"), std::string_view("Photos\\")})
        if (photos.size() >= suffix.size() && photos.compare(photos.size() - suffix.size(), suffix.size(), suffix) == 0)
            return photos.substr(0, photos.size() - suffix.size());
    return photos;
}

// The order of the rows matters: a load sets the fields in this order, so of two rows with one
// field the later wins. The ids are the keys of the stored rows; changing one makes loads take the
// default and insert a new row, leaving the old value behind.
std::vector<Row> BuildCatalogue(const std::filesystem::path& programFolder) {
    const std::string p = FolderText(programFolder);
    constexpr Scope S = Scope::Shared, F = Scope::Fixed, U = Scope::User;
    std::vector<Row> rows;
    auto add = [&](Row row) { rows.push_back(std::move(row)); };

    // clang-format off

    add(Setting(1, "Version", S, std::string(kSchemaVersion), [](auto& r) -> auto& { return r.Version; }));
    add(Setting(3, "DoBackup", S, false, [](auto& r) -> auto& { return r.DoBackup; }));
    add(Setting(4, "BackupPath", S, p + "BackUp/", [](auto& r) -> auto& { return r.BackupPath; }));
    add(Setting(5, "BackupLastDate", S, 0, [](auto& r) -> auto& { return r.BackupLastDate; }));
    add(Setting(6, "BackupCount", S, 10, [](auto& r) -> auto& { return r.BackupCount; }));
    add(Setting(100, "SetupData.FirmInfo.FirmName", S, "إسم المنشأة", [](auto& r) -> auto& { return r.FirmInfo.FirmName; }));
    add(Setting(101, "SetupData.FirmInfo.Address", S, "العنوان", [](auto& r) -> auto& { return r.FirmInfo.Address; }));
    add(Setting(102, "SetupData.FirmInfo.Phone", S, "الهاتف", [](auto& r) -> auto& { return r.FirmInfo.Phone; }));
    add(Setting(103, "SetupData.FirmInfo.Fax", S, "الفاكس", [](auto& r) -> auto& { return r.FirmInfo.Fax; }));
    // The stored names count from 1, the array from 0.
    add(Setting(104, "CurrNames[1]", S, kDefaultCurrencyNames[0], [](auto& r) -> auto& { return r.CurrencyNames[0]; }));
    add(Setting(105, "CurrNames[2]", S, kDefaultCurrencyNames[1], [](auto& r) -> auto& { return r.CurrencyNames[1]; }));
    add(Setting(106, "CurrNames[3]", S, kDefaultCurrencyNames[2], [](auto& r) -> auto& { return r.CurrencyNames[2]; }));
    add(Setting(107, "CurrNames[4]", S, kDefaultCurrencyNames[3], [](auto& r) -> auto& { return r.CurrencyNames[3]; }));
    add(Setting(108, "DesktopBackground", U, p + "Graphics/Background/Back_01.jpg",
                [](auto& r) -> auto& { return r.DesktopBackground; }));
    add(Setting(109, "PhotosPath", U, "", [](auto& r) -> auto& { return r.PhotosPath; }));
    add(Setting(124, "TimeAM_PM", S, false, [](auto& r) -> auto& { return r.TimeAM_PM; }));
    add(Setting(125, "ISHijri", S, false, [](auto& r) -> auto& { return r.UseHijriDate; }));
    // Ids 127 to 131 with the names Audit_1[1] to Audit_1[5]; i is captured by value, since the
    // lambda outlives the loop.
    for (int i = 0; i < 5; ++i)
        add(Setting(127 + i, "Audit_1[" + std::to_string(i + 1) + "]", S, "",
                    [i](auto& r) -> auto& { return r.Audit_1[size_t(i)]; }));
    for (int i = 0; i < 5; ++i)
        add(Setting(133 + i, "Audit_2[" + std::to_string(i + 1) + "]", S, "",
                    [i](auto& r) -> auto& { return r.Audit_2[size_t(i)]; }));
    add(Setting(145, "MainFormBackground", U, "Background_02.jpg", [](auto& r) -> auto& { return r.MainFormBackground; }));
    add(Setting(146, "UseHijri", S, false, [](auto& r) -> auto& { return r.UseHijri; }));
    // Row 183 has the same name and the same field. A save writes that one field to both rows, so
    // a changed value reaches both.
    add(Setting(149, "PreviewReceipt", U, true, [](auto& r) -> auto& { return r.PreviewReceipt; }));
    add(Setting(151, "RestrictUser", U, false, [](auto& r) -> auto& { return r.RestrictUser; }));
    add(Setting(152, "Valid_days", U, 7, [](auto& r) -> auto& { return r.Valid_days; }));
    add(Setting(153, "SaveRepQuery", U, true, [](auto& r) -> auto& { return r.SaveRepQuery; }));
    add(Setting(154, "IconSize", U, 64, [](auto& r) -> auto& { return r.IconSize; }));
    add(Setting(155, "UseExpireDate", F, true, [](auto& r) -> auto& { return r.UseExpireDate; }));
    add(Setting(156, "CashCustomer", F, 0, [](auto& r) -> auto& { return r.CashCustomer; }));
    add(Setting(157, "UseDefaultStore", U, false, [](auto& r) -> auto& { return r.UseDefaultStore; }));
    add(Setting(158, "DStoreNo", U, "", [](auto& r) -> auto& { return r.DStoreNo; }));
    add(Setting(159, "DStoreName", U, "", [](auto& r) -> auto& { return r.DStoreName; }));
    add(Setting(160, "UseCashCustomer", F, false, [](auto& r) -> auto& { return r.UseCashCustomer; }));
    add(Setting(161, "UseGeneralVendor", F, false, [](auto& r) -> auto& { return r.UseGeneralVendor; }));
    add(Setting(162, "AutomaticInvoicePayment", U, false, [](auto& r) -> auto& { return r.AutomaticInvoicePayment; }));
    add(Setting(163, "UseTotalsAproxNearstInt", S, false, [](auto& r) -> auto& { return r.UseTotalsAproxNearstInt; }));
    add(Setting(164, "UseTotalsAproxHieghtHalf", S, false, [](auto& r) -> auto& { return r.UseTotalsAproxHieghtHalf; }));
    add(Setting(165, "MaxInvoiceOutlayPercent", F, 99, [](auto& r) -> auto& { return r.MaxInvoiceOutlayPercent; }));
    // The row holds the data folder; the record keeps its Photos folder.
    add(Row{166, "DataPath", S, Variant(p + "Data/"), Kind::DataFolder, false,
            [](TAppSetupDataRec& r, const Variant& v) { r.Photos = v.AsString() + std::string(kPhotosFolder); },
            [](const TAppSetupDataRec& r) { return Variant(DataFolderOf(r.Photos)); }});
    add(Setting(167, "LinkToAccounts", F, false, [](auto& r) -> auto& { return r.LinkToAccounts; }));
    add(Setting(168, "AccountsPath", F, "", [](auto& r) -> auto& { return r.AccountsPath; }));
    add(Setting(169, "AccFirm_id", F, 0, [](auto& r) -> auto& { return r.AccFirm_id; }));
    add(Setting(170, "AccYear_id", F, 0, [](auto& r) -> auto& { return r.AccYear_id; }));
    add(Setting(171, "AccSales", F, 0, [](auto& r) -> auto& { return r.AccSales; }));
    add(Setting(172, "AccCust", F, 0, [](auto& r) -> auto& { return r.AccCust; }));
    add(Setting(173, "AccPurchase", F, 0, [](auto& r) -> auto& { return r.AccPurchase; }));
    add(Setting(174, "AccVendor", F, 0, [](auto& r) -> auto& { return r.AccVendor; }));
    add(Setting(175, "AccCash", F, 0, [](auto& r) -> auto& { return r.AccCash; }));
    add(Setting(176, "AccBank", F, 0, [](auto& r) -> auto& { return r.AccBank; }));
    add(Setting(177, "AccUser", F, 0, [](auto& r) -> auto& { return r.AccUser; }));
    add(Setting(178, "ShowDeletedDocument", F, 0, [](auto& r) -> auto& { return r.Show_Del_Document; }));
    add(Setting(179, "DateFormat", U, "dd/mm/yyyy", [](auto& r) -> auto& { return r.DateFormat; }));
    add(Setting(180, "DateSeparator", U, "-", [](auto& r) -> auto& { return r.DateSeparator; }));
    add(Setting(181, "UsePostpenedInvoices", F, false, [](auto& r) -> auto& { return r.UsePostpenedInvoices; }));
    add(Setting(182, "PosponedInvoiceAffectStock", F, false,
                [](auto& r) -> auto& { return r.PosponedInvoiceAffectStock; }));
    // Read last of the two rows, so its value is the one kept.
    add(Setting(183, "PreviewReceipt", U, true, [](auto& r) -> auto& { return r.PreviewReceipt; }));
    add(PrinterRow(184, "BarCodePrinter", [](auto& r) -> auto& { return r.BarCodePrinter; }));
    add(PrinterRow(185, "ReceiptPrinter", [](auto& r) -> auto& { return r.ReceiptPrinter; }));
    // Row 211 is LinktoMainStock's; the default printer has a row of its own.
    add(PrinterRow(188, "DefaultPrinter", [](auto& r) -> auto& { return r.DefaultPrinter; }));
    add(Setting(186, "PurchaseAffectCashBox", F, true, [](auto& r) -> auto& { return r.PurchaseAffectCashBox; }));
    add(Setting(187, "UseReceiptinPOSEndOfDayRep", F, false,
                [](auto& r) -> auto& { return r.UseReceiptinPOSEndOfDayRep; }));
    // The receipt roll's width in millimetres: a fresh installation starts on the common
    // 80 mm roll (8 would be refused by the receipt options and print a page 8 mm wide).
    add(Setting(204, "SetupData.RecieptInfo.rWidth", F, 80, [](auto& r) -> auto& { return r.RecieptInfo.rWidth; }));
    add(Setting(205, "SetupData.RecieptInfo.Header1", F, "", [](auto& r) -> auto& { return r.RecieptInfo.Header1; }));
    add(Setting(206, "SetupData.RecieptInfo.Header2", F, "", [](auto& r) -> auto& { return r.RecieptInfo.Header2; }));
    add(Setting(207, "SetupData.RecieptInfo.Header3", F, "", [](auto& r) -> auto& { return r.RecieptInfo.Header3; }));
    add(Setting(208, "SetupData.RecieptInfo.Footer1", F, "", [](auto& r) -> auto& { return r.RecieptInfo.Footer1; }));
    add(Setting(209, "SetupData.RecieptInfo.Footer2", F, "", [](auto& r) -> auto& { return r.RecieptInfo.Footer2; }));
    add(Setting(210, "SetupData.RecieptInfo.Footer3", F, "", [](auto& r) -> auto& { return r.RecieptInfo.Footer3; }));
    add(Setting(211, "SetupData.LinktoMainStock", U, false, [](auto& r) -> auto& { return r.LinktoMainStock; }));
    add(Setting(212, "SetupData.ServerStock_ID", S, 0, [](auto& r) -> auto& { return r.ServerStock_ID; }));
    add(Setting(213, "SetupData.ClientStock_ID", S, 0, [](auto& r) -> auto& { return r.ClientStock_ID; }));
    add(Setting(214, "SetupData.ExpiryStock_ID", S, 0, [](auto& r) -> auto& { return r.ExpiryStock_ID; }));
    add(Setting(215, "SetupData.Items_Stock_Log_P_ID", S, 0, [](auto& r) -> auto& { return r.Items_Stock_Log_P_ID; }));
    add(Setting(216, "SetupData.Items_Log_Stock_Time", S, 0, [](auto& r) -> auto& { return r.Items_Log_Stock_Time; }));

    // The barcode label: ids 217 on, Width before Height within each element.
    using LabelField = std::string TBarcodeLabel::*;
    // The position in this list gives the id: the first entry is 217 and the thirtieth 246, just
    // before UsePOS at 247. Inserting or moving an entry would attach stored values to other
    // fields.
    const std::pair<const char*, LabelField> label[] = {
        {"LabelWidth", &TBarcodeLabel::LabelWidth},
        {"LabelHeight", &TBarcodeLabel::LabelHeight},
        {"HzItemNameHeader", &TBarcodeLabel::HzItemNameHeader},
        {"VerItemNameHeader", &TBarcodeLabel::VerItemNameHeader},
        {"WidthItemNameHeader", &TBarcodeLabel::WidthItemNameHeader},
        {"HeightItemNameHeader", &TBarcodeLabel::HeightItemNameHeader},
        {"HzItemName", &TBarcodeLabel::HzItemName},
        {"VerItemName", &TBarcodeLabel::VerItemName},
        {"WidthItemName", &TBarcodeLabel::WidthItemName},
        {"HeightItemName", &TBarcodeLabel::HeightItemName},
        {"HzBarcode", &TBarcodeLabel::HzBarcode},
        {"VerBarcode", &TBarcodeLabel::VerBarcode},
        {"WidthBarcode", &TBarcodeLabel::WidthBarcode},
        {"HeightBarcode", &TBarcodeLabel::HeightBarcode},
        {"HzItemNo", &TBarcodeLabel::HzItemNo},
        {"VerItemNo", &TBarcodeLabel::VerItemNo},
        {"WidthItemNo", &TBarcodeLabel::WidthItemNo},
        {"HeightItemNo", &TBarcodeLabel::HeightItemNo},
        {"HzItemPriceHeader", &TBarcodeLabel::HzItemPriceHeader},
        {"VerItemPriceheader", &TBarcodeLabel::VerItemPriceheader},
        {"WidthItemPriceHeader", &TBarcodeLabel::WidthItemPriceHeader},
        {"HeightItemPriceHeader", &TBarcodeLabel::HeightItemPriceHeader},
        {"HzCurrency", &TBarcodeLabel::HzCurrency},
        {"VerCurrency", &TBarcodeLabel::VerCurrency},
        {"WidthCurrency", &TBarcodeLabel::WidthCurrency},
        {"HeightCurrency", &TBarcodeLabel::HeightCurrency},
        {"HzItemPrice", &TBarcodeLabel::HzItemPrice},
        {"VerItemPrice", &TBarcodeLabel::VerItemPrice},
        {"WidthItemPrice", &TBarcodeLabel::WidthItemPrice},
        {"HeightItemPrice", &TBarcodeLabel::HeightItemPrice},
    };
    int id = 217;
    for (const auto& [name, member] : label) {
        // The first eighteen default to the number 0, the others to the text "0".
        Variant def = id <= 234 ? Variant(0) : Variant("0");
        // The member pointer is captured by value and picks the string within BarcodeLabel. All
        // these fields are strings, so both kinds of default are read as text.
        add(Setting(id, std::string("BarcodeLabel.") + name, F, def,
                    [member](auto& r) -> auto& { return r.BarcodeLabel.*member; }));
        ++id;
    }

    add(Setting(247, "UsePOS", U, false, [](auto& r) -> auto& { return r.UsePOS; }));
    add(Setting(248, "POSNo", U, 0, [](auto& r) -> auto& { return r.POSNo; }));
    add(Setting(249, "POSName", U, "", [](auto& r) -> auto& { return r.POSName; }));
    add(Setting(250, "SalesTax", S, 0, [](auto& r) -> auto& { return r.SalesTax; }));
    add(Setting(253, "WebDStoreNo", S, "", [](auto& r) -> auto& { return r.WebDStoreNo; }));
    add(Setting(254, "WebDStoreName", S, "", [](auto& r) -> auto& { return r.WebDStoreName; }));
    add(Setting(255, "ShowTaxInProductDetails", S, true, [](auto& r) -> auto& { return r.ShowTaxInProductDetails; }));
    add(Setting(256, "ShowTaxinCart", S, true, [](auto& r) -> auto& { return r.ShowTaxinCart; }));
    add(Setting(257, "NoOfColumnMainPage", S, 3, [](auto& r) -> auto& { return r.NoOfColumnMainPage; }));
    add(Setting(258, "ShowonlyItemshasStock", S, false, [](auto& r) -> auto& { return r.ShowonlyItemshasStock; }));
    add(Setting(259, "AutoMailSendLastDate", S, 0, [](auto& r) -> auto& { return r.AutoMailSendLastDate; }));
    add(Setting(260, "AllowMailSender", S, 0, [](auto& r) -> auto& { return r.AllowMailSender; }));
    add(Setting(261, "MailSenderAdress", S, 0, [](auto& r) -> auto& { return r.MailSenderAdress; }));
    add(Setting(262, "MailSenderPassword", S, 0, [](auto& r) -> auto& { return r.MailSenderPassword; }));
    add(Setting(263, "MailHost", S, "smtp.gmail.com", [](auto& r) -> auto& { return r.MailHost; }));
    add(Setting(264, "MailPort", S, 587, [](auto& r) -> auto& { return r.MailPort; }));
    add(Setting(265, "MailBCC", S, "", [](auto& r) -> auto& { return r.MailBCC; }));
    add(Setting(266, "MailCC", S, "", [](auto& r) -> auto& { return r.MailCC; }));
    add(Setting(270, "MessageOrderA", S, "سيتم ايصال طلبكم فى خلال ساعتين على الاكثر",
                [](auto& r) -> auto& { return r.MessageOrderA; }));
    add(Setting(271, "MessageOrderE", S, "Your order will be delivered to you within two hours",
                [](auto& r) -> auto& { return r.MessageOrderE; }));
    // clang-format on
    return rows;
}

// The rows built for one program folder, kept alive by whoever walks them: another folder's
// rows may replace the cache's meanwhile (two servers, or two test sessions, of different
// folders). Walked as a range (`for (const Row& row : Catalogue(folder))`), the handle lives
// as long as the loop.
class TCatalogue {
public:
    explicit TCatalogue(std::shared_ptr<const std::vector<Row>> rows) : rows_(std::move(rows)) {}
    std::vector<Row>::const_iterator begin() const { return rows_->begin(); }
    std::vector<Row>::const_iterator end() const { return rows_->end(); }

private:
    std::shared_ptr<const std::vector<Row>> rows_;
};

// The catalogue depends on the program folder alone (its defaults name folders below it), so
// every session's loads and saves share the rows built for that folder.
TCatalogue Catalogue(const std::filesystem::path& programFolder) {
    // Guards builtFor and rows below, which must change together.
    static std::mutex lock;
    static std::string builtFor;
    static std::shared_ptr<const std::vector<Row>> rows;
    // Held while the rows are built, so sessions that start together wait for one build instead of
    // each making their own.
    std::lock_guard guard(lock);
    // Only the latest folder's rows are kept; sessions that alternate between two folders rebuild
    // the list at each change.
    if (!rows || builtFor != programFolder.native()) {
        rows = std::make_shared<const std::vector<Row>>(BuildCatalogue(programFolder));
        builtFor = programFolder.native();
    }
    return TCatalogue(rows);
}

// These numbers stand in the User_ID column and are also written into kSelectRows, so a new scope
// or another number must be added there too. A user id of 0 or -1 would share its rows with those
// scopes.
int32_t ScopeUser(Scope scope, int32_t userId) {
    switch (scope) {
        case Scope::Shared:
            return 0;
        case Scope::Fixed:
            return -1;
        case Scope::User:
            return userId;
    }
    return 0;
}

// The stored text read as the row's type; nullopt when it is not one.
std::optional<Variant> Convert(Kind kind, const std::string& text) {
    // Numbers and booleans are read without the blanks around them; the text kinds return the text
    // as stored and cannot fail.
    const std::string t = TrimCopy(text);
    switch (kind) {
        case Kind::Bool:
            if (SameText(t, "True")) return Variant(true);
            if (SameText(t, "False")) return Variant(false);
            // Any number counts as a boolean: "1" and "-1" are true, "0" and "0.00" are false.
            if (auto n = Currency::Parse(t)) return Variant(n->Raw() != 0);
            return std::nullopt;
        case Kind::Int:
            if (auto n = ReadInteger32(t)) return Variant(int(*n));
            return std::nullopt;
        case Kind::Curr:
            if (auto c = Currency::Parse(t)) return Variant(*c);
            return std::nullopt;
        case Kind::Text:
        case Kind::DataFolder:
            return Variant(text);
    }
    return std::nullopt;
}

// A value as the Settings table keeps it.
std::string StoredText(const Variant& value) { return value.AsString(); }

// A callback that throws must not end a load or a save, so its failure goes to the debug log,
// followed by the line itself. Without a callback the line goes straight there.
void Log(const TSettingsContext& context, const std::string& line) {
    if (context.appLog) {
        try {
            context.appLog(line);
            return;
        } catch (const std::exception& e) {
            WriteDebugLog("Application log: " + std::string(e.what()));
        }
    }
    WriteDebugLog(line);
}

// Creates the Photos folder (one level) when it is missing; a failure is only logged.
void EnsurePhotosFolder(const std::string& photos, const TSettingsContext& context) {
    if (photos.empty()) return;
    std::error_code ec;
    const std::filesystem::path folder(photos);
    // The error code form keeps this from throwing; a failed check reads as not present and leads
    // to an attempt to create the folder, whose error is the one logged.
    if (std::filesystem::exists(folder, ec)) return;
    // The parent must exist already: for "/srv/Data/Photos/" the folder "/srv/Data" is not
    // created.
    std::filesystem::create_directory(folder, ec);
    if (ec) Log(context, "Photos folder " + photos + ": " + ec.message());
}

// One query covers all three scopes: 0 and -1 are fixed, and the parameter is the current user.
// LoadCatalogue reads the columns by position.
constexpr const char* kSelectRows =
    "SELECT Setting_id, User_ID, Setting_value FROM Settings WHERE Dept_ID = 0 AND User_ID IN (0, -1, ?)";
// DO NOTHING covers another session inserting the same row after this one looked; the row already
// there wins over the default.
constexpr const char* kInsertMissing =
    "INSERT INTO Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) VALUES (?, ?, ?, 0, ?) "
    "ON CONFLICT (Setting_id, Dept_ID, User_ID) DO NOTHING";
// Replaces the value but keeps a name already stored, filling it in only when it is null or empty.
// The parameters have the same order as in kInsertMissing: id, name, value, user.
constexpr const char* kUpsert =
    "INSERT INTO Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) VALUES (?, ?, ?, 0, ?) "
    "ON CONFLICT (Setting_id, Dept_ID, User_ID) DO UPDATE SET Setting_value = excluded.Setting_value, "
    "Setting_name = CASE WHEN Settings.Setting_name IS NULL OR Settings.Setting_name = '' "
    "THEN excluded.Setting_name ELSE Settings.Setting_name END";

TBiText TooLongText(std::string_view name) {
    return {"قيمة الإعداد \"" + std::string(name) + "\" أطول من " + std::to_string(kSettingValueMax) + " حرفاً.",
            "The value of the setting \"" + std::string(name) + "\" is longer than " +
                std::to_string(kSettingValueMax) + " characters."};
}

// Inserts the default rows a load found missing, each on its own savepoint so one refused
// row does not undo the others.
void InsertMissing(db::Connection& db, const std::vector<std::pair<const Row*, int32_t>>& missing,
                   const TSettingsContext& context) {
    db::TransactionGuard unit(db);
    for (const auto& [row, user] : missing) {
        db::TransactionGuard one(db);
        try {
            db.Execute(kInsertMissing, {row->id, row->name, StoredText(row->def), int(user)});
            one.Commit();
        } catch (const db::DbError& e) {
            // The refused row is undone first, so that the loop can go on within the outer unit.
            one.Rollback();
            Log(context, "CopyStreamToFile1:" + std::string(e.what()));
        }
    }
    // Reached even when some rows were refused, so the others are kept.
    unit.Commit();
}

// Fills rec from the stored rows with one query. A row that is absent, null or empty gives the
// default, and absent ones are also inserted at the end. If the table cannot be read, the settings
// get their defaults and nothing is inserted, so the loop fills the same fields either way.
void LoadCatalogue(Tx11AdoConnection& conn, int32_t userId, TAppSetupDataRec& rec, const TSettingsContext& context) {
    const TCatalogue catalogue = Catalogue(context.programFolder);
    // The stored rows by (id, user), sorted once and searched per catalogue row; the values
    // stay in the record set.
    using Key = std::pair<int, int32_t>;
    // Must outlive stored, whose entries point at values inside it.
    db::RecordSet rs;
    std::vector<std::pair<Key, const Variant*>> stored;
    bool readable = conn.Connected();
    if (readable) {
        try {
            rs = conn.Db().Query(kSelectRows, {int(userId)});
            stored.reserve(rs.RowCount());
            for (size_t i = 0; i < rs.RowCount(); ++i)
                stored.push_back({{rs.Value(i, 0).AsInt(), rs.Value(i, 1).AsInt()}, &rs.Value(i, 2)});
            // The table's key holds (id, Dept_ID, user) unique, and the rows read are of one Dept_ID.
            std::sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        } catch (const db::DbError& e) {
            WriteDebugLog("ERROR: " + conn.Name + ".OpenSettingsTable\r\n" + e.what());
            // From here on no row is looked up, so rows that merely could not be read are not
            // taken for absent ones and inserted.
            readable = false;
        }
    }

    // The pointers lead into catalogue, which this function holds until the inserts are done.
    std::vector<std::pair<const Row*, int32_t>> missing;
    for (const Row& row : catalogue) {
        if (row.printer) continue;
        const int32_t user = ScopeUser(row.scope, userId);
        const Variant* value = &row.def;
        if (readable) {
            const Key key{row.id, user};
            // lower_bound gives the place where the key would stand, so the match itself is
            // checked next.
            auto found = std::lower_bound(stored.begin(), stored.end(), key,
                                          [](const auto& entry, const Key& k) { return entry.first < k; });
            // A row that exists but is null or empty is neither inserted nor used: value keeps
            // pointing at the default. A text setting saved as empty therefore loads as its
            // default.
            if (found == stored.end() || found->first != key)
                missing.emplace_back(&row, user);
            else if (!found->second->IsNothing() && !found->second->AsString().empty())
                value = found->second;
        }
        std::optional<Variant> converted = Convert(row.kind, value->AsString());
        if (!converted) {
            Log(context, "LoadSettings: setting " + std::to_string(row.id) + " \"" + row.name +
                             "\" holds a value of the wrong type; its default is used.");
            // The result is used without a further check, so each row's default has to convert to
            // its own kind.
            converted = Convert(row.kind, row.def.AsString());
        }
        row.set(rec, *converted);
        // Comes after set, which has just written rec.Photos.
        if (row.kind == Kind::DataFolder) EnsurePhotosFolder(rec.Photos, context);
    }

    if (!missing.empty()) {
        // The record is already complete, so a failed insert is only logged; the next load finds
        // the rows absent and tries again.
        try {
            InsertMissing(conn.Db(), missing, context);
        } catch (const db::DbError& e) {
            Log(context, "CopyStreamToFile1:" + std::string(e.what()));
        }
    }
}

}  // namespace

void LoadSettings(Tx11AdoConnection& conn, int32_t userId, TAppSetupDataRec& rec, const TSettingsContext& context) {
    LoadCatalogue(conn, userId, rec, context);
}

void LoadSettingsFromConnection(Tx11AdoConnection& conn, int32_t userId, TAppSetupDataRec& rec,
                                const TSettingsContext& context) {
    LoadCatalogue(conn, userId, rec, context);
    if (!rec.DoBackup) return;
    if (rec.BackupPath.empty()) rec.BackupPath = FolderText(context.programFolder) + "Backup/";
    std::error_code ec;
    if (!std::filesystem::exists(rec.BackupPath, ec)) {
        // Unlike for the Photos folder, all absent levels are made. A failure is logged and
        // BackupPath keeps its value.
        std::filesystem::create_directories(rec.BackupPath, ec);
        if (ec) Log(context, "Backup folder " + rec.BackupPath + ": " + ec.message());
    }
}

// Measures each value in the form it would be stored in, counted by CharacterCount and not by the
// string's size in bytes. It uses no database and lists all values that are too long instead of
// stopping at the first.
std::vector<TSettingWriteFailure> CheckSettings(const TAppSetupDataRec& rec, const TSettingsContext& context) {
    std::vector<TSettingWriteFailure> failures;
    for (const Row& row : Catalogue(context.programFolder))
        if (!row.printer && CharacterCount(StoredText(row.get(rec))) > kSettingValueMax)
            failures.push_back({row.id, row.name, TooLongText(row.name)});
    return failures;
}

// Saves all or nothing: a value that is too long stops the save before the database is used, and
// one refused row rolls back the whole unit. The returned list is empty on success. With shown
// given, only rows whose text differs from it are written: if 10 was shown and rec still holds 10,
// the stored row stays even when another user has made it 12. Without shown, every row except the
// printers' is written.
std::vector<TSettingWriteFailure> SaveSettings(Tx11AdoConnection& conn, int32_t userId, const TAppSetupDataRec& rec,
                                               const TSettingsContext& context, const TAppSetupDataRec* shown) {
    std::vector<TSettingWriteFailure> failures = CheckSettings(rec, context);
    // A database's refusal names tables and values: its words go to the log only.
    std::string databaseWords;
    if (failures.empty()) {
        try {
            db::Connection& db = conn.Db();
            db::TransactionGuard unit(db);
            int written = 0;
            for (const Row& row : Catalogue(context.programFolder)) {
                if (row.printer) continue;
                // What the user left as it was shown stays as stored: another user may have
                // saved it since.
                if (shown && StoredText(row.get(rec)) == StoredText(row.get(*shown))) continue;
                ++written;
                try {
                    db.Execute(kUpsert,
                               {row.id, row.name, StoredText(row.get(rec)), int(ScopeUser(row.scope, userId))});
                } catch (const db::DbError& e) {
                    // The unit rolls back: the rows before this one are not kept either.
                    failures.push_back({row.id, row.name,
                                        TBiText{"تعذر حفظ الإعداد " + row.name + "؛ التفاصيل في سجل البرنامج.",
                                                "The setting " + row.name +
                                                    " could not be saved; the details are in the program's log."}});
                    databaseWords = e.what();
                    // After a refusal nothing more can be kept, so the remaining rows are not
                    // tried.
                    break;
                }
            }
            if (failures.empty()) {
                // Raised in the same transaction, so the new version and the new values become
                // visible together. It is left alone when no row was written.
                if (written > 0) RaiseStoredVersion(db, TStoredVersion::Settings);
                unit.Commit();
                // Done after the commit, so no folder is made for settings that were not kept.
                EnsurePhotosFolder(rec.Photos, context);
            }
        } catch (const db::DbError& e) {
            // Covers what lies outside the single writes, such as starting the unit, raising the
            // version and the commit. Id 0 stands for the save as a whole, since no catalogue row
            // has it.
            failures.push_back({0, "Settings",
                                TBiText{"تعذر حفظ الإعدادات؛ التفاصيل في سجل البرنامج.",
                                        "The settings could not be saved; the details are in the program's log."}});
            databaseWords = e.what();
        }
    }
    // Logged here, after the unit has ended, so the log call does not run inside the open
    // transaction.
    for (const TSettingWriteFailure& failure : failures) Log(context, "CopyStreamToFile1:" + failure.message.english);
    if (!databaseWords.empty()) Log(context, "CopyStreamToFile1:" + databaseWords);
    return failures;
}

// Reads one row for exactly the User_ID given, so a shared setting needs 0 and a fixed one -1.
// Nothing is converted: a stored value comes back as read, the default as passed. Database errors
// reach the caller, unlike in the loads.
Variant ReadSettingOrDefault(Tx11AdoConnection& conn, int settingId, std::string_view settingName,
                             const Variant& pDefault, int32_t userId) {
    db::Connection& db = conn.Db();
    db::RecordSet rs =
        db.Query("SELECT Setting_value FROM Settings WHERE Setting_id = ? AND User_ID = ? AND Dept_ID = 0",
                 {settingId, int(userId)});
    if (rs.Empty()) {
        // If another session inserts the row first, that row stays; this call still returns its
        // own default.
        db.Execute(kInsertMissing, {settingId, std::string(settingName), StoredText(pDefault), int(userId)});
        return pDefault;
    }
    const Variant& value = rs.Value(0, 0);
    // A row that exists but is empty gives the default, as in LoadCatalogue, and is not rewritten.
    if (value.IsNothing() || value.AsString().empty()) return pDefault;
    return value;
}

void WriteSettingRow(Tx11AdoConnection& conn, int settingId, std::string_view settingName, const Variant& value,
                     int32_t userId) {
    const std::string text = StoredText(value);
    // Thrown before the transaction begins, so there is nothing to undo.
    if (CharacterCount(text) > kSettingValueMax) throw TBiTextError(TooLongText(settingName));
    db::Connection& db = conn.Db();
    db::TransactionGuard unit(db);
    db.Execute(kUpsert, {settingId, std::string(settingName), text, int(userId)});
    // Raised on each call, even when the stored value was already the same.
    RaiseStoredVersion(db, TStoredVersion::Settings);
    unit.Commit();
}

// An absent result means that no versions were returned, which is not the same as version 0;
// callers have to tell the two apart.
std::optional<int64_t> StoredSettingsVersion(Tx11AdoConnection& conn) {
    const std::optional<TStoredVersions> versions = ReadStoredVersions(conn);
    if (!versions) return std::nullopt;
    return versions->settings;
}

// Takes over just what changed in the store between two loads: with before 10 and now 12, a rec
// holding 15 becomes 12; with before and now both 10, it keeps 15. A session's own unsaved value
// survives unless that very setting was changed elsewhere.
void FollowStoredChanges(TAppSetupDataRec& rec, const TAppSetupDataRec& before, const TAppSetupDataRec& now,
                         const std::filesystem::path& programFolder) {
    for (const Row& row : Catalogue(programFolder)) {
        if (row.printer) continue;
        const Variant stored = row.get(now);
        if (StoredText(stored) != StoredText(row.get(before))) row.set(rec, stored);
    }
}

// Copies the rows, so the result does not depend on the cached catalogue. Printer rows are
// included and marked as such by the last value of the entry.
std::vector<TSettingCatalogueEntry> SettingsCatalogue(const std::filesystem::path& programFolder) {
    std::vector<TSettingCatalogueEntry> entries;
    for (const Row& row : Catalogue(programFolder))
        entries.push_back({row.id, row.name, row.scope, row.def, row.printer});
    return entries;
}

}  // namespace tallyra
