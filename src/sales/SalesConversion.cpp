#include "sales/SalesConversion.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/AppSettings.h"
#include "common/DocumentForm.h"
#include "common/Messages.h"
#include "common/StoreRights.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "engine/CashLedgerss.h"
#include "engine/LedgerMonths.h"
#include "engine/Stock.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Conflict.h"
#include "platform/db/HeldRefusal.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "sales/BookingStates.h"
#include "sales/SalesDocumentForm.h"
#include "sales/SalesDocuments.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

constexpr int16_t kSalesInvoice = 7;

Currency Money(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }
int32_t Int(const Variant& v) { return v.IsNothing() ? 0 : v.AsInt(); }
double Float(const Variant& v) { return v.IsNothing() ? 0.0 : v.AsFloat(); }

[[noreturn]] void Refuse(const TBiText& text) { throw TBiTextError(text); }

// An engine refusal, in the session's language as the engine wrote it.
[[noreturn]] void RefuseWith(const std::string& engineText) { throw TBiTextError({engineText, engineText}); }

int32_t SessionUser() {
    const TSessionUser* user = CurrentSessionUser();
    return user ? user->UserInfo.User_ID : 0;
}

// The parts every conversion shares: its unit, the cash box's lock, the session's engines,
// and the checks of who converts: the converting screen's rights and the source's store,
// as stored when the conversion writes (a list or a question may have stood open since).
class TConversion {
public:
    TConversion(TUniMainModule& m, std::string_view screenKey, int16_t store)
        : conn_(m.Conn),
          db_(m.Conn.Db()),
          stock_(SalesStock(m, "SalesConversion")),
          cash_(SalesCash(m, "SalesConversion")),
          unit_(db_),
          today_(DateToInt(Today())),
          settings_(m.FirmSettings()) {
        // The cash box first, as every unit that posts money takes it.
        cash_.LockCashBox();
        RequireConversionRight(screenKey);
        const int64_t stores[] = {store};
        if (const auto refused = FirstStoreNotAllowed(stores)) ShowErrorAbort(StoreNotAllowedText(*refused));
    }

    // The book number is another invoice's, deleted ones too; but an invoice this very
    // source became and that was deleted since gives its number back to the source's next
    // invoice.
    void CheckBook(double book, const TBiText& repeated, int16_t store, int32_t source) {
        if (book != 0 && conn_.DCount("Trans_a",
                                      "Trans_type = 7 And book_id = ? And Not (Deleted <> 0 And Store_id = ? And "
                                      "Serial_id = ?)",
                                      {book, int(store), source}) > 0)
            Refuse(repeated);
    }

    // The claim: the source is posted here, once; no row means it is gone or converted.
    void Claim(const std::string& table, const std::string& key, const db::Params& values) {
        if (db_.Execute("Update " + table + " Set Posted = 1 Where " + key + " And Posted = 0 And Deleted = 0",
                        values) == 0)
            Refuse(AlreadyConvertedText());
    }

    // The new invoice's number, within what the columns that keep it (and the source's
    // number) hold.
    int32_t TakeNumber(int32_t source, const char* sourceLinkTable, const char* sourceLinkColumn) {
        const int32_t number = NextSalesInvoiceNumber(conn_);
        if (number > IntegerColumnMax(db_, "Trans_a", "Trans_ID") ||
            number > IntegerColumnMax(db_, sourceLinkTable, sourceLinkColumn) ||
            source > IntegerColumnMax(db_, "Trans_a", "Serial_id"))
            Refuse(NumberTooLargeText());
        return number;
    }

