/*
 * Releases purchase invoices from hold, and provides two helpers that change an invoice's key and
 * move its lines into or out of stock. OK asks first, then ReleaseInvoice does its database work
 * in one transaction, and the vendor outlay opens only after that has committed. Inside it the
 * order matters: clearing Postponed claims the invoice, the vendor ledger follows, and for type 10
 * the stock step runs before the key changes. The helpers start no transaction themselves, so
 * their caller must hold one.
 */
#include "purchasing/Search_Post_purch_inv.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/StoreRights.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "engine/CashLedgerss.h"
#include "engine/LedgerMonths.h"
#include "engine/Stock.h"
#include "lib/IntDates.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "payments/Payments.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The screen key given here is the one the Open right is tested under, both when the list is shown
// and again during a release, so the three strings must stay equal.
const TRegistrar registration([] {
    RegisterScreen("Search_Post_purch_inv", "Postponed purchase invoices", "الفواتير المعلقة مشتريات");
    RegisterProc("SelectPostponedPurchaseInvoice", [] {
        if (CheckBranchSelected()) ShowPostponedPurchase();
    });
});

// A null amount or quantity counts as zero, so the callers can calculate without testing for it.
Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

}  // namespace

void SetInvoiceTypeAndPostponed(Tx11AdoConnection& conn, int16_t store, int16_t oldType, int32_t oldNumber,
                                int16_t newType, int32_t newNumber, bool postponed) {
    // The statements below look rows up by this old key, while the new type and number come from
    // the parameters. Releasing type 10 number 57 turns (store, 10, 57) into (store, 5, 57) in
    // header and lines, and vouchers with source (10, 57) into (5, 57).
    const db::Params key{int(store), int(oldType), oldNumber};
    conn.Db().Execute(
        "Update Trans_a Set Trans_type = ?, Trans_ID = ?, Postponed = ? Where Store_id = ? And "
        "Trans_type = ? And Trans_ID = ?",
        {int(newType), newNumber, postponed ? 1 : 0, key[0], key[1], key[2]});
    conn.Db().Execute(
        "Update Trans_b Set Trans_type = ?, Trans_id = ? Where Store_id = ? And Trans_type = ? And Trans_id = ?",
        {int(newType), newNumber, key[0], key[1], key[2]});
    // The vouchers that pay the invoice go with it: its payment stays one voucher, found
    // under the invoice's new key. Invoice numbers are one sequence over all stores.
    conn.Db().Execute("Update Vouchers Set Source_type = ?, Source_id = ? Where Source_type = ? And Source_id = ?",
                      {int(newType), newNumber, key[1], key[2]});
}

bool AddBillToStock(TTStock& stock, int16_t store, int16_t type, int32_t number, bool add) {
    const db::RecordSet lines = stock.DBStockCon.Db().Query(
        "Select Item_id, Batch_id, Exp_date, Unit_id, Unit_qty, Qty_in, Trans_date, Coalesce(Serial_id, 0) From "
        "Trans_b Where Store_id = ? And Trans_type = ? And Trans_id = ? And Deleted = 0 Order By Row_id",
        {int(store), int(type), number});
    const std::string storeText = std::to_string(store);
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const std::string item = lines.Value(r, 0).AsString();
        // The sign carries the direction through all three postings: a line with Qty_in 12 passes
        // 12 when adding and -12 when taking out.
        const Currency qty = add ? CurrencyOf(lines.Value(r, 5)) : -CurrencyOf(lines.Value(r, 5));
        const int32_t date = lines.Value(r, 6).AsInt();
        if (!stock.DoAddToStock(storeText, item, lines.Value(r, 1).AsInt(), lines.Value(r, 2).AsInt(),
                                int16_t(lines.Value(r, 3).AsInt()), CurrencyOf(lines.Value(r, 4)), qty, Currency()))
            return false;
        // This engine call reports refusal by throwing while the other two return false; catching
        // it here gives the caller one kind of failure to test.
        try {
            stock.DoUpdateItemLedgerOn(storeText, item, date, qty, Currency());
        } catch (const TStockError&) {
            return false;  // the engine's text stays in its ErrorMsg
        }
        // Serial_id serves as the purchase order number here. Null was read as 0, and a line with
        // 0 belongs to no order, so it skips the order update.
        const int32_t order = lines.Value(r, 7).AsInt();
        if (order > 0 && !stock.DoUpdatePurchaseOrder(store, order, item, qty)) return false;
    }
    return true;
}

// The numbers 3 to 5 are the keys by which the methods below fetch these texts through Fx.GetItem;
// the @ in text 5 is replaced by the invoice number.
TPostPonedPurchaseForm::TPostPonedPurchaseForm(TUniMainModule& module)
    : TPurchaseInvoiceList(
          module, "PostPonedPurchaseForm",
          "a.Trans_type In (5, 10) And a.Amount < a.Net_cost And a.Deleted = 0 And a.Pay_Method_no = 1 And "
          "a.Postponed <> 0",
          {
              {3, "هذه الفاتورة معلقة. سيتم إلغاء التعليق ثم إجراء السداد.",
               "This invoice is postponed. Postponed will be canceled then make payment."},
              // Another user released or changed it since the list was read.
              {4, "هذه الفاتورة لم تعد معلقة.", "This invoice is no longer postponed."},
              {5, "رقم الفاتورة (@) مستخدم لفاتورة مشتريات أخرى.",
               "Invoice number (@) is already used by another purchase invoice."},
          }) {
    Setup.Caption(*this, "الفواتير المعلقة مشتريات", "Postponed purchase invoices");
    InitList();
}

