/*
 * Checks the numbered bilingual holders through what a user would get: the text returned, the
 * dialog shown and whether the action ends. The dialog tests put a recording sink on the current
 * thread, run a call, then compare the recorded dialog and the items left behind. The sink answers
 * questions at once from its answer flag, so a test sets that flag before the call that asks. File
 * tests write small files by hand or through SaveToFile and read them back. The last test covers
 * TxBiStrings and Tx11Strings, which have their own duplicate and range rules.
 */
#include "lib/Tx60MsgHolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "lib/LibraryDialogs.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/BiTextError.h"
#include "testing/ProgramFolderScope.h"
#include "testing/TempDir.h"

using namespace tallyra;

namespace {

// Records the library's dialogs and answers questions as told.
struct TAnsweringSink : LibraryDialogSink {
    // False answers No, so a test that forgets to set it sees the refusal path.
    bool answer = false;
    std::vector<TT11FormMsg> shown;
    // Constructing the sink installs it and keeps the one it displaced, which the destructor puts
    // back. It is declared last so that answer and shown are initialised before the sink can be
    // reached.
    LibraryDialogSink* previous = SetThreadDialogSink(this);
    ~TAnsweringSink() override { SetThreadDialogSink(previous); }
    void ShowDialog(TT11FormMsg d, std::function<void(bool)> onResult) override {
        // Recorded before the answer is given, so the dialog is still in the list if the callback
        // throws.
        shown.push_back(std::move(d));
        if (onResult) onResult(answer);
    }
};

// Keeps the holder's own order, so comparisons check positions as well as content.
std::vector<int32_t> Ids(const Tx60MsgHolder& h) {
    std::vector<int32_t> ids;
    for (const auto& r : h.Items()) ids.push_back(r.Item_id);
    return ids;
}

}  // namespace

TEST(Tx60MsgHolder, LanguageOfGetItemAndSqlOfGetStrE) {
    Tx60MsgHolder Msg1{"Msg1", {{1, "db1", "Select * From Stores Where Store_id = ?"}}};
    Tx60MsgHolder Fx{"Fx", {{1, "الكمية مطلوبة", "Quantity is required."}}};
    EXPECT_EQ(Fx.GetItem(1), "Quantity is required.");  // no form set-up: the application direction
    Fx.SetFormLanguage(true);
    EXPECT_EQ(Fx.GetItem(1), "الكمية مطلوبة");
    Fx.SetFormLanguage(false);
    EXPECT_EQ(Fx.GetItem(1), "Quantity is required.");
    // Even in an Arabic session GetStrE returns the second text, which keeps SQL independent of
    // the user's language.
    Msg1.SetFormLanguage(true);
    EXPECT_EQ(Msg1.GetStrE(1), "Select * From Stores Where Store_id = ?");
    EXPECT_EQ(Msg1.GetStrA(1), "db1");
}

TEST(Tx60MsgHolder, UnknownIdsAndIndexesShowTheErrorAndAbort) {
    TAnsweringSink sink;
    Tx60MsgHolder Fx{"Fx", {{1, "أ", "A"}}, "TPurchaseInvoice"};
    // The holder has one item, so index 1 is the first one out of range. The owner's name leads
    // the text for GetStrE and GetStrA, while GetItem, GetItemRec and Replace give the holder's
    // name alone.
    struct Case { std::function<void()> call; const char* message; } cases[] = {
        {[&] { Fx.GetItem(99); }, "Fx.GetItem\r\nItem ID (99) not found."},
        {[&] { Fx.GetStrE(7); }, "TPurchaseInvoice.Fx.GetStrE\r\nItem ID (7) not found."},
        {[&] { Fx.GetStrA(7); }, "TPurchaseInvoice.Fx.GetStrA\r\nItem ID (7) not found."},
        {[&] { Fx.GetItemRec(1); }, "Fx.GetItemRec\r\nIndex (1) out of range."},
        {[&] { Fx.Replace(-1, {}); }, "Fx.Replace\r\nIndex (-1) out of range."},
    };
    for (auto& c : cases) {
        // Emptied for each case, so the size check below counts this call's dialogs and nothing
        // earlier.
        sink.shown.clear();
        EXPECT_THROW(c.call(), SilentAbort) << c.message;
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].message, c.message);
        EXPECT_EQ(sink.shown[0].icon, TMsgIcon::Error);
    }
    // Unlike TxBiStrings::Delete, which shows an error and aborts for an unknown id.
    Fx.Delete(99);  // unknown: nothing happens
    EXPECT_EQ(Fx.Count(), 1);
}

