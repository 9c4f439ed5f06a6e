/*
 * Holds a vendor and a date as criteria above a picker's list and reads the list again when either
 * is set. Buttons and plain keys lead through PickVendor and PickDate, or straight on a clear, to
 * SetVendor and SetDate. Those two store the value, refresh the text shown for it and call
 * OpenList last. The vendor number is kept as text in the hidden xVendor_id box and the date as a
 * yyyymmdd number in date_, with -1 and 0 standing for no choice.
 */
#include "masterdata/VendorDatePicker.h"

#include "common/DateTexts.h"
#include "common/UniFormCalendar.h"
#include "lib/DateTextFormat.h"
#include "lib/IntegerText.h"
#include "lib/Tx11AdoConnection.h"
#include "masterdata/Select_Vendor.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {
// Combinations such as Ctrl+Delete or Shift+Space are left alone, so they neither clear a
// criterion nor open a picker.
bool PlainKey(const ui::TKeyEvent& k) { return !k.Shift && !k.Ctrl && !k.Alt; }
}  // namespace

TVendorDatePicker::TVendorDatePicker(TUniMainModule& module, std::string name, TListPickerSpec spec, bool activeVendors)
    : TListPickerForm(module, std::move(name), std::move(spec)), activeVendors_(activeVendors) {
    xVendor_id.Visible = false;
    xVendor_id.Text = "-1";
    // Both boxes are read-only, so their text comes from SetVendor and SetDate and stays in step
    // with the stored criterion.
    for (ui::TUniEdit* box : {&xVendor_Code, &xTrans_date}) {
        box->ReadOnly = true;
        box->SpaceIsKey = true;
    }
    btnPickVendor.OnClick = [this] { PickVendor(); };
    btnPickDate.OnClick = [this] { PickDate(); };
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
    Setup.Caption(lblVendor, "المورد", "Vendor")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(btnPickVendor, "...", "...")
        .Caption(btnPickDate, "...", "...");
}

void TVendorDatePicker::PlaceCriteria(int width, int height) {
    AddDateTextField("Trans_datestr", "Trans_date");
    SetClientSize(width, height);
    pnlTop.Height = 70;
    lblVendor.SetBounds(8, 10, 70, 20);
    xVendor_Code.SetBounds(80, 8, 100, 24);
    btnPickVendor.SetBounds(184, 6, 28, 28);
    xVendorName.SetBounds(218, 10, 250, 20);
    lblDate.SetBounds(8, 40, 70, 20);
    xTrans_date.SetBounds(80, 38, 100, 24);
    btnPickDate.SetBounds(184, 36, 28, 28);
}

// Text that does not read as an integer counts as no vendor. The fallback has to be -1, because 0
// would select the general vendor.
int32_t TVendorDatePicker::VendorCriterion() const { return ReadInteger32(xVendor_id.Text()).value_or(-1); }

void TVendorDatePicker::SetVendor(int32_t vendorId) {
    // A negative number of whatever size is stored as -1, so -5 also means no vendor; 0 goes on to
    // the lookup like a real vendor.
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
    // The list is read after xVendor_id is set, since its conditions take the vendor from that
    // box.
    OpenList();
}

void TVendorDatePicker::SetDate(int32_t yyyymmdd) {
    date_ = yyyymmdd;
    xTrans_date.Text = yyyymmdd == 0 ? std::string() : SessionDateText(yyyymmdd);
    OpenList();
}

void TVendorDatePicker::PickVendor() {
    ShowSelectVendor(
        [this](TUniFormSelectVendor& picker, ui::TModalResult r) {
            // A cancelled picker, or one closed without a vendor, leaves the criterion and the
            // list as they were. Vendor 0 passes the test.
            if (r == ui::mrOk && picker.Vendor_id != -1) SetVendor(picker.Vendor_id);
        },
        activeVendors_);
}

void TVendorDatePicker::PickDate() {
    ShowCalendarDialog(
        [this](TTUniFormCalendar& calendar, ui::TModalResult r) {
            // Date 0 is ignored here, so the calendar cannot clear the date; Delete or Backspace
            // in the box does that.
            if (r == ui::mrOk && calendar.IntDate != 0) SetDate(calendar.IntDate);
        },
        false, &xTrans_date);
}

}  // namespace tallyra
