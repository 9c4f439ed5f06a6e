// Items transfers, on both engines: the four variants (their layouts, datasets and rows),
// the expired lines, deleted transfers in none, a number two stores use kept apart, the
// destination, items, groups and a one-day period, the orders, the refusals, two sessions
// printing at once, and the PDF and page model of every layout in both languages.
#include "reports/Rep472_ItemsTransfer.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/DataFrTools.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"
#include "reports/Rep446_CommCollections.h"
#include "reports/Rep447_BonusItems.h"
#include "reports/Rep459_ExpiredItems.h"
#include "testing/PdfText.h"

using namespace tallyra;
using tallyra::testing::Money;
using tallyra::testing::SeedGroupTree;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

// Runs the report on a small set of transfers whose sums can be worked out by hand, so a row from
// a wrong store or a deleted transfer shows up as a wrong figure.
class Rep472Test : public tallyra::testing::CriteriaReportTest {
protected:
    // A skip raised in the base SetUp ends that function alone, so it is tested here before the
    // database is used. Store 2 exists but is not ali's: it serves as a destination and as a
    // source to be refused.
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        // ali works in stores 1 and 3.
        SeedStores(3, {1, 3});
        db::Connection& db = Db();
        db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece')");
        SeedGroupTree(db);
        // By name milk comes first in Arabic, apples in English.
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Group_id) Values ('A1', 'ألبان', 'Milk', 1, 2), "
            "('A2', 'تفاح', 'Apples', 1, 9)");
        // The two ids are the source and the destination; dates are yyyymmdd numbers.
        struct Transfer {
            int store, id, to, date, deleted;
        };
        // Transfers 1 and 2 share a destination, so their lines must add up in one total; 3 goes
        // elsewhere. The rows from stores 3 and 2 must stay out while store 1 is the source.
        for (Transfer t : {Transfer{1, 1, 2, 20190710, 0}, Transfer{1, 2, 2, 20190720, 0},
                           Transfer{1, 3, 3, 20190725, 0}, Transfer{1, 4, 2, 20190726, 1},  // deleted
                           Transfer{3, 1, 1, 20190710, 0},                                  // store 3's number 1
                           Transfer{2, 6, 1, 20190710, 0}})
            db.Execute(
                "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, TStore_id, Trans_date, Deleted, User_id) "
                "Values (?, 4, ?, ?, ?, ?, 2)",
                {t.store, t.id, t.to, t.date, t.deleted});
        // Amounts are kept as text and go through Money. The quantity is bound twice, as Qty and
        // as Qty_out, so both columns agree in every line.
        struct Line {
            int store, id, row;
            const char* item;
            int batch, exp;
            const char *qty, *cost, *price;
            int date, deleted;
        };
        // Store 3's line has a quantity of 7 so that a join by number alone would be seen: milk
        // sent to store 2 would come to 13 instead of 6. Transfer 4's line is marked deleted like
        // its header.
        for (Line l : {
                 Line{1, 1, 1, "A1", 1, 20190701, "2", "3", "5", 20190710, 0},  // expired as it left
                 Line{1, 1, 2, "A2", 2, 20191231, "1", "10", "12", 20190710, 0},
                 Line{1, 1, 3, "A1", 0, 0, "1", "3", "5", 20190710, 0},  // no expiry date
                 Line{1, 2, 1, "A1", 1, 20190701, "3", "4", "6", 20190720, 0},
                 Line{1, 3, 1, "A2", 2, 20191231, "2", "10", "12", 20190725, 0},
                 Line{1, 4, 1, "A1", 1, 20190701, "5", "1", "1", 20190726, 1},
                 Line{3, 1, 1, "A1", 1, 20190701, "7", "2", "3", 20190710, 0},
                 Line{2, 6, 1, "A1", 1, 20190701, "1", "1", "1", 20190710, 0},
             })
            db.Execute(
                "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
                "Unit_id, Unit_qty, Qty, Qty_out, Cost, Price, Deleted) Values (?, 4, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, "
                "?, ?)",
                {l.store, l.id, l.row, l.item, l.batch, l.exp, l.date, Money(l.qty), Money(l.qty), Money(l.cost),
                 Money(l.price), l.deleted});
    }

    // The rows read, each as the named columns joined by "/".
    static Rows Read(const TCriteriaReportForm& f, std::initializer_list<const char*> columns) {
        // Values are fetched by column and then turned into rows, so at least one column must be
        // named and all must have as many values as the first. The row order stays that of the
        // query, which lets the expected lists test the sorting too.
        std::vector<Rows> values;
        for (const char* c : columns) values.push_back(Column(f, c));
        Rows rows(values.front().size());
        for (const Rows& v : values)
            for (size_t i = 0; i < rows.size(); ++i) {
                // Amounts as the engines' decimals agree on them.
                const std::optional<Currency> amount = Currency::Parse(v[i]);
                // Text that parses as an amount is written in Currency's own form, so 21 and
                // 21.0000 compare equal; an item code such as A1 does not parse and stays as it
                // is.
                rows[i] += (rows[i].empty() ? "" : "/") + (amount ? amount->ToString() : v[i]);
            }
        return rows;
    }
    // Sets the pick and then sends the change that goes with it. The tests of the expired box
    // depend on the form's Type handler having run by the time this returns.
    void Variant(TRep472& f, TRep472::TVariant variant) {
        Ui().SetItemIndex(f.Type, variant);
        Ui().Change(f.Type);
    }
};

}  // namespace

