/*
 * Drives the shop's main page through a scripted browser session, once for each database engine
 * the parameter names, and checks what a visitor, a customer or a staff user would see. The
 * fixture seeds a small known database before the form is shown, then offers helpers that type,
 * click and read back cards and dialogs. Most expected values come straight from those seeded ids,
 * stores and prices, so changing a seeded row shifts the results of several tests. Tests that add
 * rows or settings later search again so that the cards are rebuilt. A derived fixture changes
 * nothing but the language and checks the Arabic captions.
 */
#include "shell/MainForm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include "lib/TextUtils.h"
#include "masterdata/Select_Store.h"
#include "shell/CustSecLogin.h"
#include "shell/LoginThrottle.h"
#include "shell/PasswordHash.h"
#include "shell/SecLogin.h"
#include "testing/FormShown.h"
#include "testing/ScreenFixture.h"
#include "webshop/DynamicUnit.h"
#include "testing/ShippedResources.h"

using namespace tallyra;
using namespace tallyra::testing;
using ui::mrCancel;
using ui::mrOk;

namespace {

// The page as a browser session opens it, on a database with accounts, stores and items.
class MainFormTest : public ::testing::TestWithParam<EngineParam> {
protected:
    // The order matters: Db(), Ui() and Module() all go through session_, so the session comes
    // first, and the logo and the rows must be in place before the form is created and shown. On
    // an engine that is not available the skip leaves session_ and form_ null, and the test body
    // does not run.
    void SetUp() override {
        if (!TestDatabase::Available(GetParam())) GTEST_SKIP() << "engine not available here";
        // Arabic() is virtual and is asked here, not in a constructor, so the derived fixture's
        // answer counts. The language has to be known before the form exists.
        session_ = std::make_unique<TScreenSession>(GetParam(), Arabic());
        // The program folder's pictures, as the build lays them out.
        const std::filesystem::path imgs = std::filesystem::path(Module().ServerPath) / "imgs";
        std::filesystem::create_directories(imgs);
        // Without overwrite_existing a logo already lying in the folder would make copy_file
        // throw.
        std::filesystem::copy_file(tallyra::testing::ShippedResources() / "imgs" / "Logo.png", imgs / "Logo.png",
                                   std::filesystem::copy_options::overwrite_existing);
        Seed();
        Ui().Run([&] {
            form_ = &Module().Form<TMainForm>();
            form_->Show();
        });
        ASSERT_NE(form_, nullptr);
    }
    virtual bool Arabic() const { return false; }

    db::Connection& Db() { return session_->Conn().Db(); }
    ui::TUiTester& Ui() { return session_->Ui(); }
    TUniMainModule& Module() { return session_->Module(); }
    TMainForm& Form() { return *form_; }

