// The purchase invoice's lines: the grid, the costs and prices an item or unit brings, the
// line's discount and tax, its checks, its stock and order postings and the header's totals,
// each save and delete one unit of work.
#include <stdexcept>

#include "common/AppSettings.h"
#include "common/Criteria.h"
#include "common/FieldConversions.h"
#include "common/UniFormCalendar.h"
#include "engine/DocumentLines.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/IntDates.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "purchasing/Purchase_Invoice.h"

namespace tallyra {

namespace {

bool Changed(const TField& f) { return !(f.Value() == f.OldValue()); }

Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

double FloatOf(const TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

}  // namespace

void TPurchaseInvoice::AddLineColumns() {
    // Each title whole in both languages; the item's name gives up the room.
    AddGridColumns({{"Item_id", "رقم الصنف", "Item no.", 85},
                    {RTL() ? "ItemNameA" : "ItemNameE", "اسم الصنف", "Item name", 140, true},
                    {"Batch_id", "رقم الشحنة", "Batch no.", 78},
                    {"Exp_date", "تاريخ الانتهاء", "Exp. date", 84},
                    {"Unit_id", "رقم الوحدة", "Unit no.", 72},
                    {RTL() ? "UnitNameA" : "UnitNameE", "الوحدة", "Unit", 70, true},
                    {"Qty", "الكمية", "Qty", 55},
                    {"Bonus_Qty", "البونص", "Bonus", 55},
                    {"Cost", "التكلفة", "Cost", 70},
                    {"Price", "سعر البيع", "Sales price", 82},
                    {"Disc_a", "قيمة الخصم", "Disc.A.", 82},
                    {"Disc_b", "نسبة الخصم", "Disc.%", 84},
                    {"TaxAmount", "الضريبة", "Added Tax ", 84},
                    {"TaxPercent", "نسبة الضريبة", "Tax Disc", 92},
                    {"Gross", "الإجمالي", "Gross", 88, true}});
    // Whole units are bought: the quantity takes digits only (the save rounds it again).
    for (ui::TUniGridColumn& column : G.Columns())
        if (column.FieldName == "Qty") column.KeyFilter = ui::TKeyFilter::Digits();
}

// ---- the line's fields as the user changes them ----

void TPurchaseInvoice::WireLineFields() {
    db2.AddField("Gross", db::FieldType::Money, TFieldKind::fkCalculated);
    db2.OnCalcFields = [](Tx60ADODataSet& ds) {
        ds.FieldByName("Gross").SetValue(
            LineGross(FieldAsCurr(ds.FieldByName("Qty")), FieldAsCurr(ds.FieldByName("Cost")),
                      FloatOf(ds.FieldByName("TaxAmount")), FieldAsCurr(ds.FieldByName("Disc_a")),
                      FieldAsCurr(ds.FieldByName("Disc_b"))));
    };
    // While one change is handled, the changes it makes itself are not handled again.
    auto guarded = [this](void (TPurchaseInvoice::*handler)()) {
        return [this, handler](TField&) { lineGuard_.Run([&] { (this->*handler)(); }); };
    };
    db2.DeclareField<TField>("Item_id").OnChange = guarded(&TPurchaseInvoice::ItemEntered);
    db2.DeclareField<TField>("Unit_id").OnChange = guarded(&TPurchaseInvoice::UnitEntered);
    for (const char* name : {"Cost", "Disc_a", "TaxAmount"})
        db2.DeclareField<TField>(name).OnChange = guarded(&TPurchaseInvoice::CostEntered);
    db2.DeclareField<TField>("Disc_b").OnChange = guarded(&TPurchaseInvoice::LineDiscountPercentEntered);
    db2.DeclareField<TField>("TaxPercent").OnChange = guarded(&TPurchaseInvoice::LineTaxPercentEntered);
    for (const char* dated : {"Batch_id", "Exp_date"})
        db2.DeclareField<TField>(dated).OnChange = [this](TField&) {
            if (!lineGuard_.Busy()) GetCurrentQty();
        };
    for (auto [name, arabic, english] :
         {std::tuple{"Qty", "الكمية", "Qty"}, std::tuple{"Cost", "التكلفة", "Cost"},
          std::tuple{"Bonus_Qty", "البونص", "Bonus"}, std::tuple{"Disc_b", "نسبة الخصم", "Disc.%"},
          std::tuple{"Unit_id", "رقم الوحدة", "Unit no."}, std::tuple{"Item_id", "رقم الصنف", "Item no."}})
        LineField(name).DisplayLabel = ByLanguage(arabic, english);
}

void TPurchaseInvoice::LineDefaults() {
    lineGuard_.Run([this] {
        for (const char* zero : {"Row_id", "Qty_in", "Qty_out", "Bonus_Qty", "Batch_id", "Exp_date", "Cost", "Price",
                                 "Disc_a", "Disc_b", "Serial_id"})
            F2(zero).SetValue(0);
        F2("Qty").SetValue(1);
        F2("Unit_qty").SetValue(1);
        F2("Deleted").SetValue(false);
        F2("TaxAmount").SetValue(0.0);
        F2("TaxPercent").SetValue(Settings().SalesTax.ToDouble());
    });
    lblCurItemLedger.Caption = "";
}

bool TPurchaseInvoice::ItemUsesDates(const std::string& itemId) {
    return Conn().DLookup("Items", "Use_date", "Item_id = ?", {TrimCopy(itemId)}).AsBool();
}

void TPurchaseInvoice::ItemEntered() {
    TField& item = F2("Item_id");
    if (!Changed(item)) {
        GetCurrentQty();
        return;
    }
    const std::string code = TrimCopy(item.AsString());
    if (code.empty()) return;
    // A scanned "item$batch$yymmdd" is split by Space in the item's cell.
    if (ParseBatchBarcode(code)) return;
    // What the code brings to the line, in one read for this event.
    const TTypedItemHold typed = HoldTypedItem(code, {.storeId = HeaderStore(), .soldPrice = true});
    if (!ValidateItemId(*typed, true)) {
        ShowLineNames();
        return;
    }
    F2("Unit_id").SetValue(typed->unitId);
    F2("Batch_id").SetValue(0);
    F2("Exp_date").SetValue(0);
    SetUnitPrices();
    if (TField* dated = db2.FindField("ItemUseDate")) dated->SetValue(typed->useDate);
    GetCurrentQty();
}

// A typed unit must be one of the item's.
void TPurchaseInvoice::UnitEntered() {
    if (F2("Unit_id").IsNull() || TrimCopy(F2("Item_id").AsString()).empty()) return;
    if (!ValidateItemUnit(Stock(), F2("Item_id"), F2("Unit_id"), true)) {
        ShowLineNames();
        return;
    }
    SetUnitPrices();
}

// The unit's factor and cost, and the sales price the item sold at in that unit (else the
// unit's); the discount percent and tax percent follow the new cost.
void TPurchaseInvoice::SetUnitPrices() {
    const std::string item = TrimCopy(F2("Item_id").AsString());
    const int unit = FieldAsInt(F2("Unit_id"));
    Currency factor, cost, price;
    if (const TTypedItem* typed = HeldTypedItem(item); typed && typed->UnitNumber() == unit) {
        factor = typed->unitQty;
        cost = typed->unitCost;
        price = typed->SalesLinePrice();
    } else {
        const db::RecordSet rs =
            Conn().Db().Query("Select Qty, Cost From Items_units Where Item_id = ? And Unit_id = ?", {item, unit});
        factor = rs.Empty() ? Currency() : CurrencyOf(rs.Value(0, 0));
        cost = rs.Empty() ? Currency() : CurrencyOf(rs.Value(0, 1));
        price = SalesLinePrice(Conn(), item, int16_t(unit));
    }
    F2("Unit_qty").SetValue(factor > Currency() ? factor : Currency(1));
    F2("Cost").SetValue(cost);
    F2("Price").SetValue(price);
    CostEntered();
    ShowLineNames();
}

// Cost, discount amount or tax amount changed: their percents follow the cost.
void TPurchaseInvoice::CostEntered() {
    const Currency cost = FieldAsCurr(F2("Cost"));
    if (cost <= Currency()) return;
    F2("Disc_b").SetValue(MulDiv(FieldAsCurr(F2("Disc_a")), Currency(100), cost));
    F2("TaxPercent").SetValue(FloatOf(F2("TaxAmount")) * 100.0 / cost.ToDouble());
}

void TPurchaseInvoice::LineDiscountPercentEntered() {
    const Currency cost = FieldAsCurr(F2("Cost"));
    if (cost <= Currency()) return;
    F2("Disc_a").SetValue(MulDiv(cost, FieldAsCurr(F2("Disc_b")), Currency(100)));
}

// A tax percent is the item's only when the item carries VAT.
void TPurchaseInvoice::LineTaxPercentEntered() {
    const Currency cost = FieldAsCurr(F2("Cost"));
    if (cost <= Currency()) return;
    const std::string item = TrimCopy(F2("Item_id").AsString());
    if (Conn().DLookup("Items", "Has_VAT", "Item_id = ?", {item}).AsBool()) {
        F2("TaxAmount").SetValue(cost.ToDouble() * FloatOf(F2("TaxPercent")) / 100.0);
    } else {
        F2("TaxAmount").SetValue(0.0);
        F2("TaxPercent").SetValue(0.0);
    }
}

void TPurchaseInvoice::ItemChosen(const std::string& itemId) {
    TDocumentForm::ItemChosen(itemId);
    G.SetCol(2);
}

// An item without dates keeps batch and expiry 0: its cells take no typing.
bool TPurchaseInvoice::LineCellReadOnly(int row, int col) {
    if (!Settings().UseExpireDate || col < 0 || col >= int(G.Columns().size())) return false;
    const std::string& field = G.Columns()[size_t(col)].FieldName;
    if (!SameText(field, "Batch_id") && !SameText(field, "Exp_date")) return false;
    const int dated = ds2().FieldIndex("ItemUseDate");
    return dated < 0 || !ds2().Value(row, dated).AsBool();
}

// Space in the expiry column: the calendar, for an item with dates.
void TPurchaseInvoice::LineSpace(const std::string&) {
    if (!Settings().UseExpireDate || !db2.Active() || (db2.IsEmpty() && !Editing(db2))) return;
    if (!ItemUsesDates(F2("Item_id").AsString())) return;
    ShowCalendarDialog(
        [this](TTUniFormCalendar& calendar, ui::TModalResult r) {
            if (r != ui::mrOk || calendar.IntDate == 0 || !db2.Active()) return;
            if (!Editing(db2)) db2.Edit();
            F2("Exp_date").SetValue(calendar.IntDate);
        },
        false, nullptr);
}

// ---- the line's save ----

Currency BoughtQuantity(Currency qty) { return Currency::FromInt64(qty.Round()); }

bool TPurchaseInvoice::TypeTen(bool stored) { return FieldAsInt(F1("Trans_type"), stored) == 10; }

void TPurchaseInvoice::ValidateLine() {
    if (IsDeleted()) Refuse(15);
    TTStock& stock = Stock();
    if (!ValidateItemField(stock, F2("Item_id"), true)) {
        G.SetCol(0);
        Abort();
    }
    if (!ValidateCanBuy(stock, F2("Item_id"), true)) Abort();
    if (!ValidateItemUnit(stock, F2("Item_id"), F2("Unit_id"), true)) {
        if (const int unit = UnitColumnIndex(); unit >= 0) G.SetCol(unit);
        Abort();
    }
    const std::string item = TrimCopy(F2("Item_id").AsString());
    if (Conn().DLookup("Items", "Is_asm", "Item_id = ?", {item}).AsBool()) Refuse(7);
    if (Settings().UseExpireDate && ItemUsesDates(item) &&
        (FieldAsInt(F2("Batch_id")) <= 0 || FieldAsInt(F2("Exp_date")) <= 0))
        Refuse(8);
    // A scanned label or a typed cell may bring an expiry that is no day of the calendar.
    if (!IsValidExpiryDate(FieldAsInt(F2("Exp_date")))) Refuse(8);
    if (FieldAsInt(F2("Unit_id")) <= 0) Refuse(9);
    // A negative bonus would take stock out through a purchase.
    if (FieldAsCurr(F2("Qty")) < Currency(1) || FieldAsCurr(F2("Bonus_Qty")) < Currency()) Refuse(10);
    const Currency percent = FieldAsCurr(F2("Disc_b"));
    if (percent < Currency() || percent > Currency(100)) Refuse(5);
    if (FieldAsCurr(F2("Cost")) < Currency()) Refuse(11);
    if (!TaxInRange(FloatOf(F2("TaxAmount")), FloatOf(F2("TaxPercent")))) ErrorAbort(TaxOutOfRangeText().Text(RTL()));
    const Currency gross =
        LineGross(FieldAsCurr(F2("Qty")), FieldAsCurr(F2("Cost")), FloatOf(F2("TaxAmount")), FieldAsCurr(F2("Disc_a")),
                  FieldAsCurr(F2("Disc_b")));
    if (gross < Currency()) Refuse(5);
}

void TPurchaseInvoice::PrepareLine() {
    ValidateLine();
    NumberLine();
    try {
        // Only a quantity the save changes is rounded: a line saved for its price keeps what
        // it received.
        if (db2.State() == TDataSetState::dsInsert || Changed(F2("Qty")))
            F2("Qty").SetValue(BoughtQuantity(FieldAsCurr(F2("Qty"))));
        // The unit's factor as the item defines it, whatever the request carried.
        const Currency factor =
            CurrencyOf(Conn().DLookup("Items_units", "Qty", "Item_id = ? And Unit_id = ?",
                                      {TrimCopy(F2("Item_id").AsString()), FieldAsInt(F2("Unit_id"))}));
        if (factor <= Currency()) Refuse(9);
        F2("Unit_qty").SetValue(factor);
        F2("Qty_in").SetValue((FieldAsCurr(F2("Qty")) + FieldAsCurr(F2("Bonus_Qty"))) * factor);
    } catch (const std::overflow_error&) {
        Refuse(10);  // a quantity beyond what a money column holds
    }
    if (db2.State() == TDataSetState::dsInsert) F2("Trans_date").SetValue(F1("Trans_date").Value());
    PostLineToStock();
}

// The order line's delivery (the line's Serial_id names the order) moved by qty.
void TPurchaseInvoice::PostOrderLine(Currency qty, bool stored) {
    if (qty == Currency() || FieldAsInt(F2("Serial_id"), stored) <= 0) return;
    if (!PostPurchaseOrderFromFields(Stock(), F2("Store_id"), F2("Serial_id"), F2("Item_id"), qty, stored))
        ErrorAbort(Stock().ErrorMessage());
}

// A bought line adds its base quantity (bonus included) to stock and the item ledger, or its
// difference; a postponed (type-10) invoice's lines post nothing until it is released.
void TPurchaseInvoice::PostLineToStock() {
    if (TypeTen()) return;
    PostDocumentLine(Stock(), db2, "Qty_in", false);
    const bool inserting = db2.State() == TDataSetState::dsInsert;
    const Currency qty = FieldAsCurr(F2("Qty_in")), stored = inserting ? Currency() : FieldAsCurr(F2("Qty_in"), true);
    if (!inserting && (Changed(F2("Item_id")) || Changed(F2("Serial_id")))) {
        PostOrderLine(-stored, true);
        PostOrderLine(qty, false);
    } else {
        PostOrderLine(qty - stored, false);
    }
}

// A line leaves an unpaid invoice only: its stock, ledger and order delivery go back.
void TPurchaseInvoice::ReverseLine() {
    if (FieldAsCurr(F1("Amount")) > Currency() || !HasOnlyOwnVoucher()) Refuse(16);
    if (FieldAsCurr(F2("Qty_out"), true) > Currency()) Refuse(12);
    if (TypeTen()) return;
    ReverseDocumentLine(Stock(), db2, "Qty_in", false);
    PostOrderLine(-FieldAsCurr(F2("Qty_in"), true), true);
}

// The header's totals from its lines, the discount amount at its percent (none without
// items), the tax percent derived; the header's save reposts the vendor and the voucher.
void TPurchaseInvoice::RecalcTotals() {
    const TLineTotals totals =
        DocumentLineTotals(Conn().Db(), HeaderStore(true), int16_t(FieldAsInt(F1("Trans_type"), true)),
                           FieldAsInt(F1("Trans_ID"), true), TLineAmount::Cost);
    Currency percent = FieldAsCurr(F1("Disc_b")), discount;
    double taxPercent = 0;
    if (totals.itemsCost > Currency()) {
        discount = MulDiv(totals.itemsCost, percent, Currency(100));
        taxPercent = totals.taxAmount * 100.0 / totals.itemsCost.ToDouble();
    } else {
        percent = Currency();
    }
    headerGuard_.Run([&] {
        PostHeaderTotals({{"Items_cost", totals.itemsCost},
                          {"Disc_a", discount},
                          {"Disc_b", percent},
                          {"TaxAmount", totals.taxAmount},
                          {"TaxPercent", taxPercent}});
    });
}

// The store's stock of the line's item (its batch and expiry when the item has dates and
// they are given): the matching rows summed.
void TPurchaseInvoice::GetCurrentQty() {
    lblCurItemLedger.Caption = "";
    if (!db2.Active() || (db2.IsEmpty() && !Editing(db2))) return;
    const std::string item = TrimCopy(F2("Item_id").AsString());
    if (item.empty()) return;
    // The typed code's facts hold the balance over all the store's rows of the item.
    if (const TTypedItem* typed = HeldTypedItem(item); typed && typed->storeId == HeaderStore()) {
        const bool byBatch = Settings().UseExpireDate && typed->UsesDates() &&
                             (FieldAsInt(F2("Batch_id")) > 0 || FieldAsInt(F2("Exp_date")) > 0);
        if (!byBatch) {
            if (typed->exists) lblCurItemLedger.Caption = CurrencyOf(typed->storeBalance).ToString();
            return;
        }
    }
    if (Conn().DCount("Items", "Item_id = ?", {item}) == 0) return;
    std::string where = "Store_id = ? And Item_id = ?";
    db::Params values{int(HeaderStore()), item};
    if (Settings().UseExpireDate && ItemUsesDates(item)) {
        if (const int32_t batch = FieldAsInt(F2("Batch_id")); batch > 0) {
            where += " And Batch_id = ?";
            values.push_back(batch);
        }
        if (const int32_t expiry = FieldAsInt(F2("Exp_date")); expiry > 0) {
            where += " And Exp_date = ?";
            values.push_back(expiry);
        }
    }
    const Variant qty = Conn().Db().Scalar("Select Sum(Qty_in - Qty_out) From Items_stock Where " + where, values);
    lblCurItemLedger.Caption = CurrencyOf(qty).ToString();
}

}  // namespace tallyra
