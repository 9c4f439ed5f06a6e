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

// A batch that expired before today holds nothing a web order takes (the cart would refuse
// the item as not available); one expiring today still does.
TEST_P(CatalogueTest, StockOfABatchThatExpiredIsNotStockTheShopShows) {
    SetSetting(258, "ShowonlyItemshasStock", "True");
    SetSetting(253, "WebDStoreNo", "1");
    const int32_t today = DateToInt(Now()), yesterday = DateToInt(Now() - 1);
    AddItem("E1", "E1", "E1", "1");
    Stock("E1", 1, 1, "4", "0", yesterday);
    AddItem("E2", "E2", "E2", "1");
    Stock("E2", 1, 1, "4", "0", today);
    AddItem("E3", "E3", "E3", "1");
    Stock("E3", 1, 1, "4", "0", yesterday);
    Stock("E3", 1, 2, "2");
    Refresh();
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"E2", "E3"}));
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

// The catalogue read page by page, against the items the shop offers by a plain query of
// the test's own, in code order byte by byte (so "B12" comes before "a11" and "_16" on both
// engines, whatever the server's collation): every page forward from the first, and back
// from the last.
class CataloguePagesTest : public ShopTest {
protected:
    static constexpr size_t kPerPage = 12;  // three columns of four rows
    using Pages = std::vector<std::vector<std::string>>;

    // Seventy items under codes of every letter case and sign; every 11th hidden, one kit,
    // every third in group 12 (the others in 3), every fourth a sugar, every fifth's stock 0,
    // some with none and some below 0.
    void AddCatalogue() {
        const char* prefixes[] = {"A", "a", "B", "b", "Z", "z", "0", "9", "_", "~"};
        for (int i = 10; i < 80; ++i) {
            const std::string id = prefixes[i % 10] + std::to_string(i);
            AddItem(id, "صنف " + std::to_string(i), (i % 4 == 0 ? "Sugar " : "Salt ") + std::to_string(i), "2",
                    Variant(i % 11 == 5 ? 0 : 1), i % 3 == 0 ? 12 : 3);
            if (i == 17) Db().Execute("Update Items Set Is_asm = 1 Where Item_id = ?", {id});
            if (i % 7 == 3) continue;
            Stock(id, 1, 0, "2", i % 5 == 0 ? "2" : i % 13 == 1 ? "3" : "1");
        }
    }

