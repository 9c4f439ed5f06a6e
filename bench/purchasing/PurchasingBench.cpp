// The purchasing screens on each engine, among 300,000 items, 1,000,000 purchase lines in
// 20,000 invoices and 80,000 further invoices without lines (100,000 in all):
//   - the invoice's line save (purchasing/Purchase_Invoice.h) driven through the widget layer
//     on an invoice of 50 lines (the item typed, its cost and price found, then Save: the
//     checks, the stock and item-ledger postings, the totals and the header's save with the
//     vendor's ledger), beside the same row changes written by hand in one unit on the same
//     connection ("raw_", "x_raw");
//   - the item entry's two price look-ups (the unit's cost, the highest earlier sales price
//     of the item and unit, else the unit's) for items drawn from the 300,000;
//   - the unpaid purchase invoices' list opened to its first answer (the count and the first
//     window of rows) over the 100,000 invoices, beside the same two statements by hand;
//   - the conversion of a 200-line purchase order into an invoice (one unit: the order
//     claimed, header and lines written, stock, item ledger, order and vendor posted),
//     beside the same row changes written by hand in one unit;
//   - an offer collection of 50 offers of 200 lines (5 vendors quoting the same 200 items):
//     "Delete highest cost" (one read, one delete), then "Create Order" on what is left (one
//     order per vendor), each through the screen beside the same row changes by hand;
//   - the vendor offer screen opened over the 300,000 items.
// SQLite runs as the program runs it (WAL, synchronous=FULL). Every timed event is one
// sample; the counters give its median, p95 and mean in milliseconds.
//
//     build/bench/purchasing/bench_purchasing                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/purchasing/bench_purchasing
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../BenchDatabases.h"
#include "../BenchSession.h"
#include "../Percentiles.h"
#include "../SmallForm.h"
#include "common/DateTexts.h"
#include "engine/Items.h"
#include "platform/db/Transaction.h"
#include "platform/ui/UiTester.h"
#include "purchasing/Offer_Purchase_Edit.h"
#include "purchasing/PurchaseOfferOrders.h"
#include "purchasing/Purchase_Invoice.h"
#include "purchasing/Purchase_Offer_Collect.h"
#include "purchasing/Purchase_Post.h"
#include "purchasing/Search_Not_Paied_purch_inv.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;

