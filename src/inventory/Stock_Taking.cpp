// The stocktaking sheet's form, its lines and their differences, the fill and the
// adaptation. The filter, sort and go-to menus are in Stock_TakingLines.cpp, the data
// collector's file in StocktakingImport.cpp.
#include "inventory/Stock_Taking.h"

#include "common/AppSettings.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/StoreRights.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "engine/Items.h"
#include "engine/LedgerFieldWrappers.h"
#include "engine/Stock.h"
#include "lib/IntDates.h"
#include "lib/TextUtils.h"
#include "platform/db/HeldRefusal.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The lambda runs while static objects are initialised, so the screen and its menu opener are
// registered before anything can ask for them by name.
const TRegistrar registration([] {
    // The same key is ScreenKey in Describe, and the right checks of the fill and the adaptation
    // use it, so the two strings have to stay equal.
    RegisterScreen("Stock_Taking", "Stocktaking voucher", "سند جرد مستودع");
    RegisterMenuOpener("StockTaking", [] { StockTaking(); });
});

// The empty quantity column is what sets a sheet apart from vouchers that move goods. Typed
// batches are limited to dated items, in line with ValidateLine, which resets batch and expiry to
// 0 for an item without dates.
TStockVoucherRules SheetRules() {
    return {.QtyColumn = "",  // counting moves no stock
            .DefaultsFillCost = true,
            .UnitSetsFactor = true,
            .UnitFillsPrices = true,
            .BatchFillsPrices = true,
            .BatchPicker = true,
            .BatchTyping = TBatchTyping::DatedItemsOnly,
            .TypedItemPicksBatch = false,
            .PurchaseTotal = true};
}

}  // namespace

// Called from the constructor's initialiser list, before the members of TStockTaking exist. Self
// may therefore only be stored here, as the print lambda does, and not read.
TDocumentMember TStockTaking::Describe(TStockTaking* self) {
    TDocumentMember m;
    m.ScreenKey = "Stock_Taking";
    m.HeaderTable = "Stock_a";
    // The number alone does not identify a sheet in the tables: each statement on Stock_a or
    // Stock_b here gives the store as well.
    m.HeaderKey = {"Store_id", "Trans_id"};
    m.NumberColumn = "Trans_id";
    m.TypeColumn = "";
    m.Numbering = TDocNumbering::OverTable;
    m.DeletedColumn = "";
    m.PostedFx = 10;
    m.LineTable = "Stock_b";
    m.LineSelect = StocktakingLinesSelect();
    m.LineAlias = "b";
    m.RowColumn = "";
    // ValidateLine tests these same four columns for duplicates. A change to this key has to be
    // made there too.
    m.LineKey = {"Item_id", "Unit_id", "Batch_id", "Exp_date"};
    m.LineOrder = kStocktakingLinesOrder;
    m.LineDeletedColumn = "";
    m.LineDateColumn = "";
    m.ItemFields = {"Item_id", "ItemName_a", "ItemName_e"};
    m.UnitFields = {"Unit_id", "UnitName_a", "UnitName_e"};
    m.EnterJumpFields = {"ItemName_a", "ItemName_e"};
    m.SpaceFields = {"Batch_id", "Exp_date"};
    m.NotFoundFx = 5;
    m.Goto = {{TDocGotoKind::Number, "رقم السند", "Trans no.", 112, {}, {}, {}, {}},
              {TDocGotoKind::TypedDate, "تاريخ السند", "Trans Date", 115, {}, {}, {}, {}}};
    // The lambda reads lines_ when the print is asked for, so the report gets the filter and order
    // in force at that moment.
    m.Print = [self](int32_t store, int32_t number) { PrintRep415(store, number, self->lines_); };
    m.DropEmptyOnClose = false;  // a sheet is counted over days
    m.AddNeedsLines = true;
    m.DeleteAsks = false;
    return m;
}

