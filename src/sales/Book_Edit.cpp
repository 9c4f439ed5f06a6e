/*
 * Edits item bookings, the documents of type 9 in Trans_a and Trans_b, which hold stock reserved
 * until they are cancelled or become a sales invoice. ValidateLine checks a line, PostLineToStock
 * takes its reservation and ReverseLine gives it back. On a header save ValidateHeader keeps the
 * stored delivery state in stateBefore_, and HeaderPosted, which must follow it, logs the change
 * and releases a cancelled booking. LinesLocked tells the buttons, SetState and ConvertToInvoice
 * whether the booking is still open. Find and ClearFind set findWeb_ and findState_, from which
 * ListFilter builds the list's condition.
 */
#include "sales/Book_Edit.h"

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "engine/DocumentLines.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "lib/DataSetSource.h"
#include "lib/IntDates.h"
#include "masterdata/Select_Item_Stock.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "sales/BookingStates.h"
#include "sales/Rep442_1_Booking.h"
#include "sales/SalesConversion.h"
#include "sales/SalesDocumentForm.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Runs as a static initializer, so the screen and its procedure are registered before main starts.
// The procedure opens the form only once a branch is selected.
const TRegistrar registration([] {
    RegisterScreen("Book_Edit", "Items booking details", "سند حجز أصناف");
    RegisterProc("BookEdit", [] {
        if (CheckBranchSelected()) BookEdit();
    });
});

// Numbers of the two conversion messages, shared by the constructor's message table and
// ConvertToInvoice.
constexpr int kConfirmFx = 20, kPostedFx = 21;

// Puts the number in place of the first "@" only: "invoice no. (@)" with 57 gives "invoice no.
// (57)". A text without the mark comes back unchanged.
std::string WithNumber(std::string text, int32_t number) {
    const size_t at = text.find('@');
    if (at != std::string::npos) text.replace(at, 1, std::to_string(number));
    return text;
}

}  // namespace

// Evaluated as an argument of the base constructor, before the form's members exist, so it must
// not use them. That is why it asks IsArabicSession() for the language.
TDocumentMember TBookEdit::Describe() {
    TDocumentMember m;
    m.ScreenKey = "Book_Edit";
    m.HeaderTable = "Trans_a";
    m.HeaderKey = {"Store_id", "Trans_type", "Trans_ID"};
    m.NumberColumn = "Trans_ID";
    // The type that marks a booking in both tables; HeaderPosted and ApplyHeaderChangesToLines
    // pass the same 9 to the stock engine, so the three must agree.
    m.NewType = 9;
    m.HeaderSelect = HeaderSelectOf("Trans_a");
    m.HeaderAlias = "a";
    m.ListOrder = "Trans_date, Trans_ID";
    m.LineTable = "Trans_b";
    m.LineAlias = "b";
    m.LineSelect = LineSelectOf("Trans_b");
    m.ItemFields = {"Item_id", "ItemNameA", "ItemNameE"};
    m.UnitFields = {"Unit_id", "UnitNameA", "UnitNameE"};
    m.EnterJumpFields = {"ItemNameA", "ItemNameE"};
    m.SpaceFields = {"Batch_id", "Exp_date"};
    m.ItemPickerMask = 9;  // items that may be sold, not kits
    m.NotFoundFx = 1;
    m.DeletedFx = 11;
    m.PostedFx = 16;
    m.ConfirmDeleteFx = 12;
    m.AddNeedsLines = true;
    m.Deletion = TDocDeletion::StockEngine;
    // ListFilter keeps deleted bookings out unless Show_Del_Document, all but the cancelled
    // ones, which their cancellation deleted and which stay listed under their state.
    m.ListsDeleted = true;
    m.Print = [](int32_t store, int32_t number) { PrintRep442_1(store, number); };
    // The numbers 112 to 114 are the message entries with the same captions in the constructor's
    // table; the date has no entry there and carries 0. Both party searches lead to Cust_id, by
    // code or by the name in the session's language.
    m.Goto = {
        {TDocGotoKind::Number, "رقم الحجز", "Book no.", 112, {}, {}, {}, {}},
        {TDocGotoKind::PartyPrefix, "كود العميل", "Customer code", 113, "Cust_Code", "Customers", "Cust_id", "Cust_id"},
        {TDocGotoKind::PartyPrefix, "اسم العميل", "Customer name", 114, IsArabicSession() ? "Cust_name" : "Cust_nameE",
         "Customers", "Cust_id", "Cust_id"},
        {TDocGotoKind::Date, "تاريخ الحجز", "Book Date", 0, {}, {}, {}, {}},
    };
    // The status history beside the lines, read only.
    const bool arabic = IsArabicSession();
    // Left joins keep a history row whose user or state has no match, such as a change from or to
    // no state; only the name is then empty. LDeliveryState is joined twice, once for the state
    // before and once for the one after.
    m.Extra = TDocChildList{
        .Table = "Trans_A_Action_Log",
        .Select = std::string("Select l.*, u.User_name As User_name, s1.") + (arabic ? "Name_a" : "Name_e") +
                  " As BeforeName, s2." + (arabic ? "Name_a" : "Name_e") +
                  " As NextName From Trans_A_Action_Log l Left Join secUsers u On u.User_id = l.User_ID "
                  "Left Join LDeliveryState s1 On s1.Item_id = l.BeforeSate_ID "
                  "Left Join LDeliveryState s2 On s2.Item_id = l.NextSate_ID",
        .Alias = "l",
        .Key = {"Store_id", "Trans_type", "Trans_id", "Row_id"},
        .Order = "Row_id"};
    return m;
}

