/*
 * Lists sales invoices that are not fully paid and hands the chosen one to the customer payment
 * screen. The constructor builds the controls, wires the events and runs the first query through
 * OpenList. The filter state is the customer number held as text in the hidden xCust_id and the
 * date held in date_; SetCustomer and SetDate change one of them and then reload the list. Choose
 * and Browse both work on the current row of List, which also feeds the grid.
 */
#include "sales/Search_Not_Paied_Sales_inv.h"

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/StoreRights.h"
#include "common/TreesAndLists.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "lib/DateTextFormat.h"
#include "lib/IntegerText.h"
#include "lib/Tx11AdoConnection.h"
#include "masterdata/Select_Cust.h"
#include "payments/Payments.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Runs during static initialization, so the screen and its menu procedure are registered before
// any form exists. The procedure opens the form only when CheckBranchSelected returns true.
const TRegistrar registration([] {
    RegisterScreen("Search_Not_Paied_Sales_inv", "Not paied Sales bill ", "الفواتير الغير مدفوعة مبيعات");
    RegisterProc("SelectNotPaiedSalesInvoice", [] {
        if (CheckBranchSelected()) ShowNotPaiedSales();
    });
});

// An invoice qualifies while its Amount is below Net_cost, so Due is always positive: a Net_cost
// of 500 with an Amount of 200 gives 300. The left joins keep an invoice whose customer, type or
// payment method row is absent. The text must end inside the Where clause, because OpenList
// appends further " And ..." conditions to it.
const char* const kListSql =
    "Select a.Trans_type, a.Trans_date, a.Store_id, a.Vendor_id, t.Name_a As TransNameA, t.Name_e As TransNameE, "
    "a.Trans_ID, a.Cust_id, c.Cust_name, c.Cust_nameE, c.Cust_Code, a.Net_cost, a.Net_cost - a.Amount As Due, "
    "a.Deleted, a.User_id, a.Pay_Method_no, p.name_a, p.name_e From Trans_a a "
    "Left Join LTType t On t.Item_id = a.Trans_type Left Join Customers c On c.Cust_id = a.Cust_id "
    "Left Join Payment_methods p On p.id = a.Pay_Method_no "
    "Where a.Trans_type = 7 And a.Amount < a.Net_cost And a.Deleted = 0 And a.Postponed = 0";

bool PlainKey(const ui::TKeyEvent& k) { return !k.Shift && !k.Ctrl && !k.Alt; }
// Space is accepted under either of two key names.
bool SpaceKey(const ui::TKeyEvent& k) { return k.Is("Space") || k.Is(" "); }
bool ClearKey(const ui::TKeyEvent& k) { return k.Is("Backspace") || k.Is("Delete"); }

}  // namespace

