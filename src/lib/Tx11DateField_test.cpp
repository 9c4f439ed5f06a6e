#include "lib/Tx11DateField.h"

#include <gtest/gtest.h>

#include "lib/AdoTestFixture.h"
#include "lib/DataSetSource.h"
#include "lib/DateTextFormat.h"
#include "lib/IntDates.h"
#include "platform/rtl/Abort.h"

using namespace tallyra;

namespace {

class DateField : public tallyra::testing::AdoTest {
protected:
    void SetUp() override {
        AdoTest::SetUp();
        if (IsSkipped()) return;
        Run("CREATE TABLE Trans (Trans_id INTEGER PRIMARY KEY, Trans_date INTEGER, Notes VARCHAR(20));"
            "INSERT INTO Trans (Trans_id, Trans_date, Notes) VALUES (1, 20190703, 'one');"
            "INSERT INTO Trans (Trans_id, Trans_date, Notes) VALUES (2, 50101, 'two');"
            "INSERT INTO Trans (Trans_id, Trans_date, Notes) VALUES (3, NULL, 'three')");
        ds.CommandText = "Select * From Trans Order By Trans_id";
        ds.Name = "db1";
    }
    Variant Stored(int id) { return conn.DLookup("Trans", "Trans_date", "Trans_id = ?", {id}); }

    Tx60ADODataSet ds{&conn};
    Tx11DateField& date = ds.DeclareField<Tx11DateField>("trans_date");
};

TEST_P(DateField, ShowsStoredDatesAsDayMonthYear) {
    ds.Open();
    EXPECT_EQ(&ds.FieldByName("Trans_date"), &date);
    std::vector<std::string> shown;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        shown.push_back(date.DisplayText());
        EXPECT_EQ(date.Text(), date.DisplayText());
        EXPECT_EQ(date.AsString(), date.DisplayText());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"03-07-2019", "01-01-0005", ""}));
    EXPECT_TRUE(date.IsNull());
    EXPECT_EQ(date.AsInteger(), 0);
    EXPECT_EQ(date.AsDateTime(), 0);
    ds.First();
    EXPECT_EQ(date.AsDateTime(), *EncodeDate(2019, 7, 3));
    EXPECT_EQ(date.Value(), Variant(20190703));

    // The same object serves every later Open, and the other fields are the dataset's own.
    ds.Requery();
    EXPECT_EQ(&ds.FieldByName("Trans_date"), &date);
    EXPECT_EQ(ds.FieldByName("Trans_date").DisplayText(), "03-07-2019");
    EXPECT_FALSE(ds.FieldByName("Notes").HasOwnText());
}

