// The purchase return through its screen: the source invoice (picker, typed number), the
// lines taken from the invoice's lines with their checks in base units, the stock, item
// ledger, vendor and invoice postings of a save, an edit, a line and a document delete, the
// net cost's rounding, a changed source or date, and the guards. Every posting test ends
// with the stock, money and purchase audits.
#include "purchasing/Purchase_Reject.h"

#include <gtest/gtest.h>

#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "common/Registries.h"
#include "lib/IntDates.h"
#include "payments/Vendor_Outlay.h"
#include "payments/Vendor_Pay.h"
#include "purchasing/PurchaseTestSupport.h"
#include "purchasing/Purchase_Invoice.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ChooseInPicker;
using tallyra::testing::SeedPurchaseInvoice;
using tallyra::testing::ShownForm;

namespace {

constexpr int kBought = 20240310;

class PurchaseRejectTest : public tallyra::testing::PurchaseTest {
protected:
    void SetUp() override {
        PurchaseTest::SetUp();
        if (IsSkipped()) return;
        // Invoice 20: 5 cartons of 12 of A1 at 24 (1 off) with a carton of bonus, and 10 A6
        // at 3; invoice 21 of the same vendor; invoice 22 of store 2.
        SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 20, 3, kBought,
                            {{"A1", Currency(5), Currency(25), 2, Currency(12), Currency(1), Currency(1)},
                             {"A6", Currency(10), Currency(3)}});
        SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 21, 3, kBought, {{"A2", Currency(4), Currency(2)}});
        SeedPurchaseInvoice(Stock(), Cash(), 2, 5, 22, 1, kBought, {{"A2", Currency(4), Currency(2)}});
    }
    // A new return on the invoice typed into its box, saved.
    TPurchaseReject& NewReturn(int invoice = 20) {
        auto& f = Open<TPurchaseReject>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xSerial_id, std::to_string(invoice));
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
    // A new line from the invoice's line of that Row_id with its quantities, saved; the
    // message it met, "" for none.
    std::string AddLine(TPurchaseReject& f, int sourceRow, const std::string& qty, const std::string& bonus = "") {
        Ui().Click(f.btnAdd2);
        ChooseInPicker(Ui(), "PurchaseSelectItem", "Row_id", sourceRow);
        TypeCell(Ui(), f, "Qty", qty);
        if (!bonus.empty()) TypeCell(Ui(), f, "Bonus_Qty", bonus);
        Ui().Click(f.btnSave2);
        const std::string message = TakeMessage();
        if (f.db2.State() == TDataSetState::dsInsert || f.db2.State() == TDataSetState::dsEdit)
            Ui().Click(f.btnCancel2);
        return message;
    }
    Currency Returned(int sourceRow, int invoice = 20) {
        return Db()
            .Scalar("Select Qty_out From Trans_b Where Trans_type = 5 And Trans_id = ? And Row_id = ?",
                    {invoice, sourceRow})
            .AsCurrency();
    }
    Currency Settled(int invoice = 20, int store = 1) {
        return Db()
            .Scalar("Select Amount From Trans_a Where Store_id = ? And Trans_type = 5 And Trans_ID = ?",
                    {store, invoice})
            .AsCurrency();
    }
    std::string VendorMonth() { return Moves("Vendors_ledger", 3, TodayIntDate() / 100); }
};

}  // namespace

