#pragma once
// The asset tests' fixture: a session on the whole schema with the asset lookups (two
// locations, two classes with their information items, makers, dealers), assets written
// straight into their table, schedules built and removals made in units of their own, and
// the audits every asset test ends with (stock, money ledgers, assets) on both engines.
//
//     AddAsset(1, {.start = "1000", .salvage = "100", .life = 3, .method = kStraightLine});
//     Build(1);
//     EXPECT_EQ(StoredRows(1).front(), "20250115 300/300/700");
//     ExpectAudited();
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "custody/assets/AssetAudit.h"
#include "custody/assets/Depreciation.h"
#include "custody/reports/AssetReportsTestSupport.h"
#include "engine/StockTestSupport.h"
#include "masterdata/MasterListsTestSupport.h"
#include "platform/db/Transaction.h"

namespace tallyra::testing {

struct TAssetSpec {
    const char* start = "1000";
    const char* salvage = "0";
    int life = 3;
    int method = kStraightLine;
    int unit = kYear;
    const char* qty = "1";
    int32_t depDate = 20240115;
    int location = 1;
    int status = 0;
    const char* name = nullptr;  // "Asset n" when not given
};

inline ::testing::AssertionResult AssetsAudited(db::Connection& c) {
    ::testing::AssertionResult others = Audited(c);
    std::string assets;
    for (const std::string& d : AuditAssets(c)) assets += "\n  " + d;
    if (others && assets.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (!others) failure << others.message() << "\n";
    if (!assets.empty()) failure << "the asset tables break their rules:" << assets;
    return failure;
}

class AssetTest : public MasterListsTest {
protected:
    void SetUp() override {
        MasterListsTest::SetUp();
        if (IsSkipped()) return;
        SeedAssetLookups(Db());
    }
    db::Connection& Db() { return Conn().Db(); }

    void AddAsset(int id, const TAssetSpec& s) {
        Db().Execute(
            "Insert Into Assets (Asset_id, Asset_name, Location_id, Class_id, Qty, Value_start, Value_salvage, "
            "Life_count, Life_unit, Dep_method, Dep_date, Status_id) Values (?, ?, ?, 2, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, s.name ? std::string(s.name) : "Asset " + std::to_string(id), s.location, *Currency::Parse(s.qty),
             *Currency::Parse(s.start), *Currency::Parse(s.salvage), s.life, s.unit, s.method, s.depDate, s.status});
    }
    void Build(int id) {
        db::TransactionGuard unit(Db());
        BuildDepreciationSchedule(Db(), id);
        unit.Commit();
    }
    // The removal confirmed as the removal screen does: the re-plan, then its own row.
    TReplan Remove(int id, int transId, TAssetRemoval& removal) {
        db::TransactionGuard unit(Db());
        TReplan plan = ReplanDepreciationSchedule(Db(), id, removal);
        Db().Execute(
            "Insert Into Trans_4 (Asset_id, Trans_id, Trans_Date, Trans_Pos, Removed_Qty, Locked) Values (?, ?, ?, ?, "
            "?, ?)",
            {id, transId, removal.Trans_date, removal.Trans_Pos, removal.Removed_Qty, removal.Locked ? 1 : 0});
        unit.Commit();
        return plan;
    }
    // "date amount/total/value" of each stored row.
    std::vector<std::string> StoredRows(int id) {
        std::vector<std::string> out;
        db::RecordSet rs = Db().Query(
            "Select Trans_date, Amount, Total, Cur_Val From Trans_1 Where Asset_id = ? Order By Trans_id", {id});
        for (size_t r = 0; r < rs.RowCount(); ++r)
            out.push_back(rs.Value(r, 0).AsString() + " " + rs.Value(r, 1).AsCurrency().ToString() + "/" +
                          rs.Value(r, 2).AsCurrency().ToString() + "/" + rs.Value(r, 3).AsCurrency().ToString());
        return out;
    }
    std::string AssetValues(int id) {
        db::RecordSet rs = Db().Query("Select Value_salvage, Qty, Locked From Assets Where Asset_id = ?", {id});
        if (rs.Empty()) return "none";
        return "salvage " + rs.Value(0, 0).AsCurrency().ToString() + ", qty " + rs.Value(0, 1).AsCurrency().ToString() +
               ", locked " + std::to_string(rs.Value(0, 2).AsInt());
    }
    void ExpectAudited() { EXPECT_TRUE(AssetsAudited(Db())); }
};

}  // namespace tallyra::testing
