#pragma once
// Rows of the documents the print tests print, written straight into their tables: the
// screens that save them come with their own issues and reach the same rows.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"

namespace tallyra::testing {

inline Currency Money(const char* text) { return *Currency::Parse(text); }

// Two stores, the cash customer 0 and customer 5 (area, class, representative), vendor 5,
// a driver, and two items with their unit.
inline void SeedPrintParties(db::Connection& db) {
    db.Execute(
        "Insert Into Stores (Store_id, Store_name, Store_nameE) Values (1, 'المخزن الرئيسي', 'Main store'), "
        "(2, 'مخزن جدة', 'Jeddah store')");
    db.Execute("Insert Into Areas (Area_id, Area_name, Parent_id) Values (1, 'الرياض', 0)");
    db.Execute("Insert Into Cust_class (Class_id, Name_a, Name_e) Values (1, 'جملة', 'Wholesale')");
    db.Execute("Insert Into Commissary (Comm_id, Comm_name) Values (1, 'خالد')");
    db.Execute("Insert Into Drivers (Driver_id, Driver_name) Values (1, 'سعيد')");
    db.Execute(
        "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Area_id, Class_id, Phone_1, Is_active) "
        "Values (0, 'C0', 'عميل نقدي', 'Cash customer', 1, 1, '', 1), "
        "(5, 'C5', 'عمر الحربي', 'Omar O''Hara', 1, 1, '0555', 1)");
    db.Execute(
        "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE) Values (5, 'V5', 'مؤسسة النور', "
        "'Al Noor Est.')");
    db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'كيس', 'Bag')");
    db.Execute(
        "Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('A1', 'سكر أبيض', 'White sugar', 1), "
        "('A2', 'أرز بسمتي', 'Basmati rice', 1)");
}

// Vendors of these numbers: 5 ("V5", Al Noor) and 7 ("V7", Al Amal).
inline void SeedVendors(db::Connection& db, std::initializer_list<int> ids) {
    for (int id : ids) {
        const bool noor = id == 5;
        db.Execute("Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE) Values (?, ?, ?, ?)",
                   {id, "V" + std::to_string(id), noor ? "النور" : "الأمل", noor ? "Al Noor" : "Al Amal"});
    }
}

// Units 1 (Piece) and 2 (Carton).
inline void SeedUnits(db::Connection& db) {
    db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece'), (2, 'كرتون', 'Carton')");
}

// The item groups: Food (1) holding Dairy (2) and Cans (4), Cans holding Beans (5), and
// Tools (9) on its own.
inline void SeedGroupTree(db::Connection& db) {
    db.Execute(
        "Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (1, 'أغذية', 'Food', 0), "
        "(2, 'ألبان', 'Dairy', 1), (4, 'معلبات', 'Cans', 1), (5, 'فول', 'Beans', 4), (9, 'أدوات', 'Tools', 0)");
}

struct TVoucherRow {
    int type = 0;
    int32_t id = 1;
    int32_t date = 20240305;
    Variant custId = Variant::Null(), vendorId = Variant::Null();
    Currency debits{}, credits{};
    Variant payMode = Variant::Null();
    std::string remarks{};
    int deleted = 0;
    Variant sourceId = Variant::Null();
    Variant cardType = Variant::Null();
    int sourceType = 7;  // the kind of invoice Source_id settles
    int userId = 2;
};

inline void InsertVoucher(db::Connection& db, const TVoucherRow& v) {
    db.Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Vendor_id, Debits, Credits, Pay_mode, "
        "Remarks, Deleted, Source_type, Source_id, Card_type, Card_id, Check_id, Check_date, Check_bank, User_id) "
        "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '4111-22', 'CHQ-778', 20240310, 'البنك الأهلي', ?)",
        {v.type, v.id, v.date, v.custId, v.vendorId, v.debits, v.credits, v.payMode, v.remarks, v.deleted, v.sourceType,
         v.sourceId, v.cardType, v.userId});
}

