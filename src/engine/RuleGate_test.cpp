// The rule gate holds each rule at the commit of any unit that writes, whatever path wrote
// it: each case writes around the screens, through the posting layer or with plain
// statements on the session's connection, and is refused with the database as it was.
#include "engine/RuleGate.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

#include "engine/CashLedgerss.h"
#include "engine/RuleGateTestSupport.h"
#include "platform/db/QueryBatch.h"

namespace tallyra::testing {
namespace {

class RuleGate : public RuleGateTest {
protected:
    // A case of a table: what the unit writes, and the refusal it meets ("" for none).
    struct TCase {
        const char* name;
        std::function<void(db::Connection&)> write;
        std::string refusal;
    };
    // A unit's write of one plain statement.
    static std::function<void(db::Connection&)> Statement(const char* sql) {
        return [sql](db::Connection& c) { c.Execute(sql); };
    }
    // The refusal as an Arabic user reads it, or "committed".
    std::string ArabicRefusal(const std::function<void(db::Connection&)>& work) {
        const auto e = Breach(work);
        return e ? e->Message().arabic : "committed";
    }
    static constexpr const char* kGateTriggers =
        "SELECT t.tgname, c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid WHERE t.tgname LIKE "
        "'tallyra\\_gate\\_%'";
    // The server's gate triggers as the session's first unit installs them, then renamed as an
    // earlier program's were: the next connection armed finds none of its own.
    db::RecordSet GateTriggersRenamedAsAnEarlierProgramsWere() {
        EXPECT_EQ(Refusal(Statement("UPDATE Items SET Name_a = 'x' WHERE Item_id = 'A1'")), "");
        db::RecordSet current = Conn().Query(kGateTriggers);
        EXPECT_GT(current.RowCount(), 0u);
        for (size_t r = 0; r < current.RowCount(); ++r)
            Conn().ExecuteDirect("ALTER TRIGGER " + current.Value(r, 0).AsString() + " ON " +
                                 current.Value(r, 1).AsString() + " RENAME TO tallyra_gate_0_" + std::to_string(r));
        return current;
    }
    // A unit on the connection that gives kit K1 stock of its own, which the gate refuses.
    static void KitGivenStockOfItsOwn(db::Connection& c) {
        db::TransactionGuard unit(c);
        c.Execute(
            "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
            "VALUES (1, 'K1', 0, 0, 5, 0, 0)");
        unit.Commit();
    }
    // The keys a unit of one statement has recorded when it comes to commit.
    static int64_t KeysAtCommit(db::Connection& c, const char* sql) {
        db::TransactionGuard unit(c);
        c.Execute(sql);
        const int64_t keys = c.Scalar("SELECT COUNT(*) FROM gate_keys").AsInt64();
        unit.Commit();
        return keys;
    }
    Currency Debt(int cust) {
        return Currency::FromDouble(Conn()
                                        .Scalar("SELECT End_debits - End_credits FROM Cust_ledger WHERE Cust_id = ? "
                                                "ORDER BY Year_id DESC, Month_id DESC LIMIT 1",
                                                {Variant(cust)})
                                        .AsFloat());
    }
    void PostCustomer(db::Connection&, Currency debits, Currency credits) {
        ASSERT_TRUE(
            stock->CashAdm->UpdateCustLedger(Currency(12), Currency(12), 20240310, 20240310, debits, credits, false))
            << stock->CashAdm->ErrorMsg;
    }
    void Header(int store, int type, int id, Currency net, int serial = 0, Currency items = Currency()) {
        Conn().Execute(
            "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Items_cost, Serial_id, "
            "Cust_id, "
            "Posted, Deleted) VALUES (?, ?, ?, 20240310, ?, ?, ?, 12, ?, 0)",
            {Variant(store), Variant(type), Variant(id), Variant(net), Variant(items), Variant(serial),
             Variant(type == 9 ? 1 : 0)});
    }
    // After the session's first unit, which plans the rule over lines on one line (or a web
    // checkout's check planned ahead of a new shop's first line), 20,000 lines more and
    // `units` units that touch none: the next check of a line seeks it by its key and reads no
    // other. The server's own figures of a new shop's lines are none (it reads them once they
    // have rows): figures read off the empty table would tell it there never are any.
    void ExpectLinesSoughtByKeyAfterUnits(int units, bool plannedOnNone = false) {
        if (!plannedOnNone) Conn().ExecuteDirect("ANALYZE");
        const char* line =
            "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
            "Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, Deleted) VALUES (1, 2, 5, 1, 'A1', 0, 20240310, 0, 1, 1, "
            "1, "
            "0, 1, 0, 0)";
        if (plannedOnNone)
            PlanRuleCheckAhead(Session(), {{"bk", {0, -1}, ""}, {"tb", {0, 9, -1, 1}, ""}});
        // The session's first unit: the rule over lines is planned on one line, where not ahead.
        EXPECT_EQ(Refusal(Statement(line)), "");
        Conn().Execute(
            "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
            "Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, Deleted) SELECT 1, 2, 100 + i / 10, i % 10 + 1, 'A1', 0, "
            "20240310, 0, 1, 1, 1, 0, 1, 0, 0 FROM (WITH RECURSIVE n (i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < 19999) SELECT i FROM n) q");
        // The session's units go on (a till's scans, a clerk's lines): `units` of them.
        for (int unit = 0; unit < units; ++unit)
            ASSERT_EQ(Refusal(Statement("UPDATE Items SET Name_a = 'x' WHERE Item_id = 'A1'")), "");
        // The check as the next unit's commit runs it, for a line saved: how it read the lines.
        const std::string check =
            Conn().Scalar("SELECT proname FROM pg_proc WHERE proname LIKE 'tallyra\\_gate\\_check\\_%'").AsString();
        {
            db::TransactionGuard unit(Session());
            Session().Execute("INSERT INTO pg_temp.gate_keys VALUES ('tb', 1, 2, 5, 1, 0, '', NULL)");
            // The server's count of the lines the session read so far, whole or through an index:
            // an index read from end to end reads them all as surely as a whole table's.
            const auto linesRead = [&] {
                return Session()
                    .Scalar(
                        "SELECT COALESCE(SUM(COALESCE(seq_tup_read, 0) + COALESCE(idx_tup_fetch, 0)), 0) FROM "
                        "pg_stat_xact_user_tables WHERE relname = 'trans_b'")
                    .AsInt();
            };
            const int before = linesRead();
            Session().Query("SELECT " + check + "()");
            EXPECT_LT(linesRead() - before, 10) << "the lines read whole";
        }
        TRuleGateOff off(Conn());
        Conn().Execute("DELETE FROM Trans_b");
        EXPECT_TRUE(Audited(Conn()));
    }

    // A customer's receipt (voucher 1) paying sales invoice 5, written as a tool would.
    void InvoicePaid(Currency credits) {
        Conn().Execute(
            "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Source_id, Credits, Debits, Deleted, "
            "Posted) VALUES (0, 1, 20240310, 12, 5, ?, 0, 0, 0)",
            {Variant(credits)});
    }
};

namespace {

// Line 1 of sales invoice 5 (store 1): ten at 100.
void SoldTenAt100(db::Connection& c) {
    c.Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
        "Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, Deleted) VALUES (1, 7, 5, 1, 'A1', 0, 20240310, 0, 1, "
        "1, 10, 0, 10, 100, 0)");
}

// Return 7 of invoice 5 taking back one unit of its line 1 at Price, its header crediting
// Credited for goods.
void ReturnOfInvoice5(db::Connection& c, int credited, int price) {
    c.Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Items_cost, Serial_id, "
        "Cust_id, Posted, Deleted) VALUES (1, 8, 7, 20240310, ?, ?, 5, 12, 0, 0)",
        {Variant(credited), Variant(credited)});
    c.Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
        "Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, Return_id, Deleted) VALUES (1, 8, 7, 1, 'A1', 0, "
        "20240310, 0, 1, 1, 1, 1, 0, ?, 1, 0)",
        {Variant(price)});
}

}  // namespace

TEST_P(RuleGate, ADebtRaisedBeyondTheLimitIsRefusedAndALoweredLimitStopsNoPayment) {
    Conn().Execute("UPDATE Customers SET Max_credits = 299.85 WHERE Cust_id = 12");
    EXPECT_EQ(Refusal([&](db::Connection& c) { PostCustomer(c, Currency::FromDouble(999.85), Currency()); }),
              "customer-debt-within-credit-limit: Customer 12 would owe 999.85 against a credit limit of 299.85.");
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Cust_ledger").AsInt(), 0);

    // Within the limit it passes; staff then lower the limit under the debt.
    EXPECT_EQ(Refusal([&](db::Connection& c) { PostCustomer(c, Currency(200), Currency()); }), "");
    Conn().Execute("UPDATE Customers SET Max_credits = 100 WHERE Cust_id = 12");
    // A payment that lowers the standing debt is no breach of its own; a sale that raises it is.
    EXPECT_EQ(Refusal([&](db::Connection& c) { PostCustomer(c, Currency(), Currency(50)); }), "");
    EXPECT_EQ(Debt(12), Currency(150));
    EXPECT_NE(Refusal([&](db::Connection& c) { PostCustomer(c, Currency(10), Currency()); }), "");
    EXPECT_EQ(Debt(12), Currency(150));
    EXPECT_TRUE(StockAudited(Conn()));
}

// What an invoice is paid is summed from its vouchers only where a unit may have raised it
// or lowered the net it is held to; one paid beyond its net before the unit is held to no
// more than not being paid further beyond it.
TEST_P(RuleGate, AnInvoiceIsHeldToItsNetWhereAUnitRaisesWhatItIsPaidOrLowersItsNet) {
    Header(1, 7, 5, Currency(1000));
    InvoicePaid(Currency(1000));
    const auto paid = [](const char* amount) {
        return "invoice-paid-within-net: Invoice 5 would be paid " + std::string(amount) + " of its net 1,000.00.";
    };
    const std::string under900 = "invoice-paid-within-net: Invoice 5 would be paid 1,000.00 of its net 900.00.";
    const TCase sound[] = {
        {"its net lowered under what it is paid",
         Statement("UPDATE Trans_a SET Net_cost = 900 WHERE Trans_type = 7 AND Trans_ID = 5"), under900},
        {"deleted and brought back at a lower net",
         [](db::Connection& c) {
             c.Execute("UPDATE Trans_a SET Deleted = 1 WHERE Trans_type = 7 AND Trans_ID = 5");
             c.Execute("UPDATE Trans_a SET Deleted = 0, Net_cost = 900 WHERE Trans_type = 7 AND Trans_ID = 5");
         },
         under900},
        {"its paid figure written", Statement("UPDATE Trans_a SET Amount = 1000 WHERE Trans_ID = 5"), ""},
        {"its voucher lowered", Statement("UPDATE Vouchers SET Credits = 900 WHERE Trans_id = 1"), ""},
        {"its voucher raised back", Statement("UPDATE Vouchers SET Credits = 1000 WHERE Trans_id = 1"), ""},
    };
    for (const auto& c : sound) EXPECT_EQ(Refusal(c.write), c.refusal) << c.name;
    // Paid 1,200 of its net before the gate held it (a tool wrote it so): what lowers that, or
    // leaves it, is no breach of the unit's own; what raises it is.
    Conn().Execute("UPDATE Vouchers SET Credits = 1200 WHERE Trans_id = 1");
    const TCase overpaidBefore[] = {
        {"its voucher lowered, still beyond the net",
         Statement("UPDATE Vouchers SET Credits = 1100 WHERE Trans_id = 1"), ""},
        {"its header written, its net as it was", Statement("UPDATE Trans_a SET Amount = 1100 WHERE Trans_ID = 5"), ""},
        {"a payment more",
         Statement("INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Source_id, Credits, Debits, "
                   "Deleted, Posted) VALUES (0, 2, 20240310, 12, 5, 5, 0, 0, 0)"),
         paid("1,105.00")},
        {"a voucher taking 50 off",
         Statement("INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Source_id, Credits, Debits, "
                   "Deleted, Posted) VALUES (2, 3, 20240310, 12, 5, 0, 50, 0, 0)"),
         ""},
        {"the voucher taking 50 off deleted",
         Statement("UPDATE Vouchers SET Deleted = 1 WHERE Trans_type = 2 AND Trans_id = 3"), paid("1,100.00")},
        {"the voucher taking 50 off moved to another invoice",
         Statement("UPDATE Vouchers SET Source_id = 8 WHERE Trans_type = 2 AND Trans_id = 3"), paid("1,100.00")},
    };
    for (const auto& c : overpaidBefore) EXPECT_EQ(Refusal(c.write), c.refusal) << c.name;
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Credits - Debits) FROM Vouchers WHERE Source_id = 5 AND Deleted = 0").AsInt(),
              1050);
    Conn().Execute("DELETE FROM Vouchers WHERE Trans_type = 2");
    Conn().Execute("UPDATE Vouchers SET Credits = 1000 WHERE Trans_id = 1");
    EXPECT_TRUE(Audited(Conn()));
}

