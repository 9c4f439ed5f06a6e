#include "custody/reports/C_Rep_418.h"

#include "common/DateTexts.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("C_Rep_418", "Asset table report", "تقرير جدول الاهلاك");
    RegisterProc("PrintRepC_418", [] { PrintRepC_418(); });
});

// Only confirmed removals count: one saved without confirmation changes nothing yet.
// Rows are numbered in date order, so the latest row up to a day is the highest number
// dated on or before it. Taking the highest Cur_Val and the lowest Total instead would
// give the first period's figures.
//
// A row's value is that of the pieces it was planned for: the asset's pieces now and those
// removed at or after its period (a removal re-plans the periods after its own and leaves
// the earlier ones whole; one that re-planned nothing, Trans_Pos 0, is in every row). On the
// day, the value is that row's share of the pieces still held then, those removed later
// included. A sold asset is worth nothing from its sale on.
constexpr const char* kSql =
    "Select Assets.Asset_id, Assets.Asset_name, Assets.Value_start, Assets.Qty, "
    "Coalesce(Removed.Rem_Qty, 0) As Rem_Qty, "
    "Case When Assets.Status_id = 2 And Assets.Sell_date <= ? Then 0 "
    "When Assets.Qty + Coalesce(Planned.Qty, 0) <= 0 Then 0 "
    "Else Round(Coalesce(Latest.Cur_Val, Assets.Value_start) * 1.0 * (Assets.Qty + Coalesce(Later.Qty, 0)) / "
    "(Assets.Qty + Coalesce(Planned.Qty, 0)), 4) End As c_Value, "
    "Coalesce(Latest.Total, 0) As total_dep "
    "From Assets "
    "Left Join (Select Asset_id, Sum(Removed_Qty) As Rem_Qty From Trans_4 Where Locked <> 0 Group By "
    "Asset_id) Removed "
    "On Removed.Asset_id = Assets.Asset_id "
    "Left Join (Select Asset_id, Sum(Removed_Qty) As Qty From Trans_4 Where Locked <> 0 And Trans_Date > ? "
    "Group By Asset_id) Later On Later.Asset_id = Assets.Asset_id "
    "Left Join (Select Trans_1.Asset_id, Trans_1.Trans_id, Trans_1.Cur_Val, Trans_1.Total From Trans_1 "
    "Inner Join (Select Asset_id, Max(Trans_id) As Trans_id From Trans_1 Where Trans_date <= ? Group By Asset_id) "
    "LastRow "
    "On LastRow.Asset_id = Trans_1.Asset_id And LastRow.Trans_id = Trans_1.Trans_id) Latest "
    "On Latest.Asset_id = Assets.Asset_id "
    "Left Join (Select Assets.Asset_id, Sum(Trans_4.Removed_Qty) As Qty From Assets Join Trans_4 "
    "On Trans_4.Asset_id = Assets.Asset_id And Trans_4.Locked <> 0 "
    "Left Join (Select Asset_id, Max(Trans_id) As Trans_id From Trans_1 Where Trans_date <= ? Group By Asset_id) "
    "RowOfDay On RowOfDay.Asset_id = Assets.Asset_id "
    "Where RowOfDay.Trans_id Is Null Or Trans_4.Trans_Pos = 0 Or Trans_4.Trans_Pos >= RowOfDay.Trans_id "
    "Group By Assets.Asset_id) Planned On Planned.Asset_id = Assets.Asset_id "
    "Order By Assets.Asset_id";

}  // namespace

TDocumentPrint C_Rep418Print(int32_t today) {
    return {
        .ScreenKey = "C_Rep_418", .Right = TPrintRight::Silent, .DataSets = {{"db", kSql, {today, today, today, today}}}, .Layout = "C_418"};
}

bool PrintRepC_418() { return RunDocumentPrint(C_Rep418Print(TodayIntDate())); }

}  // namespace tallyra