TEST(Tx60MsgHolder, TableIsSortedAndAddAppendsOrAsks) {
    TAnsweringSink sink;
    Tx60MsgHolder Fx{"Fx", {{5, "خمسة", "five"}, {2, "اثنان", "two"}, {9, "تسعة", "nine"}}};
    EXPECT_EQ(Ids(Fx), (std::vector<int32_t>{2, 5, 9}));
    // Add does not sort again: id 1 lands after 9, at position 3. Lookups by id therefore cannot
    // rely on the items being in order.
    Fx.Add(1, "واحد", "one");
    EXPECT_EQ(Ids(Fx), (std::vector<int32_t>{2, 5, 9, 1}));
    EXPECT_EQ(Fx.GetIndex(1), 3);

    sink.answer = false;
    // The id exists, so Add asks first. The No answer leaves "five" in place.
    Fx.Add(5, "x", "replaced");
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].message, "Item number 5 already exists. Do you want to replace ?");
    EXPECT_EQ(sink.shown[0].focused, TMsgButton::No);
    EXPECT_EQ(Fx.GetStrE(5), "five");
    sink.answer = true;
    // Yes overwrites the texts of the existing item, so the count stays at 4: three from the table
    // and one added.
    Fx.Add(5, "x", "replaced");
    EXPECT_EQ(Fx.GetStrE(5), "replaced");
    EXPECT_EQ(Fx.Count(), 4);

    // The extra parentheses stop the macro from splitting its argument at the commas inside the
    // braces. A repeated id fails while the holder is being made, before any lookup.
    EXPECT_THROW((Tx60MsgHolder{"Fx", {{3, "", "a"}, {3, "", "b"}}}), std::logic_error);
}

TEST(Tx60MsgHolder, TextFileFormJoinsLinesAndRoundTrips) {
    tallyra::testing::TempDir dir;
    {
        std::ofstream f(dir / "fx.txt", std::ios::binary);
        // Item 7 has its English text on two lines, which are joined with nothing between them:
        // "Select *" and "From Items" become "Select *From Items". SQL split over lines must carry
        // its own space. Item 3 has a blank Arabic line, read as an empty text.
        f << "2\r\n7\r\nعربي\r\n{$END$}\r\nSelect *\r\nFrom Items\r\n{$END$}\r\n3\r\n\r\n{$END$}\r\nthree\r\n{$END$}\r\n";
    }
    Tx60MsgHolder h{"Msg1"};
    h.LoadFromFile(dir / "fx.txt");
    // Loading keeps the order of the file, 7 before 3, where a table would have been sorted.
    EXPECT_EQ(Ids(h), (std::vector<int32_t>{7, 3}));
    EXPECT_EQ(h.GetStrE(7), "Select *From Items");
    EXPECT_EQ(h.GetStrA(3), "");

    for (bool encrypt : {false, true}) {
        Tx60MsgHolder out{"Fx", {{1, "سطر", "line"}, {4, "نص", "text"}}};
        out.Encrypt = encrypt;
        out.SaveToFile(dir / "round.txt");
        Tx60MsgHolder in{"Fx"};
        // The reader gets the same setting as the writer, because the text form has no mark
        // telling whether its texts are encoded.
        in.Encrypt = encrypt;
        in.LoadFromFile(dir / "round.txt");
        EXPECT_EQ(in.GetStrA(1), "سطر");
        EXPECT_EQ(in.GetStrE(4), "text");
    }
    // A holder without items writes a file of zero bytes, not a count line of 0.
    Tx60MsgHolder empty{"Fx"};
    empty.SaveToFile(dir / "empty.txt");
    EXPECT_EQ(std::filesystem::file_size(dir / "empty.txt"), 0u);
}

