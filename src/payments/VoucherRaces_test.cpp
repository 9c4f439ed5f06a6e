// Two users on one database, their actions released together, many rounds, the money
// audit (the ledgers against the journal of the live vouchers, the cash box against the
// vouchers alone) and every invoice's paid amount against its vouchers after each: new
// receipts numbered at once, one voucher edited or deleted twice, the last cash drawn
// twice, and an edit of a voucher another user changed or deleted meanwhile.
#include <gtest/gtest.h>

#include <set>

#include "engine/StockConcurrencySupport.h"
#include "payments/Cust_Outlay.h"
#include "payments/Cust_Pay.h"
#include "payments/PaymentsTestSupport.h"
#include "payments/Vendor_Outlay.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::Race;
using tallyra::testing::TVoucherDriver;

namespace {

constexpr int kRounds = 6;

class VoucherRaces : public tallyra::testing::VoucherRaceTest {
protected:
    // Both screens browsing the same voucher.
    static void BothOn(TVoucherDriver& a, TVoucherDriver& b, int32_t number) {
        for (TVoucherDriver* v : {&a, &b}) v->Ui().Run([&] { v->Form().OpenOn(number); });
        ASSERT_EQ(a.Form().CurrentNumber(), number);
        ASSERT_EQ(b.Form().CurrentNumber(), number);
    }
};

}  // namespace

TEST_P(VoucherRaces, NewReceiptsSavedAtOnceTakeDistinctNumbers) {
    TVoucherDriver a = Screen<TCustPay>();
    TVoucherDriver b = OtherScreen<TCustPay>();
    std::set<int32_t> numbers;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        for (TVoucherDriver* v : {&a, &b}) v->StartNew();
        a.Fill(20240315, 3, 12, "10");
        b.Fill(20240316, 4, 14, "7");
        PostBothAtOnce(a, b, numbers);
        tallyra::testing::ExpectVouchersSound(Db());
    }
    EXPECT_EQ(numbers.size(), size_t(2 * kRounds));
    EXPECT_EQ(Count("Vouchers", "Trans_type = 0"), 2 * kRounds);
    EXPECT_EQ(Paid(7, 12), std::to_string(10 * kRounds));
    EXPECT_EQ(Paid(7, 14), std::to_string(7 * kRounds));
}

TEST_P(VoucherRaces, OfTwoEditsOfOneVoucherOneSavesTheOtherIsRefused) {
    TVoucherDriver a = Screen<TCustPay>();
    TVoucherDriver b = OtherScreen<TCustPay>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int32_t number = a.Save(20240315, 3, 12, "100");
        ASSERT_GT(number, 0);
        BothOn(a, b, number);
        a.Amount("60");
        b.Fill(20240420, 4, 14, "40", 1);
        const auto [first, second] = PostAtOnce(a, b);
        EXPECT_NE(first, second);
        const std::string refusal = first ? b.TakeMessage() : a.TakeMessage();
        EXPECT_EQ(refusal, "This record was changed or deleted by another user. Read it again and repeat your change.");
        EXPECT_EQ(Count("Vouchers", "Trans_type = 0 And Trans_id = ? And Credits = ?", {number, first ? 60 : 40}), 1);
        (first ? b : a).Ui().Click((first ? b : a).Form().btnCancel);
        tallyra::testing::ExpectVouchersSound(Db());
    }
}

TEST_P(VoucherRaces, OfTwoDeletesOfOneVoucherTheSecondIsToldItIsDeleted) {
    TVoucherDriver a = Screen<TVendorOutlay>();
    TVoucherDriver b = OtherScreen<TVendorOutlay>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int32_t number = a.Save(20240315, 3, 12, "100");
        ASSERT_GT(number, 0);
        BothOn(a, b, number);
        a.Ui().Click(a.Form().btnDel);
        b.Ui().Click(b.Form().btnDel);
        const auto [first, second] = Race([&] { return a.Ui().Answer(mrYes); }, [&] { return b.Ui().Answer(mrYes); });
        EXPECT_TRUE(first && second);
        const std::string ma = a.TakeMessage(), mb = b.TakeMessage();
        EXPECT_EQ(ma + mb, "DeleteVoucher\r\nThis voucher is already deleted.");
        EXPECT_EQ(Count("Vouchers", "Trans_type = 6 And Trans_id = ? And Deleted = 1", {number}), 1);
        tallyra::testing::ExpectVouchersSound(Db());
        a.Ui().Click(a.Form().btnRefresh);
    }
}

