// Purchases and returns, on both engines: the rows each set of criteria selects (the
// defaults, store ranges, the kinds with and without postponed invoices, the status, a
// vendor), a vendor removed meanwhile, the PDF in both languages, the three criteria
// reports opened from the catalogue, and two sessions confirming at once.
#include "reports/Rep402_Purchases_Rejections.h"

#include <gtest/gtest.h>

#include <thread>

#include "masterdata/Pickers.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/Rep403_Items.h"
#include "reports/Rep406_ItemsStock.h"
#include "reports/RepGenric.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TPrintRun;
using tallyra::testing::TScreenSession;

namespace {

using Rows = std::vector<std::string>;

// Seeds nine documents numbered 1 to 9 across the stores, so a test can name the rows it expects
// by number alone.
class Rep402Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one must stop by
        // itself before it seeds.
        if (IsSkipped()) return;
        // ali works in every store but 2.
        SeedStores(5, {1, 3, 4, 5});
        db::Connection& db = Db();
        db.Execute(
            "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE) Values (5, 'V5', 'مؤسسة النور', "
            "'Al Noor Est.'), (7, 'V7', 'الأمل', 'O''Hara & Sons')");
        // The documents differ in what the criteria look at: 2 is postponed, 4 is deleted, 5 is of
        // a kind the report does not list, and 6 is in the store the user lacks. The date comes
        // from the number, 20240300 + 7 = 20240307 for document 7, so date and number give the
        // same order.
        struct Doc {
            int store, type, id, vendor, postponed, deleted;
            const char* net;
        };
        for (Doc d : {Doc{1, 5, 1, 5, 0, 0, "100.5"}, Doc{1, 5, 2, 7, 1, 0, "20"}, Doc{1, 6, 3, 5, 0, 0, "30"},
                      Doc{1, 5, 4, 5, 0, 1, "40"}, Doc{1, 7, 5, 5, 0, 0, "50"}, Doc{2, 5, 6, 5, 0, 0, "60"},
                      Doc{3, 5, 7, 5, 0, 0, "70"}, Doc{4, 6, 8, 7, 0, 0, "80"}, Doc{5, 5, 9, 5, 0, 0, "90"}})
            db.Execute(
                "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, Postponed, Deleted, "
                "Net_cost, User_id) Values (?, ?, ?, ?, ?, ?, ?, ?, 2)",
                {d.store, d.type, d.id, 20240300 + d.id, d.vendor, d.postponed, d.deleted, *Currency::Parse(d.net)});
    }
    // Chooses through the button and the picker, as a user would. The tests tick the vendor
    // criterion first.
    void PickVendor(TRep402& f, int vendorId) {
        Ui().Click(f.Vendor.B);
        ChooseInPicker("FormSelectVendor", "Vendor_id", vendorId);
    }
};

}  // namespace

TEST_P(Rep402Test, EachSetOfCriteriaSelectsItsDocuments) {
    const struct {
        const char* name;
        std::function<void(TRep402&)> set;
        Rows rows;
    } cases[] = {
        // In the report's order: kind, date, number. Store 1, every status, both kinds
        // without postponed invoices.
        {"defaults", [](auto&) {}, {"1", "4", "3"}},
        {"store ranges, store 2 not the user's",
         [&](auto& f) { Ui().SetText(f.Store.F1, "1,3-5"); },
         {"1", "4", "7", "9", "3", "8"}},
        {"invoices take postponed ones in", [&](auto& f) { Ui().SetChecked(f.C5, true); }, {"1", "2", "4"}},
        {"returns", [&](auto& f) { Ui().SetChecked(f.C6, true); }, {"3"}},
        {"both kinds ticked",
         [&](auto& f) {
             // Ticking both kinds is not the same as ticking none: the postponed invoice 2 joins
             // the default rows.
             Ui().SetChecked(f.C5, true);
             Ui().SetChecked(f.C6, true);
         },
         {"1", "2", "4", "3"}},
        {"deleted only", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, 1); }, {"4"}},
        {"undeleted only", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, 2); }, {"1", "3"}},
        {"numbers",
         [&](auto& f) {
             // Document 9 is asked for but belongs to store 5, outside the default store 1. 4
             // comes before 3 because invoices sort before returns.
             Ui().SetChecked(f.Trans.C, true);
             Ui().SetText(f.Trans.F, "3,4,9");
         },
         {"4", "3"}},
        {"a vendor's postponed invoice needs its kind",
         [&](auto& f) {
             // Vendor 7 has only the postponed invoice 2 in store 1; his return 8 is in store 4.
             // The report still prints, with no rows.
             Ui().SetChecked(f.Vendor.C, true);
             PickVendor(f, 7);
         },
         {}},
        {"a vendor's invoices",
         [&](auto& f) {
             Ui().SetChecked(f.Vendor.C, true);
             PickVendor(f, 7);
             // The kind is what lets the postponed invoice in; the vendor alone did not.
             Ui().SetChecked(f.C5, true);
         },
         {"2"}},
    };
    // Each case sets only what differs from the defaults, so each needs a newly opened form. The
    // rows are compared in order, which tests the sorting as well as the selection.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TRep402>();
        c.set(f);
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Column(f, "Trans_ID"), c.rows);
        Ui().CloseForm(f);
    }
}

