// The purchasing screens against the shapes faults keep taking: a limit held at the
// document's own date only, a source changed under what was made from it, a row deleted
// under an open form, a setting booked from the session's own copy, a store reached around
// the user's stores, input that makes no sense, and a path that knows kits where its
// sibling does not. One table per shape, a row per
// screen or routine; every row that posts ends with the stock, money and purchase audits.
#include <gtest/gtest.h>

#include <functional>

#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "common/Registries.h"
#include "common/StoredVersions.h"
#include "lib/IntDates.h"
#include "masterdata/Select_Store.h"
#include "payments/Payments.h"
#include "payments/Vendor_Outlay.h"
#include "purchasing/OfferTestSupport.h"
#include "purchasing/Offer_Purchase_Edit.h"
#include "purchasing/Purchase_Invoice.h"
#include "purchasing/Purchase_Offer_Collect.h"
#include "purchasing/Purchase_Offer_Post.h"
#include "purchasing/Purchase_Order.h"
#include "purchasing/Purchase_Order_Price_Request.h"
#include "purchasing/Purchase_Post.h"
#include "purchasing/Purchase_Reject.h"
#include "purchasing/Search_Not_Paied_purch_inv.h"
#include "purchasing/Search_Post_purch_inv.h"
#include "testing/StaffRights.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ChooseInPicker;
using tallyra::testing::SeedCollection;
using tallyra::testing::SeedOffer;
using tallyra::testing::SeedPurchaseInvoice;
using tallyra::testing::SeedPurchaseOrder;

namespace {

class PurchasingFaultClasses : public tallyra::testing::PurchaseRacesTest {
protected:
    static bool Editing(const Tx60ADODataSet& ds) {
        return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
    }
    // A header value set as the browser would send it, and the header saved; the message.
    std::string SaveHeaderWith(TDocumentForm& f, const char* field, const Variant& value) {
        Ui().Run([&] {
            if (!Editing(f.db1)) f.db1.Edit();
            f.db1.FieldByName(field).SetValue(value);
        });
        Ui().Click(f.btnSave);
        const std::string message = TakeMessage();
        if (Editing(f.db1)) Ui().Click(f.btnCancel);
        return message;
    }
    // The current line's cell typed and the line saved; the message.
    std::string SaveLineWith(TDocumentForm& f, const char* field, const std::string& text) {
        TypeCell(Ui(), f, field, text);
        Ui().Click(f.btnSave2);
        const std::string message = TakeMessage();
        if (Editing(f.db2)) Ui().Click(f.btnCancel2);
        return message;
    }
    // A new line of the item, quantity and unit cost typed and saved; the message.
    std::string AddLine(TDocumentForm& f, const std::string& item, const std::string& qty, const std::string& cost) {
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", item);
        TypeCell(Ui(), f, "Qty", qty);
        TypeCell(Ui(), f, "Cost", cost);
        Ui().Click(f.btnSave2);
        return TakeMessage();
    }
    // A new invoice of vendor V3 on the screen, its header saved.
    TPurchaseInvoice& NewInvoice() {
        auto& f = Open<TPurchaseInvoice>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xVendor_code, "V3");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
    // The confirmed delete of the current line or document; the message.
    std::string DeleteConfirmed(TUniButton& button) {
        Ui().Click(button);
        if (!Ui().Dialogs().empty()) Ui().Answer(Ui().Dialogs().back().Buttons.front());
        return TakeMessage();
    }
    // A new return of the invoice dated so, with a line of the invoice's first line; the
    // message of the line's save (of the header's when it met one). The screen stays on it.
    std::string NewReturn(int invoice, int date, const std::string& qty) {
        auto& f = Open<TPurchaseReject>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xSerial_id, std::to_string(invoice));
        const std::string header = SaveHeaderWith(f, "Trans_date", date);
        if (!header.empty()) return header;
        Ui().Click(f.btnAdd2);
        ChooseInPicker(Ui(), "PurchaseSelectItem", "Row_id", 1);
        return SaveLineWith(f, "Qty", qty);
    }
    // The screen closed: a header left without lines goes with it.
    void Close(TDocumentForm& f) { Ui().Click(f.btnClose); }
    // The order of the store deleted through its screen; the message.
    std::string DeleteOrder(int order) {
        auto& f = Open<TPurchaseOrder>();
        Ui().Run([&] { f.OpenOn(order); });
        EXPECT_EQ(f.CurrentNumber(), order);
        return DeleteConfirmed(f.btnDel);
    }
    // The open orders a conversion of the session made.
    int32_t OfferToOrder(int offer, int store) {
        auto& f = Open<TPurchaseOfferPosttoOrder>();
        int32_t order = 0;
        Ui().Run([&] { order = f.PostOfferToOrder(offer, store); });
        return order;
    }
    // The orders a collection made, its message kept in lastMessage_.
    std::vector<int32_t> CollectionToOrders(int collection, int store) {
        auto& f = Open<TOfferPurchaseCollect>();
        Ui().Run([&] { f.OpenOn(collection); });
        const int before = Count("Purchase_a");
        Ui().Run([&] { f.MakeOrders(store); });
        lastMessage_ = TakeMessage();
        std::vector<int32_t> orders;
        const db::RecordSet rs = Db().Query("Select Trans_id From Purchase_a Order By Trans_id Desc Limit ?",
                                            {Count("Purchase_a") - before});
        for (size_t r = 0; r < rs.RowCount(); ++r) orders.insert(orders.begin(), rs.Value(r, 0).AsInt());
        return orders;
    }
    std::string lastMessage_;
    // An issue voucher (type 2) of the store taking qty of the item on the date.
    void Issue(int number, const std::string& item, Currency qty, int date, int store = 1) {
        Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (?, 2, ?, ?)",
                     {store, number, date});
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
            "Qty_out) Values (?, 2, ?, 1, ?, ?, 1, 1, ?, ?)",
            {store, number, item, date, qty, qty});
        ASSERT_TRUE(Stock().DoOuTfrxomStock(std::to_string(store), item, 0, 0, 1, Currency(1), qty))
            << Stock().ErrorMsg;
        Stock().DoUpdateItemLedger(std::to_string(store), item, int16_t(date / 10000), int16_t(date / 100 % 100),
                                   Currency(), qty);
    }
};

}  // namespace

