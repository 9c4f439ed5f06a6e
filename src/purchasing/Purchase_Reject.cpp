// The purchase return: the source invoice, the header's checks and its vendor and invoice
// postings, the lines taken from the invoice's lines with their checks and stock postings,
// line and document delete and the drop of an empty return.
#include "purchasing/Purchase_Reject.h"

#include <algorithm>
#include <stdexcept>

#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/RowClaim.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "engine/CashLedgerss.h"
#include "engine/DocumentLines.h"
#include "engine/InvoiceReturns.h"
#include "engine/Items.h"
#include "engine/LedgerFieldWrappers.h"
#include "engine/Stock.h"
#include "lib/DateTextFormat.h"
#include "lib/IntDates.h"
#include "lib/TextUtils.h"
#include "masterdata/Purchase_Select_Item.h"
#include "payments/Payments.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The command opens the screen only when CheckBranchSelected gives true, because the invoices
// offered and accepted as a source are those of the current store.
const TRegistrar registration([] {
    RegisterScreen("Purchase_Reject", "Rejected purchases", "مرتجع مشتريات");
    RegisterProc("PurchaseReject", [] {
        if (CheckBranchSelected()) PurchaseReject();
    });
});

// Compares the value in the record with the one it was loaded with, so a field retyped with the
// same value counts as unchanged.
bool Changed(const TField& f) { return !(f.Value() == f.OldValue()); }

// A null column counts as zero, so a line without a returned quantity can go through the same
// arithmetic as the others.
Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

}  // namespace

// Runs while the base form is still being constructed, as one of its constructor's arguments, so
// it may not touch any member of the form.
TDocumentMember TPurchaseReject::Describe() {
    TDocumentMember m;
    m.ScreenKey = "Purchase_Reject";
    m.HeaderTable = "Trans_a";
    m.HeaderKey = {"Store_id", "Trans_type", "Trans_ID"};
    m.NumberColumn = "Trans_ID";
    // Returns are type 6 and the invoices they settle type 5, both in Trans_a and Trans_b.
    // Statements on the return use the header's key, while those on the source invoice spell out
    // type 5; mixing them up would change the wrong document.
    m.NewType = 6;
    // The left joins keep a return readable when its vendor or store finds no row, as with the
    // zeros a new return starts with. The joined names are not columns of Trans_a, so NamesShown
    // has to fill them by hand whenever the vendor or store changes.
    m.HeaderSelect =
        "Select a.*, v.Vendor_Code As Vendor_Code, v.Vendor_name As Vendor_nameA, v.Vendor_nameE As Vendor_NameE, "
        "s.Store_name As Store_nameA, s.Store_nameE As Store_NameE From Trans_a a "
        "Left Join Vendors v On v.Vendor_id = a.Vendor_id Left Join Stores s On s.Store_id = a.Store_id";
    m.HeaderAlias = "a";
    m.LineTable = "Trans_b";
    m.LineAlias = "b";
    // The unit's number is matched against LUnit.Item_id: in that table the column holds the unit,
    // not an item.
    m.LineSelect =
        "Select b.*, i.Name_a As ItemNameA, i.Name_e As ItemNameE, u.Name_a As UnitNameA, u.Name_e As UnitNameE "
        "From Trans_b b Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = b.Unit_id";
    // Lines come from the invoice's lines only: Space in the item's columns edits the line.
    m.ItemFields.clear();
    m.UnitFields.clear();
    m.SpaceFields = {"Item_id", "ItemNameA", "ItemNameE"};
    m.EnterJumpFields = {"ItemNameA", "ItemNameE"};
    m.DatedFields = {"Batch_id", "ExpText"};
    // These numbers point into the message list given in the constructor, so renumbering a message
    // there means changing it here too.
    m.NotFoundFx = 1;
    m.DeletedFx = 12;
    m.PostedFx = 17;
    m.ConfirmDeleteFx = 13;
    m.Deletion = TDocDeletion::StockEngine;
    m.AddNeedsLines = true;
    m.Goto = {
        {TDocGotoKind::Number, "رقم المرتجع", "Reject no.", 112, {}, {}, {}, {}},
        {TDocGotoKind::PartyPrefix, "كود المورد", "Vendor Code.", 113, "Vendor_Code", "Vendors", "Vendor_id",
         "Vendor_id"},
        {TDocGotoKind::PartyPrefix, "اسم المورد", "Vendor name", 114,
         IsArabicSession() ? "Vendor_name" : "Vendor_nameE", "Vendors", "Vendor_id", "Vendor_id"},
        {TDocGotoKind::Date, "تاريخ المرتجع", "Reject Date", 0, {}, {}, {}, {}},
    };
    return m;
}

