// The voucher screens through the widget layer: what a save, an edit of every value and a
// delete post for each type and pay mode; the refusals of bad input, each with its text
// and nothing written; the cash checks; the guards of deleted and posted vouchers and the
// rights; the list with and without deleted vouchers; the close rule.
#include <gtest/gtest.h>

#include <functional>

#include "payments/Cust_Adjust.h"
#include "payments/Cust_Outlay.h"
#include "payments/Cust_Pay.h"
#include "payments/PaymentsTestSupport.h"
#include "payments/Vendor_Adjust.h"
#include "payments/Vendor_Outlay.h"
#include "payments/Vendor_Pay.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TVoucherDriver;
using tallyra::testing::VoucherTest;

namespace {

class Vouchers : public VoucherTest {
protected:
    TVoucherDriver ScreenOfType(int type) {
        switch (type) {
            case 0:
                return Screen<TCustPay>();
            case 1:
                return Screen<TCustOutlay>();
            case 2:
                return Screen<TCustAdjust>();
            case 5:
                return Screen<TVendorPay>();
            case 6:
                return Screen<TVendorOutlay>();
            default:
                return Screen<TVendorAdjust>();
        }
    }
    static const char* LedgerOf(int type) { return type < 5 ? "Cust_ledger" : "Vendors_ledger"; }
    static int InvoiceTypeOf(int type) { return type < 5 ? 7 : 5; }
};

}  // namespace

// One voucher of each kind saved on 2024-03-15 for party 3 and its invoice 12, then edited
// into another party, month, pay mode, invoice and amount, then deleted: the old effects go
// back to where they were posted and the new ones go where the new values say.
TEST_P(Vouchers, SaveEditAndDeletePostEachTypesEffects) {
    struct Case {
        const char* name;
        int type;
        bool purchasesMoveCash;
        int mode1, mode2;                    // pay modes (ignored by adjustments)
        const char *amount1, *amount2;       // "d/c" for adjustments
        const char *party1, *cash1, *paid1;  // after the save: March's moves, invoice 12's Amount
        const char *party2, *cash2, *paid2;  // after the edit: April's moves, the new invoice's Amount
    };
    const std::vector<Case> cases{
        {"cash receipt into cheque", 0, true, 0, 1, "100", "80", "0/100", "100/0", "100", "0/80", "0/0", "80"},
        {"cheque receipt into cash", 0, true, 1, 0, "100", "80", "0/100", "0/0", "100", "0/80", "80/0", "80"},
        {"card receipt", 0, true, 2, 2, "100", "80", "0/100", "0/0", "100", "0/80", "0/0", "80"},
        {"cash customer outlay into cheque", 1, true, 0, 1, "100", "80", "100/0", "0/100", "-100", "80/0", "0/0",
         "-80"},
        {"customer adjustment", 2, true, 0, 0, "100/0", "0/80", "100/0", "0/0", "-100", "0/80", "0/0", "80"},
        {"vendor receipt, cash moves", 5, true, 0, 0, "100", "80", "0/100", "100/0", "-100", "0/80", "80/0", "-80"},
        {"vendor receipt, cash stays", 5, false, 0, 0, "100", "80", "0/100", "0/0", "-100", "0/80", "0/0", "-80"},
        {"vendor outlay into cheque", 6, true, 0, 1, "100", "80", "100/0", "0/100", "100", "80/0", "0/0", "80"},
        {"vendor outlay, cash stays", 6, false, 0, 0, "100", "80", "100/0", "0/0", "100", "80/0", "0/0", "80"},
        {"vendor adjustment", 7, true, 0, 0, "0/100", "80/0", "0/100", "0/0", "-100", "80/0", "0/0", "80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("Delete From Cust_ledger");
        Db().Execute("Delete From Vendors_ledger");
        Db().Execute("Delete From Cash_ledger Where Year_id * 100 + Month_id > 202401");
        Db().Execute("Delete From Vouchers Where Trans_type <> 3");
        Db().Execute("Update Trans_a Set Amount = 0");
        tallyra::testing::SetPurchaseAffectCashBox(Db(), c.purchasesMoveCash);
        const char* ledger = LedgerOf(c.type);
        const int invoiceType = InvoiceTypeOf(c.type), newInvoice = c.type < 5 ? 14 : 15;

        TVoucherDriver v = ScreenOfType(c.type);
        ASSERT_EQ(v.Save(20240315, 3, 12, c.amount1, c.mode1, "first"), 1) << v.TakeMessage();
        EXPECT_EQ(Moves(ledger, 3, 202403), c.party1);
        EXPECT_EQ(Moves("Cash_ledger", 0, 202403), c.cash1);
        EXPECT_EQ(Paid(invoiceType, 12), c.paid1);

        v.Fill(20240420, 4, newInvoice, c.amount2, c.mode2);
        Ui().Click(v.Form().btnSave);
        ASSERT_EQ(v.TakeMessage(), "");
        EXPECT_EQ(Moves(ledger, 3, 202403), "0/0");
        EXPECT_EQ(Moves("Cash_ledger", 0, 202403), "0/0");
        EXPECT_EQ(Paid(invoiceType, 12), "0");
        EXPECT_EQ(Moves(ledger, 4, 202404), c.party2);
        EXPECT_EQ(Moves("Cash_ledger", 0, 202404), c.cash2);
        EXPECT_EQ(Paid(invoiceType, newInvoice), c.paid2);
        tallyra::testing::ExpectVouchersSound(Db());

        EXPECT_EQ(v.Delete(), "");
        EXPECT_EQ(Count("Vouchers", "Trans_type = ? And Deleted = 1", {c.type}), 1);
        EXPECT_EQ(Moves(ledger, 4, 202404), "0/0");
        EXPECT_EQ(Moves("Cash_ledger", 0, 202404), "0/0");
        EXPECT_EQ(Paid(invoiceType, newInvoice), "0");
        tallyra::testing::ExpectVouchersSound(Db());
        EXPECT_FALSE(v.Shown());  // its only voucher deleted, the screen closed
    }
}

// Vendor 0 is a vendor like any other: its receipt, outlay and adjustment are listed on
// their screens, and deleting one takes back its ledger and its invoice as the save posted
// them.
TEST_P(Vouchers, AVoucherOfVendorZeroIsListedAndDeletedAsItWasPosted) {
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, Cust_id, Net_cost, Amount) "
        "Values (1, 5, 20, 20240110, 0, -1, 1000, 0)");
    struct Case {
        int type;
        const char *amount, *moves;
    };
    for (const Case& c : {Case{5, "100", "0/100"}, Case{6, "100", "100/0"}, Case{7, "0/100", "0/100"}}) {
        SCOPED_TRACE(c.type);
        TVoucherDriver v = ScreenOfType(c.type);
        const int32_t number = v.Save(20240315, 0, 20, c.amount, 0, "vendor 0");
        ASSERT_GE(number, 1) << v.TakeMessage();
        EXPECT_EQ(Moves("Vendors_ledger", 0, 202403), c.moves);
        EXPECT_NE(Paid(5, 20), "0");
        tallyra::testing::ExpectVouchersSound(Db());
        Ui().CloseForm(v.Form());

        TVoucherDriver listed = ScreenOfType(c.type);
        EXPECT_TRUE(listed.Form().db1.Locate("Trans_id", number));
        EXPECT_EQ(listed.Delete(), "");
        EXPECT_EQ(Moves("Vendors_ledger", 0, 202403), "0/0");
        EXPECT_EQ(Paid(5, 20), "0");
        tallyra::testing::ExpectVouchersSound(Db());
        EXPECT_FALSE(listed.Shown());  // its only voucher deleted, the screen closed
    }
}