// The message numbers are bound by their use elsewhere: Describe names 1, 11, 12 and 16,
// ValidateLine refuses with 13 and SetState with 16. Renumbering an entry means changing those
// places too.
TBookEdit::TBookEdit(TUniMainModule& m)
    : TQuoteDocument(
          m, "BookEdit", Describe(),
          TQuoteRules{.ExtraCostRefused = false,
                      .DiscountFollowsOnDelete = false,
                      .MinQty = Currency(1),
                      .PriceZeroAllowed = true},
          {
              {1, "السجل المحدد غير موجود.", "The specified record not found."},
              {2, "تاريخ الحركة غير صحيح.", "Incorrect transaction date."},
              {3, "رقم العميل غير صحيح.", "Incorrect customer number."},
              {4, "العميل المحدد موقوف حالياً.", "The specified customer is currently suspended."},
              {5, "المندوب المحدد موقوف حالياً.", "The specified commissary is currently suspended."},
              {6, "نسبة أو قيمة الخصم غير صحيحة.", "Invalid discount percentage or amount."},
              {8, "وحدة القياس غير صحيحة.", "Incorrect measurement unit."},
              {9, "الكمية غير صحيحة.", "Invalid quantity."},
              {10, "السعر غير صحيح.", "Invalid price."},
              {11, "هذه الحركة ملغاة، لا يمكن تعديلها أو إلغاؤها.",
               "This transaction already deleted. Can't edit or delete."},
              {12, "سيتم إلغاء الحركة رقم (@).", "Attempt to delete transaction number (@)."},
              {13, "رقم الشحنة أو تاريخ انتهاء الصلاحية غير صحيح.", "Either batch number or expire date incorrect."},
              {16, "لا يمكن التعديل أو الإلغاء لأن هذه الحركة محولة إلى فاتورة مبيعات.",
               "Editing or deleteing is not allowed because this transaction is converted to sales invoice."},
              {19, "من فضلك أدخل رقم المستودع.", "please, Enter the Store No."},
              {kConfirmFx, "سيتم تحويل حجز الأصناف رقم (@) إلى فاتورة مبيعات",
               "Will post Items booking record (@) to a sales invoice"},
              {kPostedFx, "تم تحويل حجز الأصناف إلى فاتورة رقم (@)", "Items booking record posted to invoice no. (@)"},
              {112, "رقم الحجز", "Book no."},
              {113, "كود العميل", "Customer code"},
              {114, "اسم العميل", "Customer name"},
          }) {
    Setup.Caption(*this, "  سند حجز أصناف", "  Items booking details");
    BuildLayout();
    AddColumns({{"Item_id", "رقم الصنف", "Item code", 90},
                {RTL() ? "ItemNameA" : "ItemNameE", "اسم الصنف", "Item name", 180, true},
                {"Batch_id", "رقم الشحنة", "Batch", 70},
                {"Exp_date", "تاريخ الانتهاء", "Exp. date", 80},
                {RTL() ? "UnitNameA" : "UnitNameE", "الوحدة", "Unit", 80, true},
                {"Qty", "الكمية", "Qty", 60},
                {"Price", "السعر", "Price", 80},
                {"Disc_a", "الخصم", "Disc.A", 70},
                {"Disc_b", "الخصم %", "Disc.%", 70},
                {"TaxAmount", "الضريبة", "Tax", 70},
                {"TaxPercent", "نسبة الضريبة", "Tax %", 90},
                {"Gross", "الصافي", "Net", 100, true}});
    struct THistoryColumn {
        const char* field;
        const char *titleA, *titleE;
        int width;
    };
    for (const THistoryColumn& c :
         {THistoryColumn{"Row_id", "م", "No.", 50}, THistoryColumn{"Trans_date", "التاريخ", "Date", 90},
          THistoryColumn{"Trans_Time", "الوقت", "Time", 60}, THistoryColumn{"User_name", "المستخدم", "User", 140},
          THistoryColumn{"BeforeName", "الحالة السابقة", "Previous state", 170},
          THistoryColumn{"NextName", "الحالة الحالية", "Current state", 170}}) {
        G3.AddColumn(c.field, c.titleE, c.width).ReadOnly = true;
        // The index is that of the column just added, the last one. AddColumn gave it the English
        // title, and this call supplies both languages.
        Setup.Column(G3, int(G3.Columns().size()) - 1, c.titleA, c.titleE);
    }
    InitDocumentForm();
}

