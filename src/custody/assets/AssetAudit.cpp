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
        if ((state == 1) != (open == 1) || open > 1)
            out.push_back("asset " + std::to_string(id) + ": state " + std::to_string(state) + " with " +
                          std::to_string(open) + " open check-outs");
    }
}

void AuditNumbers(db::Connection& conn, const char* table, std::vector<std::string>& out) {
    db::RecordSet rs = conn.Query(std::string("Select Trans_id, Count(*) From ") + table +
                                  " Group By Trans_id Having Count(*) > 1 Order By Trans_id");
    for (size_t r = 0; r < rs.RowCount(); ++r)
        out.push_back(std::string(table) + ": number " + rs.Value(r, 0).AsString() + " used " +
                      rs.Value(r, 1).AsString() + " times");
}

void AuditSchedules(db::Connection& conn, std::vector<std::string>& out) {
    std::map<int, int> lastRemoval;
    db::RecordSet removals = conn.Query("Select Asset_id, Max(Trans_Pos) From Trans_4 Group By Asset_id");
    for (size_t r = 0; r < removals.RowCount(); ++r)
        lastRemoval[removals.Value(r, 0).AsInt()] = removals.Value(r, 1).AsInt();
    db::RecordSet assets = conn.Query(
        "Select Asset_id, Value_start, Life_count, Life_unit, Dep_date, Locked From Assets Order By Asset_id");
    for (size_t a = 0; a < assets.RowCount(); ++a) {
        const int id = assets.Value(a, 0).AsInt();
        const Currency start = assets.Value(a, 1).AsCurrency();
        const int life = assets.Value(a, 2).AsInt(), unit = assets.Value(a, 3).AsInt();
        const int32_t depDate = assets.Value(a, 4).AsInt();
        const bool locked = assets.Value(a, 5).AsBool();
        const int valuesUpTo = locked ? lastRemoval[id] : life;
        const std::string name = "asset " + std::to_string(id) + ": ";
        db::RecordSet rows = conn.Query(
            "Select Trans_id, Trans_date, Amount, Total, Cur_Val, Posted From Trans_1 Where Asset_id = ? Order By "
            "Trans_id",
            {id});
        if (int(rows.RowCount()) != life) {
            out.push_back(name + std::to_string(rows.RowCount()) + " schedule rows for a life of " +
                          std::to_string(life));
            continue;
        }
        Currency total;
        int32_t date = IsCalendarIntDate(depDate) ? depDate : 0;
        for (size_t r = 0; r < rows.RowCount(); ++r) {
            const int n = rows.Value(r, 0).AsInt();
            const std::string row = name + "row " + std::to_string(n) + ": ";
            if (n != int(r) + 1) out.push_back(row + "out of sequence");
            const int32_t rowDate = rows.Value(r, 1).AsInt();
            if (date != 0 && rowDate != NextScheduleDate(date, unit))
                out.push_back(row + "dated " + std::to_string(rowDate));
            date = rowDate;
            total += rows.Value(r, 2).AsCurrency();
            if (rows.Value(r, 3).AsCurrency() != total)
                out.push_back(row + "total " + rows.Value(r, 3).AsCurrency().ToString() + ", rows add up to " +
                              total.ToString());
            total = rows.Value(r, 3).AsCurrency();
            if (n <= valuesUpTo && rows.Value(r, 4).AsCurrency() != start - total)
                out.push_back(row + "value " + rows.Value(r, 4).AsCurrency().ToString() + ", expected " +
                              (start - total).ToString());
            if (rows.Value(r, 5).AsBool()) out.push_back(row + "posted");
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
