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
constexpr const char* kSql =
    "Select Assets.Asset_id, Assets.Asset_name, Assets.Value_start, Assets.Qty, "
    "Coalesce(Removed.Rem_Qty, 0) As Rem_Qty, Coalesce(Latest.Cur_Val, Assets.Value_start) As c_Value, "
    "Coalesce(Latest.Total, 0) As total_dep "
    "From Assets "
    "Left Join (Select Asset_id, Sum(Removed_Qty) As Rem_Qty From Trans_4 Where Locked <> 0 Group By "
    "Asset_id) Removed "
    "On Removed.Asset_id = Assets.Asset_id "
    "Left Join (Select Trans_1.Asset_id, Trans_1.Cur_Val, Trans_1.Total From Trans_1 "
    "Inner Join (Select Asset_id, Max(Trans_id) As Trans_id From Trans_1 Where Trans_date <= ? Group By Asset_id) "
    "LastRow "
    "On LastRow.Asset_id = Trans_1.Asset_id And LastRow.Trans_id = Trans_1.Trans_id) Latest "
    "On Latest.Asset_id = Assets.Asset_id "
    "Order By Assets.Asset_id";

}  // namespace

TDocumentPrint C_Rep418Print(int32_t today) {
    return {
        .ScreenKey = "C_Rep_418", .Right = TPrintRight::Silent, .DataSets = {{"db", kSql, {today}}}, .Layout = "C_418"};
}

bool PrintRepC_418() { return RunDocumentPrint(C_Rep418Print(TodayIntDate())); }

}  // namespace tallyra