// Each refusal shows its own text (in the session's language) and writes nothing: no
// voucher, no ledger row, no invoice change; the voucher stays in edit with what was typed.
TEST_P(Vouchers, BadInputIsRefusedWithItsTextAndWritesNothing) {
    struct Case {
        const char* name;
        int type;
        std::function<void(TVoucherDriver&)> fill;
        const char *english, *arabic;
    };
    auto with = [](int32_t date, int party, int32_t invoice, const char* amount, int mode = 0,
                   const char* remarks = "") {
        return [=](TVoucherDriver& v) { v.Fill(date, party, invoice, amount, mode, remarks); };
    };
    const std::vector<Case> cases{
        {"no date", 0, with(0, 3, 12, "10"), "Incorrect voucher date.", "تاريخ السند غير صحيح."},
        {"no customer", 0,
         [](TVoucherDriver& v) {
             v.Type(v.Form().xTrans_date, "20240315");
             v.Type(v.Form().xSource_id, "12");
             v.Amount("10");
         },
         "Incorrect customer number.", "رقم العميل غير صحيح."},
        {"unknown customer", 0, with(20240315, 99, 12, "10"), "Incorrect customer number.", "رقم العميل غير صحيح."},
        {"unknown vendor", 6, with(20240315, 99, 12, "10"), "Incorrect vendor number.", "رقم المورد غير صحيح."},
        {"invoice 0", 0, with(20240315, 3, 0, "10"), "Invalid Invoice no.", "رقم الفاتورة غير صحيح."},
        {"another customer's invoice", 0, with(20240315, 3, 14, "10"),
         "Invoice number (14) not found or not belongs to the specified customer.",
         "الفاتورة رقم (14) غير موجودة أو لا تخص العميل المحدد."},
        {"another vendor's invoice", 6, with(20240315, 3, 15, "10"),
         "Invoice number (15) not found or not belongs to the specified vendor.",
         "الفاتورة رقم (15) غير موجودة أو لا تخص المورد المحدد."},
        {"a deleted invoice", 5, with(20240315, 3, 17, "10"), "Invoice number (17) already deleted.",
         "الفاتورة رقم (17) ملغاة."},
        {"amount 0", 0, with(20240315, 3, 12, "0"), "Incorrect amount of money.", "المبلغ غير صحيح."},
        {"negative amount", 6, with(20240315, 3, 12, "-5"), "Incorrect amount of money.", "المبلغ غير صحيح."},
        {"letters for an amount", 1, with(20240315, 3, 12, "ten"), "'ten' is not a valid", "القيمة 'ten' ليست"},
        {"cheque without its bank", 1,
         [](TVoucherDriver& v) {
             v.Fill(20240315, 3, 12, "10", 1);
             v.Type(v.Form().xCheck_bank, "");
         },
         "Please enter all cheque information correctly.", "من فضلك أدخل بيانات الشيك كاملة بشكل صحيح."},
        {"cheque without a valid date", 5,
         [](TVoucherDriver& v) {
             v.Fill(20240315, 3, 12, "10", 1);
             v.Type(v.Form().xCheck_date, "");
         },
         "Please enter all cheque information correctly.", "من فضلك أدخل بيانات الشيك كاملة بشكل صحيح."},
        {"card without its number", 0,
         [](TVoucherDriver& v) {
             v.Fill(20240315, 3, 12, "10", 2);
             v.Type(v.Form().xCard_no, " ");
         },
         "Please enter credit card information correctly.", "من فضلك أدخل بيانات بطاقة الائتمان بشكل صحيح."},
        {"adjustment with both", 2, with(20240315, 3, 12, "5/5", 0, "r"), "Please enter only debits or credits.",
         "من فضلك أدخل المدين أو الدائن فقط."},
        {"adjustment with neither", 7, with(20240315, 3, 12, "0/0", 0, "r"), "Please enter only debits or credits.",
         "من فضلك أدخل المدين أو الدائن فقط."},
        {"adjustment with a negative amount", 7, with(20240315, 3, 12, "-5/0", 0, "r"),
         "Either amount of debits or credits incorrect.", "مبلغ المدين أو الدائن غير صحيح."},
        {"adjustment without remarks", 2, with(20240315, 3, 12, "5/0"), "Please enter adjustment remark",
         "من فضلك أدخل بيان التسوية"},
        {"an amount past the money range", 5, with(20240315, 3, 12, "90000000000000"),
         "The amounts are too large to be posted.", "المبالغ أكبر من أن تُرحّل."},
    };
    // Purchase invoice 12 already holds nearly the lowest amount a ledger takes: money back
    // from the vendor lowers it past that. (A payment never gets there: it is held to what
    // the invoice still owes.)
    Db().Execute("Update Trans_a Set Amount = -900000000000000 Where Trans_type = 5 And Trans_ID = 12");
    tallyra::testing::TScreenSession arabic(Session(), true);
    arabic.LoginStaff();
    for (bool inArabic : {false, true}) {
        tallyra::testing::TScreenSession& s = inArabic ? arabic : Session();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inArabic ? " (Arabic)" : ""));
            TVoucherForm* form = nullptr;
            s.Ui().Run([&] {
                switch (c.type) {
                    case 0:
                        form = &s.Module().Form<TCustPay>();
                        break;
                    case 1:
                        form = &s.Module().Form<TCustOutlay>();
                        break;
                    case 2:
                        form = &s.Module().Form<TCustAdjust>();
                        break;
                    case 5:
                        form = &s.Module().Form<TVendorPay>();
                        break;
                    case 6:
                        form = &s.Module().Form<TVendorOutlay>();
                        break;
                    default:
                        form = &s.Module().Form<TVendorAdjust>();
                        break;
                }
                form->Show();
            });
            TVoucherDriver v(s.Ui(), *form);
            c.fill(v);
            // Letters are refused as they are typed; the rest, an emptied date box among them
            // (which says nothing as it is emptied), by the save.
            const std::string typed = v.TakeMessage();
            s.Ui().Click(form->btnSave);
            const std::string saved = v.TakeMessage();
            const std::string shown = typed.empty() ? saved : typed;
            EXPECT_EQ(shown.rfind(inArabic ? c.arabic : c.english, 0), 0u) << shown;
            EXPECT_EQ(form->db1.State(), TDataSetState::dsInsert);
            EXPECT_EQ(Count("Vouchers"), 1);  // the opening deposit alone
            EXPECT_EQ(Count("Cust_ledger") + Count("Vendors_ledger"), 0);
            EXPECT_EQ(Count("Cash_ledger"), 1);
            s.Ui().Click(form->btnCancel);
            EXPECT_FALSE(v.Shown());  // a new voucher cancelled on an empty list closes the screen
        }
    }
    EXPECT_EQ(Paid(5, 12), "-900000000000000");
    EXPECT_EQ(Count("Trans_a", "Amount <> 0"), 1);
}

