// A cart booked as web bookings: allocation over batches, the line's unit, the header's
// totals as the sums of its lines, one booking per store, shortfalls, nothing written
// when nothing could be reserved.
#include <gtest/gtest.h>

#include "common/AppSettings.h"
#include "common/WebCart.h"
#include "engine/RuleGate.h"
#include "engine/Stock.h"
#include "engine/StockTestSupport.h"
#include "lib/IntDates.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/DateTime.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class WebBooking : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        if (IsSkipped()) return;
        setup.SalesTax = 15;
        stock->SetupData = &setup;
        AddCustomer(Conn(), 42);
    }
    // Receives into a batch of a store as a receiving voucher does.
    void Receive(const std::string& item, int batch, Currency qty, int store = 1, int32_t expiry = kExp,
                 int32_t date = 0) {
        const int trans = ++trans_;
        if (!date) date = today;
        AddLine(Conn(), store, 1, trans, 1, item, date, qty, 0);
        Conn().Execute("UPDATE Trans_b SET Batch_id = ?, Exp_date = ? WHERE Trans_type = 1 AND Trans_id = ?",
                       {Variant(batch), Variant(expiry), Variant(trans)});
        ASSERT_TRUE(stock->DoAddToStock(std::to_string(store), item, batch, expiry, 1, 1, qty, 0));
        stock->DoUpdateItemLedger(std::to_string(store), item, int16_t(date / 10000), int16_t(date % 10000 / 100),
                                  qty, 0);
    }
    // A cart line in the unit of that factor (unit 2 for a factor above 1, the base unit 1
    // otherwise).
    static TCart Line(const std::string& item, Currency qty, Currency factor, Currency price, Currency tax,
                      Currency disc = Currency(), int store = 1) {
        TCart c;
        c.Store_id = store;
        c.Item_id = item;
        c.Qty = qty;
        c.Unit_qty = factor;
        c.MainUnit_id = 1;
        c.Unit_id = factor > Currency(1) ? 2 : 1;
        c.Price = price;
        c.Disc_a = disc;
        c.TaxAmount = tax;
        c.TaxPercent = 15;
        return c;
    }
    int Count(const std::string& sql) { return Conn().Scalar(sql).AsInt(); }
    // A cart of these lines booked for customer 42: the first booking's number.
    int32_t Book(std::vector<TCart> lines) {
        TCartList cart{std::move(lines)};
        Currency items, tax, net;
        return stock->InserWebCustBook(cart, 42, items, tax, net);
    }
    // Each header's totals against the sums of its own lines.
    ::testing::AssertionResult HeadersAddUp() {
        const db::RecordSet rs = Conn().Query(
            "SELECT a.Store_id, a.Trans_ID, a.Items_cost, a.TaxAmount, a.Net_cost, "
            "(SELECT SUM((b.Price - b.Disc_a) * b.Qty) FROM Trans_b b WHERE b.Store_id = a.Store_id AND "
            "b.Trans_type = 9 AND b.Trans_id = a.Trans_ID), "
            "(SELECT SUM(b.TaxAmount * b.Qty) FROM Trans_b b WHERE b.Store_id = a.Store_id AND b.Trans_type = 9 "
            "AND b.Trans_id = a.Trans_ID) FROM Trans_a a WHERE a.Trans_type = 9");
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            const Currency items = rs.Value(r, 2).AsCurrency(), tax = Currency::FromDouble(rs.Value(r, 3).AsFloat());
            if (items != Currency::FromDouble(rs.Value(r, 5).AsFloat()) ||
                tax != Currency::FromDouble(rs.Value(r, 6).AsFloat()) || rs.Value(r, 4).AsCurrency() != items + tax)
                return ::testing::AssertionFailure() << "booking " << rs.Value(r, 1).AsInt() << " of store "
                                                     << rs.Value(r, 0).AsInt() << " does not add up";
        }
        return ::testing::AssertionSuccess();
    }
    TAppSetupDataRec setup;
    int32_t today = DateToInt(Now());
    int trans_ = 0;
};

