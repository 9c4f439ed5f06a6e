/*
 * Tests the tree builder, the text, date and URL helpers, and the loaders and combo fillers.
 * TUiTester hosts a session whose language, store and connection the tests choose, and calls that
 * need the current session are made inside its Run. Tests that read no tables pass a null
 * connection, while TreesAndListsDb works on its fixture's connection. Messages collect in
 * Dialogs(), so one that has been checked must be answered before a later step counts them again.
 */
#include "common/TreesAndLists.h"

#include <gtest/gtest.h>

#include "common/AppLog.h"
#include "common/DateTexts.h"
#include "common/SessionServices.h"
#include "common/UserRights.h"
#include "lib/AdoTestFixture.h"
#include "platform/rtl/BiTextError.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// One object is both the session and its services, so language, cache folder, connection and store
// are all set in one place. The connection may be null only where nothing asks for it, because
// SessionConnection dereferences it.
struct TListsSession : TUniSession, TSessionServices {
    TListsSession(TSessionStart s, Tx11AdoConnection* conn, bool arabic) : TUniSession(std::move(s)), conn(conn) {
        SetRTL(arabic);
    }
    Tx11AdoConnection& SessionConnection() override { return *conn; }
    int32_t SessionStoreId() const override { return store; }
    Tx11AdoConnection* conn;
    // 0 means no branch is chosen, the state CheckBranchSelected must refuse.
    int32_t store = 0;
};

// The direction is copied from the session because the loaders look at the form's RTL, while
// FillComboBox asks the session itself.
struct TTreeForm : TUniForm {
    explicit TTreeForm(TUniSession& s) : TUniForm(s, "TreeForm") { RTL = s.RTL(); }
    TUniTreeView tree{*this, "tree"};
    TUniComboBox combo{*this, "combo"};
};

// The tree as "text(children...)" in depth-first order.
std::string Shape(const std::vector<std::unique_ptr<TUniTreeNode>>& nodes) {
    std::string out;
    for (const auto& n : nodes) {
        if (!out.empty()) out += " ";
        // Writes only the key, so "1(8 3) 2" shows structure and order; label texts need checks of
        // their own.
        out += std::to_string(TreeNodeKey(n->Text()));
        if (!n->Children().empty()) out += "(" + Shape(n->Children()) + ")";
    }
    return out;
}

}  // namespace

// missingParents lists the parent of every refused row in row order, so a two-row cycle of 5 and 9
// expects {9, 5}.
TEST(TreesAndLists, TreesAttachWhateverTheRowOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> rows;  // id, parent
        const char* shape;
        std::vector<int32_t> missingParents;
    } cases[] = {
        {"child after parent", {{9, 0}, {5, 9}}, "9(5)", {}},
        {"child before parent", {{5, 9}, {9, 12}, {12, 0}}, "12(9(5))", {}},
        {"missing parent", {{5, 9}, {9, 12}, {3, 0}}, "3", {9, 12}},
        {"own ancestor", {{5, 9}, {9, 5}, {1, 0}, {2, 1}}, "1(2)", {9, 5}},
        {"own parent", {{4, 4}}, "", {4}},
        {"siblings keep row order", {{1, 0}, {8, 1}, {3, 1}, {2, 0}}, "1(8 3) 2", {}},
        {"repeated id: the first takes the children", {{1, 0}, {1, 0}, {7, 1}}, "1(7) 1", {}},
    };
    // Declared before the tester so that the folder outlives the session that keeps its cache
    // there.
    tallyra::testing::TempDir dir;
    TUiTester t(std::make_unique<TListsSession>(TSessionStart{"1.2.3.4", dir / "c"}, nullptr, false));
    t.Run([&] {
        // All cases fill this one tree, so each also proves that BuildTree clears what the case
        // before it left.
        TUniTreeView& tree = t.Session().CreateForm<TUniForm>("F").Add<TUniTreeView>("tree");
        for (const Case& c : cases) {
            std::vector<TTreeRow> rows;
            for (auto [id, parent] : c.rows) rows.push_back({id, parent, std::to_string(id) + ":x", Variant(id)});
            std::vector<int32_t> missing;
            BuildTree(tree, rows, [&](const TTreeRow& r) { missing.push_back(r.Parent); });
            EXPECT_EQ(Shape(tree.Items()), c.shape) << c.name;
            EXPECT_EQ(missing, c.missingParents) << c.name;
        }
    });
}