    // What the shop offers by the test's own reading: shown on the web, no kit, of the group,
    // a name holding the word, stock in store 1 not 0.
    std::vector<std::string> Offered(bool inStock, const std::string& word, int group) {
        std::string sql = "Select i.Item_id From Items i Where i.Visible_inWebPage = 1 And i.Is_asm = 0";
        db::Params values;
        if (group > 0) {
            sql += " And i.Group_id = ?";
            values.emplace_back(group);
        }
        if (!word.empty()) {
            sql += " And (Lower(i.Name_e) Like ? Or Lower(i.Name_a) Like ?)";
            values.emplace_back("%" + word + "%");
            values.emplace_back("%" + word + "%");
        }
        if (inStock)
            sql +=
                " And Coalesce((Select Sum(s.Qty_in - s.Qty_out) From Items_stock s Where s.Store_id = 1 And "
                "s.Item_id = i.Item_id), 0) <> 0";
        const db::RecordSet rs = Db().Query(sql, values);
        std::vector<std::string> ids;
        for (size_t r = 0; r < rs.RowCount(); ++r) ids.push_back(rs.Value(r, 0).AsString());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The shop built for the word and the group as a visitor asks for it.
    void Show(const std::string& word, int group) {
        Ui().SetText(Form().txtSearch, word);
        if (group == 0) {
            Ui().Click(Form().UniSpeedButton1);
            return;
        }
        ui::TUniTreeNode* node = Form().Tree.FindData(Variant(group));
        ASSERT_NE(node, nullptr);
        Ui().SelectNode(Form().Tree, *node);
    }

    // The pages and their captions, from the page shown by the next button to the end, or
    // from the last page by the previous button to the start.
    std::pair<Pages, std::vector<std::string>> Walk(ui::TUniButton& onward) {
        Pages pages{ShownItems()};
        std::vector<std::string> captions{Shop().xPage.Caption()};
        const auto more = [&] { return &onward == &Shop().btnNext ? Shop().HasNextPage() : Shop().HasPriorPage(); };
        while (more() && pages.size() < 50) {
            Ui().Click(onward);
            pages.push_back(ShownItems());
            captions.push_back(Shop().xPage.Caption());
        }
        return {pages, captions};
    }

    static Pages Chunks(const std::vector<std::string>& ids, size_t from, size_t to) {
        Pages pages;
        for (size_t at = from; at < to; at += kPerPage)
            pages.emplace_back(ids.begin() + long(at), ids.begin() + long(std::min(at + kPerPage, to)));
        return pages;
    }
};

TEST_P(CataloguePagesTest, PagesFollowTheOrderOfThePlainQueryBothWays) {
    SetSetting(253, "WebDStoreNo", "1");
    AddCatalogue();
    struct Case {
        const char* name;
        bool inStock;
        std::string word;
        int group;
    } cases[] = {
        {"all", false, "", 0},
        {"in stock", true, "", 0},
        {"a group", false, "", 12},
        {"a search word", false, "sugar", 0},
        {"a search word in a group, in stock", true, "salt", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSetting(258, "ShowonlyItemshasStock", c.inStock ? "True" : "False");
        const std::vector<std::string> offered = Offered(c.inStock, c.word, c.group);
        ASSERT_GT(offered.size(), kPerPage) << "a case of one page shows nothing of the pager";
        // Counted only without a word and the stock filter: the last page then holds what
        // the full pages leave, and pages read back from it are the pages read forward.
        const bool counted = !c.inStock && c.word.empty();
        const Pages forward = Chunks(offered, 0, offered.size());
        Pages backward;
        if (counted) {
            backward.assign(forward.rbegin(), forward.rend());
        } else {
            size_t end = offered.size();
            for (; end > kPerPage; end -= kPerPage) backward.push_back(Chunks(offered, end - kPerPage, end)[0]);
            backward.push_back(forward[0]);
        }

        Show(c.word, c.group);
        const int pages = int(forward.size());
        EXPECT_EQ(Shop().PageCount(), counted ? pages : TMasterLayOut::kPagesUnknown);
        auto [read, captions] = Walk(Shop().btnNext);
        EXPECT_EQ(read, forward);
        for (int i = 0; i < int(captions.size()); ++i)
            EXPECT_EQ(captions[size_t(i)],
                      "Page " + std::to_string(i + 1) + (counted ? " / " + std::to_string(pages) : ""));

        std::tie(read, captions) = Walk(Shop().btnPrior);
        ASSERT_EQ(read.size(), forward.size()) << "back to the first page";
        Ui().Click(Shop().btnLast);
        std::tie(read, captions) = Walk(Shop().btnPrior);
        EXPECT_EQ(read, backward);
        for (int i = 0; i + 1 < int(captions.size()); ++i)
            EXPECT_EQ(captions[size_t(i)], counted ? "Page " + std::to_string(pages - i) + " / " + std::to_string(pages)
                                                   : "Last page" + (i ? " - " + std::to_string(i) : std::string()));
        EXPECT_EQ(captions.back(), "Page 1" + (counted ? " / " + std::to_string(pages) : std::string()));
        EXPECT_FALSE(Shop().btnFirst.Enabled());
        EXPECT_FALSE(Shop().btnPrior.Enabled());

        // The first page from the middle of the catalogue.
        Ui().Click(Shop().btnNext);
        Ui().Click(Shop().btnFirst);
        EXPECT_EQ(ShownItems(), forward[0]);
        EXPECT_EQ(Shop().Page(), 0);
    }
}

// Another session changes what the shop offers while a visitor is on the first page: the
// next page goes on from the visitor's last card as the items now stand (an item added
// before it is not shown twice, one withdrawn, deleted or sold out after it not at all), the
// last page and the count follow, and the next build shows the catalogue as it now is.
TEST_P(CataloguePagesTest, ChangesByAnotherSessionShowAtTheNextPage) {
    SetSetting(253, "WebDStoreNo", "1");
    AddCatalogue();
    testing::TScreenSession other(Session(), false);
    db::Connection& db = other.Conn().Db();
    const std::string insert =
        "Insert Into Items (Item_id, Name_a, Name_e, Group_id, Unit_id, Visible_inWebPage, WebSitePrice) Values (?, ?, "
        "?, 3, 1, 1, 2)";
    struct Case {
        const char* change;
        bool inStock;
        std::function<void(const std::vector<std::string>& firstPage, const std::vector<std::string>& offered)> make;
    } cases[] = {
        {"an item added before the last card and one after it", false,
         [&](const auto&, const auto&) {
             db.Execute(insert, {"0001", "قبل", "Before"});
             db.Execute(insert, {"z999", "بعد", "After"});
         }},
        {"the next page's first item withdrawn and its second deleted", false,
         [&](const auto&, const auto& offered) {
             db.Execute("Update Items Set Visible_inWebPage = 0 Where Item_id = ?", {offered[kPerPage]});
             db.Execute("Delete From Items_stock Where Item_id = ?", {offered[kPerPage + 1]});
             db.Execute("Delete From Items_units Where Item_id = ?", {offered[kPerPage + 1]});
             db.Execute("Delete From Items Where Item_id = ?", {offered[kPerPage + 1]});
         }},
        {"the next page's first item sold out and the last page's last one made a kit", true,
         [&](const auto&, const auto& offered) {
             db.Execute("Update Items_stock Set Qty_out = Qty_in Where Item_id = ? And Store_id = 1",
                        {offered[kPerPage]});
             db.Execute("Update Items Set Is_asm = 1 Where Item_id = ?", {offered.back()});
         }},
        {"every item after the first page withdrawn", false,
         [&](const auto& firstPage, const auto&) {
             db.Execute("Update Items Set Visible_inWebPage = 0 Where Item_id > ?", {firstPage.back()});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        SetSetting(258, "ShowonlyItemshasStock", c.inStock ? "True" : "False");
        Refresh();
        const std::vector<std::string> firstPage = ShownItems(), before = Offered(c.inStock, "", 0);
        ASSERT_EQ(firstPage, std::vector<std::string>(before.begin(), before.begin() + kPerPage));
        c.make(firstPage, before);
        const std::vector<std::string> after = Offered(c.inStock, "", 0);
        const auto next = std::upper_bound(after.begin(), after.end(), firstPage.back());
        Ui().Click(Shop().btnNext);
        if (next == after.end()) {
            EXPECT_EQ(ShownItems(),
                      std::vector<std::string>(after.end() - long(std::min(after.size(), kPerPage)), after.end()))
                << "past the end: the last page";
        } else {
            EXPECT_EQ(ShownItems(),
                      std::vector<std::string>(next, next + long(std::min<size_t>(after.end() - next, kPerPage))));
        }
        if (!c.inStock) {
            EXPECT_EQ(Shop().PageCount(), int((after.size() + kPerPage - 1) / kPerPage));
        }
        if (Shop().btnLast.Enabled()) Ui().Click(Shop().btnLast);
        const size_t lastSize = c.inStock ? std::min(after.size(), kPerPage) : (after.size() - 1) % kPerPage + 1;
        EXPECT_EQ(ShownItems(), std::vector<std::string>(after.end() - long(lastSize), after.end()));
        Refresh();
        EXPECT_EQ(ShownItems(),
                  std::vector<std::string>(after.begin(), after.begin() + long(std::min(after.size(), kPerPage))));
        // Put back for the next case.
        db.Execute("Delete From Items_stock");
        db.Execute("Delete From Items_units");
        db.Execute("Delete From Items");
        AddCatalogue();
    }
}

// A move of the pager reads its page in one statement, which reads the shared settings'
// version with the cards: the settings are read again only once a save moved that version
// on, whoever saved, and the move that finds it shows the page as the saved settings say.
TEST_P(CataloguePagesTest, AMoveIsOneStatementAndFollowsASave) {
    SetSetting(253, "WebDStoreNo", "1");
    SetSetting(250, "SalesTax", "0");
    AddCatalogue();
    testing::TScreenSession visitor(Session(), false);
    TMainForm& main = visitor.Open<TMainForm>();
    const auto shop = [&]() -> TMasterLayOut& { return dynamic_cast<TMasterLayOut&>(*main.ShopFrame()); };
    // Round trips, as the count's test says why.
    const auto move = [&](ui::TUniButton& button) {
        db::Connection& lent = visitor.Conn().Db();
        const db::Traffic before = lent.Sent();
        visitor.Ui().Click(button);
        return (lent.Sent() - before).roundTrips;
    };
    for (ui::TUniButton* button : {&shop().btnNext, &shop().btnLast, &shop().btnPrior, &shop().btnFirst})
        EXPECT_EQ(move(*button), 1u) << button->Name();
    ASSERT_EQ(shop().Cards().size(), kPerPage);
    EXPECT_EQ(shop().Cards()[0].Price->Caption(), "Piece : 2  SAR");

    SaveSettingElsewhere([](TAppSetupDataRec& s) {
        s.SalesTax = 50;
        s.NoOfColumnMainPage = 1;
    });
    move(shop().btnNext);
    ASSERT_EQ(shop().Cards().size(), 4u) << "one column of four rows";
    EXPECT_EQ(shop().Cards()[0].Price->Caption(), "Piece : 3  SAR");
    EXPECT_EQ(move(shop().btnNext), 1u) << "the settings read again at every move";
}

// A move shows its items in the cards the page had: the browser is sent what changed, and
// each kept card's picture, name and button then stand for the item it now shows; a shorter
// page gives up its extra cards, and a longer one makes them where they belong.
TEST_P(CataloguePagesTest, AMoveShowsItsItemsInTheCardsItKeeps) {
    SetSetting(253, "WebDStoreNo", "1");
    AddCatalogue();
    Refresh();
    const std::vector<std::string> first = ShownItems();
    ASSERT_EQ(first.size(), kPerPage);
    PhotoFile("first.gif");
    Db().Execute("Insert Into Items_Photos (Item_ID, Row_ID, Photo, IMainPhoto) Values (?, 1, 'first.gif', 1)",
                 {first[0]});
    Refresh();
    ASSERT_FALSE(Shop().Cards()[0].Photo->PictureBytes().empty());
    std::vector<const ui::TUniPanel*> panels;
    for (const auto& card : Shop().Cards()) panels.push_back(card.Panel);

    const std::string answer = Ui().ServeClick(Shop().btnNext);
    Ui().TakeAnswer(answer);
    EXPECT_EQ(answer.find("\"op\":\"new\""), std::string::npos) << "no control made for a page of as many cards";
    EXPECT_EQ(Ui().ClientDifference(), "");
    const std::vector<std::string> second = ShownItems();
    ASSERT_EQ(second.size(), kPerPage);
    EXPECT_NE(second[0], first[0]);
    for (size_t i = 0; i < kPerPage; ++i) {
        const auto& card = Shop().Cards()[i];
        EXPECT_EQ(card.Panel, panels[i]) << i;
        EXPECT_EQ(card.Photo->Hint(), second[i]) << i;
        EXPECT_EQ(card.Name->Hint(), second[i]) << i;
        EXPECT_EQ(card.AddToCart->Hint(), second[i]) << i;
        const std::string name = Db().Scalar("Select Name_e From Items Where Item_id = ?", {second[i]}).AsString();
        EXPECT_EQ(card.Name->Caption(), name) << i;
    }
    EXPECT_TRUE(Shop().Cards()[0].Photo->PictureBytes().empty()) << "the first page's photo does not stay";
    Ui().Click(*Shop().Cards()[0].Name);
    TItemWebEdit& page = Module().Form<TItemWebEdit>();
    ASSERT_TRUE(Showing(page));
    EXPECT_EQ(page.FormCap.Caption(), Shop().Cards()[0].Name->Caption()) << "the item the card shows now";
    Ui().CloseForm(page);

    // 63 offered items: the last page holds three cards, and the first page twelve again.
    Ui().Click(Shop().btnLast);
    EXPECT_EQ(ShownItems().size(), 3u);
    EXPECT_EQ(Ui().ClientDifference(), "");
    Ui().Click(Shop().btnFirst);
    EXPECT_EQ(ShownItems(), first);
    EXPECT_EQ(Ui().ClientDifference(), "");
    for (size_t i = 0; i < kPerPage; ++i) {
        EXPECT_EQ(Shop().Cards()[i].Panel->Left(), CardLeft(int(i % 3))) << i;
        EXPECT_EQ(Shop().Cards()[i].Panel->Top(), CardTop(int(i / 3))) << i;
    }
}

// A visitor who turns the page's language and moves on reads the moved page in the new
// language: the kept cards' buttons, the names and the pager alike.
TEST_P(CataloguePagesTest, AMoveAfterTheLanguageTurnedShowsTheNewLanguage) {
    SetSetting(253, "WebDStoreNo", "1");
    AddCatalogue();
    Refresh();
    ASSERT_EQ(Shop().Cards()[0].AddToCart->Caption(), "Add to cart");
    Module().SetRTL(true);
    Ui().Click(Shop().btnNext);
    ASSERT_EQ(ShownItems().size(), kPerPage);
    for (const auto& card : Shop().Cards()) {
        EXPECT_EQ(card.AddToCart->Caption(), "اضف الى العربة") << card.ItemId;
        const std::string name = Db().Scalar("Select Name_a From Items Where Item_id = ?", {card.ItemId}).AsString();
        EXPECT_EQ(card.Name->Caption(), name) << card.ItemId;
    }
    EXPECT_EQ(Shop().btnNext.Caption(), "التالي");
    EXPECT_EQ(Shop().btnPrior.Caption(), "السابق");
    EXPECT_EQ(Ui().ClientDifference(), "");
}

// The pager's count of the catalogue and of a group, shared by the sessions of the process:
// a second visitor's page asks the database nothing more while nothing changed, and after each write that
// changes what the shop offers, made by another session, the first page to come counts
// again, once, and shows the right number of pages; a write that offers nothing new leaves
// the count as it was.
TEST_P(CataloguePagesTest, TheSharedCountFollowsTheWritesThatChangeTheOffer) {
    SetSetting(253, "WebDStoreNo", "1");
    SetSetting(257, "NoOfColumnMainPage", "1");  // four cards to a page
    for (int i = 10; i < 18; ++i)
        AddItem("C" + std::to_string(i), "ص" + std::to_string(i), "C" + std::to_string(i), "2");
    testing::TScreenSession visitor(Session(), false), writer(Session(), false);
    TMainForm& main = visitor.Open<TMainForm>();
    // Each build makes the frame anew.
    const auto pageCount = [&] { return dynamic_cast<TMasterLayOut&>(*main.ShopFrame()).PageCount(); };
    db::Connection& db = writer.Conn().Db();
    // The visitor's first page of all groups or of group 3, and the statements it sent.
    auto build = [&](int group) {
        db::Connection& lent = visitor.Conn().Db();
        // The tree builds a group's page when the choice moves to it.
        if (group != 0) visitor.Ui().SelectNode(main.Tree, *main.Tree.FindData(Variant(12)));
        const db::Traffic before = lent.Sent();
        if (group == 0) {
            visitor.Ui().Click(main.UniSpeedButton1);
        } else {
            visitor.Ui().SelectNode(main.Tree, *main.Tree.FindData(Variant(group)));
        }
        // Round trips: the server's connection sends the drops of statements it let go of
        // with the next one, which the statements would count.
        return (lent.Sent() - before).roundTrips;
    };
    auto pages = [&](int group) {
        const std::string sql = "Select Count(*) From Items Where Visible_inWebPage = 1 And Is_asm = 0" +
                                std::string(group ? " And Group_id = 3" : "");
        return int((Db().Scalar(sql).AsInt64() + 3) / 4);
    };
    Refresh();  // the first session counts
    const uint64_t plain = build(0);
    EXPECT_EQ(pageCount(), 2);
    EXPECT_EQ(build(0), plain) << "counted again";
    const std::string insert =
        "Insert Into Items (Item_id, Name_a, Name_e, Group_id, Unit_id, Visible_inWebPage) Values ('X1', 'س', 'X1', 3, "
        "1, 1)";
    struct Case {
        const char* write;
        std::string sql;
        bool changesOffer;
    } cases[] = {
        {"an offered item added", insert, true},
        {"its price and name changed", "Update Items Set WebSitePrice = 9, Name_e = 'X one' Where Item_id = 'X1'",
         false},
        {"hidden", "Update Items Set Visible_inWebPage = 0 Where Item_id = 'X1'", true},
        {"shown again", "Update Items Set Visible_inWebPage = 1 Where Item_id = 'X1'", true},
        {"made a kit", "Update Items Set Is_asm = 1 Where Item_id = 'X1'", true},
        {"a part again", "Update Items Set Is_asm = 0 Where Item_id = 'X1'", true},
        {"moved to group 12", "Update Items Set Group_id = 12 Where Item_id = 'X1'", true},
        {"deleted", "Delete From Items Where Item_id = 'X1'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        db.Execute(c.sql);
        for (int group : {0, 3}) {
            EXPECT_EQ(build(group), c.changesOffer ? plain + 1 : plain) << "group " << group;
            EXPECT_EQ(pageCount(), pages(group)) << "group " << group;
            EXPECT_EQ(build(group), plain) << "group " << group << " counted twice";
        }
    }
}

TALLYRA_DB_ENGINES(CataloguePagesTest);

TALLYRA_DB_ENGINES(CatalogueTest);

}  // namespace
}  // namespace tallyra