TStockTaking::TStockTaking(TUniMainModule& m)
    : TStockVoucher(
          m, "StockTaking", Describe(this), SheetRules(),
          {
              {5, "السجل المحدد غير موجود.", "The specified record not found."},
              {6, "من فضلك أدخل رقم مستودع صحيح.", "Please, Enter a valid Store No."},
              {8, "سيتم اعتماد سند الجرد رقم (@) إلى سند تسوية. ", "Will post StockTaking no. (@) to adjustment."},
              {9, "تم تحويل سند الجرد لسند تسوية رقم (@).", "StockTaking converted to Adjustment no. (@)."},
              {10, "تم تحويل سند الجرد هذا إلى سند تسوية ولا يمكن تعديله أو إلغاءه.",
               "This StockTaking converted to an adjustment and can't be edited or deleted"},
              {41, "تاريخ الحركة غير صحيح.", "Invalid transaction date."},
              {55, "هذا السجل مكرر.", "Duplicated record."},
              {115, "تاريخ السند", "Trans date"},
              {117, "من فضلك اختر وحدة الصنف .", "Please select item unit ."},
              {118, "تعبئة الاصناف التى تم عليها حركات ادخال أو إخراج فقط.",
               "Fill grid with only items that has transaction in or out."},
              {119, "كود الصنف.", "Item Code."},
              {120, "اسم الصنف.", "Item name."},
              {121, "كود الصنف غير موجود.", "Item code not found."},
              {122, "أسم الصنف غير موجود.", "Item name not found."},
              {125, "سيتم عمل جرد للأصناف", "Stocktaking will be done to items"},
              {126, "الملف فارغ.", "The file is empty."},
              {127, "السطر @: ", "Line @: "},
              {128, "الكمية ليست رقما.", "The quantity is not a number."},
              {129, "الحقل الرابع ليس رقما صحيحا.", "The fourth field is not a whole number."},
          }) {
    BuildControls();
    // The order of the columns matters to code that moves the cursor by index: ValidateLine goes
    // to column 0 for a bad item, and ItemChosen goes to column 2, the batch, after filling the
    // line.
    AddColumns({{"Item_id", "كود الصنف", "Item Code.", 90},
                {"@ItemName", "اسم الصنف", "Item name", 180, true},
                {"Batch_id", "رقم الشحنة", "Batch no.", 70},
                {"Exp_date", "تاريخ الانتهاء", "Exp. date", 80},
                {"Unit_id", "رقم الوحدة", "Unit no", 60},
                {"@UnitName", "الوحدة", "Unit", 80, true},
                {"Qty_Stock", "الرصيد بالوحدة الرئيسية", "Balance in main unit", 90, true},
                {"Qty", "الكمية الفعلية", "Actual Qty", 80},
                {"Difference", "الفرق بالوحدة الرئيسية", "Diff. in main unit", 90, true},
                {"Remarks", "ملاحظات", "Remarks", 120},
                {"cost", "التكلفة", "Cost", 70},
                {"Price", "السعر", "Price", 70},
                {"TotalPurch", "إجمالي التكلفة", "Total cost", 80, true},
                {"TotalSales", "إجمالي السعر", "Total Price", 80, true}});
    AddLineTotal("TotalPurch", "cost");
    AddLineTotal("TotalSales", "Price");
    InitDocumentForm();
}

// ---- the sheet ----

void TStockTaking::ValidateHeader() { CheckStoreAndDate(6, 41); }

// A sheet moved to another store no longer counts the old store's stock: its lines go.
void TStockTaking::ApplyHeaderChangesToLines() {
    // With the store unchanged the lines stay as they are; only a move to another store goes on to
    // the delete.
    if (HeaderStore(true) == HeaderStore()) return;
    // The stored lines still carry the old store and number, so the old values are bound. The new
    // ones would match none of them.
    Conn().Db().Execute("Delete From Stock_b Where Store_id = ? And Trans_id = ?",
                        {int(HeaderStore(true)), F1("Trans_id").OldValue()});
}

// Rows are removed for good, lines first, so that no line is left without its header. Both deletes
// use the key as stored, which unsaved edits in the header boxes do not change.
void TStockTaking::DeleteDocument() {
    const db::Params key = HeaderKeyValues(true);
    Conn().Db().Execute("Delete From Stock_b Where Store_id = ? And Trans_id = ?", key);
    Conn().Db().Execute("Delete From Stock_a Where Store_id = ? And Trans_id = ?", key);
}

// HasHeader is tested first, so Posted is read only when there is a sheet to read it from.
bool TStockTaking::LinesLocked() { return HasHeader() && F1("Posted").AsBoolean(); }

// ---- lines ----