void TPostPonedPurchaseForm::btnOkClick() {
    TListedInvoice invoice;
    if (!CurrentInvoice(invoice)) return;
    // The answer arrives later through the callback, so the invoice is captured by value and the
    // release concerns the row the user was asked about.
    ui::MessageDlg(Fx.GetItem(3), ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [this, invoice](ui::TModalResult r) {
        if (r != ui::mrYes || !ReleaseInvoice(invoice.store, invoice.type, invoice.number)) return;
        // The debt is read again after the release, not taken from the list row. Type 5 is right
        // for both kinds, since a type-10 invoice has just become type 5 under the same number.
        // With Net_cost 1000 and Amount 300 the outlay opens for 700.
        const Currency due = CurrencyOf(Module().Conn.DLookup("Trans_a", "Net_cost - Amount",
                                                              "Store_id = ? And Trans_type = 5 And "
                                                              "Trans_ID = ?",
                                                              {int(invoice.store), invoice.number}));
        OpenVendorOutlayForInvoice(invoice.vendor, invoice.number, 5, invoice.store, due);
        Close();
    });
}

// The invoice claimed while it is still postponed, the vendor credited, a type-10 invoice's
// lines received and the invoice made a bought one of the same number, the hold cleared.
bool TPostPonedPurchaseForm::ReleaseInvoice(int16_t store, int16_t type, int32_t number) {
    TUniMainModule& module = Module();
    db::Connection& db = module.Conn.Db();
    try {
        // Every exit before Commit leaves the unit uncommitted, so a refusal at a late step also
        // undoes the cleared hold and the ledger posting.
        db::TransactionGuard unit(db);
        module.CashLedger->LockCashBox();
        // The list's right as stored now: the question may have stood open while it was taken.
        RequireWriteRight("Search_Post_purch_inv", "Open");
        // The release puts the goods into the invoice's store: one of the user's.
        const int64_t stores[] = {store};
        if (const auto refused = FirstStoreNotAllowed(stores)) ShowErrorAbort(StoreNotAllowedText(*refused), this);
        const db::Params key{int(store), int(type), number};
        // Test and claim are one statement: the row count tells whether this release got the
        // invoice. A second release finds Postponed already 0, changes no row and stops here,
        // before anything is posted twice.
        if (db.Execute("Update Trans_a Set Postponed = 0 Where Store_id = ? And Trans_type = ? And Trans_ID = ? And "
                       "Trans_type In (5, 10) And Deleted = 0 And Postponed <> 0 And Pay_Method_no = 1",
                       key) == 0)
            ShowErrorAbort(Fx.GetItem(4), this);
        const db::RecordSet invoice = db.Query(
            "Select Vendor_id, Trans_date, Net_cost From Trans_a Where Store_id = ? And Trans_type = ? And "
            "Trans_ID = ?",
            key);
        // A null vendor becomes -1 and skips the ledger below; vendor 0 is posted like the others.
        const int32_t vendor = invoice.Value(0, 0).IsNothing() ? -1 : invoice.Value(0, 0).AsInt();
        const int32_t date = invoice.Value(0, 1).AsInt();
        const Currency net = CurrencyOf(invoice.Value(0, 2));
        // The full net cost is posted under the invoice's own date, not today's and not reduced by
        // what was paid: for 1000 with 300 paid, 1000 is posted. A zero net cost posts nothing.
        if (vendor >= 0 && net != Currency() &&
            !module.CashLedger->UpdateVendorLedger(vendor, vendor, date, date, Currency(), net, false))
            ShowErrorAbort(module.CashLedger->ErrorMessage(), this);
        // A type-5 invoice needs no more than the cleared flag and the vendor posting; the stock
        // and key steps are for type 10 alone.
        if (type == 10) {
            // A bought invoice of the same number would take the released one's key.
            if (module.Conn.DCount("Trans_a", "Store_id = ? And Trans_type = 5 And Trans_ID = ?",
                                   {int(store), number}) > 0)
                ShowErrorAbort(ReplaceWithFlags(Fx.GetItem(5), "@", std::to_string(number), rfReplaceAll), this);
            // Must run before the key change: the lines are looked up under type 10, and after the
            // change the query would find none and report success with no stock added.
            if (!AddBillToStock(*module.Stock, store, 10, number, true))
                ShowTranslatedError(module.Stock->ErrorMessage(), this);
            SetInvoiceTypeAndPostponed(module.Conn, store, 10, number, 5, number, false);
        }
        unit.Commit();
    } catch (const SilentAbort&) {
        // The refusals above have already shown their message, so only the result is left to give.
        return false;
    } catch (const db::DbError& e) {
        // A conflict with another user's work is shown and ends as a refusal; other database
        // errors go on to the caller.
        if (db::IsConcurrencyConflict(e)) {
            ShowMsg(this, db::ConcurrencyConflictText(RTL()));
            return false;
        }
        throw;
    }
    return true;
}

// The right is tested before the session's form is fetched, and OpenList runs before Show.
TPostPonedPurchaseForm& ShowPostponedPurchase() {
    CheckOpenPermission("Search_Post_purch_inv");
    TPostPonedPurchaseForm& form = UniMainModule().Form<TPostPonedPurchaseForm>();
    form.OpenList();
    form.Show();
    return form;
}

}  // namespace tallyra
