#pragma once
// The version text of the database schema, stamped in Settings row 1 of a new or upgraded
// database. The settings record (its default) and the shell's schema and upgrade read it.
#include <string_view>

namespace tallyra {

inline constexpr std::string_view kSchemaVersion = "3.0.24";

}  // namespace tallyra
