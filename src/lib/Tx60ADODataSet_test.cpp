#include "lib/Tx60ADODataSet.h"

#include <gtest/gtest.h>

#include <tuple>

#include "lib/AdoTestFixture.h"
#include "lib/TextUtils.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Text.h"

using namespace tallyra;

namespace {

class DataSet : public tallyra::testing::AdoTest {
protected:
    void SetUp() override {
        AdoTest::SetUp();
        if (IsSkipped()) return;
        CreateFlagDomain();
        Run("CREATE TABLE Stores (Store_id " + AutoKey() + ", Store_name VARCHAR(10) NOT NULL, Qty " + Money() +
            " DEFAULT 0, Rate FLOAT, Kind SMALLINT DEFAULT 7, Posted " + Flag() +
            " DEFAULT 0, Remarks TEXT);"
            "INSERT INTO Stores (Store_id, Store_name, Qty, Posted) VALUES (1, 'North', 1.5, 0);"
            "INSERT INTO Stores (Store_id, Store_name, Qty, Posted) VALUES (2, 'South', 2.25, 1);"
            "INSERT INTO Stores (Store_id, Store_name, Qty, Posted) VALUES (3, 'East', 3, 0)");
        if (IsPostgres()) Run("SELECT setval(pg_get_serial_sequence('stores', 'store_id'), 3)");
        ds.CommandText = "Select * From Stores Order By Store_id";
        ds.Name = "db1";
        ds.OwnerName = "TStoresForm";
    }
    Variant Stored(const char* column, int id) { return conn.DLookup("Stores", column, "Store_id = ?", {id}); }

    Tx60ADODataSet ds{&conn};
};

// A walk that no event or control listens to takes a shorter way: the same records, Bof and
// Eof as a listened one, past the end too.
TEST_P(DataSet, WalksAloneAsWhenListenedTo) {
    using Step = std::tuple<int, bool, bool>;
    auto walk = [&](bool listened) {
        int scrolls = 0;
        ds.Close();
        ds.AfterScroll = nullptr;
        if (listened) ds.AfterScroll = [&](Tx60ADODataSet&) { ++scrolls; };
        ds.Open();
        std::vector<Step> steps;
        for (int i = 0; i < 4; ++i) {
            ds.Next();
            steps.emplace_back(ds.RecNo(), ds.Bof(), ds.Eof());
        }
        EXPECT_EQ(scrolls, listened ? 5 : 0);
        return steps;
    };
    const std::vector<Step> expected{{2, false, false}, {3, false, false}, {3, false, true}, {3, false, true}};
    EXPECT_EQ(walk(false), expected);
    EXPECT_EQ(walk(true), expected);
}

TEST_P(DataSet, NavigatesLikeTheDataForms) {
    std::vector<std::string> visited;
    int scrolls = 0;
    ds.AfterScroll = [&](Tx60ADODataSet&) { ++scrolls; };
    ds.Open();
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    for (ds.First(); !ds.Eof(); ds.Next()) visited.push_back(ds.FieldByName("store_name").AsString());
    EXPECT_EQ(visited, (std::vector<std::string>{"North", "South", "East"}));
    EXPECT_EQ(ds.RecNo(), 3);  // Eof stays on the last record
    ds.Prior();
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("Store_id").AsInteger(), 2);
    ds.Prior();
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.MoveBy(-5), -2);
    EXPECT_TRUE(ds.Bof());
    ds.SetRecNo(2);
    EXPECT_EQ(ds.FieldByName("Qty").AsCurrency(), *Currency::Parse("2.25"));
    EXPECT_TRUE(ds.FieldByName("Posted").AsBoolean());
    EXPECT_EQ(ds.FieldByName("Posted").DataType(), db::FieldType::Flag);
    EXPECT_THROW(ds.FieldByName("Nope"), db::DbError);

    EXPECT_TRUE(ds.Locate("STORE_NAME", Variant("east")) == false);
    EXPECT_TRUE(ds.Locate("Store_name", Variant("east"), {.caseInsensitive = true}));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_TRUE(ds.Locate("Store_name;Posted", {"So", true}, {.partialKey = true}));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_TRUE(ds.Locate("Qty", Variant("1.5")));
    EXPECT_FALSE(ds.Locate("Store_id", Variant(9)));
    EXPECT_EQ(ds.RecNo(), 1);

    ds.CommandText = "Select * From Stores Where Store_id > ?";
    ds.Parameters = {5};
    ds.Requery();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof() && ds.Eof());
    EXPECT_TRUE(ds.FieldByName("Qty").IsNull());
}

