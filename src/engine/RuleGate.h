#pragma once
// The rule gate: every unit of work that writes is held, as it commits, to the business's
// rules over what it touched, whatever path wrote it (a screen, a list's button, a
// conversion, an import, a rebuild, the till, the web shop). A rule checked by the screens
// someone thought of is broken by the path nobody did; the gate is checked by the write.
//
// How it works. The database records, row by row as the unit writes, the keys of what it
// touched (a customer, an invoice, a line, a sale) in a table of the connection's own
// (temporary triggers on the file database, the server's triggers on PostgreSQL, which
// record only for connections that armed the gate). Where a rule is a limit that staff may
// change under a standing state (a credit limit lowered below a debt), the first touch also
// records the figure as it stood, so that the unit is refused only for a breach it brings
// or makes worse: a customer over a lowered limit may still pay. Before the COMMIT the gate
// runs each rule restricted to the touched keys, in the unit; a breach refuses the whole
// unit (it rolls back) with a message naming what would be broken. On PostgreSQL the check
// travels with the COMMIT in the same round trip.
//
//     ArmRuleGate(conn);                 // once per connection; the engines do it
//     db::TransactionGuard unit(conn);   // ... writes ...
//     unit.Commit();                     // throws TRuleBreachError, the unit rolled back
//
// The business-rule audit (BusinessRuleAudit.h) checks the same rules its own way, after
// the fact, over the whole database.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/rtl/BiTextError.h"

namespace tallyra {

// A unit refused at its commit for what it would break; the text names it in both languages.
class TRuleBreachError : public TBiTextError {
public:
    TRuleBreachError(std::string rule, TBiText message) : TBiTextError(std::move(message)), rule_(std::move(rule)) {}
    // The rule's name, as the audit names it ("customer-debt-within-credit-limit").
    const std::string& Rule() const { return rule_; }

private:
    std::string rule_;
};

// Puts the gate on the connection (nothing when it has one). Costs nothing until the
// connection's first unit that writes, which installs what the gate records with.
void ArmRuleGate(db::Connection& conn);
// Every connection the program's sessions open or borrow from now on gets the gate, and so
// does the one the session's connection holds now.
class Tx11AdoConnection;
void ArmProgramConnections(Tx11AdoConnection& session);

// In the unit open on the connection, the stock months written so far are not held to
// closing no month short: a unit that restates the stock from its documents (the rebuild)
// states the months the documents imply, a short one included, and reports it; refusing
// the repair would leave the drift in place. Every other rule still holds the unit.
void PassRestatedStockMonths(db::Connection& conn);

// A key a unit will touch, as the gate records it: its kind, its numbers and its text.
struct TGateKey {
    std::string kind;
    std::array<int64_t, 5> k{};
    std::string t;
};

// On the server, makes the connection's plans of the check of a unit that touches keys like
// these (their kinds, and the document types among their numbers), outside any unit: the
// check is run once over the keys in a unit that rolls back. The rules a unit starts are
// planned at its first check on a connection, inside the unit; a unit that holds a lock
// others wait for (a web checkout's booking number) would have the others wait through that
// planning too. The keys should name rows that are not there (a document numbered -1), so
// that the rules find nothing. Once per connection and keys; nothing on the file database,
// inside a unit, or without the gate.
void PlanRuleCheckAhead(db::Connection& conn, const std::vector<TGateKey>& keys);

// While it lives, the connection's units commit unchecked: for tools that copy a database
// as it stands and for test fixtures that write a forbidden state on purpose. Scopes nest.
class TRuleGateOff {
public:
    explicit TRuleGateOff(db::Connection& conn);
    ~TRuleGateOff();
    TRuleGateOff(const TRuleGateOff&) = delete;
    TRuleGateOff& operator=(const TRuleGateOff&) = delete;

private:
    db::Connection& conn_;
};

// While it lives, the connection's units run without the gate at all, nothing put on the
// connection nor recorded: for the schema's upgrade, which rewrites the tables the gate's
// records are made for (a database of an earlier release lacks columns they name, and the
// file database refuses to alter a table while a trigger on the connection names a column
// it lacks). A gate the connection held is put back as it goes, made afresh for the tables
// as they are then.
class TRuleGateAside {
public:
    explicit TRuleGateAside(db::Connection& conn);
    ~TRuleGateAside();
    TRuleGateAside(const TRuleGateAside&) = delete;
    TRuleGateAside& operator=(const TRuleGateAside&) = delete;

private:
    db::Connection& conn_;
    bool armed_;
};

}  // namespace tallyra
