/*
 * Runs the custody trees, balances and voucher record against real tables, inside a simulated
 * session. The fixture creates the three tables, each test inserts its rows, and Tester opens a
 * session in English or Arabic on the fixture's connection. Calls that need a session go through
 * the tester's Run; the record functions are called directly, as they need only a dataset.
 */
#include "common/CustodyTrees.h"

#include <gtest/gtest.h>

#include "common/SessionServices.h"
#include "common/TreesAndLists.h"
#include "lib/AdoTestFixture.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/ui/UiTester.h"
#include "schema/Schema.h"
#include "schema/SchemaScript.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// Session and services in one object, so that code run in this session gets the test's connection.
// The pointer is borrowed from the fixture, which must outlive the session.
struct TCustodySession : TUniSession, TSessionServices {
    TCustodySession(TSessionStart s, Tx11AdoConnection* conn, bool arabic) : TUniSession(std::move(s)), conn(conn) {
        SetRTL(arabic);
    }
    Tx11AdoConnection& SessionConnection() override { return *conn; }
    int32_t SessionStoreId() const override { return 0; }
    Tx11AdoConnection* conn;
};

// The form copies its direction from the session because the tree loaders choose the name by
// form.RTL, while the balance text goes by the session's language.
struct TDepForm : TUniForm {
    explicit TDepForm(TUniSession& s) : TUniForm(s, "DepForm") { RTL = s.RTL(); }
    TUniTreeView tree{*this, "tree"};
};

class CustodyShared : public tallyra::testing::AdoTest {
protected:
    void SetUp() override {
        AdoTest::SetUp();
        if (IsSkipped()) return;
        CreateFlagDomain();
        // The tables come from the schema's own definitions, so a column renamed there makes these
        // tests fail too.
        for (const char* table : {"Firms", "L04", "CVouchers"})
            for (const std::string& s : schema::CreateTableWithIndexes(*schema::FindTable(table), Engine())) Run(s);
    }
    std::unique_ptr<TUiTester> Tester(bool arabic) {
        return std::make_unique<TUiTester>(
            std::make_unique<TCustodySession>(TSessionStart{"1.2.3.4", dir.path() / "c"}, &conn, arabic));
    }
    // The tree as "id(children...)" in depth-first order.
    static std::string Shape(const std::vector<std::unique_ptr<TUniTreeNode>>& nodes) {
        // Each node is written as the id taken from its text, so "1:Head office" gives 1, and its
        // children follow in brackets. Siblings are parted by a blank: 1(2) 50 means two top-level
        // nodes, the first with one child.
        std::string out;
        for (const auto& n : nodes) {
            out += (out.empty() ? "" : " ") + std::to_string(TreeNodeKey(n->Text()));
            if (!n->Children().empty()) out += "(" + Shape(n->Children()) + ")";
        }
        return out;
    }
    tallyra::testing::TempDir dir;
};

}  // namespace

TEST_P(CustodyShared, DepartmentAndLocationTrees) {
    // A chain, a row listed before its parent, a missing parent, a cycle, and an id past
    // the 16-bit range.
    Run("INSERT INTO Firms (Firm_ID, Parent_id, Desc_Name_a, Desc_Name_e) VALUES (1, 0, 'الادارة', ' Head office ');"
        "INSERT INTO Firms (Firm_ID, Parent_id, Desc_Name_a, Desc_Name_e) VALUES (2, 1, 'المالية', 'Finance');"
        "INSERT INTO Firms (Firm_ID, Parent_id, Desc_Name_a, Desc_Name_e) VALUES (3, 2, 'الخزينة', 'Treasury');"
        "INSERT INTO Firms (Firm_ID, Parent_id, Desc_Name_a, Desc_Name_e) VALUES (7, 60, 'فرع', 'Branch desk');"
        "INSERT INTO Firms (Firm_ID, Parent_id, Desc_Name_a, Desc_Name_e) VALUES (60, 50, 'فرع', 'Branch');"
        "INSERT INTO Firms (Firm_ID, Parent_id, Desc_Name_a, Desc_Name_e) VALUES (50, 0, 'فروع', 'Branches');"
        "INSERT INTO Firms (Firm_ID, Parent_id, Desc_Name_a, Desc_Name_e) VALUES (9, 5, 'يتيم', 'Orphan');"
        "INSERT INTO Firms (Firm_ID, Parent_id, Desc_Name_a, Desc_Name_e) VALUES (80, 81, 'أ', 'A');"
        "INSERT INTO Firms (Firm_ID, Parent_id, Desc_Name_a, Desc_Name_e) VALUES (81, 80, 'ب', 'B');"
        "INSERT INTO Firms (Firm_ID, Parent_id, Desc_Name_a, Desc_Name_e) VALUES (40000, 3, 'صندوق', 'Till')");
    auto t = Tester(false);
    auto& f = t->Open<TDepForm>();
    std::map<int32_t, TDepTreeNode> nodes;
    // LoadFirmsTree finds its connection through the session served by the thread, so it has to
    // run inside Run.
    t->Run([&] { nodes = LoadFirmsTree(f, f.tree); });
    EXPECT_EQ(Shape(f.tree.Items()), "1(2(3(40000))) 50(60(7))");
    EXPECT_EQ(f.tree.Items()[0]->Text(), "1:Head office");
    std::vector<std::string> shown;
    for (const auto& d : t->Dialogs()) shown.push_back(d.Text);
    // Each message names the parent of the row left out. The query orders by Parent_id, so row 9
    // comes first with parent 5, then 81 with parent 80, then 80 with parent 81: the two rows of
    // the cycle name each other.
    EXPECT_EQ(shown, (std::vector<std::string>{"5: Not found", "80: Not found", "81: Not found"}));  // in row order
    EXPECT_EQ(FindTreeNodeById(40000, f.tree), 3);
    EXPECT_EQ(FindTreeNodeById(9, f.tree), -1);
    // Asked for before the map is indexed, since operator[] would add an empty entry for a missing
    // id and hide the real fault.
    ASSERT_EQ(nodes.count(40000), 1u);
    EXPECT_EQ(nodes[40000].mParent_ID, Currency(int64_t(3)));
    EXPECT_EQ(nodes[1].EnglishName, "Head office");
    EXPECT_EQ(nodes.count(9), 0u);

    Run("INSERT INTO L04 (Item_id, Parent_id, Name_a, Name_e) VALUES (1, 0, 'المبنى', 'Building');"
        "INSERT INTO L04 (Item_id, Parent_id, Name_a, Name_e) VALUES (2, 1, 'الدور الاول', 'First floor')");
    auto arabic = Tester(true);
    auto& g = arabic->Open<TDepForm>();
    arabic->Run([&] { LoadL04Tree(g, g.tree); });
    EXPECT_EQ(Shape(g.tree.Items()), "1(2)");
    EXPECT_EQ(g.tree.Items()[0]->Children()[0]->Text(), "2:الدور الاول");
}