// Calculated amounts keep every record's fraction though the first record's is whole (the
// file database keeps a whole amount as an integer), in the fields and in the totals.
TEST_P(DataSet, CalculatedAmountsKeepEveryRecordsFraction) {
    ds.CommandText =
        "Select Store_id, Qty * 2 As Twice, Coalesce(Rate, Qty) As Either, "
        "Case When Posted = 1 Then Qty Else 0 End As Posted_qty From Stores Order By Store_id Desc";
    ds.Open();
    // Store_id, then Twice, Either and Posted_qty as amounts.
    using Record = std::tuple<int, std::string, std::string, std::string>;
    const std::vector<Record> expected{{3, "6", "3", "0"}, {2, "4.5", "2.25", "2.25"}, {1, "3", "1.5", "0"}};
    std::vector<Record> read;
    for (ds.First(); !ds.Eof(); ds.Next())
        read.emplace_back(ds.FieldByName("Store_id").AsInteger(), ds.FieldByName("Twice").AsCurrency().ToString(),
                          ds.FieldByName("Either").AsCurrency().ToString(),
                          ds.FieldByName("Posted_qty").AsCurrency().ToString());
    EXPECT_EQ(read, expected);
    EXPECT_DOUBLE_EQ(ds.CalcFieldSum("Twice"), 13.5);
    EXPECT_DOUBLE_EQ(ds.CalcFieldSum("Posted_qty"), 2.25);
}

TEST_P(DataSet, EditWritesTheChangedColumnsByKey) {
    ds.Open();
    ds.Locate("Store_id", Variant(2));
    ds.Edit();
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    ds.FieldByName("Qty").SetValue("12.3456");
    ds.FieldByName("Posted").SetAsBoolean(false);
    EXPECT_EQ(ds.FieldByName("Qty").OldValue().AsCurrency(), *Currency::Parse("2.25"));
    EXPECT_EQ(ds.FieldByName("Qty").Value(), Variant(*Currency::Parse("12.3456")));
    ds.Post();
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Stored("Qty", 2).AsCurrency(), *Currency::Parse("12.3456"));
    EXPECT_EQ(Stored("Posted", 2), Variant(false));
    EXPECT_EQ(Stored("Qty", 1).AsCurrency(), *Currency::Parse("1.5"));

    // Cancel puts the read values back.
    ds.Edit();
    ds.FieldByName("Store_name").SetValue("Gone");
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("Store_name").AsString(), "South");
    EXPECT_EQ(Stored("Store_name", 2), Variant("South"));

    // Moving on posts a pending change.
    ds.Edit();
    ds.FieldByName("Rate").SetValue(0.15);
    ds.Next();
    EXPECT_EQ(Stored("Rate", 2), Variant(0.15));

    // Setting a value outside edit mode is refused.
    EXPECT_THROW(ds.FieldByName("Rate").SetValue(1.0), db::DbError);
}

TEST_P(DataSet, AnotherSessionsChangeIsNotOverwritten) {
    ds.Open();
    Tx11AdoConnection other;
    other.SetConnectParams(ConnectParams());
    other.Open();
    Tx60ADODataSet theirs(&other);
    theirs.CommandText = "Select * From Stores Where Store_id = 1";
    theirs.Open();
    theirs.Edit();
    theirs.FieldByName("Qty").SetValue(100);
    theirs.Post();

    ds.Edit();
    ds.FieldByName("Qty").SetValue(5);
    try {
        ds.Post();
        FAIL() << "posted over another session's change";
    } catch (const db::DbError& e) {
        EXPECT_STREQ(e.what(),
                     "Row cannot be located for updating. Some values may have been changed since it was last read.");
    }
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(Stored("Qty", 1).AsCurrency(), Currency(100));
    // A column nobody else changed is written.
    ds.Cancel();
    ds.Edit();
    ds.FieldByName("Remarks").SetValue("checked");
    ds.Post();
    EXPECT_EQ(Stored("Remarks", 1), Variant("checked"));
    EXPECT_EQ(Stored("Qty", 1).AsCurrency(), Currency(100));
}