// The message numbers are what Refuse and Fx.GetItem ask for. Message 120 carries three markers,
// which PrepareLine replaces with the item, its name and the balance. The calculated fields and
// change handlers are set up before InitDocumentForm is called.
TPurchaseReject::TPurchaseReject(TUniMainModule& m)
    : TDocumentForm(
          m, "PurchaseReject", Describe(),
          {
              {1, "السند المحدد غير موجود.", "Specified voucher not found."},
              {2, "لم يمكن استعادة بيانات الصنف من فاتورة المشتريات!.",
               "Failed to retreive item information from purchase invoice."},
              {5, "رقم فاتورة المشتريات غير صحيح.", "Incorrect purchase invoice number."},
              {7, "التكلفة الإضافية غير صحيحة.", "Invalid extra cost value."},
              {8, "الكمية غير صحيحة.", "Invalid quantity value."},
              {9, "الكمية المرتجعة أكبر من الكمية المشتراة.", "Returned quantity greater than purchased quantity."},
              {12, "لايمكن إلغاء أو تعديل سند ملغي.",
               "Editing or deleteing is not allowed because this transaction is already deleted."},
              {13, "سيتم إلغاء سند رقم (@).", "Attempt to delete transaction number (@)."},
              {17, "لايمكن إلغاء أو تعديل سند مرحل للمحاسبة.",
               "Editing or deleteing is not allowed because this transaction is posted to Accounts."},
              {19, "من فضلك أدخل رقم المستودع", "Please, Enter The Store No."},
              {112, "رقم المرتجع", "Reject no."},
              {113, "كود المورد", "Vendor Code"},
              {114, "اسم المورد", "Vendor name"},
              {118, "كمية البونص المرتجعة اكبر من كمية البونص بالفاتورة ",
               "The Bonus Quantity greater than Bill bonus quantity"},
              {119, "كمية الصنف اكبر من الكمية بالفاتورة ", "The Quantity Is greater than Bil bill quantity "},
              {120, "رصيد الصنف (@1 - @2 ) الحالى هو (@3) لا يسمح باتمام العملية",
               "Balance of item (@1 - @2 ) is (@3) disallow operation to be completed. "},
              // The server's own checks of what the screen's boxes already hold back.
              {200, "لا يمكن تغيير الفاتورة، المرتجع له أصناف.",
               "Changing the invoice is not allowed, the return has items."},
              {201, "التاريخ غير صحيح.", "Incorrect date."},
              {202, "تكلفة الصنف المرتجع غير صحيحة.", "Incorrect cost of the returned item."},
              {203, "تاريخ المرتجع قبل تاريخ فاتورته.", "The return's date is before its invoice's date."},
          }),
      module_(m) {
    Setup.Caption(*this, "  مرتجع مشتريات", "  Rejected purchases");
    BuildLayout();
    AddLineColumns();
    WireFields();
    InitDocumentForm();
}

TPurchaseReject::~TPurchaseReject() = default;

// A session without a stock engine is a programming error and throws, unlike the refusals of user
// input, which show a numbered message.
TTStock& TPurchaseReject::Stock() {
    if (!module_.Stock) throw std::logic_error(Name() + ": the session has no stock engine");
    return *module_.Stock;
}

TCashLedger& TPurchaseReject::Cash() {
    if (!module_.CashLedger) throw std::logic_error(Name() + ": the session has no money-ledger engine");
    return *module_.CashLedger;
}

void TPurchaseReject::BuildLayout() {
    SetClientSize(960, 600);
    pnlHeader.Height = 150;
    PlaceLabelled(lblStore, xStore_id, 10, 6, 50);
    xStoreName.SetBounds(165, 8, 200, 20);
    PlaceLabelled(lblNumber, xTrans_ID, 380, 6, 90);
    PlaceLabelled(lblDate, xTrans_date, 10, 34, 100);
    btnDate.SetBounds(215, 34, 28, 24);
    PlaceLabelled(lblInvoice, xSerial_id, 380, 34, 90);
    btnInvoice.SetBounds(575, 34, 28, 24);
    PlaceLabelled(lblVendor, xVendor_Code, 10, 62, 90);
    xVendorName.SetBounds(205, 64, 360, 20);
    PlaceLabelled(lblRemarks, xRemarks, 10, 90, 490);
    PlaceLabelled(lblItems_cost, xItems_cost, 620, 6, 110);
    PlaceLabelled(lblExtra_cost, xExtra_cost, 620, 34, 110);
    PlaceLabelled(lblNet_cost, xNet_cost, 620, 62, 110);
    lblHint.SetBounds(10, 122, 500, 20);
    // Store, number, vendor and totals are filled by code from the chosen invoice and the lines.
    // Extra_cost is the one amount left open for typing.
    for (ui::TUniEdit* box : {&xStore_id, &xTrans_ID, &xVendor_Code, &xItems_cost, &xNet_cost}) box->ReadOnly = true;
    for (ui::TUniEdit* box : {&xItems_cost, &xExtra_cost, &xNet_cost}) {
        box->MaxLength = 14;
        box->Alignment = ui::taRightJustify;
    }
    xTrans_date.MaxLength = 10;
    xSerial_id.MaxLength = 10;
    // The invoice's number is typed as digits (the server looks it up again).
    xSerial_id.KeyFilter = ui::TKeyFilter::Digits();
    xStore_id.BindField(ds1(), "Store_id");
    xStoreName.BindField(ds1(), RTL() ? "Store_nameA" : "Store_NameE");
    xTrans_ID.BindField(ds1(), "Trans_ID");
    xTrans_date.BindField(ds1(), "Trans_date");
    xSerial_id.BindField(ds1(), "Serial_id");
    xVendor_Code.BindField(ds1(), "Vendor_Code");
    xVendorName.BindField(ds1(), RTL() ? "Vendor_nameA" : "Vendor_NameE");
    xRemarks.BindField(ds1(), "Remarks");
    xItems_cost.BindField(ds1(), "Items_cost");
    xExtra_cost.BindField(ds1(), "Extra_cost");
    xNet_cost.BindField(ds1(), "Net_cost");
    SpaceOpens(xSerial_id, [this] { PickInvoice(); });
    btnInvoice.OnClick = [this] { PickInvoice(); };
    btnDate.OnClick = [this] { PickDate(); };
    Setup.Caption(lblStore, "رقم المستودع", "Store no.")
        .Caption(lblNumber, "رقم المرتجع", "Reject No.")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(btnDate, "", "")
        .Caption(lblInvoice, "رقم الفاتورة", "Invoice no.")
        .Caption(btnInvoice, "...", "...")
        .Caption(lblVendor, "المورد", "Vendor")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Caption(lblItems_cost, "الإجمالي", "Gross")
        .Caption(lblExtra_cost, "مصاريف إضافية", "Extra cost")
        .Caption(lblNet_cost, "الصافي", "Net Cost")
        .Caption(lblHint, "اضغط مسافة لاختيار الأصناف المرتجعة", "Press space to select rejected items");
}

