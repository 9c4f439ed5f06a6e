// The vendors' and customers' lists (417, 428), on both engines: the rows each criterion
// selects on both lists (a name pattern with "*" alone as its wildcard, "%" and a quote as
// typed, exact phones, picked numbers, the active state, each sort), the refusals, and
// the PDF in both languages.
#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/Rep417_VendorsList.h"
#include "reports/Rep428_CustomersList.h"

using namespace tallyra;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

// Both party tables get the same four rows, so one table of expected ids serves the vendors' and
// the customers' list.
class PartyListTest : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this test the
        // inserts below would still run.
        if (IsSkipped()) return;
        struct Party {
            int id;
            const char *code, *nameA, *nameE, *contact, *phone1, *phone2, *mobile;
            int active;
        };
        for (const char* table : {"Vendors", "Customers"}) {
            const bool vendors = std::string_view(table) == "Vendors";
            // The rows come in near pairs that a wrong match would confuse. "Cedar House 500" and
            // "Deals 50%" part a typed percent sign from a wildcard, "a_b" and "axb" do so for the
            // underscore, and the second phones "50%" and "5000" show that phones are not
            // patterns. Party 2 is the only inactive one.
            for (const Party& p : {Party{1, "P1", "أبو بكر للتوريدات", "Abbott Supplies", "Sami", "0111", "", "", 1},
                                   Party{2, "P2", "عبد الله", "Abacus Trading", "O'Neil", "0222", "50%", "", 0},
                                   Party{3, "P3", "النور", "Cedar House 500", "a_b", "0333", "", "0555", 1},
                                   Party{4, "P4", "الأمل", "Deals 50%", "axb", "0444", "5000", "", 1}})
                Db().Execute(std::string("Insert Into ") + table + " (" +
                                 (vendors ? "Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE"
                                          : "Cust_id, Cust_Code, Cust_name, Cust_nameE") +
                                 ", Contact, Phone_1, Phone_2, Mobile, Is_active) Values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             {p.id, p.code, p.nameA, p.nameE, p.contact, p.phone1, p.phone2, p.mobile, p.active});
        }
    }

    // The two forms are different classes, so one arm is cast to the shared base to give the
    // conditional a common type.
    TPartyListForm& OpenList(bool customers) {
        return customers ? static_cast<TPartyListForm&>(Open<TRep428>()) : Open<TRep417>();
    }
    static const char* IdColumn(bool customers) { return customers ? "Cust_id" : "Vendor_id"; }
    // Each call adds to the numbers already picked instead of replacing them.
    void Pick(TPartyListForm& f, bool customers, int id) {
        Ui().Click(f.Party.B);
        ChooseInPicker(customers ? "FormSelectCust" : "FormSelectVendor", IdColumn(customers), id);
    }
    // Sets both halves of a criterion; a box ticked with no text is refused, as the next test
    // shows with Phone2.
    static void Tick(tallyra::ui::TUiTester& ui, TTextCriterion& c, const std::string& text) {
        ui.SetChecked(c.C, true);
        ui.SetText(c.F, text);
    }
};

}  // namespace