TEST_P(DataSet, AppendWritesOnlyAssignedColumnsAndReadsKeysBack) {
    std::vector<std::string> events;
    auto log = [&](const char* name) { return [&events, name](Tx60ADODataSet&) { events.push_back(name); }; };
    ds.BeforeInsert = log("BeforeInsert");
    ds.OnNewRecord = [&](Tx60ADODataSet& d) {
        events.push_back("OnNewRecord");
        d.FieldByName("Rate").SetValue(0.5);
    };
    ds.AfterInsert = log("AfterInsert");
    ds.BeforePost = log("BeforePost");
    ds.AfterPost = log("AfterPost");
    ds.Open();
    ds.Append();
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    EXPECT_TRUE(ds.FieldByName("Store_id").OldValue().IsNull());
    ds.FieldByName("Store_name").SetValue("West");
    ds.Post();
    EXPECT_EQ(events,
              (std::vector<std::string>{"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost", "AfterPost"}));
    // The generated key and the defaults are read back; the new row is the current one.
    EXPECT_EQ(ds.FieldByName("Store_id").AsInteger(), 4);
    EXPECT_EQ(ds.FieldByName("Kind").AsInteger(), 7);
    EXPECT_EQ(ds.FieldByName("Qty").Value(), Variant(Currency(0)));
    EXPECT_EQ(ds.FieldByName("Posted").Value(), Variant(false));
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(Stored("Rate", 4), Variant(0.5));
    EXPECT_EQ(Stored("Kind", 4), Variant(7));

    // Insert places the row before the current one.
    ds.First();
    ds.Insert();
    ds.FieldByName("Store_name").SetValue("Centre");
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.FieldByName("Store_id").AsInteger(), 5);

    // A new record nobody touched is dropped when the user moves on.
    ds.Append();
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(conn.DCount("Stores"), 5);

    // A refused insert keeps the record in insert state with what was typed.
    ds.Append();
    EXPECT_THROW(ds.Post(), db::DbError);  // Store_name is required
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    ds.FieldByName("Store_name").SetValue("Late");
    ds.Post();
    EXPECT_EQ(conn.DCount("Stores"), 6);
}

// Inside a unit, a dataset whose owner holds its row and reads it again afterwards has its
// writes travel with the unit's next statement: on the server an edit and a new row cost
// no round trip of their own, and what the unit reads next sees them; a failed write fails
// the unit whole. Outside a unit the switch changes nothing.
TEST_P(DataSet, WritesLaterTravelWithTheUnitsNextStatement) {
    db::Connection& db = conn.Db();
    ds.Open();
    ds.WriteLater = true;
    // The first write learns the table's columns.
    ds.Edit();
    ds.FieldByName("Rate").SetValue(0.25);
    ds.Post();
    {
        db::TransactionGuard unit(db);
        db.Execute("UPDATE Stores SET Rate = 1 WHERE Store_id = 3");  // the unit has begun
        const db::Traffic before = db.Sent();
        ds.Locate("Store_id", Variant(2));
        ds.Edit();
        ds.FieldByName("Qty").SetValue("7");
        ds.Post();
        ds.Append();
        ds.FieldByName("Store_id").SetValue(9);
        ds.FieldByName("Store_name").SetValue("West");
        ds.Post();
        if (IsPostgres()) {
            EXPECT_EQ((db.Sent() - before).roundTrips, 0u);
        }
        EXPECT_EQ(Stored("Qty", 2).AsCurrency(), Currency(7));
        EXPECT_EQ(Stored("Store_name", 9), Variant("West"));
        unit.Commit();
    }
    EXPECT_EQ(conn.DCount("Stores"), 4);
    {
        db::TransactionGuard unit(db);
        ds.Append();
        ds.FieldByName("Store_id").SetValue(1);  // a key another row has
        ds.FieldByName("Store_name").SetValue("Twice");
        try {
            ds.Post();
            conn.DCount("Stores");
            unit.Commit();
            ADD_FAILURE() << "a duplicate key was written";
        } catch (const db::DbError&) {
        }
    }
    EXPECT_EQ(conn.DCount("Stores"), 4);
    ds.Cancel();
    // Outside a unit the row is written at once and read back.
    ds.Append();
    ds.FieldByName("Store_name").SetValue("Late");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("Kind").AsInteger(), 7);
    EXPECT_EQ(conn.DCount("Stores"), 5);
}