// Invoice 20 of January brought 10 A2, an issue of February took them, invoice 21 of March
// brought 10 again: the store holds 10 today, yet February's balance rests on January's
// goods. Whatever takes them back in January or February (a return dated before the issue,
// one moved there, the January invoice's line lowered or deleted, the invoice deleted) would
// leave February below nothing: refused, with nothing written. After March, a return passes.
TEST_P(PurchasingFaultClasses, StockHeldAtEveryLaterMonth) {
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 20, 3, 20240110, {{"A2", Currency(10), Currency(2)}});
    Issue(1, "A2", Currency(10), 20240205);
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 21, 3, 20240310, {{"A2", Currency(10), Currency(2)}});
    ExpectSound();
    const std::string sunk = "would fall below nothing in month 2024/2";
    auto invoice20 = [&]() -> TPurchaseInvoice& {
        auto& f = Open<TPurchaseInvoice>();
        Ui().Run([&] { f.OpenOn(20); });
        return f;
    };
    struct Case {
        const char* name;
        std::function<std::string()> act;
    };
    const std::vector<Case> cases{
        {"a return dated before the issue",
         [&] {
             const std::string message = NewReturn(20, 20240120, "10");
             Close(Open<TPurchaseReject>());
             return message;
         }},
        {"the invoice's line lowered", [&] { return SaveLineWith(invoice20(), "Qty", "2"); }},
        {"the invoice's line deleted", [&] { return DeleteConfirmed(invoice20().btnDel2); }},
        {"the invoice deleted", [&] { return DeleteConfirmed(invoice20().btnDel); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Snapshot();
        EXPECT_NE(c.act().find(sunk), std::string::npos);
        EXPECT_EQ(Snapshot(), before);
        ExpectSound();
    }
    // A return dated after March passes; moved before the issue it is refused and stays.
    SCOPED_TRACE("a return moved before the issue");
    ASSERT_EQ(NewReturn(20, 20240315, "10"), "");
    const std::string before = Snapshot();
    EXPECT_NE(SaveHeaderWith(Open<TPurchaseReject>(), "Trans_date", 20240120).find(sunk), std::string::npos);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Count("Trans_b", "Trans_type = 6 And Deleted = 0 And Trans_date = 20240315"), 1);
    ExpectSound();
}

