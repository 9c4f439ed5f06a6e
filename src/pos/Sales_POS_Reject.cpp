/*
 * Keeps the till's return document: a header that names one earlier sale and lines that give back
 * quantities of that sale's lines. The sale comes in through SetSale, whether typed, searched for
 * or handed over by another screen, and CopySaleLine then fills a return line from the sale line
 * picked. Saving a line (PrepareLine) raises the returned quantity on the sale line and puts the
 * goods into stock. Saving the header moves the refund out of the sale's paid amounts and keeps a
 * cash voucher in step (UpdatePayVoucher). Deleting runs the same moves backwards. Header fields
 * (F1), line fields (F2) and saleGuard_, which keeps the field handlers from re-entering, are
 * shared throughout, and TakeUnitLocks fixes the order in which rows are locked.
 */
#include "pos/Sales_POS_Reject.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/RowClaim.h"
#include "common/UserRights.h"
#include "engine/CashLedgerss.h"
#include "engine/DocumentLines.h"
#include "engine/InvoiceReturns.h"
#include "engine/LedgerFieldWrappers.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "masterdata/Sales_Select_POS_Item.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "pos/PosCash.h"
#include "pos/PosStation.h"
#include "pos/Search_inv.h"
#include "reports/Rep451_ReturnPOSInvoice.h"
#include "sales/SalesDocuments.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Declared ahead because the registration below calls it; the body stands in a later unnamed
// namespace, which is the same one within a translation unit.
void OpenPOSReturn();

const TRegistrar registration([] {
    RegisterScreen("Sales_POS_Reject", "Returned POS", "مرتجع مبيعات");
    RegisterProc("POSReject", [] { OpenPOSReturn(); });
});

// Sales and returns share the tables Trans_pos_a and Trans_pos_b and differ by Trans_type, so a
// key without the type could match the wrong document. SaleGoodsTakenBack writes the 8 straight
// into its SQL, so changing kReturn alone would not reach it.
constexpr int kSale = 7;
constexpr int kReturn = 8;

// Numbers of the messages passed to the base form in the constructor. A new refusal needs both a
// value here and a pair of texts there under the same number.
enum TFx {
    kNotFound = 1,
    kNoSaleLine = 2,
    kBadSale = 5,
    kBadDate = 6,
    kBadExtra = 7,
    kBadQty = 8,
    kAboveSold = 9,
    kDeleted = 12,
    kConfirmDelete = 13,
    kPosted = 17,
    kNoStore = 19,
    kNegativeCash = 22,
    kFixedDateStore = 30,
    kAbovePrice = 31,
    kBeforeSale = 32,
};

// A NULL column counts as zero, and so does a Sum over no rows, which SQL returns as NULL.
Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

}  // namespace

// Runs in the constructor's initializer list, before the form's own members exist. For that reason
// self may be stored for later, as the Print callback does, but not used here.
TDocumentMember TPOSReject::Describe(TPOSReject* self) {
    TDocumentMember m;
    m.ScreenKey = "Sales_POS_Reject";
    m.HeaderTable = "Trans_pos_a";
    // A number identifies a document only together with its store, type and terminal. SaleKey
    // builds its values in this same column order.
    m.HeaderKey = {"Store_id", "Trans_type", "Cashier_id", "Trans_id"};
    m.NumberColumn = "Trans_id";
    m.NewType = kReturn;
    // The left join keeps a header visible while its store is still 0. The aliases StoreNameA and
    // StoreNameE are the fields StoreShown fills by hand on an unsaved header.
    m.HeaderSelect =
        "Select a.*, s.Store_name As StoreNameA, s.Store_nameE As StoreNameE From Trans_pos_a a "
        "Left Join Stores s On s.Store_id = a.Store_id";
    m.HeaderAlias = "a";
    m.LineTable = "Trans_pos_b";
    m.LineAlias = "b";
    // CopySaleLine writes to these four name aliases by name, so renaming one here means renaming
    // it there too.
    m.LineSelect =
        "Select b.*, i.Name_a As ItemNameA, i.Name_e As ItemNameE, u.Name_a As UnitNameA, u.Name_e As UnitNameE "
        "From Trans_pos_b b Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = b.Unit_id";
    // A line is the sale line it returns: no item or unit picker.
    m.ItemFields = {};
    m.UnitFields = {};
    m.EnterJumpFields = {"Item_id", "ItemNameA", "ItemNameE"};
    m.NotFoundFx = kNotFound;
    m.DeletedFx = kDeleted;
    m.PostedFx = kPosted;
    m.ConfirmDeleteFx = kConfirmDelete;
    m.AddNeedsLines = true;
    m.Print = [self](int32_t, int32_t) { self->PrintReturn(); };
    // The numbers 112 to 114 match the message entries with the same numbers in the constructor.
    m.Goto = {
        {TDocGotoKind::Number, "رقم المرتجع", "Reject no.", 112, {}, {}, {}, {}},
        {TDocGotoKind::ColumnNumber, "رقم العميل", "Customer no.", 113, "Cust_id", {}, {}, {}},
        {TDocGotoKind::PartyPrefix, "اسم العميل", "Customer name", 114, IsArabicSession() ? "Cust_name" : "Cust_nameE",
         "Customers", "Cust_id", "Cust_id"},
        {TDocGotoKind::Date, "تاريخ المرتجع", "Reject Date", 0, {}, {}, {}, {}},
    };
    return m;
}

