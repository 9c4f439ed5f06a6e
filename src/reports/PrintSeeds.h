#pragma once
// Rows of the documents the print tests print, written straight into their tables: the
// screens that save them come with their own issues and reach the same rows.
#include <cstdint>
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
};

inline void InsertVoucher(db::Connection& db, const TVoucherRow& v) {
    db.Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Vendor_id, Debits, Credits, Pay_mode, "
        "Remarks, Deleted, Source_type, Source_id, Card_type, Card_id, Check_id, Check_date, Check_bank, User_id) "
        "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 7, ?, ?, '4111-22', 'CHQ-778', 20240310, 'البنك الأهلي', 2)",
        {v.type, v.id, v.date, v.custId, v.vendorId, v.debits, v.credits, v.payMode, v.remarks, v.deleted, v.sourceId,
         v.cardType});
}

// A sales invoice header (type 7); its lines come with InsertInvoiceLine.
inline void InsertInvoice(db::Connection& db, int32_t store, int32_t id, int32_t custId, Currency netCost,
                          Currency paid, int32_t date = 20240305) {
    db.Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Comm_id, Driver_id, Net_cost, "
        "Amount, Extra_cost, User_id, Remarks) Values (?, 7, ?, ?, ?, 1, 1, ?, ?, 0, 2, 'تسليم سريع')",
        {store, id, date, custId, netCost, paid});
}

inline void InsertInvoiceLine(db::Connection& db, int32_t store, int32_t id, int row, const char* item, Currency qty,
                              Currency price, Currency discA = Currency(), Currency discA2 = Currency()) {
    db.Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Price, Disc_a, Disc_a_2, Exp_date) Values (?, 7, ?, ?, ?, 20240305, 1, 1, ?, ?, ?, ?, 20251231)",
        {store, id, row, item, qty, price, discA, discA2});
}

}  // namespace tallyra::testing
