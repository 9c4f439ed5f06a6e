#pragma once
// Routines the engine keeps on the server once per database, for every connection of the
// program: made by the first connection the rule gate arms (under the lock it installs its
// triggers with), and found there by the others. A routine made on each connection cost
// that connection the text's compiling and checking, and fifty fresh connections paid it
// fifty times at once. They live beside the gate's trigger functions, in the database's own
// schema (so that making them asks for no right the triggers do not), each named for its
// text, so that a program of another version, or a database of other tables, never runs
// another's.
#include <string>
#include <string_view>

namespace tallyra {

struct TServerRoutines {
    // A condition, as SQL, true while the database holds them.
    std::string present;
    // What makes them, one statement after another.
    std::string make;
};

// A short fingerprint of a text (eight hex digits of its FNV-1a hash), for names that
// must change whenever what they name does.
std::string Fingerprint(std::string_view text);

}  // namespace tallyra
