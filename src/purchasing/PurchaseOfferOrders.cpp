#include "purchasing/PurchaseOfferOrders.h"

#include <algorithm>

#include "common/CollectedOfferLines.h"
#include "common/DateTexts.h"
#include "common/RowClaim.h"
#include "common/StoreRights.h"
#include "engine/Stock.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

bool SameVendor(const Variant& a, const Variant& b) {
    return a.IsNothing() ? b.IsNothing() : !b.IsNothing() && a.AsInt() == b.AsInt();
}

// The next order number over the whole order table, under the numbering lock the order
// screen takes, so that an order saved there at the same moment gets another.
int32_t NextOrderNumber(Tx11AdoConnection& conn) {
    const Variant next = conn.GetNextID("Purchase_a", "Trans_id", "", {});
    return next.IsNothing() ? 1 : std::max<int32_t>(int32_t(next.AsFloat()), 1);
}

// An order holds each item once (its own line save refuses a second, in any unit): a
// conversion whose lines would repeat an item is refused before anything is written,
// naming the first such item. The query's rows are the repeated items.
void RefuseRepeatedItem(db::Connection& db, const std::string& sql, int32_t source, const std::string& arabic,
                        const std::string& english) {
    const db::RecordSet repeated = db.Query(sql, {source});
    if (repeated.Empty()) return;
    const std::string item = TrimCopy(repeated.Value(0, 0).AsString());
    throw TBiTextError(
        {ReplaceWithFlags(arabic, "@", item, rfReplaceAll), ReplaceWithFlags(english, "@", item, rfReplaceAll)});
}

// An order is a document of its store: written only into one of the user's stores.
void RefuseStoreNotAllowed(db::Connection& db, int32_t store) {
    if (db.Query("Select 1 From Stores Where Store_id = ?", {store}).Empty())
        throw TBiTextError({"من فضلك أدخل رقم المستودع.", "Please, Enetr The Store No."});
    const int64_t stores[] = {store};
    if (const auto refused = FirstStoreNotAllowed(stores)) {
        const std::string text = StoreNotAllowedText(*refused);
        throw TBiTextError({text, text});
    }
}

// Converted with nothing ordered, the source would be frozen for no order at all.
TBiText NothingToOrderText(bool collection) {
    if (collection)
        return {"لا يوجد ما يطلب: التجميعة لا تحمل سطراً مسعراً من عرض غير ملغي.",
                "Nothing to order: the collection holds no priced line of an offer that is not deleted."};
    return {"لا يوجد ما يطلب: العرض لا يحمل سطراً مسعراً.", "Nothing to order: the offer holds no priced line."};
}

}  // namespace

void RefuseItemsNotBought(db::Connection& db, const std::string& itemsSql, const db::Params& values) {
    const db::RecordSet rs = db.Query(
        "Select l.Item_id, Coalesce(i.Is_asm, 0), Coalesce(i.Can_buy, 0) From (" + itemsSql +
            ") l Left Join Items i On i.Item_id = l.Item_id Where Coalesce(i.Is_asm, 0) <> 0 Or Coalesce(i.Can_buy, "
            "0) = 0 Order By l.Item_id Limit 1",
        values);
    if (rs.Empty()) return;
    const std::string item = TrimCopy(rs.Value(0, 0).AsString());
    const bool kit = rs.Value(0, 1).AsInt() != 0;
    const TBiText text =
        kit ? TBiText{"الصنف (@) صنف مجمع ولا يمكن شراؤه.", "Item (@) is an assembled item: it is not bought."}
            : TBiText{"الصنف (@) غير متاح للشراء.", "Item (@) is not allowed to buy."};
    throw TBiTextError({ReplaceWithFlags(text.arabic, "@", item, rfReplaceAll),
                        ReplaceWithFlags(text.english, "@", item, rfReplaceAll)});
}