// A file that cannot be read or written shows the failure text in the holder's language; the
// path and the reason stay in the log. A missing file ends the action; a damaged one keeps
// what was read before the damage.
TEST(Tx60MsgHolder, FileFailuresShowTheFailureTextAndLogThePath) {
    tallyra::testing::ProgramFolderScope program;
    const std::filesystem::path shortFile = program / "short.txt";
    // The count promises three items, but the data stops inside the Arabic text of item 2. Item 1
    // is complete and survives; item 2 is not added half read.
    std::ofstream(shortFile, std::ios::binary) << "3\r\n1\r\na\r\n{$END$}\r\nb\r\n{$END$}\r\n2\r\nc\r\n";
    // A folder with the target's name makes opening it for writing fail.
    std::filesystem::create_directories(program / "folder.txt");
    struct Case {
        const char* name;
        std::function<void(Tx60MsgHolder&)> call;
        bool aborts;
        std::vector<int32_t> idsAfter;
        std::string logged;
    };
    const Case cases[] = {
        {"missing", [&](Tx60MsgHolder& h) { h.LoadFromFile(program / "none.txt"); }, true, {9},
         "Fx.LoadFromFile(" + (program / "none.txt").string() + "): file not found"},
        {"damaged", [&](Tx60MsgHolder& h) { h.LoadFromFile(shortFile); }, false, {1},
         "Fx.LoadFromFile(" + shortFile.string() + "): The file ends before item 2 of 3."},
        {"unwritable", [&](Tx60MsgHolder& h) { h.SaveToFile(program / "folder.txt"); }, false, {9},
         "Fx.SaveToFile(" + (program / "folder.txt").string() + "): cannot write the file"},
    };
    for (const Case& c : cases)
        for (bool arabic : {false, true}) {
            TAnsweringSink sink;
            // Item 9 shows whether the old content was kept: the missing file leaves {9}, while
            // the damaged one has already replaced it with {1}.
            Tx60MsgHolder h{"Fx", {{9, "تسعة", "nine"}}};
            h.SetFormLanguage(arabic);
            if (c.aborts)
                EXPECT_THROW(c.call(h), SilentAbort) << c.name;
            else
                EXPECT_NO_THROW(c.call(h)) << c.name;
            EXPECT_EQ(Ids(h), c.idsAfter) << c.name;
            ASSERT_EQ(sink.shown.size(), 1u) << c.name;
            EXPECT_EQ(sink.shown[0].message, FailureText().Text(arabic)) << c.name;
            EXPECT_EQ(sink.shown[0].icon, TMsgIcon::Error);
            std::ifstream log(Folders().libraryLog);
            const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        }
}

TEST(TxBiStrings, DuplicatesFollowTheReplaceAction) {
    TAnsweringSink sink;
    // Id 10 occurs twice and the first text wins, leaving two items. Sorting then puts id 3 at
    // index 0.
    TxBiStrings list{{10, "أول", "first"}, {3, "ج", "c"}, {10, "ثاني", "second"}};
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(10), "first");
    EXPECT_EQ(list.GetBilingualItem(0).ID, 3);

    list.Add(10, "x", "silently", TxBiStrReplaceActions::RaNothing);
    EXPECT_EQ(list.GetItem(10), "silently");
    list.Add(10, "x", "dropped", TxBiStrReplaceActions::RaAbort);
    EXPECT_EQ(list.GetItem(10), "silently");
    EXPECT_THROW(list.Add(10, "x", "y", TxBiStrReplaceActions::RaError), SilentAbort);
    EXPECT_EQ(sink.shown.back().message, "TxBiStrings.Add\r\nItem ID already exists.");
    sink.answer = true;
    list.Add(10, "x", "confirmed", TxBiStrReplaceActions::RaConfirm);
    EXPECT_EQ(list.GetItem(10), "confirmed");
    // The highest id is 10, so the new texts go under 11 and the item with id 3 keeps its own.
    list.Add(3, "د", "kept apart", TxBiStrReplaceActions::RaNewID);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(3), "c");
    EXPECT_EQ(list.GetItem(11), "kept apart");

    EXPECT_THROW(list.GetItem(4), SilentAbort);
    EXPECT_EQ(sink.shown.back().message, "The item (4) does not exist.");
    EXPECT_THROW(list.Delete(4), SilentAbort);
    EXPECT_EQ(sink.shown.back().message, "Item (4) does not exist.");
    // The ids are now 3, 10 and 11, so index 3 is one past the end.
    EXPECT_THROW(list.GetBilingualItem(3), SilentAbort);

    Tx11Strings scripts{"SqlScripts", {"Create Procedure A", "Go"}};
    EXPECT_EQ(scripts.GetString(1), "Go");
    EXPECT_THROW(scripts.GetString(2), SilentAbort);
    EXPECT_EQ(sink.shown.back().message, "SqlScripts.GetString: Index out of range.");
}