TEST_P(DataSet, DeleteRemovesTheRowAndMovesOn) {
    ds.Open();
    ds.SetRecNo(2);
    int afterDelete = 0;
    ds.AfterDelete = [&](Tx60ADODataSet&) { ++afterDelete; };
    ds.Delete();
    EXPECT_EQ(afterDelete, 1);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.FieldByName("Store_id").AsInteger(), 3);
    EXPECT_EQ(conn.DCount("Stores", "Store_id = 2"), 0);
    ds.Delete();
    EXPECT_EQ(ds.FieldByName("Store_id").AsInteger(), 1);
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_THROW(ds.Delete(), db::DbError);
    // Edit on an empty dataset appends.
    ds.Edit();
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
}

TEST_P(DataSet, ValuesAreCheckedAgainstTheFieldType) {
    ds.Open();
    ds.Edit();
    struct Case {
        const char* field;
        Variant value;
        const char* message;
    };
    const Case cases[] = {
        {"Kind", "abc", "'abc' is not a valid integer value for field 'Kind'."},
        {"Kind", "1.5", "'1.5' is not a valid integer value for field 'Kind'."},
        {"Kind", "99999999999", "'99999999999' is not a valid integer value for field 'Kind'."},
        {"Qty", "12,5", "'12,5' is not a valid number for field 'Qty'."},
        {"Qty", "1e3", "'1e3' is not a valid number for field 'Qty'."},
        {"Qty", "1,23.5", "'1,23.5' is not a valid number for field 'Qty'."},
        {"Kind", "1234,567", "'1234,567' is not a valid integer value for field 'Kind'."},
        {"Rate", "x", "'x' is not a valid number for field 'Rate'."},
        {"Posted", "maybe", "'maybe' is not a valid Boolean value for field 'Posted'."},
        {"Store_name", "Eleven chrs", "The text is longer than field 'Store_name' allows (10 characters)."},
    };
    // Refusals of the user's input, in both languages: whoever catches them shows the session's.
    for (const Case& c : cases) {
        try {
            ds.FieldByName(c.field).SetValue(c.value);
            ADD_FAILURE() << c.field << " took " << c.value.AsString();
        } catch (const TBiTextError& e) {
            EXPECT_EQ(LowerAscii(e.Message().english), LowerAscii(c.message));  // the server folds names to lower case
            EXPECT_FALSE(e.Message().arabic.empty());
        }
    }
    EXPECT_FALSE(ds.Modified());                          // nothing was taken
    ds.FieldByName("Store_name").SetValue("عشرة حروف!");  // ten characters, more bytes
    ds.FieldByName("Kind").SetValue(" 12 ");
    ds.FieldByName("Qty").SetValue(2.00005);
    ds.FieldByName("Posted").SetValue("True");
    ds.FieldByName("Rate").SetValue("");
    EXPECT_EQ(ds.FieldByName("Qty").Value(), Variant(*Currency::Parse("2")));
    ds.FieldByName("Qty").SetValue("-1,234.5");  // as grids show it
    EXPECT_EQ(ds.FieldByName("Qty").Value(), Variant(*Currency::Parse("-1234.5")));
    ds.FieldByName("Qty").SetValue(2.00005);
    EXPECT_TRUE(ds.FieldByName("Rate").IsNull());
    ds.Post();
    EXPECT_EQ(Stored("Store_name", 1), Variant("عشرة حروف!"));
    EXPECT_EQ(Stored("Kind", 1), Variant(12));

    ds.Edit();
    try {
        ds.FieldByName("Kind").SetValue("abc");
        ADD_FAILURE() << "Kind took abc";
    } catch (const TBiTextError& e) {
        EXPECT_EQ(LowerAscii(e.Message().arabic), "القيمة 'abc' ليست عدداً صحيحاً صالحاً للحقل 'kind'.");
    }
}

