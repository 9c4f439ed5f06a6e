// Departments, employees and their documents, and the custody-item tables.
#include "schema/TableAreas.h"

namespace tallyra::schema {

using namespace sql;

// Ordinals run from 70 to 86 with 71 not used here. Firm_id and Emp_id default to 0 and belong to
// several primary keys, so a row that names neither is filed under 0 and 0, apart from every real
// holder. In Custody_stock, Batch_id and Exp_date also default to 0, which gives goods without a
// batch or expiry one shared row per holder and item. Transaction keys include the holder, so
// employees 1 and 2 may both have number 10 of one type in a store, while a request number is
// unique within its store. A lookup by Store_id and Trans_id alone is enough only for requests and
// stocktaking headers.
std::vector<TableDef> CustodyTables() {
    return {
        // Departments in a tree.
        {
            .ordinal = 70,
            .name = "Firms",
            .columns =
                {
                    {"Firm_ID", MONEY, NotNull},
                    {"Firm_Code", VARCHAR(100)},
                    {"Parent_id", MONEY, Default(0)},
                    {"Desc_Name_a", VARCHAR(50)},
                    {"Desc_Name_e", VARCHAR(50)},
                    {"Address", VARCHAR(80)},
                    {"Phone", VARCHAR(50)},
                    {"Fax", VARCHAR(50)},
                    {"ManagerName", VARCHAR(50)},
                    {"User_id", SMALLINT, Default(0)},
                },
            .primaryKey = PrimaryKey{{"Firm_id"}},
            .indexes =
                {
                    {"Firms_1", {"Desc_Name_a"}},
                    {"Firms_2", {"Desc_Name_e"}},
                    {"Firms_4", {"Parent_id"}},
                },
        },
        // Employees; their ids are MONEY values, like those of the departments.
        {
            .ordinal = 72,
            .name = "Employees",
            .columns =
                {
                    {"Emp_id", MONEY, Default(0)},
                    {"Emp_Code", VARCHAR(50), NotNull},
                    {"Firm_id", MONEY, Default(0)},
                    {"Dur_id", SMALLINT, Default(0)},
                    {"Name_a", VARCHAR(50)},
                    {"Name_e", VARCHAR(50)},
                    {"Group_id", SMALLINT, Default(0)},
                    {"AutoCheckOut", BIT, Default(0)},
                    {"Job_id", SMALLINT, Default(0)},
                    {"Task_id", SMALLINT, Default(0)},
                    {"National_id", SMALLINT},
                    {"Iqama_id", VARCHAR(15)},
                    {"Email", VARCHAR(200)},
                    {"Password", VARCHAR(20)},
                    {"IsManager", BIT, Default(0)},
                    {"AllowLogin", BIT, Default(1)},
                    {"Manage_Dept_ID", MONEY, Default(0)},
                    {"Manage_Group_ID", SMALLINT, Default(0)},
                    {"Phone_No", VARCHAR(15)},
                    {"Ext", INTEGER},
                    {"Mobile", VARCHAR(15)},
                    {"Is_Active", BIT, Default(1)},
                    {"Address", TEXT},
                    {"Title", VARCHAR(50)},
                    {"Location_id", SMALLINT},
                    {"Remarks", TEXT},
                    {"Debits", MONEY, Default(0)},
                    {"Credits", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{{"Emp_id"}},
        },
        // Custody types.
        {
            .ordinal = 73,
            .name = "Custody_Type",
            .columns =
                {
                    {"Custody_Type_id", SMALLINT, Default(0)},
                    {"Name_a", VARCHAR(50)},
                    {"Name_e", VARCHAR(50)},
                },
            .primaryKey = PrimaryKey{{"Custody_Type_id"}},
        },
        // Custody states.
        {
            .ordinal = 74,
            .name = "Custody_status",
            .columns =
                {
                    {"Custody_status_id", SMALLINT, Default(0)},
                    {"Name_a", VARCHAR(50)},
                    {"Name_e", VARCHAR(50)},
                },
            .primaryKey = PrimaryKey{{"Custody_status_id"}},
        },
        // Custody transaction types.
        {
            .ordinal = 75,
            .name = "Custody_LTType",
            .columns =
                {
                    {"Item_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(30), NotNull},
                    {"Name_e", VARCHAR(30), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_Custody_LTType", {"Item_id"}},
        },
        // Custody items.
        {
            .ordinal = 76,
            .name = "Custody_List",
            .columns =
                {
                    {"Custody_id", VARCHAR(50)},
                    {"Custody_Type_id", SMALLINT, Default(0)},
                    {"Custody_BarCode", VARCHAR(200)},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Name_a", VARCHAR(50)},
                    {"Name_e", VARCHAR(50)},
                },
            .primaryKey = PrimaryKey{{"Custody_id"}},
        },
        // Barcodes of custody items.
        {
            .ordinal = 77,
            .name = "Custody_Barcode",
            .columns =
                {
                    {"Custody_id", VARCHAR(50), NotNull},
                    {"BarCode", VARCHAR(200), NotNull},
                },
            .primaryKey = PrimaryKey{"PK_Custody_Barcode", {"Custody_id", "BarCode"}},
        },
        // The monthly custody ledger per store, department, employee and item.
        {
            .ordinal = 78,
            .name = "Custody_ledger",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Firm_id", MONEY, Default(0)},
                    {"Emp_id", MONEY, Default(0)},
                    {"Custody_id", VARCHAR(50), NotNull},
                    {"Year_id", SMALLINT, NotNull},
                    {"Month_id", SMALLINT, NotNull},
                    {"Qty_start", MONEY, Default(0)},
                    {"Qty_in", MONEY, Default(0)},
                    {"Qty_out", MONEY, Default(0)},
                    {"Qty_end", MONEY, Default(0)},
                },
            .primaryKey =
                PrimaryKey{"PK_Custody_LEDGER", {"Store_id", "Firm_id", "Emp_id", "Custody_id", "Year_id", "Month_id"}},
            .updates = RowUpdates::InPlace,
        },
        // Custody stock per store, department, employee, item, batch and expiry date.
        {
            .ordinal = 79,
            .name = "Custody_stock",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Firm_id", MONEY, Default(0)},
                    {"Emp_id", MONEY, Default(0)},
                    {"Custody_id", VARCHAR(50), NotNull},
                    {"Batch_id", INTEGER, NotNull, Default(0)},
                    {"Exp_date", INTEGER, NotNull, Default(0)},
                    {"Qty_in", MONEY, Default(0)},
                    {"Qty_out", MONEY, Default(0)},
                    {"Qty_book", MONEY, Default(0)},
                },
            .primaryKey =
                PrimaryKey{"PK_Custody_stock", {"Store_id", "Firm_id", "Emp_id", "Custody_id", "Batch_id", "Exp_date"}},
            .updates = RowUpdates::InPlace,
        },
        // Custody requests.
        {
            .ordinal = 80,
            .name = "Custody_Request_a",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Trans_date", INTEGER, NotNull},
                    {"Firm_id", MONEY, Default(0)},
                    {"Emp_id", MONEY, Default(0)},
                    {"Place", VARCHAR(200)},
                    {"Is_approved", BIT, NotNull, Default(0)},
                    {"AppovedBy", VARCHAR(200)},
                    {"Is_AppoveManager", BIT, NotNull, Default(0)},
                    {"AppoveManager", VARCHAR(200)},
                    {"Remarks", TEXT},
                    {"User_id", SMALLINT},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Posted", BIT, NotNull, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_Custody_Request_a", {"Store_id", "Trans_id"}},
        },
        // Custody request lines.
        {
            .ordinal = 81,
            .name = "Custody_b_REQ",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Firm_id", MONEY, Default(0)},
                    {"Emp_id", MONEY, Default(0)},
                    {"Row_id", SMALLINT, NotNull},
                    {"Custody_id", VARCHAR(50), NotNull},
                    {"Custody_status_id", SMALLINT, Default(0)},
                    {"Qty", MONEY},
                    {"Appoved_Qty", MONEY},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Unit_qty", MONEY},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"CurrentItemQty", MONEY, Default(0)},
                    {"LastMonthSoldItemQty", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_Custody_b_REQ", {"Store_id", "Trans_id", "Row_id"}},
        },
        // Custody stocktaking headers.
        {
            .ordinal = 82,
            .name = "CustodyStock_a",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_id", SMALLINT, NotNull},
                    {"Firm_id", MONEY, Default(0)},
                    {"Emp_id", MONEY, Default(0)},
                    {"V_Store_id", SMALLINT},
                    {"V_Trans_type", SMALLINT},
                    {"Trans_date", INTEGER},
                    {"V_Serial_id", INTEGER},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"Remarks", TEXT},
                    {"Total_cost", MONEY, Default(0)},
                    {"Total_Difference", MONEY, Default(0)},
                    {"User_id", SMALLINT},
                },
            .primaryKey = PrimaryKey{"PK_CustodyStock_a", {"Store_id", "Trans_id"}},
            .indexes =
                {
                    {"CustodyStock_a_Key_1", {"Trans_date"}},
                    {"CustodyStock_a_Key_2", {"User_id"}},
                    {"CustodyStock_a_Key_4", {"Trans_id"}},
                },
        },
        // Custody stocktaking lines.
        {
            .ordinal = 83,
            .name = "CustodyStock_b",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_id", SMALLINT, NotNull},
                    {"Firm_id", MONEY, Default(0)},
                    {"Emp_id", MONEY, Default(0)},
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Batch_id", INTEGER, NotNull, Default(0)},
                    {"Exp_date", INTEGER, NotNull, Default(0)},
                    {"Qty", MONEY, Default(0)},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Unit_qty", MONEY, Default(0)},
                    {"Difference", MONEY, Default(0)},
                    {"Qty_Stock", MONEY, Default(0)},
                    {"Unit_Cost", MONEY, Default(0)},
                    {"Remarks", VARCHAR(50)},
                    {"cost", MONEY, Default(0)},
                    {"Price", MONEY, Default(0)},
                },
            .primaryKey =
                PrimaryKey{"PK_CustodyStock_b", {"Store_id", "Trans_id", "Item_id", "Unit_id", "Batch_id", "Exp_date"}},
            .indexes =
                {
                    {"CustodyStock_b_Key_1", {"Item_id"}},
                    {"CustodyStock_b_Key_3", {"Trans_id"}},
                },
        },
        // Custody transaction headers.
        {
            .ordinal = 84,
            .name = "Custody_Trans_a",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_type", SMALLINT, NotNull},
                    {"Trans_ID", INTEGER, NotNull},
                    {"TStore_id", SMALLINT},
                    {"Firm_id", MONEY, Default(0)},
                    {"Emp_id", MONEY, Default(0)},
                    {"Place", VARCHAR(200)},
                    {"TFirm_id", MONEY, Default(0)},
                    {"TEmp_id", MONEY, Default(0)},
                    {"TPlace", VARCHAR(200)},
                    {"Trans_date", INTEGER, NotNull},
                    {"Exp_date", INTEGER},
                    {"book_id", FLOAT},
                    {"Vendor_Inv_ID", FLOAT},
                    {"Items_cost", MONEY, Default(0)},
                    {"Disc_a", MONEY, Default(0)},
                    {"Pay_Method_no", SMALLINT},
                    {"Disc_b", MONEY, Default(0)},
                    {"Extra_cost", MONEY, Default(0)},
                    {"Net_cost", MONEY, Default(0)},
                    {"Amount", MONEY, Default(0)},
                    {"Remarks", TEXT},
                    {"User_id", SMALLINT},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"Order_Id", INTEGER},
                    {"Order_Store_Id", SMALLINT},
                    {"Order_Trans_type", SMALLINT},
                    {"Off_Store_id", SMALLINT},
                    {"Off_Trans_id", INTEGER},
                    {"Vou_Trans_type", SMALLINT},
                    {"Voucher_id", INTEGER},
                    {"Serial_id", SMALLINT},
                    {"TaxAmount", FLOAT, Default(0)},
                    {"TaxPercent", FLOAT, Default(0)},
                    {"Start_Price", MONEY, Default(0)},
                    {"End_Price", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_Custody_Trans_a", {"Store_id", "Firm_id", "Emp_id", "Trans_type", "Trans_ID"}},
        },
        // Custody transaction lines.
        {
            .ordinal = 85,
            .name = "Custody_Trans_b",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_type", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Firm_id", MONEY, Default(0)},
                    {"Emp_id", MONEY, Default(0)},
                    {"Row_id", INTEGER, NotNull},
                    {"Custody_id", VARCHAR(50), NotNull},
                    {"Batch_id", INTEGER, NotNull, Default(0)},
                    {"Trans_date", INTEGER, NotNull},
                    {"Exp_date", INTEGER, NotNull, Default(0)},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Unit_qty", MONEY, NotNull},
                    {"Qty", MONEY, NotNull, Default(0)},
                    {"Qty_in", MONEY, Default(0)},
                    {"Qty_out", MONEY, Default(0)},
                    {"Cost", MONEY, Default(0)},
                    {"Price", MONEY, Default(0)},
                    {"Start_Price", MONEY, Default(0)},
                    {"End_Price", MONEY, Default(0)},
                    {"Profit", MONEY, Default(0)},
                    {"Sales_Offer_Tr_Id", INTEGER},
                    {"Sales_Offer_Store_Id", SMALLINT},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Serial_id", SMALLINT},
                    {"Return_id", SMALLINT},
                    {"TaxAmount", FLOAT, Default(0)},
                    {"TaxPercent", FLOAT, Default(0)},
                },
            .primaryKey =
                PrimaryKey{"PK_Custody_Trans_b", {"Store_id", "Firm_id", "Emp_id", "Trans_type", "Trans_id", "Row_id"}},
        },
        // Documents of employees.
        {
            .ordinal = 86,
            .name = "Emp_Docs",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_type", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Firm_id", MONEY, Default(0)},
                    {"Emp_id", MONEY, Default(0)},
                    {"Doc_id", SMALLINT},
                    {"Doc_type", SMALLINT, Default(0)},
                    {"Doc_name", NVARCHAR(256)},
                    {"Doc_Extention", NVARCHAR(10)},
                    {"Doc_path", VARCHAR(2048)},
                    {"Taker", VARCHAR(50)},
                    {"User_id", SMALLINT, Default(0)},
                    {"Doc_Data", VARCHAR(200)},
                    {"DocAdd_date", INTEGER},
                },
            .primaryKey = PrimaryKey{{"Store_id", "Firm_id", "Emp_id", "Trans_type", "Trans_id", "Doc_id"}},
        },
    };
}

// Only the transaction types are seeded here; Custody_Type and Custody_status get no rows from
// this function. The ids start at 1, unlike the asset lookups that start at 0, so a Trans_type of
// 0 matches no row of this list. Values are matched to .columns by position, and Item_id is the
// primary key, so a new type needs an id not yet taken, such as 6. Both names are NotNull and
// limited to 30 characters in this table, against 50 in the other custody lookups; "Transfer To
// Store" takes 17 of them.
std::vector<SeedRows> CustodySeeds() {
    return {
        {
            .table = "Custody_LTType",
            .columns = {"Item_id", "Name_a", "Name_e"},
            .rows =
                {
                    {1, "إضافة", "Addition"},
                    {2, "صرف", "Outlay"},
                    {3, "تسوية", "Adjustment"},
                    {4, "تحويل الى مستودع", "Transfer To Store"},
                    {5, "تحويل الى موظف", "Purchase"},
                },
        },
    };
}

}  // namespace tallyra::schema
