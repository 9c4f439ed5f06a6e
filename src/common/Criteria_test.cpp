#include "common/Criteria.h"

#include <gtest/gtest.h>

using namespace tallyra;

namespace {

SqlCondition Sql(std::string text, std::vector<Variant> params = {}) { return {std::move(text), std::move(params)}; }

template <typename F>
void ExpectRefusal(F&& build, const TBiText& message, const char* what) {
    try {
        build();
        ADD_FAILURE() << what << " was accepted";
    } catch (const TCriteriaError& e) {
        EXPECT_EQ(e.Message(), message) << what;
    }
}

}  // namespace

TEST(Criteria, AppendCriteria) {
    SqlCondition where;
    AppendCriteria(Sql("Deleted=0"), where, true);
    EXPECT_EQ(where.text, "(Deleted=0)");
    AppendCriteria(Sql("Posted=0"), where, true);
    EXPECT_EQ(where.text, "(Deleted=0) And (Posted=0)");
    AppendCriteria(Sql("  "), where, true);
    EXPECT_EQ(where.text, "(Deleted=0) And (Posted=0)");
    AppendCriteria(Sql("Item_id = ?", {"A1"}), where, false);
    EXPECT_EQ(where, Sql("(Deleted=0) And (Posted=0) Or (Item_id = ?)", {"A1"}));
    AppendCriteria(BuildTextRangeCriteria("B1-B9", "Items.Item_id"), where, true);
    EXPECT_EQ(where.params, (std::vector<Variant>{"A1", "B1", "B9"}));
}

TEST(Criteria, NumberRanges) {
    struct Case { const char* text; const char* condition; };
    for (const Case& c : {Case{"3 5-9", "(F = 3) Or (F Between 5 And 9)"}, Case{"3,5-9", "(F = 3) Or (F Between 5 And 9)"},
                          Case{"7", "(F = 7)"}, Case{" 7 ", "(F = 7)"}, Case{",7", "(F = 7)"},
                          Case{"007", "(F = 7)"}, Case{"1-2-3", "(F Between 1 And 2)"}}) {
        EXPECT_EQ(BuildNumberRangeCriteria(c.text, "F"), Sql(c.condition)) << c.text;
    }
    const TCriteriaMessages& m = CriteriaMessages();
    struct Bad { const char* text; TBiText message; };
    for (const Bad& c : {Bad{"", m.noNumbers}, Bad{"   ", m.noNumbers}, Bad{"3;drop table x", m.noNumbers},
                         Bad{"3 x", m.noNumbers}, Bad{"1.5", m.noNumbers}, Bad{"5-x", m.noNumbers},
                         Bad{"99999999999999999999", m.noNumbers}, Bad{"3, 5", m.emptyEntry},
                         Bad{"3,,5", m.emptyEntry}, Bad{"3,", m.emptyEntry}, Bad{"5-", m.incompleteRange},
                         Bad{"-9", m.incompleteRange}, Bad{"5--9", m.incompleteRange}}) {
        ExpectRefusal([&] { BuildNumberRangeCriteria(c.text, "F"); }, c.message, c.text);
    }
}

TEST(Criteria, TextRanges) {
    EXPECT_EQ(BuildTextRangeCriteria("X1,A1-A9", "F"),
              Sql("(F = ?) Or ((F >= ?) And (F <= ?))", {"X1", "A1", "A9"}));
    EXPECT_EQ(BuildTextRangeCriteria("A 1-A 9", "F"), Sql("((F >= ?) And (F <= ?))", {"A1", "A9"}));
    // A quote stays a value: it never reaches the SQL text.
    EXPECT_EQ(BuildTextRangeCriteria("O'Hara", "F"), Sql("(F = ?)", {"O'Hara"}));
    const TCriteriaMessages& m = CriteriaMessages();
    struct Bad { const char* text; TBiText message; };
    for (const Bad& c : {Bad{"", m.noData}, Bad{"  ", m.noData}, Bad{"A1,,A2", m.emptyEntry},
                         Bad{"A1,", m.emptyEntry}, Bad{"A1-", m.incompleteRange}, Bad{"-A9", m.incompleteRange}}) {
        ExpectRefusal([&] { BuildTextRangeCriteria(c.text, "F"); }, c.message, c.text);
    }
}