TEST_P(DataSet, CalculatedAndInternalFields) {
    TField& total = ds.AddField("Total", db::FieldType::Money, TFieldKind::fkCalculated);
    TField& mark = ds.AddField("Mark", db::FieldType::Text, TFieldKind::fkInternalCalc);
    ds.OnCalcFields = [](Tx60ADODataSet& d) {
        d.FieldByName("Total").SetValue(d.FieldByName("Qty").AsCurrency() * Currency(2));
    };
    ds.Open();
    EXPECT_EQ(ds.FieldCount(), 9);
    EXPECT_EQ(total.Value(), Variant(Currency(3)));
    ds.Last();
    EXPECT_EQ(ds.FieldByName("total").AsCurrency(), Currency(6));
    ds.Edit();
    ds.FieldByName("Qty").SetValue(10);
    EXPECT_EQ(total.AsCurrency(), Currency(20));  // recalculated as the user types
    EXPECT_THROW(total.SetValue(1), db::DbError);
    mark.SetValue("seen");
    ds.Post();
    EXPECT_EQ(mark.AsString(), "seen");
    EXPECT_EQ(Stored("Qty", 3).AsCurrency(), Currency(10));
    // Fields keep their objects when the query is run again.
    ds.Requery();
    EXPECT_EQ(&ds.FieldByName("Total"), &total);
    EXPECT_EQ(ds.CalcFieldSum("Qty"), 1.5 + 2.25 + 10);
    EXPECT_EQ(ds.CalcFieldSum("Missing"), 0);
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST_P(DataSet, JoinedColumnsStayInMemory) {
    Run("CREATE TABLE Areas (Area_id INTEGER PRIMARY KEY, Area_name VARCHAR(20));"
        "INSERT INTO Areas VALUES (1, 'Coast')");
    ds.CommandText =
        "Select s.Store_id, s.Store_name, a.Area_name, s.Qty * 2 As Twice From Stores s, Areas a Where a.Area_id = 1 "
        "Order By s.Store_id";
    ds.Open();
    ds.Edit();
    ds.FieldByName("Store_name").SetValue("N2");
    ds.FieldByName("Area_name").SetValue("Shown only");
    ds.FieldByName("Twice").SetValue(9);
    ds.Post();
    EXPECT_EQ(Stored("Store_name", 1), Variant("N2"));
    EXPECT_EQ(conn.DLookup("Areas", "Area_name", "Area_id = 1"), Variant("Coast"));
    EXPECT_EQ(ds.FieldByName("Area_name").AsString(), "Shown only");

    // A table without a key is written by all of its columns' values.
    Run("CREATE TABLE Loose (A INTEGER, B VARCHAR(5)); INSERT INTO Loose VALUES (1, 'x'); INSERT INTO Loose VALUES (1, "
        "'y')");
    Tx60ADODataSet loose(&conn);
    loose.CommandText = "Select * From Loose Order By B";
    loose.Open();
    loose.Edit();
    loose.FieldByName("A").SetValue(2);
    loose.Post();
    EXPECT_EQ(conn.DCount("Loose", "A = 2 And B = 'x'"), 1);
    EXPECT_EQ(conn.DCount("Loose", "A = 1 And B = 'y'"), 1);
    // Named key fields take precedence.
    loose.KeyFields = "B";
    loose.Requery();
    loose.Delete();
    EXPECT_EQ(conn.DCount("Loose"), 1);
}

TEST_P(DataSet, FieldBlankByItsText) {
    Run("UPDATE Stores SET Store_name = ' ', Remarks = NULL WHERE Store_id = 1;"
        "UPDATE Stores SET Remarks = 'x' WHERE Store_id = 2");
    ds.Open();
    EXPECT_TRUE(IsFieldBlank(ds.FieldByName("Store_name")));
    EXPECT_TRUE(IsFieldBlank(ds.FieldByName("Remarks")));
    EXPECT_FALSE(IsFieldBlank(ds.FieldByName("Qty")));
    ds.Next();
    EXPECT_FALSE(IsFieldBlank(ds.FieldByName("Remarks")));
    ds.CommandText = "Select * From Stores Where Store_id < 0";
    ds.Requery();
    EXPECT_TRUE(IsFieldBlank(ds.FieldByName("Qty")));
}

TEST_P(DataSet, GuardsRefuseAsConfigured) {
    ds.Open();
    int beforeDelete = 0, beforeEdit = 0;
    ds.BeforeDelete = [&](Tx60ADODataSet&) { ++beforeDelete; };
    ds.BeforeEdit = [&](Tx60ADODataSet&) { ++beforeEdit; };
    // Default guards: everything allowed, the Before events fire.
    ds.Edit();
    ds.Cancel();
    EXPECT_EQ(beforeEdit, 1);

    ds._AllowDel = false;
    EXPECT_THROW(ds.Delete(), SilentAbort);
    EXPECT_EQ(conn.DCount("Stores"), 3);
    ds._AllowDel = true;
    ds._AllowAdd = false;
    EXPECT_THROW(ds.Append(), SilentAbort);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    ds._AllowAdd = true;

    struct Rights : Tx60DataSetRights {
        bool CanAdd() const override { return true; }
        bool CanEdit() const override { return false; }
        bool CanDel() const override { return true; }
    };
    {
        Rights rights;
        ds.Set_Security(&rights);
        EXPECT_THROW(ds.Edit(), SilentAbort);
    }
    // The permission object went first: the dataset forgot it and allows again.
    EXPECT_EQ(ds._Security(), nullptr);
    ds.Edit();
    ds.Cancel();
    {
        // A dataset that goes first leaves the permission object nothing to tell.
        Rights rights;
        auto shortLived = std::make_unique<Tx60ADODataSet>(&conn);
        shortLived->Set_Security(&rights);
        shortLived.reset();
    }

    // A posted record cannot be edited; the default text follows the form's direction.
    ds._PostedField = "Posted";
    ds.Locate("Store_id", Variant(2));
    EXPECT_THROW(ds.Edit(), SilentAbort);
    EXPECT_EQ(dialogs.shown.back().message, "Can't edit or delete record because it is posted.");
    ds.RightToLeft = true;
    EXPECT_THROW(ds.Delete(), SilentAbort);
    EXPECT_EQ(dialogs.shown.back().message, "لايمكن إلغاء أو تعديل بيانات السجل الحالي لأنه مرحل.");
    ds.RightToLeft = false;
    ds._PostedMsg_e = "Posted invoice.";
    EXPECT_THROW(ds.Edit(), SilentAbort);
    EXPECT_EQ(dialogs.shown.back().message, "Posted invoice.");
    ds._PostedField.clear();

    // A check without its SQL is reported and the deletion goes on without BeforeDelete.
    ds._CheckMode = Tx60CheckModeType::cm_Delete;
    ds.First();
    beforeDelete = 0;
    ds.Delete();
    EXPECT_EQ(dialogs.shown.back().message, "TStoresForm.db1.CheckSQL : not specified !.");
    EXPECT_EQ(beforeDelete, 0);
    EXPECT_EQ(conn.DCount("Stores"), 2);

    // Related rows stop the deletion.
    Run("CREATE TABLE Moves (Store_id INTEGER, Qty INTEGER); INSERT INTO Moves VALUES (2, 1)");
    ds._CheckSQL = "Select 1 From Moves m Where m.Store_id = Stores.Store_id";
    ds._CheckFields = "Store_id";
    ds._CheckTable = "Stores.dbo";
    ds.Locate("Store_id", Variant(2));
    EXPECT_THROW(ds.Delete(), SilentAbort);
    EXPECT_EQ(dialogs.shown.back().message,
              "Can't edit or delete current record because there is related data exists.");
    EXPECT_EQ(conn.DCount("Stores", "Store_id = 2"), 1);
    ds.Locate("Store_id", Variant(3));
    ds.Delete();
    EXPECT_EQ(beforeDelete, 1);
    EXPECT_EQ(conn.DCount("Stores"), 1);
}

TEST_P(DataSet, DeletionWaitsForTheUsersAnswer) {
    ds.Open();
    ds._ConfirmDel = true;
    ds._ConfirmFieldE = "Store_name";
    dialogs.answer = false;
    EXPECT_THROW(ds.Delete(), SilentAbort);
    EXPECT_EQ(dialogs.shown.back().message, "Current record will be deleted: North\r\nAre you sure ?");
    EXPECT_EQ(conn.DCount("Stores"), 3);
    dialogs.answer = true;
    EXPECT_THROW(ds.Delete(), SilentAbort);  // the request ends; the answer deletes
    EXPECT_EQ(conn.DCount("Stores"), 2);
    EXPECT_EQ(conn.DCount("Stores", "Store_name = 'North'"), 0);
}

TEST_P(DataSet, BuildSqlAndTheQueryClass) {
    ds._SQLSelect = "Select * From Stores";
    ds._SQLWhere = "Store_id > 1";
    ds._SQLOrder = "Store_id Desc";
    ds.BuildSQL();
    EXPECT_EQ(ds.CommandText, "Select * From Stores Where Store_id > 1 Order By Store_id Desc");
    ds._SQLSelect = " ";
    ds.BuildSQL();
    EXPECT_EQ(ds.CommandText, "Select * From Stores Where Store_id > 1 Order By Store_id Desc");

    Tx60AdoQuery q(&conn);
    q._SQLSelect = "Select Store_id From Stores";
    q._SQLWhere = "Store_id < ?";
    q._SQLOrder = "Store_id";
    q.BuildSQL();
    EXPECT_EQ(q.SQLText(), "Select Store_id From Stores\r\n Where Store_id < ?\r\n Order By Store_id\r\n");
    q.Parameters = {3};
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    q.Close();
    q.SetSQLText("UPDATE Stores SET Kind = ?\nWHERE Store_id < 3");
    q.Parameters = {9};
    EXPECT_EQ(q.ExecSQL(), 2);
    EXPECT_EQ(conn.DCount("Stores", "Kind = 9"), 2);
}

TALLYRA_DB_ENGINES(DataSet);

}  // namespace

