// The till through its screen: opening on the user's own empty sale, scanning codes and
// barcodes, paying in cash, by card or both (the sale's vouchers and the terminal's box),
// the receipt, the keys, the refusals that leave everything as it was, and what a paid or
// returned sale no longer allows.
#include "pos/Pos_Invoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "common/DateTexts.h"
#include "common/Registries.h"
#include "common/StoredVersions.h"
#include "masterdata/Select_Item.h"
#include "pos/PosTestSupport.h"
#include "testing/PrintedFigures.h"
#include "testing/RowWrites.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;

namespace {

class PosInvoiceTest : public tallyra::testing::PosTest {
protected:
    int Month() { return TodayIntDate() / 100; }
    // Two lines scanned: A1 (3) by its barcode and A4 (2) by its code.
    TPosInvoice& SaleOfFive() {
        Receive("A1", 10);
        Receive("A4", 10);
        auto& f = Till();
        Scan(f, "6001");
        EXPECT_EQ(TakeMessage(), "");
        Scan(f, "A4");
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
    void Pay(TPosInvoice& f, const std::string& cash, const std::string& card = "") {
        if (!Editing(f)) Ui().Run([&] { f.db1.Edit(); });
        if (!cash.empty()) Type(Ui(), f.xAmount_Cash, cash);
        if (!card.empty()) Type(Ui(), f.xAmount_Credit, card);
        Ui().Click(f.btnSave);
    }
    // Every value the grid holds for the sale's stored lines is the one a fresh read of
    // them gives, of the same kind.
    void ExpectGridAsStored(TPosInvoice& f) {
        const db::RecordSet stored = Db().Query(
            "Select b.*, i.Name_a As ItemNameA, i.Name_e As ItemNameE, i.Use_date As ItemUseDate, u.Name_a As "
            "UnitNameA, u.Name_e As UnitNameE From Trans_pos_b b Left Join Items i On i.Item_id = b.Item_id Left Join "
            "LUnit u On u.Item_id = b.Unit_id Where b.Trans_id = ? Order By b.Row_id",
            {f.CurrentNumber()});
        ASSERT_GE(size_t(f.db2.RecordCount()), stored.RowCount());
        for (size_t row = 0; row < stored.RowCount(); ++row)
            for (int column = 0; column < stored.FieldCount(); ++column) {
                TField* shown = f.db2.FindField(stored.Field(column).name);
                ASSERT_NE(shown, nullptr) << stored.Field(column).name;
                EXPECT_EQ(f.db2.RowValue(int(row), shown->Index()), stored.Value(row, column))
                    << "line " << row + 1 << ", " << stored.Field(column).name;
            }
    }
    static bool Editing(TPosInvoice& f) {
        return f.db1.State() == TDataSetState::dsEdit || f.db1.State() == TDataSetState::dsInsert;
    }
    static std::string FileText(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace

TEST_P(PosInvoiceTest, OpensOnlyAtATerminalAndTakesUpTheUsersOwnEmptySale) {
    Module().SetupData.POSNo = 0;
    Ui().Run([] { CallRegisteredProc("PosInvoice"); });
    EXPECT_NE(TakeMessage().find("not set up as a point of sale"), std::string::npos);
    if (ui::TUniForm* options = ShownForm(Module(), "GeneralOptions")) Ui().CloseForm(*options);
    EXPECT_EQ(ShownForm(Module(), "PosInvoice"), nullptr);

    // Another cashier's empty sale of today at this terminal is not taken.
    Db().Execute(
        "Insert Into Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, User_id, Deleted, Posted) "
        "Values (1, 1, 7, 5, ?, 3, 0, 0)",
        {TodayIntDate()});
    Module().SetupData.POSNo = 1;
    Ui().Run([] { CallRegisteredProc("PosInvoice"); });
    EXPECT_EQ(TakeMessage(), "");
    auto* f = dynamic_cast<TPosInvoice*>(ShownForm(Module(), "PosInvoice"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CurrentNumber(), 6);
    EXPECT_EQ(Sale("Cashier_id", 6).AsInt(), 1);
    EXPECT_EQ(Sale("User_id", 6).AsInt(), 2);
    EXPECT_EQ(Db().Scalar("Select Is_active From POS Where POS_id = 1").AsInt(), 0);
    // Closed without lines, the sale goes; the user's own empty one is taken up next time.
    Ui().CloseForm(*f);
    EXPECT_EQ(Count("Trans_pos_a", "Trans_id = 6"), 0);
    Db().Execute(
        "Insert Into Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, User_id, Deleted, Posted) "
        "Values (1, 1, 7, 7, ?, 2, 0, 0)",
        {TodayIntDate()});
    auto& g = Till();
    EXPECT_EQ(g.CurrentNumber(), 7);
    EXPECT_EQ(Count("Trans_pos_a"), 2);
    ExpectSound();
}

TEST_P(PosInvoiceTest, ScannedLinesPaidInCashPrintTheReceiptAndStartTheNextSale) {
    auto& f = SaleOfFive();
    EXPECT_EQ(Lines(f.CurrentNumber()), 2);
    EXPECT_EQ(Sale("Items_cost", 1).AsCurrency(), Currency(5));
    EXPECT_EQ(StockOf("A1"), Currency(9));
    EXPECT_EQ(Db().Scalar("Select Item_id From Trans_pos_b Where Row_id = 1").AsString(), "A1");
    // The next line waits at the item code.
    EXPECT_EQ(f.db2.State(), TDataSetState::dsInsert);
    EXPECT_EQ(f.G.Col(), 0);
    Ui().SetChecked(f.chkPrint, true);
    Ui().Key(f.G, "F11");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Sale("Amount_Cash", 1).AsCurrency(), Currency(5));
    EXPECT_EQ(Count("POS_Vouchers",
                    "POS_id = 1 And Trans_type = 0 And Trans_id = 1 And Pay_mode = 0 And Source_type = 7 And "
                    "Source_id = 1 And Credits = 5 And Cashier_id = 1"),
              1);
    EXPECT_EQ(Sale("V_Cash_Id", 1).AsInt(), 1);
    EXPECT_EQ(Box(1, Month()), Currency(5));
    // The receipt: printed once by the browser, a roll 80 mm wide.
    EXPECT_EQ(f.pdfReceipt.PrintCount(), 1);
    const std::string pdf = FileText(f.pdfReceipt.File());
    EXPECT_TRUE(std::regex_search(pdf, std::regex(R"(/MediaBox \[ ?0 0 226\.77)"))) << pdf.substr(0, 600);
    EXPECT_NE(tallyra::testing::PdfText(f.pdfReceipt.File()).find("Apple juice"), std::string::npos);
    // The next sale is open and numbered.
    EXPECT_EQ(f.CurrentNumber(), 2);
    EXPECT_EQ(f.db2.State(), TDataSetState::dsInsert);
    ExpectSound();
}

TEST_P(PosInvoiceTest, PaymentsBecomeTheSalesVouchersAndFollowTheirAmounts) {
    auto& f = SaleOfFive();
    // A card amount above the net is refused; nothing is paid.
    Pay(f, "", "6");
    EXPECT_EQ(TakeMessage(), "Paid Amount greater than net cost.  ");
    Ui().Click(f.btnCancel);
    EXPECT_EQ(Count("POS_Vouchers"), 0);
    // 4 by card and 4 in cash on 5: the cash is what the net leaves, 3 handed back.
    Ui().SetChecked(f.chkPrint, true);
    Pay(f, "4", "4");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Sale("Amount_Credit", 1).AsCurrency(), Currency(4));
    EXPECT_EQ(Sale("Amount_Cash", 1).AsCurrency(), Currency(1));
    // The receipt printed at once says what was handed back.
    EXPECT_NE(tallyra::testing::PdfText(f.pdfReceipt.File()).find("-3"), std::string::npos);
    // Card and cash draw their numbers from one sequence; only the cash is in the box.
    EXPECT_EQ(Count("POS_Vouchers", "Trans_type = 0 And Pay_mode = 2 And Credits = 4"), 1);
    EXPECT_EQ(Count("POS_Vouchers", "Trans_type = 0 And Pay_mode = 0 And Credits = 1"), 1);
    EXPECT_EQ(Box(1, Month()), Currency(1));
    EXPECT_EQ(f.CurrentNumber(), 2);

    // A partly paid sale takes more payment, the box following; emptied, the voucher goes.
    Receive("A1", 10);
    Scan(f, "A1");
    Pay(f, "1");
    ASSERT_EQ(TakeMessage(), "");
    Ui().Run([&] { f.OpenOn(2); });
    Pay(f, "2");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Sale("Amount_Cash", 2).AsCurrency(), Currency(2));
    EXPECT_EQ(Box(1, Month()), Currency(3));
    Ui().Run([&] { f.OpenOn(2); });
    Pay(f, "0");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("POS_Vouchers", "Source_id = 2"), 0);
    EXPECT_TRUE(Sale("V_Cash_Id", 2).IsNothing());
    EXPECT_EQ(Box(1, Month()), Currency(1));
    // Printed later, a paid sale's receipt shows its remainder, not the change.
    Ui().Run([&] { f.OpenOn(1); });
    const int printed = f.pdfReceipt.PrintCount();
    Ui().Click(f.btnPrint);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(f.pdfReceipt.PrintCount(), printed + 1);
    EXPECT_EQ(tallyra::testing::PdfText(f.pdfReceipt.File()).find("-3"), std::string::npos);
    ExpectSound();
}

// Till 2 reaches till 1's unpaid sale through its list and presses F11: the payment is
// refused, for the sale's money goes into its own terminal's box and is taken there; neither
// box moves and the sale stays unpaid.
TEST_P(PosInvoiceTest, APaymentIsTakenAtTheSalesOwnTerminal) {
    auto& f = SaleOfFive();
    ASSERT_EQ(f.CurrentNumber(), 1);
    Ui().CloseForm(f);
    Module().SetupData.POSNo = 2;
    auto& g = Till();
    Ui().Click(g.btnFirst);
    ASSERT_EQ(g.db1.FieldByName("Cashier_id").AsInteger(), 1);
    Ui().Key(g.G, "F11");
    EXPECT_EQ(TakeMessage(), "This sale is another terminal's: its payment is taken at that terminal.");
    Ui().Click(g.btnCancel);
    TakeMessage();
    EXPECT_EQ(Db().Scalar("Select Coalesce(Amount_Cash, 0) From Trans_pos_a Where Trans_type = 7 And Cashier_id = 1 "
                          "And Trans_id = 1")
                  .AsCurrency(),
              Currency());
    EXPECT_EQ(Count("POS_Vouchers"), 0);
    EXPECT_EQ(Box(1, Month()), Currency());
    EXPECT_EQ(Box(2, Month()), Currency());
    ExpectSound();
}

TEST_P(PosInvoiceTest, BadInputIsRefusedAndWritesNothing) {
    Receive("A1", 10);
    auto& f = Till();
    // The server's own checks, whatever the browser sent.
    struct TCase {
        const char* field;
        double value;
        const char* message;
    };
    const TCase cases[] = {
        {"Qty", 0, "Invalid quantity."},
        {"Qty", 0.5, "Invalid quantity."},
        {"Price", -1, "Invalid price."},
        {"Disc_a", 4, "Invalid discount percentage or amount."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.field);
        TypeCell(Ui(), f, "Item_id", "A1");
        Ui().Run([&] { f.db2.FieldByName(c.field).SetValue(Currency::FromDouble(c.value)); });
        Ui().Key(f.G, "F12");
        EXPECT_EQ(TakeMessage(), c.message);
        Ui().Key(f.G, "z", false, true);
        EXPECT_EQ(f.db2.State(), TDataSetState::dsBrowse);
        Ui().Click(f.btnAdd2);
    }
    // The quantity cell takes digits only: a fraction or letters never reach it.
    TypeCell(Ui(), f, "Item_id", "A1");
    for (const char* typed : {"0.5", "abc"}) {
        TypeCell(Ui(), f, "Qty", typed);
        TakeMessage();
        EXPECT_EQ(f.db2.FieldByName("Qty").AsCurrency(), Currency(1)) << typed;
    }
    Ui().Key(f.G, "z", false, true);
    for (const char* code : {"ZZZ", "ABC$12$251331", "A2"}) {
        SCOPED_TRACE(code);
        Ui().Click(f.btnAdd2);
        Scan(f, code);
        EXPECT_NE(TakeMessage(), "");
        Ui().Key(f, "z", false, true);
    }
    EXPECT_EQ(Count("Trans_pos_b"), 0);
    EXPECT_EQ(StockOf("A1"), Currency(10));
    EXPECT_EQ(Sale("Items_cost", f.CurrentNumber()).AsCurrency(), Currency());
    ExpectSound();
}

TEST_P(PosInvoiceTest, KeysDoWhatTheirCaptionsSay) {
    Receive("A1", 10);
    auto& f = Till();
    Scan(f, "A1");
    Scan(f, "A1");
    ASSERT_EQ(Lines(1), 2);
    // Ctrl+Z drops the line being typed; Ctrl+Del deletes the current line.
    TypeCell(Ui(), f, "Item_id", "A1");
    Ui().Key(f.G, "z", false, true);
    EXPECT_EQ(f.db2.State(), TDataSetState::dsBrowse);
    Ui().Key(f.G, "Delete", false, true);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Lines(1), 1);
    EXPECT_EQ(StockOf("A1"), Currency(9));
    // F12 in the grid saves the line typed.
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A1");
    Ui().Key(f.G, "F12");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Lines(1), 2);
    // F8 goes to the cash amount, where Enter saves: paid, the next sale starts.
    Ui().Key(f.G, "F8");
    Ui().Run([&] { f.db1.Edit(); });
    Type(Ui(), f.xAmount_Cash, "6");
    Ui().Key(f.xAmount_Cash, "Enter");
    // The next customer's first scan goes into the next sale's line, not the cash box.
    const nlohmann::json answer = nlohmann::json::parse(Ui().LastAnswer());
    int focused = 0;
    for (const auto& op : answer["ops"])
        if (op["op"] == "focus") focused = op["id"];
    EXPECT_EQ(focused, f.G.Id());
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Sale("Amount_Cash", 1).AsCurrency(), Currency(6));
    EXPECT_EQ(f.CurrentNumber(), 2);
    // F9 pays the next sale by card; F11 then does nothing more.
    Scan(f, "6001");
    Ui().Key(f.G, "F9");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Sale("Amount_Credit", 2).AsCurrency(), Currency(3));
    EXPECT_EQ(Box(1, Month()), Currency(6));
    ExpectSound();
}

