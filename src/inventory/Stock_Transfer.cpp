/*
 * Registers the transfer voucher screen and implements it on top of TStockVoucher. The constructor
 * hands the base a document description, the line rules and the numbered message texts that the
 * checks refer to, then adds the target store's controls. Lines reach the stock through
 * PostLineToStock and ReverseLine, which decide the order of the postings and leave each one to
 * Move, where stock and item ledger are written together. Deleting a whole voucher does not use
 * Move: one engine call takes the header's key fields instead.
 */
#include "inventory/Stock_Transfer.h"

#include "common/AppSettings.h"
#include "common/Registries.h"
#include "engine/Items.h"
#include "engine/LedgerFieldWrappers.h"
#include "engine/Stock.h"
#include "inventory/Rep449_TransferVoucher.h"
#include "lib/DataSetSource.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Stock_Transfer", "Transfer voucher", "سند تحويل");
    RegisterMenuOpener("StockTransfer", [] { StockTransfer(); });
});

// Compares the value being edited with the one held before the edit. Header checks and line
// posting both rest on it.
bool Changed(const TField& f) { return !(f.Value() == f.OldValue()); }

TStockVoucherRules TransferRules() {
    return {.QtyColumn = "Qty_out",
            .UnitFillsPrices = true,
            .BatchFillsPrices = true,
            .ShowsBalance = true,
            .BatchPicker = true,
            .BatchTyping = TBatchTyping::Free,
            .SaveFromBatch = 1,
            .BatchCheck = TBatchCheck::Always,
            .PurchaseTotal = true};
}

}  // namespace

// Runs while the base class is still being constructed, so self may only be stored here, never
// used. The Print lambda reads it later, when the form exists.
TDocumentMember TStockTransfer::Describe(TStockTransfer* self) {
    TDocumentMember m = StockMember("Stock_Transfer", 4);
    m.AddNeedsLines = true;  // a new voucher only once the current one has a line
    // The date is typed as yyyymmdd.
    m.Goto = {{TDocGotoKind::Number, "رقم السند", "Trans no.", 112, {}, {}, {}, {}},
              {TDocGotoKind::TypedDate, "تاريخ السند", "Trans Date", 115, {}, {}, {}, {}}};
    m.Print = [self](int32_t store, int32_t number) {
        PrintRep449(store, self->TargetStore(), number, self->chkPrintCost.Checked);
    };
    return m;
}

// qStores_ is declared before qStoresSource_, so the query exists when the source is built on it
// and is destroyed after it.
TStockTransfer::TStockTransfer(TUniMainModule& m)
    : TStockVoucher(m, "StockTransfer", Describe(this), TransferRules(),
                    {
                        {5, "السجل المحدد غير موجود.", "The specified record not found."},
                        {6, "من فضلك أدخل رقم صحيح للمستودع الصادر منه أصناف.",
                         "Please, Enter a valid no. for the source store."},
                        {7, "من فضلك أدخل رقم صحيح للمستودع المحول إليه أصناف",
                         "Please, Enter a valid no. for the destination store."},
                        {8, "رقم المستودع الوارد او الصادر غير صحيح.", "Incorrect Store IN or Store Out. "},
                        {11, "تاريخ الحركة غير صحيح.", "Invalid Trans. date."},
                        {115, "تاريخ السند", "Trans date"},
                        {116, "لا يمكن تغيير رقم المستودع الصادر أو الوارد فى عملية التحويل بعد إدخال الأصناف.",
                         "Can't change the source Store no. or the destination Store no. after adding the items."},
                        {117, "لا يمكن تغيير تاريخ الحركة فى عملية التحويل بعد إدخال الأصناف.",
                         "Can't change the transaction date after adding the items."},
                    }),
      qStores_(&m.Conn),
      qStoresSource_(std::make_unique<TDataSetSource>(qStores_)) {
    Setup.Caption(*this, "  سند تحويل", "  Transfer voucher")
        .Caption(lblStore, "من مستودع", "From store")
        .Caption(lblTStore, "إلى مستودع", "To store")
        .Caption(chkPrintCost, "طباعة سعر الشراء.", "Print purchase price.")
        .Caption(btnExport, "تصدير", "Export");
    lblTStore.SetBounds(250, 36, 70, 20);
    xTStore_id.SetBounds(325, 34, 60, 24);
    cbTStore.SetBounds(390, 34, 200, 24);
    lblTotalPurch.SetBounds(640, 64, 150, 20);
    lbTotalPurchasePrice.SetBounds(795, 64, 120, 20);
    lblTotalSales.SetBounds(640, 92, 150, 20);
    lbTotalSalesPrice.SetBounds(795, 92, 120, 20);
    chkPrintCost.SetBounds(640, 34, 250, 24);
    PlaceToolButton(btnExport, 0);
    btnExport.Visible = false;
    xTStore_id.MaxLength = 4;
    xTStore_id.BindField(ds1(), "TStore_id");
    // The target may be any store.
    qStores_.CommandText = "Select Store_id, Store_name As NameA, Store_nameE As NameE From Stores Order By Store_id";
    qStores_.ReadOnly = true;
    // The query returns both names under fixed aliases, so the language only decides which column
    // is shown; the key stays Store_id.
    cbTStore.SetListSource(*qStoresSource_, "Store_id", RTL() ? "NameA" : "NameE");
    // The edit box and this list are bound to the same field, so a typed number and a picked name
    // set one value.
    cbTStore.BindField(ds1(), "TStore_id");
    db1.DeclareField<TField>("TStore_id").DisplayLabel = ByLanguage("إلى مستودع", "To store");
    AddItemColumns();
    AddColumns({{"Cost", "سعر الشراء", "Cost", 80, true},
                {"Price", "سعر البيع", "Price", 80, true},
                {"Total_Purchase_price", "إجمالي الشراء", "Total Cost", 100, true},
                {"Total_Sales_Price", "إجمالي البيع", "Total price", 100, true}});
    // Each total column is paired with its unit price: 2 boxes at cost 12 and price 18 show 24 and
    // 36.
    AddLineTotal("Total_Purchase_price", "Cost");
    AddLineTotal("Total_Sales_Price", "Price");
    InitDocumentForm();
}

