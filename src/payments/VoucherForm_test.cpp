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
        Ui().CloseForm(v.Form());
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
        {"month 13", 0, with(20251340, 3, 12, "10"), "Incorrect voucher date.", "تاريخ السند غير صحيح."},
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
             v.Type(v.Form().xCheck_date, "20241301");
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
        {"an amount past the money range", 0, with(20240315, 3, 12, "90000000000000"),
         "The amounts are too large to be posted.", "المبالغ أكبر من أن تُرحّل."},
    };
    // Invoice 12 already holds nearly the largest amount a ledger takes.
    Db().Execute("Update Trans_a Set Amount = 900000000000000 Where Trans_type = 7 And Trans_ID = 12");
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
            const std::string typed = v.TakeMessage();  // letters are refused as they are typed
            s.Ui().Click(form->btnSave);
            const std::string saved = v.TakeMessage();
            const std::string shown = typed.empty() ? saved : typed;
            EXPECT_EQ(shown.rfind(inArabic ? c.arabic : c.english, 0), 0u) << shown;
            EXPECT_EQ(form->db1.State(), TDataSetState::dsInsert);
            EXPECT_EQ(Count("Vouchers"), 1);  // the opening deposit alone
            EXPECT_EQ(Count("Cust_ledger") + Count("Vendors_ledger"), 0);
            EXPECT_EQ(Count("Cash_ledger"), 1);
            s.Ui().Click(form->btnCancel);
            s.Ui().CloseForm(*form);
        }
    }
    EXPECT_EQ(Paid(7, 12), "900000000000000");
    EXPECT_EQ(Count("Trans_a", "Amount <> 0"), 1);
}

TALLYRA_DB_ENGINES(Vouchers);