namespace {

const int kItems = bench::Sized(300000, 3000);
const int kInvoices = bench::Sized(20000, 200);
constexpr int kLinesPerInvoice = 50;  // 1,000,000 lines
constexpr int kInvoiceLines = 50;     // the timed invoice's size
const int kSamples = bench::Sized(100, 5);
const int kBareInvoices = bench::Sized(80000, 800);  // headers only: 100,000 invoices in all
constexpr int kOrderLines = 200;
constexpr int kCollectedOffers = 50;
constexpr int kOfferLines = 200;
constexpr int kOfferVendors = 5;

std::string Code(int i) {
    char code[16];
    std::snprintf(code, sizeof code, "P%06d", i);
    return code;
}

// Items with their unit, purchase invoices of store 1 with their lines, some sales lines
// (the earlier prices), the stock and one ledger month, all made by the database itself.
void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto code = [pg](const std::string& n) {
        return pg ? "'P' || lpad((" + n + ")::text, 6, '0')" : "'P' || printf('%06d', " + n + ")";
    };
    const std::string items = std::to_string(kItems);
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'أ', 'A')");
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece')");
    conn->Execute(
        "INSERT INTO Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, Is_active) VALUES "
        "(1, 'V1', 'مورد', 'Vendor', 1)");
    conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id, Can_buy, Can_sell) SELECT " + code("i - 1") +
                  ", 'صنف ' || i, 'Item ' || i, 1, 1, 1 FROM (" + bench::NumbersSql(pg, kItems) + ") q");
    conn->Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) SELECT Item_id, 1, 1, 1, 2 FROM Items");
    conn->Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, book_id, Trans_date, Vendor_id, Cust_id) SELECT 1, 5, "
        "i, i, 20261201, 1, -1 FROM (" +
        bench::NumbersSql(pg, kInvoices) + ") q");
    conn->Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Bonus_Qty, Qty_in, Qty_out, Cost, Price, Disc_a, TaxAmount) SELECT 1, 5, a.Trans_ID, r.i, " +
        code("(a.Trans_ID * 53 + r.i) % " + items) +
        ", 20261201, 1, 1, 2, 0, 2, 0, 1 + (a.Trans_ID + r.i) % 20, 2, 0, 0 "
        "FROM Trans_a a CROSS JOIN (" +
        bench::NumbersSql(pg, kLinesPerInvoice) + ") r");
    // Earlier sales of one item in ten.
    conn->Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Vendor_id) VALUES "
        "(1, 7, 1, 20261201, 0, -1)");
    conn->Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_out, Price) SELECT 1, 7, 1, i, " +
        code("(i - 1) * 10") + ", 20261201, 1, 1, 0, 0, 3 FROM (" + bench::NumbersSql(pg, kItems / 10) + ") q");
    conn->Execute(
        "UPDATE Trans_a SET Items_cost = (SELECT Sum(b.Qty * b.Cost) FROM Trans_b b WHERE b.Store_id = 1 AND "
        "b.Trans_type = 5 AND b.Trans_id = Trans_a.Trans_ID) WHERE Trans_type = 5");
    conn->Execute("UPDATE Trans_a SET Net_cost = Items_cost WHERE Trans_type = 5");
    conn->Execute(
        "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) SELECT 1, Item_id, "
        "0, 0, Sum(Qty_in), 0, 0 FROM Trans_b WHERE Trans_type = 5 GROUP BY Item_id");
    conn->Execute(
        "INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) "
        "SELECT 1, Item_id, 2026, 12, 0, Qty_in, Qty_out, Qty_in - Qty_out FROM Items_stock");
    // Invoices without lines, two in three still owing something, for the unpaid list.
    conn->Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, book_id, Trans_date, Vendor_id, Cust_id, Items_cost, "
        "Net_cost, Amount, Postponed, Pay_Method_no) SELECT 1 + i % 3, 5, " +
        std::to_string(kInvoices) + " + i, " + std::to_string(kInvoices) +
        " + i, 20250101 + i % 28, 1, -1, 100, 100, 50 * (i % 3), 0, 0 FROM (" + bench::NumbersSql(pg, kBareInvoices) +
        ") q");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

const bench::BenchDatabases& Databases() {
    static const bench::BenchDatabases databases("tallyra-purchasing", Fill, 120000);
    return databases;
}

using bench::Report;
using bench::Timed;

// A session on its own invoice of vendor 1: line saves one after another.
struct Buyer : bench::BenchSession {
    explicit Buyer(const db::ConnectParams& params, unsigned seed)
        : BenchSession(params), form(OpenScreen<TPurchaseInvoice>()), rng(seed) {
        NewInvoice();
    }
    void NewInvoice() {
        if (form.db1.State() != TDataSetState::dsInsert) tester.Click(form.btnAdd);
        tester.SetText(form.xVendor_code, "V1");
        tester.Change(form.xVendor_code);
        tester.Click(form.btnSave);
    }
    int Column(const char* field) const {
        int column = 0;
        while (form.G.Columns()[size_t(column)].FieldName != field) ++column;
        return column;
    }
    std::string DrawItem() { return Code(std::uniform_int_distribution<int>(0, kItems - 1)(rng)); }
    // A new line of a drawn item typed (its cost and price found); false on a message.
    bool TypeLine() {
        tester.Click(form.btnAdd2);
        const int row = std::max(form.db2.RecNo() - 1, 0);
        tester.EditCell(form.G, row, Column("Item_id"), DrawItem());
        tester.EditCell(form.G, row, Column("Qty"), "3");
        return tester.Dialogs().empty();
    }
    bool Save() {
        tester.Click(form.btnSave2);
        return tester.Dialogs().empty();
    }
    std::string Message() { return tester.Dialogs().empty() ? "" : tester.Dialogs().back().Text; }

    TPurchaseInvoice& form;
    std::mt19937 rng;
};