// Only the quantities are typed: the rest comes from the invoice's line.
void TPurchaseReject::AddLineColumns() {
    AddGridColumns({{"Item_id", "رقم الصنف", "Item no.", 90, true},
                    {RTL() ? "ItemNameA" : "ItemNameE", "اسم الصنف", "Item name", 220, true},
                    {"Batch_id", "رقم الشحنة", "Batch no.", 80, true},
                    {"ExpText", "تاريخ الانتهاء", "Exp. date", 90, true},
                    {RTL() ? "UnitNameA" : "UnitNameE", "الوحدة", "Unit", 80, true},
                    {"Qty", "الكمية", "Qty", 70},
                    {"Bonus_Qty", "البونص", "Bonus", 70},
                    {"Gross", "الإجمالي", "Gross", 100, true}});
}

void TPurchaseReject::WireFields() {
    // SourceEntered writes further header fields, and HeaderDefaults writes Serial_id itself; both
    // run under sourceGuard_ so that filling defaults is kept apart from the user choosing an
    // invoice.
    HeaderField("Serial_id").OnChange = [this](TField&) { sourceGuard_.Run([this] { SourceEntered(); }); };
    // Shows the new net at once while the user types. ValidateHeader computes it again at save, so
    // the stored figure does not depend on this handler having run.
    HeaderField("Extra_cost").OnChange = [this](TField&) {
        F1("Net_cost").SetValue(NetCost());
    };
    for (auto [name, arabic, english] :
         {std::tuple{"Serial_id", "رقم الفاتورة", "Invoice no."}, std::tuple{"Trans_date", "التاريخ", "Date"},
          std::tuple{"Extra_cost", "مصاريف إضافية", "Extra cost"}})
        HeaderField(name).DisplayLabel = ByLanguage(arabic, english);
    // Gross and ExpText exist only in the data set and are worked out per record; they are not
    // columns of Trans_b.
    db2.AddField("Gross", db::FieldType::Money, TFieldKind::fkCalculated);
    db2.AddField("ExpText", db::FieldType::Text, TFieldKind::fkCalculated);
    db2.OnCalcFields = [this](Tx60ADODataSet& ds) {
        // Only paid units have a value: 3 paid and 1 bonus unit at a cost of 5 show 15, not 20.
        ds.FieldByName("Gross").SetValue(FieldAsCurr(ds.FieldByName("Qty")) * FieldAsCurr(ds.FieldByName("Cost")));
        // An expiry of 0 means the line has none and shows as an empty text instead of being
        // formatted as a date.
        const int32_t expiry = FieldAsInt(ds.FieldByName("Exp_date"));
        ds.FieldByName("ExpText").SetValue(expiry == 0 ? std::string() : SessionDateText(expiry));
    };
    for (auto [name, arabic, english] :
         {std::tuple{"Qty", "الكمية", "Qty"}, std::tuple{"Bonus_Qty", "البونص", "Bonus"}})
        LineField(name).DisplayLabel = ByLanguage(arabic, english);
}

// ---- the header ----

void TPurchaseReject::HeaderDefaults() {
    sourceGuard_.Run([this] {
        // The order matters: Net_cost comes after Extra_cost, so whatever the change handler of
        // Extra_cost puts into it is overwritten with zero.
        for (const char* zero : {"Store_id", "Serial_id", "Items_cost", "Extra_cost", "Net_cost", "Amount", "Disc_a",
                                 "Disc_b", "Vendor_id"})
            F1(zero).SetValue(0);
        F1("Cust_id").SetValue(-1);
        F1("Postponed").SetValue(false);
        NamesShown();
    });
    ShowHeaderState();
}

