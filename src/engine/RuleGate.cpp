#include "engine/RuleGate.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "engine/RuleGateRules.h"
#include "engine/ServerRoutines.h"
#include "engine/StockLaterDays.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/db/UnitGate.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

namespace {

using gate::GateRules;
using gate::RecordedTables;
using gate::TGateRule;
using gate::TKeyRecord;
using gate::TRecordedTable;

// What the server's failed check carries ahead of the breach it names.
constexpr std::string_view kBreachMark = "tallyra-gate:";
// The server's triggers are named for what they record: a program that records other keys
// (a rule added, a table recorded anew) finds none of its own in a database an earlier one
// armed, and replaces that one's.
constexpr const char* kServerTriggerPrefix = "tallyra_gate_";

constexpr const char* kKeysColumns =
    "kind VARCHAR(12) NOT NULL, k1 INTEGER NOT NULL, k2 INTEGER NOT NULL, k3 INTEGER NOT NULL, k4 INTEGER NOT "
    "NULL, k5 INTEGER NOT NULL, t VARCHAR(40) NOT NULL, was NUMERIC(19, 4), PRIMARY KEY (kind, k1, k2, k3, k4, k5, "
    "t)";

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The values of one key of a row ("OLD" or "NEW"), as the columns of gate_keys; a row as
// stored (the one an update or a delete finds) gives the figure it holds itself where the
// record reads it there.
std::string RecordValues(const TKeyRecord& record, const std::string& row) {
    const auto over = [&](const char* sql) { return ReplaceAll(sql, "{r}", row); };
    const char* was = row == "OLD" && record.wasOfRow ? record.wasOfRow : record.was;
    std::string values = std::string("'") + record.kind + "' AS kind";
    int at = 0;
    for (const char* key : record.keys)
        values += ", " + (key ? "COALESCE(" + over(key) + ", 0)" : std::string("0")) + " AS k" + std::to_string(++at);
    values += ", " + (record.text ? "COALESCE(" + over(record.text) + ", '')" : std::string("''")) + " AS t";
    values += ", " + (was ? over(was) : std::string("NULL")) + " AS was";
    return values;
}

// A record's condition over one row ("OLD" or "NEW"); an update's new row reads the row as
// it was as "{o}".
std::string RowCondition(const char* when, const std::string& row) {
    return ReplaceAll(ReplaceAll(when, "{o}", "OLD"), "{r}", row);
}

// The columns of the row that a record's key is made of: its numbers, its text and its
// condition (the figure it keeps as it was is no part of the key).
std::vector<std::string> KeyColumns(const TKeyRecord& record) {
    std::set<std::string> columns;
    std::vector<const char*> parts(record.keys.begin(), record.keys.end());
    parts.push_back(record.text);
    parts.push_back(record.when);
    parts.push_back(record.whenUpdated);
    constexpr std::string_view row = "{r}.";
    for (const char* part : parts) {
        if (!part) continue;
        const std::string_view sql = part;
        for (size_t at = sql.find(row); at != std::string_view::npos; at = sql.find(row, at + 1)) {
            size_t end = at + row.size();
            while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_')) ++end;
            columns.insert(Lower(std::string(sql.substr(at + row.size(), end - at - row.size()))));
        }
    }
    return {columns.begin(), columns.end()};
}

// Whether the database holds every table a record reads (all of them without a list).
bool RecordReadable(const TKeyRecord& record, const std::set<std::string>* tables) {
    return !tables || std::all_of(record.reads.begin(), record.reads.end(),
                                  [&](const char* read) { return tables->count(Lower(read)) > 0; });
}

// Walks `sql` and calls `atTop` at each place outside quotes and brackets (a closing
// bracket's own place included), in order, until it answers false.
template <typename AtTop>
void ForEachPlaceAtTop(const std::string& sql, AtTop atTop) {
    int depth = 0;
    bool quoted = false;
    for (size_t at = 0; at < sql.size(); ++at) {
        if (sql[at] == '\'') quoted = !quoted;
        if (quoted) continue;
        if (sql[at] == '(') ++depth;
        if (sql[at] == ')') --depth;
        if (depth == 0 && !atTop(at)) return;
    }
}

// The conditions a condition is the conjunction of, at its top (outside brackets, quotes
// and CASE ... END); the condition itself where its top is not a conjunction.
std::vector<std::string> Conjuncts(const std::string& sql) {
    const auto inName = [&](size_t at) {
        return at < sql.size() &&
               (std::isalnum(static_cast<unsigned char>(sql[at])) || sql[at] == '_' || sql[at] == '.');
    };
    const auto word = [&](size_t at, std::string_view w) {
        return sql.compare(at, w.size(), w) == 0 && (at == 0 || !inName(at - 1)) && !inName(at + w.size());
    };
    std::vector<std::string> parts;
    int cases = 0;
    size_t from = 0;
    bool disjunction = false;
    ForEachPlaceAtTop(sql, [&](size_t at) {
        if (word(at, "CASE")) ++cases;
        if (word(at, "END")) --cases;
        if (cases != 0) return true;
        if (word(at, "OR")) {
            disjunction = true;
            return false;
        }
        if (word(at, "AND")) {
            parts.push_back(sql.substr(from, at - 1 - from));
            from = at + 4;
        }
        return true;
    });
    if (disjunction) return {sql};
    parts.push_back(sql.substr(from));
    return parts;
}

// Whether a record's part reads a table (or the keys recorded): the server then runs it as
// a statement of its own, where a test of the row alone is worked out without one.
bool ReadsATable(const char* sql) { return sql && std::string_view(sql).find("SELECT") != std::string_view::npos; }

// A statement run where a condition holds. A condition that reads a table is a statement of
// its own for the server at every row, true or not (a header's test of a lower net, a
// line's of its bought invoice's first touch): the parts of it that read the row alone are
// tested first, without one, and most rows go no further.
// A condition's conjuncts that read the row alone, and those that read a table, each joined
// again by AND (either empty where it has none).
struct TRowAndTableParts {
    std::string plain, reading;
};
TRowAndTableParts RowAndTableParts(const std::string& when) {
    TRowAndTableParts out;
    for (const std::string& part : Conjuncts(when)) {
        std::string& into = ReadsATable(part.c_str()) ? out.reading : out.plain;
        into += (into.empty() ? "" : " AND ") + part;
    }
    return out;
}

std::string Guarded(const std::string& when, const std::string& statement) {
    const auto [plain, reading] = RowAndTableParts(when);
    if (plain.empty() || reading.empty()) return "IF " + when + " THEN " + statement + " END IF;";
    return "IF " + plain + " THEN IF " + reading + " THEN " + statement + " END IF; END IF;";
}

// The kinds of key some record reads back from the keys recorded, or records with a figure
// as it was: a key of such a kind is recorded at the row, in the order the rows come.
const std::set<std::string>& KindsKeptInOrder() {
    static const std::set<std::string> kinds = [] {
        std::set<std::string> out;
        constexpr std::string_view mark = "kind = '";
        for (const TRecordedTable& table : RecordedTables())
            for (const TKeyRecord& record : table.records) {
                if (record.was || record.wasOfRow) out.insert(record.kind);
                std::vector<const char*> parts(record.keys.begin(), record.keys.end());
                for (const char* part :
                     {record.text, record.was, record.when, record.wasOfRow, record.whenWas, record.whenUpdated})
                    parts.push_back(part);
                for (const char* part : parts) {
                    if (!part) continue;
                    const std::string_view sql = part;
                    for (size_t at = sql.find(mark); at != std::string_view::npos; at = sql.find(mark, at + 1)) {
                        const size_t from = at + mark.size(), to = sql.find('\'', from);
                        if (to != std::string_view::npos) out.insert(std::string(sql.substr(from, to - from)));
                    }
                }
            }
        return out;
    }();
    return kinds;
}

// A record the server takes of a statement's added rows all at once, after it: one that
// reads nothing but the row, keeps no figure, and whose kind no record reads back nor keeps
// a figure of (so that what the rows before it recorded, and in what order, is the same).
// A document's lines then cost the server one statement for all of them, not one a line.
bool AddedTogether(const TKeyRecord& record) {
    if (record.was || KindsKeptInOrder().count(record.kind)) return false;
    std::vector<const char*> parts(record.keys.begin(), record.keys.end());
    parts.push_back(record.text);
    parts.push_back(record.when);
    return std::none_of(parts.begin(), parts.end(),
                        [](const char* part) { return part && ReadsATable(gate::ForTheServer(part).c_str()); });
}

// The statements of the records the server's trigger function holds for a row. A row that
// names no such key is passed over by the function's own test: a statement started for
// nothing costs the server more than the test, and a table's trigger holds several for
// every row it fires on. The row before an update or a delete ("OLD") is the row as stored,
// and a figure of its own is read off it (a trigger fires before the change). The records
// taken of added rows together (AddedTogether) are the row's on an update alone.
std::string ServerRecordStatements(const TRecordedTable& table, const std::string& row,
                                   const std::set<std::string>* tables = nullptr) {
    std::string body;
    for (const TKeyRecord& record : table.records) {
        if (!RecordReadable(record, tables)) continue;
        const std::string insert = "INSERT INTO pg_temp.gate_keys (kind, k1, k2, k3, k4, k5, t, was) SELECT " +
                                   RecordValues(record, row) + " ON CONFLICT DO NOTHING;";
        const auto inserted = [&](const char* when) {
            return when ? Guarded(gate::ForTheServer(RowCondition(when, row)), insert) : insert;
        };
        const bool together = row == "NEW" && AddedTogether(record);
        std::string statement = gate::ForTheServer(
            row == "OLD"                         ? inserted(record.whenWas ? record.whenWas : record.when)
            : together                           ? inserted(record.whenUpdated ? record.whenUpdated : record.when)
            : row == "NEW" && record.whenUpdated ? "IF TG_OP = 'UPDATE' THEN " + inserted(record.whenUpdated) +
                                                       " ELSE " + inserted(record.when) + " END IF;"
                                                 : inserted(record.when));
        // An update that leaves a key's columns as they were names the key its row named
        // before, which the trigger has just recorded (or passed over alike).
        if (row == "NEW") {
            std::string before, after;
            for (const std::string& column : KeyColumns(record)) {
                before += (before.empty() ? "" : ", ") + std::string("OLD.") + column;
                after += (after.empty() ? "" : ", ") + std::string("NEW.") + column;
            }
            const std::string changed =
                before.empty() ? "FALSE" : "ROW(" + before + ") IS DISTINCT FROM ROW(" + after + ")";
            if (together && before.empty()) continue;
            statement = together ? "IF TG_OP = 'UPDATE' THEN IF " + changed + " THEN " + statement + " END IF; END IF;"
                                 : "IF (CASE WHEN TG_OP = 'UPDATE' THEN " + changed + " ELSE TRUE END) THEN " +
                                       statement + " END IF;";
        }
        body += statement + " ";
    }
    return body;
}

// The one statement that records the keys of a statement's added rows (the transition
// table `gate_added`) that are taken together; none where the table has no such record.
std::string ServerAddedStatement(const TRecordedTable& table, const std::set<std::string>* tables) {
    std::string arms;
    constexpr const char* added = "gate_added";
    for (const TKeyRecord& record : table.records)
        if (RecordReadable(record, tables) && AddedTogether(record))
            arms += (arms.empty() ? "" : " UNION ALL ") + std::string("SELECT ") + RecordValues(record, added) +
                    " FROM gate_added" + (record.when ? " WHERE " + RowCondition(record.when, added) : "");
    if (arms.empty()) return "";
    return gate::ForTheServer(
        "INSERT INTO pg_temp.gate_keys (kind, k1, k2, k3, k4, k5, t, was) SELECT kind, k1, k2, "
        "k3, k4, k5, t, NULL FROM (" +
        arms + ") r ON CONFLICT DO NOTHING;");
}

// The condition of a record over a row of a file trigger ("OLD": the row as it was, an
// update's or a delete's; "NEW": the row inserted, or the row an update makes of it where
// `updated`); none where it records every row.
std::optional<std::string> FileRecordWhen(const TKeyRecord& record, const std::string& row, bool updated) {
    const char* when = row == "OLD" && record.whenWas                  ? record.whenWas
                       : row == "NEW" && updated && record.whenUpdated ? record.whenUpdated
                                                                       : record.when;
    return when ? std::optional<std::string>(when) : std::nullopt;
}

// Whether a record's condition reads the keys recorded already (a figure taken at a key's
// first touch only). The file database runs a statement that reads the table it inserts
// into by building its rows in a list of their own first, a few microseconds of every row
// written (every line of a booking, for its invoice's purchase key); such a record is the
// condition of a trigger of its own, which the row's statement tests before running it.
bool ReadsRecordedKeys(const std::optional<std::string>& when) {
    return when && when->find("gate_keys") != std::string::npos;
}

std::string FileInsertOf(const std::string& keys) {
    return "INSERT INTO gate_keys (kind, k1, k2, k3, k4, k5, t, was) SELECT kind, k1, k2, k3, k4, k5, t, was FROM (" +
           keys + ") WHERE TRUE ON CONFLICT DO NOTHING;";
}

// The one statement of a file trigger: every key a row ("OLD" or "NEW") names, but those of
// records whose condition reads the keys, each recorded once with the figure of its first
// touch. A trigger's statements each cost the file database a few microseconds whether they
// record or not, and a document's header holds a dozen records; one statement holds them
// all. The file database lets the statement that fired a trigger override a trigger
// statement's OR clause, but not its upsert: a key recorded already, or named twice here,
// keeps its first figure whatever conflict clause the writing statement carries. The WHERE
// keeps the upsert apart from the SELECT.
std::string FileRecordStatement(const TRecordedTable& table, const std::string& row, bool updated,
                                const std::set<std::string>& tables) {
    std::string keys;
    for (const TKeyRecord& record : table.records) {
        const std::optional<std::string> when = FileRecordWhen(record, row, updated);
        if (!RecordReadable(record, &tables) || ReadsRecordedKeys(when)) continue;
        keys += (keys.empty() ? "SELECT " : " UNION ALL SELECT ") + RecordValues(record, row) +
                (when ? " WHERE " + RowCondition(when->c_str(), row) : "");
    }
    return keys.empty() ? "" : FileInsertOf(keys);
}

// The columns of a table (as the database holds them) an update must write for the file's
// trigger to fire: every one but those no rule reads; none where the table lists none, and
// every update fires it. (The server's trigger tells such an update itself.)
std::vector<std::string> FiringColumns(db::Connection& conn, const TRecordedTable& table) {
    std::vector<std::string> columns;
    if (table.unread.empty()) return columns;
    for (const db::ColumnInfo& column : conn.Columns(table.table))
        if (std::none_of(table.unread.begin(), table.unread.end(),
                         [&](const char* unread) { return Lower(unread) == Lower(column.name); }))
            columns.push_back(column.name);
    return columns;
}

// An update's event in a trigger's definition, of the columns given.
std::string UpdateEvent(const std::vector<std::string>& columns) {
    std::string event = "UPDATE";
    for (size_t i = 0; i < columns.size(); ++i) event += (i ? ", \"" : " OF \"") + columns[i] + "\"";
    return event;
}

// The name of the file trigger of a table's event; an update's of given columns carries
// their fingerprint, so that the columns of a table altered since are fired on by a
// trigger of their own.
std::string FileTriggerName(const TRecordedTable& table, const char* event, const std::vector<std::string>& columns) {
    std::string name = std::string("tallyra_gate_") + Lower(table.table) + "_" + Lower(event);
    if (!columns.empty()) name += "_" + Fingerprint(UpdateEvent(columns));
    return name;
}

// A row's value tested against a list of constants ("NEW.Trans_type IN (5, 7)"), written
// as comparisons ("(NEW.Trans_type = 5 OR NEW.Trans_type = 7)"): the file database builds a
// list's lookup table afresh at every run of a trigger, which cost a voucher's update three
// times the update itself. A list over a table's column is left as it is (an index may
// seek it). NOT IN becomes its conjunction of differences; NULL comes out as it did.
std::string RowListsAsComparisons(const std::string& sql) {
    const auto nameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::string out;
    size_t done = 0;
    for (size_t at = 0; at < sql.size(); ++at) {
        const std::string_view rest = std::string_view(sql).substr(at);
        if (!(rest.starts_with("OLD.") || rest.starts_with("NEW.")) || (at > 0 && nameChar(sql[at - 1]))) continue;
        size_t end = at + 4;
        while (end < sql.size() && nameChar(sql[end])) ++end;
        const std::string value = sql.substr(at, end - at);
        const std::string_view after = std::string_view(sql).substr(end);
        const bool negated = after.starts_with(" NOT IN (");
        if (!negated && !after.starts_with(" IN (")) continue;
        const size_t open = end + (negated ? 8 : 4), close = sql.find(')', open);
        if (close == std::string::npos) continue;
        const std::string list = sql.substr(open + 1, close - open - 1);
        // Numbers alone: a quoted constant may hold a bracket or a comma of its own.
        if (list.empty() || list.find_first_not_of("0123456789-, ") != std::string::npos) continue;
        std::string tests;
        for (size_t from = 0; from <= list.size();) {
            size_t comma = list.find(',', from);
            if (comma == std::string::npos) comma = list.size();
            std::string item = list.substr(from, comma - from);
            item.erase(0, item.find_first_not_of(' '));
            item.erase(item.find_last_not_of(' ') + 1);
            tests += (tests.empty() ? "" : negated ? " AND " : " OR ") + value + (negated ? " <> " : " = ") + item;
            from = comma + 1;
        }
        out += sql.substr(done, at - done) + "(" + tests + ")";
        done = close + 1;
        at = close;
    }
    return out + sql.substr(done);
}

// A temporary trigger of the file database: its name, and the statement that makes it.
struct TFileTrigger {
    std::string name, sql;
};

// The file database: temporary triggers of this connection alone, before each change so
// that a figure recorded as it was is read before the change. An update records the keys
// its row named before it, and those it names after it from a trigger of their own that
// fires only on an update that sets a column some key is made of: one that sets none names
// the keys it named before, just recorded with the same figures, and the file database then
// neither compiles nor runs their records (an update of a stock row's quantities, a
// header's totals). The server's trigger passes them over alike, by its own test. An update
// of none but the columns no rule reads (`firing` names the others) fires none of them. A
// record whose condition reads the keys recorded is a trigger of its own beside its event's
// (named after it), run only where the row meets the condition.
std::vector<TFileTrigger> FileTriggers(const TRecordedTable& table, const std::set<std::string>& tables,
                                       const std::vector<std::string>& firing) {
    std::vector<TFileTrigger> out;
    const auto trigger = [&](const std::string& name, const std::string& event, const std::string& row,
                             bool updated = false) {
        const auto make = [&](const std::string& named, const std::string& when, const std::string& body) {
            out.push_back(
                {named, RowListsAsComparisons("CREATE TEMP TRIGGER IF NOT EXISTS " + named + " BEFORE " + event +
                                              " ON main." + table.table + (when.empty() ? "" : " WHEN " + when) +
                                              " BEGIN " + body + " END")});
        };
        if (const std::string body = FileRecordStatement(table, row, updated, tables); !body.empty())
            make(name, "", body);
        int guarded = 0;
        for (const TKeyRecord& record : table.records) {
            const std::optional<std::string> when = FileRecordWhen(record, row, updated);
            if (RecordReadable(record, &tables) && ReadsRecordedKeys(when))
                make(name + "_" + record.kind + std::to_string(++guarded), RowCondition(when->c_str(), row),
                     FileInsertOf("SELECT " + RecordValues(record, row)));
        }
    };
    std::set<std::string> keyColumns;
    for (const TKeyRecord& record : table.records)
        if (RecordReadable(record, &tables))
            for (const std::string& column : KeyColumns(record)) keyColumns.insert(column);
    std::string setting;
    for (const std::string& column : keyColumns) setting += (setting.empty() ? "" : ", ") + column;
    trigger(FileTriggerName(table, "INSERT", {}), "INSERT", "NEW");
    trigger(FileTriggerName(table, "UPDATE", firing), UpdateEvent(firing), "OLD");
    // Named apart from the update's trigger, which a table altered since replaces.
    if (!setting.empty())
        trigger("tallyra_gate_" + Lower(table.table) + "_keys_update", "UPDATE OF " + setting, "NEW", true);
    trigger(FileTriggerName(table, "DELETE", {}), "DELETE", "OLD");
    return out;
}

// An update of none but the columns no rule reads passes the records by. The server tells
// it inside the function: a trigger that names the columns it fires on holds each of them,
// and a later version's upgrade could no longer alter one's type. The new row with those
// columns put back as they were is the row as it was, or the update wrote something else;
// compared as rows of the table's type, where the rows made into documents cost the server
// as much again as the update itself.
std::string ServerUnreadDeclared(const TRecordedTable& table) {
    return table.unread.empty() ? "" : std::string("DECLARE gate_row ") + table.table + "%ROWTYPE; ";
}
std::string ServerUnreadUpdate(const TRecordedTable& table) {
    if (table.unread.empty()) return "";
    std::string put = "gate_row := NEW; ";
    for (const char* column : table.unread) put += "gate_row." + Lower(column) + " := OLD." + Lower(column) + "; ";
    return "IF TG_OP = 'UPDATE' THEN " + put + "IF gate_row IS NOT DISTINCT FROM OLD THEN RETURN NEW; END IF; END IF; ";
}

// A trigger function's statements keep the one plan the server makes for any row. Each is a
// lookup by the row's keys, and the server would otherwise go on planning one afresh for
// every row where it takes the rows' own values for a cheaper plan (a stock month's test of
// a month stored already: a tenth of a millisecond of planning at every scan of the till).
constexpr const char* kKeptPlans = "SET plan_cache_mode = force_generic_plan";

// The server: per table a function and trigger at every row, and where some records are taken
// of a statement's added rows together, a function and trigger after the statement; they
// record only for a connection that armed the gate (others, a tool or an operator's session,
// have no table to record in). Named `name` and `name`_added, each function for its trigger
// and table.
struct TServerTrigger {
    std::vector<std::string> make;
    int triggers = 0;
};

// The condition over an inserted row ("NEW") that holds wherever one of the records taken
// at the row (not with its statement's) may record it: the parts of each record's condition
// that read the row alone. None where some record may record any row. The server tests it
// before it calls the row's trigger function at all, which costs an added row (a booking's,
// a till sale's line) more than the test, whatever the function then passes over.
std::optional<std::string> InsertedRowsWhen(const TRecordedTable& table, const std::set<std::string>* tables) {
    std::string any;
    for (const TKeyRecord& record : table.records) {
        if (!RecordReadable(record, tables) || AddedTogether(record)) continue;
        if (!record.when || std::string_view(record.when).find("{o}") != std::string_view::npos) return std::nullopt;
        const std::string plain = RowAndTableParts(gate::ForTheServer(RowCondition(record.when, "NEW"))).plain;
        if (plain.empty()) return std::nullopt;
        any += (any.empty() ? "(" : " OR (") + plain + ")";
    }
    return any;
}

TServerTrigger ServerTriggerOf(const TRecordedTable& table, const std::set<std::string>* tables,
                               const std::string& name) {
    TServerTrigger out;
    const std::string function = name + "_" + Lower(table.table);
    // Where every record of an added row is taken with its statement's, the row's trigger
    // fires on updates and deletes alone; where the records taken at the row name rows of
    // some kind alone, it fires on an added row of that kind, from a trigger of its own.
    const bool rowsAdded = std::any_of(table.records.begin(), table.records.end(), [&](const TKeyRecord& record) {
        return RecordReadable(record, tables) && !AddedTogether(record);
    });
    const std::optional<std::string> insertedWhen =
        rowsAdded ? InsertedRowsWhen(table, tables) : std::optional<std::string>();
    const bool insertsAlike = rowsAdded && !insertedWhen;
    out.make = {"CREATE OR REPLACE FUNCTION " + function + "() RETURNS trigger LANGUAGE plpgsql " + kKeptPlans +
                    " AS $gate$ " + ServerUnreadDeclared(table) +
                    "BEGIN IF current_setting('tallyra.gate', true) = 'on' THEN " + ServerUnreadUpdate(table) +
                    "IF TG_OP <> 'INSERT' THEN " + ServerRecordStatements(table, "OLD", tables) +
                    "END IF; IF TG_OP <> 'DELETE' THEN " + ServerRecordStatements(table, "NEW", tables) +
                    "END IF; END IF; IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $gate$",
                "DROP TRIGGER IF EXISTS " + name + " ON " + table.table,
                "CREATE TRIGGER " + name + " BEFORE " + (insertsAlike ? "INSERT OR " : "") + "UPDATE OR DELETE ON " +
                    table.table + " FOR EACH ROW EXECUTE FUNCTION " + function + "()",
                "DROP TRIGGER IF EXISTS " + name + "_inserted ON " + table.table,
                "DROP TRIGGER IF EXISTS " + name + "_added ON " + table.table};
    out.triggers = 1;
    if (insertedWhen) {
        out.make.push_back("CREATE TRIGGER " + name + "_inserted BEFORE INSERT ON " + table.table +
                           " FOR EACH ROW WHEN (" + *insertedWhen + ") EXECUTE FUNCTION " + function + "()");
        ++out.triggers;
    }
    const std::string added = ServerAddedStatement(table, tables);
    if (added.empty()) return out;
    out.make.push_back("CREATE OR REPLACE FUNCTION " + name + "_added_" + Lower(table.table) +
                       "() RETURNS trigger LANGUAGE plpgsql " + kKeptPlans +
                       " AS $gate$ BEGIN IF current_setting('tallyra.gate', true) = 'on' THEN " + added +
                       " END IF; RETURN NULL; END $gate$");
    out.make.push_back("CREATE TRIGGER " + name + "_added AFTER INSERT ON " + table.table +
                       " REFERENCING NEW TABLE AS gate_added FOR EACH STATEMENT EXECUTE FUNCTION " + name + "_added_" +
                       Lower(table.table) + "()");
    ++out.triggers;
    return out;
}

// The name of this program's server triggers: the prefix and a fingerprint (FNV-1a) of
// what they are made of.
const std::string& ServerTriggerName() {
    static const std::string name = [] {
        std::string all;
        for (const TRecordedTable& table : RecordedTables())
            for (const std::string& sql : ServerTriggerOf(table, nullptr, kServerTriggerPrefix).make) all += sql;
        return kServerTriggerPrefix + Fingerprint(all);
    }();
    return name;
}

// What a rule's check reads of the unit's record, as the server's check tests it before
// starting the rule: each kind of key it reads, narrowed to the document type (the key's
// first number, "inv:7") where the rule reads that kind only of given types. A purchase
// unit starts no rule over sales, nor a sale one over purchases: a rule's statement costs
// the server its start whether or not a row comes of it. None when it reads them all.
std::set<std::string> TouchesRead(const std::string& sql) {
    std::set<std::string> touches;
    constexpr std::string_view mark = "kind = '";
    for (size_t at = sql.find(mark); at != std::string::npos; at = sql.find(mark, at + 1)) {
        const size_t from = at + mark.size(), to = sql.find('\'', from);
        if (to == std::string::npos) continue;
        const std::string kind = sql.substr(from, to - from);
        // The key's own alias ("k." or none) names its type in the same conjunction.
        size_t alias = at;
        while (alias > 0 && (std::isalnum(static_cast<unsigned char>(sql[alias - 1])) || sql[alias - 1] == '_' ||
                             sql[alias - 1] == '.'))
            --alias;
        const std::string typed = " AND " + sql.substr(alias, at - alias) + "k1 = ";
        size_t end = to + 1 + typed.size();
        if (sql.compare(to + 1, typed.size(), typed) == 0)
            while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end]))) ++end;
        const size_t digits = to + 1 + typed.size();
        // A type only where the number stands alone: the end, a bracket or the next word.
        const bool alone =
            end > digits &&
            (end == sql.size() || sql[end] == ')' ||
             (sql[end] == ' ' && end + 1 < sql.size() && std::isupper(static_cast<unsigned char>(sql[end + 1]))));
        if (alone)
            touches.insert(kind + ":" + sql.substr(digits, end - digits));
        else
            touches.insert(kind);
    }
    return touches;
}