// By hand: qty of the item received into store 1 (its stock row and ledger month, each
// made when missing).
void HandReceive(db::Connection& db, const Variant& item, const Variant& qty, int year, int month) {
    if (db.Execute("Update Items_stock Set Qty_in = Round(Qty_in + ?, 4) Where Store_id = 1 And Item_id = ? And "
                   "Batch_id = 0 And Exp_date = 0",
                   {qty, item}) == 0)
        db.Execute(
            "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
            "Values (1, ?, 0, 0, ?, 0, 0)",
            {item, qty});
    if (db.Execute("Update Items_ledger Set Qty_in = Qty_in + ?, Qty_end = Qty_end + ? Where Store_id = 1 And "
                   "Item_id = ? And Year_id = ? And Month_id = ?",
                   {qty, qty, item, year, month}) == 0)
        db.Execute(
            "Insert Into Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, "
            "Qty_end) Values (1, ?, ?, ?, 0, ?, 0, ?)",
            {item, year, month, qty, qty});
}

// By hand: vendor 1's month credited (its row made when missing).
void HandCreditVendor(db::Connection& db, const Variant& credit, int year, int month) {
    if (db.Execute("Update Vendors_ledger Set Trans_credits = Trans_credits + ?, End_credits = End_credits + ? Where "
                   "Vendor_id = 1 And Year_id = ? And Month_id = ?",
                   {credit, credit, year, month}) == 0)
        db.Execute(
            "Insert Into Vendors_ledger (Vendor_id, Year_id, Month_id, Trans_credits, End_credits) Values (1, "
            "?, ?, ?, ?)",
            {year, month, credit, credit});
}

// The row changes of a line save written by hand, in one unit: the header's claim, the
// line, its stock row and ledger month, the totals, the header and the vendor's month taken
// back and posted again.
void HandWrittenLineSave(db::Connection& db, int32_t invoice, const std::string& item, int row) {
    const int32_t today = TodayIntDate();
    const int year = today / 10000, month = today / 100 % 100;
    db::TransactionGuard unit(db);
    db.Execute(
        "Update Trans_a Set Deleted = Deleted Where Store_id = 1 And Trans_type = 5 And Trans_ID = ? And Deleted = 0",
        {invoice});
    const Variant cost = db.Scalar("Select Cost From Items_units Where Item_id = ? And Unit_id = 1", {item});
    db.Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Bonus_Qty, Qty_in, Qty_out, Cost, Price, Disc_a, TaxAmount) Values (1, 5, ?, ?, ?, ?, 1, 1, 3, 0, 3, 0, ?, "
        "2, 0, 0)",
        {invoice, row, item, today, cost});
    HandReceive(db, item, 3, year, month);
    const Variant total = db.Scalar(
        "Select Sum(Qty * (Cost + TaxAmount - Disc_a)) From Trans_b Where Store_id = 1 And Trans_type = 5 And "
        "Trans_id = ?",
        {invoice});
    const Variant before =
        db.Scalar("Select Net_cost From Trans_a Where Store_id = 1 And Trans_type = 5 And Trans_ID = ?", {invoice});
    db.Execute("Update Trans_a Set Items_cost = ?, Net_cost = ? Where Store_id = 1 And Trans_type = 5 And Trans_ID = ?",
               {total, total, invoice});
    for (const Variant& credit : {Variant(-before.AsCurrency()), total}) HandCreditVendor(db, credit, year, month);
    db.Execute(
        "Update Vendors Set Credits = (Select End_credits From Vendors_ledger Where Vendor_id = 1 And Year_id = ? "
        "And Month_id = ?) Where Vendor_id = 1",
        {year, month});
    unit.Commit();
}

// Line saves on invoices grown to 50 lines (each save a sample), then the same changes by
// hand on the same connection.
void BM_LineSave(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    Buyer b(*params, 7);
    std::vector<double> screen, raw;
    for (auto _ : state) {
        // 49 lines first, untimed: the timed save is the 50th line.
        for (int i = 0; i < kSamples; ++i) {
            b.NewInvoice();
            for (int l = 1; l < kInvoiceLines; ++l)
                if (!b.TypeLine() || !b.Save()) return state.SkipWithError(b.Message().c_str());
            if (!b.TypeLine()) return state.SkipWithError(b.Message().c_str());
            screen.push_back(Timed([&] { b.Save(); }));
            if (!b.Message().empty()) return state.SkipWithError(b.Message().c_str());
        }
        db::Connection& db = b.module.Conn.Db();
        const int32_t invoice = b.form.CurrentNumber();
        for (int i = 0; i < kSamples; ++i) {
            const std::string item = b.DrawItem();
            raw.push_back(Timed([&] { HandWrittenLineSave(db, invoice, item, 1000 + i); }));
        }
    }
    bench::ReportBesideRaw(state, screen, raw);
}

