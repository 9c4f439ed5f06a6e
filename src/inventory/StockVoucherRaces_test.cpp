// Two users of the stock vouchers on one database, released together, several rounds, the
// audits after each: two lines added to one voucher, new vouchers in two stores, one line
// edited twice, a voucher deleted while a line is saved into it, two issues (or a
// transfer and an issue from its source store) of the last unit, and two back-dated issues
// that together would leave a later day short.
#include <gtest/gtest.h>

#include <memory>

#include "inventory/StockVoucherTestSupport.h"
#include "inventory/Stock_In.h"
#include "inventory/Stock_Out.h"
#include "inventory/Stock_Transfer.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

constexpr int kRounds = 4;
const char* const kConflict =
    "This record was changed or deleted by another user. Read it again and repeat your change.";

class StockVoucherRaces : public tallyra::testing::WithSecondUser<tallyra::testing::StockVoucherTest> {
protected:
    // A new voucher saved in this session's form, and the other's form on it too.
    template <class F>
    std::pair<F*, F*> BothOnOneVoucher() {
        auto& f = Open<F>();
        Ui().Click(f.btnSave);
        auto& g = Other().Open<F>();
        Other().Ui().Click(g.btnCancel);
        Other().Ui().Run([&] { g.GotoText(g.Member().Goto[0], std::to_string(f.CurrentNumber())); });
        EXPECT_EQ(g.CurrentNumber(), f.CurrentNumber());
        return {&f, &g};
    }
    // Exactly one of the two was refused, with a text containing refusal; the refused one's
    // line is cancelled.
    void OneRefused(TStockVoucher& f, TStockVoucher& g, const std::string& refusal) {
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        EXPECT_TRUE(a.empty() != b.empty()) << a << " / " << b;
        EXPECT_NE((a + b).find(refusal), std::string::npos) << a << " / " << b;
        if (!a.empty()) Ui().Click(f.btnCancel2);
        if (!b.empty()) Other().Ui().Click(g.btnCancel2);
    }
    Currency Balance(int store, const char* item) {
        const TRow row = StockRow(store, item);
        return row.in - row.out;
    }
};

}  // namespace

TEST_P(StockVoucherRaces, LinesAddedToOneVoucherAtOnceGetTheirOwnRows) {
    auto [f, g] = BothOnOneVoucher<TStockIn>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        TypeLine(Ui(), *f, "A1", "1");
        TypeLine(Other().Ui(), *g, "A2", "2");
        Race([&] { Ui().Click(f->btnSave2); }, [&] { Other().Ui().Click(g->btnSave2); });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        EXPECT_EQ(Conn().Db().Scalar("Select Count(Distinct Row_id) From Trans_b Where Trans_type = 1").AsInt(),
                  2 * (round + 1));
        ExpectAudits();
    }
    EXPECT_EQ(Conn().Db().Scalar("Select Max(Row_id) From Trans_b Where Trans_type = 1").AsInt(), 2 * kRounds);
}

TEST_P(StockVoucherRaces, NewVouchersInTwoStoresAtOnceTakeTwoNumbers) {
    Other().LoginStaff({}, 3, "sara", 2);
    auto& f = Open<TStockIn>();
    auto& g = Other().Open<TStockIn>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Race([&] { Ui().Click(f.btnSave); }, [&] { Other().Ui().Click(g.btnSave); });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        EXPECT_NE(f.CurrentNumber(), g.CurrentNumber());
        EXPECT_EQ(g.db1.FieldByName("Store_id").AsInteger(), 2);
        Ui().Click(f.btnAdd);
        Other().Ui().Click(g.btnAdd);
    }
    EXPECT_EQ(Conn().Db().Scalar("Select Count(Distinct Trans_ID) From Trans_a Where Trans_type = 1").AsInt(),
              2 * kRounds);
}