TEST(Criteria, NumberLists) {
    EXPECT_EQ(BuildNumberListCriteria("1 2,3", "F"), Sql("(F In (1,2,3))"));
    EXPECT_EQ(BuildNumberListCriteria("12", "Trans_id"), Sql("(Trans_id In (12))"));
    EXPECT_EQ(BuildNumberListCriteria("", "F"), Sql(""));
    EXPECT_EQ(BuildNumberListCriteria("   ", "F"), Sql(""));
    const TCriteriaMessages& m = CriteriaMessages();
    struct Bad { const char* text; TBiText message; };
    for (const Bad& c : {Bad{"1-3", m.noNumbers}, Bad{"1;2", m.noNumbers}, Bad{"1) Or (1=1", m.noNumbers},
                         Bad{"1,,2", m.emptyEntry}, Bad{"1, 2", m.emptyEntry},
                         Bad{"99999999999999999999", m.noNumbers}}) {
        ExpectRefusal([&] { BuildNumberListCriteria(c.text, "F"); }, c.message, c.text);
    }
}

TEST(Criteria, DateRanges) {
    EXPECT_EQ(ParseDateRange("5/7/2019"), (TDateRange{20190705, 20190705}));
    EXPECT_EQ(ParseDateRange("  1-7-2019    31.7.2019 "), (TDateRange{20190701, 20190731}));
    EXPECT_EQ(ParseDateRange("1/1/1440 30/12/1440"), (TDateRange{14400101, 14401230}));
    const TCriteriaMessages& m = CriteriaMessages();
    ExpectRefusal([] { ParseDateRange(" "); }, m.noDates, "blank");
    ExpectRefusal([] { ParseDateRange("1/7/2019 2/7/2019 3/7/2019"); }, m.badDateRange, "three dates");
    EXPECT_EQ(m.noDates.english, "No date(s) enetered.");
    EXPECT_EQ(m.badDateRange.arabic,
              "مجال التاريخ غير صحيح. يمكن فقط كتابة تاريخ واحد أو تاريخين يفصل بينهما مسافة.");
}

TEST(Criteria, KeyConditions) {
    EXPECT_EQ(BuildPeriodCriteria(2019, 7).text, "(Year_id=2019) And (Month_id=7)");
    EXPECT_EQ(BuildPeriodCriteria(2019, 7, "L").text, "(L.Year_id=2019) And (L.Month_id=7)");
    EXPECT_EQ(BuildPeriodCriteria(2019, 7, "  ").text, "(Year_id=2019) And (Month_id=7)");
    EXPECT_EQ(BuildTransCriteria(5, 12).text, "((Trans_type=5) And (Trans_id=12))");
    EXPECT_EQ(BuildVoucherKeyCriteria(1, 5, 12).text, "((Store_id=1) And (Trans_type=5) And (Trans_id=12))");
    EXPECT_EQ(BuildTransIdCriteria(-3).text, "(Trans_id=-3)");
    EXPECT_EQ(BuildItemCriteria("A'1", "Items"), Sql("(Items.Item_id = ?)", {"A'1"}));
    EXPECT_EQ(BuildItemCriteria("X"), Sql("(Item_id = ?)", {"X"}));
    EXPECT_EQ(BuildGroupCriteria(4, "G").text, "(G.Group_id = 4)");
}

TEST(Criteria, BatchBarcodes) {
    EXPECT_EQ(ParseBatchBarcode("X$7$260930"), (TBatchBarcode{"X", 7, 20260930}));
    EXPECT_EQ(ParseBatchBarcode(" X $ 7 $260930 "), (TBatchBarcode{" X ", 7, 20260930}));
    for (const char* bad : {"X$7", "X$7$260930$1", "$7$260930", "X$$260930", "X$7$", "X$a$260930", "X$7$26x930",
                            "X$7$ 260930", "X$99999999999$260930", "X$7$999999999", ""}) {
        EXPECT_FALSE(ParseBatchBarcode(bad)) << bad;
    }
}