TNotPaiedSalesForm::TNotPaiedSalesForm(TUniMainModule& module) : ui::TUniForm(module, "NotPaiedSalesForm") {
    StaffGate(*this);
    SetClientSize(720, 480);
    KeyPreview = true;
    pnlTop.Align = ui::alTop;
    pnlTop.Height = 72;
    lblCust.SetBounds(8, 10, 70, 20);
    xCust_Code.SetBounds(80, 8, 100, 24);
    btnCust.SetBounds(184, 6, 28, 28);
    xCust_name.SetBounds(218, 8, 300, 24);
    xCust_id.Visible = false;
    // -1 stands for no customer; 0 cannot, since it is a real customer number.
    xCust_id.Text = "-1";
    lblDate.SetBounds(8, 40, 70, 20);
    xTrans_date.SetBounds(80, 38, 100, 24);
    btnDate.SetBounds(184, 36, 28, 28);
    // Nothing can be typed here; the values change only through the pickers and the clearing keys,
    // which keeps the shown text in step with the filter.
    for (ui::TUniEdit* box : {&xCust_Code, &xCust_name, &xTrans_date}) box->ReadOnly = true;
    for (ui::TUniEdit* box : {&xCust_Code, &xTrans_date}) box->SpaceIsKey = true;
    pnlBottom.Align = ui::alBottom;
    pnlBottom.Height = 44;
    btnBrowse.SetBounds(8, 8, 110, 28);
    btnOk.SetBounds(520, 8, 90, 28);
    btnCancel.SetBounds(618, 8, 90, 28);
    G.Align = ui::alClient;
    G.ReadOnly = true;
    G.SetDataSource(&List);
    struct TColumn {
        const char *field, *titleA, *titleE;
        int width;
        const char* format;
    };
    const TColumn columns[] = {
        {"Cust_id", "رقم العميل", "Cust no.", 60, ""},    {"Cust_Code", "كود العميل", "Cust Code", 100, ""},
        {"Trans_ID", "رقم الفاتورة", "Inv. no.", 90, ""}, {"Trans_datestr", "التاريخ", "Date", 100, ""},
        {"Net_cost", "القيمة", "Cost", 110, "#,##0.00"},  {"Due", "المستحق", "Due", 110, "#,##0.00"},
        {"name_a", "طريقة الدفع", "Pay Method", 100, ""}};
    for (const TColumn& c : columns) {
        ui::TUniGridColumn& column = G.AddColumn(c.field, c.titleE, c.width);
        column.DisplayFormat = c.format;
        // The index is that of the column just added, so this call has to follow AddColumn.
        Setup.Column(G, int(G.Columns().size()) - 1, c.titleA, c.titleE);
    }
    // Column 0 is Cust_id, the first entry of the array above; reordering the array would hide
    // another column. Choose still reads the field from List.
    G.Column(0).Visible = false;
    // Trans_date is stored as a yyyymmdd integer, so the grid shows this computed text instead; a
    // date of 0 gives an empty cell.
    List.AddCalculatedField("Trans_datestr", [this](int row) -> Variant {
        const int32_t date = List.ValueOf(row, "Trans_date").AsInt();
        return date == 0 ? std::string() : SessionDateText(date);
    });
    Setup.Caption(*this, "الفواتير الغير مدفوعة مبيعات", "Not paied Sales bill ")
        .Caption(lblCust, "العميل", "Customer")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(btnCust, "...", "...")
        .Caption(btnDate, "", "")
        .Caption(btnBrowse, "عرض الأصناف", "Browse")
        .Caption(btnOk, "موافق", "OK")
        .Caption(btnCancel, "إلغاء", "Cancel");
    InitUniForm(*this, Setup);

    btnOk.OnClick = [this] { Choose(); };
    btnBrowse.OnClick = [this] { Browse(); };
    btnCancel.OnClick = [this] { Close(); };
    btnCust.OnClick = [this] { PickCustomer(); };
    btnDate.OnClick = [this] { PickDate(); };
    G.OnDblClick = [this] { Choose(); };
    G.OnKeyDown = [this](ui::TKeyEvent& k) {
        if (PlainKey(k) && SpaceKey(k)) {
            k.Handled = true;
            Browse();
        }
    };
    xCust_Code.OnKeyDown = [this](ui::TKeyEvent& k) {
        if (!PlainKey(k)) return;
        k.Handled = true;  // every other key is dropped
        if (SpaceKey(k)) PickCustomer();
        if (ClearKey(k)) SetCustomer(-1);
    };
    xTrans_date.OnKeyDown = [this](ui::TKeyEvent& k) {
        if (!PlainKey(k)) return;
        k.Handled = true;
        if (SpaceKey(k)) PickDate();
        if (ClearKey(k)) SetDate(0);
    };
    OnKeyDown = [this](ui::TKeyEvent& key) {
        OkCancelKey(
            key, [this] { Choose(); }, [this] { Close(); });
    };
    // Both filters are still unset here, so the first load shows every unpaid invoice in the
    // permitted stores.
    OpenList();
}

// Gives -1 when the hidden box is blank or does not hold a valid number, so OpenList then applies
// no customer condition.
int32_t TNotPaiedSalesForm::Customer() const {
    const std::string text = TrimCopy(xCust_id.Text());
    return text.empty() ? -1 : ReadInteger32(text).value_or(-1);
}

