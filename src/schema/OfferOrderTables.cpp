// Documents that come before an invoice: sales offers, purchase price requests, vendor
// offers and their collection for comparison, purchase orders.
#include "schema/TableAreas.h"

namespace tallyra::schema {

using namespace sql;

// AssembleTables in Schema.cpp calls this once, moves the entries out, sorts them together with
// the other areas' tables by ordinal and demands the numbers 1 to N without a gap. So the ordinal,
// not the place in this list, decides when a table is created. This area holds 39, 40 and 47 to
// 55, and 41 to 46 have to come from other areas. A table added here needs a number that no other
// area uses, with the later ones moved up by one; a second 50, for example, ends in a logic_error
// at the first call of Tables().
std::vector<TableDef> OfferOrderTables() {
    // Line tables repeat the key of their header and add Row_id, so a line is reached through its
    // document. Purchase_Offers_a has no store in its key, so a Trans_id may occur there once in
    // the whole database, while Offers_a may hold the same number once per store. Posted and
    // Deleted are NotNull with default 0, so an insert may omit them; Unit_qty of
    // Purchase_Offers_b is NotNull without a default and must be given. Indexes named ix_ carry
    // IndexOrigin::Tuning, and the creation test leaves that prefix out of its fixed index counts;
    // another index without it changes those counts.
    return {
        // Sales offers (quotations).
        {
            .ordinal = 39,
            .name = "Offers_a",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Trans_date", INTEGER},
                    {"Valid_end", INTEGER},
                    {"Cust_id", SMALLINT},
                    {"Comm_id", SMALLINT},
                    {"Items_cost", MONEY, Default(0)},
                    {"Disc_a", MONEY, Default(0)},
                    {"Disc_b", MONEY, Default(0)},
                    {"Extra_cost", MONEY, Default(0)},
                    {"Net_cost", MONEY, Default(0)},
                    {"Remarks", TEXT},
                    {"User_id", SMALLINT, NotNull},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"Invoice_id", INTEGER},
                    {"Inv_Trans_type", SMALLINT},
                    {"Inv_Store_Id", SMALLINT},
                    {"TaxAmount", FLOAT, Default(0)},
                    {"TaxPercent", FLOAT, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_OFFERS_A", {"Store_id", "Trans_id"}},
            .indexes =
                {
                    {"Offers_a_Key_1", {"Trans_date"}},
                    {"Offers_a_Key_2", {"Cust_id"}},
                    {"Offers_a_Key_3", {"Comm_id"}},
                    {"Offers_a_Key_4", {"User_id"}},
                    {"Offers_a_Key_5", {"Store_id"}},
                    {"Offers_a_Key_6", {"Trans_id"}},
                    // The offer an invoice was made from: the rule gate's check of a sales
                    // invoice's save seeks it by the invoice.
                    {"ix_Offers_a_Invoice", {"Invoice_id"}, Plain, IndexOrigin::Tuning},
                },
        },
        // Sales offer lines.
        {
            .ordinal = 40,
            .name = "Offers_b",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Row_id", SMALLINT, NotNull},
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Qty", MONEY, Default(0)},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Unit_qty", MONEY, NotNull, Default(0)},
                    {"Price", MONEY, Default(0)},
                    {"Disc_a", MONEY, Default(0)},
                    {"Disc_b", MONEY, Default(0)},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"TaxAmount", FLOAT, Default(0)},
                    {"TaxPercent", FLOAT, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_OFFERS_B", {"Store_id", "Trans_id", "Row_id"}},
            .indexes =
                {
                    {"Offers_b_Key_1", {"Item_id"}},
                    {"Offers_b_Key_2", {"Store_id"}},
                    {"Offers_b_Key_3", {"Trans_id"}},
                },
        },
        // Collections of vendor offer lines chosen for comparison.
        {
            .ordinal = 47,
            .name = "Purchase_Offer_Collect_a",
            .columns =
                {
                    {"Trans_id", INTEGER, NotNull},
                    {"Trans_date", INTEGER, NotNull},
                    {"Remarks", TEXT},
                    {"User_id", SMALLINT},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"Deleted", BIT, NotNull, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_PURCHASE_OFFER_COLLECT_A", {"Trans_id"}},
            .indexes =
                {
                    {"Purchase_Offer_Collect_a_Key_1", {"Trans_date"}},
                    {"Purchase_Offer_Collect_a_Key_2", {"Trans_id"}},
                },
        },
        // The chosen offer lines and the document made from each.
        {
            .ordinal = 48,
            .name = "Purchase_Offer_Collect_b",
            .columns =
                {
                    {"Trans_id", INTEGER, NotNull},
                    {"Row_id", SMALLINT, NotNull},
                    {"Source_Trans_ID", INTEGER},
                    {"SourceRow_ID", SMALLINT},
                    {"Vendor_id", SMALLINT},
                    {"Invoice_id", INTEGER},
                    {"Inv_Store_Id", SMALLINT},
                    {"Inv_Trans_type", SMALLINT},
                },
            .primaryKey = PrimaryKey{"PK_PURCHASE_OFFER_COLLECT_B", {"Trans_id", "Row_id"}},
            .indexes =
                {
                    {"Index_3", {"Invoice_id", "Inv_Store_Id", "Inv_Trans_type"}},
                    {"Index_4", {"Invoice_id"}},
                },
        },
        // The vendors a price request was sent to.
        {
            .ordinal = 49,
            .name = "Purchase_Offers_Vend_Req",
            .columns =
                {
                    {"Trans_id", INTEGER, NotNull},
                    {"Vendor_id", SMALLINT, NotNull},
                    {"Store_id", SMALLINT},
                },
            .primaryKey = PrimaryKey{"PK_PURCHASE_OFFERS_VEND_REQ", {"Trans_id", "Vendor_id"}},
            .indexes =
                {
                    {"Purchase_Offers_Vend_Req_Key_3", {"Vendor_id"}},
                },
        },
        // Vendor price offers, numbered across all stores.
        {
            .ordinal = 50,
            .name = "Purchase_Offers_a",
            .columns =
                {
                    {"Trans_id", INTEGER, NotNull},
                    {"Trans_date", INTEGER, NotNull},
                    {"Valid_end", INTEGER},
                    {"Vendor_ID", SMALLINT},
                    {"Items_cost", MONEY, Default(0)},
                    {"Disc_a", MONEY, Default(0)},
                    {"Disc_b", MONEY, Default(0)},
                    {"Extra_cost", MONEY, Default(0)},
                    {"Net_cost", MONEY, Default(0)},
                    {"Remarks", TEXT},
                    {"User_id", SMALLINT},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"Invoice_id", INTEGER},
                    {"Inv_trans_type", SMALLINT},
                    {"Inv_Store_ID", SMALLINT},
                    {"P_Offer_Req_ID", INTEGER},
                    {"P_Of_Req_Store_ID", SMALLINT},
                },
            .primaryKey = PrimaryKey{"PK_PURCHASE_OFFERS_A", {"Trans_id"}},
            .indexes =
                {
                    {"Purchase_Offers_a_Key_1", {"Trans_date"}},
                    {"Purchase_Offers_a_Key_3", {"Vendor_ID"}},
                    {"Purchase_Offers_a_Key_4", {"User_id"}},
                    {"Purchase_Offers_a_Key_5", {"Invoice_id"}},
                    {"Purchase_Offers_a_Key_6", {"P_Offer_Req_ID"}},
                },
        },
        // Vendor price offer lines.
        {
            .ordinal = 51,
            .name = "Purchase_Offers_b",
            .columns =
                {
                    {"Trans_id", INTEGER, NotNull},
                    {"Row_id", SMALLINT, NotNull},
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Trans_date", INTEGER},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Unit_qty", MONEY, NotNull},
                    {"Qty", MONEY, Default(0)},
                    {"Bonus_Qty", MONEY, Default(0)},
                    {"Cost", MONEY, Default(0)},
                    {"Price", MONEY, Default(0)},
                    {"Disc_a", MONEY, Default(0)},
                    {"Disc_b", MONEY, Default(0)},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"Item_Cost", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_PURCHASE_OFFERS_B", {"Trans_id", "Row_id"}},
            .indexes =
                {
                    {"Purchase_Offers_b_Key_2", {"Item_id"}},
                    {"Purchase_Offers_b_Key_3", {"Trans_date"}},
                },
        },
        // Purchase orders and lacking-item lists; Trans_Type is in the key.
        {
            .ordinal = 52,
            .name = "Purchase_a",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_Type", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Trans_date", INTEGER},
                    {"Vendor_id", SMALLINT},
                    {"Remarks", TEXT},
                    {"User_id", SMALLINT},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"P_Offer_Coll_ID", INTEGER},
                    {"Invoice_id", INTEGER},
                    {"Inv_Store_id", SMALLINT},
                    {"Inv_Trans_type", SMALLINT},
                    {"Items_cost", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_PURCHASE_A", {"Store_id", "Trans_id", "Trans_Type"}},
            .indexes =
                {
                    {"Purchase_a_Key_5", {"Trans_id"}},
                },
        },
        // Purchase price requests.
        {
            .ordinal = 53,
            .name = "Purchase_a_REQ",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Trans_date", INTEGER, NotNull},
                    {"Remarks", TEXT},
                    {"User_id", SMALLINT},
                    {"Deleted", BIT, NotNull, Default(0)},
                    {"Posted", BIT, NotNull, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_PURCHASE_A_REQ", {"Store_id", "Trans_id"}},
            .indexes =
                {
                    {"Purchase_a_REQ_Key_1", {"Trans_date"}},
                    {"Purchase_a_REQ_Key_2", {"Trans_id"}},
                    {"Purchase_a_REQ_Key_3", {"User_id"}},
                },
        },
        // Purchase order lines; Delivered is what purchase invoices have received so far.
        {
            .ordinal = 54,
            .name = "Purchase_b",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Trans_Type", SMALLINT, NotNull},
                    {"Row_id", SMALLINT, NotNull},
                    {"Item_id", VARCHAR(15)},
                    {"Qty", MONEY, Default(0)},
                    {"Delivered", MONEY, Default(0)},
                    {"Unit_id", SMALLINT},
                    {"User_id", SMALLINT},
                    {"Unit_qty", MONEY},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"Cost", MONEY, Default(0)},
                    {"CurrentItemQty", MONEY, Default(0)},
                    {"LastMonthSoldItemQty", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_PURCHASE_B", {"Store_id", "Trans_id", "Trans_Type", "Row_id"}},
            .indexes =
                {
                    {"Purchase_b_Key_1", {"Store_id", "Trans_id", "Trans_Type", "Row_id"}, Unique},
                    // Whether an item is in use, asked at every move of the items screen.
                    {"ix_Purchase_b_Item_id", {"Item_id"}, Plain, IndexOrigin::Tuning},
                },
        },
        // Price request lines.
        {
            .ordinal = 55,
            .name = "Purchase_b_REQ",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"Trans_id", INTEGER, NotNull},
                    {"Row_id", SMALLINT, NotNull},
                    {"Item_id", VARCHAR(15), NotNull},
                    {"Qty", MONEY},
                    {"Unit_id", SMALLINT, NotNull},
                    {"Unit_qty", MONEY},
                    {"Posted", BIT, NotNull, Default(0)},
                    {"CurrentItemQty", MONEY, Default(0)},
                    {"LastMonthSoldItemQty", MONEY, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_PURCHASE_B_REQ", {"Store_id", "Trans_id", "Row_id"}},
            .indexes =
                {
                    // Whether an item is in use, asked at every move of the items screen.
                    {"ix_Purchase_b_REQ_Item_id", {"Item_id"}, Plain, IndexOrigin::Tuning},
                },
        },
    };
}

}  // namespace tallyra::schema
