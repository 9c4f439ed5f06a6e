// Table schema operations on both engines: the generated texts as the engine takes them,
// refusals (a type change the file database cannot make, names that are not plain), the
// schema and designer files, and loading rows from a row file all or nothing.
#include "shell/DB_Table_Operation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "common/FieldConversions.h"
#include "lib/BiTextError.h"
#include "platform/image/Image.h"
#include "lib/TextUtils.h"
#include "platform/db/SqlText.h"
#include "platform/rtl/Text.h"
#include "testing/DbFixture.h"
#include "testing/TempDir.h"

namespace tallyra {
namespace {

// The folder handed to the constructor does not exist yet, so the directory check further down
// shows that GenFilename makes it on the first call with FullPath.
TEST(TableOperation, GeneratedNamesAndTypeNames) {
    testing::TempDir dir;
    TTable_Operation op(db::EngineType::Sqlite, dir.path() / "Temp");
    const std::string full = op.GenFilename(".gif", true);
    EXPECT_TRUE(std::regex_match(full, std::regex(".*/Temp/[0-9A-F]{32}\\.gif"))) << full;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Temp"));
    // The extension is dropped without FullPath: the whole result must match 32 digits, so a
    // trailing ".gif" would fail.
    EXPECT_TRUE(std::regex_match(op.GenFilename(".gif", false), std::regex("[0-9A-F]{32}")));
    EXPECT_NE(op.GenFilename("", false), op.GenFilename("", false));
    // Code 1 stands for the codes with no name: they give "<Unknown>" and not an empty string or
    // an exception.
    for (auto [code, name] : std::vector<std::pair<int, const char*>>{
             {3, "Integer"}, {6, "MONEY"}, {140, "AutoInc"}, {204, "varbinary(max)"}, {1, "<Unknown>"}})
        EXPECT_EQ(GetFieldDataType(code), name) << code;
    // Each entry breaks the rule in its own way: empty, a leading digit, a space, SQL punctuation,
    // letters outside ASCII, a quote.
    for (const char* bad : {"", "1abc", "a b", "t;DROP TABLE x", "عربي", "a\"b"}) EXPECT_FALSE(IsPlainName(bad)) << bad;
    EXPECT_TRUE(IsPlainName("Items_2"));
}

TEST(TableOperation, SchemaAndDesignerFilesRoundTrip) {
    testing::TempDir dir;
    TTable_Operation op(db::EngineType::Sqlite, dir.path());
    // The values are id, name, type, size, picture flag, Duplicate and Design_order. Code alone
    // has Duplicate 0, which must come out as ISUnique; Note is text with no size, so it must get
    // the default length.
    const std::vector<TDesignerRow> design = {
        {1, "Code", 0, 12, false, 0, 0}, {2, "Note", 0, std::nullopt, false, 1, 0},
        {3, "Qty", 1, std::nullopt, false, 1, 0}, {4, "Price", 7, std::nullopt, false, 1, 0},
        {5, "Photo", 6, std::nullopt, true, 1, 0}};
    op.GenerateSchemaDataSet(&design);
    ASSERT_EQ(op.TbSchema.size(), 5u);
    EXPECT_EQ(op.TbSchema[0].DATA_TYPE, "200");
    // A text column without FSize gets 400, and the money column gets 15 although its FSize is
    // empty too.
    EXPECT_EQ(op.TbSchema[1].CHARACTER_MAXIMUM_LENGTH, 400);
    EXPECT_EQ(op.TbSchema[3].CHARACTER_MAXIMUM_LENGTH, 15);
    EXPECT_TRUE(op.TbSchema[0].ISUnique);
    // This has to come before GenerateDataSetFromSchema, which reads the file named in
    // Schema_FileName, and saving is what sets that name.
    op.SaveSchemaTO_Xml_File();
    std::vector<TDesignerRow> back;
    const std::string file = op.GenerateDataSetFromSchema(back);
    ASSERT_EQ(back.size(), 5u);
    std::vector<int> types;
    for (const TDesignerRow& d : back) types.push_back(d.Data_type);
    // The way back is not exact: Price goes in as 7 (money) and returns as 1 (integer), while text
    // and picture keep their codes.
    EXPECT_EQ(types, (std::vector<int>{0, 0, 1, 1, 6}));
    EXPECT_EQ(back[0].Duplicate, 0);
    // Design_order went in as 0 for all five rows; the last one comes back with 5, the same as its
    // Field_id.
    EXPECT_EQ(back[4].Design_order, 5);
    EXPECT_EQ(TTable_Operation::LoadDesignerFile(file).size(), 5u);

    std::ifstream in(op.Schema_FileName, std::ios::binary);
    TTable_Operation other(db::EngineType::Sqlite, dir.path());
    ASSERT_TRUE(other.LoadTableSchema(in));
    EXPECT_EQ(other.TbSchema.size(), 5u);
    // Input that is not XML is reported by the return value, not by an exception.
    std::istringstream junk("not xml");
    EXPECT_FALSE(other.LoadTableSchema(junk));
}

TEST(TableOperation, ConvertImageFileWritesTheChosenFormat) {
    testing::TempDir dir;
    const std::filesystem::path source = dir.path() / "photo.png";
    image::SaveFile(image::Bitmap(4, 3), source.string(), image::Format::Png);
    const std::string tif = ConvertImageFile(source, 100, 4, dir.path());
    EXPECT_TRUE(std::regex_match(tif, std::regex(".*/[0-9A-F]{32}\\.TIF"))) << tif;
    // The format is detected from the bytes written, so a PNG merely renamed to .TIF would fail
    // here.
    EXPECT_EQ(image::DetectFormat(image::ReadFileBytes(tif)), image::Format::Tiff);
    const std::string gif = ConvertImageFile(source, 100, 0, dir.path());
    EXPECT_EQ(image::LoadFile(gif).width, 4);
    EXPECT_EQ(ConvertImageFile(source, 100, 5, dir.path()), "");
    EXPECT_THROW(ConvertImageFile(dir.path() / "missing.png", 100, 1, dir.path()), image::ImageError);
}

// Two connections to one database: Conn() prepares tables and checks results, while conn is the
// one handed to the code under test.
class TableOperationDb : public testing::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so without this check the
        // rest would still run with no database to open.
        if (IsSkipped()) return;
        CreateFlagDomain();
        conn.SetConnectParams(ConnectParams());
        conn.Open();
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skipped SetUp too, so this can be reached with conn
        // never opened. It goes before the base TearDown so that conn is closed by the time that
        // runs.
        conn.Close();
        DbTest::TearDown();
    }
    TSchemaRow Row(const char* name, const char* type, int length = 0, bool unique = false) {
        TSchemaRow r;
        r.COLUMN_NAME = name;
        r.DATA_TYPE = type;
        r.CHARACTER_MAXIMUM_LENGTH = length;
        r.ISUnique = unique;
        return r;
    }
    void Run(const std::string& text) {
        // A generated text may hold several statements, such as CREATE TABLE followed by CREATE
        // UNIQUE INDEX, so it is split and run one by one.
        for (const std::string& s : db::SplitStatements(text)) Conn().ExecuteDirect(s);
    }
    testing::TempDir dir;
    Tx11AdoConnection conn;
};