TBookEdit::~TBookEdit() = default;

// Places the controls this form adds to the base document, binds the header fields and sets the
// handlers. The handlers run later, on a click, so they test for an open data set themselves.
void TBookEdit::BuildLayout() {
    SetClientSize(1180, 660);
    pnlHeader.Height = 156;
    PlaceLabelled(lblInvoice, xSerial_id, 575, 6, 90);
    PlaceLabelled(lblTax, xTaxAmount, 575, 34, 70);
    xTaxPercent.SetBounds(750, 34, 35, 24);
    PlaceLabelled(lblState, cbState, 10, 124, 200);
    btnClearState.SetBounds(315, 124, 34, 24);
    chkWeb.SetBounds(360, 126, 200, 20);
    // The invoice number is shown, not typed: a value above 0 makes LinesLocked close the booking.
    xSerial_id.ReadOnly = true;
    // The tax is its lines' (their typed tax, a web order's as the cart showed it).
    xTaxAmount.ReadOnly = true;
    xSerial_id.BindField(ds1(), "Serial_id");
    xTaxAmount.BindField(ds1(), "TaxAmount");
    xTaxPercent.BindField(ds1(), "TaxPercent");
    // The state may be cleared: the history then records the change to none.
    btnClearState.OnClick = [this] {
        if (!db1.Active()) return;
        // A data set takes field values only while it is being edited or inserted, so a click on a
        // merely displayed booking starts the edit. The change is stored with the next header
        // save.
        if (!Editing(db1)) db1.Edit();
        F1("DeliveryStatus_id").SetValue(Variant());
    };
    chkWeb.OnClick = [this] {
        if (!db1.Active()) return;
        if (!Editing(db1)) db1.Edit();
        F1("ISWebSite").SetValue(chkWeb.Checked() ? 1 : 0);
    };
    // Starts at 584, right of four tool button places of 144. With a step of 174 the three buttons
    // stand at 584, 758 and 932, and the last ends at 1102, inside the client width of 1180.
    int x = 4 * 144 + 8;
    for (auto [button, state] : {std::pair{&btnHandedOver, kDeliveredToCustomer},
                                 std::pair{&btnSentBack, kSentBackByCustomer}, std::pair{&btnDone, kProcessDone}}) {
        button->SetBounds(x, 4, 170, 28);
        x += 174;
        // A plain copy for the handler to keep: the loop's own variable is gone when the button is
        // clicked, and a structured binding cannot be captured by a lambda before C++20.
        const int16_t chosen = state;
        button->OnClick = [this, chosen] { SetState(chosen); };
    }
    PlaceToolButton(btnConvert, 0);
    btnConvert.Width = 110;  // its caption is longer than a standard tool button's
    btnConvert.OnClick = [this] { ConvertToInvoice(); };
    Toolbar3.Visible = false;
    pnlSearch.Align = ui::alBottom;
    pnlSearch.Height = 36;
    cbFindState.SetBounds(8, 6, 240, 24);
    chkFindWeb.SetBounds(260, 8, 180, 20);
    btnFind.SetBounds(450, 4, 100, 28);
    btnClear.SetBounds(556, 4, 100, 28);
    btnFind.OnClick = [this] { Find(); };
    btnClear.OnClick = [this] { ClearFind(); };
    Setup.Caption(lblNumber, "رقم الحجز", "Book no.")
        .Caption(lblInvoice, "رقم الفاتورة", "Invoice no.")
        .Caption(lblTax, "الضريبة", "Tax")
        .Caption(lblState, "حالة الطلب", "Order Status")
        .Caption(btnClearState, "×", "×")
        .Caption(chkWeb, "طلب من الموقع", "IS Web Site Order")
        .Caption(chkFindWeb, "طلب من الموقع", "IS Web Site Order")
        .Caption(btnFind, "بحث", "Find")
        .Caption(btnClear, "مسح", "Clear")
        .Caption(btnHandedOver, "تم التسليم للعميل", "Delivered to customer")
        .Caption(btnSentBack, "أعاده العميل", "Customer send it back")
        .Caption(btnDone, "تمت العملية", "Process done")
        .Caption(btnConvert, "تحويل لفاتورة", "Convert to Inv");
}