    struct THeader {
        int16_t store = 0;
        int32_t number = 0, source = 0, cust = 0, comm = 0;
        double book = 0;
        Currency netCost, extraCost, discA, discB;
    };
    // The invoice's header from the source's row, whose first columns are Cust_id, Comm_id,
    // Net_cost, Extra_cost, Disc_a and Disc_b; numbered, inserted.
    THeader InsertHeaderFrom(const db::RecordSet& head, int16_t store, int32_t source, double book,
                             const char* linkTable, const char* linkColumn) {
        THeader h;
        h.store = store;
        h.number = TakeNumber(source, linkTable, linkColumn);
        h.source = source;
        h.book = book;
        h.cust = Int(head.Value(0, 0));
        h.comm = Int(head.Value(0, 1));
        h.netCost = Money(head.Value(0, 2));
        h.extraCost = Money(head.Value(0, 3));
        h.discA = Money(head.Value(0, 4));
        h.discB = Money(head.Value(0, 5));
        InsertHeader(h);
        return h;
    }
    void InsertHeader(const THeader& h) {
        db_.Execute(
            "Insert Into Trans_a (Trans_type, Store_id, Trans_ID, book_id, Trans_date, Cust_id, Net_cost, Items_cost, "
            "User_id, Comm_id, Extra_cost, Disc_a, Disc_b, Serial_id, Pay_Method_no) Values (7, ?, ?, ?, ?, ?, ?, 0, "
            "?, ?, ?, ?, ?, ?, 0)",
            {int(h.store), h.number, h.book, today_, h.cust, h.netCost, SessionUser(), h.comm, h.extraCost, h.discA,
             h.discB, h.source});
    }

    struct TLine {
        int32_t row = 0;
        std::string item;
        int16_t unit = 0;
        Currency unitQty, qty, qtyOut, price, discA, discB;
        double tax = 0, taxPercent = 0;  // per unit, as the source booked it
        int32_t batch = 0, exp = 0;
    };
    void InsertLine(int16_t store, int32_t number, const TLine& l) {
        db_.Execute(
            "Insert Into Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, Unit_qty, Qty, "
            "Qty_out, Price, Disc_a, Disc_b, TaxAmount, TaxPercent, Batch_id, Exp_date) Values (7, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {int(store), number, today_, l.row, l.item, int(l.unit), l.unitQty, l.qty, l.qtyOut, l.price, l.discA,
             l.discB, l.tax, l.taxPercent, l.batch, l.exp});
    }

    void Out(int16_t store, const TLine& l) {
        if (!stock_.DoOuTfrxomStock(std::to_string(store), l.item, l.batch, l.exp, l.unit, l.unitQty, l.qtyOut))
            RefuseWith(stock_.ErrorMsg);
    }
    void Ledger(int16_t store, const std::string& item, int32_t date, Currency out) {
        stock_.DoUpdateItemLedgerOn(std::to_string(store), item, date, Currency(), out);
    }

    // The header's items cost and tax from the lines written, as every sales header keeps
    // them (the tax counted in the items cost), and its net cost from those with the source's
    // extra cost and discount: an invoice charges what its lines say, which is what its
    // source came to, tax included. The firm's rounding of totals applies here, once, as an
    // invoice's own header applies it: a later save of the header finds nothing to change.
    void WriteTotals(THeader& h) {
        const TSalesTotals totals = SalesLineTotals(db_, h.store, kSalesInvoice, h.number);
        h.netCost = RoundAmount(settings_, totals.itemsCost + h.extraCost - h.discA);
        db_.Execute(
            "Update Trans_a Set Items_cost = ?, TaxAmount = ?, Net_cost = ? Where Store_id = ? And Trans_type = 7 And "
            "Trans_ID = ?",
            {totals.itemsCost, totals.taxAmount, h.netCost, int(h.store), h.number});
    }

    void DebitCustomer(int32_t cust, Currency net) {
        if (cust < 0 || net == Currency()) return;
        if (!CreditCovers(cash_, cust, net, IsArabicSession())) Refuse(CreditLimitText());
        if (!cash_.UpdateCustLedger(Currency(cust), Currency(cust), today_, today_, net, Currency(), false))
            RefuseWith(cash_.ErrorMessage());
    }

    void Commit() {
        try {
            unit_.Commit();
        } catch (const db::NoRowChanged& e) {
            // A take held back to the commit found its row short (on a later day too): the
            // unit has rolled back, and the refusal is told as the file database tells it at
            // once, naming the item and the day.
            db::ExplainHeldRefusal(e);
            throw;
        } catch (const db::DbError& e) {
            if (!db::IsConcurrencyConflict(e)) throw;
            throw TBiTextError({db::ConcurrencyConflictText(true), db::ConcurrencyConflictText(false)});
        }
    }

    Tx11AdoConnection& conn_;
    db::Connection& db_;
    TTStock& stock_;
    TCashLedger& cash_;
    db::TransactionGuard unit_;
    const int32_t today_;
    const TAppSetupDataRec settings_;  // the firm's, as saved when the conversion began
};

