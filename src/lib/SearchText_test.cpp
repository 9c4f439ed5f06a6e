// The search folding in C++ and as SQL agree on both engines, a prefix is a range that
// keeps quotes, "%" and digits as typed, and a pattern's only wildcard is "*".
#include "lib/SearchText.h"

#include <gtest/gtest.h>

#include "testing/DbFixture.h"

using namespace tallyra;

TEST(SearchText, FoldsCaseAndArabicLetterForms) {
    struct Case {
        const char* text;
        const char* folded;
    };
    for (const Case& c :
         {Case{"Pepsi 330", "pepsi 330"}, Case{"أحمد", "احمد"}, Case{"إبراهيم", "ابراهيم"}, Case{"آمنة", "امنه"},
          Case{"عـــلبة", "علبه"}, Case{"O'Brien 50%", "o'brien 50%"}, Case{"", ""}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FoldSearchText(c.text), c.folded);
    }
}

class SearchTextSql : public tallyra::testing::DbTest {};

TEST_P(SearchTextSql, SqlFoldingMatchesAndPrefixesAreRanges) {
    Conn().ExecuteDirect("CREATE TABLE names (id INTEGER PRIMARY KEY, name VARCHAR(100))");
    const std::vector<std::string> names{"أحمد علي", "احمد سالم",  "Pepsi 330", "Pepsi 250",
                                         "O'Brien",  "100% juice", "علبة تمر",  "PEPSI MAX"};
    for (size_t i = 0; i < names.size(); ++i)
        Conn().Execute("INSERT INTO names (id, name) VALUES (?, ?)", {int(i + 1), names[i]});
    for (const std::string& n : names)
        EXPECT_EQ(Conn().Scalar("SELECT " + FoldSearchSql("?"), {n}).AsString(), FoldSearchText(n)) << n;

    struct Case {
        const char* typed;
        int matches;
    };
    for (const Case& c : {Case{"احمد", 2}, Case{"أحمد ع", 1}, Case{"pepsi", 3}, Case{"Pepsi 3", 1}, Case{"o'", 1},
                          Case{"100%", 1}, Case{"%", 0}, Case{"علبه", 1}, Case{"_", 0}}) {
        SCOPED_TRACE(c.typed);
        db::Params values;
        std::string where = SearchPrefixCondition(Conn().Engine(), "name", c.typed, values);
        EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM names WHERE " + where, values).AsInt(), c.matches);
    }
    db::Params none;
    EXPECT_EQ(SearchPrefixCondition(Conn().Engine(), "name", "  ", none), "");
    EXPECT_TRUE(none.empty());
}

TEST_P(SearchTextSql, PatternsTakeTheStarAloneAsAWildcard) {
    Conn().ExecuteDirect("CREATE TABLE names (id INTEGER PRIMARY KEY, name VARCHAR(100))");
    const std::vector<std::string> names{"Abbott", "ABC Trading", "xab",    "50% off",  "5000 off",
                                         "a_b",    "axb",         "O'Hara", "أحمد علي", "back\\slash"};
    for (size_t i = 0; i < names.size(); ++i)
        Conn().Execute("INSERT INTO names (id, name) VALUES (?, ?)", {int(i + 1), names[i]});
    struct Case {
        const char* typed;
        std::vector<int> ids;
    };
    for (const Case& c :
         {Case{"ab*", {1, 2}}, Case{"*ab*", {1, 2, 3}}, Case{"ab", {}}, Case{"50%*", {4}}, Case{"a_b", {6}},
          Case{"o'hara", {8}}, Case{"احمد*", {9}}, Case{"back\\*", {10}}, Case{"*", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}}) {
        SCOPED_TRACE(c.typed);
        db::Params values;
        const std::string where = SearchPatternCondition("name", c.typed, values);
        db::RecordSet rows = Conn().Query("SELECT id FROM names WHERE " + where + " ORDER BY id", values);
        std::vector<int> ids;
        for (size_t r = 0; r < rows.RowCount(); ++r) ids.push_back(rows.Value(r, 0).AsInt());
        EXPECT_EQ(ids, c.ids);
    }
}

TALLYRA_DB_ENGINES(SearchTextSql);