// The same hold on the days inside one month, which closes above nothing: invoice A brings
// 10 A2 on the 1st, an issue takes all the store holds on the 10th, invoice B brings 10 again
// on the 20th. A return of A's goods dated between, or A's line lowered, would leave the 10th
// to the 19th short. Each case has a month of its own, last month and next month among them.
TEST_P(PurchasingFaultClasses, StockHeldOnEveryDayOfTheMonth) {
    auto invoiceScreen = [&](int number) -> TPurchaseInvoice& {
        auto& f = Open<TPurchaseInvoice>();
        Ui().Run([&] { f.OpenOn(number); });
        return f;
    };
    struct Case {
        const char* name;
        int monthsAhead;  // from this month
        std::function<std::string(int invoice, int32_t month)> act;
    };
    const std::vector<Case> cases{
        {"a return dated before the issue", -3,
         [&](int invoice, int32_t month) {
             const std::string message = NewReturn(invoice, month + 5, "10");
             Close(Open<TPurchaseReject>());
             return message;
         }},
        {"a return dated between the issue and invoice B", -2,
         [&](int invoice, int32_t month) {
             const std::string message = NewReturn(invoice, month + 15, "10");
             Close(Open<TPurchaseReject>());
             return message;
         }},
        {"invoice A's line lowered", -1,
         [&](int invoice, int32_t) { return SaveLineWith(invoiceScreen(invoice), "Qty", "2"); }},
        {"a return dated between, next month", 1,
         [&](int invoice, int32_t month) {
             const std::string message = NewReturn(invoice, month + 15, "10");
             Close(Open<TPurchaseReject>());
             return message;
         }},
    };
    const int32_t thisMonth = TodayIntDate() / 100 * 100 + 1;
    int number = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t month = IncIntDateMonths(thisMonth, c.monthsAhead) / 100 * 100;
        const int invoiceA = ++number;
        SeedPurchaseInvoice(Stock(), Cash(), 1, 5, invoiceA, 3, month + 1, {{"A2", Currency(10), Currency(2)}});
        const Currency held =
            Db().Scalar("Select Sum(Qty_in - Qty_out) From Items_stock Where Store_id = 1 And Item_id = 'A2'")
                .AsCurrency();
        Issue(number, "A2", held, month + 10);
        SeedPurchaseInvoice(Stock(), Cash(), 1, 5, ++number, 3, month + 20, {{"A2", Currency(10), Currency(2)}});
        const std::string before = Snapshot();
        EXPECT_NE(c.act(invoiceA, month).find("would be short in store 1 on"), std::string::npos);
        EXPECT_EQ(Snapshot(), before);
        ExpectSound();
    }
}

