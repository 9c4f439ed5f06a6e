/*
 * Turns typed codes, picks and figures into a priced, checked document for a customer. The
 * constructor binds the boxes to the header's fields and hangs handlers on header and line fields,
 * so a value set by typing or by a picker runs the same derivations. Handlers write fields that
 * have handlers of their own; separate guards for customer, header and line stop them from setting
 * each other off. Validation refuses by message number, and after a line change RecalcTotals sums
 * the stored lines again and posts the header's figures.
 */
#include "sales/QuoteDocumentForm.h"

#include <stdexcept>

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/TreesAndLists.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "engine/DocumentLines.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "lib/DataSetSource.h"
#include "lib/IntDates.h"
#include "masterdata/Select_Cust.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "sales/SalesDocumentForm.h"
#include "sales/SalesDocuments.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

bool Changed(const TField& f) { return !(f.Value() == f.OldValue()); }

// A value of nothing reads as 0, so callers can test a looked-up factor or price with a plain
// comparison.
Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

}  // namespace

// The left join keeps a header whose customer is not found, with empty customer columns.
std::string TQuoteDocument::HeaderSelectOf(const std::string& table) {
    return "Select a.*, c.Cust_Code As Cust_Code, c.Cust_name As Cust_nameA, c.Cust_nameE As Cust_nameE From " + table +
           " a Left Join Customers c On c.Cust_id = a.Cust_id";
}

// The unit table's key column is called Item_id, so the line's Unit_id is matched against that and
// not against an item.
std::string TQuoteDocument::LineSelectOf(const std::string& table) {
    return "Select b.*, i.Name_a As ItemNameA, i.Name_e As ItemNameE, i.Use_date As ItemUseDate, u.Name_a As "
           "UnitNameA, u.Name_e As UnitNameE From " +
           table + " b Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = b.Unit_id";
}

TQuoteDocument::TQuoteDocument(TUniMainModule& m, std::string name, TDocumentMember member, TQuoteRules rules,
                               std::initializer_list<MsgHolderItemRec> fx)
    : TDocumentForm(m, std::move(name), std::move(member), fx), module_(m), rules_(rules) {
    BuildHeader();
    WireHeaderFields();
    WireLineFields();
}

TQuoteDocument::~TQuoteDocument() = default;

TTStock& TQuoteDocument::Stock() { return SalesStock(module_, Name()); }

int16_t TQuoteDocument::HeaderStore(bool stored) { return int16_t(FieldAsInt(F1("Store_id"), stored)); }

// Finds before it declares, so labels and handlers set from different places land on one field
// whichever comes first.
TField& TQuoteDocument::HeaderField(std::string_view name) {
    if (TField* declared = db1.FindField(name)) return *declared;
    return db1.DeclareField<TField>(name);
}

