// The credit sales invoice (sales/Sales_Invoice.h) on each engine, among 100,000 invoices
// of 1,000,000 lines over 1,000 items:
//   - a line save driven through the widget layer (the item typed, its price found, then
//     Save: the credit limit, the stock check, the stock and item-ledger postings, the
//     totals and the header's save with the customer's ledger), one session alone, beside
//     the same row changes written by hand in one unit on the same connection and
//     bench_engine's sale unit;
//   - the same line saves by 50 sessions at once, each on its own connection and invoice,
//     items drawn from the 1,000;
//   - the price a new line starts from (SalesLinePrice) for items drawn from the 1,000;
//   - a sales return's line save through the widget layer (the invoice line taken back:
//     the checks, the invoice line's returned quantity, the stock and item-ledger postings,
//     the totals, the customer's credit and the invoice's paid amount), beside the same
//     row changes by hand;
//   - the unpaid sales invoices' list opened on 20,000 unpaid invoices (its first window),
//     beside its count and first window read by hand;
//   - an offer of 200 lines converted into an invoice (each line's item in 5 batches of
//     store 2, every batch used: 1,000 invoice lines), and a booking of 200 lines, each in
//     one unit, beside the same row changes written by hand in one unit.
// SQLite runs as the program runs it (WAL, synchronous=FULL). Every timed event is one
// sample; the counters give its median, p95 and mean in milliseconds.
//
//     build/bench/sales/bench_sales                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/sales/bench_sales
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../BenchDatabases.h"
#include "../BenchSession.h"
#include "../Percentiles.h"
#include "../SaleUnit.h"
#include "../Together.h"
#include "../SmallForm.h"
#include "common/DateTexts.h"
#include "masterdata/Sales_Select_Item.h"
#include "platform/db/Transaction.h"
#include "platform/ui/UiTester.h"
#include "sales/SalesConversion.h"
#include "sales/SalesDocuments.h"
#include "sales/Sales_Invoice.h"
#include "sales/Sales_Reject.h"
#include "sales/Search_Not_Paied_Sales_inv.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;
using bench::ItemCode;
using bench::kItems;

namespace {

const int kInvoices = bench::Sized(100000, 1000);
constexpr int kLinesPerInvoice = 10;
const int kSessions = bench::Sized(50, 5);
const int kSavesPerSession = bench::Sized(20, 3);
const int kSamples = bench::Sized(200, 5);

// Invoices of store 1 with their lines, the items' stock (plenty) and one ledger month,
// the customers with a credit limit, all made by the database itself.
void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto code = [pg](const std::string& n) {
        return pg ? "'I' || lpad((" + n + ")::text, 4, '0')" : "'I' || printf('%04d', " + n + ")";
    };
    const std::string items = std::to_string(kItems);
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'أ', 'A')");
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece')");
    conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) SELECT " + code("i - 1") +
                  ", 'صنف ' || i, 'Item ' || i, 1 FROM (" + bench::NumbersSql(pg, kItems) + ") q");
    conn->Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) SELECT Item_id, 1, 1, 1, 2 FROM Items");
    conn->Execute(
        "INSERT INTO Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Is_active, Max_credits) SELECT i - 1, "
        "'C' || (i - 1), 'عميل ' || i, 'Customer ' || i, 1, 1000000000 FROM (" +
        bench::NumbersSql(pg, kSessions + 1) + ") q");
    conn->Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, book_id, Trans_date, Cust_id, Vendor_id) SELECT 1, 7, "
        "i, i, 20261201, 1 + i % " +
        std::to_string(kSessions) + ", -1 FROM (" + bench::NumbersSql(pg, kInvoices) + ") q");
    conn->Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_out, Price) SELECT 1, 7, a.Trans_ID, r.i, " +
        code("(a.Trans_ID * 7 + r.i) % " + items) +
        ", 20261201, 1, 1, 1, 1, 1 + (a.Trans_ID + r.i) % 20 FROM Trans_a a " + "CROSS JOIN (" +
        bench::NumbersSql(pg, kLinesPerInvoice) + ") r");
    conn->Execute(
        "UPDATE Trans_a SET Items_cost = (SELECT Sum(b.Price) FROM Trans_b b WHERE b.Store_id = 1 AND b.Trans_type = 7 "
        "AND b.Trans_id = Trans_a.Trans_ID)");
    conn->Execute("UPDATE Trans_a SET Net_cost = Items_cost");
    // One invoice in five still owes its net cost.
    conn->Execute("UPDATE Trans_a SET Amount = Net_cost WHERE Trans_ID % 5 <> 0");
    conn->Execute(
        "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
        "SELECT 1, i.Item_id, 0, 0, 100000000, (SELECT Coalesce(Sum(b.Qty_out), 0) FROM Trans_b b WHERE b.Item_id = "
        "i.Item_id), 0 FROM Items i");
    conn->Execute(
        "INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) "
        "SELECT 1, Item_id, 2026, 12, 0, Qty_in, Qty_out, Qty_in - Qty_out FROM Items_stock");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