    // The tests count on these relations: ali belongs to Admins and may use stores 1 and 3 but not
    // 2, mona's favourite is store 1, group 12 lies under group 3, and A4 is the one item not
    // visible on the page.
    void Seed() {
        // Hashed once per process and shared by the three accounts, because password hashing is
        // slow by design and seeding runs before every test.
        static const std::string hash = HashPassword("Secret1");
        Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name, User_pass) Values (1, 0, 'Admins', ?)",
                     {hash});
        Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name, User_pass) Values (2, 1, 'ali', ?)", {hash});
        // The customer's login name is stored through EncodeLetterPairs, unlike the staff names,
        // while the tests type plain "mona".
        Db().Execute(
            "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, User_name, User_pass, "
            "Favourite_Store_id, EnableLogin) Values (15, '15', 'mona', 'mona', ?, ?, 1, 1)",
            {EncodeLetterPairs("mona"), hash});
        for (int s : {1, 2, 3})
            Db().Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (?, ?, ?)",
                         {s, "مخزن " + std::to_string(s), "Store " + std::to_string(s)});
        Db().Execute("Insert Into Stores_user (User_id, Store_id) Values (2, 1), (2, 3) On Conflict Do Nothing");
        Db().Execute("Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (3, 'ع', 'Food', 0)");
        Db().Execute(
            "Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (12, 'ح', 'Sweets', 3)");
        Db().Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece')");
        AddItem("A1", "ملح", "Salt", 3, 1, "2");
        AddItem("A2", "حلوى", "Men's candy", 12, 1, "10");
        AddItem("A3", "سكر", "Sugar 50% off", 12, 1, "4");
        AddItem("A4", "مخفي", "Hidden", 3, 0, "1");
    }
    // Writes the item and its single unit row. The unit row's Price is 0, so a price seen on a
    // card comes from WebSitePrice. The price text must be one Currency::Parse accepts, since its
    // result is dereferenced unchecked.
    void AddItem(const std::string& id, const std::string& nameA, const std::string& nameE, int group, int visible,
                 const char* price) {
        Db().Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Group_id, Unit_id, Visible_inWebPage, WebSitePrice) "
            "Values (?, ?, ?, ?, 1, ?, ?)",
            {id, nameA, nameE, group, visible, *Currency::Parse(price)});
        Db().Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values (?, 1, 1, 0, 0)", {id});
    }

    // A shared setting saved as the program saves it, so the sessions read it again.
    void SetSetting(int id, const char* name, const std::string& value) {
        WriteSettingRow(Module().Conn, id, name, Variant(value), 0);
    }
    // A reference cast: a frame of another type throws std::bad_cast instead of giving null.
    TMasterLayOut& Shop() { return dynamic_cast<TMasterLayOut&>(*Form().ShopFrame()); }
    // Gives the ids in card order and for the current page alone, so comparing the result with a
    // list also pins the sorting.
    std::vector<std::string> ShownItems() {
        std::vector<std::string> ids;
        for (const auto& card : Shop().Cards()) ids.push_back(card.ItemId);
        return ids;
    }
    // An empty text shows everything again, which is also how tests get the cards rebuilt after
    // changing rows or settings.
    void Search(const std::string& text) {
        Ui().SetText(Form().txtSearch, text);
        Ui().Click(Form().UniSpeedButton1);
    }
    // Types into the open login dialog and presses Ok.
    void TryLogin(TLoginForm& dialog, const std::string& name, const std::string& password) {
        // Taken before Ok is pressed, because the dialog may be freed by the click and must not be
        // touched afterwards.
        const int dialogId = dialog.Id();
        Ui().SetText(dialog.XUserName, name);
        Ui().SetText(dialog.XPassword, password);
        Ui().Click(dialog.btnOk);
        EXPECT_EQ(Ui().LastAnswer().find("$argon2id$"), std::string::npos);
        // Finding an empty string succeeds at position 0, so the check below would fail for an
        // empty password.
        if (!password.empty()) {
            EXPECT_EQ(Ui().LastAnswer().find(password), std::string::npos);
            // A login that succeeded, or the last failure allowed, closed and freed the dialog.
            if (FormShown(Ui(), dialogId)) {
                EXPECT_EQ(Ui().Client(dialog.XPassword).dump().find(password), std::string::npos);
            }
        }
    }
    void AnswerAll() {
        while (!Ui().Dialogs().empty()) Ui().Answer(mrOk);
    }
    // Null means that no store picker is open, which the tests also use as an expected result.
    TUniFormSelectStore* StorePicker() {
        for (ui::TUniForm* f : Module().ShownForms())
            if (auto* p = dynamic_cast<TUniFormSelectStore*>(f)) return p;
        return nullptr;
    }

    std::unique_ptr<TScreenSession> session_;
    TMainForm* form_ = nullptr;
};

TEST_P(MainFormTest, StaffLoginThreeTriesThenStoreChoice) {
    Ui().Click(Form().btnEmplogin);
    TSecLogin& dialog = Ui().SessionAs<TUniMainModule>().Form<TSecLogin>();
    ASSERT_TRUE(dialog.Visible());
    const int dialogId = dialog.Id();
    // One dialog reference serves all three tries: the first two failures leave it open and the
    // third closes it, which is why its id was saved for FormShown.
    for (int i = 0; i < 3; ++i) {
        TryLogin(dialog, "ali", "wrong" + std::to_string(i));
        ASSERT_FALSE(Ui().Dialogs().empty());
        EXPECT_EQ(Ui().Dialogs().back().Text, "Incorrect user name or password.");
        AnswerAll();
    }
    EXPECT_FALSE(FormShown(Ui(), dialogId)) << "the third failure closes the dialog";
    EXPECT_EQ(Form().xLogedin.Caption(), "");
    EXPECT_FALSE(Module().StaffLoggedIn());

    // Every showing starts again at three: success after two failures (the throttle's own
    // count, which would lock this name at the fifth failure, starts again too).
    TLoginThrottle::Clear(Db());
    Ui().Click(Form().btnEmplogin);
    TSecLogin& again = Module().Form<TSecLogin>();
    TryLogin(again, "ali", "wrong");
    AnswerAll();
    TryLogin(again, "ali", "wrong");
    AnswerAll();
    // Pins that failed tries do not ask for a new session id; the request appears with the
    // successful login just after.
    EXPECT_FALSE(Module().RenewSessionIdRequested());
    TryLogin(again, "ali", "Secret1");
    EXPECT_TRUE(Module().StaffLoggedIn());
    EXPECT_TRUE(Module().RenewSessionIdRequested()) << "a staff login gets a new session id";
    EXPECT_EQ(Form().xLogedin.Caption(), "Employee logged in :ali");
    EXPECT_TRUE(Form().btnoperation.Visible());
    EXPECT_FALSE(Form().btnEmplogin.Visible());

    // The picker lists the user's own stores only.
    TUniFormSelectStore* picker = StorePicker();
    ASSERT_NE(picker, nullptr);
    // Of the three seeded stores, ali has rows in Stores_user for 1 and 3.
    EXPECT_EQ(picker->List.RecordCount(), 2);
    EXPECT_EQ(Module().CurrStore_id, 0);
    // No row is selected first, so Ok takes the one the list stands on, store 1.
    Ui().Click(picker->btnOk);
    EXPECT_EQ(Module().CurrStore_id, 1);
    EXPECT_TRUE(Form().btnCurrStore.Visible());
    EXPECT_EQ(Form().btnCurrStore.Caption(), "Store 1");
}

