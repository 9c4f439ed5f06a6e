// The price request: its header (store, date), its lines with the item's stock figures, the
// vendors it is sent to, and the guards of a request that offers refer to.
#include "purchasing/Purchase_Order_Price_Request.h"

#include <stdexcept>

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "lib/IntDates.h"
#include "masterdata/Select_Vendor.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "reports/Rep462_Purchase_Price_Offer_Order.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Defines the price request screen, a document with three linked datasets: the header (F1), the
// item lines (F2) and the vendors the request goes to (F3, shown in grid G3). Describe gives the
// base class their tables, queries and keys, and the constructor builds the controls and both
// grids around them. A vendor enters through the picker, which sets Vendor_id; the field's handler
// then fills in the code and names, and ValidateExtra checks the row when it is saved. Deleting or
// dropping a request also resets the imported data that was tied to its number.
const TRegistrar registration([] {
    RegisterScreen("Purchase_Order_Price_Request", "Purchase price offer order", "طلب عرض سعر مشتريات");
    RegisterProc("PurchaseOrderRequest", [] {
        // Only this proc checks that a branch is selected; PurchaseOrderPriceRequest() itself
        // checks the Open right alone.
        if (CheckBranchSelected()) PurchaseOrderPriceRequest();
    });
});

// The grid's unit name, after the item's number and name.
constexpr int kUnitColumn = 2;

}  // namespace

// Static, as its result is passed to the base class before the form's members are constructed.
TDocumentMember TPurchaseOrderPriceRequest::Describe() {
    TDocumentMember m;
    m.ScreenKey = "Purchase_Order_Price_Request";
    m.HeaderTable = "Purchase_a_REQ";
    m.HeaderKey = {"Store_id", "Trans_id"};
    // Requests have no type: store and number are the whole key, and the queries on the lines
    // below use just these two.
    m.TypeColumn.clear();
    // Request numbers run over every store.
    m.Numbering = TDocNumbering::OverTable;
    m.EveryStoreUnlessDeletedShown = true;
    m.LineTable = "Purchase_b_REQ";
    m.LineAlias = "b";
    // The unit's number is in LUnit's Item_id column, hence the join to Unit_id. Left joins keep a
    // line visible when its item or unit row is missing.
    m.LineSelect =
        "Select b.*, i.Name_a As ItemNameA, i.Name_e As ItemNameE, u.Name_a As UnitNameA, u.Name_e As UnitNameE "
        "From Purchase_b_REQ b Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = b.Unit_id";
    m.LineDeletedColumn.clear();  // request lines go with their request
    m.LineDateColumn.clear();
    m.ItemFields = {"Item_id", "ItemNameA", "ItemNameE"};
    m.UnitFields = {"UnitNameA", "UnitNameE"};
    m.EnterJumpFields = {"ItemNameA", "ItemNameE"};
    m.DatedFields.clear();
    m.ItemPickerMask = 1 | 4;  // plain items that may be bought
    // The vendor list hangs on the request's number without its store, which is enough because the
    // numbers run over every store. The aliases VendorCode, VendorNameA and VendorNameE carry no
    // underscore, unlike those of the purchase order; the grid columns and VendorShown rely on
    // that spelling.
    m.Extra = TDocChildList{
        .Table = "Purchase_Offers_Vend_Req",
        .Select =
            "Select r.*, v.Vendor_Code As VendorCode, v.Vendor_name As VendorNameA, v.Vendor_nameE As "
            "VendorNameE From Purchase_Offers_Vend_Req r Left Join Vendors v On v.Vendor_id = r.Vendor_id",
        .Alias = "r",
        .Key = {"Trans_id", "Vendor_id"},
        .Order = "Vendor_id"};
    // Numbers from the constructor's message table; they must change together with it.
    m.NotFoundFx = 1;
    m.DeletedFx = 8;
    m.PostedFx = 26;
    m.ConfirmDeleteFx = 9;
    m.AddNeedsLines = true;
    m.Goto = {
        {TDocGotoKind::Number, "رقم الطلب", "Request No", 12, {}, {}, {}, {}},
        {TDocGotoKind::Date, "تاريخ الطلب", "Request Date", 0, {}, {}, {}, {}},
    };
    // A request is printed for the vendors it goes to: none, no print.
    m.Print = [](int32_t store, int32_t number) {
        // With no vendor listed the function simply returns: nothing is printed and no message is
        // shown.
        if (UniMainModule().Conn.DCount("Purchase_Offers_Vend_Req", "Trans_id = ?", {number}) > 0)
            PrintRep462(store, number);
    };
    m.ExtraNames = {NamedVendor("Vendor_id")};
    return m;
}

