// The vendor offer: the header (date and validity, vendor, discounts, extra and net cost),
// the lines with their discount pair and unit cost, the totals, and the import of a
// price request's items.
#include "purchasing/Offer_Purchase_Edit.h"

#include <stdexcept>
#include <utility>

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/RowClaim.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "lib/IntDates.h"
#include "masterdata/Select_Vendor.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "purchasing/Search_Purchase_Offer_Req.h"
#include "reports/Rep463_PurchaseOffer.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The proc opens the offer screen only once CheckBranchSelected() agrees, although offers
// themselves carry no store.
const TRegistrar registration([] {
    RegisterScreen("Offer_Purchase_Edit", "Purchase Offer details", "عروض أسعار مشتريات");
    RegisterProc("PurchaseOfferEdit", [] {
        if (CheckBranchSelected()) OfferPurchaseEdit();
    });
});

Currency Money(const TField& f) { return FieldAsCurr(f); }

// The grid's unit number, after the item's code and name.
constexpr int kUnitColumn = 2;
// The scale of every percentage here, and also the highest percent that header and line validation
// accept.
const Currency kHundred(100);

}  // namespace

// The constructor passes this description to the base class, so it runs before the form's own
// members exist and must not rely on them.
TDocumentMember TOfferPurchaseEdit::Describe() {
    TDocumentMember m;
    m.ScreenKey = "Offer_Purchase_Edit";
    m.HeaderTable = "Purchase_Offers_a";
    m.HeaderKey = {"Trans_id"};
    m.StoreColumn.clear();  // offers belong to no store
    m.TypeColumn.clear();
    m.Numbering = TDocNumbering::OverTable;
    // The left join keeps an offer in view when its vendor number matches no row, as with the -1
    // of a new offer. The three aliases are the fields the vendor boxes bind to and VendorShown()
    // refills.
    m.HeaderSelect =
        "Select a.*, v.Vendor_Code As VendorCode, v.Vendor_name As VendorNameA, v.Vendor_nameE As VendorNameE "
        "From Purchase_Offers_a a Left Join Vendors v On v.Vendor_id = a.Vendor_ID";
    m.HeaderAlias = "a";
    m.LineTable = "Purchase_Offers_b";
    m.LineAlias = "b";
    // LUnit keeps the unit's number in its Item_id column, hence the join to b.Unit_id. Both
    // languages are read; the grid columns pick one of them.
    m.LineSelect =
        "Select b.*, i.Name_a As ItemNameA, i.Name_e As ItemNameE, u.Name_a As UnitNameA, u.Name_e As UnitNameE "
        "From Purchase_Offers_b b Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = "
        "b.Unit_id";
    m.LineDeletedColumn.clear();  // a deleted offer's lines stay as they were
    m.ItemFields = {"Item_id", "ItemNameA", "ItemNameE"};
    m.UnitFields = {"Unit_id", "UnitNameA", "UnitNameE"};
    m.EnterJumpFields = {"ItemNameA", "ItemNameE"};
    m.DatedFields.clear();
    m.ItemPickerMask = 1 | 4;  // plain items that may be bought
    // These numbers are keys of the message table given to the constructor, as are 112 to 115 in
    // the Goto list. Renumbering a message there means changing it here too.
    m.NotFoundFx = 1;
    m.DeletedFx = 11;
    m.PostedFx = 16;
    m.ConfirmDeleteFx = 12;
    m.AddNeedsLines = true;
    // The two vendor entries search Vendors by a prefix of code or name and reach the offers
    // through Vendor_ID. The name column follows the session language at the moment this runs.
    m.Goto = {
        {TDocGotoKind::Number, "رقم العرض", "Offer no.", 112, {}, {}, {}, {}},
        {TDocGotoKind::PartyPrefix, "كود المورد", "Vendor Code", 113, "Vendor_Code", "Vendors", "Vendor_id",
         "Vendor_ID"},
        {TDocGotoKind::PartyPrefix, "اسم المورد", "Vendor name", 114,
         IsArabicSession() ? "Vendor_name" : "Vendor_nameE", "Vendors", "Vendor_id", "Vendor_ID"},
        {TDocGotoKind::SessionDate, "تاريخ العرض", "Offer Date", 115, {}, {}, {}, {}},
    };
    // The first argument is ignored because the offer number alone identifies an offer.
    m.Print = [](int32_t, int32_t number) { PrintRep463(number); };
    m.HeaderNames = {NamedVendor("Vendor_ID")};
    return m;
}