// Each voucher that pays towards an invoice pays at most what the invoice still owes (1,000
// less 700 paid): a hundredth of a halala more is refused, naming the invoice and what it
// owes, and writes nothing; the rest settles it. An edit of a voucher of the settled invoice
// that adds nothing to it (its remarks) passes; one that raises it is refused.
TEST_P(Vouchers, AVoucherPaysItsInvoiceAtMostWhatItStillOwes) {
    struct Case {
        const char* name;
        int type, party, invoice;
        const char *first, *over, *rest, *raised;  // "d/c" for adjustments
    };
    const std::vector<Case> cases{
        {"customer receipt", 0, 3, 12, "700", "300.0001", "300", "700.0001"},
        {"customer credit adjustment", 2, 4, 14, "0/700", "0/300.0001", "0/300", "0/700.0001"},
        {"vendor outlay", 6, 3, 12, "700", "300.0001", "300", "700.0001"},
        {"vendor debit adjustment", 7, 4, 15, "700/0", "300.0001/0", "300/0", "700.0001/0"},
    };
    const auto refusal = [](int invoice, const char* owed) {
        return "Invoice number (" + std::to_string(invoice) + ") would be paid more than it still owes (" + owed + ").";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int invoiceType = InvoiceTypeOf(c.type);
        TVoucherDriver v = ScreenOfType(c.type);
        ASSERT_GT(v.Save(20240315, c.party, c.invoice, c.first, 0, "first"), 0) << v.TakeMessage();
        const int32_t first = v.Form().CurrentNumber();
        EXPECT_EQ(v.Save(20240316, c.party, c.invoice, c.over, 0, "over"), 0);
        EXPECT_EQ(v.TakeMessage(), refusal(c.invoice, "300.00"));
        EXPECT_EQ(Paid(invoiceType, c.invoice), "700");
        Ui().Click(v.Form().btnCancel);
        ASSERT_GT(v.Save(20240316, c.party, c.invoice, c.rest, 0, "rest"), 0) << v.TakeMessage();
        EXPECT_EQ(Paid(invoiceType, c.invoice), "1000");

        Ui().Run([&] { v.Form().OpenOn(first); });
        v.Type(v.Form().xRemarks, "noted");
        Ui().Click(v.Form().btnSave);
        EXPECT_EQ(v.TakeMessage(), "");
        v.Fill(20240315, c.party, c.invoice, c.raised, 0, "noted");
        Ui().Click(v.Form().btnSave);
        EXPECT_EQ(v.TakeMessage(), refusal(c.invoice, "700.00"));
        Ui().Click(v.Form().btnCancel);
        EXPECT_EQ(Paid(invoiceType, c.invoice), "1000");
        EXPECT_EQ(Count("Vouchers", "Trans_type = ? And Deleted = 0", {c.type}), 2);
        tallyra::testing::ExpectVouchersSound(Db());
    }
}

