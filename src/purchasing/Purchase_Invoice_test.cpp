// The purchase invoice through its screen: opening, the header's checks in order, numbering,
// net-cost rounding, the lines' pricing, checks and stock postings, the own payment voucher,
// the guards, delete and close, and the print; every posting test ends with the stock, money
// and purchase audits.
#include "purchasing/Purchase_Invoice.h"

#include <gtest/gtest.h>

#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "common/Registries.h"
#include "payments/Vendor_Adjust.h"
#include "payments/Vendor_Outlay.h"
#include "payments/Vendor_Pay.h"
#include "platform/rtl/Text.h"
#include "purchasing/PurchaseTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;

namespace {

class PurchaseInvoiceTest : public tallyra::testing::PurchaseTest {
protected:
    // The screen on a new invoice of the vendor, saved (numbered).
    TPurchaseInvoice& NewInvoice(const std::string& vendorCode = "V3") {
        auto& f = Open<TPurchaseInvoice>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xVendor_code, vendorCode);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
    // A new line typed and saved; the message it met, "" for none.
    std::string AddLine(TPurchaseInvoice& f, const std::string& item, const std::string& qty,
                        const std::string& unit = "", const std::string& cost = "", const std::string& bonus = "") {
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", item);
        if (!unit.empty()) TypeCell(Ui(), f, "Unit_id", unit);
        TypeCell(Ui(), f, "Qty", qty);
        if (!cost.empty()) TypeCell(Ui(), f, "Cost", cost);
        if (!bonus.empty()) TypeCell(Ui(), f, "Bonus_Qty", bonus);
        Ui().Click(f.btnSave2);
        return TakeMessage();
    }
    // The current line edited (one cell) and saved; the message.
    std::string EditLine(TPurchaseInvoice& f, const std::string& field, const std::string& text) {
        TypeCell(Ui(), f, field, text);
        Ui().Click(f.btnSave2);
        const std::string message = TakeMessage();
        if (Editing(f.db2)) Ui().Click(f.btnCancel2);
        return message;
    }
    // The amount set and the header saved (as the browser would send it); the message.
    std::string Pay(TPurchaseInvoice& f, const std::string& amount) {
        Ui().Run([&] {
            if (!Editing(f.db1)) f.db1.Edit();
            f.db1.FieldByName("Amount").SetValue(*Currency::Parse(amount));
        });
        Ui().Click(f.btnSave);
        const std::string message = TakeMessage();
        if (Editing(f.db1)) Ui().Click(f.btnCancel);
        return message;
    }
    static bool Editing(const Tx60ADODataSet& ds) {
        return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
    }
    static Variant Line(TPurchaseInvoice& f, const char* field) { return f.db2.FieldByName(field).Value(); }
    // What the vendor's months say the business owes it.
    Currency Owed(int vendor) {
        const Variant v =
            Db().Scalar("Select Sum(Trans_credits - Trans_debits) From Vendors_ledger Where Vendor_id = ?", {vendor});
        return v.IsNothing() ? Currency() : v.AsCurrency();
    }
};

}  // namespace

// A purchase invoice left without lines that a voucher settles (here an adjustment against
// it) stays when its screen closes, the voucher's invoice and what it did to its amount with it.
TEST_P(PurchaseInvoiceTest, ClosingKeepsAnEmptyInvoiceThatAVoucherSettles) {
    auto& f = NewInvoice();
    const int32_t number = f.CurrentNumber();
    tallyra::testing::TVoucherDriver adjust(Ui(), Open<TVendorAdjust>());
    ASSERT_GT(adjust.Save(TodayIntDate(), 3, number, "0/250", 0, "corrected"), 0) << adjust.TakeMessage();
    Ui().CloseForm(adjust.Form());
    Ui().CloseForm(f);
    EXPECT_EQ(Count("Trans_a", "Trans_type = 5"), 1);
    EXPECT_EQ(Db().Scalar("Select Amount From Trans_a Where Trans_type = 5 And Trans_ID = ?", {number}).AsCurrency(),
              Currency(-250));
    ExpectSound();
    tallyra::testing::ExpectVouchersSound(Db());
}

TEST_P(PurchaseInvoiceTest, OpensFromItsCommandOnANewInvoice) {
    Session().LoginStaff({}, 2, "ali", 0);
    Ui().Run([] { CallRegisteredProc("PurchaseInvoice"); });
    EXPECT_EQ(TakeMessage(), "Please Select Branch");
    Session().LoginStaff({{"Purchase_Invoice", false}});
    Ui().Run([] { CallRegisteredProc("PurchaseInvoice"); });
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_EQ(ShownForm(Module(), "PurchaseInvoice"), nullptr);

    LoginStaff();
    for (bool general : {false, true}) {
        Module().SetupData.UseGeneralVendor = general;
        Module().SetupData.UseExpireDate = general;
        auto& f = Open<TPurchaseInvoice>();
        ASSERT_EQ(f.db1.State(), TDataSetState::dsInsert);
        EXPECT_EQ(f.db1.FieldByName("Vendor_id").AsInteger(), general ? 0 : -1);
        EXPECT_EQ(f.db1.FieldByName("Cust_id").AsInteger(), -1);
        EXPECT_EQ(f.db1.FieldByName("Trans_type").AsInteger(), 5);
        EXPECT_EQ(f.xVendor_code.Text(), general ? "V0" : "");
        // Without expiry tracking the unit is the grid's third column, with it the fifth.
        EXPECT_EQ(f.G.Columns()[general ? 4 : 2].FieldName, "Unit_id");
        Ui().CloseForm(f);
    }
}