// BuildLayout binds the boxes and sets the field handlers and grid columns before InitDocumentForm
// runs, so the form is fully wired by then.
TPOSReject::TPOSReject(TUniMainModule& m)
    : TDocumentForm(m, "POSReject", Describe(this),
                    {
                        {kNotFound, "السند المحدد غير موجود.", "Specified voucher not found."},
                        {kNoSaleLine, "تعذرت قراءة بيانات الصنف من فاتورة المبيعات.",
                         "Failed to retreive item information from sales invoice."},
                        {kBadSale, "رقم فاتورة المبيعات غير صحيح.", "Incorrect sales invoice number."},
                        {kBadDate, "تاريخ السند غير صحيح.", "Incorrect voucher date."},
                        {kBadExtra, "قيمة المصاريف الإضافية غير صحيحة.", "Invalid extra cost value."},
                        {kBadQty, "قيمة الكمية غير صحيحة.", "Invalid quantity value."},
                        {kAboveSold, "الكمية المرتجعة أكبر من الكمية المباعة.",
                         "Returned quantity greater than selled quantity."},
                        {kDeleted, "لا يمكن التعديل أو الإلغاء لأن هذه الحركة ملغاة.",
                         "Editing or deleteing is not allowed because this transaction is already deleted."},
                        {kConfirmDelete, "سيتم إلغاء الحركة رقم (@).", "Attempt to delete transaction number (@)."},
                        {kPosted, "لا يمكن التعديل أو الإلغاء لأن هذه الحركة مرحلة إلى الحسابات.",
                         "Editing or deleteing is not allowed because this transaction is posted to Accounts."},
                        {kNoStore, "من فضلك أدخل رقم المستودع.", "Please, Enter the Store No."},
                        {kNegativeCash, "رصيد الصندوق يصبح سالباً، لا يمكن إتمام العملية.",
                         "Cash becomes negative amount. Can'' T Continue this process."},
                        {kFixedDateStore, "لا يمكن تغيير التاريخ والمستودع بعد إرجاع أصناف.",
                         "The date and store cannot change after items were returned."},
                        {kAbovePrice, "سعر المرتجع أكبر من السعر الصافي في الفاتورة.",
                         "The return price is greater than the invoice's net price."},
                        {kBeforeSale, "لا يمكن أن يكون تاريخ المرتجع قبل تاريخ البيع الذي يرجعه.",
                         "A return cannot be dated before the sale it returns."},
                        {112, "رقم المرتجع", "Reject no."},
                        {113, "رقم العميل", "Customer no."},
                        {114, "اسم العميل", "Customer name"},
                    }),
      module_(m) {
    Setup.Caption(*this, "  مرتجع مبيعات", "  Returned POS");
    BuildLayout();
    InitDocumentForm();
}

// Terminal number of this station, narrowed to 16 bits. Zero or less is treated as no terminal
// when the form closes.
int16_t TPOSReject::PosNo() const { return int16_t(Settings().POSNo); }

// Hands out a reference, so callers need no null test; a session without the engine ends in an
// exception instead of a null dereference.
TTStock& TPOSReject::Stock() {
    if (!module_.Stock) throw std::logic_error(Name() + ": the session has no stock engine");
    return *module_.Stock;
}

// Same contract as Stock(), for the engine that locks the cash box and posts refunds.
TCashLedger& TPOSReject::Cash() {
    if (!module_.CashLedger) throw std::logic_error(Name() + ": the session has no money-ledger engine");
    return *module_.CashLedger;
}

