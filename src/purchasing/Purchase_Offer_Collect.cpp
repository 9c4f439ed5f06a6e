// The offer collection: offers added line by line, the dearer lines removed, and the
// orders made from what is left.
#include "purchasing/Purchase_Offer_Collect.h"

#include "common/CollectedOfferLines.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "lib/TextUtils.h"
#include "masterdata/Select_Store.h"
#include "platform/db/Conflict.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/PurchaseOfferOrders.h"
#include "purchasing/Search_Purchase_Offer.h"
#include "reports/Rep464_POCollect.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Puts a document screen over a collection whose lines are references to purchase offer lines, and
// registers it under a screen key and an open command. Adding an offer stores row references, and
// the joined select in Describe brings in item, quantity and cost for display. Comparing removes
// the dearer lines of an item and unit, and conversion hands the remaining collection to
// GenerateCollectionOrders with a chosen store. Changes to lines run inside RunRowsUnit, while
// conversion passes through two dialogs and so repeats its checks after them. A deleted or posted
// collection takes none of these actions.
const TRegistrar registration([] {
    RegisterScreen("Purchase_Offer_Collect", "Purchase Offer Collecting", "تجميع عروض أسعار مشتريات");
    RegisterProc("PurchaseOfferCollectAndCompare", [] {
        if (CheckBranchSelected()) OfferPurchaseCollect();
    });
});

// The collection's lines with their offer lines, in the order they are compared.
constexpr const char* kLinesOrder = "o.Item_id, o.Unit_id, o.Item_Cost, c.Row_id";

}  // namespace

// Relies on the query order: within one item and unit the first row has the lowest cost, so one
// pass with a remembered row is enough. Changing kLinesOrder would break this. Returns what the
// delete reports, or 0 when nothing is dearer.
int64_t DeleteDearerLines(db::Connection& db, int32_t collection) {
    // The priced lines of live offers in their order (item, unit, unit cost), each compared
    // with the first of its item and unit; one delete of the row numbers just read (never
    // text from the user).
    const db::RecordSet rs =
        db.Query(std::string("Select c.Row_id, o.Item_id, o.Unit_id, o.Item_Cost From ") + kCollectedOfferLines +
                     " Where c.Trans_id = ? And " + kQuotedOfferLine + " Order By " + kLinesOrder,
                 {collection});
    std::string dearer, item;
    int32_t unit = 0;
    Currency cheapest;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        // Trimmed so that padding around a stored code does not split one item into two groups.
        const std::string lineItem = TrimCopy(rs.Value(r, 1).AsString());
        const int32_t lineUnit = rs.Value(r, 2).IsNothing() ? 0 : rs.Value(r, 2).AsInt();
        const Currency cost = rs.Value(r, 3).IsNothing() ? Currency() : rs.Value(r, 3).AsCurrency();
        if (lineItem == item && lineUnit == unit) {
            // Strictly greater, so ties for the lowest cost all stay. With costs 10, 10 and 12 for
            // one item and unit, only the row at 12 is listed. The same item in another unit is a
            // separate group and is never compared with these.
            if (cost > cheapest) dearer += (dearer.empty() ? "" : ",") + std::to_string(rs.Value(r, 0).AsInt());
            continue;
        }
        item = lineItem;
        unit = lineUnit;
        cheapest = cost;
    }
    // An empty list would give "In ()", which is not valid SQL, so the delete is skipped.
    if (dearer.empty()) return 0;
    // Row numbers are matched together with Trans_id, because AddOffer numbers rows within each
    // collection and the same Row_id can occur in others.
    return db.Execute("Delete From Purchase_Offer_Collect_b Where Trans_id = ? And Row_id In (" + dearer + ")",
                      {collection});
}

