/*
 * Turns table designs into SQL and loads rows from XML into a table. Designer rows or a schema
 * file fill TbSchema, from which the Generate...SQLText methods build CREATE and ALTER text in the
 * dialect of engine_; they return the text and do not run it. Schema_FileName names the schema
 * file last chosen, and GenerateDataSetFromSchema reads that file, so SaveSchemaTO_Xml_File or
 * LoadTableSchema must have written it first. MigrateDataFromXML works apart from TbSchema: it
 * takes the columns from the live table and inserts in one transaction.
 */
#include "shell/DB_Table_Operation.h"

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

#include "common/FieldConversions.h"
#include "lib/BiTextError.h"
#include "lib/IntDates.h"
#include "lib/TextUtils.h"
#include "platform/db/Transaction.h"
#include "platform/image/Image.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Text.h"
#include "schema/SchemaScript.h"

namespace tallyra {
namespace {

constexpr size_t kCopyBlock = 16384;
constexpr const char* kCrLf = "\r\n";

// Guards names that are joined into SQL text, where a bound parameter cannot stand. It returns its
// own argument, so the result lives only as long as the string passed in.
const std::string& Plain(const std::string& name) {
    if (!IsPlainName(name)) throw std::invalid_argument("Not a plain name: " + name);
    return name;
}

// Returns a copy, because the string made from the view ends with this call.
std::string Plain(std::string_view name) { return Plain(std::string(name)); }

// The designer's type code of a schema type name.
int DesignerType(const std::string& name) {
    static const std::map<std::string, int> codes = {
        {"WChar", 0},        {"Char", 0},    {"VarChar", 0}, {"LongVarChar", 0}, {"VarWChar", 0},
        {"LongVarWChar", 0}, {"Boolean", 4}, {"DBTime", 3},  {"Time", 3},        {"DBDate", 2},
        {"Date", 2},         {"Integer", 1}, {"MONEY", 1},   {"SmallInt", 1},    {"AutoInc", 5},
        {"varbinary(max)", 6}};
    // The lookup is exact, case included. A name outside the table, such as "BigInt", gives 100.
    auto it = codes.find(name);
    return it == codes.end() ? 100 : it->second;
}

// Splits at bars, trims each item and drops the empty ones: "a| |b" gives "a" and "b". An empty
// list gives no items.
std::vector<std::string> SplitBars(std::string_view list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t bar = list.find('|', start);
        if (bar == std::string_view::npos) bar = list.size();
        std::string item = TrimCopy(list.substr(start, bar - start));
        if (!item.empty()) out.push_back(std::move(item));
        // After the last item bar equals the list's size, so start passes the end and the loop
        // stops.
        start = bar + 1;
    }
    return out;
}

}  // namespace

// Several codes share one name, such as 7 and 133 for "Date" or 134 and 135 for "Time". ColumnType
// and DesignerType compare these names exactly, so a changed spelling here would send a column
// down another branch there.
std::string GetFieldDataType(int FieldType) {
    static const std::map<int, const char*> names = {
        {0, "Empty"},          {2, "SmallInt"},        {3, "Integer"},        {4, "Single"},
        {5, "numeric"},        {6, "MONEY"},           {7, "Date"},           {8, "BSTR"},
        {9, "IDispatch"},      {10, "Error"},          {11, "Boolean"},       {12, "Variant"},
        {13, "IUnknown"},      {14, "Decimal"},        {16, "TinyInt"},       {17, "numeric"},
        {18, "UnsignedSmallInt"}, {19, "UnsignedInt"}, {20, "BigInt"},        {21, "UnsignedBigInt"},
        {64, "FileTime"},      {72, "GUID"},           {128, "varbinary(max)"}, {129, "Char"},
        {130, "WChar"},        {131, "Numeric"},       {132, "UserDefined"},  {133, "Date"},
        {134, "Time"},         {135, "Time"},          {136, "Chapter"},      {137, "DBFileTime"},
        {138, "PropVariant"},  {139, "VarNumeric"},    {140, "AutoInc"},      {200, "VarChar"},
        {201, "LongVarChar"},  {202, "VarWChar"},      {203, "LongVarWChar"}, {204, "varbinary(max)"},
        {205, "varbinary(max)"}};
    auto it = names.find(FieldType);
    return it == names.end() ? "<Unknown>" : it->second;
}

