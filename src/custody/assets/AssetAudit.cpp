/*
 * Compares the rows of Assets, Trans_1, Trans_3 and Trans_4 with one another and collects a line
 * of text for each disagreement, writing nothing to the database. AuditAssets runs the checks in
 * turn on one connection and they append to the same vector, so findings come grouped by check.
 * The schedule check first takes from ReplanShares the quantities around each confirmed removal,
 * then walks an asset's rows forward, carrying date, total and value from row to row.
 */
#include "custody/assets/AssetAudit.h"

#include <map>

#include "custody/assets/Depreciation.h"

namespace tallyra {

namespace {

void AuditStates(db::Connection& conn, std::vector<std::string>& out) {
    db::RecordSet rs = conn.Query(
        "Select Assets.Asset_id, Assets.Status_id, (Select Count(*) From Trans_3 Where Trans_3.Asset_id = "
        "Assets.Asset_id And Coalesce(Trans_3.Date_in, 0) = 0) From Assets Order By Assets.Asset_id");
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const int id = rs.Value(r, 0).AsInt(), state = rs.Value(r, 1).AsInt(), open = rs.Value(r, 2).AsInt();
        // A null or 0 Date_in counts as open. The open > 1 test is needed for an asset in state 0
        // with two open check-outs, where both sides of the first comparison are false.
        if ((state == 1) != (open == 1) || open > 1)
            out.push_back("asset " + std::to_string(id) + ": state " + std::to_string(state) + " with " +
                          std::to_string(open) + " open check-outs");
    }
}

// The table name is concatenated because a name can't be bound as a parameter; pass a literal, as
// AuditAssets does.
void AuditNumbers(db::Connection& conn, const char* table, std::vector<std::string>& out) {
    db::RecordSet rs = conn.Query(std::string("Select Trans_id, Count(*) From ") + table +
                                  " Group By Trans_id Having Count(*) > 1 Order By Trans_id");
    for (size_t r = 0; r < rs.RowCount(); ++r)
        out.push_back(std::string(table) + ": number " + rs.Value(r, 0).AsString() + " used " +
                      rs.Value(r, 1).AsString() + " times");
}

// Where a confirmed removal re-planned an asset's schedule, the share of the value that
// stayed: after the row at a position, the value left is that row's value times the
// quantity after the position's removals over the quantity before them.
struct TReplanShare {
    Currency before, after;
};

// The re-planned positions of each asset with their shares. The quantities are read back
// from the asset's quantity now: removals are confirmed in date order, so the removals after
// a position are those at later positions and those past the schedule's end (position 0).
std::map<int, std::map<int, TReplanShare>> ReplanShares(db::Connection& conn) {
    std::map<int, std::map<int, TReplanShare>> shares;
    db::RecordSet rs = conn.Query(
        "Select Assets.Asset_id, Assets.Qty, Trans_4.Trans_Pos, Sum(Trans_4.Removed_Qty) From Assets Join Trans_4 On "
        "Trans_4.Asset_id = Assets.Asset_id Where Trans_4.Locked <> 0 Group By Assets.Asset_id, Assets.Qty, "
        "Trans_4.Trans_Pos Order By Assets.Asset_id, Case When Trans_4.Trans_Pos = 0 Then 0 Else 1 End, "
        "Trans_4.Trans_Pos Desc");
    int asset = 0;
    Currency qty;
    // Walks back from the quantity now, so the query's order matters: position 0 first, then the
    // highest position down. With 5 left, removals of 1 at position 0, 2 at 6 and 2 at 3 give 8
    // before and 6 after at position 6, then 10 and 8 at position 3.
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const int id = rs.Value(r, 0).AsInt(), position = rs.Value(r, 2).AsInt();
        if (id != asset) {
            asset = id;
            qty = rs.Value(r, 1).AsCurrency();
        }
        const Currency removed = rs.Value(r, 3).AsCurrency();
        // Position 0 has no schedule row and gets no share, but its quantity must still be added
        // back.
        if (position > 0) shares[id][position] = {qty + removed, qty};
        qty += removed;
    }
    return shares;
}