// A voucher that lowered what an invoice was paid (a refund to the customer, money back from
// the vendor) cannot be deleted once the invoice is settled again: the deletion would pay it
// twice over. Refused with the invoice's number, nothing taken back.
TEST_P(Vouchers, DeletingAVoucherNeverPaysItsInvoiceBeyondItsNet) {
    struct Case {
        const char* name;
        int pays, lowers;
    };
    for (const Case& c : {Case{"customer outlay", 0, 1}, Case{"vendor receipt", 6, 5}}) {
        SCOPED_TRACE(c.name);
        const int invoiceType = InvoiceTypeOf(c.pays);
        TVoucherDriver pay = ScreenOfType(c.pays);
        ASSERT_GT(pay.Save(20240315, 3, 12, "1000"), 0) << pay.TakeMessage();
        TVoucherDriver lower = ScreenOfType(c.lowers);
        ASSERT_GT(lower.Save(20240316, 3, 12, "100"), 0) << lower.TakeMessage();
        ASSERT_GT(pay.Save(20240317, 3, 12, "100"), 0) << pay.TakeMessage();
        EXPECT_EQ(lower.Delete(), "Invoice number (12) would be paid more than it still owes (0.00).");
        EXPECT_EQ(Count("Vouchers", "Trans_type = ? And Deleted = 0", {c.lowers}), 1);
        EXPECT_EQ(Paid(invoiceType, 12), "1000");
        tallyra::testing::ExpectVouchersSound(Db());
    }
}

TALLYRA_DB_ENGINES(Vouchers);

// A new voucher's values as each screen starts it; the party box shows nothing for -1.
TEST_P(Vouchers, EachScreenStartsANewVoucherWithItsOwnValues) {
    struct Case {
        int type;
        const char *cust, *vendor, *sourceType, *bank;  // "" for an empty column
    };
    for (const Case& c : {Case{0, "-1", "-1", "7", "0"}, Case{1, "", "", "7", ""}, Case{2, "", "", "7", ""},
                          Case{5, "-1", "-1", "5", ""}, Case{6, "", "-1", "", ""}, Case{7, "-1", "-1", "5", ""}}) {
        SCOPED_TRACE(c.type);
        TVoucherDriver v = ScreenOfType(c.type);
        TVoucherForm& f = v.Form();
        ASSERT_EQ(f.db1.State(), TDataSetState::dsInsert);
        auto text = [&](const char* field) { return f.db1.FieldByName(field).AsString(); };
        EXPECT_EQ(text("Trans_type"), std::to_string(c.type));
        EXPECT_EQ(text("Trans_id"), "0");
        EXPECT_EQ(text("Cust_id"), c.cust);
        EXPECT_EQ(text("Vendor_id"), c.vendor);
        EXPECT_EQ(text("Source_type"), c.sourceType);
        EXPECT_EQ(text("Bank_id"), c.bank);
        EXPECT_EQ(text("Pay_mode"), "0");
        EXPECT_EQ(text("Debits") + "/" + text("Credits"), "0/0");
        EXPECT_EQ(f.xParty_id.Text(), "");
        EXPECT_FALSE(f.Status.Visible);
        // No voucher of the type yet: cancelling the new one closes (and frees) the screen.
        const std::string name = f.Name();
        Ui().Click(f.btnCancel);
        EXPECT_EQ(tallyra::testing::ShownForm(Module(), name), nullptr);
    }
}