void TPOSReject::BuildLayout() {
    SetClientSize(1000, 600);
    pnlHeader.Height = 128;
    const auto place = PlaceLabelled;
    place(lblStore, xStore_id, 10, 6, 50);
    xStoreName.SetBounds(165, 8, 200, 20);
    place(lblNumber, xTrans_id, 380, 6, 90);
    place(lblDate, xTrans_date, 380, 34, 90);
    btnDate.SetBounds(575, 34, 28, 24);
    place(lblInvoice, xRej_Trans_id, 10, 34, 90);
    btnInvoice.SetBounds(205, 34, 28, 24);
    place(lblRemarks, xRemarks, 10, 62, 500);
    lblHint.SetBounds(10, 98, 400, 20);
    place(lblItems_cost, xItems_cost, 640, 6, 120);
    place(lblExtra, xExtra_cost, 640, 34, 120);
    place(lblNet_cost, xNet_cost, 640, 62, 120);

    // These boxes show values that come from elsewhere: the store follows the sale, the date is
    // set through PickDate, and the totals come from the lines and RefundOf.
    for (ui::TUniEdit* box : {&xStore_id, &xTrans_id, &xTrans_date, &xItems_cost, &xNet_cost}) box->ReadOnly = true;
    for (ui::TUniEdit* box : {&xItems_cost, &xExtra_cost, &xNet_cost}) {
        box->MaxLength = 14;
        box->Alignment = ui::taRightJustify;
    }
    xRej_Trans_id.MaxLength = 10;
    // Space is no digit, yet InvoiceKeyDown needs it to open the sale search, which is why
    // SpaceIsKey is set beside the digit filter.
    xRej_Trans_id.KeyFilter = ui::TKeyFilter::Digits();
    xRej_Trans_id.SpaceIsKey = true;
    // The filter lets no minus sign through, but it judges single characters and not the number,
    // so ValidateHeader still tests for a negative value.
    xExtra_cost.KeyFilter = ui::TKeyFilter::Only("0123456789.");
    xStore_id.BindField(ds1(), "Store_id");
    xStoreName.BindField(ds1(), RTL() ? "StoreNameA" : "StoreNameE");
    xTrans_id.BindField(ds1(), "Trans_id");
    xTrans_date.BindField(ds1(), "Trans_date");
    xRej_Trans_id.BindField(ds1(), "Rej_Trans_id");
    xRemarks.BindField(ds1(), "Remarks");
    xItems_cost.BindField(ds1(), "Items_cost");
    xExtra_cost.BindField(ds1(), "Extra_cost");
    xNet_cost.BindField(ds1(), "Net_cost");

    btnDate.OnClick = [this] { PickDate(); };
    btnInvoice.OnClick = [this] { GetCustPOSInvoiceData(); };
    xRej_Trans_id.OnKeyDown = [this](ui::TKeyEvent& k) { InvoiceKeyDown(k); };

    Setup.Caption(lblStore, "رقم المستودع", "Store no.")
        .Caption(lblNumber, "رقم الحركة", "Trans. no.")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(btnDate, "....", "....")
        .Caption(lblInvoice, "رقم الفاتورة", "Invoice no.")
        .Caption(btnInvoice, "...", "...")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Caption(lblHint, "اضغط مسافة لاختيار الأصناف المرتجعة", "Press space to select rejected items")
        .Caption(lblItems_cost, "الإجمالي", "Gross")
        .Caption(lblExtra, "مصاريف إضافية", "Extra cost")
        .Caption(lblNet_cost, "الصافي", "Net Cost");

    HeaderField("Rej_Trans_id").DisplayLabel = ByLanguage("رقم الفاتورة", "Invoice no.");
    HeaderField("Extra_cost").DisplayLabel = ByLanguage("مصاريف إضافية", "Extra cost");
    HeaderField("Trans_date").DisplayLabel = ByLanguage("التاريخ", "Date");
    // A typed sale number names the sale at once; the save checks it again.
    HeaderField("Rej_Trans_id").OnChange = [this](TField& f) {
        // SetSale writes Rej_Trans_id itself; without the guard that write would run this handler
        // again. An emptied box counts as 0 and clears the sale.
        saleGuard_.Run([&] { SaleNumberTyped(f.IsNull() ? 0 : FieldAsInt(f)); });
    };
    // The net goes through RefundOf instead of a plain sum, because what the sale was paid caps
    // the refund. A higher extra cost can therefore leave Net_cost unchanged.
    HeaderField("Extra_cost").OnChange = [this](TField&) {
        saleGuard_.Run([this] { F1("Net_cost").SetValue(RefundOf(FieldAsCurr(F1("Items_cost")))); });
    };

    AddGridColumns({{"Item_id", "رقم الصنف", "Item no.", 90, true},
                    {RTL() ? "ItemNameA" : "ItemNameE", "اسم الصنف", "Item name", 220, true},
                    {"Batch_id", "رقم الشحنة", "batch", 70, true},
                    {"Exp_date", "تاريخ الانتهاء", "Expire date", 90, true},
                    {RTL() ? "UnitNameA" : "UnitNameE", "الوحدة", "Unit", 80, true},
                    {"Qty", "الكمية", "Qty", 70},
                    {"Price", "سعر البيع", "Sales Price", 90, true},
                    {"Gross", "الإجمالي", "Total", 100, true}});
    // Gross is worked out for display and is not a column of the select: Qty 3 at Price 4.50 shows
    // 13.50. No discount is taken off here, since CopySaleLine already sets a price net of
    // discounts.
    db2.AddField("Gross", db::FieldType::Money, TFieldKind::fkCalculated);
    db2.OnCalcFields = [](Tx60ADODataSet& ds) {
        ds.FieldByName("Gross").SetValue(FieldAsCurr(ds.FieldByName("Qty")) * FieldAsCurr(ds.FieldByName("Price")));
    };
    // Deleted lines show silver.
    G.RowStyle = [this](int row) {
        // A dataset without the column, or a row with NULL in it, is drawn as a normal line.
        const int deleted = ds2().FieldIndex("Deleted");
        if (deleted < 0) return ui::rsNormal;
        const Variant v = ds2().Value(row, deleted);
        return !v.IsNothing() && v.AsBool() ? ui::rsGrey : ui::rsNormal;
    };
    // Space in the item's columns puts the line in edit on its quantity.
    G.OnKeyDown = [this, pattern = G.OnKeyDown](ui::TKeyEvent& key) {
        // Columns 0 and 1 are the item number and the item name. Pressed in another column, or
        // with Shift, Ctrl or Alt held, Space goes on to the earlier handler.
        if ((key.Is("Space") || key.Is(" ")) && !key.Shift && !key.Ctrl && !key.Alt && key.Col <= 1 && db2.Active() &&
            !db2.IsEmpty() && !LinesLocked()) {
            key.Handled = true;
            // The right is checked before Edit, so the line is not yet in edit state when the
            // check is made.
            CheckChangeRight();
            if (!Editing(db2)) db2.Edit();
            // Qty is found by field name and not by a fixed index, so the grid's columns can be
            // reordered without touching this.
            for (size_t c = 0; c < G.Columns().size(); ++c)
                if (SameText(G.Columns()[c].FieldName, "Qty")) G.SetCol(int(c));
            return;
        }
        if (pattern) pattern(key);
    };
    // A return that has no store yet cannot be left behind by closing; the terminal is free.
    OnCloseQuery = [this](bool& canClose) {
        if (db1.Active() && db1.State() == TDataSetState::dsInsert && FieldAsInt(F1("Store_id")) <= 0) {
            canClose = false;
            ShowMsg(this, Fx.GetItem(kNoStore));
        }
    };
    // The handler that was set before is kept in pattern and still runs first; assigning a new one
    // without it would drop what it does.
    OnClose = [this, pattern = OnClose](ui::TCloseAction& action) {
        if (pattern) pattern(action);
        if (PosNo() > 0) Conn().Db().Execute("Update POS Set Is_Active = 0 Where POS_id = ?", {int(PosNo())});
    };
}

// ---- the sale ----

db::Params TPOSReject::SaleKey(bool stored) {
    // The order store, type, terminal, number must match the question marks in the SQL that uses
    // this key. With stored true the values are those in the database before the current edit,
    // which is how a change of sale can still reach the old sale.
    return {FieldAsInt(F1("Rej_Store_id"), stored), kSale, FieldAsInt(F1("Rej_Cashier_id"), stored),
            FieldAsInt(F1("Rej_Trans_id"), stored)};
}

// A changed Store_id in an unsaved header does not rerun the header's join, so the names are read
// again here. An unknown store, such as 0, clears both.
void TPOSReject::StoreShown() {
    const db::RecordSet store = Conn().Db().Query("Select Store_name, Store_nameE From Stores Where Store_id = ?",
                                                  {FieldAsInt(F1("Store_id"))});
    F1("StoreNameA").SetValue(store.Empty() ? Variant() : store.Value(0, 0));
    F1("StoreNameE").SetValue(store.Empty() ? Variant() : store.Value(0, 1));
}

// Inside the sale's guard: the fields set here do not run their own handlers.
void TPOSReject::SetSale(int32_t number, int16_t storeId, int16_t cashierId) {
    // The return takes over the store of its sale. A number other than 0 with store 0 is a typed
    // number that matched no sale: it stays visible, but the header has no store.
    F1("Rej_Trans_id").SetValue(number);
    F1("Rej_Trans_type").SetValue(number == 0 ? 0 : kSale);
    F1("Rej_Store_id").SetValue(storeId);
    F1("Rej_Cashier_id").SetValue(cashierId);
    F1("Store_id").SetValue(storeId);
    if (number == 0) F1("Cust_id").SetValue(0);
    StoreShown();
}

// Does nothing once there are lines, because their Return_id values point to rows of this sale and
// would lose their meaning.
void TPOSReject::ClearSale() {
    if (!db1.Active() || HasLines()) return;
    if (!Editing(db1)) db1.Edit();
    saleGuard_.Run([this] { SetSale(0, 0, 0); });
}