// 3 of the 5 cartons of 12 take 36 out of stock and off the invoice line; the net cost
// (3 x 24) is debited to the vendor and settled on the invoice. Edited to 2, the line gives
// 12 back; deleted, everything is back.
TEST_P(PurchaseRejectTest, AReturnedLineMovesStockTheInvoiceAndTheVendor) {
    auto& f = NewReturn();
    EXPECT_EQ(f.db1.FieldByName("Vendor_id").AsInteger(), 3);
    EXPECT_EQ(f.db1.FieldByName("Store_id").AsInteger(), 1);
    EXPECT_EQ(f.xVendorName.Caption(), "Nile");
    EXPECT_EQ(AddLine(f, 1, "3"), "");
    EXPECT_EQ(f.db2.FieldByName("Cost").AsCurrency(), Currency(24));
    EXPECT_EQ(f.db2.FieldByName("Qty_out").AsCurrency(), Currency(36));
    EXPECT_EQ(StockOf("A1"), Currency(72 - 36));
    EXPECT_EQ(Returned(1), Currency(36));
    EXPECT_EQ(f.db1.FieldByName("Net_cost").AsCurrency(), Currency(72));
    EXPECT_EQ(Settled(), Currency(72));
    EXPECT_EQ(VendorMonth(), "72/0");
    ExpectSound();

    TypeCell(Ui(), f, "Qty", "2");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockOf("A1"), Currency(72 - 24));
    EXPECT_EQ(Returned(1), Currency(24));
    EXPECT_EQ(Settled(), Currency(48));
    EXPECT_EQ(VendorMonth(), "48/0");
    ExpectSound();

    Ui().Click(f.btnDel2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockOf("A1"), Currency(72));
    EXPECT_EQ(Returned(1), Currency());
    EXPECT_EQ(Settled(), Currency());
    EXPECT_EQ(VendorMonth(), "0/0");
    ExpectSound();
}

// What a return settled counts as paid: an invoice of 1,000 paid whole and 3 of its 10 sent
// back is settled 1,300, and no further payment is taken. The vendor's refund of the 300
// may then be lowered or deleted: that only gives back what the return settled, and the
// money paid stays within the invoice's cost.
TEST_P(PurchaseRejectTest, ARefundOfWhatAReturnSettledIsLoweredOrDeleted) {
    using tallyra::testing::TVoucherDriver;
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 30, 3, kBought, {{"A2", Currency(10), Currency(100)}});
    TVoucherDriver outlay(Ui(), Open<TVendorOutlay>());
    ASSERT_GT(outlay.Save(20240312, 3, 30, "1000", 1), 0) << outlay.TakeMessage();
    auto& f = NewReturn(30);
    ASSERT_EQ(AddLine(f, 1, "3"), "");
    ASSERT_EQ(Settled(30), Currency(1300));
    TVoucherDriver refund(Ui(), Open<TVendorPay>());
    ASSERT_GT(refund.Save(20240315, 3, 30, "300"), 0) << refund.TakeMessage();
    EXPECT_EQ(Settled(30), Currency(1000));
    ExpectSound();

    EXPECT_EQ(outlay.Save(20240316, 3, 30, "1", 1), 0);
    EXPECT_NE(outlay.TakeMessage().find("(0.00)"), std::string::npos);
    EXPECT_EQ(Settled(30), Currency(1000));

    refund.Amount("200");
    EXPECT_GT(refund.Post(), 0);
    EXPECT_EQ(refund.TakeMessage(), "");
    EXPECT_EQ(Settled(30), Currency(1100));
    ExpectSound();
    EXPECT_EQ(refund.Delete(), "");
    EXPECT_EQ(Settled(30), Currency(1300));
    ExpectSound();
}

// Each refusal of a line, nothing written: above the line's quantity (119) or bonus (118),
// none at all (8), more than is left of the line after an earlier return (119: the paid
// units of every return count), more than the store holds of the batch (120 with item and
// balance).
TEST_P(PurchaseRejectTest, LineChecksRefuseInBaseUnitsAndWriteNothing) {
    auto& f = NewReturn();
    ASSERT_EQ(AddLine(f, 2, "4"), "");  // 4 of the 10 A6
    // 5 A6 leave the store by an issue voucher of their own.
    Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (1, 2, 1, ?)", {kBought});
    Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_out) Values (1, 2, 1, 1, 'A6', ?, 1, 1, 5, 5)",
        {kBought});
    ASSERT_TRUE(Stock().DoOuTfrxomStock("1", "A6", 0, 0, 1, Currency(1), Currency(5)));
    Stock().DoUpdateItemLedger("1", "A6", 2024, 3, Currency(), Currency(5));
    const std::string before = Snapshot();
    struct Case {
        const char *name, *qty, *bonus;
        int row;
        const char* message;
    };
    for (const Case& c :
         {Case{"above the line", "6", "", 1, "The Quantity Is greater than Bil bill quantity "},
          Case{"bonus above the line's", "1", "2", 1, "The Bonus Quantity greater than Bill bonus quantity"},
          Case{"nothing", "0", "0", 1, "Invalid quantity value."},
          Case{"a negative bonus", "2", "-1", 1, "Invalid quantity value."},
          Case{"more than is left of the line", "7", "", 2, "The Quantity Is greater than Bil bill quantity "},
          Case{"more than the store holds", "2", "", 2,
               "[OuTfrxomStock]\r\nBalance of item (A6 - Pepsi 330 ) is (1) disallow operation to be completed. "}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddLine(f, c.row, c.qty, c.bonus), c.message);
        EXPECT_EQ(Snapshot(), before);
    }
    ExpectSound();
}

