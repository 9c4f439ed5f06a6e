/*
 * Checks how typed lists, ranges, dates and record keys turn into SQL conditions. A condition is a
 * text with ? placeholders plus the parameters for them in order, and the tests compare these with
 * exact expected values. Typed lists sit in tables whose rows name the builder to call; refused
 * input goes through ExpectRefusal, which compares the two-language message. The last test runs
 * long generated lists against 3,000 rows and compares the counts.
 */
#include "common/Criteria.h"

#include <gtest/gtest.h>

#include "common/DateCriteria.h"
#include "lib/IntDates.h"
#include "testing/DbFixture.h"

using namespace tallyra;

namespace {

SqlCondition Sql(std::string text, std::vector<Variant> params = {}) { return {std::move(text), std::move(params)}; }

// Only TCriteriaError counts as a refusal; another exception type leaves this function and fails
// the calling test. ADD_FAILURE does not end the test, so the remaining rows of a table still run,
// and what tells which input failed.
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
    // A blank condition adds neither brackets nor a joining word, so an optional criterion that
    // came out empty can be appended like the others.
    AppendCriteria(Sql("  "), where, true);
    EXPECT_EQ(where.text, "(Deleted=0) And (Posted=0)");
    // false joins with Or. What was there before gets no brackets of its own, and as And binds
    // tighter in SQL this reads as (Deleted=0 And Posted=0) Or Item_id = ?. The order of the calls
    // decides the meaning.
    AppendCriteria(Sql("Item_id = ?", {"A1"}), where, false);
    EXPECT_EQ(where, Sql("(Deleted=0) And (Posted=0) Or (Item_id = ?)", {"A1"}));
    // Placeholders are matched by position, so new parameters must go behind the old ones: A1
    // first, then the four of the range.
    AppendCriteria(BuildTextRangeCriteria("B1-B9", "Items.Item_id"), where, true);
    EXPECT_EQ(where.params, (std::vector<Variant>{"A1", "B1", "B9", "B9", "B1"}));
}

TEST(Criteria, TypedListsAndRanges) {
    struct Case {
        SqlCondition (*build)(std::string_view, std::string_view);
        const char* text;
        SqlCondition condition;
    };
    // Single entries are gathered into one condition ahead of the ranges, whatever the typed
    // order: 9-12 3,5 gives In (3,5) and then Between 9 And 12. Numbers are parsed and written
    // again, so 007 becomes 7. Codes lose their inner blanks, so A 1-A 9 binds A1 and A9. A range
    // of codes binds its bounds in both orders, A1, A9 and then A9, A1; the pair that is backwards
    // in the collation matches no row.
    for (const Case& c : {
             Case{BuildNumberRangeCriteria, "3 5-9", Sql("(F = 3) Or (F Between 5 And 9)")},
             Case{BuildNumberRangeCriteria, "3,5-9", Sql("(F = 3) Or (F Between 5 And 9)")},
             // Blanks around a comma are typed for ease of reading and belong to it.
             Case{BuildNumberRangeCriteria, "3, 5-9", Sql("(F = 3) Or (F Between 5 And 9)")},
             // Single numbers make one In list, however many (a group stands for 1,200).
             Case{BuildNumberRangeCriteria, "3  ,  5", Sql("(F In (3,5))")},
             Case{BuildNumberRangeCriteria, "9-12 3,5", Sql("(F In (3,5)) Or (F Between 9 And 12)")},
             Case{BuildNumberRangeCriteria, " 7 ", Sql("(F = 7)")},
             Case{BuildNumberRangeCriteria, ",7", Sql("(F = 7)")},
             Case{BuildNumberRangeCriteria, "007", Sql("(F = 7)")},
             Case{BuildNumberRangeCriteria, "1-2-3", Sql("(F Between 1 And 2)")},
             // A range of codes is read either way round: the database's collation orders them.
             Case{BuildTextRangeCriteria, "X1,A1-A9",
                  Sql("(F = ?) Or (((F >= ?) And (F <= ?)) Or ((F >= ?) And (F <= ?)))",
                      {"X1", "A1", "A9", "A9", "A1"})},
             Case{BuildTextRangeCriteria, "A 1-A 9",
                  Sql("(((F >= ?) And (F <= ?)) Or ((F >= ?) And (F <= ?)))", {"A1", "A9", "A9", "A1"})},
             Case{BuildTextRangeCriteria, "X1,Y2", Sql("(F In (?,?))", {"X1", "Y2"})},
             // A quote stays a value: it never reaches the SQL text.
             Case{BuildTextRangeCriteria, "O'Hara", Sql("(F = ?)", {"O'Hara"})},
             Case{BuildNumberListCriteria, "1 2,3", Sql("(F In (1,2,3))")},
             Case{BuildNumberListCriteria, "1, 2 ,3", Sql("(F In (1,2,3))")},
             Case{BuildNumberListCriteria, "012", Sql("(F In (12))")},
             Case{BuildNumberListCriteria, "", Sql("")},
             Case{BuildNumberListCriteria, "   ", Sql("")},
         }) {
        EXPECT_EQ(c.build(c.text, "F"), c.condition) << c.text;
    }
}

