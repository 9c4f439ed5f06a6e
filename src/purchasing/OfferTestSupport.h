#pragma once
// The price request, offer and collection tests: requests, offers and collections written
// as their screens leave them, on the purchasing tests' rows (PurchaseTestSupport.h).
#include <string>
#include <vector>

#include "purchasing/PurchaseTestSupport.h"

namespace tallyra::testing {

// A price request of the store with its items (in pieces) and the vendors it goes to.
inline void SeedRequest(db::Connection& db, int store, int number, const std::vector<std::string>& items,
                        const std::vector<int>& vendors, int date = 20240301) {
    db.Execute("Insert Into Purchase_a_REQ (Store_id, Trans_id, Trans_date, User_id) Values (?, ?, ?, 2)",
               {store, number, date});
    int row = 0;
    for (const std::string& item : items)
        db.Execute(
            "Insert Into Purchase_b_REQ (Store_id, Trans_id, Row_id, Item_id, Qty, Unit_id, Unit_qty) Values (?, ?, ?, "
            "?, 5, 1, 1)",
            {store, number, ++row, item});
    for (int vendor : vendors)
        db.Execute("Insert Into Purchase_Offers_Vend_Req (Trans_id, Vendor_id, Store_id) Values (?, ?, ?)",
                   {number, vendor, store});
}

// One line of a vendor offer: item, unit and factor, quantity, bonus, unit price, the
// discount per unit; its Item_Cost as the offer screen computes it.
struct TOfferLine {
    std::string item;
    Currency qty, cost;
    Currency bonus = Currency();
    Currency disc = Currency();
    int unit = 1;
    Currency factor = Currency(1);
};

// An open vendor offer with its lines, Items_cost and Net_cost as the screen keeps them.
inline void SeedOffer(db::Connection& db, int number, int vendor, const std::vector<TOfferLine>& lines,
                      int date = 20240301) {
    Currency items;
    int row = 0;
    for (const TOfferLine& l : lines) {
        const Currency itemCost =
            l.qty + l.bonus > Currency() ? MulDiv(l.qty, l.cost - l.disc, l.qty + l.bonus) : Currency();
        items += l.qty * (l.cost - l.disc);
        db.Execute(
            "Insert Into Purchase_Offers_b (Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, Bonus_Qty, "
            "Cost, Disc_a, Item_Cost) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {number, ++row, l.item, date, l.unit, l.factor, l.qty, l.bonus, l.cost, l.disc, itemCost});
    }
    db.Execute(
        "Insert Into Purchase_Offers_a (Trans_id, Trans_date, Valid_end, Vendor_ID, Items_cost, Net_cost, User_id) "
        "Values (?, ?, ?, ?, ?, ?, 2)",
        {number, date, date, vendor, items, items});
}

// An open collection of the offers' lines as adding each offer leaves it.
inline void SeedCollection(db::Connection& db, int number, const std::vector<int>& offers, int date = 20240301) {
    db.Execute("Insert Into Purchase_Offer_Collect_a (Trans_id, Trans_date, User_id) Values (?, ?, 2)", {number, date});
    int row = 0;
    for (int offer : offers) {
        const db::RecordSet lines = db.Query(
            "Select a.Vendor_ID, b.Row_id From Purchase_Offers_a a Inner Join Purchase_Offers_b b On b.Trans_id = "
            "a.Trans_id Where a.Trans_id = ? Order By b.Row_id",
            {offer});
        for (size_t r = 0; r < lines.RowCount(); ++r)
            db.Execute(
                "Insert Into Purchase_Offer_Collect_b (Trans_id, Row_id, Source_Trans_ID, SourceRow_ID, Vendor_id) "
                "Values (?, ?, ?, ?, ?)",
                {number, ++row, offer, lines.Value(r, 1), lines.Value(r, 0)});
    }
}

// The rows of a purchase order as "item qty cost" joined by "; ", by row.
inline std::string OrderLines(db::Connection& db, int store, int order) {
    std::string s;
    const db::RecordSet rs = db.Query(
        "Select Row_id, Item_id, Qty, Cost From Purchase_b Where Store_id = ? And Trans_id = ? And Trans_Type = 1 "
        "Order "
        "By Row_id",
        {store, order});
    for (size_t r = 0; r < rs.RowCount(); ++r)
        s += (s.empty() ? "" : "; ") + rs.Value(r, 0).AsString() + " " + rs.Value(r, 1).AsString() + " " +
             rs.Value(r, 2).AsCurrency().ToString() + " " +
             (rs.Value(r, 3).IsNothing() ? Currency() : rs.Value(r, 3).AsCurrency()).ToString();
    return s;
}

}  // namespace tallyra::testing
