#include "payments/Search_Vendor_Invoice.h"

#include "common/DateTexts.h"
#include "common/UniFormCalendar.h"
#include "lib/IntegerText.h"
#include "lib/Tx11AdoConnection.h"
#include "masterdata/Select_Vendor.h"
#include "payments/Edit_Invoice_Detail.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec SearchSpec() {
    TListPickerSpec spec;
    spec.CaptionA = "بحث فاتورة مورد";
    spec.CaptionE = "Search Vendor Bill";
    spec.Select =
        "Select a.Vendor_id, a.Trans_id, a.Trans_date, a.Net_cost, a.Net_cost - a.Amount As Due, a.Trans_type, "
        "a.Store_id, a.Vendor_Inv_ID, v.Vendor_Code From Trans_a a Left Join Vendors v On v.Vendor_id = a.Vendor_id";
    spec.KeyColumn = "a.Trans_id";
    spec.DefaultOrder = "a.Trans_id, a.Trans_type";
    spec.Columns = {{"Trans_id", "رقم الفاتورة", "Inv. no.", 80},
                    {"Vendor_id", "رقم المورد", "Vendor no.", 60, false},
                    {"Vendor_Code", "كود المورد", "Vendor Code", 90},
                    {"Trans_datestr", "التاريخ", "Date", 90},
                    {"Net_cost", "القيمة", "Cost", 90, true, "#,##0.00"},
                    {"Due", "المستحق", "Due", 90, true, "#,##0.00"},
                    {"Vendor_Inv_ID", "رقم فاتورة المورد", "Vendor Inv. No.", 100}};
    spec.Sort = false;
    spec.EmptyMessage = false;
    spec.EmptyCloses = false;
    return spec;
}

bool PlainKey(const ui::TKeyEvent& k) { return !k.Shift && !k.Ctrl && !k.Alt; }

}  // namespace

TSelectVendorInvoice::TSelectVendorInvoice(TUniMainModule& module)
    : TListPickerForm(module, "SelectVendorInvoice", SearchSpec()), store_(module.CurrStore_id) {
    AddDateTextField("Trans_datestr", "Trans_date");
    SetClientSize(620, 460);
    pnlTop.Height = 70;
    lblVendor.SetBounds(8, 10, 70, 20);
    xVendor_Code.SetBounds(80, 8, 100, 24);
    btnPickVendor.SetBounds(184, 6, 28, 28);
    xVendorName.SetBounds(218, 10, 250, 20);
    xVendor_id.Visible = false;
    xVendor_id.Text = "-1";
    lblDate.SetBounds(8, 40, 70, 20);
    xTrans_date.SetBounds(80, 38, 100, 24);
    btnPickDate.SetBounds(184, 36, 28, 28);
    lblInvNo.SetBounds(300, 40, 120, 20);
    xvendInvNo.SetBounds(424, 38, 120, 24);
    btnbrowseInv.SetBounds(8, 8, 110, 28);
    for (ui::TUniEdit* box : {&xVendor_Code, &xTrans_date}) {
        box->ReadOnly = true;
        box->SpaceIsKey = true;
    }
    xvendInvNo.KeyFilter = ui::TKeyFilter::Digits();
    xvendInvNo.MaxLength = 15;
    Setup.Caption(lblVendor, "المورد", "Vendor")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(lblInvNo, "رقم فاتورة المورد", "Vendor Inv. No.")
        .Caption(btnPickVendor, "...", "...")
        .Caption(btnPickDate, "...", "...")
        .Caption(btnbrowseInv, "عرض الأصناف", "Browse");
    Setup.ApplyLanguage(RTL());

    btnPickVendor.OnClick = [this] { PickVendor(); };
    btnPickDate.OnClick = [this] { PickDate(); };
    btnbrowseInv.OnClick = [this] { BrowseLines(); };
    xVendor_Code.OnKeyDown = [this](ui::TKeyEvent& k) {
        if (!PlainKey(k)) return;
        if (k.Is("Space") || k.Is(" ")) PickVendor();
        if (k.Is("Delete") || k.Is("Backspace")) SetVendor(-1);
    };
    xTrans_date.OnKeyDown = [this](ui::TKeyEvent& k) {
        if (!PlainKey(k)) return;
        if (k.Is("Space") || k.Is(" ")) PickDate();
        if (k.Is("Delete") || k.Is("Backspace")) SetDate(0);
    };
    xvendInvNo.OnChange = [this] { OpenList(); };
    G.OnKeyDown = [this](ui::TKeyEvent& k) {
        if (PlainKey(k) && (k.Is("Space") || k.Is(" "))) {
            k.Handled = true;
            BrowseLines();
        }
    };
}

void TSelectVendorInvoice::CopyResult() { Trans_id = List.Current("Trans_id").AsInt(); }

int32_t TSelectVendorInvoice::VendorCriterion() const { return ReadInteger32(xVendor_id.Text()).value_or(-1); }

int64_t TSelectVendorInvoice::InvoiceCriterion() const {
    const std::optional<int64_t> number = ReadInteger(xvendInvNo.Text());
    return number && *number > 0 ? *number : 0;
}

std::vector<std::string> TSelectVendorInvoice::PickerConditions(db::Params& values) const {
    std::vector<std::string> conditions{"a.Store_id = ?"};
    values.push_back(store_);
    const size_t base = conditions.size();
    if (date_ != 0) {
        conditions.push_back("a.Trans_date = ?");
        values.push_back(date_);
    }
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

void TSelectVendorInvoice::SetVendor(int32_t vendorId) {
    xVendor_id.Text = std::to_string(vendorId < 0 ? -1 : vendorId);
    if (vendorId < 0) {
        xVendor_Code.Text = "";
        xVendorName.Caption = "";
    } else {
        Tx11AdoConnection& conn = UniMainModule().Conn;
        xVendor_Code.Text = conn.DLookup("Vendors", "Vendor_Code", "Vendor_id = ?", {vendorId}).AsString();
        xVendorName.Caption =
            conn.NameLookup("Vendors", "Vendor_id = ?", RTL(), "Vendor_name", "Vendor_nameE", {vendorId});
    }
    OpenList();
}

void TSelectVendorInvoice::SetDate(int32_t yyyymmdd) {
    date_ = yyyymmdd;
    xTrans_date.Text = yyyymmdd == 0 ? std::string() : IntDateToText(yyyymmdd, RTL());
    OpenList();
}

void TSelectVendorInvoice::PickVendor() {
    ShowSelectVendor(
        [this](TUniFormSelectVendor& picker, ui::TModalResult r) {
            if (r == ui::mrOk && picker.Vendor_id != -1) SetVendor(picker.Vendor_id);
        },
        false);
}

void TSelectVendorInvoice::PickDate() {
    ShowCalendarDialog(
        [this](TTUniFormCalendar& calendar, ui::TModalResult r) {
            if (r == ui::mrOk && calendar.IntDate != 0) SetDate(calendar.IntDate);
        },
        false, &xTrans_date);
}

void TSelectVendorInvoice::BrowseLines() {
    if (List.RecordCount() == 0) return;
    ShowInvoiceLines(int16_t(List.Current("Trans_type").AsInt()), List.Current("Trans_id").AsInt(),
                     int16_t(List.Current("Store_id").AsInt()));
}

TSelectVendorInvoice& SelectVendorInvoice() { return UniMainModule().Form<TSelectVendorInvoice>(); }

}  // namespace tallyra