// An offer's line with the rows its base quantity leaves.
struct TOfferLine {
    std::string item;
    int16_t unit = 0, baseUnit = 0;
    Currency factor, qty, price, discA, discB, tax;
    double taxPercent = 0;
    std::vector<TTStock::TIssuePortion> portions;
};

// The offer's lines, in order, each planned over the store's rows after the lines before it
// (an item on several lines, a kit's part sold beside it, counted once); nullopt when the
// rows cannot give a line all it asks.
std::optional<std::vector<TOfferLine>> PlanOffer(TTStock& stock, db::Connection& db, int16_t store, int32_t offer,
                                                 bool lock) {
    const db::RecordSet rs = db.Query(
        "Select b.Item_id, b.Unit_id, b.Unit_qty, b.Qty, b.Price, b.Disc_a, b.Disc_b, i.Unit_id, b.TaxAmount, "
        "b.TaxPercent From Offers_b b Left Join Items i On i.Item_id = b.Item_id Where b.Store_id = ? And b.Trans_id "
        "= ? Order By b.Row_id",
        {int(store), offer});
    TTStock::TIssuePlan plan(stock, store, lock);
    std::vector<TOfferLine> lines;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        TOfferLine l;
        l.item = UpperAscii(TrimCopy(rs.Value(r, 0).AsString()));
        l.unit = int16_t(Int(rs.Value(r, 1)));
        l.factor = Money(rs.Value(r, 2)) > Currency() ? Money(rs.Value(r, 2)) : Currency(1);
        l.price = Money(rs.Value(r, 4));
        l.discA = Money(rs.Value(r, 5));
        l.discB = Money(rs.Value(r, 6));
        l.baseUnit = int16_t(Int(rs.Value(r, 7)));
        l.tax = Currency::FromDouble(Float(rs.Value(r, 8)));
        l.taxPercent = Float(rs.Value(r, 9));
        l.qty = Money(rs.Value(r, 3));
        auto portions = plan.Take(l.item, l.qty * l.factor);
        if (!portions) return std::nullopt;
        l.portions = std::move(*portions);
        lines.push_back(std::move(l));
    }
    return lines;
}

}  // namespace

double BookNumberOf(std::string_view text) {
    const std::string t = TrimCopy(std::string(text));
    long long value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || error != std::errc() || end != t.data() + t.size()) return 0;
    return double(value);
}

TBiText RepeatedBookText() { return {"رقم الدفتر مكرر.", "Repeated Book ID"}; }
TBiText RepeatedBookingBookText() { return {"رقم الدفتر مكرر.", "Repeated book id"}; }
TBiText StockNotEnoughText() {
    return {"رصيد المخزون الحالي لا يكفي لبعض الأصناف.", "Current stock is not enough for some items"};
}
TBiText AlreadyConvertedText() {
    return {"تم تحويل هذا المستند إلى فاتورة أو إلغاؤه من قبل، لا يمكن تحويله.",
            "This document was already converted to an invoice or deleted; it cannot be converted."};
}
TBiText NumberTooLargeText() {
    return {"رقم المستند أو الفاتورة أكبر مما يتسع له الحقل الذي يحفظه، لا يمكن التحويل.",
            "The document or invoice number is larger than the column that keeps it can hold; it cannot be "
            "converted."};
}

bool OfferStockSuffices(TUniMainModule& m, int16_t store, int32_t offer) {
    return PlanOffer(SalesStock(m, "SalesConversion"), m.Conn.Db(), store, offer, false).has_value();
}

