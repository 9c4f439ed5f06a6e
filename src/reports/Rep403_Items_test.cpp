// The items' list, on both engines: an item once per unit (once without units), code
// ranges and codes searched as typed, groups, vendors, countries and flags, the four
// orders, its refusals, and the PDF in both languages.
#include "reports/Rep403_Items.h"

#include <gtest/gtest.h>

#include "masterdata/Pickers.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::SeedUnits;
using tallyra::testing::SeedVendors;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

// Seeds five items whose group, vendor, country and flags differ, so that a criterion that is
// ignored changes the rows expected below.
class Rep403Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // A skip raised in the base SetUp leaves only that function, so it is tested again here
        // before the database is touched.
        if (IsSkipped()) return;
        db::Connection& db = Db();
        db.Execute(
            "Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (1, 'أغذية', 'Food', 0), "
            "(2, 'حبوب', 'Grains', 0), (3, 'متفرقات', 'Other', 0)");
        SeedVendors(db, {5, 7});
        SeedUnits(db);
        struct Item {
            const char *id, *nameA, *nameE;
            int group, vendor, country, canBuy, isAsm;
        };
        // Z'% has vendor 9, which is not among the vendors seeded above; the report must list the
        // item all the same. Its code holds a quote and a percent sign to try the search with
        // both.
        for (Item i : {Item{"A1", "سكر", "Sugar", 1, 5, 966, 1, 0}, Item{"A5", "أرز", "Rice", 2, 7, 20, 0, 0},
                       Item{"A9", "ملح", "Salt", 1, 7, 966, 1, 1}, Item{"B1", "شاي", "Tea", 2, 5, 20, 1, 0},
                       Item{"Z'%", "غريب", "Odd", 3, 9, 20, 1, 0}})
            db.Execute(
                "Insert Into Items (Item_id, Name_a, Name_e, Group_id, Vendor_id, Country_of_origin_id, Unit_id, "
                "Can_buy, Is_asm, Vendor_code) Values (?, ?, ?, ?, ?, ?, 1, ?, ?, 'VC-' || ?)",
                {i.id, i.nameA, i.nameE, i.group, i.vendor, i.country, i.canBuy, i.isAsm, i.id});
        // A9 has no units.
        db.Execute(
            "Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A1', 1, 1, 2, 3), "
            "('A1', 2, 12, 24, 36), ('A5', 1, 1, 5, 6), ('B1', 1, 1, 7, 8), ('Z''%', 1, 1, 1, 1)");
    }
};

}  // namespace

