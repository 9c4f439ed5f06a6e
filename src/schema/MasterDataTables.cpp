// Master data: items and their units, prices, barcodes, alternatives, kit parts and photos;
// stores, customers, vendors, areas, banks, sales representatives, drivers and terminals.
#include "schema/TableAreas.h"

namespace tallyra::schema {

using namespace sql;

namespace {

// The items the web shop offers; the shop's queries hold these two terms as they stand.
const char* const kOfferedOnWeb = "Visible_inWebPage <> 0 AND Is_asm = 0";

}  // namespace

std::vector<TableDef> MasterDataTables() {
    return {
        // The tree of zones and cities.
        {
            .ordinal = 7,
            .name = "Areas",
            .columns =
                {
                    {"Area_id", SMALLINT, NotNull},
                    {"Area_name", VARCHAR(50), NotNull},
                    {"Parent_id", SMALLINT},
                },
            .primaryKey = PrimaryKey{"PK_AREAS", {"Area_id"}},
            .indexes =
                {
                    {"Area_Key_1", {"Area_name"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                },
        },
        // Banks, with the account each has in the linked accounting database.
        {
            .ordinal = 8,
            .name = "Banks",
            .columns =
                {
                    {"Bank_id", SMALLINT, NotNull},
                    {"Bank_Code", VARCHAR(100), NotNull},
                    {"Bank_name", VARCHAR(100), NotNull},
                    {"Bank_nameE", VARCHAR(100), NotNull},
                    {"Contact", VARCHAR(50)},
                    {"Phone_1", VARCHAR(15)},
                    {"Phone_2", VARCHAR(15)},
                    {"Fax", VARCHAR(15)},
                    {"Mobile", VARCHAR(15)},
                    {"EMail", VARCHAR(50)},
                    {"WEB", VARCHAR(100)},
                    {"Address", TEXT},
                    {"Remarks", TEXT},
                    {"Is_active", BIT, NotNull, Default(1)},
                    {"Acc_Bank_ID", MONEY},
                    {"User_id", SMALLINT},
                },
            .primaryKey = PrimaryKey{"PK_BANKS", {"Bank_id"}},
            .indexes =
                {
                    {"Banks_code_1", {"Bank_Code"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                    {"Index_83CD128C_5D2C_4BF4", {"Bank_id"}, Unique},
                    {"Banks_Key_1", {"Bank_name"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                    {"Banks_Key_2", {"Contact"}},
                    {"Banks_Key_3", {"User_id"}},
                },
        },
        // Sales representatives; Deal_type says how Amount and Rate apply.
        {
            .ordinal = 10,
            .name = "Commissary",
            .columns =
                {
                    {"Comm_id", SMALLINT, NotNull},
                    {"Comm_name", VARCHAR(50), NotNull},
                    {"Amount", MONEY, Default(0)},
                    {"Rate", MONEY, Default(0)},
                    {"Deal_type", SMALLINT},
                    {"Is_active", BIT, NotNull, Default(1)},
                    {"Collect", BIT, NotNull, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_COMMISSARY", {"Comm_id"}},
            .indexes =
                {
                    {"Commissary_Key_1", {"Comm_id"}},
                    {"Commissary_Key_2", {"Comm_name"}},
                },
        },
        // Customer classes with their discount percentage.
        {
            .ordinal = 11,
            .name = "Cust_class",
            .columns =
                {
                    {"Class_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50), NotNull},
                    {"Name_e", VARCHAR(50), NotNull},
                    {"Disc", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_CUST_CLASS", {"Class_id"}},
            .indexes =
                {
                    {"Cust_Class_Key", {"Class_id"}},
                },
        },
        // Customers, also the web-shop accounts; row 0 is the cash customer when the settings use one.
        {
            .ordinal = 13,
            .name = "Customers",
            .columns =
                {
                    {"Cust_id", SMALLINT, NotNull},
                    {"Cust_Code", VARCHAR(100), NotNull},
                    {"Cust_name", VARCHAR(100), NotNull},
                    {"Cust_nameE", VARCHAR(100), NotNull},
                    {"Area_id", SMALLINT},
                    {"Class_id", SMALLINT},
                    {"Comm_id", SMALLINT},
                    {"Contact", VARCHAR(50)},
                    {"Phone_1", VARCHAR(15)},
                    {"Phone_2", VARCHAR(15)},
                    {"Fax", VARCHAR(15)},
                    {"Mobile", VARCHAR(15)},
                    {"EMail", VARCHAR(50)},
                    {"WEB", VARCHAR(100)},
                    {"Address", TEXT},
                    {"Remarks", TEXT},
                    {"Max_credits", MONEY, Default(0)},
                    {"Max_period", SMALLINT},
                    {"Is_active", BIT, NotNull, Default(1)},
                    {"Debits", MONEY, Default(0)},
                    {"Credits", MONEY, Default(0)},
                    {"Acc_Cust_ID", MONEY},
                    {"User_id", SMALLINT},
                    {"Approved", BIT, Default(1)},
                    {"Reg_Date", INTEGER, Default(0)},
                    {"EnableLogin", BIT, Default(0)},
                    {"Parent_id", INTEGER, Default(0)},
                    {"User_name", VARCHAR(50)},
                    {"User_pass", VARCHAR(128)},  // an argon2id hash in its text form
                    {"Features", INTEGER, Default(4095)},
                    {"Expires", BIT, Default(0)},
                    {"Expire_date", INTEGER, Default(0)},
                    {"Expired", BIT, Default(0)},
                    {"gps_location", TEXT},
                    {"Favourite_Store_id", SMALLINT},
                    {"gps_Latitude", VARCHAR(100)},
                    {"gps_Longitude", VARCHAR(100)},
                },
            .primaryKey = PrimaryKey{"PK_CUSTOMERS", {"Cust_id"}},
            .indexes =
                {
                    {"Customers_code_1", {"Cust_Code"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                    {"Customers_Key_4", {"Cust_id"}, Unique},
                    {"Customers_Key_1", {"Cust_name"}},
                    {"Customers_Key_2", {"Contact"}},
                    {"Customers_Key_3", {"User_id"}},
                    // Web-shop login by user name.
                    {"ix_Customers_User_name", {"User_name"}, Plain, IndexOrigin::Tuning},
                },
        },
        // Delivery drivers.
        {
            .ordinal = 15,
            .name = "Drivers",
            .columns =
                {
                    {"Driver_id", SMALLINT, NotNull},
                    {"Driver_name", VARCHAR(50), NotNull},
                    {"Remarks", TEXT},
                    {"Is_active", BIT, NotNull, Default(1)},
                },
            .primaryKey = PrimaryKey{"PK_DRIVERS", {"Driver_id"}},
            .indexes =
                {
                    {"Drivers_Key_1", {"Driver_name"}},
                },
        },
        // The tree of item groups.
        {
            .ordinal = 16,
            .name = "IGroups",
            .columns =
                {
                    {"Group_id", SMALLINT, NotNull},
                    {"Group_name", VARCHAR(100), NotNull},
                    {"Group_name_e", VARCHAR(100), NotNull},
                    {"Parent_id", SMALLINT},
                },
            .primaryKey = PrimaryKey{"PK_IGROUPS", {"Group_id"}},
            .indexes =
                {
                    {"IGroups_Key_1", {"Group_name"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                },
        },
        // Items: Unit_id is the base unit stock is counted in; Is_asm marks a kit whose parts are in Items_asm.
        {
            .ordinal = 19,
            .name = "Items",
            .columns =
                {
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Name_a", VARCHAR(100), NotNull},
                    {"Name_e", VARCHAR(100), NotNull},
                    {"Group_id", SMALLINT},
                    {"Vendor_id", SMALLINT},
                    {"Vendor_code", VARCHAR(15)},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Stocktaking_Unit", SMALLINT, Default(0)},
                    {"Photo", VARCHAR(250)},
                    {"Use_date", BIT, NotNull, Default(0)},
                    {"Is_asm", BIT, NotNull, Default(0)},
                    {"Can_buy", BIT, NotNull, Default(1)},
                    {"Can_sell", BIT, NotNull, Default(1)},
                    {"Remarks", TEXT},
                    {"Location", VARCHAR(50)},
                    {"Qty_order", MONEY, Default(0)},
                    {"Qty_ask", MONEY, Default(0)},
                    {"User_id", SMALLINT},
                    {"Visible_inWebPage", BIT, NotNull, Default(1)},
                    {"WebSitePrice", MONEY, Default(0)},
                    {"WebSiteShotDesc", TEXT},
                    {"WebSiteDescription", TEXT},
                    {"Country_Of_Origin_id", SMALLINT},
                    {"Has_VAT", BIT, Default(1)},
                },
            .primaryKey = PrimaryKey{"PK_ITEMS", {"Item_id"}},
            .indexes =
                {
                    {"Items_Key_1", {"Name_a"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                    {"Items_Key_2", {"Name_e"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                    {"Items_Key_3", {"Group_id"}},
                    {"Items_Key_4", {"Vendor_id"}},
                    {"Items_Key_5", {"Vendor_code"}},
                    {"Items_Key_6", {"User_id"}},
                    // Name searches and the name order of the item picker.
                    {"ix_Items_Name_a_search", {"Name_a"}, Plain, IndexOrigin::Tuning, IndexKey::SearchFold},
                    {"ix_Items_Name_e_search", {"Name_e"}, Plain, IndexOrigin::Tuning, IndexKey::SearchFold},
                    // The shop's catalogue, read a page at a time in code order from the last
                    // card shown: each page one range of the items the shop offers, in all
                    // groups or in one, however many items come before it; and their counts.
                    {"ix_Items_web_page", {"Item_id"}, Plain, IndexOrigin::Tuning, IndexKey::ByteOrder, kOfferedOnWeb},
                    {"ix_Items_web_group",
                     {"Group_id", "Item_id"},
                     Plain,
                     IndexOrigin::Tuning,
                     IndexKey::ByteOrder,
                     kOfferedOnWeb},
                },
        },
        // One row counting the changes to what the web shop offers (an offered item added or
        // deleted, an item shown or hidden on the web, made a kit or moved to another group),
        // raised by triggers on Items in the unit of each change: the server processes keep
        // the catalogue's counts of items while it holds still, and count again when it moved.
        {
            .ordinal = 118,
            .name = "Catalogue_Version",
            .columns =
                {
                    {"Version_id", SMALLINT, NotNull},
                    {"Version", INTEGER, NotNull, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_Catalogue_Version", {"Version_id"}},
        },
        // Further photos of an item.
        {
            .ordinal = 20,
            .name = "Items_Photos",
            .columns =
                {
                    {"Item_ID", VARCHAR(15), NotNull},
                    {"Row_ID", SMALLINT},
                    {"Photo", VARCHAR(250)},
                    {"IMainPhoto", BIT, NotNull, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_Items_Photos", {"Item_ID", "Row_ID"}},
        },
        // Barcodes of items; a barcode belongs to one item.
        {
            .ordinal = 21,
            .name = "Items_Barcode",
            .columns =
                {
                    {"Item_ID", VARCHAR(15), NotNull},
                    {"BarCode", VARCHAR(15), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_ITEMS_BARCODE", {"Item_ID", "BarCode"}},
            .indexes =
                {
                    {"Item_barcode_Key_1", {"Item_ID", "BarCode"}},
                    {"Item_barcode_Key_2", {"BarCode"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                },
        },
        // Alternative items of an item.
        {
            .ordinal = 22,
            .name = "Items_alter",
            .columns =
                {
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Alter_id", VARCHAR(15), NotNull},
                    {"Remarks", VARCHAR(50)},
                },
            .primaryKey = PrimaryKey{"PK_ITEMS_ALTER", {"Item_id", "Alter_id"}},
            .indexes =
                {
                    {"Items_alter_Key_2", {"Alter_id"}},
                },
        },
        // The parts of a kit item and their number in one kit.
        {
            .ordinal = 23,
            .name = "Items_asm",
            .columns =
                {
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Asm_id", VARCHAR(15), NotNull},
                    {"Qty", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_ITEMS_ASM", {"Item_id", "Asm_id"}},
            .indexes =
                {
                    {"Items_asm_Key_2", {"Asm_id"}},
                },
        },
        // The units of an item; Qty is the number of base units in one such unit.
        {
            .ordinal = 26,
            .name = "Items_units",
            .columns =
                {
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Qty", MONEY, Default(1)},
                    {"Cost", MONEY, Default(0)},
                    {"Price", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_ITEMS_UNITS", {"Item_id", "Unit_id"}},
            .indexes =
                {
                    {"Items_units_Key_2", {"Unit_id"}},
                },
        },
        // Purchase and sales price of an item per unit, batch and expiry date.
        {
            .ordinal = 27,
            .name = "Items_prices",
            .columns =
                {
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Batch_ID", INTEGER, NotNull, Default(0)},
                    {"Exp_Date", INTEGER, NotNull, Default(0)},
                    {"Purch_Price", MONEY, Default(0)},
                    {"Sales_Price", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_ITEMS_PRICES", {"Item_id", "Unit_id", "Batch_ID", "Exp_Date"}},
            .indexes =
                {
                    {"Index_1", {"Item_id", "Unit_id"}},
                    {"Index_2", {"Item_id"}},
                },
        },
        // Lowest purchase costs per item, with the date of the change.
        {
            .ordinal = 38,
            .name = "LowestItemCost",
            .columns =
                {
                    {"Trans_ID", INTEGER, NotNull},
                    {"Item_id", VARCHAR(15)},
                    {"Cost", MONEY, Default(0)},
                    {"Price", MONEY, Default(0)},
                    {"Mod_Date", INTEGER},
                },
            .primaryKey = PrimaryKey{"PK_LOWESTITEMCOST", {"Trans_ID"}},
            .indexes =
                {
                    // Whether an item is in use, asked at every move of the items screen.
                    {"ix_LowestItemCost_Item_id", {"Item_id"}, Plain, IndexOrigin::Tuning},
                },
        },
        // Point-of-sale terminals.
        {
            .ordinal = 42,
            .name = "POS",
            .columns =
                {
                    {"POS_id", SMALLINT, NotNull},
                    {"POS_name", VARCHAR(50), NotNull},
                    {"Is_active", BIT, NotNull, Default(1)},
                    {"POS_Serial", VARCHAR(50)},
                },
            .primaryKey = PrimaryKey{"PK_POS", {"POS_id"}},
            .indexes =
                {
                    {"POS_Key_1", {"POS_id"}},
                    {"POS_Key_2", {"POS_name"}},
                },
        },
        // Stores (branches).
        {
            .ordinal = 58,
            .name = "Stores",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Store_name", VARCHAR(100)},
                    {"Store_nameE", VARCHAR(100)},
                    {"Address", TEXT},
                    {"Phone", VARCHAR(20)},
                    {"Contact", VARCHAR(50)},
                    {"Is_Main_store", BIT, NotNull, Default(0)},
                    {"Is_Expiry_store", BIT, NotNull, Default(0)},
                    {"gps_Latitude", VARCHAR(100)},
                    {"gps_Longitude", VARCHAR(100)},
                },
            .primaryKey = PrimaryKey{"PK_STORES", {"Store_id"}},
            .indexes =
                {
                    {"Stores_Key_1", {"Store_name"}},
                    {"Stores_Key_3", {"Store_nameE"}},
                },
        },
        // Vendors; row 0 is the general vendor when the settings use one.
        {
            .ordinal = 64,
            .name = "Vendors",
            .columns =
                {
                    {"Vendor_id", SMALLINT, NotNull},
                    {"Vendor_Code", VARCHAR(100), NotNull},
                    {"Vendor_name", VARCHAR(100), NotNull},
                    {"Vendor_nameE", VARCHAR(100), NotNull},
                    {"Contact", VARCHAR(50)},
                    {"Phone_1", VARCHAR(15)},
                    {"Phone_2", VARCHAR(15)},
                    {"Fax", VARCHAR(15)},
                    {"Mobile", VARCHAR(15)},
                    {"EMail", VARCHAR(50)},
                    {"WEB", VARCHAR(100)},
                    {"Address", TEXT},
                    {"Remarks", TEXT},
                    {"Is_active", BIT, NotNull, Default(1)},
                    {"Debits", MONEY, Default(0)},
                    {"Credits", MONEY, Default(0)},
                    {"Acc_Vendor_ID", MONEY, Default(0)},
                    {"User_id", SMALLINT},
                },
            .primaryKey = PrimaryKey{"PK_VENDORS", {"Vendor_id"}},
            .indexes =
                {
                    {"Vendors_Key_4", {"Vendor_id"}, Unique},
                    {"Vendors_code_1", {"Vendor_Code"}, Unique, IndexOrigin::Schema, IndexKey::Lower},
                    {"Vendors_Key_1", {"Vendor_name"}},
                    {"Vendors_Key_2", {"Contact"}},
                    {"Vendors_Key_3", {"User_id"}},
                },
        },
    };
}

}  // namespace tallyra::schema