// A live sale of this terminal in the current store; any other number names no sale and no
// store.
void TPOSReject::SaleNumberTyped(int32_t number) {
    // Zero means no sale at all and needs no query.
    if (number == 0) {
        SetSale(0, 0, 0);
        return;
    }
    // Sale 125 made at terminal 3 is not found when typed at terminal 2, since Cashier_id must
    // equal this station's number; the header then holds 125 with store 0 and terminal 0. The
    // search window is the way to another terminal's sale, because it brings its own store and
    // terminal.
    const db::RecordSet rs = Conn().Db().Query(
        "Select Store_id From Trans_pos_a Where Trans_type = ? And Trans_id = ? And Cashier_id = ? "
        "And Store_id = ? And Deleted = 0",
        {kSale, number, int(PosNo()), StoreId()});
    if (rs.Empty())
        SetSale(number, 0, 0);
    else
        SetSale(number, int16_t(rs.Value(0, 0).AsInt()), PosNo());
}

void TPOSReject::InvoiceKeyDown(ui::TKeyEvent& k) {
    // Combinations with Ctrl or Alt are left unhandled, even when the sale is fixed by lines.
    if (k.Ctrl || k.Alt) return;
    if (HasLines()) {
        k.Handled = true;  // the sale stays once lines name it
        return;
    }
    if (k.Is("Space") || k.Is(" ")) {
        k.Handled = true;
        GetCustPOSInvoiceData();
    } else if (k.Is(".") || k.Is("Backspace") || k.Is("Delete")) {
        // Erasing drops the whole sale instead of one digit. Cutting the last digit of 125 would
        // leave 12, which could be the number of another sale.
        k.Handled = true;
        ClearSale();
    }
}

void TPOSReject::GetCustPOSInvoiceData() {
    if (!db1.Active() || HasLines()) return;
    // A header that is already saved must be open to change before the search is shown, not after
    // the user has picked.
    if (HasHeader()) CheckCanEdit();
    ShowPOSInvoiceSearch([this](TSearchPOsSalesInvoiceForm& search, ui::TModalResult r) {
        // The callback runs when the search window closes, so the conditions tested before opening
        // it are tested again: lines may exist by now or the dataset may be closed.
        if (r != ui::mrOk || !db1.Active() || HasLines()) return;
        // OK without a sale chosen cancels the edit of a saved header. A new return, in insert
        // state, is kept as it is.
        if (search.Trans_id == 0) {
            if (Editing(db1) && db1.State() == TDataSetState::dsEdit) CancelHeader();
            return;
        }
        if (!Editing(db1)) db1.Edit();
        const int32_t number = search.Trans_id;
        const int16_t store = search.Store_id, cashier = search.Cashier_id;
        saleGuard_.Run([&] { SetSale(number, store, cashier); });
    });
}

// Puts a sale chosen on another screen into a return. The three values are taken as given; whether
// the sale is live is tested by CheckSaleLive at the save.
void TPOSReject::StartForSale(int32_t number, int16_t storeId, int16_t cashierId) {
    if (!db1.Active()) return;
    // A new return already being entered is reused, so a second header is not started beside it.
    if (db1.State() != TDataSetState::dsInsert) AddHeader();
    // A saved return without lines stays current (Add needs lines): it takes the sale.
    if (!Editing(db1) && HasHeader() && !HasLines() && !LinesLocked()) db1.Edit();
    // Still not in edit state means that the current document has lines or is locked, or that none
    // could be started; it is then left untouched and no message is shown.
    if (!Editing(db1)) return;
    saleGuard_.Run([&] { SetSale(number, storeId, cashierId); });
}

void TPOSReject::PickDate() { PickHeaderDate(xTrans_date, false); }

// ---- the units' common steps ----

// The terminal's box, as its postings take it first, then the sale's row (as stored and as
// now named), then the return's own: the order the till keeps too.
void TPOSReject::TakeUnitLocks() {
    Cash().LockPOSCashBox(PosNo());
    if (!db1.Active()) return;
    // (number, store, terminal) of the sale as stored and as named now, each once, in order.
    std::vector<std::array<int32_t, 3>> sales;
    // If the sale changes from 125 to 118 in store 1 at terminal 2, the list is {125,1,2},
    // {118,1,2} and both rows are claimed. Number 0 names no sale and is left out.
    for (bool stored : {true, false}) {
        const std::array<int32_t, 3> sale{FieldAsInt(F1("Rej_Trans_id"), stored),
                                          FieldAsInt(F1("Rej_Store_id"), stored),
                                          FieldAsInt(F1("Rej_Cashier_id"), stored)};
        if (sale[0] > 0) sales.push_back(sale);
    }
    // Sorting gives sessions one common order, so two returns that touch the same two sales do not
    // wait for each other in a circle. It must also come before unique, which drops only
    // neighbouring duplicates; an unchanged sale is then claimed once.
    std::sort(sales.begin(), sales.end());
    sales.erase(std::unique(sales.begin(), sales.end()), sales.end());
    for (const auto& [number, store, cashier] : sales)
        ClaimRows(Conn().Db(), "Trans_pos_a", "Store_id = ? And Trans_type = ? And Cashier_id = ? And Trans_id = ?",
                  {store, kSale, cashier, number});
}

// A live sale of the store the return is made in.
void TPOSReject::CheckSaleLive() {
    // The two field tests come first and spare the query when they fail. PrepareLine runs this as
    // well as ValidateHeader, because the sale can be deleted between saving the header and saving
    // a line.
    if (FieldAsInt(F1("Rej_Trans_id")) <= 0 || FieldAsInt(F1("Rej_Store_id")) != StoreId() ||
        Conn().DCount("Trans_pos_a",
                      "Store_id = ? And Trans_type = ? And Cashier_id = ? And Trans_id = ? And Deleted = 0",
                      SaleKey(false)) == 0) {
        xRej_Trans_id.SetFocus();
        Refuse(kBadSale);
    }
}

