/*
 * Lists the web bookings of the logged-in customer in a read-only grid, shows the current one in
 * detail boxes and lets a waiting one be cancelled. ShowOrderLists checks the login, then OpenForm
 * reads the rows through OpenData before the window is shown. Grid and boxes share one data
 * source, so the boxes follow the current row, while db1AfterScroll sets the banner and the
 * buttons from it. A cancel passes from Button_BDClick through a Yes/No dialog to CancelOrder,
 * which reads the list again whatever the outcome. Refusals leave by an abort, so code after them
 * does not run.
 */
#include "webshop/Order_Lists_Edit.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/WebCart.h"
#include "lib/Tx11DateField.h"
#include "platform/rtl/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/MainModule.h"
#include "webshop/DeliveryStates.h"

namespace tallyra {

namespace {

// An object at namespace scope, so the command is registered at program start without a call from
// elsewhere.
const TRegistrar registration([] {
    RegisterProc(
        "OrderListsEditC", [] { ShowOrderLists(); }, TProcAudience::Shop);
});

// The customer's web bookings with the names the window shows; the customer is bound.
std::string OrdersSql(bool arabic) {
    // Left joins keep an order in the list even when its store or state has no matching row; the
    // name is then null. StoreName and StateName are the same aliases in both languages, so the
    // box bindings need no change, while both customer names are selected and BuildLayout picks
    // one.
    return std::string(
               "Select Trans_a.*, Customers.Cust_name As Cust_nameA, Customers.Cust_nameE, Customers.Cust_Code, ") +
           (arabic ? "Stores.Store_name" : "Stores.Store_nameE") + " As StoreName, " +
           (arabic ? "LDeliveryState.Name_a" : "LDeliveryState.Name_e") +
           " As StateName From Trans_a "
           "Left Join Customers On Customers.Cust_id = Trans_a.Cust_id "
           "Left Join Stores On Stores.Store_id = Trans_a.Store_id "
           "Left Join LDeliveryState On LDeliveryState.Item_id = Trans_a.DeliveryStatus_id "
           "Where Trans_a.Trans_type = 9 And Trans_a.ISWebSite <> 0 And Trans_a.Cust_id = ? "
           "Order By Trans_a.Trans_date, Trans_a.Trans_ID, Trans_a.Store_id";
}

}  // namespace

TOrderListsEdit::TOrderListsEdit(TUniMainModule& module)
    : ui::TUniForm(module, "OrderListsEdit"), db1(&module.Conn), module_(module) {
    db1.Name = "SalesBookdb1";
    db1.ReadOnly = true;
    // Declared before the query is first opened, so the grid and the box both read Trans_date
    // through this field class.
    db1.DeclareField<Tx11DateField>("Trans_date");
    db1.AfterScroll = [this](Tx60ADODataSet&) { db1AfterScroll(); };
    BuildLayout();
    InitUniForm(*this, Setup);
    // Nobody, or no customer, logged in: no window.
    if (!module_.CustomerStillLoggedIn()) Abort();
}

void TOrderListsEdit::BuildLayout() {
    SetClientSize(900, 520);
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    pnlTools.Width = 900;
    int x = 8;
    // Each step is the button's width plus a gap of 6, which puts the four buttons at 8, 134, 220
    // and 306.
    for (ui::TUniButton* b : {&btnDel, &btnFirst, &btnLast, &btnRefresh}) {
        b->SetBounds(x, 6, b == &btnDel ? 120 : 80, 28);
        x += b == &btnDel ? 126 : 86;
    }
    btnDel.Hint = "الغاء الطلب";
    btnClose.SetBounds(856, 6, 36, 28);
    btnClose.Anchors = ui::akTop | ui::akRight;
    btnClose.Hint = "خروج [ESC]";
    btnClose.Cancel = true;
    Status.Align = ui::alTop;
    // The banner starts with no height, so it takes no room above the grid until db1AfterScroll
    // opens it to 32.
    Status.Height = 0;
    Status.Visible = false;
    lblStatus.SetBounds(8, 6, 300, 20);
    lblStatus.FontBold = true;
    G.Align = ui::alLeft;
    G.Width = 220;
    G.ReadOnly = true;
    G.SetDataSource(&ds1);
    G.AddColumn("Trans_ID", "#", 70);
    Setup.Column(G, 0, "#", "#");
    G.AddColumn("Trans_date", "Date", 120);
    Setup.Column(G, 1, "التاريخ", "Date");
    pnlDetails.Align = ui::alClient;
    // Here x is a column from 0 to 2 and y a row, not pixels. A null label marks a box that
    // continues the entry before it.
    struct TBox {
        ui::TUniLabel* label;
        ui::TUniEdit* box;
        const char* field;
        int x, y, width;
    };
    const bool rtl = module_.RTL();
    const TBox boxes[] = {
        {&lblDate, &xTrans_date, "Trans_date", 0, 0, 120},
        {&lblNumber, &xTrans_id, "Trans_ID", 0, 1, 120},
        {&lblCustomer, &xCust_name, rtl ? "Cust_nameA" : "Cust_nameE", 0, 2, 220},
        {nullptr, &xCust_Code, "Cust_Code", 0, 3, 120},
        {&lblStore, &xStore_id, "Store_id", 0, 4, 60},
        {nullptr, &xStoreName_, "StoreName", 1, 4, 150},
        {&lblState, &xOredrSatatus_, "StateName", 0, 5, 220},
        {&lblSerial_id, &xSerial_id, "Serial_id", 0, 6, 120},
        {&lblItems_cost, &xItems_cost, "Items_cost", 2, 0, 120},
        {&lblDisc_a, &xDisc_a, "Disc_a", 2, 1, 120},
        {&lblDisc_b, &xDisc_b, "Disc_b", 2, 2, 120},
        {&lblExtra_cost, &xExtra_cost, "Extra_cost", 2, 3, 120},
        {&lblTax, &xTaxAmount, "TaxAmount", 2, 4, 120},
        {&lblTaxPercent, &xTaxPercent, "TaxPercent", 2, 5, 120},
        {&lblNet_cost, &xNet_cost, "Net_cost", 2, 6, 120},
    };
    for (const TBox& b : boxes) {
        // Columns 0, 1 and 2 start at 10, 180 and 350. Column 1 has no label and so no offset of
        // 104: the store number box covers 114 to 174 and the store name follows at 180.
        const int left = b.x == 1 ? 180 : b.x * 170 + 10;
        const int top = 10 + b.y * 30;
        if (b.label) b.label->SetBounds(left, top + 2, 100, 20);
        b.box->SetBounds(left + (b.x == 1 ? 0 : 104), top, b.width, 24);
        b.box->ReadOnly = true;
        b.box->Enabled = false;
        b.box->BindField(ds1, b.field);
    }
    // The seventh row of boxes ends at 214, so the remarks begin below it at 230.
    lblRemarks.SetBounds(10, 232, 100, 20);
    xRemarks.SetBounds(114, 230, 500, 60);
    xRemarks.ReadOnly = true;
    xRemarks.Enabled = false;
    xRemarks.BindField(ds1, "Remarks");
    btnDel.OnClick = [this] { Button_BDClick(btnDel); };
    btnFirst.OnClick = [this] { Button_BDClick(btnFirst); };
    btnLast.OnClick = [this] { Button_BDClick(btnLast); };
    btnRefresh.OnClick = [this] { Button_BDClick(btnRefresh); };
    btnClose.OnClick = [this] { Close(); };
    Setup.Caption(*this, "قائمة الطلبات", "Order List")
        .Caption(btnDel, "الغاء الطلب", "Delete order")
        .Caption(btnFirst, "الأول", "First")
        .Caption(btnLast, "الأخير", "Last")
        .Caption(btnRefresh, "تحديث", "Refresh")
        .Caption(lblStatus, "سند ملغي", "Deleted transaction")
        .Caption(lblDate, "التاريخ ", "Date ")
        .Caption(lblNumber, "رقم الحجز", "Booking No")
        .Caption(lblCustomer, "العميل ", "Customer ")
        .Caption(lblStore, "رقم المخزن", "Store no.")
        .Caption(lblState, "حالة الطلب", "Order Status")
        .Caption(lblSerial_id, "رقم الفاتورة ", "Invoice no. ")
        .Caption(lblItems_cost, "الإجمالي ", "Gross ")
        .Caption(lblDisc_a, "قيمة الخصم ", "Disc. amount ")
        .Caption(lblDisc_b, "نسبة الخصم ", "Disc. percent ")
        .Caption(lblExtra_cost, "مصاريف إضافية ", "Extra cost ")
        .Caption(lblTax, "الضريبة", "Tax")
        .Caption(lblTaxPercent, "نسبة الضريبة", "Tax Percent")
        .Caption(lblNet_cost, "الصافي ", "Net Cost ")
        .Caption(lblRemarks, "ملاحظات ", "Remarks ")
        .Holder(Fx);
}

void TOrderListsEdit::OpenForm() {
    try {
        OpenData();
    } catch (const db::DbError& e) {
        // Does not return, so the test for an empty list below only sees a query that did open.
        ShowFailureAbort(this, Name(), e);
    }
    if (db1.IsEmpty()) {
        // Nothing to follow: the window does not stay open on an empty list.
        ShowMsg(this, Fx.GetItem(31));
        // Leaves ShowOrderLists before it reaches Show, which is why no empty window appears.
        Abort();
    }
}

void TOrderListsEdit::OpenData() {
    db1.Close();
    db1.CommandText = OrdersSql(module_.RTL());
    // Bound again at each reading, so a form kept in the session lists the orders of whoever is
    // logged in now.
    db1.Parameters = {module_.UserInfo.User_ID};
    db1.Open();
    db1.First();
    // Called directly so that the banner and the buttons are also set when the result has no rows.
    db1AfterScroll();
}

// Searches only the rows already read; an order placed since then is reported as not found until
// OpenData runs again.
bool TOrderListsEdit::GoToOrder(int32_t transId) {
    if (db1.Active() && db1.Locate("Trans_ID", Variant(transId))) return true;
    ShowMsg(this, Fx.GetItem(1));
    return false;
}

void TOrderListsEdit::FailAt(const std::string& text, ui::TUniControl* control) {
    // The focus has to move first, because ShowErrorAbort does not come back.
    if (control) control->SetFocus();
    ShowErrorAbort(text, this);
}

// A missing or null field counts as 0, so a null Deleted or Posted means "not set". The result has
// 16 bits, enough for flags and states but not for an order number such as 40000; Trans_ID is
// therefore read straight from its field.
int16_t TOrderListsEdit::Current(const char* field) {
    TField* f = db1.FindField(field);
    return !f || f->IsNull() ? int16_t(0) : int16_t(f->AsInteger());
}

void TOrderListsEdit::db1AfterScroll() {
    const bool rows = db1.Active() && !db1.IsEmpty();
    const int16_t state = rows ? Current("DeliveryStatus_id") : 0;
    // Either the Deleted flag or one of the two cancelled states is enough to show the banner.
    const bool cancelled =
        rows && (Current("Deleted") != 0 || state == kCanceledByCustomer || state == kCanceledByEmployee);
    Status.Visible = cancelled;
    Status.Height = cancelled ? 32 : 0;
    UpdateButtons();
}

void TOrderListsEdit::UpdateButtons() {
    const bool rows = db1.Active() && !db1.IsEmpty();
    // All three conditions must hold, but they come from the row as last read. The shop may have
    // moved the order on since, so an enabled button is no promise that CancelOrder will succeed.
    btnDel.Enabled =
        rows && Current("DeliveryStatus_id") == kWaitingProcessing && Current("Deleted") == 0 && Current("Posted") == 0;
    btnFirst.Enabled = btnLast.Enabled = btnRefresh.Enabled = rows;
}

void TOrderListsEdit::Button_BDClick(ui::TUniButton& sender) {
    if (!db1.Active() || db1.IsEmpty()) return;
    if (&sender == &btnFirst) {
        db1.First();
    } else if (&sender == &btnLast) {
        db1.Last();
    } else if (&sender == &btnRefresh) {
        // Once the account has ended, the refresh stops here without reading any orders.
        if (!CustomerWindowStands(*this)) return;
        // Read again, so a state set by the shop since shows.
        const int32_t number = db1.FieldByName("Trans_ID").AsInteger();
        // The number is taken before this call, because OpenData closes the query and goes back to
        // the first row.
        OpenData();
        db1.Locate("Trans_ID", Variant(number));
    } else if (&sender == &btnDel) {
        // FailAt does not return, so each check needs no else, and the question is asked only when
        // both pass.
        if (Current("Deleted") != 0) FailAt(Fx.GetItem(4), &G);
        if (Current("Posted") != 0) FailAt(Fx.GetItem(15), &G);
        std::string text = Fx.GetItem(5);
        const int32_t number = db1.FieldByName("Trans_ID").AsInteger();
        // Turns "(@)" into "(1)" for order 1. Message 5 must keep its "@" in both languages:
        // without it find returns npos and replace throws.
        text.replace(text.find('@'), 1, std::to_string(number));
        // The answer arrives after this click has been handled, so the callback carries only the
        // form, and CancelOrder looks at the row again.
        ui::MessageDlg(text, ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [this](ui::TModalResult r) {
            if (r == ui::mrYes) CancelOrder();
        });
        return;
    }
    db1AfterScroll();
}

void TOrderListsEdit::CancelOrder() {
    // Tested again because the account may have ended, or the rows may have gone, while the
    // question stood open.
    if (!db1.Active() || db1.IsEmpty() || !CustomerWindowStands(*this)) return;
    // Store and number are copied now, since OpenData below moves the current row.
    const int16_t store = Current("Store_id");
    const int32_t number = db1.FieldByName("Trans_ID").AsInteger();
    // False means that the order was not cancelled, for example because the shop sent it after the
    // list was read.
    const bool cancelled = CancelWebOrder(module_.Conn.Db(), *module_.Stock, store, number, module_.UserInfo.User_ID);
    // Either way the list shows what is stored now.
    OpenData();
    // Returns to the same order by store and number, so a cancelled one stays in view with its
    // banner.
    db1.Locate("Store_id;Trans_ID", std::vector<Variant>{Variant(int(store)), Variant(number)});
    db1AfterScroll();
    // Kept for last: FailAt ends the action, and by now the list behind the message already shows
    // the stored state.
    if (!cancelled) FailAt(Fx.GetItem(30), &G);
}

void ShowOrderLists() {
    TUniMainModule& m = UniMainModule();
    // Tested before the form is fetched, so without a logged-in customer no window is even
    // created.
    if (!m.CustomerStillLoggedIn()) return;
    // Read at every opening: the customer may have ordered, or another one logged in.
    TOrderListsEdit& form = m.Form<TOrderListsEdit>();
    form.OpenForm();
    form.Show();
}

}  // namespace tallyra
