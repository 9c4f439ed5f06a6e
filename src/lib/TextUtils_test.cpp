/*
 * Pins the exact results of the stateless text routines, odd cases included, because callers and
 * stored data depend on them. Most tests compare literals in memory and share no state. The last
 * one works on files in the program folder, so it sets up a folder scope before its first call,
 * and it also covers the debug log.
 */
#include "lib/TextUtils.h"

#include <gtest/gtest.h>

#include <fstream>

#include "lib/LibraryDialogs.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/ProgramFolders.h"
#include "testing/ProgramFolderScope.h"

using namespace tallyra;

TEST(TextUtils, SqlTextAndChoices) {
    EXPECT_EQ(VarToSqlText(true), "TRUE");
    EXPECT_EQ(VarToSqlText(false), "FALSE");
    EXPECT_EQ(VarToSqlText(15), "15");
    // The apostrophe is not doubled, so this text is no SQL literal by itself.
    EXPECT_EQ(VarToSqlText("O'Hara"), "O'Hara");
    EXPECT_EQ(VarToSqlText(Variant::Null()), "");
    EXPECT_EQ(PickByDirection("عربي", "English"), "English");
    EXPECT_EQ(IIfVar(false, 1, "b").AsString(), "b");
    EXPECT_TRUE(IsTrueText("tRuE"));
    EXPECT_FALSE(IsTrueText("1"));
    EXPECT_EQ(BoolToText(true), "True");
}

TEST(TextUtils, Tokens) {
    TDelimiters dash{'-'};
    EXPECT_EQ(CountTokens("12-34-56", dash), 3);
    // Empty tokens are not counted, yet NextToken returns them: this text counts 3 but takes four
    // NextToken calls to use up.
    EXPECT_EQ(CountTokens("12--34-56", dash), 3);
    EXPECT_EQ(CountTokens("--", dash), 0);
    std::string s = "12--34-56";
    EXPECT_EQ(NextToken(s, dash), "12");
    EXPECT_EQ(NextToken(s, dash), "");
    EXPECT_EQ(NextTokenInt(s, dash), 34);
    // The delimiter that ends a token stays at the front of the rest, and the next call drops just
    // one: "--34-56" gives "" and leaves "-34-56", which gives 34 and leaves "-56".
    EXPECT_EQ(s, "-56");
    std::string t = "--a;b";
    EXPECT_EQ(NextTokenSkip(t, TDelimiters{'-', ';'}), "a");
    EXPECT_EQ(t, ";b");
    std::string ar = "أحمد،علي";  // a delimiter above 255 is never in the set
    EXPECT_EQ(CountTokens(ar, TDelimiters{','}), 1);
    std::string b = "true,x";
    EXPECT_TRUE(NextTokenBool(b, TDelimiters{','}));
}

TEST(TextUtils, NumbersAndPadding) {
    struct Pad { int width; int64_t value; const char* text; };
    // A number longer than the width is kept whole. Widths from 16 up wrap, so 18 pads like 2;
    // zero and negative widths pad nothing.
    for (const Pad& p : {Pad{4, 7, "0007"}, Pad{2, 4567, "4567"}, Pad{16, 5, "5"}, Pad{17, 5, "5"}, Pad{18, 5, "05"},
                         Pad{0, 5, "5"}, Pad{-3, 5, "5"}})
        EXPECT_EQ(IntToStrPad(p.width, p.value), p.text) << p.width;
    EXPECT_EQ(StrToIntDef0(""), 0);
    EXPECT_EQ(StrToIntDef0("12a"), 0);
    EXPECT_EQ(StrToIntDef0(" -12 "), -12);
    // Beyond the 32-bit range the result is 0, not the nearest limit.
    EXPECT_EQ(StrToIntDef0("99999999999"), 0);
    EXPECT_DOUBLE_EQ(StrToFloatDef0("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(StrToFloatDef0("x"), 0.0);
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    EXPECT_FALSE(IsBlank(" a "));
}

TEST(TextUtils, Placeholders) {
    // Without rfReplaceAll each pattern replaces its first occurrence only, so the second @1
    // stays.
    EXPECT_EQ(Replace("a=@1 and b=@2 or @1", {"@1", "@2"}, {"3", "7"}), "a=3 and b=7 or @1");
    EXPECT_EQ(ReplaceWithFlags("xAx", "a", "b", rfReplaceAll | rfIgnoreCase), "xbx");
    EXPECT_EQ(ReplaceWithFlags("aaa", "a", "b", rfReplaceAll), "bbb");
    EXPECT_EQ(ReplaceWithFlags("aaa", "a", "b"), "baa");
    EXPECT_THROW(Replace("x", {"@1"}, {}), SilentAbort);
}

TEST(TextUtils, Arabic) {
    EXPECT_TRUE(HasArabicChars("مرحبا"));
    EXPECT_TRUE(HasArabicChars("x × y"));
    EXPECT_FALSE(HasArabicChars("Hello world"));
    EXPECT_FALSE(HasArabicChars(""));
    struct Case { const char* in; const char* out; };
    // Digits go but the blank before a final one stays, hence the trailing blank in "Ali Baba ".
    for (const Case& c : {Case{"  أحمد   عبد الله  ", "احمد عبدالله"}, Case{"Ali2 Baba 7", "Ali Baba "},
                          Case{"فاطمة", "فاطمه"}, Case{"   ", ""}, Case{"آمنة إبراهيم", "امنه ابراهيم"},
                          Case{"محـمد", "محمد"}, Case{"a × b", "a b"}})
        EXPECT_EQ(NormalizeArabicName(c.in), c.out) << c.in;
}

TEST(TextUtils, LetterPairsAndBase64) {
    EXPECT_EQ(EncodeLetterPairs(""), "");
    // "a" is 97 = 6 * 16 + 1, so the low half 1 gives B and then 6 gives G.
    EXPECT_EQ(EncodeLetterPairs("abc"), "BGCGDG");
    for (const char* s : {"abc", "P@ss w0rd!", "\x01\x7f", "é", "كلمة السر", "x😀y"})
        EXPECT_EQ(DecodeLetterPairs(EncodeLetterPairs(s)), s) << s;
    EXPECT_EQ(DecodeLetterPairs("BGC"), "a");
    EXPECT_EQ(Base64Encode("Man"), "TWFu");
    EXPECT_EQ(Base64Encode("Ma"), "TWE=");
    EXPECT_EQ(Base64Encode("M"), "TQ==");
    for (const char* s : {"", "M", "Ma", "Man", "عربي", "any carnal pleasure."})
        EXPECT_EQ(Base64Decode(Base64Encode(s)), s) << s;
    // Caught by hand because the message is checked as well as the type.
    try {
        Base64Decode("abcde");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Base64: Incorrect string format");
    }
}

TEST(TextUtils, LightenColor) {
    // Each channel is clamped separately: blue 255 + 100 stays 255 and does not carry over.
    EXPECT_EQ(LightenColor(0xFF0000, 100), 100 + 100 * 256 + 255 * 65536);  // pure blue
    EXPECT_EQ(LightenColor(0x808080, -200), 0);
}

TEST(TextUtils, ProgramIniAndLibraryLog) {
    tallyra::testing::ProgramFolderScope dir;
    EXPECT_EQ(ReadIni("Port", "HTTP", 8077), "8077");
    WriteIni("Port", "HTTP", 9090);
    // Section and key are found whatever their letter case.
    EXPECT_EQ(ReadIni("port", "http", 8077), "9090");
    WriteDebugLog("first");
    WriteDebugLog("second");
    std::ifstream in(dir / "TallyraWeb.LOG");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "first\nsecond\n");
}