// The item entry's two look-ups: the unit's cost and factor, and the line's sales price.
void BM_ItemEntryPrices(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    bench::BenchSession s(*params);
    std::mt19937 rng(3);
    std::vector<double> ms;
    for (auto _ : state)
        for (int i = 0; i < 2000; ++i) {
            const std::string item = Code(std::uniform_int_distribution<int>(0, kItems - 1)(rng));
            ms.push_back(Timed([&] {
                s.module.Conn.Db().Query("Select Qty, Cost From Items_units Where Item_id = ? And Unit_id = ?",
                                         {item, 1});
                SalesLinePrice(s.module.Conn, item, 1);
            }));
        }
    Report(state, ms);
}

// The unpaid list's first answer as the screen reads it (the count and the first window),
// each opening one sample, beside the same two statements by hand.
void BM_UnpaidListFirstAnswer(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    bench::BenchSession s(*params);
    auto& form = s.OpenScreen<TNotPaiedPurchaseForm>();
    db::Connection& db = s.module.Conn.Db();
    const std::string where =
        " From Trans_a a Left Join LTType t On t.Item_id = a.Trans_type Left Join Vendors v On v.Vendor_id = "
        "a.Vendor_id Left Join Payment_methods p On p.id = a.Pay_Method_no Where a.Trans_type In (5, 10) And "
        "a.Amount < a.Net_cost And a.Deleted = 0 And a.Postponed = 0";
    std::vector<double> screen, raw;
    for (auto _ : state)
        for (int i = 0; i < 20; ++i) {
            screen.push_back(Timed([&] { s.tester.Run([&] { form.OpenList(); }); }));
            if (form.List.RecordCount() < kBareInvoices / 2) return state.SkipWithError("the list misses invoices");
            raw.push_back(Timed([&] {
                db.Scalar("Select Count(*)" + where);
                db.Query(
                    "Select a.Trans_type, a.Trans_date, a.Store_id, a.Vendor_id, t.Name_a, t.Name_e, a.Trans_ID, "
                    "a.Cust_id, v.Vendor_name, v.Vendor_nameE, v.Vendor_Code, a.Net_cost, a.Net_cost - a.Amount, "
                    "a.Deleted, a.User_id, a.Serial_id, a.Pay_Method_no, p.name_a, p.name_e" +
                    where + " Order By a.Store_id, a.Trans_date, a.Trans_type, a.Trans_ID Limit 200");
            }));
        }
    bench::ReportBesideRaw(state, screen, raw);
}

// An open order of 200 lines (items drawn from the 300,000), written untimed.
void WriteOrder(db::Connection& db, int32_t order, std::mt19937& rng) {
    db::TransactionGuard unit(db);
    db.Execute(
        "Insert Into Purchase_a (Store_id, Trans_Type, Trans_id, Trans_date, Vendor_id, User_id, Invoice_id) "
        "Values (1, 1, ?, 20261201, 1, 2, 0)",
        {order});
    for (int r = 1; r <= kOrderLines; ++r)
        db.Execute(
            "Insert Into Purchase_b (Store_id, Trans_id, Trans_Type, Row_id, Item_id, Qty, Unit_id, Unit_qty, "
            "Cost) Values (1, ?, 1, ?, ?, 2, 1, 1, 1)",
            {order, r,
             Code((std::uniform_int_distribution<int>(0, kItems / kOrderLines - 1)(rng)) * kOrderLines + r - 1)});
    unit.Commit();
}