// 70000 does not fit in 16 bits, so that case fails if keys are ever narrowed.
TEST(TreesAndLists, NodeKeysAndSmallTexts) {
    struct Key {
        const char* text;
        int32_t key;
    } keys[] = {{"12:3: North", 12}, {":12:3: North", 12}, {"70000:ali", 70000}, {"North", 0}, {"", 0}};
    for (const Key& k : keys) EXPECT_EQ(TreeNodeKey(k.text), k.key) << k.text;

    EXPECT_EQ(ExtractToken("12: Cash", ":"), "12");
    EXPECT_EQ(ExtractToken(":12:3", ":"), "12");
    EXPECT_EQ(ExtractToken("a b,c", " ,"), "a");
    EXPECT_EQ(ToControlNameSuffix("1|A 12|U"), "_1_A_12_U");
    // Starts non-empty to show that the call clears the name and does not merely return false.
    std::string file = "kept";
    EXPECT_FALSE(SelectImportFileOut(file));
    EXPECT_EQ(file, "");
    EXPECT_FALSE(SelectImportFileIn(file));
}

TEST(TreesAndLists, UrlCoding) {
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"a b&c", "a+b%26c"},
        {"ali@x.com!$'()*-._", "ali@x.com!$'()*-._"},
        {"ب", "%D8%A8"},
        {"مرحبا بك", "%D9%85%D8%B1%D8%AD%D8%A8%D8%A7+%D8%A8%D9%83"},
        {"a+b/c=d?e%", "a%2Bb%2Fc%3Dd%3Fe%25"},
        {"", ""},
    };
    // Each pair is checked in both directions; the Arabic ones show that every UTF-8 byte is
    // escaped separately.
    for (const Case& c : cases) {
        EXPECT_EQ(UrlEncodeText(c.plain), c.encoded) << c.plain;
        EXPECT_EQ(UrlDecodeText(c.encoded), c.plain) << c.encoded;
    }
    // Decoded only, since the encoder writes a percent sign as "%25" and never leaves a stray one.
    EXPECT_EQ(UrlDecodeText("100%"), "100%");
    EXPECT_EQ(UrlDecodeText("%zz%4"), "%zz%4");
}