// Six rows are the whole list: A1 has two units and comes twice, while A9 has none and still comes
// once. By name the English names decide: Odd, Rice, Salt, Sugar, Sugar, Tea gives Z'%, A5, A9,
// A1, A1, B1. By vendor, 5 holds A1 and B1, 7 holds A5 and A9, and 9 holds Z'%.
TEST_P(Rep403Test, EachSetOfCriteriaListsItsItemsOncePerUnit) {
    const struct {
        const char* name;
        std::function<void(TRep403&)> set;
        Rows items;
    } cases[] = {
        {"everything by number", [](auto&) {}, {"A1", "A1", "A5", "A9", "B1", "Z'%"}},
        {"a range of codes",
         [&](auto& f) {
             Ui().SetChecked(f.Item.C, true);
             Ui().SetText(f.Item.F, "A1-A9");
         },
         {"A1", "A1", "A5", "A9"}},
        {"a quote and a percent sign searched as typed",
         [&](auto& f) {
             Ui().SetChecked(f.Item.C, true);
             Ui().SetText(f.Item.F, "Z'%");
         },
         {"Z'%"}},
        {"a percent sign is no wildcard",
         [&](auto& f) {
             Ui().SetChecked(f.Item.C, true);
             // Read as a pattern, A% would match A1, A5 and A9. No rows are expected, yet the run
             // must still count as printed.
             Ui().SetText(f.Item.F, "A%");
         },
         {}},
        {"a group",
         [&](auto& f) {
             Ui().SetChecked(f.Group.C, true);
             Ui().SetText(f.Group.F, "2");
         },
         {"A5", "B1"}},
        {"a country",
         [&](auto& f) {
             Ui().SetChecked(f.Country.C, true);
             Ui().SetText(f.Country.F, "966");
         },
         {"A1", "A1", "A9"}},
        {"can buy", [&](auto& f) { Ui().SetChecked(f.C4, true); }, {"A1", "A1", "A9", "B1", "Z'%"}},
        {"assembled", [&](auto& f) { Ui().SetChecked(f.C6, true); }, {"A9"}},
        {"by name", [&](auto& f) { Ui().SetItemIndex(f.G1, 1); }, {"Z'%", "A5", "A9", "A1", "A1", "B1"}},
        {"by group", [&](auto& f) { Ui().SetItemIndex(f.G1, 2); }, {"A1", "A1", "A9", "A5", "B1", "Z'%"}},
        {"by vendor", [&](auto& f) { Ui().SetItemIndex(f.G1, 3); }, {"A1", "A1", "B1", "A5", "A9", "Z'%"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens its own form and closes it at the end, so that ticks and texts don't
        // carry over into the next.
        auto& f = Open<TRep403>();
        EXPECT_FALSE(f.IsModal());
        c.set(f);
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Column(f, "Item_id"), c.items);
        Ui().CloseForm(f);
    }
    // The units of the list: each of A1's, and none for A9.
    auto& f = Open<TRep403>();
    ASSERT_TRUE(Confirm(f).printed);
    // The order is by item and then unit number, so A1 gives Piece before Carton, and the fourth
    // place, A9, is blank in both columns.
    EXPECT_EQ(Column(f, "UnitName"), (Rows{"Piece", "Carton", "Piece", "", "Piece", "Piece"}));
    EXPECT_EQ(Column(f, "Price"), (Rows{"3", "36", "6", "", "8", "1"}));
}

// First each criterion is ticked with nothing entered, then the pickers fill the vendor and
// country fields and the filled form is printed.
TEST_P(Rep403Test, PickersFillTheListsAndEmptyCriteriaAreRefused) {
    auto& f = Open<TRep403>();
    const struct {
        std::function<void()> tick;
        const char* refusal;
    } refusals[] = {
        {[&] { Ui().SetChecked(f.Item.C, true); }, "incorrect item number(s)."},
        {[&] { Ui().SetChecked(f.Group.C, true); }, "Incorrect group umber(s)."},
        {[&] { Ui().SetChecked(f.Vendor.C, true); }, "Incorrect vendor number."},
        {[&] { Ui().SetChecked(f.Country.C, true); }, "Incorrect Country of origin."},
    };
    for (const auto& r : refusals) {
        r.tick();
        // The message is compared word for word with the text in Fx, so a change to one needs the
        // same change in the other.
        EXPECT_EQ(Confirm(f).message, r.refusal);
        // All four boxes are cleared, whichever was ticked, so that the next refusal can come only
        // from its own criterion.
        Ui().SetChecked(f.Item.C, false);
        Ui().SetChecked(f.Group.C, false);
        Ui().SetChecked(f.Vendor.C, false);
        Ui().SetChecked(f.Country.C, false);
    }
    // Two vendors picked: both numbers and both codes, by the list rule.
    Ui().SetChecked(f.Vendor.C, true);
    // The second pick must add to the first and not replace it, in the number field and the code
    // field alike.
    for (int vendor : {5, 7}) {
        Ui().Key(f.Vendor.Code, "Space");
        ChooseInPicker("FormSelectVendor", "Vendor_id", vendor);
    }
    EXPECT_EQ(f.Vendor.F.Text(), "5,7");
    EXPECT_EQ(f.Vendor.Code.Text(), "V5,V7");
    // A country chosen in its picker, found by its English name.
    Ui().SetChecked(f.Country.C, true);
    Ui().Click(f.Country.B);
    auto* countries = dynamic_cast<TUniFormSelectCountry*>(Shown("FormSelectCountry"));
    // The cast gives null if another kind of form is shown; stopping here keeps the calls below
    // from using a null pointer.
    ASSERT_NE(countries, nullptr);
    bool found = false;
    // The lower-case fragment must find Egypt, and the result is carried out of the lambda to be
    // asserted after the run.
    Ui().Run([&] { found = countries->FindName("egy"); });
    ASSERT_TRUE(found);
    Ui().Key(*countries, "Enter");
    EXPECT_EQ(f.Country.F.Text(), "20");
    EXPECT_EQ(f.Country.Name.Text(), "Egypt");
    ASSERT_TRUE(Confirm(f).printed);
    // Country 20 has A5, B1 and Z'%, but Z'% belongs to vendor 9, so vendors 5 and 7 leave A5 and
    // B1, with one unit each.
    EXPECT_EQ(Column(f, "Item_id"), (Rows{"A5", "B1"}));
}

TEST_P(Rep403Test, PrintsInBothLanguages) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        // The language is set before the form is opened, so that the form and its query work in
        // the same one.
        Language(arabic);
        auto& f = Open<TRep403>();
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        // (pdftotext spells out the lam-alef ligature, so Arabic texts are chosen without it.)
        for (const char* text : {arabic ? "سكر" : "Items' list", arabic ? "كرتون" : "Carton",
                                 arabic ? "السعودية" : "Saudi Arabia", "36.00", "VC-A1"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
        Ui().CloseForm(f);
    }
}

// TEST_P bodies run only when the suite is instantiated, which is done here for the database
// engines.
TALLYRA_DB_ENGINES(Rep403Test);