// The conversion's row changes written by hand in one unit: the order claimed, its lines
// read with today's costs, the invoice's header and lines, each line's stock row and ledger
// month, the order marked, the totals and the vendor's month.
void HandWrittenConversion(db::Connection& db, int32_t order, int32_t invoice) {
    const int32_t today = TodayIntDate();
    const int year = today / 10000, month = today / 100 % 100;
    db::TransactionGuard unit(db);
    db.Execute(
        "Update Purchase_a Set Posted = 1 Where Store_id = 1 And Trans_id = ? And Trans_Type = 1 And Posted = "
        "0 And Deleted = 0",
        {order});
    const db::RecordSet lines = db.Query(
        "Select b.Item_id, b.Qty, u.Qty, u.Cost From Purchase_b b Left Join Items_units u On u.Item_id = b.Item_id "
        "And u.Unit_id = b.Unit_id Where b.Store_id = 1 And b.Trans_id = ? And b.Trans_Type = 1 Order By b.Row_id",
        {order});
    db.Execute(
        "Insert Into Trans_a (Trans_type, Store_id, Trans_ID, book_id, Trans_date, Vendor_id, Net_cost, "
        "Items_cost, User_id, Serial_id, Pay_Method_no, Cust_id) Values (5, 1, ?, 0, ?, 1, 0, 0, 2, ?, 0, -1)",
        {invoice, today, order});
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const Variant item = lines.Value(r, 0), qty = lines.Value(r, 1);
        HandReceive(db, item, qty, year, month);
        db.Execute(
            "Insert Into Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, "
            "Unit_qty, Qty, Qty_in, Cost) Values (5, 1, ?, ?, ?, ?, 1, 1, ?, ?, ?)",
            {invoice, today, int(r + 1), item, qty, qty, lines.Value(r, 3)});
    }
    db.Execute("Update Purchase_b Set Posted = 1 Where Store_id = 1 And Trans_id = ? And Trans_Type = 1", {order});
    db.Execute("Update Purchase_a Set Invoice_id = ? Where Store_id = 1 And Trans_id = ? And Trans_Type = 1",
               {invoice, order});
    const Variant total = db.Scalar(
        "Select Sum(Qty * Cost) From Trans_b Where Store_id = 1 And Trans_type = 5 And Trans_id = ?", {invoice});
    db.Execute("Update Trans_a Set Items_cost = ?, Net_cost = ? Where Store_id = 1 And Trans_type = 5 And Trans_ID = ?",
               {total, total, invoice});
    HandCreditVendor(db, total, year, month);
    unit.Commit();
}

// Orders of 200 lines converted one after another through the screen's unit (each one
// sample), then as many by hand.
void BM_ConvertOrder(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    bench::BenchSession s(*params);
    auto& form = s.OpenScreen<TPurchasePost>();
    db::Connection& db = s.module.Conn.Db();
    std::mt19937 rng(11);
    // After the orders already there (the offer collections' among them).
    const int32_t base = db.Scalar("Select Coalesce(Max(Trans_id), 0) + 1 From Purchase_a").AsInt();
    std::vector<double> screen, raw;
    for (auto _ : state)
        for (int i = 0; i < 10; ++i) {
            WriteOrder(db, base + 2 * i, rng);
            int32_t invoice = 0;
            screen.push_back(Timed([&] { s.tester.Run([&] { invoice = form.ConvertOrder(base + 2 * i, 0); }); }));
            if (invoice == 0) return state.SkipWithError("the conversion was refused");
            WriteOrder(db, base + 2 * i + 1, rng);
            const int32_t next = db.Scalar("Select Max(Trans_ID) + 1 From Trans_a Where Trans_type = 5").AsInt();
            raw.push_back(Timed([&] { HandWrittenConversion(db, base + 2 * i + 1, next); }));
        }
    bench::ReportBesideRaw(state, screen, raw);
}

