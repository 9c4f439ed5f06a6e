// The shapes of fault that come back, tried over every stock voucher where they can occur,
// one table of screens per shape. Each row sets up dated documents, does what a user does
// on a voucher screen, and checks what was said and what the store holds; every row ends
// with the stock, money and business-rule audits on both engines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "inventory/StockVoucherTestSupport.h"
#include "inventory/Stock_Adjust.h"
#include "inventory/Stock_In.h"
#include "inventory/Stock_Out.h"
#include "inventory/Stock_Transfer.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class InventoryFaultClasses : public tallyra::testing::StockVoucherTest {
protected:
    void Clear() {
        for (const char* table : {"Trans_a", "Trans_b", "Items_stock", "Items_ledger", "Stock_a", "Stock_b"})
            Conn().Db().Execute(std::string("Delete From ") + table);
    }
    // A voucher of the store saved through the helper: received (type 1) or issued (type 2)
    // on the day; its number.
    int Dated(int type, int store, const std::string& item, int qty, int date) {
        PostVoucherLine(type, store, item, Currency(qty), 0, 0, date);
        return Conn().Db().Scalar("Select Max(Trans_ID) From Trans_a").AsInt();
    }
    // The voucher on its screen, the one the list holds under the number.
    template <class F>
    F& OpenOn(int number) {
        auto& f = Open<F>();
        Ui().Click(f.btnCancel);
        TakeMessage();
        Ui().Run([&] { f.GotoText(f.Member().Goto[0], std::to_string(number)); });
        EXPECT_EQ(f.CurrentNumber(), number);
        return f;
    }
    // The voucher of that number deleted on its screen; the message.
    template <class F>
    std::string Deleted(int number) {
        auto& f = OpenOn<F>(number);
        Ui().Click(f.btnDel);
        Ui().Answer(mrYes);
        std::string m = TakeMessage();
        Ui().CloseForm(f);
        return m;
    }
    // A box of the voucher's header (picked from its screen) typed and saved; the message.
    template <class F, class Box>
    std::string HeaderSaved(int number, Box box, const char* text) {
        auto& f = OpenOn<F>(number);
        Type(Ui(), box(f), text);
        Ui().Click(f.btnSave);
        std::string m = TakeMessage();
        if (!m.empty()) Ui().Click(f.btnCancel);
        Ui().CloseForm(f);
        return m;
    }
    // A new voucher of the screen dated the day (a transfer to store 2), saved, with one
    // line of the item; the message.
    template <class F>
    std::string NewVoucher(const char* date, const std::string& item, const char* qty, bool out = true) {
        auto& f = Open<F>();
        Type(Ui(), f.xTrans_date, date);
        if constexpr (std::is_same_v<F, TStockTransfer>) Type(Ui(), f.xTStore_id, "2");
        Ui().Click(f.btnSave);
        std::string message = TakeMessage();
        if (message.empty()) {
            if constexpr (std::is_same_v<F, TStockAdjust>) {
                Ui().Click(f.btnAdd2);
                TypeCell(Ui(), f, "Item_id", item);
                TypeCell(Ui(), f, out ? "Qty_out" : "Qty_in", qty);
                Ui().Click(f.btnSave2);
            } else {
                AddLine(Ui(), f, item, "1", qty);
            }
            message = TakeMessage();
        }
        Ui().CloseForm(f);
        TakeMessage();
        return message;
    }
    // What every store holds of the item, and every line of it, as text.
    std::string Books(const std::string& item) {
        std::string out;
        const db::RecordSet s = Conn().Db().Query(
            "Select Store_id, Qty_in, Qty_out From Items_stock Where Item_id = ? Order By Store_id", {item});
        for (size_t r = 0; r < s.RowCount(); ++r)
            out += "store " + s.Value(r, 0).AsString() + ": " + s.Value(r, 1).AsCurrency().ToString() + "/" +
                   s.Value(r, 2).AsCurrency().ToString() + " ";
        const db::RecordSet l = Conn().Db().Query(
            "Select Store_id, Trans_type, Trans_id, Trans_date, Qty_in, Qty_out, Deleted From Trans_b Where Item_id = "
            "? Order By Store_id, Trans_type, Trans_id, Row_id",
            {item});
        for (size_t r = 0; r < l.RowCount(); ++r)
            for (int c = 0; c < 7; ++c)
                out += (c == 4 || c == 5 ? l.Value(r, c).AsCurrency().ToString() : l.Value(r, c).AsString()) +
                       (c == 6 ? " " : "/");
        return out;
    }
};

// "Item (A2 - Apricot) would be short in store 1 on dd-mm-yyyy..." holds it.
std::string ShortOn(const char* day, int store = 1) { return "store " + std::to_string(store) + " on " + day; }

