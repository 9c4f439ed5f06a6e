/*
 * Builds the filter bar, the grid and the buttons of a purchase invoice list, and reads its rows
 * with one query made of a fixed select, the condition handed to the constructor and the filter.
 * The filter lives in two places, the hidden xVendor_id box and date_; SetVendor and SetDate
 * change them and then call OpenList, which turns both into SQL. OK, Enter and a double click end
 * in the virtual btnOkClick, while Browse and Space in the grid show the current row's lines. The
 * constructor reads no rows: they first arrive with InitList.
 */
#include "purchasing/PurchaseInvoiceList.h"

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "lib/DateTextFormat.h"
#include "lib/IntegerText.h"
#include "lib/Tx11AdoConnection.h"
#include "masterdata/Select_Vendor.h"
#include "payments/Payments.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Ends in an open Where, so the condition appended to it must not be empty, and the filter can
// then add its parts with And. The left joins keep an invoice whose vendor, type or payment method
// has no matching row. Due is what is still unpaid: a net cost of 1000 with 400 paid gives 600.
const char* const kListSelect =
    "Select a.Trans_type, a.Trans_date, a.Store_id, a.Vendor_id, t.Name_a As TransNameA, t.Name_e As TransNameE, "
    "a.Trans_ID, a.Cust_id, v.Vendor_name, v.Vendor_nameE, v.Vendor_Code, a.Net_cost, a.Net_cost - a.Amount As Due, "
    "a.Deleted, a.User_id, a.Serial_id, a.Pay_Method_no, p.name_a, p.name_e From Trans_a a "
    "Left Join LTType t On t.Item_id = a.Trans_type Left Join Vendors v On v.Vendor_id = a.Vendor_id "
    "Left Join Payment_methods p On p.id = a.Pay_Method_no Where ";

bool PlainKey(const ui::TKeyEvent& k) { return !k.Shift && !k.Ctrl && !k.Alt; }
bool SpaceKey(const ui::TKeyEvent& k) { return k.Is("Space") || k.Is(" "); }
bool ClearKey(const ui::TKeyEvent& k) { return k.Is("Backspace") || k.Is("Delete"); }

}  // namespace