bool RuleOver(const TGateRule& rule, const std::set<std::string>& tables) {
    return std::all_of(rule.tables.begin(), rule.tables.end(),
                       [&](const char* t) { return tables.count(Lower(t)) > 0; });
}

// The kinds of key a rule's check reads of the unit's record; none when it reads them all.
std::set<std::string> KindsRead(const std::string& sql) {
    std::set<std::string> kinds;
    for (const std::string& touch : TouchesRead(sql)) kinds.insert(touch.substr(0, touch.find(':')));
    return kinds;
}

// The bracket that closes the one at `open`, or the end of the text.
size_t Closing(const std::string& sql, size_t open) {
    int depth = 0;
    for (size_t i = open; i < sql.size(); ++i) {
        if (sql[i] == '(') ++depth;
        if (sql[i] == ')' && --depth == 0) return i;
    }
    return sql.size();
}

// A rule as the file database runs it: from the unit's keys outward. Its planner keeps no
// figures on the keys' table and would rather start from the documents of a type, so that a
// rule over one touched invoice read every invoice of that type, and slowed as they grew.
// A FROM that starts at the keys (the table itself, or a subquery of them) has its inner
// joins made CROSS JOINs, which the file database takes in the order written: keys, then
// the rows they name (the server keeps figures and chooses well). LEFT JOINs are left as
// they are; every subquery is taken the same way.
std::string FromTheKeys(const std::string& sql) {
    constexpr std::string_view keys = "FROM gate_keys k JOIN ", join = " JOIN ";
    std::string out;
    bool fromTheKeys = false;
    for (size_t i = 0; i < sql.size();) {
        const std::string_view rest = std::string_view(sql).substr(i);
        if (sql[i] == '(') {
            const size_t close = Closing(sql, i);
            const std::string inner = sql.substr(i + 1, close - i - 1);
            if (std::string_view(out).ends_with("FROM ")) fromTheKeys = inner.find("gate_keys") != std::string::npos;
            out += "(" + FromTheKeys(inner) + (close < sql.size() ? ")" : "");
            i = close + 1;
            continue;
        }
        if (rest.starts_with(keys)) {
            out += keys.substr(0, keys.size() - join.size());
            i += keys.size() - join.size();
            fromTheKeys = true;
            continue;
        }
        if (rest.starts_with(" WHERE ") || rest.starts_with(" UNION ") || rest.starts_with(" GROUP ") ||
            rest.starts_with("FROM "))
            fromTheKeys = false;
        if (fromTheKeys && rest.starts_with(join) && !std::string_view(out).ends_with(" LEFT") &&
            !std::string_view(out).ends_with(" CROSS"))
            out += " CROSS";
        out += sql[i++];
    }
    return out;
}

}  // namespace