void TQuoteDocument::BuildHeader() {
    SetClientSize(1040, 620);
    pnlHeader.Height = 128;
    const auto place = PlaceLabelled;
    place(lblStore, xStore_id, 10, 6, 50);
    cbStore.SetBounds(165, 6, 170, 24);
    place(lblNumber, xTrans_ID, 345, 6, 90);
    place(lblDate, xTrans_date, 345, 34, 90);
    btnDate.SetBounds(540, 34, 28, 24);
    place(lblCust, xCust_Code, 10, 34, 90);
    btnCust.SetBounds(205, 34, 28, 24);
    lblCustName.SetBounds(110, 64, 230, 20);
    place(lblComm, cbComm, 10, 90, 225);
    place(lblRemarks, xRemarks, 345, 90, 330);
    place(lblItems_cost, xItems_cost, 790, 6, 120);
    place(lblDisc, xDisc_b, 790, 34, 45);
    xDisc_a.SetBounds(940, 34, 70, 24);
    place(lblExtra, xExtra_cost, 790, 62, 120);
    place(lblNet_cost, xNet_cost, 790, 90, 120);

    // These boxes only show figures: the items cost is summed from the lines and the net cost is
    // calculated, so neither may be typed.
    xTrans_ID.ReadOnly = true;
    xItems_cost.ReadOnly = true;
    xNet_cost.ReadOnly = true;
    xStore_id.MaxLength = 6;
    xTrans_date.MaxLength = 10;
    xCust_Code.MaxLength = 50;
    for (ui::TUniEdit* box : {&xItems_cost, &xDisc_b, &xDisc_a, &xExtra_cost, &xNet_cost}) {
        box->MaxLength = 14;
        box->Alignment = ui::taRightJustify;
    }
    // Amounts to four decimals, as every money box takes them; the save refuses what is
    // below 0.
    for (ui::TUniEdit* box : {&xExtra_cost, &xDisc_a, &xDisc_b}) box->KeyFilter = ui::TKeyFilter::Float();
    xStore_id.BindField(ds1(), "Store_id");
    xTrans_ID.BindField(ds1(), "Trans_id");
    xTrans_date.BindField(ds1(), "Trans_date");
    xCust_Code.BindField(ds1(), "Cust_Code");
    lblCustName.BindField(ds1(), RTL() ? "Cust_nameA" : "Cust_nameE");
    xRemarks.BindField(ds1(), "Remarks");
    xItems_cost.BindField(ds1(), "Items_cost");
    xDisc_b.BindField(ds1(), "Disc_b");
    xDisc_a.BindField(ds1(), "Disc_a");
    xExtra_cost.BindField(ds1(), "Extra_cost");
    xNet_cost.BindField(ds1(), "Net_cost");
    btnDate.OnClick = [this] { PickDate(); };
    btnCust.OnClick = [this] { PickCustomer(); };
    SpaceOpens(xCust_Code, [this] { PickCustomer(); });
    Setup.Caption(btnDate, "", "")
        .Caption(btnCust, "...", "...")
        .Caption(lblStore, "المستودع", "Store")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(lblCust, "العميل", "Customer")
        .Caption(lblComm, "المندوب", "Commissary")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Caption(lblItems_cost, "إجمالي الأصناف", "Items cost")
        .Caption(lblDisc, "الخصم %", "Discount %")
        .Caption(lblExtra, "مصاريف إضافية", "Extra cost")
        .Caption(lblNet_cost, "الصافي", "Net cost");
    HeaderField("Store_id").DisplayLabel = ByLanguage("رقم المستودع", "Store no.");
    HeaderField("Trans_date").DisplayLabel = ByLanguage("التاريخ", "Date");
    HeaderField("Extra_cost").DisplayLabel = ByLanguage("مصاريف إضافية", "Extra cost");
}

void TQuoteDocument::AddColumns(const std::vector<TColumn>& columns) {
    for (const TColumn& c : columns) {
        ui::TUniGridColumn& column = G.AddColumn(c.field, c.titleE, c.width);
        column.ReadOnly = c.readOnly;
        if (c.field == "Disc_b") column.DisplayFormat = "# %";
        Setup.Column(G, int(G.Columns().size()) - 1, c.titleA, c.titleE);
    }
}

void TQuoteDocument::OpenLookups() {
    OpenCurrentStoreCombo(cbStore);
    OpenRepresentativeCombo(*this, cbComm, reps_, ds1());
}

void TQuoteDocument::HeaderDefaults() {
    // Items_cost goes first: with it at 0, the handlers of the discount fields leave percent and
    // amount alone and derive only the net cost.
    for (const char* zero : {"Items_cost", "Disc_a", "Disc_b", "Extra_cost", "Net_cost"}) F1(zero).SetValue(0);
    // -1 stands for no customer, apart from the cash customer's 0. The guard holds the field's
    // handler off, so the shown columns are cleared by a direct call.
    customerGuard_.Run([this] {
        F1("Cust_id").SetValue(-1);
        CustomerShown();
    });
}

// The store can be changed on screen only while the document has no lines; both store controls
// lock and unlock together.
void TQuoteDocument::HeaderShown() {
    const bool lines = HasLines();
    xStore_id.ReadOnly = lines;
    cbStore.ReadOnly = lines;
    ShowHeaderState();
}

// ---- the customer ----

