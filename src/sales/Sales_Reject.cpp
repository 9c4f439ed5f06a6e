/*
 * Runs the sales return document: a header of type 8 whose Serial_id names an invoice of type 7,
 * with lines whose Return_id names the invoice line taken back. Saving a line raises that invoice
 * line's Qty_in and puts the goods into stock; saving the header credits the customer and raises
 * the invoice's Amount. Edits and deletions first take the stored figures back. Fields that
 * trigger each other are set under sourceGuard_, and a unit takes its locks in TakeUnitLocks
 * before it changes money or quantities.
 */
#include "sales/Sales_Reject.h"

#include <algorithm>
#include <stdexcept>

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "engine/CashLedgerss.h"
#include "engine/CreditLimit.h"
#include "engine/DocumentLines.h"
#include "engine/InvoiceReturns.h"
#include "engine/Items.h"
#include "engine/LedgerFieldWrappers.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "masterdata/Pickers.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "sales/Rep450_ReturnInvoice.h"
#include "sales/SalesDocumentForm.h"
#include "sales/SalesDocuments.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Sales_Reject", "Returned sales", "مرتجع مبيعات");
    RegisterProc("SalesReject", [] {
        // The screen works on the current store's invoices, so the command stops here when no
        // branch is selected.
        if (CheckBranchSelected()) SalesReject();
    });
});

constexpr int kInvoice = 7;

// A Sum over no rows and an empty column both come back as nothing; they count as zero in the
// comparisons below.
Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

}  // namespace

TDocumentMember TSalesReject::Describe() {
    TDocumentMember m;
    m.ScreenKey = "Sales_Reject";
    m.HeaderTable = "Trans_a";
    // Returns share Trans_a with the invoices, so the type belongs to the key: return 5 and
    // invoice 5 of one store are two rows.
    m.HeaderKey = {"Store_id", "Trans_type", "Trans_ID"};
    m.NumberColumn = "Trans_ID";
    m.NewType = 8;
    // The customer's code and names and the store's names come with the header.
    m.HeaderSelect =
        "Select a.*, c.Cust_Code As Cust_Code, c.Cust_name As Cust_nameA, c.Cust_nameE As Cust_nameE, "
        "s.Store_name As StoreNameA, s.Store_nameE As StoreNameE From Trans_a a "
        "Left Join Customers c On c.Cust_id = a.Cust_id Left Join Stores s On s.Store_id = a.Store_id";
    m.HeaderAlias = "a";
    m.LineTable = "Trans_b";
    m.LineAlias = "b";
    m.LineSelect =
        "Select b.*, i.Name_a As ItemNameA, i.Name_e As ItemNameE, u.Name_a As UnitNameA, u.Name_e As UnitNameE "
        "From Trans_b b Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = b.Unit_id";
    // A line is the invoice line it returns: no item or unit picker, Enter moves on to the batch.
    m.ItemFields = {};
    m.UnitFields = {};
    m.EnterJumpFields = {"Item_id", "ItemNameA", "ItemNameE"};
    m.NotFoundFx = 1;
    m.DeletedFx = 12;
    m.PostedFx = 17;
    m.ConfirmDeleteFx = 13;
    m.AddNeedsLines = true;
    m.Deletion = TDocDeletion::StockEngine;
    m.Print = [](int32_t store, int32_t number) { PrintRep450(store, number); };
    m.Goto = {
        {TDocGotoKind::Number, "رقم المرتجع", "Reject no.", 112, {}, {}, {}, {}},
        {TDocGotoKind::PartyPrefix, "كود العميل", "Customer Code", 113, "Cust_Code", "Customers", "Cust_id", "Cust_id"},
        {TDocGotoKind::PartyPrefix, "اسم العميل", "Customer name", 114, IsArabicSession() ? "Cust_name" : "Cust_nameE",
         "Customers", "Cust_id", "Cust_id"},
        {TDocGotoKind::Date, "تاريخ المرتجع", "Reject Date", 0, {}, {}, {}, {}},
    };
    return m;
}