// Layout, grid columns and field handlers are all set up before InitDocumentForm(), which comes
// last. The Gross column names a field that exists only once WireFields() has added it.
TOfferPurchaseEdit::TOfferPurchaseEdit(TUniMainModule& m)
    : TDocumentForm(
          m, "OfferPurchaseEdit", Describe(),
          {
              {1, "السند المحدد غير موجود.", "Specified voucher not found."},
              {3, "رقم المورد غير صحيح.", "Invalid Vendor number."},
              {4, "التعامل مع هذا المورد غير متاح.", "The specified vendor is currently suspended."},
              {6, "نسبة الخصم أو مبلغ الخصم غير صحيح.", "Invalid discount percentage or amount."},
              {7, "التكلفة الاضافية غير صحيحة.", "Invalid extra Cost value."},
              {8, "رقم الوحدة غير صحيح.", "Invalid measurement unit."},
              {9, "الكمية غير صحيحة.", "Invalid quantity."},
              {10, "سعر  الشراء غير صحيح.", "Invalid purchase price."},
              {11, "لايمكن إلغاء أو تعديل سجل ملغي.", "Can't edit or deleted a deleted record."},
              {12, "سيتم إلغاء سند رقم (@).", "Attempt to delete transaction number (@)."},
              {16, "تم تحويل هذا العرض لطلب شراء ولا يمكن تعديلة او الغاءة",
               "This offer converted to an purchase order and can't be edited or deleted"},
              {112, "رقم العرض", "Offer no."},
              {113, "كود المورد ", "Vendor code"},
              {114, "اسم المورد", "Vendor name"},
              {115, "تاريخ العرض", "Offer date"},
              {117, "تمت عملية الاستيراد بنجاح.", "Import operation completed successfully."},
              {118, "فشل فى عملية الاستيراد", "Import operation failed"},
              {119, "رقم طلب عرض السعر غير صحيح.", "Invalid purchase prices offer request number"},
              {120, "هذا العرض تابع لطلب عرض سعر آخر.", "This offer follow another offer requset."},
              {121, "الصنف موجود مسبقاز", "Item  already exist."},
              {122, "لا يمكن حذف هذا السند لارتباطه بحركات اخرى", "You can't delete this record it has related data."},
              {123, "لا يمكن إضافة صنف مجمع.", "Can't add an assembled Item."},
          }),
      module_(m) {
    Setup.Caption(*this, "  عروض أسعار مشتريات", "  Purchase Offer details");
    BuildLayout();
    // The order matters beyond looks: columns count from 0, so Item_id is 0 and Unit_id is 2.
    // ValidateLine() sends the cursor to 0 and ItemChosen() to kUnitColumn.
    AddGridColumns({{"Item_id", "كود الصنف", "Item code", 90},
                    {RTL() ? "ItemNameA" : "ItemNameE", "اسم الصنف", "Item name", 200, true},
                    {"Unit_id", "رقم الوحدة", "Unit no", 60},
                    {RTL() ? "UnitNameA" : "UnitNameE", "الوحدة", "Unit", 80, true},
                    {"Qty", "الكمية", "Qty", 60},
                    {"Bonus_Qty", "البونص", "Bonus", 60},
                    {"Cost", "سعر الشراء", "P. Unit Price", 80},
                    {"Disc_a", "الخصم", "Disc.A", 70},
                    {"Disc_b", "الخصم %", "Disc.%", 60},
                    {"Gross", "الإجمالي", "Gross", 90, true},
                    {"Price", "سعر البيع", "S. Unit Price", 80},
                    {"Item_Cost", "التكلفة", "Cost", 80, true}});
    WireFields();
    InitDocumentForm();
}

TOfferPurchaseEdit::~TOfferPurchaseEdit() = default;

// A session without a stock engine ends in a logic_error naming the form instead of a null
// dereference. Line validation fetches the engine here before it checks anything.
TTStock& TOfferPurchaseEdit::Stock() {
    if (!module_.Stock) throw std::logic_error(Name() + ": the session has no stock engine");
    return *module_.Stock;
}

