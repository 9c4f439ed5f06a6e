// Rows streamed from the database into the band engine print what the same rows held in
// memory print, on both engines: groups whose footers go back across a batch's edge, a
// linked detail, "page N of M" (the rows read twice), copies; and pages handed over one
// at a time are the prepared pages.
#include "platform/report/QuerySource.h"

#include <gtest/gtest.h>

#include "platform/db/Transaction.h"
#include "platform/report/Report.h"
#include "platform/report/ReportTestSupport.h"
#include "testing/DbFixture.h"

namespace tallyra::report {
namespace {

using db::FieldType;
using testing::Rows;
using testing::TestData;

class StreamedRows : public tallyra::testing::DbTest {
protected:
    // Orders as the golden print has them, in a table: two stores of several rows each.
    db::RecordSet FillOrders(int count) {
        const bool pg = IsPostgres();
        Conn().ExecuteDirect(std::string("CREATE TABLE Orders (N INTEGER PRIMARY KEY, Store VARCHAR(20), Item "
                                         "VARCHAR(20), Qty INTEGER, Amount ") +
                             (pg ? "NUMERIC(19,4)" : "MONEY") + ", Day INTEGER)");
        db::TransactionGuard unit(Conn());
        const char* stores[] = {"الرئيسي", "الفرع"};
        for (int i = 0; i < count; ++i)
            Conn().Execute("INSERT INTO Orders VALUES (?, ?, ?, ?, ?, ?)",
                           {i, std::string(stores[i * 2 / count]), "صنف " + std::to_string(i + 1), (i % 5) + 1,
                            Currency::FromRaw((i % 7 == 3 ? -15000 : 125075) * 100), 20190701 + i % 28});
        unit.Commit();
        return Conn().Query(kOrders);
    }
    static constexpr const char* kOrders = "SELECT Store, Item, Qty, Amount, Day FROM Orders ORDER BY N";

    static void Load(Report& rep, DataSource& orders, DataSource& notes, int copies = 1) {
        rep.LoadFromFile(TestData("orders.fr3"));
        rep.SetVariable("FirmName", Value::Text("O'Hara & Co"));
        rep.SetDataSource("db1", &orders);
        rep.SetDataSource("db2", &notes);
        rep.SetCopies(copies);
    }
    static db::RecordSet Notes() {
        return Rows({{"Item", FieldType::Text}, {"Note", FieldType::Text}},
                    {{"صنف 2", "ملاحظة أولى"}, {"صنف 2", "ملاحظة ثانية"}, {"صنف 9", ""}});
    }
};

TEST_P(StreamedRows, PrintWhatHeldRowsPrint) {
    const db::RecordSet held = FillOrders(29);
    for (int copies : {1, 2}) {
        SCOPED_TRACE(copies);
        Report expected;
        RecordSetSource heldOrders(Conn().Query(kOrders)), notes(Notes());
        Load(expected, heldOrders, notes, copies);
        ASSERT_TRUE(expected.PrepareReport()) << expected.LastError();
        ASSERT_GE(expected.Prepared().pages.size(), 3u * copies);

        db::TransactionGuard unit(Conn(), db::TxMode::Read);
        // Batches of three rows: groups, footers and pages all cross a batch's edge.
        QuerySource orders(std::make_unique<db::RowBatches>(Conn(), kOrders, db::Params{}, 3));
        orders.KeepRows();
        RecordSetSource streamedNotes(Notes());
        Report streamed;
        Load(streamed, orders, streamedNotes, copies);
        std::vector<PageOut> pages;
        ASSERT_TRUE(streamed.PrepareReport([&](PageOut&& page) { pages.push_back(std::move(page)); }))
            << streamed.LastError();
        EXPECT_TRUE(streamed.Prepared().pages.empty());
        PreparedReport out = streamed.Prepared();
        out.pages = std::move(pages);
        EXPECT_EQ(PageModelText(out), PageModelText(expected.Prepared()));
        EXPECT_EQ(out, expected.Prepared());
        orders.Close();
        unit.Commit();
        // What was kept is every row once, as read.
        ASSERT_NE(orders.HeldRows(), nullptr);
        ASSERT_EQ(orders.HeldRows()->RowCount(), held.RowCount());
        for (size_t r = 0; r < held.RowCount(); ++r) EXPECT_EQ(orders.HeldRows()->Value(r, 1), held.Value(r, 1));
    }
}

// Group footers print with the last row of their own group, the row before the one that
// closed it: with batches of two rows that row has often gone to the batch before.
TEST_P(StreamedRows, GroupFootersNameTheirOwnGroupAcrossBatches) {
    Conn().ExecuteDirect("CREATE TABLE Takings (N INTEGER PRIMARY KEY, T INTEGER, P VARCHAR(10), V INTEGER)");
    const char* pays[] = {"Cash", "Card", "Cheque"};
    for (int i = 0; i < 17; ++i)
        Conn().Execute("INSERT INTO Takings VALUES (?, ?, ?, ?)", {i, 1 + i / 6, std::string(pays[i / 2 % 3]), i});
    const char* sql = "SELECT T, P, V FROM Takings ORDER BY N";
    auto print = [&](DataSource& d) {
        Report rep;
        rep.LoadFromFile(TestData("group_footers.fr3"));
        rep.SetDataSource("d", &d);
        EXPECT_TRUE(rep.PrepareReport()) << rep.LastError();
        return PageModelText(rep.Prepared());
    };
    RecordSetSource held(Conn().Query(sql));
    const std::string expected = print(held);
    db::TransactionGuard unit(Conn(), db::TxMode::Read);
    QuerySource streamed(std::make_unique<db::RowBatches>(Conn(), sql, db::Params{}, 2));
    EXPECT_EQ(print(streamed), expected);
    streamed.Close();
    unit.Commit();
}

TALLYRA_DB_ENGINES(StreamedRows);

}  // namespace
}  // namespace tallyra::report
