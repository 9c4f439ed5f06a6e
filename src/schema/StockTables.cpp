// Stock per store, item, batch and expiry; the monthly item ledger; the document header and
// line tables of every stock document; stocktaking; lacking-item requests.
#include "schema/TableAreas.h"

namespace tallyra::schema {

using namespace sql;

// Describes the stock tables as data and creates nothing itself: a call builds the list of
// definitions, with columns, keys and indexes, and returns it. Headers and lines are separate
// tables tied by repeated key columns. A Trans_b line carries the Store_id, Trans_type and number
// of its Trans_a header and adds Row_id; Stock_b and Imported_Data_b follow their headers in the
// same way. Items_stock and Items_ledger hold quantities per store and item instead of documents.
std::vector<TableDef> StockTables() {
    // Designated initialisers must keep the member order of TableDef. A key column shared by
    // header and lines needs the same type in both, so widening the SMALLINT Trans_id of Stock_a,
    // which ends at 32767, means widening Stock_b too. Batch_id and Exp_date belong to the
    // Items_stock key and cannot be null, so stock without them is stored under 0. The log
    // triggers name the Items_stock columns one by one: a renamed column must be renamed there,
    // and a new one is not replayed until it is listed there.
    return {
        // Headers of collected lacking-item requests.
        {
            .ordinal = 17,
            .name = "Imported_Data_a",
            .columns =
                {
                    {"Trans_id", INTEGER, NotNull},
                    {"Trans_date", INTEGER, NotNull},
                    {"Remarks", TEXT},
                    {"User_id", SMALLINT},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Invoice_id", INTEGER},
                    {"Inv_Store_id", SMALLINT},
                },
            .primaryKey = PrimaryKey{"PK_IMPORTED_DATA_A", {"Trans_id"}},
            .indexes =
                {
                    {"Imported_Data_a_Key_1", {"Trans_date"}},
                    {"Imported_Data_a_Key_2", {"Invoice_id"}},
                    {"Imported_Data_a_Key_3", {"User_id"}},
                    {"Imported_Data_a_Key_4", {"Trans_id"}},
                },
        },
        // The collected request lines, with the source installation's user, document and line.
        {
            .ordinal = 18,
            .name = "Imported_Data_b",
            .columns =
                {
                    {"Trans_id", INTEGER, NotNull},
                    {"Row_id", SMALLINT, NotNull},
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Qty", MONEY, Default(0)},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Unit_qty", MONEY, Default(1)},
                    {"CurrentItemQty", MONEY, Default(0)},
                    {"LastMonthSoldItemQty", MONEY, Default(0)},
                    {"Vendor_id", SMALLINT},
                    {"Store_id", SMALLINT},
                    {"Source_UserID", SMALLINT},
                    {"Source_Trans_Id", INTEGER},
                    {"Source_Row_ID", SMALLINT},
                    {"UserName", VARCHAR(100)},
                    {"TransDate", INTEGER},
                },
            .primaryKey = PrimaryKey{"PK_IMPORTED_DATA_B", {"Trans_id", "Row_id"}},
            .indexes =
                {
                    {"Imported_Data_b_Key_2", {"Item_id"}},
                    {"Imported_Data_b_Key_3", {"Store_id"}},
                    {"Imported_Data_b_Key_4", {"Vendor_id"}},
                },
        },
        // The monthly item ledger per store and item, in base units.
        {
            .ordinal = 24,
            .name = "Items_ledger",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Year_id", SMALLINT, NotNull},
                    {"Month_id", SMALLINT, NotNull},
                    {"Qty_start", MONEY, Default(0)},
                    {"Qty_in", MONEY, Default(0)},
                    {"Qty_out", MONEY, Default(0)},
                    {"Qty_end", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_ITEMS_LEDGER", {"Store_id", "Item_id", "Year_id", "Month_id"}},
            .indexes =
                {
                    {"Items_ledger_Key_4", {"Year_id"}},
                    {"Items_ledger_Key_5", {"Month_id"}},
                    // Whether an item is in use, asked at every move of the items screen.
                    {"ix_Items_ledger_Item_id", {"Item_id"}, Plain, IndexOrigin::Tuning},
                },
            .updates = RowUpdates::InPlace,
        },
        // Stock per store, item, batch and expiry date, in base units; on hand is Qty_in - Qty_out.
        {
            .ordinal = 25,
            .name = "Items_stock",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Batch_id", INTEGER, NotNull, Default(0)},
                    {"Exp_date", INTEGER, NotNull, Default(0)},
                    {"Qty_in", MONEY, Default(0)},
                    {"Qty_out", MONEY, Default(0)},
                    {"Qty_book", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_ITEMS_STOCK", {"Store_id", "Item_id", "Batch_id", "Exp_date"}},
            .indexes =
                {
                    {"Items_stock_Key_4", {"Batch_id"}},
                    {"Items_stock_Key_5", {"Exp_date"}},
                    // Whether an item is in use, asked at every move of the items screen.
                    {"ix_Items_stock_Item_id", {"Item_id"}, Plain, IndexOrigin::Tuning},
                },
            .updates = RowUpdates::InPlace,
        },
        // Stocktaking headers; their numbers are SMALLINT.
        {
            .ordinal = 56,
            .name = "Stock_a",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_id", SMALLINT, NotNull},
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
            .primaryKey = PrimaryKey{"PK_STOCK_A", {"Store_id", "Trans_id"}},
            .indexes =
                {
                    {"Stock_a_Key_1", {"Trans_date"}},
                    {"Stock_a_Key_2", {"User_id"}},
                    {"Stock_a_Key_4", {"Trans_id"}},
                    // The sheet an adjustment was adapted from: the rule gate's check of an
                    // adjustment's save seeks its sheet by it.
                    {"ix_Stock_a_Adjustment", {"V_Store_id", "V_Serial_id"}, Plain, IndexOrigin::Tuning},
                },
        },
        // Stocktaking lines.
        {
            .ordinal = 57,
            .name = "Stock_b",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_id", SMALLINT, NotNull},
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
                PrimaryKey{"PK_STOCK_B", {"Store_id", "Trans_id", "Item_id", "Unit_id", "Batch_id", "Exp_date"}},
            .indexes =
                {
                    {"Stock_b_Key_1", {"Item_id"}},
                    {"Stock_b_Key_3", {"Trans_id"}},
                },
        },
        // The header of every stock document: vouchers, invoices, returns and bookings.
        {
            .ordinal = 59,
            .name = "Trans_a",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_type", SMALLINT, NotNull},
                    {"Trans_ID", INTEGER, NotNull},
                    {"book_id", FLOAT},
                    {"Vendor_Inv_ID", FLOAT},
                    {"Trans_date", INTEGER, NotNull},
                    {"Exp_date", INTEGER},
                    {"TStore_id", SMALLINT},
                    {"Items_cost", MONEY, Default(0)},
                    {"Disc_a", MONEY, Default(0)},
                    {"Pay_Method_no", SMALLINT},
                    {"Disc_b", MONEY, Default(0)},
                    {"Extra_cost", MONEY, Default(0)},
                    {"Net_cost", MONEY, Default(0)},
                    {"Amount", MONEY, Default(0)},
                    {"Cust_id", SMALLINT},
                    {"Vendor_id", SMALLINT},
                    {"Comm_id", SMALLINT},
                    {"Driver_id", SMALLINT},
                    {"Remarks", TEXT},
                    {"User_id", SMALLINT},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"Postponed", BIT, NotNull, Default(0)},
                    {"Purch_Rej_InvID", INTEGER},
                    {"Purch_Rej_Store_ID", SMALLINT},
                    {"Purch_Rej_trans_type", SMALLINT},
                    {"Order_Id", INTEGER},
                    {"Order_Store_Id", SMALLINT},
                    {"Order_Trans_type", SMALLINT},
                    {"Sales_offer_Store_ID", SMALLINT},
                    {"Sales_Offer_ID", INTEGER},
                    {"V_Book_Id", INTEGER},
                    {"V_Book_Store_ID", SMALLINT},
                    {"V_Book_Trans_type", SMALLINT},
                    {"Off_Store_id", SMALLINT},
                    {"Off_Trans_id", INTEGER},
                    {"Vou_Trans_type", SMALLINT},
                    {"Voucher_id", INTEGER},
                    {"Sales_Store_id", SMALLINT},
                    {"Sales_Trans_type", SMALLINT},
                    // The source document's number (a returned invoice, a converted order).
                    {"Serial_id", INTEGER},
                    {"Sales_Trans_ID", INTEGER},
                    {"TaxAmount", FLOAT, Default(0)},
                    {"TaxPercent", FLOAT, Default(0)},
                    {"ISWebSite", BIT, Default(0)},
                    {"DeliveryStatus_id", SMALLINT},
                    {"DeliveryDate", INTEGER},
                },
            .primaryKey = PrimaryKey{"PK_TRANS_A", {"Store_id", "Trans_type", "Trans_ID"}},
            .indexes =
                {
                    {"Trans_a_Key_1", {"Cust_id"}},
                    {"Trans_a_Key_10", {"Trans_ID"}},
                    {"Trans_a_Key_11", {"book_id"}},
                    {"Trans_a_Key_3", {"Comm_id"}},
                    {"Trans_a_Key_4", {"Driver_id"}},
                    {"Trans_a_Key_5", {"Trans_date"}},
                    {"Trans_a_Key_9", {"Trans_type"}},
                    {"Index_11", {"Vendor_Inv_ID"}},
                    // Next number of a document type over all stores; payments update an invoice by type and number.
                    {"ix_Trans_a_Type_ID", {"Trans_type", "Trans_ID"}, Plain, IndexOrigin::Tuning},
                    // The returns of an invoice (a return names its invoice in Serial_id): what the
                    // invoice's lines may still take back is read at every return and sale save.
                    {"ix_Trans_a_Type_Serial", {"Trans_type", "Serial_id"}, Plain, IndexOrigin::Tuning},
                },
            .updates = RowUpdates::InPlace,
        },
        // The status history of bookings and web orders.
        {
            .ordinal = 60,
            .name = "Trans_A_Action_Log",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_type", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Row_id", INTEGER, NotNull},
                    {"User_ID", SMALLINT, NotNull},
                    {"Trans_date", INTEGER, NotNull},
                    {"Trans_Time", INTEGER, NotNull},
                    {"BeforeSate_ID", SMALLINT, NotNull},
                    {"NextSate_ID", SMALLINT, NotNull},
                    {"ISWebSite", BIT, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_Trans_A_Action_Log", {"Store_id", "Trans_type", "Trans_id", "Row_id"}},
        },
        // The lines of every stock document.
        {
            .ordinal = 61,
            .name = "Trans_b",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_type", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Row_id", INTEGER, NotNull},
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Batch_id", INTEGER, NotNull, Default(0)},
                    {"Trans_date", INTEGER, NotNull},
                    {"Exp_date", INTEGER, NotNull, Default(0)},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Unit_qty", MONEY, NotNull},
                    {"Qty", MONEY, NotNull, Default(0)},
                    {"Bonus_Qty", MONEY, Default(0)},
                    {"Qty_in", MONEY, Default(0)},
                    {"Qty_out", MONEY, Default(0)},
                    {"Cost", MONEY, Default(0)},
                    {"Price", MONEY, Default(0)},
                    {"Disc_a", MONEY, Default(0)},
                    {"Disc_b", MONEY, Default(0)},
                    {"Disc_a_2", MONEY, Default(0)},
                    {"Disc_b_2", MONEY, Default(0)},
                    {"Profit", MONEY, Default(0)},
                    {"Sales_Offer_Tr_Id", INTEGER},
                    {"Sales_Offer_Store_Id", SMALLINT},
                    {"Pur_Off_Store_id", SMALLINT},
                    {"Pur_Off_Trans_id", INTEGER},
                    {"Pur_Off_Trans_Type", SMALLINT},
                    {"Deleted", BIT, NotNull, Default(0)},
                    // The returned invoice's number and its line's Row_id.
                    {"Serial_id", INTEGER},
                    {"Return_id", INTEGER},
                    {"TaxAmount", FLOAT, Default(0)},
                    {"TaxPercent", FLOAT, Default(0)},
                    {"ISWebSite", BIT, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_TRANS_B", {"Store_id", "Trans_type", "Trans_id", "Row_id"}},
            .indexes =
                {
                    {"Trans_b_Key_1", {"Trans_date"}},
                    {"Trans_b_Key_2", {"Item_id", "Batch_id", "Exp_date", "Trans_date"}},
                    {"Trans_b_Key_4", {"Trans_type"}},
                    {"Trans_b_Key_5", {"Trans_id"}},
                    // Lines of a document by type and number across stores (transfers, orphan lines).
                    {"ix_Trans_b_Type_ID", {"Trans_type", "Trans_id"}, Plain, IndexOrigin::Tuning},
                    // A new sales line's price: the highest earlier sale of the item and unit.
                    {"ix_Trans_b_Item_Unit_Type_Price",
                     {"Item_id", "Unit_id", "Trans_type", "Price"},
                     Plain,
                     IndexOrigin::Tuning},
                },
        },
        // Headers of lacking-item requests received from another installation; no key.
        {
            .ordinal = 87,
            .name = "Rec_Lack_item_A",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Trans_Date", INTEGER},
                    {"User_Id", SMALLINT},
                    {"Posted", BIT, NotNull, Default(0)},
                },
        },
        // Their lines; no key either.
        {
            .ordinal = 88,
            .name = "Rec_Lack_item_B",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Row_id", SMALLINT, NotNull},
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Qty", MONEY, Default(0)},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Unit_qty", MONEY, Default(1)},
                    {"CurrentItemQty", MONEY, Default(0)},
                    {"LastMonthSoldItemQty", MONEY, Default(0)},
                },
            .indexes =
                {
                    // Whether an item is in use, asked at every move of the items screen.
                    {"ix_Rec_Lack_item_B_Item_id", {"Item_id"}, Plain, IndexOrigin::Tuning},
                },
        },
    };
}

}  // namespace tallyra::schema