const bench::BenchDatabases& Databases() {
    static const bench::BenchDatabases databases("tallyra-sales", Fill, 120000);
    return databases;
}

using bench::Report;
using bench::Timed;

// A session on its own invoice of the customer: line saves one after another.
struct Seller : bench::BenchSession {
    Seller(const db::ConnectParams& params, int cust, unsigned seed)
        : BenchSession(params), form(OpenScreen<TSalesInvoice>()), rng(seed), customer(cust) {
        NewInvoice();
    }
    void NewInvoice() {
        if (form.db1.State() != TDataSetState::dsInsert) tester.Click(form.btnAdd);
        tester.SetText(form.xCust_id, std::to_string(customer));
        tester.Change(form.xCust_id);
        tester.Click(form.btnSave);
    }
    int Column(const char* field) const {
        int column = 0;
        while (form.G.Columns()[size_t(column)].FieldName != field) ++column;
        return column;
    }
    // A new line of a drawn item typed (its price found); false on a message.
    bool TypeLine() {
        tester.Click(form.btnAdd2);
        const int row = std::max(form.db2.RecNo() - 1, 0);
        tester.EditCell(form.G, row, Column("Item_id"),
                        ItemCode(std::uniform_int_distribution<int>(0, kItems - 1)(rng)));
        tester.EditCell(form.G, row, Column("Qty"), "1");
        return tester.Dialogs().empty();
    }
    bool Save() {
        tester.Click(form.btnSave2);
        return tester.Dialogs().empty();
    }
    std::string Message() { return tester.Dialogs().empty() ? "" : tester.Dialogs().back().Text; }

    TSalesInvoice& form;
    std::mt19937 rng;
    int customer;
};

// The row changes of a line save written by hand, in one unit: the header's claim, the
// price, the credit and stock reads, the line, its stock row and ledger month, the
// totals, the header and the customer's month taken back and posted again.
void HandWrittenLineSave(db::Connection& db, int32_t invoice, const std::string& item, int row) {
    const int32_t today = TodayIntDate();
    const int year = today / 10000, month = today / 100 % 100;
    db::TransactionGuard unit(db);
    db.Execute(
        "Update Trans_a Set Deleted = Deleted Where Store_id = 1 And Trans_type = 7 And Trans_ID = ? And "
        "Deleted = 0",
        {invoice});
    const Variant price =
        db.Scalar("Select Max(Price) From Trans_b Where Item_id = ? And Unit_id = 1 And Trans_type = 7", {item});
    db.Scalar("Select Max_credits From Customers Where Cust_id = 1");
    db.Scalar(
        "Select End_debits - End_credits From Cust_ledger Where Cust_id = 1 Order By Year_id Desc, Month_id "
        "Desc Limit 1");
    db.Scalar(
        "Select Qty_in - Qty_out From Items_stock Where Store_id = 1 And Item_id = ? And Batch_id = 0 And "
        "Exp_date = 0",
        {item});
    db.Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_out, Price) Values (1, 7, ?, ?, ?, ?, 1, 1, 1, 1, ?)",
        {invoice, row, item, today, price});
    db.Execute(
        "Update Items_stock Set Qty_out = Qty_out + 1 Where Store_id = 1 And Item_id = ? And Batch_id = 0 And "
        "Exp_date = 0 And Qty_in >= Qty_out + 1",
        {item});
    if (db.Execute("Update Items_ledger Set Qty_out = Qty_out + 1, Qty_end = Qty_end - 1 Where Store_id = 1 And "
                   "Item_id = ? And Year_id = ? And Month_id = ?",
                   {item, year, month}) == 0)
        db.Execute(
            "Insert Into Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, "
            "Qty_end) Values (1, ?, ?, ?, 0, 0, 1, -1)",
            {item, year, month});
    const Variant total = db.Scalar(
        "Select Sum(Qty * (Price + TaxAmount - Disc_a)) From Trans_b Where Store_id = 1 And Trans_type = 7 And "
        "Trans_id = ?",
        {invoice});
    const Variant before = db.Scalar(
        "Select Net_cost From Trans_a Where Store_id = 1 And Trans_type = 7 And "
        "Trans_ID = ?",
        {invoice});
    db.Execute("Update Trans_a Set Items_cost = ?, Net_cost = ? Where Store_id = 1 And Trans_type = 7 And Trans_ID = ?",
               {total, total, invoice});
    for (const Variant& debit : {Variant(-before.AsCurrency()), total})
        if (db.Execute("Update Cust_ledger Set Trans_debits = Trans_debits + ?, End_debits = End_debits + ? Where "
                       "Cust_id = 1 And Year_id = ? And Month_id = ?",
                       {debit, debit, year, month}) == 0)
            db.Execute(
                "Insert Into Cust_ledger (Cust_id, Year_id, Month_id, Trans_debits, End_debits) Values (1, ?, "
                "?, ?, ?)",
                {year, month, debit, debit});
    db.Execute(
        "Update Customers Set Debits = (Select End_debits From Cust_ledger Where Cust_id = 1 And Year_id = ? "
        "And Month_id = ?) Where Cust_id = 1",
        {year, month});
    unit.Commit();
}