void TBookEdit::OpenLookups() {
    // The base opens its own lookups first. The state combo is then bound to the header's
    // DeliveryStatus_id, while the search bar's combo is filled by hand and bound to no field.
    TQuoteDocument::OpenLookups();
    SetupLookupCombo(*this, cbState, states_, statesSource_,
                     "Select Item_id, Name_a As NameA, Name_e As NameE From LDeliveryState Order By Item_id",
                     "DeliveryStatus_id", "Item_id", "NameA", "NameE", &ds1());
    // The search bar's states as "code: name".
    cbFindState.Clear();
    // Columns are code, Arabic name and English name, so index 1 or 2 picks the session's
    // language. The combo was cleared before, or a second opening would list each state twice.
    const db::RecordSet states =
        Conn().Db().Query("Select Item_id, Name_a, Name_e From LDeliveryState Order By Item_id");
    for (size_t r = 0; r < states.RowCount(); ++r)
        cbFindState.AddCodeName(states.Value(r, 0).AsString(), states.Value(r, RTL() ? 1 : 2).AsString());
}

void TBookEdit::HeaderDefaults() {
    TQuoteDocument::HeaderDefaults();
    F1("Vendor_id").SetValue(-1);
    // No invoice yet. Together with an unset Posted this keeps a new booking open in LinesLocked.
    F1("Serial_id").SetValue(0);
    F1("ISWebSite").SetValue(0);
    F1("TaxAmount").SetValue(0.0);
    F1("TaxPercent").SetValue(0.0);
}

void TBookEdit::LineDefaults() {
    TQuoteDocument::LineDefaults();
    // Qty_out is the quantity a line reserves, so a new line starts with nothing reserved.
    for (const char* zero : {"Batch_id", "Exp_date", "Qty_out"}) F2(zero).SetValue(0);
    F2("TaxAmount").SetValue(0.0);
    F2("TaxPercent").SetValue(0.0);
}

// The booking keeps its tax as typed, within the bounds every typed tax keeps.
void TBookEdit::CheckTypedTax(Tx60ADODataSet& row) {
    // An empty tax field counts as 0, so a row without a tax amount or percentage is checked as if
    // zero had been typed.
    auto value = [&](const char* name) {
        const TField& f = row.FieldByName(name);
        return f.IsNull() ? 0.0 : f.AsFloat();
    };
    if (!TaxInRange(value("TaxAmount"), value("TaxPercent"))) ErrorAbort(TaxOutOfRangeText().Text(RTL()));
}

// Runs the base checks, then the tax, then batch and expiry. With UseExpireDate on, an item whose
// Use_date is set needs both a batch and an expiry above 0; one of the two is not enough. With the
// setting off the item is not looked up at all, but the calendar check at the end still applies.
void TBookEdit::ValidateLine() {
    TQuoteDocument::ValidateLine();
    CheckTypedTax(db2);
    if (Settings().UseExpireDate &&
        Conn().DLookup("Items", "Use_date", "Item_id = ?", {TrimCopy(F2("Item_id").AsString())}).AsBool() &&
        (FieldAsInt(F2("Batch_id")) <= 0 || FieldAsInt(F2("Exp_date")) <= 0))
        Refuse(13);
    // A scanned label or a typed cell may bring an expiry that is no day of the calendar.
    if (!IsValidExpiryDate(FieldAsInt(F2("Exp_date")))) Refuse(13);
}

