#pragma once
// What the rule gate records and checks (see RuleGate.h): the rows of each table that name
// a key, and each rule restricted to the touched keys. Inside the engine only.
#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/BiTextError.h"

namespace tallyra::gate {

// One key a changed row names, written as SQL over the row ("{r}" stands for the row as
// it was, or as it becomes): up to five integers and a text, the figure as it stood before
// the unit's first touch (was) where a rule needs it, and a condition for rows that name
// this key at all.
struct TKeyRecord {
    const char* kind;
    std::array<const char*, 5> keys{};
    const char* text = nullptr;
    const char* was = nullptr;
    const char* when = nullptr;
    // The other tables the record reads: a database without one of them leaves the key
    // unrecorded, as it leaves unchecked the rules that read it.
    std::vector<const char*> reads{};
    // Where the figure as it was is the row's own (its stock, its month's balance), the
    // figure over the row alone: a row updated or deleted holds it as it stands, and the
    // server's trigger reads it there rather than looking the row up again.
    const char* wasOfRow = nullptr;
    // Where the row's stored self answers what `when` reads back from its table: the
    // condition for the row as it was (an update's or a delete's, which the triggers see
    // still stored), and for the row an update makes of it ("{o}" the row as it was). A
    // condition that reads no table costs the server no plan at each row. Unset, `when`.
    const char* whenWas = nullptr;
    const char* whenUpdated = nullptr;
};

struct TRecordedTable {
    const char* table;
    std::vector<TKeyRecord> records;
    // Columns that no rule and no record reads: an update that writes nothing else leaves
    // every rule as it stood, and records nothing.
    std::vector<const char*> unread{};
};

// A rule restricted to the touched keys (the temporary table gate_keys: kind, k1 to k5,
// t, was): a query whose every row is a breach the unit brings, with up to four values
// v1 to v4 that the texts name as @1 to @4.
struct TGateRule {
    const char* name;  // as the business-rule audit names it
    std::vector<const char*> tables;
    std::string sql;
    TBiText text;
    // The values that are amounts, shown with two decimals (@1 is index 0).
    std::array<bool, 4> amounts{};
    // Where set, a condition over the unit's keys that holds wherever the rule can find a
    // breach (the touched invoices have live returns): the server tests it once for all the
    // rules that share it, before it starts theirs. Unset, the rule runs on its touch alone.
    std::string guard{};
};

const std::vector<TRecordedTable>& RecordedTables();
const std::vector<TGateRule>& GateRules();

// A rule or a record as the server runs it: in its own form, without the file database's
// hints to its planner (a derived table kept whole stays whole).
std::string ForTheServer(const std::string& sql);

// Each rule as the file database checks it, of the rules whose tables (lower case) the
// database holds: a query of (rule, v1 .. v4) rows and the kinds of key it reads (none when
// it reads them all); the check is the UNION ALL of the parts over the kinds a unit touched.
struct TFileCheckPart {
    std::string rule;
    std::string sql;
    std::set<std::string> kinds;
};
std::vector<TFileCheckPart> FileCheckParts(const std::set<std::string>& tables);

}  // namespace tallyra::gate