void TPurchaseReject::NamesShown() {
    const db::RecordSet vendor =
        Conn().Db().Query("Select Vendor_Code, Vendor_name, Vendor_nameE From Vendors Where Vendor_id = ?",
                          {FieldAsInt(F1("Vendor_id"))});
    // A vendor is shown only once an invoice number is entered. Without this test a vendor row
    // that happened to match the default id 0 would appear on an empty return.
    const bool any = FieldAsInt(F1("Serial_id")) > 0 && !vendor.Empty();
    F1("Vendor_Code").SetValue(any ? vendor.Value(0, 0) : Variant());
    F1("Vendor_nameA").SetValue(any ? vendor.Value(0, 1) : Variant());
    F1("Vendor_NameE").SetValue(any ? vendor.Value(0, 2) : Variant());
    const db::RecordSet store = Conn().Db().Query("Select Store_name, Store_nameE From Stores Where Store_id = ?",
                                                  {FieldAsInt(F1("Store_id"))});
    F1("Store_nameA").SetValue(store.Empty() ? Variant() : store.Value(0, 0));
    F1("Store_NameE").SetValue(store.Empty() ? Variant() : store.Value(0, 1));
}

// The invoice must be a live bought invoice of this store, neither deleted nor postponed.
void TPurchaseReject::SourceEntered() {
    // A cleared box counts as invoice 0. When no invoice matches, vendor and store become 0 while
    // the typed number stays visible; the zero store then makes ValidateHeader refuse the save
    // with message 5.
    const int32_t number = F1("Serial_id").IsNull() ? 0 : FieldAsInt(F1("Serial_id"));
    const db::RecordSet rs = Conn().Db().Query(
        "Select Vendor_id, Store_id From Trans_a Where Trans_type = 5 And Trans_ID = ? And Store_id = ? And Deleted = "
        "0 And Postponed = 0",
        {number, StoreId()});
    F1("Vendor_id").SetValue(rs.Empty() ? Variant(0) : rs.Value(0, 0));
    F1("Store_id").SetValue(rs.Empty() ? Variant(0) : rs.Value(0, 1));
    NamesShown();
    ShowHeaderState();
}

void TPurchaseReject::PickInvoice() {
    // Does nothing once lines exist, since each line's Return_id names a row of the present
    // invoice.
    if (!db1.Active() || HasLines()) return;
    CheckCanEdit();
    PickVendorInvoice(
        [this](TUniFormVendorInvoice& picker, ui::TModalResult r) {
            // Tested again because the picker answers later, and by then the data set may have
            // been closed or lines added.
            if (r != ui::mrOk || !db1.Active() || HasLines()) return;
            // OK without a chosen invoice drops the header's pending changes, whereas closing the
            // picker any other way leaves them as they are.
            if (picker.Trans_id == 0) {
                if (Editing(db1)) CancelHeader();
                return;
            }
            // Editing starts only when there is a number to store, so looking into the picker does
            // not leave the header in edit state. Setting Serial_id then fills vendor and store
            // through SourceEntered.
            if (!Editing(db1)) db1.Edit();
            F1("Serial_id").SetValue(picker.Trans_id);
        },
        "Store_id = ? And Postponed = 0", {StoreId()});
}

void TPurchaseReject::PickDate() { PickHeaderDate(xTrans_date, false); }

void TPurchaseReject::ValidateHeader() {
    if (FieldAsInt(F1("Serial_id")) <= 0 || FieldAsInt(F1("Store_id")) <= 0) Refuse(5);
    if (Conn().DCount("Stores", "Store_id = ?", {FieldAsInt(F1("Store_id"))}) == 0) Refuse(19);
    // A new return has no stored source, so it is treated as having a changed one and gets the
    // stricter store check below.
    const bool stored = db1.State() == TDataSetState::dsEdit;
    const bool sourceChanged = !stored || Changed(F1("Serial_id")) || Changed(F1("Store_id"));
    // The lines are counted under the stored key. Live lines have already booked their quantities
    // on rows of the stored invoice, so another invoice would leave those bookings behind on the
    // old one.
    if (stored && sourceChanged &&
        Conn().DCount("Trans_b", KeyCondition("") + " And Deleted = 0", HeaderKeyValues(true)) > 0)
        RefuseHeaderChange(200);
    // The invoice as stored now: its vendor is the one debited, whatever the request said.
    // A new source is an invoice of the current store.
    const db::RecordSet source = Conn().Db().Query(
        "Select Vendor_id, Trans_date From Trans_a Where Store_id = ? And Trans_type = 5 And Trans_ID = ? And Deleted "
        "= 0 And Postponed = 0",
        {FieldAsInt(F1("Store_id")), FieldAsInt(F1("Serial_id"))});
    // A stored return that keeps its invoice may be saved while another store is current; choosing
    // or changing the invoice is possible only from the invoice's own store.
    if (source.Empty() || (sourceChanged && FieldAsInt(F1("Store_id")) != StoreId())) Refuse(5);
    if (!(source.Value(0, 0) == F1("Vendor_id").Value())) F1("Vendor_id").SetValue(source.Value(0, 0));
    const int32_t date = FieldAsInt(F1("Trans_date"));
    // The date has to be proven valid before it is compared. Dates are whole numbers in year,
    // month, day order, so the plain comparison below is chronological: for an invoice of 20240301
    // a return of 20240229 is refused, and one of the same day passes.
    if (date <= 0 || !IsValidIntDate(date)) Refuse(201);
    // Goods go back to the vendor after they came from him.
    if (date < source.Value(0, 1).AsInt()) Refuse(203);
    if (FieldAsCurr(F1("Extra_cost")) < Currency()) Refuse(7);
    // The return keeps the net it was saved with while its figures and its invoice stay.
    F1("Net_cost").SetValue(NetCostKeptOr(NetCost(), {"Items_cost", "Extra_cost"}, !sourceChanged));
}

