#include "webshop/DynamicUnit.h"

#include "lib/Tx60ADODataSet.h"
#include "platform/db/ConnectionPool.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/ui/UiTester.h"
#include "testing/AllocationCount.h"
#include "testing/ServedMainForms.h"
#include "testing/SettledFiles.h"
#include "webshop/Item_WebDetails.h"
#include "webshop/ShopCatalogue.h"
#include "webshop/ShopTestSupport.h"

namespace tallyra {
namespace {

using testing::ShopTest;

class CatalogueTest : public ShopTest {};

TEST_P(CatalogueTest, CardsShowTheShownItemsAtTheirPricesWithTax) {
    SetSetting(250, "SalesTax", "15");
    AddItem("A1", "ملح", "Salt", "10");
    AddItem("A2", "فلفل", "Pepper", "0");  // the base unit's own price
    Db().Execute("Update Items_units Set Price = 4 Where Item_id = 'A2'");
    AddItem("A3", "كمون", "Cumin", "0");  // the highest sales-line price
    Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Trans_date, Item_id, Unit_id, Unit_qty, Qty, "
        "Price) Values (1, 7, 1, 1, 20240101, 'A3', 1, 1, 1, 6), (1, 7, 1, 2, 20240101, 'A3', 1, 1, 1, 8), "
        "(1, 5, 1, 1, 20240101, 'A3', 1, 1, 1, 50)");
    AddItem("A4", "زعتر", "Thyme", "0");  // never sold, no price
    AddItem("A5", "مخفي", "Hidden", "1", Variant(0));
    Refresh();
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"A1", "A2", "A3", "A4"}))
        << "an item not shown on the web has no card";
    struct Case {
        const char* item;
        const char* price;
    } cases[] = {
        {"A1", "Piece : 11.5  SAR"}, {"A2", "Piece : 4.6  SAR"}, {"A3", "Piece : 9.2  SAR"}, {"A4", "Piece : 0  SAR"}};
    for (const Case& c : cases) EXPECT_EQ(Card(c.item).Price->Caption(), c.price) << c.item;
    EXPECT_EQ(Card("A1").ShortDesc->Caption(), "About Salt");
    EXPECT_EQ(Card("A1").AddToCart->Caption(), "Add to cart");
}

TEST_P(CatalogueTest, OnlyItemsWithStockInTheShopsStoreAreShownWhenAsked) {
    SetSetting(258, "ShowonlyItemshasStock", "True");
    SetSetting(253, "WebDStoreNo", "1");
    struct Case {
        const char* item;
        std::vector<std::pair<int, const char*>> batches;  // store 1's batches and their balance
        bool shown;
    } cases[] = {
        {"B0", {{1, "3"}, {2, "-3"}}, false},  // exactly 0 over its batches
        {"B1", {{1, "0.25"}, {2, "0.25"}}, true},
        {"B2", {{3, "-2"}}, true},  // a negative balance still shows
        {"B3", {{7, "4"}}, true},   // stock only in a batch, none without one
        {"B4", {}, false},          // no stock row at all
    };
    for (const Case& c : cases) {
        AddItem(c.item, c.item, c.item, "1");
        for (auto [batch, balance] : c.batches) {
            const bool out = balance[0] == '-';
            Stock(c.item, 1, batch, out ? "0" : balance, out ? balance + 1 : "0");
        }
    }
    Stock("B4", 2, 0, "9");  // another store's stock does not count
    Refresh();
    for (const Case& c : cases) {
        const std::vector<std::string> shown = ShownItems();
        EXPECT_EQ(std::find(shown.begin(), shown.end(), c.item) != shown.end(), c.shown) << c.item;
    }
    // Without a count of the pages (it would sum every item's stock), the page shows its
    // number alone and a next page when one more item is there.
    for (int i = 0; i < 10; ++i) {
        const std::string id = "S" + std::to_string(10 + i);
        AddItem(id, id, id, "1");
        Stock(id, 1, 0, "1");
    }
    Refresh();
    EXPECT_EQ(Shop().Cards().size(), 12u);
    EXPECT_EQ(Shop().xPage.Caption(), "Page 1");
    ASSERT_TRUE(Shop().btnNext.Enabled());
    Ui().Click(Shop().btnNext);
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"S19"}));
    EXPECT_FALSE(Shop().btnNext.Enabled());
    EXPECT_EQ(Shop().xPage.Caption(), "Page 2");

    // The customer's favourite store counts once she has logged in.
    LoginCustomer(2);
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"B4"}));
}

