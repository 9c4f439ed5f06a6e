#include "custody/assets/Depreciation.h"

#include <gtest/gtest.h>

#include "custody/assets/AssetAudit.h"
#include "custody/assets/AssetTestSupport.h"
#include "engine/BusinessRuleAudit.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/BiTextError.h"

namespace tallyra::testing {
namespace {

Currency C(const char* text) { return *Currency::Parse(text); }

// Amount / total / value of each row, as "a/t/v".
std::vector<std::string> Triples(const std::vector<TScheduleRow>& rows) {
    std::vector<std::string> out;
    for (const TScheduleRow& r : rows)
        out.push_back(r.Amount.ToString() + "/" + r.Total.ToString() + "/" + r.Cur_Val.ToString());
    return out;
}

std::vector<int32_t> Dates(const std::vector<TScheduleRow>& rows) {
    std::vector<int32_t> out;
    for (const TScheduleRow& r : rows) out.push_back(r.Trans_date);
    return out;
}

TScheduleAsset Asset(const char* start, const char* salvage, int life, int method, int unit = kYear,
                     int32_t depDate = 20240115) {
    TScheduleAsset a;
    a.Value_start = C(start);
    a.Value_salvage = C(salvage);
    a.Life_count = life;
    a.Dep_method = method;
    a.Life_unit = unit;
    a.Dep_date = depDate;
    return a;
}

TEST(Depreciation, ScheduleRowsByMethod) {
    struct Case {
        const char* name;
        TScheduleAsset asset;
        std::vector<std::string> rows;
    };
    TScheduleAsset percent = Asset("1000", "100", 3, kConstantPercent);
    percent.Dep_percent = C("30");
    const Case cases[] = {
        {"straight line",
         Asset("1000", "0", 3, kStraightLine),
         {"333.3333/333.3333/666.6667", "333.3333/666.6666/333.3334", "333.3334/1000/0"}},
        // 0.00015 a row: the tie goes to the even unit; the last row takes what is left.
        {"tie", Asset("0.0003", "0", 2, kStraightLine), {"0.0002/0.0002/0.0001", "0.0001/0.0003/0"}},
        {"constant percent", percent, {"300/300/700", "300/600/400", "300/900/100"}},
        {"declining",
         Asset("1000", "100", 5, kDecliningBalance),
         {"400/400/600", "240/640/360", "144/784/216", "86.4/870.4/129.6", "29.6/900/100"}},
        {"declining, two periods", Asset("1000", "100", 2, kDecliningBalance), {"900/900/100", "0/900/100"}},
        {"years' digits",
         Asset("1000", "0", 4, kYearsDigits),
         {"400/400/600", "300/700/300", "200/900/100", "100/1000/0"}},
        {"years' digits, six periods",
         Asset("1000", "0", 6, kYearsDigits),
         {"285.7143/285.7143/714.2857", "238.0952/523.8095/476.1905", "190.4762/714.2857/285.7143",
          "142.8571/857.1428/142.8572", "95.2381/952.3809/47.6191", "47.6191/1000/0"}},
        {"method outside the codes", Asset("1000", "0", 3, 4), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Triples(ScheduleRows(c.asset)), c.rows) << c.name;
}

TEST(Depreciation, RowDatesStepByLifeUnit) {
    EXPECT_EQ(Dates(ScheduleRows(Asset("1000", "0", 3, kStraightLine))),
              (std::vector<int32_t>{20250115, 20260115, 20270115}));
    // A month from 31 January is the end of February, and the day stays lowered.
    EXPECT_EQ(Dates(ScheduleRows(Asset("1000", "0", 4, kStraightLine, kMonth, 20240131))),
              (std::vector<int32_t>{20240229, 20240329, 20240429, 20240529}));
    EXPECT_EQ(Dates(ScheduleRows(Asset("1000", "0", 2, kStraightLine, kDay, 20241231))),
              (std::vector<int32_t>{20250101, 20250102}));
    EXPECT_EQ(Dates(ScheduleRows(Asset("1000", "0", 2, kStraightLine, kWeek, 20240226))),
              (std::vector<int32_t>{20240304, 20240311}));
    // A first month that begins mid-month is a whole month's amount, not a share of one.
    const std::vector<TScheduleRow> monthly = ScheduleRows(Asset("1200", "0", 12, kStraightLine, kMonth, 20250115));
    EXPECT_EQ(monthly.front().Trans_date, 20250215);
    EXPECT_EQ(monthly.front().Amount, C("100"));
    EXPECT_EQ(NextScheduleDate(20240115, 7), 0);
}

TEST(Depreciation, NormalisePercent) {
    struct Case {
        const char* percent;
        const char* keptPercent;
        int life;
        const char* salvage;
    } cases[] = {
        {"0", "1", 100, "0"},          // nothing entered
        {"30", "30", 3, "100"},        // 1000 x 10 %
        {"33.33", "33.33", 3, "0.1"},  // 0.01 % of 1000
        {"2.5", "2.5", 40, "0"},       // 50 periods would leave -25 %
        {"3.5", "3.5", 25, "125"},     // rounds up to 4: 25 periods of 3.5 %
        {"100", "99", 1, "10"},       {"-5", "1", 100, "0"},
    };
    for (const Case& c : cases) {
        TPercentPlan plan = NormalisePercent(C("1000"), C(c.percent));
        EXPECT_EQ(plan.Dep_percent, C(c.keptPercent)) << c.percent;
        EXPECT_EQ(plan.Life_count, c.life) << c.percent;
        EXPECT_EQ(plan.Value_salvage, C(c.salvage)) << c.percent;
    }
}

TEST(Depreciation, ReplanRowsForARemoval) {
    const TScheduleAsset a = Asset("1000", "100", 3, kStraightLine, kYear, 20220101);
    const std::vector<TScheduleRow> rows = ScheduleRows(a);
    ASSERT_EQ(ReplanPosition(rows, 20230601), 1);
    TReplan first = ReplanRows(a, rows, 1, C("4"), C("1"), C("0"));
    EXPECT_EQ(first.RmPer, C("0.75"));
    EXPECT_EQ(first.Vstart, C("525"));
    EXPECT_EQ(first.Vsalv, C("75"));
    // The remainder runs over the two periods left and ends at its salvage value.
    EXPECT_EQ(Triples(first.Rows), (std::vector<std::string>{"225/525/300", "225/750/75"}));
    EXPECT_EQ(Dates(first.Rows), (std::vector<int32_t>{20240101, 20250101}));
    EXPECT_EQ(ReplanPosition(rows, 20221231), 0);
    // After the last period nothing is re-planned, but the salvage value still shrinks.
    const TReplan late = ReplanRows(a, rows, 3, C("4"), C("1"), C("0"));
    EXPECT_FALSE(late.Replanned);
    EXPECT_EQ(late.Vsalv, C("75"));
    // The share is applied unrounded: 2 of 3 pieces keep two thirds of 30,000 exactly.
    const TScheduleAsset thirds = Asset("90000", "30000", 3, kStraightLine, kYear, 20220101);
    const TReplan two = ReplanRows(thirds, ScheduleRows(thirds), 1, C("3"), C("1"), C("0"));
    EXPECT_EQ(two.Vsalv, C("20000"));
    EXPECT_EQ(two.Vstart, C("46666.6667"));
    EXPECT_EQ(Triples(two.Rows),
              (std::vector<std::string>{"13333.3334/33333.3334/33333.3333", "13333.3333/46666.6667/20000"}));
}

// A removal of one of four pieces (1000, salvage 100, three periods) in the second period,
// by method and life unit, from a day the calendar steps awkwardly: whatever the method,
// the whole schedule ends at 100 and the re-planned one at the 75 of the pieces left.
TEST(Depreciation, SchedulesEndAtTheSalvageOfWhatRemains) {
    struct Case {
        int method;
        int unit;
        int32_t depDate, removal;
        std::vector<std::string> replanned;
        std::vector<int32_t> dates;
    };
    const Case cases[] = {
        {kStraightLine, kYear, 20240229, 20250601, {"225/525/300", "225/750/75"}, {20250228, 20260228, 20270228}},
        {kStraightLine, kMonth, 20240131, 20240315, {"225/525/300", "225/750/75"}, {20240229, 20240329, 20240429}},
        {kYearsDigits, kYear, 20240229, 20250601, {"225/675/187.5", "112.5/787.5/75"}, {20250228, 20260228, 20270228}},
        {kYearsDigits, kMonth, 20231231, 20240131, {"225/675/187.5", "112.5/787.5/75"}, {20240131, 20240229, 20240329}},
        {kConstantPercent, kYear, 20240229, 20250601, {"225/525/300", "225/750/75"}, {20250228, 20260228, 20270228}},
        {kConstantPercent, kMonth, 20240430, 20240530, {"225/525/300", "225/750/75"}, {20240530, 20240630, 20240730}},
        {kDecliningBalance,
         kYear,
         20240229,
         20250601,
         {"175/841.6667/75", "0/841.6667/75"},
         {20250228, 20260228, 20270228}},
    };
    for (const Case& c : cases) {
        TScheduleAsset a = Asset("1000", "100", 3, c.method, c.unit, c.depDate);
        a.Dep_percent = C("30");
        const std::vector<TScheduleRow> rows = ScheduleRows(a);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows.back().Cur_Val, C("100")) << c.method << "/" << c.unit;
        EXPECT_EQ(rows.back().Total, C("900")) << c.method << "/" << c.unit;
        EXPECT_EQ(Dates(rows), c.dates) << c.method << "/" << c.unit;
        const int j = ReplanPosition(rows, c.removal);
        ASSERT_EQ(j, 1) << c.method << "/" << c.unit;
        const TReplan plan = ReplanRows(a, rows, j, C("4"), C("1"), C("0"));
        EXPECT_EQ(Triples(plan.Rows), c.replanned) << c.method << "/" << c.unit;
        EXPECT_EQ(Dates(plan.Rows), std::vector<int32_t>(c.dates.begin() + 1, c.dates.end()))
            << c.method << "/" << c.unit;
    }
}

class Schedule : public AssetTest {};

TEST_P(Schedule, SavedScheduleHoldsTheCaseRows) {
    AddAsset(1, {.start = "1000", .salvage = "0", .life = 3, .method = kStraightLine, .depDate = 20240115});
    Build(1);
    EXPECT_EQ(StoredRows(1),
              (std::vector<std::string>{"20250115 333.3333/333.3333/666.6667", "20260115 333.3333/666.6666/333.3334",
                                        "20270115 333.3334/1000/0"}));
    // A second build replaces the rows.
    Db().Execute("Update Assets Set Life_count = 2, Dep_method = 3 Where Asset_id = 1");
    Build(1);
    EXPECT_EQ(StoredRows(1),
              (std::vector<std::string>{"20250115 666.6667/666.6667/333.3333", "20260115 333.3333/1000/0"}));
    ExpectAudited();
}

TEST_P(Schedule, RefusesCodesOutsideTheListsAndWritesNothing) {
    AddAsset(1, {.start = "1000", .salvage = "0", .life = 3, .method = kStraightLine});
    Build(1);
    for (const char* change : {"Dep_method = 4", "Dep_method = -1", "Life_unit = 4"}) {
        Db().Execute(std::string("Update Assets Set Dep_method = 1, Life_unit = 3"));
        Db().Execute(std::string("Update Assets Set ") + change);
        db::TransactionGuard unit(Db());
        EXPECT_THROW(BuildDepreciationSchedule(Db(), 1), TBiTextError) << change;
    }
    EXPECT_EQ(StoredRows(1).size(), 3u);
}

TEST_P(Schedule, RemovalsReplanAndLock) {
    AddAsset(1,
             {.start = "1000", .salvage = "100", .life = 3, .method = kStraightLine, .qty = "4", .depDate = 20220101});
    Build(1);
    // One of four pieces removed between the first and the second row.
    TAssetRemoval first{.Trans_id = 0, .Trans_date = 20230601, .Removed_Qty = C("1")};
    EXPECT_EQ(Remove(1, 1, first).RmPer, C("0.75"));
    EXPECT_EQ(first.Trans_Pos, 1);
    EXPECT_TRUE(first.Locked);
    EXPECT_EQ(StoredRows(1),
              (std::vector<std::string>{"20230101 300/300/700", "20240101 225/525/300", "20250101 225/750/75"}));
    EXPECT_EQ(AssetValues(1), "salvage 75, qty 3, locked 1");
    ExpectAudited();

    // One more at the same position: row 1 still describes four pieces, the salvage value
    // three; two of four keep half of both.
    TAssetRemoval second{.Trans_id = 0, .Trans_date = 20230901, .Removed_Qty = C("1")};
    TReplan plan = Remove(1, 2, second);
    EXPECT_EQ(plan.Pos_Flag, C("1"));
    EXPECT_EQ(plan.RmPer, C("0.5"));
    EXPECT_EQ(StoredRows(1),
              (std::vector<std::string>{"20230101 300/300/700", "20240101 150/450/200", "20250101 150/600/50"}));
    EXPECT_EQ(AssetValues(1), "salvage 50, qty 2, locked 1");
    ExpectAudited();

    // After the last row nothing is re-planned, but the piece takes its salvage with it.
    TAssetRemoval late{.Trans_id = 0, .Trans_date = 20260101, .Removed_Qty = C("1")};
    EXPECT_FALSE(Remove(1, 3, late).Replanned);
    EXPECT_EQ(late.Trans_Pos, 0);
    EXPECT_EQ(StoredRows(1).back(), "20250101 150/600/50");
    EXPECT_EQ(AssetValues(1), "salvage 25, qty 1, locked 1");
    ExpectAudited();
}

TEST_P(Schedule, ASaleLeavesTheScheduleAsItWas) {
    AddAsset(1, {.start = "1000", .salvage = "100", .life = 3, .method = kStraightLine, .depDate = 20220101});
    Build(1);
    const std::vector<std::string> before = StoredRows(1);
    Db().Execute("Update Assets Set Status_id = 2, Sell_date = 20240301, Price = 500 Where Asset_id = 1");
    EXPECT_EQ(StoredRows(1), before);
    ExpectAudited();
}

TEST_P(Schedule, AuditNamesBrokenRules) {
    AddAsset(1, {.start = "1000", .salvage = "0", .life = 3, .method = kStraightLine, .depDate = 20240115});
    Build(1);
    Db().Execute("Update Trans_1 Set Total = 1 Where Asset_id = 1 And Trans_id = 2");
    Db().Execute("Update Assets Set Status_id = 1 Where Asset_id = 1");
    Db().Execute("Insert Into Trans_4 (Asset_id, Trans_id, Removed_Qty) Values (1, 5, 1)");
    AddAsset(2, {.start = "10", .salvage = "0", .life = 2, .method = kStraightLine});
    Db().Execute("Insert Into Trans_4 (Asset_id, Trans_id, Removed_Qty) Values (2, 5, 1)");
    const std::vector<std::string> found = AuditAssets(Db());
    auto has = [&](const std::string& text) {
        for (const std::string& f : found)
            if (f.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("asset 1: state 1 with 0 open check-outs"));
    EXPECT_TRUE(has("Trans_4: number 5 used 2 times"));
    EXPECT_TRUE(has("asset 1: row 2: total 1"));
    EXPECT_TRUE(has("asset 2: 0 schedule rows for a life of 2"));
}

TEST_P(Schedule, TheAuditNamesAScheduleThatMissesTheSalvage) {
    AddAsset(1, {.start = "1000", .salvage = "100", .life = 3, .method = kStraightLine, .depDate = 20220101});
    Build(1);
    const std::vector<std::string> rule{"asset-schedule-ends-at-salvage"};
    EXPECT_EQ(DescribeBreaches(AuditBusinessRules(Db(), rule)), "");
    // The salvage value moved without the schedule.
    Db().Execute("Update Assets Set Value_salvage = 75 Where Asset_id = 1");
    EXPECT_EQ(AuditBusinessRules(Db(), rule).size(), 1u);
    // An unconfirmed removal after the last period changes nothing; a confirmed one took
    // its share of the salvage value from a schedule that had run out.
    Db().Execute(
        "Insert Into Trans_4 (Asset_id, Trans_id, Trans_Date, Trans_Pos, Removed_Qty, Locked) Values "
        "(1, 1, 20260101, 0, 1, 0)");
    EXPECT_EQ(AuditBusinessRules(Db(), rule).size(), 1u);
    Db().Execute("Update Trans_4 Set Locked = 1");
    EXPECT_EQ(DescribeBreaches(AuditBusinessRules(Db(), rule)), "");
    // A total short of cost less salvage, the last value right.
    Db().Execute("Delete From Trans_4");
    Db().Execute("Update Assets Set Value_salvage = 100 Where Asset_id = 1");
    Db().Execute("Update Trans_1 Set Total = 899.9999 Where Asset_id = 1 And Trans_id = 3");
    EXPECT_EQ(AuditBusinessRules(Db(), rule).size(), 1u);
}

// Cost less a salvage value in ten-thousandths is the schedule's total to the last digit:
// the rule compares the stored amounts as money, not as the file engine's binary fractions.
TEST_P(Schedule, ASalvageInTenThousandthsEndsTheScheduleExactly) {
    struct Case {
        const char *start, *salvage;
        int method;
    };
    int id = 0;
    for (const Case& c : {Case{"1000", "0.0001", kStraightLine}, Case{"12000", "999.9999", kStraightLine},
                          Case{"1000", "0.0001", 0}, Case{"12000", "999.9999", 0}}) {
        AddAsset(++id, {.start = c.start, .salvage = c.salvage, .life = 3, .method = c.method});
        Build(id);
    }
    EXPECT_EQ(DescribeBreaches(AuditBusinessRules(Db(), {"asset-schedule-ends-at-salvage"})), "");
    ExpectAudited();
}

// A declining balance whose rounded periods add up to more than the exact balance they
// come from stops at the salvage value: no period leaves less, and none books a negative
// amount to climb back (7 less 1 over 9 months: the eighth period would leave 0.9998).
TEST_P(Schedule, ADecliningScheduleStopsAtTheSalvageWithoutClimbingBack) {
    AddAsset(1, {.start = "7", .salvage = "1", .life = 9, .method = kDecliningBalance, .unit = kMonth,
                 .depDate = 20240131});
    Build(1);
    const db::RecordSet rows =
        Db().Query("Select Trans_id, Amount, Cur_Val From Trans_1 Where Asset_id = 1 Order By Trans_id");
    ASSERT_EQ(rows.RowCount(), 9u);
    for (size_t r = 0; r < rows.RowCount(); ++r) {
        SCOPED_TRACE("row " + rows.Value(r, 0).AsString());
        EXPECT_GE(rows.Value(r, 1).AsCurrency(), Currency());
        EXPECT_GE(rows.Value(r, 2).AsCurrency(), C("1"));
    }
    EXPECT_EQ(rows.Value(8, 2).AsCurrency(), C("1"));
    EXPECT_EQ(DescribeBreaches(AuditBusinessRules(Db())), "");
    ExpectAudited();
}

TALLYRA_DB_ENGINES(Schedule);

}  // namespace
}  // namespace tallyra::testing
