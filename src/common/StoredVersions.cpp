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

// Each counter by its key, in one row: a list of keys (In) would make SQLite build a
// temporary table for it, and this runs at every event of a logged-in user.
constexpr const char* kVersionsSql =
    "SELECT (SELECT Version FROM Settings_Version WHERE Version_id = ?), "
    "(SELECT Version FROM Settings_Version WHERE Version_id = ?)";

db::Params VersionsParams() { return {int(TStoredVersion::Settings), int(TStoredVersion::Accounts)}; }

}  // namespace

size_t AddStoredVersionsRead(db::QueryBatch& batch) { return batch.Add(kVersionsSql, VersionsParams()); }

TStoredVersions StoredVersionsFrom(const db::RecordSet& rows) {
    const auto version = [&](size_t column) {
        if (rows.RowCount() == 0) return int64_t(0);
        const Variant& v = rows.Value(0, column);
        return v.IsNothing() ? int64_t(0) : v.AsInt64();
    };
    return TStoredVersions{.settings = version(0), .accounts = version(1)};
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
