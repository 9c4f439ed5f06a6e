// The purchase order: its header (store, vendor, date), its lines with the item's stock
// figures, the checks of a save, the guards of a converted order and of delivered lines.
#include "purchasing/Purchase_Order.h"

#include <stdexcept>

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "masterdata/Select_Vendor.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "purchasing/PurchaseOfferOrders.h"
#include "reports/Rep420_PO.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Defines the purchase order screen on top of TStockFigureDocument and registers it with the proc
// that opens it. Describe hands the base class the tables, keys, queries and message numbers, and
// the constructor then adds controls, grid columns and field handlers. User changes go into the
// header fields (F1) and the line fields (F2), and a changed Vendor_id refreshes the vendor's code
// and names. ValidateHeader and ValidateLine stop a bad save with a numbered message, and
// RecalcTotals sums the stored lines back into the header. Deleting or dropping an order also
// releases the offer or collection it came from.
const TRegistrar registration([] {
    RegisterScreen("Purchase_Order", "Purchase orders", "طلبات الشراء");
    RegisterProc("PurchaseOrder", [] {
        // The branch is checked here and not in PurchaseOrder(), so a direct caller of that
        // function has to check it itself.
        if (CheckBranchSelected()) PurchaseOrder();
    });
});

// Turns a database Null into zero. Two callers count on it: the sum of an order without lines
// becomes a total of 0, and a unit the item does not define gets factor 0, which ValidateLine
// refuses.
Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

// The grid's unit name, after the item's number and name.
constexpr int kUnitColumn = 2;

}  // namespace

// Static because the constructor calls it while passing arguments to the base class, before any
// member of the form exists. Nothing in here may depend on the form's own state.
TDocumentMember TPurchaseOrder::Describe() {
    TDocumentMember m;
    m.ScreenKey = "Purchase_Order";
    m.HeaderTable = "Purchase_a";
    m.HeaderKey = {"Store_id", "Trans_id", "Trans_Type"};
    m.TypeColumn = "Trans_Type";
    m.NewType = 1;
    // Order numbers run over the whole table, every store and type.
    m.Numbering = TDocNumbering::OverTable;
    // The left join keeps an order readable when its vendor row is gone. The aliases are a
    // contract: BuildLayout binds its boxes to Vendor_Code, Vendor_nameA and Vendor_NameE, and
    // VendorShown writes the same three fields.
    m.HeaderSelect =
        "Select a.*, v.Vendor_Code As Vendor_Code, v.Vendor_name As Vendor_nameA, v.Vendor_nameE As Vendor_NameE "
        "From Purchase_a a Left Join Vendors v On v.Vendor_id = a.Vendor_id";
    m.HeaderAlias = "a";
    m.LineTable = "Purchase_b";
    m.LineAlias = "b";
    // LUnit keeps the unit's number in a column called Item_id, so it is joined to the line's
    // Unit_id and not to the line's item.
    m.LineSelect =
        "Select b.*, i.Name_a As ItemNameA, i.Name_e As ItemNameE, u.Name_a As UnitNameA, u.Name_e As UnitNameE "
        "From Purchase_b b Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = b.Unit_id";
    m.LineDeletedColumn.clear();  // order lines go with their order
    m.LineDateColumn.clear();
    m.ItemFields = {"Item_id", "ItemNameA", "ItemNameE"};
    m.UnitFields = {"UnitNameA", "UnitNameE"};
    m.EnterJumpFields = {"ItemNameA", "ItemNameE"};
    m.DatedFields.clear();
    m.ItemPickerMask = 1 | 4;  // plain items that may be bought
    // The Fx values are numbers in the constructor's message table: 10, for instance, is the
    // refusal of an order already converted to an invoice. Renumbering a message there means
    // changing it here too.
    m.NotFoundFx = 1;
    m.DeletedFx = 8;
    m.PostedFx = 10;
    m.ConfirmDeleteFx = 9;
    m.AddNeedsLines = true;
    // The vendor name is searched in the column of the session's language, which is chosen once,
    // when the form is built.
    m.Goto = {
        {TDocGotoKind::Number, "رقم الطلب", "Order no.", 12, {}, {}, {}, {}},
        {TDocGotoKind::PartyPrefix, "كود المورد", "Vendor Code.", 11, "Vendor_Code", "Vendors", "Vendor_id",
         "Vendor_id"},
        {TDocGotoKind::PartyPrefix, "اسم المورد", "Vendor name", 14, IsArabicSession() ? "Vendor_name" : "Vendor_nameE",
         "Vendors", "Vendor_id", "Vendor_id"},
        {TDocGotoKind::Date, "تاريخ الطلب", "Order Date", 0, {}, {}, {}, {}},
    };
    m.Print = [](int32_t store, int32_t number) { PrintRep420(store, number); };
    m.HeaderNames = {NamedVendor("Vendor_id")};
    return m;
}

