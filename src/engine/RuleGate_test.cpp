// The rule gate holds each rule at the commit of any unit that writes, whatever path wrote
// it: each case writes around the screens, through the posting layer or with plain
// statements on the session's connection, and is refused with the database as it was.
#include "engine/RuleGate.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/CashLedgerss.h"
#include "engine/StockTestSupport.h"

namespace tallyra::testing {
namespace {

class RuleGate : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        if (IsSkipped()) return;
        AddCustomer(Conn(), 12);
        AddItem(Conn(), "A1");
        Conn().Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) VALUES ('A1', 2, 6, 0, 0)");
    }
    db::Connection& Session() { return conn.Db(); }
    // Runs work in one unit on the session's connection; the gate's refusal, or "" when it
    // committed.
    std::string Refusal(const std::function<void(db::Connection&)>& work) {
        try {
            db::TransactionGuard unit(Session());
            work(Session());
            unit.Commit();
        } catch (const TRuleBreachError& e) {
            return e.Rule() + ": " + e.Message().english;
        }
        return "";
    }
    Currency Debt(int cust) {
        return Currency::FromDouble(Conn()
                                        .Scalar("SELECT End_debits - End_credits FROM Cust_ledger WHERE Cust_id = ? "
                                                "ORDER BY Year_id DESC, Month_id DESC LIMIT 1",
                                                {Variant(cust)})
                                        .AsFloat());
    }
    void PostCustomer(db::Connection&, Currency debits, Currency credits) {
        ASSERT_TRUE(stock->CashAdm->UpdateCustLedger(Currency(12), Currency(12), 20240310, 20240310, debits, credits,
                                                     false))
            << stock->CashAdm->ErrorMsg;
    }
    void Header(int store, int type, int id, Currency net, int serial = 0, Currency items = Currency()) {
        Conn().Execute(
            "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Items_cost, Serial_id, Cust_id, "
            "Posted, Deleted) VALUES (?, ?, ?, 20240310, ?, ?, ?, 12, ?, 0)",
            {Variant(store), Variant(type), Variant(id), Variant(net), Variant(items), Variant(serial),
             Variant(type == 9 ? 1 : 0)});
    }
};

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

TEST_P(RuleGate, EachDocumentRuleRefusesAUnitThatBreaksIt) {
    Header(1, 7, 5, Currency(1000));
    Header(1, 5, 6, Currency::FromDouble(6666.67));
    struct Case {
        const char* name;
        std::function<void(db::Connection&)> write;
        const char* refusal;
    };
    const Case cases[] = {
        {"an invoice paid beyond its net",
         [](db::Connection& c) {
             c.Execute("INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Source_id, Credits, Debits, "
                       "Deleted, Posted) VALUES (0, 1, 20240310, 12, 5, 1100, 0, 0, 0)");
         },
         "invoice-paid-within-net: Invoice 5 would be paid 1,100.00 of its net 1,000.00."},
        {"a purchase return crediting beyond the charge",
         [](db::Connection& c) {
             c.Execute("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Items_cost, "
                       "Serial_id, Deleted) VALUES (1, 6, 3, 20240310, 6667.34, 6667.34, 6, 0)");
         },
         "purchase-return-within-charge: The returns of purchase invoice 6 would credit 6,667.34 of the 6,666.67 it "
         "charged."},
        {"a line moving more than its unit's factor",
         [](db::Connection& c) {
             c.Execute("INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, "
                       "Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Deleted) VALUES (1, 1, 9, 1, 'A1', 7, "
                       "20240310, 20251231, 2, 12, 2, 24, 0, 0)");
         },
         "line-base-quantity-by-unit-factor: A line of item A1 would move 24.00 base units of stock where its unit's "
         "factor makes it 12.00."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.write), c.refusal);
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Vouchers").AsInt(), 0);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_b").AsInt(), 0);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_a").AsInt(), 2);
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
    Conn().Execute("INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Source_id, Credits, Debits, "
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

TEST_P(RuleGate, AToolMayCommitWhatTheGateRefusesOnlyWithTheGateOff) {
    Conn().Execute("UPDATE Customers SET Max_credits = 10 WHERE Cust_id = 12");
    {
        TRuleGateOff off(Session());
        EXPECT_EQ(Refusal([&](db::Connection& c) { PostCustomer(c, Currency(50), Currency()); }), "");
    }
    EXPECT_NE(Refusal([&](db::Connection& c) { PostCustomer(c, Currency(50), Currency()); }), "");
    EXPECT_EQ(Debt(12), Currency(50));
}

TALLYRA_DB_ENGINES(RuleGate);

}  // namespace
}  // namespace tallyra::testing
