/*
 * Gives the money-ledger tests a database in a known state and ways to look at what the engine
 * made of it. SetUp creates the tables and then hands the connection to the ledger. The seeding
 * helpers write rows by plain SQL and do not post them, so a test that wants vouchers and month
 * rows to agree must call the ledger itself. Together runs two sessions against each other, and
 * the readers and the audit then compare the stored rows with what is expected.
 */
#pragma once
// Test fixture of the money-ledger engine: the ledger, voucher, invoice and master tables
// on a fresh database of each engine, a TCashLedger on it, and helpers that seed rows and
// read month rows back. ExpectSoundLedgers fails with the audit's list of differences.
#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/CashLedgerss.h"
#include "engine/MoneyLedgerAudit.h"
#include "lib/AdoTestFixture.h"
#include "schema/Schema.h"
#include "schema/SchemaScript.h"

namespace tallyra::testing {

// For amounts with decimals, such as 400.0001. The text must be one that Currency::Parse accepts,
// since the result is used without a test.
inline Currency Cur(const char* text) { return *Currency::Parse(text); }

// A month row's three pairs.
struct TMonthRow {
    // Start, moves and end, each as debits then credits. Tests fill the row by position, so {0, 0,
    // 100, 0, 100, 0} is a month that took in 100 and closed with it; SeedMonth and MonthRow
    // depend on the same order.
    Currency sd, sc, td, tc, ed, ec;
    bool operator==(const TMonthRow&) const = default;
};
// Lets GoogleTest print both rows in words when a comparison fails. It has to stay in the
// namespace of TMonthRow to be found.
inline std::ostream& operator<<(std::ostream& os, const TMonthRow& r) {
    return os << "start (" << r.sd.ToString() << ", " << r.sc.ToString() << ") moves (" << r.td.ToString() << ", "
              << r.tc.ToString() << ") end (" << r.ed.ToString() << ", " << r.ec.ToString() << ")";
}

// The defaults make a receipt-type voucher, paid in cash and not deleted, so a test sets only what
// matters to it. An empty pay mode, customer or vendor is stored as NULL, which is not the same as
// 0.
struct TVoucherSeed {
    int type = 0;
    int id = 1;
    int date = 20240315;
    std::optional<int> cust, vendor;
    Currency debits, credits;
    std::optional<int> payMode = 0;
    int sourceType = 0, sourceId = 0;
    int deleted = 0;
};

void ExpectSoundLedgers(db::Connection& conn, const TMoneyAuditOptions& options = {});

class CashLedgerTest : public AdoTest {
protected:
    void SetUp() override {
        AdoTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so it has to be asked for
        // here before the connection is used.
        if (IsSkipped()) return;
        CreateFlagDomain();
        // The names must exist in the schema, as the lookup's result is used directly. ClearData
        // repeats this list, so a table added here belongs there too.
        for (const char* table : {"Settings", "Cash_ledger", "Cust_ledger", "Vendors_ledger", "POS_Cash_ledger",
                                  "Vouchers", "POS_Vouchers", "Trans_a", "Trans_pos_a", "Customers", "Vendors",
                                  "Purchase_b", "cCash_ledger", "cCust_ledger", "CVouchers", "Employees"})
            for (const std::string& s : schema::CreateTableWithIndexes(*schema::FindTable(table), Engine()))
                conn.Db().ExecuteDirect(s);
        ledger.CreateUser(conn);
    }

    db::Connection& Db() { return conn.Db(); }