TEST_P(MainFormTest, StaffLoginCancelInThePickerLeavesNoStore) {
    Ui().Click(Form().btnEmplogin);
    TryLogin(Module().Form<TSecLogin>(), "ali", "Secret1");
    ASSERT_NE(StorePicker(), nullptr);
    Ui().Click(StorePicker()->btnCancel);
    EXPECT_TRUE(Module().StaffLoggedIn());
    EXPECT_EQ(Module().CurrStore_id, 0);
    EXPECT_FALSE(Form().btnCurrStore.Visible());
    // The store button is for staff only.
    Ui().Run([&] { Module().ClearUser(); });
    Ui().Click(Form().btnCurrStore);  // hidden: refused by the widget layer or ignored
    EXPECT_EQ(StorePicker(), nullptr);
}

TEST_P(MainFormTest, LockedLoginIsRefusedWithoutCheckingThePassword) {
    // The button is clicked before each try, so a dialog closed by its own limit of three is open
    // again and five failures reach the throttle.
    for (int i = 0; i < 5; ++i) {
        Ui().Click(Form().btnEmplogin);
        TryLogin(Module().Form<TSecLogin>(), "ali", "wrong");
        AnswerAll();
    }
    Ui().Click(Form().btnEmplogin);
    // The password is right this time, so the lock is the only reason left for a refusal.
    TryLogin(Module().Form<TSecLogin>(), "ali", "Secret1");
    ASSERT_FALSE(Ui().Dialogs().empty());
    EXPECT_EQ(Ui().Dialogs().back().Text, "Too many failed attempts; try again later.");
    EXPECT_FALSE(Module().StaffLoggedIn());
}

TEST_P(MainFormTest, CustomerLogin) {
    EXPECT_EQ(Form().btnCustLog.Caption(), "Hello . Log in");
    Ui().Run([&] { Form().MakeCustLogin(); });
    TCustSecLogin& dialog = Module().Form<TCustSecLogin>();
    ASSERT_TRUE(dialog.Visible());
    TryLogin(dialog, "mona", "Secret1");
    EXPECT_TRUE(Module().CustomerLoggedIn());
    EXPECT_TRUE(Module().RenewSessionIdRequested());
    EXPECT_EQ(Form().xLogedin.Caption(), "Customer logged in :mona");
    EXPECT_EQ(Form().btnCustLog.Caption(), "Menu ");
    EXPECT_FALSE(Form().btnoperation.Visible());
    EXPECT_FALSE(Form().mnuCustLogin.Visible());
    EXPECT_TRUE(Form().mnuLogout.Visible());
    // Nobody logs in twice: the customer login does nothing now.
    Ui().Run([&] { Form().MakeCustLogin(); });
    EXPECT_FALSE(Module().Form<TCustSecLogin>().Visible());
}