int32_t PostOfferToInvoice(TUniMainModule& m, int16_t store, int32_t offer, double book) {
    TConversion c(m, "Sales_Post", store);
    db::Connection& db = c.db_;
    // Claimed before its book number is checked: a screen that still shows it unconverted
    // is told it was converted, not that its number is taken (by the invoice it became).
    const db::Params key{int(store), offer};
    c.Claim("Offers_a", "Store_id = ? And Trans_id = ?", key);
    c.CheckBook(book, RepeatedBookText(), store, offer);
    const db::RecordSet head = db.Query(
        "Select Cust_id, Comm_id, Net_cost, Extra_cost, Disc_a, Disc_b From Offers_a Where Store_id = ? "
        "And Trans_id = ?",
        key);
    // The rows every line leaves, locked until the unit ends; what they cannot give refuses
    // the whole posting: nothing sold twice, nothing counted that did not leave.
    const std::optional<std::vector<TOfferLine>> lines = PlanOffer(c.stock_, db, store, offer, true);
    if (!lines) Refuse(StockNotEnoughText());
    if (lines->empty()) Abort();

    TConversion::THeader h = c.InsertHeaderFrom(head, store, offer, book, "Offers_a", "Invoice_id");
    int32_t row = 0;
    for (const TOfferLine& line : *lines) {
        Currency taken;
        std::vector<Currency> qtys;
        for (const TTStock::TIssuePortion& portion : line.portions) qtys.push_back(portion.qty);
        // The invoice lines each row's share is written as: the offer's line as it is when
        // one row gives all of it, else whole units of it, or pieces that together come to
        // the line's own price, discount and tax.
        for (const TPortionLine& written :
             PortionLines({line.unit, line.baseUnit, line.factor, line.qty, line.price, line.discA, line.tax}, qtys)) {
            const TTStock::TIssuePortion& portion = line.portions[written.portion];
            const TPortionFigures& f = written.figures;
            TConversion::TLine l;
            l.row = ++row;
            l.item = line.item;
            l.unit = int16_t(f.unit);
            l.unitQty = f.unitQty;
            l.qty = f.qty;
            l.qtyOut = f.qty * f.unitQty;
            l.price = f.price;
            l.discA = f.disc;
            l.discB = line.discB;
            l.tax = f.tax.ToDouble();
            l.taxPercent = line.taxPercent;
            l.batch = portion.batch;
            l.exp = portion.exp;
            c.Out(store, l);
            c.InsertLine(store, h.number, l);
            taken += l.qtyOut;
        }
        if (taken != Currency()) c.Ledger(store, line.item, c.today_, taken);
    }
    c.WriteTotals(h);
    db.Execute("Update Offers_b Set Posted = 1 Where Store_id = ? And Trans_id = ?", key);
    db.Execute("Update Offers_a Set Invoice_id = ? Where Store_id = ? And Trans_id = ?", {h.number, int(store), offer});
    c.DebitCustomer(h.cust, h.netCost);
    c.Commit();
    return h.number;
}