TEST_P(PosInvoiceTest, APaidOrReturnedSaleKeepsItsLines) {
    Receive("A1", 10);
    auto& f = Till();
    Scan(f, "A1");
    Ui().Key(f.G, "F11");
    ASSERT_EQ(TakeMessage(), "");
    Ui().Run([&] { f.OpenOn(1); });
    EXPECT_EQ(f.CurrentNumber(), 1);
    // The grid and its toolbar are shut; a delete that gets through is refused.
    EXPECT_TRUE(f.G.ReadOnly());
    Ui().Run([&] { f.DeleteLineAsked(); });
    EXPECT_EQ(TakeMessage(), "Some payments or some items has been rejected. Can't delete or edit .");
    EXPECT_EQ(Lines(1), 1);
    // Settled: the header refuses too.
    Type(Ui(), f.xRemarks, "late");
    EXPECT_EQ(TakeMessage(), "Some payments or some items has been rejected. Can't delete or edit .");
    ExpectSound();
    // A sale a return has touched changes no more, paid in part or not at all.
    Db().Execute("Update Trans_pos_a Set Amount_Cash = 1, AmountRejected = 2, Net_cost = 3 Where Trans_id = 1");
    Ui().Run([&] { f.OpenOn(1); });
    Type(Ui(), f.xRemarks, "late");
    EXPECT_EQ(TakeMessage(), "Some quantity has been rejected. Can't edit or delete record.");
    EXPECT_EQ(Count("POS_Vouchers"), 1);
}