// Vendor 5 ("V5") and eleven money vouchers numbered 1 to 11, dated 1 to 11 March 2024,
// of users 2 and 3, for the cash reports (customers 5 and 7 are the test's):
//   1 customer 5 receipt, cash 100 in, settling sales invoice 11
//   2 customer 7 outlay, cash 30 out
//   3 deposit 50 in, no pay mode (user 3)      4 draw 20 out, no pay mode
//   5 vendor receipt, cash 7 in, settling purchase invoice 21
//   6 vendor outlay, cash 9 out (user 3)       7 customer 5 leveling 4
//   8 vendor leveling 6                         9 customer 7 receipt by cheque 15, invoice 12
//  10 customer 5 receipt by card 25 (user 3)   11 customer 7 receipt, cash 60, deleted
inline void SeedCashVouchers(db::Connection& db) {
    SeedVendors(db, {5});
    const Variant none = Variant::Null();
    for (const TVoucherRow& v : {
             TVoucherRow{.type = 0,
            .id = 1,
            .date = 20240301,
            .custId = 5,
            .credits = Money("100"),
            .payMode = 0,
            .remarks = "أول",
            .sourceId = 11},
             TVoucherRow{.type = 1, .id = 2, .date = 20240302, .custId = 7, .debits = Money("30"), .payMode = 0},
             TVoucherRow{.type = 3, .id = 3, .date = 20240303, .credits = Money("50"), .payMode = none, .userId = 3},
             TVoucherRow{.type = 4, .id = 4, .date = 20240304, .debits = Money("20"), .payMode = none},
             TVoucherRow{.type = 5,
             .id = 5,
             .date = 20240305,
             .vendorId = 5,
             .credits = Money("7"),
             .payMode = 0,
             .sourceId = 21,
             .sourceType = 5},
             TVoucherRow{
                 .type = 6, .id = 6, .date = 20240306, .vendorId = 5, .debits = Money("9"), .payMode = 0, .userId = 3},
             TVoucherRow{.type = 2, .id = 7, .date = 20240307, .custId = 5, .debits = Money("4"), .payMode = 0},
             TVoucherRow{.type = 7, .id = 8, .date = 20240308, .vendorId = 5, .credits = Money("6"), .payMode = 0},
             TVoucherRow{.type = 0,
             .id = 9,
             .date = 20240309,
             .custId = 7,
             .credits = Money("15"),
             .payMode = 1,
             .sourceId = 12},
             TVoucherRow{.type = 0,
             .id = 10,
             .date = 20240310,
             .custId = 5,
             .credits = Money("25"),
             .payMode = 2,
             .cardType = 1,
             .userId = 3},
             TVoucherRow{.type = 0,
             .id = 11,
             .date = 20240311,
             .custId = 7,
             .credits = Money("60"),
             .payMode = 0,
             .deleted = 1},
         })
        InsertVoucher(db, v);
}

// The point of sale's terminals 1 to 3 ("Till 1" ...).
inline void SeedTerminals(db::Connection& db) {
    db.Execute("Insert Into POS (POS_id, POS_name) Values (1, 'Till 1'), (2, 'Till 2'), (3, 'Till 3')");
}

// A point-of-sale invoice (7) or return (8) of a terminal; its lines come with InsertPosLine.
struct TPosDocRow {
    int store = 1, type = 7, cashier = 1;
    int32_t id = 1, date = 20240305;
    Currency net{};
    int deleted = 0;
    int userId = 2;
    int custId = 0;
    int32_t rejId = 0;  // the invoice a return came from
};

inline void InsertPosDocument(db::Connection& db, const TPosDocRow& d) {
    db.Execute(
        "Insert Into Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, Net_cost, Deleted, User_id, "
        "Cust_id, Rej_Store_id, Rej_Cashier_id, Rej_Trans_id) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {d.cashier, d.store, d.type, d.id, d.date, d.net, d.deleted, d.userId, d.custId, d.rejId ? d.store : 0,
         d.rejId ? d.cashier : 0, d.rejId});
}

// Disc: the line's discount off each unit's price.
inline void InsertPosLine(db::Connection& db, const TPosDocRow& d, int row, const char* item, Currency qty,
                          Currency price, Currency disc = Currency()) {
    db.Execute(
        "Insert Into Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Trans_date, Unit_id, "
        "Qty, Price, Disc_a, Deleted) Values (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?)",
        {d.store, d.type, d.id, d.cashier, row, item, d.date, qty, price, disc, d.deleted});
}

// A money voucher of a terminal's box.
struct TPosVoucherRow {
    int pos = 1, type = 0;
    int32_t id = 1, date = 20240305;
    Currency debits{}, credits{};
    Variant payMode = 0;
    int outOfBox = 0, deleted = 0;
    int userId = 2;
    int store = 1;  // the store the terminal took the money in
};

inline void InsertPosVoucher(db::Connection& db, const TPosVoucherRow& v) {
    db.Execute(
        "Insert Into POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Debits, Credits, Pay_mode, Out_Of_Box, "
        "Deleted, User_id, Store_id) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {v.pos, v.type, v.id, v.date, v.debits, v.credits, v.payMode, v.outOfBox, v.deleted, v.userId, v.store});
}

// A sales invoice header (type 7) and the receipt that paid it; its lines come with
// InsertInvoiceLine.
inline void InsertInvoice(db::Connection& db, int32_t store, int32_t id, int32_t custId, Currency netCost,
                          Currency paid, int32_t date = 20240305) {
    db.Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Comm_id, Driver_id, Net_cost, "
        "Amount, Extra_cost, User_id, Remarks) Values (?, 7, ?, ?, ?, 1, 1, ?, ?, 0, 2, 'تسليم سريع')",
        {store, id, date, custId, netCost, paid});
    // What was paid, paid by the customer's receipt that names the invoice.
    if (paid != Currency())
        db.Execute(
            "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Debits, Credits, Pay_mode, Deleted, "
            "Source_type, Source_id, User_id) Select 0, Coalesce(Max(Trans_id), 0) + 1, ?, ?, 0, ?, 0, 0, 7, ?, 2 "
            "From Vouchers Where Trans_type = 0",
            {date, custId, paid, id});
}

inline void InsertInvoiceLine(db::Connection& db, int32_t store, int32_t id, int row, const char* item, Currency qty,
                              Currency price, Currency discA = Currency(), Currency discA2 = Currency()) {
    db.Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Price, Disc_a, Disc_a_2, Exp_date) Values (?, 7, ?, ?, ?, 20240305, 1, 1, ?, ?, ?, ?, 20251231)",
        {store, id, row, item, qty, price, discA, discA2});
}

}  // namespace tallyra::testing