// Fields are found by name without regard to case, the first of two equal names first, and
// as the dataset's fields stand after each open and each field added.
TEST(MemoryDataSet, FindsItsFieldsByNameAsTheyStand) {
    const auto defs = [](std::initializer_list<const char*> names) {
        std::vector<db::FieldDef> fields;
        for (const char* name : names) fields.emplace_back().name = name;
        return fields;
    };
    Tx60ADODataSet list;
    list.CreateDataSet(defs({"Item_id", "qty", "Name_a", "B_a", "QTY", "_z", "Z"}));
    struct Case {
        const char* name;
        int index;  // -1: no such field
    };
    for (const Case& c :
         {Case{"item_id", 0}, Case{"ITEM_ID", 0}, Case{"Qty", 1}, Case{"qty", 1}, Case{"name_A", 2}, Case{"b_a", 3},
          Case{"_Z", 5}, Case{"z", 6}, Case{"Item_i", -1}, Case{"Item_idx", -1}, Case{"", -1}, Case{"Nameá", -1}}) {
        const TField* f = list.FindField(c.name);
        EXPECT_EQ(f ? f->Index() : -1, c.index) << c.name;
    }
    list.Close();
    list.AddField("Total", db::FieldType::Money, TFieldKind::fkCalculated);
    list.CreateDataSet(defs({"Price", "item_ID"}));
    EXPECT_EQ(list.FindField("qty"), nullptr);
    ASSERT_NE(list.FindField("ITEM_ID"), nullptr);
    EXPECT_EQ(list.FindField("ITEM_ID")->FieldName(), "item_ID");
    ASSERT_NE(list.FindField("total"), nullptr);
    EXPECT_TRUE(list.FindField("total")->Calculated());
    EXPECT_EQ(list.FindField("price")->Index(), 0);
}