// Gift box K (2 salt each, priced on the web) with 10 salt received in the shop's store: the
// kit is offered neither with the stock filter nor without it, its page does not open, and a
// card shown before it became a kit adds nothing to the cart. Its salt is offered.
TEST_P(CatalogueTest, AKitIsNotOffered) {
    SetSetting(253, "WebDStoreNo", "1");
    AddItem("A1", "ملح", "Salt", "2");
    AddItem("K", "علبة", "Gift box", "5");
    Db().Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values ('K', 'A1', 2)");
    Receive("A1", 1, 0, "10");
    LoginCustomer(1);
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"A1", "K"}));
    Db().Execute("Update Items Set Is_asm = 1 Where Item_id = 'K'");
    Ui().Click(*Card("K").AddToCart);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"This item is no longer offered."}));
    EXPECT_TRUE(Module().CartList.Cart.empty());
    for (const char* onlyInStock : {"False", "True"}) {
        SetSetting(258, "ShowonlyItemshasStock", onlyInStock);
        Refresh();
        EXPECT_EQ(ShownItems(), (std::vector<std::string>{"A1"})) << onlyInStock;
        Ui().Run([&] { EXPECT_TRUE(OpenOfferedItem(Module(), "K")->IsEmpty()); });
    }
    EXPECT_TRUE(testing::Audited(Db()));
}

TEST_P(CatalogueTest, CardsFillTheRowsAndShowTheMainPhotoElseAnother) {
    struct Case {
        const char* item;
        std::vector<std::pair<std::string, int>> photos;  // file and main flag, in row order
        const char* shown;                                // "" for no picture
    } cases[] = {
        {"F1", {{"f1-other.gif", 0}, {"f1-main.gif", 1}}, "f1-main.gif"},
        {"F2", {{"f2-other.gif", 0}}, "f2-other.gif"},
        {"F3", {{"0", 1}}, ""},  // a name of "0" is no photo
        {"F4", {}, ""},
    };
    for (const Case& c : cases) {
        AddItem(c.item, c.item, c.item, "1");
        int row = 0;
        for (const auto& [file, main] : c.photos) {
            if (file != "0") PhotoFile(file);
            Db().Execute("Insert Into Items_Photos (Item_ID, Row_ID, Photo, IMainPhoto) Values (?, ?, ?, ?)",
                         {c.item, ++row, file, main});
        }
    }
    AddItem("F25", "F25", "F25", "1", Variant(0));  // not shown: it leaves no gap
    Refresh();
    ASSERT_EQ(ShownItems(), (std::vector<std::string>{"F1", "F2", "F3", "F4"}));
    for (const Case& c : cases) {
        EXPECT_EQ(ItemPhotoFile(Module(), c.item).filename().string(), c.shown) << c.item;
        EXPECT_EQ(Card(c.item).Photo->PictureBytes().empty(), *c.shown == 0) << c.item;
    }
    // Three to a row: the fourth card begins the second row, 310 lower.
    const struct {
        const char* item;
        int left, top;
    } places[] = {{"F1", 30, 40}, {"F2", 240, 40}, {"F3", 450, 40}, {"F4", 30, 350}};
    for (const auto& p : places) {
        EXPECT_EQ(Card(p.item).Panel->Left(), p.left) << p.item;
        EXPECT_EQ(Card(p.item).Panel->Top(), p.top) << p.item;
    }
}

TEST_P(CatalogueTest, ASearchAndAGroupTogetherListTheGroupsMatches) {
    AddItem("C1", "سكر", "Sugar", "1", Variant(1), 3);
    AddItem("C2", "سكر نبات", "Rock sugar", "1", Variant(1), 12);
    AddItem("C3", "حلوى", "Candy", "1", Variant(1), 12);
    Ui().SetText(Form().txtSearch, "sugar");
    // The group's node carries its number; visitors read its name alone.
    ui::TUniTreeNode* node = Form().Tree.FindData(Variant(12));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Text(), "Sweets");
    Ui().SelectNode(Form().Tree, *node);
    ASSERT_EQ(Form().GroupFilter(), 12);
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"C2"}));
}

