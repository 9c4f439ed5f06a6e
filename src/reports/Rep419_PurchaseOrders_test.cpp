// The purchase orders (419), on both engines: the orders of the user's stores each set of
// criteria selects (opened and confirmed at once, deleted ones, two stores, numbers, a
// vendor), a store that is not the user's, and the PDF in both languages.
#include "reports/Rep419_PurchaseOrders.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"

using namespace tallyra;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

// Gives the user stores 1 and 3 out of three, so that store 2 can serve as the store that is
// refused.
class Rep419Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        SeedStores(3, {1, 3});
        Db().Execute(
            "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE) Values (5, 'V5', 'مؤسسة النور', "
            "'Al Noor Est.'), (7, 'V7', 'النخيل', 'O''Hara & Sons')");
        struct Order {
            int store, type, id, vendor, deleted;
        };
        // Orders 2 and 4 are store 1's, 2 being deleted and the only one of vendor 7. Order 3 is
        // in store 3. Order 1 sits in store 2 and order 5 has Trans_Type 2, so neither may appear
        // in a result. Order 4 is inserted before 2, which lets the expected rows prove the
        // sorting. The date follows the number: order 4 is dated 20240304.
        for (const Order& o : {Order{1, 1, 4, 5, 0}, Order{1, 1, 2, 7, 1}, Order{3, 1, 3, 5, 0}, Order{2, 1, 1, 5, 0},
                               Order{1, 2, 5, 5, 0}})
            Db().Execute(
                "Insert Into Purchase_a (Store_id, Trans_Type, Trans_id, Trans_date, Vendor_id, Remarks, User_id, "
                "Deleted, Items_cost) Values (?, ?, ?, ?, ?, 'عاجل', 2, ?, 1250.5)",
                {o.store, o.type, o.id, 20240300 + o.id, o.vendor, o.deleted});
    }
};

}  // namespace

TEST_P(Rep419Test, EachSetOfCriteriaSelectsItsOrders) {
    using F = TRep419&;
    // Each case changes a newly opened form through set, and rows are the order numbers expected,
    // in the order listed.
    const struct {
        const char* name;
        std::function<void(F)> set;
        Rows rows;
    } cases[] = {
        {"at once: the current store's orders, deleted or not, by number", [](F) {}, {"2", "4"}},
        {"deleted only", [&](F f) { Ui().SetItemIndex(f.Status.Combo, 1); }, {"2"}},
        {"undeleted only", [&](F f) { Ui().SetItemIndex(f.Status.Combo, 2); }, {"4"}},
        {"stores 1 and 3", [&](F f) { Ui().SetText(f.Store.F1, "1,3"); }, {"2", "3", "4"}},
        {"numbers and a range",
         [&](F f) {
             // Stores 1 and 3 hold orders 2, 3 and 4. The range 3-4 then drops order 2.
             Ui().SetText(f.Store.F1, "1,3");
             Ui().SetChecked(f.Trans.C, true);
             Ui().SetText(f.Trans.F, "3-4");
         },
         {"3", "4"}},
        {"a vendor",
         [&](F f) {
             Ui().SetChecked(f.Vendor.C, true);
             Ui().Key(f.Store.F1, "Space");  // the space bar in the store opens the vendor picker
             // Vendor 7 is on order 2 alone, so the result shows that the picked vendor reached
             // the condition.
             ChooseInPicker("FormSelectVendor", "Vendor_id", 7);
         },
         {"2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case relies on the default criteria being back: "stores 1 and 3" expects the
        // deleted order 2 although the case before it chose undeleted orders only.
        auto& f = Open<TRep419>();
        c.set(f);
        const TPrintRun run = Confirm(f);
        // The rows are read from the form after a print, so a failed print ends the test here with
        // its message.
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Column(f, "Trans_id"), c.rows);
        // Closes the form so that the next case opens it anew.
        Ui().CloseForm(f);
    }
}

TEST_P(Rep419Test, AStoreThatIsNotTheUsersOrNoneIsRefused) {
    auto& f = Open<TRep419>();
    // The range 1-2 takes in store 2. The whole entry must be refused, not narrowed to store 1.
    Ui().SetText(f.Store.F1, "1-2");
    TPrintRun run = Confirm(f);
    EXPECT_EQ(run.message, "Store 2 is not one of your stores.");
    // The same form is used again: a refusal leaves it open for another entry.
    Ui().SetText(f.Store.F1, "");
    run = Confirm(f);
    EXPECT_EQ(run.message, "Please, Enter the store number.");
    EXPECT_FALSE(run.printed);
}

// Uses the criteria as the form opens, so orders 2 and 4 are printed. Order 2 brings in the vendor
// 7 whose name is looked for, with the apostrophe and the ampersand intact. The cost 1250.5 must
// print as 1,250.50, and the remark is the same text in both languages.
TEST_P(Rep419Test, PrintsInBothLanguages) {
    for (bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        auto& f = Open<TRep419>();
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        for (const char* text : {arabic ? "طلبات الشراء" : "Purchase orders", arabic ? "النخيل" : "O'Hara & Sons",
                                 "1,250.50", "عاجل", arabic ? "الرئيسي" : "Main"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        // An empty result means no faults. The function reads the form's last print, so this must
        // come before the form is closed.
        EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
        Ui().CloseForm(f);
    }
}

TALLYRA_DB_ENGINES(Rep419Test);
