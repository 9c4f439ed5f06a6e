#pragma once
// What a connection runs around every outermost unit that writes, for the business's rules
// that must hold whatever statement of the unit broke them: the engine installs a gate on
// the connections the program works on (this layer knows no rule). BeforeBegin runs before
// the unit's BEGIN, outside any transaction; AfterBegin once the unit is open, before its
// first statement (on PostgreSQL what it holds back goes with the BEGIN); AtCommit once
// everything the unit wrote is in place, before its COMMIT (it may throw to refuse the unit,
// which then rolls back): where the unit's last statements travel with the COMMIT
// (`lastStatements`, not run yet), it holds them too, running them first or sending its own
// after them, so that nothing the unit writes escapes it; CommitFailed when the engine refused the COMMIT's round trip and
// the unit rolled back: it may throw a clearer error in place of the engine's own words.
//
// The program's connections are those its sessions open through the library's connection
// (lib/Tx11AdoConnection), which arms each one it opens or borrows with the armer the
// engine sets once; a tool's or a test's own connection stays plain.
#include <memory>
#include <vector>

#include "platform/db/Connection.h"

namespace tallyra::db {

class UnitGate {
public:
    virtual ~UnitGate() = default;
    virtual void BeforeBegin(Connection& conn) = 0;
    virtual void AfterBegin(Connection& conn) { (void)conn; }
    // Before a statement is prepared ahead (Connection::PrepareAhead), outside any unit: what
    // the gate puts on the connection that would make a statement prepared now go stale.
    virtual void BeforePrepareAhead(Connection& conn) { (void)conn; }
    virtual void AtCommit(Connection& conn, std::vector<BatchedQuery>* lastStatements) = 0;
    virtual void CommitFailed(const DbError& error) = 0;
};

// The gate of a connection, kept until the connection closes (nullptr: none).
void SetUnitGate(Connection& conn, std::shared_ptr<UnitGate> gate);
UnitGate* UnitGateOf(const Connection& conn);

// The process's armer of the program's connections (set once; a later call replaces it),
// and its use on one connection (nothing while none is set).
void SetProgramConnectionArmer(void (*arm)(Connection&));
void ArmProgramConnection(Connection& conn);

// For the backends' destructors: the connection's gate goes with it.
void ForgetUnitGate(const Connection* conn) noexcept;

}  // namespace tallyra::db
