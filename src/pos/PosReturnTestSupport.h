#pragma once
// The point-of-sale return's tests: sales made at the till through its screen (paid in
// full in cash or by card) and returns against them through the return screen.
#include <string>
#include <vector>

#include "common/DateTexts.h"
#include "masterdata/Sales_Select_POS_Item.h"
#include "pos/PosTestSupport.h"
#include "pos/Sales_POS_Reject.h"

namespace tallyra::testing {

class PosReturnTest : public PosTest {
protected:
    struct TSold {
        const char* item;
        const char* qty;
        const char* price;
        int unit = 0;
        const char* percent = nullptr;  // a discount typed as a percent of the price
    };
    // A sale at the till, paid in full (F11 in cash, F9 by card); its number.
    int Sell(const std::vector<TSold>& lines, bool card = false) {
        auto& f = Till();
        for (const TSold& l : lines) {
            TypeCell(Ui(), f, "Item_id", l.item);
            if (l.unit) Ui().Run([&] { f.db2.FieldByName("Unit_id").SetValue(l.unit); });
            TypeCell(Ui(), f, "Qty", l.qty);
            TypeCell(Ui(), f, "Price", l.price);
            if (l.percent) TypeCell(Ui(), f, "Disc_b", l.percent);
            Ui().Key(f.G, "F12");
            EXPECT_EQ(TakeMessage(), "");
        }
        const int number = f.CurrentNumber();
        Ui().Key(f.G, card ? "F9" : "F11");
        EXPECT_EQ(TakeMessage(), "");
        return number;
    }
    // A new return naming the sale by its typed number (not saved).
    TPOSReject& NewReturn(int sale) {
        auto& f = Open<TPOSReject>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xRej_Trans_id, std::to_string(sale));
        return f;
    }
    TSalesSelectPOSItem* LinePicker() {
        return dynamic_cast<TSalesSelectPOSItem*>(ShownForm(Module(), "SalesSelectPOSItem"));
    }
    // A new line: the sale line picked, the quantity typed, saved; the message met (a
    // refused line is cancelled), "not offered" when the picker does not list the line.
    std::string ReturnLine(TPOSReject& f, int row, const std::string& qty) {
        Ui().Click(f.btnAdd2);
        TSalesSelectPOSItem* picker = LinePicker();
        if (!picker) return "no line picker: " + TakeMessage();
        if (picker->List.Locate("Row_id", Variant(row)) < 0) {
            TakeMessage();  // an empty list said so over the picker as it opened
            Ui().Click(picker->btnCancel);
            Ui().Click(f.btnCancel2);
            return "not offered";
        }
        Ui().Click(picker->btnOk);
        TypeCell(Ui(), f, "Qty", qty);
        return SaveLine(f);
    }
    std::string SaveLine(TPOSReject& f) {
        Ui().Click(f.btnSave2);
        const std::string message = TakeMessage();
        if (!message.empty()) Ui().Click(f.btnCancel2);
        return message;
    }
    Currency SaleLineReturned(int sale, int row) {
        return Db()
            .Scalar("Select Qty_in From Trans_pos_b Where Trans_type = 7 And Trans_id = ? And Row_id = ?", {sale, row})
            .AsCurrency();
    }
    Currency Money(const std::string& column, int number, int type = 7) {
        const Variant v =
            Db().Scalar("Select " + column + " From Trans_pos_a Where Trans_type = ? And Trans_id = ?", {type, number});
        return v.IsNothing() ? Currency() : v.AsCurrency();
    }
    int Month() { return TodayIntDate() / 100; }
};

}  // namespace tallyra::testing