// The sum of Items_cost and Extra_cost is only the starting figure: the invoice, the return's
// number and the firm's settings go into the result as well. Callers should therefore not replace
// this with a plain addition.
Currency TPurchaseReject::NetCost() {
    return ReturnNetCost(Conn().Db(), kPurchaseReturn, int16_t(FieldAsInt(F1("Store_id"))),
                         FieldAsInt(F1("Trans_ID"), true), FieldAsInt(F1("Serial_id")),
                         FieldAsCurr(F1("Items_cost")) + FieldAsCurr(F1("Extra_cost")), FirmSettings());
}

// A number of zero or below means no invoice is chosen yet, so there is no row to claim.
void TPurchaseReject::LockInvoice(int32_t storeId, int32_t number) {
    if (number <= 0) return;
    ClaimRows(Conn().Db(), "Trans_a", "Store_id = ? And Trans_type = 5 And Trans_ID = ?", {storeId, number});
}

// The cash box first, then the invoices the return settles (the stored one and the chosen
// one, in number order), then the return's own row (the document form's claim).
void TPurchaseReject::TakeUnitLocks() {
    Cash().LockCashBox();
    // Without a header record there is no invoice to settle, and the cash box alone is claimed.
    if (!db1.Active() || db1.IsEmpty()) return;
    std::vector<std::pair<int32_t, int32_t>> invoices{{FieldAsInt(F1("Serial_id")), FieldAsInt(F1("Store_id"))}};
    // An edit may have moved the return to another invoice. UpdateInvoiceLedger then writes to
    // both the old and the new one, so both have to be claimed.
    if (db1.State() != TDataSetState::dsInsert)
        invoices.emplace_back(FieldAsInt(F1("Serial_id"), true), FieldAsInt(F1("Store_id"), true));
    // If one return moves from invoice 9 to 4 while another moves from 4 to 9, both claim 4 first
    // and one simply waits. In unsorted order each could hold what the other needs. Sorting also
    // brings equal pairs together, which unique needs to reduce an unchanged invoice to one claim.
    std::sort(invoices.begin(), invoices.end());
    invoices.erase(std::unique(invoices.begin(), invoices.end()), invoices.end());
    for (const auto& [number, store] : invoices) LockInvoice(store, number);
}

// Adds delta to what is settled on the invoice; a negative delta takes it back. With stored set,
// the invoice is found by the header's loaded values, so a reversal reaches the old invoice even
// after Serial_id was changed. The sum is made in the database, not from a value read earlier.
void TPurchaseReject::MoveInvoiceAmount(Currency delta, bool stored) {
    if (delta == Currency()) return;
    Conn().Db().Execute(
        "Update Trans_a Set Amount = Round(Amount + ?, 4) Where Store_id = ? And Trans_type = 5 And Trans_ID = ?",
        {delta, FieldAsInt(F1("Store_id"), stored), FieldAsInt(F1("Serial_id"), stored)});
}

// The stored net cost taken back from the stored vendor, month and invoice; the new one
// debited to the vendor and settled on the invoice.
void TPurchaseReject::UpdateInvoiceLedger() {
    TCashLedger& cash = Cash();
    // Reversing in full and posting anew covers a changed vendor, month or invoice as well as a
    // changed amount. A net of 110 edited to 80 on the same invoice takes back 110 and adds 80, so
    // its Amount falls by 30. A new return has nothing to take back.
    if (db1.State() == TDataSetState::dsEdit) {
        const Currency oldNet = FieldAsCurr(F1("Net_cost"), true);
        if (oldNet != Currency()) {
            if (!PostVendorLedgerFromFields(cash, F1("Vendor_id"), F1("Trans_date"), true, -oldNet, Currency()))
                ErrorAbort(cash.ErrorMessage());
            MoveInvoiceAmount(-oldNet, true);
        }
    }
    const Currency net = FieldAsCurr(F1("Net_cost"));
    // Comes after the reversal on purpose: an edit down to zero still takes the old amount back
    // and then posts nothing new.
    if (net == Currency()) return;
    if (!PostVendorLedgerFromFields(cash, F1("Vendor_id"), F1("Trans_date"), false, net, Currency()))
        ErrorAbort(cash.ErrorMessage());
    MoveInvoiceAmount(net, false);
}

// A new date carries the lines' item-ledger movements to its month.
void TPurchaseReject::ApplyHeaderChangesToLines() {
    // Only the lines' movements are handled here; the vendor's amount changes month in
    // UpdateInvoiceLedger, which reverses it under the stored date.
    if (!Changed(F1("Trans_date"))) return;
    MoveDocumentDate(Stock(), Conn().Db(), int16_t(FieldAsInt(F1("Store_id"))), 6, FieldAsInt(F1("Trans_ID")),
                     FieldAsInt(F1("Trans_date")));
}