void TQuoteDocument::CustomerShown() {
    // Fills the joined customer columns from Cust_id; an id of 0, below 0 or null empties all
    // three. It writes Cust_Code, whose handler looks the id up again, so call it inside
    // customerGuard_.
    const Variant id = F1("Cust_id").Value();
    db::RecordSet rs;
    if (!id.IsNothing() && id.AsInt() > 0)
        rs = Conn().Db().Query("Select Cust_Code, Cust_name, Cust_nameE From Customers Where Cust_id = ?", {id});
    F1("Cust_Code").SetValue(rs.Empty() ? Variant() : rs.Value(0, 0));
    F1("Cust_nameA").SetValue(rs.Empty() ? Variant() : rs.Value(0, 1));
    F1("Cust_nameE").SetValue(rs.Empty() ? Variant() : rs.Value(0, 2));
}

// A typed code names the customer (bound); an unknown or empty one none, so that the save
// refuses it.
void TQuoteDocument::CustomerCodeEntered() {
    const std::string code = TrimCopy(F1("Cust_Code").AsString());
    // Two rows are enough to tell a unique code from a duplicate one; a code held by two customers
    // names none, like an unknown one.
    const db::RecordSet rs =
        code.empty() ? db::RecordSet()
                     : Conn().Db().Query("Select Cust_id From Customers Where Cust_Code = ? Limit 2", {code});
    const Variant id = rs.RowCount() == 1 ? rs.Value(0, 0) : Variant(-1);
    if (!(id == F1("Cust_id").Value())) F1("Cust_id").SetValue(id);
    // A found customer's stored code replaces what was typed; an unknown code stays in the box as
    // typed.
    if (rs.RowCount() == 1) CustomerShown();
}

void TQuoteDocument::PickCustomer() {
    if (!db1.Active()) return;
    CheckCanEdit();
    // The choice arrives in a callback, so the dataset is tested again there. Setting Cust_id is
    // enough: its handler brings the code and names.
    ShowSelectCust(
        [this](TUniFormSelectCust& picker, ui::TModalResult r) {
            // The cash customer (0) is no customer of an offer or a booking.
            if (r != ui::mrOk || picker.Cust_id <= 0 || !db1.Active()) return;
            if (!Editing(db1)) db1.Edit();
            F1("Cust_id").SetValue(int(picker.Cust_id));
        },
        true);
}

void TQuoteDocument::PickDate() {
    if (!db1.Active()) return;
    CheckCanEdit();
    ShowCalendarDialog(
        [this](TTUniFormCalendar& calendar, ui::TModalResult r) {
            // A calendar date of 0 means that no day was chosen, and the document keeps its date.
            if (r != ui::mrOk || calendar.IntDate == 0 || !db1.Active()) return;
            if (!Editing(db1)) db1.Edit();
            F1("Trans_date").SetValue(calendar.IntDate);
        },
        false, &xTrans_date);
}

// ---- the header's figures ----

void TQuoteDocument::WireHeaderFields() {
    TField& cust = HeaderField("Cust_id");
    // Id and code share one guard because each handler writes the other's field.
    cust.OnChange = [this](TField&) { customerGuard_.Run([this] { CustomerShown(); }); };
    HeaderField("Cust_Code").OnChange = [this](TField&) { customerGuard_.Run([this] { CustomerCodeEntered(); }); };
    // The discount's percent and amount follow each other over the items cost; the net
    // cost follows them.
    auto follow = [this](std::string_view changed) {
        headerGuard_.Run([&] {
            const Currency items = FieldAsCurr(F1("Items_cost"));
            // Without items there is no base for a percent and the division would be by 0, so only
            // the net cost is renewed.
            if (items > Currency()) {
                // Items of 14.75 with 12.5 percent typed give 1.84375, kept as 1.8438. A change of
                // Extra_cost matches neither branch and moves only the net cost.
                if (changed == "Disc_a")
                    F1("Disc_b").SetValue(MulDiv(FieldAsCurr(F1("Disc_a")), Currency(100), items));
                else if (changed == "Disc_b")
                    F1("Disc_a").SetValue(MulDiv(items, FieldAsCurr(F1("Disc_b")), Currency(100)));
            }
            F1("Net_cost").SetValue(HeaderNet());
        });
    };
    // The handlers outlive this loop; name points to a string literal, so the captured pointer
    // stays valid.
    for (const char* name : {"Disc_a", "Disc_b", "Extra_cost"})
        HeaderField(name).OnChange = [follow, name](TField&) { follow(name); };
}

