// One rule of what makes two names the same on both engines: lower() and upper() in SQL map
// the letters of every script alike, FoldCase agrees with them, and a unique key on
// lower(name) refuses twins that differ in the case of an accented letter.
#include "platform/db/TextFold.h"

#include <gtest/gtest.h>

#include "platform/db/Conflict.h"
#include "testing/DbFixture.h"

using namespace tallyra;

namespace {

class TextFold : public tallyra::testing::DbTest {};

TEST_P(TextFold, EveryScriptFoldsAlikeInSqlAndInCode) {
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"CAFÉ CRÈME", "café crème", "CAFÉ CRÈME"},
        {"É1", "é1", "É1"},
        {"ΣΟΦΊΑ", "σοφία", "ΣΟΦΊΑ"},
        {"Дом", "дом", "ДОМ"},
        {"شاي أخضر 330", "شاي أخضر 330", "شاي أخضر 330"},  // no case: as typed
        {"Green Tea", "green tea", "GREEN TEA"},
        {"straße", "straße", "STRASSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(db::FoldCase(c.text), c.lower);
        EXPECT_EQ(Conn().Scalar("SELECT lower(?)", {std::string(c.text)}).AsString(), c.lower);
        const std::string upper = Conn().Scalar("SELECT upper(?)", {std::string(c.text)}).AsString();
        // One letter, ß, has no capital of its own: the server may write SS or keep it.
        if (std::string(c.text) != "straße") {
            EXPECT_EQ(upper, c.upper);
        }
        EXPECT_EQ(db::UpperCase(c.text), std::string(c.text) == "straße" ? "STRAßE" : c.upper);
    }
    // Bytes that are no UTF-8 are kept, not lost or replaced.
    EXPECT_EQ(db::FoldCase(std::string("A\xC3\x28Z\xFF", 5)), std::string("a\xC3\x28z\xFF", 5));
    EXPECT_TRUE(Conn().Scalar("SELECT lower(NULL)").IsNull());
}

TEST_P(TextFold, UniqueKeysOnLowerRefuseAccentedTwins) {
    Conn().ExecuteDirect("CREATE TABLE Names (Id INTEGER PRIMARY KEY, Name VARCHAR(40))");
    Conn().ExecuteDirect("CREATE UNIQUE INDEX Names_Key ON Names (lower(Name))");
    for (auto [first, twin] : {std::pair{"CAFÉ CRÈME", "café crème"}, std::pair{"É1", "é1"}}) {
        SCOPED_TRACE(first);
        Conn().Execute("INSERT INTO Names (Id, Name) VALUES ((SELECT COUNT(*) + 1 FROM Names), ?)", {first});
        try {
            Conn().Execute("INSERT INTO Names (Id, Name) VALUES (100, ?)", {twin});
            ADD_FAILURE() << twin << " went in beside " << first;
        } catch (const db::DbError& e) {
            EXPECT_TRUE(db::IsUniqueViolation(e)) << e.what();
        }
        // Found through the key by either spelling.
        EXPECT_EQ(Conn().Scalar("SELECT Name FROM Names WHERE lower(Name) = lower(?)", {twin}).AsString(), first);
    }
}

}  // namespace

TALLYRA_DB_ENGINES(TextFold);
