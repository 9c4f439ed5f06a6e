/*
 * Turns the criteria of a transfers form into one query, a dataset name and a layout for the
 * chosen variant. CheckCriteria stops unusable input, BuildCondition collects the tests with their
 * parameters, and ReportQuery places them in that variant's select. BuildCondition also leaves the
 * groups and the period in members, so it must run before ReportQuery and AddVariables read them.
 * Chosen() is read afresh at every step, so the variant must not change in between.
 */
#include "reports/Rep472_ItemsTransfer.h"

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "lib/TextUtils.h"

namespace tallyra {

namespace {

// The catalogue's leaf carries the same key, PrintRep472. If the two differ, the catalogue finds
// no entry and leaves the report out of its tree.
const TRegistrar registration([] {
    RegisterScreen("Rep472_ItemsTransfer", "Items Transfer", "تحويلات الاصناف");
    RegisterReportEntry("PrintRep472", "Rep472_ItemsTransfer", [] { PrintRep472(); });
});

// The names of both stores (", FStoreName ... From " + From + their joins on the
// source's Store_id and TStore_id).
std::string StoreNames(std::string_view from, std::string_view to) {
    // The text starts with a comma, so it must follow a column list, and it ends in joins, so a
    // Where can follow. The second argument is the alias inside the first that has both store
    // columns: Trans_a, or A for the item totals. Left joins keep a row whose store has no record.
    return ", FStore.Store_name As FStoreName, FStore.Store_nameE As FStoreNameE, TStore.Store_name As TStoreName, "
           "TStore.Store_nameE As TStoreNameE From " +
           std::string(from) + " Left Join Stores FStore On FStore.Store_id = " + std::string(to) +
           ".Store_id Left Join Stores TStore On TStore.Store_id = " + std::string(to) + ".TStore_id";
}
// The names of the item, its group and its unit.
const char* const kItemNames =
    ", Items.Name_a As ItemNameA, Items.Name_e As ItemNameE, Items.Group_id, IGroups.Group_name, "
    "IGroups.Group_name_e, LUnit.Name_a As UnitNameA, LUnit.Name_e As UnitNameE";
// Transfer numbers repeat between stores, so the store is part of the join; by number alone, store
// 1's transfer 1 would also pick up the lines of store 3's transfer 1.
const char* const kLinesOfHeaders =
    "Trans_a Inner Join Trans_b On Trans_b.Store_id = Trans_a.Store_id And Trans_b.Trans_type = Trans_a.Trans_type "
    "And Trans_b.Trans_id = Trans_a.Trans_ID";

}  // namespace

TRep472::TRep472(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep472", "Rep472_ItemsTransfer", "تحويلات الاصناف", "Items Transfer") {
    Setup.Caption(Store.lblStore, "من مستودع", "From Store");
    // An item code or a barcode (13 digits and more), as wide as the columns that hold them.
    Item.F.MaxLength = 15;
    // Voucher totals list no lines, so no expired ones.
    Type.OnClick = [this] {
        // Going back to an item variant does not tick the box again.
        if (!ItemVariant()) cbShowOnlyExpired.Checked = false;
    };
    Setup.Holder(Fx);
    FinishCreate();
}

void TRep472::CheckCriteria() {
    Store.Check(Fx.GetItem(1));
    ToStore.Check(Fx.GetItem(2));
    Group.Check(Fx.GetItem(5));
    Item.Check(Fx.GetItem(6));
    // A ticked period needs both ends. With 10-07-2019 and a blank the refusal names the second
    // box; with two blanks it names the first. Filled boxes go on to Dates.Check, which judges the
    // dates themselves.
    if (Dates.Ticked() && (IsBlank(Dates.DateRange_a.Text()) || IsBlank(Dates.DateRange_b.Text())))
        Refuse(Fx.GetItem(4), IsBlank(Dates.DateRange_a.Text()) ? &Dates.DateRange_a : &Dates.DateRange_b);
    Dates.Check();
}

SqlCondition TRep472::BuildCondition() {
    period_ = Dates.Ticked() ? Dates.Range() : TDateRange{};
    // The tests and their parameters grow together, in the order of the text, because the
    // placeholders are matched by position.
    SqlCondition where{"Trans_a.Trans_type=4", {}};
    AppendCriteria(Store.Criteria("Trans_a.Store_id"), where, true);
    // Deleted transfers moved nothing: they are in no variant.
    AppendCriteria({"Trans_a.Deleted=0", {}}, where, true);
    // Tests on Trans_b belong to the item variants, whose queries join the lines directly. The
    // voucher query has Trans_b only inside its subquery, where these names would not resolve from
    // the outer Where. For expiry, dates are yyyymmdd numbers: a line sent on 20190710 that
    // expired on 20190701 or on 20190710 itself is kept, one expiring on 20191231 is not. A zero
    // expiry would pass the first comparison, hence the second.
    if (ItemVariant()) {
        AppendCriteria({"Trans_b.Deleted=0", {}}, where, true);
        // Lines that had expired (they have an expiry date) by the day they left.
        if (cbShowOnlyExpired.Checked)
            AppendCriteria({"(Trans_b.Trans_date >= Trans_b.Exp_date) And (Trans_b.Exp_date > 0)", {}}, where, true);
    }
    AppendCriteria(ToStore.Criteria("Trans_a.TStore_id"), where, true);
    // The same form can be confirmed again with another variant, so the previous print's groups
    // are dropped first.
    groups_ = {};
    if (ItemVariant()) {
        AppendCriteria(Item.Criteria("Trans_b.Item_id"), where, true);
        // The details join Items beside the lines, so the groups can go into the main condition.
        // The totals' inner select knows no Items, so there they wait in the member for
        // ReportQuery.
        groups_ = Group.Criteria("Items.Group_id");
        if (Chosen() == ItemDetails) AppendCriteria(groups_, where, true);
    }
    AppendCriteria(Dates.Criteria("Trans_a.Trans_date"), where, true);
    return where;
}

TPrintDataSet TRep472::ReportQuery(const SqlCondition& where) {
    // This is a column alias, not a message. It must stay equal to one of the two item name
    // aliases in kItemNames, since it goes into Order By as it is.
    const std::string byName = Fx.GetItem(7);
    // With nothing picked the index is below zero and the voucher order applies.
    const TOrder order = TOrder(ArrangeBy.ItemIndex() < 0 ? 0 : ArrangeBy.ItemIndex());
    switch (Chosen()) {
        case ItemDetails: {
            // Whichever order is picked, the store pair sorts before it and the row number after
            // it, so rows of one pair stay together.
            const std::string orderBy = order == ByItemCode   ? "Trans_b.Item_id, Trans_a.Trans_date, Trans_a.Trans_ID"
                                        : order == ByItemName ? byName + ", Trans_a.Trans_date, Trans_a.Trans_ID"
                                                              : std::string("Trans_a.Trans_date, Trans_a.Trans_ID");
            TPrintDataSet set = WhereQuery(
                std::string("Select Trans_a.Items_cost, Trans_a.Net_cost, Trans_a.Posted, Trans_a.Remarks, "
                            "Trans_a.Store_id, Trans_a.Trans_date, Trans_a.Trans_ID, Trans_a.Trans_type, "
                            "Trans_a.TStore_id, Trans_a.User_id, Trans_b.Item_id, Trans_b.Exp_date, "
                            "Trans_b.Batch_id, Trans_b.Unit_id, Trans_b.Unit_qty, Trans_b.Qty_out, Trans_b.Qty_in, "
                            "Trans_b.Qty, Trans_b.Cost, Trans_b.Price, Trans_b.Row_id") +
                    kItemNames +
                    StoreNames(std::string(kLinesOfHeaders) + " Left Join LUnit On LUnit.Item_id = Trans_b.Unit_id "
                                                              "Left Join Items On Items.Item_id = Trans_b.Item_id "
                                                              "Left Join IGroups On IGroups.Group_id = Items.Group_id",
                               "Trans_a"),
                where, " Order By Trans_a.Store_id, Trans_a.TStore_id, " + orderBy + ", Trans_b.Row_id");
            set.Name = "dbx";
            return set;
        }
        // Two lines of one item, 2 at cost 3 and 3 at cost 4, become one row with ICost 2x3 + 3x4
        // = 18. The unit name comes from the item here, as a summed row has no line's unit.
        case ItemTotals: {
            // The sums per store pair and item first; the groups choose among the items after.
            TPrintDataSet set{"dbxTotal",
                              std::string("Select A.Store_id, A.TStore_id, A.Item_id, A.Qtyout, A.Qtyin, A.ICost, "
                                          "A.IPrice") +
                                  kItemNames +
                                  StoreNames("(Select Trans_a.Store_id, Trans_a.TStore_id, Trans_b.Item_id, "
                                             "Sum(Trans_b.Qty_out) As Qtyout, Sum(Trans_b.Qty_in) As Qtyin, "
                                             "Sum(Trans_b.Cost * Trans_b.Qty) As ICost, "
                                             "Sum(Trans_b.Price * Trans_b.Qty) As IPrice From " +
                                                 std::string(kLinesOfHeaders) + " Where " + where.text +
                                                 " Group By Trans_a.Store_id, Trans_a.TStore_id, Trans_b.Item_id) A "
                                                 "Left Join Items On Items.Item_id = A.Item_id "
                                                 "Left Join IGroups On IGroups.Group_id = Items.Group_id "
                                                 "Left Join LUnit On LUnit.Item_id = Items.Unit_id",
                                             "A"),
                              where.params};
            // The group test stands after the subquery in the text, so its parameters go after
            // those of the inner condition.
            if (!groups_.IsBlank()) {
                set.Sql += " Where " + groups_.text;
                set.Params.insert(set.Params.end(), groups_.params.begin(), groups_.params.end());
            }
            // A total has no voucher to sort by, so the voucher order falls back to the item code.
            // Under the name order the code separates items with equal names.
            set.Sql += " Order By A.Store_id, A.TStore_id, " +
                       (order == ByItemName ? byName + ", A.Item_id" : std::string("A.Item_id"));
            return set;
        }
        // Both variants read the same row per transfer and differ in the layout. The inner join
        // drops a transfer that has no undeleted line. The store is a number written into the
        // subquery's text, so the condition's parameters remain the only ones.
        case VoucherTotals:
        case Summary: {
            // Each transfer's totals over its own lines (those of its store), deleted lines
            // left out as the stock left them.
            TPrintDataSet set = WhereQuery(
                "Select Trans_a.Trans_type, Trans_a.Store_id, Trans_a.TStore_id, Trans_a.Trans_ID, "
                "Trans_a.Trans_date, secUsers.User_name, Trans_a.Deleted, a.Netpurch, a.NetSale" +
                    StoreNames("Trans_a Inner Join (Select Trans_b.Store_id, Trans_b.Trans_type, Trans_b.Trans_id, "
                               "Sum(Trans_b.Cost * Trans_b.Qty) As Netpurch, "
                               "Sum(Trans_b.Price * Trans_b.Qty) As NetSale From Trans_b "
                               "Where Trans_b.Trans_type = 4 And Trans_b.Store_id = " +
                                   std::to_string(Store.Store()) +
                                   " And Trans_b.Deleted = 0 "
                                   "Group By Trans_b.Store_id, Trans_b.Trans_type, Trans_b.Trans_id) a "
                                   "On a.Store_id = Trans_a.Store_id And a.Trans_type = Trans_a.Trans_type "
                                   "And a.Trans_id = Trans_a.Trans_ID "
                                   "Left Join secUsers On secUsers.User_id = Trans_a.User_id",
                               "Trans_a"),
                where, " Order By Trans_a.Store_id, Trans_a.TStore_id, Trans_a.Trans_date, Trans_a.Trans_ID");
            set.Name = "dbx3";
            return set;
        }
    }
    return {};
}

std::string TRep472::LayoutName() {
    // Indexed by TVariant, so the order must follow that enum: ItemTotals is 0 and takes 472_3.
    static const char* const layouts[] = {"472_3", "472_1", "472_4", "472_5"};
    return layouts[Chosen()];
}

void TRep472::AddVariables(TPrintVariables& variables) {
    variables.emplace_back(
        "DateName",
        report::Value::Text("  " + (Dates.Ticked() ? PeriodName(period_.fromDate, period_.toDate) : std::string())));
}

void PrintRep472() { ShowCriteriaReport<TRep472>("Rep472_ItemsTransfer", false); }

}  // namespace tallyra
