// The shapes of fault that come back, tried over every stock voucher, the stocktaking sheet
// and the voucher and collector files where they can occur, one table of paths per shape.
// Each row sets up documents, does what a user (and meanwhile another user) does, and checks
// what was said and what the store holds; every row ends with the stock, money and
// business-rule audits on both engines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/DateTexts.h"
#include "common/StoredVersions.h"
#include "inventory/Export_Import_Vouchers.h"
#include "inventory/StockTakingTestSupport.h"
#include "inventory/Stock_Adjust.h"
#include "inventory/Stock_In.h"
#include "inventory/Stock_Out.h"
#include "inventory/Stock_Transfer.h"
#include "lib/IntDates.h"
#include "platform/rtl/Text.h"
#include "testing/StaffRights.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class InventoryFaultClasses : public tallyra::testing::StockTakingTest {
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
    // A voucher file of one document with one line (store, item, expiry; batch 7 with an
    // expiry) brought in by the receiving voucher's Import; the message.
    std::string Imported(const std::string& store, const std::string& item, const std::string& expiry = "0") {
        const std::string text = "<ItemTransfer><Transfer FromStock=\"" + store +
                                 "\" trans_date=\"20240305\" Trans_Id=\"77\"><R Row_id=\"1\" Item_id=\"" + item +
                                 "\" Batch_ID=\"" + (expiry == "0" ? "0" : "7") + "\" Exp_Date=\"" + expiry +
                                 "\" Qty=\"1\" Unit_id=\"1\" Unit_qty=\"1\" Cost=\"0\" Price=\"0\"/></Transfer>"
                                 "</ItemTransfer>";
        const std::filesystem::path zip = Session().ProgramFolder() / "voucher.zip";
        TExpVoucher().ConvertXmlStrToCompressedFile(zip, text);
        std::ifstream in(zip, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        auto& f = Open<TStockIn>();
        f.btnImport.Visible = true;
        Ui().Upload(f.btnImport, "voucher.zip", bytes.str());
        std::string m = TakeMessage();
        Ui().CloseForm(f);
        TakeMessage();
        return m;
    }
    // The screen a row left open: closed, its questions answered; the message passed on.
    TStockVoucher* form_ = nullptr;
    std::string Closed(std::string message) {
        if (form_) Ui().CloseForm(*form_);
        TakeMessage();
        form_ = nullptr;
        return message;
    }
    // The sheet's "Adapt" answered Yes; the last message.
    std::string Adapted(TStockTaking& f) {
        Ui().Click(f.btnadapt);
        if (Ui().Dialogs().empty() || Ui().Dialogs().back().Text.rfind("Will post StockTaking no.", 0) != 0)
            return TakeMessage();
        Ui().Answer(mrYes);
        return TakeMessage();
    }
    // "Fill Grid" on the sheet, with every item (or only the store's stock rows).
    std::string Filled(TStockTaking& f, bool everyItem) {
        Ui().Click(f.btnFill);
        if (Ui().Dialogs().size() != 1) return TakeMessage();
        Ui().Answer(mrYes);
        Ui().Answer(everyItem ? mrNo : mrYes);
        return TakeMessage();
    }
    // A collector file read into the sheet; the message.
    std::string Collected(TStockTaking& f, const std::string& bytes) {
        Ui().Upload(f.UniFileUpload1, "count.txt", bytes);
        return TakeMessage();
    }
    // The documents, lines, sheets and stock of the items, as text.
    std::string State() {
        std::string s = Books("A1") + Books("A6");
        // A header without lines is not counted: the screen drops it when it closes.
        for (const char* q : {"Select Count(*) From Trans_a a Where Deleted = 0 And Exists (Select 1 From Trans_b b "
                              "Where b.Store_id = a.Store_id And b.Trans_type = a.Trans_type And b.Trans_id = "
                              "a.Trans_ID)",
                              "Select Count(*) From Trans_b Where Deleted = 0", "Select Count(*) From Stock_a",
                              "Select Count(*) From Stock_a Where Posted <> 0", "Select Count(*) From Stock_b"})
            s += " " + Conn().Db().Scalar(q).AsString();
        return s;
    }
    // The user (ali, user 2) works in store 1 only.
    void OnlyStoreOne() {
        Conn().Db().Execute("Delete From Stores_user Where User_id = 2");
        Conn().Db().Execute("Insert Into Stores_user (Store_id, User_id) Values (1, 2)");
    }
    void Withdraw() { Conn().Db().Execute("Delete From Stores_user Where User_id = 2 And Store_id = 1"); }
    // A row of a fault table: what is set up (and opened) first, what another user or the
    // administrator does meanwhile, what the user then does, and a part of the refusal
    // (empty: accepted).
    struct TRow {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> meanwhile;
        std::function<std::string()> act;
        std::string refusal;
    };
    // Each row on clean books with 10 of A1 and 4 of A6 (batch 7) in store 1, after setup:
    // refused with the text and nothing changed by the user's act, or accepted; the audits
    // after each.
    void RunRows(
        const std::vector<TRow>& rows, const std::function<void()>& after = [] {},
        const std::function<void()>& setup = [] {}) {
        for (const TRow& row : rows) {
            SCOPED_TRACE(row.name);
            Clear();
            OnlyStoreOne();
            setup();
            Receive(1, "A1", 10);
            Receive(1, "A6", 4, 7, 20251231);
            row.prepare();
            row.meanwhile();
            const std::string before = State();
            const std::string message = row.act();
            if (row.refusal.empty()) {
                EXPECT_TRUE(message.empty() || message == "Process done") << message;
            } else {
                EXPECT_NE(message.find(row.refusal), std::string::npos) << message;
                EXPECT_EQ(State(), before);
            }
            after();
            ExpectAudits();
        }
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

// The day `days` after today (before it, when negative), as the date boxes take it.
int32_t FromToday(int days) { return IncIntDateDays(TodayIntDate(), days); }
std::string DayText(int32_t day) { return IntDateToText(day, false); }

// The same hold on the days of this month and on today and later days, counted from the real
// today so that it holds on any day: store 1 receives 10 of A2 six days ago, issues them four
// days ago and receives 10 again two days ago; so it holds 10 now, and none in between.
TEST_P(InventoryFaultClasses, StockHoldsFromTodaysMonthOnToTheLaterDays) {
    struct Case {
        const char* name;
        std::function<std::string()> act;
        std::string message;                 // a part of the refusal; empty: accepted
        std::function<void()> more = [] {};  // documents of the case's own, after the three
    };
    const int32_t firstIn = FromToday(-6), emptied = FromToday(-4), secondIn = FromToday(-2), today = FromToday(0);
    const std::string between = std::to_string(FromToday(-5)), emptiedOn = DayText(emptied);
    int receipt = 0, laterReceipt = 0;
    const auto lineSaved = [&](int number, const char* qty) {
        auto& f = OpenOn<TStockIn>(number);
        TypeCell(Ui(), f, "Qty", qty);
        Ui().Click(f.btnSave2);
        std::string m = TakeMessage();
        Ui().Click(f.btnCancel2);
        Ui().CloseForm(f);
        return m;
    };
    const auto transferLineLowered = [&] {
        auto& f = OpenOn<TStockTransfer>(
            Conn().Db().Scalar("Select Max(Trans_ID) From Trans_a Where Trans_type = 4").AsInt());
        TypeCell(Ui(), f, "Qty", "2");
        Ui().Click(f.btnSave2);
        std::string m = TakeMessage();
        Ui().Click(f.btnCancel2);
        Ui().CloseForm(f);
        return m;
    };
    const std::vector<Case> cases{
        {"an issue dated between the receipt and the issue that emptied the store",
         [&] { return NewVoucher<TStockOut>(between.c_str(), "A2", "5"); }, ShortOn(emptiedOn.c_str())},
        {"a transfer dated there", [&] { return NewVoucher<TStockTransfer>(between.c_str(), "A2", "5"); },
         ShortOn(emptiedOn.c_str())},
        {"an adjustment's shortage dated there",
         [&] { return NewVoucher<TStockAdjust>(between.c_str(), "A2", "5"); }, ShortOn(emptiedOn.c_str())},
        {"the first receipt's line lowered", [&] { return lineSaved(receipt, "5"); }, ShortOn(emptiedOn.c_str())},
        {"the first receipt's line deleted",
         [&] {
             auto& f = OpenOn<TStockIn>(receipt);
             Ui().Click(f.btnDel2);
             if (!Ui().Dialogs().empty()) Ui().Answer(mrYes);
             std::string m = TakeMessage();
             Ui().CloseForm(f);
             return m;
         },
         ShortOn(emptiedOn.c_str())},
        {"a transfer's line lowered after the receiving store issued the goods", transferLineLowered,
         ShortOn(DayText(FromToday(-1)).c_str(), 2),
         [&] {
             EXPECT_EQ(NewVoucher<TStockTransfer>(std::to_string(FromToday(-1)).c_str(), "A2", "5"), "");
             Dated(2, 2, "A2", 5, FromToday(-1));
             Dated(1, 2, "A2", 5, today);  // so that store 2 holds what it would give back now
         }},
        {"an issue of today taking what a receipt dated next week brings",
         [&] { return NewVoucher<TStockOut>(std::to_string(today).c_str(), "A2", "15"); }, ShortOn(DayText(today).c_str()),
         [&] { Dated(1, 1, "A2", 10, FromToday(7)); }},
        {"an issue of today taking what a receipt dated next month brings",
         [&] { return NewVoucher<TStockOut>(std::to_string(today).c_str(), "A2", "15"); }, ShortOn(DayText(today).c_str()),
         [&] { Dated(1, 1, "A2", 10, IncIntDateDays(today / 100 * 100 + 1, 31) / 100 * 100 + 1); }},
        {"an issue of today that leaves what next week brings",
         [&] { return NewVoucher<TStockOut>(std::to_string(today).c_str(), "A2", "5"); }, "",
         [&] { Dated(1, 1, "A2", 10, FromToday(7)); }},
        {"a receipt of today that a same-day issue used moved to next week",
         [&] {
             return HeaderSaved<TStockIn>(
                 laterReceipt, [](auto& f) -> auto& { return f.xTrans_date; }, std::to_string(FromToday(7)).c_str());
         },
         ShortOn(DayText(today).c_str()),
         [&] {
             laterReceipt = Dated(1, 1, "A2", 5, today);
             Dated(2, 1, "A2", 15, today);
         }},
        {"a stocktaking of today counted short and adapted, an issue in three days resting on what it counts",
         [&] {
             auto& f = NewSheet(std::to_string(today));
             AddLine(Ui(), f, "A2", "1", "5");
             EXPECT_EQ(TakeMessage(), "");
             std::string m = Adapted(f);
             Ui().CloseForm(f);
             TakeMessage();
             return m;
         },
         "would be short in store 1 on",
         [&] {
             Dated(2, 1, "A2", 10, FromToday(3));
             Dated(1, 1, "A2", 10, FromToday(5));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        receipt = Dated(1, 1, "A2", 10, firstIn);
        Dated(2, 1, "A2", 10, emptied);
        Dated(1, 1, "A2", 10, secondIn);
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

// A store, item, unit or sheet a form holds, deleted by another user before the save: the
// save is refused with a message and writes nothing. Store 9 (one of the user's) and item
// B1 (in pieces and cartons of 12) are this table's own, made again for each row.
TEST_P(InventoryFaultClasses, RowDeletedUnderAnOpenForm) {
    db::Connection& db = Conn().Db();
    auto masterRows = [&] {
        db.Execute("Delete From Stores Where Store_id = 9");
        db.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (9, 'مستودع 9', 'Store 9')");
        db.Execute("Insert Into Stores_user (Store_id, User_id) Values (9, 2)");
        db.Execute("Delete From Items_units Where Item_id = 'B1'");
        db.Execute("Delete From Items Where Item_id = 'B1'");
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Is_asm, Can_buy, Can_sell) Values ('B1', 'ب', "
            "'B1', 1, 0, 1, 1)");
        db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('B1', 1, 1, 1, 2)");
        db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('B1', 2, 12, 12, 24)");
    };
    // A new voucher of the screen with its header typed (store 9 as its store, or as the
    // target of a transfer), not saved.
    auto header = [&]<class F>(F& f, bool target) {
        form_ = &f;
        Type(Ui(), f.xTrans_date, "20240305");
        if constexpr (std::is_same_v<F, TStockTransfer>) Type(Ui(), f.xTStore_id, target ? "9" : "2");
        if (!target) Type(Ui(), f.xStore_id, "9");
    };
    // A saved voucher of store 1 with a line typed, not saved.
    auto line = [&]<class F>(F& f, const char* item, const char* unit, const char* qty) {
        form_ = &f;
        Type(Ui(), f.xTrans_date, "20240305");
        if constexpr (std::is_same_v<F, TStockTransfer>) Type(Ui(), f.xTStore_id, "2");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", item);
        TypeCell(Ui(), f, "Unit_id", unit);
        TypeCell(Ui(), f, "Qty", qty);
    };
    auto saveHeader = [&] {
        Ui().Click(form_->btnSave);
        return Closed(TakeMessage());
    };
    auto saveLine = [&] {
        Ui().Click(form_->btnSave2);
        return Closed(TakeMessage());
    };
    // The store screen deletes only a store no user works in.
    auto dropStore = [&] {
        db.Execute("Delete From Stores_user Where Store_id = 9");
        db.Execute("Delete From Stores Where Store_id = 9");
    };
    auto dropItem = [&] {
        db.Execute("Delete From Items_units Where Item_id = 'B1'");
        db.Execute("Delete From Items Where Item_id = 'B1'");
    };
    auto dropCarton = [&] { db.Execute("Delete From Items_units Where Item_id = 'B1' And Unit_id = 2"); };
    auto dropSheet = [&] {
        db.Execute("Delete From Stock_b");
        db.Execute("Delete From Stock_a");
    };
    TStockTaking* sheet = nullptr;
    const std::vector<TRow> rows{
        {"the store of a new receiving voucher", [&] { header(Open<TStockIn>(), false); }, dropStore, saveHeader,
         "Please, enter a valid Store number."},
        {"the store of a new issue voucher", [&] { header(Open<TStockOut>(), false); }, dropStore, saveHeader, "valid"},
        {"the store of a new adjustment", [&] { header(Open<TStockAdjust>(), false); }, dropStore, saveHeader,
         "Store 9 is not one of your stores."},
        {"the source store of a new transfer", [&] { header(Open<TStockTransfer>(), false); }, dropStore, saveHeader,
         "source store"},
        {"the target store of a new transfer", [&] { header(Open<TStockTransfer>(), true); }, dropStore, saveHeader,
         "destination store"},
        {"the store of a new stocktaking", [&] { header(Open<TStockTaking>(), false); }, dropStore, saveHeader,
         "Store"},
        {"the item of a receiving line", [&] { line(Open<TStockIn>(), "B1", "1", "2"); }, dropItem, saveLine, "item"},
        {"the item of a stocktaking line", [&] { line(NewSheet(), "B1", "1", "2"); }, dropItem, saveLine, "item"},
        {"the carton of a receiving line", [&] { line(Open<TStockIn>(), "B1", "2", "2"); }, dropCarton, saveLine,
         "unit"},
        {"the carton of an issue line", [&] { line(Open<TStockOut>(), "B1", "2", "2"); }, dropCarton, saveLine, "unit"},
        {"the carton of a transfer line", [&] { line(Open<TStockTransfer>(), "B1", "2", "2"); }, dropCarton, saveLine,
         "unit"},
        {"the carton of a stocktaking line", [&] { line(NewSheet(), "B1", "2", "2"); }, dropCarton, saveLine, "unit"},
        {"the stocktaking a line is added to", [&] { line(NewSheet(), "A1", "1", "2"); }, dropSheet, saveLine,
         "removed by another user"},
        {"the stocktaking being adapted",
         [&] {
             sheet = &NewSheet();
             form_ = sheet;
             AddLine(Ui(), *sheet, "A1", "1", "7");
             EXPECT_EQ(TakeMessage(), "");
             Ui().Click(sheet->btnadapt);  // the question stands open
         },
         dropSheet,
         [&] {
             Ui().Answer(mrYes);
             return Closed(TakeMessage());
         },
         "does not exist"},
    };
    RunRows(
        rows, [] {}, masterRows);
}

// A writing button asks for its screen's right as stored when it writes: the sheet's Adapt,
// which makes an adjustment and closes the sheet, takes the Add and Edit rights as Fill Grid
// does; a voucher's deletion answered after the Delete right was taken deletes nothing.
// Rights: Open 1, Add 2, Edit 4, Delete 8.
TEST_P(InventoryFaultClasses, ScreenRightsAtEveryWrite) {
    auto leaveRights = [&](const std::string& screen, int features) {
        tallyra::testing::LeaveStaffRights(Conn().Db(), screen, features);
    };
    TStockTaking* sheet = nullptr;
    auto countedSheet = [&] {
        leaveRights("Stock_Taking", 15);
        sheet = &NewSheet();
        form_ = sheet;
        AddLine(Ui(), *sheet, "A1", "1", "7");
        EXPECT_EQ(TakeMessage(), "");
    };
    const std::vector<TRow> rows{
        {"a stocktaking adapted with the Open right alone", countedSheet, [&] { leaveRights("Stock_Taking", 1); },
         [&] { return Closed(Adapted(*sheet)); }, "Sorry, you are not permitted to add."},
        {"a receiving voucher deleted after the right was taken under its question",
         [&] {
             leaveRights("Stock_In", 15);
             form_ = &OpenOn<TStockIn>(Dated(1, 1, "A1", 2, 20240306));
         },
         [] {},
         [&] {
             Ui().Click(form_->btnDel);
             leaveRights(form_->Member().ScreenKey, 1 | 2 | 4);
             Ui().Answer(mrYes);
             return Closed(TakeMessage());
         },
         "Sorry, you are not permitted to delete."},
    };
    RunRows(rows, [&] { leaveRights("Stock_Taking", 15); });
}

// A user works only in his stores on every path that writes into a store: a voucher file
// naming another store, and a voucher or sheet whose store he lost while its screen was
// open, are refused with the store's text and change nothing.
TEST_P(InventoryFaultClasses, StoreRightsOnEveryPath) {
    auto deleted = [&] {
        Ui().Click(form_->btnDel);
        Ui().Answer(mrYes);
        return Closed(TakeMessage());
    };
    TStockTaking* sheet = nullptr;
    auto countedSheet = [&] {
        sheet = &NewSheet();
        form_ = sheet;
        AddLine(Ui(), *sheet, "A1", "1", "7");
        EXPECT_EQ(TakeMessage(), "");
    };
    auto withdraw = [&] { Withdraw(); };
    const std::string storeOne = "Store 1 is not one of your stores.";
    const std::vector<TRow> rows{
        {"a voucher file of another store imported", [] {}, [] {}, [&] { return Imported("2", "A1"); },
         "Store 2 is not one of your stores."},
        {"a voucher file of the user's store imported", [] {}, [] {}, [&] { return Imported("1", "A1"); }, ""},
        {"a receiving voucher deleted", [&] { form_ = &OpenOn<TStockIn>(Dated(1, 1, "A1", 2, 20240306)); }, withdraw,
         deleted, storeOne},
        {"a transfer deleted",
         [&] {
             EXPECT_EQ(NewVoucher<TStockTransfer>("20240306", "A1", "2"), "");
             form_ = &OpenOn<TStockTransfer>(
                 Conn().Db().Scalar("Select Max(Trans_ID) From Trans_a Where Trans_type = 4").AsInt());
         },
         withdraw, deleted, storeOne},
        {"a line saved into a receiving voucher",
         [&] {
             form_ = &OpenOn<TStockIn>(Dated(1, 1, "A1", 2, 20240306));
             Ui().Click(form_->btnAdd2);
             TypeCell(Ui(), *form_, "Item_id", "A1");
             TypeCell(Ui(), *form_, "Unit_id", "1");
             TypeCell(Ui(), *form_, "Qty", "3");
         },
         withdraw, [&] { return Ui().Click(form_->btnSave2), Closed(TakeMessage()); }, storeOne},
        {"a stocktaking adapted", countedSheet, withdraw, [&] { return Closed(Adapted(*sheet)); }, storeOne},
        {"a stocktaking filled", countedSheet, withdraw, [&] { return Closed(Filled(*sheet, false)); }, storeOne},
        {"a collector file read into a stocktaking", countedSheet, withdraw,
         [&] { return Closed(Collected(*sheet, "A1,2\r\n")); }, storeOne},
    };
    RunRows(rows);
}

// A kit holds no stock of its own: no voucher or sheet takes one as a line, whichever way it
// comes (typed, filled from the store's items, read from a collector's or an exchange
// file). A3 is a kit of two A1.
TEST_P(InventoryFaultClasses, KitsOnEveryPath) {
    Conn().Db().Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values ('A3', 'A1', 2)");
    const char* const kit = "Can't add an assembled Item.";
    TStockTaking* sheet = nullptr;
    auto openSheet = [&] { form_ = sheet = &NewSheet(); };
    const std::vector<TRow> rows{
        {"a receiving line", [] {}, [] {}, [&] { return NewVoucher<TStockIn>("20240306", "A3", "1"); }, kit},
        {"an issue line", [] {}, [] {}, [&] { return NewVoucher<TStockOut>("20240306", "A3", "1"); }, kit},
        {"a transfer line", [] {}, [] {}, [&] { return NewVoucher<TStockTransfer>("20240306", "A3", "1"); }, kit},
        {"an adjustment line", [] {}, [] {}, [&] { return NewVoucher<TStockAdjust>("20240306", "A3", "1", false); },
         "Assembled items is not adjustable."},
        {"a voucher file's line", [] {}, [] {}, [&] { return Imported("1", "A3"); }, "is a kit"},
        {"a stocktaking line", openSheet, [] {},
         [&] { return AddLine(Ui(), *sheet, "A3", "1", "5"), Closed(TakeMessage()); }, kit},
        {"a stocktaking filled with every item", openSheet, [] {}, [&] { return Closed(Filled(*sheet, true)); }, ""},
        {"a collector file read into a stocktaking", openSheet, [] {},
         [&] {
             Collected(*sheet, "A3,5\r\nA1,3\r\n");
             return Closed(TrimCopy(sheet->Label3.Caption()) == "1" ? "" : "the kit was not rejected");
         },
         ""},
    };
    RunRows(rows, [&] {
        EXPECT_EQ(Count("Trans_b", "Item_id = 'A3'"), 0);
        EXPECT_EQ(Count("Stock_b", "Item_id In ('A3', 'A5')"), 0);
        EXPECT_EQ(Count("Items_stock", "Item_id In ('A3', 'A5')"), 0);
    });
}

// Input that makes no sense is refused by every voucher with its own text: a day the
// calendar lacks, an expiry that is no date (typed, scanned as item$batch$yymmdd or read
// from a file), a transfer to its own store, no quantity.
TEST_P(InventoryFaultClasses, InputThatMakesNoSense) {
    // A new voucher of the screen dated the day, saved; the message.
    auto dated = [&]<class F>(F& f, const char* date) {
        form_ = &f;
        Type(Ui(), f.xTrans_date, date);
        if constexpr (std::is_same_v<F, TStockTransfer>) Type(Ui(), f.xTStore_id, "2");
        Ui().Click(f.btnSave);
        return TakeMessage();
    };
    // A batch label scanned into a new line of a new voucher, then Space; the message.
    auto scanned = [&]<class F>(F& f, const char* code) {
        EXPECT_EQ(dated(f, "20240306"), "");
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", code);
        Ui().SelectCell(f.G, 0, 0);
        Ui().Key(f.G, "Space");
        return Closed(TakeMessage());
    };
    TStockTaking* sheet = nullptr;
    const char* const badDate = "Invalid";
    const char* const badExpiry = "Either batch number or expire date incorrect.";
    const std::vector<TRow> rows{
        {"a receiving voucher dated 31 February", [] {}, [] {},
         [&] { return Closed(dated(Open<TStockIn>(), "20240231")); }, badDate},
        {"an issue voucher dated 31 February", [] {}, [] {},
         [&] { return Closed(dated(Open<TStockOut>(), "20240231")); }, badDate},
        {"a transfer dated 31 February", [] {}, [] {},
         [&] { return Closed(dated(Open<TStockTransfer>(), "20240231")); }, badDate},
        {"an adjustment dated 31 February", [] {}, [] {},
         [&] { return Closed(dated(Open<TStockAdjust>(), "20240231")); }, badDate},
        {"a stocktaking dated 31 February", [] {}, [] {},
         [&] { return Closed(dated(Open<TStockTaking>(), "20240231")); }, badDate},
        {"a receiving line's expiry typed on day 99", [] {}, [] {},
         [&] {
             EXPECT_EQ(dated(Open<TStockIn>(), "20240306"), "");
             Ui().Click(form_->btnAdd2);
             TypeCell(Ui(), *form_, "Item_id", "A6");
             TypeCell(Ui(), *form_, "Exp_date", "20251299");
             return Closed(TakeMessage());
         },
         "Invalid date value."},
        {"an issue line scanned with an expiry in month 13", [] {}, [] {},
         [&] { return scanned(Open<TStockOut>(), "A6$7$251301"); }, badExpiry},
        {"an issue line scanned with its expiry", [] {}, [] {},
         [&] { return scanned(Open<TStockOut>(), "A6$7$251231"); }, ""},
        {"a stocktaking line scanned with an expiry in month 13", [&] { form_ = sheet = &NewSheet(); }, [] {},
         [&] { return scanned(*sheet, "A6$7$251301"); }, badExpiry},
        {"a collector file's label with an expiry in month 13",
         [&] {
             sheet = &NewSheet();
             form_ = sheet;
         },
         [] {},
         [&] {
             Collected(*sheet, "A6$7$251301,2\r\n");
             return Closed("rejected " + TrimCopy(sheet->Label3.Caption()));
         },
         "rejected 1"},
        {"a voucher file's expiry in month 13", [] {}, [] {}, [&] { return Imported("1", "A6", "20251301"); },
         "the batch number or expiry date is invalid."},
        {"a transfer to its own store", [] {}, [] {},
         [&] {
             auto& f = Open<TStockTransfer>();
             form_ = &f;
             Type(Ui(), f.xTrans_date, "20240306");
             Type(Ui(), f.xTStore_id, "1");
             Ui().Click(f.btnSave);
             return Closed(TakeMessage());
         },
         "Incorrect Store IN or Store Out."},
        {"an issue line of no quantity", [] {}, [] {}, [&] { return NewVoucher<TStockOut>("20240306", "A1", "0"); },
         "Invalid quantity value."},
        {"a transfer line of a negative quantity", [] {}, [] {},
         [&] { return NewVoucher<TStockTransfer>("20240306", "A1", "-2"); }, "Invalid quantity value."},
        {"an adjustment line of nothing in or out", [] {}, [] {},
         [&] { return NewVoucher<TStockAdjust>("20240306", "A1", "0"); }, "Please enter IN or OUT quantity."},
        {"a negative count on a stocktaking", [&] { form_ = sheet = &NewSheet(); }, [] {},
         [&] {
             AddLine(Ui(), *sheet, "A1", "1", "-1");
             return Closed(TakeMessage());
         },
         "Invalid quantity value."},
    };
    RunRows(rows);
}

TALLYRA_DB_ENGINES(InventoryFaultClasses);

}  // namespace