// The range builders refuse empty input, whereas the list builder returns an empty condition for
// it in the test above, which AppendCriteria then skips.
TEST(Criteria, TypedInputRefused) {
    const TCriteriaMessages& m = CriteriaMessages();
    const TBiText kReversed{"بداية المدى بعد نهايته.", "The range starts after it ends."};
    struct Case {
        SqlCondition (*build)(std::string_view, std::string_view);
        const char* text;
        TBiText message;
    };
    // The kind of mistake decides the message. Two blanks in a row, as in 3  5, hold an empty
    // entry, though blanks beside a comma do not. A minus is a range mark and not a sign, so -9
    // and 5--9 lack a bound. Twenty nines exceed even 64 bits and must be refused, not wrapped.
    // One bad entry refuses the whole list, as 9-5 does in 1,9-5,12.
    for (const Case& c : {
             Case{BuildNumberRangeCriteria, "", m.noNumbers},
             Case{BuildNumberRangeCriteria, "   ", m.noNumbers},
             Case{BuildNumberRangeCriteria, "3;drop table x", m.noNumbers},
             Case{BuildNumberRangeCriteria, "3 x", m.noNumbers},
             Case{BuildNumberRangeCriteria, "1.5", m.noNumbers},
             Case{BuildNumberRangeCriteria, "5-x", m.noNumbers},
             Case{BuildNumberRangeCriteria, "99999999999999999999", m.noNumbers},
             Case{BuildNumberRangeCriteria, "3  5", m.emptyEntry},
             Case{BuildNumberRangeCriteria, "3, ,5", m.emptyEntry},
             Case{BuildNumberRangeCriteria, "3,,5", m.emptyEntry},
             Case{BuildNumberRangeCriteria, "3,", m.emptyEntry},
             Case{BuildNumberRangeCriteria, "5-", m.incompleteRange},
             Case{BuildNumberRangeCriteria, "-9", m.incompleteRange},
             Case{BuildNumberRangeCriteria, "5--9", m.incompleteRange},
             // Backwards a range selects nothing: a report would print empty as if there
             // were nothing to report.
             Case{BuildNumberRangeCriteria, "3-1", kReversed},
             Case{BuildNumberRangeCriteria, "1,9-5,12", kReversed},
             Case{BuildTextRangeCriteria, "", m.noData},
             Case{BuildTextRangeCriteria, "  ", m.noData},
             Case{BuildTextRangeCriteria, "A1,,A2", m.emptyEntry},
             Case{BuildTextRangeCriteria, "A1,", m.emptyEntry},
             Case{BuildTextRangeCriteria, "A1-", m.incompleteRange},
             Case{BuildTextRangeCriteria, "-A9", m.incompleteRange},
             Case{BuildNumberListCriteria, "1-3", m.noNumbers},
             Case{BuildNumberListCriteria, "1;2", m.noNumbers},
             Case{BuildNumberListCriteria, "1) Or (1=1", m.noNumbers},
             Case{BuildNumberListCriteria, "99999999999999999999", m.noNumbers},
             Case{BuildNumberListCriteria, "1,,2", m.emptyEntry},
             Case{BuildNumberListCriteria, "1 , , 2", m.emptyEntry},
             Case{BuildNumberListCriteria, "1, 2,", m.emptyEntry},
         }) {
        ExpectRefusal([&] { c.build(c.text, "F"); }, c.message, c.text);
    }
    // The rows above take these texts from CriteriaMessages and so cannot notice a changed
    // wording; these two lines pin it.
    EXPECT_EQ(m.noNumbers, (TBiText{"لاتوجد أرقام.", "No numbers."}));
    EXPECT_EQ(m.noData, (TBiText{"لاتوجد بيانات.", "No data entered."}));
}

