// Every picker entry routine: it opens its picker, Enter hands the current row to the
// caller, Esc hands nothing, and the empty-list and active-only rules hold, on both engines.
#include "masterdata/Pickers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "masterdata/MasterDataTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;

namespace {

// Fixture for the entry routines. It adds sales, purchase and point-of-sale rows to the base
// test's data, and its helpers run code inside the session and look up the form that is left
// showing.
class Pickers : public tallyra::testing::MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // A skip inside the base SetUp returns from that function only, so without this check the
        // inserts below would still run for a skipped test.
        if (IsSkipped()) return;
        db::Connection& db = Conn().Db();
        // Sales invoices: 1 open, 2 postponed, 3 deleted; purchase invoice 8.
        db.Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Amount, "
            "Postponed, Deleted) Values (1, 7, 1, 20240105, 1, 100, 100, 0, 0), "
            "(1, 7, 2, 20240106, 1, 50, 0, 1, 0), (1, 7, 3, 20240107, 1, 70, 0, 0, 1)");
        // Inserts one document line at price 10 and cost 4. The quantity out comes before the
        // quantity in: (5, 0) is a sale of 5 with none returned, (0, 6) a purchase of 6. extra and
        // extraValue are pasted into the SQL as they are, so each must start with its own comma
        // and both must be given together.
        auto line = [&](const char* table, int type, int id, int row, double out, double in, int deleted,
                        const char* extra = "", const char* extraValue = "") {
            db.Execute(std::string("Insert Into ") + table +
                           " (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
                           "Qty_out, Qty_in, Price, Cost, Deleted" +
                           extra + ") Values (1, ?, ?, ?, 'A1', 20240105, 1, 1, 1, ?, ?, 10, 4, ?" + extraValue + ")",
                       {type, id, row, out, in, deleted});
        };
        for (const char* table : {"Trans_b"}) {
            line(table, 7, 1, 1, 5, 0, 0);  // returnable
            line(table, 7, 1, 2, 3, 3, 0);  // all taken back
            line(table, 7, 1, 3, 5, 0, 1);  // deleted
            line(table, 5, 8, 1, 0, 6, 0);  // purchase line to send back
            line(table, 5, 8, 2, 6, 6, 0);  // all sent back
        }
        // Both lines belong to sale 4 and differ only in row and cashier, so a picker that ignored
        // the cashier would list two lines, not one.
        line("Trans_pos_b", 7, 4, 1, 2, 0, 0, ", Cashier_id", ", 5");
        line("Trans_pos_b", 7, 4, 2, 2, 0, 0, ", Cashier_id", ", 6");
    }

    // Code that needs the session's event (a find from code).
    bool Run(const std::function<bool()>& action) {
        // Starts as false, so an action that is cut short before it returns counts as not found.
        bool result = false;
        Ui().Run([&] { result = action(); });
        return result;
    }
    // Runs an entry routine; the picker shown under that name, or null.
    TUniForm* Show(const std::function<void()>& entry, const std::string& name) {
        // The form is looked up after the entry routine has ended. The picker stays open between
        // calls, and the test then drives it with keys and clicks.
        Ui().Run(entry);
        return ShownForm(Module(), name);
    }
};

// One row of the table test. A rows value of 0 and one of -1 are different promises: 0 expects the
// picker to open with an empty list, -1 expects a message and no picker at all.
struct PickerCase {
    const char* name;
    const char* form;
    int rows;                                               // -1: no picker (empty list)
    std::string chosen;                                     // what Enter hands back for the first row
    std::function<void(std::optional<std::string>&)> show;  // calls the entry routine
};

std::string Text(int v) { return std::to_string(v); }

}  // namespace