// The numbers in this table are what Refuse and Fx.GetItem are called with, and what Describe
// names in NotFoundFx, DeletedFx, PostedFx and ConfirmDeleteFx. Renumbering a text means changing
// those places too.
TSalesReject::TSalesReject(TUniMainModule& m)
    : TDocumentForm(
          m, "SalesReject", Describe(),
          {
              {1, "السند المحدد غير موجود.", "Specified voucher not found."},
              {2, "تعذرت قراءة بيانات الصنف من فاتورة المبيعات.",
               "Failed to retreive item information from sales invoice."},
              {5, "رقم فاتورة المبيعات غير صحيح.", "Incorrect sales invoice number."},
              {6, "تاريخ السند غير صحيح.", "Incorrect voucher date."},
              {7, "قيمة المصاريف الإضافية غير صحيحة.", "Invalid extra cost value."},
              {8, "قيمة الكمية غير صحيحة.", "Invalid quantity value."},
              {9, "الكمية المرتجعة أكبر من الكمية المباعة.", "Returned quantity greater than selled quantity."},
              {12, "لا يمكن التعديل أو الإلغاء لأن هذه الحركة ملغاة.",
               "Editing or deleteing is not allowed because this transaction is already deleted."},
              {13, "سيتم إلغاء الحركة رقم (@).", "Attempt to delete transaction number (@)."},
              {14, "السعر غير صحيح.", "Invalid price."},
              {17, "لا يمكن التعديل أو الإلغاء لأن هذه الحركة مرحلة إلى الحسابات.",
               "Editing or deleteing is not allowed because this transaction is posted to Accounts."},
              {19, "من فضلك أدخل رقم المستودع.", "Please, Enter the Store No."},
              {112, "رقم المرتجع", "Reject no."},
              {113, "رقم العميل", "Customer no."},
              {114, "اسم العميل", "Customer name"},
              {120, "كمية البونص أكبر من كمية البونص في الفاتورة",
               "The Bonus Quantity greater than Bill bonus quantity"},
              {121, "الكمية أكبر من كمية الفاتورة ", "The Quantity Is greater than Bil bill quantity "},
              {123, "سعر المرتجع أكبر من السعر الصافي في الفاتورة.",
               "The return price is greater than the invoice's net price."},
              {124, "إجمالي المرتجعات أكبر من صافي قيمة الفاتورة.",
               "The returns' total is greater than the invoice's net cost."},
              {122, "قيمة المرتجع تختلف عن قيمة الفاتورة الأصلية بمقدار (@1) . يجب عمل تسوية لها ",
               "The rejected bill cost differ from the orignal bill cost with (@1) . You should make adjustment to "
               "it "},
          }),
      module_(m) {
    Setup.Caption(*this, "  مرتجع مبيعات", "  Returned sales");
    BuildLayout();
    InitDocumentForm();
}

// The header's own store, not the session's. With stored set it is the value as saved, needed to
// address rows already in the database while the header is being edited.
int16_t TSalesReject::HeaderStore(bool stored) { return int16_t(FieldAsInt(F1("Store_id"), stored)); }

TTStock& TSalesReject::Stock() { return SalesStock(module_, Name()); }

TCashLedger& TSalesReject::Cash() { return SalesCash(module_, Name()); }

void TSalesReject::BuildLayout() {
    SetClientSize(1000, 600);
    pnlHeader.Height = 128;
    const auto place = PlaceLabelled;
    place(lblStore, xStore_id, 10, 6, 50);
    xStoreName.SetBounds(165, 8, 200, 20);
    place(lblNumber, xTrans_ID, 380, 6, 90);
    place(lblDate, xTrans_date, 380, 34, 90);
    btnDate.SetBounds(575, 34, 28, 24);
    place(lblInvoice, xSerial_id, 10, 34, 90);
    btnInvoice.SetBounds(205, 34, 28, 24);
    place(lblCust, xCust_Code, 10, 62, 90);
    xCustName.SetBounds(205, 64, 300, 20);
    place(lblRemarks, xRemarks, 10, 92, 500);
    place(lblItems_cost, xItems_cost, 640, 6, 120);
    place(lblExtra, xExtra_cost, 640, 34, 120);
    place(lblNet_cost, xNet_cost, 640, 62, 120);
    PlaceToolButton(btnFill, 0);
    btnFill.Width = 110;  // the Arabic caption is longer than a standard tool button's

    // The store and customer follow from the invoice, the date from its button and the two totals
    // from the lines, so none of these boxes is typed in.
    for (ui::TUniEdit* box : {&xStore_id, &xTrans_ID, &xTrans_date, &xCust_Code, &xItems_cost, &xNet_cost})
        box->ReadOnly = true;
    for (ui::TUniEdit* box : {&xItems_cost, &xExtra_cost, &xNet_cost}) {
        box->MaxLength = 14;
        box->Alignment = ui::taRightJustify;
    }
    xSerial_id.MaxLength = 10;
    xSerial_id.KeyFilter = ui::TKeyFilter::Digits();
    // The extra cost takes amounts to four decimals, as every money box does; the save
    // refuses one below 0.
    xExtra_cost.KeyFilter = ui::TKeyFilter::Float();
    xStore_id.BindField(ds1(), "Store_id");
    xStoreName.BindField(ds1(), RTL() ? "StoreNameA" : "StoreNameE");
    xTrans_ID.BindField(ds1(), "Trans_ID");
    xTrans_date.BindField(ds1(), "Trans_date");
    xSerial_id.BindField(ds1(), "Serial_id");
    xCust_Code.BindField(ds1(), "Cust_Code");
    xCustName.BindField(ds1(), RTL() ? "Cust_nameA" : "Cust_nameE");
    xRemarks.BindField(ds1(), "Remarks");
    xItems_cost.BindField(ds1(), "Items_cost");
    xExtra_cost.BindField(ds1(), "Extra_cost");
    xNet_cost.BindField(ds1(), "Net_cost");

    btnDate.OnClick = [this] { PickDate(); };
    btnInvoice.OnClick = [this] { PickInvoice(); };
    btnFill.OnClick = [this] { Fill(); };
    xSerial_id.OnKeyDown = [this](ui::TKeyEvent& k) { SerialKeyDown(k); };

    Setup.Caption(lblStore, "المستودع", "Store")
        .Caption(lblNumber, "رقم المرتجع", "Reject no.")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(btnDate, "", "")
        .Caption(lblInvoice, "رقم الفاتورة", "Invoice no.")
        .Caption(btnInvoice, "...", "...")
        .Caption(lblCust, "العميل", "Customer")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Caption(lblItems_cost, "إجمالي الأصناف", "Items cost")
        .Caption(lblExtra, "مصاريف إضافية", "Extra cost")
        .Caption(lblNet_cost, "الصافي", "Net cost")
        .Caption(btnFill, "إرجاع الفاتورة", "Fill");

    // Takes the field if it has been declared already and declares it otherwise, so the label and
    // the handler land on the same object.
    auto field = [this](std::string_view name) -> TField& {
        if (TField* declared = db1.FindField(name)) return *declared;
        return db1.DeclareField<TField>(name);
    };
    field("Serial_id").DisplayLabel = ByLanguage("رقم الفاتورة", "Invoice no.");
    field("Extra_cost").DisplayLabel = ByLanguage("مصاريف إضافية", "Extra cost");
    field("Trans_date").DisplayLabel = ByLanguage("التاريخ", "Date");
    // A typed invoice number names the source at once; the save checks it again.
    field("Serial_id").OnChange = [this](TField& f) {
        // The check writes Serial_id back through SetSource, which would start this handler again
        // without the guard. An emptied box counts as 0, which the check ignores.
        sourceGuard_.Run([&] { CheckSourceInvoiceNumber(f.IsNull() ? 0 : FieldAsInt(f)); });
    };
    field("Extra_cost").OnChange = [this](TField&) {
        // NetOf adds the extra cost itself, so it is given the items alone: items of 100 with an
        // extra cost of 10 are worked out from 110.
        sourceGuard_.Run([this] { F1("Net_cost").SetValue(NetOf(FieldAsCurr(F1("Items_cost")))); });
    };

    AddGridColumns({{"Item_id", "رقم الصنف", "Item no.", 90, true},
                    {RTL() ? "ItemNameA" : "ItemNameE", "اسم الصنف", "Item name", 200, true},
                    {"Batch_id", "رقم الشحنة", "Batch", 70},
                    {"Exp_date", "تاريخ الانتهاء", "Exp. date", 80},
                    {RTL() ? "UnitNameA" : "UnitNameE", "الوحدة", "Unit", 80, true},
                    {"Qty", "الكمية", "Qty", 70},
                    {"Bonus_Qty", "البونص", "Bonus", 70},
                    {"Price", "السعر", "Price", 90},
                    {"Gross", "الإجمالي", "Total", 100, true}});
    db2.AddField("Gross", db::FieldType::Money, TFieldKind::fkCalculated);
    db2.OnCalcFields = [](Tx60ADODataSet& ds) {
        // Free units carry no price: a Qty of 3 with a Bonus_Qty of 1 at a price of 5 shows 15.
        ds.FieldByName("Gross").SetValue(FieldAsCurr(ds.FieldByName("Qty")) * FieldAsCurr(ds.FieldByName("Price")));
    };
}