void TStockTransfer::OpenLookups() {
    TStockVoucher::OpenLookups();
    // Closing first makes the query run again, so stores added since the last opening are listed.
    qStores_.Close();
    qStores_.Open();
}

// The check box is bound to no field, so without this reset the last choice would carry over to a
// new voucher.
void TStockTransfer::HeaderDefaults() { chkPrintCost.Checked = false; }

void TStockTransfer::ValidateHeader() {
    CheckStoreAndDate(6, 11);
    const Variant target = F1("TStore_id").Value();
    // The empty test comes first, so no count runs without a target. An unknown store 9 gets
    // message 7; source 1 with target 1 passes here and gets message 8 below.
    if (target.IsNothing() || Conn().DCount("Stores", "Store_id = ?", {target}) == 0) Refuse(7);
    if (target.AsInt() == F1("Store_id").AsInteger()) Refuse(8);
}

// Once the voucher has lines, its date and stores stay: the user's header changes are
// dropped with the reason.
void TStockTransfer::ApplyHeaderChangesToLines() {
    // A refusal drops the whole header edit: remarks typed together with a new date are lost too.
    if (Changed(F1("Trans_date"))) RefuseHeaderChange(117);
    if (Changed(F1("Store_id")) || Changed(F1("TStore_id"))) RefuseHeaderChange(116);
}

void TStockTransfer::ValidateLine() { CheckLine(); }

// The quantity is signed: a negative one undoes a movement of the same direction, so out with -12
// returns 12 to the store.
void TStockTransfer::Move(int16_t store, bool out, Currency qty, bool stored) {
    // Saving a line with an unchanged quantity ends here and writes nothing.
    if (qty == Currency()) return;
    TTStock& stock = Stock();
    // Unit_qty is passed on as a plain value, so old or new is chosen here; the other fields go as
    // fields, along with stored.
    const Currency unitQty = (stored ? F2("Unit_qty").OldValue() : F2("Unit_qty").Value()).AsCurrency();
    if (out) {
        PostOutForStore(stock, store, F2("Item_id"), F2("Batch_id"), F2("Exp_date"), F2("Unit_id"), unitQty, qty,
                        stored);
        // The ledger takes the quantity in before the quantity out.
        PostItemLedgerForStore(stock, store, F2("Item_id"), F2("Trans_date"), Currency(), qty, stored);
    } else {
        // A transfer never changes a unit's cost.
        PostAddForStore(stock, store, F2("Item_id"), F2("Batch_id"), F2("Exp_date"), F2("Unit_id"), unitQty, qty,
                        Currency(), stored);
        PostItemLedgerForStore(stock, store, F2("Item_id"), F2("Trans_date"), qty, Currency(), stored);
    }
}

// The postings that can be refused come first: a growing line tests the source, a
// shrinking one the target (which may have issued the goods since), and a line of another
// item or batch gives the target's old goods back before it tests the source.
void TStockTransfer::PostLineToStock() {
    const int16_t source = HeaderStore(), target = TargetStore();
    const Currency now = F2("Qty_out").AsCurrency();
    const Variant& storedQty = F2("Qty_out").OldValue();
    // A new line has no stored quantity; it counts as zero, which selects the plain posting below.
    const Currency old =
        !storedQty.IsNothing() && storedQty.AsCurrency() > Currency() ? storedQty.AsCurrency() : Currency();
    if (old == Currency()) {
        Move(source, true, now, false);
        Move(target, false, now, false);
        return;
    }
    // With item, batch and expiry unchanged only the difference is posted. Qty_out is in base
    // units, so a change of unit is covered as well.
    if (!Changed(F2("Item_id")) && !Changed(F2("Batch_id")) && !Changed(F2("Exp_date"))) {
        const Currency difference = now - old;
        // From 12 to 6 the difference is -6 and the target gives back first; from 6 to 18 it is 12
        // and the source is tested first.
        if (difference <= Currency()) {
            Move(target, false, difference, false);
            Move(source, true, difference, false);
        } else {
            Move(source, true, difference, false);
            Move(target, false, difference, false);
        }
        return;
    }
    // When 18 of A1 become 2 of A2, the target gives back 18 A1, the source issues 2 A2 and
    // regains 18 A1, and the target receives 2 A2.
    Move(target, false, -old, true);
    Move(source, true, now, false);
    Move(source, true, -old, true);
    Move(target, false, now, false);
}

// The target gives the goods back first: a target that has issued them refuses.
void TStockTransfer::ReverseLine() {
    // The stored quantity is what was posted, so it is what must be reversed, whatever the edit
    // holds.
    const Currency qty = F2("Qty_out").OldValue().AsCurrency();
    Move(TargetStore(), false, -qty, true);
    Move(HeaderStore(), true, -qty, true);
}

void TStockTransfer::DeleteDocument() {
    // The engine reverses the remaining lines in both stores; the header row stays, marked
    // Deleted.
    if (!DeleteTransferFromFields(Stock(), F1("Store_id"), F1("TStore_id"), F1("Trans_type"), F1("Trans_ID")))
        ErrorAbort(Stock().ErrorMessage());
}

TStockTransfer& StockTransfer() {
    TStockTransfer& form = UniMainModule().Form<TStockTransfer>();
    form.Show();
    return form;
}

}  // namespace tallyra
