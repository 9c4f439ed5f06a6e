// What the server processes of one installation count together: the login tries and the
// web shop's self-registrations, so that a guesser spread over several processes behind one
// proxy meets one count.
#include "schema/TableAreas.h"

namespace tallyra::schema {

using namespace sql;

std::vector<TableDef> ThrottleTables() {
    return {
        // One counted try under a key (a login's name, address and pair; a registration's
        // address and the whole shop), at its time in milliseconds since 1970; Try_no tells
        // apart tries of one key in one millisecond.
        {
            .ordinal = 110,
            .name = "Throttle_Tries",
            .columns =
                {
                    {"Try_key", VARCHAR(255), NotNull},
                    {"Tried_at", FLOAT, NotNull},
                    {"Try_no", INTEGER, NotNull},
                },
            .primaryKey = PrimaryKey{"PK_Throttle_Tries", {"Try_key", "Tried_at", "Try_no"}},
            .indexes =
                {
                    // Old tries are forgotten by their time.
                    {"ix_Throttle_Tries_At", {"Tried_at"}, Plain, IndexOrigin::Tuning},
                },
        },
        // A key refused until a time, and a name's last try (milliseconds since 1970).
        {
            .ordinal = 111,
            .name = "Throttle_Locks",
            .columns =
                {
                    {"Lock_key", VARCHAR(255), NotNull},
                    {"Locked_until", FLOAT, NotNull, Default(0)},
                    {"Last_try", FLOAT, NotNull, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_Throttle_Locks", {"Lock_key"}},
        },
    };
}

}  // namespace tallyra::schema