// The source: a typed number of a deleted, postponed, unknown or other store's invoice names
// no vendor and the save refuses it; the picker lists this store's live bought invoices.
TEST_P(PurchaseRejectTest, TheSourceIsALiveBoughtInvoiceOfThisStore) {
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 23, 3, kBought, {{"A2", Currency(1), Currency(2)}}, true, 1);
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 24, 3, kBought, {{"A2", Currency(1), Currency(2)}});
    ASSERT_TRUE(Stock().DelTransaction(1, 5, 24)) << Stock().ErrorMsg;
    for (const char* typed : {"23", "24", "99", "22"}) {
        SCOPED_TRACE(typed);
        auto& f = Open<TPurchaseReject>();
        Type(Ui(), f.xSerial_id, typed);
        EXPECT_EQ(f.db1.FieldByName("Vendor_id").AsInteger(), 0);
        EXPECT_EQ(f.db1.FieldByName("Store_id").AsInteger(), 0);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "Incorrect purchase invoice number.");
        EXPECT_EQ(Count("Trans_a", "Trans_type = 6"), 0);
        Ui().CloseForm(f);
    }
    auto& f = Open<TPurchaseReject>();
    Ui().Click(f.btnInvoice);
    auto* picker = dynamic_cast<TListPickerForm*>(ShownForm(Module(), "FormVendorInvoice"));
    ASSERT_NE(picker, nullptr);
    std::vector<int> listed;
    for (int r = 0; r < picker->List.RecordCount(); ++r) listed.push_back(picker->List.ValueOf(r, "Trans_id").AsInt());
    EXPECT_EQ(listed, (std::vector<int>{20, 21}));
    ChooseInPicker(Ui(), "FormVendorInvoice", "Trans_id", 21);
    EXPECT_EQ(f.db1.FieldByName("Serial_id").AsInteger(), 21);
    EXPECT_EQ(f.db1.FieldByName("Vendor_id").AsInteger(), 3);
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    ExpectSound();
}

// Deleting a return gives the goods, the invoice lines' returned quantities, the invoice's
// settled amount and the vendor's debit back; a return without lines but with an extra cost,
// dropped on close, takes its debit back too.
TEST_P(PurchaseRejectTest, DeletingAReturnGivesEverythingBack) {
    auto& f = NewReturn();
    ASSERT_EQ(AddLine(f, 1, "1", "1"), "");
    ASSERT_EQ(AddLine(f, 2, "4"), "");
    Type(Ui(), f.xExtra_cost, "3");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Settled(), Currency(24 + 12 + 3));
    EXPECT_EQ(Returned(1), Currency(24));
    ExpectSound();
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Attempt to delete transaction number (1).");
    EXPECT_EQ(Returned(1), Currency());
    EXPECT_EQ(Returned(2), Currency());
    EXPECT_EQ(Settled(), Currency());
    EXPECT_EQ(VendorMonth(), "0/0");
    EXPECT_EQ(StockOf("A1"), Currency(72));
    ExpectSound();

    auto& g = NewReturn(21);
    Type(Ui(), g.xExtra_cost, "5");
    Ui().Click(g.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Settled(21), Currency(5));
    Ui().CloseForm(g);
    EXPECT_EQ(Settled(21), Currency());
    EXPECT_EQ(Count("Trans_a", "Trans_type = 6 And Deleted = 0"), 0);
    ExpectSound();
}