// Works through the default source store with no other criterion set, so the variants can be
// compared over the same transfers.
TEST_P(Rep472Test, EachVariantItsLayoutDatasetAndRows) {
    // Milk to store 2 has 2, 1 and 3 pieces, 6 in all; its cost is 2x3 + 1x3 + 3x4 = 21 and its
    // price 2x5 + 1x5 + 3x6 = 33. Transfer 1 costs 6 + 10 + 3 = 19 and sells for 10 + 12 + 5 = 27.
    // The summary expects the same rows per transfer as the voucher totals.
    const struct {
        TRep472::TVariant variant;
        const char *layout, *dataset;
        std::initializer_list<const char*> columns;
        Rows rows;
    } cases[] = {
        // One row per store pair and item: milk's two transfers to store 2 sum their lines'
        // quantities and Cost x Qty. Never store 3's transfer number 1, nor the deleted one.
        {TRep472::ItemTotals,
         "472_3",
         "dbxTotal",
         {"Store_id", "TStore_id", "Item_id", "Qtyout", "ICost", "IPrice"},
         {"1/2/A1/6/21/33", "1/2/A2/1/10/12", "1/3/A2/2/20/24"}},
        {TRep472::ItemDetails,
         "472_1",
         "dbx",
         {"TStore_id", "Trans_ID", "Item_id", "Qty", "Cost"},
         {"2/1/A1/2/3", "2/1/A2/1/10", "2/1/A1/1/3", "2/2/A1/3/4", "3/3/A2/2/10"}},
        {TRep472::VoucherTotals,
         "472_4",
         "dbx3",
         {"TStore_id", "Trans_ID", "Netpurch", "NetSale"},
         {"2/1/19/27", "2/2/12/18", "3/3/20/24"}},
        {TRep472::Summary, "472_5", "dbx3", {"TStore_id", "Trans_ID", "Netpurch"}, {"2/1/19", "2/2/12", "3/3/20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto& f = Open<TRep472>();
        Variant(f, c.variant);
        const TPrintRun run = Confirm(f);
        // Stops at a refused print and shows its message, as the checks below would otherwise read
        // data that was not made.
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(f.LastLayout(), c.layout);
        EXPECT_EQ(f.LastData().Name(0), c.dataset);
        EXPECT_EQ(Read(f, c.columns), c.rows);
        Ui().CloseForm(f);
    }
}

// Prints every criterion in both item variants, because they apply the condition at different
// places in their queries.
TEST_P(Rep472Test, CriteriaOfTheItemVariants) {
    // Details are written as transfer and row, totals as destination, item, quantity and cost.
    // Expired only leaves 2 pieces at 3 and 3 at 4: quantity 5, cost 18.
    const struct {
        const char* name;
        std::function<void(TRep472&)> set;
        Rows details, totals;
    } cases[] = {
        // Lines that had expired by the day they left; never one without an expiry date.
        {"expired only", [&](auto& f) { Ui().SetChecked(f.cbShowOnlyExpired, true); }, {"1/1", "2/1"}, {"2/A1/5/18"}},
        {"one destination",
         [&](auto& f) {
             Ui().SetChecked(f.ToStore.C, true);
             Ui().SetText(f.ToStore.F, "3");
         },
         {"3/1"},
         {"3/A2/2/20"}},
        {"items",
         [&](auto& f) {
             Ui().SetChecked(f.Item.C, true);
             Ui().SetText(f.Item.F, "A2");
         },
         {"1/2", "3/1"},
         {"2/A2/1/10", "3/A2/2/20"}},
        // The groups choose among the items, after the sums.
        {"a group",
         [&](auto& f) {
             // The range takes in group 2, which is milk's, and leaves out the apples' group 9.
             Ui().SetChecked(f.Group.C, true);
             Ui().SetText(f.Group.F, "1-2");
         },
         {"1/1", "1/3", "2/1"},
         {"2/A1/6/21"}},
        {"one day, the same date twice",
         [&](auto& f) {
             // Both ends belong to the period, so one date typed twice keeps that day. Transfer 1
             // is left, with 2 + 1 = 3 pieces of milk costing 9 and one of apples costing 10.
             Ui().SetChecked(f.Dates.C, true);
             Ui().SetText(f.Dates.DateRange_a, "10-07-2019");
             Ui().SetText(f.Dates.DateRange_b, "10-07-2019");
         },
         {"1/1", "1/2", "1/3"},
         {"2/A1/3/9", "2/A2/1/10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TRep472>();
        // The criterion is set before the variant. A tick for expired lines survives the changes
        // below, since both variants list items.
        c.set(f);
        Variant(f, TRep472::ItemDetails);
        TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Read(f, {"Trans_ID", "Row_id"}), c.details);
        // The second print reuses the form, so it also shows that groups put in the main condition
        // for the details move outside the sums for the totals.
        Variant(f, TRep472::ItemTotals);
        run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Read(f, {"TStore_id", "Item_id", "Qtyout", "ICost"}), c.totals);
        Ui().CloseForm(f);
    }
}

TEST_P(Rep472Test, OrdersPicksAndTheExpiredBox) {
    // Row 2 of transfer 1 is the apples line and the other three are milk. Apples sort first by
    // English name and last by Arabic name or by code, so each order moves that one line.
    const struct {
        bool arabic;
        TRep472::TOrder order;
        Rows lines;
    } orders[] = {
        {false, TRep472::ByVoucher, {"1/1", "1/2", "1/3", "2/1"}},
        {false, TRep472::ByItemCode, {"1/1", "1/3", "2/1", "1/2"}},
        {false, TRep472::ByItemName, {"1/2", "1/1", "1/3", "2/1"}},
        {true, TRep472::ByItemName, {"1/1", "1/3", "2/1", "1/2"}},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(std::to_string(o.order) + (o.arabic ? " Arabic" : ""));
        Language(o.arabic);
        auto& f = Open<TRep472>();
        Variant(f, TRep472::ItemDetails);
        // One destination keeps the picked order visible, since the query sorts by destination
        // before it.
        Ui().SetChecked(f.ToStore.C, true);
        Ui().SetText(f.ToStore.F, "2");
        Ui().SetItemIndex(f.ArrangeBy, o.order);
        ASSERT_TRUE(Confirm(f).printed);
        EXPECT_EQ(Read(f, {"Trans_ID", "Row_id"}), o.lines);
        Ui().CloseForm(f);
    }
    // The rest of the test expects English names, such as the picked store's.
    Language(false);

    auto& f = Open<TRep472>();
    Ui().SetChecked(f.ToStore.C, true);
    // The destination may be any store: the picker offers them all and replaces it.
    Ui().Click(f.ToStore.B);
    ChooseInPicker("FormSelectStore", "Store_id", 3);
    EXPECT_EQ(f.ToStore.F.Text(), "3");
    EXPECT_EQ(f.ToStore.Name.Text(), "Makkah");
    // A group with groups below it adds all of them by the list rule.
    Ui().SetChecked(f.Group.C, true);
    // The typed 9 stays in front and the picked group 1 is not listed itself, only the groups it
    // brings.
    Ui().SetText(f.Group.F, "9");
    PickGroup(f.Group, 1);
    EXPECT_EQ(f.Group.F.Text(), "9,2,4,5");
    // Voucher totals and the summary list no lines, so no expired ones.
    for (TRep472::TVariant v : {TRep472::VoucherTotals, TRep472::Summary}) {
        // Ticked again in each pass, because the variant before has cleared it.
        Ui().SetChecked(f.cbShowOnlyExpired, true);
        Variant(f, v);
        EXPECT_FALSE(f.cbShowOnlyExpired.Checked());
    }
    // The summary is still chosen here. The box can be ticked under it, as clearing happens when
    // the type changes, and going to an item variant leaves the tick alone.
    Ui().SetChecked(f.cbShowOnlyExpired, true);
    Variant(f, TRep472::ItemTotals);
    EXPECT_TRUE(f.cbShowOnlyExpired.Checked());
}

// Most cases tick a criterion and leave its box blank, which has to give that criterion's own
// message from the form's list.
TEST_P(Rep472Test, Refusals) {
    ExpectRefusals<TRep472>({
        {"no source store", [&](auto& f) { Ui().SetText(f.Store.F1, ""); },
         "Please, Enter a valid no. for the source store."},
        {"a source store not the user's", [&](auto& f) { Ui().SetText(f.Store.F1, "2"); },
         "Store 2 is not one of your stores."},
        {"no destination", [&](auto& f) { Ui().SetChecked(f.ToStore.C, true); },
         "Please, Enter a valid no. for the destination store."},
        {"no group", [&](auto& f) { Ui().SetChecked(f.Group.C, true); }, "Incorrect group number(s)."},
        {"a group list that reads as no numbers",
         [&](auto& f) {
             // Twenty digits exceed a 64-bit integer, so the text is not blank yet yields no
             // number, and the message is a different one from the blank box's.
             Ui().SetChecked(f.Group.C, true);
             Ui().SetText(f.Group.F, "99999999999999999999");
         },
         "No numbers."},
        {"no item", [&](auto& f) { Ui().SetChecked(f.Item.C, true); }, "Incorrect Item code."},
        {"half a period",
         [&](auto& f) {
             // One end is filled, so the form's own test for blanks refuses it before the dates
             // are read.
             Ui().SetChecked(f.Dates.C, true);
             Ui().SetText(f.Dates.DateRange_a, "10-07-2019");
         },
         "Please enter date or date range."},
        {"a date that is no day",
         [&](auto& f) {
             // Both ends are filled, so this passes the test for blanks and is refused as a date.
             Ui().SetChecked(f.Dates.C, true);
             Ui().SetText(f.Dates.DateRange_a, "10-07-2019");
             Ui().SetText(f.Dates.DateRange_b, "31-02-2019");
         },
         "Incorrect date: 31-02-2019. Type it as dd-mm-yyyy."},
    });
}

// Two sessions printing different variants at once share the parsed layouts and the
// database: each PDF is the one its session gets alone.
TEST_P(Rep472Test, TwoSessionsPrintingVariantsAtOnceGetTheirOwnPdfs) {
    tallyra::testing::TScreenSession other(Session(), false);
    tallyra::testing::InstallShippedLayouts(other);
    other.LoginStaff({}, 2, "ali", 1);
    TRep472* forms[2] = {&Open<TRep472>(), nullptr};
    // The form belongs to the other session, so it is made and shown inside that session's Run.
    other.Ui().Run([&] {
        forms[1] = &other.Module().Form<TRep472>();
        forms[1]->Show();
    });
    ASSERT_NE(forms[1], nullptr);
    tallyra::testing::TScreenSession* sessions[2] = {&Session(), &other};
    // The sessions have no variant in common, so a PDF or dataset that crossed over would not
    // match the expected text.
    const TRep472::TVariant variants[2][2] = {{TRep472::ItemTotals, TRep472::ItemDetails},
                                              {TRep472::VoucherTotals, TRep472::Summary}};
    // One confirm: the text of the PDF it showed.
    const auto print = [&](int s) {
        tallyra::testing::TScreenSession& session = *sessions[s];
        session.Ui().Click(forms[s]->btnOk);
        std::filesystem::path pdf;
        // DataFrTools() is given no session, so it is called inside Run to get the file of the
        // session that printed.
        session.Ui().Run([&] { pdf = DataFrTools().LastFile(); });
        while (!session.Ui().Dialogs().empty()) session.Ui().Answer(ui::mrOk);
        // Closes the viewer this print opened, so the next click starts again from the criteria
        // form.
        for (ui::TUniForm* shown : session.Module().ShownForms())
            if (shown->Name() == "FormUrlView") session.Ui().CloseForm(*shown);
        return tallyra::testing::PdfText(pdf);
    };
    // The texts to compare with are printed one after another, before any thread starts.
    std::string alone[2][2];
    for (int s = 0; s < 2; ++s)
        for (int v = 0; v < 2; ++v) {
            sessions[s]->Ui().SetItemIndex(forms[s]->Type, variants[s][v]);
            alone[s][v] = print(s);
            ASSERT_FALSE(alone[s][v].empty());
        }
    // With equal texts a mix-up between the sessions would go unnoticed.
    ASSERT_NE(alone[0][0], alone[1][0]);
    // Each thread writes to its own list, so no lock is needed, and the lists are read after both
    // threads have joined.
    std::vector<std::string> faults[2];
    std::thread threads[2];
    for (int s = 0; s < 2; ++s)
        threads[s] = std::thread([&, s] {
            // The variant alternates 0, 1, 0, 1, 0, 1, so each is printed three times while the
            // other session prints too.
            for (int i = 0; i < 6; ++i) {
                const int v = i % 2;
                sessions[s]->Ui().SetItemIndex(forms[s]->Type, variants[s][v]);
                if (print(s) != alone[s][v]) faults[s].push_back("print " + std::to_string(i));
            }
        });
    for (std::thread& t : threads) t.join();
    // The message is evaluated when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(faults[0].empty()) << faults[0].front();
    EXPECT_TRUE(faults[1].empty()) << faults[1].front();
}

// Looks for a name, the period and a figure in every layout, which shows that the text follows the
// language while the sums stay the same.
TEST_P(Rep472Test, PrintsEveryLayoutInBothLanguages) {
    // Of the figures, 33.00 is the price of the milk sent to store 2, 27.00 the price of transfer
    // 1, and 51.00 the cost of the three transfers, 19 + 12 + 20.
    const struct {
        TRep472::TVariant variant;
        const char* layout;
        const char *arabic, *english, *figure;
    } cases[] = {
        {TRep472::ItemTotals, "472_3", "ألبان", "Milk", "33.00"},
        {TRep472::ItemDetails, "472_1", "تفاح", "Apples", "12.00"},
        {TRep472::VoucherTotals, "472_4", "ali", "ali", "27.00"},
        {TRep472::Summary, "472_5", "جدة", "Jeddah", "51.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        ExpectPrints<TRep472>(
            c.layout,
            [&](auto& f) {
                Variant(f, c.variant);
                Ui().SetChecked(f.Dates.C, true);
                // The dates are typed year first in the right-to-left form, yet the print is
                // expected to show them day first in both languages.
                Ui().SetText(f.Dates.DateRange_a, f.RTL() ? "2019-07-01" : "01-07-2019");
                Ui().SetText(f.Dates.DateRange_b, f.RTL() ? "2019-07-31" : "31-07-2019");
            },
            [&](bool arabic) -> std::vector<std::string> {
                return {arabic ? c.arabic : c.english, arabic ? "01-07-2019" : "(01-07-2019)", c.figure};
            });
    }
}

// The commissary, bonus, expiry and transfer reports from the catalogue in both languages:
// each leaf opens its criteria form, which prints once its required criteria are given.
TEST_P(Rep472Test, TheFourReportsOpenFromTheCatalogueAndPrint) {
    // The collections report picks the first entry of its commissary list, so one must exist.
    Db().Execute("Insert Into Commissary (Comm_id, Comm_name) Values (1, 'خالد')");
    for (bool arabic : {false, true}) {
        Language(arabic);
        // The tree takes its captions from the language when it is built, so the language is set
        // before the catalogue opens.
        auto& catalogue = Open<TRepGenric>();
        ExpectLeavesPrint(
            catalogue, arabic,
            {
                {"PrintRep446", "Rep446", arabic ? "مندوب" : "Commissary Collections",
                 [&](auto& f) { Ui().SetItemIndex(dynamic_cast<TRep446&>(f).xComm.Combo, 0); }},
                {"PrintRep447", "Rep447", arabic ? "البونص" : "Bonus Items",
                 [&](auto& f) {
                     // The cast to a reference throws if the leaf opened a different form, which
                     // fails the test.
                     Ui().SetText(dynamic_cast<TRep447&>(f).Dates.DateRange_a, arabic ? "2019-07-10" : "10-07-2019");
                 }},
                {"PrintRep459", "Rep459", arabic ? "تقرير" : "Expired items report",
                 [&](auto& f) {
                     Ui().SetText(dynamic_cast<TRep459&>(f).DateTo.Edit, arabic ? "2019-07-10" : "10-07-2019");
                 }},
                {"PrintRep472", "Rep472", arabic ? "إجمالي" : "Items Transfer", [](auto&) {}},
            });
        Ui().CloseForm(catalogue);
    }
}

// TEST_P bodies do not run until they are instantiated, here with the database engines as the
// parameter.
TALLYRA_DB_ENGINES(Rep472Test);