TEST(Criteria, DateRanges) {
    // Day first (an English session), year first (an Arabic one); one date is both bounds.
    EXPECT_EQ(ParseDateRange("5/7/2019", false), (TDateRange{20190705, 20190705}));
    // Dates are whole numbers of the form yyyymmdd: 31.7.2019 becomes 2019 * 10000 + 7 * 100 + 31
    // = 20190731. One or more blanks part the two dates, and each may use its own separator.
    EXPECT_EQ(ParseDateRange("  1-7-2019    31.7.2019 ", false), (TDateRange{20190701, 20190731}));
    EXPECT_EQ(ParseDateRange("2019/7/1 2019:07:31", true), (TDateRange{20190701, 20190731}));
    EXPECT_EQ(ParseDateRange("1440-01-01 1440-12-29", true), (TDateRange{14400101, 14401229}));
    // Outside a session: day first.
    EXPECT_EQ(ParseDateRange("29\\2\\2024"), (TDateRange{20240229, 20240229}));
    const TCriteriaMessages& m = CriteriaMessages();
    ExpectRefusal([] { ParseDateRange(" ", false); }, m.noDates, "blank");
    ExpectRefusal([] { ParseDateRange("1/7/2019 2/7/2019 3/7/2019", false); }, m.badDateRange, "three dates");
    // Dates that name no day of their calendar, each refused with its text.
    for (auto [typed, yearFirst] : {std::pair{"31-02-2024", false},
                                    {"29-02-2023", false},
                                    {"5/7/19", false},
                                    {"2019-07-01", false},
                                    {"01-07-2019", true},
                                    {"1-7", false},
                                    {"1-7-2019-", false},
                                    {"1-7a-2019", false},
                                    {"0-1-2024", false},
                                    {"1-13-2024", false}}) {
        // The message ends with the date as typed. 29-02-2023 is refused because 2023 is no leap
        // year, and 2019-07-01 because its year is at the wrong end for yearFirst.
        const TBiText expected{m.badDate.arabic + typed, m.badDate.english + typed};
        ExpectRefusal([&] { ParseDateRange(typed, yearFirst); }, expected, typed);
    }
    EXPECT_EQ(m.noDates.english, "No date(s) entered.");
    EXPECT_EQ(m.badDate.english, "Incorrect date: ");
    EXPECT_EQ(m.badDateRange.arabic, "مجال التاريخ غير صحيح. يمكن فقط كتابة تاريخ واحد أو تاريخين يفصل بينهما مسافة.");
}

TEST(Criteria, DateRangesInTheDateBoxesFormat) {
    // The format gives the order of the parts and the separator. Other separators are read too,
    // and so are a year-first date and eight plain digits, which do not follow the month-first
    // order.
    const TDateTextFormat f{"mm/dd/yyyy", '.'};
    EXPECT_EQ(ParseDateRange("07.05.2019  20190731", f), (TDateRange{20190705, 20190731}));
    EXPECT_EQ(ParseDateRange("7/5/2019 2019-07-31", f), (TDateRange{20190705, 20190731}));
    // A Hijri date stays Hijri and is checked against its own month's length.
    int month = 1;
    while (DaysInIntDateMonth(EncodeIntDate(1445, month, 1)) != 29) ++month;
    // The loop above needs no upper bound: twelve months of 30 days would make 360, more than a
    // Hijri year has, so some month has 29. The day after its 29th is the refused case.
    const std::string last = std::to_string(month) + "/29/1445", past = std::to_string(month) + "/30/1445";
    EXPECT_EQ(ParseCriteriaDate(last, f), EncodeIntDate(1445, month, 29));
    // Eight digits are checked against the calendar too: 20240231 would be 31 February, 20261340 a
    // thirteenth month. The message shows the format with its own separator, so mm/dd/yyyy with
    // '.' becomes mm.dd.yyyy.
    for (const std::string& typed : {past, std::string("20240231"), std::string("20261340"), std::string("05-07")})
        ExpectRefusal([&] { ParseDateRange(typed, f); },
                      TBiText{"التاريخ غير صحيح: " + typed + ". اكتبه بالشكل mm.dd.yyyy.",
                              "Incorrect date: " + typed + ". Type it as mm.dd.yyyy."},
                      typed.c_str());
}

// Numbers are written into the text, while item codes are bound as parameters, so the quote in A'1
// needs no escaping.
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