void TOfferPurchaseEdit::BuildLayout() {
    SetClientSize(1100, 620);
    pnlHeader.Height = 152;
    PlaceLabelled(lblDate, xTrans_date, 10, 6, 100);
    btnDate.SetBounds(215, 6, 28, 24);
    PlaceLabelled(lblNumber, xTrans_id, 260, 6, 90);
    PlaceLabelled(lblValid, xValid_end, 460, 6, 100);
    PlaceLabelled(lblVendor, xVendor_ID, 10, 34, 50);
    xVendor_Code.SetBounds(165, 34, 90, 24);
    btnVendor.SetBounds(260, 34, 28, 24);
    xVendorName.SetBounds(295, 36, 300, 20);
    // "Offer request no." is longer than the common label.
    lblRequest.SetBounds(10, 64, 120, 20);
    xP_Offer_Req_ID.SetBounds(135, 62, 90, 24);
    PlaceLabelled(lblOrder, xInvoice_id, 260, 62, 90);
    PlaceLabelled(lblGross, xItems_cost, 680, 6, 110);
    PlaceLabelled(lblDisc_a, xDisc_a, 680, 34, 110);
    PlaceLabelled(lblDisc_b, xDisc_b, 680, 62, 110);
    PlaceLabelled(lblExtra, xExtra_cost, 680, 90, 110);
    PlaceLabelled(lblNet, xNet_cost, 680, 118, 110);
    PlaceLabelled(lblRemarks, xRemarks, 10, 90, 480);
    // None of these boxes is typed into. The vendor comes from the picker, the validity from the
    // date, the amounts from the lines and ValidateHeader(), and the request number from the
    // import.
    for (ui::TUniEdit* box : {&xTrans_id, &xP_Offer_Req_ID, &xInvoice_id, &xItems_cost, &xNet_cost, &xVendor_ID,
                              &xVendor_Code, &xValid_end})
        box->ReadOnly = true;
    for (ui::TUniEdit* box : {&xItems_cost, &xDisc_a, &xDisc_b, &xExtra_cost, &xNet_cost})
        box->Alignment = ui::taRightJustify;
    xTrans_date.MaxLength = 10;
    xTrans_date.BindField(ds1(), "Trans_date");
    xTrans_id.BindField(ds1(), "Trans_id");
    xVendor_ID.BindField(ds1(), "Vendor_ID");
    xVendor_Code.BindField(ds1(), "VendorCode");
    xVendorName.BindField(ds1(), RTL() ? "VendorNameA" : "VendorNameE");
    xP_Offer_Req_ID.BindField(ds1(), "P_Offer_Req_ID");
    xInvoice_id.BindField(ds1(), "Invoice_id");
    xValid_end.BindField(ds1(), "Valid_end");
    xItems_cost.BindField(ds1(), "Items_cost");
    xDisc_a.BindField(ds1(), "Disc_a");
    xDisc_b.BindField(ds1(), "Disc_b");
    xExtra_cost.BindField(ds1(), "Extra_cost");
    xNet_cost.BindField(ds1(), "Net_cost");
    xRemarks.BindField(ds1(), "Remarks");
    // Both vendor boxes are read-only, so Space is free to open the picker from either of them.
    SpaceOpens(xVendor_ID, [this] { PickVendor(); });
    SpaceOpens(xVendor_Code, [this] { PickVendor(); });
    btnVendor.OnClick = [this] { PickVendor(); };
    btnDate.OnClick = [this] { PickDate(); };
    PlaceToolButton(btnImport, 0);
    btnImport.OnClick = [this] { ImportPurchOfferRequestItems(); };
    Setup.Caption(lblDate, "التاريخ", "Date")
        .Caption(btnDate, "", "")
        .Caption(lblNumber, "رقم الحركة", "Trans. no.")
        .Caption(lblValid, "صالح حتى تاريخ", "Valid up to date")
        .Caption(lblVendor, "رقم المورد", "Vendor no.")
        .Caption(btnVendor, "...", "...")
        .Caption(lblRequest, "رقم طلب العرض", "Offer request no.")
        .Caption(lblOrder, "رقم الطلب", "Order No.")
        .Caption(lblGross, "الإجمالي", "Gross")
        .Caption(lblDisc_a, "مبلغ الخصم", "Disc. amount")
        .Caption(lblDisc_b, "نسبة الخصم", "Disc. percent")
        .Caption(lblExtra, "تكلفة إضافية", "Extra cost")
        .Caption(lblNet, "صافي التكلفة", "Net Cost")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Caption(btnImport, "استيراد", "Import");
}

