#include "reports/Rep_404.h"

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep_404", "Daily transactions", "السندات المالية ليوم محدد"); });

}  // namespace

// The day book's columns on the voucher table: the type names of LVType, the voucher's
// source document for the bill; no column holds a time, so the day runs by type and number.
std::string DayVouchersSql() {
    const bool arabic = IsArabicSession();
    return std::string(
               "Select Vouchers.Trans_type, Vouchers.Trans_id, Vouchers.Trans_date, Vouchers.Source_type, "
               "Vouchers.Source_id, Vouchers.Cust_id, Vouchers.Vendor_id, Vouchers.Debits, Vouchers.Credits, "
               "Vouchers.Deleted, Vouchers.Pay_mode, LVType.Name_a As TransTypeA, LVType.Name_e As TransTypeE, ") +
           (arabic ? "LVType.Name_a" : "LVType.Name_e") +
           " As TransType, Customers.Cust_name, "
           "Case When Vouchers.Cust_id > 0 Then " +
           (arabic ? "Customers.Cust_name Else Vendors.Vendor_name"
                   : "Customers.Cust_nameE Else Vendors.Vendor_nameE") +
           " End As PartyName, "
           // Round gives one type to every row of the column on both engines (SQLite
           // would read a whole amount stored as an integer as an integer column).
           "Case When Vouchers.Deleted = 0 Then Round(Vouchers.Debits, 4) End As Db, "
           "Case When Vouchers.Deleted = 0 Then Round(Vouchers.Credits, 4) End As Cr "
           "From Vouchers "
           "Left Join LVType On LVType.Item_id = Vouchers.Trans_type "
           "Left Join Customers On Customers.Cust_id = Vouchers.Cust_id "
           "Left Join Vendors On Vendors.Vendor_id = Vouchers.Vendor_id "
           "Where Vouchers.Trans_date = ? "
           "Order By Vouchers.Trans_type, Vouchers.Trans_id Desc";
}

std::string DayDisplayText(int32_t day) {
    const TUniMainModule& m = UniMainModule();
    TDateFormatSettings settings;
    settings.timeAmPm = m.SetupData.TimeAM_PM;
    settings.useHijri = m.SetupData.UseHijri;
    if (!m.SetupData.DateFormat.empty()) settings.dateFormat = m.SetupData.DateFormat;
    if (!m.SetupData.DateSeparator.empty()) settings.dateSeparator = m.SetupData.DateSeparator;
    settings.timeAmString = m.FormatSettings.TimeAMString;
    settings.timePmString = m.FormatSettings.TimePMString;
    return IntDateToDisplayText(day, 0, false, IsArabicSession(), settings);
}

TDocumentPrint Rep_404Print(int32_t transDate) {
    return {.ScreenKey = "Rep_404",
            .Right = TPrintRight::Silent,
            .Keys = {transDate},
            .DataSets = {{"db", DayVouchersSql(), {transDate}}},
            .Layout = "Rep_404",
            .Variables = [transDate](const TPrintData&) {
                return TPrintVariables{{"_Title", report::Value::Text(DayDisplayText(transDate))}};
            }};
}

bool PrintRep_404(int32_t transDate) { return RunDocumentPrint(Rep_404Print(transDate)); }

}  // namespace tallyra