// Settings that the base document form works from. The message numbers set here must exist in the
// list the constructor passes on.
TDocumentMember TOfferPurchaseCollect::Describe() {
    TDocumentMember m;
    m.ScreenKey = "Purchase_Offer_Collect";
    m.HeaderTable = "Purchase_Offer_Collect_a";
    m.HeaderKey = {"Trans_id"};
    m.StoreColumn.clear();  // collections belong to no store
    m.TypeColumn.clear();
    m.Numbering = TDocNumbering::OverTable;
    m.LineTable = "Purchase_Offer_Collect_b";
    m.LineAlias = "c";
    const bool arabic = IsArabicSession();
    // Item, unit and vendor names come through left joins, so a line still shows when its name
    // record is gone. Only the vendor name follows the session language in the SQL; item and unit
    // names are read in both languages and the grid picks one.
    m.LineSelect =
        std::string(
            "Select c.*, o.Item_id, o.Trans_date, o.Unit_id, o.Unit_qty, o.Qty, o.Bonus_Qty, o.Cost, o.Price, "
            "o.Disc_a, o.Disc_b, o.Item_Cost, i.Name_a As ItemNameA, i.Name_e As ItemNameE, u.Name_a As "
            "UnitNameA, u.Name_e As UnitNameE, v.") +
        (arabic ? "Vendor_name" : "Vendor_nameE") +
        " As VendorName From " + kCollectedOfferLines +
        " Left Join Items i On i.Item_id = o.Item_id Left Join LUnit u On u.Item_id = o.Unit_id Left Join Vendors v "
        "On v.Vendor_id = c.Vendor_id And c.Vendor_id > 0";
    // The same order as the comparison, so competing lines stand next to each other with the
    // cheapest first.
    m.LineOrder = kLinesOrder;
    m.ItemColumn.clear();  // lines are references, never typed
    m.UnitColumn.clear();
    m.LineDeletedColumn.clear();
    m.LineDateColumn.clear();
    m.ItemFields.clear();
    m.UnitFields.clear();
    m.DatedFields.clear();
    m.NotFoundFx = 1;
    m.DeletedFx = 11;
    m.PostedFx = 123;
    m.ConfirmDeleteFx = 12;
    m.AddNeedsLines = true;
    m.Goto = {
        {TDocGotoKind::Number, "رقم التجميعة", "Collection no.", 112, {}, {}, {}, {}},
        {TDocGotoKind::Date, "تاريخ التجميعة", "Collection Date", 0, {}, {}, {}, {}},
    };
    m.Print = [](int32_t, int32_t number) { PrintRep464(number); };
    return m;
}

TOfferPurchaseCollect::TOfferPurchaseCollect(TUniMainModule& m)
    : TDocumentForm(
          m, "OfferPurchaseCollect", Describe(),
          {
              {1, "السند المحدد غير موجود.", "Specified voucher not found."},
              {11, "لايمكن إلغاء أو تعديل سجل ملغي.", "Can't edit or deleted a deleted record."},
              {12, "سيتم إلغاء سند رقم (@).", "Attempt to delete transaction number (@)."},
              {112, "رقم التجميعة", "Collection no."},
              {116, "هذه العرض اضيف مسبقا", "This offer alreay added"},
              {117, "سيتم التحويل الى طلب شراء ", "It will be converted to purchase order"},
              {121, "تم التحويل الى طلبات الشراء ارقام :\n", "Convert completed to purchase orders number :\n"},
              {123, "تم تحويل هذه التجميعة الى طلبات شراء ولا يمكن تعديلها.",
               "This collection is converted to purchase orders and can't be changed."},
          }),
      module_(m) {
    Setup.Caption(*this, "  تجميع عروض أسعار مشتريات", "  Collecting purchase offers");
    BuildLayout();
    const bool rtl = RTL();
    AddGridColumns({{"Item_id", "كود الصنف", "Item code", 90, true},
                    {rtl ? "ItemNameA" : "ItemNameE", "اسم الصنف", "Item name", 200, true},
                    {rtl ? "UnitNameA" : "UnitNameE", "الوحدة", "Unit", 80, true},
                    {"Unit_id", "رقم الوحدة", "Unit No", 60, true},
                    {"Qty", "الكمية", "Qty", 60, true},
                    {"Bonus_Qty", "البونص", "Bonus", 60, true},
                    {"Cost", "سعر الشراء", "Purchase Unit Price", 90, true},
                    {"Price", "سعر البيع", "Sales Unit Price", 90, true},
                    {"Disc_a", "الخصم", "Disc.A", 70, true},
                    {"Disc_b", "الخصم %", "Disc.%", 60, true},
                    {"Gross", "الإجمالي", "Gross", 90, true},
                    {"Item_Cost", "التكلفة", "Cost", 80, true}});
    // Gross is not in the line select; it is worked out on the form as quantity times purchase
    // price, so 10 at 2.50 shows 25.00. Bonus quantity and discounts do not enter into it.
    db2.AddField("Gross", db::FieldType::Money, TFieldKind::fkCalculated);
    db2.OnCalcFields = [](Tx60ADODataSet& ds) {
        ds.FieldByName("Gross").SetValue(FieldAsCurr(ds.FieldByName("Qty")) * FieldAsCurr(ds.FieldByName("Cost")));
    };
    InitDocumentForm();
}