// Amount and percent handlers set each other's field, so they share guard_, which keeps the second
// from answering the first. Otherwise a typed amount could be altered by rounding: 10 of 300 is
// 3.33... percent, which need not convert back to exactly 10. The vendor has a guard of its own
// because its names have nothing to do with the amounts.
void TOfferPurchaseEdit::WireFields() {
    HeaderField("Vendor_ID").OnChange = [this](TField&) { vendorGuard_.Run([this] { VendorShown(); }); };
    HeaderField("Disc_a").OnChange = [this](TField&) { guard_.Run([this] { HeaderDiscountFromAmount(); }); };
    HeaderField("Disc_b").OnChange = [this](TField&) { guard_.Run([this] { HeaderDiscountFromPercent(); }); };
    HeaderField("Items_cost").OnChange = [this](TField&) { guard_.Run([this] { ItemsCostChanged(); }); };
    for (auto [name, arabic, english] :
         {std::tuple{"Trans_date", "التاريخ", "Date"}, std::tuple{"Vendor_ID", "المورد", "Vendor"},
          std::tuple{"Disc_a", "مبلغ الخصم", "Disc. amount"}, std::tuple{"Disc_b", "نسبة الخصم", "Disc. percent"},
          std::tuple{"Extra_cost", "تكلفة إضافية", "Extra cost"}})
        HeaderField(name).DisplayLabel = ByLanguage(arabic, english);
    // Gross is calculated for display and not stored. It leaves the bonus out: 10 pieces at 5 with
    // 0.5 off each give 45. RecalcTotals() sums the same expression in SQL, so the two must change
    // together or the grid will disagree with the header.
    db2.AddField("Gross", db::FieldType::Money, TFieldKind::fkCalculated);
    db2.OnCalcFields = [](Tx60ADODataSet& ds) {
        ds.FieldByName("Gross").SetValue(FieldAsCurr(ds.FieldByName("Qty")) *
                                         (FieldAsCurr(ds.FieldByName("Cost")) - FieldAsCurr(ds.FieldByName("Disc_a"))));
    };
    // This handler is not wrapped in the guard as its neighbours are, because ItemEntered() first
    // decides whether the code changed at all and then takes the guard itself.
    LineField("Item_id").OnChange = [this](TField&) { ItemEntered(); };
    LineField("Unit_id").OnChange = [this](TField&) { guard_.Run([this] { UnitEntered(); }); };
    // A new cost or quantity keeps the discount amount and moves the percent. With 5 off a cost of
    // 50 the percent is 10; raising the cost to 100 leaves the 5 and makes it 5 percent.
    for (const char* name : {"Disc_a", "Cost", "Qty"})
        LineField(name).OnChange = [this](TField&) { guard_.Run([this] { LineDiscountFromAmount(); }); };
    LineField("Disc_b").OnChange = [this](TField&) { guard_.Run([this] { LineDiscountFromPercent(); }); };
    for (auto [name, arabic, english] :
         {std::tuple{"Item_id", "كود الصنف", "Item code"}, std::tuple{"Unit_id", "رقم الوحدة", "Unit no"},
          std::tuple{"Qty", "الكمية", "Qty"}, std::tuple{"Bonus_Qty", "البونص", "Bonus"},
          std::tuple{"Cost", "سعر الشراء", "P. Unit Price"}, std::tuple{"Disc_a", "الخصم", "Disc.A"},
          std::tuple{"Disc_b", "الخصم %", "Disc.%"}, std::tuple{"Price", "سعر البيع", "S. Unit Price"}})
        LineField(name).DisplayLabel = ByLanguage(arabic, english);
}

// ---- the header ----

void TOfferPurchaseEdit::HeaderDefaults() {
    // The discount handlers do nothing while Items_cost is 0, so these zeros do not set off any
    // calculation.
    for (const char* zero : {"Items_cost", "Disc_a", "Disc_b", "Extra_cost", "Net_cost"}) F1(zero).SetValue(0);
    // -1 stands for no vendor yet. ValidateHeader() looks it up like any other number, so an offer
    // is refused until a real vendor is picked.
    F1("Vendor_ID").SetValue(-1);
    // The validity is counted from Trans_date, which therefore has to be filled before these
    // defaults run.
    F1("Valid_end").SetValue(IncIntDateDays(FieldAsInt(F1("Trans_date")), Settings().Valid_days));
}

// The joined vendor columns do not follow a new Vendor_ID by themselves, so they are read again
// here. A null or unknown number empties all three, leaving no name of the previous vendor behind.
void TOfferPurchaseEdit::VendorShown() {
    const Variant id = F1("Vendor_ID").Value();
    db::RecordSet rs;
    if (!id.IsNothing())
        rs = Conn().Db().Query("Select Vendor_Code, Vendor_name, Vendor_nameE From Vendors Where Vendor_id = ?", {id});
    F1("VendorCode").SetValue(rs.Empty() ? Variant() : rs.Value(0, 0));
    F1("VendorNameA").SetValue(rs.Empty() ? Variant() : rs.Value(0, 1));
    F1("VendorNameE").SetValue(rs.Empty() ? Variant() : rs.Value(0, 2));
}