// The old reservation given back and the new one taken, each with its item-ledger outflow in
// the booking's month, in the line's unit: a refused reservation leaves the old one as it
// was, with the engine's text.
void TBookEdit::PostLineToStock() {
    TTStock& stock = Stock();
    // Only an edited line has a stored reservation to give back; an inserted one goes straight to
    // the new quantity.
    if (db2.State() == TDataSetState::dsEdit) {
        // The argument true reads the value as stored, before the edit. A line changed from 3 to 5
        // first posts -3 and then 5, which leaves 5 reserved.
        const Currency old = FieldAsCurr(F2("Qty_out"), true);
        if (old > Currency()) {
            // Unit_qty is read as stored too: the old quantity must go back with the unit factor
            // it was taken with, even if the unit has been changed in the same edit.
            if (!PostReserveFromFields(stock, F2("Store_id"), F2("Item_id"), F2("Batch_id"), F2("Exp_date"),
                                       F2("Unit_id"), FieldAsCurr(F2("Unit_qty"), true), -old, true))
                ErrorAbort(stock.ErrorMessage());
            // The return is written as a negative outflow, with zero on the other side, so it
            // cancels the booking's earlier entry and does not look like goods received.
            PostItemLedgerFromFields(stock, F2("Store_id"), F2("Item_id"), F2("Trans_date"), Currency(), -old, true);
        }
    }
    const Currency qty = FieldAsCurr(F2("Qty_out"));
    // Taken after the old quantity is back, so the line's own former reservation does not count
    // against its new one.
    if (!PostReserveFromFields(stock, F2("Store_id"), F2("Item_id"), F2("Batch_id"), F2("Exp_date"), F2("Unit_id"),
                               FieldAsCurr(F2("Unit_qty")), qty, false))
        ErrorAbort(stock.ErrorMessage());
    PostItemLedgerFromFields(stock, F2("Store_id"), F2("Item_id"), F2("Trans_date"), Currency(), qty, false);
}

// Gives back what a line holds, using its stored values and not what may have been typed since.
// The reservation goes first; if the engine refuses it, the abort comes before the item ledger is
// touched.
void TBookEdit::ReverseLine() {
    TQuoteDocument::ReverseLine();
    TTStock& stock = Stock();
    const Currency old = FieldAsCurr(F2("Qty_out"), true);
    // A line that reserved nothing has nothing to return in stock or ledger.
    if (old == Currency()) return;
    if (!PostReserveFromFields(stock, F2("Store_id"), F2("Item_id"), F2("Batch_id"), F2("Exp_date"), F2("Unit_id"),
                               FieldAsCurr(F2("Unit_qty"), true), -old, true))
        ErrorAbort(stock.ErrorMessage());
    PostItemLedgerFromFields(stock, F2("Store_id"), F2("Item_id"), F2("Trans_date"), Currency(), -old, true);
}

// A saved change of the delivery state writes its history row in the save's unit; a
// booking that has no state and gets none writes nothing.
void TBookEdit::ValidateHeader() {
    // The state before is taken here, ahead of the post, because afterwards the stored value is
    // the new one and HeaderPosted could no longer tell that it changed.
    TQuoteDocument::ValidateHeader();
    CheckTypedTax(db1);
    // A new booking's stored values are empty: its state before is none.
    stateBefore_ = int16_t(FieldAsInt(F1("DeliveryStatus_id"), true));
}

void TBookEdit::HeaderPosted() {
    const int16_t before = stateBefore_;
    const int16_t next = int16_t(FieldAsInt(F1("DeliveryStatus_id")));
    // Saving other header fields leaves the state as it was and adds no history row.
    if (before == next) return;
    // The log row is written before the cancellation, so the history also holds the change that
    // deleted the booking. If the engine cannot release the lines, its text ends the save.
    AppendBookingStateLog(Conn().Db(), HeaderStore(), FieldAsInt(F1("Trans_ID")), before, next, UserId(),
                          FieldAsInt(F1("ISWebSite")) != 0);
    // A cancelled booking gives its reserved stock back at once, as the web shop's own
    // cancellation does: the engine releases its lines and marks it deleted, so it can no
    // longer become an invoice.
    if (IsCancelledState(next) && !Stock().DelTransaction(HeaderStore(), 9, FieldAsInt(F1("Trans_ID"))))
        ErrorAbort(Stock().ErrorMessage());
}

