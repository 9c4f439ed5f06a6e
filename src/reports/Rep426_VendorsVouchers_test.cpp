// The vendors' vouchers (426), on both engines: without criteria every voucher that
// carries a vendor, of any type and deleted ones included, in date, type and number order;
// the rows each criterion selects; the refusals; and the PDF in both languages.
#include "reports/Rep426_VendorsVouchers.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::Money;
using tallyra::testing::TPrintRun;
using tallyra::testing::TVoucherRow;

namespace {

using Rows = std::vector<std::string>;

// Seeds six vouchers, each differing from the others in what the criteria look at, and finds
// lookup entries by their code.
class Rep426Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // Returns here too when the base has skipped, as a skip does not stop this derived SetUp
        // by itself.
        if (IsSkipped()) return;
        tallyra::testing::SeedPrintParties(Db());
        // The doubled quote is SQL's escape for one apostrophe. The name carries an apostrophe and
        // an ampersand so that the printing test can show both reach the PDF unchanged.
        Db().Execute(
            "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE) Values (6, 'V6', 'النخيل', "
            "'O''Hara & Sons')");
        struct V {
            int type, id, date;
            Variant vendor, cust;
            const char *debits, *credits;
            int payMode, deleted;
            Variant source;
        };
        const Variant none = Variant::Null();
        // Voucher 5 has a customer and no vendor, so no case expects it. Voucher 3 is the only
        // deleted one, voucher 2 the only one with pay mode 1, and vouchers 1 and 4 carry the
        // invoice numbers 11 and 12. Voucher 6 is of type 3, which the type list does not offer,
        // yet it belongs to the report while no type is chosen.
        for (const V& v :
             {V{6, 1, 20240305, 5, none, "100", "0", 0, 0, 11}, V{5, 2, 20240301, 5, none, "0", "50", 1, 0, none},
              V{7, 3, 20240305, 6, none, "10", "0", 0, 1, none}, V{6, 4, 20240303, 6, none, "20", "0", 2, 0, 12},
              V{0, 5, 20240302, none, 5, "0", "70", 0, 0, none}, V{3, 6, 20240304, 5, none, "0", "5", 0, 0, none}}) {
            TVoucherRow row;
            row.type = v.type, row.id = v.id, row.date = v.date, row.vendorId = v.vendor, row.custId = v.cust;
            row.debits = Money(v.debits), row.credits = Money(v.credits), row.payMode = v.payMode;
            row.deleted = v.deleted, row.sourceId = v.source;
            tallyra::testing::InsertVoucher(Db(), row);
        }
    }
    // The entry of a lookup list whose text starts with Code.
    static int EntryOf(const TCodeCriterion& list, const std::string& code) {
        // The colon is part of the match, so code 1 does not find an entry for code 10.
        for (int i = 0; i < list.Combo.ItemCount(); ++i)
            if (list.Combo.Items()[i].starts_with(code + ":")) return i;
        // The same index means no choice in a list, so a missing entry would show up as an
        // unfiltered result.
        return -1;
    }
};

}  // namespace

