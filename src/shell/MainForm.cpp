#include "shell/MainForm.h"

#include <filesystem>

#include "common/AppLog.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "lib/SearchText.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Text.h"
#include "platform/ui/FrameRegistry.h"
#include "schema/Schema.h"
#include "shell/CustSecLogin.h"
#include "shell/FirstStart.h"
#include "shell/MainModule.h"
#include "shell/SecLogin.h"

namespace tallyra {
namespace {

TUserStorePicker& UserStorePicker() {
    static TUserStorePicker picker;
    return picker;
}

}  // namespace

void RegisterTMainForm() {
    TUniMainModule::RegisterMainForm([](TUniMainModule& m) { return std::make_unique<TMainForm>(m); });
}

void RegisterUserStorePicker(TUserStorePicker picker) { UserStorePicker() = std::move(picker); }

bool ShowUserStorePicker(int32_t userId, std::function<void(const TStoreChoice&)> onChosen) {
    if (!UserStorePicker()) return false;
    UserStorePicker()(userId, std::move(onChosen));
    return true;
}

TMainForm::TMainForm(TUniMainModule& module)
    : ui::TUniForm(module, "MainForm"),
      mnuCustLogin(AddCustomerItem("mnuCustLogin")),
      mnuNewCust(AddCustomerItem("mnuNewCust")),
      mnuMyOrders(AddCustomerItem("mnuMyOrders")),
      mnuAccount(AddCustomerItem("mnuAccount")),
      mnuLogout(AddCustomerItem("mnuLogout")),
      module_(module) {
    LayOut();
    Setup.Caption(btnEmplogin, "دخول موظف", "Employee  Log  in ")
        .Caption(btnoperation, "الاجراءات", "Operations")
        .Caption(xappName, "نظام ادارة المخازن", "Tallyra System")
        .Caption(btnCustLog, "مرحبا . دخول", "Hello . Log in")
        .Caption(btnCart, "عربة", "Cart ")
        .Caption(btnCurrStore, " اختر المستودع", "Select Store")
        .Caption(lblTheme, "الشكل", "Theme")
        .Caption(FormCap, " كل الفئات", "All Departments")
        .Caption(UniSpeedButton1, "بحث", "Search");
    BuildMenus();
    UniFormCreate();
}

void TMainForm::LayOut() {
    pnlHeader.Align = ui::alTop;
    pnlHeader.Height = 96;
    // The header is designed 1,000 pixels wide: the right-hand buttons keep their distance
    // to its right edge, so they stay inside any window from 1,000 pixels on.
    pnlHeader.Width = kHeaderDesignWidth;
    xLogedin.SetBounds(10, 8, 260, 20);
    btnEmplogin.SetBounds(10, 32, 130, 28);
    btnoperation.SetBounds(146, 32, 120, 28);
    btnoperation.SetDropdownMenu(&Menu);
    ImgLogo.SetBounds(276, 6, 84, 84);
    xappName.SetBounds(368, 14, 280, 24);
    xappName.FontSize = 18;
    xappName.FontBold = true;
    xFirmName.SetBounds(368, 48, 280, 22);
    const unsigned right = ui::akTop | ui::akRight;
    btnArabic.SetBounds(664, 8, 80, 28);
    btnCustLog.SetBounds(750, 8, 130, 28);
    btnCustLog.SetDropdownMenu(&PopMenuCust);
    btnCart.SetBounds(886, 8, 100, 28);
    btnCurrStore.SetBounds(664, 48, 160, 28);
    lblTheme.SetBounds(830, 52, 50, 20);
    ThemeComboBox.SetBounds(886, 48, 100, 28);
    for (ui::TUniControl* c : std::initializer_list<ui::TUniControl*>{&btnArabic, &btnCustLog, &btnCart, &btnCurrStore,
                                                                      &lblTheme, &ThemeComboBox})
        c->Anchors = right;

    pnlFooter.Align = ui::alBottom;
    pnlFooter.Height = 30;
    xFirmName2.SetBounds(10, 6, 260, 20);
    Adress.SetBounds(280, 6, 300, 20);
    Phone.SetBounds(590, 6, 180, 20);
    Fax.SetBounds(780, 6, 180, 20);

    pnlLeft.Align = ui::alLeft;
    pnlLeft.Width = 220;
    FormCap.Align = ui::alTop;
    FormCap.Height = 30;
    Tree.Align = ui::alClient;
    pnlBody.Align = ui::alClient;
    pnlBody.Border = false;
    pnlSearch.Align = ui::alTop;
    pnlSearch.Height = 40;
    txtSearch.SetBounds(10, 8, 300, 24);
    // The search looks in the item names: a longer text can match none and is refused.
    txtSearch.MaxLength = schema::TextWidth("Items", "Name_a");
    UniSpeedButton1.SetBounds(316, 6, 80, 28);
    UniSpeedButton1.Default = true;
    UniScrollBox1.Align = ui::alClient;

    FormCap.OnClick = [this] { FormCapClick(); };
    pnlSearch.OnClick = [this] { FormCapClick(); };
    UniSpeedButton1.OnClick = [this] {
        groupFilter_ = 0;
        RefreshShopView();
    };
    Tree.OnChange = [this](ui::TUniTreeNode* node) { TreeChange(node); };
    ThemeComboBox.OnChange = [this] { ThemeComboBoxChange(); };
    btnArabic.OnClick = [this] { btnArabicClick(); };
    btnEmplogin.OnClick = [this] { btnEmploginClick(); };
    btnCurrStore.OnClick = [this] { btnCurrStoreClick(); };
    btnCart.OnClick = [] { CallRegisteredProc("CartListInvoice"); };
    OnShow = [this] { UniFormShow(); };
}

void TMainForm::UniFormCreate() {
    InitUniForm(*this, Setup);
    btnArabic.Caption = module_.RTL() ? "English" : "عربى";
    btnoperation.Visible = false;
    // The operations menu answers no event until a staff user logs in.
    Menu.Visible = false;
    btnCurrStore.Visible = false;
    UpdateCartCaption();
    ShowCustomerMenu();
    // The firm's own logo when one was put beside the program, else the program's, which
    // ships; without either the page still opens.
    const std::filesystem::path pictures = std::filesystem::path(module_.ServerPath) / "imgs";
    std::error_code ec;
    const std::filesystem::path logo =
        std::filesystem::exists(pictures / "LOGO.GIF", ec) ? pictures / "LOGO.GIF" : pictures / "Logo.png";
    if (!ImgLogo.LoadFromFile(logo)) WriteAppLogQuietly("MainForm:logo not loaded: " + logo.string());
    groupFilter_ = 0;
}

void TMainForm::UniFormShow() {
    FillThemeList();
    ApplySessionLanguage();
    if (shownBefore_) return;
    shownBefore_ = true;
    if (NeedsFirstStart(module_)) {
        module_.Form<TFirstStart>().ShowModal([this](ui::TModalResult) { FirstShow(); });
        return;
    }
    FirstShow();
}

namespace {

// The shop's visitors read the groups' names: the numbers the shared tree writes before each
// name ("3:0: Food") are the staff's, and the group's number stays the node's data.
void ShowNamesBelow(ui::TUniTreeNode& node) {
    const std::string text = node.Text();
    const size_t first = text.find(':'), second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second != std::string::npos) node.SetText(TrimCopy(text.substr(second + 1)));
    for (const auto& child : node.Children()) ShowNamesBelow(*child);
}

void ShowGroupNamesOnly(ui::TUniTreeView& tree) {
    for (const auto& root : tree.Items()) ShowNamesBelow(*root);
}

}  // namespace