TEST_P(PosInvoiceTest, GotoCustomerBindsTheTypedText) {
    Receive("A1", 10);
    auto& f = Till();
    Scan(f, "A1");
    Ui().Run([&] { f.db1.Edit(); });
    Type(Ui(), f.xRemarks, "O'Hara shop");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    Ui().Click(f.btnAdd);
    ASSERT_EQ(f.CurrentNumber(), 2);
    const TDocGoto& customer = f.Member().Goto.back();
    for (const char* found : {"O'Hara", "o'h*shop"}) {
        Ui().Run([&] { f.GotoText(customer, found); });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(f.CurrentNumber(), 1) << found;
        Ui().Run([&] { f.OpenOn(2); });
    }
    Ui().Run([&] { f.GotoText(customer, "' Or 1=1 --"); });
    EXPECT_EQ(TakeMessage(), "The specified record number not found.");
    ExpectSound();
}

TEST_P(PosInvoiceTest, AScannedBatchCodeFillsItsBatchAndSavesTheLine) {
    Module().SetupData.UseExpireDate = true;
    Db().Execute("Update Items Set Use_date = 1 Where Item_id = 'A1'");
    Receive("A1", 5, 1, 12, 20250131);
    auto& f = Till();
    EXPECT_EQ(f.G.Columns().size(), 12u);
    TypeCell(Ui(), f, "Item_id", "A1$12$250131");
    Ui().Key(f.G, "Space");
    EXPECT_EQ(TakeMessage(), "");
    const db::RecordSet line = Db().Query("Select Item_id, Batch_id, Exp_date, Qty_out From Trans_pos_b");
    ASSERT_EQ(line.RowCount(), 1u);
    EXPECT_EQ(line.Value(0, 0).AsString(), "A1");
    EXPECT_EQ(line.Value(0, 1).AsInt(), 12);
    EXPECT_EQ(line.Value(0, 2).AsInt(), 20250131);
    EXPECT_EQ(StockOf("A1"), Currency(4));
    ExpectSound();
}

