#pragma once
// Rows that name an item in any table holding item codes, made from the schema's own
// descriptions, and a trigger that makes one table refuse a change (to prove that a unit
// rolls back whole), for the item tests on both engines.
#include <string>

#include "masterdata/ItemCodes.h"
#include "platform/db/Connection.h"
#include "schema/Schema.h"

namespace tallyra::testing {

// One row of the table whose column holds code; every other required column gets a value
// of its type made from salt, so several rows of one table stay distinct.
inline void InsertItemCodeRow(db::Connection& db, const TItemCodeColumn& target, const std::string& code, int salt) {
    const schema::TableDef* table = schema::FindTable(target.table);
    std::string columns, marks;
    db::Params values;
    for (const schema::Column& c : table->columns) {
        const bool isTarget = c.name == target.column;
        const bool required = (c.notNull && !c.defaultValue) || table->InPrimaryKey(c.name);
        if (!isTarget && (!required || c.type.kind == schema::SqlTypeKind::Identity)) continue;
        columns += (columns.empty() ? "" : ", ") + c.name;
        marks += marks.empty() ? "?" : ", ?";
        using K = schema::SqlTypeKind;
        if (isTarget)
            values.emplace_back(code);
        else if (c.type.kind == K::VarChar || c.type.kind == K::NVarChar || c.type.kind == K::Char ||
                 c.type.kind == K::Text)
            values.emplace_back("R" + std::to_string(salt) + code);
        else
            values.emplace_back(int32_t(salt));
    }
    db.Execute(std::string("Insert Into ") + target.table + " (" + columns + ") Values (" + marks + ")", values);
}

// Makes every insert or update of the table fail (an injected fault); any number of tables.
inline void MakeTableRefuseChanges(db::Connection& db, const std::string& table) {
    if (db.Engine() == db::EngineType::Postgres) {
        db.ExecuteDirect(
            "Create Or Replace Function test_refuse() Returns trigger As $$ Begin Raise Exception 'injected fault'; "
            "End $$ Language plpgsql");
        db.ExecuteDirect("Create Trigger test_refuse Before Insert Or Update On " + table +
                         " For Each Row Execute Function test_refuse()");
    } else {
        // SQLite names triggers across the whole database.
        db.ExecuteDirect("Create Trigger test_refuse_i_" + table + " Before Insert On " + table +
                         " Begin Select Raise(Abort, 'injected fault'); End");
        db.ExecuteDirect("Create Trigger test_refuse_u_" + table + " Before Update On " + table +
                         " Begin Select Raise(Abort, 'injected fault'); End");
    }
}

}  // namespace tallyra::testing