// The cash box may never end a month below zero: the save and the delete of the customer
// receipts and outlays are checked whatever their pay mode, the vendor ones only while
// purchases move the cash box, adjustments never.
TEST_P(Vouchers, TheCashCheckRefusesWhatWouldLeaveTheBoxNegative) {
    // A cash outlay of nearly all the cash, then a receipt of 500 lowered to 100: the box
    // would end March below zero.
    TVoucherDriver receipt = Screen<TCustPay>();
    ASSERT_EQ(receipt.Save(20240310, 3, 12, "500"), 1);
    TVoucherDriver outlay = Screen<TCustOutlay>();
    ASSERT_EQ(outlay.Save(20240320, 3, 12, "10300"), 1) << outlay.TakeMessage();
    const char* negative = "Cash becomes negative amount. Can'' T Continue this process.'";
    receipt.Amount("100");
    Ui().Click(receipt.Form().btnSave);
    EXPECT_EQ(receipt.TakeMessage(), negative);
    EXPECT_EQ(receipt.Form().db1.State(), TDataSetState::dsEdit);
    Ui().Click(receipt.Form().btnCancel);
    // Deleting the receipt would do the same; so would a cheque receipt's delete.
    EXPECT_EQ(receipt.Delete(), negative);
    EXPECT_EQ(Count("Vouchers", "Deleted = 1"), 0);

    // Before the cash box's first month: a cheque outlay is refused although it moves no
    // cash; a vendor outlay passes while purchases leave the cash box alone; an adjustment
    // always passes.
    EXPECT_EQ(outlay.Save(20231215, 3, 12, "5", 1), 0);
    EXPECT_EQ(outlay.TakeMessage(), negative);
    Ui().Click(outlay.Form().btnCancel);
    TVoucherDriver vendorOutlay = Screen<TVendorOutlay>();
    EXPECT_EQ(vendorOutlay.Save(20231215, 3, 12, "5"), 0);
    EXPECT_EQ(vendorOutlay.TakeMessage(), negative);
    tallyra::testing::SetPurchaseAffectCashBox(Db(), false);
    EXPECT_EQ(vendorOutlay.Save(20231215, 3, 12, "5"), 1) << vendorOutlay.TakeMessage();
    TVoucherDriver adjustment = Screen<TCustAdjust>();
    EXPECT_EQ(adjustment.Save(20231215, 3, 12, "0/5000", 0, "opening"), 1) << adjustment.TakeMessage();
    EXPECT_EQ(adjustment.Delete(), "");
    EXPECT_EQ(Count("Cash_ledger", "Year_id * 100 + Month_id = 202312 And (Trans_debits <> 0 Or Trans_credits <> 0)"),
              0);
    tallyra::testing::ExpectVouchersSound(Db());
}

// A deleted voucher and a posted one never change: typing, the pickers and the delete are
// refused with their texts (the vendor adjustment's delete too).
TEST_P(Vouchers, DeletedAndPostedVouchersNeverChange) {
    const char* deleted = "Editing or deleteing is not allowed because this transaction is already deleted.";
    const char* posted = "Editing or deleteing is not allowed because this transaction is posted to Accounts.";
    Module().SetupData.Show_Del_Document = true;
    for (int type : {0, 7}) {
        SCOPED_TRACE(type);
        TVoucherDriver v = ScreenOfType(type);
        TVoucherForm& f = v.Form();
        ASSERT_GT(v.Save(20240315, 3, 12, type == 0 ? "10" : "10/0", 0, "r"), 0) << v.TakeMessage();
        Db().Execute("Update Vouchers Set Posted = 1 Where Trans_type = ?", {type});
        Ui().Click(f.btnRefresh);
        EXPECT_EQ(v.Delete(), posted);
        v.Type(f.xRemarks, "changed");
        EXPECT_EQ(v.TakeMessage(), posted);
        Db().Execute("Update Vouchers Set Posted = 0 Where Trans_type = ?", {type});
        Ui().Click(f.btnRefresh);
        EXPECT_EQ(v.Delete(), "");
        // Listed with the setting on, under the band.
        EXPECT_TRUE(f.Status.Visible);
        EXPECT_EQ(f.Status.Height, 32);
        EXPECT_EQ(v.Delete(), deleted);
        v.Type(f.xRemarks, "changed");
        EXPECT_EQ(v.TakeMessage(), deleted);
        for (ui::TUniButton* picker : {&f.btnParty, &f.btnInvoice, &f.btnDate}) {
            Ui().Click(*picker);
            EXPECT_EQ(v.TakeMessage(), deleted);
        }
        EXPECT_EQ(Count("Vouchers", "Trans_type = ? And Remarks = 'r'", {type}), 1);
    }
    tallyra::testing::ExpectVouchersSound(Db());
}