int32_t PostBookingToInvoice(TUniMainModule& m, int16_t store, int32_t booking, double book, bool fromBookingScreen) {
    TConversion c(m, fromBookingScreen ? "Book_Edit" : "Sales_Post2", store);
    db::Connection& db = c.db_;
    // Claimed first, as an offer is: a second conversion is told the booking was converted.
    const db::Params key{int(store), booking};
    c.Claim("Trans_a", "Store_id = ? And Trans_type = 9 And Trans_ID = ?", key);
    c.CheckBook(book, RepeatedBookingBookText(), store, booking);
    const db::RecordSet head = db.Query(
        "Select Cust_id, Comm_id, Net_cost, Extra_cost, Disc_a, Disc_b, ISWebSite, DeliveryStatus_id From Trans_a "
        "Where Store_id = ? And Trans_type = 9 And Trans_ID = ?",
        key);
    const db::RecordSet lines = db.Query(
        "Select Row_id, Item_id, Unit_id, Unit_qty, Qty, Qty_out, Price, Disc_a, Disc_b, Batch_id, Exp_date, "
        "Trans_date, TaxAmount, TaxPercent From Trans_b Where Store_id = ? And Trans_type = 9 And Trans_id = ? And "
        "Deleted = 0 Order By Row_id",
        key);
    if (lines.Empty()) Abort();

    TConversion::THeader h = c.InsertHeaderFrom(head, store, booking, book, "Trans_a", "Serial_id");
    if (fromBookingScreen && Int(head.Value(0, 6)) != 0) {
        AppendBookingStateLog(db, store, booking, int16_t(Int(head.Value(0, 7))), kSentToCustomer, SessionUser(), true);
        db.Execute("Update Trans_a Set DeliveryStatus_id = 4 Where Store_id = ? And Trans_type = 9 And Trans_ID = ?",
                   key);
    }
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        TConversion::TLine l;
        l.row = Int(lines.Value(r, 0));
        l.item = TrimCopy(lines.Value(r, 1).AsString());
        l.unit = int16_t(Int(lines.Value(r, 2)));
        l.unitQty = Money(lines.Value(r, 3));
        l.qty = Money(lines.Value(r, 4));
        l.qtyOut = Money(lines.Value(r, 5));
        l.price = Money(lines.Value(r, 6));
        l.discA = Money(lines.Value(r, 7));
        l.discB = Money(lines.Value(r, 8));
        l.batch = Int(lines.Value(r, 9));
        l.exp = Int(lines.Value(r, 10));
        l.tax = Float(lines.Value(r, 12));
        l.taxPercent = Float(lines.Value(r, 13));
        // The reservation becomes the issue: released, then taken out.
        if (!c.stock_.DoReserveStock(std::to_string(store), l.item, l.batch, l.exp, l.unit, l.unitQty, -l.qtyOut))
            RefuseWith(c.stock_.ErrorMsg);
        c.Out(store, l);
        c.InsertLine(store, h.number, l);
        // The booking counted the outflow in its own month; the invoice line counts it today.
        const int32_t booked = Int(lines.Value(r, 11));
        if (booked / 100 != c.today_ / 100 && l.qtyOut != Currency()) {
            c.Ledger(store, l.item, booked, -l.qtyOut);
            c.Ledger(store, l.item, c.today_, l.qtyOut);
        }
    }
    c.WriteTotals(h);
    db.Execute("Update Trans_a Set Serial_id = ? Where Store_id = ? And Trans_type = 9 And Trans_ID = ?",
               {h.number, int(store), booking});
    c.DebitCustomer(h.cust, h.netCost);
    c.Commit();
    return h.number;
}

void ReopenConvertedSource(TUniMainModule& m, int16_t store, int32_t invoice, int32_t source) {
    if (source <= 0) return;
    db::Connection& db = m.Conn.Db();
    const db::Params links{int(store), source, invoice};
    if (db.Execute("Update Offers_a Set Posted = 0, Invoice_id = 0 Where Store_id = ? And Trans_id = ? And "
                   "Invoice_id = ? And Posted <> 0",
                   links) > 0) {
        db.Execute("Update Offers_b Set Posted = 0 Where Store_id = ? And Trans_id = ?", {int(store), source});
        return;
    }
    if (db.Execute("Update Trans_a Set Posted = 0, Serial_id = 0 Where Store_id = ? And Trans_type = 9 And Trans_ID = "
                   "? And Serial_id = ? And Posted <> 0",
                   links) == 0)
        return;
    // The booking holds its goods again: the invoice just gave them back to the same rows.
    TTStock& stock = SalesStock(m, "SalesConversion");
    const db::RecordSet lines = db.Query(
        "Select Item_id, Batch_id, Exp_date, Unit_id, Unit_qty, Qty_out, Trans_date From Trans_b Where Store_id = ? "
        "And Trans_type = 9 And Trans_id = ? And Deleted = 0 Order By Row_id",
        {int(store), source});
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const std::string item = TrimCopy(lines.Value(r, 0).AsString());
        const Currency qty = Money(lines.Value(r, 5));
        if (!stock.DoReserveStock(std::to_string(store), item, Int(lines.Value(r, 1)), Int(lines.Value(r, 2)),
                                  int16_t(Int(lines.Value(r, 3))), Money(lines.Value(r, 4)), qty))
            RefuseWith(stock.ErrorMsg);
        if (qty != Currency())
            stock.DoUpdateItemLedgerOn(std::to_string(store), item, Int(lines.Value(r, 6)), Currency(), qty);
    }
}

}  // namespace tallyra