TEST_P(MainFormTest, ShopViewFiltersAndSearches) {
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"A1", "A2", "A3"})) << "hidden items never show";
    EXPECT_EQ(Shop().Cards()[0].Price->Caption(), "Piece : 2  SAR");

    // "select" is itself a removed word, so nothing remains to search for and all three visible
    // items show. "salt; delete" shrinks to the word that finds A1. The Arabic word finds A3
    // although the session is English, so both names are searched.
    struct Case {
        const char* search;
        std::vector<std::string> items;
    } cases[] = {
        {"men's", {"A2"}},         // a quote is searched literally, without regard to case
        {"50%", {"A3"}},           // "%" is removed, "50" remains
        {"salt; delete", {"A1"}},  // the words of a query are removed
        {"select", {"A1", "A2", "A3"}},
        {"سكر", {"A3"}},
        {"_", {}},  // LIKE's own sign matches itself only
    };
    for (const Case& c : cases) {
        Search(c.search);
        EXPECT_EQ(ShownItems(), c.items) << c.search;
    }

    // A search longer than the names it looks in is refused with a message, not sent to
    // the database; the page keeps its cards.
    Search("salt");
    // The search for "salt" just before leaves one known card, so the checks below can tell a
    // refused search from one that ran.
    Search(std::string(50000, 'a'));
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs()[0].Text, "The text is longer than 100 characters.");
    Ui().Answer(ui::mrOk);
    EXPECT_EQ(Form().txtSearch.Text(), "salt");
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"A1"}));

    // A group node filters; "Search" and "All Departments" clear the group.
    Search("");
    ui::TUniTreeNode* node = Form().Tree.FindData(Variant(12));
    // If the tree does not find the number 12 as node data, the node is sought by its text, which
    // starts with the group's id and a colon. Looking at the second level is enough, since group
    // 12 is a child of group 3.
    if (!node)
        for (const auto& root : Form().Tree.Items())
            for (const auto& child : root->Children())
                if (child->Text().rfind("12:", 0) == 0) node = child.get();
    ASSERT_NE(node, nullptr);
    Ui().SelectNode(Form().Tree, *node);
    EXPECT_EQ(Form().GroupFilter(), 12);
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"A2", "A3"}));
    Ui().Click(Form().FormCap);
    EXPECT_EQ(Form().GroupFilter(), 0);
    EXPECT_EQ(ShownItems().size(), 3u);
}

TEST_P(MainFormTest, ShopViewPhotosTaxAndPages) {
    SetSetting(250, "SalesTax", "15");
    const std::filesystem::path items = std::filesystem::path(Module().ServerPath) / "files" / "items";
    std::filesystem::create_directories(items);
    // The smallest GIF there is.
    const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0,    0x80, 0, 0,    0, 0,
                                 0,    0xff, 0xff, 0xff, 0x21, 0xf9, 4, 1, 0, 0,    0,    0, 0x2c, 0, 0,
                                 0,    0,    1,    0,    1,    0,    0, 2, 2, 0x44, 1,    0, 0x3b};
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // page reads it.
    std::ofstream(items / "a2.gif", std::ios::binary).write(reinterpret_cast<const char*>(gif), sizeof gif);
    Db().Execute("Insert Into Items_Photos (Item_ID, Row_ID, Photo, IMainPhoto) Values ('A2', 1, 'a2.gif', 0)");
    Db().Execute("Insert Into Items_Photos (Item_ID, Row_ID, Photo, IMainPhoto) Values ('A3', 1, '0', 1)");
    Db().Execute("Insert Into Items_Photos (Item_ID, Row_ID, Photo, IMainPhoto) Values ('A1', 1, '../secret.gif', 1)");
    // Twelve more items and the three visible seeded ones make 15: a full page of 12 and a second
    // page of 3. The ids run from B10 to B21, so they sort after A3 and leave cards 0 to 2 to A1,
    // A2 and A3.
    for (int i = 0; i < 12; ++i)
        AddItem("B" + std::to_string(10 + i), "ب" + std::to_string(i), "Bulk " + std::to_string(i), 3, 1, "1");
    Search("");
    TMasterLayOut& shop = Shop();
    EXPECT_EQ(shop.PageCount(), 2);
    ASSERT_EQ(shop.Cards().size(), 12u);
    EXPECT_TRUE(shop.Cards()[0].Photo->PictureBytes().empty()) << "a path out of the folder is not followed";
    EXPECT_FALSE(shop.Cards()[1].Photo->PictureBytes().empty()) << "no main photo: the item's other photo";
    EXPECT_TRUE(shop.Cards()[2].Photo->PictureBytes().empty()) << "a photo named 0 is none";
    // The fourth card begins the second line.
    EXPECT_EQ(shop.Cards()[3].Panel->Top(), 350);
    EXPECT_EQ(shop.Cards()[3].Panel->Left(), 30);
    EXPECT_EQ(shop.Cards()[1].Price->Caption(), "Piece : 11.5  SAR") << "10 plus 15% tax";
    Ui().Click(shop.btnNext);
    // Pages count from zero, so 1 is the second and last page, where the next button is disabled.
    EXPECT_EQ(shop.Page(), 1);
    EXPECT_EQ(shop.Cards().size(), 3u);
    EXPECT_FALSE(shop.btnNext.Enabled());
}