// A new date takes the lines with it, and their item-ledger months.
void TBookEdit::ApplyHeaderChangesToLines() {
    const int32_t date = FieldAsInt(F1("Trans_date"));
    // Compares the stored date with the edited one; when they are equal, neither the lines nor the
    // ledger are touched.
    if (FieldAsInt(F1("Trans_date"), true) == date) return;
    MoveDocumentDate(Stock(), Conn().Db(), HeaderStore(), 9, FieldAsInt(F1("Trans_ID")), date);
}

// A booking is closed by any one of three signs: deleted, posted, or carrying an invoice number.
// Without a header nothing is locked, so that a new booking can be filled in.
bool TBookEdit::LinesLocked() {
    if (!HasHeader()) return false;
    return IsDeleted() || F1("Posted").AsBoolean() || FieldAsInt(F1("Serial_id")) > 0;
}

void TBookEdit::ShowHeaderState() {
    // Set by hand, as the check box is not bound to ISWebSite. The tests for an open and filled
    // data set come first, so no field is read without a record.
    chkWeb.Checked = db1.Active() && !db1.IsEmpty() && FieldAsInt(F1("ISWebSite")) != 0;
    // This is not simply the opposite of frozen below. Without a header both are false: the state
    // buttons and the conversion are off, yet the state combo can be used.
    const bool open = HasHeader() && !LinesLocked();
    for (ui::TUniButton* b : {&btnHandedOver, &btnSentBack, &btnDone}) b->Enabled = open;
    btnConvert.Enabled = open && HasLines();
    // A cancelled, converted or deleted booking offers no state: none would give it back
    // its stock or let it become an invoice. A cancelled one names its state in the banner.
    const bool frozen = HasHeader() && LinesLocked();
    cbState.ReadOnly = frozen;
    btnClearState.Enabled = !frozen;
    const int16_t state = HasHeader() ? int16_t(FieldAsInt(F1("DeliveryStatus_id"))) : int16_t(kDeliveryNone);
    // Stays empty unless the booking is both deleted and in a cancelled state. An empty banner,
    // also from a state without a name, falls back to the general text Px holds.
    std::string banner;
    if (IsDeleted() && IsCancelledState(state))
        banner = TrimCopy(
            Conn().DLookup("LDeliveryState", RTL() ? "Name_a" : "Name_e", "Item_id = ?", {int(state)}).AsString());
    Status.Caption = banner.empty() ? Px.GetItem(1) : banner;
}

void TBookEdit::LineSpace(const std::string&) {
    // An empty grid passes only while a line is being entered. Without UseExpireDate, or for an
    // item whose Use_date is not set, no batch picker opens.
    if (!Settings().UseExpireDate || !db2.Active() || (db2.IsEmpty() && !Editing(db2))) return;
    const std::string item = TrimCopy(F2("Item_id").AsString());
    if (item.empty() || !Conn().DLookup("Items", "Use_date", "Item_id = ?", {item}).AsBool()) return;
    // The line must be in edit before PickBatch, which writes the batch, the expiry and perhaps
    // the price into it.
    if (!Editing(db2)) db2.Edit();
    PickBatch();
}

void TBookEdit::PickBatch() {
    Currency price;
    // The price can arrive in two ways: from the picker's selection in the callback, or through
    // the price argument. The callback captures only the form, not this method's local price, so
    // it does not depend on that variable still existing.
    PickItemBatch(
        [this](TUniFormSelectItemStock& picker, ui::TModalResult r) {
            // Anything but OK, or a batch that could not be written, leaves the price as it was.
            if (r != ui::mrOk || !WritePickedBatch(db2, picker)) return;
            if (picker.SelectedPrice > Currency()) F2("Price").SetValue(picker.SelectedPrice);
        },
        HeaderStore(), TrimCopy(F2("Item_id").AsString()), false, int16_t(FieldAsInt(F2("Unit_id"))), price,
        F2("Exp_date"), F2("Batch_id"));
    // Zero means that the call brought back no price, and the one already in the line stands.
    if (price > Currency() && Editing(db2)) F2("Price").SetValue(price);
}

// ---- the state buttons, the conversion, Find ----