void TPOSReject::MoveSaleAmounts(bool stored, Currency delta) {
    // A positive delta is a refund and a negative one takes it back. With Amount_Cash 100 and
    // AmountRejected 0, a delta of 30 gives 70 and 30, and -30 restores 100 and 0. Amount_Credit
    // is not touched; RefundOf works from the sum of both paid amounts.
    if (delta == Currency()) return;
    db::Params values{delta, delta};
    const db::Params key = SaleKey(stored);
    values.insert(values.end(), key.begin(), key.end());
    Conn().Db().Execute(
        "Update Trans_pos_a Set Amount_Cash = Coalesce(Amount_Cash, 0) - ?, AmountRejected = Coalesce(AmountRejected, "
        "0) + ? Where Store_id = ? And Trans_type = ? And Cashier_id = ? And Trans_id = ?",
        values);
}

// On a sale line Qty_out is what was sold and Qty_in what has come back. With 12 sold and 10 back,
// a delta of 2 passes, while 3 gives 13, matches no row and is refused as kAboveSold. A negative
// delta has no such limit. The sale's current key is enough here, since the sale stays fixed while
// lines exist.
void TPOSReject::MoveSaleLine(const Variant& row, Currency delta) {
    if (delta == Currency()) return;
    db::Params values{delta};
    const db::Params key = SaleKey(false);
    // The values are bound by position: delta, the sale's key, the row, and for a positive delta
    // the same delta once more for the added condition.
    values.insert(values.end(), key.begin(), key.end());
    values.push_back(row);
    std::string sql =
        "Update Trans_pos_b Set Qty_in = Qty_in + ? Where Store_id = ? And Trans_type = ? And Cashier_id = ? And "
        "Trans_id = ? And Row_id = ?";
    if (delta > Currency()) {
        // One statement checks and takes: of two returns of the last unit, one finds none left.
        sql += " And Qty_in + ? <= Qty_out";
        values.push_back(delta);
    }
    if (Conn().Db().Execute(sql, values) == 0) Refuse(delta > Currency() ? kAboveSold : kNoSaleLine);
}

// ---- the header ----

void TPOSReject::HeaderDefaults() {
    // Without the guard, zeroing Rej_Trans_id and Extra_cost would run their handlers, which query
    // the sale and recompute the refund on a half-filled header.
    saleGuard_.Run([this] {
        for (const char* zero :
             {"Store_id", "Rej_Trans_id", "Rej_Trans_type", "Rej_Store_id", "Rej_Cashier_id", "Items_cost",
              "Extra_cost", "Net_cost", "Amount_Cash", "Amount_Credit", "AmountRejected", "Disc_a", "Disc_b"})
            F1(zero).SetValue(0);
        F1("Cashier_id").SetValue(PosNo());
        StoreShown();
    });
}

void TPOSReject::ValidateHeader() {
    // The checks stop at the first failure, with the focus set on the box to correct before the
    // refusal.
    if (Conn().DCount("Stores", "Store_id = ?", {FieldAsInt(F1("Store_id"))}) == 0) {
        xStore_id.SetFocus();
        Refuse(kNoStore);
    }
    const int32_t date = FieldAsInt(F1("Trans_date"));
    if (date <= 0 || !IsValidIntDate(date)) {
        xTrans_date.SetFocus();
        Refuse(kBadDate);
    }
    if (FieldAsCurr(F1("Extra_cost")) < Currency()) {
        xExtra_cost.SetFocus();
        Refuse(kBadExtra);
    }
    CheckSaleLive();
    // A return takes back what the sale sold by then.
    const Variant saleDay = Conn().Db().Scalar(
        "Select Trans_date From Trans_pos_a Where Store_id = ? And Trans_type = ? And Cashier_id = ? And Trans_id = ?",
        SaleKey(false));
    // A return on the day of the sale is allowed. The integer dates are compared directly, so they
    // must sort in day order.
    if (!saleDay.IsNothing() && date < saleDay.AsInt()) {
        xTrans_date.SetFocus();
        Refuse(kBeforeSale);
    }
    if (F1("Cashier_id").IsNull() || FieldAsInt(F1("Cashier_id")) <= 0) F1("Cashier_id").SetValue(PosNo());
    // The refund is worked out again at the save, because other returns may have lowered the
    // sale's paid amounts since the box was last filled.
    saleGuard_.Run([this] { F1("Net_cost").SetValue(RefundOf(FieldAsCurr(F1("Items_cost")))); });
}

// What the return pays back: its lines and its extra cost, but never more than the sale
// took in and has not yet given back (its cash and card amounts, which earlier refunds have
// lowered, plus this return's own stored refund), and never what paid for the goods the
// sale keeps: an unpaid or part-paid sale takes its goods back without cash while what it
// was paid does not pass what it keeps.
Currency TPOSReject::RefundOf(Currency items) {
    const Currency asked = items + FieldAsCurr(F1("Extra_cost"));
    const db::RecordSet sale = Conn().Db().Query(
        "Select Amount_Cash, Amount_Credit, Net_cost From Trans_pos_a Where Store_id = ? And Trans_type = ? And "
        "Cashier_id = ? And Trans_id = ?",
        SaleKey(false));
    if (sale.Empty()) return asked;  // no sale: the save refuses it
    // What the sale still holds: cash and card together, after earlier refunds.
    Currency left = CurrencyOf(sale.Value(0, 0)) + CurrencyOf(sale.Value(0, 1));
    const bool sameSale = FieldAsInt(F1("Rej_Trans_id"), true) == FieldAsInt(F1("Rej_Trans_id")) &&
                          FieldAsInt(F1("Rej_Store_id"), true) == FieldAsInt(F1("Rej_Store_id")) &&
                          FieldAsInt(F1("Rej_Cashier_id"), true) == FieldAsInt(F1("Rej_Cashier_id"));
    // A saved return has already lowered the sale's cash by its own refund. If it refunded 30 of
    // 100, the sale shows 70, and adding 30 gives back the 100 this return may draw on. If the
    // header now names a different sale, the old refund did not come out of that one and is not
    // added.
    if (FieldAsInt(F1("Trans_id"), true) > 0 && sameSale) left += FieldAsCurr(F1("Net_cost"), true);
    // This return is left out of the sum by its stored key, because its goods are already in
    // items; counting both would take them back twice.
    const Currency takenBack =
        items + SaleGoodsTakenBack(Conn().Db(), int16_t(FieldAsInt(F1("Rej_Store_id"))),
                                   int16_t(FieldAsInt(F1("Rej_Cashier_id"))), FieldAsInt(F1("Rej_Trans_id")),
                                   int16_t(FieldAsInt(F1("Cashier_id"), true)), FieldAsInt(F1("Trans_id"), true));
    // Goods the customer keeps, at the sale's net. The floor of zero covers returns that add up to
    // more than that net.
    const Currency kept = std::max(Currency(), CurrencyOf(sale.Value(0, 2)) - takenBack);
    // Sale net 100, paid in full, items 30 back: kept is 70, so 100 - 70 lets the whole 30 be
    // refunded. The same sale with 40 paid gives 40 - 70, below zero, so nothing is paid. With
    // items 80 back, kept is 20 and 40 - 20 gives a refund of 20.
    return std::max(Currency(), std::min(asked, left - kept));
}