TEST_P(MainFormTest, StockFilterTakesTheShopsOrTheCustomersStore) {
    SetSetting(258, "ShowonlyItemshasStock", "True");
    SetSetting(253, "WebDStoreNo", "2");
    // Stock is Qty_in less Qty_out for a store and item. The cases below show that the filter asks
    // for a stock other than zero, not a positive one: -2 still shows.
    auto stock = [&](const char* item, int store, const char* qtyIn, const char* qtyOut) {
        Db().Execute(
            "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out) Values (?, ?, 0, 0, ?, "
            "?)",
            {store, item, *Currency::Parse(qtyIn), *Currency::Parse(qtyOut)});
    };
    stock("A1", 2, "3", "3");    // exactly 0: hidden
    stock("A2", 2, "0.5", "0");  // 0.5: shown
    stock("A3", 2, "0", "2");    // -2: shown
    stock("A1", 1, "4", "0");    // the customer's store
    // Kits are not offered, whatever their parts hold: K1 of two A2, K2 of one A3.
    for (auto [kit, part, qty] : {std::tuple{"K1", "A2", "2"}, std::tuple{"K2", "A3", "1"}}) {
        AddItem(kit, std::string("طقم ") + kit, std::string("Kit ") + kit, 3, 1, "1");
        Db().Execute("Update Items Set Is_asm = 1 Where Item_id = ?", {kit});
        Db().Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values (?, ?, ?)",
                     {kit, part, *Currency::Parse(qty)});
    }
    Search("");
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"A2", "A3"}));
    Ui().Run([&] { Form().MakeCustLogin(); });
    TryLogin(Module().Form<TCustSecLogin>(), "mona", "Secret1");
    // No search is made after the login, so the login itself must rebuild the cards. Store 1 holds
    // stock rows for A1 alone, which drops A2 and A3.
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"A1"})) << "after the login, the customer's favourite store";
}

TEST_P(MainFormTest, AddToCartWithoutACustomerOpensTheLogin) {
    Ui().Click(*Shop().Cards()[0].AddToCart);
    EXPECT_TRUE(Module().Form<TCustSecLogin>().Visible());
}

TEST_P(MainFormTest, TheHeaderNamesTheProgramAndCountsTheCart) {
    EXPECT_EQ(Form().xappName.Caption(), "Tallyra System");
    EXPECT_FALSE(Form().ImgLogo.PictureBytes().empty()) << "the shipped logo";
    EXPECT_EQ(Form().btnCart.Caption(), "Cart (0)");
    // The cart is resized directly, so the caption has to be refreshed by hand. It counts the
    // cart's entries, here two default-made ones.
    Ui().Run([&] {
        Module().CartList.Cart.resize(2);
        Form().UpdateCartCaption();
    });
    EXPECT_EQ(Form().btnCart.Caption(), "Cart (2)");
}

TALLYRA_DB_ENGINES(MainFormTest);

// Inherits the fixture but not its tests: GoogleTest ties a TEST_P to the suite it names, so only
// the test below runs in Arabic.
class MainFormArabic : public MainFormTest {
    bool Arabic() const override { return true; }
};

TEST_P(MainFormArabic, CaptionsAndPrices) {
    EXPECT_TRUE(Form().RTL());
    EXPECT_EQ(Form().btnEmplogin.Caption(), "دخول موظف");
    EXPECT_EQ(Form().btnArabic.Caption(), "English");
    EXPECT_EQ(Shop().Cards()[0].Name->Caption(), "ملح");
    EXPECT_EQ(Shop().Cards()[0].Price->Caption(), "حبة : 2  ريال");
    Ui().Click(Form().btnEmplogin);
    TryLogin(Module().Form<TSecLogin>(), "ali", "bad");
    // The text is compared exactly, including the double space inside it.
    EXPECT_EQ(Ui().Dialogs().back().Text, "اسم المستخدم  أو كلمة المرور غير صحيحة.");
}

TALLYRA_DB_ENGINES(MainFormArabic);

}  // namespace