void TStockTaking::LineDefaults() {
    // Numeric fields start at 0 and the factor at 1, so a new line has usable numbers before an
    // item or unit is chosen.
    for (const char* zero : {"Qty", "Qty_Stock", "Difference", "cost", "Price"}) F2(zero).SetValue(0);
    F2("Unit_qty").SetValue(1);
}

// Gives the key under which lines are counted together. With expiry dates off, batches 7 and 8 of
// one item both become (item, 0, 0), which fits Recount leaving batch and expiry out of its
// condition.
TStockTaking::TCountKey TStockTaking::CountKeyOf(const std::string& item, int32_t batch, int32_t exp) const {
    // Without batches the item is counted as a whole.
    if (!Settings().UseExpireDate) return {TrimCopy(item), 0, 0};
    return {TrimCopy(item), batch, exp};
}

// Checks and completes the line before it is written. The order matters: unit and batch are
// settled before the duplicate test that uses them, and the keys for LineWritten are noted last,
// once no refusal can follow.
void TStockTaking::ValidateLine() {
    TTStock& stock = Stock();
    if (!ValidateItemField(stock, F2("Item_id"), true)) {
        G.SetCol(0);
        Abort();
    }
    const std::string item = TrimCopy(F2("Item_id").AsString());
    // A kit is counted by its parts on the shelf: counted as itself it would move them again.
    RefuseKit(37);
    // A unit of the item: its factor turns the count into base units.
    const int unit = F2("Unit_id").AsInteger();
    // A unit of 0 or less is not looked up; the empty result is then refused below like a unit the
    // item does not have.
    const Variant factor =
        unit > 0 ? Conn().DLookup("Items_units", "Qty", "Item_id = ? And Unit_id = ?", {item, unit}) : Variant();
    if (factor.IsNothing() || factor.AsCurrency() <= Currency() ||
        TrimCopy(Conn().DLookup("LUnit", "Name_a", "Item_id = ?", {unit}).AsString()).empty())
        Refuse(117);
    // The factor is taken from the item's units at each save, so a value left from an earlier unit
    // cannot stay in the line. The fill's sums multiply Qty by this field.
    F2("Unit_qty").SetValue(factor.AsCurrency());
    if (Settings().UseExpireDate && ItemUsesDates(item)) {
        if (!BatchAndExpiryMakeSense()) Refuse(40);
    } else {
        // Clearing both before the duplicate test makes two lines of such an item in one unit
        // collide, even if different batches had been entered.
        F2("Batch_id").SetValue(0);
        F2("Exp_date").SetValue(0);
    }
    const bool inserting = db2.State() == TDataSetState::dsInsert;
    auto moved = [this](const char* f) { return !(F2(f).Value() == F2(f).OldValue()); };
    // An edit that leaves the key alone skips the test, because the count would find the line's
    // own stored row and refuse it as a duplicate.
    if (inserting || moved("Item_id") || moved("Unit_id") || moved("Batch_id") || moved("Exp_date")) {
        const int32_t same = Conn().DCount(
            "Stock_b",
            "Store_id = ? And Trans_id = ? And Item_id = ? And Unit_id = ? And Batch_id = ? And Exp_date = ?",
            {F1("Store_id").Value(), F1("Trans_id").Value(), item, unit, F2("Batch_id").AsInteger(),
             F2("Exp_date").AsInteger()});
        if (same > 0) Refuse(55);
    }
    // An empty count is taken as 0, a valid result meaning that nothing was found on the shelf.
    // Only a count below 0 is refused.
    if (F2("Qty").IsNull()) F2("Qty").SetValue(0);
    if (F2("Qty").AsCurrency() < Currency()) Refuse(39);
    const int32_t batch = F2("Batch_id").AsInteger(), exp = F2("Exp_date").AsInteger();
    F2("Qty_Stock").SetValue(stock.Get_Item_Data(int16_t(SheetStore()), SheetNumber(), item, batch, exp));
    // Only the keys are noted here. The differences have to wait for LineWritten, since they
    // depend on the sum of the stored lines, this one included.
    recount_ = {CountKeyOf(item, batch, exp)};
    if (!inserting) {
        // An edit can move a line between counts. Changing batch 7 to batch 8 with expiry dates
        // kept notes both keys: batch 7 has lost this count and batch 8 has gained it.
        const TCountKey before = CountKeyOf(F2("Item_id").OldValue().AsString(), F2("Batch_id").OldValue().AsInt(),
                                            F2("Exp_date").OldValue().AsInt());
        if (before != recount_.front()) recount_.push_back(before);
    }
}