namespace gate {

std::vector<TFileCheckPart> FileCheckParts(const std::set<std::string>& tables) {
    std::vector<TFileCheckPart> parts;
    for (const TGateRule& rule : GateRules()) {
        if (!RuleOver(rule, tables)) continue;
        // Named apart from every table's alias in the rules, so that a plan's steps say which they read.
        std::string sql = std::string("SELECT '") + rule.name +
                          "' AS rule, CAST(breach.v1 AS VARCHAR(60)) AS v1, CAST(breach.v2 AS VARCHAR(60)) AS v2, "
                          "CAST(breach.v3 AS VARCHAR(60)) AS v3, CAST(breach.v4 AS VARCHAR(60)) AS v4 FROM (" +
                          FromTheKeys(rule.sql) + ") breach";
        parts.push_back({rule.name, std::move(sql), KindsRead(rule.sql)});
    }
    return parts;
}

}  // namespace gate

namespace {

// The rules of the parts that read a kind of key the unit touched (or every kind), as one
// query of (rule, v1 .. v4) rows in the rules' order; nothing when none does. A rule over
// keys the unit never touched finds nothing, yet the file database pays for it at every
// commit even behind a test of the kinds, so it is left out of the query instead.
std::string CheckSql(const std::vector<gate::TFileCheckPart>& parts, const std::set<std::string>& touched) {
    std::string sql;
    for (const gate::TFileCheckPart& part : parts)
        if (part.kinds.empty() || std::any_of(part.kinds.begin(), part.kinds.end(),
                                              [&](const std::string& k) { return touched.count(k) > 0; }))
            sql += (sql.empty() ? "" : " UNION ALL ") + part.sql;
    return sql;
}

// The branches of a rule that is a UNION ALL of queries over different kinds of key, in
// their order; the rule itself when it is one query, or when a clause at its top (ORDER BY,
// LIMIT, a UNION that drops repeats) binds its branches together. A branch names its values
// by their place, as in the union, whose names are its first branch's (v1 to v4).
std::vector<std::string> RuleBranches(const std::string& sql) {
    constexpr std::string_view unionAll = " UNION ALL ";
    std::vector<std::string> branches;
    size_t from = 0;
    bool bound = false;
    ForEachPlaceAtTop(sql, [&](size_t at) {
        if (at < from) return true;  // within the UNION ALL just taken
        const std::string_view rest = std::string_view(sql).substr(at);
        if (rest.starts_with(unionAll)) {
            branches.push_back(sql.substr(from, at - from));
            from = at + unionAll.size();
        } else if (rest.starts_with(" UNION ") || rest.starts_with(" ORDER BY ") || rest.starts_with(" LIMIT ") ||
                   rest.starts_with(" EXCEPT ") || rest.starts_with(" INTERSECT ")) {
            bound = true;
            return false;
        }
        return true;
    });
    if (bound) return {sql};
    branches.push_back(sql.substr(from));
    return branches;
}

// The check on the server, as a function named `name` (see ServerCheckOf): a rule runs only
// when the unit touched what it reads (a kind of key, of a type where it reads only some), so that a
// unit pays for the rules over what it wrote, and not for starting every rule's plan at
// every commit. A rule made of branches over different kinds (a line of a document, of a
// till's sale, of a unit changed) runs each branch on its own terms, in the rule's order:
// the server starts every branch of a statement, touched or not, and a till's scan paid for
// a document's lines it never wrote. A breach raises an error that carries it.
std::string ServerCheckFunction(const std::set<std::string>& tables, const std::string& name) {
    std::string body;
    std::set<std::string> typedKinds;
    // Each guard is tested once in a unit, into a variable of its own, by the first rule
    // that needs it (gate_guard_N: true, false, or not tested yet).
    std::map<std::string, std::string> guards;
    for (const TGateRule& rule : GateRules()) {
        if (!RuleOver(rule, tables)) continue;
        std::string guarded;
        if (!rule.guard.empty()) {
            const std::string variable = "gate_guard_" + std::to_string(guards.size() + 1);
            const std::string& name = guards.emplace(rule.guard, variable).first->second;
            guarded = "IF " + name + " IS NULL THEN " + name + " := " + gate::ForTheServer(rule.guard) +
                      "; END IF; IF " + name + " THEN ";
        }
        // Apart only where every branch reads keys of its own kinds: a branch that reads them
        // all, or branches that read the same, would each start where one statement did.
        std::vector<std::string> parts = RuleBranches(rule.sql);
        std::set<std::set<std::string>> reads;
        for (const std::string& part : parts) reads.insert(TouchesRead(part));
        if (reads.count({}) > 0 || reads.size() < parts.size()) parts = {rule.sql};
        for (const std::string& part : parts) {
            const std::set<std::string> touches = TouchesRead(part);
            for (const std::string& touch : touches)
                if (touch.find(':') != std::string::npos) typedKinds.insert(touch.substr(0, touch.find(':')));
            std::string when = "TRUE";
            if (!touches.empty()) {
                when = "gate_touched && ARRAY[";
                for (const std::string& touch : touches) when += (when.back() == '[' ? "'" : ", '") + touch + "'";
                when += "]::VARCHAR[]";
            }
            body += "IF " + when + " THEN " + guarded +
                    "FOR gate_breach IN SELECT CAST(r.v1 AS VARCHAR(60)) AS v1, CAST(r.v2 AS VARCHAR(60)) AS "
                    "v2, CAST(r.v3 AS VARCHAR(60)) AS v3, CAST(r.v4 AS VARCHAR(60)) AS v4 FROM (" +
                    gate::ForTheServer(part) + (parts.size() > 1 ? ") r (v1, v2, v3, v4)" : ") r") +
                    " LIMIT 1 LOOP RAISE EXCEPTION '%', '" + std::string(kBreachMark) + rule.name +
                    "|' || COALESCE(gate_breach.v1, '') || '|' || COALESCE(gate_breach.v2, '') || '|' || "
                    "COALESCE(gate_breach.v3, '') || '|' || "
                    "COALESCE(gate_breach.v4, ''); END LOOP; " +
                    (guarded.empty() ? "" : "END IF; ") + "END IF;\n";
        }
    }
    std::string declared;
    for (const auto& [guard, variable] : guards) declared += variable + " BOOLEAN; ";
    // The unit's touches: every kind, and the types of the kinds some rule reads by type.
    std::string touched = "array_agg(DISTINCT kind)";
    if (!typedKinds.empty()) {
        std::string listed;
        for (const std::string& kind : typedKinds) listed += (listed.empty() ? "'" : ", '") + kind + "'";
        touched += " || array_agg(DISTINCT CAST(kind || ':' || k1 AS VARCHAR)) FILTER (WHERE kind IN (" + listed + "))";
    }
    // Every rule starts from the unit's few keys and seeks the rows they name, whatever the
    // tables held when the session planned it: the plans are kept until the session makes
    // them again (its 64th unit), and one made while a table was nearly empty read it whole
    // for each key, as it grew (a new shop's checkouts read every booked line so far, under
    // the booking number's lock). A table read whole only where no index serves.
    return "CREATE OR REPLACE FUNCTION " + name +
           "() RETURNS INTEGER LANGUAGE plpgsql SET enable_seqscan = off AS "
           "$tallyra_gate$ #variable_conflict use_column\n DECLARE gate_touched VARCHAR[]; gate_breach RECORD; " +
           declared +
           "BEGIN "
           "SELECT " +
           touched +
           " INTO gate_touched FROM pg_temp.gate_keys; IF gate_touched IS NULL THEN RETURN 0; "
           "END IF;\n" +
           body + "RETURN 0; END $tallyra_gate$";
}

// The check of a database of these tables, made once per database and named for its text
// (the rules over those tables): its function's name, and what makes it. Every
// connection's plans of it are still its own; it reads the connection's own gate_keys.
struct TServerCheck {
    std::string function;
    TServerRoutines routines;
};

TServerCheck ServerCheckOf(const std::set<std::string>& tables) {
    const std::string function = "tallyra_gate_check_" + Fingerprint(ServerCheckFunction(tables, "tallyra_gate_check"));
    return {function, {"to_regproc('" + function + "') IS NOT NULL", ServerCheckFunction(tables, function)}};
}

// An amount as a user reads it: two decimals, thousands grouped.
std::string ShownAmount(const std::string& text) {
    const std::optional<Currency> value = Currency::Parse(text);
    if (!value) return text;
    std::string fixed = value->ToFixed(2);
    const bool negative = !fixed.empty() && fixed[0] == '-';
    if (negative) fixed.erase(0, 1);
    const size_t point = fixed.find('.');
    for (long at = long(point == std::string::npos ? fixed.size() : point) - 3; at > 0; at -= 3)
        fixed.insert(size_t(at), ",");
    return (negative ? "-" : "") + fixed;
}

[[noreturn]] void Refuse(const std::string& ruleName, const std::vector<std::string>& values) {
    const auto rule =
        std::find_if(GateRules().begin(), GateRules().end(), [&](const TGateRule& r) { return ruleName == r.name; });
    TBiText text = rule != GateRules().end() ? rule->text : TBiText{ruleName, ruleName};
    for (size_t i = 0; i < 4; ++i) {
        const std::string value = i < values.size() ? values[i] : "";
        const std::string shown = rule != GateRules().end() && rule->amounts[i] ? ShownAmount(value) : value;
        const std::string mark = "@" + std::to_string(i + 1);
        text.arabic = ReplaceAll(text.arabic, mark, shown);
        text.english = ReplaceAll(text.english, mark, shown);
    }
    throw TRuleBreachError(ruleName, std::move(text));
}

class TRuleGate : public db::UnitGate {
public:
    // The file database's triggers go on a connection before its first unit takes the write
    // lock (and again there after a unit put them on itself): the rest of the file's work for
    // a unit is done in it, where it reads the file in the unit's own transaction instead of
    // starting one of its own.
    void BeforeBegin(db::Connection& conn) override {
        if (conn.Engine() == db::EngineType::Postgres) return InstallOnServer(conn);
        if (fileTriggersUnsure_) {
            fileSchema_ = -1;
            fileTriggersUnsure_ = false;
        }
        if (fileSchema_ < 0) InstallInFile(conn);
    }