TEST_P(CatalogueTest, AddToCartPutsTheItemAsOfferedNowIntoTheCart) {
    AddItem("D1", "واحد", "One left", "3");
    AddItem("D2", "خمسة", "Five", "2");
    AddItem("D3", "يسحب", "Withdrawn", "2");
    AddItem("D4", "يحذف", "Deleted", "2");
    Stock("D1", 1, 4, "1");
    Stock("D2", 1, 0, "5");
    Refresh();

    // A visitor gets the customer login, and the cart stays empty.
    Ui().Click(*Card("D1").AddToCart);
    EXPECT_TRUE(Showing(Module().Form<TCustSecLogin>()));
    EXPECT_TRUE(Module().CartList.Cart.empty());
    Ui().CloseForm(Module().Form<TCustSecLogin>());

    LoginCustomer(1);
    for (int i = 0; i < 2; ++i) {
        Ui().Click(*Card("D1").AddToCart);
        Ui().Click(*Card("D2").AddToCart);
    }
    ASSERT_EQ(Module().CartList.Cart.size(), 2u);
    EXPECT_EQ(Module().CartList.Cart[0].Qty, Currency(1)) << "one in stock: the second add changes nothing";
    EXPECT_EQ(Module().CartList.Cart[1].Qty, Currency(2));
    EXPECT_EQ(Module().CartList.Cart[1].Store_id, 1);
    EXPECT_EQ(Form().btnCart.Caption(), "Cart (2)");

    // Cards older than a change to their item: the add reads it again.
    Db().Execute("Update Items Set Visible_inWebPage = 0 Where Item_id = 'D3'");
    Db().Execute("Delete From Items_units Where Item_id = 'D4'");
    Db().Execute("Delete From Items Where Item_id = 'D4'");
    for (const char* gone : {"D3", "D4"}) {
        Ui().Click(*Card(gone).AddToCart);
        EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"This item is no longer offered."})) << gone;
    }
    EXPECT_EQ(Module().CartList.Cart.size(), 2u);
}

TEST_P(CatalogueTest, PictureAndNameOpenTheItemPage) {
    AddItem("E1", "تمر", "Dates", "5");
    Refresh();
    Ui().Click(*Card("E1").Name);
    TItemWebEdit& page = Module().Form<TItemWebEdit>();
    ASSERT_TRUE(Showing(page));
    EXPECT_EQ(page.FormCap.Caption(), "Dates");
    Ui().CloseForm(page);
    Ui().Click(*Card("E1").Photo);
    EXPECT_TRUE(Showing(Module().Form<TItemWebEdit>()));
    EXPECT_NE(Card("E1").Panel->HoverColor(), ui::clDefault) << "the browser shows the pointer over a card";
}

// The shop's pages read the shared settings once for the session, not at every page: a
// row changed behind this server's back (another server process) shows in the sessions
// that begin after it, and a save by this server at the next page of every session.
TEST_P(CatalogueTest, ThePagesReadTheSettingsOnceAndAgainAfterASave) {
    SetSetting(250, "SalesTax", "15");
    AddItem("A1", "ملح", "Salt", "10");
    Refresh();
    EXPECT_EQ(Card("A1").Price->Caption(), "Piece : 11.5  SAR");

    Db().Execute("Update Settings Set Setting_value = '10' Where Setting_id = 250 And User_ID = 0");
    Refresh();
    EXPECT_EQ(Card("A1").Price->Caption(), "Piece : 11.5  SAR") << "the page read the settings again";
    testing::TScreenSession later(Session(), false);
    auto priceIn = [](testing::TScreenSession& s) {
        TMainForm& main = s.Open<TMainForm>();
        for (const auto& card : dynamic_cast<TMasterLayOut&>(*main.ShopFrame()).Cards())
            if (card.ItemId == "A1") return card.Price->Caption();
        return std::string("no card");
    };
    EXPECT_EQ(priceIn(later), "Piece : 11  SAR");

    later.Ui().Run([&] {
        later.Module().SetupData.SalesTax = 20;
        later.Module().SaveSettings(0);
    });
    Refresh();
    EXPECT_EQ(Card("A1").Price->Caption(), "Piece : 12  SAR");
}

