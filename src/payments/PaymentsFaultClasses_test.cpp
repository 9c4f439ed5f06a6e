// The money vouchers against the shapes faults keep taking: the cash box held at its own
// date only, a row chosen on a form and deleted by another user before the save, and a
// limit one screen holds while its sibling does not. One table per shape, a row per screen; every row that posts ends with the stock,
// money and business-rule audits.
#include <gtest/gtest.h>

#include <functional>

#include "payments/Cash_Deposit.h"
#include "payments/Cash_Draw.h"
#include "payments/Cust_Outlay.h"
#include "payments/Cust_Pay.h"
#include "payments/Daily_Trans.h"
#include "payments/PaymentsTestSupport.h"
#include "payments/Vendor_Outlay.h"
#include "payments/Vendor_Pay.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TVoucherDriver;
using tallyra::testing::VoucherTest;

namespace {

class PaymentsFaultClasses : public VoucherTest {};

}  // namespace

// The box holds 10,000 from January; a withdrawal of 9,500 in March leaves it 500. Whatever
// takes 1,000 out in February (a withdrawal, a customer's or a vendor's cash outlay dated
// back, the January deposit lowered) would leave March below nothing: refused, nothing
// written. A smaller one passes.
TEST_P(PaymentsFaultClasses, CashHeldAtEveryLaterMonth) {
    TVoucherDriver draw = Screen<TCashDraw>();
    ASSERT_GT(draw.Save(20240320, 0, 0, "9500"), 0) << draw.TakeMessage();
    const auto box = [&] {
        std::string text;
        const db::RecordSet rs = Db().Query(
            "Select Year_id, Month_id, Trans_debits, Trans_credits From Cash_ledger Order By Year_id, Month_id");
        for (size_t r = 0; r < rs.RowCount(); ++r)
            for (int c = 0; c < 4; ++c) text += rs.Value(r, c).AsString() + " ";
        return text;
    };
    struct Case {
        const char* name;
        std::function<TVoucherDriver()> screen;
        std::function<void(TVoucherDriver&)> act;
    };
    const auto backDated = [](TVoucherDriver& v) {
        v.StartNew();
        v.Fill(20240210, 3, 12, "1000");
    };
    const std::vector<Case> cases{
        {"a withdrawal", [&] { return Screen<TCashDraw>(); }, backDated},
        {"a customer's cash outlay", [&] { return Screen<TCustOutlay>(); }, backDated},
        {"a vendor's cash outlay", [&] { return Screen<TVendorOutlay>(); }, backDated},
        {"the deposit lowered",
         [&] { return Screen<TCashDeposit>(); },
         [&](TVoucherDriver& v) {
             Ui().Run([&] { v.Form().OpenOn(1); });
             v.Amount("9000");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int vouchers = Count("Vouchers");
        const std::string before = box();
        TVoucherDriver v = c.screen();
        c.act(v);
        EXPECT_EQ(v.Post(), 0);
        EXPECT_NE(v.TakeMessage(), "");
        EXPECT_EQ(Count("Vouchers"), vouchers);
        EXPECT_EQ(box(), before);
        Ui().Click(v.Form().btnCancel);
        tallyra::testing::ExpectVouchersSound(Db());
    }
    EXPECT_GT(draw.Save(20240210, 0, 0, "400"), 0) << draw.TakeMessage();
    tallyra::testing::ExpectVouchersSound(Db());
}

// A bank or a collector chosen on a voucher, or a new customer, deleted on its own screen by
// another user before the voucher is saved: the save is refused and nothing is written.
TEST_P(PaymentsFaultClasses, RowDeletedUnderAnOpenForm) {
    Db().Execute("Insert Into Commissary (Comm_id, Comm_name, Is_active) Values (2, 'Rep two', 1)");
    Db().Execute(
        "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Is_active) Values (5, 'C5', "
        "'نور', 'Nour', 1)");
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Vendor_id, Net_cost, "
        "Amount) Values (1, 7, 18, 20240110, 5, -1, 1000, 0)");
    struct Case {
        const char* name;
        std::function<TVoucherDriver()> screen;
        int party, invoice, payMode;
        std::function<void(TVoucherDriver&)> choose;  // the row chosen on the typed voucher
        const char* table;                            // and deleted from its table
        const char* where;
    };
    auto bank = [](TVoucherDriver& v) {
        v.Ui().Click(v.Form().btnBank);
        v.Choose("FormSelectBank", "Bank_id", 2);
    };
    auto collector = [](TVoucherDriver& v) { v.Choose(v.Form().xCollect_id, 1); };  // Rep two
    const std::vector<Case> cases{
        {"a customer receipt's bank", [&] { return Screen<TCustPay>(); }, 3, 12, 1, bank, "Banks", "Bank_id = 2"},
        {"a vendor receipt's bank", [&] { return Screen<TVendorPay>(); }, 3, 12, 1, bank, "Banks", "Bank_id = 2"},
        {"a customer receipt's collector", [&] { return Screen<TCustPay>(); }, 3, 12, 0, collector, "Commissary",
         "Comm_id = 2"},
        {"a customer outlay's collector", [&] { return Screen<TCustOutlay>(); }, 3, 12, 0, collector, "Commissary",
         "Comm_id = 2"},
        {"a receipt's new customer", [&] { return Screen<TCustPay>(); }, 5, 18, 0, [](TVoucherDriver&) {}, "Customers",
         "Cust_id = 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVoucherDriver v = c.screen();
        v.StartNew();
        v.Fill(20240315, c.party, c.invoice, "100", c.payMode);
        c.choose(v);
        const db::RecordSet row = Db().Query(std::string("Select * From ") + c.table + " Where " + c.where);
        ASSERT_EQ(row.RowCount(), 1u);
        Db().Execute(std::string("Delete From ") + c.table + " Where " + c.where);  // another user's screen
        const int vouchers = Count("Vouchers");
        EXPECT_EQ(v.Post(), 0);
        EXPECT_NE(v.TakeMessage(), "");
        EXPECT_EQ(Count("Vouchers"), vouchers);
        tallyra::testing::ExpectVouchersSound(Db());
        v.Ui().Click(v.Form().btnCancel);
        // The row back for the next case, as it was.
        if (std::string(c.table) == "Banks")
            Db().Execute(
                "Insert Into Banks (Bank_id, Bank_Code, Bank_name, Bank_nameE, Is_active) Values (2, 'NB', "
                "'national bank', 'National Bank', 1)");
        if (std::string(c.table) == "Commissary")
            Db().Execute("Insert Into Commissary (Comm_id, Comm_name, Is_active) Values (2, 'Rep two', 1)");
    }
}

// A customer's credit limit holds wherever his debt rises: deleting his receipt raises it as
// much from the day book as from the receipt's own screen, and both refuse a deletion that
// would carry him past his limit, the receipt left as it was.
TEST_P(PaymentsFaultClasses, LimitsHeldOnEveryPath) {
    TVoucherDriver outlay = Screen<TCustOutlay>();
    ASSERT_EQ(outlay.Save(20240315, 3, 12, "300"), 1) << outlay.TakeMessage();
    TVoucherDriver receipt = Screen<TCustPay>();
    ASSERT_EQ(receipt.Save(20240316, 3, 12, "200"), 1) << receipt.TakeMessage();
    // He owes 100; his limit is 250: without the receipt he would owe 300.
    Db().Execute("Update Customers Set Max_credits = 250 Where Cust_id = 3");
    const std::string refusal = "The customer exceeded his credits limit.";
    struct Case {
        const char* name;
        std::function<std::string()> remove;
    };
    const std::vector<Case> cases{
        {"the receipt's own screen", [&] { return receipt.Delete(); }},
        {"the day book",
         [&] {
             TDailyTrans& book = Open<TDailyTrans>();
             Ui().Run([&] { book.ShowDay(20240316); });
             Ui().Run([&] { EXPECT_TRUE(book.db.Locate("Trans_type;Trans_id", {0, 1})); });
             Ui().Run([&] { book.DeleteVoucherAsked(); });
             Ui().Answer(mrYes);
             return TVoucherDriver::TakeLastMessageOf(Ui());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.remove(), refusal);
        EXPECT_EQ(Count("Vouchers", "Trans_type = 0 And Trans_id = 1 And Deleted = 0"), 1);
        EXPECT_EQ(Moves("Cust_ledger", 3, 202403), "300/200");
        tallyra::testing::ExpectVouchersSound(Db());
    }
}

TALLYRA_DB_ENGINES(PaymentsFaultClasses);