// Without the setting a deleted voucher leaves the list; the last one leaving closes the
// screen.
TEST_P(Vouchers, ADeletedVoucherLeavesTheListWithoutTheSetting) {
    TVoucherDriver v = Screen<TVendorPay>();
    ASSERT_EQ(v.Save(20240315, 3, 12, "10"), 1);
    ASSERT_EQ(v.Save(20240316, 3, 12, "20"), 2);
    EXPECT_EQ(v.Delete(), "");
    int listed = 0;
    Ui().Run([&] { listed = v.Form().DocumentCount(); });
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(v.Form().CurrentNumber(), 1);
    EXPECT_FALSE(v.Form().Status.Visible);
    const std::string name = v.Form().Name();  // the last delete closes and frees the screen
    EXPECT_EQ(v.Delete(), "");
    EXPECT_EQ(tallyra::testing::ShownForm(Module(), name), nullptr);
    tallyra::testing::ExpectVouchersSound(Db());
}

// Every screen tests its rights: Add for a new voucher, Edit for a stored one (its
// creator excepted while it stays on it) and for the pickers, Delete for the delete.
TEST_P(Vouchers, EveryScreenTestsItsRights) {
    for (const char* key : {"Cust_Pay", "Vendor_Adjust"}) {
        SCOPED_TRACE(key);
        const bool customer = std::string(key) == "Cust_Pay";
        Session().LoginStaff({{key, true, true, false, false}});
        TVoucherDriver v = ScreenOfType(customer ? 0 : 7);
        TVoucherForm& f = v.Form();
        Ui().Click(f.btnParty);
        EXPECT_EQ(v.TakeMessage(), "Sorry, you are not permitted to edit.");
        ASSERT_EQ(v.Save(20240315, 3, 12, customer ? "10" : "10/0", 0, "r"), 1) << v.TakeMessage();
        v.Type(f.xRemarks, "mine");  // its creator, still on it
        Ui().Click(f.btnSave);
        EXPECT_EQ(v.TakeMessage(), "");
        Ui().Click(f.btnAdd);
        Ui().Click(f.btnCancel);
        v.Type(f.xRemarks, "again");
        EXPECT_EQ(v.TakeMessage(), "Sorry, you are not permitted to edit.");
        Ui().Click(f.btnDel);
        EXPECT_EQ(v.TakeMessage(), "Sorry, you are not permitted to delete.");
        Ui().CloseForm(f);
        Session().LoginStaff({{key, true, false, true, true}});
        TVoucherDriver w = ScreenOfType(customer ? 0 : 7);
        EXPECT_EQ(w.TakeMessage(), "Sorry, you are not permitted to add.");
        EXPECT_EQ(w.Form().db1.State(), TDataSetState::dsBrowse);
        Ui().CloseForm(w.Form());
    }
    EXPECT_EQ(Count("Vouchers", "Remarks = 'mine'"), 2);
}

// The pickers write into the voucher only after OK: Space in the invoice box lists the
// party's live invoices; the vendor outlay also records the invoice's type and store; the
// bank picker fills the bank and the cheque's bank name; no party, no invoice picker.
TEST_P(Vouchers, PickersFillTheVoucherAfterOk) {
    TVoucherDriver v = Screen<TCustPay>();
    TVoucherForm& f = v.Form();
    Ui().Click(f.btnInvoice);
    EXPECT_EQ(v.TakeMessage(), "Incorrect customer number.");
    v.Party(3);
    EXPECT_EQ(f.xParty_Code.Text(), "C3");
    EXPECT_EQ(f.lblPartyName.Caption(), "Sami");
    ASSERT_TRUE(f.xSource_id.SpaceIsKey);
    Ui().Key(f.xSource_id, "Space");
    auto* invoices = dynamic_cast<TListPickerForm*>(tallyra::testing::ShownForm(Module(), "FormCustInvoice"));
    ASSERT_NE(invoices, nullptr);
    EXPECT_EQ(invoices->List.RecordCount(), 2);  // 12 and 15; 13 is deleted
    Ui().Key(*invoices, "Escape");
    EXPECT_EQ(f.db1.FieldByName("Source_id").AsString(), "");
    Ui().Key(f.xSource_id, "Space");
    v.Choose("FormCustInvoice", "Trans_id", 15);
    EXPECT_EQ(f.db1.FieldByName("Source_id").AsInteger(), 15);
    v.PayMode(1);
    EXPECT_TRUE(f.P2.Enabled);
    EXPECT_FALSE(f.P3.Enabled);
    Ui().Click(f.btnBank);
    v.Choose("FormSelectBank", "Bank_id", 2);
    EXPECT_EQ(f.db1.FieldByName("Bank_id").AsInteger(), 2);
    EXPECT_EQ(f.xCheck_bank.Text(), "national bank");
    EXPECT_EQ(f.xBankCode.Text(), "NB");

    // The vendor outlay: a vendor added after the screen opened shows its name; the invoice
    // brings its type and store.
    TVoucherDriver o = Screen<TVendorOutlay>();
    TVoucherForm& g = o.Form();
    EXPECT_FALSE(g.P2.Visible);  // cash: no cheque panel
    Db().Execute(
        "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE) Values (9, 'V9', 'ن', 'New')");
    Ui().Click(g.btnParty);
    o.Choose("FormSelectVendor", "Vendor_id", 9);
    EXPECT_EQ(g.lblPartyName.Caption(), "New");
    o.Party(4);
    Ui().Key(g.xSource_id, "Space");
    o.Choose("FormVendorInvoice", "Trans_id", 15);
    EXPECT_EQ(g.db1.FieldByName("Source_type").AsInteger(), 5);
    EXPECT_EQ(g.db1.FieldByName("Source_Store_id").AsInteger(), 2);
    o.PayMode(1);
    EXPECT_TRUE(g.P2.Visible);
    EXPECT_GT(g.P2.Height, 0);
    EXPECT_EQ(g.xPay_mode.Text(), "Cheque");
}

