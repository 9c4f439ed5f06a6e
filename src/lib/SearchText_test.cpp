// The search folding in C++ and as SQL agree on both engines, and a prefix is a range that
// keeps quotes, "%" and digits as typed.
#include "lib/SearchText.h"

#include <gtest/gtest.h>

#include "testing/DbFixture.h"

using namespace tallyra;

TEST(SearchText, FoldsCaseAndArabicLetterForms) {
    struct Case {
        const char* text;
        const char* folded;
    };
    for (const Case& c : {Case{"Pepsi 330", "pepsi 330"}, Case{"أحمد", "احمد"}, Case{"إبراهيم", "ابراهيم"},
                          Case{"آمنة", "امنه"}, Case{"عـــلبة", "علبه"}, Case{"مصطفى", "مصطفي"}, Case{"على", "علي"},
                          Case{"O'Brien 50%", "o'brien 50%"}, Case{"CAFÉ Crème", "café crème"}, Case{"", ""}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FoldSearchText(c.text), c.folded);
    }
}

class SearchTextSql : public tallyra::testing::DbTest {};

TEST_P(SearchTextSql, SqlFoldingMatchesAndPrefixesAreRanges) {
    Conn().ExecuteDirect("CREATE TABLE names (id INTEGER PRIMARY KEY, name VARCHAR(100))");
    const std::vector<std::string> names{"أحمد علي",   "احمد سالم", "Pepsi 330", "Pepsi 250", "O'Brien",
                                         "100% juice", "علبة تمر",  "PEPSI MAX", "مصطفى",     "CAFÉ CRÈME"};
    for (size_t i = 0; i < names.size(); ++i)
        Conn().Execute("INSERT INTO names (id, name) VALUES (?, ?)", {int(i + 1), names[i]});
    for (const std::string& n : names)
        EXPECT_EQ(Conn().Scalar("SELECT " + FoldSearchSql("?"), {n}).AsString(), FoldSearchText(n)) << n;

    struct Case {
        const char* typed;
        int matches;
    };
    for (const Case& c :
         {Case{"احمد", 2}, Case{"أحمد ع", 1}, Case{"pepsi", 3}, Case{"Pepsi 3", 1}, Case{"o'", 1}, Case{"100%", 1},
          Case{"%", 0}, Case{"علبه", 1}, Case{"_", 0}, Case{"مصطفي", 1}, Case{"احمد على", 1}, Case{"café c", 1}}) {
        SCOPED_TRACE(c.typed);
        db::Params values;
        std::string where = SearchPrefixCondition(Conn().Engine(), "name", c.typed, values);
        EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM names WHERE " + where, values).AsInt(), c.matches);
    }
    // A pattern with its wildcards, folded on both sides.
    for (const Case& c : {Case{"%مصطفي", 1}, Case{"ahmed%", 0}, Case{"pepsi%", 3}, Case{"احمد%", 2}}) {
        SCOPED_TRACE(c.typed);
        db::Params values;
        std::string where = SearchLikeCondition("name", WildcardLikePattern(c.typed), values);
        EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM names WHERE " + where, values).AsInt(), c.matches);
    }
    db::Params none;
    EXPECT_EQ(SearchPrefixCondition(Conn().Engine(), "name", "  ", none), "");
    EXPECT_TRUE(none.empty());
}

// Inside a name, and by a pattern whose only wildcard is "*": quotes, "%", "_" and "\\"
// are searched as typed, the letter forms folded.
TEST_P(SearchTextSql, ContainsAndStarPatternsKeepTypedCharacters) {
    Conn().ExecuteDirect("CREATE TABLE names (id INTEGER PRIMARY KEY, name VARCHAR(100))");
    const std::vector<std::string> names{"أحمد علي", "Ali O'Hara", "50% off", "a_b", "axb", "C:\\temp", "إبراهيم"};
    for (size_t i = 0; i < names.size(); ++i)
        Conn().Execute("INSERT INTO names (id, name) VALUES (?, ?)", {int(i + 1), names[i]});
    auto count = [&](const std::string& where, const db::Params& values) {
        return Conn().Scalar("SELECT COUNT(*) FROM names WHERE " + where, values).AsInt();
    };
    struct Case {
        const char* typed;
        int contains, star;  // matches inside a name; matches of the typed text as a pattern
    };
    // "*" is a wildcard of the pattern only; inside a name it is a character like any other.
    for (const Case& c :
         {Case{"حمد", 1, 0}, Case{"احمد*", 0, 1}, Case{"ali", 1, 0}, Case{"Ali*", 0, 1}, Case{"o'h", 1, 0},
          Case{"*o'h*", 0, 1}, Case{"%", 1, 0}, Case{"50%*", 0, 1}, Case{"_", 1, 0}, Case{"a_b", 1, 1},
          Case{"a*b", 0, 2}, Case{"\\", 1, 0}, Case{"c:\\*", 0, 1}, Case{"ابراه", 1, 0}, Case{"ibrahim", 0, 0}}) {
        SCOPED_TRACE(c.typed);
        db::Params values;
        EXPECT_EQ(count(SearchContainsCondition(Conn().Engine(), "name", c.typed, values), values), c.contains);
        db::Params starValues;
        EXPECT_EQ(count(SearchLikeCondition("name", StarPattern(c.typed), starValues), starValues), c.star);
    }
    // A pattern whose "%" and "_" are wildcards keeps a "\\" as a character.
    for (const auto& [pattern, matches] : {std::pair{"a_b", 2}, std::pair{"c:\\%", 1}, std::pair{"%\\", 0}}) {
        SCOPED_TRACE(pattern);
        db::Params values;
        EXPECT_EQ(count(SearchLikeCondition("name", WildcardLikePattern(pattern), values), values), matches);
    }
    db::Params none;
    EXPECT_EQ(SearchContainsCondition(Conn().Engine(), "name", "", none), "");
    EXPECT_TRUE(none.empty());

    // Over two columns, a null one included: either holds the text, never the two together.
    Conn().ExecuteDirect("CREATE TABLE people (id INTEGER PRIMARY KEY, a VARCHAR(50), b VARCHAR(50))");
    Conn().Execute("INSERT INTO people VALUES (1, 'أحمد', 'Ahmad'), (2, NULL, 'Omar'), (3, 'سالم', NULL)");
    for (const Case& c : {Case{"احمد", 1, 0}, Case{"mar", 1, 0}, Case{"سال", 1, 0}, Case{"دAh", 0, 0}}) {
        SCOPED_TRACE(c.typed);
        db::Params values;
        std::string where = SearchContainsAnyCondition(Conn().Engine(), {"a", "b"}, c.typed, values);
        EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM people WHERE " + where, values).AsInt(), c.contains);
    }
}

TALLYRA_DB_ENGINES(SearchTextSql);