TEST_P(VoucherRaces, TwoCashOutlaysForTheLastCashOneIsRefused) {
    TVoucherDriver a = Screen<TCustOutlay>();
    TVoucherDriver b = OtherScreen<TCustOutlay>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // The box holds 10,000: each outlay takes more than half of it.
        for (TVoucherDriver* v : {&a, &b}) v->StartNew();
        a.Fill(20240315, 3, 12, "6000");
        b.Fill(20240315, 4, 14, "6000");
        const auto [first, second] = PostAtOnce(a, b);
        EXPECT_NE(first, second);
        // The refused outlay stays in edit; the next round types it again.
        EXPECT_EQ((first ? b : a).TakeMessage(), "Cash becomes negative amount. Can'' T Continue this process.'");
        tallyra::testing::ExpectVouchersSound(Db());
        // The cash back into the box for the next round.
        TVoucherDriver& r = first ? a : b;
        const int32_t refund = r.Form().CurrentNumber();
        EXPECT_EQ(r.Delete(), "");
        EXPECT_EQ(Count("Vouchers", "Trans_type = 1 And Trans_id = ? And Deleted = 1", {refund}), 1);
    }
    tallyra::testing::ExpectVouchersSound(Db());
}

// One after the other: the second user's edit reads the voucher again inside its unit, so
// another user's change is refused where it clashes, taken over where it does not, and a
// voucher deleted meanwhile is refused; the ledgers stay whole either way.
TEST_P(VoucherRaces, AnEditOfAVoucherChangedOrDeletedMeanwhile) {
    TVoucherDriver a = Screen<TCustPay>();
    TVoucherDriver b = OtherScreen<TCustPay>();
    const int32_t number = a.Save(20240315, 3, 12, "100");
    BothOn(a, b, number);
    a.Amount("60");
    a.Ui().Click(a.Form().btnSave);
    b.Amount("40");
    b.Ui().Click(b.Form().btnSave);
    EXPECT_EQ(b.TakeMessage(),
              "This record was changed or deleted by another user. Read it again and repeat your change.");
    b.Ui().Click(b.Form().btnCancel);
    tallyra::testing::ExpectVouchersSound(Db());

    // Another customer and invoice meanwhile; this user only changes the remarks: the
    // stored customer's effects are the ones taken back.
    b.Ui().Click(b.Form().btnRefresh);
    a.Fill(20240410, 4, 14, "60");
    a.Ui().Click(a.Form().btnSave);
    ASSERT_EQ(a.TakeMessage(), "");
    b.Type(b.Form().xRemarks, "noted");
    b.Ui().Click(b.Form().btnSave);
    EXPECT_EQ(b.TakeMessage(), "");
    EXPECT_EQ(Moves("Cust_ledger", 4, 202404), "0/60");
    EXPECT_EQ(Moves("Cust_ledger", 3, 202403), "0/0");
    tallyra::testing::ExpectVouchersSound(Db());

    EXPECT_EQ(a.Delete(), "");
    b.Type(b.Form().xRemarks, "late");
    b.Ui().Click(b.Form().btnSave);
    EXPECT_EQ(b.TakeMessage(), "Editing or deleteing is not allowed because this transaction is already deleted.");
    tallyra::testing::ExpectVouchersSound(Db());
    EXPECT_EQ(Paid(7, 14), "0");
}

TALLYRA_DB_ENGINES(VoucherRaces);
