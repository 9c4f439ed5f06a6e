/*
 * Turns the criteria of the shift report's form into its queries: one totals the net per terminal
 * and kind, the other lists the item lines with their terminal's net beside them. Condition writes
 * the same criteria for whichever table it is given, so totals, lines and the terminal's net are
 * filtered alike. The class fills in the overrides of the criteria form, and the names in the
 * results follow the session's language.
 */
#include "reports/Rep444_POS_shift.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "reports/ReportStores.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep444_POS_shift", "Shift report", "تقرير نهاية اليوم");
    RegisterReportEntry("PrintRep444", "Rep444_POS_shift", [] { PrintRep444(); });
});

}  // namespace

TRep444::TRep444(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep444", "Rep444_POS_shift", "تقرير نهاية اليوم", "Shift Report") {
    // This waits for the constructor's body because Fx and the criteria are members, built only
    // after the base class.
    Setup.Holder(Fx);
    FinishCreate();
}

// The dates are checked first, so when both criteria are ticked and empty the user is told about
// the dates.
void TRep444::CheckCriteria() {
    Dates.Check(Fx.GetItem(4));
    Cashier.Check(Fx.GetItem(5));
}

SqlCondition TRep444::Condition(const std::string& table) const {
    // Index 1 asks for returns (8); any other index, a missing choice included, gives sales (7).
    SqlCondition where{table + ".Trans_type = " + (Kind.ItemIndex == 1 ? "8" : "7"), {}};
    AppendCriteria({table + ".Deleted = 0", {}}, where, true);
    AppendCriteria(Dates.Criteria(table + ".Trans_date"), where, true);
    AppendCriteria(Cashier.Criteria(table + ".Cashier_id"), where, true);
    AppendCriteria(AllowedStoresCriteria(table + ".Store_id"), where, true);
    return where;
}

SqlCondition TRep444::BuildCondition() { return Condition("Trans_pos_a"); }

TPrintDataSet TRep444::ReportQuery(const SqlCondition& where) {
    const bool arabic = IsArabicSession();
    // Built once because the grouping must repeat the selected expression exactly.
    const std::string typeName = arabic ? "LTType.Name_a" : "LTType.Name_e";
    // The inner join drops documents whose terminal has no POS row, and the lines' query does the
    // same. A kind without a name in LTType still counts, with a null TypeName.
    return WhereQuery(
        "Select POS.POS_name, Round(Sum(Trans_pos_a.Net_cost), 4) As Net_Cost, Trans_pos_a.Cashier_id, "
        "Trans_pos_a.Trans_type, " +
            typeName +
            " As TypeName "
            "From Trans_pos_a "
            "Inner Join POS On POS.POS_id = Trans_pos_a.Cashier_id "
            "Left Join LTType On LTType.Item_id = Trans_pos_a.Trans_type",
        where,
        " Group By POS.POS_name, Trans_pos_a.Cashier_id, Trans_pos_a.Trans_type, " + typeName +
            " Order By Trans_pos_a.Cashier_id, Trans_pos_a.Trans_type");
}

// The condition passed in is not used: the lines need the criteria on Trans_pos_b and the inner
// query needs them on Trans_pos_a, so both are built again from the form.
std::vector<TPrintDataSet> TRep444::MoreQueries(const SqlCondition&) {
    // The lines of the documents the totals count: their header is not deleted either.
    SqlCondition where = Condition("Trans_pos_b");
    AppendCriteria({"Trans_pos_a.Deleted = 0", {}}, where, true);
    // A line is worth its price less its own discount; the sale's discount and extra cost
    // belong to the whole sale. Under its lines each terminal's total is the terminal's net
    // as the totals state it, read from the same documents.
    const SqlCondition headers = Condition("Trans_pos_a");
    // Placeholders bind by position, and the inner query with the headers' condition stands before
    // the outer Where, so its parameters go first.
    db::Params params = headers.params;
    params.insert(params.end(), where.params.begin(), where.params.end());
    // TerminalNet repeats on each line of a terminal and kind, so it is a figure to state once,
    // never to add up: lines worth 60 and 40 both carry 100. The header is joined on store, kind,
    // terminal and number together, as the number alone does not identify a document.
    return {{"dby",
             std::string("Select POS.POS_name, Trans_pos_b.Price, Trans_pos_b.Qty, Trans_pos_b.Cashier_id, "
                         "Items.Item_id, Items.Name_a, Items.Name_e, ") +
                 (IsArabicSession() ? "Items.Name_a" : "Items.Name_e") +
                 " As ItemName, Trans_pos_b.Trans_type, Round((Trans_pos_b.Price - Coalesce(Trans_pos_b.Disc_a, 0)) "
                 "* Trans_pos_b.Qty, 4) As LineValue, T.TerminalNet "
                 "From Trans_pos_b "
                 "Inner Join Trans_pos_a On Trans_pos_a.Store_id = Trans_pos_b.Store_id "
                 "And Trans_pos_a.Trans_type = Trans_pos_b.Trans_type "
                 "And Trans_pos_a.Cashier_id = Trans_pos_b.Cashier_id And Trans_pos_a.Trans_id = Trans_pos_b.Trans_id "
                 "Inner Join POS On POS.POS_id = Trans_pos_b.Cashier_id "
                 "Inner Join Items On Items.Item_id = Trans_pos_b.Item_id "
                 "Left Join (Select Trans_pos_a.Cashier_id, Trans_pos_a.Trans_type, "
                 "Round(Sum(Trans_pos_a.Net_cost), 4) As TerminalNet From Trans_pos_a Where " +
                 headers.text +
                 " Group By Trans_pos_a.Cashier_id, Trans_pos_a.Trans_type) T "
                 "On T.Cashier_id = Trans_pos_b.Cashier_id And T.Trans_type = Trans_pos_b.Trans_type "
                 "Where " +
                 where.text +
                 " Order By Trans_pos_b.Cashier_id, Trans_pos_b.Trans_type, Trans_pos_b.Trans_id, "
                 "Trans_pos_b.Store_id, Trans_pos_b.Row_id",
             params}};
}

void TRep444::AddVariables(TPrintVariables& variables) {
    // The variable is added even without a period, with an empty text, so the layout finds the
    // name in either case. A single day shows twice, as in 05-03-2024 05-03-2024.
    variables.emplace_back(
        "DateName", report::Value::Text(Dates.Ticked() ? Dates.DateRange_a.Text() + " " + Dates.DateRange_b.Text()
                                                       : std::string()));
}

void PrintRep444() { ShowCriteriaReport<TRep444>("Rep444_POS_shift", false); }

}  // namespace tallyra
