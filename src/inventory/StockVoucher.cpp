/*
 * Carries what the stock vouchers' screens share: the header panel, the line columns, the handlers
 * that fill a line as it is typed, the checks on it, the posting to stock and the totals. A
 * TStockVoucherRules value, set at construction, switches the differences between vouchers. Typing
 * an item runs ItemEntered, which resolves barcodes and lets ItemDefaults fill the line; unit and
 * batch changes have handlers of their own. CheckLine tests the finished line again, and the post
 * and reverse methods pass it to the stock engine. itemGuard_ keeps a batch set by the item's
 * handler from being taken for a typed one.
 */
#include "inventory/StockVoucher.h"

#include <stdexcept>

#include "common/AppSettings.h"
#include "common/Criteria.h"
#include "common/DateTexts.h"
#include "common/StoredDates.h"
#include "common/Messages.h"
#include "common/UniFormCalendar.h"
#include "engine/DocumentLines.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "lib/DataSetSource.h"
#include "lib/IntDates.h"
#include "lib/Tx11DateField.h"
#include "masterdata/Select_Item_Stock.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The unit's cost and price: a typed code's facts when they are held for this unit, else read.
void UnitPrices(TTStock& stock, const TTypedItem* typed, const std::string& item, int16_t unit, Currency& cost,
                Currency& price) {
    // A non-null typed must already be known to hold for this unit: nothing here compares them,
    // and UnitEntered drops the pointer first when the units differ.
    if (!typed) return LookupUnitPrices(stock, item, unit, cost, price);
    cost = typed->unitCost;
    price = typed->unitPrice;
}

constexpr const char* kItemName = "@ItemName";
constexpr const char* kUnitName = "@UnitName";

bool Changed(const TField& f) { return !(f.Value() == f.OldValue()); }

// The factor of an item's unit as the items screen stores it.
Variant StoredUnitFactor(Tx11AdoConnection& conn, const std::string& item, int unit) {
    return conn.DLookup("Items_units", "Qty", "Item_id = ? And Unit_id = ?", {item, unit});
}

}  // namespace

// A voucher is known by store, type and number together, and its lines carry the same three. The
// left joins in LineSelect keep a line visible even when its item or unit is missing from the
// master tables.
TDocumentMember TStockVoucher::StockMember(std::string screenKey, int16_t type) {
    TDocumentMember m;
    m.ScreenKey = std::move(screenKey);
    m.HeaderTable = "Trans_a";
    m.HeaderKey = {"Store_id", "Trans_type", "Trans_ID"};
    m.NumberColumn = "Trans_ID";
    m.NewType = type;
    m.ListOrder = "Trans_date, Trans_ID";
    m.LineTable = "Trans_b";
    m.LineAlias = "b";
    // The names of the line's item and unit come with the line; the item's own date flag
    // says whether its batch and expiry may be typed.
    m.LineSelect =
        "Select b.*, i.Name_a As ItemName_a, i.Name_e As ItemName_e, i.Use_date As ItemUseDate, "
        "u.Name_a As UnitName_a, u.Name_e As UnitName_e From Trans_b b "
        "Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = b.Unit_id";
    m.ItemFields = {"Item_id", "ItemName_a", "ItemName_e"};
    m.UnitFields = {"Unit_id", "UnitName_a", "UnitName_e"};
    m.EnterJumpFields = {"ItemName_a", "ItemName_e", "UnitName_a", "UnitName_e"};
    m.SpaceFields = {"Batch_id", "Exp_date"};
    m.NotFoundFx = 5;
    m.DeletedFx = 1;
    m.ConfirmDeleteFx = 2;
    m.AsksOnlyWithLines = true;
    m.Deletion = TDocDeletion::StockEngine;
    m.Goto = {{TDocGotoKind::Number, "رقم السند", "Trans no.", 112, {}, {}, {}, {}},
              {TDocGotoKind::Date, "تاريخ السند", "Trans Date", 0, {}, {}, {}, {}}};
    return m;
}