int32_t ConvertOfferToOrder(Tx11AdoConnection& conn, TTStock& stock, int32_t offer, int32_t store, int32_t user) {
    db::Connection& db = conn.Db();
    db::TransactionGuard unit(db);
    // Claimed for this conversion: not converted, deleted, nor ordered by a collection
    // that holds it (which leaves it open), now that the claim holds the row.
    if (db.Execute("Update Purchase_Offers_a Set Posted = 1 Where Trans_id = ? And Posted = 0 And Deleted = 0 And "
                   "Not Exists (Select 1 From Purchase_Offer_Collect_b c Where c.Source_Trans_ID = "
                   "Purchase_Offers_a.Trans_id And c.Invoice_id > 0)",
                   {offer}) == 0)
        throw TBiTextError({"هذا العرض لم يعد مفتوحاً، تم تحويله أو إلغاؤه.",
                            "This offer is no longer open: it was converted or deleted."});
    RefuseStoreNotAllowed(db, store);
    // Its priced lines alone are ordered: a line imported from a request and never priced
    // would be an order line of nothing.
    const std::string quoted = std::string(" From Purchase_Offers_b o Where o.Trans_id = ? And ") + kQuotedOfferLine;
    RefuseRepeatedItem(db, "Select o.Item_id" + quoted + " Group By o.Item_id Having Count(*) > 1 Order By o.Item_id",
                       offer, "العرض يذكر الصنف (@) أكثر من مرة، وطلب الشراء يحمل كل صنف مرة واحدة.",
                       "The offer quotes item (@) more than once; an order holds each item once.");
    RefuseItemsNotBought(db, "Select o.Item_id" + quoted, {offer});
    const Variant vendor = db.Scalar("Select Vendor_ID From Purchase_Offers_a Where Trans_id = ?", {offer});
    const db::RecordSet lines = db.Query(
        "Select o.Item_id, o.Qty, o.Unit_id, o.Unit_qty, o.Cost, o.Disc_a" + quoted + " Order By o.Row_id", {offer});
    if (lines.Empty()) throw TBiTextError(NothingToOrderText(false));
    const int32_t order = NextOrderNumber(conn);
    const int32_t today = TodayIntDate();
    // The remark is stored data: the same Arabic text whatever the session's language.
    db.Execute(
        "Insert Into Purchase_a (Trans_Type, Trans_id, Store_id, Trans_date, Vendor_id, User_id, Deleted, Posted, "
        "Remarks, Invoice_id, Items_cost) Values (1, ?, ?, ?, ?, ?, 0, 0, ?, 0, 0)",
        {order, store, today, vendor, user, "محول من عرض سعر رقم (" + std::to_string(offer) + ")"});
    Currency items;
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const std::string item = TrimCopy(lines.Value(r, 0).AsString());
        const Currency qty = CurrencyOf(lines.Value(r, 1));
        const Currency cost = CurrencyOf(lines.Value(r, 4)) - CurrencyOf(lines.Value(r, 5));
        items += qty * cost;
        db.Execute(
            "Insert Into Purchase_b (Trans_Type, Trans_id, Store_id, Row_id, Item_id, Qty, Delivered, Unit_id, "
            "Unit_qty, Posted, CurrentItemQty, LastMonthSoldItemQty, Cost) Values (1, ?, ?, ?, ?, ?, 0, ?, ?, 0, ?, "
            "?, ?)",
            {order, store, int32_t(r + 1), item, qty, lines.Value(r, 2), lines.Value(r, 3),
             stock.GetCurItemQty(item, store), stock.GetLastMonthItemConsumedQty(item, store), cost});
    }
    // The order's total as the order screen keeps it.
    db.Execute("Update Purchase_a Set Items_cost = ? Where Store_id = ? And Trans_id = ? And Trans_Type = 1",
               {items, store, order});
    db.Execute("Update Purchase_Offers_a Set Invoice_id = ?, Inv_trans_type = 1, Inv_Store_ID = ? Where Trans_id = ?",
               {order, store, offer});
    unit.Commit();
    return order;
}