void TQuoteDocument::ValidateHeader() {
    // Parties come first, so a wrong customer is reported before a wrong figure.
    CheckParties();
    const Currency items = FieldAsCurr(F1("Items_cost")), percent = FieldAsCurr(F1("Disc_b"));
    // Without items any percent is refused, and any amount above 1. A smaller amount passes here
    // but must still leave the net cost at 0 or more: 1 off against an extra cost of 1 gives 0 and
    // passes.
    if (items <= Currency() && (percent > Currency() || FieldAsCurr(F1("Disc_a")) > Currency(1))) Refuse(6);
    if (percent < Currency() || percent > Currency(100) || FieldAsCurr(F1("Disc_a")) < Currency()) Refuse(6);
    // Must precede the net cost below, which has to be calculated from the corrected extra cost.
    if (FieldAsCurr(F1("Extra_cost")) < Currency()) {
        if (rules_.ExtraCostRefused) Refuse(7);
        F1("Extra_cost").SetValue(0);
    }
    // The net cost is the server's figure; a discount beyond the items would make it negative.
    const Currency net = HeaderNet();
    if (net < Currency()) Refuse(6);
    headerGuard_.Run([&] { F1("Net_cost").SetValue(net); });
}

void TQuoteDocument::CheckParties() {
    const Variant store = F1("Store_id").Value();
    if (store.IsNothing() || Conn().DCount("Stores", "Store_id = ?", {store}) == 0) {
        // The focus is set before the refusal, as nothing after the refusal runs.
        xStore_id.SetFocus();
        Refuse(19);
    }
    // Dates are whole numbers of year, month and day: 1 March 2019 is 20190301.
    const int32_t date = FieldAsInt(F1("Trans_date"));
    if (date <= 0 || !IsValidIntDate(date)) {
        xTrans_date.SetFocus();
        Refuse(2);
    }
    // A null customer counts as -1, and the cash customer's 0 fails the same test, so both get the
    // message for an invalid customer.
    const int32_t cust = F1("Cust_id").IsNull() ? -1 : FieldAsInt(F1("Cust_id"));
    if (cust < 1 || Conn().DCount("Customers", "Cust_id = ?", {cust}) != 1) Refuse(3);
    if (!Conn().DLookup("Customers", "Is_Active", "Cust_id = ?", {cust}).AsBool()) Refuse(4);
    // The representative is optional: 0 or less skips the check.
    const int32_t rep = FieldAsInt(F1("Comm_id"));
    if (rep > 0 && !Conn().DLookup("Commissary", "Is_Active", "Comm_id = ?", {rep}).AsBool()) Refuse(5);
}

// ---- the lines ----

void TQuoteDocument::WireLineFields() {
    // Gross is calculated for display and not stored. A quantity of 3 at 12.5 with 1.25 off each
    // gives 33.75; the line's tax is not part of it.
    db2.AddField("Gross", db::FieldType::Money, TFieldKind::fkCalculated);
    db2.OnCalcFields = [](Tx60ADODataSet& ds) {
        ds.FieldByName("Gross").SetValue(LineGross(FieldAsCurr(ds.FieldByName("Qty")),
                                                   FieldAsCurr(ds.FieldByName("Price")), 0.0,
                                                   FieldAsCurr(ds.FieldByName("Disc_a")),
                                                   FieldAsCurr(ds.FieldByName("Disc_b"))));
    };
    // All line handlers share one guard, so ItemEntered can write unit, price and discount without
    // UnitEntered or PriceEntered recalculating from half-filled values.
    auto guarded = [this](void (TQuoteDocument::*handler)()) {
        return [this, handler](TField&) { lineGuard_.Run([&] { (this->*handler)(); }); };
    };
    db2.DeclareField<TField>("Item_id").OnChange = guarded(&TQuoteDocument::ItemEntered);
    db2.DeclareField<TField>("Unit_id").OnChange = guarded(&TQuoteDocument::UnitEntered);
    for (const char* name : {"Price", "Disc_a"})
        db2.DeclareField<TField>(name).OnChange = guarded(&TQuoteDocument::PriceEntered);
    db2.DeclareField<TField>("Disc_b").OnChange = guarded(&TQuoteDocument::LineDiscountPercentEntered);
    db2.DeclareField<TField>("Qty").DisplayLabel = ByLanguage("الكمية", "Qty");
}