// A dataset opened again and again (as a document's lines are after each save) finds each
// field where the columns of that open put it, whether the columns are the same as before,
// reordered, renamed, fewer or more, and whether a name comes as a literal or in a buffer
// that held another name before: each look-up against the first field of that name in the
// order the fields stand.
TEST(MemoryDataSet, FindsItsFieldsByNameAfterEachReopen) {
    const auto defs = [](const std::vector<std::string>& names) {
        std::vector<db::FieldDef> fields;
        for (const std::string& name : names) fields.emplace_back().name = name;
        return fields;
    };
    Tx60ADODataSet list;
    list.AddField("Total", db::FieldType::Money, TFieldKind::fkCalculated);
    // Twice the quantity, while Total is the calculated field and not a column the open read.
    list.OnCalcFields = [](Tx60ADODataSet& ds) {
        TField* total = ds.FindField("Total");
        const TField* qty = ds.FindField("Qty");
        if (total && total->Calculated() && qty) total->SetValue(qty->AsCurrency() * 2);
    };
    const std::vector<std::vector<std::string>> opens = {{"Item_id", "Qty", "Price"},
                                                         {"Item_id", "Qty", "Price"},
                                                         {"ITEM_ID", "qty", "price"},
                                                         {"Qty", "Item_id", "Price"},
                                                         {"Qty", "Item_id", "Cost"},
                                                         {"Qty", "Item_id"},
                                                         {"Qty", "Item_id", "Total"},
                                                         {"Qty", "Item_id", "Price"},
                                                         {"Qty", "Qty", "Item_id"},
                                                         {"Qty", "Item_id", "Item_id"},
                                                         {"Unit_id", "Qty", "Item_id", "Price"},
                                                         {"Unit_id", "Qty", "Item_id", "Price"}};
    // Names of one length that differ in one letter or only in case, a name's start, the empty
    // name; and more names than a look-up keeps its last finds for.
    std::vector<std::string> asked = {"item_id", "QTY",  "Price", "cost",    "total", "unit_id", "Batch_id",
                                      "Item_iD", "Qtz",  "qty",   "Qty_out", "Qt",    "",        "Unit_ID"};
    for (int i = 0; i < 80; ++i) asked.push_back(i % 2 ? "QTY" : "price");
    std::string buffer;
    buffer.reserve(32);
    for (size_t step = 0; step < opens.size(); ++step) {
        list.CreateDataSet(defs(opens[step]));
        // The fields as they stand, looked through from the first.
        for (int pass = 0; pass < 2; ++pass)
            for (const std::string& name : asked) {
                int expected = -1;
                for (int i = 0; i < list.FieldCount() && expected < 0; ++i)
                    if (SameText(list.Fields(i).FieldName(), name)) expected = i;
                const TField* f = list.FindField(name);
                EXPECT_EQ(f ? f->Index() : -1, expected) << "open " << step << ", " << name;
                // Names asked through one buffer, the same address holding each name in turn.
                buffer.assign(name);
                const TField* again = list.FindField(buffer);
                EXPECT_EQ(again ? again->Index() : -1, expected) << "open " << step << ", " << name << " in a buffer";
            }
        // The calculated field is calculated, and a column of its name is left as read.
        list.Append();
        if (TField* qty = list.FindField("Qty")) qty->SetValue(Currency(3));
        TField* total = list.FindField("Total");
        if (total && !total->Calculated()) total->SetValue(Currency(1));
        list.Post();
        if (total) {
            EXPECT_EQ(total->AsCurrency(), Currency(!total->Calculated() ? 1 : list.FindField("Qty") ? 6 : 0))
                << "open " << step;
        }
        list.Close();
    }
}