// The header's checks, each alone on an otherwise good new invoice, in the order they run.
TEST_P(PurchaseInvoiceTest, HeaderChecksRefuseInOrderAndWriteNothing) {
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, book_id) Values "
        "(2, 5, 7, 20240301, 3, 77)");
    struct Case {
        const char* name;
        std::function<void(TPurchaseInvoice&)> set;
        const char* message;
    };
    auto field = [this](TPurchaseInvoice& f, const char* name, const Variant& v) {
        Ui().Run([&] { f.db1.FieldByName(name).SetValue(v); });
    };
    const std::vector<Case> cases{
        {"code of no vendor", [&](auto& f) { Type(Ui(), f.xVendor_code, "ZZ"); }, "Incorrect vendor number."},
        {"unknown store", [&](auto& f) { Type(Ui(), f.xStore_id, "9"); }, "Please, Enter The Store No."},
        {"book number of store 2's invoice", [&](auto& f) { Type(Ui(), f.xBook_Id, "77"); }, "Repeated book Id."},
        {"no vendor", [&](auto& f) { Type(Ui(), f.xVendor_code, ""); }, "The specified vendor is suspended."},
        {"discount above 1 without items", [&](auto& f) { field(f, "Disc_a", *Currency::Parse("1.01")); },
         "Invalid discount amount or percentage."},
        {"percent without items", [&](auto& f) { field(f, "Disc_b", 5); }, "Invalid discount amount or percentage."},
        {"negative extra cost", [&](auto& f) { field(f, "Extra_cost", -1); }, "Invalid extra cost value."},
        {"postponed without vendor",
         [&](auto& f) {
             Module().SetupData.UseGeneralVendor = true;
             field(f, "Vendor_id", 0);
             field(f, "Postponed", true);
         },
         "Can't postponed invoice without vendor name."},
        {"an amount without lines", [&](auto& f) { field(f, "Amount", 5); }, "No items exist, can't pay this invoice."},
    };
    const std::string before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TPurchaseInvoice>();
        Type(Ui(), f.xVendor_code, "V3");
        c.set(f);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(f.db1.FieldByName("Trans_ID").AsInteger(), 0);  // the number given back
        Ui().CloseForm(f);
        TakeMessage();
        EXPECT_EQ(Snapshot(), before);
    }
    // The general vendor passes while active; a discount of 1.00 without items is taken.
    Module().SetupData.UseGeneralVendor = true;
    auto& f = Open<TPurchaseInvoice>();
    Ui().Run([&] { f.db1.FieldByName("Disc_a").SetValue(1); });
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    Db().Execute("Update Vendors Set Is_active = 0 Where Vendor_id = 0");
    Ui().Click(f.btnAdd);
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "The specified vendor is suspended.");
    // The invoice of net cost -1 was posted to the general vendor.
    ExpectSound();
}

TEST_P(PurchaseInvoiceTest, NumbersSkipPostponedInvoicesAndBookNumbersFollow) {
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, book_id) Values "
        "(2, 5, 11, 20240301, 3, 11), (1, 10, 12, 20240301, 3, 12)");
    auto& f = NewInvoice();
    EXPECT_EQ(f.CurrentNumber(), 13);
    EXPECT_EQ(Header("book_id", 13).AsInt(), 13);
    // A type-10 invoice keeps its type and is listed beside the bought ones.
    Ui().Click(f.btnFirst);
    EXPECT_EQ(f.CurrentNumber(), 12);
    EXPECT_EQ(f.db1.FieldByName("Trans_type").AsInteger(), 10);
    Type(Ui(), f.xRemarks, "kept");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Remarks", 12, 10).AsString(), "kept");
    // A book number in use by the same type in another store is refused; Go-to finds by book.
    Ui().Click(f.btnLast);
    Type(Ui(), f.xBook_Id, "11");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Repeated book Id.");
    Ui().Click(f.btnCancel);
    Ui().Run([&] { f.GotoText(f.Member().Goto[1], "12"); });
    EXPECT_EQ(f.CurrentNumber(), 12);
    Ui().Run([&] { f.GotoText(f.Member().Goto[2], "v3"); });
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(f.CurrentNumber(), 12);  // store 2's invoice 11 is not in this store's list
}

TEST_P(PurchaseInvoiceTest, NetCostFollowsTheFirmsRounding) {
    struct Case {
        bool whole, half;
        const char* extra;
        const char* net;
    };
    for (const Case& c :
         {Case{false, true, "0.2", "10.5"}, Case{true, false, "0.2", "10"}, Case{false, true, "0.7", "11"},
          Case{false, true, "0.5", "10.5"}, Case{false, false, "0.2", "10.2"}}) {
        SCOPED_TRACE(std::string(c.extra) + (c.whole ? " whole" : "") + (c.half ? " half" : ""));
        SaveFirmSetting(163, "UseTotalsAproxNearstInt", c.whole);
        SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", c.half);
        auto& f = NewInvoice();
        ASSERT_EQ(AddLine(f, "A2", "5", "", "2"), "");
        Ui().Run([&] {
            f.db1.Edit();
            f.db1.FieldByName("Extra_cost").SetValue(*Currency::Parse(c.extra));
        });
        Ui().Click(f.btnSave);
        ASSERT_EQ(TakeMessage(), "");
        EXPECT_EQ(Header("Net_cost", f.CurrentNumber()).AsCurrency(), *Currency::Parse(c.net));
    }
    ExpectSound();
}

// A saved invoice keeps the net it was saved with while the total it is rounded from stays:
// 5 x 2 with an extra cost of 0.20 under half-unit rounding (10.50), then the firm stops
// rounding; paid 1, it still owes the vendor 9.50. Its extra cost retyped, it is figured
// afresh under the rounding of now.
TEST_P(PurchaseInvoiceTest, AnInvoiceSavedAgainWithItsFiguresUnchangedKeepsItsNetCost) {
    SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", true);
    auto& f = NewInvoice();
    ASSERT_EQ(AddLine(f, "A2", "5", "", "2"), "");
    Type(Ui(), f.xExtra_cost, "0.2");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    const int number = f.CurrentNumber();
    ASSERT_EQ(Header("Net_cost", number).AsCurrency(), *Currency::Parse("10.5"));
    SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", false);
    EXPECT_EQ(Pay(f, "1"), "");
    EXPECT_EQ(Header("Net_cost", number).AsCurrency(), *Currency::Parse("10.5"));
    EXPECT_EQ(Owed(3), *Currency::Parse("9.5"));
    Type(Ui(), f.xExtra_cost, "0.3");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Net_cost", number).AsCurrency(), *Currency::Parse("10.3"));
    EXPECT_EQ(Owed(3), *Currency::Parse("9.3"));
    ExpectSound();
}