// A kit's scan takes its parts; a short store, an item held only in batches scanned
// without one, and an item never stocked are refused in the engine's words and leave the
// sale and the stock as they were (the save of a scan holds its take back to the commit).
TEST_P(PosInvoiceTest, AScanTakesWhatTheStoreHoldsOrIsRefusedInTheEnginesWords) {
    Receive("A1", 1);
    Receive("A6", 3, 1, 12);
    Db().Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values ('A3', 'A1', 1)");
    auto& f = Till();
    Scan(f, "A3");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockOf("A1"), Currency());
    const std::string tag = std::string(kOutFromStockTag) + "\r\n";
    const std::string balanceOfA1 =
        tag + "Balance of item (A1 - Apple juice ) is (0) disallow operation to be completed. ";
    const std::pair<const char*, std::string> refused[] = {
        {"A1", balanceOfA1},
        {"A3", balanceOfA1},  // the kit's part
        {"A6", tag + "Choose a batch: item (A6 - Pepsi 330) is kept by batches; this store's batches hold (3) of it."},
        {"A4", tag + "Out of stock for item."},
    };
    for (const auto& [code, message] : refused) {
        SCOPED_TRACE(code);
        if (f.db2.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd2);
        Scan(f, code);
        EXPECT_EQ(TakeMessage(), message);
        Ui().Key(f, "z", false, true);
    }
    EXPECT_EQ(Lines(f.CurrentNumber()), 1);
    EXPECT_EQ(StockOf("A1"), Currency());
    EXPECT_EQ(StockOf("A6"), Currency(3));
    ExpectSound();
}