// The filter as bound conditions on the list: a customer (0, the cash customer, too), a
// date of every customer, or both.
void TNotPaiedSalesForm::OpenList() {
    // Every store of the user's, as every report of the same invoices reads them.
    const SqlCondition stores = AllowedStoresCriteria("a.Store_id");
    std::string sql = std::string(kListSql) + " And " + stores.text;
    // Values are bound by position, so each push must follow the order of the question marks:
    // store values first, then customer, then date. Customer 12 with date 20240315 appends 12 and
    // then 20240315.
    db::Params values = stores.params;
    const int32_t cust = Customer();
    if (cust >= 0) {
        sql += " And a.Cust_id = ?";
        values.push_back(cust);
    } else if (date_ != 0) {
        // With a date alone, rows whose Cust_id is negative or null drop out; with no filter at
        // all they stay in the list.
        sql += " And a.Cust_id >= 0";
    }
    if (date_ != 0) {
        sql += " And a.Trans_date = ?";
        values.push_back(date_);
    }
    try {
        List.Open(UniMainModule().Conn.Db(), sql, values, "a.Store_id, a.Trans_date, a.Trans_type, a.Trans_ID");
        if (List.RecordCount() > 0) List.SetCurrentRow(0);
    } catch (const db::DbError& e) {
        // Closing first keeps rows of the previous filter from standing under the new one after a
        // failed query.
        List.Close();
        ShowFailure(this, Name(), e);
    }
}

// Any negative number is stored as -1 and clears both boxes, while 0 is looked up like other
// customers. The hidden box must be set before OpenList, which reads the customer back from it.
void TNotPaiedSalesForm::SetCustomer(int32_t custId) {
    xCust_id.Text = std::to_string(custId < 0 ? -1 : custId);
    if (custId < 0) {
        xCust_Code.Text = "";
        xCust_name.Text = "";
    } else {
        Tx11AdoConnection& conn = UniMainModule().Conn;
        xCust_Code.Text = conn.DLookup("Customers", "Cust_Code", "Cust_id = ?", {custId}).AsString();
        xCust_name.Text = conn.NameLookup("Customers", "Cust_id = ?", RTL(), "Cust_name", "Cust_nameE", {custId});
    }
    OpenList();
}

void TNotPaiedSalesForm::SetDate(int32_t yyyymmdd) {
    // The query uses date_, never the displayed text, which depends on the session's date format;
    // 0 removes the date condition.
    date_ = yyyymmdd;
    xTrans_date.Text = yyyymmdd == 0 ? std::string() : SessionDateText(yyyymmdd);
    OpenList();
}

void TNotPaiedSalesForm::PickCustomer() {
    ShowSelectCust(
        [this](TUniFormSelectCust& picker, ui::TModalResult r) {
            // Cancelling, or confirming without a customer, leaves the current filter and list as
            // they were.
            if (r == ui::mrOk && picker.Cust_id != -1) SetCustomer(picker.Cust_id);
        },
        true);
}

void TNotPaiedSalesForm::PickDate() {
    ShowCalendarDialog(
        [this](TTUniFormCalendar& calendar, ui::TModalResult r) {
            // A date of 0 is ignored here, so the filter is cleared only by Backspace or Delete in
            // the box.
            if (r == ui::mrOk && calendar.IntDate != 0) SetDate(calendar.IntDate);
        },
        false, &xTrans_date);
}

void TNotPaiedSalesForm::Choose() {
    // Does nothing, and leaves the form open, when the list is empty or the current row has a null
    // or zero invoice number.
    if (List.RecordCount() == 0 || List.Current("Trans_ID").IsNothing() || List.Current("Trans_ID").AsInt() == 0)
        return;
    const int16_t cust = int16_t(List.Current("Cust_id").AsInt());
    const int32_t number = List.Current("Trans_ID").AsInt();
    const int16_t type = int16_t(List.Current("Trans_type").AsInt());
    // Due is the amount still open as of the last query, not the invoice's full cost.
    const Currency due = List.Current("Due").AsCurrency();
    OpenCustPayForInvoice(cust, number, type, due);
    Close();
}

void TNotPaiedSalesForm::Browse() {
    if (List.RecordCount() == 0) return;
    ShowInvoiceLines(int16_t(List.Current("Trans_type").AsInt()), List.Current("Trans_ID").AsInt(),
                     int16_t(List.Current("Store_id").AsInt()));
}

void ShowNotPaiedSales() {
    // The permission check comes ahead of obtaining the form, whose constructor already queries
    // the invoices.
    CheckOpenPermission("Search_Not_Paied_Sales_inv");
    UniMainModule().Form<TNotPaiedSalesForm>().Show();
}

}  // namespace tallyra