// One session's line saves (each a sample), then the same changes by hand, then the
// engine's sale unit, each on the same database.
void BM_LineSave(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    Seller s(*params, 1, 7);
    std::vector<double> screen, raw, engine;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            // Invoices of about the size the database holds.
            if (i % kLinesPerInvoice == 0 && i) s.NewInvoice();
            if (!s.TypeLine()) return state.SkipWithError(s.Message().c_str());
            screen.push_back(Timed([&] { s.Save(); }));
            if (!s.Message().empty()) return state.SkipWithError(s.Message().c_str());
        }
        db::Connection& db = s.module.Conn.Db();
        const int32_t invoice = s.form.CurrentNumber();
        std::mt19937 rng(11);
        for (int i = 0; i < kSamples; ++i) {
            const std::string item = ItemCode(std::uniform_int_distribution<int>(0, kItems - 1)(rng));
            raw.push_back(Timed([&] { HandWrittenLineSave(db, invoice, item, 1000 + i); }));
        }
        bench::Seller seller(*params, 2);
        for (int i = 0; i < kSamples; ++i)
            engine.push_back(Timed([&] { seller.Sale(bench::DrawItems(rng, i % 10 == 0)); }));
    }
    bench::ReportBesideRaw(state, screen, raw);
    Report(state, engine, "engine_sale_");
}

// 50 sessions, each on its own connection and invoice, saving lines at once.
void BM_LineSave_50Sessions(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    for (auto _ : state) {
        std::vector<std::unique_ptr<Seller>> sellers;
        for (int s = 0; s < kSessions; ++s)
            sellers.push_back(std::make_unique<Seller>(*params, s + 1, unsigned(100 + s)));
        bench::RunTogether(state, kSessions, kSavesPerSession, [&](int s, int) {
            Seller& seller = *sellers[size_t(s)];
            return seller.TypeLine() && seller.Save();
        });
        for (auto& seller : sellers)
            if (!seller->Message().empty()) return state.SkipWithError(seller->Message().c_str());
    }
}

void BM_SalesLinePrice(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    bench::BenchSession s(*params);
    std::mt19937 rng(3);
    std::vector<double> ms;
    for (auto _ : state)
        for (int i = 0; i < 2000; ++i) {
            const std::string item = ItemCode(std::uniform_int_distribution<int>(0, kItems - 1)(rng));
            ms.push_back(Timed([&] { SalesLinePrice(s.module.Conn, item, 1); }));
        }
    Report(state, ms);
}