TEST_P(DateField, TypedTextsAreReadOrRefused) {
    const TIntDateFieldMessages& msg = IntDateFieldMessages();
    // Outside a session the format is dd/mm/yyyy with "-": the refusal names it.
    const TBiText badDate = DateTextRefusal({});
    struct Case {
        const char* text;
        int32_t stored;          // when accepted
        const TBiText* refusal;  // when refused
    };
    const Case cases[] = {
        {"3/7/2019", 20190703, nullptr},          {"3-7-2019", 20190703, nullptr},
        {"30.12.1440", SwapCalendarIntDate(14401230), nullptr}, {"13/9/1445", 20240322, nullptr},        {"1-1-2100", 21000101, nullptr},  // wider than IsValidIntDate
        {"1-1-1500", 15000101, nullptr},          {"29-2-2020", 20200229, nullptr},
        {"31.12.1440", 0, &msg.invalidHijriDate}, {"31-4-2019", 0, &badDate},
        {"30-2-2019", 0, &badDate},       {"3--7-2019", 0, &badDate},
        {"1-1-2101", 0, &badDate},        {"3-7", 0, &badDate},
        {"today", 0, &badDate},                   {"20190703", 20190703, nullptr},
        {"2019-07-03", 20190703, nullptr},
    };
    ds.Open();
    for (const Case& c : cases) {
        for (bool asString : {false, true}) {
            SCOPED_TRACE(std::string(c.text) + (asString ? " as string" : " as text"));
            ds.Edit();
            date.SetAsInteger(19000101);
            try {
                asString ? date.SetAsString(c.text) : date.SetText(c.text);
                EXPECT_EQ(c.refusal, nullptr);
                EXPECT_EQ(date.Value(), Variant(c.stored));
            } catch (const TBiTextError& e) {
                // Both languages: the session's event guard shows the session's.
                ASSERT_NE(c.refusal, nullptr);
                EXPECT_EQ(e.Message(), *c.refusal);
                EXPECT_EQ(date.Value(), Variant(19000101));  // the value stays
            }
            ds.Cancel();
        }
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(DateField, ClearingTheDate) {
    ds.Open();
    // By code: Null without a word.
    ds.Edit();
    date.SetAsString("");
    EXPECT_TRUE(date.IsNull());
    EXPECT_TRUE(dialogs.shown.empty());
    ds.Post();
    EXPECT_EQ(conn.DCount("Trans", "Trans_id = 1 And Trans_date Is Null"), 1);
}

// An emptied date box is no date, without a word, stored as its column keeps no date: Null
// where the column takes Null, 0 where it is never Null but has a default. A column with
// neither makes the save ask for the date in the user's language and write nothing.
TEST_P(DateField, AnEmptiedDateBoxIsNoDateAndTheSaveAsksForADateItNeeds) {
    Run("CREATE TABLE Dated (Id INTEGER PRIMARY KEY, Open_date INTEGER, Exp_date INTEGER NOT NULL DEFAULT 0, "
        "Due_date INTEGER NOT NULL);"
        "INSERT INTO Dated (Id, Open_date, Exp_date, Due_date) VALUES (1, 20240101, 20270630, 20240201)");
    Tx60ADODataSet dated{&conn};
    dated.CommandText = "Select * From Dated";
    dated.Open();
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        dated.RightToLeft = arabic;
        dialogs.shown.clear();
        dated.Edit();
        for (const char* name : {"Open_date", "Exp_date", "Due_date"}) dated.FieldByName(name).SetText(" ");
        EXPECT_TRUE(dialogs.shown.empty());
        for (const char* name : {"Open_date", "Exp_date", "Due_date"}) EXPECT_EQ(dated.FieldByName(name).Text(), "");
        EXPECT_TRUE(dated.FieldByName("Open_date").IsNull());
        EXPECT_EQ(dated.FieldByName("Exp_date").Value(), Variant(0));
        EXPECT_THROW(dated.Post(), SilentAbort);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].message, arabic ? "من فضلك أدخل التاريخ." : "Please enter the date.");
        EXPECT_EQ(dated.State(), TDataSetState::dsEdit);
        EXPECT_EQ(conn.DCount("Dated", "Open_date = 20240101 And Exp_date = 20270630 And Due_date = 20240201"), 1);
        dated.Cancel();
    }
    dialogs.shown.clear();
    dated.Edit();
    for (const char* name : {"Open_date", "Exp_date"}) dated.FieldByName(name).SetText("");
    dated.FieldByName("Due_date").SetText("30/06/2027");
    dated.Post();
    EXPECT_EQ(conn.DCount("Dated", "Open_date Is Null And Exp_date = 0 And Due_date = 20270630"), 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(DateField, WritesTheIntegerAndTakesCalendarDays) {
    ds.Open();
    ds.Edit();
    date.SetAsDateTime(*EncodeDate(2018, 9, 11));
    EXPECT_EQ(date.AsInteger(), 20180911);
    ds.Post();
    EXPECT_EQ(Stored(1).AsInt(), 20180911);
    // A day count before the calendar's start is no date: 0, as DateToInt gives.
    ds.Edit();
    date.SetAsDateTime(-3);
    EXPECT_EQ(date.Value(), Variant(0));
    date.SetAsInteger(20190230);  // stored as given, and no calendar day
    EXPECT_EQ(date.AsDateTime(), 0);
    EXPECT_EQ(date.Text(), "30-02-2019");
    date.SetValue(Variant(int64_t(20200101)));
    ds.Append();  // posts the edit
    EXPECT_EQ(Stored(1).AsInt(), 20200101);
    ds.FieldByName("Trans_id").SetAsInteger(4);
    date.SetText("1-7-1440");
    ds.Post();
    EXPECT_EQ(Stored(4).AsInt(), SwapCalendarIntDate(14400701));
}

// A dataset needs no declaration: its integer columns named "..._date" show and read dates,
// its other columns are as they were.
TEST_P(DateField, DateColumnsAreDatesWithoutADeclaration) {
    Tx60ADODataSet plain{&conn};
    plain.CommandText = "Select Trans_id, Trans_date As Due_date, Notes As Notes_date From Trans Order By Trans_id";
    plain.Open();
    auto* due = dynamic_cast<Tx11DateField*>(&plain.FieldByName("due_date"));
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(due->Text(), "03-07-2019");
    EXPECT_EQ(dynamic_cast<Tx11DateField*>(&plain.FieldByName("Notes_date")), nullptr);  // text, no date
    EXPECT_EQ(dynamic_cast<Tx11DateField*>(&plain.FieldByName("Trans_id")), nullptr);
    plain.Edit();
    due->SetText("30/06/2027");
    plain.Post();
    EXPECT_EQ(plain.FieldByName("Due_date").AsInteger(), 20270630);
    plain.Close();
    plain.Open();  // the same columns again: the same field
    EXPECT_EQ(&plain.FieldByName("Due_date"), due);
}

// A form declares a plain field on a date column to hang its change handler on it: the
// boxes and cells bound to it still show and take dates, and 0 (no date) shows empty.
TEST_P(DateField, APlainFieldDeclaredOnADateColumnShowsAndTakesDates) {
    Run("INSERT INTO Trans (Trans_id, Trans_date, Notes) VALUES (4, 0, 'four')");
    Tx60ADODataSet lines{&conn};
    lines.CommandText = "Select t.*, t.Trans_date As Exp_date From Trans t Order By Trans_id";
    int changes = 0;
    for (const char* name : {"Trans_date", "Exp_date"})
        lines.DeclareField<TField>(name).OnChange = [&](TField&) { ++changes; };
    lines.UpdateTable = "Trans";
    lines.KeyFields = "Trans_id";
    TDataSetSource source{lines};
    lines.Open();
    for (const char* name : {"Trans_date", "Exp_date"}) {
        SCOPED_TRACE(name);
        const int column = source.FieldIndex(name);
        std::vector<std::string> shown;
        for (int row = 0; row < source.RecordCount(); ++row) shown.push_back(source.Value(row, column).AsString());
        EXPECT_EQ(shown, (std::vector<std::string>{"03-07-2019", "01-01-0005", "", ""}));
        EXPECT_EQ(source.FieldDisplayFormat(column), "");
        lines.First();
        EXPECT_EQ(lines.FieldByName(name).Text(), "03-07-2019");
    }
    source.SetValue(3, source.FieldIndex("Trans_date"), "30/06/2027");
    EXPECT_EQ(changes, 1);
    lines.Post();
    EXPECT_EQ(Stored(4).AsInt(), 20270630);
    lines.Edit();
    EXPECT_THROW(lines.FieldByName("Trans_date").SetText("31/06/2027"), TBiTextError);
    EXPECT_EQ(lines.FieldByName("Trans_date").AsInteger(), 20270630);
    lines.Cancel();
    // The other columns keep the plain value and text.
    EXPECT_TRUE(source.Value(0, source.FieldIndex("Trans_id")).IsNumeric());
}

TEST_P(DateField, DeclarationsAreCheckedAtOpen) {
    EXPECT_THROW(ds.DeclareField<Tx11DateField>("TRANS_DATE"), db::DbError);  // declared twice

    Tx60ADODataSet missing(&conn);
    missing.Name = "db2";
    missing.CommandText = "Select Trans_id From Trans";
    missing.DeclareField<Tx11DateField>("Trans_date");
    try {
        missing.Open();
        ADD_FAILURE() << "opened without its date column";
    } catch (const db::DbError& e) {
        EXPECT_STREQ(e.what(), "db2: Field 'Trans_date' not found");
    }
    EXPECT_FALSE(missing.Active());

    Tx60ADODataSet wrongType(&conn);
    wrongType.CommandText = "Select Notes From Trans";
    wrongType.DeclareField<Tx11DateField>("Notes");
    EXPECT_THROW(wrongType.Open(), db::DbError);

    ds.Open();
    EXPECT_THROW(ds.DeclareField<Tx11DateField>("Notes"), db::DbError);  // only before Open
}

TALLYRA_DB_ENGINES(DateField);

}  // namespace