TEST_P(CustodyShared, BalancesAndTheVoucherRecord) {
    Run("INSERT INTO CVouchers (Voucher_type, Voucher_id, Cust_id, Debits, Credits, Remarks, Check_id, Asset_name) "
        "VALUES (1, 1, 7, 0, 200, ' paid out ', 'CH-9', 'Laptop');"
        "INSERT INTO CVouchers (Voucher_type, Voucher_id, Cust_id, Debits, Credits) VALUES (2, 2, 7, 50, 0);"
        "INSERT INTO CVouchers (Voucher_type, Voucher_id, Cust_id, Debits, Credits) VALUES (2, 3, 8, 80.5, 0);"
        "INSERT INTO CVouchers (Voucher_type, Voucher_id, Cust_id, Debits, Credits) VALUES (1, 4, 9, 10, 10);"
        // A deleted voucher has been reversed and counts in no balance.
        "INSERT INTO CVouchers (Voucher_type, Voucher_id, Cust_id, Debits, Credits, Deleted) "
        "VALUES (2, 5, 7, 0, 999, 1)");
    // Employee 7 has 200 credits less 50 debits, which is 150; counting the deleted voucher would
    // give 1149. Employee 8 has 0 less 80.5, so the sign turns into Creditor. Employee 9 comes to
    // 10 less 10 and employee 12 has no vouchers, and both give an empty text like employee 0.
    struct Case {
        int64_t cust;
        bool arabic;
        const char* text;
    };
    for (Case c : {Case{7, false, "150 Debitor"},
                   {7, true, "150 مدين"},
                   {8, false, "80.5 Creditor"},
                   {9, false, ""},
                   {0, false, ""},
                   {12, false, ""}}) {
        // The language is fixed when the session is made, so each case needs a tester of its own.
        auto t = Tester(c.arabic);
        std::string text;
        t->Run([&] { text = CustodyBalanceText(Currency(c.cust)); });
        EXPECT_EQ(text, c.text) << c.cust;
    }
    auto t = Tester(false);
    Currency balance;
    t->Run([&] { balance = CustodyBalance(Currency(int64_t(7))); });
    EXPECT_EQ(balance, Currency(int64_t(150)));

    TCLVouchers r;
    // Set beforehand to show that a column missing from the narrow query leaves its member alone.
    r.Remarks = "kept";
    auto narrow = conn.OpenRecordSet(
        "Select Voucher_type, Voucher_id, Cust_id, Credits, Check_id From CVouchers "
        "Where Voucher_id = 1");
    ASSERT_TRUE(narrow);
    // false is the fixed result and no sign of failure, as the members checked next have been
    // filled.
    EXPECT_FALSE(ReadCLVoucherRecord(*narrow, r));
    EXPECT_EQ(r.Voucher_id, 1);
    EXPECT_EQ(r.Credits, Currency(int64_t(200)));
    EXPECT_EQ(r.Check_id, "CH-9");
    EXPECT_EQ(r.Remarks, "kept");  // no such column in this dataset
    EXPECT_TRUE(DataSetHasField(*narrow, "CHECK_ID"));
    EXPECT_FALSE(DataSetHasField(*narrow, "Remarks"));

    auto all = conn.OpenRecordSet("Select * From CVouchers Where Voucher_id = 1");
    // The same record is read again from all columns, so "kept" now gives way to the stored
    // remark, trimmed of its blanks.
    ReadCLVoucherRecord(*all, r);
    EXPECT_EQ(r.Remarks, "paid out");
    EXPECT_EQ(r.Asset_name, "Laptop");
    EXPECT_FALSE(r.Posted);
    ClearCLVoucherRecord(r);
    EXPECT_EQ(r.Voucher_id, 0);
    EXPECT_EQ(r.Credits, Currency());
    EXPECT_EQ(r.Check_id, "");  // a new voucher inherits no cheque number, remarks or name
    EXPECT_EQ(r.Remarks, "");
    EXPECT_EQ(r.Asset_name, "");
}

TALLYRA_DB_ENGINES(CustodyShared);