// A saved return moved to another invoice takes its net cost back from the invoice it had;
// a new date carries the lines' item-ledger months with it; a posted return refuses changes.
TEST_P(PurchaseRejectTest, ASourceOrDateChangeAndAPostedReturn) {
    auto& f = NewReturn(20);
    Type(Ui(), f.xExtra_cost, "5");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    ASSERT_EQ(Settled(20), Currency(5));
    Type(Ui(), f.xSerial_id, "21");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Settled(20), Currency());
    EXPECT_EQ(Settled(21), Currency(5));
    ExpectSound();

    ASSERT_EQ(AddLine(f, 1, "2"), "");
    Ui().Run([&] {
        f.db1.Edit();
        f.db1.FieldByName("Serial_id").SetValue(20);
    });
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Changing the invoice is not allowed, the return has items.");
    EXPECT_EQ(f.db1.FieldByName("Serial_id").AsInteger(), 21);
    Ui().Run([&] {
        f.db1.Edit();
        f.db1.FieldByName("Trans_date").SetValue(20240415);
    });
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Db().Scalar("Select Trans_date From Trans_b Where Trans_type = 6").AsInt(), 20240415);
    EXPECT_EQ(Moves("Vendors_ledger", 3, 202404), "9/0");  // 2 x 2 + 5
    ExpectSound();

    Db().Execute("Update Trans_a Set Posted = 1 Where Trans_type = 6");
    Ui().Click(f.btnRefresh);
    const std::string posted = "Editing or deleteing is not allowed because this transaction is posted to Accounts.";
    Type(Ui(), f.xRemarks, "late");
    EXPECT_EQ(TakeMessage(), posted);
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), posted);
    ExpectSound();
}

// The net cost rounded by the firm's settings: 10.2 becomes 10.5 to the next half, 10 to
// the nearest whole unit; 10.5 stays; 10.7 becomes 11 (4 x 2 returned, the rest extra cost).
TEST_P(PurchaseRejectTest, TheNetCostIsRoundedByTheSettings) {
    struct Case {
        bool nearest, half;
        const char *extra, *net;
    };
    for (const Case& c : {Case{false, true, "2.2", "10.5"}, Case{true, false, "2.2", "10"},
                          Case{false, true, "2.5", "10.5"}, Case{false, true, "2.7", "11"}}) {
        SCOPED_TRACE(std::string(c.extra) + (c.nearest ? " nearest" : " half"));
        SaveFirmSetting(163, "UseTotalsAproxNearstInt", c.nearest);
        SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", c.half);
        auto& f = NewReturn(21);
        ASSERT_EQ(AddLine(f, 1, "4"), "");
        Type(Ui(), f.xExtra_cost, c.extra);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(f.db1.FieldByName("Net_cost").AsCurrency(), *Currency::Parse(c.net));
        EXPECT_EQ(Settled(21), *Currency::Parse(c.net));
        ExpectSound();
        Ui().Click(f.btnDel);
        TakeMessage();
        EXPECT_EQ(Settled(21), Currency());
        Ui().CloseForm(f);
    }
}

// A saved return keeps what it is debited while nothing it is figured from changes: a unit
// of 4 x 2 with an extra cost of 0.20 saved at 2.50 under half-unit rounding, saved again
// (its remarks alone typed) after the firm stopped rounding, stays at 2.50 on the vendor and
// the invoice; its extra cost retyped, it is figured afresh under the rounding of now.
TEST_P(PurchaseRejectTest, AReturnSavedAgainWithItsFiguresUnchangedKeepsItsNetCost) {
    SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", true);
    auto& f = NewReturn(21);
    ASSERT_EQ(AddLine(f, 1, "1"), "");
    Type(Ui(), f.xExtra_cost, "0.2");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    ASSERT_EQ(Settled(21), *Currency::Parse("2.5"));
    SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", false);
    Type(Ui(), f.xRemarks, "checked");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(f.db1.FieldByName("Remarks").AsString(), "checked");
    EXPECT_EQ(f.db1.FieldByName("Net_cost").AsCurrency(), *Currency::Parse("2.5"));
    EXPECT_EQ(Settled(21), *Currency::Parse("2.5"));
    Type(Ui(), f.xExtra_cost, "0.3");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Settled(21), *Currency::Parse("2.3"));
    ExpectSound();
}