// An invoice's paid figure is kept on it as its vouchers post, and no rule reads it there:
// written alone it names nothing to check. Any other column written with it, or alone, one
// added to the table since the gate armed it among them, still does.
TEST_P(RuleGate, AnInvoiceWrittenInItsPaidFigureAloneNamesNothingToCheckAndAnyOtherColumnDoes) {
    Header(1, 7, 5, Currency(1000));
    // Paid 1,200 of its net before the gate held it (a tool wrote it so).
    InvoicePaid(Currency(1200));
    EXPECT_EQ(KeysAtCommit(Session(), "UPDATE Trans_a SET Amount = 1200 WHERE Trans_type = 7 AND Trans_ID = 5"), 0);
    EXPECT_GT(KeysAtCommit(Session(), "UPDATE Trans_a SET Amount = 1200, Posted = 1 WHERE Trans_ID = 5"), 0);
    EXPECT_EQ(Refusal(Statement("UPDATE Trans_a SET Amount = 0, Net_cost = 900 WHERE Trans_ID = 5")),
              "invoice-paid-within-net: Invoice 5 would be paid 1,200.00 of its net 900.00.");
    // The file's update triggers of the session's connection, over the table's columns.
    const auto updateTriggers = [&] {
        return Session()
            .Scalar(
                "SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'trigger' AND name LIKE "
                "'tallyra_gate_trans_a_update%'")
            .AsInt64();
    };
    const int64_t madeFirst = Conn().Engine() == db::EngineType::Sqlite ? updateTriggers() : 0;
    // A column added since: the server's triggers are armed anew by the next connection, the
    // file's by each connection at its next unit.
    Conn().ExecuteDirect("ALTER TABLE Trans_a ADD COLUMN Shelf_note INTEGER");
    std::unique_ptr<db::Connection> later = OpenAnother();
    ArmRuleGate(*later);
    EXPECT_GT(KeysAtCommit(*later, "UPDATE Trans_a SET Shelf_note = 1 WHERE Trans_ID = 5"), 0);
    EXPECT_GT(KeysAtCommit(Session(), "UPDATE Trans_a SET Shelf_note = 2 WHERE Trans_ID = 5"), 0);
    // Those over the former columns are gone: as many as there were, none beside them.
    if (Conn().Engine() == db::EngineType::Sqlite) {
        EXPECT_GT(madeFirst, 0);
        EXPECT_EQ(updateTriggers(), madeFirst);
    }
    EXPECT_EQ(Conn().Scalar("SELECT Net_cost FROM Trans_a WHERE Trans_ID = 5").AsInt(), 1000);
    Conn().Execute("UPDATE Vouchers SET Credits = 1000 WHERE Trans_id = 1");
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, EachDocumentRuleRefusesAUnitThatBreaksIt) {
    Header(1, 7, 5, Currency(1000));
    Header(1, 5, 6, Currency::FromDouble(6666.67));
    // Booking 7, cancelled before the unit, holds nothing.
    Header(1, 9, 7, Currency(10));
    Conn().Execute("UPDATE Trans_a SET Posted = 0, DeliveryStatus_id = 2 WHERE Trans_type = 9 AND Trans_ID = 7");
    constexpr const char* kBookingLine =
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
        "Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Deleted) VALUES (1, 9, ?, 1, 'A1', 7, 20240310, 20251231, 1, 1, 5, "
        "0, "
        "5, 0)";
    const TCase cases[] = {
        {"a line holding stock added to a cancelled booking", [=](db::Connection& c) { c.Execute(kBookingLine, {7}); },
         "cancelled-booking-holds-no-stock: Cancelled booking 7 would still hold 5.00 of stock."},
        {"a booking holding stock cancelled",
         [=](db::Connection& c) {
             c.Execute(
                 "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Items_cost, Cust_id, "
                 "Posted, Deleted, DeliveryStatus_id) VALUES (1, 9, 8, 20240310, 10, 10, 12, 0, 0, 3)");
             c.Execute(kBookingLine, {8});
             c.Execute("UPDATE Trans_a SET DeliveryStatus_id = 2 WHERE Trans_type = 9 AND Trans_ID = 8");
         },
         "cancelled-booking-holds-no-stock: Cancelled booking 8 would still hold 5.00 of stock."},
        {"an invoice paid beyond its net",
         [](db::Connection& c) {
             c.Execute(
                 "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Source_id, Credits, Debits, "
                 "Deleted, Posted) VALUES (0, 1, 20240310, 12, 5, 1100, 0, 0, 0)");
         },
         "invoice-paid-within-net: Invoice 5 would be paid 1,100.00 of its net 1,000.00."},
        {"a purchase return crediting beyond the charge",
         [](db::Connection& c) {
             c.Execute(
                 "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Items_cost, "
                 "Serial_id, Deleted) VALUES (1, 6, 3, 20240310, 6667.34, 6667.34, 6, 0)");
         },
         "purchase-return-within-charge: The returns of purchase invoice 6 would credit 6,667.34 of the 6,666.67 it "
         "charged."},
        {"a line moving more than its unit's factor",
         [](db::Connection& c) {
             c.Execute(
                 "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, "
                 "Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Deleted) VALUES (1, 1, 9, 1, 'A1', 7, "
                 "20240310, 20251231, 2, 12, 2, 24, 0, 0)");
         },
         "line-base-quantity-by-unit-factor: A line of item A1 would move 24.00 base units of stock where its unit's "
         "factor makes it 12.00."},
        {"a till's line moving more than its unit's factor",
         [](db::Connection& c) {
             c.Execute(
                 "INSERT INTO Trans_pos_b (Store_id, Trans_type, Cashier_id, Trans_id, Row_id, Item_id, "
                 "Trans_date, Unit_id, Unit_qty, Qty, Qty_out, Price) VALUES (1, 7, 1, 1, 1, 'A1', 20240310, 2, 6, "
                 "2, 24, 10)");
         },
         "line-base-quantity-by-unit-factor: A line of item A1 would move 24.00 base units of stock where its unit's "
         "factor makes it 12.00."},
        // Invoice 5 sells ten at 100 on its line 1; a return of it is written with it.
        {"a return line crediting beyond what its invoice line charges",
         [](db::Connection& c) {
             SoldTenAt100(c);
             ReturnOfInvoice5(c, 100, 150);
         },
         "sales-return-credit-within-charge: The returns of line 1 of sales invoice 5 would credit 150.00 where the "
         "invoice charges 100.00 for them."},
        {"a return whose header credits beyond what the invoice charges for its goods",
         [](db::Connection& c) {
             SoldTenAt100(c);
             ReturnOfInvoice5(c, 150, 100);
         },
         "sales-invoice-with-return-keeps-header: The returns of sales invoice 5 would credit 150.00 for goods the "
         "invoice now charges 100.00 for."},
        // Invoice 8 sold three at 2.2222 with a unit tax of 0.33333, the line's tax 1.0000
        // rounded once: every unit back, its returns are held to the 7.6666 it charged for
        // goods (the return's net alone within it).
        {"returns of every unit crediting past the whole charge",
         [](db::Connection& c) {
             c.Execute(
                 "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Items_cost, "
                 "Serial_id, Cust_id, Posted, Deleted) VALUES (1, 7, 8, 20240310, 7.6666, 7.6666, 0, 12, 0, 0), "
                 "(1, 8, 9, 20240310, 7.6666, 7.6667, 8, 12, 0, 0)");
             c.Execute(
                 "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, "
                 "Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, TaxAmount, Return_id, Deleted) "
                 "VALUES (1, 7, 8, 1, 'A1', 0, 20240310, 0, 1, 1, 3, 3, 3, 2.2222, 0.33333, 0, 0), (1, 8, 9, 1, "
                 "'A1', 0, 20240310, 0, 1, 1, 3, 3, 0, 2.5555, 0, 1, 0)");
         },
         "sales-invoice-with-return-keeps-header: The returns of sales invoice 8 would credit 7.67 for goods the "
         "invoice now charges 7.67 for."},
        {"a till return taking back more than its sale's line sold",
         [](db::Connection& c) {
             c.Execute(
                 "INSERT INTO Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id, Trans_date, Net_cost, "
                 "Amount_Cash, Deleted) VALUES (1, 7, 1, 1, 20240310, 20, 20, 0)");
             c.Execute(
                 "INSERT INTO Trans_pos_b (Store_id, Trans_type, Cashier_id, Trans_id, Row_id, Item_id, "
                 "Trans_date, Unit_id, Qty, Qty_out, Price) VALUES (1, 7, 1, 1, 1, 'A1', 20240310, 1, 2, 2, 10)");
             c.Execute(
                 "INSERT INTO Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id, Trans_date, Net_cost, "
                 "Rej_Store_id, Rej_Cashier_id, Rej_Trans_id, Deleted) VALUES (1, 8, 1, 1, 20240310, 0, 1, 1, 1, "
                 "0)");
             c.Execute(
                 "INSERT INTO Trans_pos_b (Store_id, Trans_type, Cashier_id, Trans_id, Row_id, Item_id, "
                 "Trans_date, Unit_id, Qty, Qty_in, Price, Return_id) VALUES (1, 8, 1, 1, 1, 'A1', 20240310, 1, "
                 "3, 3, 0, 1)");
         },
         "pos-return-within-sale-line: The returns of sale 1 would take back 3.00 of the 2.00 its line 1 sold."},
        // Two cartons of six are twelve pieces, of the ten the line sold.
        {"a return in a larger unit taking back more pieces than its invoice line sold",
         [](db::Connection& c) {
             SoldTenAt100(c);
             ReturnOfInvoice5(c, 200, 100);
             c.Execute("UPDATE Trans_b SET Unit_id = 2, Unit_qty = 6, Qty = 2, Qty_in = 12 WHERE Trans_type = 8");
         },
         "sales-return-within-invoice-line: The returns of sales invoice 5 would take back 12.00 base units of the "
         "10.00 its line 1 sold."},
        // The line gave no bonus; its return takes back two pieces of one.
        {"a sales return taking back a bonus its invoice line never gave",
         [](db::Connection& c) {
             SoldTenAt100(c);
             ReturnOfInvoice5(c, 100, 100);
             c.Execute("UPDATE Trans_b SET Bonus_Qty = 2 WHERE Trans_type = 8");
         },
         "sales-return-within-sold: The returns of sales invoice 5 would take back 1.00 of the 10.00 its line 1 "
         "holds."},
        {"a purchase return taking back more than its line bought",
         [](db::Connection& c) {
             c.Execute(
                 "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, "
                 "Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Cost, Return_id, Deleted) VALUES (1, 5, 6, "
                 "1, 'A1', 0, 20240310, 0, 1, 1, 10, 10, 0, 100, 0, 0), (1, 6, 3, 1, 'A1', 0, 20240310, 0, 1, "
                 "1, 11, 0, 11, 100, 1, 0)");
             c.Execute(
                 "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Items_cost, "
                 "Serial_id, Deleted) VALUES (1, 6, 3, 20240310, 1100, 1100, 6, 0)");
         },
         "purchase-return-within-bought: The returns of purchase invoice 6 would take back 11.00 of the 10.00 its "
         "line 1 holds."},
        {"a purchase order holding an item twice, in two units",
         [](db::Connection& c) {
             c.Execute(
                 "INSERT INTO Purchase_a (Store_id, Trans_Type, Trans_id, Trans_date, Deleted) VALUES (1, 1, 4, "
                 "20240310, 0)");
             c.Execute(
                 "INSERT INTO Purchase_b (Store_id, Trans_id, Trans_Type, Row_id, Item_id, Qty, Unit_id, "
                 "Unit_qty) VALUES (1, 4, 1, 1, 'A1', 5, 1, 1), (1, 4, 1, 2, 'A1', 1, 2, 6)");
         },
         "purchase-order-item-once: Purchase order 4 would hold item A1 on 2 lines."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.write), c.refusal);
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_pos_a").AsInt(), 0);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Vouchers").AsInt(), 0);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_b").AsInt(), 0);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_a").AsInt(), 3);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Purchase_b").AsInt(), 0);

    // Order 5 held A1 twice before the unit: goods delivered against it pass, a third line
    // of A1 does not.
    Conn().Execute(
        "INSERT INTO Purchase_a (Store_id, Trans_Type, Trans_id, Trans_date, Deleted) VALUES (1, 1, 5, "
        "20240310, 0)");
    Conn().Execute(
        "INSERT INTO Purchase_b (Store_id, Trans_id, Trans_Type, Row_id, Item_id, Qty, Unit_id, Unit_qty) "
        "VALUES (1, 5, 1, 1, 'A1', 5, 1, 1), (1, 5, 1, 2, 'A1', 1, 2, 6)");
    EXPECT_EQ(Refusal([](db::Connection& c) { c.Execute("UPDATE Purchase_b SET Delivered = 1 WHERE Row_id = 1"); }),
              "");
    EXPECT_EQ(Refusal([](db::Connection& c) {
                  c.Execute(
                      "INSERT INTO Purchase_b (Store_id, Trans_id, Trans_Type, Row_id, Item_id, Qty, Unit_id, "
                      "Unit_qty) VALUES (1, 5, 1, 3, 'A1', 1, 1, 1)");
              }),
              "purchase-order-item-once: Purchase order 5 would hold item A1 on 3 lines.");
    // Once deleted, it comes back only without its repeat.
    Conn().Execute("UPDATE Purchase_a SET Deleted = 1 WHERE Trans_id = 5");
    EXPECT_EQ(Refusal([](db::Connection& c) { c.Execute("UPDATE Purchase_a SET Deleted = 0 WHERE Trans_id = 5"); }),
              "purchase-order-item-once: Purchase order 5 would hold item A1 on 2 lines.");
    Conn().Execute("DELETE FROM Purchase_b");

    // A carton's factor changed under a line written in cartons before the unit: the line
    // now moves fewer pieces than its cartons hold.
    Conn().Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
        "Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Deleted) VALUES (1, 1, 9, 1, 'A1', 7, 20240310, 20251231, 2, 6, "
        "2, 12, 0, 0)");
    EXPECT_EQ(Refusal(Statement("UPDATE Items_units SET Qty = 7 WHERE Item_id = 'A1' AND Unit_id = 2")),
              "line-base-quantity-by-unit-factor: A line of item A1 would move 12.00 base units of stock where its "
              "unit's factor makes it 14.00.");
    Conn().Execute("DELETE FROM Trans_b");
    EXPECT_TRUE(Audited(Conn()));
}

