// A commissary's collections, on both engines: every voucher the chosen representative
// collected, of every type and deleted ones included, the period, the title's variables,
// the refusals, and the PDF (a deleted voucher marked, outside the totals) and page model
// in both languages.
#include "reports/Rep446_CommCollections.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::InsertVoucher;
using tallyra::testing::Money;
using tallyra::testing::TPrintRun;
using tallyra::testing::TVoucherRow;

namespace {

using Rows = std::vector<std::string>;

// Six vouchers shared between collectors: 1, 2, 3 and 6 belong to commissary 3, voucher 4 to
// commissary 1, and voucher 5 to nobody. Vouchers 4 and 5 are dated inside the period tested
// below, so only the collector can keep them out.
class Rep446Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        SeedCustomers();
        Db().Execute("Insert Into Commissary (Comm_id, Comm_name) Values (1, 'خالد'), (3, 'سعيد')");
        struct Collected {
            TVoucherRow voucher;
            Variant collector;
        };
        // Types 0, 1 and 2 all appear under commissary 3, and voucher 3 is deleted, so a filter on
        // type or on deletion would shorten the expected list.
        for (const Collected& c : {
                 Collected{{.type = 0,
                .id = 1,
                .date = 20240301,
                .custId = 5,
                .credits = Money("100"),
                .payMode = 0,
                .sourceId = 11},
                           3},
                 Collected{{.type = 1, .id = 2, .date = 20240302, .custId = 7, .debits = Money("30"), .payMode = 1}, 3},
                 Collected{{.type = 2,
                 .id = 3,
                 .date = 20240303,
                 .custId = 5,
                 .debits = Money("5"),
                 .payMode = 0,
                 .deleted = 1},
                           3},
                 Collected{{.type = 0, .id = 6, .date = 20240310, .custId = 7, .credits = Money("20.5"), .payMode = 2},
                           3},
                 Collected{{.type = 0, .id = 4, .date = 20240304, .custId = 5, .credits = Money("70"), .payMode = 0},
                           1},
                 Collected{{.type = 0, .id = 5, .date = 20240305, .custId = 5, .credits = Money("9"), .payMode = 0},
                           Variant::Null()},
             }) {
            InsertVoucher(Db(), c.voucher);
            // The voucher row carries no collector, so it is set afterwards, by type and number
            // together. Null leaves voucher 5 without one.
            Db().Execute("Update Vouchers Set Collect_id = ? Where Trans_type = ? And Trans_id = ?",
                         {c.collector, c.voucher.type, c.voucher.id});
        }
    }
    static std::string Variable(const TRep446& f, std::string_view name) {
        for (const auto& [n, value] : f.LastVariables())
            if (n == name) return value.AsText();
        // A word no variable holds, so an absent variable cannot pass for an empty one.
        return "missing";
    }
};

}  // namespace

TEST_P(Rep446Test, EveryVoucherTheCommissaryCollected) {
    auto& f = Open<TRep446>();
    EXPECT_EQ(f.xComm.Combo.Items(), (Rows{"1: خالد", "3: سعيد"}));
    // Index 1 is the second entry, commissary 3, not the commissary numbered 1.
    Ui().SetItemIndex(f.xComm.Combo, 1);
    TPrintRun run = Confirm(f);
    ASSERT_TRUE(run.printed) << run.message;
    // Receipts, outlays and adjustments alike, the deleted one too, by date.
    EXPECT_EQ(Column(f, "Trans_id"), (Rows{"1", "2", "3", "6"}));
    // The name is joined to each row, separately from the title's CommName, which is looked up on
    // its own.
    EXPECT_EQ(Column(f, "Comm_name"), (Rows{"سعيد", "سعيد", "سعيد", "سعيد"}));
    EXPECT_EQ(Variable(f, "CommName"), "سعيد");
    EXPECT_EQ(Variable(f, "DateName"), "  ");

    Ui().SetChecked(f.Dates.C, true);
    // Both ends count: from 2 to 5 March, voucher 2 stays on the first day, while voucher 1 (1
    // March) and voucher 6 (10 March) fall out.
    PickDate(f.Dates.btnPickDate_a, 2024, 3, 2);
    PickDate(f.Dates.btnPickDate_b, 2024, 3, 5);
    run = Confirm(f);
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_EQ(Column(f, "Trans_id"), (Rows{"2", "3"}));
    EXPECT_EQ(Variable(f, "DateName"), "(02-03-2024)  -  (05-03-2024)");
}

TEST_P(Rep446Test, Refusals) {
    // Each case leaves one thing wrong and names the message expected for it. The typed text "3 or
    // 1=1" begins with a valid code, yet it has to be refused whole and not read as 3.
    ExpectRefusals<TRep446>({
        {"no commissary", [](auto&) {}, "Please select collector"},
        {"a period without its dates",
         [&](auto& f) {
             // A commissary is chosen here because it is checked before the period; without it the
             // collector's message would come first.
             Ui().SetItemIndex(f.xComm.Combo, 0);
             Ui().SetChecked(f.Dates.C, true);
         },
         "Choose both dates of the range."},
        {"a commissary typed that is no number", [&](auto& f) { Ui().SetItemIndex(f.xComm.Combo, -1, "3 or 1=1"); },
         "No numbers."},
    });
    // The message holder has an Arabic and an English text for the same number, so the refusal is
    // tried again in the other language.
    Language(true);
    ExpectRefusals<TRep446>({{"no commissary, in Arabic", [](auto&) {}, "قم باختيار المحصل"}});
}

TEST_P(Rep446Test, PrintsInBothLanguages) {
    // The receipts 100 and 20.5 make the 120.50 expected in the print. Commissary 1's 70 and the
    // uncollected 9 would raise that figure if they slipped in.
    ExpectPrints<TRep446>(
        "446", [&](auto& f) { Ui().SetItemIndex(f.xComm.Combo, 1); },
        [](bool arabic) -> std::vector<std::string> {
            // The deleted adjustment's 5.00 is marked and stays out of the debits' 30.00.
            return {arabic ? "مندوب" : "Commissary Collections",
                    "سعيد",
                    arabic ? "عمر الحربي" : "Omar O'Hara",
                    "120.50",
                    "30.00",
                    "X"};
        });
}

TALLYRA_DB_ENGINES(Rep446Test);