// Refuse, CheckLineItem and the Fx values of Describe pick their texts by the numbers in this
// table, so an entry cannot be renumbered alone.
TPurchaseOrderPriceRequest::TPurchaseOrderPriceRequest(TUniMainModule& m)
    : TStockFigureDocument(
          m, "PurchaseOrderPriceRequest", Describe(),
          {
              {1, "السند المحدد غير موجود.", "Specified voucher not found."},
              {2, "رقم المورد غير صحيح.", "Incorrect vendor number."},
              {4, "لايمكن إضافة صنف مجمع.", "Can't add an assembled Item."},
              {5, "الكمية غير صحيحة.", "Invalid quantity value."},
              {8, "لايمكن إلغاء أو تعديل سند ملغي.",
               "Editing or deleteing is not allowed because this transaction is already deleted."},
              {9, "سيتم إلغاء طلب عرض سعر الشراء رقم (@).", "Attempt to delete purchase price offer order no.(@)."},
              {12, "رقم الطلب", "Order no."},
              {19, "من فضلك أدخل رقم المستودع.", "Please, Enetr The Store No."},
              {20, "تاريخ الحركة غير صحيح.", "Invalid transaction date."},
              {21, "هذا الصنف موجود بالفعل فى الطلب", "This item already exist in order"},
              {24, "كود المورد مكرر.", "Repeated vendor code."},
              {25, "لا يممكن الغاء هذا السند لان عليه حركات اخرى.",
               "You can't delete this record as it has related data."},
              {26, "هذا الطلب مرحل ولا يمكن تعديله.", "This request is posted and can't be changed."},
          },
          kUnitColumn) {
    Setup.Caption(*this, "  طلب عرض سعر مشتريات", "  Purchase price offer request");
    BuildLayout();
    // The unit name has to remain the third column, because kUnitColumn holds its zero-based index
    // 2.
    AddGridColumns({{"Item_id", "رقم الصنف", "Item no.", 90},
                    {RTL() ? "ItemNameA" : "ItemNameE", "اسم الصنف", "Item name", 260, true},
                    {RTL() ? "UnitNameA" : "UnitNameE", "الوحدة", "Unit", 90, true},
                    {"Qty", "الكمية", "Qty", 70},
                    {"CurrentItemQty", "الرصيد الحالي", "Current ledger", 110, true},
                    {"LastMonthSoldItemQty", "استهلاك آخر شهر", "Last month consumed", 130, true}});
    struct TVendorColumn {
        const char *field, *titleA, *titleE;
        int width;
    };
    for (const TVendorColumn& c :
         {TVendorColumn{"VendorCode", "كود المورد", "Vendor Code", 120},
          TVendorColumn{RTL() ? "VendorNameA" : "VendorNameE", "اسم المورد", "Vendor Name", 300}}) {
        // Both columns are read-only because a row stores the vendor's number, while the code and
        // name are only looked up from it. Typing here would change the text and not the vendor.
        G3.AddColumn(c.field, c.titleE, c.width).ReadOnly = true;
        // AddColumn appends, so the column just added is the last one; its index is the count less
        // one.
        Setup.Column(G3, int(G3.Columns().size()) - 1, c.titleA, c.titleE);
    }
    WireFields();
    InitDocumentForm();
}

TPurchaseOrderPriceRequest::~TPurchaseOrderPriceRequest() = default;