TEST_P(Rep426Test, EachCriterionSelectsItsVouchers) {
    using F = TRep426&;
    // Expected numbers follow the report's order, not their own: 2 (1 March), 4 (3 March), 6 (4
    // March), then 1 and 3, both of 5 March, where type 6 comes before type 7.
    const struct {
        const char* name;
        std::function<void(F)> set;
        Rows rows;
    } cases[] = {
        {"no criteria: every voucher that carries a vendor", [](F) {}, {"2", "4", "6", "1", "3"}},
        {"voucher type 6", [&](F f) { Ui().SetItemIndex(f.VType.Combo, EntryOf(f.VType, "6")); }, {"4", "1"}},
        {"paid by cheque", [&](F f) { Ui().SetItemIndex(f.PayMode.Combo, EntryOf(f.PayMode, "1")); }, {"2"}},
        {"a type cleared again",
         [&](F f) {
             Ui().SetItemIndex(f.VType.Combo, EntryOf(f.VType, "6"));
             // Clearing has to lift the restriction completely, so this case expects the same rows
             // as the one without criteria.
             Ui().SetItemIndex(f.VType.Combo, -1, "");
         },
         {"2", "4", "6", "1", "3"}},
        {"deleted only", [&](F f) { Ui().SetItemIndex(f.Status.Combo, 1); }, {"3"}},
        {"undeleted", [&](F f) { Ui().SetItemIndex(f.Status.Combo, 2); }, {"2", "4", "6", "1"}},
        {"the purchase invoices settled",
         [&](F f) {
             Ui().SetChecked(f.Invoices.C, true);
             // Matches the invoice numbers, not the voucher numbers: 11 is on voucher 1 and 12 on
             // voucher 4, and the earlier date puts 4 first.
             Ui().SetText(f.Invoices.F, "11,12");
         },
         {"4", "1"}},
        {"voucher numbers",
         [&](F f) {
             Ui().SetChecked(f.Trans.C, true);
             Ui().SetText(f.Trans.F, "3,6");
         },
         {"6", "3"}},
        {"a vendor picked",
         [&](F f) {
             Ui().SetChecked(f.Vendor.C, true);
             // The vendor is chosen through the picker the button opens, not typed.
             Ui().Click(f.Vendor.B);
             ChooseInPicker("FormSelectVendor", "Vendor_id", 6);
         },
         {"4", "3"}},
        {"a period",
         [&](F f) {
             Ui().SetChecked(f.Dates.C, true);
             // Both days belong to the period: voucher 4 is dated on its first day and voucher 6
             // on its last.
             PickDate(f.Dates.btnPickDate_a, 2024, 3, 3);
             PickDate(f.Dates.btnPickDate_b, 2024, 3, 4);
         },
         {"4", "6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A form is opened for each case and closed at its end, so that one case's criteria do not
        // carry over into the next.
        auto& f = Open<TRep426>();
        c.set(f);
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Column(f, "Trans_id"), c.rows);
        Ui().CloseForm(f);
    }
}

TEST_P(Rep426Test, Refusals) {
    using F = TRep426&;
    // One criterion is spoiled per case, and the rest stay valid, so each message points to a
    // single check. A ticked criterion with nothing entered is refused, not ignored.
    const struct {
        const char* name;
        std::function<void(F)> set;
        const char* message;
    } cases[] = {
        {"invoices ticked, none given", [&](F f) { Ui().SetChecked(f.Invoices.C, true); },
         "Please enter purchase invoice number(s)."},
        {"numbers ticked, none given", [&](F f) { Ui().SetChecked(f.Trans.C, true); },
         "Please enter voucher number(s)."},
        {"a vendor ticked, none given", [&](F f) { Ui().SetChecked(f.Vendor.C, true); }, "Incorrect vendor number."},
        {"no status", [&](F f) { Ui().SetItemIndex(f.Status.Combo, -1); }, "Please select records' status."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TRep426>();
        c.set(f);
        const TPrintRun run = Confirm(f);
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(run.message, c.message);
        Ui().CloseForm(f);
    }
}

TEST_P(Rep426Test, PrintsInBothLanguages) {
    for (bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        // Comes before the form is opened, because the lists and captions checked below depend on
        // the session's language.
        Language(arabic);
        auto& f = Open<TRep426>();
        // The type and pay method lists are in the session's language.
        EXPECT_EQ(f.VType.Combo.Items().at(EntryOf(f.VType, "6")),
                  arabic ? "6: سند صرف لمورد" : "6: Vendor Outlay slip");
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        // 100.00 is voucher 1's debit, seeded as 100, and the cheque is voucher 2's pay method.
        // The vendor's name must come out with a single apostrophe.
        for (const char* text :
             {arabic ? "سندات الموردين المالية" : "Vendors' vouchers", arabic ? "سند صرف لمورد" : "Vendor Outlay slip",
              arabic ? "النخيل" : "O'Hara & Sons", "100.00", arabic ? "شيك" : "Cheque"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        // Reads the last print through the form, which therefore must still be open.
        EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
        Ui().CloseForm(f);
    }
}

// TEST_P bodies run only once instantiated; this does it for the database engines.
TALLYRA_DB_ENGINES(Rep426Test);