TPurchaseInvoiceList::TPurchaseInvoiceList(TUniMainModule& module, std::string name, std::string where,
                                           std::initializer_list<MsgHolderItemRec> fx)
    : ui::TUniForm(module, std::move(name)), Fx("Fx", fx), module_(module), where_(std::move(where)) {
    StaffGate(*this);
    SetClientSize(760, 480);
    KeyPreview = true;
    pnlFilter.Align = ui::alTop;
    pnlFilter.Height = 72;
    lblVendor.SetBounds(8, 10, 70, 20);
    xVendor_Code.SetBounds(80, 8, 100, 24);
    btnPickVendor.SetBounds(184, 6, 28, 28);
    xVendorName.SetBounds(218, 10, 300, 20);
    xVendor_id.Visible = false;
    // -1 stands for no vendor because 0 is a vendor number that can be filtered on.
    xVendor_id.Text = "-1";
    lblDate.SetBounds(8, 40, 70, 20);
    xTrans_date.SetBounds(80, 38, 100, 24);
    btnPickDate.SetBounds(184, 36, 28, 28);
    // The boxes show what the pickers chose: Space opens the picker, Delete clears.
    for (ui::TUniEdit* box : {&xVendor_Code, &xTrans_date}) {
        box->ReadOnly = true;
        box->SpaceIsKey = true;
    }
    pnlTools.Align = ui::alBottom;
    pnlTools.Height = 44;
    btnbrowseInv.SetBounds(8, 8, 110, 28);
    btnOk.SetBounds(560, 8, 90, 28);
    btnCancel.SetBounds(658, 8, 90, 28);
    G.Align = ui::alClient;
    G.ReadOnly = true;
    G.SetDataSource(&List);
    // The stored date is a yyyymmdd integer; 0 means no date and shows as an empty cell.
    List.AddCalculatedField("Trans_datestr", [this](int row) -> Variant {
        const int32_t date = List.ValueOf(row, "Trans_date").AsInt();
        return date == 0 ? std::string() : SessionDateText(date);
    });
    struct TColumn {
        const char *field, *titleA, *titleE;
        int width;
        const char* format;
    };
    const TColumn columns[] = {{"Vendor_Code", "كود المورد", "Vendor Code", 100, ""},
                               {"Trans_ID", "رقم الفاتورة", "Inv. no.", 90, ""},
                               {"Trans_datestr", "التاريخ", "Date", 100, ""},
                               {"Net_cost", "القيمة", "Cost", 110, "#,##0.00"},
                               {"Due", "المستحق", "Due", 110, "#,##0.00"},
                               {RTL() ? "name_a" : "name_e", "طريقة الدفع", "Pay Method", 100, ""},
                               {"Vendor_id", "رقم المورد", "Vendor Id", 80, ""}};
    for (const TColumn& c : columns) {
        ui::TUniGridColumn& column = G.AddColumn(c.field, c.titleE, c.width);
        column.DisplayFormat = c.format;
        // Addresses the column just added by its index, so this must follow AddColumn within the
        // same pass.
        Setup.Column(G, int(G.Columns().size()) - 1, c.titleA, c.titleE);
    }
    Setup.Caption(lblVendor, "المورد", "Vendor")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(btnPickVendor, "...", "...")
        .Caption(btnPickDate, "...", "...")
        .Caption(btnbrowseInv, "استعراض", "Browse")
        .Caption(btnOk, "موافق [F12]", "OK [F12]")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Holder(Fx);
    btnOk.OnClick = [this] { btnOkClick(); };
    btnCancel.OnClick = [this] { Close(); };
    btnbrowseInv.OnClick = [this] { BrowseLines(); };
    btnPickVendor.OnClick = [this] { PickVendor(); };
    btnPickDate.OnClick = [this] { PickDate(); };
    G.OnDblClick = [this] { btnOkClick(); };
    G.OnKeyDown = [this](ui::TKeyEvent& k) {
        if (PlainKey(k) && SpaceKey(k)) {
            k.Handled = true;
            BrowseLines();
        }
    };
    xVendor_Code.OnKeyDown = [this](ui::TKeyEvent& k) {
        if (!PlainKey(k)) return;
        if (SpaceKey(k)) PickVendor();
        if (ClearKey(k)) SetVendor(-1);
    };
    xTrans_date.OnKeyDown = [this](ui::TKeyEvent& k) {
        if (!PlainKey(k)) return;
        if (SpaceKey(k)) PickDate();
        if (ClearKey(k)) SetDate(0);
    };
    // KeyPreview above lets the form see keys typed in its controls, so OK and Cancel work
    // wherever the focus is.
    OnKeyDown = [this](ui::TKeyEvent& key) {
        OkCancelKey(
            key, [this] { btnOkClick(); }, [this] { Close(); });
    };
}

void TPurchaseInvoiceList::InitList() {
    InitUniForm(*this, Setup);
    OpenList();
}

int32_t TPurchaseInvoiceList::Vendor() const {
    // Empty or unreadable text counts as no vendor, which widens the list instead of failing.
    const std::string text = TrimCopy(xVendor_id.Text());
    return text.empty() ? -1 : ReadInteger32(text).value_or(-1);
}