// One cart line per case, each on an item of its own: the booking lines it gives.
TEST_P(WebBooking, LinesFollowTheBatchesAndTheCartsUnit) {
    struct Expected {
        int unit;
        Currency unitQty, qty, qtyOut, price, disc;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, Currency>> batches;  // batch, quantity received
        TCart line;
        std::vector<Expected> lines;
        Currency items, tax, shortBy;
    };
    const Currency eighth = Currency(100) / Currency(12);  // 8.3333
    const Case cases[] = {
        {"5 pieces over batches of 3 and 4",
         {{1, 3}, {2, 4}},
         Line("", 5, 1, 10, 1),
         {{1, 1, 3, 3, 10, 0}, {1, 1, 2, 2, 10, 0}},
         50,
         5,
         0},
        {"2 boxes of 12 over batches of 7 and 17, with a discount",
         {{1, 7}, {2, 17}},
         Line("", 2, 12, 120, 18, 12),
         {{1, 1, 7, 7, 10, Currency(1)}, {1, 1, 17, 17, 10, Currency(1)}},
         9 * 24,
         Currency::FromDouble(1.5) * Currency(24),
         0},
        {"whole boxes from each batch keep the box",
         {{1, 12}, {2, 30}},
         Line("", 2, 12, 120, 12),
         {{2, 12, 1, 12, 120, 0}, {2, 12, 1, 12, 120, 0}},
         240,
         24,
         0},
        // 5/12 of a box of 100 is 41.6667: 3 pieces at 8.3333 and the last 2 at 8.3334.
        {"a box the stock cannot fill: what there is, per piece",
         {{1, 5}},
         Line("", 1, 12, 100, 0),
         {{1, 1, 3, 3, eighth, 0}, {1, 1, 2, 2, eighth + Currency::FromRaw(1), 0}},
         *Currency::Parse("41.6667"),
         0,
         7},
        // A box of 10 and its tax of 0.5 over batches of 5 and 7: each to the ten-thousandth,
        // together what the cart showed.
        {"a box over two batches comes to what the cart showed",
         {{1, 5}, {2, 7}},
         Line("", 1, 12, 10, *Currency::Parse("0.5")),
         {{1, 1, 5, 5, *Currency::Parse("0.8333"), 0},
          {1, 1, 3, 3, *Currency::Parse("0.8333"), 0},
          {1, 1, 4, 4, *Currency::Parse("0.8334"), 0}},
         10,
         *Currency::Parse("0.5"),
         0},
    };
    int bookings = 0;
    char code = 'A';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string item(1, code++);
        AddItem(Conn(), item);
        for (auto [batch, qty] : c.batches) Receive(item, batch, qty);
        TCartList cart;
        cart.Cart = {c.line};
        cart.Cart[0].Item_id = item;
        Currency items, tax, net;
        std::vector<TTStock::TBookingShortfall> shortfalls;
        const int32_t n = stock->InserWebCustBook(cart, 42, items, tax, net, &shortfalls);
        ASSERT_EQ(n, ++bookings);
        const db::RecordSet lines = Conn().Query(
            "SELECT Unit_id, Unit_qty, Qty, Qty_out, Price, Disc_a, Batch_id FROM Trans_b WHERE Trans_type = 9 AND "
            "Trans_id = ? ORDER BY Row_id",
            {Variant(n)});
        ASSERT_EQ(lines.RowCount(), c.lines.size());
        for (size_t r = 0; r < c.lines.size(); ++r) {
            const Expected& e = c.lines[r];
            EXPECT_EQ(lines.Value(r, 0).AsInt(), e.unit) << r;
            EXPECT_EQ(lines.Value(r, 1).AsCurrency(), e.unitQty) << r;
            EXPECT_EQ(lines.Value(r, 2).AsCurrency(), e.qty) << r;
            EXPECT_EQ(lines.Value(r, 3).AsCurrency(), e.qtyOut) << r;
            EXPECT_EQ(lines.Value(r, 4).AsCurrency(), e.price) << r;
            EXPECT_EQ(lines.Value(r, 5).AsCurrency(), e.disc) << r;
            EXPECT_EQ(lines.Value(r, 6).AsInt(), c.batches[std::min(r, c.batches.size() - 1)].first) << r;
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(tax, c.tax);
        EXPECT_EQ(net, items + tax);
        EXPECT_EQ(cart.Cart[0].Cust_ID, 42);
        if (c.shortBy > Currency()) {
            ASSERT_EQ(shortfalls.size(), 1u);
            EXPECT_EQ(shortfalls[0].wanted - shortfalls[0].booked, c.shortBy);
        } else {
            EXPECT_TRUE(shortfalls.empty());
        }
        EXPECT_TRUE(HeadersAddUp());
        EXPECT_TRUE(Audited(Conn()));
    }
    EXPECT_EQ(Conn().Scalar("SELECT Qty_book FROM Items_stock WHERE Item_id = 'B' AND Batch_id = 2").AsCurrency(),
              Currency(17));
}