// What a document was made from follows it when it goes: an invoice converted from an order
// deleted opens the order again; an order converted from an offer deleted opens the offer
// again (it can be converted or deleted anew); the orders a collection made deleted, the
// collection is open again once none of them is left.
TEST_P(PurchasingFaultClasses, SourcesFollowWhatWasMadeFromThem) {
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Case> cases{
        {"an invoice made from an order, deleted",
         [&] {
             SeedPurchaseOrder(Db(), 1, 30, 3, {{"A2", Currency(4), Currency(1)}});
             int32_t invoice = 0;
             auto& post = Open<TPurchasePost>();
             Ui().Run([&] { invoice = post.ConvertOrder(30, 0); });
             ASSERT_GT(invoice, 0);
             auto& f = Open<TPurchaseInvoice>();
             Ui().Run([&] { f.OpenOn(invoice); });
             EXPECT_EQ(DeleteConfirmed(f.btnDel), "");
             EXPECT_EQ(Count("Purchase_a", "Trans_id = 30 And Posted = 0 And Invoice_id = 0"), 1);
         }},
        {"an order made from an offer, deleted",
         [&] {
             SeedOffer(Db(), 7, 3, {{"A2", Currency(10), Currency(5)}});
             const int32_t order = OfferToOrder(7, 1);
             ASSERT_GT(order, 0);
             EXPECT_EQ(DeleteOrder(order), "");
             EXPECT_EQ(Count("Purchase_Offers_a", "Trans_id = 7 And Posted = 0 And Coalesce(Invoice_id, 0) = 0"), 1);
             // Open again: converted anew.
             EXPECT_GT(OfferToOrder(7, 1), order);
             EXPECT_EQ(TakeMessage(), "");
         }},
        {"the orders made from a collection, deleted",
         [&] {
             SeedOffer(Db(), 8, 3, {{"A2", Currency(10), Currency(5)}});
             SeedOffer(Db(), 9, 1, {{"A6", Currency(2), Currency(3)}});
             SeedCollection(Db(), 4, {8, 9});
             const std::vector<int32_t> orders = CollectionToOrders(4, 1);
             ASSERT_EQ(orders.size(), 2u);
             EXPECT_EQ(DeleteOrder(orders[0]), "");
             // One of its orders lives: the collection stays converted, the deleted order's
             // lines are no longer ordered.
             EXPECT_EQ(Count("Purchase_Offer_Collect_a", "Trans_id = 4 And Posted <> 0"), 1);
             EXPECT_EQ(Count("Purchase_Offer_Collect_b", "Trans_id = 4 And Coalesce(Invoice_id, 0) > 0"), 1);
             EXPECT_EQ(DeleteOrder(orders[1]), "");
             EXPECT_EQ(Count("Purchase_Offer_Collect_a", "Trans_id = 4 And Posted = 0"), 1);
             EXPECT_EQ(Count("Purchase_Offer_Collect_b", "Trans_id = 4 And Coalesce(Invoice_id, 0) > 0"), 0);
             EXPECT_EQ(CollectionToOrders(4, 1).size(), 2u);
         }},
        {"an invoice's own payment moved to another invoice",
         [&] {
             SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 41, 3, 20240310, {{"A6", Currency(10), Currency(3)}});
             auto& f = NewInvoice();
             const int32_t invoice = f.CurrentNumber();
             ASSERT_EQ(AddLine(f, "A2", "10", "5"), "");
             ASSERT_EQ(SaveHeaderWith(f, "Amount", 20), "");
             const int32_t own = Header("Voucher_Id", invoice).AsInt();
             ASSERT_GT(own, 0);
             Ui().Run([&] { OpenVendorOutlayVoucher(own); });
             auto& outlay = Open<TVendorOutlay>();
             ASSERT_EQ(outlay.CurrentNumber(), own);
             Type(Ui(), outlay.xSource_id, "41");
             Ui().Click(outlay.btnSave);
             EXPECT_EQ(TakeMessage(), "");
             // The voucher pays invoice 41 now: the invoice it left no longer calls it its own.
             EXPECT_EQ(Header("Voucher_Id", invoice).AsInt(), 0);
             EXPECT_EQ(Header("Amount", invoice).AsCurrency(), Currency());
             Ui().Click(outlay.btnClose);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        ExpectSound();
    }
}

// A vendor chosen on a form, deleted by another user before the save: every screen that
// names it refuses the save and writes nothing (a new invoice by its typed code, a new order
// and a new offer by the picked number, a price request's vendor row).
TEST_P(PurchasingFaultClasses, RowDeletedUnderAnOpenForm) {
    struct Case {
        const char* name;
        std::function<TDocumentForm&()> choose;  // the vendor chosen, the form left unsaved
        std::function<void(TDocumentForm&)> save;
    };
    auto saveHeader = [&](TDocumentForm& f) { Ui().Click(f.btnSave); };
    auto onNew = [&](TDocumentForm& f) -> TDocumentForm& {
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        return f;
    };
    auto pick = [&](TDocumentForm& f, const char* column) -> TDocumentForm& {
        Ui().Run([&] { f.db1.FieldByName(column).SetValue(4); });
        return f;
    };
    const std::vector<Case> cases{
        {"a new purchase invoice",
         [&]() -> TDocumentForm& {
             auto& f = Open<TPurchaseInvoice>();
             onNew(f);
             Type(Ui(), f.xVendor_code, "V4");
             return f;
         },
         saveHeader},
        {"a new purchase order", [&]() -> TDocumentForm& { return pick(onNew(Open<TPurchaseOrder>()), "Vendor_id"); },
         saveHeader},
        {"a new vendor offer", [&]() -> TDocumentForm& { return pick(onNew(Open<TOfferPurchaseEdit>()), "Vendor_ID"); },
         saveHeader},
        {"a price request's vendor row",
         [&]() -> TDocumentForm& {
             auto& f = Open<TPurchaseOrderPriceRequest>();
             onNew(f);
             Ui().Click(f.btnSave);
             EXPECT_EQ(TakeMessage(), "");
             Ui().Click(f.btnAdd3);
             Ui().Run([&] { f.db3.FieldByName("Vendor_id").SetValue(4); });
             return f;
         },
         [&](TDocumentForm& f) { Ui().Click(f.btnSave3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute(
            "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, Is_active) Values (4, 'V4', "
            "'الدلتا', 'Delta', 1)");
        TDocumentForm& f = c.choose();
        Db().Execute("Delete From Vendors Where Vendor_id = 4");  // the vendors screen of another user
        const int requests = Count("Purchase_Offers_Vend_Req");
        c.save(f);
        EXPECT_NE(TakeMessage(), "");
        for (const char* table : {"Trans_a", "Purchase_a", "Purchase_Offers_a"})
            EXPECT_EQ(Count(table, "Vendor_id = 4"), 0) << table;
        EXPECT_EQ(Count("Purchase_Offers_Vend_Req"), requests);
        Ui().Click(f.btnClose);
        ExpectSound();
    }
}

// The firm's rounding of net costs to whole units, saved by another user while the
// purchase screens are open, is what their next save books: an invoice's net cost, its
// return's, and an invoice converted from an order.
TEST_P(PurchasingFaultClasses, SettingsSavedElsewhereHoldAtOnce) {
    auto& f = NewInvoice();
    const int32_t invoice = f.CurrentNumber();
    SeedPurchaseOrder(Db(), 1, 30, 3, {{"A2", Currency(2), Currency(1)}});
    Other().Ui().Run([&] { WriteSettingRow(Other().Conn(), 163, "UseTotalsAproxNearstInt", true, 0); });
    ASSERT_EQ(AddLine(f, "A2", "1", "10.3"), "");
    EXPECT_EQ(Header("Net_cost", invoice).AsCurrency(), Currency(10));
    {
        SCOPED_TRACE("its return");
        ASSERT_EQ(NewReturn(invoice, Header("Trans_date", invoice).AsInt(), "1"), "");
        EXPECT_EQ(Db().Scalar("Select Net_cost From Trans_a Where Trans_type = 6").AsCurrency(), Currency(10));
    }
    {
        SCOPED_TRACE("an order converted");
        // A conversion buys at the unit's cost of today.
        Db().Execute("Update Items_units Set Cost = 1.3 Where Item_id = 'A2' And Unit_id = 1");
        int32_t converted = 0;
        Ui().Run([&] { converted = Open<TPurchasePost>().ConvertOrder(30, 0); });
        ASSERT_GT(converted, 0) << TakeMessage();
        EXPECT_EQ(Header("Net_cost", converted).AsCurrency(), Currency(3));  // 2 x 1.3
    }
    ExpectSound();
}

// Ali works in stores 1 and 3. Whatever writes a document into a store keeps to his stores,
// however the store came (picked in a conversion, the invoice's own in the postponed list,
// the screen's current one withdrawn since it opened): refused, nothing written. The
// conversions' store pickers offer his stores alone.
TEST_P(PurchasingFaultClasses, StoresHeldOnEveryPath) {
    SeedOffer(Db(), 7, 3, {{"A2", Currency(10), Currency(5)}});
    SeedCollection(Db(), 4, {7});
    SeedPurchaseInvoice(Stock(), Cash(), 2, 10, 13, 1, 20240306, {{"A6", Currency(3), Currency(10)}}, true, 1);
    SeedPurchaseOrder(Db(), 1, 30, 3, {{"A2", Currency(4), Currency(1)}});
    struct Case {
        const char* name;
        std::function<std::string()> act;
        const char* refusal;
    };
    const std::vector<Case> cases{
        {"an offer made an order of store 2",
         [&] {
             OfferToOrder(7, 2);
             return TakeMessage();
         },
         "Store 2 is not one of your stores."},
        {"a collection made orders of store 2",
         [&] {
             auto& f = Open<TOfferPurchaseCollect>();
             Ui().Run([&] { f.OpenOn(4); });
             Ui().Run([&] { f.MakeOrders(2); });
             return TakeMessage();
         },
         "Store 2 is not one of your stores."},
        {"a postponed invoice of store 2 released",
         [&] {
             auto& f = Open<TPostPonedPurchaseForm>();
             EXPECT_GE(f.List.Locate("Trans_ID", 13), 0);
             Ui().Click(f.btnOk);
             Ui().Answer(mrYes);
             return TakeMessage();
         },
         "Store 2 is not one of your stores."},
        {"an order converted after store 1 was withdrawn",
         [&] {
             auto& f = Open<TPurchasePost>();
             Db().Execute("Delete From Stores_user Where Store_id = 1 And User_id = 2");
             int32_t invoice = 0;
             Ui().Run([&] { invoice = f.ConvertOrder(30, 0); });
             Db().Execute("Insert Into Stores_user (Store_id, User_id) Values (1, 2)");
             EXPECT_EQ(invoice, 0);
             return TakeMessage();
         },
         "Store 1 is not one of your stores."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Snapshot();
        const int orders = Count("Purchase_a");
        EXPECT_EQ(c.act(), c.refusal);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(Count("Purchase_a"), orders);
        ExpectSound();
    }
    // The pickers of both conversions list stores 1 and 3.
    auto& post = Open<TPurchaseOfferPosttoOrder>();
    ASSERT_GE(post.List.Locate("Trans_id", 7), 0);
    Ui().Click(post.btnPost);
    Ui().Answer(mrYes);
    auto* picker = dynamic_cast<TListPickerForm*>(tallyra::testing::ShownForm(Module(), "FormSelectStore"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->List.RecordCount(), 2);
    EXPECT_LT(picker->List.Locate("Store_id", 2), 0);
    Ui().Key(*picker, "Escape");
}

// The list buttons that convert or release are refused once an administrator took the
// screen's right while the list (or its question) stood open, as a document's save is: the
// right is the one stored when the write happens. Rights: Open 1, Add 2, Edit 4, Delete 8.
TEST_P(PurchasingFaultClasses, RightsHeldAtTheWrite) {
    SeedOffer(Db(), 7, 3, {{"A2", Currency(10), Currency(5)}});
    SeedOffer(Db(), 8, 3, {{"A2", Currency(10), Currency(5)}});
    SeedCollection(Db(), 4, {8});
    SeedPurchaseInvoice(Stock(), Cash(), 1, 10, 13, 1, 20240306, {{"A6", Currency(3), Currency(10)}}, true, 1);
    SeedPurchaseOrder(Db(), 1, 30, 3, {{"A2", Currency(4), Currency(1)}});
    auto leaveRights = [&](const char* screen, int features) {
        tallyra::testing::LeaveStaffRights(Db(), screen, features);
    };
    const std::string notPermitted = "You do not have permission to do this task";
    struct Case {
        const char* name;
        std::function<std::string()> act;
        std::string refusal;
    };
    const std::vector<Case> cases{
        {"a postponed invoice released after the list's right was taken",
         [&] {
             auto& f = Open<TPostPonedPurchaseForm>();
             EXPECT_GE(f.List.Locate("Trans_ID", 13), 0);
             Ui().Click(f.btnOk);
             leaveRights("Search_Post_purch_inv", 0);
             Ui().Answer(mrYes);
             return TakeMessage();
         },
         notPermitted},
        {"an order converted by a user without the conversion's right",
         [&] {
             leaveRights("Purchase_Post", 1);
             auto& f = Open<TPurchasePost>();
             int32_t invoice = 0;
             Ui().Run([&] { invoice = f.ConvertOrder(30, 0); });
             EXPECT_EQ(invoice, 0);
             return TakeMessage();
         },
         "Sorry, you are not permitted to add."},
        {"an offer made an order after the right was taken under its question",
         [&] {
             auto& f = Open<TPurchaseOfferPosttoOrder>();
             EXPECT_GE(f.List.Locate("Trans_id", 7), 0);
             Ui().Click(f.btnPost);
             leaveRights("Purchase_Offer_Post", 1);
             Ui().Answer(mrYes);
             ChooseInPicker(Ui(), "FormSelectStore", "Store_id", Variant(1));
             return TakeMessage();
         },
         "Sorry, you are not permitted to add."},
        {"a collection made orders by a user who may not add them",
         [&] {
             leaveRights("Purchase_Offer_Collect", 1);
             auto& f = Open<TOfferPurchaseCollect>();
             Ui().Run([&] { f.OpenOn(4); });
             Ui().Run([&] { f.MakeOrders(1); });
             return TakeMessage();
         },
         "Sorry, you are not permitted to add."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leaveRights("DocumentProbe", 15);  // every right on the purchasing screens
        const std::string before = Snapshot();
        const int orders = Count("Purchase_a");
        EXPECT_EQ(c.act(), c.refusal);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(Count("Purchase_a"), orders);
        EXPECT_EQ(Count("Purchase_Offers_a", "Posted = 0"), 2);
        EXPECT_EQ(Count("Purchase_Offer_Collect_a", "Posted = 0"), 1);
        ExpectSound();
    }
}

// Input that makes no sense is refused with its text, nothing written: goods given back to a
// vendor before they were bought from him (a return dated before its invoice, or moved there),
// a line's tax percent below 0 or above 100, or its tax amount below 0.
TEST_P(PurchasingFaultClasses, NonsensicalInputRefused) {
    auto& f = NewInvoice();
    const std::string badTax = "Invalid tax: the percent runs from 0 to 100 and the amount is not below 0.";
    for (const auto& [cell, text] : std::vector<std::pair<const char*, const char*>>{
             {"TaxPercent", "-10"}, {"TaxPercent", "150"}, {"TaxAmount", "-1"}}) {
        SCOPED_TRACE(std::string(cell) + " " + text);
        const std::string before = Snapshot();
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "A6");  // an item that carries VAT
        TypeCell(Ui(), f, "Cost", "10");
        EXPECT_EQ(SaveLineWith(f, cell, text), badTax);
        EXPECT_EQ(Snapshot(), before);
    }
    {
        SCOPED_TRACE("a batch label scanned with an expiry in month 13");
        const std::string before = Snapshot();
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "A6$7$251301");
        Ui().SelectCell(f.G, 0, 0);
        Ui().Key(f.G, "Space");
        EXPECT_EQ(TakeMessage(), "Either batch number or expire date incorrect.");
        if (Editing(f.db2)) Ui().Click(f.btnCancel2);
        EXPECT_EQ(Snapshot(), before);
    }
    Ui().Click(f.btnClose);

    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 20, 3, 20240310, {{"A2", Currency(10), Currency(2)}});
    // The store held A2 before the invoice, so only the dates tell the return is wrong.
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 19, 1, 20240105, {{"A2", Currency(10), Currency(2)}});
    const std::string before = Snapshot();
    const std::string refused = "The return's date is before its invoice's date.";
    EXPECT_EQ(NewReturn(20, 20240301, "2"), refused);
    Close(Open<TPurchaseReject>());
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(NewReturn(20, 20240310, "2"), "");
    const std::string saved = Snapshot();
    EXPECT_EQ(SaveHeaderWith(Open<TPurchaseReject>(), "Trans_date", 20240309), refused);
    EXPECT_EQ(Snapshot(), saved);
    ExpectSound();
}

// A kit holds no stock of its own and is never bought, nor is an item the firm no longer
// buys: the invoice and the order refuse both, and so does every path that brings goods to
// the next document (an offer typed with a kit, an offer, a collection or an order holding
// one converted), naming the item, nothing written. Cartons keep their factor on every step
// (2 cartons of 12 from the offer reach the store as 24).
TEST_P(PurchasingFaultClasses, KitsAndUnitsOnEveryPath) {
    auto& offer = Open<TOfferPurchaseEdit>();
    if (offer.db1.State() != TDataSetState::dsInsert) Ui().Click(offer.btnAdd);
    Ui().Run([&] { offer.db1.FieldByName("Vendor_ID").SetValue(3); });
    Ui().Click(offer.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(AddLine(offer, "A5", "2", "5"), "Can't add an assembled Item.");
    Ui().Click(offer.btnCancel2);
    Ui().Click(offer.btnClose);
    EXPECT_EQ(Count("Purchase_Offers_b", "Item_id = 'A5'"), 0);

    // Lines written by an older installation, an import, or before the item changed.
    SeedOffer(
        Db(), 7, 3,
        {{"A1", Currency(2), Currency(30), Currency(), Currency(), 2, Currency(12)}, {"A5", Currency(2), Currency(5)}});
    SeedOffer(Db(), 8, 1, {{"A5", Currency(2), Currency(5)}});
    SeedCollection(Db(), 4, {8});
    SeedPurchaseOrder(Db(), 1, 30, 3, {{"A5", Currency(4), Currency(1)}});
    SeedPurchaseOrder(Db(), 1, 31, 3, {{"A4", Currency(4), Currency(1)}});
    auto convertOrder = [&](int order) {
        int32_t invoice = 0;
        Ui().Run([&] { invoice = Open<TPurchasePost>().ConvertOrder(order, 0); });
        return invoice;
    };
    // Each conversion's refusal ("converted" when it went through).
    struct Case {
        const char* name;
        std::function<std::string()> refusal;
        const char* item;
    };
    const std::string converted = "converted";
    const std::vector<Case> cases{
        {"an offer made an order", [&] { return OfferToOrder(7, 1) ? converted : TakeMessage(); }, "(A5)"},
        {"a collection made orders", [&] { return CollectionToOrders(4, 1).empty() ? lastMessage_ : converted; },
         "(A5)"},
        {"an order made an invoice", [&] { return convertOrder(30) ? converted : TakeMessage(); }, "(A5)"},
        {"an order of an item no longer bought made an invoice",
         [&] { return convertOrder(31) ? converted : TakeMessage(); }, "(A4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Snapshot();
        const int orders = Count("Purchase_a");
        EXPECT_NE(c.refusal().find(c.item), std::string::npos);
        EXPECT_EQ(Count("Purchase_a"), orders);
        EXPECT_EQ(Snapshot(), before);
        ExpectSound();
    }
    // Without the kit, the cartons go through.
    Db().Execute("Delete From Purchase_Offers_b Where Trans_id = 7 And Item_id = 'A5'");
    const int32_t order = OfferToOrder(7, 1);
    ASSERT_GT(order, 0);
    ASSERT_GT(convertOrder(order), 0);
    EXPECT_EQ(StockOf("A1"), Currency(24));
    ExpectSound();
}

// What an invoice still owes is one figure wherever it shows: the invoice screen's
// remainder, the unpaid list's due (an invoice owing nothing is not listed) and what the
// vendor's ledger moved for it, after goods given back and part payments in either order.
// Invoice 5 of A2 at 10 = 50; each return takes 2 (20) back, each payment goes out from the
// unpaid list's outlay.
TEST_P(PurchasingFaultClasses, WhatIsOwedIsOneFigure) {
    struct Step {
        char kind;  // 'r': a return of that quantity; 'p': a payment of that amount
        const char* value;
    };
    struct Case {
        const char* name;
        int invoice;
        std::vector<Step> steps;
        int owed;
    };
    const Case cases[] = {
        {"a part payment", 61, {{'p', "20"}}, 30},
        {"a return, then a part payment", 62, {{'r', "2"}, {'p', "10"}}, 20},
        {"a part payment, then a return", 63, {{'p', "10"}, {'r', "2"}}, 20},
        {"paid in full, then a return", 64, {{'p', "50"}, {'r', "2"}}, -20},
    };
    auto vendorBalance = [&] {
        return Db()
            .Scalar("Select Coalesce(Sum(Trans_credits - Trans_debits), 0) From Vendors_ledger Where Vendor_id = 3")
            .AsCurrency();
    };
    auto unpaidList = [&]() -> TNotPaiedPurchaseForm& {
        Ui().Run([] { CallRegisteredProc("SelectNotPaiedPurchaseInvoice"); });
        auto* list =
            dynamic_cast<TNotPaiedPurchaseForm*>(tallyra::testing::ShownForm(Module(), "NotPaiedPurchaseForm"));
        if (!list) throw std::runtime_error("no unpaid list");
        return *list;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Currency before = vendorBalance();
        SeedPurchaseInvoice(Stock(), Cash(), 1, 5, c.invoice, 3, 20240301, {{"A2", Currency(5), Currency(10)}});
        for (const Step& step : c.steps) {
            if (step.kind == 'r') {
                EXPECT_EQ(NewReturn(c.invoice, 20240310, step.value), "");
                Close(Open<TPurchaseReject>());
                continue;
            }
            TNotPaiedPurchaseForm& list = unpaidList();
            ASSERT_GE(list.List.Locate("Trans_ID", c.invoice), 0);
            Ui().Click(list.btnPay);
            auto* outlay = dynamic_cast<TVendorOutlay*>(tallyra::testing::ShownForm(Module(), "VendorOutlay"));
            ASSERT_NE(outlay, nullptr);
            Type(Ui(), outlay->xAmount, step.value);
            Ui().Click(outlay->btnSave);
            EXPECT_EQ(TakeMessage(), "");
            Ui().CloseForm(*outlay);
            Ui().CloseForm(list);
        }
        const Currency owed(c.owed);
        auto& f = Open<TPurchaseInvoice>();
        Ui().Run([&] { f.OpenOn(c.invoice); });
        EXPECT_EQ(f.xRemainder.Caption(), owed.ToFixed(2));
        TNotPaiedPurchaseForm& list = unpaidList();
        if (owed > Currency()) {
            ASSERT_GE(list.List.Locate("Trans_ID", c.invoice), 0);
            EXPECT_EQ(list.List.Current("Due").AsCurrency(), owed);
        } else {
            EXPECT_LT(list.List.Locate("Trans_ID", c.invoice), 0);
        }
        Ui().CloseForm(list);
        EXPECT_EQ(vendorBalance() - before, owed);
        ExpectSound();
    }
}

TALLYRA_DB_ENGINES(PurchasingFaultClasses);