// Invoice 6 sold two at 3.3333 less 0.1 with a unit tax of 0.33333: the line's tax is
// 0.6667, rounded once on the line, so its gross is 7.1333, and the firm's rounding up to
// the next half charges 7.50 for it, 3.75 a unit. A return of those units at 3.75 credits
// what the invoice took; a cent more a unit does not pass.
TEST_P(RuleGate, AReturnOfATaxedLineIsHeldToTheLinesTaxRoundedOnceNotEachUnits) {
    Conn().Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Items_cost, Serial_id, "
        "Cust_id, Posted, Deleted) VALUES (1, 7, 6, 20240310, 7.5, 7.1333, 0, 12, 0, 0)");
    Conn().Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, "
        "Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, Disc_a, TaxAmount, Return_id, Deleted) "
        "VALUES (1, 7, 6, 1, 'A1', 0, 20240310, 0, 1, 1, 2, 0, 0, 3.3333, 0.1, 0.33333, 0, 0)");
    // Return 9 of invoice 6: its header's credit and its line's units and unit value.
    const auto returned = [](const char* credited, const char* qty, const char* price) {
        return [=](db::Connection& c) {
            c.Execute(std::string("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, "
                                  "Items_cost, Serial_id, Cust_id, Posted, Deleted) VALUES (1, 8, 9, 20240310, ") +
                      credited + ", " + credited + ", 6, 12, 0, 0)");
            c.Execute(std::string("INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, "
                                  "Trans_date, Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, Return_id, "
                                  "Deleted) VALUES (1, 8, 9, 1, 'A1', 0, 20240310, 0, 1, 1, ") +
                      qty + ", 0, 0, " + price + ", 1, 0)");
        };
    };
    const TCase cases[] = {
        {"one unit back at its share", returned("3.75", "1", "3.75"), ""},
        {"one unit back a cent over", returned("3.76", "1", "3.76"),
         "sales-return-credit-within-charge: The returns of line 1 of sales invoice 6 would credit 3.76 where the "
         "invoice charges 3.75 for them."},
        {"one unit back, the header a cent over", returned("3.76", "1", "3.75"),
         "sales-invoice-with-return-keeps-header: The returns of sales invoice 6 would credit 3.76 for goods the "
         "invoice now charges 3.75 for."},
        {"both units back, the line a cent over", returned("7.5", "2", "3.755"),
         "sales-return-credit-within-charge: The returns of line 1 of sales invoice 6 would credit 7.51 where the "
         "invoice charges 7.50 for them."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.write), c.refusal);
        Conn().Execute("DELETE FROM Trans_b WHERE Trans_type = 8");
        Conn().Execute("DELETE FROM Trans_a WHERE Trans_type = 8");
    }
    // Every unit back at its share stands, and the audits find the books whole.
    EXPECT_EQ(Refusal(returned("7.5", "2", "3.75")), "");
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Qty * Price) FROM Trans_b WHERE Trans_type = 8").AsFloat(), 7.5);
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, AConvertedInvoiceKeepsItsSourcesTaxAndAMovedVoucherIsHeldOnBothInvoices) {
    // A booking without tax became invoice 5; the invoice's lines are taxed afterwards.
    Header(1, 9, 4, Currency(100), 5);
    Header(1, 7, 5, Currency(100), 4);
    const auto line = [&](int type, int trans, const char* tax) {
        Conn().Execute(std::string("INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, "
                                   "Trans_date, Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, TaxAmount, "
                                   "Deleted) VALUES (1, ?, ?, 1, 'A1', 7, 20240310, 20251231, 1, 1, 1, 0, 0, 100, ") +
                           tax + ", 0)",
                       {Variant(type), Variant(trans)});
    };
    line(9, 4, "0");
    line(7, 5, "0");
    EXPECT_EQ(Refusal([](db::Connection& c) {
                  c.Execute("UPDATE Trans_b SET TaxAmount = 15 WHERE Trans_type = 7 AND Trans_id = 5");
              }),
              "converted-invoice-keeps-source-tax: Invoice 5 would charge tax 15.00 on item A1 where the document it "
              "was made from charged 0.00.");

    // Paid in full by one voucher and lowered by another; moving the lowering one elsewhere
    // leaves the first invoice paid beyond its net.
    Header(1, 7, 8, Currency(100));
    Conn().Execute(
        "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Source_id, Credits, Debits, "
        "Deleted, Posted) VALUES (0, 1, 20240310, 12, 5, 100, 0, 0, 0), (2, 1, 20240310, 12, 5, 0, 10, 0, "
        "0), (0, 2, 20240310, 12, 5, 10, 0, 0, 0)");
    EXPECT_EQ(Refusal([](db::Connection& c) {
                  c.Execute("UPDATE Vouchers SET Source_id = 8 WHERE Trans_type = 2 AND Trans_id = 1");
              }),
              "invoice-paid-within-net: Invoice 5 would be paid 110.00 of its net 100.00.");
    EXPECT_EQ(Conn().Scalar("SELECT Source_id FROM Vouchers WHERE Trans_type = 2").AsInt(), 5);
    EXPECT_EQ(Conn().Scalar("SELECT TaxAmount FROM Trans_b WHERE Trans_type = 7").AsInt(), 0);
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, APurchaseInvoicesHeaderStatesWhatItsLinesComeToEachLineRoundedOnce) {
    // Postponed invoice 6 holds a quarter at 10.0002 (2.50005, to even 2.5000), three at
    // 3.3333 less 10% (9.9999 less 0.99999 rounded once: 8.9999, where the unit's discount
    // of 0.3333 would make it 9.0000) and three at 2.2222 with a unit tax of 0.33333
    // (6.6666 and tax 1.0000): 19.1665 in all, tax 1.0000.
    const auto invoice = [](db::Connection& c, const char* items, const char* tax) {
        c.Execute(std::string("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Items_cost, "
                              "TaxAmount, Deleted) VALUES (1, 10, 6, 20240310, ") +
                  items + ", " + items + ", " + tax + ", 0)");
        c.Execute(
            "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, "
            "Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Cost, Disc_a, Disc_b, TaxAmount, Deleted) "
            "VALUES (1, 10, 6, 1, 'A1', 0, 20240310, 0, 1, 1, 0.25, 0, 0, 10.0002, 0, 0, 0, 0), (1, 10, 6, 2, "
            "'A1', 0, 20240310, 0, 1, 1, 3, 0, 0, 3.3333, 0.3333, 10, 0, 0), (1, 10, 6, 3, 'A1', 0, 20240310, "
            "0, 1, 1, 3, 0, 0, 2.2222, 0, 0, 0.33333, 0)");
    };
    const TCase cases[] = {
        {"a header one ten-thousandth over its lines", [&](db::Connection& c) { invoice(c, "19.1666", "1"); },
         "purchase-invoice-header-equals-lines: Purchase invoice 6 would total 19.17 where its lines come to 19.17, "
         "its tax stated 0.00 beyond theirs."},
        {"a header stating a tax its lines do not charge", [&](db::Connection& c) { invoice(c, "19.1665", "1.5"); },
         "purchase-invoice-header-equals-lines: Purchase invoice 6 would total 19.17 where its lines come to 19.17, "
         "its tax stated 0.50 beyond theirs."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.write), c.refusal);
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_a").AsInt(), 0);
    EXPECT_EQ(Refusal([&](db::Connection& c) { invoice(c, "19.1665", "1"); }), "");
    // A line's cost changed under a header that does not follow it.
    EXPECT_EQ(Refusal(Statement("UPDATE Trans_b SET Cost = 11 WHERE Row_id = 1")),
              "purchase-invoice-header-equals-lines: Purchase invoice 6 would total 19.17 where its lines come to "
              "19.42, its tax stated 0.00 beyond theirs.");
    // The user reads it in his language.
    EXPECT_EQ(ArabicRefusal(Statement("UPDATE Trans_a SET Items_cost = 20")),
              "سيُجمل رأس فاتورة الشراء 6 مبلغ 20.00 وسطورها تبلغ 19.17، وضريبته تزيد على ضريبتها بمقدار 0.00.");
    EXPECT_TRUE(RulesAudited(Conn()));

    // Standing 5 apart before the unit, it is released and paid in peace, but may not move
    // further apart.
    Conn().Execute("UPDATE Trans_a SET Items_cost = 24.1665");
    EXPECT_EQ(Refusal([](db::Connection& c) {
                  c.Execute("UPDATE Trans_a SET Trans_type = 5, Remarks = 'released'");
                  c.Execute("UPDATE Trans_b SET Trans_type = 5");
              }),
              "");
    EXPECT_EQ(Refusal(Statement("UPDATE Trans_b SET Qty = 2 WHERE Row_id = 3")),
              "purchase-invoice-header-equals-lines: Purchase invoice 6 would total 24.17 where its lines come to "
              "16.61, its tax stated 0.33 beyond theirs.");
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Qty) FROM Trans_b").AsFloat(), 6.25);
    // The invoice was written bare, without the stock and ledgers the audits read it against.
    for (const char* table : {"Trans_a", "Trans_b"}) Conn().Execute(std::string("DELETE FROM ") + table);
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, APurchaseInvoiceOfTheLargestAmountsIsFiguredExactly) {
    // Each line's figures run past what a 64-bit whole number holds in ten-thousandths of
    // ten-thousandths before they are divided back down. A line is its quantity, bonus,
    // cost, unit discount, discount percent and unit tax.
    const auto invoice = [](const char* items, const char* tax, const char* line) {
        return [=](db::Connection& c) {
            c.Execute(std::string("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, "
                                  "Items_cost, TaxAmount, Deleted) VALUES (1, 5, 6, 20240310, ") +
                      items + ", " + items + ", " + tax + ", 0)");
            c.Execute(std::string("INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, "
                                  "Trans_date, Exp_date, Unit_id, Unit_qty, Qty_in, Qty_out, Deleted, Qty, Bonus_Qty, "
                                  "Cost, Disc_a, Disc_b, TaxAmount) VALUES (1, 5, 6, 1, 'A1', 0, 20240310, 0, 1, 1, "
                                  "0, 0, 0, ") +
                      line + ")");
        };
    };
    const char* drifting =
        "purchase-invoice-header-equals-lines: Purchase invoice 6 would total 800,000,000,000.01 where its lines "
        "come to 800,000,000,000.00, its tax stated 0.00 beyond theirs.";
    const struct {
        const char* name;
        const char* items;
        const char* tax;
        const char* line;
        const char* refusal;
    } cases[] = {
        {"two at 400,000,000,000", "800000000000", "0", "2, 0, 400000000000, 0, 0, 0", ""},
        {"two at 400,000,000,000 with a bonus", "800000000000", "0", "2, 1, 400000000000, 0, 0, 0", ""},
        {"800,000,000 at 1,000 with a bonus", "800000000000", "0", "800000000, 5, 1000, 0, 0, 0", ""},
        {"two at 500,000,000,000 less 20%", "800000000000", "0", "2, 0, 500000000000, 100000000000, 20, 0", ""},
        {"800,000,000 at 1,000 taxed 0.12345678 each", "800098765424", "98765424",
         "800000000, 0, 1000, 0, 0, 0.12345678", ""},
        {"a header a cent over two at 400,000,000,000", "800000000000.01", "0", "2, 0, 400000000000, 0, 0, 0",
         drifting},
        {"a header a cent over 800,000,000 at 1,000", "800000000000.01", "0", "800000000, 0, 1000, 0, 0, 0", drifting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(invoice(c.items, c.tax, c.line)), c.refusal);
        // The audit, figuring the lines its own way, takes what the gate let through.
        EXPECT_TRUE(RulesAudited(Conn()));
        for (const char* table : {"Trans_a", "Trans_b"}) Conn().Execute(std::string("DELETE FROM ") + table);
    }
    // The invoices were written bare, without the stock and ledgers the audits read them against.
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, PartsOfTheLargestAmountsAddUpToTheirWholeExactly) {
    // 800,000,000,000.00 in four parts whose sum as binary fractions lands a little above it.
    const char* parts[] = {"159525906149.72", "35162114186.66", "460906740405.70", "144405239257.92"};
    Header(1, 7, 5, Currency::FromDouble(800000000000));
    Header(1, 5, 6, Currency::FromDouble(800000000000));
    // Each part written as the named document, numbered 1 to 4; the last one a cent more
    // when over.
    const auto inParts = [&](const char* sql, bool over) {
        return [=, &parts](db::Connection& c) {
            for (int n = 1; n <= 4; ++n)
                c.Execute(sql, {Variant(n), Variant(std::stod(parts[n - 1]) + (over && n == 4 ? 0.01 : 0))});
        };
    };
    const char* paid =
        "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Source_id, Credits, Debits, "
        "Deleted, Posted) VALUES (0, ?, 20240310, 12, 5, ?, 0, 0, 0)";
    const char* purchaseReturns =
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, "
        "Items_cost, Serial_id, Deleted) VALUES (1, 6, ?, 20240310, 0, ?, 6, 0)";
    const char* salesReturns =
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Items_cost, "
        "Net_cost, Serial_id, Cust_id, Posted, Deleted) VALUES (1, 8, ?, 20240310, 0, ?, 5, "
        "12, 0, 0)";
    const TCase cases[] = {
        {"an invoice paid in full in four vouchers", inParts(paid, false), ""},
        {"a purchase invoice returned whole in four returns", inParts(purchaseReturns, false), ""},
        {"a sales invoice returned whole in four returns", inParts(salesReturns, false), ""},
        {"an invoice paid a cent beyond its net", inParts(paid, true),
         "invoice-paid-within-net: Invoice 5 would be paid 800,000,000,000.01 of its net 800,000,000,000.00."},
        {"a purchase invoice's returns crediting a cent beyond its charge", inParts(purchaseReturns, true),
         "purchase-return-within-charge: The returns of purchase invoice 6 would credit 800,000,000,000.01 of the "
         "800,000,000,000.00 it charged."},
        {"a sales invoice's returns crediting a cent beyond its net", inParts(salesReturns, true),
         "sales-return-within-invoice: The returns of sales invoice 5 would credit 800,000,000,000.01 of the "
         "800,000,000,000.00 it charged."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.write), c.refusal);
        // The audit takes what the gate let through.
        EXPECT_TRUE(RulesAudited(Conn()));
        Conn().Execute("DELETE FROM Vouchers");
        Conn().Execute("DELETE FROM Trans_a WHERE Trans_type IN (6, 8)");
    }
    // The invoices were written bare, without the stock and ledgers the audits read them against.
    Conn().Execute("DELETE FROM Trans_a");
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, AReleasedPurchaseInvoiceTakesItsVouchersWithIt) {
    // Postponed invoice 12 of 40, paid by vendor voucher 1.
    Conn().Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Deleted) VALUES (1, 10, "
        "12, 20240310, 40, 0)");
    const auto voucher = [](db::Connection& c, int id, int invoice) {
        c.Execute(
            "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Vendor_id, Source_type, Source_id, Debits, "
            "Credits, Deleted, Posted) VALUES (5, ?, 20240310, 1, 10, ?, 40, 0, 0, 0)",
            {Variant(id), Variant(invoice)});
    };
    voucher(Conn(), 1, 12);
    const TCase cases[] = {
        {"the invoice released without its voucher",
         Statement("UPDATE Trans_a SET Trans_type = 5, Postponed = 0 WHERE Trans_ID = 12"),
         "purchase-released-invoice-vouchers: Vendor voucher 1 would still name postponed purchase invoice 12, which "
         "is no longer one."},
        {"a voucher naming a postponed invoice there is none of", [&](db::Connection& c) { voucher(c, 2, 13); },
         "purchase-released-invoice-vouchers: Vendor voucher 2 would still name postponed purchase invoice 13, which "
         "is no longer one."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.write), c.refusal);
    }
    EXPECT_EQ(Conn().Scalar("SELECT Trans_type FROM Trans_a").AsInt(), 10);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Vouchers").AsInt(), 1);
    // Released with its voucher it passes; a voucher left naming a gone invoice before the
    // unit is still edited in peace.
    EXPECT_EQ(Refusal([](db::Connection& c) {
                  c.Execute("UPDATE Trans_a SET Trans_type = 5, Postponed = 0 WHERE Trans_ID = 12");
                  c.Execute("UPDATE Vouchers SET Source_type = 5 WHERE Source_id = 12");
              }),
              "");
    voucher(Conn(), 3, 14);
    EXPECT_EQ(Refusal(Statement("UPDATE Vouchers SET Remarks = 'checked' WHERE Trans_id = 3")), "");
    // The invoice and vouchers were written bare, without the ledgers the audits read them against.
    for (const char* table : {"Trans_a", "Vouchers"}) Conn().Execute(std::string("DELETE FROM ") + table);
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, AnEndOfDayHandsOverWhatItsLinesCountOfTheCardVouchersAsTheyTook) {
    // Till 1 took 50 by card (voucher 1) and 30 in cash (voucher 2).
    Conn().Execute(
        "INSERT INTO POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Credits, Debits, Pay_mode, "
        "Deleted, Out_Of_Box, Posted) VALUES (1, 0, 1, 20240310, 50, 0, 1, 0, 0, 0), (1, 0, 2, 20240310, "
        "30, 0, 0, 0, 0, 0)");
    // End of day 1 of till 1 handing over Amount, its line counting Counted of voucher Voucher.
    const auto endOfDay = [](const char* amount, const char* voucher, const char* counted) {
        return [=](db::Connection& c) {
            if (amount)
                c.Execute(std::string("INSERT INTO POS_CheckOut (POS_id, CheckOut_id, Trans_date, Amount) VALUES (1, "
                                      "1, 20240310, ") +
                          amount + ")");
            c.Execute(std::string("INSERT INTO POS_CheckOut_Lines (POS_id, CheckOut_id, Voucher_type, Voucher_id, "
                                  "Amount) VALUES (1, 1, 0, ") +
                      voucher + ", " + counted + ")");
        };
    };
    const TCase cases[] = {
        {"an end of day handing over other than its lines count", endOfDay("60", "1", "50"),
         "pos-end-of-day-total-is-its-lines: End of day 1 of till 1 would hand over 60.00 where its lines count "
         "50.00."},
        {"lines without their end of day", endOfDay(nullptr, "1", "50"),
         "pos-end-of-day-total-is-its-lines: End of day 1 of till 1 would hand over 0.00 where its lines count "
         "50.00."},
        {"a card voucher counted beyond what it took", endOfDay("70", "1", "70"),
         "pos-card-voucher-counted-as-handed-over: The ends of day of till 1 would count 70.00 of voucher 1, which "
         "took 50.00 by card or cheque."},
        {"a cash voucher counted", endOfDay("30", "2", "30"),
         "pos-card-voucher-counted-as-handed-over: The ends of day of till 1 would count 30.00 of voucher 2, which "
         "took 0.00 by card or cheque."},
        {"a card voucher handed over uncounted", Statement("UPDATE POS_Vouchers SET Out_Of_Box = 1 WHERE Trans_id = 1"),
         "pos-card-voucher-counted-as-handed-over: The ends of day of till 1 would count 0.00 of voucher 1, which "
         "took 50.00 by card or cheque."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.write), c.refusal);
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM POS_CheckOut_Lines").AsInt(), 0);
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Out_Of_Box) FROM POS_Vouchers").AsInt(), 0);
    // The user reads it in his language.
    EXPECT_EQ(ArabicRefusal(endOfDay("60", "1", "50")),
              "ستُسلِّم نهاية اليوم 1 لنقطة البيع 1 مبلغ 60.00 وسطورها تعدّ 50.00.");
    // Handed over and counted in one end of day, it passes.
    EXPECT_EQ(Refusal([&](db::Connection& c) {
                  c.Execute("UPDATE POS_Vouchers SET Out_Of_Box = 1 WHERE Trans_id = 1");
                  endOfDay("50", "1", "50")(c);
              }),
              "");
    // Counted 10 over before the unit: the voucher is still edited in peace, but taking
    // less from it miscounts it further.
    Conn().Execute("UPDATE POS_CheckOut_Lines SET Amount = 60");
    Conn().Execute("UPDATE POS_CheckOut SET Amount = 60");
    EXPECT_EQ(Refusal(Statement("UPDATE POS_Vouchers SET Remarks = 'slip 1' WHERE Trans_id = 1")), "");
    EXPECT_EQ(Refusal(Statement("UPDATE POS_Vouchers SET Credits = 40 WHERE Trans_id = 1")),
              "pos-card-voucher-counted-as-handed-over: The ends of day of till 1 would count 60.00 of voucher 1, "
              "which took 40.00 by card or cheque.");
    for (const char* table : {"POS_Vouchers", "POS_CheckOut", "POS_CheckOut_Lines"})
        Conn().Execute(std::string("DELETE FROM ") + table);
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, EveryDocumentDateIsStoredAsAGregorianDay) {
    Header(1, 7, 5, Currency(100));
    const TCase cases[] = {
        {"an invoice dated as typed in the Hijri calendar",
         Statement("UPDATE Trans_a SET Trans_date = 14450927 WHERE Trans_ID = 5"),
         "document-dated-gregorian: Document 5 would be dated 27/9/1445 as typed in another calendar, where the "
         "Gregorian day is kept."},
        {"a line so dated",
         Statement("INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, "
                   "Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, Deleted) VALUES (1, 7, 5, 1, 'A1', 0, "
                   "14450927, 0, 1, 1, 1, 0, 1, 100, 0)"),
         "document-dated-gregorian: Document 5 would be dated 27/9/1445 as typed in another calendar, where the "
         "Gregorian day is kept."},
        {"a voucher's cheque so dated",
         Statement("INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Source_id, Credits, Debits, "
                   "Check_date, Deleted, Posted) VALUES (0, 4, 20240310, 12, 0, 10, 0, 14451001, 0, 0)"),
         "document-dated-gregorian: Document 4 would be dated 1/10/1445 as typed in another calendar, where the "
         "Gregorian day is kept."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.write), c.refusal);
    }
    EXPECT_EQ(Conn().Scalar("SELECT Trans_date FROM Trans_a").AsInt(), 20240310);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_b").AsInt(), 0);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Vouchers").AsInt(), 0);
    EXPECT_EQ(ArabicRefusal(Statement("UPDATE Trans_a SET Trans_date = 14450927 WHERE Trans_ID = 5")),
              "سيُؤرَّخ المستند 5 بيوم 27/9/1445 كما كُتب بتقويم آخر، والمحفوظ هو اليوم الميلادي.");
    // Dated so before the unit, the invoice is still paid in peace; the fix passes too.
    Conn().Execute("UPDATE Trans_a SET Trans_date = 14450927 WHERE Trans_ID = 5");
    EXPECT_EQ(Refusal(Statement("UPDATE Trans_a SET Remarks = 'paid' WHERE Trans_ID = 5")), "");
    EXPECT_EQ(Refusal(Statement("UPDATE Trans_a SET Trans_date = 20240405 WHERE Trans_ID = 5")), "");
    EXPECT_TRUE(Audited(Conn()));
}