TStockVoucher::TStockVoucher(TUniMainModule& m, std::string name, TDocumentMember member, TStockVoucherRules rules,
                             std::initializer_list<MsgHolderItemRec> fx)
    : TDocumentForm(m, std::move(name), std::move(member), fx),
      module_(m),
      rules_(std::move(rules)),
      qStore_(&m.Conn),
      qStoreSource_(std::make_unique<TDataSetSource>(qStore_)) {
    // The texts every stock voucher shares; each voucher adds its own.
    for (const MsgHolderItemRec& text : std::initializer_list<MsgHolderItemRec>{
             {1, "لايمكن إلغاء أو تعديل سند ملغي.",
              "Editing or deleteing is not allowed because this transaction is already deleted."},
             {2, "سيتم إلغاء سند رقم (@).", "Attempt to delete transaction number (@)."},
             {23, "وحدة القياس غير صحيحة.", "Incorrect measurement unit."},
             {37, "لا يمكن اضافة صنف مجمع.", "Can't add an assembled Item."},
             {39, "الكمية غير صحيحة.", "Invalid quantity value."},
             {40, "رقم الشحنة أو تاريخ إنتهاء الصلاحية غير صحيح.", "Either batch number or expire date incorrect."},
             {112, "رقم السند", "Trans no."}})
        Fx.Add(text.Item_id, text.Name_a, text.Name_e);
    BuildHeader();
    db2.DeclareField<TField>("Item_id").OnChange = [this](TField&) { itemGuard_.Run([this] { ItemEntered(); }); };
    // This handler runs outside the guard, so the default unit that ItemDefaults sets goes through
    // UnitEntered as well.
    db2.DeclareField<TField>("Unit_id").OnChange = [this](TField&) { UnitEntered(); };
    for (const char* dated : {"Batch_id", "Exp_date"})
        db2.DeclareField<TField>(dated).OnChange = [this](TField&) {
            // Values the item's handler sets are not the user's choice of a batch.
            if (!itemGuard_.Busy()) itemGuard_.Run([this] { BatchEntered(); });
        };
    // lineTotals_ is read at each calculation, so totals a voucher adds after this constructor are
    // included. With 3 at a price of 2.50 the field shows 7.50; a line still without an item or
    // unit gets null instead of zero.
    db2.OnCalcFields = [this](Tx60ADODataSet& ds) {
        const bool priced =
            !TrimCopy(ds.FieldByName("Item_id").AsString()).empty() && ds.FieldByName("Unit_id").AsInteger() != 0;
        for (const auto& [name, price] : lineTotals_)
            ds.FieldByName(name).SetValue(
                priced ? Variant(ds.FieldByName("Qty").AsCurrency() * ds.FieldByName(price).AsCurrency())
                       : Variant::Null());
    };
}

TStockVoucher::~TStockVoucher() = default;

TTStock& TStockVoucher::Stock() {
    // Gives callers a reference they need not test; a session without an engine ends here with an
    // exception that names the screen.
    if (!module_.Stock) throw std::logic_error(Name() + ": the session has no stock engine");
    return *module_.Stock;
}

int16_t TStockVoucher::HeaderStore(bool stored) {
    // OldValue is the store the row was read with, so during a header edit the two calls can
    // differ; CarryHeaderIntoLines compares them to see a move.
    const TField& store = F1("Store_id");
    return int16_t((stored ? store.OldValue() : store.Value()).AsInt());
}