// The old values name the line as stored, whatever was typed into it since. LineWritten recounts
// the lines that remain for this key.
void TStockTaking::ReverseLine() {
    recount_ = {CountKeyOf(F2("Item_id").OldValue().AsString(), F2("Batch_id").OldValue().AsInt(),
                           F2("Exp_date").OldValue().AsInt())};
}

// The list is emptied after use, so the keys of one write are not recounted with the next.
void TStockTaking::LineWritten() {
    for (const TCountKey& key : recount_) Recount(key);
    recount_.clear();
}

// Works from the stored lines, so it has to run after the write. With a balance of 10 and 9
// counted over two lines, both lines get Qty_Stock 10 and Difference 1.
void TStockTaking::Recount(const TCountKey& key) {
    TTStock& stock = Stock();
    const int32_t store = SheetStore(), number = SheetNumber();
    const Currency balance = stock.Get_Item_Data(int16_t(store), number, key.item, key.batch, key.exp);
    const Currency counted = stock.ClacItemQty(number, store, key.item, key.batch, key.exp);
    std::string sql =
        "Update Stock_b Set Qty_Stock = ?, Difference = ? Where Store_id = ? And Trans_id = ? And Item_id = ?";
    db::Params values{balance, balance - counted, store, number, key.item};
    // With expiry dates off the key holds zeros for batch and expiry. Adding them to the condition
    // would miss lines stored with a real batch, so the item alone selects the lines.
    if (Settings().UseExpireDate) {
        sql += " And Batch_id = ? And Exp_date = ?";
        values.push_back(key.batch);
        values.push_back(key.exp);
    }
    Conn().Db().Execute(sql, values);
}

// The picker's item: its stocktaking unit, and what of its balance remains to be counted.
void TStockTaking::ItemChosen(const std::string& itemId) {
    // The base puts the item into the line first; the code below reads it back from Item_id and
    // adds what a count needs.
    TStockVoucher::ItemChosen(itemId);
    const std::string item = TrimCopy(F2("Item_id").AsString());
    // An item that does not pass leaves the line as the base filled it, with no stocktaking unit
    // or balance set here.
    if (!ValidateItemId(Stock(), item, false)) return;
    int16_t unit = 0;
    Currency factor;
    GetStocktakingUnit(item, unit, factor);
    F2("Unit_id").SetValue(int(unit));
    F2("Unit_qty").SetValue(factor);
    Currency balance, remaining, difference;
    // The last three arguments are results. They only prefill the line: ValidateLine reads the
    // balance again and LineWritten sets the final difference.
    Stock().GetItemData(int16_t(SheetStore()), SheetNumber(), item, F2("Batch_id").AsInteger(),
                        F2("Exp_date").AsInteger(), balance, remaining, difference);
    F2("Qty_Stock").SetValue(balance);
    F2("Qty").SetValue(remaining);
    F2("Difference").SetValue(difference);
    G.SetCol(2);
}

// A Stocktaking_Unit of 0 means none is set: with 0 there and Unit_id 1 the item is counted in
// unit 1. An unknown item leaves unit 0, and the factor is then looked up for that.
void TStockTaking::GetStocktakingUnit(const std::string& itemId, int16_t& unitId, Currency& factor) {
    const std::string item = TrimCopy(itemId);
    std::vector<Variant> row(2);
    unitId = 0;
    if (Conn().DLookup("Select Stocktaking_Unit, Unit_id From Items Where Item_id = ?", row, {item}))
        unitId = int16_t(row[0].AsInt() != 0 ? row[0].AsInt() : row[1].AsInt());
    factor = GetItemUnitFactor(item, unitId);
}

Currency TStockTaking::GetItemUnitFactor(const std::string& itemId, int16_t unitId) {
    const Variant qty =
        Conn().DLookup("Items_units", "Qty", "Item_id = ? And Unit_id = ?", {TrimCopy(itemId), int(unitId)});
    // A unit the item does not have gives 0, not 1, so callers can tell it from a real factor.
    // ValidateLine refuses a line whose unit has no factor above 0.
    return qty.IsNothing() ? Currency() : qty.AsCurrency();
}

// ---- "Fill Grid" ----