// A store range or a period typed backwards would select nothing and print an empty report
// as if there were no purchases: refused.
TEST_P(Rep402Test, RangesTypedBackwardsAreRefused) {
    // One backward range refuses the whole entry: in "1,5-3" the valid store 1 does not save it.
    ExpectRefusals<TRep402>({
        {"stores 3 back to 1", [&](auto& f) { Ui().SetText(f.Store.F1, "3-1"); }, "The range starts after it ends."},
        {"a store, then a range backwards", [&](auto& f) { Ui().SetText(f.Store.F1, "1,5-3"); },
         "The range starts after it ends."},
        {"a period backwards",
         [&](auto& f) {
             // The start is picked as 9 March and the end as 1 March, each a valid date by itself.
             Ui().SetChecked(f.Dates.C, true);
             PickDate(f.Dates.btnPickDate_a, 2024, 3, 9);
             PickDate(f.Dates.btnPickDate_b, 2024, 3, 1);
         },
         "The range starts after it ends."},
    });
    // Switched only after the English cases have run, since the refusal is worded in the session's
    // language.
    Language(true);
    ExpectRefusals<TRep402>({
        {"stores backwards, in Arabic", [&](auto& f) { Ui().SetText(f.Store.F1, "3-1"); }, "بداية المدى بعد نهايته."},
    });
}

TEST_P(Rep402Test, AVendorRemovedMeanwhileIsRefused) {
    auto& f = Open<TRep402>();
    Ui().SetChecked(f.Vendor.C, true);
    PickVendor(f, 7);
    EXPECT_EQ(f.Vendor.Code.Text(), "V7");
    // The form still shows the code V7 after this, so only a check against the database at
    // confirmation can notice that the vendor is gone.
    Db().Execute("Delete From Vendors Where Vendor_id = 7");
    const TPrintRun run = Confirm(f);
    EXPECT_FALSE(run.printed);
    EXPECT_EQ(run.message, "Incorrect vendor number.");
    // The space bar in the store number opens the vendor picker, as in the vendor's code.
    Ui().Key(f.Store.F1, "Space");
    // The form is still open after the refusal, so another vendor can be picked at once.
    EXPECT_NE(Shown("FormSelectVendor"), nullptr);
}

TEST_P(Rep402Test, PrintsInBothLanguages) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        auto& f = Open<TRep402>();
        // Needed for the English name looked for below: O'Hara & Sons appears only on the
        // postponed invoice 2, which the default criteria leave out. The Arabic name is that of
        // vendor 5, on invoice 1.
        Ui().SetChecked(f.C5, true);
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        for (const char* text : {arabic ? "فواتير المشتريات والمرتجعات" : "Purchases & rejections",
                                 arabic ? "مؤسسة النور" : "O'Hara & Sons", "100.50", arabic ? "الرئيسي" : "Main"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        // Uses the print the form has just made, so it has to run before the form is closed.
        EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
        Ui().CloseForm(f);
    }
}

// A vendor's invoice number is an identifier: it prints as typed, never as an amount.
TEST_P(Rep402Test, AVendorsInvoiceNumberPrintsAsTyped) {
    // The value looks like a date but matches none of the seeded ones, which end at 20240309, so
    // finding it in the text can only mean this column.
    Db().Execute("Update Trans_a Set Vendor_Inv_ID = 20240315 Where Trans_type = 5 And Trans_ID = 1");
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        auto& f = Open<TRep402>();
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_NE(run.text.find("20240315"), std::string::npos) << run.text;
        EXPECT_EQ(run.text.find("20,240,315"), std::string::npos) << run.text;
        Ui().CloseForm(f);
    }
}