// A session returning, one line after another, the lines of invoices of the database.
struct Returner : bench::BenchSession {
    explicit Returner(const db::ConnectParams& params) : BenchSession(params), form(OpenScreen<TSalesReject>()) {}
    // A new return of the invoice, saved; false on a message.
    bool NewReturn(int32_t invoice) {
        if (form.db1.State() != TDataSetState::dsInsert) tester.Click(form.btnAdd);
        tester.SetText(form.xSerial_id, std::to_string(invoice));
        tester.Change(form.xSerial_id);
        tester.Click(form.btnSave);
        return tester.Dialogs().empty();
    }
    // A new line taking back one unit of the invoice's line (the line picker's choice).
    bool TypeLine(int row) {
        tester.Click(form.btnAdd2);
        TSalesSelectItem* picker = nullptr;
        for (ui::TUniForm* shown : module.ShownForms())
            if (auto* p = dynamic_cast<TSalesSelectItem*>(shown)) picker = p;
        if (!picker) return false;
        picker->List.Locate("Row_id", Variant(row));
        tester.Click(picker->btnOk);
        int qty = 0;
        while (form.G.Columns()[size_t(qty)].FieldName != "Qty") ++qty;
        tester.EditCell(form.G, std::max(form.db2.RecNo() - 1, 0), qty, "1");
        return tester.Dialogs().empty();
    }
    bool Save() {
        tester.Click(form.btnSave2);
        return tester.Dialogs().empty();
    }
    std::string Message() { return tester.Dialogs().empty() ? "" : tester.Dialogs().back().Text; }

    TSalesReject& form;
};

// The row changes of a return line's save by hand, in one unit: the invoice's and the
// return's claims, the invoice line read and its returned quantity raised under its
// condition, the line, its stock row and ledger month, the totals, the return's header,
// the customer's credit taken back and given again and the invoice's paid amount.
void HandWrittenReturnLine(db::Connection& db, int32_t ret, int32_t invoice, int row, int lineRow) {
    const int32_t today = TodayIntDate();
    const int year = today / 10000, month = today / 100 % 100;
    db::TransactionGuard unit(db);
    db.Execute("Update Trans_a Set Deleted = Deleted Where Store_id = 1 And Trans_type = 7 And Trans_ID = ?",
               {invoice});
    db.Execute(
        "Update Trans_a Set Deleted = Deleted Where Store_id = 1 And Trans_type = 8 And Trans_ID = ? And "
        "Deleted = 0",
        {ret});
    const db::RecordSet line = db.Query(
        "Select Item_id, Price - Coalesce(Disc_a, 0), Qty, Bonus_Qty From Trans_b Where Store_id = 1 And Trans_type = "
        "7 "
        "And Trans_id = ? And Row_id = ?",
        {invoice, row});
    const std::string item = line.Value(0, 0).AsString();
    db.Execute(
        "Update Trans_b Set Qty_in = Qty_in + 1 Where Store_id = 1 And Trans_type = 7 And Trans_id = ? And "
        "Row_id = ? And Qty_out - Qty_in >= 1",
        {invoice, row});
    db.Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Return_id, Item_id, Trans_date, Unit_id, "
        "Unit_qty, Qty, Bonus_Qty, Qty_in, Price) Values (1, 8, ?, ?, ?, ?, ?, 1, 1, 1, 0, 1, ?)",
        {ret, lineRow, row, item, today, line.Value(0, 1)});
    db.Execute(
        "Update Items_stock Set Qty_in = Qty_in + 1 Where Store_id = 1 And Item_id = ? And Batch_id = 0 And "
        "Exp_date = 0",
        {item});
    if (db.Execute("Update Items_ledger Set Qty_in = Qty_in + 1, Qty_end = Qty_end + 1 Where Store_id = 1 And "
                   "Item_id = ? And Year_id = ? And Month_id = ?",
                   {item, year, month}) == 0)
        db.Execute(
            "Insert Into Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) "
            "Values (1, ?, ?, ?, 0, 1, 0, 1)",
            {item, year, month});
    const Variant total =
        db.Scalar("Select Sum(Qty * Price) From Trans_b Where Store_id = 1 And Trans_type = 8 And Trans_id = ?", {ret});
    const Variant before =
        db.Scalar("Select Net_cost From Trans_a Where Store_id = 1 And Trans_type = 8 And Trans_ID = ?", {ret});
    db.Execute("Update Trans_a Set Items_cost = ?, Net_cost = ? Where Store_id = 1 And Trans_type = 8 And Trans_ID = ?",
               {total, total, ret});
    for (const Variant& credit : {Variant(-before.AsCurrency()), total}) {
        if (db.Execute("Update Cust_ledger Set Trans_credits = Trans_credits + ?, End_credits = End_credits + ? "
                       "Where Cust_id = 1 And Year_id = ? And Month_id = ?",
                       {credit, credit, year, month}) == 0)
            db.Execute(
                "Insert Into Cust_ledger (Cust_id, Year_id, Month_id, Trans_credits, End_credits) Values (1, ?, ?, "
                "?, ?)",
                {year, month, credit, credit});
        db.Execute("Update Trans_a Set Amount = Amount + ? Where Store_id = 1 And Trans_type = 7 And Trans_ID = ?",
                   {credit, invoice});
    }
    unit.Commit();
}