// A list kept in memory: no connection, no table; its rows come and go with the user's
// posts and deletes, its values are checked against their types, and it starts empty again.
TEST(MemoryDataSet, KeepsItsRowsWithoutATable) {
    Tx60ADODataSet list;
    db::FieldDef item, qty;
    item.name = "Item_id";
    qty.name = "Qty";
    qty.type = db::FieldType::Money;
    list.CreateDataSet({item, qty});
    ASSERT_TRUE(list.Active());
    EXPECT_TRUE(list.IsEmpty());
    for (const char* item : {"A1", "A2"}) {
        list.Append();
        list.FieldByName("Item_id").SetValue(item);
        list.FieldByName("Qty").SetText("2.5");
        list.Post();
    }
    list.Append();
    EXPECT_THROW(list.FieldByName("Qty").SetText("many"), TBiTextError);
    list.Cancel();
    EXPECT_EQ(list.RecordCount(), 2);
    list.First();
    list.Edit();
    list.FieldByName("Qty").SetValue(Currency(4));
    list.Post();
    EXPECT_EQ(list.FieldByName("Qty").AsCurrency(), Currency(4));
    list.Delete();
    ASSERT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(list.FieldByName("Item_id").AsString(), "A2");
    list.Close();
    list.Open();
    EXPECT_TRUE(list.IsEmpty());
}