void TStockTaking::FillStockB() {
    // Pending edits and the header are saved first, because the fill works in SQL on the stored
    // sheet and would not see what is only on the screen.
    FinishEdits();
    if (Editing(db1)) SaveHeader();
    if (!HasHeader()) return;
    // Both rights are needed, since the fill adds lines and also changes the differences of lines
    // already there.
    CheckEditPermission(Member().ScreenKey);
    CheckAddPermission(Member().ScreenKey);
    CheckCanEdit();
    // The answers arrive in callbacks, so this method returns before anything is filled. The first
    // question must be answered Yes. In the second, Yes keeps to items with stock rows, and any
    // other answer fills all items.
    ui::MessageDlg(Fx.GetItem(125), ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [this](ui::TModalResult r) {
        if (r != ui::mrYes) return;
        ui::MessageDlg(Fx.GetItem(118), ui::mtConfirmation, {ui::mrYes, ui::mrNo},
                       [this](ui::TModalResult only) { FillStockLines(only != ui::mrYes); });
    });
}

// The steps depend on their order: missing stock rows are created first so that the insert finds
// them, and the two lists of existing lines are read before the insert, which would otherwise make
// its own lines look like the user's.
void TStockTaking::FillStockLines(bool allItems) {
    int added = 0;
    RunRowsUnit([&] {
        db::Connection& db = Conn().Db();
        const Variant store = F1("Store_id").Value(), number = F1("Trans_id").Value();
        // Kits are counted by their parts: they get neither a stock row nor a line.
        if (allItems)
            db.Execute(
                "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) Select ?, "
                "i.Item_id, 0, 0, 0, 0, 0 From Items i Where i.Is_asm = 0 And Not Exists (Select 1 From Items_stock "
                "s Where s.Store_id = ? And s.Item_id = i.Item_id)",
                {store, store});
        // Items and batches counted so far in other units only: the line added below
        // joins their count.
        const db::RecordSet joined = db.Query(
            "Select Distinct b.Item_id, b.Batch_id, b.Exp_date From Stock_b b Join Items i On i.Item_id = b.Item_id "
            "Join Items_stock s On s.Store_id = b.Store_id And s.Item_id = b.Item_id And s.Batch_id = b.Batch_id And "
            "s.Exp_date = b.Exp_date Where b.Store_id = ? And b.Trans_id = ? And Not Exists (Select 1 From Stock_b c "
            "Where c.Store_id = b.Store_id And c.Trans_id = b.Trans_id And c.Item_id = b.Item_id And c.Batch_id = "
            "b.Batch_id And c.Exp_date = b.Exp_date And c.Unit_id = i.Unit_id)",
            {store, number});
        // The rows counted in the item's own unit before the fill: their counts are the user's.
        std::set<TCountKey> typed;
        const db::RecordSet before = db.Query(
            "Select b.Item_id, b.Batch_id, b.Exp_date From Stock_b b Join Items i On i.Item_id = b.Item_id And "
            "i.Unit_id = b.Unit_id Where b.Store_id = ? And b.Trans_id = ?",
            {store, number});
        // Batch and expiry are kept as stored, not passed through CountKeyOf, because
        // CountFilledOnTheSheetsDay compares single rows against this set in the same form.
        for (size_t r = 0; r < before.RowCount(); ++r)
            typed.insert({TrimCopy(before.Value(r, 0).AsString()), before.Value(r, 1).AsInt(), before.Value(r, 2).AsInt()});
        // Each stock row counted at its exact balance on the shelf (an open booking's goods
        // are there until they leave), in the item's own unit: a row partly counted in other
        // units gets what remains of its balance, so that the sheet counts the balance once.
        const std::string shelf = "s.Qty_in - s.Qty_out + s.Qty_book";
        // With 10 on the shelf and 2 boxes of 4 counted, 10 - 8 leaves 2 for the new line. With 3
        // boxes the result is -2, which the insert's Case turns into 0.
        const std::string remaining =
            "(" + shelf +
            " - Coalesce((Select Sum(c.Qty * c.Unit_qty) From Stock_b c Where c.Store_id = s.Store_id And c.Trans_id "
            "= ? And c.Item_id = s.Item_id And c.Batch_id = s.Batch_id And c.Exp_date = s.Exp_date), 0))";
        // The remaining expression appears twice in the Case and each copy has its own
        // placeholder, so the number is bound three times before the store: once for Trans_id and
        // twice for the copies. A change to the expression changes this list.
        added = int(db.Execute(
            "Insert Into Stock_b (Trans_id, Store_id, Item_id, Batch_id, Exp_date, Qty, Difference, Qty_Stock, "
            "Unit_id, Unit_qty, cost, Price) Select ?, s.Store_id, s.Item_id, s.Batch_id, s.Exp_date, Case When " +
                remaining + " > 0 Then " + remaining + " Else 0 End, 0, " + shelf +
                ", i.Unit_id, 1, 0, 0 From Items_stock s Join Items i On i.Item_id = s.Item_id Where s.Store_id = ? "
                "And i.Is_asm = 0 And Not Exists (Select 1 From Stock_b b Where b.Store_id = s.Store_id And "
                "b.Trans_id = ? And b.Item_id = s.Item_id And b.Batch_id = s.Batch_id And b.Exp_date = s.Exp_date "
                "And b.Unit_id = i.Unit_id)",
            {number, number, number, store, number}));
        // The insert wrote Difference 0, which need not hold where other units were counted
        // already. With 10 on the shelf and 12 counted in boxes the new line gets 0, and the
        // recount sets the difference to -2 on all lines of the key.
        for (size_t r = 0; r < joined.RowCount(); ++r)
            Recount(CountKeyOf(joined.Value(r, 0).AsString(), joined.Value(r, 1).AsInt(), joined.Value(r, 2).AsInt()));
        // Comes last because it corrects lines the insert has made, and inside the same unit, so
        // the sheet is not stored with only the first counts.
        CountFilledOnTheSheetsDay(typed);
    });
    ShowProgress(added, added, 0);
}

