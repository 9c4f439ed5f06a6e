#include "common/StoredVersions.h"

#include "lib/LibraryDialogs.h"
#include "lib/Tx11AdoConnection.h"

namespace tallyra {

void RaiseStoredVersion(db::Connection& db, TStoredVersion which) {
    db.Execute(
        "INSERT INTO Settings_Version (Version_id, Version) VALUES (?, 1) "
        "ON CONFLICT (Version_id) DO UPDATE SET Version = Settings_Version.Version + 1",
        {int(which)});
}

namespace {

constexpr const char* kVersionsSql = "SELECT Version_id, Version FROM Settings_Version WHERE Version_id IN (?, ?)";

db::Params VersionsParams() { return {int(TStoredVersion::Settings), int(TStoredVersion::Accounts)}; }

}  // namespace

size_t AddStoredVersionsRead(db::QueryBatch& batch) { return batch.Add(kVersionsSql, VersionsParams()); }

TStoredVersions StoredVersionsFrom(const db::RecordSet& rows) {
    TStoredVersions versions;
    for (size_t r = 0; r < rows.RowCount(); ++r) {
        const int64_t version = rows.Value(r, 1).IsNothing() ? 0 : rows.Value(r, 1).AsInt64();
        (rows.Value(r, 0).AsInt() == int(TStoredVersion::Settings) ? versions.settings : versions.accounts) = version;
    }
    return versions;
}

std::optional<TStoredVersions> ReadStoredVersions(Tx11AdoConnection& conn) {
    if (!conn.Connected()) return std::nullopt;
    try {
        return StoredVersionsFrom(conn.Db().Query(kVersionsSql, VersionsParams()));
    } catch (const db::DbError& e) {
        WriteDebugLog("Stored versions: " + std::string(e.what()));
        return std::nullopt;
    }
}

}  // namespace tallyra
