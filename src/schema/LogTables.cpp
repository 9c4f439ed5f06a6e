// The change logs of the server engine, written by its triggers (ServerObjects.cpp).
#include "schema/TableAreas.h"

namespace tallyra::schema {

using namespace sql;

std::vector<TableDef> LogTables() {
    return {
        // Changes of the item master data as replayable statements.
        {
            .ordinal = 112,
            .name = "Items_Log",
            .columns =
                {
                    {"P_Id", INTEGER_IDENTITY},
                    {"Ch_Date", INTEGER, NotNull},
                    {"Ch_Time", INTEGER, NotNull},
                    {"SQL_Batch", TEXT, NotNull},
                },
            .primaryKey = PrimaryKey{"PK_Items_Log", {"P_Id"}},
            .scope = EngineScope::ServerOnly,
        },
        // Changes of Items_stock as replayable statements, with the store of the changed row.
        {
            .ordinal = 113,
            .name = "Items_Stock_Log",
            .columns =
                {
                    {"P_Id", INTEGER_IDENTITY},
                    {"Store_Id", SMALLINT, NotNull},
                    {"Ch_date", INTEGER, NotNull},
                    {"Ch_Time", INTEGER, NotNull},
                    {"SQL_Batch", TEXT, NotNull},
                },
            .primaryKey = PrimaryKey{"PK_Items_Stock_Log", {"P_Id", "Store_Id"}},
            .scope = EngineScope::ServerOnly,
        },
        // An operation log per store.
        {
            .ordinal = 114,
            .name = "Operation_Log",
            .columns =
                {
                    {"P_Id", INTEGER_IDENTITY},
                    {"Store_Id", SMALLINT, NotNull},
                    {"Operation_date", INTEGER, NotNull},
                    {"Operation_Time", INTEGER, NotNull},
                    {"User_Name", CHAR(50)},
                    {"Operation_Id", SMALLINT, NotNull},
                    {"Operation_Status", BIT, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_Operation_Log", {"P_Id", "Store_Id"}},
            .scope = EngineScope::ServerOnly,
        },
    };
}

}  // namespace tallyra::schema
