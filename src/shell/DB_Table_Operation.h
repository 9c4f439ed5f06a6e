#pragma once
// One table's columns described as data and turned into the engine's DDL: create, add or
// alter, drop and rename, unique indexes; the description saved to and read from files,
// converted to and from the table designer's rows; a table's rows loaded from a row file
// with picture columns written out as picture files.
//
// Files are ours, XML: a schema file (<TableSchema><Field .../></TableSchema>, one Field per
// schema row with the row's fields as attributes), a designer file (<TableDesign>, the same
// with the designer's fields) and a row file (<Rows><Row><Col name="..">text</Col>..</Row>
// </Rows>; a NULL is null="1", binary values are encoding="base64"). Generated files go to
// the program's temp folder under 32 hexadecimal random digits and ".Temp".
//
// Names of tables and columns taken from files or callers become SQL text only when they are
// plain identifiers (ASCII letters, digits, "_", not beginning with a digit); anything else
// is refused with std::invalid_argument.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/Tx11AdoConnection.h"

namespace tallyra {

// A row of the schema data set.
struct TSchemaRow {
    int Field_id = 0;
    std::string DOMAIN_NAME;
    std::string COLUMN_NAME;
    std::string DATA_TYPE;  // the data-type code, as text ("200")
    int CHARACTER_MAXIMUM_LENGTH = 0;
    uint16_t NUMERIC_PRECISION = 0;
    int16_t NUMERIC_SCALE = 0;
    bool IsImage = false;
    bool ISUnique = false;
};

// A row of the table designer's data set. Data_type: 0 text, 1 integer, 2 date, 3 time,
// 4 flag, 5 auto-increment, 6 picture, 7 money; 100 for a type with no designer code.
struct TDesignerRow {
    int Field_id = 0;
    std::string Field_name;
    int Data_type = 0;
    std::optional<int> FSize;
    bool IsImage = false;
    int Duplicate = 1;  // 0: the column needs a unique index
    int Design_order = 0;
};

// The name of a data-type code: 3 "Integer", 200 "VarChar", 140 "AutoInc" ... "<Unknown>".
std::string GetFieldDataType(int FieldType);
// Whether text is a plain identifier.
bool IsPlainName(std::string_view text);
// Whether the table has the column, names compared without regard to case.
bool FieldExistsInTable(Tx11AdoConnection& conn, std::string_view table, std::string_view column);
// The program's temp folder + 32 random hexadecimal digits + ext (FullPath), or the digits
// alone; the folder is not created.
std::string GenTempFileName(std::string_view ext, bool FullPath);
// The picture converted to format 0 GIF, 1 PNG, 2 JPEG (quality 1 to 100), 3 BMP or 4 TIFF,
// written under the temp folder (the program's by default) with a generated name and the
// format's extension; the new file's full name. A format outside 0 to 4 gives "" and writes
// nothing; an unreadable picture throws image::ImageError.
std::string ConvertImageFile(const std::filesystem::path& source, int quality, int format,
                             const std::filesystem::path& tempFolder = {});

class TTable_Operation {
public:
    // programTemp: where generated files go (the program's temp folder by default).
    explicit TTable_Operation(db::EngineType engine, std::filesystem::path programTemp = {});

    std::vector<TSchemaRow> TbSchema;
    std::string Schema_FileName;  // the last schema file written or read

    // Creates the temp folder when missing; 32 upper-case hexadecimal digits of 128 random
    // bits, with FullPath the folder + digits + Ext, without it the digits alone.
    std::string GenFilename(std::string_view Ext, bool FullPath);
    // Writes the stream from its current position into DstFile, 16,384 bytes at a time.
    void CopyStreamToFile(std::istream& sStream, const std::filesystem::path& DstFile);

    void GenerateSchemaDataSet(const std::vector<TDesignerRow>* db);
    void GenerateSchemaDataSetFromXMLFile(const std::filesystem::path& XMLFileName);
    void SaveSchemaTO_Xml_File();
    bool LoadTableSchema(std::istream& XMLStream);

    // DDL in the engine's dialect; throws TBiTextError for a change the engine cannot make.
    std::string GenerateSChemaSQLText(std::string_view TBName);
    std::string GenerateSChemaUpdateSQLText(Tx11AdoConnection& DBConn, std::string_view TBName);
    std::string GenerateDeleteRenameSQLText(Tx11AdoConnection& DBConn, std::string_view TBName,
                                            std::string_view DeletedField, std::string_view FieldNameChange);
    // The name of the first index whose only column is FieldName; isUnique when it is unique
    // or the primary key. "" and false when there is none.
    std::string CheckIf_FieldIs_Unique(Tx11AdoConnection& DBConn, std::string_view TableName,
                                       std::string_view FieldName, bool& isUnique);

    // Loads the row file's rows into TableName as one unit of work: all rows or none (and
    // then none of the picture files it wrote). False with the reason in LastError.
    bool MigrateDataFromXML(std::string_view TableName, std::istream& XMLStream, Tx11AdoConnection& DBConn,
                            int UserId, bool TableExist);
    // Fills the designer rows from the schema file Schema_FileName, saves them as a designer
    // file and returns its name.
    std::string GenerateDataSetFromSchema(std::vector<TDesignerRow>& db);

    // The designer rows of a designer file.
    static std::vector<TDesignerRow> LoadDesignerFile(const std::filesystem::path& file);
    static void SaveDesignerFile(const std::vector<TDesignerRow>& rows, const std::filesystem::path& file);

    std::string LastError;

private:
    std::string ColumnType(const TSchemaRow& row) const;
    std::string UniqueIndexText(std::string_view table, const std::string& column) const;
    void LoadSchemaFile(const std::filesystem::path& file);

    db::EngineType engine_;
    std::filesystem::path temp_;
};

}  // namespace tallyra