// Nothing to open: the names shown come with the header and line selects.
void TSalesReject::OpenLookups() {}

void TSalesReject::HeaderDefaults() {
    // Setting Serial_id and Extra_cost would start the handlers from BuildLayout, the second of
    // them working out a net from a half-filled header.
    sourceGuard_.Run([this] {
        for (const char* zero : {"Serial_id", "Items_cost", "Extra_cost", "Net_cost"}) F1(zero).SetValue(0);
        // A customer of -1 means none: CustomerShown then blanks the names, and the ledger steps
        // that test for 0 or more pass it over.
        F1("Cust_id").SetValue(-1);
        F1("Vendor_id").SetValue(-1);
        CustomerShown();
    });
}

void TSalesReject::LineDefaults() {
    for (const char* zero : {"Return_id", "Qty", "Bonus_Qty", "Price", "Qty_in", "Qty_out"}) F2(zero).SetValue(0);
    // A factor of 1 counts a unit as one base unit until CopySourceLine brings the unit of the
    // invoice line.
    F2("Unit_qty").SetValue(1);
}

// ---- the source invoice ----

void TSalesReject::CustomerShown() {
    // The header select joins these names in when a record is loaded. A changed Cust_id or
    // Store_id in the open record does not run that join again, so the names are fetched here.
    const db::RecordSet cust = Conn().Db().Query(
        "Select Cust_Code, Cust_name, Cust_nameE From Customers Where Cust_id = ?", {FieldAsInt(F1("Cust_id"))});
    // An id below 0 blanks the names whatever the query finds.
    const bool known = !cust.Empty() && FieldAsInt(F1("Cust_id")) >= 0;
    F1("Cust_Code").SetValue(known ? cust.Value(0, 0) : Variant());
    F1("Cust_nameA").SetValue(known ? cust.Value(0, 1) : Variant());
    F1("Cust_nameE").SetValue(known ? cust.Value(0, 2) : Variant());
    const db::RecordSet store = Conn().Db().Query("Select Store_name, Store_nameE From Stores Where Store_id = ?",
                                                  {FieldAsInt(F1("Store_id"))});
    F1("StoreNameA").SetValue(store.Empty() ? Variant() : store.Value(0, 0));
    F1("StoreNameE").SetValue(store.Empty() ? Variant() : store.Value(0, 1));
}

// Inside the source's guard: the fields set here do not run their own handlers.
void TSalesReject::SetSource(int32_t number, int32_t custId, int32_t storeId) {
    F1("Serial_id").SetValue(number);
    F1("Cust_id").SetValue(custId);
    F1("Store_id").SetValue(storeId);
    // Must come last, since it reads the customer and store just set.
    CustomerShown();
}