    // The file database's triggers change the connection's schema, and every statement it
    // prepared before them is prepared again at its next run: in a unit, under the write
    // lock. Put there first, they leave what a caller prepares ahead of its unit ready.
    void BeforePrepareAhead(db::Connection& conn) override {
        if (conn.Engine() != db::EngineType::Postgres) InstallInFile(conn);
    }

    // On the server the unit starts from no keys, in the round trip of its BEGIN. The table
    // is not emptied at each commit by the server (ON COMMIT DELETE ROWS rebuilds its key's
    // index, and every rule's plan made on it is made again at the next check): a DELETE
    // keeps the plans, and now and then the table is made anew from its dead rows and its
    // figures read again, so that the planner goes on taking it for the few rows it holds.
    // That makes every rule's plan again, on the tables as they are then: a plan is kept
    // from a rule's first run, and one made while the shop's tables were small (a new
    // shop, its first day) reads a table whole that has grown since. The plans are made
    // again the sooner the younger the connection, at its 64th, 128th, 256th and 512th
    // unit, then at every thousandth. Making them again costs the unit's commit a few
    // milliseconds of planning: made at every doubling from the 2nd unit on, a crowd of new
    // connections paid it inside the checkout's lock.
    void AfterBegin(db::Connection& conn) override {
        if (conn.Engine() != db::EngineType::Postgres) return StartFileUnit(conn);
        if (!serverReady_) return;
        ++serverUnits_;
        const bool young = serverUnits_ >= kFirstFreshKeys && serverUnits_ < kUnitsBetweenFreshKeys &&
                           (serverUnits_ & (serverUnits_ - 1)) == 0;
        if (serverUnits_ % kUnitsBetweenFreshKeys != 0 && !young) {
            conn.ExecuteLater("DELETE FROM pg_temp.gate_keys");
            return;
        }
        conn.ExecuteLater("TRUNCATE pg_temp.gate_keys");
        conn.ExecuteLater("ANALYZE pg_temp.gate_keys");
    }