// Opens each picker twice, once for Enter and once for Escape. The optional tells three outcomes
// apart: no value means the callback never ran, "-" that it ran without mrOk, and other text is
// the key of the chosen row.
TEST_P(Pickers, EachEntryOpensItsPickerEnterChoosesEscGivesNothing) {
    const std::vector<PickerCase> cases{
        {"stores", "FormSelectStore", 3, "1",
         [](auto& out) {
             ShowSelectStore([&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.SelectedStoreId) : "-"; });
         }},
        {"stores of the user", "FormSelectStore", 2, "1",
         [](auto& out) {
             // Expects two of the three stores that the unrestricted case above lists.
             ShowSelectUserStore([&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.SelectedStoreId) : "-"; },
                                 2);
         }},
        {"stores matching nothing", "FormSelectStore", -1, "",
         [](auto& out) { ShowSelectStore([&out](auto&, TModalResult) { out = "called"; }, "Store_id > ?", {9}); }},
        {"active vendors (row 0 is real)", "FormSelectVendor", 2, "0",
         [](auto& out) {
             // Key 0 belongs to a real vendor, so callers must judge by the modal result and not
             // by a non-zero id.
             ShowSelectVendor([&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.Vendor_id) : "-"; }, true);
         }},
        {"every vendor", "FormSelectVendor", 3, "0",
         [](auto& out) {
             // With the active-only argument false the inactive vendor is listed too, which makes
             // three rows instead of two.
             ShowSelectVendor([&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.Vendor_id) : "-"; }, false);
         }},
        {"active customers", "FormSelectCust", 2, "0",
         [](auto& out) {
             ShowSelectCust([&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.Cust_id) : "-"; }, true);
         }},
        {"every unit", "FormSelectUnits", 3, "1",
         [](auto& out) {
             ShowSelectUnits([&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.SelectedUnitId) : "-"; }, "");
         }},
        {"units of an item", "FormSelectUnits", 2, "1",
         [](auto& out) {
             ShowSelectUnits([&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.SelectedUnitId) : "-"; }, "A1");
         }},
        {"units of an item without units", "FormSelectUnits", -1, "",
         [](auto& out) { ShowSelectUnits([&out](auto&, TModalResult) { out = "called"; }, "A4"); }},
        {"an item's units", "FormSelectItemUnit", 2, "1",
         [](auto& out) {
             ShowSelectItemUnit("A1",
                                [&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.SelectedUnitId) : "-"; });
         }},
        {"an item without units", "FormSelectItemUnit", -1, "",
         [](auto& out) { ShowSelectItemUnit("A2", [&out](auto&, TModalResult) { out = "called"; }); }},
        {"open sales invoices", "FormCustInvoice", 1, "1",
         [](auto& out) {
             // Without a condition only invoice 1 is listed: 2 is postponed and 3 is deleted.
             ShowSelectCustInvoice([&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.Trans_id) : "-"; });
         }},
        {"a customer's invoices, postponed too", "FormCustInvoice", 2, "1",
         [](auto& out) {
             // A caller's condition lets postponed invoices in: customer 1 has invoices 1, 2 and
             // 3, and only the deleted 3 stays out.
             ShowSelectCustInvoice([&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.Trans_id) : "-"; },
                                   "Cust_id = ?", {1});
         }},
        {"an invoice list that stays open empty", "FormCustInvoice", 0, "0",
         [](auto& out) {
             // Customer 2 has no invoices, yet the picker opens. Enter on the empty list still
             // gives mrOk, with Trans_id 0, so a caller of this picker has to check the id as
             // well.
             ShowSelectCustInvoice([&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.Trans_id) : "-"; },
                                   "Cust_id = ?", {2});
         }},
        {"returnable sales lines", "SalesSelectItem", 1, "1",
         [](auto& out) {
             // Of the three lines of invoice 1, row 1 has 5 - 0 = 5 left to return, row 2 has 3 -
             // 3 = 0, and row 3 is deleted.
             ShowSalesSelectItem([&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.Row_id) : "-"; }, 1, 1,
                                 false);
         }},
        {"returnable lines of one cashier", "SalesSelectPOSItem", 1, "2",
         [](auto& out) {
             // The numbers are store 1, cashier 6 and sale 4. Cashier 6 sold row 2, so that is the
             // row handed back.
             ShowSalesSelectPOSItem([&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.Row_id) : "-"; }, 1, 6,
                                    4, false);
         }},
        {"purchase lines to send back", "PurchaseSelectItem", 1, "1",
         [](auto& out) {
             // Purchase 8 has two lines: row 1 has 6 - 0 = 6 left to send back, row 2 has 6 - 6 =
             // 0 and is left out.
             ShowPurchaseSelectItem([&out](auto& p, TModalResult r) { out = r == mrOk ? Text(p.Row_id) : "-"; }, 1, 8,
                                    false);
         }},
        {"every item, once sorted", "FormSelectItem", 0, "",
         [](auto& out) {
             // The item picker opens without rows, and Enter still reaches the caller with mrOk.
             ShowSelectItem([&out](auto& p, TModalResult r) { out = r == mrOk ? p.SelectedItemId : "-"; }, 0);
         }},
    };
    for (const PickerCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (TModalResult key : {mrOk, mrCancel}) {
            // Made anew for each key, so the result of Enter cannot pass for that of Escape.
            std::optional<std::string> out;
            TUniForm* form = Show([&] { c.show(out); }, c.form);
            if (c.rows < 0) {
                EXPECT_EQ(form, nullptr);
                ASSERT_EQ(Ui().Dialogs().size(), 1u);
                EXPECT_EQ(Ui().Dialogs()[0].Text, "No records.");
                // Closes the message so that the next case starts without one; the size check
                // above expects exactly one.
                Ui().Answer(mrOk);
                EXPECT_FALSE(out.has_value());
                // Leaves the loop over the keys only. With no picker open there is nothing to
                // press Escape on, and the next case follows.
                break;
            }
            ASSERT_NE(form, nullptr);
            // A cast to a reference throws when the form is not a list picker, so a wrong form
            // type fails here and not later.
            auto& picker = dynamic_cast<TListPickerForm&>(*form);
            EXPECT_EQ(picker.List.RecordCount(), c.rows);
            // An empty line or invoice list still opens, after its message.
            if (c.rows == 0 && !Ui().Dialogs().empty()) {
                EXPECT_EQ(Ui().Dialogs()[0].Text, "No records.");
                Ui().Answer(mrOk);
            }
            Ui().Key(picker, key == mrOk ? "Enter" : "Escape");
            EXPECT_EQ(ShownForm(Module(), c.form), nullptr);
            // Has to be an ASSERT, because reading an optional without a value on the next line
            // would be undefined.
            ASSERT_TRUE(out.has_value());
            EXPECT_EQ(*out, key == mrOk ? c.chosen : "-");
        }
    }
}

