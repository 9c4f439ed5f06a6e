// The store limit of the reports: typed stores checked against the user's, the condition
// every report ANDs in, and a store withdrawn by another session while a report is open.
#include "reports/ReportStores.h"

#include <gtest/gtest.h>

#include "testing/ScreenFixture.h"

using namespace tallyra;
using tallyra::testing::TScreenSession;

namespace {

class ReportStoresTest : public tallyra::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) return;
        db::Connection& db = Conn().Db();
        db.Execute(
            "Insert Into Stores (Store_id, Store_name, Store_nameE) Values (1, 'أ', 'A'), (2, 'ب', 'B'), (3, 'ج', "
            "'C')");
        // ali (2) works in stores 1 and 3; sara (5) in store 2.
        db.Execute("Insert Into Stores_user (User_id, Store_id) Values (2, 1), (2, 3), (5, 2) On Conflict Do Nothing");
    }
    // What CheckStoresAllowed showed for a typed list: "" when it let the list through.
    static std::string Refusal(TScreenSession& session, const std::string& typed, bool ranges = false) {
        bool passed = false;
        session.Ui().Run([&] {
            if (ranges)
                CheckStoreRangesAllowed(typed);
            else
                CheckStoresAllowed(typed);
            passed = true;
        });
        const auto dialogs = session.Ui().Dialogs();
        std::string text = passed ? "" : dialogs.empty() ? "(silent)" : dialogs.back().Text;
        while (!session.Ui().Dialogs().empty()) session.Ui().Answer(ui::mrOk);
        return text;
    }
    // The stores a report limited by AllowedStoresCriteria reads.
    static std::string Readable(TScreenSession& session) {
        std::string stores;
        session.Ui().Run([&] {
            const SqlCondition where = AllowedStoresCriteria("Stores.Store_id");
            db::RecordSet rows = session.Conn().Db().Query(
                "Select Store_id From Stores Where " + where.text + " Order By Store_id", where.params);
            for (size_t r = 0; r < rows.RowCount(); ++r) stores += rows.Value(r, 0).AsString() + " ";
        });
        return stores;
    }
};

}  // namespace

TEST_P(ReportStoresTest, TypedStoresMustBeTheUsers) {
    LoginStaff();
    struct TCase {
        const char* typed;
        const char* refusal;
    };
    const TCase cases[] = {
        {"1", ""},
        {"3, 1", ""},
        {"", ""},  // no store typed: the report counts the user's stores
        {"2", "Store 2 is not one of your stores."},
        {"0", "Store 0 is not one of your stores."},
        {"1,2,3", "Store 2 is not one of your stores."},
        {"1 99999999999", "Store 99999999999 is not one of your stores."},
        {"1-3", "No numbers."},
    };
    for (const auto& c : cases) EXPECT_EQ(Refusal(Session(), c.typed), c.refusal) << c.typed;
    // With ranges every store inside a range must be the user's, while the numbers of a
    // range that name no store pass; a number typed alone must be one of the user's.
    const TCase ranges[] = {
        {"1,3-9", ""},
        {"3-3", ""},
        {"1-3", "Store 2 is not one of your stores."},
        {"3, 2", "Store 2 is not one of your stores."},
        {"9", "Store 9 is not one of your stores."},
        {"5-", "Incomplete range: enter a value on each side of \"-\"."},
    };
    for (const auto& c : ranges) EXPECT_EQ(Refusal(Session(), c.typed, true), c.refusal) << c.typed;

    TScreenSession arabic(Session(), true);
    arabic.LoginStaff();
    EXPECT_EQ(Refusal(arabic, "2"), "المستودع 2 ليس من مستودعاتك.");
}

TEST_P(ReportStoresTest, ConditionReadsTheUsersStoresOnly) {
    LoginStaff();
    EXPECT_EQ(Readable(Session()), "1 3 ");
    TScreenSession sara(Session(), false);
    sara.LoginStaff({}, 5, "sara", 2);
    EXPECT_EQ(Readable(sara), "2 ");
    // Without a staff login no store is anyone's.
    sara.LoginCustomer(2);
    EXPECT_EQ(Readable(sara), "");
    EXPECT_EQ(Refusal(sara, "2"), "Store 2 is not one of your stores.");
}

// The stores are read at each check, not when the report form opened.
TEST_P(ReportStoresTest, StoreWithdrawnByAnotherSessionIsRefusedAtTheNextCheck) {
    LoginStaff();
    EXPECT_EQ(Refusal(Session(), "3"), "");

    // Store 3 is taken from ali elsewhere (the store rights screen, another server) while
    // his report form is open.
    Conn().Db().Execute("Delete From Stores_user Where User_id = 2 And Store_id = 3");

    EXPECT_EQ(Refusal(Session(), "3"), "Store 3 is not one of your stores.");
    EXPECT_EQ(Refusal(Session(), "1"), "");
    EXPECT_EQ(Readable(Session()), "1 ");
}

TALLYRA_DB_ENGINES(ReportStoresTest);