// Lines were posted at the return's date and store: neither changes once they exist.
void TPOSReject::ApplyHeaderChangesToLines() {
    if (FieldAsInt(F1("Trans_date"), true) != FieldAsInt(F1("Trans_date")) ||
        FieldAsInt(F1("Store_id"), true) != FieldAsInt(F1("Store_id")))
        RefuseHeaderChange(kFixedDateStore);
}

// The sale gets the stored refund back and gives the new one; the refund voucher follows.
void TPOSReject::UpdatePayVoucher() {
    // Moving the old refund back and the new one out separately also covers a changed sale: if a
    // refund of 30 on sale 125 becomes 20 on sale 118, the first gets 30 back and the second gives
    // 20. RefundOf must run before this, since it counts the stored refund as still taken out of
    // the sale.
    const bool stored = db1.State() == TDataSetState::dsEdit;
    const Currency oldNet = stored ? FieldAsCurr(F1("Net_cost"), true) : Currency();
    const Currency net = FieldAsCurr(F1("Net_cost"));
    if (stored && FieldAsInt(F1("Rej_Trans_id"), true) > 0) MoveSaleAmounts(true, -oldNet);
    MoveSaleAmounts(false, net);
    UpdatePosRefundVoucher();
}

void TPOSReject::UpdatePosRefundVoucher() {
    // A link of 0 or NULL means that no voucher exists yet. From there the voucher is created,
    // left alone when the amount is unchanged, or adjusted by the difference.
    const Currency net = FieldAsCurr(F1("Net_cost"));
    const int32_t voucher = FieldAsInt(F1("V_Cash_Id"));
    const int16_t pos = int16_t(FieldAsInt(F1("Cashier_id")));
    db::Connection& db = Conn().Db();
    if (voucher <= 0) {
        if (net <= Currency()) return;
        // The box is checked before a number is drawn and the row is written, so a refund the cash
        // cannot cover leaves no voucher behind.
        if (!PosValidateCash(Cash(), FieldAsInt(F1("Trans_date")), false, PosOutlay, Currency(), net, Currency(),
                             Currency(), BuildPOSCriteria(pos)))
            Refuse(kNegativeCash);
        const int32_t number = NextPosVoucherNumber(Conn(), pos, PosOutlay);
        // Trans_type 1, Source_type 8 and Deleted 0 are written as plain numbers here and matched
        // again by the condition further down; changing one side alone would make the voucher
        // impossible to find.
        db.Execute(
            "Insert Into POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Source_type, Pay_mode, Source_id, "
            "Debits, Credits, User_id, Store_id, Cashier_id, Deleted, Out_Of_Box, Posted) Values (?, 1, ?, ?, 8, 0, ?, "
            "?, 0, ?, ?, ?, 0, 0, 0)",
            {int(pos), number, F1("Trans_date").Value(), F1("Trans_id").Value(), net, UserId(), F1("Store_id").Value(),
             int(pos)});
        if (!PosUpdateCash(Cash(), F1("Trans_date"), BuildPOSCriteria(pos), false, Currency(), net, pos, RTL()))
            ErrorAbort(Cash().ErrorMessage());
        // These three fields are the link back to the voucher: the next save and BeforeDropEmpty
        // find it through them.
        F1("V_Cash_Id").SetValue(number);
        F1("V_Cash_Type").SetValue(PosOutlay);
        F1("V_Cash_POS").SetValue(pos);
        return;
    }
    // An existing voucher is adjusted in the box of the terminal that issued it, not in the one
    // named by Cashier_id.
    const int16_t voucherPos = int16_t(FieldAsInt(F1("V_Cash_POS")));
    const db::Params key{F1("Trans_id").Value(), voucher, int(voucherPos)};
    const std::string where =
        " Where Source_type = 8 And Source_id = ? And Trans_type = 1 And Trans_id = ? And POS_id = ? And Deleted = 0";
    const db::RecordSet stored = db.Query("Select Debits, Trans_date From POS_Vouchers" + where, key);
    // The header points to a voucher that is gone or marked deleted. Stopping here avoids issuing
    // a second voucher for the same return.
    if (stored.Empty()) ErrorAbort(ConflictText());
    const Currency before = CurrencyOf(stored.Value(0, 0));
    if (net == before) return;
    const SqlCondition box = BuildPOSCriteria(voucherPos);
    if (!PosValidateCash(Cash(), stored.Value(0, 1).AsInt(), true, PosOutlay, Currency(), net, Currency(), before, box))
        Refuse(kNegativeCash);
    // The ledger gets only the difference: a refund going from 30 to 20 posts -10. Posting the
    // full new amount would count the refund twice.
    if (!PosUpdateCash(Cash(), F1("Trans_date"), box, false, Currency(), net - before, voucherPos, RTL()))
        ErrorAbort(Cash().ErrorMessage());
    db::Params values{net};
    values.insert(values.end(), key.begin(), key.end());
    db.Execute("Update POS_Vouchers Set Debits = ?" + where, values);
    // Brought to 0 (every line gone), the refund goes, its posting taken back: in this unit,
    // whether the header save is the user's or a line's totals.
    if (net == Currency()) {
        db.Execute("Delete From POS_Vouchers" + where, key);
        // With the links cleared, a later refund on this return starts again from the branch that
        // creates a voucher.
        for (const char* link : {"V_Cash_Id", "V_Cash_Type", "V_Cash_POS"}) F1(link).Clear();
    }
}