// The fill counted each row at the shelf's balance now; a row that documents dated after
// the sheet's day moved is counted at what the shelf held on that day instead. Only the
// items such documents name (and the parts of kits) can differ, so only they are read again.
void TStockTaking::CountFilledOnTheSheetsDay(const std::set<TCountKey>& typed) {
    db::Connection& db = Conn().Db();
    const int32_t store = SheetStore(), number = SheetNumber(), day = F1("Trans_date").AsInteger();
    // Documents of type 4 also match through the header's TStore_id, so one that names this store
    // only there is found too. Items listed in Items_asm are read again without a date test. The
    // placeholders follow the text: day, store, store for Trans_b, then day, store for
    // Trans_pos_b.
    const db::RecordSet rows = db.Query(
        "Select b.Item_id, b.Batch_id, b.Exp_date From Stock_b b Join Items i On i.Item_id = b.Item_id And "
        "i.Unit_id = b.Unit_id Where b.Store_id = ? And b.Trans_id = ? And (b.Item_id In (Select "
        "l.Item_id From Trans_b l Left Join Trans_a a On a.Store_id = l.Store_id And a.Trans_type = l.Trans_type "
        "And a.Trans_ID = l.Trans_id Where l.Deleted = 0 And l.Trans_date > ? And (l.Store_id = ? Or "
        "(l.Trans_type = 4 And a.TStore_id = ?)) Union Select p.Item_id From Trans_pos_b p Where p.Deleted = 0 And "
        "p.Trans_date > ? And p.Store_id = ?) Or b.Item_id In (Select m.Item_id From Items_asm m))",
        {store, number, day, store, store, day, store});
    for (size_t r = 0; r < rows.RowCount(); ++r) {
        const std::string item = TrimCopy(rows.Value(r, 0).AsString());
        const int32_t batch = rows.Value(r, 1).AsInt(), exp = rows.Value(r, 2).AsInt();
        // A count that was on the sheet in the item's own unit before the fill is left alone, even
        // when a later document moved the item.
        if (typed.count({item, batch, exp})) continue;
        const Currency shelf = Stock().Get_Item_Data(int16_t(store), number, item, batch, exp);
        // Only lines in other units are summed. The line in the item's own unit is the one being
        // set, and its first count must not be taken off the balance.
        const Variant counted =
            db.Scalar("Select Sum(c.Qty * c.Unit_qty) From Stock_b c Join Items i On i.Item_id = c.Item_id "
                            "Where c.Store_id = ? And c.Trans_id = ? And c.Item_id = ? And c.Batch_id = ? And "
                            "c.Exp_date = ? And c.Unit_id <> i.Unit_id",
                            {store, number, item, batch, exp});
        // Sum over no rows gives null, which here means that nothing was counted in other units.
        const Currency others = counted.IsNothing() ? Currency() : counted.AsCurrency();
        // Held at 0 when the other units already exceed the day's balance: 6 on the shelf and 8
        // counted gives 0, and the recount below shows the surplus as a difference of -2.
        const Currency left = shelf - others > Currency() ? shelf - others : Currency();
        db.Execute(
            "Update Stock_b Set Qty = ? Where Store_id = ? And Trans_id = ? And Item_id = ? And Batch_id = ? And "
            "Exp_date = ? And Unit_id = (Select Unit_id From Items Where Item_id = ?)",
            {left, store, number, item, batch, exp, item});
        Recount(CountKeyOf(item, batch, exp));
    }
}