// One session's return line saves (each a sample): the lines of one invoice after
// another; then the same changes by hand, on other invoices.
void BM_ReturnLineSave(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    Returner s(*params);
    std::vector<double> screen, raw;
    for (auto _ : state) {
        // Invoices of customer 1 (1 + i % 50), spread over the table.
        for (int i = 0; i < kSamples; ++i) {
            const int32_t invoice = 50 * (i / kLinesPerInvoice) * 97 % kInvoices + 50;
            const int row = i % kLinesPerInvoice + 1;
            if (row == 1 && !s.NewReturn(invoice)) return state.SkipWithError(s.Message().c_str());
            if (!s.TypeLine(row)) return state.SkipWithError(("line: " + s.Message()).c_str());
            screen.push_back(Timed([&] { s.Save(); }));
            if (!s.Message().empty()) return state.SkipWithError(s.Message().c_str());
        }
        db::Connection& db = s.module.Conn.Db();
        for (int i = 0; i < kSamples; ++i) {
            const int32_t invoice = 50 * (i / kLinesPerInvoice) * 89 % kInvoices + 100;
            const int32_t ret = 900000 + i / kLinesPerInvoice;
            const int row = i % kLinesPerInvoice + 1;
            if (row == 1)
                db.Execute(
                    "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Serial_id, Cust_id, "
                    "Vendor_id, Net_cost) Values (1, 8, ?, ?, ?, 1, -1, 0)",
                    {ret, TodayIntDate(), invoice});
            raw.push_back(Timed([&] { HandWrittenReturnLine(db, ret, invoice, row, row); }));
        }
    }
    bench::ReportBesideRaw(state, screen, raw);
}

// The unpaid list opened (its count and first window) as its command opens it, beside the
// same two reads by hand.
void BM_UnpaidListFirstWindow(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    bench::BenchSession s(*params);
    std::vector<double> screen, raw;
    const std::string where =
        " From Trans_a a Left Join Customers c On c.Cust_id = a.Cust_id Where a.Trans_type = 7 And a.Amount < "
        "a.Net_cost And a.Deleted = 0 And a.Postponed = 0";
    for (auto _ : state)
        for (int i = 0; i < 30; ++i) {
            screen.push_back(Timed([&] {
                s.tester.Run([&] {
                    auto form = std::make_unique<TNotPaiedSalesForm>(s.module);
                    if (form->List.RecordCount() != kInvoices / 5) throw std::runtime_error("unexpected count");
                });
            }));
            raw.push_back(Timed([&] {
                db::Connection& db = s.module.Conn.Db();
                db.Scalar("Select Count(*)" + where);
                db.Query(
                    "Select a.Trans_ID, a.Trans_date, a.Store_id, a.Cust_id, c.Cust_Code, a.Net_cost, a.Net_cost - "
                    "a.Amount" +
                    where + " Order By a.Store_id, a.Trans_date, a.Trans_type, a.Trans_ID Limit 200");
            }));
        }
    bench::ReportBesideRaw(state, screen, raw);
}

// ---- conversions ----

constexpr int kConvertLines = 200, kBatches = 5, kConvertSamples = 10;

// Store 2's stock of the first 200 items: 5 batches of 10 pieces left each (the rows
// written again before every sample, outside the timing).
void ResetConversionStock(db::Connection& db) {
    const bool pg = db.Engine() == db::EngineType::Postgres;
    db::TransactionGuard unit(db);
    db.Execute("Delete From Items_stock Where Store_id = 2");
    db.Execute(
        "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) Select 2, "
        "i.Item_id, b.i, 20300100 + b.i, 1000, 990, 0 From (Select Item_id From Items Order By Item_id Limit " +
        std::to_string(kConvertLines) + ") i Cross Join (" + bench::NumbersSql(pg, kBatches) + ") b");
    unit.Commit();
}