void TBookEdit::SetState(int16_t state) {
    // Tested again here and not left to the disabled buttons alone.
    if (!HasHeader() || LinesLocked()) return;
    const int16_t store = HeaderStore();
    const int32_t number = FieldAsInt(F1("Trans_ID"));
    // The change goes through ChangeBookingState on the stored booking, not through an edit of
    // DeliveryStatus_id as with the combo. A negative result is refused with message 16, the one
    // for a converted booking.
    RunRowsUnit([&] {
        if (ChangeBookingState(Conn().Db(), store, number, state, UserId()) < 0) Refuse(16);
    });
}

void TBookEdit::ConvertToInvoice() {
    // Pending edits are saved before the tests, and the order matters. PostBookingToInvoice
    // receives only store and number, so it cannot see values still being typed; and saving a
    // newly picked cancelled state deletes the booking, which LinesLocked must then find.
    FinishEdits();
    if (Editing(db1)) SaveHeader();
    if (!HasHeader() || !HasLines() || LinesLocked()) return;
    // Store and number are copied into the handler, so the answer applies to the booking that was
    // asked about, whatever the form shows by then.
    const int16_t store = HeaderStore();
    const int32_t number = FieldAsInt(F1("Trans_ID"));
    ui::MessageDlg(WithNumber(Fx.GetItem(kConfirmFx), number), ui::mtConfirmation, {ui::mrYes, ui::mrNo},
                   [this, store, number](ui::TModalResult r) {
                       if (r != ui::mrYes) return;
                       int32_t invoice = 0;
                       try {
                           // No paper book number is typed here: the booking's own number is
                           // no book's, and would collide with the books of typed invoices.
                           invoice = PostBookingToInvoice(Module(), store, number, 0, true);
                       } catch (const TBiTextError& e) {
                           // The booking is reloaded before the error is shown, so the form behind
                           // the message holds what is stored.
                           OpenOn(number);
                           ShowErrorAbort(e.Text(RTL()), this);
                       }
                       // Reloads the booking as the conversion left it, so that the buttons and
                       // the lock follow its stored state, and then names the invoice.
                       OpenOn(number);
                       ui::MessageDlg(WithNumber(Fx.GetItem(kPostedFx), invoice), ui::mtInformation, {ui::mrOk});
                   });
}

// Builds the list's condition from the remembered search. With Show_Del_Document off, web orders
// only and state 3, it gives "(Deleted = 0 Or DeliveryStatus_id In (1, 2)) And ISWebSite <> 0 And
// DeliveryStatus_id = ?" with 3 in values. The brackets are needed because And binds tighter than
// Or. An empty text means no restriction.
std::string TBookEdit::ListFilter(db::Params& values) const {
    std::string where = Settings().Show_Del_Document ? "" : "(Deleted = 0 Or DeliveryStatus_id In (1, 2))";
    if (findWeb_) where += std::string(where.empty() ? "" : " And ") + "ISWebSite <> 0";
    if (findState_ > 0) {
        where += std::string(where.empty() ? "" : " And ") + "DeliveryStatus_id = ?";
        // Added together with its question mark; one without the other would shift or break the
        // parameters.
        values.push_back(int(findState_));
    }
    return where;
}

// The filter is built afresh from the bar at every Find.
void TBookEdit::Find() {
    findWeb_ = chkFindWeb.Checked();
    const std::string state = cbFindState.SelectedValue();
    // With no state chosen the value is empty, which std::stoi would answer with an exception; 0
    // stands for any state and ListFilter then leaves the state out.
    findState_ = state.empty() ? int16_t(0) : int16_t(std::stoi(state));
    OpenData();
}

// Resets both the remembered filter and the controls: ListFilter reads only the former, and
// controls left set would show a search that no longer applies.
void TBookEdit::ClearFind() {
    findWeb_ = false;
    findState_ = 0;
    chkFindWeb.Checked = false;
    cbFindState.SetItemIndex(-1);
    OpenData();
}

TBookEdit& BookEdit() {
    // The right is checked before the form is fetched, so a refused user does not get as far as
    // creating it.
    CheckOpenPermission("Book_Edit");
    TBookEdit& form = UniMainModule().Form<TBookEdit>();
    // Set before Show, so that no start number from elsewhere is carried into this opening.
    form.StartNumber = 0;
    form.Show();
    return form;
}

}  // namespace tallyra
