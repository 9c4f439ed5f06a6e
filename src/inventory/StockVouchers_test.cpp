// Bad input on each stock voucher: a store that is empty or unknown, a date that names no
// calendar day (refused as typed, naming the format) or none at all, a kit, a unit the item
// does not have, a unit without a factor, a quantity below one, a negative batch, a Go-to
// text that is no number. Each is refused with its text and writes nothing.
#include <gtest/gtest.h>

#include "inventory/StockVoucherTestSupport.h"
#include "inventory/Stock_Adjust.h"
#include "inventory/Stock_In.h"
#include "inventory/Stock_Out.h"
#include "inventory/Stock_Taking.h"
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

// A code typed into an adjustment's or a stocktaking sheet's line, by barcode or by item
// number, fills it from one read of the server: the item, its unit and the unit's cost and
// price, as the tables hold them then (read apart here), so a price changed
// between two codes is the next one's. An unknown code is refused as ever.
class StockVoucherTypedCode : public tallyra::testing::StockVoucherTest {
protected:
    template <class F>
    void ExpectOneReadPerCode() {
        auto& f = Open<F>();
        if (f.HasHeader()) Ui().Click(f.btnAdd);
        Type(Ui(), f.xTrans_date, "20240305");
        Ui().Click(f.btnSave);
        ASSERT_EQ(TakeMessage(), "");
        auto typeCode = [&](const std::string& code, const std::string& item) {
            SCOPED_TRACE(code);
            Ui().Click(f.btnAdd2);
            TypeCodeInOneRead(f, code);
            EXPECT_EQ(TakeMessage(), "");
            EXPECT_EQ(Line(f, "Item_id").AsString(), item);
            EXPECT_EQ(Line(f, "Unit_id").AsInt(),
                      Conn().Db().Scalar("Select Unit_id From Items Where Item_id = ?", {item}).AsInt());
            EXPECT_EQ(Line(f, "Price").AsCurrency(), OwnUnitFigure("Price", item));
            EXPECT_EQ(Line(f, "Cost").AsCurrency(), OwnUnitFigure("Cost", item));
            Ui().Click(f.btnCancel2);
        };
        for (auto [code, item] : {std::pair{"6281000000011", "A1"}, std::pair{"A2", "A2"}, std::pair{"A1", "A1"}})
            typeCode(code, item);
        Conn().Db().Execute("Update Items_units Set Price = Price + 1, Cost = Cost + 1 Where Item_id = 'A2'");
        typeCode("A2", "A2");
        Ui().Click(f.btnAdd2);
        TypeCodeInOneRead(f, "ZZ9");
        EXPECT_EQ(TakeMessage(), "Incorrect item number.");
        Ui().Click(f.btnCancel2);
        ExpectAudits();
    }
};

TEST_P(StockVoucherTypedCode, AdjustmentAndStocktakingFillTheLineFromOneRead) {
    {
        SCOPED_TRACE("adjustment");
        ExpectOneReadPerCode<TStockAdjust>();
    }
    {
        SCOPED_TRACE("stocktaking");
        ExpectOneReadPerCode<TStockTaking>();
    }
}

TALLYRA_DB_ENGINES(StockVoucherTypedCode);