TEST_P(PurchaseInvoiceTest, LinesAddTheirWholeUnitsAndBonusToStock) {
    // A1 sold before at 12 and 15 in pieces: the line's sales price is the highest.
    Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Price, Deleted) Values (2, 7, 90, 1, 'A1', 20240301, 1, 1, 0, 12, 1), (2, 7, 90, 2, 'A1', 20240301, 1, 1, 0, "
        "15, 1)");
    auto& f = NewInvoice();
    Ui().Click(f.btnAdd2);
    EXPECT_EQ(Line(f, "Qty").AsInt(), 1);
    TypeCell(Ui(), f, "Item_id", "A1");
    EXPECT_EQ(Line(f, "Unit_id").AsInt(), 1);
    EXPECT_EQ(Line(f, "Cost").AsCurrency(), Currency(2));
    EXPECT_EQ(Line(f, "Price").AsCurrency(), Currency(15));
    // Cartons: the carton's factor, cost and (never sold so) price.
    TypeCell(Ui(), f, "Unit_id", "2");
    EXPECT_EQ(Line(f, "Unit_qty").AsCurrency(), Currency(12));
    EXPECT_EQ(Line(f, "Cost").AsCurrency(), Currency(24));
    EXPECT_EQ(Line(f, "Price").AsCurrency(), Currency(36));
    TypeCell(Ui(), f, "Qty", "3");
    TypeCell(Ui(), f, "Bonus_Qty", "1");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockOf("A1"), Currency(48));  // (3 + 1) x 12
    EXPECT_EQ(Header("Items_cost", f.CurrentNumber()).AsCurrency(), Currency(72));
    ASSERT_EQ(EditLine(f, "Qty", "4"), "");
    EXPECT_EQ(StockOf("A1"), Currency(60));
    // Another item: A1's 60 go, A6 gets its own.
    ASSERT_EQ(EditLine(f, "Item_id", "A6"), "");
    EXPECT_EQ(StockOf("A1"), Currency());
    EXPECT_EQ(StockOf("A6"), Currency(5));  // (4 + 1) x 1
    // Quantities are whole (the grid takes digits only; a request with a fraction is rounded,
    // halves to the even neighbour).
    for (auto [typed, saved] : {std::pair{"2.5", 2}, std::pair{"3.5", 4}}) {
        Ui().Run([&, typed = typed] {
            f.db2.Edit();
            f.db2.FieldByName("Qty").SetValue(*Currency::Parse(typed));
        });
        Ui().Click(f.btnSave2);
        ASSERT_EQ(TakeMessage(), "");
        EXPECT_EQ(Line(f, "Qty").AsCurrency(), Currency(saved));
        EXPECT_EQ(StockOf("A6"), Currency(saved + 1));
    }
    EXPECT_EQ(Owed(3), Header("Net_cost", f.CurrentNumber()).AsCurrency());
    ExpectSound();
}

// A code typed into the item cell fills the line from one read of the server (one
// statement on the file database): the item, its unit's factor and cost, the highest price
// it sold at in that unit (else the unit's), the names and the store's balance, as the
// tables hold them at that moment; an unknown code is refused as ever.
TEST_P(PurchaseInvoiceTest, ATypedCodeFillsTheLineFromOneRead) {
    Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Price, Deleted) Values (2, 7, 90, 1, 'A1', 20240301, 1, 1, 0, 15, 1)");
    auto& f = NewInvoice();
    auto typeCode = [&](const std::string& code) {
        Ui().Click(f.btnAdd2);
        TypeCodeInOneRead(f, code);
    };
    struct TCase {
        const char* item;
        int cost, price, shownBalance;
    };
    for (const TCase& c : {TCase{"A1", 2, 15, 0}, TCase{"A2", 1, 2, 0}, TCase{"A1", 2, 15, 3}}) {
        SCOPED_TRACE(c.item);
        typeCode(c.item);
        EXPECT_EQ(TakeMessage(), "");
        ExpectLineOfItem(f, c.item);
        EXPECT_EQ(Line(f, "Unit_qty").AsCurrency(), Currency(1));
        EXPECT_EQ(Line(f, "Cost").AsCurrency(), Currency(c.cost));
        EXPECT_EQ(Line(f, "Price").AsCurrency(), Currency(c.price));
        EXPECT_EQ(f.lblCurItemLedger.Caption, Currency(c.shownBalance).ToString());
        TypeCell(Ui(), f, "Qty", "3");
        Ui().Click(f.btnSave2);
        ASSERT_EQ(TakeMessage(), "");
    }
    // Another user's new cost, then the next code.
    Db().Execute("Update Items_units Set Cost = 4 Where Item_id = 'A2' And Unit_id = 1");
    typeCode("A2");
    EXPECT_EQ(Line(f, "Cost").AsCurrency(), Currency(4));
    EXPECT_EQ(f.lblCurItemLedger.Caption, Currency(3).ToString());
    Ui().Click(f.btnCancel2);
    typeCode("ZZ9");
    EXPECT_EQ(TakeMessage(), "Incorrect item number.");
    Ui().Click(f.btnCancel2);
    EXPECT_EQ(StockOf("A1"), Currency(6));
    EXPECT_EQ(StockOf("A2"), Currency(3));
    ExpectSound();
}

// What the store has already given out of a line cannot leave with an edit: the engine's
// refusal ends the save and nothing moves.
TEST_P(PurchaseInvoiceTest, AnEditTheStockCannotTakeBackIsRefusedAndNothingMoves) {
    auto& f = NewInvoice();
    ASSERT_EQ(AddLine(f, "A2", "10", "", "5"), "");
    const int32_t date = Header("Trans_date", f.CurrentNumber()).AsInt();
    // 7 issued by an issue voucher since.
    Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id) Values (1, 2, 1, ?, -1)",
                 {date});
    Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_out) Values (1, 2, 1, 1, 'A2', ?, 1, 1, 7, 7)",
        {date});
    ASSERT_TRUE(Stock().DoOuTfrxomStock("1", "A2", 0, 0, 1, 1, Currency(7)));
    Stock().DoUpdateItemLedger("1", "A2", int16_t(date / 10000), int16_t(date / 100 % 100), Currency(), Currency(7));
    const std::string before = Snapshot();
    for (auto [field, text] : {std::pair{"Item_id", "A6"}, std::pair{"Qty", "2"}}) {
        SCOPED_TRACE(field);
        EXPECT_FALSE(EditLine(f, field, text).empty());
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(StockOf("A2"), Currency(3));
        EXPECT_EQ(StockOf("A6"), Currency());
    }
    ASSERT_EQ(EditLine(f, "Qty", "12"), "");  // more is taken in
    EXPECT_EQ(StockOf("A2"), Currency(5));
    ExpectSound();
}

