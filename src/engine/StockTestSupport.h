#pragma once
// Test fixture of the stock engine: the whole schema on a fresh database of each engine,
// the session's connection open on it and a TTStock, with small helpers that write items,
// kits, stock rows and document lines, and the audit of the tables against the lines.
// Fixtures use batch 7 and expiry 20991231, so arguments given in the wrong order fail.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "common/WebCart.h"
#include "engine/BusinessRuleAudit.h"
#include "engine/MoneyLedgerAudit.h"
#include "engine/Stock.h"
#include "engine/StockReplay.h"
#include "lib/Tx11AdoConnection.h"
#include "schema/SchemaCreation.h"
#include "testing/DbFixture.h"

namespace tallyra {
inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.ToString(); }
}  // namespace tallyra

namespace tallyra::testing {

inline constexpr int32_t kBatch = 7;
inline constexpr int32_t kExp = 20991231;

struct StockRow {
    Currency in, out, book;
    bool exists = false;
};

struct LedgerRow {
    Currency start, in, out, end;
    bool exists = false;
};

// A web cart's line as the shop fills it: pieces (unit 1, the main unit) of the item at
// the price from the store.
inline TCart WebCartLine(const std::string& item, Currency qty, Currency price, int32_t store = 1) {
    TCart line;
    line.Store_id = store;
    line.Item_id = item;
    line.Qty = qty;
    line.Unit_qty = 1;
    line.Unit_id = line.MainUnit_id = 1;
    line.Price = price;
    return line;
}

// Writes of the fixtures, on any connection.
inline void AddItem(db::Connection& c, const std::string& item, bool kit = false) {
    c.Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id, Is_asm) VALUES (?, ?, ?, 1, ?)",
              {Variant(item), Variant("صنف " + item), Variant("Item " + item), Variant(kit ? 1 : 0)});
    c.Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) VALUES (?, 1, 1, 0, 0)", {Variant(item)});
}
// A customer of that number, unless there is one: a web order books for a customer who is
// there.
inline void AddCustomer(db::Connection& c, int32_t id) {
    if (c.Scalar("SELECT COUNT(*) FROM Customers WHERE Cust_id = ?", {Variant(id)}).AsInt() > 0) return;
    c.Execute("INSERT INTO Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE) VALUES (?, ?, ?, ?)",
              {Variant(id), Variant(std::to_string(id)), Variant("عميل " + std::to_string(id)),
               Variant("Customer " + std::to_string(id))});
}
inline void AddPart(db::Connection& c, const std::string& kit, const std::string& part, Currency qty) {
    c.Execute("INSERT INTO Items_asm (Item_id, Asm_id, Qty) VALUES (?, ?, ?)",
              {Variant(kit), Variant(part), Variant(qty)});
}
inline void SetStock(db::Connection& c, int store, const std::string& item, Currency in, Currency out,
                     Currency book = Currency()) {
    c.Execute(
        "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {Variant(store), Variant(item), Variant(kBatch), Variant(kExp), Variant(in), Variant(out), Variant(book)});
}
inline StockRow ReadStock(db::Connection& c, int store, const std::string& item) {
    db::RecordSet rs = c.Query(
        "SELECT Qty_in, Qty_out, Qty_book FROM Items_stock WHERE Store_id = ? AND Item_id = ? AND Batch_id = ? AND "
        "Exp_date = ?",
        {Variant(store), Variant(item), Variant(kBatch), Variant(kExp)});
    if (rs.Empty()) return {};
    return {rs.Value(0, 0).AsCurrency(), rs.Value(0, 1).AsCurrency(), rs.Value(0, 2).AsCurrency(), true};
}
inline LedgerRow ReadLedger(db::Connection& c, int store, const std::string& item, int year, int month) {
    db::RecordSet rs = c.Query(
        "SELECT Qty_start, Qty_in, Qty_out, Qty_end FROM Items_ledger WHERE Store_id = ? AND Item_id = ? AND "
        "Year_id = ? AND Month_id = ?",
        {Variant(store), Variant(item), Variant(year), Variant(month)});
    if (rs.Empty()) return {};
    return {rs.Value(0, 0).AsCurrency(), rs.Value(0, 1).AsCurrency(), rs.Value(0, 2).AsCurrency(),
            rs.Value(0, 3).AsCurrency(), true};
}
// A document line (and its header) of a stock document, as a screen saves it: in the base
// unit, its quantity what it moves (an adjustment's both ways).
inline void AddLine(db::Connection& c, int store, int type, int trans, int row, const std::string& item, int date,
                    Currency in, Currency out, int tstore = 0) {
    if (c.Scalar("SELECT 1 FROM Trans_a WHERE Store_id = ? AND Trans_type = ? AND Trans_ID = ?",
                 {Variant(store), Variant(type), Variant(trans)})
            .IsNothing())
        c.Execute(
            "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, TStore_id) VALUES (?, ?, ?, ?, ?)",
            {Variant(store), Variant(type), Variant(trans), Variant(date), tstore ? Variant(tstore) : Variant::Null()});
    c.Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
        "Unit_id, Unit_qty, Qty, Qty_in, Qty_out) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?)",
        {Variant(store), Variant(type), Variant(trans), Variant(row), Variant(item), Variant(kBatch), Variant(date),
         Variant(kExp), Variant(in + out), Variant(in), Variant(out)});
}