void TMainForm::FirstShow() {
    module_.SetUpConnection();
    module_.LoadSettings(0);
    const TFirmInfo& firm = module_.SetupData.FirmInfo;
    xFirmName.Caption = firm.FirmName;
    xFirmName2.Caption = module_.BiText("اسم الشركة :", "Firm name :") + firm.FirmName;
    // A footer item the firm has not given yet (empty, or still the new database's
    // placeholder, which is the caption's own word) shows nothing.
    const auto footer = [this](ui::TUniLabel& label, std::string_view arabic, std::string_view english,
                               const std::string& value) {
        const std::string given = TrimCopy(value);
        const bool shown = !given.empty() && given != arabic;
        label.Caption = shown ? module_.BiText(arabic, english) + ": " + given : std::string();
        label.Visible = shown;
    };
    footer(Adress, "العنوان", "Address", firm.Address);
    footer(Phone, "الهاتف", "Phone", firm.Phone);
    footer(Fax, "الفاكس", "Fax", firm.Fax);
    if (module_.Conn.Connected()) {
        LoadGroupsTree(*this, Tree);
        ShowGroupNamesOnly(Tree);
    }
    RefreshShopView();
    ShowCustomerMenu();
}

void TMainForm::ShowCustomerMenu() {
    const bool customer = module_.CustomerLoggedIn();
    mnuCustLogin.Visible = !module_.StaffLoggedIn() && !customer;
    mnuNewCust.Visible = !customer;
    mnuMyOrders.Visible = customer;
    mnuAccount.Visible = customer;
    mnuLogout.Visible = customer;
}

TShopFilter TMainForm::SearchFilterOf(std::string_view typed, db::EngineType engine) {
    std::string search(typed);
    for (const char* word : {"where", "delete", "update", "Insert", "alter", "%", "*", "<", ">", "=", "+", "/", ";",
                             "count", "select", " or ", " and "})
        search = ReplaceWithFlags(search, word, "", rfReplaceAll | rfIgnoreCase);
    search = TrimCopy(search);
    if (search.empty()) return {};
    // The rest is a literal text, found in either name as every search of names finds it:
    // whatever the letter case in any script, and whichever of the Arabic letter forms
    // people type interchangeably.
    TShopFilter filter;
    filter.Sql = SearchContainsAnyCondition(engine, {"Items.Name_a", "Items.Name_e"}, search, filter.Params);
    return filter;
}

