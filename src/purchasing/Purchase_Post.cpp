// The conversion of a purchase order into a purchase invoice: the list of open orders, the
// questions, and the conversion's one unit of work.
#include "purchasing/Purchase_Post.h"

#include <stdexcept>

#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "common/ListPicker.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/StoreRights.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "engine/CashLedgerss.h"
#include "engine/DocumentLines.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "lib/IntegerText.h"
#include "lib/TextUtils.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/PurchaseOfferOrders.h"
#include "purchasing/Purchase_Invoice.h"
#include "purchasing/Search_Post_purch_inv.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The registrar's constructor runs at program start, before any session exists, so it only records
// the screen and the command. The command checks for a branch first, because the list and the
// conversion both work on the session's current store, and PurchasePost then checks the Open
// right.
const TRegistrar registration([] {
    RegisterScreen("Purchase_Post", "Purchase Post", "تحويل طلبات الشراء لفواتير");
    RegisterProc("PurchasePost", [] {
        if (CheckBranchSelected()) PurchasePost();
    });
});

std::string WithNumber(const std::string& text, const std::string& number) {
    return ReplaceWithFlags(text, "@", number, rfReplaceAll);
}

// A left join without a match gives null here. Turning it into zero lets ConvertOrder refuse the
// line by its factor instead of failing on the read.
Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

}  // namespace

// Zero stands for no book number: text that gives no integer and numbers below 1 all end there, so
// " 12 " gives 12 and "-3" gives 0. ConvertOrder then skips its check for repeats and stores the
// 0.
int32_t BookNumberOfText(const std::string& text) {
    const int32_t book = ReadInteger32(TrimCopy(text)).value_or(0);
    return book < 1 ? 0 : book;
}

// The numbers in Fx are the keys the methods below use: 1, 2 and 4 for the conversation with the
// user, 5 to 8 for Refuse. An "@" in a text is the place WithNumber fills with an order, invoice
// or item.
TPurchasePost::TPurchasePost(TUniMainModule& module)
    : TPurchaseSourceList(module, "PurchasePost"),
      Fx("Fx",
         {
             {1, "تم تحويل طلب الشراء إلى الفاتورة رقم (@)", "Purchase order posted to invoice no. (@)"},
             {2, "سيتم تحويل طلب الشراء رقم (@) إلى فاتورة", "Will post Order no. (@) to invoice"},
             {4, "رقم الدفتر", "Book id"},
             {5, "رقم الدفتر مكرر", "Repeated book id"},
             // Another user converted or deleted the order since the list was read.
             {6, "هذا الطلب لم يعد مفتوحاً، تم تحويله أو إلغاؤه.",
              "This order is no longer open: it was converted or deleted."},
             {7, "وحدة الصنف (@) ليست من وحداته.", "The unit of item (@) is not one of its units."},
             {8, "كمية الصنف (@) في الطلب أقل من وحدة كاملة.",
              "The ordered quantity of item (@) is less than one whole unit."},
         }),
      module_(module) {
    InitList({"تحويل طلبات الشراء لفواتير", "Convert purchase orders to Invoices", "رقم الطلب", "Order no.", "تحويل",
              "Post"},
             Fx, "DateText");
}

// Runs when the screen is shown and again after each conversion. It remembers the current order
// before reading, so that the user's place survives if that order is still open.
void TPurchasePost::OpenLists() {
    const int32_t current = List.Active() ? List.Current("Trans_id").AsInt() : 0;
    try {
        // The inner join leaves out an order whose vendor has no row in Vendors.
        List.Open(module_.Conn.Db(),
                  "Select a.Trans_id, a.Trans_date, a.Vendor_id, a.Remarks, a.Store_id, v.Vendor_name, v.Vendor_nameE "
                  "From Purchase_a a Inner Join Vendors v On v.Vendor_id = a.Vendor_id "
                  "Where a.Trans_Type = 1 And a.Deleted = 0 And a.Posted = 0 And a.Store_id = ?",
                  {module_.CurrStore_id}, "a.Trans_id");
        // A converted order is no longer found, so the first row becomes current; an empty list
        // gets -1, no row.
        if (current == 0 || List.Locate("Trans_id", current) < 0) List.SetCurrentRow(List.RecordCount() > 0 ? 0 : -1);
    } catch (const db::DbError&) {
        List.Close();  // the list stays empty; opening it again shows the orders
    }
}

