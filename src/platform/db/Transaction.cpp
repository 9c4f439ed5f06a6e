/*
 * Ties a unit of work on a Connection to a scope: the constructor begins it, and the destructor
 * rolls it back unless Commit or Rollback has cleared active_.
 */
#include "platform/db/Transaction.h"

namespace tallyra::db {

TransactionGuard::TransactionGuard(Connection& connection, TxMode mode) : connection_(connection) {
    connection_.BeginUnit(mode);
}

TransactionGuard::~TransactionGuard() {
    if (active_) connection_.RollbackUnit();
}

void TransactionGuard::Commit() {
    if (!active_) throw DbError("The unit of work is already over");
    // Cleared before the call, so a commit that throws is not followed by a second rollback from
    // the destructor.
    active_ = false;
    connection_.CommitUnit();
}

void TransactionGuard::Commit(QueryBatch& lastReads) {
    if (!active_) throw DbError("The unit of work is already over");
    active_ = false;
    connection_.CommitUnitWith(lastReads.queries_);
}

void TransactionGuard::Rollback() noexcept {
    if (!active_) return;
    active_ = false;
    connection_.RollbackUnit();
}

}  // namespace tallyra::db