// The openers of the other subsystems: a receipt for what a sales invoice still owes, the
// receipt or outlay of a given number, a new outlay for a purchase invoice that keeps a
// change in progress; each after the screen's Open right.
TEST_P(Vouchers, OpenersStartOrPositionTheScreens) {
    Ui().Run([] { OpenCustPayForInvoice(3, 12, 7, Currency::FromInt64(1000)); });
    auto* receipt = dynamic_cast<TCustPay*>(tallyra::testing::ShownForm(Module(), "CustPay"));
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->db1.FieldByName("Cust_id").AsInteger(), 3);
    EXPECT_EQ(receipt->db1.FieldByName("Source_type").AsInteger(), 7);
    EXPECT_EQ(receipt->xAmount.Text(), "1000");
    Ui().Click(receipt->btnSave);
    EXPECT_EQ(TVoucherDriver::TakeLastMessageOf(Ui()), "");
    EXPECT_EQ(Paid(7, 12), "1000");  // settled in full

    Ui().Run([] { OpenCustPayVoucher(7); });
    EXPECT_EQ(TVoucherDriver::TakeLastMessageOf(Ui()), "Specified voucher not found.");
    EXPECT_EQ(receipt->CurrentNumber(), 1);

    Db().Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Vendor_id, Debits, Credits, Pay_mode, Source_id, "
        "Source_type) Values (6, 40000, 20240301, 3, 0, 0, 1, 12, 5)");
    Ui().Run([] { OpenVendorOutlayVoucher(40000); });
    auto* outlay = dynamic_cast<TVendorOutlay*>(tallyra::testing::ShownForm(Module(), "VendorOutlay"));
    ASSERT_NE(outlay, nullptr);
    EXPECT_EQ(outlay->xTrans_id.Text(), "40000");
    EXPECT_TRUE(outlay->P2.Visible);

    // Browsing: a new outlay with the five values. Changing one: the change stays.
    Ui().Run([] { OpenVendorOutlayForInvoice(4, 15, 10, 2, Currency::FromInt64(600)); });
    EXPECT_EQ(outlay->db1.State(), TDataSetState::dsInsert);
    EXPECT_EQ(outlay->db1.FieldByName("Vendor_id").AsInteger(), 4);
    EXPECT_EQ(outlay->db1.FieldByName("Source_id").AsInteger(), 15);
    EXPECT_EQ(outlay->db1.FieldByName("Source_type").AsInteger(), 5);
    EXPECT_EQ(outlay->db1.FieldByName("Source_Store_id").AsInteger(), 2);
    EXPECT_EQ(outlay->xAmount.Text(), "600");
    TVoucherDriver o(Ui(), *outlay);
    o.Type(outlay->xRemarks, "in progress");
    Ui().Run([] { OpenVendorOutlayForInvoice(3, 12, 5, 1, Currency::FromInt64(1)); });
    EXPECT_EQ(o.TakeMessage(), "Save or cancel the open voucher first.");
    EXPECT_EQ(outlay->db1.FieldByName("Source_id").AsInteger(), 15);
    Ui().Click(outlay->btnSave);
    EXPECT_EQ(o.TakeMessage(), "");
    EXPECT_EQ(outlay->CurrentNumber(), 40001);
    EXPECT_EQ(Paid(5, 15), "600");

    // Without the Open right nothing opens.
    Ui().CloseForm(*outlay);
    Session().LoginStaff({{"Vendor_Outlay", false, true, true, true}});
    Ui().Run([] { OpenVendorOutlayForInvoice(4, 15, 5, 2, Currency::FromInt64(1)); });
    EXPECT_EQ(o.TakeMessage(), "You do not have permission to do this task");
    EXPECT_EQ(tallyra::testing::ShownForm(Module(), "VendorOutlay"), nullptr);
    tallyra::testing::ExpectVouchersSound(Db());
}