// Purchase 99 does not exist. The entry routine shows the message and aborts the whole action, so
// the statement after the call is not reached. Code that must run even for an empty list cannot
// stand after this call.
TEST_P(Pickers, PurchaseLinePickerAbandonsItsCallerWhenEmpty) {
    bool after = false, called = false;
    Ui().Run([&] {
        ShowPurchaseSelectItem([&](auto&, TModalResult) { called = true; }, 1, 99, false);
        after = true;  // the caller's action does not go on
    });
    EXPECT_FALSE(after);
    EXPECT_FALSE(called);
    EXPECT_EQ(ShownForm(Module(), "PurchaseSelectItem"), nullptr);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs()[0].Text, "No records.");
}

// The second call asks for all vendors while the active-only picker is open. It must change
// neither the list nor the callback, or the first caller would get a row it had excluded.
TEST_P(Pickers, ShowingAnOpenPickerAgainKeepsTheFirstCaller) {
    std::string first, second;
    Ui().Run([&] { ShowSelectVendor([&](auto& p, TModalResult) { first = p.Vendor_nameE; }, true); });
    Ui().Run([&] { ShowSelectVendor([&](auto& p, TModalResult) { second = p.Vendor_nameE; }, false); });
    auto* picker = dynamic_cast<TUniFormSelectVendor*>(ShownForm(Module(), "FormSelectVendor"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->List.RecordCount(), 2);  // the first caller's active-only list
    // Rows count from 0, so this is the second vendor in the list.
    Ui().DblClickRow(picker->G, 1);
    EXPECT_EQ(first, "Omar trading");
    EXPECT_EQ(second, "");
}

// One flag is shared by all three attempts and read at the end, so a callback from any of them
// fails the test.
TEST_P(Pickers, PickersNeedAStaffLoginAndTheStorePickerItsRight) {
    Session().Logout();
    bool called = false;
    Ui().Run([&] { ShowSelectVendor([&](auto&, TModalResult) { called = true; }, false); });
    Ui().Run([&] { ShowSelectItem([&](auto&, TModalResult) { called = true; }, 0); });
    EXPECT_TRUE(Module().ShownForms().size() <= 1u);
    EXPECT_TRUE(Ui().Dialogs().empty());
    // Only the first of the four rights is withheld. As the others are granted, the refusal must
    // come from that one.
    LoginStaff({{"Select_Store", false, true, true, true}});
    Ui().Run([&] { ShowSelectStore([&](auto&, TModalResult) { called = true; }); });
    EXPECT_EQ(ShownForm(Module(), "FormSelectStore"), nullptr);
    EXPECT_FALSE(called);
}

// Skips the entry routine and calls ShowModal on the session's picker directly; the list must be
// filled on this path as well.
TEST_P(Pickers, APickerShownByItsCallerListsToo) {
    TUniFormSelectStore* picker = nullptr;
    // -1 means the callback never ran and 0 that the picker was cancelled, so neither can be taken
    // for a chosen store.
    int chosen = -1;
    Ui().Run([&] {
        picker = &UniFormSelectStore();
        // The callback runs only at the double click below, after this action has ended, so what
        // it captures by reference has to live in the test's own scope.
        picker->ShowModal([&](TModalResult r) { chosen = r == mrOk ? picker->SelectedStoreId : 0; });
    });
    EXPECT_EQ(picker->List.RecordCount(), 3);
    Ui().DblClickRow(picker->G, 2);
    EXPECT_EQ(chosen, 3);
}

TEST_P(Pickers, SortKeepsTheConditionAndFindMatchesEitherName) {
    // An empty callback is allowed for a caller that wants no result. The two values fill the two
    // placeholders in order.
    Ui().Run([&] { ShowSelectStore({}, "Store_id In (?, ?)", {1, 2}); });
    auto& picker = dynamic_cast<TUniFormSelectStore&>(*ShownForm(Module(), "FormSelectStore"));
    // Sorting lists the rows again, and the caller's condition must survive that, or store 3 would
    // appear.
    Ui().Click(picker.mName);
    // English session: by English name, "Branch" before "Main store"; store 3 stays out.
    EXPECT_EQ(Ui().Rows(picker.G, 0, 5), (std::vector<std::vector<std::string>>{{"2", "Branch"}, {"1", "Main store"}}));
    Ui().Click(picker.mID);
    EXPECT_EQ(picker.List.Current("Store_id").AsInt(), 1);
    // The Arabic name found in an English session, typed with a bare alef.
    EXPECT_TRUE(Run([&] { return picker.FindName("امانة"); }));
    EXPECT_EQ(picker.List.Current("Store_id").AsInt(), 2);
    // Upper case and part of the name are enough to find "Main store".
    EXPECT_TRUE(Run([&] { return picker.FindName("MAIN"); }));
    EXPECT_EQ(picker.List.Current("Store_id").AsInt(), 1);
    EXPECT_FALSE(Run([&] { return picker.FindName("Repairs"); }));  // not in the caller's list: the position stays
    EXPECT_EQ(picker.List.Current("Store_id").AsInt(), 1);
}

// Types into the name box and counts the rows left. Quote and percent sign must be taken as plain
// characters: as a wildcard "%" would list all three vendors, and a raw quote would break the SQL.
TEST_P(Pickers, VendorTypeAheadFiltersTheLanguagesNameAndShowsCodes) {
    Ui().Run([&] { ShowSelectVendor({}, false); });
    auto& picker = dynamic_cast<TUniFormSelectVendor&>(*ShownForm(Module(), "FormSelectVendor"));
    EXPECT_EQ(Ui().Rows(picker.G, 0, 1), (std::vector<std::vector<std::string>>{{"0", "V0", "General"}}));
    for (auto [typed, rows] :
         std::vector<std::pair<std::string, int>>{{"o", 2}, {"OM", 1}, {"x", 0}, {"'", 0}, {"%", 0}, {"", 3}}) {
        SCOPED_TRACE(typed);
        Ui().SetText(picker.xName, typed);
        // Setting the text and raising the change event are separate steps here; the filter is
        // checked after the event.
        Ui().Change(picker.xName);
        EXPECT_EQ(picker.List.RecordCount(), rows);
    }
    // A filter that matches nothing leaves an empty list without the "No records." message, which
    // would otherwise interrupt the typing.
    EXPECT_TRUE(Ui().Dialogs().empty());
}

TEST_P(Pickers, CountryPickerFindsEitherNameSortsAndSaysWhenThereIsNone) {
    std::optional<int> chosen;
    Ui().Run([&] { ShowSelectCountry([&](auto& p, TModalResult r) { chosen = r == mrOk ? p.Item_id : -1; }); });
    auto* picker = dynamic_cast<TUniFormSelectCountry*>(ShownForm(Module(), "FormSelectCountry"));
    ASSERT_NE(picker, nullptr);
    // Either name, folded as searches fold text: "jor", and the Arabic with a bare alef.
    for (const char* typed : {"jor", "الاردن"}) {
        SCOPED_TRACE(typed);
        EXPECT_TRUE(Run([&] { return picker->FindName(typed); }));
        EXPECT_EQ(picker->List.Current("Item_id").AsInt(), 962);
    }
    // "Name" sorts by the English name here: Afghanistan comes first.
    Ui().Click(picker->mName);
    EXPECT_EQ(Ui().Rows(picker->G, 0, 1), (std::vector<std::vector<std::string>>{{"93", "Afghanistan"}}));
    // No row is clicked after the sort: the sort itself makes the first row current, and Enter
    // takes that one, 93.
    Ui().Key(*picker, "Enter");
    EXPECT_EQ(chosen, 93);

    Conn().Db().Execute("Delete From LCountry");
    // Clears the 93 left by the first choice, so that a value at the end can only come from the
    // second callback.
    chosen.reset();
    Ui().Run([&] { ShowSelectCountry([&](auto&, TModalResult) { chosen = 0; }); });
    EXPECT_EQ(ShownForm(Module(), "FormSelectCountry"), nullptr);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs()[0].Text, "No records.");
    EXPECT_FALSE(chosen.has_value());
}

// Supplies the database engines as the test parameter; GoogleTest runs no TEST_P case without such
// an instantiation.
TALLYRA_DB_ENGINES(Pickers);