    // Runs body(i, session) for two sessions of type S, each on its own connection (params,
    // or this test's database) and thread, started at the same moment.
    template <class S>
    void Together(const std::function<void(int, S&)>& body, db::ConnectParams params = {}) {
        // Parameters with neither a path nor keywords count as not given, and the sessions then
        // open this test's own database.
        if (params.path.empty() && params.keywords.empty()) params = ConnectParams();
        std::vector<std::unique_ptr<S>> sessions;
        // Both sessions are connected before any thread starts, so the time it takes to connect
        // does not pull their starts apart.
        for (int i = 0; i < 2; ++i) sessions.push_back(std::make_unique<S>(params));
        std::barrier start(2);
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                // The first thread to arrive waits for the second. The index is captured by value,
                // as the loop has moved on by the time the body runs.
                start.arrive_and_wait();
                body(i, *sessions[size_t(i)]);
            });
        // Sessions, barrier and body are held by reference, so the threads must end before this
        // function does. Callers may then read what the body wrote.
        for (std::thread& t : threads) t.join();
    }
    void Sql(const std::string& sql, const db::Params& params = {}) { Db().Execute(sql, params); }

    // Empties every table the engine writes, between the rows of a table of cases.
    void ClearData() {
        for (const char* table : {"Settings", "Cash_ledger", "Cust_ledger", "Vendors_ledger", "POS_Cash_ledger",
                                  "Vouchers", "POS_Vouchers", "Trans_a", "Trans_pos_a", "Customers", "Vendors",
                                  "Purchase_b", "cCash_ledger", "cCust_ledger", "CVouchers", "Employees"})
            Sql(std::string("DELETE FROM ") + table);
    }

    void AddCustomer(int id, Currency maxCredits = {}) {
        Sql("INSERT INTO Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Max_credits) VALUES (?, ?, ?, ?, ?)",
            {id, "C" + std::to_string(id), "c", "c", maxCredits});
    }
    void AddVendor(int id) {
        Sql("INSERT INTO Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE) VALUES (?, ?, ?, ?)",
            {id, "V" + std::to_string(id), "v", "v"});
    }
    void SetPurchaseAffectCashBox(bool on) {
        // Inserts and does not update, so call it once after the tables are cleared. The flag is
        // stored as the text True or False.
        Sql("INSERT INTO Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) VALUES (186, "
            "'PurchaseAffectCashBox', ?, 0, -1)",
            {std::string(on ? "True" : "False")});
    }
    void AddVoucher(const TVoucherSeed& v, const char* table = "Vouchers", int posId = 1) {
        // The table name decides which columns are filled: a terminal's voucher takes posId and
        // has no vendor, while an ordinary one takes the vendor and leaves posId unused.
        const bool pos = std::string(table) == "POS_Vouchers";
        Variant payMode = v.payMode ? Variant(*v.payMode) : Variant::Null();
        Variant cust = v.cust ? Variant(*v.cust) : Variant::Null();
        if (pos) {
            Sql("INSERT INTO POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Cust_id, Debits, Credits, "
                "Pay_mode, Source_type, Source_id, Deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {posId, v.type, v.id, v.date, cust, v.debits, v.credits, payMode, v.sourceType, v.sourceId, v.deleted});
        } else {
            Variant vendor = v.vendor ? Variant(*v.vendor) : Variant::Null();
            Sql("INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Vendor_id, Debits, Credits, "
                "Pay_mode, Source_type, Source_id, Deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {v.type, v.id, v.date, cust, vendor, v.debits, v.credits, payMode, v.sourceType, v.sourceId,
                 v.deleted});
        }
    }
    // A stored month row, as a screen of an earlier version would have left it.
    void SeedMonth(const std::string& table, std::optional<int> account, int year, int month, const TMonthRow& r) {
        // Any table not named here is taken to be kept per terminal. For Cash_ledger, which is one
        // box without accounts, pass no account and the key goes unused.
        std::string key = table == "Cust_ledger" || table == "cCust_ledger" ? "Cust_id"
                          : table == "Vendors_ledger"                       ? "Vendor_id"
                                                                            : "POS_id";
        const std::string columns =
            "Year_id, Month_id, Start_debits, Start_credits, Trans_debits, Trans_credits, "
            "End_debits, End_credits";
        if (account)
            Sql("INSERT INTO " + table + " (" + columns + ", " + key + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {year, month, r.sd, r.sc, r.td, r.tc, r.ed, r.ec, *account});
        else
            Sql("INSERT INTO " + table + " (" + columns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {year, month, r.sd, r.sc, r.td, r.tc, r.ed, r.ec});
    }
    // Returns nothing when the month has no row, so a test can tell a missing month from one of
    // zeros. Without an account the query does not filter by one and the first row found is
    // returned, which suits Cash_ledger alone.
    std::optional<TMonthRow> MonthRow(const std::string& table, std::optional<int> account, int year, int month) {
        std::string key = table == "Cust_ledger" || table == "cCust_ledger" ? "Cust_id"
                          : table == "Vendors_ledger"                       ? "Vendor_id"
                                                                            : "POS_id";
        std::string sql =
            "SELECT Start_debits, Start_credits, Trans_debits, Trans_credits, End_debits, End_credits "
            "FROM " +
            table + " WHERE Year_id = ? AND Month_id = ?";
        if (account) sql += " AND " + key + " = ?";
        db::RecordSet rs = account ? Db().Query(sql, {year, month, *account}) : Db().Query(sql, {year, month});
        if (rs.Empty()) return std::nullopt;
        auto m = [&](size_t c) { return rs.Value(0, c).AsCurrency(); };
        return TMonthRow{m(0), m(1), m(2), m(3), m(4), m(5)};
    }
    int Count(const std::string& table) { return Db().Scalar("SELECT COUNT(*) FROM " + table).AsInt(); }
    Currency Amount(const std::string& sql, const db::Params& params = {}) {
        return Db().Scalar(sql, params).AsCurrency();
    }

    TCashLedger ledger;
};

// The default for the options stands on the declaration above, and C++ does not allow it to be
// given again here. The check is an expectation, so a test goes on after a failed audit, with each
// difference on a line of its own.
inline void ExpectSoundLedgers(db::Connection& conn, const TMoneyAuditOptions& options) {
    std::string list;
    for (const std::string& d : AuditMoneyLedgers(conn, options)) list += "\n  " + d;
    EXPECT_TRUE(list.empty()) << "The money ledgers differ:" << list;
}

}  // namespace tallyra::testing