void TStockVoucher::BuildHeader() {
    SetClientSize(1000, 600);  // the grid's eleven columns
    pnlHeader.Height = 124;
    // The label takes 95 of the 100 units before its edit: with left 10 and width 60 it spans 10
    // to 105 and the edit 110 to 170, which leaves the store list free to start at 175.
    auto row = [](ui::TUniLabel& label, ui::TUniControl& edit, int y, int left, int width) {
        label.SetBounds(left, y + 2, 95, 20);
        edit.SetBounds(left + 100, y, width, 24);
    };
    row(lblStore, xStore_id, 6, 10, 60);
    cbStore.SetBounds(175, 6, 200, 24);
    row(lblNumber, xTrans_ID, 6, 390, 100);
    row(lblDate, xTrans_date, 34, 10, 100);
    btnPickDate.SetBounds(215, 34, 30, 24);
    row(lblRemarks, xRemarks, 62, 10, 480);
    xRemarks.Height = 56;
    lblTotalPurch.SetBounds(640, 8, 150, 20);
    lbTotalPurchasePrice.SetBounds(795, 8, 120, 20);
    lblTotalSales.SetBounds(640, 36, 150, 20);
    lbTotalSalesPrice.SetBounds(795, 36, 120, 20);
    lblTotalPurch.Visible = rules_.PurchaseTotal;
    lbTotalPurchasePrice.Visible = rules_.PurchaseTotal;
    lblCurItemLedgerTitle.SetBounds(590, 10, 140, 20);
    lblCurItemLedger.SetBounds(735, 10, 150, 20);
    lblCurItemLedgerTitle.Visible = rules_.ShowsBalance;
    lblCurItemLedger.Visible = rules_.ShowsBalance;
    xTrans_ID.ReadOnly = true;
    btnPickDate.Caption = "...";

    xStore_id.MaxLength = 4;
    xStore_id.BindField(ds1(), "Store_id");
    xTrans_ID.BindField(ds1(), "Trans_ID");
    xTrans_date.BindField(ds1(), "Trans_date");
    xRemarks.BindField(ds1(), "Remarks");
    // The store list beside the number offers the session's current store.
    qStore_.CommandText = "Select Store_id, Store_name As NameA, Store_nameE As NameE From Stores Where Store_id = ?";
    qStore_.ReadOnly = true;
    cbStore.SetListSource(*qStoreSource_, "Store_id", RTL() ? "NameA" : "NameE");
    cbStore.BindField(ds1(), "Store_id");
    btnPickDate.OnClick = [this] { PickDate(); };

    Setup.Caption(lblStore, "رقم المستودع", "Store no.")
        .Caption(lblNumber, "رقم السند", "Trans no.")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Caption(lblTotalPurch, "إجمالي سعر الشراء", "Total Purch. Price")
        .Caption(lblTotalSales, "إجمالي سعر البيع", "Total Sales price")
        .Caption(lblCurItemLedgerTitle, "رصيد الصنف الحالي", "Current Item Ledger");
    db1.DeclareField<Tx11DateField>("Trans_date").DisplayLabel = ByLanguage("التاريخ", "Date");
    db1.DeclareField<TField>("Store_id").DisplayLabel = ByLanguage("رقم المستودع", "Store no.");
}

void TStockVoucher::AddColumns(std::initializer_list<TColumn> columns) {
    for (const TColumn& c : columns) {
        std::string field = c.field;
        if (field == kItemName) field = RTL() ? "ItemName_a" : "ItemName_e";
        if (field == kUnitName) field = RTL() ? "UnitName_a" : "UnitName_e";
        G.AddColumn(field, c.titleE, c.width).ReadOnly = c.readOnly;
        Setup.Column(G, int(G.Columns().size()) - 1, c.titleA, c.titleE);
    }
}

// CheckLine moves to column 0 for a bad item and ItemChosen to column 2 for the batch, so this
// block has to come first in the grid, with Item_id first and Batch_id third.
void TStockVoucher::AddItemColumns() {
    AddColumns({{"Item_id", "رقم الصنف", "Item no.", 90},
                {kItemName, "اسم الصنف", "Item name", 180, true},
                {"Batch_id", "رقم الشحنة", "Batch no.", 70},
                {"Exp_date", "تاريخ الانتهاء", "Exp. date", 80},
                {"Unit_id", "رقم الوحدة", "Unit no.", 60},
                {kUnitName, "الوحدة", "Unit", 80, true},
                {"Qty", "الكمية", "Qty", 60}});
}

void TStockVoucher::AddLineTotal(std::string name, std::string priceColumn) {
    db2.AddField(name, db::FieldType::Money, TFieldKind::fkCalculated);
    lineTotals_.emplace_back(std::move(name), std::move(priceColumn));
}

// ---- header ----