// A scan asks the server little: once the code is typed, Enter saves the line with the
// item and the user's stores read once and its rows sent together. What is read once
// still follows the firm's changes: a store withdrawn from the user meanwhile refuses the
// next scan, and a price changed meanwhile is the one charged. The grid shows the lines
// as stored.
TEST_P(PosInvoiceTest, AScanWaitsForTheServerAFewTimesAndStillSeesChanges) {
    // The server: the claims and reads in one trip (the line's number read with the item's
    // claim, the sale's lines so far after the header's claim), the stock take, the rows
    // written with the header's totals and the commit; the header and the lines shown as
    // the unit left them. The file database: one statement a trip. On both, the sale's
    // header is written once a scan, for its totals: its claim only holds it. Before the
    // next line's right is tested, one read of the accounts' version, sent with the commit:
    // a right an administrator took away meanwhile is not granted. The business rules over
    // what the scan touched are checked as it commits: on the server two statements, no trip
    // of their own (its keys emptied with the BEGIN, the check sent with the commit); on the
    // file four (the gate's schema read and emptied table before the unit, the kinds of key
    // the unit touched, and the check of their rules alone: the file has no trips to save, and
    // a rule passed over inside the check still cost it its plan's start). The
    // stock the scan took is held on the days after today by one more statement: on the
    // server taken with the commit, on the file one trip.
    const bool server = Db().Engine() == db::EngineType::Postgres;
    const uint64_t scanStatements = server ? 14 : 18, scanTrips = server ? 2 : 18;
    Receive("A1", 10);
    Receive("A4", 10);
    tallyra::testing::RowWrites headerWrites(Db(), "Trans_pos_a");
    auto& f = Till();
    Scan(f, "6001");  // the session's first scan prepares its statements
    ASSERT_EQ(TakeMessage(), "");
    for (const char* code : {"A4", "6001", "A4"}) {
        TypeCell(Ui(), f, "Item_id", code);
        headerWrites.Taken();
        const db::Traffic before = Db().Sent();
        Ui().Key(f.G, "Enter");
        const db::Traffic used = Db().Sent() - before;
        ASSERT_EQ(TakeMessage(), "") << code;
        EXPECT_EQ(headerWrites.Taken(), 1) << code << ": the sale's header rows written";
        EXPECT_LE(used.statements, scanStatements) << code << ": " << used.statements << " statements";
        EXPECT_LE(used.roundTrips, scanTrips) << code << ": " << used.roundTrips << " round trips";
    }
    EXPECT_EQ(Lines(1), 4);
    // The header shows the totals as stored, and the lines their numbers in turn.
    for (const char* total : {"Items_cost", "Net_cost"})
        EXPECT_EQ(f.db1.FieldByName(total).AsCurrency(), Sale(total, 1).AsCurrency()) << total;
    EXPECT_EQ(Db().Scalar("Select Max(Row_id) From Trans_pos_b Where Trans_id = 1").AsInt(), 4);
    ExpectGridAsStored(f);

    Db().Execute("Update Items_units Set Price = 7 Where Item_id = 'A4'");
    Scan(f, "A4");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Db().Scalar("Select Price From Trans_pos_b Where Trans_id = 1 And Row_id = 5").AsCurrency(), Currency(7));

    Db().Execute("Delete From Stores_user Where User_id = 2 And Store_id = 1");
    const Currency stock = StockOf("A1");
    Scan(f, "6001");
    EXPECT_EQ(TakeMessage(), "Store 1 is not one of your stores.");
    EXPECT_EQ(Lines(1), 5);
    EXPECT_EQ(StockOf("A1"), stock);
    ExpectSound();
}