// The invoice lines get their returned quantities back and the invoice what the return
// settled; the engine then reverses stock, the item ledger and the vendor's debit.
void TPurchaseReject::DeleteDocument() {
    // Read before the base form deletes the document, because the condition asks for lines that
    // are still live.
    const db::RecordSet lines = Conn().Db().Query(
        "Select Return_id, Qty_out From Trans_b Where " + KeyCondition("") + " And Deleted = 0", HeaderKeyValues(true));
    // Each line subtracts its own share from its invoice row, leaving what other returns took: a
    // row with 24 returned, 12 of them by this line, keeps 12. Two lines of the same invoice row
    // simply subtract twice.
    for (size_t r = 0; r < lines.RowCount(); ++r)
        Conn().Db().Execute(
            "Update Trans_b Set Qty_out = Round(Qty_out - ?, 4) Where Store_id = ? And Trans_type = 5 And Trans_id = ? "
            "And Row_id = ?",
            {CurrencyOf(lines.Value(r, 1)), FieldAsInt(F1("Store_id")), FieldAsInt(F1("Serial_id")),
             lines.Value(r, 0)});
    // Only the invoice's Amount is corrected here. Posting the vendor too would reverse the debit
    // twice, as the engine called through the base form already does it.
    MoveInvoiceAmount(-FieldAsCurr(F1("Net_cost")), true);
    TDocumentForm::DeleteDocument();
}

// A return without lines that carried an extra cost: its debit and the invoice's settled
// amount are taken back before its row goes.
void TPurchaseReject::BeforeDropEmpty() {
    // Here the vendor is posted by hand, unlike in DeleteDocument, which leaves that to the
    // engine. The reversal uses the stored vendor, month and invoice.
    const Currency net = FieldAsCurr(F1("Net_cost"));
    if (net == Currency()) return;
    if (!PostVendorLedgerFromFields(Cash(), F1("Vendor_id"), F1("Trans_date"), true, -net, Currency()))
        ErrorAbort(Cash().ErrorMessage());
    MoveInvoiceAmount(-net, true);
}

bool TPurchaseReject::LinesLocked() {
    // No header means nothing to protect yet; otherwise a deleted return, or one posted to
    // accounts, keeps its lines as they are.
    if (!HasHeader()) return false;
    return IsDeleted() || F1("Posted").AsBoolean();
}

void TPurchaseReject::HeaderShown() { ShowHeaderState(); }

// The invoice stays once the return has lines.
void TPurchaseReject::ShowHeaderState() {
    // Mirrors on screen what ValidateHeader enforces with message 200. When the last line is gone,
    // the invoice can be chosen again.
    const bool lines = HasLines();
    xSerial_id.ReadOnly = lines;
    btnInvoice.Enabled = !lines;
}

// ---- the lines ----

void TPurchaseReject::LineDefaults() {
    lineGuard_.Run([this] {
        // A Return_id of 0 marks a line that has no invoice row yet. PickReturnLine and LineSpace
        // test for it, so it must not be left null or given another starting value.
        for (const char* zero : {"Return_id", "Qty", "Bonus_Qty", "Qty_in", "Qty_out", "Cost", "Price", "Disc_a",
                                 "Disc_b", "Unit_qty", "Serial_id"})
            F2(zero).SetValue(0);
        F2("TaxAmount").SetValue(0.0);
        F2("TaxPercent").SetValue(0.0);
        F2("Unit_id").SetValue(0);
        F2("Item_id").SetValue(std::string());
    });
}

void TPurchaseReject::LineAdded() {
    // A new line is useless without an invoice row, so the picker opens at once.
    if (db2.State() == TDataSetState::dsInsert) PickReturnLine();
}

void TPurchaseReject::PickReturnLine() {
    if (!HasHeader() || !Editing(db2)) return;
    ShowPurchaseSelectItem(
        [this](TPurchaseSelectItem& picker, ui::TModalResult r) {
            if (!Editing(db2)) return;
            if (r != ui::mrOk || picker.Row_id == 0) {
                // Leaving the picker without a row removes a freshly added line, but a line that
                // already has its invoice row survives the cancelled second choice.
                if (db2.State() == TDataSetState::dsInsert && FieldAsInt(F2("Return_id")) == 0) CancelLine();
                return;
            }
            LoadReturnLine(picker.Row_id);
        },
        int16_t(FieldAsInt(F1("Store_id"))), FieldAsInt(F1("Serial_id")), false);
}

// The invoice line's item, batch, expiry, unit and net unit cost; the user types the
// quantities.
void TPurchaseReject::LoadReturnLine(int32_t rowId) {
    // When the invoice row cannot be read, the message is shown and the line keeps its former
    // values. What is filled in below serves the display; CheckLine reads the row again and
    // overwrites these fields at save.
    const std::optional<TInvoiceLine> source = SourceLine(rowId);
    if (!source) {
        ShowMsg(this, Fx.GetItem(2));
        return;
    }
    lineGuard_.Run([&] {
        F2("Return_id").SetValue(rowId);
        F2("Item_id").SetValue(source->item);
        F2("Batch_id").SetValue(source->batch);
        F2("Exp_date").SetValue(source->expiry);
        F2("Unit_id").SetValue(int(source->unit));
        F2("Unit_qty").SetValue(source->unitQty);
        F2("Cost").SetValue(source->unitValue);
    });
    ShowLineNames();
    // Column 5, counted from 0, is Qty in the order AddLineColumns sets up, the first one the user
    // types in. Moving columns there means changing this number.
    if (const int qty = 5; qty < int(G.Columns().size())) G.SetCol(qty);
}