TEST_P(Rep402Test, TheCriteriaReportsOpenFromTheCatalogueOnTheUsersStores) {
    // The item has stock in store 1 and in store 2, and the user does not work in the second.
    Db().Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('A1', 'سكر', 'Sugar', 1)");
    Db().Execute(
        "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out) Values "
        "(1, 'A1', 0, 0, 5, 0), (2, 'A1', 0, 0, 7, 0)");
    auto& catalogue = Open<TRepGenric>();
    const struct {
        const char* leaf;
        const char* form;
        bool modal;
        const char* column;
        Rows rows;
    } cases[] = {
        {"Purchases & rejections", "Rep402", true, "Trans_ID", {"1", "4", "3"}},
        {"Items list", "Rep403", false, "Item_id", {"A1"}},
        {"Items' stock", "Rep406", true, "Item_id", {"A1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leaf);
        ClickLeafCaption(catalogue, c.leaf);
        // The three reports are handled through their common base. The cast gives null if the
        // click opened no such form, hence the assertion before it is used.
        auto* f = dynamic_cast<TCriteriaReportForm*>(Shown(c.form));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->IsModal(), c.modal);
        const TPrintRun run = Confirm(*f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Column(*f, c.column), c.rows);
        Ui().CloseForm(*f);
    }
    // A store that is not the user's is refused before anything is read.
    auto& stock = Open<TRep406>();
    Ui().SetText(stock.Store.F1, "2");
    const TPrintRun run = Confirm(stock);
    EXPECT_EQ(run.message, "Store 2 is not one of your stores.");
    // No rows were kept, which shows that the refusal came before the query.
    EXPECT_EQ(stock.LastData().Count(), 0u);
}

TEST_P(Rep402Test, TwoSessionsConfirmingAtOnceGetTheirOwnRows) {
    TScreenSession other(Session(), false);
    tallyra::testing::InstallShippedLayouts(other);
    other.LoginStaff({}, 2, "ali", 3);
    TRep402* forms[2] = {&Open<TRep402>(), nullptr};
    other.Ui().Run([&] {
        forms[1] = &other.Module().Form<TRep402>();
        // Set by hand because this form is not opened through the fixture, and Column needs the
        // rows after the print.
        forms[1]->KeepRows = true;
        forms[1]->Show();
    });
    // The form is created inside a lambda run on the other session, so the pointer is tested here
    // before the threads use it.
    ASSERT_NE(forms[1], nullptr);
    TScreenSession* sessions[2] = {&Session(), &other};
    Ui().SetChecked(forms[0]->C6, true);        // store 1's returns
    other.Ui().SetChecked(forms[1]->C5, true);  // store 3's invoices
    // The expected rows do not overlap: 3 is the return in store 1 and 7 the invoice in store 3. A
    // row or criterion that strayed between the sessions would change a result.
    const Rows expected[2] = {{"3"}, {"7"}};
    // Each thread writes only to its own list, so no lock is needed, and the lists are read after
    // both threads have been joined.
    std::vector<std::string> faults[2];
    std::thread threads[2];
    // s is captured by value: by reference, a thread could see the index after the loop had moved
    // on.
    for (int s = 0; s < 2; ++s)
        threads[s] = std::thread([&, s] {
            // Repeated so that the confirmations of the two sessions have many chances to overlap.
            for (int i = 0; i < 15; ++i) {
                sessions[s]->Ui().Click(forms[s]->btnOk);
                const Rows rows = Column(*forms[s], "Trans_ID");
                if (rows != expected[s]) faults[s].push_back(std::to_string(rows.size()) + " rows");
                while (!sessions[s]->Ui().Dialogs().empty()) sessions[s]->Ui().Answer(mrOk);
            }
        });
    for (std::thread& t : threads) t.join();
    // front() is evaluated only when the expectation fails, so it is not called on an empty list.
    EXPECT_TRUE(faults[0].empty()) << faults[0].front();
    EXPECT_TRUE(faults[1].empty()) << faults[1].front();
}

TALLYRA_DB_ENGINES(Rep402Test);
