// The point-of-sale invoice search: which sales it lists (this terminal's live sales with
// something left to return) under each filter, the item text as typed and bound, the
// picker's appended codes, and what OK hands back.
#include "pos/Search_inv.h"

#include <gtest/gtest.h>

#include "pos/PosTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;

namespace {

class POSSearchTest : public tallyra::testing::PosTest {
protected:
    struct TLine {
        const char* item;
        int unit, sold, returned;
    };
    // A sale row with its lines as the till leaves them (the search reads, never posts).
    void Sale(int number, int cashier, int date, std::initializer_list<TLine> lines, bool deleted = false) {
        Db().Execute(
            "Insert Into Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id, Trans_date, Net_cost, Amount_Cash, "
            "Amount_Credit, AmountRejected, Deleted, Posted) Values (1, 7, ?, ?, ?, 50, 30, 5, 0, ?, 0)",
            {cashier, number, date, deleted});
        int row = 0;
        for (const TLine& l : lines)
            Db().Execute(
                "Insert Into Trans_pos_b (Store_id, Trans_type, Cashier_id, Trans_id, Row_id, Item_id, Trans_date, "
                "Unit_id, Unit_qty, Qty, Qty_out, Qty_in, Price, Disc_a, Deleted) Values (1, 7, ?, ?, ?, ?, ?, ?, 1, "
                "?, ?, ?, 10, 0, 0)",
                {cashier, number, ++row, l.item, date, l.unit, l.sold, l.sold, l.returned});
    }
    TSearchPOsSalesInvoiceForm& Search() {
        Ui().Run([this] {
            ShowPOSInvoiceSearch(
                [this](TSearchPOsSalesInvoiceForm& f, TModalResult r) { chosen_ = r == mrOk ? f.Trans_id : -1; });
        });
        auto* f = dynamic_cast<TSearchPOsSalesInvoiceForm*>(ShownForm(Module(), "SearchPOsSalesInvoiceForm"));
        if (!f) throw std::runtime_error("no search: " + TakeMessage());
        return *f;
    }
    static std::string Listed(TSearchPOsSalesInvoiceForm& f) {
        std::string numbers;
        for (int r = 0; r < f.List.RecordCount(); ++r)
            numbers += (numbers.empty() ? "" : ",") + f.List.ValueOf(r, "Trans_id").AsString();
        return numbers;
    }
    int chosen_ = -2;
};

}  // namespace

TEST_P(POSSearchTest, ListsThisTerminalsLiveSalesWithSomethingLeftToReturn) {
    Sale(1, 1, 20240301, {{"A1", 1, 3, 0}});
    Sale(2, 1, 20240301, {{"A4", 1, 2, 2}});  // wholly returned
    Sale(3, 2, 20240301, {{"A1", 1, 3, 0}});  // another terminal's
    Sale(4, 1, 20240301, {{"A1", 1, 3, 0}}, true);
    Sale(5, 1, 20240305, {{"A6", 1, 4, 1}, {"A1", 2, 2, 0}});
    auto& f = Search();
    EXPECT_EQ(Listed(f), "1,5");
    EXPECT_EQ(f.List.ValueOf(0, "Due").AsCurrency(), Currency(15));
    struct TCase {
        int date;
        const char* items;
        int unit;
        const char* listed;
    };
    for (const TCase& c : {TCase{20240305, "", 0, "5"}, TCase{0, "A1", 0, "1,5"}, TCase{0, "A1", 2, "5"},
                           TCase{0, "A4", 0, ""}, TCase{0, "A4,A6", 0, "5"}, TCase{0, "A1-A4", 0, "1,5"},
                           TCase{0, "A2-A5", 0, ""}, TCase{20240301, "A6", 0, ""}, TCase{0, "6001", 0, "1,5"},
                           TCase{0, "A1'", 0, ""}, TCase{0, "%", 0, ""}, TCase{0, "A1' Or '1'='1", 0, ""}}) {
        SCOPED_TRACE(std::string(c.items) + " " + std::to_string(c.date) + " " + std::to_string(c.unit));
        Ui().Run([&] {
            f.SetDate(c.date);
            f.SetItemText(c.items);
            f.SetUnit(int16_t(c.unit));
        });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(Listed(f), c.listed);
    }
    // The barcode became its item's code, with its name; a new text clears the unit.
    Ui().Run([&] { f.SetItemText("6001"); });
    EXPECT_EQ(f.xItem.Text(), "A1");
    EXPECT_EQ(f.xItemName.Caption(), "Apple juice");
    Ui().Run([&] { f.SetUnit(2); });
    Ui().Run([&] { f.SetItemText(""); });
    EXPECT_EQ(f.Unit(), 0);
    EXPECT_EQ(f.xItemName.Caption(), "");
    // A return line deleted gives sale 2 something to return again.
    Db().Execute("Update Trans_pos_b Set Qty_in = 1 Where Trans_id = 2");
    Ui().Run([&] { f.SetItemText("A4"); });
    EXPECT_EQ(Listed(f), "2");
    // The picker's code goes after a comma, or straight after a trailing "-".
    Ui().Run([&] { f.AppendItem("A6"); });
    EXPECT_EQ(f.xItem.Text(), "A4,A6");
    Ui().Run([&] { f.SetItemText("A1-"); });
    EXPECT_NE(TakeMessage(), "");  // an open range searches nothing until it is closed
    Ui().Run([&] { f.AppendItem("A4"); });
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(f.xItem.Text(), "A1-A4");
    EXPECT_EQ(Listed(f), "1,2,5");
    // OK hands back the current sale; on an empty list, nothing.
    Ui().Run([&] { f.List.SetCurrentRow(2); });
    Ui().Click(f.btnOk);
    EXPECT_EQ(chosen_, 5);
    auto& g = Search();
    Ui().Run([&] { g.SetItemText("A2"); });
    Ui().Key(g.G, "F12");
    EXPECT_EQ(chosen_, 0);
}

TALLYRA_DB_ENGINES(POSSearchTest);