// A store's stock is held on the document's day and on every later one: a document dated
// before others that took what it rests on is refused, and so is an edit, a deletion or a
// new date that leaves a later day short. Store 1 receives 10 of A2 on 1 March, issues
// them on 10 March and receives 10 again on 20 March: it holds 10 now, and none between
// 10 and 20 March.
TEST_P(InventoryFaultClasses, StockHoldsOnEveryLaterDay) {
    struct Case {
        const char* name;
        std::function<std::string()> act;
        std::string message;                 // a part of the refusal; empty: accepted
        std::function<void()> more = [] {};  // documents of the case's own, after the three
    };
    int receipt = 0, issue = 0;
    const std::vector<Case> cases{
        {"an issue dated before the issue that emptied the store",
         [&] { return NewVoucher<TStockOut>("20240305", "A2", "5"); }, ShortOn("10-03-2024")},
        {"an issue dated after the second receipt", [&] { return NewVoucher<TStockOut>("20240325", "A2", "5"); }, ""},
        {"a transfer dated before the issue that emptied the store",
         [&] { return NewVoucher<TStockTransfer>("20240305", "A2", "5"); }, ShortOn("10-03-2024")},
        {"an adjustment's shortage dated before that issue",
         [&] { return NewVoucher<TStockAdjust>("20240305", "A2", "5"); }, ShortOn("10-03-2024")},
        {"a stocktaking dated before that issue adapted with a shortage",
         [&] {
             Conn().Db().Execute(
                 "Insert Into Stock_a (Store_id, Trans_id, Trans_date, Posted) Values (1, 1, "
                 "20240305, 0)");
             Conn().Db().Execute(
                 "Insert Into Stock_b (Store_id, Trans_id, Item_id, Unit_id, Unit_qty, Qty, Difference, Qty_Stock) "
                 "Values (1, 1, 'A2', 1, 1, 5, 5, 10)");
             int32_t n = 0;
             Ui().Run([&] { n = Module().Stock->AdaptStocktaking(1, 1, 2, 20240305); });
             return n ? std::string() : Module().Stock->ErrorMsg;
         },
         ShortOn("10-03-2024")},
        {"the transfer to store 2 deleted after store 2 issued what it brought",
         [&] {
             return Deleted<TStockTransfer>(
                 Conn().Db().Scalar("Select Max(Trans_ID) From Trans_a Where Trans_type = 4").AsInt());
         },
         ShortOn("26-03-2024", 2),
         [&] {
             EXPECT_EQ(NewVoucher<TStockTransfer>("20240325", "A2", "5"), "");
             Dated(2, 2, "A2", 5, 20240326);
             Dated(1, 2, "A2", 5, 20240327);  // so that store 2 holds the 5 it would give back now
         }},
        {"the first receipt deleted", [&] { return Deleted<TStockIn>(receipt); }, ShortOn("10-03-2024")},
        {"the first receipt's line lowered",
         [&] {
             auto& f = OpenOn<TStockIn>(receipt);
             TypeCell(Ui(), f, "Qty", "5");
             Ui().Click(f.btnSave2);
             std::string m = TakeMessage();
             Ui().Click(f.btnCancel2);
             Ui().CloseForm(f);
             return m;
         },
         ShortOn("10-03-2024")},
        {"the first receipt dated after the issue",
         [&] {
             return HeaderSaved<TStockIn>(
                 receipt, [](auto& f) -> auto& { return f.xTrans_date; }, "20240315");
         },
         ShortOn("10-03-2024")},
        {"the first receipt moved to another store",
         [&] {
             return HeaderSaved<TStockIn>(
                 receipt, [](auto& f) -> auto& { return f.xStore_id; }, "3");
         },
         ShortOn("10-03-2024")},
        {"the issue dated before the first receipt",
         [&] {
             return HeaderSaved<TStockOut>(
                 issue, [](auto& f) -> auto& { return f.xTrans_date; }, "20240228");
         },
         "month 2024/2: a later document already took it"},
        {"the issue dated after the second receipt",
         [&] {
             return HeaderSaved<TStockOut>(
                 issue, [](auto& f) -> auto& { return f.xTrans_date; }, "20240325");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        receipt = Dated(1, 1, "A2", 10, 20240301);
        issue = Dated(2, 1, "A2", 10, 20240310);
        Dated(1, 1, "A2", 10, 20240320);
        c.more();
        const std::string before = Books("A2");
        const std::string message = c.act();
        if (c.message.empty()) {
            EXPECT_EQ(message, "");
            EXPECT_NE(Books("A2"), before);
        } else {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_EQ(Books("A2"), before);
        }
        ExpectAudits();
    }
}

TALLYRA_DB_ENGINES(InventoryFaultClasses);

}  // namespace
