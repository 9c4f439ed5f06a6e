// The sales invoices' screen: its header, the customer's net-cost posting and the lines
// following a new date. The lines are in Sales_Invoice_Lines.cpp.
#include "sales/SalesDocumentForm.h"

#include <stdexcept>

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/TreesAndLists.h"
#include "engine/CashLedgerss.h"
#include "engine/DocumentLines.h"
#include "engine/InvoiceReturns.h"
#include "engine/Items.h"
#include "engine/LedgerFieldWrappers.h"
#include "engine/Stock.h"
#include "lib/DataSetSource.h"
#include "lib/IntDates.h"
#include "payments/Payments.h"
#include "platform/rtl/Abort.h"
#include "reports/Rep422_SalesInvoice.h"
#include "sales/SalesConversion.h"
#include "sales/SalesDocuments.h"
#include "shell/MainModule.h"

namespace tallyra {

// Builds the description of an invoice screen that the base form works from. Callers vary only the
// screen key and the item picker's mask; tables, key columns and message numbers are the same for
// every screen built here.
TDocumentMember TSalesDocument::SalesMember(std::string screenKey, uint8_t itemMask) {
    TDocumentMember m;
    m.ScreenKey = std::move(screenKey);
    m.HeaderTable = "Trans_a";
    m.HeaderKey = {"Store_id", "Trans_type", "Trans_ID"};
    m.NumberColumn = "Trans_ID";
    // New documents are of type 7, yet a screen may also stand on a type 11 row, so code that
    // depends on the type reads it from the header, as LinesLocked and DeleteDocument do.
    m.NewType = 7;
    m.LineTable = "Trans_b";
    m.LineAlias = "b";
    // The names of the line's item and unit come with the line; the item's own date flag
    // says whether Space in its batch opens the batch picker.
    m.LineSelect =
        "Select b.*, i.Name_a As ItemNameA, i.Name_e As ItemNameE, i.Use_date As ItemUseDate, "
        "u.Name_a As UnitNameA, u.Name_e As UnitNameE From Trans_b b "
        "Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = b.Unit_id";
    // The Name columns here exist only as aliases in LineSelect, not in Trans_b, so renaming an
    // alias there means changing these lists and EnterJumpFields with it.
    m.ItemFields = {"Item_id", "ItemNameA", "ItemNameE"};
    m.UnitFields = {"Unit_id", "UnitNameA", "UnitNameE"};
    m.EnterJumpFields = {"ItemNameA", "ItemNameE"};
    m.SpaceFields = {"Batch_id", "Exp_date"};
    m.ItemPickerMask = itemMask;
    // These Fx values are keys into the texts the constructor adds (1, 4, 17 and 5). Renumbering a
    // text there without changing it here would show another message or none.
    m.NotFoundFx = 1;
    m.DeletedFx = 4;
    m.PostedFx = 17;
    m.ConfirmDeleteFx = 5;
    m.AddNeedsLines = true;
    m.Deletion = TDocDeletion::StockEngine;
    m.ReturnedColumn = "Qty_in";
    m.Print = [](int32_t store, int32_t number) { PrintRep422(store, number); };
    return m;
}

// The base form takes the member description and the screen's own texts first; the body then adds
// the texts the sales screens share, lays out and binds the header, and last hooks up the field
// handlers.
TSalesDocument::TSalesDocument(TUniMainModule& m, std::string name, TDocumentMember member, TSalesRules rules,
                               std::initializer_list<MsgHolderItemRec> fx)
    : TDocumentForm(m, std::move(name), std::move(member), fx), module_(m), rules_(rules) {
    for (const MsgHolderItemRec& text : std::initializer_list<MsgHolderItemRec>{
             {1, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
             {4, "هذه الحركة ملغاة، لا يمكن تعديلها أو إلغاؤها.",
              "This transaction already deleted. Can't edit or delete."},
             {5, "سيتم إلغاء الحركة رقم (@).", "Attempt to delete transaction number (@)."},
             {6, "تاريخ الحركة غير صحيح.", "Incorrect transaction date."},
             {9, "المندوب المحدد موقوف حالياً.", "The specified commissary is currently suspended."},
             {10, "نسبة أو قيمة الخصم غير صحيحة.", "Invalid discount percentage or amount."},
             {11, "رقم الشحنة أو تاريخ انتهاء الصلاحية غير صحيح.", "Either batch number or expire date incorrect."},
             {12, "وحدة القياس غير صحيحة.", "Incorrect measurement unit."},
             {13, "الكمية غير صحيحة.", "Invalid quantity."},
             {14, "السعر غير صحيح.", "Invalid price."},
             {15, "تجاوز العميل حد الائتمان المسموح له.", "The customer exceeded his credits limit."},
             {16, "تم إرجاع كمية من هذا الصنف، لا يمكن تعديل السجل أو حذفه.",
              "Some quantity has been rejected. Can't edit or delete record."},
             {17, "لا يمكن التعديل أو الإلغاء لأن هذه الحركة مرحلة إلى الحسابات.",
              "Editing or deleteing is not allowed because this transaction is posted to Accounts."},
             {137, "رصيد الصنف لا يكفي لإتمام العملية، المتاح: ", "Item's stock not enough to complete this operation"},
         })
        Fx.Add(text.Item_id, text.Name_a, text.Name_e);
    BuildHeader();
    WireHeaderFields();
    WireLineFields();
}

TSalesDocument::~TSalesDocument() = default;

// Turns an absent engine into an exception that names the form, so callers get a reference and
// need no null check. The module keeps ownership.
TTStock& SalesStock(TUniMainModule& module, const std::string& form) {
    if (!module.Stock) throw std::logic_error(form + ": the session has no stock engine");
    return *module.Stock;
}

// The same bargain as SalesStock, for the money ledger: a reference the module owns, or an
// exception naming the form.
TCashLedger& SalesCash(TUniMainModule& module, const std::string& form) {
    if (!module.CashLedger) throw std::logic_error(form + ": the session has no money-ledger engine");
    return *module.CashLedger;
}

TTStock& TSalesDocument::Stock() { return SalesStock(module_, Name()); }

TCashLedger& TSalesDocument::Cash() { return SalesCash(module_, Name()); }

// With stored set, this gives the store the row had before the current edit; otherwise the one now
// in the field. CheckHeader compares the two to notice a changed store.
int16_t TSalesDocument::HeaderStore(bool stored) { return int16_t(FieldAsInt(F1("Store_id"), stored)); }

void TSalesDocument::BuildHeader() {
    SetClientSize(1040, 620);
    pnlHeader.Height = 156;
    auto place = PlaceLabelled;
    place(lblStore, xStore_id, 10, 6, 50);
    cbStore.SetBounds(165, 6, 170, 24);
    place(lblNumber, xTrans_ID, 345, 6, 90);
    place(lblDate, xTrans_date, 345, 34, 90);
    btnDate.SetBounds(540, 34, 28, 24);
    place(lblComm, cbComm, 10, 90, 225);
    place(lblRemarks, xRemarks, 10, 118, 460);
    place(lblItems_cost, xItems_cost, 790, 6, 120);
    place(lblDisc, xDisc_b, 790, 34, 45);
    xDisc_a.SetBounds(940, 34, 70, 24);
    place(lblNet_cost, xNet_cost, 790, 118, 120);
    lblCurItemLedgerTitle.SetBounds(590, 10, 140, 20);
    lblCurItemLedger.SetBounds(735, 10, 150, 20);

    // The number, the items cost and the net cost are worked out by code, so the user can't type
    // them. CheckDiscount still computes the net cost again on the server before it is saved.
    xTrans_ID.ReadOnly = true;
    xItems_cost.ReadOnly = true;
    xNet_cost.ReadOnly = true;
    xStore_id.MaxLength = 6;
    xTrans_date.MaxLength = 10;
    for (ui::TUniEdit* box : {&xItems_cost, &xDisc_b, &xDisc_a, &xNet_cost}) {
        box->MaxLength = 14;
        box->Alignment = ui::taRightJustify;
    }
    xStore_id.BindField(ds1(), "Store_id");
    xTrans_ID.BindField(ds1(), "Trans_ID");
    xTrans_date.BindField(ds1(), "Trans_date");
    xRemarks.BindField(ds1(), "Remarks");
    xItems_cost.BindField(ds1(), "Items_cost");
    xDisc_b.BindField(ds1(), "Disc_b");
    xDisc_a.BindField(ds1(), "Disc_a");
    xNet_cost.BindField(ds1(), "Net_cost");
    btnDate.OnClick = [this] { PickDate(); };
    Setup.Caption(btnDate, "", "")
        .Caption(lblStore, "المستودع", "Store")
        .Caption(lblNumber, "رقم الفاتورة", "Invoice no.")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(lblComm, "المندوب", "Commissary")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Caption(lblItems_cost, "إجمالي الأصناف", "Items cost")
        .Caption(lblDisc, "الخصم %", "Discount %")
        .Caption(lblNet_cost, "الصافي", "Net cost")
        .Caption(lblCurItemLedgerTitle, "رصيد الصنف الحالي", "Current Item Ledger");
    HeaderField("Store_id").DisplayLabel = ByLanguage("رقم المستودع", "Store no.");
    HeaderField("Trans_date").DisplayLabel = ByLanguage("التاريخ", "Date");
}

TRepresentativeList::~TRepresentativeList() = default;

// Lists active representatives only, so one suspended later is missing from the list even on an
// invoice that names him. Commissary has a single name column, which is why it is selected twice:
// both languages show the same name.
void OpenRepresentativeCombo(ui::TUniForm& form, ui::TUniDBLookupComboBox& rep, TRepresentativeList& list,
                             ui::TUiDataSource& header) {
    SetupLookupCombo(form, rep, list.reps, list.repsSource,
                     "Select Comm_id, Comm_name As NameA, Comm_name As NameE From Commissary Where Is_active <> 0 "
                     "Order By Comm_id",
                     "Comm_id", "Comm_id", "NameA", "NameE", &header);
}

void TSalesDocument::OpenLookups() {
    OpenCurrentStoreCombo(cbStore);
    OpenRepresentativeCombo(*this, cbComm, reps_, ds1());
}

// Starts the figures at zero so the net cost has numbers to add up. A zero Serial_id also matters
// to LinesLocked, which takes any value above zero as a reason to lock the lines.
void TSalesDocument::HeaderDefaults() {
    for (const char* zero : {"Items_cost", "Disc_a", "Disc_b", "Extra_cost", "Net_cost", "Amount", "Serial_id"})
        F1(zero).SetValue(0);
}

int64_t TSalesDocument::NextNumber() { return NextSalesInvoiceNumber(Conn()); }

// The cash box first, as the ledger engine and the voucher screens take it; the invoice's
// row comes next (the document form's claim), the customer's account last.
void TSalesDocument::TakeUnitLocks() { Cash().LockCashBox(); }

// Without a header nothing is locked. Otherwise one reason is enough: deleted, posted to the
// accounts, tied to a source document through Serial_id, or postponed.
bool TSalesDocument::LinesLocked() {
    if (!HasHeader()) return false;
    // A postponed invoice (type 11) posts no stock: its lines stay as they are.
    return IsDeleted() || F1("Posted").AsBoolean() || FieldAsInt(F1("Serial_id")) > 0 ||
           F1("Trans_type").AsInteger() == 11;
}

// Deletes through the base form, then reopens the booking or offer the invoice came from so that
// it can be converted again. For example, once invoice 51 is deleted its booking is no longer
// marked posted and can become invoice 52. Documents of types other than 7 stop after the base
// deletion.
void TSalesDocument::DeleteDocument() {
    // The source number and the type are read before the base deletion, so the steps after it rest
    // on what the row said while it was still live.
    const int32_t source = FieldAsInt(F1("Serial_id"), true);
    const bool sale = F1("Trans_type").AsInteger() == 7;
    TDocumentForm::DeleteDocument();
    if (!sale) return;
    try {
        ReopenConvertedSource(module_, HeaderStore(true), FieldAsInt(F1("Trans_ID"), true), source);
    } catch (const TBiTextError& e) {
        // The engine's error carries both languages; here it becomes the screen's own refusal, in
        // the language of the session.
        ErrorAbort(e.Text(RTL()));
    }
}

// Once there are lines the store can't be changed on screen, because their stock was taken from
// it. CheckHeader enforces the same rule on saving.
void TSalesDocument::HeaderShown() {
    const bool lines = HasLines();
    xStore_id.ReadOnly = lines;
    cbStore.ReadOnly = lines;
    ShowHeaderState();
}

void TSalesDocument::PickDate() { PickHeaderDate(xTrans_date, false); }

// ---- the header's figures ----

Currency TSalesDocument::DiscountPercent(Currency amount, Currency of) { return MulDiv(amount, Currency(100), of); }

// Net cost is items plus extra cost less the discount amount; the percent plays no part. Tax is
// not added here because the items cost already includes it: lines of 24 with 1.2 tax give items
// of 25.2 and a net of 25.2. With rounding to whole numbers on, 9.9 becomes 10.
Currency TSalesDocument::NetCostOfHeader() {
    const Currency net = FieldAsCurr(F1("Items_cost")) + FieldAsCurr(F1("Extra_cost")) - FieldAsCurr(F1("Disc_a"));
    return NetCostKeptOr(rules_.RoundNetCost ? RoundAmount(FirmSettings(), net) : net,
                         {"Items_cost", "Extra_cost", "Disc_a"});
}

// The header discount's percent and amount follow each other over the items cost, and the
// net cost follows them (the totals of a line's unit write all of them at once).
void TSalesDocument::WireHeaderFields() {
    // Writing one discount field fires the other's OnChange. The guard keeps that echo from
    // calculating back over the figure the user has just typed.
    auto follow = [this](const char* changed) {
        headerGuard_.Run([&] {
            const Currency items = FieldAsCurr(F1("Items_cost"));
            // With no items cost there is nothing to take a percent of, and the division would be
            // by zero, so both discount fields stay as typed and CheckDiscount judges them on
            // saving. With items of 200, an amount of 30 sets the percent to 15, and a percent of
            // 5 sets the amount to 10.
            if (items > Currency()) {
                if (std::string_view(changed) == "Disc_a")
                    F1("Disc_b").SetValue(DiscountPercent(FieldAsCurr(F1("Disc_a")), items));
                else if (std::string_view(changed) == "Disc_b")
                    F1("Disc_a").SetValue(MulDiv(items, FieldAsCurr(F1("Disc_b")), Currency(100)));
            }
            // Runs for all three fields and after the discount pair has settled, since the net
            // cost is taken from the discount amount.
            F1("Net_cost").SetValue(NetCostOfHeader());
            ShowHeaderState();
        });
    };
    // Each handler keeps its own copy of follow and a pointer to a string literal, so nothing it
    // holds dies with this function.
    for (const char* name : {"Disc_a", "Disc_b", "Extra_cost"})
        HeaderField(name).OnChange = [follow, name](TField&) { follow(name); };
}

// Refuses a store that is empty or unknown, then a change of store on a saved invoice that has
// lines. Those lines are counted under the stored key, because that is where they still are while
// the edit is unsaved. The caller chooses the message for the second case.
void TSalesDocument::CheckHeader(int storeChangeFx) {
    const Variant store = F1("Store_id").Value();
    if (store.IsNothing() || Conn().DCount("Stores", "Store_id = ?", {store}) == 0) {
        xStore_id.SetFocus();
        Refuse(19);
    }
    // Lines keep the store they were taken from.
    if (db1.State() == TDataSetState::dsEdit && HeaderStore(true) != HeaderStore() &&
        Conn().DCount("Trans_b", KeyCondition(""), HeaderKeyValues(true)) > 0)
        Refuse(storeChangeFx);
}

// Checks the date first, then the representative. Dates are whole numbers in the form 20240101, so
// an earlier day is also a smaller number.
void TSalesDocument::CheckDateAndCommissary() {
    const int32_t date = FieldAsInt(F1("Trans_date"));
    if (date <= 0 || !IsValidIntDate(date)) {
        xTrans_date.SetFocus();
        Refuse(6);
    }
    // A return takes back what the invoice sold by then: the invoice keeps a day on or
    // before its returns'.
    if (db1.State() == TDataSetState::dsEdit && date != FieldAsInt(F1("Trans_date"), true) &&
        FieldAsInt(F1("Trans_type"), true) == 7 &&
        ReturnDatedBefore(Conn().Db(), kSalesReturn, HeaderStore(true), FieldAsInt(F1("Trans_ID"), true), date)) {
        xTrans_date.SetFocus();
        ErrorAbort(InvoiceAfterReturnText().Text(RTL()));
    }
    // Zero or less means no representative, which is allowed. The check is repeated here because
    // the list was read when the screen opened, and the representative may have been suspended
    // since.
    const int32_t rep = FieldAsInt(F1("Comm_id"));
    if (rep > 0 && !Conn().DLookup("Commissary", "Is_Active", "Comm_id = ?", {rep}).AsBool()) Refuse(9);
}

// Refuses a discount that makes no sense and leaves the final net cost in the header. PostNetCost
// posts the figure found there, so this has to run before it.
void TSalesDocument::CheckDiscount() {
    const Currency items = FieldAsCurr(F1("Items_cost")), percent = FieldAsCurr(F1("Disc_b"));
    // Without items, any percent is refused but an amount up to 1 gets past this line. The net
    // check below still applies: an amount of 1 with an extra cost of 5 leaves 4 and passes, while
    // with no extra cost it leaves -1 and is refused.
    if (items <= Currency() && (percent > Currency() || FieldAsCurr(F1("Disc_a")) > Currency(1))) Refuse(10);
    if (percent < Currency() || percent > Currency(100) || FieldAsCurr(F1("Disc_a")) < Currency()) Refuse(10);
    // The net cost is the server's figure, never the browser's; a discount beyond what the
    // invoice holds would make it negative.
    const Currency net = NetCostOfHeader();
    if (net < Currency()) Refuse(10);
    F1("Net_cost").SetValue(net);
}

// Brings the customer's ledger in line with the header being saved. For the same customer and date
// only the difference moves: 100 raised to 130 posts 30. If either changed, the old 100 is taken
// off the old account and the full 130 is put on the new one.
void TSalesDocument::PostNetCost() {
    const bool stored = db1.State() == TDataSetState::dsEdit;
    const Variant& oldCust = F1("Cust_id").OldValue();
    const Currency oldNet = FieldAsCurr(F1("Net_cost"), true), net = FieldAsCurr(F1("Net_cost"));
    // Compares the whole date, not the month. A move within one month therefore takes the old
    // amount off and puts the new one on, which leaves that month with the right total.
    const bool sameAccount =
        stored && oldCust == F1("Cust_id").Value() && F1("Trans_date").OldValue() == F1("Trans_date").Value();
    if (sameAccount && oldNet == net) return;  // nothing moves
    TCashLedger& cash = Cash();
    // Whatever raised the net (a line, the extra cost, a smaller discount, another
    // customer), the debt it adds stays within the customer's limit.
    const bool sameCustomer = stored && oldCust == F1("Cust_id").Value();
    // The same customer's balance already holds the old net, so only the increase is tested, while
    // another customer must have room for all of it. The test comes before any posting, so a
    // refusal leaves the ledger untouched.
    if (!CreditCovers(cash, FieldAsInt(F1("Cust_id")), sameCustomer ? net - oldNet : net, RTL())) Refuse(15);
    // The same customer's month: the difference is what moves.
    if (sameAccount && !oldCust.IsNothing() && oldCust.AsInt() >= 0) {
        // A customer number below zero has no ledger account to post to; such a header drops
        // through to the postings below, which skip it too.
        if (!PostCustLedgerFromFields(cash, F1("Cust_id"), F1("Trans_date"), false, net - oldNet, Currency()))
            ErrorAbort(cash.ErrorMessage());
        return;
    }
    // The true flag makes the posting read the stored customer and date, so the old amount leaves
    // the account it was put on and not the one now typed. A new invoice has nothing to take back.
    if (stored && !oldCust.IsNothing() && oldCust.AsInt() >= 0 && oldNet != Currency() &&
        !PostCustLedgerFromFields(cash, F1("Cust_id"), F1("Trans_date"), true, -oldNet, Currency()))
        ErrorAbort(cash.ErrorMessage());
    // Reached by a new invoice or a changed customer or date: the whole net goes to the customer
    // and date now in the header. A net of zero posts nothing.
    if (FieldAsInt(F1("Cust_id")) >= 0 && net != Currency() &&
        !PostCustLedgerFromFields(cash, F1("Cust_id"), F1("Trans_date"), false, net, Currency()))
        ErrorAbort(cash.ErrorMessage());
}

// A saved invoice's new date: its lines' stock postings follow to the new month.
void TSalesDocument::ApplyHeaderChangesToLines() {
    // Passing the current store is enough, because CheckHeader has refused a change of store on an
    // invoice with lines.
    const int32_t date = FieldAsInt(F1("Trans_date"));
    if (FieldAsInt(F1("Trans_date"), true) == date) return;
    MoveDocumentDate(Stock(), Conn().Db(), HeaderStore(), F1("Trans_type").AsInteger(), F1("Trans_ID").AsInteger(),
                     date);
}

// ---- the invoice's own receipt ----

Tx60ADODataSet& TSalesDocument::OwnReceipt(int32_t voucherId) {
    // One dataset is created on first use and opened again on each call, so a reference from an
    // earlier call then shows the newer result. Finish with one receipt before asking for another.
    if (!receipt_) receipt_ = std::make_unique<Tx60ADODataSet>(&Conn());
    Tx60ADODataSet& r = *receipt_;
    r.Close();
    r.UpdateTable = "Vouchers";
    r.KeyFields = "Trans_type;Trans_id";
    // The source columns tie the voucher to this very invoice, so the number of some other
    // receipt, or of a deleted one, finds no row.
    r.CommandText =
        "Select * From Vouchers Where Trans_type = 0 And Trans_id = ? And Source_type = ? And Source_id = ? And "
        "Deleted = 0";
    r.Parameters = {voucherId, F1("Trans_type").AsInteger(), F1("Trans_ID").AsInteger()};
    r.Open();
    return r;
}

// Writes the receipt for money paid with the invoice and returns its number. Receipts are numbered
// from 1, so asking for voucher 0 opens the dataset with its columns but no rows, ready for the
// append.
int32_t TSalesDocument::InsertOwnReceipt(Currency credits) {
    Tx60ADODataSet& r = OwnReceipt(0);
    // Under the numbering lock of the voucher screens, held until the unit ends.
    const Variant next = Conn().GetNextID("Vouchers", "Trans_id", "Trans_type = 0", {});
    // With no receipt yet there is no next number to read, and the first one gets 1.
    const int32_t number = next.IsNothing() ? 1 : int32_t(next.AsFloat());
    r.Append();
    for (const auto& [column, value] :
         std::initializer_list<std::pair<const char*, Variant>>{{"Trans_type", 0},
                                                                {"Trans_id", number},
                                                                {"Trans_date", F1("Trans_date").Value()},
                                                                {"Source_type", F1("Trans_type").Value()},
                                                                {"Source_id", F1("Trans_ID").Value()},
                                                                {"Pay_mode", 0},
                                                                {"Cust_id", F1("Cust_id").Value()},
                                                                {"Vendor_id", -1},
                                                                {"Debits", 0},
                                                                {"Credits", credits},
                                                                {"User_id", UserId()},
                                                                {"Deleted", 0},
                                                                {"Posted", 0}})
        r.FieldByName(column).SetValue(value);
    // The row is saved before its effects are posted, since these are worked out from the row
    // itself. A refusal comes back as a text and aborts the save.
    r.Post();
    // The invoice's Amount is written by its own save, with the rest of its row.
    if (const auto refused = PostVoucherEffects(Cash(), r, false, false)) ErrorAbort(*refused);
    return number;
}

}  // namespace tallyra