// Space in the item's columns: a line without its invoice line picks one; another is edited.
void TPurchaseReject::LineSpace(const std::string&) {
    if (!db2.Active()) return;
    // Only a line already being edited and still without an invoice row opens the picker; a stored
    // line goes into edit mode for its quantities instead.
    if (Editing(db2) && FieldAsInt(F2("Return_id")) == 0) {
        PickReturnLine();
        return;
    }
    if (db2.IsEmpty()) return;
    if (!Editing(db2)) db2.Edit();
    G.SetCol(std::min(2, int(G.Columns().size()) - 1));
}

// A live line (row rowId) of the header's invoice as stored, with the value the invoice
// charged for each of its paid units; none when there is none.
std::optional<TInvoiceLine> TPurchaseReject::SourceLine(int32_t rowId) {
    return InvoiceLineToReturn(Conn().Db(), kPurchaseReturn, int16_t(FieldAsInt(F1("Store_id"))),
                               FieldAsInt(F1("Serial_id")), rowId);
}

TInvoiceLine TPurchaseReject::CheckLine() {
    // Checked for every line, since the invoice may have been deleted or postponed after the
    // return's header was saved.
    if (Conn().DCount("Trans_a", "Store_id = ? And Trans_type = 5 And Trans_ID = ? And Deleted = 0 And Postponed = 0",
                      {FieldAsInt(F1("Store_id")), FieldAsInt(F1("Serial_id"))}) == 0)
        Refuse(5);
    // A stored line must stay on its invoice row. PostLineToStock books only the difference to the
    // old quantity on the current row, so with another row the old quantity would stay on the
    // former one.
    if (db2.State() == TDataSetState::dsEdit && Changed(F2("Return_id"))) Refuse(2);
    const std::optional<TInvoiceLine> found = SourceLine(FieldAsInt(F2("Return_id")));
    if (!found) Refuse(2);
    const TInvoiceLine& source = *found;
    // Whatever the line held for item, batch, expiry, unit and cost is replaced by the invoice's
    // values, so stock and amounts rest on what was bought and not on the screen's copy.
    F2("Item_id").SetValue(source.item);
    F2("Batch_id").SetValue(source.batch);
    F2("Exp_date").SetValue(source.expiry);
    F2("Unit_id").SetValue(int(source.unit));
    F2("Unit_qty").SetValue(source.unitQty);
    F2("Cost").SetValue(source.unitValue);
    // A negative cost would credit the vendor through a return.
    if (source.unitValue < Currency()) Refuse(202);
    const Currency qty = FieldAsCurr(F2("Qty")), bonus = FieldAsCurr(F2("Bonus_Qty"));
    // Both quantities are tested for a negative before the sum: -1 paid with 3 bonus would
    // otherwise pass as 2. A return of bonus units alone is allowed, as 0 paid and 1 bonus make
    // one unit.
    if (qty < Currency() || bonus < Currency() || qty + bonus < Currency(1)) Refuse(8);
    // Paid and bonus units are limited apart, over every return of the invoice line: a
    // bonus unit never goes back as a paid one.
    const TReturnedUnits elsewhere =
        UnitsReturnedElsewhere(Conn().Db(), kPurchaseReturn, int16_t(FieldAsInt(F1("Store_id"))),
                               FieldAsInt(F1("Serial_id")), FieldAsInt(F2("Return_id")), FieldAsInt(F1("Trans_ID")),
                               db2.State() == TDataSetState::dsInsert ? -1 : FieldAsInt(F2("Row_id"), true));
    // The cases have no break because Refuse does not come back; if it did, a bonus excess would
    // run on into the message for paid units.
    switch (ReturnExcess(source, elsewhere, qty, bonus)) {
        case TReturnExcess::Bonus:
            Refuse(118);
        case TReturnExcess::Paid:
            Refuse(119);
        case TReturnExcess::None:
            break;
    }
    return source;
}

// Bonus units leave the store like paid ones: 2 paid and 1 bonus carton of 12 pieces make 36. The
// product can overflow, which PrepareLine catches.
Currency TPurchaseReject::BaseQuantity() {
    return FieldAsCurr(F2("Unit_qty")) * (FieldAsCurr(F2("Qty")) + FieldAsCurr(F2("Bonus_Qty")));
}

std::string TPurchaseReject::ItemName(const std::string& itemId) {
    return Conn().DLookup("Items", RTL() ? "Name_a" : "Name_e", "Item_id = ?", {itemId}).AsString();
}