// Store, date, vendor and book number stay once the invoice has lines, whatever the request.
TEST_P(PurchaseInvoiceTest, AnInvoiceWithLinesKeepsItsStoreDateVendorAndBook) {
    auto& f = NewInvoice();
    ASSERT_EQ(AddLine(f, "A2", "1", "", "5"), "");
    EXPECT_TRUE(f.xVendor_code.ReadOnly && f.xTrans_date.ReadOnly && f.xBook_Id.ReadOnly && f.xStore_id.ReadOnly);
    const std::string kept = "Changing the date, the vendor or the book number is not allowed, the invoice has items.";
    for (auto [field, value, message] :
         {std::tuple{"Store_id", Variant(3), "Changing stock no. is not allowed, the invoice has items related to it."},
          std::tuple{"Trans_date", Variant(20240102), kept.c_str()}, std::tuple{"Vendor_id", Variant(1), kept.c_str()},
          std::tuple{"book_id", Variant(99), kept.c_str()}}) {
        SCOPED_TRACE(field);
        const std::string before = Snapshot();
        Ui().Run([&, field = field, value = value] {
            f.db1.Edit();
            f.db1.FieldByName(field).SetValue(value);
        });
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), message);
        Ui().Click(f.btnCancel);
        EXPECT_EQ(Snapshot(), before);
    }
    ExpectSound();
}

TEST_P(PurchaseInvoiceTest, DiscountAndTaxFollowTheCost) {
    auto& f = NewInvoice();
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A2");
    TypeCell(Ui(), f, "Cost", "200");
    TypeCell(Ui(), f, "Disc_b", "5");
    EXPECT_EQ(Line(f, "Disc_a").AsCurrency(), Currency(10));
    TypeCell(Ui(), f, "Disc_a", "20");
    EXPECT_EQ(Line(f, "Disc_b").AsCurrency(), Currency(10));
    // A2 carries no VAT: a tax percent goes back to 0; A6 does.
    TypeCell(Ui(), f, "TaxPercent", "15");
    EXPECT_EQ(Line(f, "TaxAmount").AsFloat(), 0.0);
    EXPECT_EQ(Line(f, "TaxPercent").AsFloat(), 0.0);
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    ASSERT_EQ(AddLine(f, "A6", "2", "", "100"), "");
    TypeCell(Ui(), f, "TaxPercent", "15");
    EXPECT_DOUBLE_EQ(Line(f, "TaxAmount").AsFloat(), 15.0);
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    // 180 + 2 x 115; the header's tax and its percent from the lines.
    EXPECT_EQ(Header("Items_cost", f.CurrentNumber()).AsCurrency(), Currency(410));
    EXPECT_DOUBLE_EQ(Header("TaxAmount", f.CurrentNumber()).AsFloat(), 30.0);
    EXPECT_NEAR(Header("TaxPercent", f.CurrentNumber()).AsFloat(), 30.0 * 100 / 410, 1e-9);
    // A header discount of 10 % of 410.
    Ui().Run([&] {
        f.db1.Edit();
        f.db1.FieldByName("Disc_b").SetValue(10);
    });
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Disc_a", f.CurrentNumber()).AsCurrency(), Currency(41));
    EXPECT_EQ(Header("Net_cost", f.CurrentNumber()).AsCurrency(), Currency(369));
    ExpectSound();
}

// Bad lines and amounts: each refused in the user's language, the database as it was.
TEST_P(PurchaseInvoiceTest, BadInputIsRefusedInTheUsersLanguageAndWritesNothing) {
    Db().Execute("Update Items Set Use_date = 1 Where Item_id = 'A6'");
    auto& f = NewInvoice();
    ASSERT_EQ(AddLine(f, "A2", "10", "", "5"), "");  // net cost 50
    struct Case {
        const char *name, *item, *qty, *unit, *cost, *disc, *english, *arabic;
    };
    const std::vector<Case> lines{
        {"unknown item", "ZZ9", "1", "", "", "", "", ""},
        {"not bought", "A4", "1", "", "", "", "", ""},
        {"unit not of the item", "A2", "1", "2", "", "", "", ""},
        {"kit", "A5", "1", "", "", "", "Can't add an assembled Item.", "لا يمكن إضافة صنف مجمع."},
        {"quantity abc", "A2", "abc", "", "", "", "'abc' is not a valid number for field 'Qty'.",
         "القيمة 'abc' ليست رقماً صالحاً للحقل 'الكمية'."},
        {"quantity 0", "A2", "0", "", "", "", "Invalid quantity value.", "الكمية غير صحيحة."},
        {"quantity 0.4", "A2", "0.4", "", "", "", "Invalid quantity value.", "الكمية غير صحيحة."},
        {"discount 101 %", "A2", "1", "", "5", "101", "Invalid discount amount or percentage.",
         "قيمة أو نسبة الخصم غير صحيحة."},
        {"cost -1", "A2", "1", "", "-1", "", "Incorrect cost.", "التكلفة غير صحيحة."},
    };
    const std::string before = Snapshot();
    tallyra::testing::TScreenSession arabicSession(Session(), true);
    arabicSession.LoginStaff({}, 3, "sara");
    auto& g = arabicSession.Open<TPurchaseInvoice>();
    arabicSession.Ui().Run([&] { g.OpenOn(f.CurrentNumber()); });
    for (bool arabic : {false, true}) {
        ui::TUiTester& ui = arabic ? arabicSession.Ui() : Ui();
        TPurchaseInvoice& screen = arabic ? g : f;
        for (const Case& c : lines) {
            SCOPED_TRACE(std::string(c.name) + (arabic ? " ar" : ""));
            ui.Click(screen.btnAdd2);
            TypeCell(ui, screen, "Item_id", c.item);
            if (*c.unit) TypeCell(ui, screen, "Unit_id", c.unit);
            // The grid takes digits only: other quantities come as a hand-made request.
            ui.Run([&] { screen.db2.FieldByName("Qty").SetText(c.qty); });
            if (*c.cost) TypeCell(ui, screen, "Cost", c.cost);
            if (*c.disc) TypeCell(ui, screen, "Disc_b", c.disc);
            // Refused as typed (the item, the unit, a quantity that is no number), or on Save.
            std::string message = TakeMessage(ui);
            if (message.empty()) {
                ui.Click(screen.btnSave2);
                message = TakeMessage(ui);
            }
            EXPECT_FALSE(message.empty());
            if (*c.english) {
                EXPECT_EQ(message, arabic ? c.arabic : c.english);
            }
            ui.Click(screen.btnCancel2);
            EXPECT_EQ(Snapshot(), before);
        }
    }
    // With expiry tracking, a dated item needs its batch and expiry.
    Module().SetupData.UseExpireDate = true;
    EXPECT_EQ(AddLine(f, "A6", "1"), "Either batch number or expire date incorrect.");
    Ui().Click(f.btnCancel2);
    Module().SetupData.UseExpireDate = false;
    // Amounts: above the net cost, negative.
    for (auto [amount, message] : {std::pair{"51", "The amount greater than bill net cost."},
                                   std::pair{"-5", "The paid amount must not be negative."}}) {
        SCOPED_TRACE(amount);
        EXPECT_EQ(Pay(f, amount), message);
        EXPECT_EQ(Snapshot(), before);
    }
    ExpectSound();
}