// A database an earlier program armed (its triggers recording other keys, under another
// name) gets this program's triggers in their place at the first unit, and none of the old.
TEST_P(RuleGate, ADatabaseAnEarlierProgramArmedGetsThisProgramsTriggers) {
    if (Conn().Engine() != db::EngineType::Postgres)
        GTEST_SKIP() << "the file database's triggers are each connection's";
    const db::RecordSet current = GateTriggersRenamedAsAnEarlierProgramsWere();
    ASSERT_GT(current.RowCount(), 0u);
    std::set<std::string> names;
    for (size_t r = 0; r < current.RowCount(); ++r) names.insert(current.Value(r, 0).AsString());
    std::unique_ptr<db::Connection> later = OpenAnother();
    ArmRuleGate(*later);
    {
        db::TransactionGuard unit(*later);
        later->Execute("UPDATE Items SET Name_e = 'salt' WHERE Item_id = 'A1'");
        unit.Commit();
    }
    const db::RecordSet after = Conn().Query(kGateTriggers);
    EXPECT_EQ(after.RowCount(), current.RowCount());
    for (size_t r = 0; r < after.RowCount(); ++r) EXPECT_EQ(names.count(after.Value(r, 0).AsString()), 1u);
    // And they hold: a kit given stock of its own is refused on the new connection.
    AddItem(Conn(), "K1", true);
    try {
        KitGivenStockOfItsOwn(*later);
        ADD_FAILURE() << "a kit's own stock was committed";
    } catch (const TRuleBreachError& e) {
        EXPECT_EQ(e.Rule(), "kit-holds-no-stock");
    }
    EXPECT_TRUE(Audited(Conn()));
}