// Nothing to book writes nothing: an empty cart, a quantity of 0, an item without stock;
// a line without stock beside one with stock is left out of the booking and its totals.
TEST_P(WebBooking, NothingReservedWritesNothing) {
    AddItem(Conn(), "A");
    AddItem(Conn(), "C");
    Receive("A", 1, 3);
    Currency items, tax, net;
    std::vector<TTStock::TBookingShortfall> shortfalls;
    for (TCartList cart : {TCartList{}, TCartList{{Line("A", 0, 1, 10, 1)}}, TCartList{{Line("C", 2, 1, 10, 1)}}}) {
        EXPECT_EQ(stock->InserWebCustBook(cart, 42, items, tax, net, &shortfalls), 0);
        EXPECT_EQ(net, Currency());
    }
    ASSERT_EQ(shortfalls.size(), 1u);
    EXPECT_EQ(shortfalls[0].item, "C");
    EXPECT_EQ(
        Count("SELECT COUNT(*) FROM Trans_a WHERE Trans_type = 9") + Count("SELECT COUNT(*) FROM Trans_A_Action_Log"),
        0);

    TCartList cart{{Line("C", 2, 1, 99, 9), Line("A", 5, 1, 10, 1)}};
    ASSERT_EQ(stock->InserWebCustBook(cart, 42, items, tax, net, &shortfalls), 1);
    EXPECT_EQ(items, Currency(30));  // what was booked, not the 5 asked for
    EXPECT_EQ(shortfalls.size(), 2u);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_b WHERE Trans_type = 9"), 1);
    EXPECT_EQ(Count("SELECT NextSate_ID FROM Trans_A_Action_Log WHERE Trans_type = 9"), 3);
    EXPECT_TRUE(HeadersAddUp());
    EXPECT_TRUE(Audited(Conn()));
    // A failing insert of the history row takes the lines and the reservations back.
    Conn().Execute(
        "INSERT INTO Trans_A_Action_Log (Store_id, Trans_type, Trans_id, Row_id, User_ID, Trans_date, Trans_Time, "
        "BeforeSate_ID, NextSate_ID, ISWebSite) VALUES (1, 9, 2, 1, 0, 0, 0, 0, 0, 1)");
    Receive("A", 2, 4);
    TCartList again{{Line("A", 2, 1, 10, 1)}};
    EXPECT_ANY_THROW(stock->InserWebCustBook(again, 42, items, tax, net));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_b WHERE Trans_type = 9"), 1);
    EXPECT_TRUE(Audited(Conn()));
}

// The web takes what may still be sold: a batch that expired before the booking's day is
// passed over (the next to expire is taken), and an item whose only batch has expired is
// not booked at all. A batch that expires on the day itself is still sold.
TEST_P(WebBooking, ExpiredBatchesAreNotBooked) {
    AddItem(Conn(), "A");
    AddItem(Conn(), "B");
    const int32_t yesterday = DateToInt(Today() - 1);
    Receive("A", 1, 5, 1, yesterday);
    Receive("A", 2, 3, 1, today);
    Receive("B", 1, 4, 1, yesterday);
    Currency items, tax, net;
    std::vector<TTStock::TBookingShortfall> shortfalls;
    TCartList expiredOnly{{Line("B", 2, 1, 10, 1)}};
    EXPECT_EQ(stock->InserWebCustBook(expiredOnly, 42, items, tax, net, &shortfalls), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_a WHERE Trans_type = 9"), 0);
    shortfalls.clear();
    TCartList cart{{Line("A", 4, 1, 10, 1)}};
    ASSERT_EQ(stock->InserWebCustBook(cart, 42, items, tax, net, &shortfalls), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_b WHERE Trans_type = 9 AND Batch_id = 1"), 0);
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Qty_out) FROM Trans_b WHERE Trans_type = 9 AND Batch_id = 2").AsCurrency(),
              Currency(3));
    ASSERT_EQ(shortfalls.size(), 1u);
    EXPECT_EQ(shortfalls[0].wanted - shortfalls[0].booked, Currency(1));
    EXPECT_TRUE(HeadersAddUp());
    EXPECT_TRUE(Audited(Conn()));
}