// Every case runs on a newly opened form, so a criterion set by one case cannot narrow the next.
TEST_P(PartyListTest, EachCriterionSelectsItsRowsOnBothLists) {
    using F = TPartyListForm&;
    // The rows are in printed order, not just a set. "By name" expects 2, 1, 3, 4 because Abacus
    // sorts before Abbott, then Cedar and Deals, the English names.
    const struct {
        const char* name;
        std::function<void(F)> set;
        Rows rows;
    } cases[] = {
        {"defaults: all, by number", [](F) {}, {"1", "2", "3", "4"}},
        {"a name and a star, in either language and any letter case",
         [&](F f) { Tick(Ui(), f.PartyName, "ab*"); },
         {"1", "2"}},
        {"Arabic letter forms are folded", [&](F f) { Tick(Ui(), f.PartyName, "ابو*"); }, {"1"}},
        {"no star: the whole name", [&](F f) { Tick(Ui(), f.PartyName, "ab"); }, {}},
        {"a typed % is a percent sign", [&](F f) { Tick(Ui(), f.PartyName, "*50%"); }, {"4"}},
        {"a typed _ is an underscore", [&](F f) { Tick(Ui(), f.Contact, "a_b"); }, {"3"}},
        {"a quote", [&](F f) { Tick(Ui(), f.Contact, "o'n*"); }, {"2"}},
        {"phones as typed", [&](F f) { Tick(Ui(), f.Phone2, "50%"); }, {"2"}},
        {"a mobile number", [&](F f) { Tick(Ui(), f.Mobile, "0555"); }, {"3"}},
        {"active only", [&](F f) { Ui().SetItemIndex(f.Status.Combo, 1); }, {"1", "3", "4"}},
        {"non-active only", [&](F f) { Ui().SetItemIndex(f.Status.Combo, 2); }, {"2"}},
        {"by name", [&](F f) { Ui().SetItemIndex(f.Sorting.Combo, 1); }, {"2", "1", "3", "4"}},
    };
    for (bool customers : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(customers ? "customers: " : "vendors: ") + c.name);
            auto& f = OpenList(customers);
            c.set(f);
            const TPrintRun run = Confirm(f);
            // An empty result still counts as printed: the "no star" case expects no rows and must
            // pass here too.
            ASSERT_TRUE(run.printed) << run.message;
            // Values are compared as text and in sequence, so a wrong sort fails as surely as a
            // wrong row.
            EXPECT_EQ(Column(f, IdColumn(customers)), c.rows);
            Ui().CloseForm(f);
        }
    }
}

// One form is used for all the steps, so each step starts from the boxes and texts the previous
// one left.
TEST_P(PartyListTest, PickedNumbersAndTheirRefusals) {
    for (bool customers : {false, true}) {
        SCOPED_TRACE(customers ? "customers" : "vendors");
        auto& f = OpenList(customers);
        Ui().SetChecked(f.Party.C, true);
        Pick(f, customers, 3);
        Pick(f, customers, 1);
        EXPECT_EQ(f.Party.Code.Text(), "P3,P1");
        TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        // Picked as 3 then 1 but listed as 1 then 3: picking chooses the rows, while the sort, by
        // number here, orders them.
        EXPECT_EQ(Column(f, IdColumn(customers)), (Rows{"1", "3"}));
        // Emptying the codes empties the numbers they stood for.
        Ui().SetText(f.Party.Code, "");
        Ui().Change(f.Party.Code);
        // F holds the hidden numbers behind the codes. If it kept its old value, the next run
        // would still select parties 3 and 1 although the screen shows none.
        EXPECT_EQ(f.Party.F.Text(), "");
        // The party box is still ticked with nothing behind it, so this run must be refused.
        run = Confirm(f);
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(run.message, customers ? "Incorrect customer number." : "Incorrect vendor number.");
        // The party check comes before the phone check, so its box has to be cleared for the
        // Phone2 message to be reached.
        Ui().SetChecked(f.Party.C, false);
        Ui().SetChecked(f.Phone2.C, true);
        run = Confirm(f);
        EXPECT_EQ(run.message, customers ? "Please enter phone-2." : "Please enter phont-2.");
        Ui().CloseForm(f);
    }
}

// The contact "O'Neil" and the mobile "0555" are expected in both languages, since each has a
// single column; the title and the party name change with the language.
TEST_P(PartyListTest, PrintsInBothLanguages) {
    for (bool customers : {false, true})
        for (bool arabic : {true, false}) {
            SCOPED_TRACE(std::string(customers ? "customers " : "vendors ") + (arabic ? "Arabic" : "English"));
            Language(arabic);
            auto& f = OpenList(customers);
            const TPrintRun run = Confirm(f);
            ASSERT_TRUE(run.printed) << run.message;
            // (pdftotext reads the lam-alef ligature of "قوائم العملاء" back in the wrong order.)
            for (const char* text :
                 {arabic ? (customers ? "قوائم" : "قوائم الموردين") : (customers ? "Customers' list" : "Vendors' list"),
                  arabic ? "أبو بكر للتوريدات" : "Abbott Supplies", "O'Neil", "0555"})
                EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
            EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
            Ui().CloseForm(f);
        }
}

// The TEST_P bodies above run only for the parameters instantiated for their fixture.
TALLYRA_DB_ENGINES(PartyListTest);