// The validity follows a date chosen in the calendar (a typed date leaves it).
void TOfferPurchaseEdit::PickDate() {
    PickHeaderDate(xTrans_date, false, [this] {
        F1("Valid_end").SetValue(IncIntDateDays(FieldAsInt(F1("Trans_date")), Settings().Valid_days));
    });
}

void TOfferPurchaseEdit::PickVendor() {
    if (!db1.Active()) return;
    CheckCanEdit();
    ShowSelectVendor(
        [this](TUniFormSelectVendor& picker, ui::TModalResult r) {
            // The answer arrives after the picker closes, when the offer may no longer be open, so
            // the dataset is checked again.
            if (r != ui::mrOk || picker.Vendor_id == -1 || !db1.Active()) return;
            if (!Editing(db1)) db1.Edit();
            // Setting the number fires its change handler, which fills in the vendor's code and
            // names.
            F1("Vendor_ID").SetValue(int(picker.Vendor_id));
        },
        true);
}

// The percent is the amount's share of the gross: 25 off 500 gives 5. With no gross there is
// nothing to divide by, and the percent stays as it was.
void TOfferPurchaseEdit::HeaderDiscountFromAmount() {
    const Currency items = Money(F1("Items_cost"));
    if (items > Currency()) F1("Disc_b").SetValue(MulDiv(Money(F1("Disc_a")), kHundred, items));
}

// The opposite direction: 5 percent of 500 sets the amount to 25.
void TOfferPurchaseEdit::HeaderDiscountFromPercent() {
    const Currency items = Money(F1("Items_cost"));
    if (items > Currency()) F1("Disc_a").SetValue(MulDiv(items, Money(F1("Disc_b")), kHundred));
}

// When the gross really moves away from its stored value, the percent is kept and the amount
// follows it. At 5 percent, a gross going from 500 to 800 takes the amount from 25 to 40. A gross
// of 0 changes nothing here; RecalcTotals() clears the amount itself in that case.
void TOfferPurchaseEdit::ItemsCostChanged() {
    const Currency items = Money(F1("Items_cost"));
    const Variant stored = F1("Items_cost").OldValue();
    if (items > Currency() && (stored.IsNothing() || stored.AsCurrency() != items)) HeaderDiscountFromPercent();
}

void TOfferPurchaseEdit::ValidateHeader() {
    // A null vendor is treated like the -1 of a new offer and is refused as an invalid number.
    const int32_t vendor = F1("Vendor_ID").IsNull() ? -1 : FieldAsInt(F1("Vendor_ID"));
    if (Conn().DCount("Vendors", "Vendor_id = ?", {vendor}) == 0) Refuse(3);
    // This comes after the existence check so that an unknown vendor and a suspended one get
    // different messages.
    if (!Conn().DLookup("Vendors", "Is_Active", "Vendor_id = ?", {vendor}).AsBool()) Refuse(4);
    const Currency items = Money(F1("Items_cost")), discA = Money(F1("Disc_a")), discB = Money(F1("Disc_b"));
    // Without a line value there is nothing to take a discount from.
    if (items <= Currency() && (discB > Currency() || discA > Currency(1))) Refuse(6);
    if (discB < Currency() || discB > kHundred || discA < Currency()) Refuse(6);
    // A discount equal to the gross is still accepted, which leaves the extra cost as the net.
    if (items > Currency() && discA > items) Refuse(6);
    if (Money(F1("Extra_cost")) < Currency()) Refuse(7);
    // The net is worked out here from the checked values, not in the change handlers. A gross of
    // 500 with 20 extra and 25 off gives 495; the extra cost is not part of what the discount is
    // taken from.
    F1("Net_cost").SetValue(items + Money(F1("Extra_cost")) - discA);
}

// ---- the lines ----

void TOfferPurchaseEdit::LineDefaults() {
    // The guard keeps these assignments from setting off the unit lookup and the discount handlers
    // on a line that has no item yet. Qty gets no default here; it becomes 1 when an item is
    // accepted.
    guard_.Run([this] {
        for (const char* zero : {"Bonus_Qty", "Cost", "Price", "Disc_a", "Disc_b", "Item_Cost"}) F2(zero).SetValue(0);
        F2("Unit_id").SetValue(1);
        F2("Unit_qty").SetValue(1);
        F2("Deleted").SetValue(false);
        F2("Posted").SetValue(false);
    });
}