    void AtCommit(db::Connection& conn, std::vector<db::BatchedQuery>* lastStatements) override {
        if (off_ > 0 || !recording_) return;
        if (conn.Engine() == db::EngineType::Postgres) {
            // Sent with the COMMIT, after whatever else goes with it: a breach fails the
            // cast, and with it the commit.
            const std::string check = "SELECT " + serverCheck_ + "()";
            if (lastStatements) {
                db::BatchedQuery last;
                last.sql = check;
                lastStatements->push_back(std::move(last));
            } else
                conn.ExecuteLater(check);
            return;
        }
        if (lastStatements) {
            conn.RunBatch(*lastStatements);
            for (const db::BatchedQuery& q : *lastStatements)
                if (q.state == db::BatchedQuery::State::Failed) return;  // the unit fails with it
        }
        const std::string& check = FileCheckOf(conn);
        if (check.empty()) return;
        const db::RecordSet found = conn.Query(check + " LIMIT 1");
        if (found.Empty()) return;
        std::vector<std::string> values;
        for (int c = 1; c <= 4; ++c)
            values.push_back(found.Value(0, c).IsNothing() ? "" : found.Value(0, c).AsString());
        Refuse(found.Value(0, 0).AsString(), values);
    }

    void CommitFailed(const db::DbError& error) override {
        const std::string_view message = error.what();
        const size_t at = message.find(kBreachMark);
        if (at == std::string_view::npos) return;
        std::string payload(message.substr(at + kBreachMark.size()));
        // The server's lines after the message say where in the check it was raised.
        payload = payload.substr(0, payload.find('\n'));
        std::vector<std::string> parts;
        for (size_t from = 0;;) {
            const size_t bar = payload.find('|', from);
            parts.push_back(payload.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
        const std::string rule = parts.front();
        parts.erase(parts.begin());
        Refuse(rule, parts);
    }

    void PlanCheckAhead(db::Connection& conn, const std::vector<TGateKey>& keys) {
        if (conn.Engine() != db::EngineType::Postgres || conn.InTransaction() || off_ > 0 || keys.empty()) return;
        std::string shape;
        for (const TGateKey& key : keys) {
            shape += key.kind + "|" + key.t;
            for (int64_t k : key.k) shape += "|" + std::to_string(k);
            shape += ";";
        }
        if (plannedAhead_.count(shape)) return;
        db::TransactionGuard unit(conn);  // puts the gate on the connection first, where it has none yet
        if (!serverReady_) return;
        // The unit rolls back, and with it what its start did to the keys' table (a renewal
        // of its figures falls to the next unit).
        --serverUnits_;
        for (const TGateKey& key : keys)
            conn.ExecuteLater(
                "INSERT INTO pg_temp.gate_keys (kind, k1, k2, k3, k4, k5, t) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {Variant(key.kind), Variant(key.k[0]), Variant(key.k[1]), Variant(key.k[2]), Variant(key.k[3]),
                 Variant(key.k[4]), Variant(key.t)});
        try {
            conn.Query("SELECT " + serverCheck_ + "()");
        } catch (const db::DbError& e) {
            // Keys that name rows a rule does find: its breach belongs to no unit (this one
            // writes nothing and rolls back), and its plans are made all the same.
            if (std::string_view(e.what()).find(kBreachMark) == std::string_view::npos) throw;
        }
        plannedAhead_.insert(shape);
    }

    // Whether the unit's touches are being recorded (the install can be put off a unit on
    // the server, and then nothing records).
    bool Recording() const { return recording_; }

    int off_ = 0;

private:
    std::set<std::string> ExistingTables(db::Connection& conn) {
        std::set<std::string> tables;
        for (const std::string& name : conn.TableNames()) tables.insert(Lower(name));
        return tables;
    }

    void InstallInFile(db::Connection& conn) { InstallInFile(conn, conn.Scalar("PRAGMA schema_version").AsInt64()); }

    // Once per schema of the file: this connection's own table and triggers.
    void InstallInFile(db::Connection& conn, int64_t version) {
        if (version != fileSchema_) {
            const std::set<std::string> tables = ExistingTables(conn);
            // Kept in its key's order alone: a table of its own beside the key's index made
            // every row a trigger records two inserts, a microsecond of every row a unit writes.
            conn.ExecuteDirect(std::string("CREATE TEMP TABLE IF NOT EXISTS gate_keys (") + kKeysColumns +
                               ") WITHOUT ROWID");
            for (const TRecordedTable& table : RecordedTables())
                if (tables.count(Lower(table.table))) {
                    const std::vector<std::string> firing = FiringColumns(conn, table);
                    const std::vector<TFileTrigger> triggers = FileTriggers(table, tables, firing);
                    if (!firing.empty()) DropStaleFileUpdateTriggers(conn, table, triggers);
                    for (const TFileTrigger& trigger : triggers) conn.ExecuteDirect(trigger.sql);
                }
            fileParts_ = gate::FileCheckParts(tables);
            fileChecks_.clear();
            recording_ = true;
            fileSchema_ = version;
        }
    }

    // A unit on the file starts from no keys (what writes outside a unit recorded is no
    // unit's), under triggers made for the schema it meets. Another connection may have
    // changed the schema since the last unit: the triggers are then put on in this unit, so
    // that it records whatever it writes, and once more before the next unit takes the lock,
    // as what a unit puts on its connection goes if the unit rolls back.
    void StartFileUnit(db::Connection& conn) {
        const int64_t version = conn.Scalar("PRAGMA schema_version").AsInt64();
        if (version != fileSchema_) {
            InstallInFile(conn, version);
            fileTriggersUnsure_ = true;
        }
        conn.Execute("DELETE FROM gate_keys");
    }

    // A table altered since its update triggers were made on this connection: the triggers
    // over its former columns go, and those over its columns as they stand take their place.
    void DropStaleFileUpdateTriggers(db::Connection& conn, const TRecordedTable& table,
                                     const std::vector<TFileTrigger>& triggers) {
        std::set<std::string> current;
        for (const TFileTrigger& trigger : triggers) current.insert(trigger.name);
        const std::string prefix = FileTriggerName(table, "UPDATE", {});
        const db::RecordSet made =
            conn.Query("SELECT name FROM sqlite_temp_master WHERE type = 'trigger' AND substr(name, 1, ?) = ?",
                       {Variant(int64_t(prefix.size())), Variant(prefix)});
        for (size_t r = 0; r < made.RowCount(); ++r)
            if (!current.count(made.Value(r, 0).AsString()))
                conn.ExecuteDirect("DROP TRIGGER IF EXISTS temp." + made.Value(r, 0).AsString());
    }

    // Once per database: the server's triggers, the check and the stock's later-day routines,
    // where they are missing (the first connection to a database puts them there, under a
    // lock). Once per connection: this connection's own table (emptied at every unit), the
    // setting that makes the triggers record, the check made ready and the routines planned.
    void InstallOnServer(db::Connection& conn) {
        if (serverReady_) return;
        const std::set<std::string> tables = ExistingTables(conn);
        std::vector<TServerTrigger> present;
        int triggers = 0;
        for (const TRecordedTable& table : RecordedTables())
            if (tables.count(Lower(table.table))) {
                present.push_back(ServerTriggerOf(table, &tables, ServerTriggerName()));
                triggers += present.back().triggers;
            }
        const TServerCheck check = ServerCheckOf(tables);
        const std::vector<TServerRoutines> routines{check.routines, LaterDaysServerRoutines()};
        // What the database lacks: the triggers (first), then each set of routines.
        std::string missingSql = "SELECT CASE WHEN (SELECT COUNT(*) FROM pg_trigger WHERE tgname IN ('" +
                                 ServerTriggerName() + "', '" + ServerTriggerName() + "_inserted', '" +
                                 ServerTriggerName() + "_added')) < " + std::to_string(triggers) + " THEN 1 ELSE 0 END";
        for (const TServerRoutines& set : routines) missingSql += ", CASE WHEN " + set.present + " THEN 0 ELSE 1 END";
        const auto missing = [&] {
            const db::RecordSet found = conn.Query(missingSql);
            std::vector<bool> lacks;
            for (size_t c = 0; c <= routines.size(); ++c) lacks.push_back(found.Value(0, int(c)).AsInt() != 0);
            return lacks;
        };
        const auto anyMissing = [](const std::vector<bool>& lacks) {
            return std::find(lacks.begin(), lacks.end(), true) != lacks.end();
        };
        // The first connection installs while the others wait for the lock and then find it
        // done. A trigger's table busy in another session's unit gives an attempt up rather
        // than wait into a deadlock with it, and the connection tries again: a unit never runs
        // on a connection whose writes nothing records. One that cannot install for some
        // seconds is refused before it writes anything. Anything but a wait given up (a right
        // the login lacks, a name taken) is no reason to try again, and goes up as it is.
        const auto giveUpAt = std::chrono::steady_clock::now() + kInstallPatience;
        for (std::vector<bool> lacks = missing(); anyMissing(lacks);) {
            conn.ExecuteDirect("BEGIN");
            try {
                conn.ExecuteDirect("SET LOCAL lock_timeout = '500ms'; SELECT pg_advisory_xact_lock(7263501)");
                lacks = missing();
                if (lacks[0]) {
                    // An earlier program's triggers record what this one no longer reads.
                    const db::RecordSet earlier = conn.Query(
                        "SELECT t.tgname, c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid WHERE "
                        "t.tgname LIKE 'tallyra\\_gate\\_%' AND t.tgname NOT IN ('" +
                        ServerTriggerName() + "', '" + ServerTriggerName() + "_inserted', '" + ServerTriggerName() +
                        "_added')");
                    for (size_t r = 0; r < earlier.RowCount(); ++r)
                        conn.ExecuteDirect("DROP TRIGGER IF EXISTS " + earlier.Value(r, 0).AsString() + " ON " +
                                           earlier.Value(r, 1).AsString());
                    for (const TServerTrigger& trigger : present)
                        for (const std::string& sql : trigger.make) conn.ExecuteDirect(sql);
                }
                for (size_t i = 0; i < routines.size(); ++i)
                    if (lacks[i + 1]) conn.ExecuteDirect(routines[i].make);
                conn.ExecuteDirect("COMMIT");
            } catch (const db::DbError& e) {
                try {
                    conn.ExecuteDirect("ROLLBACK");
                } catch (const db::DbError&) {
                }
                if (!db::IsConcurrencyConflict(e)) throw;
            }
            lacks = missing();
            // Bounded whatever kept them from being found, a wait given up or not.
            if (anyMissing(lacks) && std::chrono::steady_clock::now() >= giveUpAt)
                throw TBiTextError(TBiText{
                    "تعذر تجهيز قاعدة البيانات لفحص القواعد لأن جلسة أخرى تشغل جداولها. حاول مرة أخرى بعد قليل.",
                    "The database could not be prepared to check its rules: another session is holding its "
                    "tables. Try again in a moment."});
        }
        // The table is never read for figures by the server's own upkeep (it passes over
        // temporary tables), and would be planned as one of thousands of rows: every rule
        // joined from it would read whole tables. Its figures say it is small. One round trip,
        // led by the setting: a text led by CREATE has the connection forget the statements it
        // prepared, which a table of the connection's own leaves as they were.
        // The check is run once over no keys in the same round trip: the server makes the
        // function ready for the connection (some milliseconds for its text) and plans its
        // first statement while no lock is held, rather than in the connection's first unit.
        // Each rule's statement is planned at the first unit that touches its keys, once for
        // the connection: planned here all at once they took a new connection a tenth of a
        // second or more, most of them for rules its units never touch (a web checkout's
        // touch one, the cancelled booking's, and that one only reads the booking's header).
        conn.ExecuteDirect(std::string("SET tallyra.gate = 'on'; CREATE TEMP TABLE IF NOT EXISTS gate_keys (") +
                           kKeysColumns + "); ANALYZE pg_temp.gate_keys; SELECT " + check.function + "()");
        recording_ = true;
        serverCheck_ = check.function;
        // The stock's hold on later days is the other check every commit runs.
        PutLaterDaysRoutines(conn);
        serverReady_ = true;
    }

    // The file database's check for the set of kinds the unit touched: a unit reads which it
    // touched, and the query of their rules is composed once for each set (units touch few).
    const std::string& FileCheckOf(db::Connection& conn) {
        std::set<std::string> touched;
        std::string named;
        const db::RecordSet kinds = conn.Query("SELECT DISTINCT kind FROM gate_keys ORDER BY kind");
        for (size_t r = 0; r < kinds.RowCount(); ++r) {
            touched.insert(kinds.Value(r, 0).AsString());
            named += kinds.Value(r, 0).AsString() + ",";
        }
        auto check = fileChecks_.find(named);
        if (check == fileChecks_.end()) {
            if (fileChecks_.size() >= kFileChecksKept) fileChecks_.clear();
            check = fileChecks_.emplace(named, CheckSql(fileParts_, touched)).first;
        }
        return check->second;
    }

    bool recording_ = false;
    std::vector<gate::TFileCheckPart> fileParts_;
    std::map<std::string, std::string> fileChecks_;
    static constexpr size_t kFileChecksKept = 64;
    int64_t fileSchema_ = -1;
    // The triggers were put on in a unit, which may have rolled back and taken them with it.
    bool fileTriggersUnsure_ = false;
    bool serverReady_ = false;
    // The keys whose check this connection planned ahead (PlanCheckAhead).
    std::set<std::string> plannedAhead_;
    // The name of the server's check this connection runs.
    std::string serverCheck_;
    static constexpr int64_t kUnitsBetweenFreshKeys = 1000, kFirstFreshKeys = 64;
    static constexpr std::chrono::seconds kInstallPatience{5};
    int64_t serverUnits_ = 0;
};

TRuleGate* GateOf(db::Connection& conn) { return dynamic_cast<TRuleGate*>(db::UnitGateOf(conn)); }

}  // namespace

void ArmRuleGate(db::Connection& conn) {
    if (!GateOf(conn)) db::SetUnitGate(conn, std::make_shared<TRuleGate>());
}

void ArmProgramConnections(Tx11AdoConnection& session) {
    db::SetProgramConnectionArmer(ArmRuleGate);
    if (session.HoldsConnection()) ArmRuleGate(session.Db());
}

void PlanRuleCheckAhead(db::Connection& conn, const std::vector<TGateKey>& keys) {
    if (TRuleGate* gate = GateOf(conn)) gate->PlanCheckAhead(conn, keys);
}

void PassRestatedStockMonths(db::Connection& conn) {
    const TRuleGate* gate = GateOf(conn);
    if (gate && gate->Recording()) conn.Execute("DELETE FROM gate_keys WHERE kind = 'stockmonth'");
}

TRuleGateAside::TRuleGateAside(db::Connection& conn) : conn_(conn), armed_(GateOf(conn) != nullptr) {
    if (!armed_) return;
    db::SetUnitGate(conn_, nullptr);
    // What an earlier unit put on the file's connection goes with the gate.
    if (conn_.Engine() == db::EngineType::Postgres) return;
    const db::RecordSet made = conn_.Query(
        "SELECT name FROM sqlite_temp_master WHERE type = 'trigger' AND substr(name, 1, 13) = 'tallyra_gate_'");
    for (size_t r = 0; r < made.RowCount(); ++r)
        conn_.ExecuteDirect("DROP TRIGGER IF EXISTS temp." + made.Value(r, 0).AsString());
}

TRuleGateAside::~TRuleGateAside() {
    if (armed_) ArmRuleGate(conn_);
}

TRuleGateOff::TRuleGateOff(db::Connection& conn) : conn_(conn) {
    if (TRuleGate* gate = GateOf(conn_)) ++gate->off_;
}

TRuleGateOff::~TRuleGateOff() {
    if (TRuleGate* gate = GateOf(conn_)) --gate->off_;
}

}  // namespace tallyra