TEST(TreesAndLists, SessionHelpers) {
    tallyra::testing::TempDir dir;
    for (bool arabic : {false, true}) {
        TUiTester t(std::make_unique<TListsSession>(TSessionStart{"1.2.3.4", dir / "c"}, nullptr, arabic));
        auto& s = t.SessionAs<TListsSession>();
        t.Run([&] {
            EXPECT_EQ(ParseDateTextByLanguage(arabic ? "2019-07-03" : "03-07-2019"), *EncodeDate(2019, 7, 3));
            EXPECT_THROW(ParseDateTextByLanguage(arabic ? "2019-02-30" : "30-02-2019"), EConvertError);
            // Any of the date separators; a Hijri date is its Gregorian day, checked against
            // its own months (none has 31 days).
            EXPECT_EQ(ParseDateTextByLanguage(arabic ? "2019/7/3" : "3.7.2019"), *EncodeDate(2019, 7, 3));
            // The last day of a Hijri month of 29 days or more, compared with the library's own
            // conversion so that no Gregorian date is written by hand.
            EXPECT_EQ(ParseDateTextByLanguage(arabic ? "1445-12-29" : "29-12-1445"),
                      IntDateToDateTime(SwapCalendarIntDate(14451229)));
            // Both sessions try the whole list, so a date also fails when its parts are in the
            // other language's order: an Arabic session reads "31-12-1445" as year 31 and day
            // 1445. The rest have two parts, four, none, or a month that is no number.
            for (const char* bad : {"1445-12-31", "31-12-1445", "2019-7", "3-7-2019-1", "", "3-x-2019"})
                EXPECT_THROW(ParseDateTextByLanguage(bad), EConvertError) << bad;
            // The folders in the name must vanish, leaving a file directly in the cache folder.
            std::string cached = MakeCacheFileName("../../etc/passwd", "pdf");
            EXPECT_EQ(std::filesystem::path(cached).parent_path(), s.CacheFolder());
            EXPECT_EQ(std::filesystem::path(cached).filename(), "passwd.pdf");
            // This refusal shows the only message of the test; the call after the store is set
            // must add none, hence the count of one below.
            EXPECT_FALSE(CheckBranchSelected());
            s.store = 3;
            EXPECT_TRUE(CheckBranchSelected());
        });
        // ASSERT, not EXPECT, because the next line reads the first entry.
        ASSERT_EQ(t.Dialogs().size(), 1u);
        EXPECT_EQ(t.Dialogs()[0].Text, arabic ? "لم يتم اختيار الفرع" : "Please Select Branch");
    }
}

class TreesAndListsDb : public tallyra::testing::AdoTest {
protected:
    // The folder is a fixture member, so it outlives the tester that a test body holds.
    std::unique_ptr<TUiTester> Tester(bool arabic) {
        return std::make_unique<TUiTester>(
            std::make_unique<TListsSession>(TSessionStart{"1.2.3.4", dir.path() / "c"}, &conn, arabic));
    }
    tallyra::testing::TempDir dir;
};