// Returns taken a unit at a time credit in all what the invoice charged under the firm's
// rounding of totals: 4 x 2.25 charged 9; each unit back alone would round to 2, 8 in all,
// but each return is rounded with the invoice's other returns: 2, 3, 2 and 2.
TEST_P(PurchaseRejectTest, ReturnsOneUnitAtATimeCreditWhatTheInvoiceCharged) {
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 23, 3, kBought, {{"A2", Currency(4), *Currency::Parse("2.25")}});
    SaveFirmSetting(163, "UseTotalsAproxNearstInt", true);
    std::vector<Currency> nets;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        auto& f = NewReturn(23);
        ASSERT_EQ(AddLine(f, 1, "1"), "");
        nets.push_back(f.db1.FieldByName("Net_cost").AsCurrency());
    }
    EXPECT_EQ(nets, (std::vector<Currency>{Currency(2), Currency(3), Currency(2), Currency(2)}));
    EXPECT_EQ(Returned(1, 23), Currency(4));
    EXPECT_EQ(Settled(23), Currency(9));
    ExpectSound();
}

// An invoice number past 16 bits is a return's source like any other, on both engines.
TEST_P(PurchaseRejectTest, ASourceNumberPast16Bits) {
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 40124, 3, kBought, {{"A2", Currency(4), Currency(2)}});
    auto& f = NewReturn(40124);
    ASSERT_EQ(AddLine(f, 1, "1"), "");
    EXPECT_EQ(Header("Serial_id", f.CurrentNumber(), 6).AsInt(), 40124);
    EXPECT_EQ(Returned(1, 40124), Currency(1));
    ExpectSound();
}

// The command needs a branch and the Open right.
TEST_P(PurchaseRejectTest, OpensFromItsCommand) {
    Session().LoginStaff({{"Purchase_Reject", false}});
    Ui().Run([] { CallRegisteredProc("PurchaseReject"); });
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    LoginStaff();
    Ui().Run([] { CallRegisteredProc("PurchaseReject"); });
    auto* f = dynamic_cast<TPurchaseReject*>(ShownForm(Module(), "PurchaseReject"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->db1.State(), TDataSetState::dsInsert);
    EXPECT_EQ(f->db1.FieldByName("Trans_type").AsInteger(), 6);
}

// Paid and bonus units are limited apart over every return of the invoice line: after 5
// paid cartons went back, a sixth (the room the bonus carton leaves) cannot go back as
// paid; the bonus carton goes back as bonus. Of a line of 1 paid and 2 bonus pieces, a
// bonus piece cannot go back as a third bonus one after two went back. The vendor is
// debited the paid units alone.
TEST_P(PurchaseRejectTest, PaidAndBonusUnitsGoBackApartOverEveryReturn) {
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 25, 3, kBought,
                        {{"A2", Currency(1), Currency(4), 1, Currency(1), Currency(2)}});
    auto& f = NewReturn();
    ASSERT_EQ(AddLine(f, 1, "3"), "");
    ASSERT_EQ(AddLine(f, 1, "2"), "");
    auto another = [&](int invoice) {
        Ui().Click(f.btnAdd);
        Type(Ui(), f.xSerial_id, std::to_string(invoice));
        Ui().Click(f.btnSave);
        ASSERT_EQ(TakeMessage(), "");
    };
    another(20);
    const std::string before = Snapshot();
    EXPECT_EQ(AddLine(f, 1, "1"), "The Quantity Is greater than Bil bill quantity ");
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(AddLine(f, 1, "0", "1"), "");
    EXPECT_EQ(Returned(1), Currency(72));
    EXPECT_EQ(Settled(), Currency(120));

    another(25);
    ASSERT_EQ(AddLine(f, 1, "0", "2"), "");
    another(25);
    EXPECT_EQ(AddLine(f, 1, "0", "1"), "The Bonus Quantity greater than Bill bonus quantity");
    ASSERT_EQ(AddLine(f, 1, "1"), "");
    EXPECT_EQ(Returned(1, 25), Currency(3));
    EXPECT_EQ(Settled(25), Currency(4));
    EXPECT_EQ(VendorMonth(), "124/0");
    ExpectSound();
}

