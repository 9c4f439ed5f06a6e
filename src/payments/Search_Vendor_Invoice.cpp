/*
 * Searches one store's documents by date, vendor and the vendor's own invoice number. The date and
 * vendor boxes come from the base picker; this form adds the number box and a view of the current
 * row's lines. A change in the number box reopens the list, whose conditions PickerConditions
 * builds from whatever criteria are set at that moment.
 */
#include "payments/Search_Vendor_Invoice.h"

#include "lib/IntegerText.h"
#include "payments/Edit_Invoice_Detail.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec SearchSpec() {
    TListPickerSpec spec;
    spec.CaptionA = "بحث فاتورة مورد";
    spec.CaptionE = "Search Vendor Bill";
    // The left join keeps documents without a vendor, which the starting list needs. Trans_type
    // and Store_id have no column of their own but BrowseLines reads them from the row. Due is
    // worked out per row: Net_cost 1000 and Amount 250 give 750.
    spec.Select =
        "Select a.Vendor_id, a.Trans_id, a.Trans_date, a.Net_cost, a.Net_cost - a.Amount As Due, a.Trans_type, "
        "a.Store_id, a.Vendor_Inv_ID, v.Vendor_Code From Trans_a a Left Join Vendors v On v.Vendor_id = a.Vendor_id";
    spec.KeyColumn = "a.Trans_id";
    // One number can occur under several types, so the type settles the order between them.
    spec.DefaultOrder = "a.Trans_id, a.Trans_type";
    spec.Columns = {{"Trans_id", "رقم الفاتورة", "Inv. no.", 80},
                    {"Vendor_id", "رقم المورد", "Vendor no.", 60, false},
                    {"Vendor_Code", "كود المورد", "Vendor Code", 90},
                    {"Trans_datestr", "التاريخ", "Date", 90},
                    {"Net_cost", "القيمة", "Cost", 90, true, "#,##0.00"},
                    {"Due", "المستحق", "Due", 90, true, "#,##0.00"},
                    {"Vendor_Inv_ID", "رقم فاتورة المورد", "Vendor Inv. No.", 100}};
    spec.Sort = false;
    // While a number is being typed, "5" on the way to "555" may match nothing; the form must then
    // stay open and quiet.
    spec.EmptyMessage = false;
    spec.EmptyCloses = false;
    return spec;
}

bool PlainKey(const ui::TKeyEvent& k) { return !k.Shift && !k.Ctrl && !k.Alt; }

}  // namespace

TSelectVendorInvoice::TSelectVendorInvoice(TUniMainModule& module)
    : TVendorDatePicker(module, "SelectVendorInvoice", SearchSpec()), store_(module.CurrStore_id) {
    PlaceCriteria(620, 460);
    lblInvNo.SetBounds(300, 40, 120, 20);
    xvendInvNo.SetBounds(424, 38, 120, 24);
    btnbrowseInv.SetBounds(8, 8, 110, 28);
    xvendInvNo.KeyFilter = ui::TKeyFilter::Digits();
    // Fifteen digits stay below 2^53, so the number survives the cast to double in
    // PickerConditions exactly.
    xvendInvNo.MaxLength = 15;
    Setup.Caption(lblInvNo, "رقم فاتورة المورد", "Vendor Inv. No.").Caption(btnbrowseInv, "عرض الأصناف", "Browse");
    Setup.ApplyLanguage(RTL());

    btnbrowseInv.OnClick = [this] { BrowseLines(); };
    xvendInvNo.OnChange = [this] { OpenList(); };
    G.OnKeyDown = [this](ui::TKeyEvent& k) {
        if (PlainKey(k) && (k.Is("Space") || k.Is(" "))) {
            k.Handled = true;
            BrowseLines();
        }
    };
}

void TSelectVendorInvoice::CopyResult() { Trans_id = List.Current("Trans_id").AsInt(); }

// Gives 0 for "no criterion": text that does not read as an integer, "0" and negative numbers all
// end there.
int64_t TSelectVendorInvoice::InvoiceCriterion() const {
    const std::optional<int64_t> number = ReadInteger(xvendInvNo.Text());
    return number && *number > 0 ? *number : 0;
}

// Each value is pushed together with its condition because the question marks are filled by
// position: date 20240120 and vendor 3 give store, 20240120, 3.
std::vector<std::string> TSelectVendorInvoice::PickerConditions(db::Params& values) const {
    std::vector<std::string> conditions{"a.Store_id = ?"};
    values.push_back(store_);
    // Counts the store condition alone, so an unchanged size at the end means that no criterion
    // was set.
    const size_t base = conditions.size();
    if (ChosenDate() != 0) {
        conditions.push_back("a.Trans_date = ?");
        values.push_back(ChosenDate());
    }
    // Here a negative number stands for no vendor, so 0 would still filter, unlike the date and
    // the invoice number.
    if (VendorCriterion() >= 0) {
        conditions.push_back("a.Vendor_id = ?");
        values.push_back(VendorCriterion());
    }
    if (InvoiceCriterion() > 0) {
        conditions.push_back("a.Vendor_Inv_ID = ?");
        values.push_back(double(InvoiceCriterion()));
    }
    // No criterion yet: only the documents that have no vendor.
    if (conditions.size() == base) conditions.push_back("a.Vendor_id < 0");
    return conditions;
}

void TSelectVendorInvoice::BrowseLines() {
    // An empty list has no current row to read the document's keys from.
    if (List.RecordCount() == 0) return;
    ShowInvoiceLines(int16_t(List.Current("Trans_type").AsInt()), List.Current("Trans_id").AsInt(),
                     int16_t(List.Current("Store_id").AsInt()));
}

TSelectVendorInvoice& SelectVendorInvoice() { return UniMainModule().Form<TSelectVendorInvoice>(); }

}  // namespace tallyra