// Go to: the voucher's number, the party's code or name (typed texts bound, "*" any run of
// characters), the date; a miss says so and stays.
TEST_P(Vouchers, GotoFindsByNumberPartyAndDate) {
    TVoucherDriver v = Screen<TCustAdjust>();
    TVoucherForm& f = v.Form();
    ASSERT_EQ(v.Save(20240310, 3, 12, "1/0", 0, "a"), 1);
    ASSERT_EQ(v.Save(20240311, 4, 14, "2/0", 0, "b"), 2);
    ASSERT_EQ(v.Save(20240312, 3, 15, "3/0", 0, "c"), 3);
    const auto& items = f.Member().Goto;
    ASSERT_EQ(items.size(), 4u);
    struct Case {
        size_t item;
        const char* text;
        int32_t expected;  // the voucher shown after the search
        const char* message;
    };
    for (const Case& c : {Case{0, "2", 2, ""}, Case{0, "x", 2, "Specified voucher not found."}, Case{1, "c*4", 2, ""},
                          Case{1, "C3", 1, ""}, Case{2, "hu", 2, ""}, Case{2, "'", 2, "Specified voucher not found."},
                          Case{2, "s*i", 1, ""}}) {
        SCOPED_TRACE(c.text);
        Ui().Run([&] { f.GotoText(items[c.item], c.text); });
        EXPECT_EQ(v.TakeMessage(), c.message);
        EXPECT_EQ(f.CurrentNumber(), c.expected);
    }
    Ui().Run([&] { f.GotoDate(20240312); });
    EXPECT_EQ(f.CurrentNumber(), 3);
}

// Voucher and invoice numbers are 32-bit, their boxes as wide as their columns.
TEST_P(Vouchers, NumbersGoPastSixteenBits) {
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Vendor_id, Net_cost, Amount) "
        "Values (1, 7, 70000, 20240110, 3, -1, 100, 0)");
    Db().Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Credits, Debits, Pay_mode, Source_id, "
        "Deleted, Posted) Values (0, 40000, 20240101, 3, 0, 0, 1, 70000, 0, 0)");
    TVoucherDriver v = Screen<TCustPay>();
    EXPECT_GE(v.Form().xSource_id.MaxLength, 10);
    EXPECT_EQ(v.Save(20240315, 3, 70000, "100"), 40001) << v.TakeMessage();
    EXPECT_EQ(Paid(7, 70000), "100");
    tallyra::testing::ExpectVouchersSound(Db());
}

// A customer's voucher that raises his debt is held to his credit limit as a sale is: a
// receipt lowered or deleted, an outlay, a debit adjustment. Customer 3 owes 300 (an outlay
// of 600 less a receipt of 300) when a limit of 500 is set; each refusal writes nothing.
TEST_P(Vouchers, AVoucherThatRaisesACustomersDebtStaysWithinHisLimit) {
    TVoucherDriver outlay = Screen<TCustOutlay>();
    ASSERT_EQ(outlay.Save(20240310, 3, 12, "600"), 1) << outlay.TakeMessage();
    TVoucherDriver receipt = Screen<TCustPay>();
    ASSERT_EQ(receipt.Save(20240311, 3, 12, "300"), 1) << receipt.TakeMessage();
    Db().Execute("Update Customers Set Max_credits = 500 Where Cust_id = 3");
    const char* limit = "The customer exceeded his credits limit.";
    const auto stored = [&] {
        return Db()
            .Scalar("Select Sum(Credits - Debits) From Vouchers Where Cust_id = 3 And Deleted = 0")
            .AsCurrency()
            .ToString();
    };
    struct Case {
        const char* name;
        std::function<std::string()> act;
        const char* message;
        const char* receivedLess;  // the customer's live receipts less outlays afterwards
    };
    const std::vector<Case> cases{
        {"a receipt lowered beyond the limit",
         [&] {
             receipt.Amount("50");
             Ui().Click(receipt.Form().btnSave);
             return receipt.TakeMessage();
         },
         limit, "-300"},
        {"a receipt deleted", [&] { return receipt.Delete(); }, limit, "-300"},
        {"a receipt moved to another customer",
         [&] {
             receipt.Party(4);
             receipt.Type(receipt.Form().xSource_id, "14");
             Ui().Click(receipt.Form().btnSave);
             return receipt.TakeMessage();
         },
         limit, "-300"},
        {"a receipt lowered within the limit",
         [&] {
             receipt.Amount("200");
             Ui().Click(receipt.Form().btnSave);
             return receipt.TakeMessage();
         },
         "", "-400"},
        {"an outlay past the limit",
         [&] {
             outlay.StartNew();
             outlay.Fill(20240312, 3, 12, "100.0001");
             Ui().Click(outlay.Form().btnSave);
             return outlay.TakeMessage();
         },
         limit, "-400"},
        {"an outlay up to the limit",
         [&] {
             outlay.StartNew();
             outlay.Fill(20240312, 3, 12, "100");
             Ui().Click(outlay.Form().btnSave);
             return outlay.TakeMessage();
         },
         "", "-500"},
        {"a debit adjustment",
         [&] {
             TVoucherDriver adjustment = Screen<TCustAdjust>();
             adjustment.Save(20240313, 3, 12, "0.0001/0", 0, "rounding");
             return adjustment.TakeMessage();
         },
         limit, "-500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.act(), c.message);
        for (TVoucherDriver* v : {&receipt, &outlay})
            if (v->Form().db1.State() != TDataSetState::dsBrowse) Ui().Click(v->Form().btnCancel);
        EXPECT_EQ(stored(), c.receivedLess);
        tallyra::testing::ExpectVouchersSound(Db());
    }
    EXPECT_TRUE(tallyra::testing::RulesAudited(Db()));
}