void TPurchaseOrderPriceRequest::BuildLayout() {
    SetClientSize(900, 620);
    pnlHeader.Height = 96;
    PlaceLabelled(lblStore, xStore_id, 10, 6, 50);
    cbStore.SetBounds(165, 6, 170, 24);
    PlaceLabelled(lblNumber, xTrans_id, 345, 6, 90);
    PlaceLabelled(lblDate, xTrans_date, 10, 34, 100);
    btnDate.SetBounds(215, 34, 28, 24);
    PlaceLabelled(lblRemarks, xRemarks, 10, 62, 530);
    lblVendors.SetBounds(650, 66, 240, 20);
    for (ui::TUniEdit* box : {&xStore_id, &xTrans_id}) box->ReadOnly = true;
    xTrans_date.MaxLength = 10;
    xStore_id.BindField(ds1(), "Store_id");
    xTrans_id.BindField(ds1(), "Trans_id");
    xTrans_date.BindField(ds1(), "Trans_date");
    xRemarks.BindField(ds1(), "Remarks");
    btnDate.OnClick = [this] { PickDate(); };
    // The vendor cells take no typing, which leaves Space free to open the picker. Both spellings
    // of the key are accepted, and combinations with Shift, Ctrl or Alt pass through. Handled is
    // set first, so the grid does not act on the key as well.
    G3.OnKeyDown = [this](ui::TKeyEvent& k) {
        if ((k.Is("Space") || k.Is(" ")) && !k.Shift && !k.Ctrl && !k.Alt) {
            k.Handled = true;
            PickVendor();
        }
    };
    Setup.Caption(lblStore, "المستودع", "Store")
        .Caption(lblNumber, "رقم الطلب", "Request no.")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(btnDate, "", "")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Caption(lblVendors, "الموردين (مسافة لاختيار مورد)", "Vendors (Space picks a vendor)");
}

void TPurchaseOrderPriceRequest::WireFields() {
    for (auto [name, arabic, english] :
         {std::tuple{"Store_id", "رقم المستودع", "Store no."}, std::tuple{"Trans_date", "التاريخ", "Date"}})
        HeaderField(name).DisplayLabel = ByLanguage(arabic, english);
    for (auto [name, arabic, english] :
         {std::tuple{"Item_id", "رقم الصنف", "Item no."}, std::tuple{"Qty", "الكمية", "Qty"}})
        LineField(name).DisplayLabel = ByLanguage(arabic, english);
    // Fills in the code and names whenever a row's vendor number changes. The guard stops changes
    // raised by VendorShown's own writes from calling it again.
    ExtraField("Vendor_id").OnChange = [this](TField&) { vendorGuard_.Run([this] { VendorShown(); }); };
}

void TPurchaseOrderPriceRequest::OpenLookups() { OpenCurrentStoreCombo(cbStore); }

void TPurchaseOrderPriceRequest::PickDate() { PickHeaderDate(xTrans_date, false); }

// ---- the header ----

void TPurchaseOrderPriceRequest::ValidateHeader() {
    const Variant store = F1("Store_id").Value();
    // The null test has to come first, since the value is read as a number next. Numbers below 1
    // are refused without a query.
    if (store.IsNothing() || FieldAsInt(F1("Store_id")) < 1 || Conn().DCount("Stores", "Store_id = ?", {store}) == 0)
        Refuse(19);
    // A null date is taken as 0 and fails the first test, so IsValidIntDate only sees positive
    // numbers.
    const int32_t date = F1("Trans_date").IsNull() ? 0 : FieldAsInt(F1("Trans_date"));
    if (date <= 0 || !IsValidIntDate(date)) Refuse(20);
}

// ---- the lines ----

void TPurchaseOrderPriceRequest::LineDefaults() {
    // Runs under lineGuard_ so that the defaults are not handled as user entry. The two stock
    // figures start at zero and the unit at number 1 with factor 1.
    lineGuard_.Run([this] {
        for (const char* zero : {"CurrentItemQty", "LastMonthSoldItemQty"}) F2(zero).SetValue(0);
        F2("Unit_id").SetValue(1);
        F2("Unit_qty").SetValue(1);
        F2("Posted").SetValue(false);
    });
}

void TPurchaseOrderPriceRequest::ValidateLine() {
    // The item and quantity are checked before the search for duplicates, so the item number used
    // in that query has already passed. Messages 4 and 5 are the ones it may show.
    CheckLineItem(4, 5);
    const std::string item = LineItem();
    // One line per item, whatever its unit.
    if (Conn().DCount("Purchase_b_REQ", "Item_id = ? And Trans_id = ? And Store_id = ? And Row_id <> ?",
                      {item, FieldAsInt(F1("Trans_id")), FieldAsInt(F1("Store_id")), FieldAsInt(F2("Row_id"))}) > 0)
        Refuse(21);
}

// ---- the vendors ----

void TPurchaseOrderPriceRequest::ExtraDefaults() { F3("Store_id").SetValue(F1("Store_id").Value()); }

