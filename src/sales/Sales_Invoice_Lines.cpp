// The sales invoices' lines: the grid, the pricing as an item or unit is chosen, the line's
// checks, its stock posting and the header's totals, each save and delete one unit of work.
#include <stdexcept>

#include "common/AppSettings.h"
#include "common/Criteria.h"
#include "common/FieldConversions.h"
#include "engine/CashLedgerss.h"
#include "engine/DocumentLines.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/IntDates.h"
#include "masterdata/Select_Item_Stock.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "sales/SalesDocumentForm.h"
#include "sales/SalesDocuments.h"

namespace tallyra {

namespace {

bool Changed(const TField& f) { return !(f.Value() == f.OldValue()); }

Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

}  // namespace

void TSalesDocument::AddLineColumns(bool unitNumber) {
    struct TColumn {
        std::string field;
        const char *titleA, *titleE;
        int width;
        bool readOnly = false;
    };
    std::vector<TColumn> columns{{"Item_id", "رقم الصنف", "Item no.", 90},
                                 {RTL() ? "ItemNameA" : "ItemNameE", "اسم الصنف", "Item name", 180, true},
                                 {"Batch_id", "رقم الشحنة", "Batch", 70},
                                 {"Exp_date", "تاريخ الانتهاء", "Exp. date", 80}};
    if (unitNumber) columns.push_back({"Unit_id", "رقم الوحدة", "Unit no.", 60});
    columns.push_back({RTL() ? "UnitNameA" : "UnitNameE", "الوحدة", "Unit", 80, true});
    columns.push_back({"Qty", "الكمية", "Qty", 60});
    if (rules_.Bonus) columns.push_back({"Bonus_Qty", "البونص", "Bonus", 60});
    columns.push_back({"Price", "السعر", "Price", 80});
    columns.push_back({"Disc_a", "الخصم", "Discount", 70});
    columns.push_back({"Disc_b", "النسبة", "Percent", 70});
    if (rules_.Tax || rules_.TypedTax) {
        columns.push_back({"TaxAmount", "الضريبة", "Tax Amount", 80});
        columns.push_back({"TaxPercent", "نسبة الضريبة", "Tax Percent", 70});
    }
    columns.push_back({"Gross", "الإجمالي", "Total", 100, true});
    for (const TColumn& c : columns) {
        ui::TUniGridColumn& column = G.AddColumn(c.field, c.titleE, c.width);
        column.ReadOnly = c.readOnly;
        // Whole units are sold on a credit invoice: its quantity takes digits only.
        if (c.field == "Qty" && rules_.RoundQty) column.KeyFilter = ui::TKeyFilter::Digits();
        if (c.field == "Disc_b") column.DisplayFormat = "# %";
        Setup.Column(G, int(G.Columns().size()) - 1, c.titleA, c.titleE);
    }
}

// ---- the line's fields as the user changes them ----

void TSalesDocument::WireLineFields() {
    db2.AddField("Gross", db::FieldType::Money, TFieldKind::fkCalculated);
    db2.OnCalcFields = [this](Tx60ADODataSet& ds) {
        const Currency gross =
            tallyra::LineGross(FieldAsCurr(ds.FieldByName("Qty")), FieldAsCurr(ds.FieldByName("Price")),
                               ds.FieldByName("TaxAmount").AsFloat(), FieldAsCurr(ds.FieldByName("Disc_a")),
                               FieldAsCurr(ds.FieldByName("Disc_b")));
        ds.FieldByName("Gross").SetValue(gross);
    };
    // While one change is handled, the changes it makes itself are not handled again.
    auto guarded = [this](void (TSalesDocument::*handler)()) {
        return [this, handler](TField&) { lineGuard_.Run([&] { (this->*handler)(); }); };
    };
    db2.DeclareField<TField>("Item_id").OnChange = guarded(&TSalesDocument::ItemEntered);
    db2.DeclareField<TField>("Unit_id").OnChange = guarded(&TSalesDocument::UnitEntered);
    for (const char* name : {"Price", "Disc_a", "TaxAmount", "TaxPercent"}) {
        TField& f = db2.DeclareField<TField>(name);
        f.OnChange = guarded(&TSalesDocument::PriceEntered);
        if (std::string_view(name) == "Price") f.DisplayLabel = ByLanguage("السعر", "Price");
    }
    db2.DeclareField<TField>("Disc_b").OnChange = guarded(&TSalesDocument::LineDiscountPercentEntered);
    for (const char* dated : {"Batch_id", "Exp_date"})
        db2.DeclareField<TField>(dated).OnChange = [this](TField&) {
            if (!lineGuard_.Busy()) GetCurrentQty();
        };
    db2.DeclareField<TField>("Qty").DisplayLabel = ByLanguage("الكمية", "Qty");
}

void TSalesDocument::LineDefaults() {
    for (const char* zero : {"Row_id", "Qty_in", "Qty_out", "Price", "Cost", "Disc_a", "Disc_b", "Profit"})
        F2(zero).SetValue(0);
    if (rules_.Bonus) F2("Bonus_Qty").SetValue(0);
    F2("Unit_qty").SetValue(1);
    if (rules_.Tax || rules_.TypedTax) {
        F2("TaxAmount").SetValue(0.0);
        // A tax the line computes is the firm's as saved now; the till's typed tax only starts
        // from the session's copy, which a scan reads without asking the server.
        F2("TaxPercent").SetValue((rules_.Tax ? FirmSettings() : Settings()).SalesTax.ToDouble());
    }
    // The cash invoice's customer discount comes with the line (a sale to nobody in
    // particular has none).
    if (!rules_.ClassDiscountOnItem && !F1("Cust_id").IsNull()) {
        const Currency percent = CustomerClassDiscount(Conn(), FieldAsInt(F1("Cust_id")));
        if (percent > Currency()) lineGuard_.Run([&] { F2("Disc_b").SetValue(percent); });
    }
}

void TSalesDocument::ItemEntered() {
    TField& item = F2("Item_id");
    if (!Changed(item)) return;
    std::string code = TrimCopy(item.AsString());
    if (code.empty()) return;
    // What the code brings to the line, in one read for this event.
    // A class discount given per item comes with the same read.
    std::optional<int32_t> customer;
    if (rules_.ClassDiscountOnItem) customer = FieldAsInt(F1("Cust_id"));
    const TTypedItemHold typed = HoldTypedItem(
        code, {.barcodes = rules_.Barcodes, .storeId = HeaderStore(), .soldPrice = rules_.EarlierPrices, .customer = customer});
    // A scanned barcode stands for its item; a barcode of several items asks which.
    if (typed->barcodeItems > 1) {
        std::string found;
        FindItemByBarcode(
            [this](const std::string& chosen) {
                if (Editing(db2)) F2("Item_id").SetValue(chosen);
            },
            Conn(), code, true, found);
    } else if (typed->barcodeItems == 1) {
        code = TrimCopy(typed->itemId);
        item.SetValue(code);
    }
    // A scanned "item$batch$yymmdd" is split by Space in the item's cell.
    if (ParseBatchBarcode(code)) return;
    if (!ValidateItemId(*typed, true)) {
        ShowLineNames();
        return;
    }
    F2("Unit_id").SetValue(typed->unitId);
    F2("Price").SetValue(rules_.EarlierPrices ? typed->SalesLinePrice() : typed->unitPrice);
    F2("Qty").SetValue(1);
    F2("Unit_qty").SetValue(1);
    if (rules_.ClassDiscountOnItem) {
        F2("Batch_id").SetValue(0);
        F2("Exp_date").SetValue(0);
        if (typed->classDiscount > Currency()) F2("Disc_b").SetValue(typed->classDiscount);
    }
    // The discount percent holds for the new price.
    F2("Disc_a").SetValue(MulDiv(FieldAsCurr(F2("Price")), FieldAsCurr(F2("Disc_b")), Currency(100)));
    TaxFollowsPrice();
    if (TField* dated = db2.FindField("ItemUseDate")) dated->SetValue(typed->useDate);
    ShowLineNames();
    GetCurrentQty();
    ItemPriced();
}

void TSalesDocument::UnitEntered() {
    if (F2("Unit_id").IsNull()) return;
    const std::string item = TrimCopy(F2("Item_id").AsString());
    if (rules_.EarlierPrices && !ValidateItemUnit(Stock(), F2("Item_id"), F2("Unit_id"), true)) {
        ShowLineNames();
        return;
    }
    const int unit = FieldAsInt(F2("Unit_id"));
    if (unit >= 1 && !item.empty()) {
        const Currency factor =
            CurrencyOf(Conn().DLookup("Items_units", "Qty", "Item_id = ? And Unit_id = ?", {item, unit}));
        if (factor > Currency()) F2("Unit_qty").SetValue(factor);
        if (rules_.EarlierPrices) {
            F2("Price").SetValue(SalesLinePrice(Conn(), item, int16_t(unit)));
            F2("Disc_a").SetValue(MulDiv(FieldAsCurr(F2("Price")), FieldAsCurr(F2("Disc_b")), Currency(100)));
            TaxFollowsPrice();
        }
    }
    ShowLineNames();
}

// Price, discount amount or tax changed: the discount percent and the tax follow.
void TSalesDocument::PriceEntered() {
    const Currency price = FieldAsCurr(F2("Price"));
    if (price <= Currency()) return;
    F2("Disc_b").SetValue(DiscountPercent(FieldAsCurr(F2("Disc_a")), price));
    TaxFollowsPrice();
}

void TSalesDocument::LineDiscountPercentEntered() {
    const Currency price = FieldAsCurr(F2("Price"));
    if (price <= Currency()) return;
    F2("Disc_a").SetValue(MulDiv(price, FieldAsCurr(F2("Disc_b")), Currency(100)));
    TaxFollowsPrice();
}

// The line's tax at that price and its percent; the item's tax flag comes with its typed
// code when it was typed in this event, else it is read.
TLineTax TSalesDocument::LineTaxAt(Currency price) {
    const std::string item = TrimCopy(F2("Item_id").AsString());
    const double percent = F2("TaxPercent").AsFloat();
    if (const TTypedItem* typed = HeldTypedItem(item)) return LineTax(typed->hasVat, price, percent);
    return LineTax(Conn(), item, price, percent);
}

void TSalesDocument::TaxFollowsPrice() {
    if (!rules_.Tax) return;
    const Currency price = FieldAsCurr(F2("Price"));
    if (price <= Currency()) return;
    const TLineTax tax = LineTaxAt(price);
    F2("TaxAmount").SetValue(tax.amount);
    F2("TaxPercent").SetValue(tax.percent);
}

void TSalesDocument::ItemChosen(const std::string& itemId) {
    TDocumentForm::ItemChosen(itemId);
    G.SetCol(2);
}

// The unit picker's choice; a cash invoice takes the unit's price with it (a typed unit
// keeps the price there).
void TSalesDocument::UnitChosen(int16_t unitId) {
    TDocumentForm::UnitChosen(unitId);
    if (rules_.EarlierPrices) return;
    lineGuard_.Run([&] {
        F2("Price").SetValue(CurrencyOf(Conn().DLookup("Items_units", "Price", "Item_id = ? And Unit_id = ?",
                                                       {TrimCopy(F2("Item_id").AsString()), int(unitId)})));
        F2("Disc_a").SetValue(MulDiv(FieldAsCurr(F2("Price")), FieldAsCurr(F2("Disc_b")), Currency(100)));
    });
}

bool TSalesDocument::TypedItemSpace() {
    G.SetCol(2);
    return true;
}

bool TSalesDocument::ItemUsesDates(const std::string& itemId) {
    return Conn().DLookup("Items", "Use_date", "Item_id = ?", {TrimCopy(itemId)}).AsBool();
}

bool TSalesDocument::LineCellReadOnly(int, int) { return false; }

// Space in the batch or expiry column: the store's batches of a dated item; one fills the
// line at once, several open the picker.
void TSalesDocument::LineSpace(const std::string&) {
    if (!Settings().UseExpireDate || !db2.Active() || (db2.IsEmpty() && !Editing(db2))) return;
    const std::string item = TrimCopy(F2("Item_id").AsString());
    if (item.empty() || !ItemUsesDates(item)) return;
    if (!Editing(db2)) db2.Edit();
    PickBatch();
}

void TSalesDocument::PickBatch(std::function<void()> taken) {
    Currency price;
    const Currency balance = PickItemBatch(
        [this, taken](TUniFormSelectItemStock& picker, ui::TModalResult r) {
            if (r != ui::mrOk || !WritePickedBatch(db2, picker)) return;
            if (picker.SelectedPrice > Currency()) F2("Price").SetValue(picker.SelectedPrice);
            if (taken) taken();
        },
        HeaderStore(), TrimCopy(F2("Item_id").AsString()), false, int16_t(FieldAsInt(F2("Unit_id"))), price,
        F2("Exp_date"), F2("Batch_id"));
    if (price > Currency() && Editing(db2)) F2("Price").SetValue(price);
    // One stock row filled the line without the picker.
    if (balance != Currency() && taken && Editing(db2)) taken();
}

// ---- the line's save ----

// The line's checks in the order the user meets them; each refusal ends the save with
// nothing posted.
void TSalesDocument::ValidateLine() {
    TTStock& stock = Stock();
    // The line's claim read its item in this unit: its checks take what the claim read.
    const TClaimedItem* claimed = ClaimedItem(TrimCopy(F2("Item_id").AsString()));
    if (!claimed && !ValidateItemField(stock, F2("Item_id"), true)) {
        G.SetCol(0);
        Abort();
    }
    if (!(claimed ? ValidateCanSell(*claimed, true) : ValidateCanSell(stock, F2("Item_id"), true))) Abort();
    // The claim, taken for this line, read its unit too.
    const bool unitClaimed = claimed && claimed->line && claimed->line->unitId == FieldAsInt(F2("Unit_id"));
    if (!(unitClaimed ? ValidateItemUnit(*claimed, true) : ValidateItemUnit(stock, F2("Item_id"), F2("Unit_id"), true))) {
        if (const int unit = UnitColumnIndex(); unit >= 0) G.SetCol(unit);
        Abort();
    }
    if (Settings().UseExpireDate && (claimed ? claimed->usesDates : ItemUsesDates(F2("Item_id").AsString()))) {
        const int32_t batch = FieldAsInt(F2("Batch_id")), expiry = FieldAsInt(F2("Exp_date"));
        if (rules_.ZeroBatchRefused ? (batch <= 0 || expiry <= 0) : (batch < 0 || expiry < 0)) Refuse(11);
    }
    // A scanned label or a typed cell may bring an expiry that is no day of the calendar.
    if (!IsValidExpiryDate(FieldAsInt(F2("Exp_date")))) Refuse(11);
    if (FieldAsInt(F2("Unit_id")) < 1 || FieldAsCurr(F2("Unit_qty")) <= Currency()) Refuse(12);
    const Currency qty = FieldAsCurr(F2("Qty")), price = FieldAsCurr(F2("Price")), disc = FieldAsCurr(F2("Disc_a")),
                   percent = FieldAsCurr(F2("Disc_b"));
    if (qty < Currency(1) || (rules_.Bonus && FieldAsCurr(F2("Bonus_Qty")) < Currency())) Refuse(13);
    if (price < Currency()) Refuse(14);
    if (disc < Currency() || disc > price || percent < Currency() || percent > Currency(100)) Refuse(10);
    const double typedTax = F2("TaxAmount").IsNull() ? 0.0 : F2("TaxAmount").AsFloat(),
                 typedPercent = F2("TaxPercent").IsNull() ? 0.0 : F2("TaxPercent").AsFloat();
    if ((rules_.Tax || rules_.TypedTax) && !TaxInRange(rules_.TypedTax ? typedTax : 0.0, typedPercent))
        ErrorAbort(TaxOutOfRangeText().Text(RTL()));
    // The tax is the item's, of the saved price and percent, whatever the grid showed.
    if (rules_.Tax) {
        const TLineTax tax = LineTaxAt(price);
        lineGuard_.Run([&] {
            F2("TaxAmount").SetValue(tax.amount);
            F2("TaxPercent").SetValue(tax.percent);
        });
    }
    CheckCredit();
    if (rules_.StockCheck) CheckStock();
}

Currency TSalesDocument::LineGross(bool stored) {
    const Variant& tax = stored ? F2("TaxAmount").OldValue() : F2("TaxAmount").Value();
    return tallyra::LineGross(FieldAsCurr(F2("Qty"), stored), FieldAsCurr(F2("Price"), stored),
                              tax.IsNothing() ? 0.0 : tax.AsFloat(), FieldAsCurr(F2("Disc_a"), stored),
                              FieldAsCurr(F2("Disc_b"), stored));
}

// The customer's credit left against what the line adds (an edited line adds only its
// increase), before the line touches stock; the header's save checks the net cost again.
void TSalesDocument::CheckCredit() {
    if (F1("Cust_id").IsNull()) return;
    const bool inserting = db2.State() == TDataSetState::dsInsert;
    const Currency added = LineGross(false) - (inserting ? Currency() : LineGross(true));
    if (!CreditCovers(Cash(), FieldAsInt(F1("Cust_id")), added, RTL())) Refuse(15);
}

// The store's balance of the line's item, batch and expiry date; an edited line of the same
// stock row counts its own quantity as available.
void TSalesDocument::CheckStock() {
    const std::string item = TrimCopy(F2("Item_id").AsString());
    Currency available =
        Stock().GetCurrentItemAmount(item, HeaderStore(), FieldAsInt(F2("Batch_id")), FieldAsInt(F2("Exp_date")));
    if (db2.State() == TDataSetState::dsEdit && !Changed(F2("Item_id")) && !Changed(F2("Batch_id")) &&
        !Changed(F2("Exp_date")))
        available += FieldAsCurr(F2("Qty"), true);
    if (FieldAsCurr(F2("Qty")) > available) ErrorAbort(Fx.GetItem(137) + available.ToString());
}

void TSalesDocument::PrepareLine() {
    ValidateLine();
    NumberLine();
    try {
        if (rules_.RoundQty) F2("Qty").SetValue(Currency::FromInt64(FieldAsCurr(F2("Qty")).Round()));
        const Currency qty = FieldAsCurr(F2("Qty"));
        const Currency sold = rules_.Bonus ? qty + FieldAsCurr(F2("Bonus_Qty")) : qty;
        F2("Qty_out").SetValue(sold * FieldAsCurr(F2("Unit_qty")));
        // The unit's (or batch's) purchase price, so that the profit means something.
        Currency cost, salesPrice;
        const std::string item = TrimCopy(F2("Item_id").AsString());
        const TClaimedLine line{int16_t(FieldAsInt(F2("Unit_id"))), FieldAsInt(F2("Batch_id")),
                                FieldAsInt(F2("Exp_date"))};
        // The line's claim read its prices when it was taken for this very unit and batch.
        if (const TClaimedItem* claimed = ClaimedItem(item); claimed && claimed->line == line)
            claimed->LinePrices(cost, salesPrice);
        else
            Stock().GetItemPrices(item, int16_t(line.unitId), line.batchId, line.expDate, cost, salesPrice);
        F2("Cost").SetValue(cost);
        F2("Profit").SetValue((FieldAsCurr(F2("Price")) - cost - FieldAsCurr(F2("Disc_a"))) * qty);
    } catch (const std::overflow_error&) {
        Refuse(13);  // a quantity beyond what a money column holds
    }
    if (db2.State() == TDataSetState::dsInsert) F2("Trans_date").SetValue(F1("Trans_date").Value());
    PostLineToStock();
}

void TSalesDocument::PostLineToStock() {
    // A take of an item the line's claim found no kit may wait for the unit's commit: a
    // short store refuses the whole save there, and the unit's failure tells it as here.
    const TClaimedItem* claimed = ClaimedItem(TrimCopy(F2("Item_id").AsString()));
    TTStock::TakesAtCommit atCommit(Stock(), claimed && !claimed->isKit ? claimed->code : std::string());
    PostDocumentLine(Stock(), db2, "Qty_out", true);
}

void TSalesDocument::ReverseLine() { ReverseDocumentLine(Stock(), db2, "Qty_out", true); }

void TSalesDocument::RecalcTotals() {
    const TSalesTotals totals = DocumentLineTotals(LinesInUnit(), {});
    WriteTotals(totals.itemsCost, rules_.Tax ? totals.taxAmount : 0.0);
}

// The totals, the header discount's amount at its percent, the tax percent and the net cost
// written and the header saved (its whole save chain, the customer's ledger included).
void TSalesDocument::WriteTotals(Currency itemsCost, double taxAmount) {
    Currency percent = FieldAsCurr(F1("Disc_b")), discount = FieldAsCurr(F1("Disc_a"));
    double taxPercent = F1("TaxPercent").IsNull() ? 0.0 : F1("TaxPercent").AsFloat();
    const THeaderDiscount follows = HeaderDiscountOf(FieldAsCurr(F1("Items_cost")), itemsCost, {discount, percent});
    discount = follows.amount;
    percent = follows.percent;
    // No items: nothing to discount, no tax percent.
    taxPercent = itemsCost > Currency() ? taxAmount * 100.0 / itemsCost.ToDouble() : 0;
    Currency net = itemsCost + FieldAsCurr(F1("Extra_cost")) - discount;
    if (rules_.RoundNetCost) net = RoundAmount(FirmSettings(), net);
    if (net < Currency()) net = discount = percent = Currency();
    std::vector<std::pair<std::string, Variant>> totals{
        {"Items_cost", itemsCost}, {"Disc_a", discount}, {"Disc_b", percent}, {"Net_cost", net}};
    if (rules_.Tax) {
        totals.emplace_back("TaxAmount", taxAmount);
        totals.emplace_back("TaxPercent", taxPercent);
    }
    headerGuard_.Run([&] { PostHeaderTotals(totals); });
}

void TSalesDocument::GetCurrentQty() {
    lblCurItemLedger.Caption =
        LineBalanceText(Stock(), db2, HeaderStore(), HeldTypedItem(TrimCopy(F2("Item_id").AsString())));
}

}  // namespace tallyra