// A return is valued as the invoice charged it: the line's tax in, the header discount's
// share out. Returned whole, one line at a time or at once, the invoice owes exactly 0 and
// the vendor's month nets to nothing; the last return takes what the earlier ones left.
TEST_P(PurchaseRejectTest, AWholeReturnSettlesItsInvoiceExactly) {
    struct Case {
        const char* name;
        int invoice, qty;
        const char *cost, *tax, *disc, *net;
        std::vector<const char*> returns;  // the paid quantity of each return, in turn
    };
    for (const Case& c : {Case{"15 % tax", 30, 2, "100", "15", "0", "230", {"2"}},
                          Case{"10 % header discount", 31, 2, "100", "0", "20", "180", {"1", "1"}},
                          Case{"a third each", 32, 3, "10", "0", "10", "20", {"1", "1", "1"}},
                          Case{"tax and discount", 33, 3, "3.3333", "0.5", "1", "10.4999", {"2", "1"}}}) {
        SCOPED_TRACE(c.name);
        const Currency qty(c.qty), cost = *Currency::Parse(c.cost), tax = *Currency::Parse(c.tax),
                                   disc = *Currency::Parse(c.disc), net = *Currency::Parse(c.net);
        tallyra::testing::SeedPurchaseInvoice(Stock(), Cash(), 1, 5, c.invoice, 3, kBought, {{"A2", qty, cost}});
        const Currency items = qty * (cost + tax);
        Db().Execute("Update Trans_b Set TaxAmount = ? Where Store_id = 1 And Trans_type = 5 And Trans_id = ?",
                     {tax.ToDouble(), c.invoice});
        Db().Execute(
            "Update Trans_a Set Items_cost = ?, TaxAmount = ?, Disc_a = ?, Net_cost = ? Where Store_id = 1 And "
            "Trans_type = 5 And Trans_ID = ?",
            {items, (qty * tax).ToDouble(), disc, net, c.invoice});
        ASSERT_EQ(items - disc, net);
        ASSERT_TRUE(Cash().UpdateVendorLedger(3, 3, kBought, kBought, Currency(), net - qty * cost, false));
        ExpectSound();
        for (const char* back : c.returns) {
            auto& f = NewReturn(c.invoice);
            ASSERT_EQ(AddLine(f, 1, back), "");
        }
        EXPECT_EQ(Settled(c.invoice), net);
        EXPECT_EQ(
            Db().Scalar("Select Sum(Net_cost) From Trans_a Where Trans_type = 6 And Serial_id = ? And Deleted = 0",
                        {c.invoice})
                .AsCurrency(),
            net);
        ExpectSound();
    }
}

// A return holding only an extra cost leaves its invoice's amount at 7.5: the invoice's
// own saves (a line and its totals, a header change) still go through, and its paid
// amount is still checked when it is changed.
TEST_P(PurchaseRejectTest, AReturnsExtraCostNeverLocksItsInvoice) {
    auto& r = NewReturn(21);
    Ui().Run([&] {
        r.db1.Edit();
        r.db1.FieldByName("Extra_cost").SetValue(*Currency::Parse("7.5"));
    });
    Ui().Click(r.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Settled(21), *Currency::Parse("7.5"));

    auto& f = Open<TPurchaseInvoice>();
    Ui().Run([&] { f.OpenOn(21); });
    ASSERT_EQ(f.CurrentNumber(), 21);
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A6");
    TypeCell(Ui(), f, "Qty", "2");
    TypeCell(Ui(), f, "Cost", "3");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Items_cost", 21).AsCurrency(), Currency(14));
    Ui().Run([&] {
        f.db1.Edit();
        f.db1.FieldByName("Remarks").SetValue(std::string("checked"));
    });
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Remarks", 21).AsString(), "checked");
    Ui().Run([&] {
        f.db1.Edit();
        f.db1.FieldByName("Amount").SetValue(*Currency::Parse("-1"));
    });
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "The paid amount must not be negative.");
    Ui().Click(f.btnCancel);
    EXPECT_EQ(Settled(21), *Currency::Parse("7.5"));
    ExpectSound();
}

TALLYRA_DB_ENGINES(PurchaseRejectTest);
