// Expired items, on both engines: the stock rows on hand with a batch and an expiry date
// in the window, by items, groups and vendors; rows without a price row of the base unit
// listed all the same; the pickers' list rules; the names looked up again as the form
// comes back; the dates typed in the session's date format; the refusals; the PDF and page model
// in both languages.
#include "reports/Rep459_ExpiredItems.h"

#include <gtest/gtest.h>

#include "platform/rtl/Text.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::Money;
using tallyra::testing::SeedGroupTree;
using tallyra::testing::SeedUnits;
using tallyra::testing::SeedVendors;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

class Rep459Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        // ali works in stores 1 and 3.
        SeedStores(3, {1, 3});
        db::Connection& db = Db();
        SeedUnits(db);
        SeedGroupTree(db);
        SeedVendors(db, {5, 7});
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Group_id, Vendor_id) Values "
            "('A1', 'حليب', 'Milk', 1, 2, 5), ('A2', 'فول معلب', 'Canned beans', 1, 5, 7), "
            "('A3', 'جبن', 'Cheese', 1, 2, 5), ('A5', 'مطرقة', 'Hammer', 1, 9, 5), ('A9', 'مفك', 'Screwdriver', 1, 9, "
            "5)");
        struct Stock {
            int store;
            const char* item;
            int batch, exp;
            const char *in, *out;
        };
        for (Stock s : {
                 Stock{1, "A1", 1, 20240731, "10", "10"},                                        // nothing left
                 Stock{1, "A1", 2, 20240731, "10", "4"}, Stock{1, "A1", 0, 20240731, "5", "0"},  // no batch
                 Stock{1, "A2", 3, 0, "5", "0"},                                                 // no expiry date
                 Stock{1, "A2", 4, 20190101, "3", "0"},                                          // long expired
                 Stock{1, "A3", 5, 20240815, "7", "0"},  // no price row of its base unit
                 Stock{1, "A3", 6, 20250101, "2", "0"},  // after the window
                 Stock{3, "A1", 7, 20240720, "4", "0"},  // another store
             })
            db.Execute(
                "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
                "Values (?, ?, ?, ?, ?, ?, 0)",
                {s.store, s.item, s.batch, s.exp, Money(s.in), Money(s.out)});
        db.Execute(
            "Insert Into Items_prices (Item_id, Unit_id, Batch_ID, Exp_Date, Purch_Price, Sales_Price) Values "
            "('A1', 1, 2, 20240731, 2.5, 4), ('A2', 1, 4, 20190101, 1, 1.75), ('A3', 2, 5, 20240815, 30, 45)");
    }

    // Each row read as item/batch.
    static Rows Stock(const TCriteriaReportForm& f) {
        const Rows items = Column(f, "Item_id"), batches = Column(f, "Batch_id");
        Rows rows;
        for (size_t i = 0; i < items.size(); ++i) rows.push_back(items[i] + "/" + batches[i]);
        return rows;
    }
    void PickVendor(TRep459& f, int vendor) {
        Ui().Click(f.Vendor.B);
        ChooseInPicker("FormSelectVendor", "Vendor_id", vendor);
    }
    void TypeInto(ui::TUniEdit& edit, const std::string& text) {
        Ui().SetText(edit, text);
        Ui().Change(edit);
    }
};

}  // namespace

