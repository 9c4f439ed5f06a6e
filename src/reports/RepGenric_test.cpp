// The report catalogue over entries of the test's own: leaves by entry and right in both
// languages, what a click, a double click and the arrow keys run, and closing.
#include "reports/RepGenric.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/ui/Form.h"
#include "shell/MainModule.h"
#include "testing/FormShown.h"
#include "testing/ScreenFixture.h"

using namespace tallyra;
using tallyra::testing::FormShown;
using tallyra::testing::TScreenRight;
using tallyra::testing::TScreenSession;

namespace {

// A criteria form as the report entries show it: one per session.
class TFakeCriteria : public ui::TUniForm {
public:
    explicit TFakeCriteria(TUniMainModule& m) : ui::TUniForm(m, "FakeCriteria") {}
};

// Keeps a registry of its own, so a click runs none of the program's real reports. Each entry
// appends its key to ran, which records the order and number of runs, and then shows the fake
// criteria form.
class RepGenricTest : public tallyra::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so this one has to return by
        // itself.
        if (IsSkipped()) return;
        const auto entry = [this](const char* key, const char* screenKey) {
            // The lambda keeps the bare key pointer, which is sound because each key below is a
            // string literal.
            entries.RegisterReportEntry(key, screenKey, [this, key] {
                ran.push_back(key);
                UniMainModule().Form<TFakeCriteria>().Show();
            });
        };
        entry("PrintRep403", "Rep403_Items");
        entry("PrintRep406", "Rep406_ItemsStock");
        entry("PrintRep429", "Rep429_SalesOffers");
        // Shares its screen key with PrintRep429, so one right shows or hides both leaves.
        entry("PrintRep430", "Rep429_SalesOffers");
        entry("PrintRep445", "Rep434_CustomersVouchers");
        entry("PrintRep444", "Rep444_POS_shift");
        entry("PrintRep454", "User_Daily_Rep");
        // Registered on purpose although its leaf is hidden: no expected tree below lists it,
        // which proves that Hidden wins over an entry and a right.
        entry("DesignRep422", "Rep422_SalesInvoice");
    }
    // The catalogue of a session, built over the test's entries.
    TRepGenric& Catalogue(TScreenSession& session) {
        TRepGenric& f = session.Open<TRepGenric>();
        // The form has already built its tree from the program's registries as it was made; this
        // call replaces it. The form keeps a pointer to entries for later clicks, so the registry
        // has to live as long as the form is used.
        session.Ui().Run([&] { f.BuildTree(entries); });
        return f;
    }
    // The tree as text: groups, and their leaves indented.
    static std::vector<std::string> Tree(const TRepGenric& f) {
        std::vector<std::string> lines;
        for (const auto& group : f.tv1.Items()) {
            lines.push_back(group->Text());
            for (const auto& leaf : group->Children()) lines.push_back("  " + leaf->Text());
        }
        return lines;
    }
    // Returns the first match in display order, testing a group before its leaves. It throws
    // because a reference cannot stand for "not found".
    static ui::TUniTreeNode& Node(TRepGenric& f, const std::string& text) {
        for (const auto& group : f.tv1.Items()) {
            if (group->Text() == text) return *group;
            for (const auto& leaf : group->Children())
                if (leaf->Text() == text) return *leaf;
        }
        throw std::logic_error("no node " + text);
    }
    // Looks only at the fixture's default session; each comparison adds 0 or 1.
    int CriteriaForms() {
        int count = 0;
        for (ui::TUniForm* form : Module().ShownForms()) count += form->Name() == "FakeCriteria";
        return count;
    }

    TRegistries entries;
    std::vector<std::string> ran;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_P(RepGenricTest, LeavesFollowEntriesRightsAndLanguage) {
    // A right granted to 403, 444 and 454 only; then to 434 (debt ages) and not 454.
    const std::vector<TScreenRight> threeReports = {
        {"Rep406_ItemsStock", false}, {"Rep429_SalesOffers", false}, {"Rep434_CustomersVouchers", false}};
    // The lists name denials, and a right not listed stays granted. Without Rep429_SalesOffers
    // both the offers and the customer transactions go, while debt ages (PrintRep445) stays,
    // because it hangs on Rep434_CustomersVouchers.
    const std::vector<TScreenRight> debtAges = {
        {"Rep406_ItemsStock", false}, {"Rep429_SalesOffers", false}, {"User_Daily_Rep", false}};
    // With every right, eight entries give eight leaves: DesignRep422 adds none and PrintRep444
    // stands under both POS and User Reports. Purchases and Accounting have no entry here, so
    // their groups are missing from every tree; Sales drops out too once its last leaf is denied.
    const struct {
        const char* what;
        bool arabic;
        std::vector<TScreenRight> rights;
        Lines tree;
    } cases[] = {
        {"every right",
         false,
         {},
         {"Items", "  Items list", "  Items' stock", "Sales", "  Sales offers", "  Debt ages",
          "  Customer transactions", "POS", "  P.O.S End day report", "User Reports", "  User Daily Funds Income",
          "  Shift report"}},
        {"every right, Arabic",
         true,
         {},
         {"الأصناف", "  قوائم الأصناف", "  أرصدة الأصناف بالمستودع", "المبيعات", "  عروض الأسعار", "  اعمار الديون",
          "  كشف حساب عميل", "نقاط البيع", "  تقرير نهاية اليوم نقاط بيع", "تقارير المستخدم ",
          "  الايراد اليومى للمستخدم", "  تقرير نهاية اليوم"}},
        {"three reports",
         false,
         threeReports,
         {"Items", "  Items list", "POS", "  P.O.S End day report", "User Reports", "  User Daily Funds Income",
          "  Shift report"}},
        {"debt ages follows the customers' vouchers",
         false,
         debtAges,
         {"Items", "  Items list", "Sales", "  Debt ages", "POS", "  P.O.S End day report", "User Reports",
          "  Shift report"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Language and rights belong to a session, so each case opens its own rather than changing
        // the fixture's.
        TScreenSession session(Session(), c.arabic);
        session.LoginStaff(c.rights);
        TRepGenric& f = Catalogue(session);
        EXPECT_EQ(Tree(f), c.tree);
        EXPECT_EQ(f.RTL(), c.arabic);
        EXPECT_EQ(f.x60GroupBox2.Caption(), "Tallyra System");
        EXPECT_EQ(f.FormCap.Caption(), c.arabic ? "تقرير عام " : "Generic Report");
    }
}

TEST_P(RepGenricTest, ClicksRunTheLeafArrowsOnlyChoose) {
    LoginStaff();
    TRepGenric& f = Catalogue(Session());
    // A group can be clicked but has nothing to run, so ran is still empty after this and the next
    // line.
    Ui().ClickNode(f.tv1, Node(f, "Items"));
    Ui().SelectNode(f.tv1, Node(f, "Items' stock"));  // an arrow key
    EXPECT_EQ(ran, Lines{});
    ASSERT_NE(f.ChosenNode(), nullptr);
    EXPECT_EQ(f.ChosenNode()->ReportName, "PrintRep406");
    // A mere choice shows the key as it is spelled in the catalogue.
    EXPECT_EQ(f.Edit1.Text(), "PrintRep406");

    // Twice on one leaf: two runs, one criteria form.
    Ui().ClickNode(f.tv1, Node(f, "Items list"));
    Ui().ClickNode(f.tv1, Node(f, "Items list"));
    EXPECT_EQ(ran, (Lines{"PrintRep403", "PrintRep403"}));
    EXPECT_EQ(CriteriaForms(), 1);
    // After a run the box holds the key in capitals, while ran still has the spelling the entry
    // was registered with.
    EXPECT_EQ(f.Edit1.Text(), "PRINTREP403");

    // Enter and the double click run the chosen leaf; both shift leaves open one report.
    Ui().DblClickNode(f.tv1, Node(f, "P.O.S End day report"));
    Ui().ClickNode(f.tv1, Node(f, "Shift report"));
    Ui().Send(f.tv1, "click", {{"node", 9999}});  // a node the server never built
    // The double click adds one run, not two, and the shift leaf adds the other PrintRep444. The
    // unknown node adds nothing, and no dialog reports it.
    EXPECT_EQ(ran, (Lines{"PrintRep403", "PrintRep403", "PrintRep444", "PrintRep444"}));
    EXPECT_TRUE(Ui().Dialogs().empty());
}

TEST_P(RepGenricTest, ClosingLeavesTheReportFormsOpen) {
    LoginStaff();
    // A catalogue that closes is freed: only its id is asked about afterwards.
    TRepGenric& f = Catalogue(Session());
    // Taken before the key press, because f dangles once the form has closed.
    const int first = f.Id();
    Ui().ClickNode(f.tv1, Node(f, "Items list"));
    Ui().Key(f, "Escape");
    EXPECT_FALSE(FormShown(Ui(), first));
    EXPECT_EQ(CriteriaForms(), 1);

    TRepGenric& g = Catalogue(Session());
    EXPECT_TRUE(g.Visible());
    const int second = g.Id();
    Ui().Click(g.btnClose);
    EXPECT_FALSE(FormShown(Ui(), second));
    // Still the form opened from the first catalogue; no leaf was clicked in the second.
    EXPECT_EQ(CriteriaForms(), 1);
}

// Tries first with no login at all, then with a customer's, which does not count as staff. The
// refusal reaches the caller as an exception, not as a dialog.
TEST_P(RepGenricTest, NoStaffLoginNoCatalogue) {
    EXPECT_THROW(Open<TRepGenric>(), std::runtime_error);
    LoginCustomer();
    EXPECT_THROW(Open<TRepGenric>(), std::runtime_error);
    EXPECT_TRUE(Ui().Dialogs().empty());
}

TEST(ReportCatalogue, CaptionsShowOneAmpersand) {
    EXPECT_EQ(CatalogueCaption("Additions && Outlays"), "Additions & Outlays");
    // A lone "&" stays. In "&&&" the first two become one and the third is kept, giving "&&"; the
    // closing pair becomes "&".
    EXPECT_EQ(CatalogueCaption("A & B &&& C&&"), "A & B && C&");
    size_t leaves = 0;
    std::set<std::string> keys;
    for (const TCatalogueLeaf& leaf : CatalogueLeaves()) {
        ++leaves;
        keys.insert(leaf.Key);
    }
    EXPECT_EQ(leaves, 39u);       // the designer's among them, never shown
    EXPECT_EQ(keys.size(), 38u);  // the shift report stands twice
}

TALLYRA_DB_ENGINES(RepGenricTest);
