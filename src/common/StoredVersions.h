#pragma once
// Counters that tell a session when the shared rows it keeps a copy of have changed: the
// settings (a session's settings record) and the staff accounts with their rights (the
// logged-in user's record and rights). Every unit that writes such rows raises its counter
// before it commits; a session reads the counters, one row each, and reads the rows again
// only once a counter moved on. The counters live in Settings_Version, made by the schema
// and by the upgrade of an older database.
//
//     RaiseStoredVersion(db, TStoredVersion::Accounts);       // inside the writing unit
//     if (auto now = ReadStoredVersions(conn)) ... now->accounts ...
#include <cstdint>
#include <optional>

#include "platform/db/Connection.h"
#include "platform/db/QueryBatch.h"

namespace tallyra {

class Tx11AdoConnection;

enum class TStoredVersion { Settings = 1, Accounts = 2 };

// Raises the counter inside the caller's unit of work (its row made by the first raise).
void RaiseStoredVersion(db::Connection& db, TStoredVersion which);

struct TStoredVersions {
    int64_t settings = 0;
    int64_t accounts = 0;
};

// The counters' read added to a batch of the caller's (its number there), for a unit that
// reads them beside its own statements and so spares them a round trip of their own; and
// the counters from that read's rows.
size_t AddStoredVersionsRead(db::QueryBatch& batch);
TStoredVersions StoredVersionsFrom(const db::RecordSet& rows);

// Both counters (0 for one never raised); nullopt when they cannot be read (no database,
// or none that holds them), logged.
std::optional<TStoredVersions> ReadStoredVersions(Tx11AdoConnection& conn);

}  // namespace tallyra