// Adds "the tables differ from the documents" with the list of differences.
inline ::testing::AssertionResult StockAudited(db::Connection& c) {
    const std::vector<TStockDifference> d = AuditStock(c);
    if (d.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "stock tables differ from the documents:\n" << DescribeStockDifferences(d);
}

// The business-rule audit: the documents obey the business's rules.
inline ::testing::AssertionResult RulesAudited(db::Connection& c) {
    const std::vector<TBusinessRuleBreach> b = AuditBusinessRules(c);
    if (b.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "business rules broken:\n" << DescribeBreaches(b);
}

// The audits an engine test ends with: the stock tables against the document lines, the
// money ledgers against their own rules, and the documents against the business's rules.
inline ::testing::AssertionResult Audited(db::Connection& c) {
    ::testing::AssertionResult stock = StockAudited(c);
    std::string money;
    for (const std::string& d : AuditMoneyLedgers(c)) money += "\n  " + d;
    ::testing::AssertionResult rules = RulesAudited(c);
    if (stock && money.empty() && rules) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (!stock) failure << stock.message() << "\n";
    if (!money.empty()) failure << "the money ledgers differ:" << money << "\n";
    if (!rules) failure << rules.message();
    return failure;
}

class StockTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        schema::CreateSchema(Conn());
        conn.SetConnectParams(ConnectParams());
        conn.Open();
        stock = TTStock::CreateUser(conn);
    }
    void TearDown() override {
        stock.reset();
        conn.Close();
        DbTest::TearDown();
    }
    // Posting shortcuts for store 1 (or another), batch 7, expiry 20251231, unit 1.
    bool Add(const std::string& item, Currency qty, int store = 1, Currency cost = Currency()) {
        return stock->DoAddToStock(std::to_string(store), item, kBatch, kExp, 1, 1, qty, cost);
    }
    bool Take(const std::string& item, Currency qty, int store = 1) {
        return stock->DoOuTfrxomStock(std::to_string(store), item, kBatch, kExp, 1, 1, qty);
    }
    bool Reserve(const std::string& item, Currency qty, int store = 1) {
        return stock->DoReserveStock(std::to_string(store), item, kBatch, kExp, 1, 1, qty);
    }
    StockRow Row(const std::string& item, int store = 1) { return ReadStock(Conn(), store, item); }
    // A line saved as a screen saves it: the line (and header), its stock posting and its
    // ledger month. Types 1, 5, 8 receive, 9 books, 4 moves to tstore, the rest issue.
    void SaveDocLine(int type, int trans, int row, const std::string& item, Currency qty, int store = 1, int tstore = 0,
                     int date = 20190310) {
        const bool in = type == 1 || type == 5 || type == 8;
        AddLine(Conn(), store, type, trans, row, item, date, in ? qty : Currency(), in ? Currency() : qty, tstore);
        const std::string s = std::to_string(store);
        const int16_t y = int16_t(date / 10000), m = int16_t(date % 10000 / 100);
        if (type == 4) {
            ASSERT_TRUE(stock->DoOuTfrxomStock(s, item, kBatch, kExp, 1, 1, qty)) << stock->ErrorMsg;
            ASSERT_TRUE(stock->DoAddToStock(std::to_string(tstore), item, kBatch, kExp, 1, 1, qty, 0));
            stock->DoUpdateItemLedger(s, item, y, m, 0, qty);
            stock->DoUpdateItemLedger(std::to_string(tstore), item, y, m, qty, 0);
            return;
        }
        const bool ok = in          ? stock->DoAddToStock(s, item, kBatch, kExp, 1, 1, qty, 0)
                        : type == 9 ? stock->DoReserveStock(s, item, kBatch, kExp, 1, 1, qty)
                                    : stock->DoOuTfrxomStock(s, item, kBatch, kExp, 1, 1, qty);
        ASSERT_TRUE(ok) << stock->ErrorMsg;
        stock->DoUpdateItemLedger(s, item, y, m, in ? qty : Currency(), in ? Currency() : qty);
    }
    // The text after the tag line.
    std::string Reason() const {
        const size_t crlf = stock->ErrorMsg.find("\r\n");
        return crlf == std::string::npos ? "" : stock->ErrorMsg.substr(crlf + 2);
    }
    std::string Tag() const { return stock->ErrorMsg.substr(0, stock->ErrorMsg.find("\r\n")); }

    Tx11AdoConnection conn;
    std::unique_ptr<TTStock> stock;
};

}  // namespace tallyra::testing