void TStockVoucher::OpenLookups() {
    // Closed first so that the query runs again with the session's present store; left open, it
    // would keep the earlier store's row.
    qStore_.Close();
    qStore_.Parameters = {StoreId()};
    qStore_.Open();
}

void TStockVoucher::CheckStoreAndDate(int storeFx, int dateFx) {
    const Variant store = F1("Store_id").Value();
    if (store.IsNothing() || Conn().DCount("Stores", "Store_id = ?", {store}) == 0) Refuse(storeFx);
    if (!IsCalendarIntDate(F1("Trans_date").AsInteger())) Refuse(dateFx);
}

void TStockVoucher::PickDate() {
    if (HasHeader()) CheckCanEdit();
    ShowCalendarDialog(
        [this](TTUniFormCalendar& calendar, ui::TModalResult r) {
            // The data set may have been closed by the time the dialog answers, so the callback
            // tests for it again; a calendar date of 0 counts as no choice.
            if (r != ui::mrOk || calendar.IntDate == 0 || !db1.Active()) return;
            if (!Editing(db1)) db1.Edit();
            F1("Trans_date").SetValue(StoredIntDate(calendar.IntDate));
        },
        false, &xTrans_date);
}

void TStockVoucher::CarryHeaderIntoLines(const std::function<void()>& moveStore) {
    // Takes a changed store and date to the lines and their stock, so it must run while OldValue
    // still holds the stored header.
    const int16_t oldStore = HeaderStore(true), newStore = HeaderStore();
    const int32_t type = F1("Trans_type").AsInteger(), number = F1("Trans_ID").AsInteger();
    db::Connection& db = Conn().Db();
    if (oldStore != newStore) {
        // From store 1 to 2, moveStore runs while the lines still stand under store 1; then the
        // update puts them under 2.
        moveStore();
        db.Execute("Update Trans_b Set Store_id = ? Where Store_id = ? And Trans_type = ? And Trans_id = ?",
                   {int(newStore), int(oldStore), type, number});
    }
    const int32_t newDate = F1("Trans_date").AsInteger();
    if (F1("Trans_date").OldValue().AsInt() == newDate) return;
    // The lines already carry the new store here, so the date is moved under newStore; with
    // oldStore it would look for rows that have left.
    MoveDocumentDate(Stock(), db, newStore, type, number, newDate);
}

// ---- lines ----

Currency TStockVoucher::BaseQuantity() {
    // The base computes the quantity, and an overflow becomes the ordinary invalid-quantity
    // message. Refuse must not return here, as no value follows it.
    try {
        return TDocumentForm::BaseQuantity();
    } catch (const std::overflow_error&) {
        Refuse(39);  // a quantity beyond what a money column holds
    }
}

// The order matters: item and unit are proved first because the factor lookup, the kit test and
// the date flag are read by them. A failure ends the check by Abort or Refuse; for a bad item or
// unit the grid is first moved to that cell.
void TStockVoucher::CheckLine() {
    TTStock& stock = Stock();
    if (!ValidateItemField(stock, F2("Item_id"), true)) {
        G.SetCol(0);
        Abort();
    }
    if (!ValidateItemUnit(stock, F2("Item_id"), F2("Unit_id"), true)) {
        if (const int unit = UnitColumnIndex(); unit >= 0) G.SetCol(unit);
        Abort();
    }
    const Variant item = F2("Item_id").Value();
    // The factor is read from the line's own item and unit at the save: an item changed after
    // its unit was chosen takes its own unit's factor, never the other item's.
    if (rules_.UnitSetsFactor)
        F2("Unit_qty").SetValue(StoredUnitFactor(Conn(), TrimCopy(item.AsString()), F2("Unit_id").AsInteger()));
    RefuseKit(37);
    const bool dated = Settings().UseExpireDate && ItemUsesDates(item.AsString());
    const bool badBatch = !BatchAndExpiryMakeSense();
    switch (rules_.BatchCheck) {
        case TBatchCheck::ZeroWhenUndated:
            // An undated item's batch and expiry are cleared, not refused. With expiry dates
            // switched off the case falls through, where dated is false, so the typed values stay
            // as they are.
            if (Settings().UseExpireDate && !dated) {
                F2("Batch_id").SetValue(0);
                F2("Exp_date").SetValue(0);
                break;
            }
            [[fallthrough]];
        case TBatchCheck::WhenDated:
            if (dated && badBatch) Refuse(40);
            break;
        case TBatchCheck::Always:
            if (badBatch) Refuse(40);
            break;
    }
    // A unit without a factor would post nothing and hide the line.
    if (F2("Unit_id").AsInteger() <= 0 || F2("Unit_qty").AsCurrency() <= Currency()) Refuse(23);
    // A fraction below one unit is refused: 0.5 gives text 39, while 1 and 1.5 pass.
    if (F2("Qty").AsCurrency() < Currency(1)) Refuse(39);
}

