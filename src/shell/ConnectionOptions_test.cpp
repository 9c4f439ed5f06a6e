// Options read and written on a given connection, on both engines.
#include "shell/ConnectionOptions.h"

#include <gtest/gtest.h>

#include <thread>

#include "lib/AdoTestFixture.h"
#include "platform/rtl/BiTextError.h"
#include "schema/SchemaCreation.h"

namespace tallyra {
namespace {

// Creates the schema on the fixture's connection before each test, so the Options table exists and
// its rows can be counted.
class ConnOptions : public testing::AdoTest {
protected:
    void SetUp() override {
        AdoTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it uses the connection.
        if (IsSkipped()) return;
        schema::CreateSchema(conn.Db());
    }
    // Sorted by user and then name, so a row of user -1 comes before one of user 0.
    db::RecordSet Rows() {
        return conn.Db().Query("SELECT User_id, Option_name, Option_data FROM Options ORDER BY 1, 2");
    }
};

TEST_P(ConnOptions, MissingOptionIsStoredWithItsDefault) {
    Variant value("untouched");
    ReadConnOption(conn, "Version", Variant("0"), value, 0);
    EXPECT_EQ(value.AsString(), "0");
    db::RecordSet rs = Rows();
    ASSERT_EQ(rs.RowCount(), 1u);
    EXPECT_EQ(rs.Value(0, 0).AsInt(), 0);
    EXPECT_EQ(rs.Value(0, 1).AsString(), "Version");
    EXPECT_EQ(rs.Value(0, 2).AsString(), "0");

    // Found again without regard to case, for the same user only.
    SaveConnOption(conn, "Version", Variant("3.0.24"), 0);
    ReadConnOption(conn, "version", Variant("0"), value, 0);
    EXPECT_EQ(value.AsString(), "3.0.24");
    // User -1 has no such option yet, although user 0 does, so the default 7 comes back and is
    // stored as a second row.
    ReadConnOption(conn, "VERSION", Variant(7), value, -1);
    EXPECT_EQ(value.AsInt(), 7);
    rs = Rows();
    ASSERT_EQ(rs.RowCount(), 2u);
    EXPECT_EQ(rs.Value(0, 0).AsInt(), -1);
    EXPECT_EQ(rs.Value(0, 2).AsString(), "7");
}

TEST_P(ConnOptions, SavingTwiceKeepsOneRowWithTheLaterValue) {
    SaveConnOption(conn, "Items_Log_P_ID", Variant(41), -1);
    // The differing case still finds the first row, and the update uses the name stored there, so
    // the first spelling stays.
    SaveConnOption(conn, "items_log_p_id", Variant(42), -1);
    db::RecordSet rs = Rows();
    ASSERT_EQ(rs.RowCount(), 1u);
    EXPECT_EQ(rs.Value(0, 1).AsString(), "Items_Log_P_ID");
    EXPECT_EQ(rs.Value(0, 2).AsString(), "42");
    SaveConnOption(conn, "Flag", Variant(true), 3);
    Variant value;
    ReadConnOption(conn, "Flag", Variant(false), value, 3);
    // The flag was stored as text, so it reads back as "True" and the default is not used.
    EXPECT_EQ(value.AsString(), "True");
}

TEST_P(ConnOptions, RefusalsLeaveTheValueAsItWas) {
    // One character over the limit. Both calls must raise before they touch the table, which the
    // count of one row below confirms after a name of exactly 64 characters is accepted.
    const std::string longName(kOptionNameMax + 1, 'n');
    Variant value("kept");
    EXPECT_THROW(SaveConnOption(conn, longName, Variant(1), 0), db::DbError);
    EXPECT_THROW(ReadConnOption(conn, longName, Variant(1), value, 0), db::DbError);
    SaveConnOption(conn, std::string(kOptionNameMax, 'n'), Variant(1), 0);
    EXPECT_EQ(Rows().RowCount(), 1u);

    // With the table gone, the read and the save each show one message and return without raising,
    // which makes two dialogs.
    conn.Db().ExecuteDirect("DROP TABLE Options");
    ReadConnOption(conn, "Version", Variant("0"), value, 0);
    EXPECT_EQ(value.AsString(), "kept");
    SaveConnOption(conn, "Version", Variant("1"), 0);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].message, FailureText().english);  // the database's words go to the log

    // A closed connection is left at once and silently, so the dialog count stays at two.
    conn.Close();
    ReadConnOption(conn, "Version", Variant("0"), value, 0);
    EXPECT_EQ(value.AsString(), "kept");
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

// Sessions that add the same option at once all succeed, one after the other.
TEST_P(ConnOptions, SessionsAddingTheSameOptionTakeTurns) {
    std::vector<std::thread> sessions;
    // Sized before the threads start, and each thread writes only its own element, so no lock is
    // needed.
    std::vector<std::string> errors(4);
    for (int i = 0; i < 4; ++i) {
        sessions.emplace_back([this, i, &errors] {
            try {
                // Each thread opens its own connection, so the turns are taken in the database and
                // not on a shared object.
                Tx11AdoConnection other;
                other.SetConnectParams(ConnectParams());
                other.Open();
                SaveConnOption(other, "Last", Variant(i), 0);
            } catch (const std::exception& e) {
                // An exception leaving a thread would end the whole test program, so its text is
                // kept and checked after the join.
                errors[size_t(i)] = e.what();
            }
        });
    }
    for (std::thread& t : sessions) t.join();
    for (const std::string& e : errors) EXPECT_EQ(e, "");
    EXPECT_EQ(Rows().RowCount(), 1u);
}

TALLYRA_DB_ENGINES(ConnOptions);

}  // namespace
}  // namespace tallyra