// The steps share one form and build on each other: the users tree loaded second is what the
// failed item groups load must leave in place, and the last failure must keep the items filled
// before it.
TEST_P(TreesAndListsDb, LoadersAndFillers) {
    // The loader sorts by parent, which still puts area 5 (under 9) ahead of area 9 (under 12), so
    // a child is read before its parent here too. Area 7 points to an absent 40 to bring up the
    // message.
    Run("CREATE TABLE Areas (Area_id INTEGER, Parent_id INTEGER, Area_name VARCHAR(50));"
        "INSERT INTO Areas VALUES (5, 9, ' South ');"
        "INSERT INTO Areas VALUES (9, 12, 'North');"
        "INSERT INTO Areas VALUES (12, 0, 'All');"
        "INSERT INTO Areas VALUES (7, 40, 'Lost');"
        "CREATE TABLE secUsers (User_ID INTEGER, Parent_id INTEGER, User_name VARCHAR(50));"
        "INSERT INTO secUsers VALUES (1, 0, 'Admins');"
        "INSERT INTO secUsers VALUES (70000, 1, 'ali');"
        "CREATE TABLE Pay (Code INTEGER, Name_a VARCHAR(20), Name_e VARCHAR(20));"
        "INSERT INTO Pay VALUES (4, 'نقدي', 'Cash');"
        "INSERT INTO Pay VALUES (7, 'شيك', 'Cheque');"
        "INSERT INTO Pay VALUES (9, 'بطاقة', 'Card')");
    auto t = Tester(false);
    auto& f = t->Open<TTreeForm>();
    std::map<int32_t, TUserTreeNode> users;
    t->Run([&] { LoadAreasTree(f, f.tree); });
    EXPECT_EQ(Shape(f.tree.Items()), "12(9(5))");
    EXPECT_EQ(f.tree.Items()[0]->Children()[0]->Children()[0]->Text(), "5:9: South");
    EXPECT_EQ(f.tree.Items()[0]->Children()[0]->Children()[0]->Data(), Variant(5));
    // Depth-first the nodes are 12, 9, 5, so key 5 is at index 2.
    EXPECT_EQ(FindTreeNodeById(5, f.tree), 2);
    ASSERT_EQ(t->Dialogs().size(), 1u);
    EXPECT_EQ(t->Dialogs()[0].Text, "40: Not found");
    // Closes the message, so that the check for no dialogs after the item groups load sees only
    // what that load shows.
    t->Answer(mrOk);

    t->Run([&] { users = LoadUsersTree(f, f.tree); });
    EXPECT_EQ(Shape(f.tree.Items()), "1(70000)");
    EXPECT_EQ(FindTreeNodeById(70000, f.tree), 1);  // ids beyond 16 bits
    EXPECT_EQ(users.at(70000).EnglishName, "ali");
    EXPECT_EQ(users.at(70000).mParent_ID, Currency(int64_t(1)));

    // Item groups: a failure leaves the tree, shows nothing and leaves a log line.
    auto logSize = [] { return std::filesystem::exists(AppLogFile()) ? std::filesystem::file_size(AppLogFile()) : 0; };
    auto before = logSize();
    // No IGroups table was created above, which is what makes this query fail.
    t->Run([&] { LoadGroupsTree(f, f.tree); });
    EXPECT_EQ(Shape(f.tree.Items()), "1(70000)");
    EXPECT_TRUE(t->Dialogs().empty());
    EXPECT_GT(logSize(), before);

    t->Run([&] {
        // Three fields, so that the codes added by the fill become the fourth, the one HintCodes
        // reads.
        f.combo.Hint = "1|A12|U";
        FillComboBoxWithHintCodes(true, f.combo, "Select Code, Name_a, Name_e From Pay Order By Code", "Code", "Name_a",
                                  "Name_e");
    });
    EXPECT_EQ(f.combo.Hint(), "1|A12|U|-1,4,7,9");
    EXPECT_EQ(f.combo.Items(), (std::vector<std::string>{"نقدي", "شيك", "بطاقة"}));
    EXPECT_EQ(ComboHintIndexOf(f.combo, 7), 1);
    // The leading -1 is only a placeholder, so asking for it finds no item.
    EXPECT_EQ(ComboHintIndexOf(f.combo, -1), -1);
    EXPECT_EQ(ComboHintIndexOf(f.combo, 5), -1);
    EXPECT_EQ(ComboHintSelectedCode(f.combo), -1);
    f.combo.SetItemIndex(2);
    EXPECT_EQ(ComboHintSelectedCode(f.combo), 9);

    // The session is English, so the names now come from Name_e, whereas the fill above asked for
    // Arabic through its flag.
    t->Run([&] {
        FillComboBox(f.combo, "Select Code, Name_a, Name_e From Pay Order By Code", "Code", "Name_a", "Name_e");
    });
    EXPECT_EQ(f.combo.Items().at(1), "7: Cheque");
    // Item 2 was selected before this refill, so "0" shows that filling the combo drops the
    // selection.
    EXPECT_EQ(ComboSelectedCode(f.combo), "0");
    f.combo.SetItemIndex(1);
    EXPECT_EQ(ComboSelectedCode(f.combo), "7");

    // A query that fails leaves the items and shows the plain failure text; the database's
    // words and the statement go to the log.
    const auto logged = logSize();
    t->Run([&] { FillComboBox(f.combo, "Select Code From NoSuchTable", "Code", "Code", "Code"); });
    // The three items survive because the filler clears the combo only after its query has opened.
    EXPECT_EQ(f.combo.ItemCount(), 3);
    ASSERT_EQ(t->Dialogs().size(), 1u);
    EXPECT_EQ(t->Dialogs()[0].Text, FailureText().english);
    EXPECT_GT(logSize(), logged);
}
// A TEST_P body runs only for the parameters its suite is instantiated with, so the database test
// depends on this line.
TALLYRA_DB_ENGINES(TreesAndListsDb);