// The accounts' version a scan reads with its commit is the one the next line's right is
// tested on: the right to add taken away by an administrator between two scans lets the
// scanned line be saved, then keeps the next one from opening; given back, the till goes on.
TEST_P(PosInvoiceTest, ARightTakenAwayMidSaleHoldsAtTheNextScan) {
    Receive("A1", 10);
    auto& f = Till();
    Scan(f, "A1");
    ASSERT_EQ(TakeMessage(), "");
    auto setAddRight = [&](bool add) {
        Db().Execute("Delete From secUsersList Where User_id = 2");
        Db().Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, 'Pos_Invoice', ?)",
                     {add ? 15 : 13});
        RaiseStoredVersion(Db(), TStoredVersion::Accounts);
    };
    setAddRight(false);
    Scan(f, "A1");
    EXPECT_EQ(TakeMessage(), "Sorry, you are not permitted to add.");
    EXPECT_EQ(Lines(f.CurrentNumber()), 2);
    EXPECT_NE(f.db2.State(), TDataSetState::dsInsert);
    setAddRight(true);
    Ui().Click(f.btnAdd2);
    ASSERT_EQ(TakeMessage(), "");
    Scan(f, "A1");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Lines(f.CurrentNumber()), 3);
    EXPECT_EQ(StockOf("A1"), Currency(7));
    ExpectSound();
}

// A code typed into the item cell fills the line from one read of the server (one
// statement on the file database): by barcode or by item number, the item, its unit, the
// unit's price, the names, the date flag and the store's balance, as the tables hold them
// at that moment, so a price changed between two codes is the one the next shows. An
// unknown code is refused as ever, and a barcode two items share opens the picker on them.
TEST_P(PosInvoiceTest, ATypedCodeFillsTheLineFromOneRead) {
    Receive("A1", 10);
    Receive("A4", 5);
    auto& f = Till();
    auto unitPrice = [&](const std::string& item) { return OwnUnitFigure("Price", item); };
    auto expectLineOf = [&](const std::string& item) {
        ExpectLineOfItem(f, item);
        EXPECT_EQ(f.db2.FieldByName("Price").AsCurrency(), unitPrice(item));
        EXPECT_EQ(f.db2.FieldByName("ItemUseDate").AsInteger(),
                  Db().Scalar("Select Use_date From Items Where Item_id = ?", {item}).AsInt());
        EXPECT_EQ(f.lblCurItemLedger.Caption, StockOf(item).ToString());
    };
    struct TCase {
        const char* code;
        const char* item;
    };
    for (const TCase& c : {TCase{"6001", "A1"}, TCase{"A4", "A4"}, TCase{"6004", "A4"}}) {
        SCOPED_TRACE(c.code);
        TypeCodeInOneRead(f, c.code);
        EXPECT_EQ(TakeMessage(), "");
        expectLineOf(c.item);
        Ui().Key(f.G, "Enter");
        ASSERT_EQ(TakeMessage(), "");
    }
    // Another user's new price, then the next code.
    Db().Execute("Update Items_units Set Price = 7 Where Item_id = 'A4' And Unit_id = 1");
    TypeCodeInOneRead(f, "A4");
    expectLineOf("A4");
    EXPECT_EQ(f.db2.FieldByName("Price").AsCurrency(), Currency(7));
    EXPECT_EQ(f.lblCurItemLedger.Caption, "3");
    Ui().Key(f.G, "Enter");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Db().Scalar("Select Price From Trans_pos_b Where Row_id = 4").AsCurrency(), Currency(7));

    TypeCodeInOneRead(f, "ZZZ");
    EXPECT_EQ(TakeMessage(), "Incorrect item number.");
    EXPECT_TRUE(f.db2.FieldByName("ItemNameE").IsNull());
    Ui().Key(f.G, "z", false, true);

    // A barcode two items share (a database from before barcodes were unique).
    Db().Execute("Drop Index Item_barcode_Key_2");
    Db().Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A4', '6001')");
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "6001");
    TakeMessage();
    auto* picker = dynamic_cast<TUniFormSelectItem*>(tallyra::testing::ShownForm(Module(), "FormSelectItem"));
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->List.RecordCount(), 2);
    std::vector<std::string> listed;
    for (int r = 0; r < 2; ++r) listed.push_back(picker->List.ValueOf(r, "Item_id").AsString());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"A1", "A4"}));
    picker->List.Locate("Item_id", Variant("A4"));
    Ui().Key(*picker, "Enter");
    expectLineOf("A4");
    Ui().Key(f.G, "Enter");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Lines(1), 5);
    EXPECT_EQ(StockOf("A4"), Currency(1));
    ExpectSound();
}