// With expiry dates kept, a dated item's expiry cell shows empty until typed, takes a date
// typed as the user reads dates and shows it so, and the stock row keeps it as a date.
TEST_P(PurchaseInvoiceTest, TheExpiryCellShowsAndTakesDatesAsTheUserReadsThem) {
    Module().SetupData.UseExpireDate = true;
    Db().Execute("Update Items Set Use_date = 1 Where Item_id = 'A6'");
    auto& f = NewInvoice();
    const ui::TUiDataSource& cells = *f.G.DataSource();
    const auto expiry = [&] { return cells.Value(cells.CurrentRow(), cells.FieldIndex("Exp_date")).AsString(); };
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A6");
    EXPECT_EQ(expiry(), "");
    TypeCell(Ui(), f, "Batch_id", "1");
    TypeCell(Ui(), f, "Qty", "2");
    TypeCell(Ui(), f, "Exp_date", "30/06/2027");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(expiry(), "30-06-2027");
    EXPECT_EQ(Db().Scalar("Select Exp_date From Items_stock Where Item_id = 'A6'").AsInt(), 20270630);
    ExpectSound();
}

// The paid amount takes cents, as every money box does: an invoice whose net cost has
// cents is paid in full in its own box.
TEST_P(PurchaseInvoiceTest, ThePaidAmountTakesCents) {
    auto& f = NewInvoice();
    ASSERT_EQ(AddLine(f, "A2", "5", "", "2.5"), "");
    ASSERT_EQ(Header("Net_cost", f.CurrentNumber()).AsCurrency(), *Currency::Parse("12.5"));
    Type(Ui(), f.xAmount, "12.5");
    EXPECT_EQ(TakeMessage(), "");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Amount", f.CurrentNumber()).AsCurrency(), *Currency::Parse("12.5"));
    EXPECT_EQ(Owed(3), Currency());
    ExpectSound();
}

TEST_P(PurchaseInvoiceTest, TheAmountPaidIsTheInvoicesOwnOutlayVoucher) {
    for (bool cashMoves : {true, false}) {
        SCOPED_TRACE(cashMoves);
        tallyra::testing::SetPurchaseAffectCashBox(Db(), cashMoves);
        auto& f = NewInvoice();
        ASSERT_EQ(AddLine(f, "A2", "10", "", "50"), "");  // net cost 500
        const int month = Header("Trans_date", f.CurrentNumber()).AsInt() / 100;
        const std::string cashBefore = Moves("Cash_ledger", 0, month);
        ASSERT_EQ(Pay(f, "200"), "");
        const int32_t voucher = Header("Voucher_Id", f.CurrentNumber()).AsInt();
        ASSERT_GT(voucher, 0);
        const db::RecordSet v = Db().Query(
            "Select Debits, Source_type, Source_id, Vendor_ID, Cust_ID, Pay_mode From Vouchers Where Trans_type = 6 "
            "And "
            "Trans_id = ?",
            {voucher});
        ASSERT_EQ(v.RowCount(), 1u);
        EXPECT_EQ(v.Value(0, 0).AsCurrency(), Currency(200));
        EXPECT_EQ(v.Value(0, 1).AsInt(), 5);
        EXPECT_EQ(v.Value(0, 2).AsInt(), f.CurrentNumber());
        EXPECT_EQ(v.Value(0, 3).AsInt(), 3);
        EXPECT_EQ(v.Value(0, 4).AsInt(), -1);
        EXPECT_EQ(Moves("Vendors_ledger", 3, month), "200/500");
        EXPECT_EQ(Moves("Cash_ledger", 0, month) != cashBefore, cashMoves);
        EXPECT_TRUE(f.btnPay.Visible && f.btnPrintVoucher.Visible);
        ASSERT_EQ(Pay(f, "300"), "");
        EXPECT_EQ(Header("Voucher_Id", f.CurrentNumber()).AsInt(), voucher);  // the same voucher
        EXPECT_EQ(Count("Vouchers", "Trans_type = 6"), 1);
        EXPECT_EQ(Owed(3), Currency(200));  // 500 credited, 300 paid
        ExpectSound();
        ASSERT_EQ(Pay(f, "0"), "");
        EXPECT_EQ(Header("Voucher_Id", f.CurrentNumber()).AsInt(), 0);
        EXPECT_EQ(Count("Vouchers", "Trans_type = 6"), 0);
        EXPECT_FALSE(f.btnPay.Visible);
        EXPECT_EQ(Moves("Cash_ledger", 0, month) == cashBefore || !cashMoves, true);
        ExpectSound();
        // Unpaid again: the line and the invoice go.
        Ui().Click(f.btnDel);
        TakeMessage();
        ExpectSound();
        Ui().CloseForm(f);
    }
    // More than the cash box holds: refused before anything is written.
    tallyra::testing::SetPurchaseAffectCashBox(Db(), true);
    auto& f = NewInvoice();
    ASSERT_EQ(AddLine(f, "A2", "10", "", "500"), "");
    const std::string before = Snapshot();
    EXPECT_EQ(Pay(f, "1500"), "Cash becomes negative amount. Can'' T Continue this process.'");
    EXPECT_EQ(Snapshot(), before);
    ExpectSound();
}

// The invoice's own payment may not empty a later month of the cash box: all of its 1000
// is drawn in a far later month, so no payment dated today is left to come from it.
TEST_P(PurchaseInvoiceTest, ThePaymentLeavesNoLaterMonthOfTheBoxBelowZero) {
    Db().Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits, Pay_mode, Deleted, Posted) "
        "Values (4, 1, 20991231, 0, 1000, 0, 0, 0)");
    ASSERT_TRUE(Cash().UpdateCashLedger(20991231, 0, Currency(), Currency(1000), false, false)) << Cash().ErrorMsg;
    auto& f = NewInvoice();
    ASSERT_EQ(AddLine(f, "A2", "10", "", "50"), "");
    const std::string before = Snapshot();
    EXPECT_EQ(Pay(f, "100"), "Cash becomes negative amount. Can'' T Continue this process.'");
    EXPECT_EQ(Snapshot(), before);
    ExpectSound();
}

