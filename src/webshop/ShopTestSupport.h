#pragma once
// The shop page as a browser session opens it, for the web shop's screen tests: a database
// with two stores, an item group with a sub-group, the units "Piece" (1) and "Box" (2), the
// main form shown (it hosts the catalogue, the customer login and the cart caption), and
// helpers to add web items, their stock and photos, change the shop's settings and log a
// customer in. One body runs on both engines:
//
//     class CartTest : public ShopTest {};
//     TEST_P(CartTest, ...) { AddItem("A1", "ملح", "Salt", "2"); Stock("A1", 1, 0, "5"); ... }
//     TALLYRA_DB_ENGINES(CartTest);
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/WebCart.h"
#include "engine/Stock.h"
#include "engine/StockTestSupport.h"
#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"
#include "shell/CustSecLogin.h"
#include "shell/MainForm.h"
#include "testing/ScreenFixture.h"
#include "webshop/Cart_Form.h"
#include "webshop/Cart_Payment.h"
#include "webshop/DynCart_unit.h"
#include "webshop/DynamicUnit.h"

namespace tallyra::testing {

class ShopTest : public ::testing::TestWithParam<EngineParam> {
protected:
    void SetUp() override {
        if (!TestDatabase::Available(GetParam())) GTEST_SKIP() << "engine not available here";
        session_ = std::make_unique<TScreenSession>(GetParam(), Arabic());
        Db().Execute(
            "Insert Into Stores (Store_id, Store_name, Store_nameE) Values (1, 'الرئيسي', 'Main'), "
            "(2, 'الثاني', 'Second')");
        Db().Execute(
            "Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (3, 'أغذية', 'Food', 0), "
            "(12, 'حلويات', 'Sweets', 3)");
        Db().Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece'), (2, 'علبة', 'Box')");
        Module().Stock = TTStock::CreateUser(Conn());
        Module().Stock->SetupData = &Module().SetupData;
        Ui().Run([&] {
            form_ = &Module().Form<TMainForm>();
            form_->Show();
        });
        ASSERT_NE(form_, nullptr);
    }
    virtual bool Arabic() const { return false; }

    db::Connection& Db() { return session_->Conn().Db(); }
    Tx11AdoConnection& Conn() { return session_->Conn(); }
    ui::TUiTester& Ui() { return session_->Ui(); }
    TUniMainModule& Module() { return session_->Module(); }
    TScreenSession& Session() { return *session_; }
    TMainForm& Form() { return *form_; }
    TMasterLayOut& Shop() { return dynamic_cast<TMasterLayOut&>(*Form().ShopFrame()); }