// An offer (or a booking, 45 pieces a line, its batch 1 reserved) of store 2 with a line
// per item; its number.
int32_t MakeSource(db::Connection& db, bool offer, int32_t number) {
    const bool pg = db.Engine() == db::EngineType::Postgres;
    const std::string lines =
        "(Select Item_id, Row_Number() Over (Order By Item_id) As r From Items Order By Item_id "
        "Limit " +
        std::to_string(kConvertLines) + ") i";
    db::TransactionGuard unit(db);
    if (offer) {
        db.Execute(
            "Insert Into Offers_a (Store_id, Trans_id, Trans_date, Cust_id, User_id, Items_cost, Net_cost) "
            "Values (2, ?, 20261201, 1, 2, 9000, 9000)",
            {number});
        db.Execute(
            "Insert Into Offers_b (Store_id, Trans_id, Row_id, Item_id, Qty, Unit_id, Unit_qty, Price) Select 2, "
            "?, i.r, i.Item_id, 45, 1, 1, 1 From " +
                lines,
            {number});
    } else {
        db.Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Vendor_id, Items_cost, "
            "Net_cost) Values (2, 9, ?, 20261201, 1, -1, 1800, 1800)",
            {number});
        db.Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, "
            "Unit_qty, Qty, Qty_out, Price, Batch_id, Exp_date) Select 2, 9, ?, i.r, i.Item_id, 20261201, 1, 1, "
            "9, 9, 1, 1, 20300101 From " +
                lines,
            {number});
        db.Execute(
            "Update Items_stock Set Qty_out = Qty_out + 9, Qty_book = Qty_book + 9 Where Store_id = 2 And "
            "Batch_id = 1");
    }
    (void)pg;
    unit.Commit();
    return number;
}

