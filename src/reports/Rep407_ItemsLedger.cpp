/*
 * Registers the items' monthly ledger as a screen and a report entry, and supplies the steps by
 * which its criteria form prints: checking the criteria, joining them into one condition, reading
 * Items_ledger with it and naming the layout's variables. BuildCondition also stores the chosen
 * unit's factor in QtyUnit and AddVariables passes it on, so the condition has to be built first.
 */
#include "reports/Rep407_ItemsLedger.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep407_ItemsLedger", "Items' monthly ledger", "أستاذ الأصناف الشهري");
    RegisterReportEntry("PrintRep407", "Rep407_ItemsLedger", [] { PrintRep407(); });
});

}  // namespace

TRep407_::TRep407_(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep407", "Rep407_ItemsLedger", "أستاذ الأصناف الشهري", "  Items' monthly ledger") {
    Setup.Holder(Fx);
    Setup.Caption(Store.lblStore, "رقم المستودع", "Store no.");
    FinishCreate();
}

void TRep407_::CheckCriteria() {
    Store.Check(Fx.GetItem(1));
    Item.Check(Fx.GetItem(36));
    Group.Check(Fx.GetItem(20));
    Vendor.Check(Fx.GetItem(21));
    Period.Check(Fx.GetItem(91), Fx.GetItem(92), Fx.GetItem(93));
}

SqlCondition TRep407_::BuildCondition() {
    SqlCondition where = Store.Criteria("Items_ledger.Store_id");
    AppendCriteria(Item.Criteria("Items.Item_id"), where, true);
    AppendCriteria(Group.Criteria("Items.Group_id"), where, true);
    AppendCriteria(Vendor.Criteria("Items.Vendor_id"), where, true);
    // One criterion, so that the others apply to every year of the period.
    AppendCriteria(Period.Criteria("Items_ledger"), where, true);
    // The rows stay in base units; the layout divides by this factor, so with a carton of 12 a
    // closing quantity of 60 prints as 5.
    QtyUnit = Item.UnitQty();
    return where;
}

// The left joins keep a ledger row whose item, group or unit is missing, with nulls in those
// columns. The unit names come from the item's own Unit_id, not from the unit chosen in the form.
TPrintDataSet TRep407_::ReportQuery(const SqlCondition& where) {
    const bool arabic = IsArabicSession();
    return WhereQuery(
        std::string("Select Items_ledger.Store_id, Items_ledger.Year_id, Items_ledger.Month_id, Items_ledger.Item_id, "
                    "Items.Name_a, Items.Name_e, Items.Group_id, IGroups.Group_name, ") +
            (arabic ? "Items.Name_a" : "Items.Name_e") + " As ItemName, " +
            (arabic ? "IGroups.Group_name" : "IGroups.Group_name_e") + " As GroupName, " +
            "Items_ledger.Qty_start, Items_ledger.Qty_in, Items_ledger.Qty_out, Items_ledger.Qty_end, "
            "LUnit.Name_a As UnitNameA, LUnit.Name_e As UnitNameE, " +
            (arabic ? "LUnit.Name_a" : "LUnit.Name_e") +
            " As UnitName "
            "From Items_ledger "
            "Left Join Items On Items_ledger.Item_id = Items.Item_id "
            "Left Join IGroups On Items.Group_id = IGroups.Group_id "
            "Left Join LUnit On Items.Unit_id = LUnit.Item_id",
        where,
        " Order By Items_ledger.Year_id, Items_ledger.Month_id, Items.Group_id, Items_ledger.Store_id, "
        "Items_ledger.Item_id");
}

void TRep407_::AddVariables(TPrintVariables& variables) {
    variables.emplace_back("DateName", report::Value::Text(Period.DateName()));
    variables.emplace_back("QTYUNIT", report::Value::Money(QtyUnit));
    // With the item criterion unticked the name is empty, whatever xUnit holds.
    variables.emplace_back("Unitnam", report::Value::Text(Item.Ticked() ? Item.xUnit.Text() : std::string()));
}

void PrintRep407() { ShowCriteriaReport<TRep407_>("Rep407_ItemsLedger", true); }

}  // namespace tallyra