// A table another session makes after the session's triggers went on is recorded from the
// session's next unit, which puts the triggers on in itself; its refusal rolls back what it
// put on, and the unit after it is refused all the same.
TEST_P(RuleGate, ATableMadeAfterTheTriggersWentOnIsHeldFromTheNextUnitEvenPastARefusal) {
    if (Conn().Engine() == db::EngineType::Postgres)
        GTEST_SKIP() << "the server's triggers go on each table once for every connection";
    AddItem(Conn(), "K1", true);
    const db::RecordSet made = Conn().Query(
        "SELECT sql FROM sqlite_master WHERE tbl_name = 'Items_stock' AND sql IS NOT NULL ORDER BY type DESC");
    Conn().ExecuteDirect("DROP TABLE Items_stock");
    EXPECT_EQ(Refusal(Statement("UPDATE Items SET Name_a = 'x' WHERE Item_id = 'A1'")), "");
    const std::unique_ptr<db::Connection> other = OpenAnother();
    for (size_t r = 0; r < made.RowCount(); ++r) other->ExecuteDirect(made.Value(r, 0).AsString());
    for (const char* unit : {"the first unit after the table was made", "the unit after its refusal"}) {
        try {
            KitGivenStockOfItsOwn(Session());
            ADD_FAILURE() << unit << ": a kit's own stock was committed";
        } catch (const TRuleBreachError& e) {
            EXPECT_EQ(e.Rule(), "kit-holds-no-stock") << unit;
        }
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Items_stock WHERE Item_id = 'K1'").AsInt(), 0);
    EXPECT_TRUE(Audited(Conn()));
}

// A connection that cannot put the triggers on a table another session holds refuses its
// unit before it writes, rather than let it commit with nothing recorded and nothing checked.
TEST_P(RuleGate, AUnitWhoseConnectionCannotInstallTheGateIsRefusedNotLeftUnchecked) {
    if (Conn().Engine() != db::EngineType::Postgres)
        GTEST_SKIP() << "the file database's triggers are each connection's";
    ASSERT_GT(GateTriggersRenamedAsAnEarlierProgramsWere().RowCount(), 0u);
    AddItem(Conn(), "K1", true);
    std::unique_ptr<db::Connection> blocker = OpenAnother();
    blocker->ExecuteDirect("BEGIN");
    blocker->ExecuteDirect("UPDATE Items SET Name_a = Name_a WHERE Item_id = 'A1'");
    std::unique_ptr<db::Connection> later = OpenAnother();
    ArmRuleGate(*later);
    try {
        KitGivenStockOfItsOwn(*later);
        ADD_FAILURE() << "a kit's own stock was committed with the gate not installed";
    } catch (const TRuleBreachError& e) {
        ADD_FAILURE() << "refused by a rule while its triggers could not be installed: " << e.Rule();
    } catch (const TBiTextError& e) {
        EXPECT_NE(e.Message().english.find("Try again in a moment"), std::string::npos) << e.Message().english;
    }
    blocker->ExecuteDirect("ROLLBACK");
    try {
        KitGivenStockOfItsOwn(*later);
        ADD_FAILURE() << "a kit's own stock was committed";
    } catch (const TRuleBreachError& e) {
        EXPECT_EQ(e.Rule(), "kit-holds-no-stock");
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Items_stock WHERE Item_id = 'K1'").AsInt(), 0);
    EXPECT_TRUE(Audited(Conn()));
}

// An install that fails for another reason than a wait given up (here a name the triggers
// need, taken by a function of another kind) goes up at once in the server's own words:
// trying again for seconds changes nothing, and "another session" sends the user looking for
// one. Once the name is free the next unit installs and is held as ever.
TEST_P(RuleGate, AnInstallFailingForAnotherReasonThanALockSaysWhyAtOnce) {
    if (Conn().Engine() != db::EngineType::Postgres)
        GTEST_SKIP() << "the file database's install waits on no other session";
    const db::RecordSet current = GateTriggersRenamedAsAnEarlierProgramsWere();
    ASSERT_GT(current.RowCount(), 0u);
    std::string relation = current.Value(0, 1).AsString();
    for (char& c : relation) c = char(std::tolower(static_cast<unsigned char>(c)));
    // A trigger's function is named for the trigger and its table.
    const std::string function = current.Value(0, 0).AsString() + "_" + relation;
    Conn().ExecuteDirect("DROP FUNCTION " + function + "() CASCADE");
    Conn().ExecuteDirect("CREATE FUNCTION " + function + "() RETURNS INTEGER LANGUAGE sql AS 'SELECT 1'");
    AddItem(Conn(), "K1", true);
    std::unique_ptr<db::Connection> later = OpenAnother();
    ArmRuleGate(*later);
    const auto started = std::chrono::steady_clock::now();
    try {
        KitGivenStockOfItsOwn(*later);
        ADD_FAILURE() << "a kit's own stock was committed with the gate not installed";
    } catch (const TRuleBreachError& e) {
        ADD_FAILURE() << "refused by a rule while its triggers could not be installed: " << e.Rule();
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("return type"), std::string::npos) << e.what();
    } catch (const TBiTextError& e) {
        ADD_FAILURE() << "the install's own failure was told as: " << e.Message().english;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Items_stock WHERE Item_id = 'K1'").AsInt(), 0);
    Conn().ExecuteDirect("DROP FUNCTION " + function + "()");
    try {
        KitGivenStockOfItsOwn(*later);
        ADD_FAILURE() << "a kit's own stock was committed";
    } catch (const TRuleBreachError& e) {
        EXPECT_EQ(e.Rule(), "kit-holds-no-stock");
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Items_stock WHERE Item_id = 'K1'").AsInt(), 0);
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, EachMonthLedgerRefusesAMonthLeftShortAndAShortfallStandingBeforeBlocksNothing) {
    // Item A1 in store 1 closes March at 5, April at 0 and May at 1; the cash box, till 2,
    // the custody box and custodian 5 hold 60 in March.
    Conn().Execute(
        "INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, "
        "Qty_end) VALUES (1, 'A1', 2024, 3, 0, 5, 0, 5), (1, 'A1', 2024, 4, 5, 0, 5, 0), (1, 'A1', 2024, "
        "5, 0, 1, 0, 1)");
    Conn().Execute("INSERT INTO Cash_ledger (Year_id, Month_id, End_debits, End_credits) VALUES (2024, 3, 100, 40)");
    Conn().Execute(
        "INSERT INTO POS_Cash_ledger (Year_id, Month_id, POS_id, End_debits, End_credits) VALUES (2024, 3, 2, 100, "
        "40)");
    Conn().Execute("INSERT INTO cCash_ledger (Year_id, Month_id, End_debits, End_credits) VALUES (2024, 3, 100, 40)");
    Conn().Execute(
        "INSERT INTO cCust_ledger (Cust_id, Year_id, Month_id, End_debits, End_credits) VALUES (5, 2024, 3, 100, 40)");
    const TCase cases[] = {
        // An issue of 3 dated March takes the goods April's issue took; May, the last
        // month, may close short on goods still to come.
        {"stock", Statement("UPDATE Items_ledger SET Qty_out = Qty_out + 3, Qty_end = Qty_end - 3"),
         "stock-month-not-negative: The stock of item A1 in store 1 would close month 4/2024 at -3.00."},
        {"cash box", Statement("UPDATE Cash_ledger SET End_credits = 110"),
         "cash-box-month-not-negative: The cash box would close month 3/2024 at -10.00."},
        {"till", Statement("UPDATE POS_Cash_ledger SET End_credits = 170"),
         "till-month-not-negative: Till 2 would close month 3/2024 at -70.00."},
        {"custody box", Statement("UPDATE cCash_ledger SET End_credits = 130"),
         "custody-box-month-not-negative: The custody box would close month 3/2024 at -30.00."},
        {"custodian", Statement("UPDATE cCust_ledger SET End_credits = 150"),
         "custody-custodian-month-not-negative: Custodian 5 would close month 3/2024 at -50.00."},
        {"a custodian's month added short",
         Statement("INSERT INTO cCust_ledger (Cust_id, Year_id, Month_id, End_debits, End_credits) VALUES (5, 2024, 4, "
                   "0, 0.01)"),
         "custody-custodian-month-not-negative: Custodian 5 would close month 4/2024 at -0.01."},
        // A month the unit adds carries on from the one before it.
        {"a month added short",
         Statement("INSERT INTO Cash_ledger (Year_id, Month_id, End_debits, End_credits) VALUES (2024, 4, 100, 101)"),
         "cash-box-month-not-negative: The cash box would close month 4/2024 at -1.00."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.write), c.refusal);
    }
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Qty_end) FROM Items_ledger").AsInt(), 6);
    // A kit's months log its own movements only: its parts hold its stock.
    AddItem(Conn(), "K1", true);
    EXPECT_EQ(Refusal(Statement("INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, "
                                "Qty_out, Qty_end) VALUES (1, 'K1', 2024, 3, 0, 0, 2, -2), (1, 'K1', 2024, 4, -2, 0, "
                                "0, -2)")),
              "");
    EXPECT_EQ(Conn().Scalar("SELECT SUM(End_credits) FROM Cash_ledger").AsInt(), 40);
    EXPECT_EQ(Conn().Scalar("SELECT End_credits FROM POS_Cash_ledger").AsInt(), 40);
    EXPECT_EQ(Conn().Scalar("SELECT End_credits FROM cCash_ledger").AsInt(), 40);
    EXPECT_EQ(Conn().Scalar("SELECT SUM(End_credits) FROM cCust_ledger").AsInt(), 40);
    // The user reads it in his language.
    EXPECT_EQ(ArabicRefusal(Statement("UPDATE Cash_ledger SET End_credits = 110")),
              "سيُغلق الصندوق شهر 3/2024 على -10.00.");

    // April short before the unit: a receipt that raises it passes, an issue that lowers it
    // further does not.
    Conn().Execute("UPDATE Items_ledger SET Qty_out = 8, Qty_end = -3 WHERE Item_id = 'A1' AND Month_id = 4");
    Conn().Execute("UPDATE Items_ledger SET Qty_start = -3, Qty_end = -2 WHERE Item_id = 'A1' AND Month_id = 5");
    EXPECT_EQ(Refusal(Statement("UPDATE Items_ledger SET Qty_in = Qty_in + 1, Qty_end = Qty_end + 1 WHERE Item_id = "
                                "'A1' AND Month_id >= 4")),
              "");
    EXPECT_EQ(Refusal(Statement("UPDATE Items_ledger SET Qty_out = Qty_out + 1, Qty_end = Qty_end - 1 WHERE Item_id "
                                "= 'A1' AND Month_id >= 4")),
              "stock-month-not-negative: The stock of item A1 in store 1 would close month 4/2024 at -3.00.");
    EXPECT_EQ(Conn().Scalar("SELECT Qty_end FROM Items_ledger WHERE Item_id = 'A1' AND Month_id = 4").AsInt(), -2);
    // A month written twice in a unit is held to where it stood before the unit, whatever it
    // passed through: short before, it may end less short; sound before, it may not end short;
    // a month added stands where the month before it closed. (April is at -2; the cash box
    // closes March at -1.)
    Conn().Execute("UPDATE Cash_ledger SET End_credits = 101 WHERE Month_id = 3");
    const auto twice = [](const char* first, const char* second) {
        return [=](db::Connection& c) {
            c.Execute(first);
            c.Execute(second);
        };
    };
    const char* cashApril =
        "INSERT INTO Cash_ledger (Year_id, Month_id, End_debits, End_credits) VALUES (2024, 4, 0, 0)";
    const TCase touchedTwice[] = {
        {"sound, lowered, then short",
         twice("UPDATE Items_ledger SET Qty_end = 1 WHERE Item_id = 'A1' AND Month_id = 3",
               "UPDATE Items_ledger SET Qty_end = -1 WHERE Item_id = 'A1' AND Month_id = 3"),
         "stock-month-not-negative: The stock of item A1 in store 1 would close month 3/2024 at -1.00."},
        {"short, made sound, then short again but less",
         twice("UPDATE Items_ledger SET Qty_end = 4 WHERE Item_id = 'A1' AND Month_id = 4",
               "UPDATE Items_ledger SET Qty_end = -1 WHERE Item_id = 'A1' AND Month_id = 4"),
         ""},
        {"added sound after a short month, then shorter than that one",
         twice(cashApril, "UPDATE Cash_ledger SET End_credits = 2 WHERE Month_id = 4"),
         "cash-box-month-not-negative: The cash box would close month 4/2024 at -2.00."},
        {"added sound after a short month, then short but less",
         twice(cashApril, "UPDATE Cash_ledger SET End_credits = 0.5 WHERE Month_id = 4"), ""},
    };
    for (const TCase& c : touchedTwice) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.write), c.refusal);
    }
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Qty_end) FROM Items_ledger WHERE Item_id = 'A1'").AsInt(), 3);
    // The months were written bare, without the documents the audits read them from.
    for (const char* table : {"Items_ledger", "Cash_ledger", "POS_Cash_ledger", "cCash_ledger", "cCust_ledger"})
        Conn().Execute(std::string("DELETE FROM ") + table);
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, AMonthAnInsertOffersWhereItIsStoredIsNamedOnlyAsItsUpdateLeavesIt) {
    // Item A1 closes March at 5 and April at 5.
    Conn().Execute(
        "INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) VALUES "
        "(1, 'A1', 2024, 3, 0, 5, 0, 5), (1, 'A1', 2024, 4, 5, 0, 0, 5)");
    // A posting's upsert offers the month as if it opened it (at the closing before it, none,
    // less what it takes: short); the month is stored, and the update leaves it above nothing.
    const auto taken = [](int qty) {
        return "INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) "
               "VALUES (1, 'A1', 2024, 3, 0, 0, " +
               std::to_string(qty) + ", -" + std::to_string(qty) +
               ") ON CONFLICT (Store_id, Item_id, Year_id, Month_id) DO UPDATE SET Qty_out = Items_ledger.Qty_out + "
               "excluded.Qty_out, Qty_end = Items_ledger.Qty_end - excluded.Qty_out";
    };
    EXPECT_EQ(KeysAtCommit(Session(), taken(2).c_str()), 0);
    // Left short by its update, it is named and refused; offered where it is not stored, a
    // short month is named as it opens.
    EXPECT_EQ(Refusal(Statement(taken(4).c_str())),
              "stock-month-not-negative: The stock of item A1 in store 1 would close month 3/2024 at -1.00.");
    EXPECT_EQ(
        KeysAtCommit(Session(),
                     "INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, "
                     "Qty_end) VALUES (1, 'A1', 2024, 5, 0, 0, 1, -1) ON CONFLICT DO NOTHING"),
        1);
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Qty_end) FROM Items_ledger").AsInt(), 7);
    // The months were written bare, without the documents the audits read them from.
    Conn().Execute("DELETE FROM Items_ledger");
    EXPECT_TRUE(Audited(Conn()));
}