void TSalesReject::ClearSource() {
    // With lines in place the source stays, because their Return_id values are rows of that
    // invoice.
    if (!db1.Active() || HasLines()) return;
    if (!Editing(db1)) db1.Edit();
    // Leaves number 0, customer -1 and store 0, a header that ValidateHeader refuses with text 5
    // until another invoice is chosen.
    sourceGuard_.Run([this] { SetSource(0, -1, 0); });
}

// A live, not postponed invoice of the current store; any other leaves no customer and no
// store, which the save refuses. Inside the source's guard.
void TSalesReject::CheckSourceInvoiceNumber(int32_t number) {
    // A number of 0 leaves the customer and store as they are; ClearSource is the step that blanks
    // them.
    if (number == 0) return;
    const db::RecordSet rs = Conn().Db().Query(
        "Select Cust_id, Store_id From Trans_a Where Trans_type = ? And Trans_ID = ? And Deleted = 0 And "
        "Postponed = 0 And Store_id = ?",
        {kInvoice, number, int(StoreId())});
    // The typed number is kept even without a match, so the user can see and correct it: an
    // unknown 55 gives Serial_id 55, Cust_id -1 and Store_id 0.
    if (rs.Empty())
        SetSource(number, -1, 0);
    else
        SetSource(number, rs.Value(0, 0).AsInt(), rs.Value(0, 1).AsInt());
}

void TSalesReject::SerialKeyDown(ui::TKeyEvent& k) {
    // Key combinations with Ctrl or Alt pass through untouched, even when the invoice number is
    // fixed.
    if (k.Ctrl || k.Alt) return;
    if (HasLines()) {
        k.Handled = true;  // the source stays once lines name it
        return;
    }
    if (k.Is("Space") || k.Is(" ")) {
        k.Handled = true;
        PickInvoice();
    } else if (k.Is("Backspace") || k.Is("Delete")) {
        // The whole number goes at once, not one digit, because the customer and store shown hang
        // on it.
        k.Handled = true;
        ClearSource();
    }
}

void TSalesReject::PickInvoice() {
    if (!db1.Active() || HasLines()) return;
    // Asked before the picker opens, so a return that may not be changed is refused before the
    // user has chosen anything.
    if (HasHeader()) CheckCanEdit();
    ShowSelectCustInvoice(
        [this](TUniFormCustInvoice& picker, ui::TModalResult r) {
            // The picker answers through this callback after PickInvoice has returned. By then the
            // data may be closed or lines may have been added, so the conditions are tested again.
            if (r != ui::mrOk || !db1.Active() || HasLines()) return;
            // OK without an invoice counts as giving up: a header being edited is cancelled, and
            // one at rest is left alone.
            if (picker.Trans_id == 0) {
                if (Editing(db1)) CancelHeader();
                return;
            }
            if (!Editing(db1)) db1.Edit();
            const int32_t number = picker.Trans_id;
            sourceGuard_.Run([&] { CheckSourceInvoiceNumber(number); });
        },
        "Store_id = ? And Postponed = 0", {int(StoreId())});
}

void TSalesReject::PickDate() { PickHeaderDate(xTrans_date, false); }

// ---- the units' common steps ----

// The cash box, then the source invoice (as stored and as now named), then the return's
// own row: the order every unit that posts a customer's money keeps.
void TSalesReject::TakeUnitLocks() {
    Cash().LockCashBox();
    if (!db1.Active()) return;
    std::vector<std::pair<int32_t, int32_t>> sources;
    // An edit can move the return from one invoice to another. UpdateInvoiceLedger then changes
    // the Amount of both, so both are collected. A store or number of 0 names no invoice and is
    // skipped.
    for (bool stored : {true, false}) {
        const int32_t store = FieldAsInt(F1("Store_id"), stored), number = FieldAsInt(F1("Serial_id"), stored);
        if (store > 0 && number > 0) sources.emplace_back(number, store);
    }
    // Sorting by number and then store gives every unit the same order: one return moving from
    // invoice 12 to 9 and another moving from 9 to 12 both lock 9 first, instead of each waiting
    // for the other. It also puts equal pairs side by side, as std::unique needs when the invoice
    // is unchanged.
    std::sort(sources.begin(), sources.end());
    sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
    for (const auto& [number, store] : sources) LockSalesDocument(Conn().Db(), int16_t(store), kInvoice, number);
}

// Both the header's save and each line's preparation come through here, since the invoice may have
// been deleted or postponed after it was picked. The customer is corrected only while the header
// is in insert or edit state; during a line's save the header may be at rest, when its fields
// cannot be written.
void TSalesReject::CheckSourceLive() {
    const db::RecordSet rs = Conn().Db().Query(
        "Select Cust_id From Trans_a Where Store_id = ? And Trans_type = ? And Trans_ID = ? And Deleted = 0 And "
        "Postponed = 0",
        {FieldAsInt(F1("Store_id")), kInvoice, FieldAsInt(F1("Serial_id"))});
    if (rs.Empty() || FieldAsInt(F1("Store_id")) != StoreId()) {
        xSerial_id.SetFocus();
        Refuse(5);
    }
    // The return credits the invoice's customer.
    if (db1.State() == TDataSetState::dsInsert || db1.State() == TDataSetState::dsEdit)
        if (FieldAsInt(F1("Cust_id")) != rs.Value(0, 0).AsInt()) F1("Cust_id").SetValue(rs.Value(0, 0));
}