void TStockTaking::ShowProgress(int max, int position, int rejected) {
    PanelProgressBar.Visible = true;
    // A maximum of at least 1 keeps the bar's range from being empty when the fill added nothing.
    ProgressBar1.Max = std::max(max, 1);
    ProgressBar1.Position = position;
    Label1.Caption = " " + std::to_string(position) + " ";
    Label3.Caption = " " + std::to_string(rejected) + "  ";
}

// ---- "Adapt" ----

void TStockTaking::AdaptStocktaking() {
    // Edits are stored before the question, because the engine is given only the sheet's store and
    // number, not the lines on the screen.
    FinishEdits();
    if (Editing(db1)) SaveHeader();
    if (!HasHeader() || !HasLines()) return;
    // Adapting makes an adjustment and closes the sheet.
    RequireConversionRight(Member().ScreenKey);
    // The sheet as stored: one adapted meanwhile says so here.
    Refresh();
    // The refresh can find that the sheet is gone, so the header is tested again before Posted is
    // read.
    if (!HasHeader()) return;
    if (F1("Posted").AsBoolean()) Refuse(10);
    ui::MessageDlg(ReplaceWithFlags(Fx.GetItem(8), "@", std::to_string(SheetNumber())), ui::mtConfirmation,
                   {ui::mrYes, ui::mrNo}, [this](ui::TModalResult r) {
                       // The conversion runs in the callback, possibly long after the checks
                       // above, which is why AdaptNow tests the header and the right once more.
                       if (r == ui::mrYes) AdaptNow();
                   });
}

void TStockTaking::AdaptNow() {
    if (!HasHeader()) return;
    TMyCallBack_ progress(ProgressBar1);
    int32_t adjustment = 0;
    {
        // The adjustment is a document of the sheet's store: made only in a store the user
        // works in, tested in the unit that makes it.
        db::TransactionGuard unit(Conn().Db());
        // The question may have stood open while the right was taken.
        RequireConversionRight(Member().ScreenKey);
        // The store is tested inside the transaction, before the engine is called. A refusal
        // aborts, and the guard goes out of scope without a commit.
        const int64_t store[] = {SheetStore()};
        if (const auto refused = FirstStoreNotAllowed(store)) ErrorAbort(StoreNotAllowedText(*refused));
        // A result of 0 means that no adjustment was made: the commit is then skipped, and the
        // engine's ErrorMessage gives the reason after the refresh.
        adjustment =
            Stock().AdaptStocktaking(SheetStore(), SheetNumber(), UserId(), F1("Trans_date").AsInteger(), &progress);
        // The commit itself can fail. The handler first gives ExplainHeldRefusal the chance to put
        // the refusal in clear words, and any error it does not turn into one is thrown on
        // unchanged.
        try {
            if (adjustment != 0) unit.Commit();
        } catch (const db::DbError& e) {
            // The adjustment left a later day short, found with the commit on the server.
            db::ExplainHeldRefusal(e);
            throw;
        }
    }
    // Read again: adapted, the sheet shows its adjustment and takes no change.
    Refresh();
    if (adjustment == 0) ShowTranslatedError(Stock().ErrorMessage(), this);
    ui::MessageDlg(ReplaceWithFlags(Fx.GetItem(9), "@", std::to_string(adjustment)), ui::mtInformation, {ui::mrOk});
}

// The form comes from the session's main module, so callers get a reference to a form the module
// holds and must not delete it.
TStockTaking& StockTaking() {
    TStockTaking& form = UniMainModule().Form<TStockTaking>();
    form.Show();
    return form;
}

}  // namespace tallyra