void TOfferPurchaseEdit::ItemEntered() {
    const std::string text = TrimCopy(F2("Item_id").AsString());
    const Variant stored = F2("Item_id").OldValue();
    // Typing a stored line's own code again must not reset its unit and quantity, so an unchanged
    // code ends here. A new line has no stored code and goes on.
    if (text.empty() || (!stored.IsNothing() && TrimCopy(stored.AsString()) == text)) return;
    // Everything set inside would fire the line's own handlers, including this one when a barcode
    // is replaced by its item's code. The guard makes the whole entry one step.
    guard_.Run([&] {
        // What the code brings to the line, in one read for this event.
        const TTypedItemHold typed = HoldTypedItem(text, {.barcodes = true});
        // A barcode of one item stands for it; a barcode of several asks which.
        std::string found;
        if (typed->barcodeItems > 1)
            FindItemByBarcode([this](const std::string& id) { BarcodeItemChosen(id); }, Conn(), text, true, found);
        else if (typed->barcodeItems == 1 && typed->itemId != text)
            F2("Item_id").SetValue(typed->itemId);
        ItemDefaults(*typed);
    });
}

// The picked item is an event of its own, with its own read.
void TOfferPurchaseEdit::BarcodeItemChosen(const std::string& itemId) {
    // The choice may come back when the line is no longer being edited; it is then dropped.
    if (!Editing(db2)) return;
    guard_.Run([&] {
        // The guard is already held, so ItemEntered() does not process this code a second time.
        // The read that follows needs no barcode search because the picker returns an item code.
        F2("Item_id").SetValue(itemId);
        const TTypedItemHold typed = HoldTypedItem(itemId, {});
        ItemDefaults(*typed);
    });
}

void TOfferPurchaseEdit::ItemDefaults(const TTypedItem& typed) {
    // A refused item leaves unit and quantity alone; only the names are refreshed, so that they
    // match the code now in the line.
    if (!ValidateItemId(typed, true)) {
        ShowLineNames();
        return;
    }
    // Callers hold the guard, so UnitEntered() does not run for this unit and the factor has to be
    // set here as well. Any quantity typed for a previous item is replaced by 1.
    F2("Unit_id").SetValue(typed.unitId);
    F2("Qty").SetValue(1);
    F2("Unit_qty").SetValue(1);
    ShowLineNames();
}

// Fetches the item's factor for the unit: if Items_units holds 12 for it, Unit_qty becomes 12.
// When no row exists or its factor is not positive, the earlier Unit_qty stays. An empty unit
// counts as 0 and skips the lookup.
void TOfferPurchaseEdit::UnitEntered() {
    const int32_t unit = F2("Unit_id").IsNull() ? 0 : FieldAsInt(F2("Unit_id"));
    const std::string item = TrimCopy(F2("Item_id").AsString());
    if (unit >= 1 && !item.empty()) {
        const Variant factor = Conn().DLookup("Items_units", "Qty", "Item_id = ? And Unit_id = ?", {item, unit});
        if (!factor.IsNothing() && factor.AsCurrency() > Currency()) F2("Unit_qty").SetValue(factor.AsCurrency());
    }
    ShowLineNames();
}

// Disc_a is taken off one unit, so the percent is measured against the unit cost: 5 off 50 gives
// 10. The quantity takes no part in the sum; it merely has to be positive before anything is
// calculated.
void TOfferPurchaseEdit::LineDiscountFromAmount() {
    const Currency cost = Money(F2("Cost"));
    if (cost > Currency() && Money(F2("Qty")) > Currency())
        F2("Disc_b").SetValue(MulDiv(Money(F2("Disc_a")), kHundred, cost));
}

// The reverse for one unit: 10 percent of a cost of 50 sets Disc_a to 5.
void TOfferPurchaseEdit::LineDiscountFromPercent() {
    const Currency cost = Money(F2("Cost"));
    if (cost > Currency() && Money(F2("Qty")) > Currency())
        F2("Disc_a").SetValue(MulDiv(cost, Money(F2("Disc_b")), kHundred));
}

// The base class enters the item first; the cursor then moves on to the unit.
void TOfferPurchaseEdit::ItemChosen(const std::string& itemId) {
    TDocumentForm::ItemChosen(itemId);
    G.SetCol(kUnitColumn);
}