// The dialogs answer through callbacks, so the work continues after this method has returned. The
// order's number is captured by value: the order named in the question is the one converted, even
// if the current row changes meanwhile.
void TPurchasePost::btnPostClick() {
    if (!List.Active() || List.RecordCount() == 0) return;
    const int32_t order = List.Current("Trans_id").AsInt();
    // An order without lines is passed over silently. ConvertOrder looks at the lines again inside
    // its transaction, since they may be gone by the time the questions are answered.
    if (order == 0 || module_.Conn.DCount("Purchase_b", "Store_id = ? And Trans_id = ? And Trans_Type = 1",
                                          {module_.CurrStore_id, order}) == 0)
        return;
    ui::MessageDlg(WithNumber(Fx.GetItem(2), std::to_string(order)), ui::mtConfirmation, {ui::mrYes, ui::mrNo},
                   [this, order](ui::TModalResult r) {
                       if (r != ui::mrYes) return;
                       ShowTextPrompt(Fx.GetStrA(4), Fx.GetStrE(4), [this, order](const std::string& text) {
                           const int32_t invoice = ConvertOrder(order, BookNumberOfText(text));
                           // Zero means the conversion was refused and the user already told, so
                           // the list is left as it was.
                           if (invoice == 0) return;
                           ShowMsg(this, WithNumber(Fx.GetItem(1), std::to_string(invoice)));
                           OpenLists();
                       });
                   });
}

// Callers rely on this not returning: the abort leaves ConvertOrder through its SilentAbort
// handler.
void TPurchasePost::Refuse(int fx, const std::string& with) {
    ShowErrorAbort(with.empty() ? Fx.GetItem(fx) : WithNumber(Fx.GetItem(fx), with), this);
}

