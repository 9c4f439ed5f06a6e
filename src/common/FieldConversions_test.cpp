/*
 * Checks the lenient field and variant reads against fixed tables of inputs, then file naming,
 * whole-file reading and the same reads on a real dataset. The variant, naming and file tests need
 * no database. The dataset test builds one small table and walks it forward record by record, so
 * its expectations depend on the row order and on which record is current.
 */
#include "common/FieldConversions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "lib/AdoTestFixture.h"
#include "testing/TempDir.h"

using namespace tallyra;

namespace {

// Parse's result is dereferenced without a check, so pass valid amounts only.
Currency Amount(const char* text) { return *Currency::Parse(text); }

TEST(FieldConversions, VariantsFallBackInsteadOfFailing) {
    struct Case {
        Variant v;
        int32_t asInt;
        const char* currText;
        const char* sqlOrZero;
        bool isTrue;
    };
    // Each row gives one variant and the four readings expected of it. 99999999999 is too large
    // for 32 bits, so the integer falls back to 0 while the amount keeps its value. A true Boolean
    // counts as true, yet reads as 0 because its text is no number.
    const Case cases[] = {
        {Variant(), 0, "0", "0", false},
        {Variant::Null(), 0, "0", "0", false},
        {Variant("12"), 12, "12", "12", true},
        {Variant(" -3 "), -3, "-3", " -3 ", true},
        {Variant("12.5"), 0, "12.5", "12.5", true},
        {Variant("12.34567"), 0, "12.3457", "12.34567", true},
        {Variant("abc"), 0, "0", "abc", false},
        {Variant("   "), 0, "0", "0", false},
        {Variant(7.0), 7, "7", "7", true},
        {Variant(true), 0, "0", "TRUE", true},
        {Variant(false), 0, "0", "FALSE", false},
        {Variant("99999999999"), 0, "99999999999", "99999999999", true},
        {Variant(Amount("-0.0001")), 0, "-0.0001", "-0.0001", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v.AsString());
        EXPECT_EQ(VarAsInt(c.v), c.asInt);
        EXPECT_EQ(VarCurrText(c.v), c.currText);
        EXPECT_EQ(VarToSqlTextOrZero(c.v), c.sqlOrZero);
        EXPECT_EQ(VarIsTrue(c.v), c.isTrue);
    }
    EXPECT_EQ(VarAsCurr(Variant("12.34567")), Amount("12.3457"));
    EXPECT_EQ(VarToSqlTextSafe(Variant::Null()), "");
    EXPECT_EQ(CurrToSqlText(Amount("12.5")), " '12.5' ");
    EXPECT_EQ(CurrToSqlText(Currency()), " '0' ");
}

TEST(FieldConversions, IntegerTextsAreExactlyTheirNumber) {
    for (const char* yes : {"5", "-3", "0", "2147483647", "-2147483648"}) EXPECT_TRUE(IsIntegerText(yes)) << yes;
    // 2147483648 is one above the largest 32-bit value; "-0" reads as 0 and would be written back
    // as "0".
    for (const char* no : {"007", "+5", " 5", "5 ", "5.0", "", "-0", "2147483648", "1e3", "x"})
        EXPECT_FALSE(IsIntegerText(no)) << no;
}

TEST(FieldConversions, UniqueFileNamesAreRandomAndKeepToTheirFolder) {
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        std::string name = MakeUniqueFileName(".jpg");
        // An ASSERT, since substr(32) below throws on a name shorter than 32 characters; 36 is 32
        // digits plus the four of ".jpg".
        ASSERT_EQ(name.size(), 36u);
        EXPECT_EQ(name.substr(32), ".jpg");
        EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), 32u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 200u);
    EXPECT_EQ(MakeUniqueFileName("").size(), 32u);
    // The last suffix has 17 letters, one over the limit; the others cover separators, blanks, a
    // missing dot, a bare dot and a trailing line break.
    for (const char* bad :
         {"/../../etc/passwd", ".j pg", "jpg", ".", ".jpg/..", "..", ".a\\b", ".jpg\n", ".abcdefghijklmnopq"}) {
        try {
            MakeUniqueFileName(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const TBiTextError& e) {
            EXPECT_EQ(e.Message(), UnacceptableFileSuffixText());
        }
    }
}