TEST(Criteria, KeyConditionsFromFields) {
    // The builders ask no more of a field than these accessors, so no dataset has to be opened to
    // test them.
    struct Field {
        Variant value;
        int32_t AsInteger() const { return value.AsInt(); }
        std::string AsString() const { return value.AsString(); }
    };
    EXPECT_EQ(BuildVoucherKeyCriteriaFromFields(Field{1}, Field{5}, Field{12}).text,
              "((Store_id=1) And (Trans_type=5) And (Trans_id=12))");
    // A null field is read as 0, so the condition stays valid SQL and asks for number 0.
    EXPECT_EQ(BuildTransIdCriteriaFromField(Field{Variant::Null()}).text, "(Trans_id=0)");
    EXPECT_EQ(BuildItemCriteriaFromField(Field{"A1"}, "Trans_b"), Sql("(Trans_b.Item_id = ?)", {"A1"}));
}

TEST(Criteria, BatchBarcodes) {
    EXPECT_EQ(ParseBatchBarcode("X$7$260930"), (TBatchBarcode{"X", 7, 20260930}));
    // The last part is a date as yymmdd, so 260930 becomes 20260930. Blanks are kept in the code
    // and allowed round the number; after the date they are accepted, before it refused, as the
    // list below shows.
    EXPECT_EQ(ParseBatchBarcode(" X $ 7 $260930 "), (TBatchBarcode{" X ", 7, 20260930}));
    for (const char* bad : {"X$7", "X$7$260930$1", "$7$260930", "X$$260930", "X$7$", "X$a$260930", "X$7$26x930",
                            "X$7$ 260930", "X$99999999999$260930", "X$7$999999999", ""}) {
        EXPECT_FALSE(ParseBatchBarcode(bad)) << bad;
    }
}

namespace {

// Rows 1 to 3,000 with a number and a code ("C0001"), to read typed lists against.
class CriteriaOnBothEngines : public tallyra::testing::DbTest {
protected:
    // A skip in the base class ends only its own SetUp, so it has to be asked for here before the
    // connection is used.
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        Conn().ExecuteDirect("CREATE TABLE t (id INTEGER, code VARCHAR(10))");
        // Adding 10000 and cutting off the first digit pads the number: 7 gives 10007, then 0007
        // and the code C0007. With equal lengths the codes sort as the numbers do.
        Conn().ExecuteDirect(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO t (id, code) SELECT i, 'C' || SUBSTR(CAST(10000 + i AS VARCHAR(5)), 2, 4) FROM n");
    }
    int64_t Count(const SqlCondition& where) {
        return Conn().Scalar("SELECT COUNT(*) FROM t WHERE " + where.text, where.params).AsInt64();
    }
    // Entries made of the numbers 1, 1 + Step, ... Count of them: "7" or "7-8" (Span 1).
    static std::string Typed(int count, int step, int span, const char* prefix = "", int width = 0) {
        std::string text;
        const auto write = [&](int n) {
            std::string digits = std::to_string(n);
            if (int(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
            return prefix + digits;
        };
        for (int i = 0; i < count; ++i) {
            // With step 2 and span 1 the entries are 1-2, 3-4 and so on, without gaps or overlaps;
            // with span 0 they are the odd numbers 1, 3, 5.
            const int first = 1 + i * step;
            text += (text.empty() ? "" : ",") + write(first) + (span ? "-" + write(first + span) : "");
        }
        return text;
    }
};

}  // namespace

// What a group picker appends for a large group (1,200 group numbers), and as many ranges or
// codes, is read on both engines: no list nests one "Or" per entry.
TEST_P(CriteriaOnBothEngines, ListsOfAnyLengthAreRead) {
    EXPECT_EQ(Count(BuildNumberRangeCriteria(Typed(1200, 2, 0), "id")), 1200);
    // The added range is 1-3000 and covers the single numbers as well; a row that meets both
    // conditions is counted once.
    EXPECT_EQ(Count(BuildNumberRangeCriteria(Typed(1200, 2, 0) + "," + Typed(1, 1, 2999), "id")), 3000);
    EXPECT_EQ(Count(BuildNumberRangeCriteria(Typed(1200, 2, 1), "id")), 2400);
    EXPECT_EQ(Count(BuildNumberListCriteria(Typed(1200, 2, 0), "id")), 1200);
    EXPECT_EQ(Count(BuildTextRangeCriteria(Typed(1200, 2, 0, "C", 4), "code")), 1200);
    EXPECT_EQ(Count(BuildTextRangeCriteria(Typed(1200, 2, 1, "C", 4), "code")), 2400);
    // A range of codes typed backwards is read the right way round.
    EXPECT_EQ(Count(BuildTextRangeCriteria("C0010-C0001,C0020", "code")), 11);
}

TALLYRA_DB_ENGINES(CriteriaOnBothEngines);