// A positive delta gives the invoice a return's net cost, a negative one takes it back. Coalesce
// is needed because adding to a null Amount would leave it null.
void TSalesReject::AddToInvoiceAmount(const Variant& number, Currency delta) {
    if (delta == Currency()) return;
    Conn().Db().Execute(
        "Update Trans_a Set Amount = Coalesce(Amount, 0) + ? Where Store_id = ? And Trans_type = ? And Trans_ID = ?",
        {delta, HeaderStore(), kInvoice, number});
}

// On an invoice line Qty_out holds the base units sold and Qty_in those its returns have taken
// back, so the difference is what can still be returned. With 24 sold and 20 back, 4 more pass,
// while 6 update no row and are refused with text 9.
void TSalesReject::AddToInvoiceLine(const Variant& number, const Variant& row, Currency delta) {
    if (delta == Currency()) return;
    const db::Params key{HeaderStore(), kInvoice, number, row};
    // Units handed back only widen what can be returned, so this update has no limit to test.
    if (delta < Currency()) {
        db::Params values{delta};
        values.insert(values.end(), key.begin(), key.end());
        Conn().Db().Execute(
            "Update Trans_b Set Qty_in = Qty_in + ? Where Store_id = ? And Trans_type = ? And Trans_id = ? And "
            "Row_id = ?",
            values);
        return;
    }
    // One statement checks and takes: of two returns of the last units, one finds none left.
    db::Params values{delta};
    values.insert(values.end(), key.begin(), key.end());
    // The parameters go by position: delta is bound first for the sum and once more, last, for the
    // limit.
    values.push_back(delta);
    if (Conn().Db().Execute("Update Trans_b Set Qty_in = Qty_in + ? Where Store_id = ? And Trans_type = ? And "
                            "Trans_id = ? And Row_id = ? And Qty_out - Qty_in >= ?",
                            values) == 0)
        Refuse(9);
}

// ---- the header ----

void TSalesReject::ValidateHeader() {
    const int32_t serial = FieldAsInt(F1("Serial_id"));
    // Store 0 is what CheckSourceInvoiceNumber leaves for a number without a matching invoice, so
    // the message speaks of the invoice number and not of the store.
    if (F1("Serial_id").IsNull() || serial <= 0 || FieldAsInt(F1("Store_id")) <= 0) {
        xSerial_id.SetFocus();
        Refuse(5);
    }
    if (Conn().DCount("Stores", "Store_id = ?", {FieldAsInt(F1("Store_id"))}) == 0) {
        xSerial_id.SetFocus();
        Refuse(19);
    }
    CheckSourceLive();
    const int32_t date = FieldAsInt(F1("Trans_date"));
    // Dates are whole numbers such as 20240101. One that is no calendar day is stopped here,
    // before it is compared with the invoice's date below.
    if (date <= 0 || !IsValidIntDate(date)) {
        xTrans_date.SetFocus();
        Refuse(6);
    }
    if (ReturnPrecedesInvoice(Conn().Db(), kSalesReturn, HeaderStore(), serial, date)) {
        xTrans_date.SetFocus();
        ErrorAbort(ReturnBeforeInvoiceText().Text(RTL()));
    }
    if (FieldAsCurr(F1("Extra_cost")) < Currency()) {
        xExtra_cost.SetFocus();
        Refuse(7);
    }
    // The return keeps the net it was saved with while its figures and its invoice stay.
    sourceGuard_.Run([&] {
        // The new net is worked out in any case, but used only if the items, the extra cost or the
        // invoice differ from the stored ones. A change of the remarks alone therefore does not
        // move the customer's balance, even if the firm's rounding has changed since.
        F1("Net_cost")
            .SetValue(NetCostKeptOr(NetOf(FieldAsCurr(F1("Items_cost"))), {"Items_cost", "Extra_cost"},
                                    serial == FieldAsInt(F1("Serial_id"), true)));
    });
}

// The stored return's credit and its share of the invoice's Amount taken back, the new ones
// given; a refusal of the ledger ends the save with its text.
void TSalesReject::UpdateInvoiceLedger() {
    TCashLedger& cash = Cash();
    if (db1.State() == TDataSetState::dsEdit) {
        const Currency oldNet = FieldAsCurr(F1("Net_cost"), true);
        const int32_t oldCustomer = FieldAsInt(F1("Cust_id"), true);
        const bool sameCustomer = oldCustomer == FieldAsInt(F1("Cust_id"));
        // Only the credit really lost is tested. For the same customer a net going from 100 to 70
        // adds 30 to the debt, and one going to 130 gives -30; if the return moves to another
        // customer, the old one loses the whole 100.
        CheckCreditTakenBack(oldCustomer, oldNet - (sameCustomer ? FieldAsCurr(F1("Net_cost")) : Currency()));
        if (oldNet != Currency()) {
            // Reversed with the stored customer and date, so that after a change of either the old
            // credit leaves the place where it was posted.
            if (FieldAsInt(F1("Cust_id"), true) >= 0 &&
                !PostCustLedgerFromFields(cash, F1("Cust_id"), F1("Trans_date"), true, Currency(), -oldNet))
                ErrorAbort(cash.ErrorMessage());
            // The old number is used because the return may name another invoice by now; the one
            // that received the old net must lose it.
            AddToInvoiceAmount(F1("Serial_id").OldValue(), -oldNet);
        }
    }
    const Currency net = FieldAsCurr(F1("Net_cost"));
    // A net of 0 credits nobody, so neither the invoice's limit nor the ledger is asked.
    if (net == Currency()) return;
    CheckWithinInvoice();
    if (!PostCustLedgerFromFields(cash, F1("Cust_id"), F1("Trans_date"), false, Currency(), net))
        ErrorAbort(cash.ErrorMessage());
    AddToInvoiceAmount(F1("Serial_id").Value(), net);
}