TEST_P(StockVoucherRaces, OneLineEditedInBothSessionsKeepsOneChange) {
    auto [f, g] = BothOnOneVoucher<TStockIn>();
    TypeLine(Ui(), *f, "A1", "1");
    Ui().Click(f->btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Other().Ui().Click(g->btnRefresh);
        const std::string mine = std::to_string(2 * round + 2), hers = std::to_string(2 * round + 3);
        TypeCell(Ui(), *f, "Qty", mine);
        TypeCell(Other().Ui(), *g, "Qty", hers);
        Race([&] { Ui().Click(f->btnSave2); }, [&] { Other().Ui().Click(g->btnSave2); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        EXPECT_TRUE((a.empty() && b == kConflict) || (a == kConflict && b.empty())) << a << " / " << b;
        const Currency stored = Conn().Db().Scalar("Select Qty_in From Trans_b Where Trans_type = 1").AsCurrency();
        EXPECT_EQ(stored, *Currency::Parse(a.empty() ? mine : hers));
        EXPECT_EQ(StockRow(1, "A1").in, stored);
        if (!a.empty()) Ui().Click(f->btnCancel2);
        if (!b.empty()) Other().Ui().Click(g->btnCancel2);
        Ui().Click(f->btnRefresh);
        ExpectAudits();
    }
}

// A line this session read and then changed, saved after the other session changed or
// deleted the same line: refused, the line and the stock as the other session left them;
// read again, the change saves.
TEST_P(StockVoucherRaces, ALineChangedOrDeletedElsewhereIsNotSavedOver) {
    auto [f, g] = BothOnOneVoucher<TStockIn>();
    TypeLine(Ui(), *f, "A1", "1");
    Ui().Click(f->btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    auto liveLines = [&] { return Count("Trans_b", "Trans_type = 1 And Deleted = 0"); };
    auto theirs = [&](bool deletes) {
        Other().Ui().Click(g->btnRefresh);
        if (deletes) {
            Other().Ui().Click(g->btnDel2);
            if (!Other().Ui().Dialogs().empty()) Other().Ui().Answer(mrYes);
        } else {
            TypeCell(Other().Ui(), *g, "Qty", "5");
            Other().Ui().Click(g->btnSave2);
        }
        ASSERT_EQ(TakeMessage(Other().Ui()), "");
    };
    struct Case {
        const char* name;
        bool deletes;
        Currency stock;  // A1's balance as the other session left it
    };
    for (const Case& c : {Case{"changed", false, Currency(5)}, Case{"deleted", true, Currency()}}) {
        SCOPED_TRACE(c.name);
        TypeCell(Ui(), *f, "Qty", "3");
        theirs(c.deletes);
        Ui().Click(f->btnSave2);
        EXPECT_EQ(TakeMessage(), kConflict);
        EXPECT_EQ(Balance(1, "A1"), c.stock);
        EXPECT_EQ(liveLines(), c.deletes ? 0 : 1);
        ExpectAudits();
        Ui().Click(f->btnCancel2);
        Ui().Click(f->btnRefresh);
        if (c.deletes) break;
        // Read again, the change saves.
        TypeCell(Ui(), *f, "Qty", "3");
        Ui().Click(f->btnSave2);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(Balance(1, "A1"), Currency(3));
        ExpectAudits();
    }
}

TEST_P(StockVoucherRaces, AVoucherDeletedWhileALineIsSavedIntoItKeepsNoLiveLine) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        auto [f, g] = BothOnOneVoucher<TStockIn>();
        TypeLine(Ui(), *f, "A1", "1");
        Ui().Click(f->btnSave2);
        TypeLine(Ui(), *f, "A2", "1");
        Other().Ui().Click(g->btnRefresh);
        Other().Ui().Click(g->btnDel);
        ASSERT_EQ(Other().Ui().Dialogs().size(), 1u);
        Race([&] { Ui().Click(f->btnSave2); }, [&] { Other().Ui().Answer(mrYes); });
        const std::string refusal = TakeMessage();
        EXPECT_TRUE(refusal.empty() ||
                    refusal == "Editing or deleteing is not allowed because this transaction is already deleted.")
            << refusal;
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        EXPECT_EQ(Count("Trans_b b",
                        "b.Deleted = 0 And Exists (Select 1 From Trans_a a Where a.Store_id = b.Store_id And "
                        "a.Trans_type = b.Trans_type And a.Trans_ID = b.Trans_id And a.Deleted = 1)"),
                  0);
        EXPECT_EQ(Balance(1, "A1"), Currency());
        EXPECT_EQ(Balance(1, "A2"), Currency());
        ExpectAudits();
        Ui().CloseForm(*f);
        Other().Ui().CloseForm(*g);
    }
}

// Two issues, or a transfer and an issue from its source store, racing for the last unit:
// one line is saved, the other hears the balance.
TEST_P(StockVoucherRaces, TheLastUnitGoesOnce) {
    for (bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "a transfer and an issue" : "two issues");
        for (const char* table : {"Trans_b", "Trans_a", "Items_stock", "Items_ledger"})
            Conn().Db().Execute(std::string("Delete From ") + table);
        TStockVoucher* f = transfer ? static_cast<TStockVoucher*>(&Open<TStockTransfer>()) : &Open<TStockOut>();
        if (transfer) Type(Ui(), static_cast<TStockTransfer*>(f)->xTStore_id, "3");
        Ui().Click(f->btnSave);
        auto& g = Other().Open<TStockOut>();
        Other().Ui().Click(g.btnSave);
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(round);
            Receive(1, "A2", 1);
            TypeLine(Ui(), *f, "A2", "1");
            TypeLine(Other().Ui(), g, "A2", "1");
            Race([&] { Ui().Click(f->btnSave2); }, [&] { Other().Ui().Click(g.btnSave2); });
            OneRefused(*f, g, "Balance of item (A2");
            EXPECT_EQ(Balance(1, "A2"), Currency());
            ExpectAudits();
        }
        EXPECT_EQ(Count("Trans_b", "Trans_type In (2, 4) And Item_id = 'A2'"), kRounds);
        Ui().CloseForm(*f);
        Other().Ui().CloseForm(g);
    }
}