// A booking is made today: goods received on a later day are not on today's shelf. A cart
// that would leave today (or any day up to that receipt) short is refused as a whole,
// nothing written; one within what today holds is booked.
TEST_P(WebBooking, GoodsReceivedOnALaterDayAreNotBookedToday) {
    AddItem(Conn(), "A");
    Receive("A", 1, 2);
    Receive("A", 1, 10, 1, kExp, DateToInt(Today() + 7));
    Currency items, tax, net;
    TCartList cart{{Line("A", 5, 1, 10, 1)}};
    EXPECT_THROW(stock->InserWebCustBook(cart, 42, items, tax, net), SilentAbort);
    EXPECT_NE(stock->ErrorMsg.find("would be short in store 1"), std::string::npos) << stock->ErrorMsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_a WHERE Trans_type = 9"), 0);
    EXPECT_EQ(Conn().Scalar("SELECT Qty_book FROM Items_stock WHERE Item_id = 'A'").AsCurrency(), Currency());
    TCartList within{{Line("A", 2, 1, 10, 1)}};
    EXPECT_EQ(stock->InserWebCustBook(within, 42, items, tax, net), 1);
    EXPECT_TRUE(HeadersAddUp());
    EXPECT_TRUE(Audited(Conn()));
}

// The booking's rows are written with the commit, and held to the business's rules as any
// other unit's: a cart that says the item's box holds 12 where the item's own box holds 6
// books nothing.
TEST_P(WebBooking, ABookingWrittenWithTheCommitIsHeldToTheRules) {
    AddItem(Conn(), "A");
    Conn().Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) VALUES ('A', 2, 6, 0, 0)");
    Receive("A", 1, 24);
    Currency items, tax, net;
    TCartList cart{{Line("A", 1, 12, 120, 12)}};
    try {
        stock->InserWebCustBook(cart, 42, items, tax, net);
        ADD_FAILURE() << "booked";
    } catch (const TRuleBreachError& e) {
        EXPECT_EQ(e.Rule(), "line-base-quantity-by-unit-factor");
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_a WHERE Trans_type = 9") + Count("SELECT COUNT(*) FROM Trans_b WHERE "
                                                                                 "Trans_type = 9"),
              0);
    EXPECT_EQ(Conn().Scalar("SELECT Qty_book FROM Items_stock WHERE Item_id = 'A'").AsCurrency(), Currency());
    TCartList box{{Line("A", 1, 6, 60, 6)}};
    EXPECT_EQ(stock->InserWebCustBook(box, 42, items, tax, net), 1);
    EXPECT_TRUE(HeadersAddUp());
    EXPECT_TRUE(Audited(Conn()));
}