// The server keeps each rule's plan from its first run, judged on the tables as they were:
// a shop's lines few or none (its first day, a new shop's tables figured empty), a line
// rule read them all, and went on reading them all at each save as they grew into thousands.
// A connection's plans are made again as it goes on.
// The rule over lines is planned at the session's first unit, on one line; then the lines
// grow to 20,000. The check reads them by key whatever it planned on: at the next unit, long
// before the session's plans are made again (a web shop's first busy hour would otherwise
// read every line booked so far at each checkout, under the booking number's lock), and at
// the unit that makes them again.
TEST_P(RuleGate, ARulePlannedWhileTheLinesWereFewSeeksThemAtOnceOnceTheyAreMany) {
    if (GetParam() != EngineParam::Postgres) GTEST_SKIP() << "the file database plans each statement as it runs";
    ExpectLinesSoughtByKeyAfterUnits(0);
}

TEST_P(RuleGate, ARuleCheckPlannedAheadOnNoLinesSeeksThemOnceTheyAreMany) {
    if (GetParam() != EngineParam::Postgres) GTEST_SKIP() << "the file database plans each statement as it runs";
    ExpectLinesSoughtByKeyAfterUnits(0, true);
}

TEST_P(RuleGate, ARulePlannedWhileTheLinesWereFewSeeksThemOnceTheyAreMany) {
    if (GetParam() != EngineParam::Postgres) GTEST_SKIP() << "the file database plans each statement as it runs";
    ExpectLinesSoughtByKeyAfterUnits(62);
}