void AuditSchedules(db::Connection& conn, std::vector<std::string>& out) {
    const std::map<int, std::map<int, TReplanShare>> shares = ReplanShares(conn);
    const std::map<int, TReplanShare> none;
    db::RecordSet assets =
        conn.Query("Select Asset_id, Value_start, Life_count, Life_unit, Dep_date From Assets Order By Asset_id");
    for (size_t a = 0; a < assets.RowCount(); ++a) {
        const int id = assets.Value(a, 0).AsInt();
        const int life = assets.Value(a, 2).AsInt(), unit = assets.Value(a, 3).AsInt();
        const int32_t depDate = assets.Value(a, 4).AsInt();
        const auto found = shares.find(id);
        const std::map<int, TReplanShare>& replans = found == shares.end() ? none : found->second;
        const std::string name = "asset " + std::to_string(id) + ": ";
        db::RecordSet rows = conn.Query(
            "Select Trans_id, Trans_date, Amount, Total, Cur_Val, Posted From Trans_1 Where Asset_id = ? Order By "
            "Trans_id",
            {id});
        if (int(rows.RowCount()) != life) {
            out.push_back(name + std::to_string(rows.RowCount()) + " schedule rows for a life of " +
                          std::to_string(life));
            // A wrong row count is one finding and ends this asset's checks.
            continue;
        }
        // The value the current plan started from and what it has depreciated since.
        Currency total, planValue = assets.Value(a, 1).AsCurrency(), planSpent;
        // Zero skips the date check for row 1 when the service date is not valid; row 2 is then
        // measured from row 1's date.
        int32_t date = IsCalendarIntDate(depDate) ? depDate : 0;
        for (size_t r = 0; r < rows.RowCount(); ++r) {
            const int n = rows.Value(r, 0).AsInt();
            const std::string row = name + "row " + std::to_string(n) + ": ";
            if (n != int(r) + 1) out.push_back(row + "out of sequence");
            const int32_t rowDate = rows.Value(r, 1).AsInt();
            if (date != 0 && rowDate != NextScheduleDate(date, unit))
                out.push_back(row + "dated " + std::to_string(rowDate));
            date = rowDate;
            const Currency amount = rows.Value(r, 2).AsCurrency(), value = rows.Value(r, 4).AsCurrency();
            total += amount;
            if (rows.Value(r, 3).AsCurrency() != total)
                out.push_back(row + "total " + rows.Value(r, 3).AsCurrency().ToString() + ", rows add up to " +
                              total.ToString());
            // Going on from the stored total reports a bad one once: amounts 10, 10, 10 with
            // totals 10, 25, 35 name row 2 alone.
            total = rows.Value(r, 3).AsCurrency();
            planSpent += amount;
            if (value != planValue - planSpent)
                out.push_back(row + "value " + value.ToString() + ", expected " + (planValue - planSpent).ToString());
            if (rows.Value(r, 5).AsBool()) out.push_back(row + "posted");
            // The row at the position still belongs to the old plan, so this comes after its
            // check. A value of 600 with 8 before and 6 after starts the new plan at 450, and a
            // next amount of 50 then expects 400. A zero quantity before would divide by zero.
            if (const auto replan = replans.find(n); replan != replans.end() && replan->second.before > Currency()) {
                planValue = MulDiv(value, replan->second.after, replan->second.before);
                planSpent = Currency();
            }
        }
    }
}

}  // namespace

std::vector<std::string> AuditAssets(db::Connection& conn) {
    std::vector<std::string> out;
    AuditStates(conn, out);
    AuditNumbers(conn, "Trans_3", out);
    AuditNumbers(conn, "Trans_4", out);
    AuditSchedules(conn, out);
    return out;
}

}  // namespace tallyra