    // A web item of group 3 sold by the piece (factor 1) at the given web price; a box of
    // 12 when boxes is set.
    void AddItem(const std::string& id, const std::string& nameA, const std::string& nameE, const char* webPrice,
                 const Variant& visible = Variant(1), int group = 3, bool boxes = false) {
        Db().Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Group_id, Unit_id, Visible_inWebPage, WebSitePrice, "
            "WebSiteShotDesc) Values (?, ?, ?, ?, 1, ?, ?, ?)",
            {id, nameA, nameE, group, visible, *Currency::Parse(webPrice), "About " + nameE});
        Db().Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values (?, 1, 1, 0, 0)", {id});
        if (boxes)
            Db().Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values (?, 2, 12, 0, 0)", {id});
    }
    // Stock of the item in a store's batch.
    void Stock(const std::string& item, int store, int batch, const char* qtyIn, const char* qtyOut = "0",
               int32_t expiry = -1) {
        const int32_t exp = expiry >= 0 ? expiry : batch == 0 ? 0 : 20300101 + batch;
        Db().Execute(
            "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
            "Values (?, ?, ?, ?, ?, ?, 0)",
            {store, item, batch, exp, *Currency::Parse(qtyIn), *Currency::Parse(qtyOut)});
    }
    // Stock received as a receiving voucher receives it (its line, the stock row and the
    // ledger month), so that the stock audit agrees with the documents.
    // A batch expires on 20300101 + its number unless its expiry is given.
    void Receive(const std::string& item, int store, int batch, const char* qty, int32_t expiry = -1) {
        const int trans = ++received_;
        const int32_t today = DateToInt(Now());
        const Currency q = *Currency::Parse(qty);
        const int32_t exp = expiry >= 0 ? expiry : batch == 0 ? 0 : 20300101 + batch;
        Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (?, 1, ?, ?)",
                     {store, trans, today});
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
            "Unit_id, Unit_qty, Qty, Qty_in, Qty_out) Values (?, 1, ?, 1, ?, ?, ?, ?, 1, 1, ?, ?, 0)",
            {store, trans, item, batch, today, exp, q, q});
        TTStock& stock = *Module().Stock;
        ASSERT_TRUE(stock.DoAddToStock(std::to_string(store), item, batch, exp, 1, 1, q, Currency())) << stock.ErrorMsg;
        stock.DoUpdateItemLedger(std::to_string(store), item, int16_t(today / 10000), int16_t(today % 10000 / 100), q,
                                 Currency());
    }
    // A web order of the customer as the checkout writes it: pieces of the item at 5 from
    // the store. Its number.
    int32_t WebOrder(int32_t customer, const std::string& item, const char* qty = "2", int32_t store = 1) {
        TCartList cart{{WebCartLine(item, *Currency::Parse(qty), 5, store)}};
        AddCustomer(Db(), customer);
        Currency items, tax, net;
        return Module().Stock->InserWebCustBook(cart, customer, items, tax, net);
    }
    // The last history row of a booking: its user, the state before and the state after.
    std::vector<int> LastStateChange(int32_t store, int32_t number) {
        const db::RecordSet rs = Db().Query(
            "Select User_ID, BeforeSate_ID, NextSate_ID From Trans_A_Action_Log Where Store_id = ? And Trans_type = 9 "
            "And Trans_id = ? Order By Row_id Desc Limit 1",
            {store, number});
        if (rs.Empty()) return {};
        return {rs.Value(0, 0).AsInt(), rs.Value(0, 1).AsInt(), rs.Value(0, 2).AsInt()};
    }
    void SetSetting(int id, const char* name, const std::string& value) {
        Db().Execute("Delete From Settings Where Setting_id = ? And User_ID = 0", {id});
        Db().Execute("Insert Into Settings (Setting_id, Setting_name, Setting_value) Values (?, ?, ?)",
                     {id, name, value});
        Ui().Run([&] { Module().LoadSettings(0); });
    }
    // A shared setting changed and saved by another session sharing the database (a staff
    // user's settings screen, of this server or of another).
    void SaveSettingElsewhere(const std::function<void(TAppSetupDataRec&)>& change) {
        TScreenSession staff(Session(), false);
        staff.Ui().Run([&] {
            staff.Module().LoadSettings(0);
            change(staff.Module().SetupData);
            staff.Module().SaveSettings(0);
        });
    }
    // The smallest GIF there is, as the photo of that name in the program's "files/items".
    void PhotoFile(const std::string& name) {
        const std::filesystem::path items = std::filesystem::path(Module().ServerPath) / "files" / "items";
        std::filesystem::create_directories(items);
        const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0,    0x80, 0, 0,    0, 0,
                                     0,    0xff, 0xff, 0xff, 0x21, 0xf9, 4, 1, 0, 0,    0,    0, 0x2c, 0, 0,
                                     0,    0,    1,    0,    1,    0,    0, 2, 2, 0x44, 1,    0, 0x3b};
        std::ofstream(items / name, std::ios::binary).write(reinterpret_cast<const char*>(gif), sizeof gif);
    }
    // The shop page built again, as "Search" does with an empty box.
    void Refresh() {
        Ui().SetText(Form().txtSearch, "");
        Ui().Click(Form().UniSpeedButton1);
    }
    std::vector<std::string> ShownItems() {
        std::vector<std::string> ids;
        for (const auto& card : Shop().Cards()) ids.push_back(card.ItemId);
        return ids;
    }
    const TMasterLayOut::TCard& Card(const std::string& item) {
        for (const auto& card : Shop().Cards())
            if (card.ItemId == item) return card;
        throw std::runtime_error("no card of " + item);
    }
    // Customer 15 ("mona") logged in with this favourite store, the page built for her.
    void LoginCustomer(int32_t store = 1) {
        session_->LoginCustomer(15, "mona", store);
        Ui().Run([&] { Form().RefreshShopView(); });
    }
    // The cart window as the main form's cart button opens it, and its lines.
    TCartForm& OpenCart() {
        Ui().Click(Form().btnCart);
        TCartForm& cart = Module().Form<TCartForm>();
        EXPECT_TRUE(Showing(cart));
        return cart;
    }
    TCartLayOut& View() { return *Module().Form<TCartForm>().View(); }
    const TCartLayOut::TLine& Line(const std::string& item, int32_t store = 1) {
        for (const auto& line : View().Lines())
            if (line.ItemId == item && line.StoreId == store) return line;
        throw std::runtime_error("no line of " + item);
    }
    TCart& CartLine(const std::string& item, int32_t store = 1) {
        const int at = FindCartLine(Module().CartList, item, store);
        if (at < 0) throw std::runtime_error("no cart line of " + item);
        return Module().CartList.Cart[size_t(at)];
    }
    // The checkout as the customer reaches it: the cart window shows the cart, and its
    // "Make Order" goes on.
    TCartPayment& Checkout() {
        Ui().Click(OpenCart().btnCart);
        TCartPayment& f = Module().Form<TCartPayment>();
        EXPECT_TRUE(Showing(f));
        return f;
    }
    // A booking's header figures: items cost, tax, tax percent, net cost.
    std::vector<Currency> Header(int32_t number, int32_t store = 1) {
        const db::RecordSet rs = Db().Query(
            "Select Items_cost, TaxAmount, TaxPercent, Net_cost From Trans_a Where Trans_type = 9 And Store_id = ? "
            "And Trans_ID = ?",
            {store, number});
        if (rs.Empty()) return {};
        std::vector<Currency> figures;
        for (size_t c = 0; c < 4; ++c) figures.push_back(Currency::FromDouble(rs.Value(0, c).AsFloat()));
        return figures;
    }
    // Each line of a booking as item, quantity, price, tax, tax percent.
    std::vector<std::string> BookedLines(int32_t number, int32_t store = 1) {
        const db::RecordSet rs = Db().Query(
            "Select Item_id, Qty, Price, TaxAmount, TaxPercent From Trans_b Where Trans_type = 9 And Store_id = ? "
            "And Trans_id = ? Order By Row_id",
            {store, number});
        std::vector<std::string> lines;
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            std::string line = rs.Value(r, 0).AsString();
            for (size_t c = 1; c < 5; ++c) line += " " + Currency::FromDouble(rs.Value(r, c).AsFloat()).ToString();
            lines.push_back(line);
        }
        return lines;
    }
    // The item's card's "Add to cart" on the shop page.
    void Add(const std::string& item) { Ui().Click(*Card(item).AddToCart); }
    // The texts of the open message boxes, which are answered.
    std::vector<std::string> TakeMessages() {
        std::vector<std::string> texts;
        for (const ui::TDialogInfo& d : Ui().Dialogs()) texts.push_back(d.Text);
        while (!Ui().Dialogs().empty()) Ui().Answer(Ui().Dialogs().back().Buttons.front());
        return texts;
    }
    bool Showing(const ui::TUniForm& form) {
        for (ui::TUniForm* f : Module().ShownForms())
            if (f == &form) return true;
        return false;
    }

    std::unique_ptr<TScreenSession> session_;
    TMainForm* form_ = nullptr;
    int received_ = 0;
};

}  // namespace tallyra::testing
