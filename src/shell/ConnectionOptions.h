#pragma once
// Named options kept as text per user in the Options table of a connection the caller
// gives (the session's, or a database being located or imported from). User 0 holds the
// options of the whole database, -1 installation data, a user's id that user's options.
// Names are matched without regard to case, for the same user only.
//
//     Variant version;
//     ReadConnOption(conn, "Version", Variant("0"), version, 0);
#include <cstdint>
#include <string_view>

#include "lib/Tx11AdoConnection.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

// The most characters an option's name holds.
inline constexpr size_t kOptionNameMax = 64;

// value receives the stored text, or pDefault when the option is missing, which is then
// stored with the default as its text. A closed connection leaves value untouched; an
// Options table that cannot be read shows "OpenOptionsTable: " and the database's message
// and leaves value untouched too. A name longer than kOptionNameMax raises db::DbError.
void ReadConnOption(Tx11AdoConnection& conn, std::string_view optionName, const Variant& pDefault, Variant& value,
                    int32_t userId);

// Stores the value as text, replacing the option or adding it. Nothing is stored on a
// closed connection or an unreadable table (the message as above). A name longer than
// kOptionNameMax, or a refusal by the database, raises db::DbError.
void SaveConnOption(Tx11AdoConnection& conn, std::string_view optionName, const Variant& value, int32_t userId);

}  // namespace tallyra