void TOfferPurchaseEdit::ValidateLine() {
    TTStock& stock = Stock();
    if (!ValidateItemField(stock, F2("Item_id"), true)) {
        // The cursor goes back to the item code, where the correction has to be made.
        G.SetCol(0);
        Abort();
    }
    if (!ValidateCanBuy(stock, F2("Item_id"), true)) Abort();
    // A kit is never bought (its picker leaves it out): a typed code of one neither.
    if (Conn().DLookup("Items", "Is_asm", "Item_id = ?", {TrimCopy(F2("Item_id").AsString())}).AsBool()) Refuse(123);
    // A missing unit becomes 0 and is refused below with the same message as an invalid one.
    const int32_t unit = F2("Unit_id").IsNull() ? 0 : FieldAsInt(F2("Unit_id"));
    const Currency qty = Money(F2("Qty")), bonus = Money(F2("Bonus_Qty")), cost = Money(F2("Cost"));
    const Currency discA = Money(F2("Disc_a")), discB = Money(F2("Disc_b"));
    if (unit < 1) Refuse(8);
    // A negative bonus would leave the unit cost undefined (Qty + Bonus_Qty of 0 or less).
    if (qty <= Currency() || bonus < Currency()) Refuse(9);
    if (cost <= Currency()) Refuse(10);
    if (discB < Currency() || discB > kHundred) Refuse(6);
    const std::string item = TrimCopy(F2("Item_id").AsString());
    const Variant oldItem = F2("Item_id").OldValue(), oldUnit = F2("Unit_id").OldValue();
    // Duplicates are looked for only on a new line or when item or unit differs from the stored
    // row. An unchanged row would find itself in the table and could never be saved again.
    const bool moved = db2.State() == TDataSetState::dsInsert || oldItem.IsNothing() || oldUnit.IsNothing() ||
                       TrimCopy(oldItem.AsString()) != item || oldUnit.AsInt() != unit;
    // The same item once per unit.
    if (moved && Conn().DCount("Purchase_Offers_b", "Trans_id = ? And Item_id = ? And Unit_id = ?",
                               {FieldAsInt(F1("Trans_id")), item, unit}) > 0)
        Refuse(121);
    // The discounted price of the paid pieces is spread over paid and bonus pieces. With 10 bought
    // at 13, 1 off each and 2 free, that is 10 * 12 / 12 = 10 per piece. The quantity checks above
    // keep the divisor above 0.
    F2("Item_Cost").SetValue(MulDiv(qty, cost - discA, qty + bonus));
}

// Leaves a note for the next RecalcTotals(), which otherwise could not tell a deleted line from a
// saved one.
void TOfferPurchaseEdit::ReverseLine() { deletingLine_ = true; }

// After a save the discount amount stays as it is, unless the gross fell below it; after a
// delete it follows the percent, and an offer left without lines is no longer any request's.
void TOfferPurchaseEdit::RecalcTotals() {
    // Reading the flag also clears it, so a later save is not mistaken for a delete even if
    // something below fails.
    const bool deleting = std::exchange(deletingLine_, false);
    // The sum comes from the table, not from the grid's dataset, so the line's change must already
    // be written when this runs.
    const db::RecordSet sum =
        Conn().Db().Query("Select Count(*), Sum(Qty * (Cost - Disc_a)) From Purchase_Offers_b Where Trans_id = ?",
                          {FieldAsInt(F1("Trans_id"))});
    // Sum() over no rows is NULL, which counts as a gross of 0 here.
    const Currency items = sum.Value(0, 1).IsNothing() ? Currency() : sum.Value(0, 1).AsCurrency();
    std::vector<std::pair<std::string, Variant>> totals{{"Items_cost", items}};
    // With no gross left the discount amount must go too. In the other case, an amount of 50 at 10
    // percent against a gross that fell to 40 becomes 4.
    if (items <= Currency())
        totals.emplace_back("Disc_a", 0);
    else if (Money(F1("Disc_a")) > items)
        // A discount never passes the gross: one the lines outgrew follows its percent.
        totals.emplace_back("Disc_a", MulDiv(items, Money(F1("Disc_b")), kHundred));
    // Clearing the link lets another request be imported, since the import refuses an offer that
    // still names one.
    if (deleting && sum.Value(0, 0).AsInt() == 0) {
        totals.emplace_back("P_Offer_Req_ID", Variant());
        totals.emplace_back("P_Of_Req_Store_ID", Variant());
    }
    // Unguarded after a delete, the new gross reaches ItemsCostChanged(): at 10 percent, going
    // from 500 to 300 turns 50 into 30. After a save the guard holds that handler back, so a gross
    // growing from 500 to 800 leaves both the 50 and the 10 percent as they were.
    if (deleting)
        PostHeaderTotals(totals);
    else
        guard_.Run([&] { PostHeaderTotals(totals); });
}

// ---- delete ----