// A collection of 50 offers of 200 lines, written untimed by the database itself: offer o
// of vendor 1 + o % 5 quotes the same 200 items (drawn once per collection) at unit costs
// that differ by offer; every line collected.
void WriteCollection(db::Connection& db, int32_t collection, std::mt19937& rng) {
    const bool pg = db.Engine() == db::EngineType::Postgres;
    const int32_t first = collection * kCollectedOffers;
    const int32_t itemBase = std::uniform_int_distribution<int>(0, kItems / kOfferLines - 1)(rng) * kOfferLines;
    const std::string offers = bench::NumbersSql(pg, kCollectedOffers), lines = bench::NumbersSql(pg, kOfferLines);
    db::TransactionGuard unit(db);
    for (int v = 2; v <= kOfferVendors; ++v)
        if (db.Query("Select 1 From Vendors Where Vendor_id = ?", {v}).Empty())
            db.Execute(
                "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, Is_active) Values (?, "
                "?, 'مورد', 'Vendor', 1)",
                {v, "V" + std::to_string(v)});
    db.Execute(
        "Insert Into Purchase_Offers_a (Trans_id, Trans_date, Vendor_ID, User_id) Select ? + i, 20261201, 1 + "
        "i % " +
            std::to_string(kOfferVendors) + ", 2 From (" + offers + ") q",
        {first});
    db.Execute(
        "Insert Into Purchase_Offers_b (Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, Cost, "
        "Item_Cost) Select ? + o.i, l.i, " +
            bench::CodeSql(pg, "P", std::to_string(itemBase) + " + l.i - 1", 6) +
            ", 20261201, 1, 1, 3, 1 + (o.i * 7 + l.i) % 13, 1 + (o.i * 7 + l.i) % 13 From (" + offers +
            ") o Cross Join (" + lines + ") l",
        {first});
    db.Execute("Insert Into Purchase_Offer_Collect_a (Trans_id, Trans_date, User_id) Values (?, 20261201, 2)",
               {collection});
    db.Execute(
        "Insert Into Purchase_Offer_Collect_b (Trans_id, Row_id, Source_Trans_ID, SourceRow_ID, Vendor_id) "
        "Select ?, (b.Trans_id - ? - 1) * " +
            std::to_string(kOfferLines) +
            " + b.Row_id, b.Trans_id, b.Row_id, a.Vendor_ID From Purchase_Offers_b b Inner Join "
            "Purchase_Offers_a a On a.Trans_id = b.Trans_id Where b.Trans_id > ? And b.Trans_id <= ?",
        {collection, first, first, first + kCollectedOffers});
    unit.Commit();
}

// "Delete highest cost" by hand: the lines in their order, the dearer ones found, one delete.
void HandWrittenDeleteHighest(db::Connection& db, int32_t collection) {
    db::TransactionGuard unit(db);
    db.Execute("Update Purchase_Offer_Collect_a Set Deleted = Deleted Where Trans_id = ?", {collection});
    const db::RecordSet rs = db.Query(
        "Select c.Row_id, o.Item_id, o.Unit_id, o.Item_Cost From Purchase_Offer_Collect_b c Left Join "
        "Purchase_Offers_b o On o.Trans_id = c.Source_Trans_ID And o.Row_id = c.SourceRow_ID Where c.Trans_id = ? "
        "Order By o.Item_id, o.Unit_id, o.Item_Cost, c.Row_id",
        {collection});
    std::string in, item;
    int unitId = 0;
    Currency cheapest;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        if (rs.Value(r, 1).AsString() == item && rs.Value(r, 2).AsInt() == unitId) {
            if (rs.Value(r, 3).AsCurrency() > cheapest) in += (in.empty() ? "" : ",") + rs.Value(r, 0).AsString();
            continue;
        }
        item = rs.Value(r, 1).AsString();
        unitId = rs.Value(r, 2).AsInt();
        cheapest = rs.Value(r, 3).AsCurrency();
    }
    if (!in.empty())
        db.Execute("Delete From Purchase_Offer_Collect_b Where Trans_id = ? And Row_id In (" + in + ")", {collection});
    unit.Commit();
}