// The numbered texts are what Refuse, CheckLineItem and the Fx values of Describe refer to, so a
// number must keep its meaning across all three.
TPurchaseOrder::TPurchaseOrder(TUniMainModule& m)
    : TStockFigureDocument(m, "PurchaseOrder", Describe(),
                           {
                               {1, "السند المحدد غير موجود.", "Specified voucher not found."},
                               {2, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                               {3, "التعامل مع هذا المورد غير متاح.", "The specified vendor is suspended."},
                               {4, "لايمكن إضافة صنف مجمع.", "Can't add an assembled Item."},
                               {5, "الكمية غير صحيحة.", "Invalid quantity value."},
                               {8, "لايمكن إلغاء أو تعديل سند ملغي.",
                                "Editing or deleteing is not allowed because this transaction is already deleted."},
                               {9, "سيتم إلغاء طلب الشراء رقم (@).", "Attempt to delete purchase order no.(@)."},
                               {10, "تم تحويل هذا الطلب لفاتورة ولا يمكن تعديلة او الغاءة",
                                "This Order converted to an invoice and can't be edited or deleted"},
                               {11, "تحديد", "Go to"},
                               {12, "رقم الطلب", "Order no."},
                               {14, "اسم المورد", "Vendor name"},
                               {19, "من فضلك أدخل رقم المستودع.", "Please, Enetr The Store No."},
                               {21, "هذا الصنف موجود بالفعل فى الطلب", "This item already exist in order"},
                               // A unit the item does not have would convert into no quantity at all.
                               {22, "وحدة القياس غير صحيحة.", "Incorrect measurement unit."},
                           },
                           kUnitColumn) {
    Setup.Caption(*this, "  طلب شراء", "  Purchase order");
    BuildLayout();
    AddLineColumns();
    WireFields();
    // Runs after the controls, grid columns and field handlers have been set up; new setup belongs
    // above it.
    InitDocumentForm();
}

TPurchaseOrder::~TPurchaseOrder() = default;

void TPurchaseOrder::BuildLayout() {
    SetClientSize(960, 600);
    pnlHeader.Height = 124;
    PlaceLabelled(lblStore, xStore_id, 10, 6, 50);
    cbStore.SetBounds(165, 6, 170, 24);
    PlaceLabelled(lblNumber, xTrans_id, 345, 6, 90);
    PlaceLabelled(lblDate, xTrans_date, 10, 34, 100);
    btnDate.SetBounds(215, 34, 28, 24);
    PlaceLabelled(lblInvoice, xInvoice_id, 345, 34, 90);
    PlaceLabelled(lblVendor, xVendor_Code, 10, 62, 90);
    btnVendor.SetBounds(205, 62, 28, 24);
    xVendorName.SetBounds(240, 64, 300, 20);
    PlaceLabelled(lblCollection, xP_Offer_Coll_ID, 560, 6, 90);
    PlaceLabelled(lblItems_cost, xItems_cost, 560, 34, 110);
    PlaceLabelled(lblRemarks, xRemarks, 10, 92, 530);
    // These boxes show values that the program sets, such as the order's number, its invoice and
    // its total, so typing in them is shut off.
    for (ui::TUniEdit* box : {&xStore_id, &xTrans_id, &xInvoice_id, &xP_Offer_Coll_ID, &xItems_cost})
        box->ReadOnly = true;
    // The vendor is chosen in its picker (Space or "..."), never typed.
    xVendor_Code.ReadOnly = true;
    xItems_cost.Alignment = ui::taRightJustify;
    xTrans_date.MaxLength = 10;
    xStore_id.BindField(ds1(), "Store_id");
    xTrans_id.BindField(ds1(), "Trans_id");
    xTrans_date.BindField(ds1(), "Trans_date");
    xVendor_Code.BindField(ds1(), "Vendor_Code");
    // Picks one of the two name fields by reading direction. VendorShown fills both, so the box is
    // right in either language.
    xVendorName.BindField(ds1(), RTL() ? "Vendor_nameA" : "Vendor_NameE");
    xRemarks.BindField(ds1(), "Remarks");
    xInvoice_id.BindField(ds1(), "Invoice_id");
    xP_Offer_Coll_ID.BindField(ds1(), "P_Offer_Coll_ID");
    xItems_cost.BindField(ds1(), "Items_cost");
    // The key and the button share PickVendor, so its checks hold for both ways in.
    SpaceOpens(xVendor_Code, [this] { PickVendor(); });
    btnVendor.OnClick = [this] { PickVendor(); };
    btnDate.OnClick = [this] { PickDate(); };
    Setup.Caption(lblStore, "المستودع", "Store")
        .Caption(lblNumber, "رقم الطلب", "Order no.")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(btnDate, "", "")
        .Caption(lblVendor, "المورد", "Vendor")
        .Caption(btnVendor, "...", "...")
        .Caption(lblInvoice, "رقم الفاتورة", "Invoice no.")
        .Caption(lblCollection, "رقم تجميع العروض", "Offer collection No.")
        .Caption(lblItems_cost, "إجمالي القيمة", "Total Gross")
        .Caption(lblRemarks, "ملاحظات", "Remarks");
}

void TPurchaseOrder::AddLineColumns() {
    // The order of the columns matters: kUnitColumn is the zero-based index 2 of the unit name, so
    // a column inserted before it requires changing that constant. The entries ending in true are
    // the looked-up or computed ones.
    AddGridColumns({{"Item_id", "رقم الصنف", "Item no.", 90},
                    {RTL() ? "ItemNameA" : "ItemNameE", "اسم الصنف", "Item name", 220, true},
                    {RTL() ? "UnitNameA" : "UnitNameE", "الوحدة", "Unit", 80, true},
                    {"Qty", "الكمية", "Qty", 70},
                    {"Cost", "التكلفة", "Cost", 80},
                    {"Gross", "الإجمالي", "Gross", 90, true},
                    {"CurrentItemQty", "الرصيد الحالي", "Current Ledger", 112, true},
                    {"LastMonthSoldItemQty", "استهلاك آخر شهر", "Last Month Consumed", 160, true}});
}

void TPurchaseOrder::WireFields() {
    // Reacts to a change of Vendor_id from any source, the picker included. VendorShown writes
    // other header fields, and the guard keeps a change raised during that work from starting it
    // over.
    HeaderField("Vendor_id").OnChange = [this](TField&) { vendorGuard_.Run([this] { VendorShown(); }); };
    for (auto [name, arabic, english] :
         {std::tuple{"Store_id", "رقم المستودع", "Store no."}, std::tuple{"Trans_date", "التاريخ", "Date"},
          std::tuple{"Vendor_id", "المورد", "Vendor"}})
        HeaderField(name).DisplayLabel = ByLanguage(arabic, english);
    // Gross exists only in the dataset and is worked out from the row's own figures: 10 at a cost
    // of 4.5 shows 45. RecalcTotals repeats the same product in SQL, so a change to one formula
    // must be made in both.
    db2.AddField("Gross", db::FieldType::Money, TFieldKind::fkCalculated);
    db2.OnCalcFields = [](Tx60ADODataSet& ds) {
        ds.FieldByName("Gross").SetValue(FieldAsCurr(ds.FieldByName("Qty")) * FieldAsCurr(ds.FieldByName("Cost")));
    };
    for (auto [name, arabic, english] : {std::tuple{"Item_id", "رقم الصنف", "Item no."},
                                         std::tuple{"Qty", "الكمية", "Qty"}, std::tuple{"Cost", "التكلفة", "Cost"}})
        LineField(name).DisplayLabel = ByLanguage(arabic, english);
}

void TPurchaseOrder::OpenLookups() { OpenCurrentStoreCombo(cbStore); }

void TPurchaseOrder::HeaderDefaults() {
    F1("Items_cost").SetValue(0);
    F1("Invoice_id").SetValue(0);
}

// ---- the vendor and the date ----

void TPurchaseOrder::VendorShown() {
    // Refreshes the vendor's code and names after a change, without reading the order again. With
    // no vendor number, or one that matches no row, all three fields are set to Null, so the
    // previous vendor's name does not stay beside the new number.
    const Variant id = F1("Vendor_id").Value();
    db::RecordSet rs;
    if (!id.IsNothing())
        rs = Conn().Db().Query("Select Vendor_Code, Vendor_name, Vendor_nameE From Vendors Where Vendor_id = ?", {id});
    F1("Vendor_Code").SetValue(rs.Empty() ? Variant() : rs.Value(0, 0));
    F1("Vendor_nameA").SetValue(rs.Empty() ? Variant() : rs.Value(0, 1));
    F1("Vendor_NameE").SetValue(rs.Empty() ? Variant() : rs.Value(0, 2));
}

void TPurchaseOrder::PickVendor() {
    if (!db1.Active()) return;
    // Checked before the picker opens, so the user does not choose a vendor for an order that may
    // not be changed.
    CheckCanEdit();
    ShowSelectVendor(
        [this](TUniFormSelectVendor& picker, ui::TModalResult r) {
            // This runs when the picker closes, and the header may have been closed meanwhile,
            // hence the second test of Active. A Vendor_id of -1 means that no vendor was chosen.
            if (r != ui::mrOk || picker.Vendor_id == -1 || !db1.Active()) return;
            if (!Editing(db1)) db1.Edit();
            // Setting the number is enough: the field's OnChange calls VendorShown, which brings
            // in the code and names.
            F1("Vendor_id").SetValue(int(picker.Vendor_id));
        },
        true);
}

void TPurchaseOrder::PickDate() { PickHeaderDate(xTrans_date, false); }

// ---- the header's save ----

void TPurchaseOrder::ValidateHeader() {
    const Variant store = F1("Store_id").Value();
    if (store.IsNothing() || Conn().DCount("Stores", "Store_id = ?", {store}) == 0) Refuse(19);
    // A null vendor becomes -1, so it fails the same test as 0 and negative numbers, and the table
    // is not queried for it.
    const int32_t vendor = F1("Vendor_id").IsNull() ? -1 : FieldAsInt(F1("Vendor_id"));
    if (vendor < 1 || Conn().DCount("Vendors", "Vendor_id = ?", {vendor}) == 0) Refuse(2);
    // Asked last, once the vendor is known to exist, so that an unknown number gets message 2 and
    // a suspended vendor message 3. The check is made here as well as in the picker because a
    // vendor number can reach the field by other ways.
    if (!Conn().DLookup("Vendors", "Is_Active", "Vendor_id = ?", {vendor}).AsBool()) Refuse(3);
}

// ---- the lines ----

void TPurchaseOrder::LineDefaults() {
    // The starting values are written under lineGuard_, so that filling a new row is not treated
    // as the user's entry. Unit 1 with factor 1 is only a start; ValidateLine replaces the factor
    // with the one the item defines.
    lineGuard_.Run([this] {
        for (const char* zero : {"Delivered", "Cost", "CurrentItemQty", "LastMonthSoldItemQty"}) F2(zero).SetValue(0);
        F2("Unit_id").SetValue(1);
        F2("Unit_qty").SetValue(1);
        F2("Posted").SetValue(false);
    });
}

void TPurchaseOrder::RefuseDeliveredLine() {
    // A row being inserted is exempt, as nothing can have been delivered on it yet. For a stored
    // row, any delivered quantity above zero ends the operation through Abort, which shows no
    // message.
    if (db2.State() != TDataSetState::dsInsert && FieldAsCurr(F2("Delivered"), true) > Currency()) Abort();
}

// A delivered line takes no typing.
bool TPurchaseOrder::LineCellReadOnly(int row, int) {
    // Locks the whole row, whatever the column. If the field is missing or Null the row stays open
    // to typing. This covers the grid only; RefuseDeliveredLine guards the save and the delete.
    const int delivered = ds2().FieldIndex("Delivered");
    const Variant v = delivered < 0 ? Variant() : ds2().Value(row, delivered);
    return !v.IsNothing() && v.AsCurrency() > Currency();
}

// The checks run from the line's state to its content: delivered, then item and quantity, then
// unit, then duplicates. The first failure ends the save, so it decides which message the user
// sees.
void TPurchaseOrder::ValidateLine() {
    RefuseDeliveredLine();
    CheckLineItem(4, 5);
    const std::string item = LineItem();
    // The factor as the item defines the unit now, whatever the request carried.
    const Currency factor = CurrencyOf(Conn().DLookup("Items_units", "Qty", "Item_id = ? And Unit_id = ?",
                                                      {item, F2("Unit_id").IsNull() ? 0 : FieldAsInt(F2("Unit_id"))}));
    // A null unit was looked up as 0, and a unit the item lacks gives no row; both arrive here as
    // factor 0. A unit defined as 12 pieces passes and stores 12 in Unit_qty.
    if (factor <= Currency()) Refuse(22);
    F2("Unit_qty").SetValue(factor);
    // An item may stand on an order once. Its own Row_id is left out, so saving an existing line
    // again does not clash with itself. The unit is not part of the test: the same item in a
    // second unit is refused too.
    if (Conn().DCount("Purchase_b", "Item_id = ? And Trans_id = ? And Store_id = ? And Trans_Type = ? And Row_id <> ?",
                      {item, FieldAsInt(F1("Trans_id")), FieldAsInt(F1("Store_id")), FieldAsInt(F1("Trans_Type")),
                       FieldAsInt(F2("Row_id"))}) > 0)
        Refuse(21);
}

void TPurchaseOrder::ReverseLine() { RefuseDeliveredLine(); }

// The order's total: the sum of quantity times cost over its lines.
void TPurchaseOrder::RecalcTotals() {
    // Sums the rows in the table, not those in the grid, so a line counts once it is stored. Lines
    // of 10 at 4.5, 4 at 3 and 2 at 29 give 45 + 12 + 58 = 115.
    const Variant total =
        Conn().Db().Scalar("Select Sum(Qty * Cost) From Purchase_b Where " + KeyCondition(""), HeaderKeyValues(true));
    PostHeaderTotals({{"Items_cost", CurrencyOf(total)}});
}

// An order made from an offer or a collection gives its source back as it goes.
void TPurchaseOrder::DeleteDocument() {
    // The base class deletes first; if it raises, the sources stay tied to the order, which still
    // exists.
    TStockFigureDocument::DeleteDocument();
    ReopenOrderSources(Conn(), FieldAsInt(F1("Store_id")), FieldAsInt(F1("Trans_id")));
}

void TPurchaseOrder::BeforeDropEmpty() {
    // An order dropped for having no lines must release its sources as well, or they would stay
    // bound to an order that is gone.
    ReopenOrderSources(Conn(), FieldAsInt(F1("Store_id"), true), FieldAsInt(F1("Trans_id"), true));
}

TPurchaseOrder& PurchaseOrder() {
    // The right is checked before the form is fetched, so a refused user gets no screen.
    // StartNumber is reset to 0 before Show, so a number set by an earlier opening does not carry
    // over.
    CheckOpenPermission("Purchase_Order");
    TPurchaseOrder& form = UniMainModule().Form<TPurchaseOrder>();
    form.StartNumber = 0;
    form.Show();
    return form;
}

}  // namespace tallyra