// The row changes of a conversion by hand, in one unit: the claim, the number, the header,
// per stock row its issue and invoice line (a booking: the reservation released and
// issued), per line its ledger month, the source's link and the customer's month.
void HandWrittenConversion(db::Connection& db, bool offer, int32_t source) {
    const int32_t today = TodayIntDate();
    const int year = today / 10000, month = today / 100 % 100;
    db::TransactionGuard unit(db);
    if (offer)
        db.Execute("Update Offers_a Set Posted = 1 Where Store_id = 2 And Trans_id = ? And Posted = 0 And Deleted = 0",
                   {source});
    else
        db.Execute(
            "Update Trans_a Set Posted = 1 Where Store_id = 2 And Trans_type = 9 And Trans_ID = ? And Posted = 0 "
            "And Deleted = 0",
            {source});
    const int32_t number = db.Scalar("Select Coalesce(Max(Trans_ID), 0) + 1 From Trans_a Where Trans_type = 7").AsInt();
    db.Execute(
        "Insert Into Trans_a (Trans_type, Store_id, Trans_ID, Trans_date, Cust_id, Net_cost, Serial_id) Values "
        "(7, 2, ?, ?, 1, 9000, ?)",
        {number, today, source});
    const db::RecordSet lines =
        offer ? db.Query("Select Item_id, Qty From Offers_b Where Store_id = 2 And Trans_id = ? Order By Row_id",
                         {source})
              : db.Query(
                    "Select Item_id, Qty_out, Batch_id, Exp_date From Trans_b Where Store_id = 2 And Trans_type = 9 "
                    "And Trans_id = ? Order By Row_id",
                    {source});
    int row = 0;
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const std::string item = lines.Value(r, 0).AsString();
        if (offer) {
            const db::RecordSet rows = db.Query(
                "Select Batch_id, Exp_date, Qty_in - Qty_out From Items_stock Where Store_id = 2 And Item_id = ? And "
                "Qty_in > Qty_out Order By Exp_date, Batch_id",
                {item});
            Currency left = lines.Value(r, 1).AsCurrency();
            for (size_t b = 0; b < rows.RowCount() && left > Currency(); ++b) {
                const Currency take = std::min(left, rows.Value(b, 2).AsCurrency());
                db.Execute(
                    "Update Items_stock Set Qty_out = Qty_out + ? Where Store_id = 2 And Item_id = ? And "
                    "Batch_id = ? And Exp_date = ? And Qty_in >= Qty_out + ?",
                    {take, item, rows.Value(b, 0), rows.Value(b, 1), take});
                db.Execute(
                    "Insert Into Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, "
                    "Unit_qty, Qty, Qty_out, Price, Batch_id, Exp_date) Values (7, 2, ?, ?, ?, ?, 1, 1, ?, ?, 1, "
                    "?, ?)",
                    {number, today, ++row, item, take, take, rows.Value(b, 0), rows.Value(b, 1)});
                left -= take;
            }
        } else {
            db.Execute(
                "Update Items_stock Set Qty_book = Qty_book - ? Where Store_id = 2 And Item_id = ? And "
                "Batch_id = ? And Exp_date = ?",
                {lines.Value(r, 1), item, lines.Value(r, 2), lines.Value(r, 3)});
            db.Execute(
                "Insert Into Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, "
                "Unit_qty, Qty, Qty_out, Price, Batch_id, Exp_date) Values (7, 2, ?, ?, ?, ?, 1, 1, ?, ?, 1, ?, "
                "?)",
                {number, today, ++row, item, lines.Value(r, 1), lines.Value(r, 1), lines.Value(r, 2),
                 lines.Value(r, 3)});
        }
        if (db.Execute("Update Items_ledger Set Qty_out = Qty_out + ?, Qty_end = Qty_end - ? Where Store_id = 2 And "
                       "Item_id = ? And Year_id = ? And Month_id = ?",
                       {lines.Value(r, 1), lines.Value(r, 1), item, year, month}) == 0)
            db.Execute(
                "Insert Into Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, "
                "Qty_end) Values (2, ?, ?, ?, 0, 0, ?, 0)",
                {item, year, month, lines.Value(r, 1)});
    }
    if (offer)
        db.Execute("Update Offers_a Set Invoice_id = ? Where Store_id = 2 And Trans_id = ?", {number, source});
    else
        db.Execute("Update Trans_a Set Serial_id = ? Where Store_id = 2 And Trans_type = 9 And Trans_ID = ?",
                   {number, source});
    if (db.Execute("Update Cust_ledger Set Trans_debits = Trans_debits + 9000, End_debits = End_debits + 9000 Where "
                   "Cust_id = 1 And Year_id = ? And Month_id = ?",
                   {year, month}) == 0)
        db.Execute(
            "Insert Into Cust_ledger (Cust_id, Year_id, Month_id, Trans_debits, End_debits) Values (1, ?, ?, "
            "9000, 9000)",
            {year, month});
    unit.Commit();
}

// Offers (range 1 = 1) or bookings converted, each a sample, beside the same by hand.
void BM_Conversion(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    const bool offer = state.range(1) == 1;
    bench::BenchSession s(*params);
    db::Connection& db = s.module.Conn.Db();
    static int32_t next = 500000;
    std::vector<double> screen, raw;
    for (auto _ : state) {
        for (int i = 0; i < kConvertSamples; ++i) {
            ResetConversionStock(db);
            const int32_t source = MakeSource(db, offer, ++next);
            std::string refused;
            screen.push_back(Timed([&] {
                s.tester.Run([&] {
                    try {
                        if (offer)
                            PostOfferToInvoice(s.module, 2, source, 0);
                        else
                            PostBookingToInvoice(s.module, 2, source, 0, false);
                    } catch (const TBiTextError& e) {
                        refused = e.what();
                    }
                });
            }));
            if (!refused.empty()) return state.SkipWithError(refused.c_str());
        }
        for (int i = 0; i < kConvertSamples; ++i) {
            ResetConversionStock(db);
            const int32_t source = MakeSource(db, offer, ++next);
            raw.push_back(Timed([&] { HandWrittenConversion(db, offer, source); }));
        }
    }
    bench::ReportBesideRaw(state, screen, raw);
}

}  // namespace

BENCHMARK(BM_Conversion)->ArgNames({"engine", "offer"})->ArgsProduct({{0, 1}, {1, 0}})->Iterations(1);
BENCHMARK(BM_ReturnLineSave)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_UnpaidListFirstWindow)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_SalesLinePrice)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_LineSave)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_LineSave_50Sessions)
    ->ArgName("engine")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Databases();  // filled first, outside every timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