TEST_P(TableOperationDb, CreateTextIsTheEnginesAndMakesTheUniqueIndex) {
    TTable_Operation op(Engine(), dir.path());
    op.TbSchema = {Row("Id", "3", 0, true), Row("Name", "200", 50)};
    const std::string text = op.GenerateSChemaSQLText("Cards");
    // One literal serves both engines for these types. The length is written for varchar only, and
    // the index is named table_column_Ko.
    EXPECT_EQ(text, "CREATE TABLE Cards (\r\nId Integer \r\n,Name varchar  (50)\r\n)\r\n;"
                    "CREATE UNIQUE INDEX Cards_Id_Ko\tON Cards(Id);");
    Run(text);
    bool unique = false;
    // Compared without regard to case because PostgreSQL folds unquoted names to lower case.
    EXPECT_TRUE(SameText(op.CheckIf_FieldIs_Unique(conn, "Cards", "Id", unique), "Cards_Id_Ko"));
    EXPECT_TRUE(unique);
    EXPECT_EQ(op.CheckIf_FieldIs_Unique(conn, "Cards", "Name", unique), "");
    // unique was still true from the call before, so this shows that the flag is cleared when no
    // index is found.
    EXPECT_FALSE(unique);
    op.TbSchema.push_back(Row("Bad name", "3"));
    EXPECT_THROW(op.GenerateSChemaSQLText("Cards"), std::invalid_argument);
    EXPECT_THROW(op.GenerateSChemaSQLText("Cards; DROP TABLE Cards"), std::invalid_argument);
}

TEST_P(TableOperationDb, UpdateAddsColumnsAndChangesTypesWhereTheEngineCan) {
    Conn().ExecuteDirect("CREATE TABLE Cards (Id Integer, Note varchar(10))");
    TTable_Operation op(Engine(), dir.path());
    // "ID" and "NOTE" exist whatever their letter case; only Qty is new.
    op.TbSchema = {Row("ID", "3"), Row("Qty", "6", 0, true)};
    const std::string text = op.GenerateSChemaUpdateSQLText(conn, "Cards");
    EXPECT_EQ(text.find("ADD ID"), std::string::npos) << text;
    EXPECT_NE(text.find("ADD Qty"), std::string::npos) << text;
    EXPECT_NE(text.find("CREATE UNIQUE INDEX Cards_Qty_Ko"), std::string::npos) << text;
    Run(text);
    EXPECT_TRUE(FieldExistsInTable(conn, "Cards", "qty"));
    op.TbSchema = {Row("NOTE", "200", 40)};
    if (IsPostgres()) {
        Run(op.GenerateSChemaUpdateSQLText(conn, "Cards"));
        // Index 1 is Note, the second column of the table, widened from 10 to 40.
        EXPECT_EQ(Conn().Columns("Cards")[1].size, 40);
    } else {
        EXPECT_THROW(op.GenerateSChemaUpdateSQLText(conn, "Cards"), TBiTextError);
    }
}