void TStockVoucher::RefuseKit(int fx) {
    if (Conn().DLookup("Items", "Is_asm", "Item_id = ?", {TrimCopy(F2("Item_id").AsString())}).AsBool()) Refuse(fx);
}

bool TStockVoucher::BatchAndExpiryMakeSense() {
    // Batch 0 passes, as an item without dates carries it; -1 does not.
    return F2("Batch_id").AsInteger() >= 0 && IsValidExpiryDate(F2("Exp_date").AsInteger());
}

void TStockVoucher::PostInOrOut(bool out, Currency qty, bool stored) {
    tallyra::PostInOrOut(Stock(), db2, out, qty, stored);
}

void TStockVoucher::PostLineInOrOut() {
    // The direction comes from the column's name alone: Qty_out takes stock out, any other column
    // puts it in.
    PostDocumentLine(Stock(), db2, rules_.QtyColumn, rules_.QtyColumn == "Qty_out");
}

void TStockVoucher::ReverseLineInOrOut() {
    // Must pick column and direction just as PostLineInOrOut does, or undoing a line would not
    // cancel what it posted.
    ReverseDocumentLine(Stock(), db2, rules_.QtyColumn, rules_.QtyColumn == "Qty_out");
}

void TStockVoucher::ItemEntered() {
    TField& item = F2("Item_id");
    if (!Changed(item)) return;
    const std::string text = TrimCopy(item.AsString());
    if (text.empty()) return;
    // What the code brings to the line, in one read for this event.
    const TTypedItemHold typed = HoldTypedItem(text, {.barcodes = true, .storeId = HeaderStore()});
    // A barcode of one item stands for it; a barcode of several asks which.
    std::string found;
    // With several items the answer comes through BarcodeItemChosen, which fills the line itself;
    // a single item is put in place of the barcode at once.
    if (typed->barcodeItems > 1)
        FindItemByBarcode([this](const std::string& id) { BarcodeItemChosen(id); }, Conn(), text, true, found);
    else if (typed->barcodeItems == 1)
        found = typed->itemId;
    if (!found.empty()) item.SetValue(found);
    if (TField* dated = db2.FindField("ItemUseDate")) dated->SetValue(typed->UsesDates());
    // A scanned "item$batch$yymmdd" is split by Space in the item's cell.
    if (!ParseBatchBarcode(text)) ItemDefaults(!found.empty());
    GetCurrentQty();
}

// A barcode several items share: the one the user picked.
void TStockVoucher::BarcodeItemChosen(const std::string& itemId) {
    // The pick may arrive after the line was saved or cancelled; a value set then would have no
    // row in edit.
    if (!Editing(db2)) return;
    itemGuard_.Run([&] {
        F2("Item_id").SetValue(itemId);
        if (TField* dated = db2.FindField("ItemUseDate")) dated->SetValue(ItemUsesDates(itemId));
        ItemDefaults(true);
        GetCurrentQty();
    });
}