// A new date: the lines and their item-ledger months follow.
void TSalesReject::ApplyHeaderChangesToLines() {
    const int32_t date = FieldAsInt(F1("Trans_date"));
    // With the date unchanged the lines already stand in the right month.
    if (FieldAsInt(F1("Trans_date"), true) == date) return;
    MoveDocumentDate(Stock(), Conn().Db(), HeaderStore(true), 8, FieldAsInt(F1("Trans_ID"), true), date);
}

void TSalesReject::RecalcTotals() {
    // Counts the lines as saved in the database, not as shown in the grid. The stored number and
    // invoice are used because those are what the saved rows carry.
    const Currency items = ReturnItemsCost(Conn().Db(), kSalesReturn, HeaderStore(true),
                                           FieldAsInt(F1("Trans_ID"), true), FieldAsInt(F1("Serial_id"), true));
    const Currency net = NetOf(items);
    sourceGuard_.Run([&] { PostHeaderTotals({{"Items_cost", items}, {"Net_cost", net}}); });
}

// HasHeader comes first so that the flags are not read from an empty record.
bool TSalesReject::LinesLocked() { return HasHeader() && (IsDeleted() || F1("Posted").AsBoolean()); }

void TSalesReject::HeaderShown() {
    const bool lines = HasLines();
    // The invoice can be changed only while there are no lines, the same rule that SerialKeyDown,
    // PickInvoice and ClearSource keep.
    xSerial_id.ReadOnly = lines;
    btnInvoice.Enabled = !lines;
    // Fill tests the same conditions again, because saving pending edits there can change them.
    btnFill.Enabled = HasHeader() && !IsDeleted() && !F1("Posted").AsBoolean();
}

// The items and the extra cost, rounded by the firm's settings as saved now, over what the
// invoice's returns take back together.
Currency TSalesReject::NetOf(Currency items) {
    // The return is addressed by its stored number but the invoice by the number now in the field,
    // so a newly chosen invoice already counts before the save.
    return ReturnNetCost(Conn().Db(), kSalesReturn, HeaderStore(true), FieldAsInt(F1("Trans_ID"), true),
                         FieldAsInt(F1("Serial_id")), items + FieldAsCurr(F1("Extra_cost")), FirmSettings());
}

// ---- the lines ----

void TSalesReject::LineAdded() {
    // Fill copies the source rows itself; the picker would otherwise open for each line it adds.
    if (!filling_) PickLine();
}

void TSalesReject::PickLine() {
    if (!db2.Active() || !HasHeader()) return;
    ShowSalesSelectItem(
        [this](TSalesSelectItem& picker, ui::TModalResult r) {
            // The user may have left the return while the picker was open, and a Row_id of 0 means
            // that no line was chosen.
            if (r != ui::mrOk || picker.Row_id == 0 || !db2.Active() || !HasHeader()) return;
            if (!CopySourceLine(picker.Row_id)) ShowMsg(this, Fx.GetItem(2));
        },
        HeaderStore(), FieldAsInt(F1("Serial_id")), false);
}

// Proposes the whole invoice line, paid and free units as sold, for the user to reduce. When the
// row is not found it returns false before touching the line.
bool TSalesReject::CopySourceLine(int32_t rowId) {
    const db::RecordSet rs = Conn().Db().Query(
        "Select b.Store_id, b.Item_id, b.Batch_id, b.Exp_date, b.Unit_id, b.Unit_qty, b.Qty, b.Bonus_Qty, i.Name_a, "
        "i.Name_e, u.Name_a, u.Name_e From Trans_b b Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On "
        "u.Item_id = b.Unit_id Where b.Store_id = ? And b.Trans_type = ? And b.Trans_id = ? And b.Row_id = ?",
        {HeaderStore(), kInvoice, FieldAsInt(F1("Serial_id")), rowId});
    if (rs.Empty()) return false;
    if (!Editing(db2)) db2.Edit();
    F2("Return_id").SetValue(rowId);
    // In the order of the select above: value c goes into columns[c], so a column added or moved
    // in one list must be added or moved in the other.
    const char* columns[] = {"Store_id", "Item_id",   "Batch_id",  "Exp_date",  "Unit_id",   "Unit_qty",
                             "Qty",      "Bonus_Qty", "ItemNameA", "ItemNameE", "UnitNameA", "UnitNameE"};
    for (size_t c = 0; c < std::size(columns); ++c) F2(columns[c]).SetValue(rs.Value(0, c));
    // The price is not copied from the invoice row but set to unitValue, which is also the highest
    // price PrepareLine accepts.
    F2("Price").SetValue(SourceLine(rowId).unitValue);
    return true;
}