TEST(FieldConversions, WholeFileIsRead) {
    tallyra::testing::TempDir dir;
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    const std::string bytes("a\0b\xff\r\n", 6);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the read.
    std::ofstream(dir / "f.bin", std::ios::binary) << bytes;
    Blob read = FileToMemoryStream(dir / "f.bin");
    EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
    EXPECT_THROW(FileToMemoryStream(dir / "missing.bin"), std::system_error);
    EXPECT_THROW(FileToMemoryStream(dir.path()), std::system_error);
}

class FieldReads : public tallyra::testing::AdoTest {};

TEST_P(FieldReads, NullsBlanksAndOldValues) {
    CreateFlagDomain();
    Run("CREATE TABLE T (Id INTEGER PRIMARY KEY, Txt VARCHAR(20), N INTEGER, Amt " + Money() + ", F " + Flag() +
        ", X FLOAT);"
        "INSERT INTO T VALUES (1, ' 12 ', 5, 12.5, 1, 2.5);"
        "INSERT INTO T VALUES (2, '   ', NULL, NULL, NULL, NULL);"
        "INSERT INTO T VALUES (3, 'abc', -7, 0.0001, 0, 3.7)");
    Tx60ADODataSet ds(&conn);
    ds.CommandText = "SELECT * FROM T ORDER BY Id";
    ds.Open();

    // These references are taken once and read the current record, so they stay in use after each
    // Next.
    TField& txt = ds.FieldByName("Txt");
    TField& n = ds.FieldByName("N");
    TField& amt = ds.FieldByName("Amt");
    TField& f = ds.FieldByName("F");
    TField& x = ds.FieldByName("X");

    EXPECT_EQ(FieldTextOrZero(txt), " 12 ");
    EXPECT_EQ(FieldTrimText(txt), "12");
    EXPECT_EQ(FieldAsInt(txt), 12);
    EXPECT_EQ(FieldIntText(n), "5");
    EXPECT_EQ(FieldCurrText(amt), "12.5");
    EXPECT_EQ(FieldAsCurr(amt), Amount("12.5"));
    EXPECT_TRUE(FieldAsBool(f));
    EXPECT_EQ(BoolFieldToSqlText(f), "1");
    EXPECT_EQ(FieldAsInt(x), 2);  // halves to even, as the platform rounded

    ds.Next();
    EXPECT_EQ(FieldTextOrZero(txt), "0");
    EXPECT_EQ(FieldTrimText(txt), "");
    EXPECT_EQ(FieldIntText(n), "0");
    EXPECT_EQ(FieldAsInt(n), 0);
    EXPECT_EQ(FieldCurrText(amt), "0");
    EXPECT_FALSE(FieldAsBool(f));
    EXPECT_EQ(BoolFieldToSqlText(f), "0");
    EXPECT_EQ(FieldTrimText(ds.FieldByName("Id")), "2");

    ds.Next();
    EXPECT_EQ(FieldAsInt(txt), 0);
    // 3.7 gives 4, which shows rounding; the 2.5 of the first row alone would also pass if the
    // fraction were cut off.
    EXPECT_EQ(FieldAsInt(x), 4);
    // The edit gives N and Amt a new and an old value at once: 40 against -7, 2.25 against 0.0001.
    // Cancel then drops it, so nothing is posted.
    ds.Edit();
    n.SetValue(Variant(40));
    amt.SetValue(Variant(Amount("2.25")));
    EXPECT_EQ(FieldAsInt(n), 40);
    EXPECT_EQ(FieldAsInt(n, true), -7);
    EXPECT_EQ(FieldAsCurr(amt, true), Amount("0.0001"));
    EXPECT_EQ(FieldAsCurr(amt), Amount("2.25"));
    ds.Cancel();
}

TALLYRA_DB_ENGINES(FieldReads);

}  // namespace
