/*
 * Lists the document lines with a bonus quantity for chosen stores, a period, a kind of document
 * and optionally one item. CheckCriteria refuses bad input, then BuildCondition turns the criteria
 * into one where clause and keeps the period in DateA and DateB. AddVariables reads those two for
 * the title, so it must run after BuildCondition. ReportQuery joins each line to its header,
 * vendor, item and base unit, with names in the session's language.
 */
#include "reports/Rep447_BonusItems.h"

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep447_BonusItems", "Bonus Items", "الاصناف البونص");
    RegisterReportEntry("PrintRep447", "Rep447_BonusItems", [] { PrintRep447(); });
});

}  // namespace

TRep447::TRep447(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep447", "Rep447_BonusItems", "الاصناف البونص", " Bonus  Items") {
    // An item code or a barcode (13 digits and more), as wide as the columns that hold them.
    Item.F.MaxLength = 15;
    // One item: the picker's choice replaces it.
    Item.PickReplaces = true;
    Setup.Holder(Fx);
    FinishCreate();
}

void TRep447::CheckCriteria() {
    Store.Check(Fx.GetItem(45));
    Item.Check(Fx.GetItem(36));
    // A ticked item must also exist, so an unknown code such as X9 gets the same message as a
    // blank one. The text is trimmed just as in BuildCondition, so the code checked is the code
    // queried.
    if (Item.Ticked() && !ValidateItemId(*UniMainModule().Stock, TrimCopy(Item.F.Text()), false))
        Refuse(Fx.GetItem(36), &Item.F);
    Dates.Check();
}

SqlCondition TRep447::BuildCondition() {
    const TDateRange period = Dates.Range();
    DateA = period.fromDate;
    DateB = period.toDate;
    // The period starts the clause without a test for a tick, because CheckCriteria has already
    // refused a form with no date.
    SqlCondition where = Dates.Criteria("Trans_b.Trans_date");
    if (Item.Ticked()) AppendCriteria(BuildItemCriteria(TrimCopy(Item.F.Text()), "Trans_b"), where, true);
    AppendCriteria({"Trans_b.Deleted=0", {}}, where, true);
    // Index 0 and no choice (-1) both keep this full list: 5 and 6 are purchases and their
    // returns, 7 and 8 sales and theirs.
    const char* types = "5,6,7,8";
    if (F8.Combo.ItemIndex() == 1) types = "5,6";
    if (F8.Combo.ItemIndex() == 2) types = "7,8";
    AppendCriteria({std::string("Trans_b.Trans_Type in (") + types + ")", {}}, where, true);
    // A null bonus fails this comparison as a zero one does, so neither is listed.
    AppendCriteria({"Trans_b.Bonus_Qty > 0", {}}, where, true);
    AppendCriteria(Store.Criteria("Trans_b.Store_id"), where, true);
    return where;
}

TPrintDataSet TRep447::ReportQuery(const SqlCondition& where) {
    // The language picks the column but not its alias, so the layouts find Item_name and Unit_Name
    // in both. The left joins keep a line that has no vendor, item or unit row; the inner join on
    // LTType drops a line whose type is not in that table.
    const bool arabic = IsArabicSession();
    // Lines meet their header by its whole key: a number used in two stores is two
    // documents. The item's and its base unit's names come with the lines.
    return WhereQuery(
        std::string(
            "Select Trans_a.Vendor_ID, Trans_b.Trans_date, Trans_b.Store_id, Trans_b.Trans_type, "
            "LTType.Name_a As TypeNameA, LTType.Name_e As TypeNameE, Trans_b.Trans_id, Trans_b.Item_id, "
            "Trans_b.Batch_id, Trans_b.Exp_date, Trans_b.Qty, Trans_b.Unit_Qty, Trans_b.Bonus_Qty, Trans_b.Cost, "
            "Trans_b.Price, Trans_b.Disc_a, Trans_b.Disc_B, Vendors.Vendor_Code, Vendors.Vendor_name, "
            "Vendors.Vendor_nameE, ") +
            (arabic ? "Items.Name_a" : "Items.Name_e") + " As Item_name, " +
            (arabic ? "LUnit.Name_a" : "LUnit.Name_e") +
            " As Unit_Name "
            "From Trans_b "
            "Inner Join LTType On Trans_b.Trans_type = LTType.Item_id "
            "Left Join Trans_a On Trans_a.Store_id = Trans_b.Store_id And Trans_a.Trans_type = Trans_b.Trans_type "
            "And Trans_a.Trans_ID = Trans_b.Trans_id "
            "Left Join Vendors On Trans_a.Vendor_id = Vendors.Vendor_ID "
            "Left Join Items On Items.Item_id = Trans_b.Item_id "
            "Left Join LUnit On LUnit.Item_id = Items.Unit_id",
        where, " Order By Trans_b.Trans_date, Trans_b.Trans_type, Trans_b.Trans_id, Trans_b.Store_id, Trans_b.Row_id");
}

void TRep447::AddVariables(TPrintVariables& variables) {
    variables.emplace_back("DateName", report::Value::Text(PeriodName(DateA, DateB)));
    variables.emplace_back("QtyUnit", report::Value::Integer(0));
    variables.emplace_back("UNITNAM", report::Value::Text(""));
    variables.emplace_back("QtyStart", report::Value::Integer(0));
}

void PrintRep447() { ShowCriteriaReport<TRep447>("Rep447_BonusItems", false); }

}  // namespace tallyra
