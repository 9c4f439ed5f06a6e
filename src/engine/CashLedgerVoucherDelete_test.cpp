/*
 * Checks that deleting a money voucher takes back what its save posted and that a refused deletion
 * changes nothing, both for office vouchers and for those of a point-of-sale terminal. Office
 * vouchers are inserted and posted through SaveVoucher, deleted through the ledger, then judged by
 * the monthly rows, the invoice's Amount and the invoice's link to the voucher. Terminal vouchers
 * are inserted without any posting, so a case that looks at terminal cash posts an opening sum
 * itself. SeedParties has to run before a customer or vendor voucher is saved, since the save
 * updates invoice rows that must already exist.
 */
#include "engine/CashLedgerTestSupport.h"
#include "engine/CashLedgerTexts.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class VoucherDeletion : public CashLedgerTest {
protected:
    // Falls in March 2024, one month after the cash seeded for February, so a voucher's movements
    // stay apart from the opening money.
    static constexpr int kDate = 20240315;
    static constexpr int kSalesInvoice = 50, kPurchaseInvoice = 60;

    // Both invoices start with Amount 0 and link 0, so after a deletion an Amount of 0 proves a
    // full reversal and a link of 0 proves the voucher was let go.
    void SeedParties() {
        AddCustomer(1);
        AddVendor(2);
        Sql("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Amount, Cust_id, Voucher_id) VALUES "
            "(1, 7, ?, ?, 0, 1, 0)",
            {kSalesInvoice, kDate});
        Sql("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Amount, Vendor_id, Voucher_id) VALUES "
            "(1, 5, ?, ?, 0, 2, 0)",
            {kPurchaseInvoice, kDate});
    }
    // What the voucher screens post when they save a voucher.
    void SaveVoucher(const TVoucherSeed& v, bool movesCash) {
        // Inserts the row only; the postings that DeleteVoucher will reverse are made by the steps
        // below.
        AddVoucher(v);
        // Posted as the screens post it: to the party its type names.
        const TVoucherParty party = VoucherParty(v.type);
        // Party 0 counts as a party, as it does in DeleteVoucher; only a missing or negative
        // number skips the posting.
        if (party == TVoucherParty::Vendor && v.vendor && *v.vendor >= 0) {
            ASSERT_TRUE(ledger.UpdateVendorLedger(*v.vendor, 0, v.date, 0, v.debits, v.credits, false));
            // Money paid to the vendor raises what is paid on the invoice: an outlay of 400 brings
            // Amount to 400, a receipt of 70 brings it to -70.
            Sql("UPDATE Trans_a SET Amount = Amount + ? - ?, Voucher_id = ? WHERE Trans_type = 5",
                {v.debits, v.credits, v.id});
        } else if (party == TVoucherParty::Customer && v.cust && *v.cust >= 0) {
            ASSERT_TRUE(ledger.UpdateCustLedger(*v.cust, 0, v.date, 0, v.debits, v.credits, false));
            // The signs are reversed for a customer: a receipt of 250 (credits) raises Amount to
            // 250, and an outlay of 80 (debits) lowers it to -80.
            Sql("UPDATE Trans_a SET Amount = Amount + ? - ?, Voucher_id = ? WHERE Trans_type = 7",
                {v.credits, v.debits, v.id});
        }
        if (movesCash) {
            // Credits and debits change places because the cash box mirrors the voucher: a
            // receipt's credits are the box's debits.
            ASSERT_TRUE(ledger.UpdateCashLedger(v.date, 0, v.credits, v.debits, false, false));
        }
    }
    Currency InvoiceAmount(int type) { return Amount("SELECT Amount FROM Trans_a WHERE Trans_type = ?", {type}); }
    int InvoiceLink(int type) {
        return Db().Scalar("SELECT Voucher_id FROM Trans_a WHERE Trans_type = ?", {type}).AsInt();
    }
    int VoucherDeleted(const char* table = "Vouchers") {
        return Db().Scalar(std::string("SELECT Deleted FROM ") + table).AsInt();
    }
};