void TStockVoucher::ItemDefaults(bool fromBarcode) {
    if (rules_.DefaultsOnlyFromBarcode && !fromBarcode) return;
    TTStock& stock = Stock();
    const std::string item = TrimCopy(F2("Item_id").AsString());
    // A typed code's facts answer for the item when they are held; a picked item is read.
    const TTypedItem* typed = HeldTypedItem(item);
    if (!(typed ? ValidateItemId(*typed, true) : ValidateItemField(stock, F2("Item_id"), true))) return;
    const Variant unit = typed ? typed->unitId : Conn().DLookup("Items", "Unit_id", "Item_id = ?", {item});
    // Set before the price and factor, since UnitEntered runs on it and may write both.
    F2("Unit_id").SetValue(unit);
    Currency cost, price;
    UnitPrices(stock, typed, item, int16_t(unit.AsInt()), cost, price);
    F2("Price").SetValue(price);
    // A voucher that fills the cost leaves the quantity to the user; one that does not starts with
    // a quantity of 1.
    if (rules_.DefaultsFillCost)
        F2("Cost").SetValue(cost);
    else
        F2("Qty").SetValue(1);
    // Where UnitSetsFactor holds, CheckLine replaces this 1 with the stored factor at the save.
    F2("Unit_qty").SetValue(1);
    F2("Batch_id").SetValue(0);
    F2("Exp_date").SetValue(0);
}

void TStockVoucher::UnitEntered() {
    // Vouchers whose unit does not set the factor take nothing from here, prices included:
    // UnitFillsPrices counts only together with UnitSetsFactor.
    if (F2("Unit_id").IsNull() || !rules_.UnitSetsFactor) return;
    TTStock& stock = Stock();
    const std::string item = TrimCopy(F2("Item_id").AsString());
    const int16_t unit = int16_t(F2("Unit_id").AsInteger());
    // A typed code's facts answer for its item's default unit.
    const TTypedItem* typed = HeldTypedItem(item);
    // With a held default unit of 1 and a typed unit of 3, the facts are dropped, and factor and
    // prices are read for unit 3.
    if (typed && typed->UnitNumber() != unit) typed = nullptr;
    if (!(typed ? ValidateItemUnit(*typed, true) : ValidateItemUnit(stock, F2("Item_id"), F2("Unit_id"), true)))
        Abort();
    if (typed)
        F2("Unit_qty").SetValue(typed->unitQty);
    else
        F2("Unit_qty").SetValue(StoredUnitFactor(Conn(), item, unit));
    if (!rules_.UnitFillsPrices) return;
    Currency cost, price;
    UnitPrices(stock, typed, item, unit, cost, price);
    F2("Price").SetValue(price);
    F2("Cost").SetValue(cost);
}

void TStockVoucher::BatchEntered() {
    // A batch can have its own prices, so they replace those the unit brought; the balance below
    // is refreshed whether or not that happens.
    if (rules_.BatchFillsPrices && Settings().UseExpireDate) {
        Currency cost, price;
        LookupBatchPrices(Stock(), TrimCopy(F2("Item_id").AsString()), int16_t(F2("Unit_id").AsInteger()),
                          F2("Batch_id").AsInteger(), F2("Exp_date").AsInteger(), cost, price);
        F2("Price").SetValue(price);
        F2("Cost").SetValue(cost);
    }
    GetCurrentQty();
}

bool TStockVoucher::ItemUsesDates(const std::string& itemId) {
    return Conn().DLookup("Items", "Use_date", "Item_id = ?", {TrimCopy(itemId)}).AsBool();
}

void TStockVoucher::ItemChosen(const std::string& itemId) {
    TDocumentForm::ItemChosen(itemId);
    if (rules_.BatchPicker) G.SetCol(2);
}

bool TStockVoucher::LineCellReadOnly(int row, int col) {
    if (rules_.BatchTyping == TBatchTyping::Free || !Settings().UseExpireDate || col < 0 ||
        col >= int(G.Columns().size()))
        return false;
    const std::string& field = G.Columns()[size_t(col)].FieldName;
    if (!SameText(field, "Batch_id") && !SameText(field, "Exp_date")) return false;
    // Free has already returned, so what remains here is Never, which locks both cells, or a rule
    // other than DatedItemsOnly, which leaves them open.
    if (rules_.BatchTyping != TBatchTyping::DatedItemsOnly) return rules_.BatchTyping == TBatchTyping::Never;
    // An item without dates keeps batch and expiry 0.
    const int dated = ds2().FieldIndex("ItemUseDate");
    // A query without the ItemUseDate field locks the cell, as if the item had no dates.
    return dated < 0 || !ds2().Value(row, dated).AsBool();
}

