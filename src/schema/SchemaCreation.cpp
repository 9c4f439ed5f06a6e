/*
 * Runs the creation script for the connection's engine statement by statement inside one
 * transaction. The commit comes after the last statement, so a failure on the way undoes the
 * tables and rows already made.
 */
#include "schema/SchemaCreation.h"

#include "platform/db/Transaction.h"
#include "schema/SchemaScript.h"

namespace tallyra::schema {

void CreateSchema(db::Connection& connection) {
    // Leaving the function before Commit, as the throw below does, makes the guard roll back. This
    // covers the CREATE statements too, since both SQLite and Postgres undo them with the
    // transaction.
    db::TransactionGuard unit(connection);
    for (const std::string& statement : CreationScript(connection.Engine())) {
        try {
            connection.ExecuteDirect(statement);
        } catch (const db::DbError& e) {
            // The statement is appended because the database's own message may not show which of
            // the many failed. The SQL state is passed on, so a caller can still tell the kinds of
            // error apart.
            throw db::EngineError(std::string(e.what()) + "\n" + statement, e.SqlState());
        }
    }
    unit.Commit();
}

}  // namespace tallyra::schema