// A visitor's first page, from the session's start to its cards, as the server serves it:
// the connection borrowed from the pool is checked and the page built in one event. What
// that costs the database is what every visitor pays, so it is counted: a connection lent
// before does not check the schema again, the settings are read once, and the cards' rows
// come with their photos in one statement.
TEST_P(CatalogueTest, AVisitorsFirstPageAsksTheDatabaseLittle) {
    SetSetting(258, "ShowonlyItemshasStock", "True");
    SetSetting(253, "WebDStoreNo", "1");
    for (int i = 10; i < 23; ++i) {
        const std::string id = "P" + std::to_string(i);
        AddItem(id, id, id, "2");
        Stock(id, 1, 0, "3");
        // Main photos, other photos only, and none.
        if (i % 3 == 0) continue;
        PhotoFile(id + ".gif");
        Db().Execute("Insert Into Items_Photos (Item_ID, Row_ID, Photo, IMainPhoto) Values (?, 1, ?, ?)",
                     {id, id + ".gif", i % 3 == 1 ? 1 : 0});
    }
    struct Visit {
        db::Traffic sent;
        size_t iniFilesParsed = 0;
        std::vector<std::string> cards, photos;
    };
    // The program's ini file, as a running server has it and left to rest, so that the first
    // visitor's parse of it can be kept.
    IniFile(Folders().iniFile).Write("Port", "HTTP", "8077");
    testing::WaitUntilSettled(Folders().programFolder);
    auto visit = [&] {
        const size_t parsed = IniFile::FilesParsed();
        ui::TUiTester t(std::make_unique<TUniMainModule>(
            ui::TSessionStart{"10.0.0.7", std::filesystem::path(Module().ServerPath) / "temp" / "visitor"}));
        auto& m = t.SessionAs<TUniMainModule>();
        m.Conn.SetShared(true);
        m.Conn.SetConnectParams(Session().Database().Params());
        m.Conn.Open();
        Visit v;
        t.Run([&] {
            db::Connection& lent = m.Conn.Db();
            const db::Traffic before = lent.Sent();
            m.UpgradeSessionDB();
            m.Form<TMainForm>().Show();
            v.sent = lent.Sent() - before;
        });
        v.iniFilesParsed = IniFile::FilesParsed() - parsed;
        auto& shop = dynamic_cast<TMasterLayOut&>(*m.Form<TMainForm>().ShopFrame());
        for (const auto& card : shop.Cards()) {
            v.cards.push_back(card.ItemId + " " + card.Price->Caption());
            v.photos.push_back(card.Photo->PictureBytes().empty() ? "" : card.ItemId);
        }
        return v;
    };
    const Visit first = visit(), second = visit();
    ASSERT_EQ(first.cards.size(), 12u);
    EXPECT_EQ(first.cards.front(), "P10 Piece : 2  SAR");
    EXPECT_EQ(second.cards, first.cards);
    EXPECT_EQ(second.photos, first.photos);
    EXPECT_EQ(std::count(first.photos.begin(), first.photos.end(), ""), 4) << "P12, P15, P18 and P21 have none";
    // The second visitor borrows the connection the first gave back.
    EXPECT_LE(second.sent.statements, 6u) << "round trips " << second.sent.roundTrips;
    EXPECT_LE(second.sent.roundTrips, 5u) << "statements " << second.sent.statements;
    EXPECT_LT(second.sent.statements, first.sent.statements) << "the lent connection checked the schema again";
    EXPECT_GT(first.iniFilesParsed, 0u);
    EXPECT_EQ(second.iniFilesParsed, 0u) << "the second visitor read unchanged ini files again";
}

// A visitor's first page as the server serves it, from making the session to the bytes of its
// answer: every visitor pays its allocations, and the small blocks a visitor leaves behind
// are what the next one's allocator spends its time gathering, so their number is held to a
// bound. The second visitor is counted: the first also fills the process's shared caches
// (the scaled photos, the ini files).
TEST_P(CatalogueTest, AVisitorsFirstPageAllocatesLittle) {
    SetSetting(258, "ShowonlyItemshasStock", "True");
    SetSetting(253, "WebDStoreNo", "1");
    for (int i = 10; i < 23; ++i) {
        const std::string id = "P" + std::to_string(i);
        AddItem(id, "صنف " + id, "Item " + id, "2");
        Stock(id, 1, 0, "3");
        PhotoFile(id + ".gif");
        Db().Execute("Insert Into Items_Photos (Item_ID, Row_ID, Photo, IMainPhoto) Values (?, 1, ?, 1)",
                     {id, id + ".gif"});
    }
    const db::ConnectParams params = Session().Database().Params();
    testing::ServeMainFormsOn(params);
    struct Unregister {
        ~Unregister() { TUniMainModule::RegisterMainForm({}); }
    } unregister;
    const std::filesystem::path temp = std::filesystem::path(Module().ServerPath) / "temp";
    auto visit = [&](const char* name, size_t& allocations) {
        const size_t before = testing::AllocationsOnThisThread();
        auto session = std::make_unique<TUniMainModule>(ui::TSessionStart{"10.0.0.7", temp / name});
        std::string answer = ui::StartSession(*session);
        allocations = testing::AllocationsOnThisThread() - before;
        return std::make_unique<ui::TUiTester>(std::move(session), answer);
    };
    size_t first = 0, second = 0;
    visit("first", first).reset();
    std::unique_ptr<ui::TUiTester> t = visit("second", second);
    auto& shop = dynamic_cast<TMasterLayOut&>(*dynamic_cast<TMainForm&>(*t->Session().MainForm()).ShopFrame());
    ASSERT_EQ(shop.Cards().size(), 12u);
    EXPECT_EQ(t->ClientDifference(), "") << "the answer shows the page as the server holds it";
    EXPECT_LE(second, 1600u) << "allocations of a visitor's first page (the first visitor's: " << first << ")";
}

TALLYRA_DB_ENGINES(CatalogueTest);

}  // namespace
}  // namespace tallyra