void TQuoteDocument::LineDefaults() {
    // Price is zeroed before the discounts, and at a price of 0 their handlers calculate nothing.
    // The quantity is left for the item to bring.
    for (const char* zero : {"Row_id", "Price", "Disc_a", "Disc_b"}) F2(zero).SetValue(0);
    F2("Unit_qty").SetValue(1);
}

// The item's default unit at that unit's list price, one of it, and the customer class's
// discount.
void TQuoteDocument::ItemEntered() {
    TField& item = F2("Item_id");
    // An item equal to the field's old value refills nothing, so the line's own price and discount
    // survive.
    if (!Changed(item)) return;
    const std::string code = TrimCopy(item.AsString());
    // An empty code or a batch barcode leaves the line as it stands.
    if (code.empty() || ParseBatchBarcode(code)) return;
    // What the code brings to the line, in one read for this event.
    const TTypedItemHold typed = HoldTypedItem(code, {.customer = FieldAsInt(F1("Cust_id"))});
    // A refused code brings no unit, price or quantity; only the names are renewed.
    if (!ValidateItemId(*typed, true)) {
        ShowLineNames();
        return;
    }
    F2("Unit_id").SetValue(typed->unitId);
    F2("Price").SetValue(typed->unitPrice);
    F2("Qty").SetValue(1);
    F2("Unit_qty").SetValue(1);
    F2("Disc_b").SetValue(typed->classDiscount);
    // Reads the price back from the field, so it must follow the line that sets it. A price of
    // 12.5 with a class discount of 10 gives 1.25.
    F2("Disc_a").SetValue(MulDiv(FieldAsCurr(F2("Price")), typed->classDiscount, Currency(100)));
    // The column is there only if the member's select brings it, so its absence is no error.
    if (TField* dated = db2.FindField("ItemUseDate")) dated->SetValue(typed->useDate);
    ShowLineNames();
}

void TQuoteDocument::UnitEntered() {
    // Only the factor changes here, not the price. A unit without a positive factor leaves the
    // former Unit_qty in place.
    const int unit = FieldAsInt(F2("Unit_id"));
    const std::string item = TrimCopy(F2("Item_id").AsString());
    if (unit >= 1 && !item.empty()) {
        const Currency factor =
            CurrencyOf(Conn().DLookup("Items_units", "Qty", "Item_id = ? And Unit_id = ?", {item, unit}));
        if (factor > Currency()) F2("Unit_qty").SetValue(factor);
    }
    ShowLineNames();
}

// A new price or discount amount: the amount stays, the percent follows.
void TQuoteDocument::PriceEntered() {
    // An amount of 1.25 kept while the price goes to 20 makes the percent 6.25. At a price of 0
    // the percent stays, since nothing can be divided by it.
    const Currency price = FieldAsCurr(F2("Price"));
    if (price > Currency()) F2("Disc_b").SetValue(MulDiv(FieldAsCurr(F2("Disc_a")), Currency(100), price));
}

void TQuoteDocument::LineDiscountPercentEntered() {
    const Currency price = FieldAsCurr(F2("Price"));
    if (price > Currency()) F2("Disc_a").SetValue(MulDiv(price, FieldAsCurr(F2("Disc_b")), Currency(100)));
}

void TQuoteDocument::ItemChosen(const std::string& itemId) {
    TDocumentForm::ItemChosen(itemId);
    G.SetCol(UnitColumnIndex() >= 0 ? UnitColumnIndex() : 2);
}

// The unit picker's choice brings the unit's price.
void TQuoteDocument::UnitChosen(int16_t unitId) {
    TDocumentForm::UnitChosen(unitId);
    // Here the percent stays and the amount follows, the reverse of a typed price; the guard keeps
    // PriceEntered out. At 10 percent, a unit priced 60 gets 6 off.
    lineGuard_.Run([&] {
        F2("Price").SetValue(CurrencyOf(Conn().DLookup("Items_units", "Price", "Item_id = ? And Unit_id = ?",
                                                       {TrimCopy(F2("Item_id").AsString()), int(unitId)})));
        F2("Disc_a").SetValue(MulDiv(FieldAsCurr(F2("Price")), FieldAsCurr(F2("Disc_b")), Currency(100)));
    });
}

