#include "schema/ServerObjects.h"

#include <string_view>

namespace tallyra::schema {
namespace {

// How a column's value is written into the logged statement.
enum class LogValue {
    Number,       // its decimal text, Null when empty
    Text,         // quoted with its quotes doubled, Null when empty
    TextOrEmpty,  // quoted, an empty value as ''
    MinusOne,     // the constant -1 (the user of a replayed item is no local user)
};

struct LoggedColumn {
    std::string name;
    LogValue kind = LogValue::Number;
};
using Columns = std::vector<LoggedColumn>;

struct LogTrigger {
    std::string table;
    std::string deleteName, insertName, updateName;
    Columns deleteKeys;
    Columns insertColumns;
    Columns updateKeys;
    Columns updateColumns;
    bool stockLog = false;  // Items_Stock_Log, with the store of the changed row
};

constexpr LogValue N = LogValue::Number;
constexpr LogValue T = LogValue::Text;

// The replay statements name each table plainly (no brackets) so that either engine can
// run them. Every statement on the stock rows names its store: a delete keyed only by item,
// batch and expiry would empty that item in every store of the replaying installation.
const std::vector<LogTrigger>& LogTriggers() {
    static const std::vector<LogTrigger> triggers{
        {"LUnit",
         "LUnit_Delete_log",
         "LUnit_inserted_Log",
         "LUnit__update_log",
         {{"Item_id", N}},
         {{"Item_id", N}, {"Name_e", T}, {"Name_a", T}},
         {{"Item_id", N}},
         {{"Name_e", T}, {"Name_a", T}}},
        {"Items",
         "Items_Delete_log",
         "Items_inserted_Log",
         "Items_update_Log",
         {{"Item_id", T}},
         {{"Item_id", T},
          {"Name_a", T},
          {"Name_e", T},
          {"Group_id", N},
          {"Unit_id", N},
          {"Use_date", N},
          {"Is_asm", N},
          {"Can_buy", N},
          {"Can_sell", N},
          {"Country_Of_Origin_id", N},
          {"User_Id", LogValue::MinusOne}},
         {{"Item_id", T}},
         {{"Name_a", T},
          {"Name_e", T},
          {"Group_id", N},
          {"Unit_id", N},
          {"Use_date", N},
          {"Is_asm", N},
          {"Can_buy", N},
          {"Can_sell", N},
          {"Country_Of_Origin_id", N}}},
        {"IGroups",
         "IGroup_Delete_log",
         "IGroup_inserted_Log",
         "IGroup_update_Log",
         {{"Group_id", N}},
         {{"Group_id", N}, {"Group_name", T}, {"Group_name_e", T}, {"Parent_id", N}},
         {{"Group_id", N}},
         {{"Group_name", T}, {"Group_name_e", T}, {"Parent_id", N}}},
        {"Items_alter",
         "Items_alter_Delete_log",
         "Items_alter__inserted_Log",
         "Items_alter__log_update",
         {{"Item_id", T}, {"Alter_id", T}},
         {{"Item_id", T}, {"Alter_id", T}, {"Remarks", LogValue::TextOrEmpty}},
         {{"Alter_id", T}, {"Item_id", T}},
         {{"Remarks", LogValue::TextOrEmpty}}},
        {"Items_asm",
         "Items_asm_Delete_log",
         "Items_asm__inserted_Log",
         "Items_asm__log_update",
         {{"Item_id", T}, {"Asm_id", T}},
         {{"Item_id", T}, {"Asm_id", T}, {"Qty", N}},
         {{"Asm_id", T}, {"Item_id", T}},
         {{"Qty", N}}},
        {"Items_Barcode",
         "Items_Barcode_Delete_log",
         "Items_Barcode__inserted_Log",
         "Items_Barcode__log_update",
         {{"Item_ID", T}, {"BarCode", T}},
         {{"Item_ID", T}, {"BarCode", T}},
         {{"BarCode", T}, {"Item_ID", T}},
         {{"BarCode", T}}},
        {"Items_prices",
         "Items_prices_Delete_log",
         "Items_prices__inserted_Log",
         "Items_prices__log_update",
         {{"Item_id", T}, {"Unit_id", N}, {"Batch_ID", N}, {"Exp_Date", N}},
         {{"Item_id", T}, {"Unit_id", N}, {"Batch_ID", N}, {"Exp_Date", N}, {"Purch_Price", N}, {"Sales_Price", N}},
         {{"Item_id", T}, {"Unit_id", N}, {"Batch_ID", N}, {"Exp_Date", N}},
         {{"Purch_Price", N}, {"Sales_Price", N}}},
        {"Items_stock",
         "Items_stock_Delete_log",
         "Items_stock__inserted_Log",
         "Items_stock__log_update",
         {{"Item_id", T}, {"Store_id", N}, {"Batch_id", N}, {"Exp_date", N}},
         {{"Item_id", T},
          {"Store_id", N},
          {"Batch_id", N},
          {"Exp_date", N},
          {"Qty_in", N},
          {"Qty_out", N},
          {"Qty_book", N}},
         {{"Item_id", T}, {"Store_id", N}, {"Batch_id", N}, {"Exp_date", N}},
         {{"Qty_in", N}, {"Qty_out", N}, {"Qty_book", N}},
         true},
        {"Items_units",
         "Items_units_Delete_log",
         "Items_units__inserted_Log",
         "Items_units__log_update",
         {{"Item_id", T}, {"Unit_id", N}},
         {{"Item_id", T}, {"Unit_id", N}, {"Qty", N}, {"Cost", N}, {"Price", N}},
         {{"Item_id", T}, {"Unit_id", N}},
         {{"Qty", N}, {"Cost", N}, {"Price", N}}},
    };
    return triggers;
}

// A PL/pgSQL expression giving the SQL text of row.column as the replay statement writes
// it. Quotes inside a text are doubled, so a name with an apostrophe replays intact, and
// numbers are written in full (money keeps its four decimals).
std::string ValueText(std::string_view row, const LoggedColumn& c) {
    const std::string ref = std::string(row) + "." + c.name;
    switch (c.kind) {
        case LogValue::Number:
            return "COALESCE(" + ref + "::text, 'Null')";
        case LogValue::Text:
            return "COALESCE('''' || replace(" + ref + "::text, '''', '''''') || '''', 'Null')";
        case LogValue::TextOrEmpty:
            return "('''' || replace(COALESCE(" + ref + "::text, ''), '''', '''''') || '''')";
        case LogValue::MinusOne:
            return "'-1'";
    }
    return {};
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// "'(Item_id = ' || <value> || ') and (Unit_id = ' || <value> || ')'"
std::string Conditions(std::string_view row, const Columns& keys) {
    std::string out;
    for (size_t i = 0; i < keys.size(); ++i) {
        out +=
            Quoted(std::string(i ? ") and (" : "(") + keys[i].name + " = ") + " || " + ValueText(row, keys[i]) + " || ";
    }
    return out + "')'";
}

// The function body around the statement text s: one log row per changed row.
std::string TriggerFunction(const LogTrigger& t, const std::string& name, std::string_view storeRow,
                            const std::string& buildStatement) {
    std::string logInsert =
        t.stockLog ? "INSERT INTO Items_Stock_Log (Store_Id, Ch_date, Ch_Time, SQL_Batch) VALUES (" +
                         std::string(storeRow) + ".Store_id, ch_date, ch_time, s);"
                   : std::string("INSERT INTO Items_Log (Ch_Date, Ch_Time, SQL_Batch) VALUES (ch_date, ch_time, s);");
    return "CREATE OR REPLACE FUNCTION " + name +
           "() RETURNS trigger LANGUAGE plpgsql AS $body$\n"
           "DECLARE\n"
           "    t timestamp := clock_timestamp()::timestamp;\n"
           "    ch_date integer := to_char(t, 'YYYYMMDD')::integer;\n"
           // hour, minute, second and millisecond side by side: an ordering aid, not hhmmss
           "    ch_time integer := extract(hour from t)::integer * 1000000 + extract(minute from t)::integer * 10000\n"
           "        + floor(extract(second from t))::integer * 100 + floor(extract(microseconds from t) / "
           "1000)::integer % 1000;\n"
           "    s text;\n"
           "BEGIN\n" +
           buildStatement + "    " + logInsert +
           "\n"
           "    RETURN NULL;\n"
           "END\n"
           "$body$";
}

std::string DeleteFunction(const LogTrigger& t) {
    return TriggerFunction(
        t, t.deleteName, "OLD",
        "    s := 'Delete from " + t.table + " where ' || " + Conditions("OLD", t.deleteKeys) + ";\n");
}

std::string InsertFunction(const LogTrigger& t) {
    std::string names, values;
    for (size_t i = 0; i < t.insertColumns.size(); ++i) {
        names += (i ? ", " : "") + t.insertColumns[i].name;
        values += (i ? " || ', ' || " : "") + ValueText("NEW", t.insertColumns[i]);
    }
    return TriggerFunction(
        t, t.insertName, "NEW",
        "    s := 'Insert Into " + t.table + " (" + names + ") Values (' || " + values + " || ')';\n");
}

// Sets the logged columns, and a key column too when the update changed it, where the old
// key stands. Each row is logged on its own, so statements that change many rows log them all.
std::string UpdateFunction(const LogTrigger& t) {
    std::string body = "    s := 'Update " + t.table + " Set ";
    for (size_t i = 0; i < t.updateColumns.size(); ++i) {
        body += std::string(i ? " || ', " : "") + t.updateColumns[i].name + " = ' || " +
                ValueText("NEW", t.updateColumns[i]);
    }
    body += ";\n";
    for (const LoggedColumn& key : t.updateKeys) {
        bool alreadySet = false;
        for (const LoggedColumn& c : t.updateColumns) alreadySet = alreadySet || c.name == key.name;
        if (alreadySet) continue;
        body += "    IF NEW." + key.name + " IS DISTINCT FROM OLD." + key.name + " THEN\n        s := s || ', " +
                key.name + " = ' || " + ValueText("NEW", key) + ";\n    END IF;\n";
    }
    body += "    s := s || ' where ' || " + Conditions("OLD", t.updateKeys) + ";\n";
    return TriggerFunction(t, t.updateName, "NEW", body);
}

void AddTrigger(std::vector<std::string>& out, const LogTrigger& t, const std::string& name, std::string_view event,
                std::string function) {
    out.push_back("DROP TRIGGER IF EXISTS " + name + " ON " + t.table);
    out.push_back(std::move(function));
    out.push_back("CREATE TRIGGER " + name + " AFTER " + std::string(event) + " ON " + t.table +
                  " FOR EACH ROW EXECUTE FUNCTION " + name + "()");
}

// The hour and minute texts of the two time functions: with ShowAM 1 a 12-hour clock and
// its suffix ("a"/"p", in Arabic "ص"/"م"), both parts on two digits.
constexpr std::string_view kTimeText = R"(    IF ShowAM = 1 THEN
        IF h > 11 THEN
            suffix := CASE WHEN RightLeft = 1 THEN 'م' ELSE 'p' END;
        ELSE
            suffix := CASE WHEN RightLeft = 1 THEN 'ص' ELSE 'a' END;
        END IF;
        IF h > 12 THEN
            h := h - 12;
        END IF;
    END IF;
    RETURN CASE WHEN h < 10 THEN '0' ELSE '' END || h::text || ':' || CASE WHEN m < 10 THEN '0' ELSE '' END || m::text
        || suffix;
)";

std::string TimeFunction(std::string_view name, std::string_view hour, std::string_view minute) {
    return "CREATE OR REPLACE FUNCTION " + std::string(name) +
           "(FValue integer, ShowAM integer, RightLeft integer) RETURNS varchar LANGUAGE plpgsql IMMUTABLE AS "
           "$body$\n"
           "DECLARE\n"
           "    h integer;\n"
           "    m integer;\n"
           "    suffix varchar := '';\n"
           "BEGIN\n"
           "    IF FValue IS NULL OR FValue <= 0 THEN\n"
           "        RETURN '';\n"
           "    END IF;\n"
           "    h := " +
           std::string(hour) +
           ";\n"
           "    m := " +
           std::string(minute) + ";\n" + std::string(kTimeText) +
           "END\n"
           "$body$";
}

}  // namespace

std::vector<std::string> LogTriggerStatements() {
    std::vector<std::string> out;
    for (const LogTrigger& t : LogTriggers()) {
        AddTrigger(out, t, t.deleteName, "DELETE", DeleteFunction(t));
        AddTrigger(out, t, t.insertName, "INSERT", InsertFunction(t));
        AddTrigger(out, t, t.updateName, "UPDATE", UpdateFunction(t));
    }
    return out;
}

std::vector<std::string> LogTriggerNames() {
    std::vector<std::string> names;
    for (const LogTrigger& t : LogTriggers()) {
        names.insert(names.end(), {t.deleteName, t.insertName, t.updateName});
    }
    return names;
}

std::vector<std::string> ServerFunctionStatements() {
    std::vector<std::string> out;
    // dd/mm/yyyy (0) or yyyy/mm/dd (1); any other direction, or a value that is not an
    // eight-digit date (0 for none), comes back as its digits.
    out.push_back(R"(CREATE OR REPLACE FUNCTION IntToDateStr(pDate integer, RightLeft integer) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $body$
DECLARE
    s varchar := pDate::text;
BEGIN
    IF length(s) <> 8 THEN
        RETURN s;
    ELSIF RightLeft = 0 THEN
        RETURN substr(s, 7, 2) || '/' || substr(s, 5, 2) || '/' || substr(s, 1, 4);
    ELSIF RightLeft = 1 THEN
        RETURN substr(s, 1, 4) || '/' || substr(s, 5, 2) || '/' || substr(s, 7, 2);
    END IF;
    RETURN s;
END
$body$)");
    // A time hhmm: hours are what stands before the last two digits, so 0030 is 00:30.
    out.push_back(TimeFunction("sp_IntToTimeStr", "FValue / 100", "FValue % 100"));
    out.push_back(TimeFunction("sp_MinIndexToTimeStr", "FValue / 60", "FValue % 60"));
    out.push_back(R"(CREATE OR REPLACE FUNCTION DayName(DayNo integer, RightLeft integer) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $body$
BEGIN
    IF RightLeft = 1 THEN
        RETURN CASE DayNo WHEN 1 THEN 'السبت' WHEN 2 THEN 'الاحد' WHEN 3 THEN 'الاثنين' WHEN 4 THEN 'الثلاثاء'
            WHEN 5 THEN 'الاربعاء' WHEN 6 THEN 'الخميس' WHEN 7 THEN 'الجمعة' ELSE '' END;
    END IF;
    RETURN CASE DayNo WHEN 1 THEN 'Saturday' WHEN 2 THEN 'Sunday' WHEN 3 THEN 'Monday' WHEN 4 THEN 'Tuesday'
        WHEN 5 THEN 'Wednesday' WHEN 6 THEN 'Thursday' WHEN 7 THEN 'Friday' ELSE '' END;
END
$body$)");
    // Saturday 1 to Friday 7. A Hijri date goes through the program's own tabular Hijri
    // calendar (day count of the year 1 March 2000 = 730182), so a date shows the same
    // week day in the reports as on the screens. No date, or a day its month lacks, gives
    // Null.
    out.push_back(R"(CREATE OR REPLACE FUNCTION DateDayNo(pDate integer, Hijri integer) RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $body$
DECLARE
    y integer := pDate / 10000;
    m integer := pDate / 100 % 100;
    d integer := pDate % 100;
    g date;
BEGIN
    IF pDate IS NULL OR m < 1 OR m > 12 OR d < 1 OR y < 1 THEN
        RETURN NULL;
    END IF;
    IF Hijri = 1 THEN
        IF d > 30 THEN
            RETURN NULL;
        END IF;
        g := date '2000-03-01' + ((((y - 1) * 10631 + 14) / 30 + d + ((m - 1) * 59 + 1) / 2 + 227015) - 730182);
    ELSE
        IF y > 9999 OR d > extract(day from make_date(y, m, 1) + interval '1 month - 1 day') THEN
            RETURN NULL;
        END IF;
        g := make_date(y, m, d);
    END IF;
    RETURN (extract(dow from g)::integer + 1) % 7 + 1;
END
$body$)");
    out.push_back(
        R"(CREATE OR REPLACE FUNCTION DateDayName(pDate integer, Hijri integer, RightLeft integer) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $body$
BEGIN
    RETURN DayName(DateDayNo(pDate, Hijri), RightLeft);
END
$body$)");
    return out;
}

}  // namespace tallyra::schema