// The invoice line as the return takes it back; its message when the line is gone.
TInvoiceLine TSalesReject::SourceLine(const Variant& rowId) {
    const std::optional<TInvoiceLine> line = InvoiceLineToReturn(
        Conn().Db(), kSalesReturn, HeaderStore(), FieldAsInt(F1("Serial_id")), rowId.IsNothing() ? 0 : rowId.AsInt());
    if (!line) ErrorAbort(Fx.GetItem(2));
    return *line;
}

// What the invoice's live returns credit, this one at its new net cost, stays within what
// the invoice charged. Inside the unit, the invoice locked.
void TSalesReject::CheckWithinInvoice() {
    const Currency charged = CurrencyOf(
        Conn().Db().Scalar("Select Net_cost From Trans_a Where Store_id = ? And Trans_type = ? And Trans_ID = ?",
                           {HeaderStore(), kInvoice, F1("Serial_id").Value()}));
    // This return's own row is left out because its stored net may be the old one; the net now in
    // the field is added below instead.
    const Currency others = CurrencyOf(Conn().Db().Scalar(
        "Select Sum(Net_cost) From Trans_a Where Store_id = ? And Trans_type = 8 And Serial_id = ? And Deleted = 0 "
        "And Trans_ID <> ?",
        {HeaderStore(), F1("Serial_id").Value(), FieldAsInt(F1("Trans_ID"))}));
    // Reaching the invoice's net exactly is allowed: with 100 charged and 60 credited by other
    // returns, 40 passes and 41 is refused.
    if (others + FieldAsCurr(F1("Net_cost")) > charged) {
        // The extra cost is the one figure of the header that the user can type to bring the total
        // down.
        xExtra_cost.SetFocus();
        Refuse(124);
    }
}

// The checks in the order the user meets them, then the returned base quantity taken from
// the invoice line (an edited line first gives its old one back) and put into stock.
void TSalesReject::PrepareLine() {
    NumberLine();
    CheckSourceLive();
    const Currency qty = FieldAsCurr(F2("Qty")), bonus = FieldAsCurr(F2("Bonus_Qty"));
    // Paid and free units together must come to at least one: 0 paid with 1 free is a return,
    // while 0 with 0, or 0.5 alone, is refused.
    if (qty < Currency() || bonus < Currency() || qty + bonus < Currency(1)) Refuse(8);
    // A negative price would debit the customer through a return.
    if (FieldAsCurr(F2("Price")) < Currency()) Refuse(14);
    const Variant serial = F1("Serial_id").Value();
    // Ends the save with text 2 if the invoice line is gone, so the limits below have a source to
    // compare with.
    const TInvoiceLine source = SourceLine(F2("Return_id").Value());
    // Paid and free units over every return of the invoice line.
    const TReturnedUnits elsewhere = UnitsReturnedElsewhere(
        Conn().Db(), kSalesReturn, HeaderStore(), FieldAsInt(F1("Serial_id")), FieldAsInt(F2("Return_id")),
        FieldAsInt(F1("Trans_ID")), db2.State() == TDataSetState::dsInsert ? -1 : FieldAsInt(F2("Row_id"), true));
    if (PartOfAWholeUnit(source.qty, source.bonus, qty, bonus)) ErrorAbort(WholeUnitsReturnText().Text(RTL()));
    // Paid and free units are limited separately. With 10 paid and 2 free sold and 8 paid already
    // returned elsewhere, 3 more paid are refused with text 121 although free units are left.
    // Refuse ends the save, so its cases need no break.
    switch (ReturnExcess(source, elsewhere, qty, bonus)) {
        case TReturnExcess::Bonus:
            Refuse(120);
        case TReturnExcess::Paid:
            Refuse(121);
        case TReturnExcess::None:
            break;
    }
    // A return gives back at most what the invoice took for the unit, its tax included.
    if (FieldAsCurr(F2("Price")) > source.unitValue) Refuse(123);
    try {
        // Stock is kept in base units: 2 paid and 1 free carton of 12 give (2 + 1) x 12 = 36. A
        // product too large for Currency is reported as an invalid quantity.
        F2("Qty_in").SetValue((qty + bonus) * FieldAsCurr(F2("Unit_qty")));
    } catch (const std::overflow_error&) {
        Refuse(8);
    }
    // Without this step the line's own units would count against it. If 24 were sold and this line
    // holds all 24, changing it to 12 takes the invoice line's Qty_in from 24 to 0 and then to 12.
    // The old Return_id is used because the line may now name another source.
    if (db2.State() == TDataSetState::dsEdit)
        AddToInvoiceLine(serial, F2("Return_id").OldValue(), -FieldAsCurr(F2("Qty_in"), true));
    AddToInvoiceLine(serial, F2("Return_id").Value(), FieldAsCurr(F2("Qty_in")));
    // Stock moves last, once the invoice line has yielded the units.
    PostDocumentLine(Stock(), db2, "Qty_in", false);
}

void TSalesReject::ReverseLine() {
    ReverseDocumentLine(Stock(), db2, "Qty_in", false);
    // Uses the stored row and quantity, since those were taken from the invoice and the fields may
    // hold edits that were not saved.
    AddToInvoiceLine(F1("Serial_id").Value(), F2("Return_id").OldValue(), -FieldAsCurr(F2("Qty_in"), true));
}