// Returns the new invoice's number, or 0 after a refusal. The single Commit comes last, so a
// refusal at any step before it commits neither the invoice nor the order's mark.
int32_t TPurchasePost::ConvertOrder(int32_t order, int32_t book) {
    if (!module_.Stock || !module_.CashLedger) throw std::logic_error(Name() + ": the session has no engines");
    TTStock& stock = *module_.Stock;
    TCashLedger& cash = *module_.CashLedger;
    db::Connection& db = module_.Conn.Db();
    const int32_t store = module_.CurrStore_id;
    // Read once, so the header, its lines and the vendor's ledger entry carry the same date even
    // across midnight.
    const int32_t today = TodayIntDate();
    int32_t number = 0;
    try {
        db::TransactionGuard unit(db);
        // The money lock order: the cash box, then the documents, the vendor's account last.
        cash.LockCashBox();
        RequireConversionRight("Purchase_Post");
        // The screen's store, withdrawn from the user since it opened, takes no invoice.
        const int64_t stores[] = {store};
        if (const auto refused = FirstStoreNotAllowed(stores)) ShowErrorAbort(StoreNotAllowedText(*refused), this);
        const db::Params key{store, order};
        // The update both tests and claims the order. If two sessions convert it, the later one
        // matches no open row and is refused, so one order can't give two invoices.
        if (db.Execute("Update Purchase_a Set Posted = 1 Where Store_id = ? And Trans_id = ? And Trans_Type = 1 And "
                       "Posted = 0 And Deleted = 0",
                       key) == 0)
            Refuse(6);
        // The left join keeps a line whose unit is not among the item's units. Its factor comes
        // back null and the loop refuses it by name; an inner join would drop the line unnoticed.
        const db::RecordSet lines = db.Query(
            "Select b.Item_id, b.Unit_id, b.Qty, u.Qty, u.Cost From Purchase_b b Left Join Items_units u On "
            "u.Item_id = b.Item_id And u.Unit_id = b.Unit_id Where b.Store_id = ? And b.Trans_id = ? And "
            "b.Trans_Type = 1 Order By b.Row_id",
            key);
        if (lines.Empty()) Refuse(6);
        RefuseItemsNotBought(
            db, "Select Item_id From Purchase_b Where Store_id = ? And Trans_id = ? And Trans_Type = 1", key);
        if (book > 0) {
            // The lock every save of a book number takes (the invoice screen's too).
            db.LockForUnit("trans_a.book_id");
            // There is no store condition: a book number is unique among the purchase invoices of
            // every store.
            if (module_.Conn.DCount("Trans_a", "Trans_type = 5 And book_id = ?", {book}) > 0) Refuse(5);
        }
        const int32_t vendor = module_.Conn
                                   .DLookup("Purchase_a", "Vendor_id",
                                            "Store_id = ? And Trans_id = ? And "
                                            "Trans_Type = 1",
                                            key)
                                   .AsInt();
        number = NextPurchaseInvoiceNumber(module_.Conn);
        // The totals start at zero and are filled in once the lines exist. Serial_id keeps the
        // order's number.
        db.Execute(
            "Insert Into Trans_a (Trans_type, Store_id, Trans_ID, book_id, Trans_date, Vendor_id, Net_cost, "
            "Items_cost, "
            "User_id, Serial_id, Pay_Method_no, Cust_id) Values (5, ?, ?, ?, ?, ?, 0, 0, ?, ?, 0, -1)",
            {store, number, book, today, vendor, CurrentSessionUser() ? CurrentSessionUser()->UserInfo.User_ID : 0,
             order});
        for (size_t r = 0; r < lines.RowCount(); ++r) {
            const std::string item = TrimCopy(lines.Value(r, 0).AsString());
            const int16_t unitId = int16_t(lines.Value(r, 1).AsInt());
            // The invoice receives whole units, rounded as a typed invoice line is.
            const Currency qty = BoughtQuantity(CurrencyOf(lines.Value(r, 2))), factor = CurrencyOf(lines.Value(r, 3));
            if (factor <= Currency()) Refuse(7, item);
            // Tested after rounding, so a line is judged by the quantity the invoice would
            // receive.
            if (qty < Currency(1)) Refuse(8, item);
            // Qty counts the chosen unit and Qty_in multiplies it by the factor: 2 cartons of 12
            // give Qty 2, Unit_qty 12 and Qty_in 24.
            db.Execute(
                "Insert Into Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, Unit_qty, "
                "Qty, Qty_in, Cost) Values (5, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {store, number, today, int32_t(r + 1), item, int(unitId), factor, qty, qty * factor,
                 CurrencyOf(lines.Value(r, 4))});
        }
        // The lines into stock and the item ledger as a released invoice's go; stock gets no
        // cost from a conversion: the unit's cost stays as it is.
        if (!AddBillToStock(stock, int16_t(store), 5, number, true)) ShowErrorAbort(stock.ErrorMessage(), this);
        db.Execute("Update Purchase_b Set Posted = 1 Where Store_id = ? And Trans_id = ? And Trans_Type = 1", key);
        db.Execute("Update Purchase_a Set Invoice_id = ? Where Store_id = ? And Trans_id = ? And Trans_Type = 1",
                   {number, store, order});
        // The invoice's figures as the invoice screen makes them, so that its next save moves
        // nothing in the vendor's account.
        const TLineTotals totals = DocumentLineTotals(db, int16_t(store), 5, number, TLineAmount::Cost);
        const Currency net = RoundAmount(module_.SharedSettings(), totals.itemsCost);
        db.Execute(
            "Update Trans_a Set Items_cost = ?, Net_cost = ?, TaxAmount = ? Where Store_id = ? And Trans_type = "
            "5 And Trans_ID = ?",
            {totals.itemsCost, net, totals.taxAmount, store, number});
        // An invoice that nets to zero makes no entry in the vendor's account.
        if (net != Currency() && !cash.UpdateVendorLedger(vendor, vendor, today, today, Currency(), net, false))
            ShowErrorAbort(cash.ErrorMessage(), this);
        unit.Commit();
    } catch (const SilentAbort&) {
        // The message has already been shown. The result is a literal 0 because number may already
        // hold an invoice number that was never committed.
        return 0;
    } catch (const TBiTextError& refusal) {
        ShowMsg(this, refusal.Text(RTL()));
        return 0;
    } catch (const std::overflow_error&) {
        ShowMsg(this, SessionBiText("الكمية أكبر مما يمكن حفظه.", "The quantity is larger than can be stored."));
        return 0;
    } catch (const db::DbError& e) {
        // Another session's unit in the way: try again. Anything else is the database's own
        // fault, logged by the session's event guard.
        if (!db::IsConcurrencyConflict(e)) throw;
        ShowMsg(this, db::ConcurrencyConflictText(RTL()));
        return 0;
    }
    return number;
}

// The right is checked before the form is fetched, and the list is read before the form shows.
TPurchasePost& PurchasePost() {
    CheckOpenPermission("Purchase_Post");
    TPurchasePost& form = UniMainModule().Form<TPurchasePost>();
    form.OpenLists();
    form.Show();
    return form;
}

}  // namespace tallyra