TEST_P(RuleGate, AnItemsBaseUnitCountsOneAndAKitHoldsNoStock) {
    AddItem(Conn(), "K1", true);
    AddItem(Conn(), "A2");
    // A2 holds 5 pieces in store 1, received as a screen receives them.
    SaveDocLine(1, 1, 1, "A2", Currency(5));
    const TCase cases[] = {
        {"the base unit's factor changed",
         Statement("UPDATE Items_units SET Qty = 6 WHERE Item_id = 'A1' AND Unit_id = 1"),
         "base-unit-factor-one: The base unit of item A1 would count 6.00 pieces where it counts one."},
        {"a carton made the base unit", Statement("UPDATE Items SET Unit_id = 2 WHERE Item_id = 'A1'"),
         "base-unit-factor-one: The base unit of item A1 would count 6.00 pieces where it counts one."},
        {"a kit given stock",
         Statement("INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) VALUES "
                   "(1, 'K1', 7, 20251231, 5, 0, 0)"),
         "kit-holds-no-stock: Kit K1 would hold stock of its own in store 1."},
        {"an item holding stock made a kit", Statement("UPDATE Items SET Is_asm = 1 WHERE Item_id = 'A2'"),
         "kit-holds-no-stock: Kit A2 would hold stock of its own in store 1."},
        // Stock written while its item was no kit, in the unit that makes it one (again).
        {"an item given stock, then made a kit",
         [](db::Connection& c) {
             c.Execute("UPDATE Items_stock SET Qty_in = Qty_in + 1 WHERE Item_id = 'A2'");
             c.Execute("UPDATE Items SET Is_asm = 1 WHERE Item_id = 'A2'");
         },
         "kit-holds-no-stock: Kit A2 would hold stock of its own in store 1."},
        {"a kit made no kit, given stock, and made a kit again",
         [](db::Connection& c) {
             c.Execute("UPDATE Items SET Is_asm = 0 WHERE Item_id = 'K1'");
             c.Execute(
                 "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) VALUES "
                 "(1, 'K1', 7, 20251231, 5, 0, 0)");
             c.Execute("UPDATE Items SET Is_asm = 1 WHERE Item_id = 'K1'");
         },
         "kit-holds-no-stock: Kit K1 would hold stock of its own in store 1."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.write), c.refusal);
    }
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Qty) FROM Items_units WHERE Unit_id = 1").AsInt(), 3);
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Is_asm) FROM Items").AsInt(), 1);
    EXPECT_EQ(Conn().Scalar("SELECT Unit_id FROM Items WHERE Item_id = 'A1'").AsInt(), 1);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Items_stock WHERE Item_id = 'K1'").AsInt(), 0);
    // The carton's own factor is no base unit's.
    EXPECT_EQ(Refusal(Statement("UPDATE Items_units SET Qty = 12 WHERE Item_id = 'A1' AND Unit_id = 2")), "");
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, ATillSaleIsPaidOnlyForTheGoodsItKeeps) {
    // Sale 1 of till 1 sold goods worth 20, paid 20 in cash.
    Conn().Execute(
        "INSERT INTO Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id, Trans_date, Items_cost, "
        "Net_cost, Amount_Cash, Deleted) VALUES (1, 7, 1, 1, 20240310, 20, 20, 20, 0)");
    const auto returnOfFive = [](db::Connection& c) {
        c.Execute(
            "INSERT INTO Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id, Trans_date, Items_cost, "
            "Net_cost, Rej_Store_id, Rej_Cashier_id, Rej_Trans_id, Deleted) VALUES (1, 8, 1, 1, 20240310, 5, 5, "
            "1, 1, 1, 0)");
    };
    EXPECT_EQ(Refusal([](db::Connection& c) { c.Execute("UPDATE Trans_pos_a SET Amount_Cash = 30"); }),
              "pos-paid-for-goods-kept: Sale 1 would be paid 30.00 for the goods it keeps, worth 20.00.");
    // Goods brought back while the sale keeps the cash that paid for them.
    EXPECT_EQ(Refusal(returnOfFive),
              "pos-paid-for-goods-kept: Sale 1 would be paid 20.00 for the goods it keeps, worth 15.00.");
    // The refund refunds them; lowering the cash below what the goods kept then is refused.
    EXPECT_EQ(Refusal([&](db::Connection& c) {
                  returnOfFive(c);
                  c.Execute("UPDATE Trans_pos_a SET Amount_Cash = 15, AmountRejected = 5 WHERE Trans_type = 7");
              }),
              "");
    EXPECT_EQ(
        Refusal([](db::Connection& c) { c.Execute("UPDATE Trans_pos_a SET Amount_Cash = 10 WHERE Trans_type = 7"); }),
        "pos-paid-for-goods-kept: Sale 1 would be paid 10.00 for the goods it keeps, worth 15.00.");
    EXPECT_EQ(Conn().Scalar("SELECT Amount_Cash FROM Trans_pos_a WHERE Trans_type = 7").AsInt(), 15);
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, AnAssetsPiecesGoOnlyWithTheRemovalConfirmedWithThem) {
    // Ten chairs (asset 1) with a draft removal of 3; five desks (asset 2) never removed.
    Conn().Execute("INSERT INTO Assets (Asset_id, Asset_name, Qty) VALUES (1, 'Chairs', 10), (2, 'Desks', 5)");
    Conn().Execute(
        "INSERT INTO Trans_4 (Asset_id, Trans_id, Trans_Date, Removed_Qty, Locked) VALUES (1, 1, 20240310, "
        "3, 0)");
    const auto chairsDown = [](const char* qty, const char* confirm) {
        return [=](db::Connection& c) {
            c.Execute(std::string("UPDATE Assets SET Qty = ") + qty + " WHERE Asset_id = 1");
            c.Execute(std::string("UPDATE Trans_4 SET ") + confirm + " WHERE Trans_id = 1");
        };
    };
    EXPECT_EQ(Refusal(chairsDown("7", "Trans_Date = 20240311")),
              "asset-pieces-go-by-confirmed-removal: Asset 1 would lose 3.00 pieces where the removals confirmed with "
              "it take 0.00.");
    EXPECT_EQ(Refusal(chairsDown("6", "Locked = 1")),
              "asset-pieces-go-by-confirmed-removal: Asset 1 would lose 4.00 pieces where the removals confirmed with "
              "it take 3.00.");
    // The removal moved to the desks and confirmed there while the chairs go down.
    EXPECT_NE(Refusal(chairsDown("7", "Asset_id = 2, Locked = 1")), "");
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Qty) FROM Assets").AsInt(), 15);
    EXPECT_EQ(Conn().Scalar("SELECT Locked FROM Trans_4").AsInt(), 0);
    // Confirmed with its pieces it passes; an asset never removed keeps its quantity free.
    EXPECT_EQ(Refusal(chairsDown("7", "Locked = 1")), "");
    EXPECT_EQ(Refusal([](db::Connection& c) { c.Execute("UPDATE Assets SET Qty = 4 WHERE Asset_id = 2"); }), "");
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, EachAssetRuleRefusesAUnitThatBreaksItAndAStandingBreachBlocksNothing) {
    // Asset 1: three chairs bought for 1,000 with a salvage value of 100, their schedule three
    // yearly periods of 300. Asset 2 was out from 1 to 10 March and sold on 1 June; asset 3
    // was out from 1 March to 1 April and is still held.
    Conn().Execute(
        "INSERT INTO Assets (Asset_id, Asset_name, Qty, Value_start, Value_salvage, Life_count, Status_id, "
        "Sell_date) VALUES (1, 'Chairs', 3, 1000, 100, 3, 0, 0), (2, 'Desk', 1, 500, 0, 1, 2, 20240601), "
        "(3, 'Van', 1, 9000, 0, 1, 0, 0)");
    Conn().Execute(
        "INSERT INTO Trans_1 (Asset_id, Trans_id, Trans_date, Amount, Total, Cur_Val) VALUES (1, 1, "
        "20250115, 300, 300, 700), (1, 2, 20260115, 300, 600, 400), (1, 3, 20270115, 300, 900, 100)");
    Conn().Execute(
        "INSERT INTO Trans_3 (Asset_id, Trans_id, Emp_id, Date_out, Date_in) VALUES (2, 1, 7, 20240301, "
        "20240310), (3, 2, 7, 20240301, 20240401)");
    struct TAssetCase {
        const char* name;
        std::function<void(db::Connection&)> write;
        const char* english;
        const char* arabic;
    };
    const TAssetCase cases[] = {
        {"a period valued below nothing", Statement("UPDATE Trans_1 SET Cur_Val = -50 WHERE Trans_id = 2"),
         "asset-value-not-below-zero: The value of asset 1 would fall to -50.00, below nothing.",
         "ستنزل قيمة الأصل 1 إلى -50.00، دون الصفر."},
        {"a salvage value below nothing", Statement("UPDATE Assets SET Value_salvage = -5 WHERE Asset_id = 3"),
         "asset-value-not-below-zero: The value of asset 3 would fall to -5.00, below nothing.",
         "ستنزل قيمة الأصل 3 إلى -5.00، دون الصفر."},
        {"the salvage value retyped without the schedule",
         Statement("UPDATE Assets SET Value_salvage = 150 WHERE Asset_id = 1"),
         "asset-schedule-ends-at-salvage: The depreciation schedule of asset 1 would end at 100.00 and take its cost "
         "down to 100.00, where its salvage value is 150.00.",
         "سينتهي جدول إهلاك الأصل 1 عند 100.00 وينزل بتكلفته إلى 100.00، وقيمته النهائية 150.00."},
        {"the last period lowered, its value left",
         Statement("UPDATE Trans_1 SET Amount = 250, Total = 850 WHERE Trans_id = 3"),
         "asset-schedule-ends-at-salvage: The depreciation schedule of asset 1 would end at 100.00 and take its cost "
         "down to 150.00, where its salvage value is 100.00.",
         "سينتهي جدول إهلاك الأصل 1 عند 100.00 وينزل بتكلفته إلى 150.00، وقيمته النهائية 100.00."},
        {"a period booking a negative amount", Statement("UPDATE Trans_1 SET Amount = -20 WHERE Trans_id = 3"),
         "asset-schedule-never-climbs-back: Period 3 of the depreciation schedule of asset 1 would book -20.00, "
         "raising its value again.",
         "ستقيد الفترة 3 من جدول إهلاك الأصل 1 مبلغ -20.00، فترتفع قيمته من جديد."},
        {"a period dated on the one before it",
         Statement("UPDATE Trans_1 SET Trans_date = 20250115 WHERE Trans_id = 2"),
         "asset-schedule-dated-forward: Period 2 of the depreciation schedule of asset 1 would be dated 15/1/2025, "
         "not after the period before it (15/1/2025).",
         "ستُؤرَّخ الفترة 2 من جدول إهلاك الأصل 1 بيوم 15/1/2025، وليس بعد الفترة التي قبلها (15/1/2025)."},
        {"a sold asset checked in after its sale",
         Statement("UPDATE Trans_3 SET Date_in = 20240701 WHERE Asset_id = 2"),
         "asset-sold-after-its-moves: Asset 2 would be sold on 1/6/2024, before its last move on 1/7/2024.",
         "سيُباع الأصل 2 يوم 1/6/2024، قبل آخر حركة له يوم 1/7/2024."},
        {"an asset sold before its check-in",
         Statement("UPDATE Assets SET Status_id = 2, Sell_date = 20240315 WHERE Asset_id = 3"),
         "asset-sold-after-its-moves: Asset 3 would be sold on 15/3/2024, before its last move on 1/4/2024.",
         "سيُباع الأصل 3 يوم 15/3/2024، قبل آخر حركة له يوم 1/4/2024."},
        {"a check-out beginning before another ends",
         Statement("INSERT INTO Trans_3 (Asset_id, Trans_id, Emp_id, Date_out, Date_in) VALUES (3, 3, 8, 20240331, "
                   "0)"),
         "asset-one-check-out-a-day: Check-outs 2 and 3 of asset 3 would overlap, where an asset is with one "
         "employee at a time.",
         "ستتداخل العهدتان 2 و3 للأصل 3، والأصل لدى موظف واحد في كل وقت."},
    };
    // What the cases write, summed: a refused unit leaves it as it was.
    const auto figures = [&] {
        const db::RecordSet rs = Conn().Query(
            "SELECT (SELECT SUM(Amount) + SUM(Total) + SUM(Cur_Val) + SUM(Trans_date) FROM Trans_1), (SELECT "
            "SUM(Value_salvage) + SUM(Status_id) + SUM(Sell_date) FROM Assets), (SELECT COUNT(*) + SUM(Date_in) FROM "
            "Trans_3)");
        return std::vector<double>{rs.Value(0, 0).AsFloat(), rs.Value(0, 1).AsFloat(), rs.Value(0, 2).AsFloat()};
    };
    const std::vector<double> before = figures();
    for (const TAssetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = Breach(c.write);
        EXPECT_EQ(e ? e->Rule() + ": " + e->Message().english : "committed", c.english);
        EXPECT_EQ(e ? e->Message().arabic : "committed", c.arabic);
    }
    EXPECT_EQ(figures(), before);

    // Sound writes of the same kinds go through: the salvage value retyped with its schedule
    // built again; a hand-over on the day of a check-in and the sale on the day of the last
    // move; a piece removed after the schedule ran out, taking its share of the salvage value.
    const auto rebuilt = [](db::Connection& c) {
        c.Execute("UPDATE Assets SET Value_salvage = 400 WHERE Asset_id = 1");
        c.Execute("DELETE FROM Trans_1 WHERE Asset_id = 1");
        c.Execute(
            "INSERT INTO Trans_1 (Asset_id, Trans_id, Trans_date, Amount, Total, Cur_Val) VALUES (1, 1, "
            "20250115, 200, 200, 800), (1, 2, 20260115, 200, 400, 600), (1, 3, 20270115, 200, 600, 400)");
    };
    EXPECT_EQ(Refusal(rebuilt), "");
    EXPECT_EQ(Refusal(Statement("INSERT INTO Trans_3 (Asset_id, Trans_id, Emp_id, Date_out, Date_in) VALUES (3, 3, 8, "
                                "20240401, 20240410)")),
              "");
    EXPECT_EQ(Refusal(Statement("UPDATE Assets SET Status_id = 2, Sell_date = 20240410 WHERE Asset_id = 3")), "");
    EXPECT_EQ(Refusal([](db::Connection& c) {
                  c.Execute("UPDATE Assets SET Qty = 2, Value_salvage = 266.6667 WHERE Asset_id = 1");
                  c.Execute(
                      "INSERT INTO Trans_4 (Asset_id, Trans_id, Trans_Date, Trans_Pos, Removed_Qty, Locked) "
                      "VALUES (1, 1, 20270201, 3, 1, 1)");
              }),
              "");

    // Check-outs that overlapped before the unit: closing one passes, another on top does not;
    // a schedule that stood off its salvage value does not stop its asset's sale.
    Conn().Execute(
        "INSERT INTO Trans_3 (Asset_id, Trans_id, Emp_id, Date_out, Date_in) VALUES (2, 4, 7, 20240301, "
        "20240305)");
    EXPECT_EQ(Refusal(Statement("UPDATE Trans_3 SET Date_in = 20240304 WHERE Trans_id = 4")), "");
    EXPECT_EQ(Refusal(Statement("INSERT INTO Trans_3 (Asset_id, Trans_id, Emp_id, Date_out, Date_in) VALUES (2, 5, 8, "
                                "20240302, 20240303)")),
              "asset-one-check-out-a-day: Check-outs 4 and 5 of asset 2 would overlap, where an asset is with one "
              "employee at a time.");
    Conn().Execute("UPDATE Trans_1 SET Total = 650 WHERE Asset_id = 1 AND Trans_id = 3");
    Conn().Execute("DELETE FROM Trans_4");
    EXPECT_EQ(Refusal(Statement("UPDATE Assets SET Status_id = 2, Sell_date = 20240601 WHERE Asset_id = 1")), "");
    EXPECT_EQ(Refusal(Statement("UPDATE Assets SET Value_salvage = 100 WHERE Asset_id = 1")),
              "asset-schedule-ends-at-salvage: The depreciation schedule of asset 1 would end at 400.00 and take its "
              "cost down to 350.00, where its salvage value is 100.00.");
    // The standing breaches were written past the gate, as an older book holds them.
    Conn().Execute("DELETE FROM Trans_3 WHERE Trans_id = 4");
    Conn().Execute("UPDATE Trans_1 SET Total = 600 WHERE Asset_id = 1 AND Trans_id = 3");
    Conn().Execute("UPDATE Assets SET Qty = 3, Value_salvage = 400 WHERE Asset_id = 1");
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, AStocktakingsAdjustmentMovesNothingCountedAtItsBalanceAndStandsOnTheCountedDay) {
    // Sheet 1 counted A1 at its balance of 2.5 and A2 at 4 of 3.5 on 5 March; it was adapted
    // into adjustment 9, which takes in the half piece of A2 found over.
    const auto sheet = [](db::Connection& c, int id, int adjustment) {
        c.Execute(
            "INSERT INTO Stock_a (Store_id, Trans_id, Trans_date, Posted, V_Store_id, V_Trans_type, V_Serial_id) "
            "VALUES (1, ?, 20240305, 1, 1, 3, ?)",
            {Variant(id), Variant(adjustment)});
        for (auto [item, qty, balance] : {std::tuple{"A1", 2.5, 2.5}, std::tuple{"A2", 4.0, 3.5}})
            c.Execute(
                "INSERT INTO Stock_b (Store_id, Trans_id, Item_id, Unit_id, Unit_qty, Qty, Qty_Stock, "
                "Difference) VALUES (1, ?, ?, 1, 1, ?, ?, ?)",
                {Variant(id), Variant(item), Variant(qty), Variant(balance), Variant(balance - qty)});
        c.Execute(
            "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Deleted) VALUES (1, 3, ?, "
            "20240305, 0)",
            {Variant(adjustment)});
    };
    const auto line = [](db::Connection& c, int adjustment, int row, const char* item) {
        c.Execute(
            "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, "
            "Trans_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Deleted) VALUES (1, 3, ?, ?, ?, 0, 0, "
            "20240305, 1, 1, 0.5, 0.5, 0, 0)",
            {Variant(adjustment), Variant(row), Variant(item)});
    };
    EXPECT_EQ(Refusal([&](db::Connection& c) {
                  sheet(c, 1, 9);
                  line(c, 9, 1, "A2");
              }),
              "");
    const TCase cases[] = {
        {"the adjustment moving an item counted at its balance", [&](db::Connection& c) { line(c, 9, 2, "A1"); },
         "stocktaking-at-balance-moves-nothing: The adjustment of stocktaking sheet 1 would move 0.50 of item A1, "
         "counted at its balance of 2.50."},
        {"the count of an item the adjustment moves put at its balance",
         Statement("UPDATE Stock_b SET Qty = 3.5 WHERE Item_id = 'A2'"),
         "stocktaking-at-balance-moves-nothing: The adjustment of stocktaking sheet 1 would move 0.50 of item A2, "
         "counted at its balance of 3.50."},
        {"the adjustment dated a day after the count", Statement("UPDATE Trans_a SET Trans_date = 20240306"),
         "stocktaking-adjustment-dated-as-counted: The adjustment 9 of stocktaking sheet 1 would be dated 6/3/2024 "
         "where the sheet was counted on 5/3/2024."},
        {"a line of the adjustment dated in the next month", Statement("UPDATE Trans_b SET Trans_date = 20240401"),
         "stocktaking-adjustment-dated-as-counted: The adjustment 9 of stocktaking sheet 1 would be dated 1/4/2024 "
         "where the sheet was counted on 5/3/2024."},
        {"the sheet's day moved off its adjustment's", Statement("UPDATE Stock_a SET Trans_date = 20240304"),
         "stocktaking-adjustment-dated-as-counted: The adjustment 9 of stocktaking sheet 1 would be dated 5/3/2024 "
         "where the sheet was counted on 4/3/2024."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.write), c.refusal);
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_b WHERE Trans_date = 20240305").AsInt(), 1);
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Qty) FROM Stock_b").AsFloat(), 6.5);
    EXPECT_EQ(Conn().Scalar("SELECT Trans_date FROM Trans_a").AsInt(), 20240305);
    EXPECT_EQ(Conn().Scalar("SELECT Trans_date FROM Stock_a").AsInt(), 20240305);
    // The user reads it in his language.
    EXPECT_EQ(ArabicRefusal([&](db::Connection& c) { line(c, 9, 2, "A1"); }),
              "ستُحرّك تسوية سند الجرد 1 من الصنف A1 كمية 0.50 وقد عُدّ على رصيده 2.50.");

    // Sheet 2's adjustment stands dated apart from its count before the unit: sheet 1's
    // adjustment is still written in peace.
    sheet(Conn(), 2, 10);
    Conn().Execute("UPDATE Trans_a SET Trans_date = 20240306 WHERE Trans_ID = 10");
    EXPECT_EQ(Refusal([&](db::Connection& c) {
                  c.Execute("UPDATE Stock_a SET Remarks = 'recounted' WHERE Trans_id = 1");
                  c.Execute("UPDATE Trans_b SET Qty = 1, Qty_in = 1 WHERE Trans_id = 9");
              }),
              "");
    // The sheets were written bare, without the stock the audits read them against.
    for (const char* table : {"Stock_a", "Stock_b", "Trans_a", "Trans_b"})
        Conn().Execute(std::string("DELETE FROM ") + table);
    EXPECT_TRUE(Audited(Conn()));
}