// "Create Order" by hand: per vendor an order header, its lines, the collection's lines marked.
void HandWrittenOrders(db::Connection& db, int32_t collection) {
    db::TransactionGuard unit(db);
    db.Execute("Update Purchase_Offer_Collect_a Set Posted = 1 Where Trans_id = ? And Posted = 0", {collection});
    const db::RecordSet rs = db.Query(
        "Select c.Vendor_id, o.Item_id, o.Qty, o.Unit_id, o.Unit_qty From Purchase_Offer_Collect_b c Inner Join "
        "Purchase_Offers_b o On o.Trans_id = c.Source_Trans_ID And o.Row_id = c.SourceRow_ID Where c.Trans_id = ? "
        "Order By c.Vendor_id, o.Item_id",
        {collection});
    int32_t order = 0, row = 0, vendor = -1;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        if (rs.Value(r, 0).AsInt() != vendor) {
            vendor = rs.Value(r, 0).AsInt();
            order = db.Scalar("Select Coalesce(Max(Trans_id), 0) + 1 From Purchase_a").AsInt();
            row = 0;
            db.Execute(
                "Insert Into Purchase_a (Trans_Type, Trans_id, Store_id, Trans_date, Vendor_id, User_id, "
                "P_Offer_Coll_ID) Values (1, ?, 1, 20261201, ?, 2, ?)",
                {order, vendor, collection});
            db.Execute(
                "Update Purchase_Offer_Collect_b Set Invoice_id = ?, Inv_Trans_type = 1, Inv_Store_Id = 1 Where "
                "Trans_id = ? And Vendor_id = ?",
                {order, collection, vendor});
        }
        db.Execute(
            "Insert Into Purchase_b (Trans_Type, Trans_id, Store_id, Row_id, Item_id, Qty, Unit_id, Unit_qty) "
            "Values (1, ?, 1, ?, ?, ?, ?, ?)",
            {order, ++row, rs.Value(r, 1), rs.Value(r, 2), rs.Value(r, 3), rs.Value(r, 4)});
    }
    unit.Commit();
}

// Collections of 50 offers of 200 lines: "Delete highest cost" then "Create Order" through
// the screen (each a sample), and the same on as many collections by hand.
void BM_OfferCollection(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    bench::BenchSession s(*params);
    auto& form = s.OpenScreen<TOfferPurchaseCollect>();
    db::Connection& db = s.module.Conn.Db();
    std::mt19937 rng(17);
    const int32_t base = int32_t(state.range(0)) * 100 + 1;
    std::vector<double> cut, orders, rawCut, rawOrders;
    for (auto _ : state)
        for (int i = 0; i < 5; ++i) {
            const int32_t mine = base + 2 * i, theirs = base + 2 * i + 1;
            WriteCollection(db, mine, rng);
            s.tester.Run([&] { form.OpenOn(mine); });
            if (form.CurrentNumber() != mine) return state.SkipWithError("the collection is not listed");
            cut.push_back(Timed([&] { s.tester.Click(form.btnDeleteHighest); }));
            if (!s.tester.Dialogs().empty()) return state.SkipWithError(s.tester.Dialogs().back().Text.c_str());
            orders.push_back(Timed([&] { s.tester.Run([&] { form.MakeOrders(1); }); }));
            if (s.tester.Dialogs().empty() ||
                !db.Scalar("Select Posted From Purchase_Offer_Collect_a Where Trans_id = ?", {mine}).AsBool())
                return state.SkipWithError("no orders");
            while (!s.tester.Dialogs().empty()) s.tester.Answer(s.tester.Dialogs().back().Buttons.front());
            WriteCollection(db, theirs, rng);
            rawCut.push_back(Timed([&] { HandWrittenDeleteHighest(db, theirs); }));
            rawOrders.push_back(Timed([&] { HandWrittenOrders(db, theirs); }));
        }
    Report(state, cut, "cut_");
    Report(state, rawCut, "cut_raw_");
    Report(state, orders, "orders_");
    Report(state, rawOrders, "orders_raw_");
}

// The vendor offer screen opened (each opening a sample) among the 300,000 items.
void BM_OfferScreenOpen(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    bench::BenchSession s(*params);
    std::vector<double> ms;
    for (auto _ : state)
        for (int i = 0; i < 20; ++i) {
            TOfferPurchaseEdit* f = nullptr;
            ms.push_back(Timed([&] { f = &s.OpenScreen<TOfferPurchaseEdit>(); }));
            s.tester.CloseForm(*f);
        }
    Report(state, ms);
}

}  // namespace

BENCHMARK(BM_OfferCollection)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_OfferScreenOpen)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_UnpaidListFirstAnswer)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_ConvertOrder)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_ItemEntryPrices)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_LineSave)->Apply(bench::OnEachEngine)->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Databases();  // filled first, outside every timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