TEST_P(TableOperationDb, DropAndRenameTexts) {
    Conn().ExecuteDirect("CREATE TABLE Cards (Id Integer, A Integer, B Integer, C Integer)");
    TTable_Operation op(Engine(), dir.path());
    // Both lists are split at "|", and a rename pair is old.new. Missing is left out of the text
    // because the table has no such column, and " c " finds C despite its case and spaces.
    const std::string text = op.GenerateDeleteRenameSQLText(conn, "Cards", " c | Missing ", "A.A2|B.B2");
    EXPECT_EQ(text, "ALTER TABLE Cards DROP COLUMN  c;ALTER TABLE Cards RENAME COLUMN A TO A2;"
                    "ALTER TABLE Cards RENAME COLUMN B TO B2;");
    Run(text);
    std::vector<std::string> names;
    for (const auto& c : Conn().Columns("Cards")) names.push_back(LowerAscii(c.name));
    EXPECT_EQ(names, (std::vector<std::string>{"id", "a2", "b2"}));
    // A2 exists by now, since the renames were run above, so the refusal is owed to the new name
    // "x y".
    EXPECT_THROW(op.GenerateDeleteRenameSQLText(conn, "Cards", "", "A2.x y"), std::invalid_argument);
}

TEST_P(TableOperationDb, RowFileLoadsAllRowsOrNone) {
    Conn().ExecuteDirect("CREATE TABLE Settings (Setting_id INTEGER, Setting_name VARCHAR(50), Setting_value "
                         "VARCHAR(128), Dept_ID INTEGER DEFAULT 0, User_ID INTEGER DEFAULT 0)");
    const std::filesystem::path pictures = dir.path() / "pictures";
    std::filesystem::create_directories(pictures);
    // The loader takes the folder for picture files from this Settings row.
    Conn().Execute("INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (2, 'Pictures', ?)",
                   {pictures.string() + "/"});
    Conn().ExecuteDirect("CREATE TABLE Cards (AutoNo INTEGER, Name VARCHAR(20) NOT NULL, Photo_1 VARCHAR(40), "
                         "User_ID INTEGER, Card_Date INTEGER, Print_count INTEGER)");
    // The highest AutoNo is 7, so the loaded rows must be numbered 8 and 9, whatever AutoNo the
    // row file gives.
    Conn().Execute("INSERT INTO Cards (AutoNo, Name) VALUES (7, 'old')");
    // secondName completes the open Name tag: " null='1'>" makes the value NULL, ">second" makes
    // it the text "second".
    auto rows = [](const std::string& secondName) {
        return "<Rows><Row><Col name='AutoNo'>1</Col><Col name='Name'>بطاقة</Col>"
               "<Col name='Photo' encoding='base64'>" + Base64Encode("\x89PNG") + "</Col></Row>"
               "<Row><Col name='Name'" + secondName + "</Col><Col name='Photo' encoding='base64'>" +
               Base64Encode("GIF8") + "</Col><Col name='Unknown'>x</Col></Row></Rows>";
    };
    TTable_Operation op(Engine(), dir.path());
    // The first row is valid and has a picture; the second breaks NOT NULL on Name. The failure
    // therefore comes after work that has to be undone, in the table and in the folder.
    std::istringstream bad(rows(" null='1'>"));
    EXPECT_FALSE(op.MigrateDataFromXML("Cards", bad, conn, 5, true));
    EXPECT_FALSE(op.LastError.empty());
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Cards").AsInt(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(pictures));

    std::istringstream good(rows(">second"));
    // Succeeds although the second row has a column Unknown that the table lacks: such a column is
    // passed over.
    ASSERT_TRUE(op.MigrateDataFromXML("Cards", good, conn, 5, true)) << op.LastError;
    db::RecordSet rs = Conn().Query("SELECT AutoNo, Name, Photo_1, User_ID, Print_count FROM Cards "
                                    "WHERE AutoNo > 7 ORDER BY AutoNo");
    ASSERT_EQ(rs.RowCount(), 2u);
    EXPECT_EQ(rs.Value(0, 0).AsInt(), 8);
    EXPECT_EQ(rs.Value(1, 0).AsInt(), 9);
    EXPECT_EQ(rs.Value(0, 1).AsString(), "بطاقة");
    EXPECT_EQ(rs.Value(1, 3).AsInt(), 5);
    // Photo from the row file lands in Photo_1 as a file name relative to the pictures folder, and
    // the file holds the decoded bytes.
    EXPECT_EQ(FileToMemoryStream(pictures / rs.Value(1, 2).AsString()), (Blob{'G', 'I', 'F', '8'}));
    std::istringstream injected("<Rows/>");
    // A name that is not plain gives false here, whereas the DDL generators throw
    // std::invalid_argument.
    EXPECT_FALSE(op.MigrateDataFromXML("Cards;DROP TABLE Cards", injected, conn, 5, true));
}

// TEST_P bodies run only once the suite is instantiated with its engines.
TALLYRA_DB_ENGINES(TableOperationDb);

}  // namespace
}  // namespace tallyra