// Accepts 1 to 63 ASCII letters, digits and underscores, not starting with a digit: "Card_Date"
// passes, "2nd" and "a b" do not. Only the characters are checked, so a reserved SQL word passes
// too.
bool IsPlainName(std::string_view text) {
    if (text.empty() || text.size() > 63 || (text[0] >= '0' && text[0] <= '9')) return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

bool FieldExistsInTable(Tx11AdoConnection& conn, std::string_view table, std::string_view column) {
    // The server keeps unquoted names in lower case: compare without regard to case.
    for (const db::ColumnInfo& c : conn.Db().Columns(table))
        if (SameText(c.name, column)) return true;
    return false;
}

// Only makes up a name; no file or folder is created. Without FullPath the extension is ignored
// and the bare digits come back.
std::string GenTempFileName(std::string_view ext, bool FullPath) {
    const std::string digits = RandomHex(16);
    if (!FullPath) return digits;
    return (Folders().tempFolder / (digits + std::string(ext))).string();
}

// Reads a picture and writes it in another format under a random name, returning the new path. The
// format is an index into the table below, so 2 writes a .JPG file. An index outside 0 to 4
// returns an empty path before the source is opened.
std::string ConvertImageFile(const std::filesystem::path& source, int quality, int format,
                             const std::filesystem::path& tempFolder) {
    static const std::pair<image::Format, const char*> formats[] = {{image::Format::Gif, ".GIF"},
                                                                     {image::Format::Png, ".PNG"},
                                                                     {image::Format::Jpeg, ".JPG"},
                                                                     {image::Format::Bmp, ".BMP"},
                                                                     {image::Format::Tiff, ".TIF"}};
    if (format < 0 || format > 4) return {};
    const image::Bitmap picture = image::LoadFile(source.string());
    const std::filesystem::path folder = tempFolder.empty() ? Folders().tempFolder : tempFolder;
    const std::string target = (folder / (RandomHex(16) + formats[format].second)).string();
    image::EncodeOptions options;
    // Brings any number into range: 0 becomes 1 and 250 becomes 100.
    options.jpegQuality = std::clamp(quality, 1, 100);
    image::SaveFile(picture, target, formats[format].first, options);
    return target;
}

TTable_Operation::TTable_Operation(db::EngineType engine, std::filesystem::path programTemp)
    : engine_(engine), temp_(programTemp.empty() ? Folders().tempFolder : std::move(programTemp)) {}

// Unlike GenTempFileName it uses this object's own folder and creates it when missing, even if
// only the digits are asked for.
std::string TTable_Operation::GenFilename(std::string_view Ext, bool FullPath) {
    std::filesystem::create_directories(temp_);
    const std::string digits = RandomHex(16);
    if (!FullPath) return digits;
    return (temp_ / (digits + std::string(Ext))).string();
}

// Copies from the stream's current position to its end, replacing any file already there.
void TTable_Operation::CopyStreamToFile(std::istream& sStream, const std::filesystem::path& DstFile) {
    std::ofstream out(DstFile, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot create " + DstFile.string());
    std::vector<char> block(kCopyBlock);
    // The last block is usually short: read then reports failure but gcount still holds the bytes
    // it got. For 20000 bytes the first pass writes 16384 and the second 3616; the third gets 0
    // and ends the loop.
    while (sStream.read(block.data(), std::streamsize(block.size())) || sStream.gcount() > 0) {
        out.write(block.data(), sStream.gcount());
        if (!out) throw std::runtime_error("Cannot write " + DstFile.string());
    }
}

// Translates designer rows into schema rows, whose DATA_TYPE is a number kept as text. A null list
// does nothing. Schema_FileName only receives a fresh name here; the file itself is written by
// SaveSchemaTO_Xml_File, under another new name.
void TTable_Operation::GenerateSchemaDataSet(const std::vector<TDesignerRow>* db) {
    if (!db) return;
    Schema_FileName = GenFilename(".Temp", true);
    for (const TDesignerRow& d : *db) {
        TSchemaRow r;
        r.COLUMN_NAME = d.Field_name;
        switch (d.Data_type) {
            // A text field without a size gets 400, which ColumnType later turns into varchar
            // (400).
            case 0: r.DATA_TYPE = "200"; r.CHARACTER_MAXIMUM_LENGTH = d.FSize.value_or(400); break;
            case 1: r.DATA_TYPE = "3"; break;
            case 2: r.DATA_TYPE = "7"; break;
            case 3: r.DATA_TYPE = "134"; break;
            case 4: r.DATA_TYPE = "11"; break;
            case 5: r.DATA_TYPE = "140"; break;
            case 6: r.DATA_TYPE = "128"; break;
            case 7: r.DATA_TYPE = "6"; r.CHARACTER_MAXIMUM_LENGTH = 15; break;
            default: break;
        }
        r.NUMERIC_SCALE = 0;
        r.Field_id = d.Field_id;
        r.IsImage = d.IsImage;
        // The two flags are opposites: Duplicate 0 means that no value may repeat.
        r.ISUnique = d.Duplicate == 0;
        TbSchema.push_back(std::move(r));
    }
}

void TTable_Operation::GenerateSchemaDataSetFromXMLFile(const std::filesystem::path& XMLFileName) {
    const std::vector<TDesignerRow> rows = LoadDesignerFile(XMLFileName);
    GenerateSchemaDataSet(&rows);
}

// Writes the attributes under the names that LoadSchemaFile reads, so a change to one needs the
// same change in the other.
void TTable_Operation::SaveSchemaTO_Xml_File() {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("TableSchema");
    for (const TSchemaRow& r : TbSchema) {
        pugi::xml_node f = root.append_child("Field");
        f.append_attribute("Field_id") = r.Field_id;
        f.append_attribute("DOMAIN_NAME") = r.DOMAIN_NAME.c_str();
        f.append_attribute("COLUMN_NAME") = r.COLUMN_NAME.c_str();
        f.append_attribute("DATA_TYPE") = r.DATA_TYPE.c_str();
        f.append_attribute("CHARACTER_MAXIMUM_LENGTH") = r.CHARACTER_MAXIMUM_LENGTH;
        f.append_attribute("NUMERIC_PRECISION") = unsigned(r.NUMERIC_PRECISION);
        f.append_attribute("NUMERIC_SCALE") = int(r.NUMERIC_SCALE);
        f.append_attribute("IsImage") = r.IsImage;
        f.append_attribute("ISUnique") = r.ISUnique;
    }
    // Each save takes a new name, so an earlier schema file is not overwritten.
    Schema_FileName = GenFilename(".Temp", true);
    if (!doc.save_file(Schema_FileName.c_str())) throw std::runtime_error("Cannot write " + Schema_FileName);
}

void TTable_Operation::LoadSchemaFile(const std::filesystem::path& file) {
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) throw std::runtime_error("Not a schema file: " + file.string());
    // Cleared only once the file has parsed, so a file that is not XML leaves the earlier rows in
    // place. Missing attributes then read as 0, false or empty text.
    TbSchema.clear();
    for (pugi::xml_node f : doc.child("TableSchema").children("Field")) {
        TSchemaRow r;
        r.Field_id = f.attribute("Field_id").as_int();
        r.DOMAIN_NAME = f.attribute("DOMAIN_NAME").value();
        r.COLUMN_NAME = f.attribute("COLUMN_NAME").value();
        r.DATA_TYPE = f.attribute("DATA_TYPE").value();
        r.CHARACTER_MAXIMUM_LENGTH = f.attribute("CHARACTER_MAXIMUM_LENGTH").as_int();
        r.NUMERIC_PRECISION = uint16_t(f.attribute("NUMERIC_PRECISION").as_uint());
        r.NUMERIC_SCALE = int16_t(f.attribute("NUMERIC_SCALE").as_int());
        r.IsImage = f.attribute("IsImage").as_bool();
        r.ISUnique = f.attribute("ISUnique").as_bool();
        TbSchema.push_back(std::move(r));
    }
}

// Keeps a copy of the stream as the current schema file, which GenerateDataSetFromSchema can read
// again later. Failures do not leave as exceptions: the text goes to LastError and the result is
// false.
bool TTable_Operation::LoadTableSchema(std::istream& XMLStream) {
    try {
        Schema_FileName = GenFilename(".Temp", true);
        CopyStreamToFile(XMLStream, Schema_FileName);
        LoadSchemaFile(Schema_FileName);
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

// The column's type in the engine's dialect; the spacing is the generated text's own.
std::string TTable_Operation::ColumnType(const TSchemaRow& row) const {
    const bool server = engine_ == db::EngineType::Postgres;
    const std::string name = GetFieldDataType(std::atoi(row.DATA_TYPE.c_str()));
    if (name == "WChar" || name == "Char" || name == "VarChar" || name == "LongVarChar" || name == "VarWChar") {
        // A length of 50 gives varchar (50), while 0 or less leaves the length out.
        return row.CHARACTER_MAXIMUM_LENGTH > 0 ? " varchar  (" + std::to_string(row.CHARACTER_MAXIMUM_LENGTH) + ")"
                                                : " varchar ";
    }
    if (name == "Boolean") return server ? " " + std::string(schema::kFlagDomain) + " " : " Bit ";
    if (name == "numeric") return " numeric  (" + std::to_string(row.NUMERIC_PRECISION) + ",0)";
    if (name == "MONEY") return server ? " NUMERIC(19,4) " : " MONEY ";
    if (name == "Integer" || name == "SmallInt") return " " + name + " ";
    // On the server the column numbers itself but still accepts a given value, because the
    // identity is BY DEFAULT.
    if (name == "AutoInc") return server ? " INTEGER GENERATED BY DEFAULT AS IDENTITY " : " INTEGER ";
    if (name == "varbinary(max)") return server ? " BYTEA " : " BLOB ";
    if (name == "Single") return " REAL ";
    // From here the type name itself goes into the SQL. A code without a name, such as 1, arrives
    // as "<Unknown>" and is refused here.
    if (!IsPlainName(name)) throw std::invalid_argument("No column type for the data type " + row.DATA_TYPE);
    std::string out = " " + name + " ";
    if (row.NUMERIC_PRECISION > 0) out += " (" + std::to_string(row.NUMERIC_PRECISION) + ")";
    return out;
}

// Names the index after table and column, as in Items_Code_Ko. Only the table is checked here;
// both callers have already passed the column through Plain.
std::string TTable_Operation::UniqueIndexText(std::string_view table, const std::string& column) const {
    const std::string t = Plain(table);
    return "CREATE UNIQUE INDEX " + t + "_" + column + "_Ko\tON " + t + "(" + column + ");";
}

// Builds one CREATE TABLE followed by the unique indexes, which must come after it because they
// refer to the table. With no rows in TbSchema the result is just ";".
std::string TTable_Operation::GenerateSChemaSQLText(std::string_view TBName) {
    const std::string table = Plain(TBName);
    std::string columns, indexes;
    for (size_t i = 0; i < TbSchema.size(); ++i) {
        const TSchemaRow& r = TbSchema[i];
        // The comma goes before every column but the first, so none is left hanging before the
        // closing bracket.
        columns += (i ? "," : "") + Plain(r.COLUMN_NAME) + ColumnType(r) + kCrLf;
        if (r.ISUnique) indexes += (indexes.empty() ? "" : ";") + UniqueIndexText(table, r.COLUMN_NAME);
    }
    std::string out;
    if (!columns.empty()) out = "CREATE TABLE " + table + " (" + kCrLf + columns + ")" + kCrLf;
    return out + ";" + indexes;
}

// Compares TbSchema with the table as it is now. Missing columns are added, while existing ones
// have their type set on the server or must already match in the file database. Table columns that
// TbSchema lacks are left alone.
std::string TTable_Operation::GenerateSChemaUpdateSQLText(Tx11AdoConnection& DBConn, std::string_view TBName) {
    const std::string table = Plain(TBName);
    const std::vector<db::ColumnInfo> existing = DBConn.Db().Columns(table);
    std::string statements, indexes;
    for (const TSchemaRow& r : TbSchema) {
        // Refers to the name inside the row, so TbSchema must not change during the loop.
        const std::string& column = Plain(r.COLUMN_NAME);
        const std::string type = ColumnType(r);
        const db::ColumnInfo* have = nullptr;
        for (const db::ColumnInfo& c : existing)
            if (SameText(c.name, column)) have = &c;
        std::string statement;
        if (!have) {
            statement = "ALTER TABLE " + table + " ADD " + column + type;
        } else if (engine_ == db::EngineType::Postgres) {
            // Written for every existing column, whether or not its type differs.
            statement = "ALTER TABLE " + table + " ALTER COLUMN " + column + " TYPE" + type;
        } else if (!SameText(TrimCopy(have->declaredType), TrimCopy(type))) {
            // The file database cannot change a column's type in place.
            throw TBiTextError({"لا يمكن تغيير نوع الحقل " + column + " في قاعدة بيانات الملف.",
                                "The type of the column " + column + " cannot be changed in the file database."});
        }
        if (!statement.empty()) statements += (statements.empty() ? "" : ";") + statement + kCrLf;
        bool unique = false;
        // A new column cannot have an index yet, so the database is asked only about existing
        // ones. The comma expression runs that query first and then tests the flag it has set.
        if (r.ISUnique && (!have || (CheckIf_FieldIs_Unique(DBConn, table, column, unique), !unique)))
            indexes += (indexes.empty() ? "" : ";") + UniqueIndexText(table, column);
    }
    return statements + ";" + indexes;
}

// Both lists are separated by bars, and a rename is written old.new, so "Qty.Quantity|Nm.Name"
// renames two columns. Drops come first, so a rename can take over the name of a dropped column. A
// column to drop that does not exist is passed over, whereas a rename is written without that
// check.
std::string TTable_Operation::GenerateDeleteRenameSQLText(Tx11AdoConnection& DBConn, std::string_view TBName,
                                                          std::string_view DeletedField,
                                                          std::string_view FieldNameChange) {
    const std::string table = Plain(TBName);
    std::string out;
    for (const std::string& name : SplitBars(DeletedField)) {
        if (FieldExistsInTable(DBConn, table, name)) out += "ALTER TABLE " + table + " DROP COLUMN  " + Plain(name) + ";";
    }
    for (const std::string& pair : SplitBars(FieldNameChange)) {
        // Splits at the first dot; any further dot stays in the new name, which Plain then
        // refuses.
        const size_t dot = pair.find('.');
        if (dot == std::string::npos) throw std::invalid_argument("Not a rename pair: " + pair);
        const std::string from = TrimCopy(pair.substr(0, dot)), to = TrimCopy(pair.substr(dot + 1));
        out += "ALTER TABLE " + table + " RENAME COLUMN " + Plain(from) + " TO " + Plain(to) + ";";
    }
    return out;
}

// Returns the name of an index on this column alone and sets isUnique from it. Empty text with
// isUnique false means there is no such index.
std::string TTable_Operation::CheckIf_FieldIs_Unique(Tx11AdoConnection& DBConn, std::string_view TableName,
                                                     std::string_view FieldName, bool& isUnique) {
    isUnique = false;
    db::Connection& db = DBConn.Db();
    const std::string table = Plain(TableName);
    if (db.Engine() == db::EngineType::Postgres) {
        // Only one-column indexes count, since a unique index over two columns still lets either
        // one repeat. The names are lowered because the server stores unquoted names that way.
        db::RecordSet rs = db.Query(
            "SELECT i.relname, x.indisunique OR x.indisprimary FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
            "JOIN pg_class t ON t.oid = x.indrelid JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = x.indkey[0] "
            "WHERE t.relname = lower(?) AND x.indnatts = 1 AND a.attname = lower(?) ORDER BY i.relname",
            {table, std::string(FieldName)});
        if (rs.Empty()) return {};
        isUnique = rs.Value(0, 1).AsBool();
        return rs.Value(0, 0).AsString();
    }
    db::RecordSet indexes = db.Query("SELECT name, \"unique\", origin FROM pragma_index_list(?)", {table});
    for (size_t i = 0; i < indexes.RowCount(); ++i) {
        const std::string name = indexes.Value(i, 0).AsString();
        db::RecordSet cols = db.Query("SELECT name FROM pragma_index_info(?)", {name});
        // Skips indexes over several columns, for the same reason as in the server's query.
        if (cols.RowCount() != 1 || !SameText(cols.Value(0, 0).AsString(), FieldName)) continue;
        // SQLite reports the origin "pk" for an index that it made for a primary key.
        isUnique = indexes.Value(i, 1).AsBool() || indexes.Value(i, 2).AsString() == "pk";
        return name;
    }
    // A one-column integer key lives in the row id, without an index of its own.
    for (const db::ColumnInfo& c : db.Columns(table)) {
        if (c.primaryKey && SameText(c.name, FieldName)) {
            isUnique = true;
            return "PRIMARY KEY";
        }
    }
    return {};
}

// Inserts the file's rows in one transaction, matching columns by name without regard to case.
// TableExist marks a table that already has rows of its own: the file's AutoNo values are then
// ignored, and binary columns with a companion name column go to picture files. A failure inside
// the try gives false and LastError.
bool TTable_Operation::MigrateDataFromXML(std::string_view TableName, std::istream& XMLStream,
                                          Tx11AdoConnection& DBConn, int UserId, bool TableExist) {
    const std::string copyFile = GenFilename(".Temp", true);
    std::vector<std::filesystem::path> pictures;
    // Shared by both outcomes: the working copy always goes, the pictures only when their rows
    // were not stored. The error code keeps a failed removal from raising.
    auto cleanUp = [&](bool keepPictures) {
        std::error_code ec;
        std::filesystem::remove(copyFile, ec);
        if (!keepPictures)
            for (const auto& p : pictures) std::filesystem::remove(p, ec);
    };
    try {
        const std::string table = Plain(TableName);
        CopyStreamToFile(XMLStream, copyFile);
        pugi::xml_document doc;
        if (!doc.load_file(copyFile.c_str())) throw std::runtime_error("Not a row file");
        db::Connection& db = DBConn.Db();
        std::map<std::string, db::ColumnInfo> target;  // by lower-case name
        for (const db::ColumnInfo& c : db.Columns(table)) target[LowerAscii(c.name)] = c;
        // A missing table shows up as an empty column list.
        if (target.empty()) throw std::runtime_error("No table " + table);
        auto column = [&](const std::string& name) -> const db::ColumnInfo* {
            auto it = target.find(LowerAscii(name));
            return it == target.end() ? nullptr : &it->second;
        };

        db::TransactionGuard unit(db);
        // The number for the first inserted row; k is added for the later ones. With a base of 120
        // the third inserted row counts as 122.
        const int64_t base = TableExist && column("AutoNo") ? DBConn.GetNextID(table, "AutoNo").AsInt64() : 0;
        std::filesystem::path pictureFolder = DBConn.ReadSetting(2, Variant("")).AsString();
        int64_t k = 0;
        const std::optional<TDateParts> today = DecodeDate(Today());
        for (pugi::xml_node row : doc.child("Rows").children("Row")) {
            std::vector<std::string> names;
            db::Params values;
            // A column set twice keeps its first place and takes the later value, so names and
            // values stay in step and no column appears twice in the INSERT.
            auto set = [&](const std::string& name, Variant v) {
                for (size_t i = 0; i < names.size(); ++i)
                    if (SameText(names[i], name)) return void(values[i] = std::move(v));
                names.push_back(Plain(name));
                values.push_back(std::move(v));
            };
            for (pugi::xml_node col : row.children("Col")) {
                const std::string name = col.attribute("name").value();
                // Gives the table's own spelling of the name, which is what goes into the SQL,
                // rather than the spelling in the file.
                const db::ColumnInfo* c = column(name);
                const bool binary = std::string_view(col.attribute("encoding").value()) == "base64";
                const bool null = col.attribute("null").as_bool();
                std::string text = binary ? Base64Decode(col.text().get()) : col.text().get();
                // The file's numbers could collide with those of rows already in the table.
                if (TableExist && SameText(name, "AutoNo")) continue;
                const db::ColumnInfo* pictureName = column(name + "_1");
                // A binary column Photo counts as a picture when the table has a text column
                // Photo_1. The bytes then go to a file, and Photo_1 receives only the file's name,
                // without its folder.
                if (TableExist && binary && pictureName && pictureName->type == db::FieldType::Text) {
                    // Checked only when a picture turns up, so rows without pictures load with no
                    // folder set.
                    if (pictureFolder.empty()) throw std::runtime_error("No picture folder is set");
                    const std::filesystem::path file = pictureFolder / GenFilename("", false);
                    std::ofstream out(file, std::ios::binary);
                    out.write(text.data(), std::streamsize(text.size()));
                    if (!out) throw std::runtime_error("Cannot write the picture " + file.string());
                    // Remembered so that a later failure, even in another row, can remove the file
                    // again.
                    pictures.push_back(file);
                    set(pictureName->name, file.filename().string());
                    if (column("AutoNo")) set("AutoNo", Variant(base + k));
                    continue;
                }
                if (!c) continue;  // a column the table does not have
                if (null) {
                    set(c->name, Variant::Null());
                } else if (binary || c->type == db::FieldType::Blob) {
                    set(c->name, Variant(Blob(text.begin(), text.end())));
                } else {
                    set(c->name, Variant(text));
                }
            }
            // These come after the file's columns, so they replace whatever the file held: the row
            // belongs to UserId, is dated today and counts as not yet printed.
            if (column("User_ID")) set("User_ID", Variant(UserId));
            if (column("Card_Date") && today) set("Card_Date", Variant(EncodeIntDate(today->year, today->month, today->day)));
            if (column("Print_count")) set("Print_count", Variant(0));
            // A row with no column known to the table is skipped and does not use up a number.
            if (names.empty()) continue;
            // Names and question marks are built in the same order as values, which binds each
            // value to its column.
            std::string sql = "INSERT INTO " + table + " (", marks;
            for (size_t i = 0; i < names.size(); ++i) {
                sql += (i ? ", " : "") + names[i];
                marks += i ? ", ?" : "?";
            }
            db.Execute(sql + ") VALUES (" + marks + ")", values);
            ++k;
        }
        // The commit comes before the clean-up that keeps the pictures; if it raises, the catch
        // below removes them.
        unit.Commit();
        cleanUp(true);
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        cleanUp(false);
        return false;
    }
}

// Goes the other way, from the schema file back to designer rows. It replaces the contents of both
// db and TbSchema, then saves the rows to a new designer file and returns its path.
std::string TTable_Operation::GenerateDataSetFromSchema(std::vector<TDesignerRow>& db) {
    db.clear();
    LoadSchemaFile(Schema_FileName);
    int n = 0;
    for (const TSchemaRow& r : TbSchema) {
        ++n;
        TDesignerRow d;
        d.Field_name = r.COLUMN_NAME;
        std::string type = GetFieldDataType(std::atoi(r.DATA_TYPE.c_str()));
        // The domain name is the finer one here: code 135 alone reads as "Time" and gives 3, but
        // with the domain "DBDate" it gives 2.
        if ((type == "Date" || type == "Time") && !r.DOMAIN_NAME.empty()) type = r.DOMAIN_NAME;
        d.Data_type = DesignerType(type);
        d.FSize = r.CHARACTER_MAXIMUM_LENGTH;
        d.IsImage = r.CHARACTER_MAXIMUM_LENGTH == 2048;
        d.Design_order = n;
        // Fields without an id take their position, counted from 1.
        d.Field_id = r.Field_id ? r.Field_id : n;
        d.Duplicate = r.ISUnique ? 0 : 1;
        db.push_back(std::move(d));
    }
    const std::string file = GenFilename(".Temp", true);
    SaveDesignerFile(db, file);
    return file;
}

std::vector<TDesignerRow> TTable_Operation::LoadDesignerFile(const std::filesystem::path& file) {
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) throw std::runtime_error("Not a designer file: " + file.string());
    std::vector<TDesignerRow> rows;
    for (pugi::xml_node f : doc.child("TableDesign").children("Field")) {
        TDesignerRow d;
        d.Field_id = f.attribute("Field_id").as_int();
        d.Field_name = f.attribute("Field_name").value();
        d.Data_type = f.attribute("Data_type").as_int();
        // An absent size stays unset, which GenerateSchemaDataSet treats differently from 0.
        if (f.attribute("FSize")) d.FSize = f.attribute("FSize").as_int();
        d.IsImage = f.attribute("IsImage").as_bool();
        // Without the attribute a field allows duplicates, so no unique index is made for it.
        d.Duplicate = f.attribute("Duplicate").as_int(1);
        d.Design_order = f.attribute("Design_order").as_int();
        rows.push_back(std::move(d));
    }
    return rows;
}

void TTable_Operation::SaveDesignerFile(const std::vector<TDesignerRow>& rows, const std::filesystem::path& file) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("TableDesign");
    for (const TDesignerRow& d : rows) {
        pugi::xml_node f = root.append_child("Field");
        f.append_attribute("Field_id") = d.Field_id;
        f.append_attribute("Field_name") = d.Field_name.c_str();
        f.append_attribute("Data_type") = d.Data_type;
        // Left out when unset, so that LoadDesignerFile can tell no size from a size of 0.
        if (d.FSize) f.append_attribute("FSize") = *d.FSize;
        f.append_attribute("IsImage") = d.IsImage;
        f.append_attribute("Duplicate") = d.Duplicate;
        f.append_attribute("Design_order") = d.Design_order;
    }
    if (!doc.save_file(file.c_str())) throw std::runtime_error("Cannot write " + file.string());
}

}  // namespace tallyra