TEST_P(PurchaseInvoiceTest, OtherVouchersAndReturnedQuantitiesFreezeTheInvoice) {
    auto& f = NewInvoice();
    ASSERT_EQ(AddLine(f, "A2", "10", "", "5"), "");
    ASSERT_EQ(Pay(f, "10"), "");
    EXPECT_TRUE(f.btnPay.Visible);
    // A vendor collecting slip names the invoice: the buttons go, every change is refused.
    Db().Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Vendor_id, Cust_id, Source_type, Source_id, Debits, "
        "Credits, Pay_mode, Deleted, Posted) Values (5, 1, 20240105, 3, -1, 5, ?, 0, 0, 0, 0, 0)",
        {f.CurrentNumber()});
    Ui().Click(f.btnRefresh);
    EXPECT_FALSE(f.btnPay.Visible);
    const std::string frozen = "Some payments or some items has been rejected. Can't delete or edit.";
    EXPECT_EQ(Pay(f, "20"), frozen);
    Ui().Click(f.btnAdd2);
    EXPECT_EQ(TakeMessage(), frozen);
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), frozen);
    Db().Execute("Delete From Vouchers Where Trans_type = 5");
    // Any returned quantity freezes it too.
    Db().Execute("Update Trans_b Set Qty_out = 1 Where Trans_type = 5");
    Ui().Click(f.btnRefresh);
    EXPECT_FALSE(f.btnPay.Visible);
    EXPECT_EQ(EditLine(f, "Qty", "11"),
              "Can't edit or delete this record because some of item quantity has been rejected.");
    Db().Execute("Update Trans_b Set Qty_out = 0 Where Trans_type = 5");
    ExpectSound();
}

// Once paid at once, an invoice may still be settled by the vendor vouchers of the payments
// screens: an outlay raises its paid amount, a receipt lowers it (below nothing too), an
// adjustment moves it by its debits less credits, and its own voucher keeps what it paid.
TEST_P(PurchaseInvoiceTest, OtherVouchersSettleAnInvoicePaidAtOnce) {
    auto& f = NewInvoice();
    ASSERT_EQ(AddLine(f, "A2", "10", "", "50"), "");  // net cost 500
    ASSERT_EQ(Pay(f, "100"), "");
    const int32_t invoice = f.CurrentNumber();
    const int32_t date = Header("Trans_date", invoice).AsInt();
    struct Case {
        const char* what;
        std::function<TVoucherForm&()> open;
        std::string amount;
        Currency paid;
    };
    const std::vector<Case> cases{
        {"outlay", [&]() -> TVoucherForm& { return Open<TVendorOutlay>(); }, "50", Currency(150)},
        {"receipt", [&]() -> TVoucherForm& { return Open<TVendorPay>(); }, "250", Currency(-100)},
        {"adjustment", [&]() -> TVoucherForm& { return Open<TVendorAdjust>(); }, "0/30", Currency(-130)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tallyra::testing::TVoucherDriver v(Ui(), c.open());
        ASSERT_GT(v.Save(date, 3, invoice, c.amount, 0, "settled"), 0) << v.TakeMessage();
        EXPECT_EQ(Header("Amount", invoice).AsCurrency(), c.paid);
        Ui().CloseForm(v.Form());
        ExpectSound();
        // Settled by another voucher, the invoice is frozen: its paid amount is not taken
        // for its own payment again.
        Ui().Click(f.btnRefresh);
        EXPECT_EQ(Pay(f, "100"), "Some payments or some items has been rejected. Can't delete or edit.");
        EXPECT_EQ(Header("Amount", invoice).AsCurrency(), c.paid);
        ExpectSound();
    }
}

TEST_P(PurchaseInvoiceTest, DeletingReversesThroughTheEngineAndReopensTheOrder) {
    Db().Execute(
        "Insert Into Purchase_a (Store_id, Trans_Type, Trans_id, Trans_date, Vendor_id, Posted, Invoice_id) "
        "Values (1, 1, 4, 20240301, 3, 1, 1)");
    Db().Execute(
        "Insert Into Purchase_b (Store_id, Trans_Type, Trans_id, Row_id, Item_id, Unit_id, Qty, Posted) "
        "Values (1, 1, 4, 1, 'A2', 1, 10, 1)");
    auto& f = NewInvoice();
    ASSERT_EQ(AddLine(f, "A2", "10", "", "5"), "");
    Db().Execute("Update Trans_a Set Serial_id = 4 Where Trans_type = 5");
    // Paid: refused.
    ASSERT_EQ(Pay(f, "10"), "");
    Ui().Click(f.btnRefresh);
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Some payments or some items has been rejected. Can't delete or edit.");
    ASSERT_EQ(Pay(f, "0"), "");
    // Stock already taken out again: the engine refuses, the order stays converted.
    Stock().DoOuTfrxomStock("1", "A2", 0, 0, 1, 1, Currency(5));
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id) Values (1, 2, 1, 20240301, -1)");
    Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_out) Values (1, 2, 1, 1, 'A2', 20240301, 1, 1, 5, 5)");
    Ui().Click(f.btnDel);
    Ui().Answer(Ui().Dialogs().back().Buttons.front());  // Yes
    EXPECT_FALSE(TakeMessage().empty());
    EXPECT_EQ(Db().Scalar("Select Posted From Purchase_a Where Trans_id = 4").AsInt(), 1);
    EXPECT_EQ(Header("Deleted", f.CurrentNumber()).AsInt(), 0);
    Stock().DoOuTfrxomStock("1", "A2", 0, 0, 1, 1, Currency(-5));
    Db().Execute("Delete From Trans_b Where Trans_type = 2");
    Db().Execute("Delete From Trans_a Where Trans_type = 2");
    Ui().Click(f.btnDel);
    Ui().Answer(Ui().Dialogs().back().Buttons.front());
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Db().Scalar("Select Posted From Purchase_a Where Trans_id = 4").AsInt(), 0);
    EXPECT_EQ(Db().Scalar("Select Invoice_id From Purchase_a Where Trans_id = 4").AsInt(), 0);
    EXPECT_EQ(Db().Scalar("Select Posted From Purchase_b Where Trans_id = 4").AsInt(), 0);
    EXPECT_EQ(StockOf("A2"), Currency());
    EXPECT_EQ(Owed(3), Currency());
    ExpectSound();
}