// Two issues dated before a third that each alone leaves covered, saved at once: together
// they would leave the store short on the third's day, so one of them is refused. Store 1
// receives 10 on 1 March, issues 5 on 10 March and receives 20 on 20 March; the two issue
// 5 each, on 5 and on 6 March.
TEST_P(StockVoucherRaces, TwoBackDatedIssuesNeverLeaveALaterDayShort) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        for (const char* table : {"Trans_b", "Trans_a", "Items_stock", "Items_ledger"})
            Conn().Db().Execute(std::string("Delete From ") + table);
        PostVoucherLine(1, 1, "A2", 10, 0, 0, 20240301);
        PostVoucherLine(2, 1, "A2", 5, 0, 0, 20240310);
        PostVoucherLine(1, 1, "A2", 20, 0, 0, 20240320);
        auto& f = Open<TStockOut>();
        Type(Ui(), f.xTrans_date, "20240305");
        Ui().Click(f.btnSave);
        auto& g = Other().Open<TStockOut>();
        Type(Other().Ui(), g.xTrans_date, "20240306");
        Other().Ui().Click(g.btnSave);
        TypeLine(Ui(), f, "A2", "5");
        TypeLine(Other().Ui(), g, "A2", "5");
        Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Click(g.btnSave2); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        EXPECT_TRUE(a.empty() != b.empty()) << a << " / " << b;
        if (!a.empty()) Ui().Click(f.btnCancel2);
        if (!b.empty()) Other().Ui().Click(g.btnCancel2);
        // What the lines dated up to 10 March leave, counted from them alone.
        EXPECT_EQ(Conn()
                      .Db()
                      .Scalar("Select Sum(Qty_in - Qty_out) From Trans_b Where Deleted = 0 And Item_id = 'A2' "
                              "And Store_id = 1 And Trans_date <= 20240310")
                      .AsCurrency(),
                  Currency());
        ExpectAudits();
        Ui().CloseForm(f);
        TakeMessage();
        Other().Ui().CloseForm(g);
        TakeMessage(Other().Ui());
    }
}

TALLYRA_DB_ENGINES(StockVoucherRaces);