// A check planned ahead of a unit (as a web checkout plans its booking's before it takes the
// number's lock) runs in a unit of its own that rolls back: it leaves no key behind for the
// next unit, which is held as ever.
TEST_P(RuleGate, ACheckPlannedAheadLeavesNothingBehindAndTheNextUnitIsHeld) {
    AddItem(Conn(), "K1", true);
    const char* renamed = "UPDATE Items SET Name_e = 'Kit' WHERE Item_id = 'K1'";
    const int64_t itsOwn = KeysAtCommit(Session(), renamed);
    for (int round = 0; round < 2; ++round) {  // the second time, already planned: nothing runs
        PlanRuleCheckAhead(Session(), {{"bk", {1, -1}, ""}, {"tb", {1, 9, -1, 1}, ""}});
        EXPECT_FALSE(Session().InTransaction());
    }
    EXPECT_EQ(KeysAtCommit(Session(), renamed), itsOwn);
    EXPECT_EQ(Refusal([](db::Connection& c) {
                  c.Execute(
                      "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
                      "VALUES (1, 'K1', 7, 20251231, 5, 0, 0)");
              }),
              "kit-holds-no-stock: Kit K1 would hold stock of its own in store 1.");
    EXPECT_TRUE(Audited(Conn()));
}

// A unit's last statements may travel with its COMMIT (a web checkout's booking goes so,
// answering its number): the gate holds them as it holds every statement before them.
TEST_P(RuleGate, TheStatementsAUnitSendsWithItsCommitAreHeldToo) {
    AddItem(Conn(), "K1", true);
    AddItem(Conn(), "A2");
    auto commitWith = [&](const char* sql) -> std::string {
        try {
            db::TransactionGuard unit(Session());
            db::QueryBatch last(Session());
            const size_t answer = last.Add(sql);
            unit.Commit(last);
            return "committed " + last.Scalar(answer).AsString();
        } catch (const TRuleBreachError& e) {
            return e.Rule() + ": " + e.Message().english;
        }
    };
    EXPECT_EQ(commitWith("INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
                         "VALUES (1, 'K1', 7, 20251231, 5, 0, 0) RETURNING Batch_id"),
              "kit-holds-no-stock: Kit K1 would hold stock of its own in store 1.");
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Items_stock WHERE Item_id = 'K1'").AsInt(), 0);
    EXPECT_EQ(commitWith("UPDATE Items SET Name_e = 'Kit one' WHERE Item_id = 'K1' RETURNING Name_e"),
              "committed Kit one");
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(RuleGate, AToolMayCommitWhatTheGateRefusesOnlyWithTheGateOff) {
    Conn().Execute("UPDATE Customers SET Max_credits = 10 WHERE Cust_id = 12");
    {
        TRuleGateOff off(Session());
        EXPECT_EQ(Refusal([&](db::Connection& c) { PostCustomer(c, Currency(50), Currency()); }), "");
    }
    EXPECT_NE(Refusal([&](db::Connection& c) { PostCustomer(c, Currency(50), Currency()); }), "");
    EXPECT_EQ(Debt(12), Currency(50));
}

// A unit is checked over the kinds of key it touched: one that touches what an earlier unit
// touched and more is held to the rules of all of it, in the rules' own order.
TEST_P(RuleGate, AUnitIsHeldToTheRulesOfAllItTouchedWhateverTheUnitsBeforeItTouched) {
    Header(1, 7, 5, Currency(1000));
    Conn().Execute("UPDATE Customers SET Max_credits = 299.85 WHERE Cust_id = 12");
    const auto pays = [](int amount) {
        return [amount](db::Connection& c) {
            c.Execute(
                "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Source_id, Credits, Debits, "
                "Deleted, Posted) VALUES (0, 1, 20240310, 12, 5, ?, 0, 0, 0)",
                {Variant(amount)});
        };
    };
    const auto owes = [this](int debits) {
        return [this, debits](db::Connection& c) { PostCustomer(c, Currency(debits), Currency()); };
    };
    const auto both = [](auto first, auto second) {
        return [first, second](db::Connection& c) {
            first(c);
            second(c);
        };
    };
    const char* overpaid = "invoice-paid-within-net: Invoice 5 would be paid 1,100.00 of its net 1,000.00.";
    const char* overLimit =
        "customer-debt-within-credit-limit: Customer 12 would owe 1,100.00 against a credit limit of 299.85.";
    const TCase cases[] = {
        {"the customer alone, within the limit", owes(100), ""},
        {"the customer and an invoice paid beyond its net", both(owes(10), pays(1100)), overpaid},
        {"the invoice alone", pays(1100), overpaid},
        {"the customer beyond the limit and the invoice within its net", both(owes(1000), pays(10)), overLimit},
        {"the invoice within and then the customer beyond", both(pays(10), owes(1000)), overLimit},
        {"the customer alone, beyond the limit", owes(1000), overLimit},
    };
    for (const TCase& c : cases) EXPECT_EQ(Refusal(c.write), c.refusal) << c.name;
    EXPECT_EQ(Debt(12), Currency(100));
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Vouchers").AsInt(), 0);
    EXPECT_TRUE(StockAudited(Conn()));
}

// A unit that touches a standing shortfall twice is held to the figure as it stood before
// its first touch, whatever conflict clause its statements carry (the file database lets a
// writing statement's clause override its triggers' own): raised by 5 and lowered by 3 it
// passes, lowered by 6 it is refused, and no statement fails on the key recorded already.
TEST_P(RuleGate, AKeyTouchedTwiceKeepsItsFirstFigureWhateverConflictClauseTouchedIt) {
    Conn().Execute("INSERT INTO Cash_ledger (Year_id, Month_id, End_debits, End_credits) VALUES (2024, 3, 100, 140)");
    const auto credits = [](std::string statement, int by) {
        return [statement, by](db::Connection& c) { c.Execute(statement, {Variant(by)}); };
    };
    std::vector<std::string> clauses = {
        "UPDATE Cash_ledger SET End_credits = End_credits + ? WHERE Year_id = 2024",
        "INSERT INTO Cash_ledger (Year_id, Month_id, End_debits, End_credits) VALUES (2024, 3, 0, 0) ON CONFLICT "
        "(Year_id, Month_id) DO UPDATE SET End_credits = Cash_ledger.End_credits + ?"};
    if (!IsPostgres())
        for (const char* orClause : {"OR IGNORE", "OR REPLACE", "OR FAIL", "OR ROLLBACK"})
            clauses.push_back(std::string("UPDATE ") + orClause +
                              " Cash_ledger SET End_credits = End_credits + ? WHERE Year_id = 2024");
    const char* short41 = "cash-box-month-not-negative: The cash box would close month 3/2024 at -41.00.";
    for (const std::string& first : clauses)
        for (const std::string& second : clauses) {
            SCOPED_TRACE(first + " / " + second);
            for (const auto& [lowered, refusal] : {std::pair{3, ""}, std::pair{6, short41}}) {
                EXPECT_EQ(Refusal([&](db::Connection& c) {
                              credits(first, -5)(c);
                              credits(second, lowered)(c);
                          }),
                          refusal);
                Conn().Execute("UPDATE Cash_ledger SET End_credits = 140");
            }
        }
    Conn().Execute("DELETE FROM Cash_ledger");
    EXPECT_TRUE(Audited(Conn()));
}

// A statement that adds several lines is held for each of them, whichever breaks a rule, and
// names each line's key once.
TEST_P(RuleGate, EveryLineAStatementAddsIsHeldAndRecordedOnce) {
    // Three lines of two cartons (six pieces each) in one statement, the last moving `last` pieces.
    const auto threeLines = [](int first, int last) {
        return "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
               "Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Deleted) VALUES (1, 1, 9, " +
               std::to_string(first) + ", 'A1', 7, 20240310, 20251231, 2, 12, 2, 12, 0, 0), (1, 1, 9, " +
               std::to_string(first + 1) + ", 'A1', 7, 20240310, 20251231, 2, 12, 2, 12, 0, 0), (1, 1, 9, " +
               std::to_string(first + 2) + ", 'A1', 7, 20240310, 20251231, 2, 12, 2, " + std::to_string(last) +
               ", 0, 0)";
    };
    const std::string breaking = threeLines(1, 24);
    EXPECT_EQ(Refusal(Statement(breaking.c_str())),
              "line-base-quantity-by-unit-factor: A line of item A1 would move 24.00 base units of stock where its "
              "unit's factor makes it 12.00.");
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_b").AsInt(), 0);
    {
        db::TransactionGuard unit(Session());
        Session().Execute(threeLines(1, 12));
        // The server records each added line, all in one statement; the file database only
        // a line that disagrees with its unit, which none does here.
        EXPECT_EQ(Session().Scalar("SELECT COUNT(*) FROM gate_keys WHERE kind = 'tb'").AsInt(),
                  Conn().Engine() == db::EngineType::Postgres ? 3 : 0);
        unit.Commit();
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_b").AsInt(), 3);
    Conn().Execute("DELETE FROM Trans_b");
    EXPECT_TRUE(Audited(Conn()));
}

// The server's keys table is made anew every so many units, in that unit's BEGIN: the
// units around it, sound or breaking a rule, are judged as every other.
TEST_P(RuleGate, UnitsPastTheKeysTablesRenewalAreJudgedAsBefore) {
    Conn().Execute("UPDATE Customers SET Max_credits = 299.85 WHERE Cust_id = 12");
    int sound = 0, refused = 0;
    for (int unit = 0; unit < 1100; unit += 2) {
        sound += Refusal([&](db::Connection& c) {
                     c.Execute("UPDATE Customers SET Max_credits = Max_credits WHERE Cust_id = 12");
                 }).empty();
        refused +=
            !Refusal([&](db::Connection& c) { PostCustomer(c, Currency::FromDouble(999.85), Currency()); }).empty();
    }
    EXPECT_EQ(sound, 550);
    EXPECT_EQ(refused, 550);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Cust_ledger").AsInt(), 0);
    EXPECT_TRUE(Audited(Conn()));
}

TALLYRA_DB_ENGINES(RuleGate);

}  // namespace
}  // namespace tallyra::testing