std::vector<int32_t> GenerateCollectionOrders(Tx11AdoConnection& conn, int32_t collection, int32_t store,
                                              int32_t user) {
    db::Connection& db = conn.Db();
    db::TransactionGuard unit(db);
    if (db.Execute("Update Purchase_Offer_Collect_a Set Posted = 1 Where Trans_id = ? And Posted = 0 And Deleted = 0",
                   {collection}) == 0)
        throw TBiTextError({"تم تحويل هذه التجميعة الى طلبات شراء ولا يمكن تعديلها.",
                            "This collection is converted to purchase orders and can't be changed."});
    RefuseStoreNotAllowed(db, store);
    // The offers' rows held: an offer line deleted meanwhile is either gone before the
    // lines are read or deleted after the orders are written.
    ClaimRows(db, "Purchase_Offers_a",
              "Trans_id In (Select Source_Trans_ID From Purchase_Offer_Collect_b Where Trans_id = ?)", {collection});
    const std::string quoted = std::string(" Where c.Trans_id = ? And ") + kQuotedOfferLine;
    // An offer converted on its own is not ordered again through the collection: the claim
    // above waited for any conversion of it under way.
    if (!db.Query(std::string("Select 1 From ") + kCollectedOfferLines + quoted + " And oa.Posted <> 0 Limit 1",
                  {collection})
             .Empty())
        throw TBiTextError({"أحد عروض التجميعة تم تحويله الى طلب شراء، ولا يطلب مرة أخرى.",
                            "An offer of the collection was converted to a purchase order already: it is not "
                            "ordered again."});
    RefuseRepeatedItem(db,
                       std::string("Select o.Item_id From ") + kCollectedOfferLines + quoted +
                           " Group By c.Vendor_id, o.Item_id Having Count(*) > 1 Order By o.Item_id",
                       collection, "التجميعة تحمل الصنف (@) أكثر من مرة لمورد واحد، وطلب الشراء يحمل كل صنف مرة واحدة.",
                       "The collection holds item (@) more than once for one vendor; an order holds each item once.");
    RefuseItemsNotBought(db, std::string("Select o.Item_id From ") + kCollectedOfferLines + quoted, {collection});
    const db::RecordSet lines = db.Query(
        std::string("Select c.Vendor_id, o.Item_id, o.Qty, o.Unit_id, o.Unit_qty, c.Row_id From ") +
            kCollectedOfferLines + quoted + " Order By c.Vendor_id, o.Item_id, o.Unit_id, o.Item_Cost, c.Row_id",
        {collection});
    if (lines.Empty()) throw TBiTextError(NothingToOrderText(true));
    const int32_t today = TodayIntDate();
    std::vector<int32_t> orders;
    for (size_t r = 0; r < lines.RowCount();) {
        const Variant vendor = lines.Value(r, 0);
        const int32_t order = NextOrderNumber(conn);
        db.Execute(
            "Insert Into Purchase_a (Trans_Type, Trans_id, Store_id, Trans_date, Vendor_id, User_id, Deleted, Posted, "
            "P_Offer_Coll_ID, Invoice_id, Items_cost) Values (1, ?, ?, ?, ?, ?, 0, 0, ?, 0, 0)",
            {order, store, today, vendor, user, collection});
        orders.push_back(order);
        int32_t row = 0;
        std::string ordered;  // the collection's rows the order holds (numbers just read)
        for (; r < lines.RowCount() && SameVendor(lines.Value(r, 0), vendor); ++r) {
            ordered += (ordered.empty() ? "" : ",") + std::to_string(lines.Value(r, 5).AsInt());
            db.Execute(
                "Insert Into Purchase_b (Trans_Type, Trans_id, Store_id, Row_id, Item_id, Qty, Delivered, Unit_id, "
                "Unit_qty, Posted, CurrentItemQty, LastMonthSoldItemQty) Values (1, ?, ?, ?, ?, ?, 0, ?, ?, 0, 0, 0)",
                {order, store, ++row, TrimCopy(lines.Value(r, 1).AsString()), CurrencyOf(lines.Value(r, 2)),
                 lines.Value(r, 3), lines.Value(r, 4)});
        }
        db.Execute(
            "Update Purchase_Offer_Collect_b Set Invoice_id = ?, Inv_Trans_type = 1, Inv_Store_Id = ? Where "
            "Trans_id = ? And Row_id In (" +
                ordered + ")",
            {order, store, collection});
    }
    unit.Commit();
    return orders;
}

void ReopenOrderSources(Tx11AdoConnection& conn, int32_t store, int32_t order) {
    db::Connection& db = conn.Db();
    db.Execute(
        "Update Purchase_Offers_a Set Posted = 0, Invoice_id = 0, Inv_trans_type = Null, Inv_Store_ID = Null Where "
        "Invoice_id = ? And Inv_Store_ID = ? And Inv_trans_type = 1",
        {order, store});
    const db::RecordSet collections = db.Query(
        "Select Distinct Trans_id From Purchase_Offer_Collect_b Where Invoice_id = ? And Inv_Store_Id = ? And "
        "Inv_Trans_type = 1",
        {order, store});
    db.Execute(
        "Update Purchase_Offer_Collect_b Set Invoice_id = Null, Inv_Trans_type = Null, Inv_Store_Id = Null Where "
        "Invoice_id = ? And Inv_Store_Id = ? And Inv_Trans_type = 1",
        {order, store});
    for (size_t r = 0; r < collections.RowCount(); ++r)
        db.Execute(
            "Update Purchase_Offer_Collect_a Set Posted = 0 Where Trans_id = ? And Not Exists (Select 1 From "
            "Purchase_Offer_Collect_b Where Trans_id = ? And Invoice_id > 0)",
            {collections.Value(r, 0), collections.Value(r, 0)});
}

std::string OrderNumbersText(const std::vector<int32_t>& orders) {
    std::string text;
    for (int32_t order : orders) text += "(" + std::to_string(order) + " )";
    return text;
}

}  // namespace tallyra