void TPOSReject::RecalcTotals() {
    // The lines are summed under the header's stored key, the one they were saved with. The tax
    // stays out of the items' cost, as it does in the unit price a return line is given.
    const TSalesTotals lines = SalesLineTotals(
        Conn().Db(), int16_t(FieldAsInt(F1("Store_id"), true)), kReturn, FieldAsInt(F1("Trans_id"), true),
        {.table = "Trans_pos_b", .cashierId = int16_t(FieldAsInt(F1("Cashier_id"), true)), .taxInItemsCost = false});
    // The net follows from the new sum and not from the old total, so the refund's cap is applied
    // again after a line changes.
    const Currency net = RefundOf(lines.itemsCost);
    saleGuard_.Run([&] { PostHeaderTotals({{"Items_cost", lines.itemsCost}, {"Net_cost", net}}); });
}

// Without a header nothing is locked. A deleted or posted return keeps its lines unchanged, and
// StartForSale does not put a new sale into it.
bool TPOSReject::LinesLocked() { return HasHeader() && (IsDeleted() || F1("Posted").AsBoolean()); }

// Once there are lines, the sale number can neither be typed nor searched for, in line with the
// tests in ClearSale and GetCustPOSInvoiceData.
void TPOSReject::HeaderShown() {
    const bool lines = HasLines();
    xRej_Trans_id.ReadOnly = lines;
    btnInvoice.Enabled = !lines;
}

// ---- the lines ----

void TPOSReject::LineDefaults() {
    // Return_id 0 means that no sale line has been picked yet. Unit_qty starts at 1 because it
    // multiplies the quantity; 0 would turn any quantity into nothing.
    for (const char* zero : {"Return_id", "Qty", "Price", "Qty_in", "Qty_out", "Cost", "Disc_a", "Disc_b"})
        F2(zero).SetValue(0);
    F2("Unit_qty").SetValue(1);
}

void TPOSReject::LineAdded() { PickLine(); }

void TPOSReject::PickLine() {
    if (!db2.Active() || !HasHeader()) return;
    ShowSalesSelectPOSItem(
        [this](TSalesSelectPOSItem& picker, ui::TModalResult r) {
            // The answer arrives after the picker closes, so the line set and the header are
            // tested again. Row_id 0 means that nothing was picked.
            if (r != ui::mrOk || picker.Row_id == 0 || !db2.Active() || !HasHeader()) return;
            if (!CopySaleLine(picker.Row_id)) ShowMsg(this, Fx.GetItem(kNoSaleLine));
        },
        int16_t(FieldAsInt(F1("Rej_Store_id"))), int16_t(FieldAsInt(F1("Rej_Cashier_id"))),
        FieldAsInt(F1("Rej_Trans_id")), false);
}

// Fills the current return line from one line of the sale. It returns false before entering edit
// state when the row is not there, so the return line stays as it was.
bool TPOSReject::CopySaleLine(int32_t rowId) {
    db::Params key = SaleKey(false);
    key.push_back(rowId);
    const db::RecordSet rs = Conn().Db().Query(
        "Select b.Store_id, b.Item_id, b.Batch_id, b.Exp_date, b.Unit_id, b.Unit_qty, b.Qty, i.Name_a, i.Name_e, "
        "u.Name_a, u.Name_e From Trans_pos_b b Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On "
        "u.Item_id = b.Unit_id Where b.Store_id = ? And b.Trans_type = ? And b.Cashier_id = ? And b.Trans_id = ? And "
        "b.Row_id = ?",
        key);
    if (rs.Empty()) return false;
    if (!Editing(db2)) db2.Edit();
    // Return_id ties the return line to its sale line; the price check and the quantity moves all
    // go through it.
    F2("Return_id").SetValue(rowId);
    // The names must stand in the same order as the select's columns, because they are paired by
    // position.
    const char* columns[] = {"Store_id", "Item_id",   "Batch_id",  "Exp_date",  "Unit_id",  "Unit_qty",
                             "Qty",      "ItemNameA", "ItemNameE", "UnitNameA", "UnitNameE"};
    // Qty starts as the full quantity sold, not as what is left. With 5 sold and 2 already
    // returned it shows 5, and the user has to lower it to 3 or less, or MoveSaleLine refuses the
    // save.
    for (size_t c = 0; c < std::size(columns); ++c) F2(columns[c]).SetValue(rs.Value(0, c));
    F2("Price").SetValue(SaleUnitPrice(rowId));
    return true;
}

// What one unit of the sale line charged, its share of the sale's discount taken off (a
// till's items cost leaves the tax out, so does its charge).
Currency TPOSReject::SaleUnitPrice(const Variant& rowId, Currency* soldQty) {
    db::Params key = SaleKey(false);
    key.push_back(rowId);
    const db::RecordSet rs = Conn().Db().Query(
        "Select b.Price, b.Disc_a, a.Items_cost, a.Disc_a, b.Qty, b.Disc_b From Trans_pos_b b Join Trans_pos_a a On a.Store_id = "
        "b.Store_id And a.Trans_type = b.Trans_type And a.Cashier_id = b.Cashier_id And a.Trans_id = b.Trans_id "
        "Where b.Store_id = ? And b.Trans_type = ? And b.Cashier_id = ? And b.Trans_id = ? And b.Row_id = ?",
        key);
    if (rs.Empty()) Refuse(kNoSaleLine);
    // Columns are read by position: 0 is the line's price, 1 and 5 its discounts, 2 the sale's
    // items cost, 3 the sale's discount and 4 the quantity.
    const Currency qty = CurrencyOf(rs.Value(0, 4)), items = CurrencyOf(rs.Value(0, 2));
    // Hands the sold quantity to PrepareLine from the same query, sparing a second one.
    if (soldQty) *soldQty = qty;
    const Currency gross =
        LineGross(qty, CurrencyOf(rs.Value(0, 0)), 0.0, CurrencyOf(rs.Value(0, 1)), CurrencyOf(rs.Value(0, 5)));
    // Receives the sale's goods before and after its discount, for example 200 and 180 when the
    // discount is 20, so that the line bears its part of it.
    return ChargedUnitValue(gross, qty, items, items - CurrencyOf(rs.Value(0, 3)));
}

