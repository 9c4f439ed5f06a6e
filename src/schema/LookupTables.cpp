// Lookup tables: the names of the codes that documents, vouchers and master rows store.
#include "schema/TableAreas.h"

namespace tallyra::schema {

using namespace sql;

// Describes the lookup tables as data: each entry gives a table its ordinal, name, columns,
// primary key and, for some, indexes. Every table has the same shape, a SMALLINT code as its whole
// primary key and two required names, Name_a and Name_e in varying letter case. LookupSeeds and
// LateLookupSeeds supply rows for ten of them by table and column name, so a rename here has to be
// made there too. LCountry, LUnit and LNational get no rows from those two functions.
std::vector<TableDef> LookupTables() {
    // Ordinals share one numbering with the other table lists: the gap after 37 holds 38,
    // LowestItemCost, and 42, POS, both in MasterDataTables, so a new table needs a number free in
    // all lists. No column has a default and all are NotNull, so a row must bring its code and
    // both names. Only the primary key is declared unique; two codes may carry the same name. Name
    // widths differ: 10 in Payment_methods, 15 in LPurchaseTypes, 30 or 50 elsewhere. LNational
    // passes its key column without a constraint name, unlike the others. Designated initialisers
    // must keep the member order; .indexes may be left out.
    return {
        // Credit-card types.
        {
            .ordinal = 28,
            .name = "LCCard",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50), NotNull},
                    {"Name_e", VARCHAR(50), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_LCCARD", {"Item_id"}},
        },
        // Countries keyed by their international dialling code.
        {
            .ordinal = 29,
            .name = "LCountry",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(30), NotNull},
                    {"Name_e", VARCHAR(30), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_LCOUNTRY", {"Item_id"}},
        },
        // Delivery states of bookings and web orders.
        {
            .ordinal = 30,
            .name = "LDeliveryState",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(30), NotNull},
                    {"Name_e", VARCHAR(30), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_LDeliveryState", {"Item_id"}},
        },
        // How a sales representative earns.
        {
            .ordinal = 31,
            .name = "LDealType",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50), NotNull},
                    {"Name_e", VARCHAR(50), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_LDEALTYPE", {"Item_id"}},
        },
        // Month names 1 to 12.
        {
            .ordinal = 32,
            .name = "LMonth",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50), NotNull},
                    {"Name_e", VARCHAR(50), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_LMONTH", {"Item_id"}},
        },
        // Pay methods of vouchers.
        {
            .ordinal = 33,
            .name = "LPayMethod",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(30), NotNull},
                    {"Name_e", VARCHAR(30), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_LPAYMETHOD", {"Item_id"}},
        },
        // Types of purchase documents: 1 purchase order, 2 lacking items.
        {
            .ordinal = 34,
            .name = "LPurchaseTypes",
            .columns =
                {
                    {"Item_Id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(15), NotNull},
                    {"Name_E", VARCHAR(15), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_LPURCHASETYPES", {"Item_Id"}},
            .indexes =
                {
                    {"LpurchaseType", {"Item_Id"}},
                },
        },
        // Document types of the stock documents.
        {
            .ordinal = 35,
            .name = "LTType",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(30), NotNull},
                    {"Name_e", VARCHAR(30), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_LTTYPE", {"Item_id"}},
            .indexes =
                {
                    {"LTType_Key_1", {"Item_id"}},
                    {"LTType_Key_2", {"Name_a"}},
                    {"LTType_Key_3", {"Name_e"}},
                },
        },
        // Units of measure, filled by the users.
        {
            .ordinal = 36,
            .name = "LUnit",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(30), NotNull},
                    {"Name_e", VARCHAR(30), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_LUNIT", {"Item_id"}},
            .indexes =
                {
                    {"LUnit_Key_1", {"Item_id"}},
                    {"LUnit_Key_2", {"Name_a"}},
                    {"LUnit_Key_3", {"Name_e"}},
                },
        },
        // Money voucher types.
        {
            .ordinal = 37,
            .name = "LVType",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(30), NotNull},
                    {"Name_e", VARCHAR(30), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_LVTYPE", {"Item_id"}},
            .indexes =
                {
                    {"LVType_Key_1", {"Item_id"}},
                    {"LVType_Key_2", {"Name_a"}},
                    {"LVType_Key_3", {"Name_e"}},
                },
        },
        // Point-of-sale voucher types.
        {
            .ordinal = 44,
            .name = "POS_LVType",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(30), NotNull},
                    {"Name_e", VARCHAR(30), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_POS_LVTYPE", {"Item_id"}},
            .indexes =
                {
                    {"POS_LVType_Key_1", {"Item_id"}},
                    {"POS_LVType_Key_2", {"Name_a"}},
                    {"POS_LVType_Key_3", {"Name_e"}},
                },
        },
        // Payment terms of an invoice.
        {
            .ordinal = 46,
            .name = "Payment_methods",
            .columns =
                {
                    {"id", SMALLINT, NotNull},
                    {"name_a", VARCHAR(10), NotNull},
                    {"name_e", VARCHAR(10), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_PAYMENT_METHODS", {"id"}},
        },
        // Nationalities keyed by the same dialling codes as the countries.
        {
            .ordinal = 71,
            .name = "LNational",
            .columns =
                {
                    {"National_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50), NotNull},
                    {"Name_e", VARCHAR(50), NotNull},
                },
            .primaryKey = PrimaryKey{{"National_id"}},
        },
    };
}

}  // namespace tallyra::schema
