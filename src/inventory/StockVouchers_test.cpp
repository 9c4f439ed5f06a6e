// Bad input on each stock voucher: a store that is empty or unknown, a date that names no
// calendar day (refused as typed, naming the format) or none at all, a kit, a unit the item
// does not have, a unit without a factor, a quantity below one, a negative batch, a Go-to
// text that is no number. Each is refused with its text and writes nothing.
#include <gtest/gtest.h>

#include "inventory/StockVoucherTestSupport.h"
#include "inventory/Stock_In.h"
#include "inventory/Stock_Out.h"
#include "inventory/Stock_Transfer.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

struct TTexts {
    std::string store, date, notFound;
};

class StockVoucherBadInput : public tallyra::testing::StockVoucherTest {
protected:
    template <class F>
    void ExpectRefusals(const TTexts& texts) {
        auto& f = Open<F>();
        const int type = f.db1.FieldByName("Trans_type").AsInteger();
        const int headers = Count("Trans_a", "Trans_type = ?", {type});
        if constexpr (std::is_same_v<F, TStockTransfer>) Type(Ui(), f.xTStore_id, "3");
        struct Header {
            const char *store, *date;
            std::string message;
        };
        for (const Header& h : {Header{"", "20240305", texts.store}, Header{"9", "20240305", texts.store}}) {
            SCOPED_TRACE(std::string("header ") + h.store + " " + h.date);
            Type(Ui(), f.xStore_id, h.store);
            Type(Ui(), f.xTrans_date, h.date);
            Ui().Click(f.btnSave);
            EXPECT_EQ(TakeMessage(), h.message);
            EXPECT_EQ(Count("Trans_a", "Trans_type = ?", {type}), headers);
        }
        // A typed date that names no calendar day is refused as it is typed, with the format
        // the date boxes take, and never reaches the header.
        Type(Ui(), f.xStore_id, "1");
        for (const char* date : {"20241305", "20240231", "20261340", "0", "31-02-2024"}) {
            SCOPED_TRACE(std::string("header date ") + date);
            Type(Ui(), f.xTrans_date, date);
            EXPECT_EQ(TakeMessage(), "Invalid date value. Type it as dd-mm-yyyy.");
            EXPECT_EQ(f.db1.FieldByName("Trans_date").AsInteger(), 20240305);
        }
        // A date emptied: nothing said as it is emptied, the voucher's own refusal at the save.
        Type(Ui(), f.xTrans_date, "");
        EXPECT_EQ(TakeMessage(), "");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), texts.date);
        EXPECT_EQ(Count("Trans_a", "Trans_type = ?", {type}), headers);
        Type(Ui(), f.xStore_id, "1");
        Type(Ui(), f.xTrans_date, "20240305");
        Ui().Click(f.btnSave);
        ASSERT_EQ(TakeMessage(), "");
        const int32_t number = f.CurrentNumber();

        struct Line {
            const char *name, *item, *unit, *qty;
            int batch;
            std::string message;
        };
        for (const Line& l :
             {Line{"a kit", "A3", "1", "1", 0, "Can't add an assembled Item."},
              Line{"a unit the item lacks", "A4", "2", "1", 0, "The chosen unit is not defined for this item."},
              Line{"a unit without a factor", "A2", "3", "1", 0, "Incorrect measurement unit."},
              Line{"no quantity", "A1", "1", "0", 0, "Invalid quantity value."},
              Line{"half a unit", "A1", "1", "0.5", 0, "Invalid quantity value."},
              Line{"a negative batch", "A6", "1", "1", -1, "Either batch number or expire date incorrect."}}) {
            SCOPED_TRACE(l.name);
            Ui().Click(f.btnAdd2);
            TypeCell(Ui(), f, "Item_id", l.item);
            TypeCell(Ui(), f, "Unit_id", l.unit);
            TypeCell(Ui(), f, "Qty", l.qty);
            if (l.batch) Ui().Run([&] { f.db2.FieldByName("Batch_id").SetValue(l.batch); });
            Ui().Click(f.btnSave2);
            EXPECT_EQ(TakeMessage(), l.message);
            EXPECT_EQ(f.db2.State(), TDataSetState::dsInsert);
            EXPECT_EQ(Count("Trans_b", "Trans_type = ? And Trans_id = ?", {type, number}), 0);
            Ui().Click(f.btnCancel2);
        }
        Ui().Run([&] { f.GotoText(f.Member().Goto[0], "7a"); });
        EXPECT_EQ(TakeMessage(), texts.notFound);
        EXPECT_EQ(f.CurrentNumber(), number);
        Ui().CloseForm(f);
    }
};

}  // namespace

TEST_P(StockVoucherBadInput, IsRefusedWithTheVouchersTextAndWritesNothing) {
    Receive(1, "A1", 10);
    Receive(1, "A6", 10, 7, 20251231);
    {
        SCOPED_TRACE("receiving");
        ExpectRefusals<TStockIn>({"Please, enter a valid Store number.", "Invalid transaction date.",
                                  "The specified record number not found."});
    }
    {
        SCOPED_TRACE("issue");
        ExpectRefusals<TStockOut>(
            {"Please, Enter a valid Store No.", "Invalid transaction date.", "The specified record not found."});
    }
    {
        SCOPED_TRACE("transfer");
        ExpectRefusals<TStockTransfer>({"Please, Enter a valid no. for the source store.", "Invalid Trans. date.",
                                        "The specified record not found."});
    }
    ExpectAudits();
}

TALLYRA_DB_ENGINES(StockVoucherBadInput);