TOfferPurchaseCollect::~TOfferPurchaseCollect() = default;

void TOfferPurchaseCollect::BuildLayout() {
    SetClientSize(1120, 600);
    pnlHeader.Height = 96;
    PlaceLabelled(lblNumber, xTrans_id, 10, 6, 90);
    PlaceLabelled(lblDate, xTrans_date, 260, 6, 100);
    PlaceLabelled(lblRemarks, xRemarks, 10, 34, 560);
    lblVendor.SetBounds(10, 68, 95, 20);
    xVendorName.SetBounds(110, 68, 400, 20);
    xTrans_id.ReadOnly = true;
    xTrans_date.MaxLength = 10;
    xTrans_id.BindField(ds1(), "Trans_id");
    xTrans_date.BindField(ds1(), "Trans_date");
    xRemarks.BindField(ds1(), "Remarks");
    // The current line's vendor.
    xVendorName.BindField(ds2(), "VendorName");
    PlaceToolButton(btnAddOffer, 0, 2);
    PlaceToolButton(btnCreateOrder, 2, 2);
    btnAddOffer.OnClick = [this] { AddPurchaseOffer(); };
    btnCreateOrder.OnClick = [this] { GeneratePurchaseOrder(); };
    // Lines come from offers only: the line toolbar deletes them.
    for (ui::TUniButton* b : {&btnAdd2, &btnSave2, &btnCancel2}) b->Visible = false;
    // Placed from the bounds of btnDel2, 8 units to its right, so it follows that button if the
    // toolbar layout changes.
    btnDeleteHighest.SetBounds(btnDel2.Left() + btnDel2.Width() + 8, btnDel2.Top(), 160, btnDel2.Height());
    btnDeleteHighest.OnClick = [this] { DeleteHighestCostLines(); };
    Setup.Caption(lblNumber, "رقم التجميعة", "Collection No.")
        .Caption(lblDate, "التاريخ", "Date ")
        .Caption(lblRemarks, "ملاحظات", "Remarks ")
        .Caption(lblVendor, "المورد", "Vendor")
        .Caption(btnAddOffer, "إضافة عرض", "Add Offer")
        .Caption(btnCreateOrder, "إنشاء طلب", "Create Order")
        .Caption(btnDeleteHighest, "حذف الأعلى تكلفة", "Delete highest cost");
    HeaderField("Trans_date").DisplayLabel = ByLanguage("التاريخ", "Date");
}

// The shared test for changing an existing collection. HasHeader comes first so that Posted is not
// read when there is no record.
bool TOfferPurchaseCollect::Changeable() const {
    return HasHeader() && !IsDeleted() && !const_cast<Tx60ADODataSet&>(db1).FieldByName("Posted").AsBoolean();
}

// ---- adding offers ----

void TOfferPurchaseCollect::AddPurchaseOffer() {
    // Looser than Changeable: a collection without a header is let through, since AddOffer saves
    // it first.
    if (!db1.Active() || IsDeleted() || (HasHeader() && F1("Posted").AsBoolean())) return;
    ShowSearchPurchaseOffers([this](TSearchPurchaseOffers& picker, ui::TModalResult r) {
        if (r == ui::mrOk && picker.Trans_id != 0) AddOffer(picker.Trans_id);
    });
}

