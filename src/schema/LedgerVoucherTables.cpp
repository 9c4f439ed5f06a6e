// The money side: monthly ledgers of the cash box, customers, vendors and terminals; money
// vouchers; point-of-sale invoices, returns and vouchers.
#include "schema/TableAreas.h"

namespace tallyra::schema {

using namespace sql;

// Builds the definitions of ten tables as plain data and returns them by value, with no shared
// state and no database access. The four ledgers have the same shape: a key of year, month and,
// except for the cash box, an owner, then start, movement and end pairs of debits and credits.
// Documents and vouchers are keyed by type and number, with terminal or store added for
// point-of-sale rows. No entry declares a foreign key, so rows are tied together only by matching
// columns: a line repeats its header's key, and an end-of-day line carries the terminal, type and
// number that key a POS_Vouchers row.
std::vector<TableDef> LedgerVoucherTables() {
    return {
        // The cash box, one row per month.
        {
            .ordinal = 9,
            .name = "Cash_ledger",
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
            .primaryKey = PrimaryKey{"PK_CASH_LEDGER", {"Year_id", "Month_id"}},
            .indexes =
                {
                    {"Cash_ledger_Key_1", {"Year_id"}},
                    {"Cash_ledger_Key_2", {"Month_id"}},
                },
            .updates = RowUpdates::InPlace,
        },
        // One row per customer and month.
        {
            .ordinal = 12,
            .name = "Cust_ledger",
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
            .primaryKey = PrimaryKey{"PK_CUST_LEDGER", {"Cust_id", "Year_id", "Month_id"}},
            .indexes =
                {
                    {"Cust_ledger_Key_1", {"Cust_id"}},
                    {"Cust_ledger_Key_2", {"Year_id"}},
                    {"Cust_ledger_Key_3", {"Month_id"}},
                },
            .updates = RowUpdates::InPlace,
        },
        // One row per month and point-of-sale terminal.
        {
            .ordinal = 43,
            .name = "POS_Cash_ledger",
            .columns =
                {
                    {"Year_id", SMALLINT, NotNull},
                    {"Month_id", SMALLINT, NotNull},
                    {"POS_id", SMALLINT, NotNull},
                    {"Start_debits", MONEY, Default(0)},
                    {"Start_credits", MONEY, Default(0)},
                    {"Trans_debits", MONEY, Default(0)},
                    {"Trans_credits", MONEY, Default(0)},
                    {"End_debits", MONEY, Default(0)},
                    {"End_credits", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_POS_CASH_LEDGER", {"Year_id", "Month_id", "POS_id"}},
            .indexes =
                {
                    {"POS_Cash_ledger_Key_1", {"Year_id"}},
                    {"POS_Cash_ledger_Key_2", {"Month_id"}},
                    {"POS_Cash_ledger_Key_3", {"POS_id"}},
                },
            .updates = RowUpdates::InPlace,
        },
        // Point-of-sale money vouchers, numbered within terminal and type.
        {
            .ordinal = 45,
            .name = "POS_Vouchers",
            .columns =
                {
                    {"POS_id", SMALLINT, NotNull},
                    {"Trans_type", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Store_id", SMALLINT},
                    {"Trans_date", INTEGER},
                    {"Cust_id", SMALLINT},
                    {"Source_type", SMALLINT},
                    {"Source_id", INTEGER},
                    {"Debits", MONEY, Default(0)},
                    {"Credits", MONEY, Default(0)},
                    {"Pay_mode", SMALLINT},
                    {"Check_id", VARCHAR(20)},
                    {"Check_date", INTEGER},
                    {"Check_bank", VARCHAR(50)},
                    {"Bank_id", SMALLINT},
                    {"Card_type", SMALLINT},
                    {"Card_id", VARCHAR(20)},
                    {"Remarks", VARCHAR(100)},
                    {"User_id", SMALLINT},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Out_Of_Box", BIT, NotNull, Default(0)},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"Collect_id", SMALLINT},
                    {"Cashier_id", SMALLINT},
                },
            .primaryKey = PrimaryKey{"PK_POS_VOUCHERS", {"POS_id", "Trans_type", "Trans_id"}},
            .indexes =
                {
                    {"POS_Vouchers_Key_1", {"Trans_date"}},
                    {"POS_Vouchers_Key_2", {"Cust_id"}},
                    {"POS_Vouchers_Key_3", {"Trans_id"}},
                    {"POS_Vouchers_Key_4", {"Card_type"}},
                    {"POS_Vouchers_Key_5", {"Source_type", "Source_id"}},
                    {"POS_Vouchers_Key_6", {"Trans_type"}},
                },
        },
        // Point-of-sale invoices (type 7) and returns (8); Cashier_id is the terminal.
        {
            .ordinal = 62,
            .name = "Trans_pos_a",
            .columns =
                {
                    {"Cashier_id", SMALLINT, NotNull},
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_type", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Trans_date", INTEGER},
                    {"Exp_date", INTEGER},
                    {"Items_cost", MONEY, Default(0)},
                    {"Disc_a", MONEY, Default(0)},
                    {"Disc_b", MONEY, Default(0)},
                    {"Extra_cost", MONEY, Default(0)},
                    {"Net_cost", MONEY, Default(0)},
                    {"Amount_Cash", MONEY, Default(0)},
                    {"Amount_Credit", MONEY, Default(0)},
                    {"AmountRejected", MONEY, Default(0)},
                    {"Cust_id", SMALLINT},
                    {"Comm_id", SMALLINT},
                    {"Driver_id", SMALLINT},
                    {"Remarks", TEXT},
                    {"User_id", SMALLINT},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"Rej_Store_id", SMALLINT},
                    {"Rej_Trans_type", SMALLINT},
                    {"Rej_Cashier_id", SMALLINT},
                    {"Rej_Trans_id", INTEGER},
                    {"V_Cash_Id", INTEGER},
                    {"V_Cash_Type", SMALLINT},
                    {"V_Cash_POS", SMALLINT},
                    {"V_Credit_POS", SMALLINT},
                    {"V_Credit_ID", INTEGER},
                    {"V_Credit_type", SMALLINT},
                    {"TaxAmount", FLOAT, Default(0)},
                    {"TaxPercent", FLOAT, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_TRANS_POS_A", {"Store_id", "Trans_type", "Cashier_id", "Trans_id"}},
            .indexes =
                {
                    {"Trans_pos_a_Key_1", {"Cust_id"}},
                    {"Trans_pos_a_Key_2", {"Cashier_id"}},
                    {"Trans_pos_a_Key_3", {"Comm_id"}},
                    {"Trans_pos_a_Key_4", {"Driver_id"}},
                    {"Trans_pos_a_Key_5", {"Trans_date"}},
                    {"Trans_pos_a_Key_7", {"User_id"}},
                    {"Trans_pos_a_Key_9", {"Trans_type"}},
                    // Next number of a point-of-sale document type; headers of lines by type and number.
                    {"ix_Trans_pos_a_Type_ID", {"Trans_type", "Trans_id"}, Plain, IndexOrigin::Tuning},
                    // The returns of a till sale: what it took in and still owes is read at every
                    // payment and return of it.
                    {"ix_Trans_pos_a_Returned_sale",
                     {"Rej_Store_id", "Rej_Cashier_id", "Rej_Trans_id"},
                     Plain,
                     IndexOrigin::Tuning},
                },
            .updates = RowUpdates::InPlace,
        },
        // Point-of-sale lines.
        {
            .ordinal = 63,
            .name = "Trans_pos_b",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_type", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Cashier_id", SMALLINT, NotNull},
                    {"Row_id", SMALLINT, NotNull},
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Batch_id", INTEGER, NotNull, Default(0)},
                    {"Trans_date", INTEGER, NotNull},
                    {"Exp_date", INTEGER, NotNull, Default(0)},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Unit_qty", MONEY, NotNull, Default(1)},
                    {"Qty", MONEY, NotNull, Default(0)},
                    {"Qty_in", MONEY, Default(0)},
                    {"Qty_out", MONEY, Default(0)},
                    {"Cost", MONEY, Default(0)},
                    {"Price", MONEY, Default(0)},
                    {"Disc_a", MONEY, Default(0)},
                    {"Disc_b", MONEY, Default(0)},
                    {"Profit", MONEY, Default(0)},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Return_id", SMALLINT},
                    {"TaxAmount", FLOAT, Default(0)},
                    {"TaxPercent", FLOAT, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_TRANS_POS_B", {"Store_id", "Trans_type", "Cashier_id", "Trans_id", "Row_id"}},
            .indexes =
                {
                    {"Trans_pos_b_Key_1", {"Trans_date"}},
                    {"Trans_pos_b_Key_2", {"Item_id", "Batch_id", "Exp_date", "Trans_date"}},
                    {"Trans_pos_b_Key_4", {"Trans_type"}},
                    {"Trans_pos_b_Key_5", {"Trans_id"}},
                },
        },
        // One row per vendor and month.
        {
            .ordinal = 65,
            .name = "Vendors_ledger",
            .columns =
                {
                    {"Vendor_id", SMALLINT, NotNull},
                    {"Year_id", SMALLINT, NotNull},
                    {"Month_id", SMALLINT, NotNull},
                    {"Start_debits", MONEY, Default(0)},
                    {"Start_credits", MONEY, Default(0)},
                    {"Trans_debits", MONEY, Default(0)},
                    {"Trans_credits", MONEY, Default(0)},
                    {"End_debits", MONEY, Default(0)},
                    {"End_credits", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_VENDORS_LEDGER", {"Vendor_id", "Year_id", "Month_id"}},
            .indexes =
                {
                    {"Vendors_ledger_Key_2", {"Year_id"}},
                    {"Vendors_ledger_Key_3", {"Month_id"}},
                },
            .updates = RowUpdates::InPlace,
        },
        // Money vouchers, numbered within their type across all stores.
        {
            .ordinal = 66,
            .name = "Vouchers",
            .columns =
                {
                    {"Trans_type", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Trans_date", INTEGER, NotNull},
                    {"Cust_id", SMALLINT},
                    {"Vendor_id", SMALLINT},
                    {"Debits", MONEY, Default(0)},
                    {"Credits", MONEY, Default(0)},
                    {"Check_id", VARCHAR(20)},
                    {"Check_date", INTEGER},
                    {"Check_bank", VARCHAR(50)},
                    {"Bank_id", SMALLINT},
                    {"Card_type", SMALLINT},
                    {"Card_id", VARCHAR(20)},
                    {"Remarks", VARCHAR(100)},
                    {"User_id", SMALLINT},
                    {"Source_Store_id", SMALLINT},
                    {"Source_type", SMALLINT},
                    {"Source_id", INTEGER},
                    {"Pay_mode", SMALLINT},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"Collect_id", SMALLINT},
                },
            .primaryKey = PrimaryKey{"PK_VOUCHERS", {"Trans_type", "Trans_id"}},
            .indexes =
                {
                    {"Vouchers_Key_1", {"Trans_date"}},
                    {"Vouchers_Key_2", {"Cust_id"}},
                    {"Vouchers_Key_3", {"Vendor_id"}},
                    {"Vouchers_Key_4", {"Card_type"}},
                    {"Vouchers_Key_7", {"Trans_id"}},
                    {"Vouchers_Key_8", {"Bank_id"}},
                    // The vouchers that pay a document (an invoice's own receipt, its other payments),
                    // with what each pays: every unit that touches an invoice adds up all that its
                    // live vouchers pay, read from the index alone, and sought by its number, the
                    // vouchers' types and live ones only (the source's type after them: a sum over
                    // an invoice's thousands of vouchers tested each entry's type and state).
                    {"ix_Vouchers_Paying",
                     {"Source_id", "Trans_type", "Deleted", "Source_type", "Debits", "Credits"},
                     Plain,
                     IndexOrigin::Tuning},
                },
        },
        // The cashier's ends of day, numbered per terminal: the card and cheque money each
        // handed over (Amount, the sum of its lines) and the draw that emptied the box
        // (Draw_id, a type-4 voucher of the terminal; 0 when it drew nothing).
        {
            .ordinal = 115,
            .name = "POS_CheckOut",
            .columns =
                {
                    {"POS_id", SMALLINT, NotNull},
                    {"CheckOut_id", INTEGER, NotNull},
                    {"Trans_date", INTEGER},
                    {"Trans_Time", INTEGER},
                    {"User_id", SMALLINT},
                    {"Draw_id", INTEGER, Default(0)},
                    {"Amount", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_POS_CHECKOUT", {"POS_id", "CheckOut_id"}},
        },
        // What an end of day counted of each card or cheque voucher of its terminal: the
        // voucher's amount not counted before (negative when a slip was taken back).
        {
            .ordinal = 116,
            .name = "POS_CheckOut_Lines",
            .columns =
                {
                    {"POS_id", SMALLINT, NotNull},
                    {"CheckOut_id", INTEGER, NotNull},
                    {"Voucher_type", SMALLINT, NotNull},
                    {"Voucher_id", INTEGER, NotNull},
                    {"Amount", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_POS_CHECKOUT_LINES", {"POS_id", "CheckOut_id", "Voucher_type", "Voucher_id"}},
            .indexes =
                {
                    // What the ends of day counted of one voucher.
                    {"ix_POS_CheckOut_Lines_Voucher",
                     {"POS_id", "Voucher_type", "Voucher_id"},
                     Plain,
                     IndexOrigin::Tuning},
                },
        },
    };
}

}  // namespace tallyra::schema