void TStockVoucher::LineSpace(const std::string& field) {
    if (!Settings().UseExpireDate || !db2.Active() || (db2.IsEmpty() && !Editing(db2))) return;
    const std::string item = TrimCopy(F2("Item_id").AsString());
    if (item.empty()) return;
    if (!rules_.BatchPicker) {
        // Space in the expiry column: the calendar, for an item with dates.
        if (!SameText(field, "Exp_date")) return;
        if (!ItemUsesDates(item)) Abort();
        ShowCalendarDialog(
            [this](TTUniFormCalendar& calendar, ui::TModalResult r) {
                if (r != ui::mrOk || calendar.IntDate == 0 || !db2.Active()) return;
                if (!Editing(db2)) {
                    if (db2.IsEmpty()) return;
                    db2.Edit();
                }
                F2("Exp_date").SetValue(StoredIntDate(calendar.IntDate));
            },
            false, nullptr);
        return;
    }
    if (!ItemUsesDates(item)) return;
    if (!Editing(db2)) db2.Edit();
    PickBatch(false);
}

bool TStockVoucher::TypedItemSpace() {
    if (!rules_.BatchPicker) return false;
    G.SetCol(2);
    if (!rules_.TypedItemPicksBatch) return true;
    // A dated item goes through the picker, whose callback does the saving; an undated one has no
    // batch to pick, so it is saved at once and a new line opened.
    if (Settings().UseExpireDate && ItemUsesDates(F2("Item_id").AsString())) {
        PickBatch(true);
        return true;
    }
    SaveLine();
    AddLine();
    return true;
}

// The store's stock rows of the line's item: one fills batch and expiry at once, several
// open the picker, whose choice fills unit, batch, expiry and price.
void TStockVoucher::PickBatch(bool saveAfter) {
    Currency price;
    PickItemBatch(
        [this, saveAfter](TUniFormSelectItemStock& picker, ui::TModalResult r) {
            if (r != ui::mrOk || !WritePickedBatch(db2, picker)) return;
            // When the pick also saves, a batch price of 0 leaves the price already on the line;
            // otherwise the batch's price is taken even at 0.
            if (!saveAfter || picker.SelectedPrice > Currency()) F2("Price").SetValue(picker.SelectedPrice);
            // With SaveFromBatch at 1, choosing batch 0 leaves the line open for more typing,
            // while batch 1 saves it and starts the next.
            if (saveAfter && picker.SelectedBatchId >= rules_.SaveFromBatch) {
                SaveLine();
                AddLine();
            }
        },
        HeaderStore(), TrimCopy(F2("Item_id").AsString()), false, int16_t(F2("Unit_id").AsInteger()), price,
        F2("Exp_date"), F2("Batch_id"));
}

// ---- labels ----

void TStockVoucher::ShowTotals() {
    Currency sales, purchase;
    if (HasLines()) {
        const std::string where = KeyCondition("");
        const db::Params key = HeaderKeyValues();
        const std::string& lines = Member().LineTable;
        // Summed from the table by the header's key, so a line still being edited counts only once
        // it is saved.
        sales = Conn().DSum(lines, "Qty * Price", where, key).AsCurrency();
        if (rules_.PurchaseTotal) purchase = Conn().DSum(lines, "Qty * Cost", where, key).AsCurrency();
    }
    lbTotalSalesPrice.Caption = sales.ToString();
    lbTotalPurchasePrice.Caption = purchase.ToString();
}

void TStockVoucher::RecalcTotals() { ShowTotals(); }

void TStockVoucher::HeaderShown() { ShowTotals(); }

void TStockVoucher::GetCurrentQty() {
    if (rules_.ShowsBalance)
        lblCurItemLedger.Caption =
            LineBalanceText(Stock(), db2, HeaderStore(), HeldTypedItem(TrimCopy(F2("Item_id").AsString())));
}

}  // namespace tallyra