void TOfferPurchaseCollect::AddOffer(int32_t offer) {
    if (!db1.Active()) return;
    // A collection not saved yet is saved (and numbered) first.
    RunRowsUnit([&] {
        db::Connection& db = Conn().Db();
        // Read inside the unit, because a new collection has its number only after the save that
        // precedes this code.
        const int32_t number = FieldAsInt(F1("Trans_id"));
        // One remaining line of the offer is enough to refuse it. An offer whose lines have all
        // been deleted from the collection can be added again.
        if (Conn().DCount("Purchase_Offer_Collect_b", "Source_Trans_ID = ? And Trans_id = ?", {offer, number}) > 0)
            Refuse(116);
        const db::RecordSet lines = db.Query(
            "Select a.Vendor_ID, b.Row_id From Purchase_Offers_a a Inner Join Purchase_Offers_b b On b.Trans_id = "
            "a.Trans_id Where a.Trans_id = ? Order By b.Row_id",
            {offer});
        const Variant highest =
            db.Scalar("Select Max(Row_id) From Purchase_Offer_Collect_b Where Trans_id = ?", {number});
        // Max is null for a collection without lines, so numbering starts at 1. If the highest row
        // is 7, three offer lines become 8, 9 and 10.
        int32_t row = highest.IsNothing() ? 0 : highest.AsInt();
        const int32_t max = IntegerColumnMax(db, "Purchase_Offer_Collect_b", "Row_id");
        for (size_t r = 0; r < lines.RowCount(); ++r) {
            // Checked before the insert, so the user gets a message naming the limit instead of a
            // database overflow error.
            if (++row > max) ErrorAbort(ReplaceWithFlags(Px.GetItem(6), "@", std::to_string(max), rfReplaceAll));
            const Variant vendor = lines.Value(r, 0);
            // Only the keys of the offer line and the vendor are stored; quantities and prices are
            // read from the offer through the join. A missing or negative vendor is written as
            // null.
            db.Execute(
                "Insert Into Purchase_Offer_Collect_b (Trans_id, Row_id, Source_Trans_ID, SourceRow_ID, Vendor_id) "
                "Values (?, ?, ?, ?, ?)",
                {number, row, offer, lines.Value(r, 1), vendor.IsNothing() || vendor.AsInt() < 0 ? Variant() : vendor});
        }
    });
}

// ---- comparing ----

void TOfferPurchaseCollect::DeleteHighestCostLines() {
    if (!Changeable()) return;
    RunRowsUnit([&] { DeleteDearerLines(Conn().Db(), FieldAsInt(F1("Trans_id"))); });
}

// ---- orders ----

void TOfferPurchaseCollect::GeneratePurchaseOrder() {
    if (!Changeable()) return;
    RequireConversionRight(Member().ScreenKey);
    // The orders go into one of the user's stores.
    ShowSelectUserStore(
        [this](TUniFormSelectStore& picker, ui::TModalResult r) {
            // Tested again because the collection may have changed while the picker was open.
            // Cancelling, choosing no store or having no lines ends the action without a message.
            if (r != ui::mrOk || picker.SelectedStoreId == 0 || !Changeable() || !HasLines()) return;
            const int32_t store = picker.SelectedStoreId;
            ui::MessageDlg(Fx.GetItem(117), ui::mtConfirmation, {ui::mrYes, ui::mrNo},
                           [this, store](ui::TModalResult a) {
                               if (a == ui::mrYes) MakeOrders(store);
                           });
        },
        UserId());
}

// Last step of the conversion, reached only after a store is chosen and the question is answered
// with yes.
void TOfferPurchaseCollect::MakeOrders(int32_t store) {
    if (!Changeable()) return;
    // Asked again: the picker and the question may have stood open while it was taken.
    RequireConversionRight(Member().ScreenKey);
    // Kept in a local so that the form can be reopened on the same collection after success or a
    // refusal.
    const int32_t number = CurrentNumber();
    std::vector<int32_t> orders;
    try {
        orders = GenerateCollectionOrders(Conn(), number, store,
                                          CurrentSessionUser() ? CurrentSessionUser()->UserInfo.User_ID : 0);
    } catch (const TBiTextError& e) {
        // Reopened before the message, since ErrorAbort ends the action here.
        OpenOn(number);
        ErrorAbort(e.Text(RTL()));
    } catch (const db::DbError& e) {
        // Only a concurrency conflict gets its own text; other database errors are passed on
        // unchanged.
        if (!db::IsConcurrencyConflict(e)) throw;
        ErrorAbort(db::ConcurrencyConflictText(RTL()));
    }
    OpenOn(number);
    ShowMsg(this, Fx.GetItem(121) + OrderNumbersText(orders));
}

// The open permission is checked before the form is fetched, and StartNumber is set before Show.
TOfferPurchaseCollect& OfferPurchaseCollect() {
    CheckOpenPermission("Purchase_Offer_Collect");
    TOfferPurchaseCollect& form = UniMainModule().Form<TOfferPurchaseCollect>();
    form.StartNumber = 0;
    form.Show();
    return form;
}

}  // namespace tallyra