TEST_P(PurchaseInvoiceTest, APostponedInvoicePostsNothingAndIsOnlyMarkedWhenDeleted) {
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, Net_cost, Amount, "
        "Items_cost, Voucher_Id, Deleted, Posted, Postponed) Values (1, 10, 5, 20240301, 3, 0, 0, 0, 0, 0, 0, "
        "1)");
    auto& f = Open<TPurchaseInvoice>();
    Ui().Run([&] { f.OpenOn(5); });
    ASSERT_EQ(f.CurrentNumber(), 5);
    ASSERT_EQ(AddLine(f, "A2", "4", "", "5"), "");
    EXPECT_EQ(StockOf("A2"), Currency());
    EXPECT_EQ(Header("Items_cost", 5, 10).AsCurrency(), Currency(20));
    EXPECT_EQ(Owed(3), Currency());
    Ui().Click(f.btnDel);
    Ui().Answer(Ui().Dialogs().back().Buttons.front());
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Deleted", 5, 10).AsInt(), 1);
    EXPECT_EQ(Count("Trans_b", "Trans_type = 10 And Deleted = 0"), 1);
    ExpectSound();
}

TEST_P(PurchaseInvoiceTest, ALineOfAnOrderMovesItsDeliveryOrRefusesTheSave) {
    Db().Execute(
        "Insert Into Purchase_a (Store_id, Trans_Type, Trans_id, Trans_date, Vendor_id) Values "
        "(1, 1, 4, 20240301, 3)");
    Db().Execute(
        "Insert Into Purchase_b (Store_id, Trans_Type, Trans_id, Row_id, Item_id, Unit_id, Qty, Delivered) "
        "Values (1, 1, 4, 1, 'A2', 1, 10, 0)");
    auto& f = NewInvoice();
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A2");
    TypeCell(Ui(), f, "Qty", "3");
    Ui().Run([&] { f.db2.FieldByName("Serial_id").SetValue(4); });
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Db().Scalar("Select Delivered From Purchase_b Where Trans_id = 4").AsCurrency(), Currency(3));
    // The order has no line of A6: the line is refused, nothing stays.
    const std::string before = Snapshot();
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A6");
    Ui().Run([&] { f.db2.FieldByName("Serial_id").SetValue(4); });
    Ui().Click(f.btnSave2);
    EXPECT_FALSE(TakeMessage().empty());
    Ui().Click(f.btnCancel2);
    EXPECT_EQ(Snapshot(), before);
    // The line deleted: its delivery goes back.
    Ui().Click(f.btnFirst);
    Ui().Click(f.btnDel2);
    EXPECT_EQ(Ui().Dialogs().back().Text, "do you want to delete current record :Apricot ?");
    Ui().Answer(Ui().Dialogs().back().Buttons.back());  // No: nothing changes
    EXPECT_EQ(StockOf("A2"), Currency(3));
    Ui().Click(f.btnDel2);
    Ui().Answer(Ui().Dialogs().back().Buttons.front());
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Db().Scalar("Select Delivered From Purchase_b Where Trans_id = 4").AsCurrency(), Currency());
    EXPECT_EQ(StockOf("A2"), Currency());
    ExpectSound();
}

TEST_P(PurchaseInvoiceTest, ClosingDropsAnInvoiceWithoutLinesWithItsPostings) {
    auto& f = NewInvoice();
    // An extra cost alone: credited to the vendor, taken back when the empty invoice goes.
    Ui().Run([&] {
        f.db1.Edit();
        f.db1.FieldByName("Extra_cost").SetValue(7);
    });
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Owed(3), Currency(7));
    // A voucher the invoice still holds (its lines were taken away elsewhere) goes with it.
    ASSERT_EQ(AddLine(f, "A2", "1", "", "3"), "");
    ASSERT_EQ(Pay(f, "10"), "");
    Stock().DoAddToStock("1", "A2", 0, 0, 1, 1, Currency(-1), Currency());
    Stock().DoUpdateItemLedger("1", "A2", int16_t(Header("Trans_date", f.CurrentNumber()).AsInt() / 10000),
                               int16_t(Header("Trans_date", f.CurrentNumber()).AsInt() / 100 % 100), Currency(-1),
                               Currency());
    Db().Execute("Delete From Trans_b Where Trans_type = 5");
    Ui().Click(f.btnRefresh);
    Ui().CloseForm(f);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Trans_a", "Trans_type = 5"), 0);
    EXPECT_EQ(Count("Vouchers", "Trans_type = 6"), 0);
    // The net cost of 10 taken back.
    EXPECT_EQ(Owed(3), Currency());
    ExpectSound();
}

TEST_P(PurchaseInvoiceTest, TheInvoiceAndItsVoucherPrint) {
    auto& f = NewInvoice();
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A2");
    TypeCell(Ui(), f, "Qty", "3");
    TypeCell(Ui(), f, "Cost", "12");
    TypeCell(Ui(), f, "Disc_a", "1");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    const std::string text = PrintedText([&] { Ui().Click(f.btnPrint); });
    EXPECT_NE(text.find("33.00"), std::string::npos) << text;  // (12 - 1) x 3
    EXPECT_NE(text.find("Nile"), std::string::npos) << text;
    ASSERT_EQ(Pay(f, "10"), "");
    const std::string voucher = PrintedText([&] { Ui().Click(f.btnPrintVoucher); });
    EXPECT_NE(voucher.find("10.00"), std::string::npos) << voucher;
    ExpectSound();
}