bool TQuoteDocument::TypedItemSpace() {
    G.SetCol(2);
    return true;
}

void TQuoteDocument::ValidateLine() {
    TTStock& stock = Stock();
    // Abort ends the save without a message number of its own, unlike Refuse.
    if (!ValidateItemField(stock, F2("Item_id"), true)) {
        G.SetCol(0);
        Abort();
    }
    if (!ValidateCanSell(stock, F2("Item_id"), true)) Abort();
    // The unit must be one of this item's units, not merely an existing one.
    if (FieldAsInt(F2("Unit_id")) < 1 ||
        !stock.IsItemUnit(TrimCopy(F2("Item_id").AsString()), int16_t(FieldAsInt(F2("Unit_id"))))) {
        if (const int unit = UnitColumnIndex(); unit >= 0) G.SetCol(unit);
        Refuse(8);
    }
    const Currency qty = FieldAsCurr(F2("Qty")), price = FieldAsCurr(F2("Price"));
    // A set MinQty may be met exactly: with 1, a quantity of 1 passes and 0.5 does not. Unset, 0.5
    // passes and 0 does not.
    if (rules_.MinQty > Currency() ? qty < rules_.MinQty : qty <= Currency()) Refuse(9);
    if (rules_.PriceZeroAllowed ? price < Currency() : price <= Currency()) Refuse(10);
    const Currency percent = FieldAsCurr(F2("Disc_b")), disc = FieldAsCurr(F2("Disc_a"));
    // Disc_a is an amount per unit, so it is held against the price and not the line's total; this
    // keeps Gross from going below 0.
    if (percent < Currency() || percent > Currency(100) || disc < Currency() || disc > price) Refuse(6);
}

// Only notes the deletion; RecalcTotals has to run afterwards to use the note and clear it.
void TQuoteDocument::ReverseLine() { deletingLine_ = true; }

Currency TQuoteDocument::HeaderNet() {
    return FieldAsCurr(F1("Items_cost")) + LineUnitTax(F1("TaxAmount").AsFloat()) + FieldAsCurr(F1("Extra_cost")) -
           FieldAsCurr(F1("Disc_a"));
}

// Sums the rows in the database and not the grid's, so a line change must be written before this
// runs.
TLineTotals TQuoteDocument::LineTotals() {
    return DocumentLineTotals(Conn().Db().Query("Select Qty, Price, Disc_a, Disc_b, TaxAmount From " + Member().LineTable +
                                                    " Where " + KeyCondition(""),
                                                HeaderKeyValues(true)),
                              TLineTotalsOf{.taxInItemsCost = false});
}

// The items cost of the lines; a saved line keeps the discount's amount and percent as they
// were, a deleted one (for the members that say so) lets the amount follow the percent; no
// items, no discount.
void TQuoteDocument::RecalcTotals() {
    // Cleared at once, so that the next line save is not taken for a deletion, even if the steps
    // below fail.
    const bool deleted = deletingLine_;
    deletingLine_ = false;
    const TLineTotals lines = LineTotals();
    const Currency items = lines.itemsCost, tax = LineUnitTax(lines.taxAmount);
    Currency discount = FieldAsCurr(F1("Disc_a")), percent = FieldAsCurr(F1("Disc_b"));
    if (items <= Currency()) {
        // A discount of nothing: deleting the last line is not refused by the discount check.
        discount = percent = Currency();
    } else if (deleted && rules_.DiscountFollowsOnDelete) {
        // Lines of 150 at 10 percent that lose one of 100 leave 50, so the discount becomes 5 and,
        // without tax or extra cost, the net cost 45.
        discount = MulDiv(items, percent, Currency(100));
    }
    // The guard keeps percent and amount from being derived from each other during the write.
    // Lines growing from 100 to 150 keep an amount of 10 beside 10 percent, where the handler
    // would make it 15.
    headerGuard_.Run([&] {
        PostHeaderTotals({{"Items_cost", items},
                          {"Disc_a", discount},
                          {"Disc_b", percent},
                          {"TaxAmount", tax.ToDouble()},
                          {"Net_cost", items + tax + FieldAsCurr(F1("Extra_cost")) - discount}});
    });
}

}  // namespace tallyra