// The checks in the order the user meets them, then an edited line's stored quantity given
// back to the sale line and the new one taken from it by one conditional statement, and
// the quantity put into stock (an edited line posts its difference).
void TPOSReject::PrepareLine() {
    // Quantities below one are refused, so 0.5 fails as 0 does.
    if (FieldAsCurr(F2("Qty")) < Currency(1)) Refuse(kBadQty);
    CheckSaleLive();
    // A return gives back at most what the sale took for the unit.
    Currency soldQty;
    // A price equal to what the sale charged passes. This call also fills soldQty, which the next
    // check reads, so the two cannot change places.
    if (FieldAsCurr(F2("Price")) > SaleUnitPrice(F2("Return_id").Value(), &soldQty)) Refuse(kAbovePrice);
    if (PartOfAWholeUnit(soldQty, Currency(), FieldAsCurr(F2("Qty")), Currency()))
        ErrorAbort(WholeUnitsReturnText().Text(RTL()));
    NumberLine();
    try {
        // Qty_in is the quantity times the unit's content: 2 units of 12 give 24, the measure in
        // which the sale line is compared. A product too large for the type throws and is reported
        // as a bad quantity.
        F2("Qty_in").SetValue(FieldAsCurr(F2("Qty")) * FieldAsCurr(F2("Unit_qty")));
    } catch (const std::overflow_error&) {
        Refuse(kBadQty);
    }
    // Giving back comes first. With 10 sold and all 10 on this line, a change to 8 goes from 10 to
    // 0 and then to 8; taking first would try 18 against 10 and be refused. The old Return_id is
    // used because another sale line may have been picked during the edit.
    if (db2.State() == TDataSetState::dsEdit)
        MoveSaleLine(F2("Return_id").OldValue(), -FieldAsCurr(F2("Qty_in"), true));
    MoveSaleLine(F2("Return_id").Value(), FieldAsCurr(F2("Qty_in")));
    // Stock is posted last, after the steps that can refuse the line.
    PostDocumentLine(Stock(), db2, "Qty_in", false);
}

void TPOSReject::ReverseLine() {
    // Works from the stored quantity and sale line, since values still being edited have not moved
    // anything.
    ReverseDocumentLine(Stock(), db2, "Qty_in", false);
    MoveSaleLine(F2("Return_id").OldValue(), -FieldAsCurr(F2("Qty_in"), true));
}

// ---- the document ----

// Everything the return did, taken back in its delete's unit: each live line's stock and
// its sale line's quantity, the refund voucher and its cash, the sale's amounts; then the
// rows are marked deleted.
void TPOSReject::DeleteDocument() {
    if (db2.Active() && !db2.IsEmpty()) {
        db2.First();
        while (!db2.Eof()) {
            // Lines already marked deleted are passed over, so that their quantities are not taken
            // back a second time.
            if (!F2("Deleted").AsBoolean()) ReverseLine();
            db2.Next();
        }
    }
    // The voucher links and the net are needed here, so this comes before the base form marks the
    // header deleted.
    BeforeDropEmpty();
    TDocumentForm::DeleteDocument();
}

// The refund voucher and the sale's amounts taken back (a return without lines may hold an
// extra cost).
void TPOSReject::BeforeDropEmpty() {
    // A return that refunded nothing has no voucher and skips this part. The cash goes back to the
    // box of the terminal that issued the voucher.
    if (FieldAsInt(F1("V_Cash_Id")) > 0) {
        const int16_t pos = int16_t(FieldAsInt(F1("V_Cash_POS")));
        if (!PosDeleteCashVoucher(Cash(), F1("V_Cash_Type"), F1("V_Cash_Id"), BuildPOSCriteria(pos), pos, RTL()))
            ErrorAbort(Cash().ErrorMessage());
    }
    // The negated net undoes UpdatePayVoucher: for a refund of 30 the sale's cash rises by 30 and
    // its AmountRejected falls by 30.
    if (FieldAsInt(F1("Rej_Trans_id")) > 0) MoveSaleAmounts(false, -FieldAsCurr(F1("Net_cost")));
}

void TPOSReject::PrintReturn() {
    if (!HasHeader()) return;
    PrintRep451(FieldAsInt(F1("Store_id")), FieldAsInt(F1("Cashier_id")), FieldAsInt(F1("Trans_id")));
}

// ---- openers ----

namespace {

void OpenPOSReturn() {
    CheckOpenPermission("Sales_POS_Reject");
    TUniMainModule& m = UniMainModule();
    // A station that is not ready ends the opening here, before the table is touched or the form
    // created.
    if (!PosStationReady()) return;
    // Turns missing amounts into 0 for the whole table. MoveSaleAmounts treats NULL as 0 by
    // itself, so the refunds do not depend on this step.
    m.Conn.Db().Execute("Update Trans_pos_a Set AmountRejected = 0 Where AmountRejected Is Null");
    CheckOpenPermission("Sales_POS_Reject");
    TPOSReject& form = m.Form<TPOSReject>();
    form.StartNumber = 0;
    form.Show();
}

}  // namespace

// Value of the goods that live returns have taken back from one sale, leaving out the return named
// by the last two arguments. With returns of 30 and 20 on a sale, asking on behalf of the second
// gives 30. A new return passes its stored number, not yet a real one, so the saved returns all
// count. No matching rows give zero.
Currency SaleGoodsTakenBack(db::Connection& db, int16_t storeId, int16_t cashierId, int32_t sale,
                            int16_t returnCashierId, int32_t returnId) {
    const Variant taken = db.Scalar(
        "Select Round(Sum(Items_cost), 4) From Trans_pos_a Where Trans_type = 8 And Deleted = 0 And Rej_Store_id = ? "
        "And Rej_Cashier_id = ? And Rej_Trans_id = ? And Not (Cashier_id = ? And Trans_id = ?)",
        {int(storeId), int(cashierId), sale, int(returnCashierId), returnId});
    return CurrencyOf(taken);
}

// Opens the screen with the sale already chosen. StartForSale runs before Show, so the form
// appears with the sale filled in; if the header data is not open, it appears without one.
void OpenPOSReturnForSale(int32_t number, int16_t storeId, int16_t cashierId) {
    CheckOpenPermission("Sales_POS_Reject");
    TPOSReject& form = UniMainModule().Form<TPOSReject>();
    form.StartNumber = 0;
    form.StartForSale(number, storeId, cashierId);
    form.Show();
}

}  // namespace tallyra
