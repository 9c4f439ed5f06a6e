#pragma once
// The file database serves one server process: SQLite lets one process write at a time,
// and the sessions' write queue, the login counts and the sessions themselves live in the
// process. The first process to open a database file claims it for its lifetime (an
// exclusive lock on the file beside it, "<name>.db-served", which the system drops when
// the process ends, however it ends); a second process refuses it with a clear message.
// Several processes on one database need the database server.
//
//     if (auto refusal = ClaimFileDatabase(file)) throw TBiTextError(*refusal);
#include <filesystem>
#include <optional>

#include "common/ConnectionSettings.h"

namespace tallyra {

// Claims the database file for this process (claiming it again is free); the refusal
// when another process holds it.
std::optional<TBiText> ClaimFileDatabase(const std::filesystem::path& databaseFile);

// The file database the program ini configures, claimed before the server starts; the
// refusal when another process serves it. Nothing when a server database or none is
// configured.
std::optional<TBiText> ClaimConfiguredFileDatabase(const TConfigFiles& files);

}  // namespace tallyra