// The receipt, in both languages: the shop's name at its head (the firm's, no header line
// being set), the extra cost, the net, the cash handed over and the card amount only when
// there is one, and what is due as an amount: the cash and card taken and the change given
// back (negative) make the net.
// A tax typed on a till line is recorded, not charged: the sale's net leaves it out, and so
// does the receipt's line, so that its lines add up to the net they stand under.
TEST_P(PosInvoiceTest, TheReceiptsLinesChargeWhatTheSaleCharges) {
    Receive("A1", 10);
    auto& f = Till();
    Ui().SetChecked(f.chkPrint, true);
    TypeCell(Ui(), f, "Item_id", "A1");
    TypeCell(Ui(), f, "Qty", "2");
    TypeCell(Ui(), f, "Price", "3");
    TypeCell(Ui(), f, "TaxAmount", "7.5");
    Ui().Key(f.G, "F12");
    ASSERT_EQ(TakeMessage(), "");
    Pay(f, "6");
    ASSERT_EQ(TakeMessage(), "");
    const tallyra::testing::TPrintedPage page = tallyra::testing::ReadPrintedPage(f.pdfReceipt.File());
    const std::string text = tallyra::testing::PdfText(f.pdfReceipt.File());
    EXPECT_EQ(page.Figure("Net"), Currency(6)) << text;
    EXPECT_NE(text.find("6.00"), std::string::npos) << text;
    EXPECT_EQ(text.find("21.00"), std::string::npos) << text;
    ExpectSound();
}