// ---- the document ----

// The engine takes the stock and the customer's credit back and flags the rows; the
// invoice gets back its lines' returned quantities and loses the return's net cost.
void TSalesReject::DeleteDocument() {
    const Variant serial = F1("Serial_id").Value();
    // Read before the base deletes the document: once the engine has flagged the rows, the
    // condition Deleted = 0 would find none to give back.
    const db::RecordSet lines = Conn().Db().Query(
        "Select Return_id, Qty_in From Trans_b Where " + KeyCondition("") + " And Deleted = 0", HeaderKeyValues(true));
    for (size_t r = 0; r < lines.RowCount(); ++r)
        AddToInvoiceLine(serial, lines.Value(r, 0), -CurrencyOf(lines.Value(r, 1)));
    TDocumentForm::DeleteDocument();
    AddToInvoiceAmount(serial, -FieldAsCurr(F1("Net_cost")));
}

// Held inside the delete's unit, under the customer's lock (before the question there is
// no unit to lock in).
void TSalesReject::CheckCanDelete() {
    if (!Conn().Db().InTransaction()) return;
    // Deleting withdraws the whole stored net, so that full amount is added to what the customer
    // owes.
    CheckCreditTakenBack(FieldAsInt(F1("Cust_id"), true), FieldAsCurr(F1("Net_cost"), true));
}

// "added" is how much the customer's debt grows when a return's credit is withdrawn; it is
// negative when the new credit is the larger one.
void TSalesReject::CheckCreditTakenBack(int32_t customer, Currency added) {
    if (!CreditCovers(Cash(), customer, added, RTL())) ErrorAbort(CreditLimitText().Text(RTL()));
}

// A header without lines may have credited an extra cost: taken back before it goes.
void TSalesReject::BeforeDropEmpty() {
    const Currency net = FieldAsCurr(F1("Net_cost"));
    // Without a net nothing was credited, so the header can go as it is.
    if (net == Currency()) return;
    CheckCreditTakenBack(FieldAsInt(F1("Cust_id"), true), net);
    // A customer below 0 has no ledger to correct, but the invoice's Amount is put right below in
    // either case.
    if (FieldAsInt(F1("Cust_id")) >= 0 &&
        !PostCustLedgerFromFields(Cash(), F1("Cust_id"), F1("Trans_date"), false, Currency(), -net))
        ErrorAbort(Cash().ErrorMessage());
    AddToInvoiceAmount(F1("Serial_id").Value(), -net);
}

void TSalesReject::Fill() {
    if (!db1.Active()) return;
    // Pending edits are saved first, the line before its header, because the rows copied below
    // belong to the saved return and its invoice.
    if (Editing(db2)) SaveLine();
    if (Editing(db1)) SaveHeader();
    // Tested after the saves, which may leave the form without a header.
    if (!HasHeader() || IsDeleted() || F1("Posted").AsBoolean()) return;
    const int32_t serial = FieldAsInt(F1("Serial_id"));
    const db::RecordSet rows = Conn().Db().Query(
        "Select Row_id From Trans_b Where Store_id = ? And Trans_type = ? And Trans_id = ? Order By Row_id",
        {HeaderStore(), kInvoice, serial});
    if (rows.Empty()) {
        ShowMsg(this, Fx.GetItem(2));
    } else {
        // Keeps LineAdded from opening the picker. It is cleared on both ways out, since a flag
        // left set after a refused line would stop the picker for lines added by hand later.
        filling_ = true;
        try {
            for (size_t r = 0; r < rows.RowCount(); ++r) {
                AddLine();
                // If no new line was opened, there is nothing to copy into and the remaining rows
                // are skipped.
                if (!Editing(db2)) break;
                CopySourceLine(rows.Value(r, 0).AsInt());
                SaveLine();
            }
        } catch (...) {
            filling_ = false;
            throw;
        }
        filling_ = false;
    }
    const db::RecordSet invoice = Conn().Db().Query(
        "Select Net_cost, Extra_cost From Trans_a Where Store_id = ? And Trans_type = ? And Trans_ID = ?",
        {HeaderStore(), kInvoice, serial});
    if (invoice.Empty()) return;
    const Currency difference = FieldAsCurr(F1("Net_cost")) - CurrencyOf(invoice.Value(0, 0));
    // The user is told when the return credits more than the invoice charged, or when the invoice
    // had an extra cost that copying the lines does not bring along. An invoice of 110 with 10 of
    // extra cost, returned at 100, gives a difference of -10 and still shows the message.
    if (difference > Currency() || CurrencyOf(invoice.Value(0, 1)) > Currency()) {
        std::string text = Fx.GetItem(122);
        // The two characters "@1" give way to the signed difference; a text without them is shown
        // unchanged.
        if (const size_t at = text.find("@1"); at != std::string::npos) text.replace(at, 2, difference.ToString());
        ShowInfoAbort(text, this);
    }
}

TSalesReject& SalesReject() {
    // Checked before the form is fetched, so a user without the right never gets one built.
    CheckOpenPermission("Sales_Reject");
    TSalesReject& form = UniMainModule().Form<TSalesReject>();
    form.StartNumber = 0;
    form.Show();
    return form;
}

}  // namespace tallyra