// The filter's four cases as bound conditions.
void TPurchaseInvoiceList::OpenList() {
    // where_ comes without values of its own, so it must hold no parameter marks; the values below
    // are pushed in the order their marks are appended. Vendor 3 with date 20240302 adds both
    // conditions and binds 3, then 20240302.
    std::string sql = kListSelect + where_;
    db::Params values;
    const int32_t vendor = Vendor();
    if (vendor >= 0) {
        sql += " And a.Vendor_id = ?";
        values.push_back(vendor);
    } else if (date_ != 0) {
        // Reached only for a date without a vendor: -1 with 20240301 lists that day's invoices of
        // vendors above 0. With neither set, nothing is added and vendor 0 stays in the list.
        sql += " And a.Vendor_id > 0";
    }
    if (date_ != 0) {
        sql += " And a.Trans_date = ?";
        values.push_back(date_);
    }
    try {
        // Store comes first in the order, so a later invoice of store 1 stands before an earlier
        // one of store 2.
        List.Open(module_.Conn.Db(), sql, values, "a.Store_id, a.Trans_date, a.Trans_type, a.Trans_ID");
        if (List.RecordCount() > 0) List.SetCurrentRow(0);
    } catch (const db::DbError& e) {
        // Closing drops the rows of the previous filter, so CurrentInvoice returns false and
        // Browse has nothing to act on after a failed read.
        List.Close();
        ShowFailure(this, Name(), e);
    }
}

void TPurchaseInvoiceList::SetVendor(int32_t vendorId) {
    // Any negative number is stored as -1. The box is set before OpenList runs, because Vendor()
    // reads the filter back from it.
    xVendor_id.Text = std::to_string(vendorId < 0 ? -1 : vendorId);
    if (vendorId < 0) {
        xVendor_Code.Text = "";
        xVendorName.Caption = "";
    } else {
        Tx11AdoConnection& conn = module_.Conn;
        xVendor_Code.Text = conn.DLookup("Vendors", "Vendor_Code", "Vendor_id = ?", {vendorId}).AsString();
        xVendorName.Caption =
            conn.NameLookup("Vendors", "Vendor_id = ?", RTL(), "Vendor_name", "Vendor_nameE", {vendorId});
    }
    OpenList();
}

void TPurchaseInvoiceList::SetDate(int32_t yyyymmdd) {
    // date_ is what the query uses; the box only displays it in the session's format.
    date_ = yyyymmdd;
    xTrans_date.Text = yyyymmdd == 0 ? std::string() : SessionDateText(yyyymmdd);
    OpenList();
}

void TPurchaseInvoiceList::PickVendor() {
    ShowSelectVendor(
        [this](TUniFormSelectVendor& picker, ui::TModalResult r) {
            // Vendor 0 is accepted here; only -1 means nothing was chosen. Cancelling leaves the
            // filter and the rows as they are.
            if (r == ui::mrOk && picker.Vendor_id != -1) SetVendor(picker.Vendor_id);
        },
        false);
}

void TPurchaseInvoiceList::PickDate() {
    ShowCalendarDialog(
        [this](TTUniFormCalendar& calendar, ui::TModalResult r) {
            // A date of 0 is ignored, since SetDate would take it as clearing the filter.
            if (r == ui::mrOk && calendar.IntDate != 0) SetDate(calendar.IntDate);
        },
        false, &xTrans_date);
}

bool TPurchaseInvoiceList::CurrentInvoice(TListedInvoice& invoice) const {
    // The activity test comes first, so no field is read from a closed or empty list.
    if (!List.Active() || List.RecordCount() == 0 || List.Current("Trans_ID").IsNothing()) return false;
    invoice.type = int16_t(List.Current("Trans_type").AsInt());
    invoice.store = int16_t(List.Current("Store_id").AsInt());
    invoice.vendor = int16_t(List.Current("Vendor_id").AsInt());
    invoice.number = List.Current("Trans_ID").AsInt();
    // Due is null when either amount behind it is null; it is then reported as zero.
    invoice.due = List.Current("Due").IsNothing() ? Currency() : List.Current("Due").AsCurrency();
    // The fields are already filled when a number of 0 gives false, so callers may use them only
    // after true.
    return invoice.number != 0;
}

void TPurchaseInvoiceList::BrowseLines() {
    TListedInvoice invoice;
    if (CurrentInvoice(invoice)) ShowInvoiceLines(invoice.type, invoice.number, invoice.store);
}

}  // namespace tallyra