void TMainForm::RefreshShopView() {
    if (shopFrame_) shopFrame_->Release();
    shopFrame_ = nullptr;
    try {
        shopFrame_ = ui::CreateFrameByName("TMasterLayOut", UniScrollBox1);
        auto* view = dynamic_cast<TShopView*>(shopFrame_);
        if (!view) return;
        // Only a search asks for the database's engine: a page without a database (a first
        // start) shows no cards rather than a failure.
        const std::string typed = txtSearch.Text();
        const TShopFilter filter =
            TrimCopy(typed).empty() ? TShopFilter{} : SearchFilterOf(typed, module_.Conn.Db().Engine());
        view->BuildShopCards(filter, groupFilter_);
        shopFrame_->Align = ui::alNone;
        shopFrame_->Left = 0;
        shopFrame_->Top = 0;
    } catch (const std::exception& e) {
        // The page stays without cards; the reason goes to the log.
        WriteAppLogQuietly(std::string("MainForm:shop view: ") + e.what());
    }
}


void TMainForm::TreeChange(ui::TUniTreeNode* node) {
    if (!node) return;
    // The group's number is the node's data; its text is the name alone.
    groupFilter_ = node->Data().IsNothing() ? 0 : node->Data().AsInt();
    RefreshShopView();
}

void TMainForm::FormCapClick() {
    groupFilter_ = 0;
    RefreshShopView();
}

// The themes by their names in the session's language; the choice keeps the theme's key.
void TMainForm::FillThemeList() {
    const auto& themes = ui::TUniSession::Themes();
    std::vector<std::string> shown;
    for (const std::string& theme : themes)
        shown.push_back(theme == "light"  ? module_.BiText("فاتح", "Light")
                        : theme == "blue" ? module_.BiText("أزرق", "Blue")
                        : theme == "dark" ? module_.BiText("داكن", "Dark")
                                          : theme);
    ThemeComboBox.SetItems(shown);
    for (size_t i = 0; i < themes.size(); ++i)
        if (themes[i] == module_.Theme()) ThemeComboBox.SetItemIndex(int(i));
}

void TMainForm::ThemeComboBoxChange() {
    const auto& themes = ui::TUniSession::Themes();
    const int index = ThemeComboBox.ItemIndex();
    if (index >= 0 && size_t(index) < themes.size()) module_.SetTheme(themes[size_t(index)]);
}

void TMainForm::ApplySessionLanguage() { RTL = module_.RTL(); }

void TMainForm::btnArabicClick() {
    module_.SetRTL(!module_.RTL());
    ApplySessionLanguage();
    module_.SaveLanguage(module_.RTL());
}

void TMainForm::CustomerLoggedOut() {
    xLogedin.Caption = "";
    btnCustLog.Caption = SessionBiText("مرحبا . دخول", "Hello . Log in");
    ShowCustomerMenu();
}

void TMainForm::UpdateCartCaption() {
    btnCart.Caption = SessionBiText("عربة ", "Cart ") + "(" + std::to_string(module_.CartList.Cart.size()) + ")";
}

void TMainForm::btnEmploginClick() {
    SecLogin().ShowModal([this](ui::TModalResult result) { StaffLoginDone(result); });
}

void TMainForm::StaffLoginDone(ui::TModalResult result) {
    if (result != ui::mrOk) {
        xLogedin.Caption = "";
        return;
    }
    xLogedin.Caption = SessionBiText("تم دخول الموظف  :", "Employee logged in :") + module_.UserInfo.User_name;
    btnoperation.Visible = true;
    Menu.Visible = true;
    btnEmplogin.Visible = false;
    ShowCustomerMenu();
    ApplySessionLanguage();
    ChooseStore();
}

void TMainForm::ChooseStore() {
    if (!UserStorePicker()) {
        WriteAppLogQuietly("MainForm:no store picker registered");
        return;
    }
    UserStorePicker()(module_.UserInfo.User_ID, [this](const TStoreChoice& store) {
        module_.CurrStore_id = store.StoreId;
        btnCurrStore.Caption = module_.RTL() ? store.StoreName : store.StoreNameE;
        btnCurrStore.Visible = true;
    });
}

void TMainForm::btnCurrStoreClick() {
    if (!module_.StaffLoggedIn()) return;
    ChooseStore();
}

void TMainForm::MakeCustLogin() {
    if (module_.UserInfo.User_ID != 0) return;
    CustSecLogin().ShowModal([this](ui::TModalResult result) { CustLoginDone(result); });
}

void TMainForm::CustLoginDone(ui::TModalResult result) {
    if (result != ui::mrOk) {
        xLogedin.Caption = "";
        return;
    }
    xLogedin.Caption =
        SessionBiText("تم دخول العميل :", "Customer logged in :") + DecodeLetterPairs(module_.UserInfo.User_name);
    btnoperation.Visible = false;
    // The operations menu answers no event until a staff user logs in.
    Menu.Visible = false;
    btnCustLog.Caption = SessionBiText("القائمة", "Menu ");
    RefreshShopView();
    ShowCustomerMenu();
}

}  // namespace tallyra
