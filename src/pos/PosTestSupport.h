#pragma once
// The till's tests: the sales screens' master rows and stock (sales/SalesTestSupport.h)
// with terminals 1 and 2 ("Till 1", "Till 2"), item A1 also scanned as barcode 6001 and A4
// as 6004, the session at terminal 1, and the audits every posting test ends with: stock,
// money (each terminal's box from its vouchers) and the POS documents, beside the sales
// audit.
#include <string>

#include "engine/MoneyLedgerAudit.h"
#include "pos/PosAudit.h"
#include "pos/Pos_Invoice.h"
#include "sales/SalesTestSupport.h"

namespace tallyra::testing {

inline void SeedTills(db::Connection& db) {
    db.Execute("Insert Into POS (POS_id, POS_name, Is_active) Values (1, 'Till 1', 1), (2, 'Till 2', 1)");
    db.Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A1', '6001'), ('A4', '6004')");
}

inline void ExpectPosSound(db::Connection& db) {
    const auto stock = AuditStock(db);
    EXPECT_TRUE(stock.empty()) << DescribeStockDifferences(stock);
    const auto money = AuditMoneyLedgers(db, {.journal = {}, .cashFromVouchersOnly = true, .posFromVouchers = true});
    EXPECT_TRUE(money.empty()) << money.size() << " differences, first: " << (money.empty() ? "" : money.front());
    const auto pos = AuditPosDocuments(db);
    EXPECT_TRUE(pos.empty()) << pos.size() << " differences, first: " << (pos.empty() ? "" : pos.front());
    EXPECT_TRUE(RulesAudited(db));
}

class PosTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped()) return;
        SeedTills(Db());
        Module().SetupData.POSNo = 1;
    }

    // The till as its command opens it, on its new (saved, empty) sale.
    TPosInvoice& Till() { return Open<TPosInvoice>(); }
    // A code typed (or scanned) into the item cell of the new line, then Enter.
    static void Scan(ui::TUiTester& ui, TPosInvoice& f, const std::string& code) {
        TypeCell(ui, f, "Item_id", code);
        ui.Key(f.G, "Enter");
    }
    void Scan(TPosInvoice& f, const std::string& code) { Scan(Ui(), f, code); }
    Variant Sale(const std::string& column, int number) {
        return Db().Scalar("Select " + column + " From Trans_pos_a Where Trans_type = 7 And Trans_id = ?", {number});
    }
    int Lines(int number) { return Count("Trans_pos_b", "Trans_type = 7 And Trans_id = ?", {number}); }
    // The terminal's box month (debits - credits at its close); 0 without the row.
    Currency Box(int pos, int yyyymm) {
        const Variant v = Db().Scalar(
            "Select End_debits - End_credits From POS_Cash_ledger Where POS_id = ? And Year_id = ? And Month_id = ?",
            {pos, yyyymm / 100, yyyymm % 100});
        return v.IsNothing() ? Currency() : v.AsCurrency();
    }
    void ExpectSound() {
        SalesTest::ExpectSound();
        ExpectPosSound(Db());
    }
};

}  // namespace tallyra::testing
