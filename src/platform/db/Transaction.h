#pragma once
// One user action is one unit of work: open a TransactionGuard, do the work, Commit().
// A guard destroyed without Commit rolls back, so an exception (the silent abort
// included) unwinding through it leaves nothing half-saved. A guard opened while another
// is open on the same connection becomes a savepoint: its rollback undoes only its own
// part, its commit keeps the part for the outer unit to commit or roll back.
//
//     db::TransactionGuard unit(conn);          // BEGIN IMMEDIATE on SQLite
//     conn.Execute("UPDATE Items_stock SET Qty_out = Qty_out + ? WHERE ...", {qty});
//     unit.Commit();
#include "platform/db/Connection.h"
#include "platform/db/QueryBatch.h"

namespace tallyra::db {

class TransactionGuard {
public:
    explicit TransactionGuard(Connection& connection, TxMode mode = TxMode::Write);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Commits (or releases the savepoint); throws DbError when the engine refuses, in
    // which case the unit has been rolled back.
    void Commit();
    // Runs the batch's queries as the unit's last statements and commits: on the server the
    // outermost unit's COMMIT travels with them in one round trip. Their answers are read
    // from the batch afterwards; a query that fails rolls the unit back and is thrown.
    void Commit(QueryBatch& lastReads);
    void Rollback() noexcept;
    bool Active() const { return active_; }

private:
    Connection& connection_;
    bool active_ = true;
};

}  // namespace tallyra::db