TEST_P(PosInvoiceTest, TheReceiptShowsWhatWasTakenAndWhatIsDueAsAmounts) {
    Module().SetupData.FirmInfo.FirmName = "Corner Shop";
    auto& f = SaleOfFive();
    Ui().SetChecked(f.chkPrint, true);
    struct Payment {
        const char *cash, *card;
        Currency shownCash, shownCard, due;
    };
    const Payment payments[] = {{"100", "", Currency(100), Currency(), Currency(-93)},
                                {"4", "4", Currency(4), Currency(4), Currency(-1)}};
    bool first = true;
    for (bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Ui().Run([&] { Module().SetRTL(arabic); });
        const char *net = arabic ? "الصافي" : "Net", *cash = arabic ? "نقدي" : "Cash",
                   *card = arabic ? "بالبطاقة" : "Card", *due = arabic ? "المتبقي" : "Due";
        for (const Payment& p : payments) {
            SCOPED_TRACE(std::string(p.cash) + " in cash, " + p.card + " by card");
            // SaleOfFive scanned the first sale; every next one is scanned the same way.
            if (!first) {
                Scan(f, "6001");
                Scan(f, "A4");
            }
            first = false;
            Ui().Run([&] { f.db1.Edit(); });
            Type(Ui(), f.xExtra_cost, "2");
            Pay(f, p.cash, p.card);
            ASSERT_EQ(TakeMessage(), "");
            const tallyra::testing::TPrintedPage page = tallyra::testing::ReadPrintedPage(f.pdfReceipt.File());
            const std::string text = tallyra::testing::PdfText(f.pdfReceipt.File());
            EXPECT_TRUE(page.Shows("Corner Shop")) << text;
            EXPECT_EQ(page.Figure(arabic ? "مصاريف إضافية" : "Extra cost"), Currency(2)) << text;
            EXPECT_EQ(page.Figure(net), Currency(7)) << text;
            EXPECT_EQ(page.Figure(cash), p.shownCash) << text;
            EXPECT_EQ(page.Figure(due), p.due) << text;
            if (p.shownCard == Currency())
                EXPECT_FALSE(page.Shows(card)) << text;
            else
                EXPECT_EQ(page.Figure(card), p.shownCard) << text;
            EXPECT_EQ(p.shownCash + p.shownCard + p.due, Currency(7));
        }
    }
    // Printed again later, the sale's remainder is due: nothing.
    Ui().Run([&] { f.OpenOn(1); });
    Ui().Click(f.btnPrint);
    EXPECT_EQ(TakeMessage(), "");
    const tallyra::testing::TPrintedPage again = tallyra::testing::ReadPrintedPage(f.pdfReceipt.File());
    EXPECT_EQ(again.Figure("Due"), Currency());
    EXPECT_EQ(again.Figure("Cash"), Currency(7));
    ExpectSound();
}

TALLYRA_DB_ENGINES(PosInvoiceTest);

// A customer's name typed into the remarks, then an item scanned: the sale keeps both,
// and the line ready for the scanner stays ready.
TEST_P(PosInvoiceTest, ARemarkTypedBeforeAScanIsKeptWithTheLine) {
    Receive("A1", 10);
    auto& f = Till();
    const int sale = f.CurrentNumber();
    Type(Ui(), f.xRemarks, "Ali");
    Scan(f, "A1");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Lines(sale), 1);
    EXPECT_EQ(Sale("Remarks", sale).AsString(), "Ali");
    Scan(f, "A1");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Lines(sale), 2);
    EXPECT_EQ(StockOf("A1"), Currency(8));
    ExpectSound();
}

// A remark typed after the scans, then a payment key at once: the key saves the remark and
// pays the whole net, and the till moves on to the next sale.
TEST_P(PosInvoiceTest, APaymentKeyAfterARemarkSavesItAndPays) {
    Receive("A1", 10);
    auto& f = Till();
    for (const char* key : {"F11", "F9"}) {
        SCOPED_TRACE(key);
        const int sale = f.CurrentNumber();
        Scan(f, "A1");
        ASSERT_EQ(TakeMessage(), "");
        Type(Ui(), f.xRemarks, std::string("paid by ") + key);
        Ui().Key(f, key);  // from the remarks box the key reaches the form
        EXPECT_EQ(TakeMessage(), "");
        const Currency net = Sale("Net_cost", sale).AsCurrency();
        EXPECT_GT(net, Currency());
        EXPECT_EQ(Sale(std::string(key) == "F11" ? "Amount_Cash" : "Amount_Credit", sale).AsCurrency(), net);
        EXPECT_EQ(Sale("Remarks", sale).AsString(), std::string("paid by ") + key);
        EXPECT_EQ(Count("POS_Vouchers", "Source_id = ? And Deleted = 0", {sale}), 1);
        EXPECT_NE(f.CurrentNumber(), sale);
    }
    EXPECT_EQ(StockOf("A1"), Currency(8));
    ExpectSound();
}

// The sale moved to another of the user's stores while its new line waits: the scan that
// follows sells from the sale's new store, under the sale.
TEST_P(PosInvoiceTest, ALineWaitingWhileTheSaleMovesStoreFollowsTheSale) {
    Db().Execute("Insert Into Stores_user (User_id, Store_id) Values (2, 2)");
    Receive("A1", 10, 2);
    auto& f = Till();
    const int sale = f.CurrentNumber();
    Type(Ui(), f.xStore_id, "2");
    Scan(f, "A1");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Sale("Store_id", sale).AsInt(), 2);
    EXPECT_EQ(Count("Trans_pos_b", "Store_id = 2 And Trans_type = 7 And Trans_id = ?", {sale}), 1);
    EXPECT_EQ(Count("Trans_pos_b"), 1);
    EXPECT_EQ(StockOf("A1", 2), Currency(9));
    ExpectSound();
}