// An offer an order was made from keeps its rows.
void TOfferPurchaseEdit::CheckCanDelete() {
    // A null and a 0 both mean that no order was made from this offer.
    if (!F1("Invoice_id").IsNull() && FieldAsInt(F1("Invoice_id")) > 0) Refuse(122);
}

// ---- the import of a request ----

void TOfferPurchaseEdit::ImportPurchOfferRequestItems() {
    // With no offer open, or a deleted or posted one, the button does nothing and shows no
    // message.
    if (!db1.Active() || db1.IsEmpty() || IsDeleted() || F1("Posted").AsBoolean()) return;
    // Refusing here spares the user a pointless search; ImportRequest() checks the link again
    // before writing.
    if (!F1("P_Offer_Req_ID").IsNull() && FieldAsInt(F1("P_Offer_Req_ID")) > 0) Refuse(120);
    ShowSearchPurchaseOffersRequest([this](TSearchPurchaseOffersRequest& picker, ui::TModalResult r) {
        if (r == ui::mrOk && picker.Trans_id != 0) ImportRequest(picker.Trans_id);
    });
}

void TOfferPurchaseEdit::ImportRequest(int32_t request) {
    if (!db1.Active()) return;
    // An offer not saved yet is saved (and numbered) first.
    bool imported = false;
    // Rows and link are written as one unit. The offer's number is read inside it, because a new
    // offer has none until it has been saved.
    RunRowsUnit([&] {
        // The offer may have been tied to a request while the picker was open, so the earlier
        // check is repeated.
        if (!F1("P_Offer_Req_ID").IsNull() && FieldAsInt(F1("P_Offer_Req_ID")) > 0) Refuse(120);
        db::Connection& db = Conn().Db();
        // The request is claimed live: one deleted meanwhile is not imported.
        const db::RecordSet header =
            db.Query(RowClaimSql(db.Engine(), "Store_id", "Purchase_a_REQ", "Trans_id = ? And Deleted = 0"), {request});
        if (header.Empty()) Refuse(119);
        // The request is found by number alone, so lines of every store holding that number are
        // taken, lowest store first.
        const db::RecordSet lines = db.Query(
            "Select Store_id, Item_id, Unit_id, Unit_qty From Purchase_b_REQ Where Trans_id = ? Order By Store_id, "
            "Row_id",
            {request});
        const int32_t offer = FieldAsInt(F1("Trans_id"));
        const int32_t date = F1("Trans_date").IsNull() ? 0 : FieldAsInt(F1("Trans_date"));
        // New rows continue after the highest one in the offer: after row 3 comes 4. An offer
        // without lines gives NULL, so its first row is 1.
        const Variant highest = db.Scalar("Select Max(Row_id) From Purchase_Offers_b Where Trans_id = ?", {offer});
        int32_t row = highest.IsNothing() ? 0 : highest.AsInt();
        for (size_t r = 0; r < lines.RowCount(); ++r) {
            // A row number beyond what the column can hold is refused before the insert is tried.
            if (++row > IntegerColumnMax(db, "Purchase_Offers_b", "Row_id")) Refuse(118);
            // Quantity and prices are not copied from the request. These inserts bypass
            // ValidateLine(), which demands a positive quantity and cost once someone edits and
            // saves such a line.
            db.Execute(
                "Insert Into Purchase_Offers_b (Trans_id, Row_id, Item_id, Unit_id, Unit_qty, Trans_date, Posted, "
                "Deleted) Values (?, ?, ?, ?, ?, ?, 0, 0)",
                {offer, row, lines.Value(r, 1), lines.Value(r, 2), lines.Value(r, 3), date});
        }
        // The link records the store of the first imported line, or that of the claimed header
        // when the request has no lines.
        const Variant store = lines.Empty() ? header.Value(0, 0) : lines.Value(0, 0);
        db.Execute("Update Purchase_Offers_a Set P_Offer_Req_ID = ?, P_Of_Req_Store_ID = ? Where Trans_id = ?",
                   {request, store, offer});
        // Set as the last step, so a refusal anywhere above never ends in the success message.
        imported = true;
    });
    if (imported) ShowMsg(this, Fx.GetItem(117) + std::to_string(request));
}

// The permission is checked before the form is fetched. StartNumber is set back to 0 on every
// opening so that a number from an earlier use cannot linger. The caller gets a reference to the
// session's form and does not own it.
TOfferPurchaseEdit& OfferPurchaseEdit() {
    CheckOpenPermission("Offer_Purchase_Edit");
    TOfferPurchaseEdit& form = UniMainModule().Form<TOfferPurchaseEdit>();
    form.StartNumber = 0;
    form.Show();
    return form;
}

}  // namespace tallyra
