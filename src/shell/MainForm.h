#pragma once
// Every session's main form: the page itself. At its first showing it connects the
// session, loads the shared settings, the firm's labels and the item-group tree, and builds
// the shop view; it carries the staff and customer logins, the store button, the language
// and theme switches and the cart button.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/FormSetup.h"
#include "common/ShopView.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Tree.h"
#include "platform/ui/Widgets.h"
#include "shell/MainMenu.h"

namespace tallyra {

class TUniMainModule;

// The store a staff user chose in the store picker.
struct TStoreChoice {
    int16_t StoreId = 0;
    std::string StoreName, StoreNameE;
};
// Shows the stores allowed to a user (every store for kEveryStore) and calls OnChosen
// after OK (nothing after Cancel). The master-data pickers register it while the program
// starts.
inline constexpr int32_t kEveryStore = -1;
using TUserStorePicker = std::function<void(int32_t userId, std::function<void(const TStoreChoice&)> onChosen)>;
void RegisterUserStorePicker(TUserStorePicker picker);
// Runs the registered picker; false when none is registered.
bool ShowUserStorePicker(int32_t userId, std::function<void(const TStoreChoice&)> onChosen);

// The width the main form's header is laid out for (a window of 1,024 pixels less a scroll bar).
inline constexpr int kHeaderDesignWidth = 1000;

// Makes TMainForm every session's main form (the program does this as it starts).
void RegisterTMainForm();

class TMainForm : public ui::TUniForm, public TShopHost {
public:
    explicit TMainForm(TUniMainModule& module);

    // The filter of the search text: the words a query could be built from are removed,
    // and what remains is searched literally in both names, as every search of names
    // compares (lib/SearchText.h).
    static TShopFilter SearchFilterOf(std::string_view typed, db::EngineType engine);

    void RefreshShopView() override;
    void FillThemeList();
    void ApplySessionLanguage();
    void MakeCustLogin() override;
    void UpdateCartCaption() override;
    void CustomerLoggedOut() override;

    void btnEmploginClick();
    void btnCurrStoreClick();
    void btnArabicClick();
    void TreeChange(ui::TUniTreeNode* node);

    // The operations menu's handlers (MainMenu.cpp); a null row is the group item itself.
    // Each does nothing without a staff login.
    void mItemsClick(const TMenuRow* row);
    // Purchases, Sales, P.O.S and Accounting: the current-store test, then the command.
    void mPurchasesClick(const TMenuRow* row);
    void mReportsClick();
    void CustodyType1Click(const TMenuRow* row);
    // Tools and Users.
    void mToolsClick(const TMenuRow* row);
    void mEndClick();
    // The customer menu.
    void menuClick(const TMenuRow* row);
    // Every leaf of both menus with its row, in menu order.
    const std::vector<std::pair<const TMenuRow*, ui::TUniMenuItem*>>& MenuItems() const { return menuItems_; }
    void FormCapClick();
    void ThemeComboBoxChange();

    int32_t GroupFilter() const { return groupFilter_; }
    // The shop view now in the scroll box; null when it could not be built.
    ui::TUniFrame* ShopFrame() const { return shopFrame_; }

    // Header, left.
    ui::TUniPanel pnlHeader{*this, "pnlHeader"};
    ui::TUniLabel xLogedin{pnlHeader, "xLogedin"};
    ui::TUniButton btnEmplogin{pnlHeader, "btnEmplogin"};
    ui::TUniButton btnoperation{pnlHeader, "btnoperation"};
    // The operations menu under "Operations".
    ui::TUniPopupMenu Menu{*this, "Menu"};
    // Header, middle.
    ui::TUniImage ImgLogo{pnlHeader, "ImgLogo"};
    ui::TUniLabel xappName{pnlHeader, "xappName"};
    ui::TUniLabel xFirmName{pnlHeader, "xFirmName"};
    // Header, right.
    ui::TUniButton btnArabic{pnlHeader, "btnArabic"};
    ui::TUniButton btnCustLog{pnlHeader, "btnCustLog"};
    ui::TUniPopupMenu PopMenuCust{*this, "PopMenuCust"};
    ui::TUniMenuItem& mnuCustLogin;
    ui::TUniMenuItem& mnuNewCust;
    ui::TUniMenuItem& mnuMyOrders;
    ui::TUniMenuItem& mnuAccount;
    ui::TUniMenuItem& mnuLogout;
    ui::TUniButton btnCart{pnlHeader, "btnCart"};
    ui::TUniButton btnCurrStore{pnlHeader, "btnCurrStore"};
    ui::TUniLabel lblTheme{pnlHeader, "lblTheme"};
    ui::TUniComboBox ThemeComboBox{pnlHeader, "ThemeComboBox"};
    // Body.
    ui::TUniPanel pnlLeft{*this, "pnlLeft"};
    ui::TUniPanel FormCap{pnlLeft, "FormCap"};
    ui::TUniTreeView Tree{pnlLeft, "Tree"};
    ui::TUniPanel pnlBody{*this, "pnlBody"};
    ui::TUniPanel pnlSearch{pnlBody, "pnlSearch"};
    ui::TUniEdit txtSearch{pnlSearch, "txtSearch"};
    ui::TUniButton UniSpeedButton1{pnlSearch, "UniSpeedButton1"};
    ui::TUniScrollBox UniScrollBox1{pnlBody, "UniScrollBox1"};
    // Footer.
    ui::TUniPanel pnlFooter{*this, "pnlFooter"};
    ui::TUniLabel xFirmName2{pnlFooter, "xFirmName2"};
    ui::TUniLabel Adress{pnlFooter, "Adress"};
    ui::TUniLabel Phone{pnlFooter, "Phone"};
    ui::TUniLabel Fax{pnlFooter, "Fax"};

private:
    void UniFormCreate();
    void UniFormShow();
    // The session's first showing: connection, settings, firm labels, tree, shop view.
    void FirstShow();
    void LayOut();
    void StaffLoginDone(ui::TModalResult result);
    void CustLoginDone(ui::TModalResult result);
    void ChooseStore();
    void ShowCustomerMenu();
    ui::TUniMenuItem& AddCustomerItem(std::string_view name);
    void BuildMenus();
    void MenuItemClick(const TMenuRow& row);
    bool StaffMenuAllowed() const;
    void RecalcStockClick();
    void RecalcStock(bool problemsOnly);

    TUniMainModule& module_;
    TFormSetup Setup{*this};
    int32_t groupFilter_ = 0;
    bool shownBefore_ = false;
    ui::TUniFrame* shopFrame_ = nullptr;
    std::vector<std::pair<const TMenuRow*, ui::TUniMenuItem*>> menuItems_;
};

}  // namespace tallyra