// Both sides in base units: what the invoice line has left (its own earlier return of this
// line given back), and the store's balance of the batch.
void TPurchaseReject::PrepareLine() {
    // Has to come first: it fills Unit_qty from the invoice, and BaseQuantity multiplies by it.
    const TInvoiceLine source = CheckLine();
    NumberLine();
    Currency out;
    // A quantity too large for the multiplication is shown as an invalid quantity instead of
    // escaping as an exception.
    try {
        out = BaseQuantity();
    } catch (const std::overflow_error&) {
        Refuse(8);
    }
    const bool inserting = db2.State() == TDataSetState::dsInsert;
    // What this line took out when it was last saved is already in the invoice row's returned
    // quantity and already gone from stock, so it is added back in both limits. With 24 bought and
    // 12 returned by this very line, the limit is 24 - 12 + 12 = 24.
    const Currency own = inserting ? Currency() : FieldAsCurr(F2("Qty_out"), true);
    if (out > source.moved - source.returned + own) Refuse(9);
    const std::string item = TrimCopy(F2("Item_id").AsString());
    // With 5 pieces in stock and 12 taken by the stored line, an edit may go up to 17. Without
    // adding the 12, even saving the line unchanged would be refused.
    const Currency balance =
        Stock().GetCurrentItemAmount(item, FieldAsInt(F1("Store_id")), source.batch, source.expiry) + own;
    if (out > balance) {
        std::string text = Fx.GetItem(120);
        text = ReplaceWithFlags(text, "@1", item, rfReplaceAll);
        text = ReplaceWithFlags(text, "@2", ItemName(item), rfReplaceAll);
        text = ReplaceWithFlags(text, "@3", balance.ToString(), rfReplaceAll);
        ErrorAbort(std::string(kOutFromStockTag) + "\r\n" + text);
    }
    SetBaseQuantity();
    // Set only for a new line; a later change of the return's date reaches stored lines through
    // ApplyHeaderChangesToLines.
    if (inserting) F2("Trans_date").SetValue(F1("Trans_date").Value());
    // Comes after all the checks above, so a line they refuse has moved neither stock nor the
    // invoice row.
    PostLineToStock();
}

void TPurchaseReject::MoveReturnedQuantity(Currency delta, bool stored) {
    if (delta == Currency()) return;
    const db::Params key{FieldAsInt(F1("Store_id"), stored), FieldAsInt(F1("Serial_id"), stored),
                         FieldAsInt(F2("Return_id"), stored)};
    // Giving units back needs no limit and does not ask whether the invoice row is still live, so
    // a reversal is not blocked by the row's state.
    if (delta < Currency()) {
        Conn().Db().Execute(
            "Update Trans_b Set Qty_out = Round(Qty_out + ?, 4) Where Store_id = ? And Trans_type = 5 And Trans_id = ? "
            "And Row_id = ?",
            {delta, key[0], key[1], key[2]});
        return;
    }
    // Of two returns of the last units of a line, the second finds nothing left.
    if (Conn().Db().Execute("Update Trans_b Set Qty_out = Round(Qty_out + ?, 4) Where Store_id = ? And Trans_type = 5 "
                            "And Trans_id = ? And Row_id = ? And Deleted = 0 And Qty_in >= Round(Qty_out + ?, 4)",
                            {delta, key[0], key[1], key[2], delta}) == 0)
        Refuse(9);
}

// The goods leave the store (or only the difference of an edit) and the invoice line's
// returned quantity follows.
void TPurchaseReject::PostLineToStock() {
    // Qty_out must already hold the new base quantity here. An edit from 12 to 36 adds 24 to the
    // invoice row, and one from 12 to 6 passes -6 and takes the path for giving back.
    PostDocumentLine(Stock(), db2, "Qty_out", true);
    const bool inserting = db2.State() == TDataSetState::dsInsert;
    const Currency old = inserting ? Currency() : FieldAsCurr(F2("Qty_out"), true);
    MoveReturnedQuantity(FieldAsCurr(F2("Qty_out")) - old, false);
}

void TPurchaseReject::ReverseLine() {
    // Both steps take the stored quantity, and the invoice row is found by the stored keys, so
    // values typed but not saved do not change what is taken back.
    ReverseDocumentLine(Stock(), db2, "Qty_out", true);
    MoveReturnedQuantity(-FieldAsCurr(F2("Qty_out"), true), true);
}

// Items_cost: quantity times the charged unit value (bonus quantities are not costed); the
// return that brings back the invoice's last paid unit settles it exactly. The header's save
// reposts the vendor's debit and the invoice's settled amount.
void TPurchaseReject::RecalcTotals() {
    // The total is worked out afresh from the stored return and invoice instead of being adjusted
    // by the changed line, so earlier differences are not carried along.
    PostHeaderTotals(
        {{"Items_cost", ReturnItemsCost(Conn().Db(), kPurchaseReturn, int16_t(FieldAsInt(F1("Store_id"), true)),
                                        FieldAsInt(F1("Trans_ID"), true), FieldAsInt(F1("Serial_id"), true))}});
}

TPurchaseReject& PurchaseReject() {
    // Must stay ahead of the form's creation: no result is tested here, so a refusal can prevent
    // the opening only by leaving this function. StartNumber is reset before Show, as the
    // session's form may still hold one from an earlier opening.
    CheckOpenPermission("Purchase_Reject");
    TPurchaseReject& form = UniMainModule().Form<TPurchaseReject>();
    form.StartNumber = 0;
    form.Show();
    return form;
}

}  // namespace tallyra