// One rounding rule for a line and its header: each of the line's figures is worked out on
// the whole line and rounded once; the header's items cost and tax are the sums of what its
// lines show, whatever the prices.
TEST_P(PurchaseInvoiceTest, TheHeaderIsTheSumOfItsLinesAtAwkwardPrices) {
    struct Case {
        const char *qty, *cost, *discPercent, *taxPercent, *gross, *tax;
    };
    for (const Case& c :
         // Each line's tax is Qty x the unit's exact tax, rounded once (10 x 0.150015 is 1.50015,
         // the tie to the even 1.5002); a 10 % discount is 10 % of the line's 15.5554.
         {Case{"10", "1.0001", "0", "15", "11.5012", "1.5002"}, Case{"10", "3.3333", "0", "15", "38.333", "5"},
          Case{"7", "2.2222", "10", "5", "14.7777", "0.7778"}, Case{"3", "0.3333", "0", "15", "1.1499", "0.15"}}) {
        SCOPED_TRACE(std::string(c.qty) + " x " + c.cost);
        auto& f = NewInvoice();
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "A6");
        TypeCell(Ui(), f, "Qty", c.qty);
        TypeCell(Ui(), f, "Cost", c.cost);
        TypeCell(Ui(), f, "Disc_b", c.discPercent);
        TypeCell(Ui(), f, "TaxPercent", c.taxPercent);
        Ui().Click(f.btnSave2);
        ASSERT_EQ(TakeMessage(), "");
        EXPECT_EQ(Line(f, "Gross").AsCurrency(), *Currency::Parse(c.gross));
        EXPECT_EQ(Header("Items_cost", f.CurrentNumber()).AsCurrency(), *Currency::Parse(c.gross));
        EXPECT_EQ(Currency::FromDouble(Header("TaxAmount", f.CurrentNumber()).AsFloat()), *Currency::Parse(c.tax));
        EXPECT_EQ(Owed(3), Db().Scalar("Select Sum(Net_cost) From Trans_a Where Trans_type = 5").AsCurrency());
    }
    ExpectSound();
}

// A book number left empty becomes the invoice's number, and is checked as a typed one is:
// a number another invoice holds as its book number is refused, nothing written.
TEST_P(PurchaseInvoiceTest, ADefaultedBookNumberIsCheckedToo) {
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, book_id) Values "
        "(2, 5, 11, 20240301, 3, 12)");
    const std::string before = Snapshot();
    auto& f = Open<TPurchaseInvoice>();
    if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
    Type(Ui(), f.xVendor_code, "V3");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Repeated book Id.");
    EXPECT_EQ(Snapshot(), before);
    Type(Ui(), f.xBook_Id, "40");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("book_id", 12).AsInt(), 40);
    ExpectSound();
}

// A payment made while the invoice was postponed is the same voucher after its release:
// changed from 40 to 50 it stays one live voucher, the vendor debited 50, the invoice
// saying 50 paid.
TEST_P(PurchaseInvoiceTest, APostponedInvoicesPaymentFollowsItsRelease) {
    tallyra::testing::SeedPurchaseInvoice(Stock(), Cash(), 1, 10, 12, 3, 20240305, {{"A2", Currency(10), Currency(10)}},
                                          true, 1);
    auto& f = Open<TPurchaseInvoice>();
    Ui().Run([&] { f.OpenOn(12); });
    ASSERT_EQ(f.CurrentNumber(), 12);
    ASSERT_EQ(Pay(f, "40"), "");
    ExpectSound();
    Ui().CloseForm(f);

    Ui().Run([] { CallRegisteredProc("SelectPostponedPurchaseInvoice"); });
    auto* list = dynamic_cast<TPostPonedPurchaseForm*>(ShownForm(Module(), "PostPonedPurchaseForm"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->List.Locate("Trans_ID", 12), 0);
    Ui().Key(*list, "Enter");
    TakeMessage();
    ASSERT_EQ(Header("Postponed", 12).AsInt(), 0);
    EXPECT_EQ(Count("Vouchers", "Deleted = 0 And Source_type = 5 And Source_id = 12"), 1);
    ExpectSound();

    auto& g = Open<TPurchaseInvoice>();
    Ui().Run([&] { g.OpenOn(12); });
    ASSERT_EQ(g.CurrentNumber(), 12);
    ASSERT_EQ(Pay(g, "50"), "");
    EXPECT_EQ(Count("Vouchers", "Deleted = 0 And Trans_type = 6"), 1);
    EXPECT_EQ(Db().Scalar("Select Sum(Trans_debits) From Vendors_ledger Where Vendor_id = 3").AsCurrency(),
              Currency(50));
    EXPECT_EQ(Header("Amount", 12).AsCurrency(), Currency(50));
    ExpectSound();
}

// A postponed invoice's own payment, opened from the invoice's button on the outlay screen,
// settles that postponed invoice: changed there, the invoice says what it pays; deleted
// there, the payment leaves the invoice as it leaves the vendor, and once released the
// invoice owes its whole cost, as the vendor is owed.
TEST_P(PurchaseInvoiceTest, APostponedInvoicesOwnOutlayIsChangedAndDeletedOnItsScreen) {
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "changed");
        const int number = deleted ? 13 : 12;
        tallyra::testing::SeedPurchaseInvoice(Stock(), Cash(), 1, 10, number, 3, 20240305,
                                              {{"A2", Currency(10), Currency(10)}}, true, 1);  // 100
        auto& f = Open<TPurchaseInvoice>();
        Ui().Run([&] { f.OpenOn(number); });
        ASSERT_EQ(f.CurrentNumber(), number);
        ASSERT_EQ(Pay(f, "40"), "");
        ASSERT_TRUE(f.btnPay.Visible);
        Ui().Click(f.btnPay);
        auto* outlay = dynamic_cast<TVendorOutlay*>(ShownForm(Module(), "VendorOutlay"));
        ASSERT_NE(outlay, nullptr);
        tallyra::testing::TVoucherDriver v(Ui(), *outlay);
        const Currency debited =
            Db().Scalar("Select Sum(Trans_debits) From Vendors_ledger Where Vendor_id = 3").AsCurrency();
        if (deleted) {
            EXPECT_EQ(v.Delete(), "");
        } else {
            v.Amount("30");
            ASSERT_GT(v.Post(), 0) << v.TakeMessage();
        }
        const Currency paid = deleted ? Currency() : Currency(30);
        EXPECT_EQ(
            Db().Scalar("Select Amount From Trans_a Where Trans_type = 10 And Trans_ID = ?", {number}).AsCurrency(),
            paid);
        EXPECT_EQ(Db().Scalar("Select Sum(Trans_debits) From Vendors_ledger Where Vendor_id = 3").AsCurrency(),
                  debited - Currency(40) + paid);
        if (v.Shown()) Ui().CloseForm(v.Form());
        Ui().CloseForm(f);
        ExpectSound();
    }
}

TALLYRA_DB_ENGINES(PurchaseInvoiceTest);
