// Fixed assets with their lookup lists, schedules and moves, and the employee custody cash.
#include "schema/TableAreas.h"

namespace tallyra::schema {

using namespace sql;

// Builds the definitions afresh on each call and returns them by value, with ordinals running from
// 90 to 109 without a gap. No column declares a foreign key here, so a link such as
// Assets.Location_id to L04 is a matter of matching values and types. Trans_1 to Trans_4 are keyed
// by Asset_id and Trans_id, so numbers count per asset: assets 5 and 6 can both have a move 1.
// CVouchers likewise repeats a Voucher_id under different voucher types. The Lower unique indexes
// compare names without case, so "Store" and "STORE" cannot both be locations. The two ledgers
// hold one row per month and are marked for in-place updates.
std::vector<TableDef> AssetTables() {
    return {
        // Depreciation methods.
        {
            .ordinal = 90,
            .name = "L00",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50), NotNull},
                    {"Name_e", VARCHAR(50), NotNull},
                },
            .primaryKey = PrimaryKey{{"Item_id"}},
        },
        // Units of an asset's life.
        {
            .ordinal = 91,
            .name = "L01",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50), NotNull},
                    {"Name_e", VARCHAR(50), NotNull},
                },
            .primaryKey = PrimaryKey{{"Item_id"}},
        },
        // Items of additional asset information, each of an L05 class.
        {
            .ordinal = 92,
            .name = "L02",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50), NotNull},
                    {"Name_e", VARCHAR(50), NotNull},
                    {"Class_id", SMALLINT},
                },
            .primaryKey = PrimaryKey{{"Item_id"}},
            .indexes =
                {
                    {"L02_Key_1", {"Class_id"}},
                },
        },
        // Asset states.
        {
            .ordinal = 93,
            .name = "L03",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50), NotNull},
                    {"Name_e", VARCHAR(50), NotNull},
                },
            .primaryKey = PrimaryKey{{"Item_id"}},
        },
        // The tree of asset locations and departments.
        {
            .ordinal = 94,
            .name = "L04",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50), NotNull},
                    {"Name_e", VARCHAR(50), NotNull},
                    {"Parent_id", SMALLINT, Default(0)},
                },
            .primaryKey = PrimaryKey{{"Item_id"}},
            .indexes =
                {
                    {"Location_Namea_1", {"Name_a"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                    {"Location_Namee_1", {"Name_e"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                },
        },
        // Asset classes.
        {
            .ordinal = 95,
            .name = "L05",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50), NotNull},
                    {"Name_e", VARCHAR(50), NotNull},
                },
            .primaryKey = PrimaryKey{{"Item_id"}},
            .indexes =
                {
                    {"Class_Namea_1", {"Name_a"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                    {"Class_Namee_1", {"Name_e"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                },
        },
        // Makers of assets.
        {
            .ordinal = 96,
            .name = "Makers",
            .columns =
                {
                    {"Maker_id", SMALLINT, NotNull},
                    {"Maker_name", VARCHAR(100)},
                    {"Contact_name", VARCHAR(100)},
                    {"Title", VARCHAR(50)},
                    {"Phone", VARCHAR(15)},
                    {"Fax", VARCHAR(15)},
                    {"Address", TEXT},
                    {"WEB", VARCHAR(100)},
                    {"EMail", VARCHAR(50)},
                    {"Remarks", TEXT},
                },
            .primaryKey = PrimaryKey{{"Maker_id"}},
            .indexes =
                {
                    {"Makers_Key_1", {"Maker_name"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                    {"Makers_Key_2", {"Contact_name"}},
                },
        },
        // Dealers assets are bought from.
        {
            .ordinal = 97,
            .name = "Dealers",
            .columns =
                {
                    {"Dealer_id", SMALLINT, NotNull},
                    {"Dealer_name", VARCHAR(100)},
                    {"Contact_name", VARCHAR(100)},
                    {"Title", VARCHAR(50)},
                    {"Phone", VARCHAR(15)},
                    {"Fax", VARCHAR(15)},
                    {"Address", TEXT},
                    {"WEB", VARCHAR(100)},
                    {"EMail", VARCHAR(50)},
                    {"Remarks", TEXT},
                },
            .primaryKey = PrimaryKey{{"Dealer_id"}},
            .indexes =
                {
                    {"Dealers_Key_1", {"Dealer_name"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                    {"Dealers_Key_2", {"Contact_name"}},
                },
        },
        // Fixed assets.
        {
            .ordinal = 98,
            .name = "Assets",
            .columns =
                {
                    {"Asset_id", SMALLINT, NotNull},
                    {"Asset_name", VARCHAR(100), NotNull},
                    {"Location_id", SMALLINT},
                    {"Class_id", SMALLINT},
                    {"Bar_code", VARCHAR(50)},
                    {"Serial_id", VARCHAR(50)},
                    {"Model_id", VARCHAR(50)},
                    {"Maker_id", SMALLINT, Default(0)},
                    {"Purchase_date", INTEGER, Default(0)},
                    {"Sell_date", INTEGER, Default(0)},
                    {"Invoice_1", INTEGER, Default(0)},
                    {"Invoice_2", INTEGER, Default(0)},
                    {"Price", MONEY, Default(0)},
                    {"Dealer_id", SMALLINT, Default(0)},
                    {"Cust_id", SMALLINT, Default(0)},
                    {"Qty", MONEY, Default(0)},
                    {"Value_start", MONEY, Default(0)},
                    {"Value_salvage", MONEY, Default(0)},
                    {"Life_count", SMALLINT, Default(1)},
                    {"Life_unit", SMALLINT, Default(0)},
                    {"Dep_method", SMALLINT, Default(0)},
                    {"Dep_date", INTEGER, Default(0)},
                    {"Dep_percent", MONEY, Default(0)},
                    {"Photo", VARCHAR(30)},
                    {"Remarks", TEXT},
                    {"Status_id", SMALLINT, Default(0)},
                    {"User_id", SMALLINT, Default(0)},
                    {"Locked", BIT, Default(0)},
                },
            .primaryKey = PrimaryKey{{"Asset_id"}},
            .indexes =
                {
                    {"Assets_Key_1", {"Asset_name"}},
                    {"Assets_Key_2", {"Location_id"}},
                    {"Assets_Key_3", {"Class_id"}},
                    {"Assets_Key_4", {"Bar_code"}},
                    {"Assets_Key_5", {"Serial_id"}},
                    {"Assets_Key_6", {"Dealer_id"}},
                    {"Assets_Key_7", {"Cust_id"}},
                },
        },
        // Additional information of an asset, one row per L02 item.
        {
            .ordinal = 99,
            .name = "Assets_info",
            .columns =
                {
                    {"Asset_id", SMALLINT, NotNull},
                    {"Item_id", SMALLINT, NotNull},
                    {"Info", VARCHAR(100)},
                },
            .primaryKey = PrimaryKey{{"Asset_id", "Item_id"}},
        },
        // The depreciation schedule of an asset.
        {
            .ordinal = 100,
            .name = "Trans_1",
            .columns =
                {
                    {"Asset_id", SMALLINT, NotNull},
                    {"Trans_id", SMALLINT, NotNull},
                    {"Trans_date", INTEGER},
                    {"Amount", MONEY, Default(0)},
                    {"Total", MONEY, Default(0)},
                    {"Cur_Val", MONEY, Default(0)},
                    {"Posted", BIT, Default(0)},
                },
            .primaryKey = PrimaryKey{{"Asset_id", "Trans_id"}},
        },
        // Moves of an asset between locations.
        {
            .ordinal = 101,
            .name = "Trans_2",
            .columns =
                {
                    {"Asset_id", SMALLINT, NotNull},
                    {"Trans_id", SMALLINT, NotNull},
                    {"Trans_date", INTEGER},
                    {"Location_1", SMALLINT},
                    {"Location_2", SMALLINT},
                },
            .primaryKey = PrimaryKey{{"Asset_id", "Trans_id"}},
        },
        // Check-out of an asset to an employee and its check-in.
        {
            .ordinal = 102,
            .name = "Trans_3",
            .columns =
                {
                    {"Asset_id", SMALLINT, NotNull},
                    {"Trans_id", SMALLINT, NotNull},
                    {"Emp_id", MONEY, Default(0)},
                    {"Date_out", INTEGER, Default(0)},
                    {"Date_in", INTEGER, Default(0)},
                },
            .primaryKey = PrimaryKey{{"Asset_id", "Trans_id"}},
            .indexes =
                {
                    {"Trans_3_Key_1", {"Date_out"}},
                    {"Trans_3_Key_2", {"Date_in"}},
                },
        },
        // Removals of an asset.
        {
            .ordinal = 103,
            .name = "Trans_4",
            .columns =
                {
                    {"Asset_id", SMALLINT, NotNull},
                    {"Trans_id", SMALLINT, NotNull},
                    {"Trans_Date", INTEGER, Default(0)},
                    {"Trans_Pos", INTEGER, Default(0)},
                    {"Removed_Qty", MONEY, Default(0)},
                    {"Locked", BIT, Default(0)},
                },
            .primaryKey = PrimaryKey{{"Asset_id", "Trans_id"}},
        },
        // Documents of assets.
        {
            .ordinal = 104,
            .name = "Asset_Docs",
            .columns =
                {
                    {"Asset_id", SMALLINT},
                    {"Doc_id", SMALLINT},
                    {"Row_ID", SMALLINT},
                    {"DocAdd_date", INTEGER},
                    {"Doc_name", NVARCHAR(256)},
                    {"Doc_Extention", NVARCHAR(10)},
                    {"Doc_path", VARCHAR(2048)},
                    {"Initialize_date", INTEGER},
                    {"Exp_Date", INTEGER},
                    {"Exp_Date_G", INTEGER},
                    {"Follow_up", BIT, Default(0)},
                    {"Is_Out", BIT, Default(0)},
                    {"Date_Out", INTEGER},
                    {"Taker", VARCHAR(50)},
                    {"User_id", SMALLINT, Default(0)},
                    {"Doc_Data", VARCHAR(200)},
                },
            .primaryKey = PrimaryKey{{"Asset_id", "Doc_id", "Row_ID"}},
        },
        // Custody cash voucher types.
        {
            .ordinal = 105,
            .name = "CVoucherTypes",
            .columns =
                {
                    {"Voucher_type", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50), NotNull},
                    {"Name_e", VARCHAR(50), NotNull},
                },
            .primaryKey = PrimaryKey{{"Voucher_type"}},
        },
        // Custody cash vouchers; the columns ending in H hold the Hijri twins of the dates.
        {
            .ordinal = 106,
            .name = "CVouchers",
            .columns =
                {
                    {"Voucher_type", SMALLINT, NotNull},
                    {"Voucher_id", INTEGER, NotNull},
                    {"Asset_name", VARCHAR(100)},
                    {"Voucher_date", INTEGER},
                    {"Voucher_dateH", INTEGER},
                    {"Voucher_time", SMALLINT},
                    {"Cust_id", MONEY, Default(0)},
                    {"Bill_id", MONEY, Default(0)},
                    {"Debits", MONEY, Default(0)},
                    {"Credits", MONEY, Default(0)},
                    {"Pay_method", SMALLINT, Default(0)},
                    {"Check_id", VARCHAR(20)},
                    {"Check_date", INTEGER},
                    {"Check_dateH", INTEGER},
                    {"Check_bank", VARCHAR(50)},
                    {"Card_type", SMALLINT},
                    {"Remarks", VARCHAR(100)},
                    {"User_id", SMALLINT, Default(0)},
                    {"Deleted", BIT, Default(0)},
                    {"Posted", BIT, Default(0)},
                    {"Bank_id", SMALLINT, Default(0)},
                    {"Is_Transfer", BIT, Default(0)},
                    {"Is_insTransfer", BIT, Default(0)},
                    {"ExpenseType", SMALLINT, Default(0)},
                    {"Parent_Voucher_id", INTEGER},
                },
            .primaryKey = PrimaryKey{{"Voucher_type", "Voucher_id"}},
            .indexes =
                {
                    {"cVouchers_Key_1", {"Voucher_date", "Voucher_time"}},
                    // The custody box's balances by pay method up to a day, read from the index
                    // alone: every column they test and sum.
                    {"ix_cVouchers_Balances",
                     {"Pay_method", "Deleted", "Voucher_type", "Voucher_date", "User_id", "Credits", "Debits"},
                     Plain,
                     IndexOrigin::Tuning},
                    // The vouchers newest first, as the preview lists them: its first rows
                    // are read from the index, not sorted out of the whole table.
                    {"ix_cVouchers_List", {"Voucher_date", "Voucher_id", "Voucher_type"}, Plain, IndexOrigin::Tuning},
                },
        },
        // Pay methods of custody cash vouchers.
        {
            .ordinal = 107,
            .name = "PayMethods",
            .columns =
                {
                    {"Pay_method", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50), NotNull},
                    {"Name_e", VARCHAR(50), NotNull},
                },
            .primaryKey = PrimaryKey{{"Pay_method"}},
        },
        // The monthly ledger of the custody cash box.
        {
            .ordinal = 108,
            .name = "cCash_ledger",
            .columns =
                {
                    {"Year_id", SMALLINT, NotNull},
                    {"Month_id", SMALLINT, NotNull},
                    {"Start_debits", MONEY, Default(0)},
                    {"Start_credits", MONEY, Default(0)},
                    {"Trans_debits", MONEY, Default(0)},
                    {"Trans_credits", MONEY, Default(0)},
                    {"End_debits", MONEY, Default(0)},
                    {"End_credits", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_cCASH_LEDGER", {"Year_id", "Month_id"}},
            .updates = RowUpdates::InPlace,
        },
        // The monthly ledger of each custodian.
        {
            .ordinal = 109,
            .name = "cCust_ledger",
            .columns =
                {
                    {"Cust_id", SMALLINT, NotNull},
                    {"Year_id", SMALLINT, NotNull},
                    {"Month_id", SMALLINT, NotNull},
                    {"Start_debits", MONEY, Default(0)},
                    {"Start_credits", MONEY, Default(0)},
                    {"Trans_debits", MONEY, Default(0)},
                    {"Trans_credits", MONEY, Default(0)},
                    {"End_debits", MONEY, Default(0)},
                    {"End_credits", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_cCUST_LEDGER", {"Cust_id", "Year_id", "Month_id"}},
            .updates = RowUpdates::InPlace,
        },
    };
}

// Each row is positional: its values follow the order of .columns, so a column added or moved
// there must be moved in every row too. The ids are meaningful because column defaults in
// AssetTables point at them: an asset inserted without these fields gets Dep_method 0 (constant
// percentage), Life_count 1 with Life_unit 0 (one day) and Status_id 0 (available), and a voucher
// gets Pay_method 0 (cash). Renumbering a row would therefore change what existing and defaulted
// records mean. Ids are primary keys and may not repeat within a table, and both names are
// NotNull. L02, L04 and L05 get no rows here.
std::vector<SeedRows> AssetSeeds() {
    return {
        {
            .table = "L00",
            .columns = {"Item_id", "Name_a", "Name_e"},
            .rows =
                {
                    {0, "نسبة ثابتة", "Constant percentage"},
                    {1, "قسط ثابت", "Straight-line"},
                    {2, "قسط متناقص", "Double declining-balance"},
                    {3, "مجموع أرقام السنوات", "Sum of years digits"},
                },
        },
        {
            .table = "L01",
            .columns = {"Item_id", "Name_a", "Name_e"},
            .rows =
                {
                    {0, "يوم", "Day"},
                    {1, "أسبوع", "Week"},
                    {2, "شهر", "Month"},
                    {3, "سنة", "Year"},
                },
        },
        {
            .table = "L03",
            .columns = {"Item_id", "Name_a", "Name_e"},
            .rows =
                {
                    {0, "متاح", "Available"},
                    {1, "خارج الموقع", "Checked out"},
                    {2, "مباع", "Sold"},
                    {3, "غير متاح", "Suspended"},
                },
        },
        {
            .table = "cVoucherTypes",
            .columns = {"Voucher_type", "Name_a", "Name_e"},
            .rows =
                {
                    {0, " سند قبض عهدة", "Custody Collecting slip"},
                    {1, "سند صرف عهدة", "Custody Outlay slip"},
                    {2, "تسوية عهدة", "Custody Adjustment"},
                    {3, "إيداع عهدة", "Custody Deposit"},
                    {4, "سحب عهدة", "Custody Draw"},
                    {5, "سند قبض تأمين ", "Insurance Collecting slip"},
                    {6, "سند صرف تأمين", "Insurance Outlay slip"},
                    {7, "إيداع فى صندوق التأمين", "Insurance Deposit"},
                    {8, "سحب من صندوق التأمين", "Insurance Draw"},
                    {9, "سحب شيك عهدة", "Custody Cheque Draw"},
                    {10, "سحب كارت إئتمان عهدة", "Custody Credit Card Draw"},
                },
        },
        {
            .table = "PayMethods",
            .columns = {"Pay_method", "Name_a", "Name_e"},
            .rows =
                {
                    {0, "نقداً", "Cash"},
                    {1, "شيك", "Cheque"},
                    {2, "بطاقة إئتمان", "Credit card"},
                },
        },
    };
}

}  // namespace tallyra::schema