TEST_P(Rep459Test, StockOnHandExpiringInTheWindow) {
    const struct {
        const char* name;
        std::function<void(TRep459&)> set;
        Rows rows;
    } cases[] = {
        // By vendor, then item; a row issued to nothing, without a batch or an expiry date,
        // or expiring later, never; one without its base unit's price row all the same.
        {"up to the date", [](auto&) {}, {"A1/2", "A3/5", "A2/4"}},
        {"from a date", [&](auto& f) { Ui().SetText(f.DateFrom.Edit, "01-07-2024"); }, {"A1/2", "A3/5"}},
        {"an earlier end", [&](auto& f) { Ui().SetText(f.DateTo.Edit, "31.07.2024"); }, {"A1/2", "A2/4"}},
        {"items",
         [&](auto& f) {
             Ui().SetChecked(f.Item.C, true);
             Ui().SetText(f.Item.F, "A2-A3");
         },
         {"A3/5", "A2/4"}},
        // Codes have no order the user could be sure of: a range typed backwards is read
        // the right way round.
        {"items typed backwards",
         [&](auto& f) {
             Ui().SetChecked(f.Item.C, true);
             Ui().SetText(f.Item.F, "A3-A2");
         },
         {"A3/5", "A2/4"}},
        {"a group",
         [&](auto& f) {
             Ui().SetChecked(f.Group.C, true);
             Ui().SetText(f.Group.F, "5");
         },
         {"A2/4"}},
        {"vendors",
         [&](auto& f) {
             Ui().SetChecked(f.Vendor.C, true);
             PickVendor(f, 7);
         },
         {"A2/4"}},
        {"another of the user's stores", [&](auto& f) { Ui().SetText(f.Store.F1, "3"); }, {"A1/7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TRep459>();
        EXPECT_EQ(f.Store.F1.Text(), "1");
        Ui().SetText(f.DateTo.Edit, "31-08-2024");
        c.set(f);
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Stock(f), c.rows);
        Ui().CloseForm(f);
    }
}

TEST_P(Rep459Test, PricesOfTheBaseUnitAndDatesWithTheYearFirst) {
    Language(true);
    auto& f = Open<TRep459>();
    Ui().SetText(f.DateTo.Edit, "2024/08/31");
    Ui().SetText(f.DateFrom.Edit, "2024-07-01");
    ASSERT_TRUE(Confirm(f).printed);
    EXPECT_EQ(f.LastData().Name(0), "dsExpired");
    EXPECT_EQ(f.LastData().Rows("dsExpired").FieldCount(), 17);
    EXPECT_EQ(Stock(f), (Rows{"A1/2", "A3/5"}));
    // The cheese's price row is of the carton: none of its base unit.
    const Rows prices = Column(f, "Sales_Price");
    ASSERT_EQ(prices.size(), 2u);
    EXPECT_EQ(Money(prices[0].c_str()), Money("4"));
    EXPECT_EQ(prices[1], "");
    EXPECT_EQ(Column(f, "UnitNameA"), (Rows{"حبة", "حبة"}));
}

TEST_P(Rep459Test, PicksFollowTheListRulesAndNamesAreLookedUpAgain) {
    auto& f = Open<TRep459>();
    Ui().SetChecked(f.Item.C, true);
    TypeInto(f.Item.F, "A5");
    PickItem(f.Item, "A9");
    EXPECT_EQ(f.Item.F.Text(), "A5,A9");
    TypeInto(f.Item.F, "A5-");
    PickItem(f.Item, "A9");
    EXPECT_EQ(f.Item.F.Text(), "A5-A9");
    // A group picked replaces the groups: itself, or every group below it.
    Ui().SetChecked(f.Group.C, true);
    PickGroup(f.Group, 9);
    EXPECT_EQ(f.Group.F.Text(), "9");
    PickGroup(f.Group, 1);
    EXPECT_EQ(f.Group.F.Text(), "2,4,5");
    Ui().SetChecked(f.Vendor.C, true);
    PickVendor(f, 5);
    PickVendor(f, 7);
    EXPECT_EQ(f.Vendor.F.Text(), "5,7");
    EXPECT_EQ(f.Vendor.Code.Text(), "V5,V7");

    TypeInto(f.Item.F, "A1");
    EXPECT_EQ(f.Item.Name.Text(), "Milk");
    Db().Execute("Update Stores Set Store_nameE = 'Main branch' Where Store_id = 1");
    Db().Execute("Update Items Set Name_e = 'Fresh milk' Where Item_id = 'A1'");
    Ui().Run([&] { PrintRep459(); });
    EXPECT_EQ(f.Store.StoreName.Text(), "Main branch");
    EXPECT_EQ(f.Item.Name.Text(), "Fresh milk");
}

// A large group picked stands for its 1,200 groups below it, and the report reads them all
// on both engines.
TEST_P(Rep459Test, AGroupOfTwelveHundredGroupsPrints) {
    Db().ExecuteDirect(
        "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 1299) "
        "INSERT INTO IGroups (Group_id, Group_name, Group_name_e, Parent_id) SELECT i, 'ف' || i, 'G' || i, 20 FROM n");
    Db().Execute("Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (20, 'جملة', 'Bulk', 0)");
    Db().Execute("Update Items Set Group_id = 1250 Where Item_id = 'A3'");
    auto& f = Open<TRep459>();
    Ui().SetText(f.DateTo.Edit, "31-08-2024");
    Ui().SetChecked(f.Group.C, true);
    PickGroup(f.Group, 20);
    EXPECT_EQ(SplitText(f.Group.F.Text(), ',').size(), 1200u);
    const TPrintRun run = Confirm(f);
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_EQ(Stock(f), (Rows{"A3/5"}));
}

TEST_P(Rep459Test, Refusals) {
    const auto to = [&](auto& f) { Ui().SetText(f.DateTo.Edit, "31-08-2024"); };
    ExpectRefusals<TRep459>({
        {"no store", [&](auto& f) { Ui().SetText(f.Store.F1, ""); }, "Please, Enter the Store number."},
        {"a store not the user's",
         [&](auto& f) {
             to(f);
             Ui().SetText(f.Store.F1, "2");
         },
         "Store 2 is not one of your stores."},
        {"a group ticked and blank", [&](auto& f) { Ui().SetChecked(f.Group.C, true); }, "Incorrect group number(s)."},
        {"vendors ticked and none", [&](auto& f) { Ui().SetChecked(f.Vendor.C, true); }, "Incorrect vendor number."},
        {"items ticked and blank", [&](auto& f) { Ui().SetChecked(f.Item.C, true); }, "Incorrect item number."},
        {"no date", [](auto&) {}, "Please, Enter the expire date."},
        {"no day of its month", [&](auto& f) { Ui().SetText(f.DateTo.Edit, "31-02-2024"); },
         "Incorrect date: 31-02-2024. Type it as dd-mm-yyyy."},
        {"a from date that is no date",
         [&](auto& f) {
             to(f);
             Ui().SetText(f.DateFrom.Edit, "2024-13-01");
         },
         "Incorrect date: 2024-13-01. Type it as dd-mm-yyyy."},
        {"from after to",
         [&](auto& f) {
             to(f);
             Ui().SetText(f.DateFrom.Edit, "01-09-2024");
         },
         "The range starts after it ends."},
        {"groups typed backwards",
         [&](auto& f) {
             to(f);
             Ui().SetChecked(f.Group.C, true);
             Ui().SetText(f.Group.F, "9-2");
         },
         "The range starts after it ends."},
    });
    Language(true);
    ExpectRefusals<TRep459>({
        {"no day of its month, in Arabic", [&](auto& f) { Ui().SetText(f.DateTo.Edit, "2024-02-31"); },
         "التاريخ غير صحيح: 2024-02-31. اكتبه بالشكل dd-mm-yyyy."},
    });
}

TEST_P(Rep459Test, PrintsInBothLanguages) {
    ExpectPrints<TRep459>(
        "459",
        [&](auto& f) {
            Ui().SetText(f.DateTo.Edit, f.RTL() ? "2024-08-31" : "31-08-2024");
            Ui().SetChecked(f.Group.C, true);
            Ui().SetText(f.Group.F, "2,5");
        },
        [](bool arabic) -> std::vector<std::string> {
            // Milk: 6 on hand at 2.50 and 4.00, worth 15.00 and 24.00.
            return {arabic ? "حليب" : "Milk",
                    arabic ? "النور" : "Al Noor",
                    arabic ? "2024/07/31" : "31/07/2024",
                    "15.00",
                    "24.00",
                    "2019"};
        });
}

TALLYRA_DB_ENGINES(Rep459Test);