// A cart whose lines lie in two stores: one booking per store, numbered one after the
// other, each header with its own lines' totals and history row; deleting one releases its
// own reservation, and a rebuild finds every reservation where the documents put it.
TEST_P(WebBooking, TwoStoresGiveTwoBookings) {
    AddItem(Conn(), "A");
    AddItem(Conn(), "B");
    Receive("A", 1, 10, 1);
    Receive("A", 1, 10, 2);
    Receive("B", 1, 10, 2);
    TCartList cart{{Line("A", 2, 1, 10, 1, 0, 1), Line("A", 3, 1, 10, 1, 0, 2), Line("B", 1, 1, 7, 0, 0, 2)}};
    Currency items, tax, net;
    std::vector<TTStock::TWebBooking> bookings;
    // The session's own copy of the settings says otherwise: a header takes its lines'
    // percent, which the cart showed.
    setup.SalesTax = 20;
    ASSERT_EQ(stock->InserWebCustBook(cart, 42, items, tax, net, nullptr, &bookings), 1);
    ASSERT_EQ(bookings.size(), 2u);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_a WHERE Trans_type = 9 AND TaxPercent = 15"), 2);
    EXPECT_EQ(bookings[0].store, 1);
    EXPECT_EQ(bookings[0].number, 1);
    EXPECT_EQ(bookings[0].itemsCost, Currency(20));
    EXPECT_EQ(bookings[1].store, 2);
    EXPECT_EQ(bookings[1].number, 2);
    EXPECT_EQ(bookings[1].itemsCost, Currency(37));
    EXPECT_EQ(items, Currency(57));
    EXPECT_EQ(tax, Currency(5));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_A_Action_Log WHERE Row_id = 1 AND NextSate_ID = 3"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_b WHERE Trans_type = 9 AND Store_id = 2 AND Trans_id = 2"), 2);
    EXPECT_TRUE(HeadersAddUp());
    EXPECT_TRUE(Audited(Conn()));
    ASSERT_TRUE(stock->DelTransaction(2, 9, 2)) << stock->ErrorMsg;
    EXPECT_EQ(Conn().Scalar("SELECT Qty_book FROM Items_stock WHERE Store_id = 2 AND Item_id = 'A'").AsCurrency(),
              Currency());
    EXPECT_TRUE(Audited(Conn()));
    ASSERT_TRUE(stock->RecalcItemsStock(false)) << stock->ErrorMsg;
    EXPECT_EQ(stock->RebuildReport.rowsWritten, 0);
}

// A checkout waits for the server at most a fifth more often than its rows written by hand
// in one unit: the number, each line's batches read, per batch its reservation, ledger
// month and booking line, then the header, the history row and the commit.
TEST_P(WebBooking, ACheckoutWaitsForTheServerAboutAsOftenAsItsRowsByHand) {
    constexpr int kLines = 3, kBatches = 3;
    TCartList cart;
    for (int i = 0; i < kLines; ++i) {
        const std::string item = "W" + std::to_string(i);
        AddItem(Conn(), item);
        for (int b = 1; b <= kBatches; ++b) Receive(item, b, 1);
        cart.Cart.push_back(Line(item, kBatches, 1, 10, 1));
    }
    Currency items, tax, net;
    const db::Traffic before = conn.Db().Sent();
    ASSERT_EQ(stock->InserWebCustBook(cart, 42, items, tax, net), 1);
    const db::Traffic used = conn.Db().Sent() - before;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_b WHERE Trans_type = 9"), kLines * kBatches);
    const uint64_t byHand = 1 + kLines * (1 + 3 * kBatches) + 3;
    // The file database answers in-process: there every statement is its own trip.
    if (IsPostgres()) {
        EXPECT_LE(used.roundTrips * 5, byHand * 6) << used.roundTrips << " round trips, " << byHand << " by hand";
    }
    EXPECT_TRUE(HeadersAddUp());
    EXPECT_TRUE(Audited(Conn()));
}