TEST_P(VoucherDeletion, TakesBackExactlyTheLedgersTheVoucherMoved) {
    struct Case {
        const char* name;
        int type;
        std::optional<int> cust, vendor;
        Currency debits, credits;
        std::optional<int> payMode;
        bool purchaseAffectCashBox;
        // Written out by hand rather than taken from VoucherMovesCashBox, so a wrong rule there
        // shows up as a cash movement left in March.
        bool movesCash;
        // True for types 0 and 6 alone, the two whose deletion clears the invoice's Voucher_id.
        bool unlinks;
    };
    const Currency z;
    const Case cases[] = {
        {"a customer receipt in cash", 0, 1, std::nullopt, z, 250, 0, false, true, true},
        {"a customer outlay by cheque", 1, 1, std::nullopt, 80, z, 1, false, false, false},
        {"a vendor outlay, purchases off the cash box", 6, std::nullopt, 2, 400, z, 0, false, false, true},
        {"a vendor outlay, purchases on the cash box", 6, std::nullopt, 2, 400, z, 0, true, true, true},
        {"a vendor receipt, purchases on the cash box", 5, std::nullopt, 2, z, 70, std::nullopt, true, true, false},
        {"a sales invoice outlay slip with a customer", 8, 1, std::nullopt, 30, z, 0, false, true, false},
        {"a deposit", 3, std::nullopt, std::nullopt, z, 500, 0, false, true, false},
        {"a draw without a pay mode", 4, std::nullopt, std::nullopt, 100, z, std::nullopt, false, true, false},
        {"a customer leveling voucher", 2, 1, std::nullopt, 10, z, 0, false, false, false},
        {"a customer voucher naming a vendor too", 1, 1, 2, 15, z, 1, false, false, false},
        {"a vendor outlay of vendor 0", 6, std::nullopt, 0, 400, z, 0, false, false, true},
        {"a vendor receipt of vendor 0 naming a customer too", 5, 1, 0, z, 70, 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearData();
        SeedParties();
        SetPurchaseAffectCashBox(c.purchaseAffectCashBox);
        // The 1000 lets the outlays and draws be saved in cash, since a posting that takes the box
        // below zero is refused.
        SeedMonth("Cash_ledger", std::nullopt, 2024, 2, {z, z, 1000, z, 1000, z});
        TVoucherSeed v;
        v.type = c.type, v.id = 9, v.date = kDate, v.cust = c.cust, v.vendor = c.vendor;
        v.debits = c.debits, v.credits = c.credits, v.payMode = c.payMode;
        const bool vendor = VoucherParty(c.type) == TVoucherParty::Vendor;
        // These types match what SettledInvoiceType picks, so the reversal reaches the same
        // invoice row that SaveVoucher raised or lowered.
        v.sourceType = vendor ? 5 : 7;
        v.sourceId = vendor ? kPurchaseInvoice : kSalesInvoice;
        SaveVoucher(v, c.movesCash);

        ASSERT_TRUE(ledger.DeleteVoucher(c.type, 9, false)) << ledger.ErrorMsg;
        EXPECT_EQ(VoucherDeleted(), 1);
        // Every movement of the voucher's month is back at zero: taken back once, and only
        // where it had been posted.
        ExpectSoundLedgers(Db(), {.journal = std::vector<TLedgerJournalEntry>{{"Cash_ledger", 0, 2024, 2, 1000, z}}});
        EXPECT_EQ(InvoiceAmount(7), z);
        EXPECT_EQ(InvoiceAmount(5), z);
        // Type 8 belongs to no party even when it names a customer, so SaveVoucher never linked
        // it. Deposits and draws name nobody and stay unlinked too.
        const bool linked = vendor || (c.cust && c.type != 8);
        EXPECT_EQ(InvoiceLink(vendor ? 5 : 7), linked && !c.unlinks ? 9 : 0);
    }
}

TEST_P(VoucherDeletion, ASecondDeletionAndAnUnknownVoucherAreRefused) {
    const Currency z;
    SeedParties();
    TVoucherSeed v;
    v.type = 0, v.id = 4, v.cust = 1, v.credits = 250, v.sourceType = 7, v.sourceId = kSalesInvoice;
    SaveVoucher(v, true);
    ASSERT_TRUE(ledger.DeleteVoucher(0, 4, false)) << ledger.ErrorMsg;
    EXPECT_EQ(InvoiceLink(7), 0);

    // The row is found but no longer has Deleted = 0, so the claiming update changes no row and
    // nothing is posted.
    EXPECT_FALSE(ledger.DeleteVoucher(0, 4, false));
    EXPECT_EQ(ledger.ErrorMsg, "DeleteVoucher\r\nThis voucher is already deleted.");
    // No voucher 5 was saved, which gives a different refusal from one already deleted.
    EXPECT_FALSE(ledger.DeleteVoucher(0, 5, false));
    EXPECT_EQ(ledger.ErrorMsg, "DeleteVoucher\r\nIncorrect voucher information.");
    EXPECT_FALSE(ledger.DeleteVoucher(0, 5, true));
    EXPECT_EQ(ledger.ErrorMsg, "DeleteVoucher\r\nبيانات السند غير صحيحة.");
    // Reversed once.
    EXPECT_EQ(MonthRow("Cust_ledger", 1, 2024, 3), (TMonthRow{z, z, z, z, z, z}));
    EXPECT_EQ(MonthRow("Cash_ledger", std::nullopt, 2024, 3), (TMonthRow{z, z, z, z, z, z}));
}

// The cash box would go below zero: the customer's ledger, the invoice and the voucher
// stay as they were, although the customer's reversal comes first.
TEST_P(VoucherDeletion, ACashRefusalLeavesNothingTakenBack) {
    // The receipt brings 250 into the box and the draw takes the same 250 out, leaving 0. Taking
    // the receipt back would need -250.
    const Currency z;
    SeedParties();
    TVoucherSeed receipt;
    receipt.type = 0, receipt.id = 1, receipt.cust = 1, receipt.credits = 250;
    receipt.sourceType = 7, receipt.sourceId = kSalesInvoice;
    SaveVoucher(receipt, true);
    TVoucherSeed draw;
    draw.type = 4, draw.id = 1, draw.debits = 250;
    SaveVoucher(draw, true);

    EXPECT_FALSE(ledger.DeleteVoucher(0, 1, false));
    EXPECT_EQ(ledger.ErrorMsg, "Cash becomes negative amount. Can' T Continue this process.");
    // Both vouchers carry number 1, as numbers are told apart by type, so the receipt has to be
    // picked by its type.
    EXPECT_EQ(Db().Scalar("SELECT Deleted FROM Vouchers WHERE Trans_type = 0").AsInt(), 0);
    EXPECT_EQ(MonthRow("Cust_ledger", 1, 2024, 3), (TMonthRow{z, z, z, 250, z, 250}));
    // The customer's own total must be restored along with the monthly row, because the posting
    // refreshes it in the same unit.
    EXPECT_EQ(Amount("SELECT Credits FROM Customers WHERE Cust_id = 1"), Currency(250));
    EXPECT_EQ(InvoiceAmount(7), Currency(250));
    EXPECT_EQ(InvoiceLink(7), 1);
    // The box still shows 250 in and 250 out with nothing left over.
    EXPECT_EQ(MonthRow("Cash_ledger", std::nullopt, 2024, 3), (TMonthRow{z, z, 250, 250, z, z}));
}

TEST_P(VoucherDeletion, TerminalVouchersTakeBackTheTerminalCashOnly) {
    const Currency z;
    const SqlCondition terminal = BuildPOSCriteria(3);
    struct Case {
        const char* name;
        int type;
        Currency debits, credits;
        std::optional<int> payMode;
        // Reversals are subtracted from the side first posted: 100 less a receipt of 40 leaves 60
        // in debits, while a draw of 25 shows as credits of -25 and lifts the balance to 125.
        TMonthRow march;  // after the deletion
    };
    const Case cases[] = {
        {"a collecting voucher in cash", 0, z, 40, 0, {z, z, 60, z, 60, z}},
        {"a draw in cash", 4, 25, z, std::nullopt, {z, z, 100, -25, 125, z}},
        {"a collecting voucher by card", 0, z, 40, 2, {z, z, 100, z, 100, z}},
        {"a leveling voucher", 2, 5, z, 0, {z, z, 100, z, 100, z}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearData();
        ASSERT_TRUE(ledger.POSDoUpdateCashLedger(2024, 3, 100, z, false, terminal, 3)) << ledger.ErrorMsg;
        TVoucherSeed v;
        v.type = c.type, v.id = 6, v.debits = c.debits, v.credits = c.credits, v.payMode = c.payMode, v.cust = 1;
        AddVoucher(v, "POS_Vouchers", 3);
        ASSERT_TRUE(ledger.POSDeleteVoucher(c.type, 6, false, terminal, 3)) << ledger.ErrorMsg;
        EXPECT_EQ(VoucherDeleted("POS_Vouchers"), 1);
        EXPECT_EQ(MonthRow("POS_Cash_ledger", 3, 2024, 3), c.march);
        // The voucher names customer 1, yet a terminal deletion posts to no customer ledger.
        EXPECT_EQ(Count("Cust_ledger"), 0);
    }
    ledger.ErrorMsg = "kept";
    // Relies on the last case of the table being type 2: data is cleared at the start of a round,
    // so that deleted voucher is still there.
    EXPECT_FALSE(ledger.POSDeleteVoucher(2, 6, false, terminal, 3));
    EXPECT_EQ(ledger.ErrorMsg, "POS DeleteVoucher\r\nThis voucher is already deleted.");
    ledger.ErrorMsg = "kept";
    EXPECT_FALSE(ledger.POSDeleteVoucher(2, 77, false, terminal, 3));
    EXPECT_EQ(ledger.ErrorMsg, "kept");  // shown, not stored
}

// Terminals number their vouchers each on its own: the terminal's voucher is the one deleted.
TEST_P(VoucherDeletion, ATerminalDeletesItsOwnVoucherOfANumberOthersShare) {
    TVoucherSeed v;
    // A leveling voucher moves no cash, so neither terminal needs any money posted first.
    v.type = 2, v.id = 6, v.debits = 5;
    AddVoucher(v, "POS_Vouchers", 3);
    AddVoucher(v, "POS_Vouchers", 4);
    ASSERT_TRUE(ledger.POSDeleteVoucher(2, 6, false, BuildPOSCriteria(4), 4)) << ledger.ErrorMsg;
    EXPECT_EQ(Db().Scalar("SELECT Deleted FROM POS_Vouchers WHERE POS_id = 3").AsInt(), 0);
    EXPECT_EQ(Db().Scalar("SELECT Deleted FROM POS_Vouchers WHERE POS_id = 4").AsInt(), 1);
    // Without a terminal, the first live one.
    ASSERT_TRUE(ledger.POSDeleteVoucher(2, 6, false, {}, 0)) << ledger.ErrorMsg;
    // Terminal 4's row is already deleted and live rows sort first, so the remaining live row of
    // terminal 3 is claimed.
    EXPECT_EQ(Db().Scalar("SELECT Deleted FROM POS_Vouchers WHERE POS_id = 3").AsInt(), 1);
}

// The point-of-sale deletion shows its refusals itself, in the session's language.
TEST_P(VoucherDeletion, ATerminalRefusalIsShownInTheSessionsLanguage) {
    TempDir dir;
    ui::TUiTester t(ui::PlainSession(ui::TSessionStart{"1.2.3.4", dir / "c"}, true));
    t.Run([&] { EXPECT_FALSE(ledger.POSDeleteVoucher(0, 99, true, BuildPOSCriteria(1), 1)); });
    // One dialog only: a refusal kept for showing rules out the second message, which is for
    // failures.
    ASSERT_EQ(t.Dialogs().size(), 1u);
    EXPECT_EQ(t.Dialogs()[0].Text, "POS DeleteVoucher\r\nبيانات السند غير صحيحة.");
}

TALLYRA_DB_ENGINES(VoucherDeletion);

}  // namespace