void TPurchaseOrderPriceRequest::VendorShown() {
    // A missing or unknown vendor number clears all three fields, so a row does not keep the name
    // of the vendor it had before.
    const Variant id = F3("Vendor_id").Value();
    db::RecordSet rs;
    if (!id.IsNothing())
        rs = Conn().Db().Query("Select Vendor_Code, Vendor_name, Vendor_nameE From Vendors Where Vendor_id = ?", {id});
    F3("VendorCode").SetValue(rs.Empty() ? Variant() : rs.Value(0, 0));
    F3("VendorNameA").SetValue(rs.Empty() ? Variant() : rs.Value(0, 1));
    F3("VendorNameE").SetValue(rs.Empty() ? Variant() : rs.Value(0, 2));
}

void TPurchaseOrderPriceRequest::PickVendor() {
    // Both datasets are needed: the header for the request itself, and the vendor list for the row
    // that receives the choice.
    if (!db1.Active() || !db3.Active()) return;
    CheckCanEdit();
    ShowSelectVendor(
        [this](TUniFormSelectVendor& picker, ui::TModalResult r) {
            // Tested again because this runs only when the picker closes, and the list may have
            // been closed by then.
            if (r != ui::mrOk || picker.Vendor_id == -1 || !db3.Active()) return;
            if (!Editing(db3)) {
                // Decides which row takes the vendor. A row already being entered is used as it
                // is; an empty list gets a new row; otherwise the current row is edited, so
                // picking while on a stored vendor replaces that vendor and does not add another.
                if (db3.IsEmpty())
                    AddExtra();
                else
                    db3.Edit();
            }
            // AddExtra may end without an open row. Writing to the field is then skipped.
            if (!Editing(db3)) return;
            F3("Vendor_id").SetValue(int(picker.Vendor_id));
        },
        true);
}

void TPurchaseOrderPriceRequest::ValidateExtra() {
    // The store normally comes from ExtraDefaults; this fills it in for a row that arrives without
    // one, before it is saved.
    if (F3("Store_id").IsNull() || FieldAsInt(F3("Store_id")) == 0) F3("Store_id").SetValue(F1("Store_id").Value());
    // Null and negative numbers are refused, but 0 passes, unlike on the purchase order, where a
    // vendor must be 1 or more.
    if (F3("Vendor_id").IsNull() || FieldAsInt(F3("Vendor_id")) < 0) Refuse(2);
    // The stored rows of the request, this one included: saving a row again is refused too.
    if (Conn().DCount("Purchase_Offers_Vend_Req", "Vendor_id = ? And Trans_id = ? And Store_id = ?",
                      {FieldAsInt(F3("Vendor_id")), FieldAsInt(F1("Trans_id")), FieldAsInt(F1("Store_id"))}) > 0)
        Refuse(24);
}

// ---- delete and close ----

// A request that an offer names (a deleted offer too) keeps its rows.
void TPurchaseOrderPriceRequest::CheckCanDelete() {
    // Matched by number alone, as an offer keeps the request's number and the numbers are not
    // repeated between stores.
    if (Conn().DCount("Purchase_Offers_a", "P_Offer_Req_ID = ?", {FieldAsInt(F1("Trans_id"))}) > 0) Refuse(25);
}

void TPurchaseOrderPriceRequest::DeleteDocument() {
    TDocumentForm::DeleteDocument();
    // Imported data that became this request is marked unposted and loses its link, so it is no
    // longer held by a deleted request. It runs after the base class's delete, so a delete that
    // raises leaves the link in place.
    Conn().Db().Execute("Update Imported_Data_a Set Invoice_id = 0, Posted = 0 Where Invoice_id = ?",
                        {FieldAsInt(F1("Trans_id"))});
}

void TPurchaseOrderPriceRequest::BeforeDropEmpty() {
    // The same release for a request dropped for being empty, except that Invoice_id becomes Null
    // here and 0 in DeleteDocument. Code that looks for unlinked imports has to accept both
    // values.
    Conn().Db().Execute("Update Imported_Data_a Set Invoice_id = Null, Posted = 0 Where Invoice_id = ?",
                        {FieldAsInt(F1("Trans_id"))});
}

TPurchaseOrderPriceRequest& PurchaseOrderPriceRequest() {
    // Comes first, so that without the Open right no form is created or shown. StartNumber is then
    // cleared before Show, which keeps an earlier opening's number from being used again.
    CheckOpenPermission("Purchase_Order_Price_Request");
    TPurchaseOrderPriceRequest& form = UniMainModule().Form<TPurchaseOrderPriceRequest>();
    form.StartNumber = 0;
    form.Show();
    return form;
}

}  // namespace tallyra