// Others booking wait from a checkout's number to its commit. On the server that is one
// round trip however many bookings the cart makes: the numbering lock travels with the
// commit, and every row that needs the number takes it from the highest one there. The
// file database answers in-process and holds its write lock for the whole unit. On both
// the statements after the number are counted: nothing reads the numbers again under the
// lock, the last history row answers the last one; on the server each booking's header,
// lines and history row are one statement, so the server plans and reads the highest
// number once a booking. A connection's first checkout prepares its booking statements
// before its unit, with the plan they run on whatever their values, so even then the server
// neither parses nor plans them under the lock: only the lock's own statement is new there,
// prepared before it is taken.
TEST_P(WebBooking, OthersBookingWaitForOneRoundTripOfACheckout) {
    AddItem(Conn(), "A");
    AddItem(Conn(), "B");
    Receive("A", 1, 10, 1);
    Receive("B", 1, 10, 2);
    // What the server planned for the values of the statements a checkout sends after its
    // reservations (the ledger months, the locks, the bookings) on this connection so far.
    auto plansOfValues = [&] {
        return conn.Db()
            .Scalar(
                "SELECT COALESCE(SUM(custom_plans), 0) FROM pg_prepared_statements WHERE statement LIKE "
                "'WITH opened%' OR statement LIKE 'WITH header%' OR statement LIKE 'SELECT pg_advisory_xact_lock%'")
            .AsInt();
    };
    const int plannedBefore = IsPostgres() ? plansOfValues() : 0;
    // An earlier cart of both stores, the connection's first: the numbers go on from the
    // highest of every store.
    ASSERT_EQ(Book({Line("A", 1, 1, 10, 1, 0, 1), Line("B", 1, 1, 7, 0, 0, 2)}), 1);
    const db::Traffic first = conn.SentSinceNumber();
    // Each engine's count holds the rule gate's check, sent with the commit (one statement),
    // and each booked row held on its later days (one statement a row, with the commit).
    EXPECT_LE(first.statements, IsPostgres() ? 1 + 1 + 2 + 1u + 1u + 2u : 2 * 3 + 1u + 1u + 2u);
    if (IsPostgres()) {
        EXPECT_LE(first.roundTrips, 1u) << first.statements << " statements";
    }
    TCartList cart{{Line("A", 2, 1, 10, 1, 0, 1), Line("B", 1, 1, 7, 0, 0, 2)}};
    Currency items, tax, net;
    std::vector<TTStock::TWebBooking> bookings;
    ASSERT_EQ(stock->InserWebCustBook(cart, 42, items, tax, net, nullptr, &bookings), 3);
    const db::Traffic held = conn.SentSinceNumber();
    // The file database: per booking its header, lines and history row, then the commit.
    // The server: the lock, one statement per booking, the commit. Each with the gate's check
    // and the two booked rows' later days.
    EXPECT_LE(held.statements, IsPostgres() ? 1 + 2 + 1u + 1u + 2u : 2 * 3 + 1u + 1u + 2u);
    if (IsPostgres()) {
        EXPECT_LE(held.roundTrips, 1u) << held.statements << " statements";
    }
    ASSERT_EQ(bookings.size(), 2u);
    EXPECT_EQ(bookings[0].number, 3);
    EXPECT_EQ(bookings[1].number, 4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_b WHERE Trans_type = 9 AND Store_id = 1 AND Trans_id = 3"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_b WHERE Trans_type = 9 AND Store_id = 2 AND Trans_id = 4"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_A_Action_Log WHERE Trans_type = 9 AND Store_id = 1 AND Trans_id = 3"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_A_Action_Log WHERE Trans_type = 9 AND Store_id = 2 AND Trans_id = 4"),
              1);
    // While others wait for its rows and its number, nothing was planned for its values, even
    // at the connection's first checkouts: all ran on one plan each, the bookings' made ahead.
    if (IsPostgres()) {
        EXPECT_EQ(plansOfValues(), plannedBefore);
    }
    EXPECT_TRUE(HeadersAddUp());
    EXPECT_TRUE(Audited(Conn()));
}

// Another cart of the same items waits from a checkout's first reservation to its end. On
// the server that is two round trips however long the cart: every line's reservations
// together, then the rest of the unit with its commit.
TEST_P(WebBooking, CartsOfTheSameItemsWaitForTwoRoundTripsOfACheckout) {
    constexpr int kBatches = 3;
    int n = 0;
    for (int lines : {1, 4}) {
        SCOPED_TRACE(std::to_string(lines) + " lines");
        TCartList cart;
        for (int i = 0; i < lines; ++i) {
            const std::string item = "R" + std::to_string(lines) + "_" + std::to_string(i);
            AddItem(Conn(), item);
            for (int b = 1; b <= kBatches; ++b) Receive(item, b, 1);
            cart.Cart.push_back(Line(item, kBatches, 1, 10, 1));
        }
        Currency items, tax, net;
        ASSERT_EQ(stock->InserWebCustBook(cart, 42, items, tax, net), ++n);
        const db::Traffic held = stock->SentSinceReserved();
        if (IsPostgres()) {
            EXPECT_LE(held.roundTrips, 2u) << held.statements << " statements";
        }
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_b WHERE Trans_type = 9 AND Trans_id = " + std::to_string(n)),
                  lines * kBatches);
        EXPECT_EQ(items, Currency(10 * kBatches * lines));
    }
    EXPECT_TRUE(HeadersAddUp());
    EXPECT_TRUE(Audited(Conn()));
}

TALLYRA_DB_ENGINES(WebBooking);

}  // namespace
