// The main form's menus: the operations menu and the customer menu, built from one table,
// and the handlers behind them (the second file of TMainForm).
#include "shell/MainMenu.h"

#include <cctype>
#include <iterator>

#include "common/Messages.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "engine/Stock.h"
#include "platform/ui/Dialogs.h"
#include "shell/AppAbout.h"
#include "shell/GeneralOptions.h"
#include "shell/GroupsUsersSec.h"
#include "shell/MainForm.h"
#include "shell/MainModule.h"
#include "shell/StoresAllowed.h"

namespace tallyra {
namespace {

using G = TMenuGroup;
using A = TMenuAction;

// The order here is the order of the headings on screen, because BuildMenus walks this table from
// top to bottom. The Customer group has no row, since its items go into a popup menu and not under
// a heading. Name becomes the heading's control name and the first part of its items' names:
// mItems gives mItems_Units for the row captioned "Units".
constexpr TMenuGroupRow kGroups[] = {
    {G::Items, "mItems", "Items", "الأصناف"},        {G::Purchases, "mPurchases", "Purchases", "المشتريات"},
    {G::Custody, "mCustody", "Custody", "العهدة"},   {G::Sales, "mSales", "Sales", "المبيعات"},
    {G::POS, "mPOS", "P.O.S", "نقاط البيع"},         {G::Accounting, "mAccounting", "Accounting", "المحاسبة"},
    {G::Reports, "mReports", "Reports", "التقارير"}, {G::Tools, "mTools", "Tools", "الادوات"},
    {G::Users, "mUsers", "Users", "المستخدمين"},
};

// The report catalogue: "Reports" is a top-level leaf of its own.
constexpr const char* kReportCatalogue = "RepGenric";

// The columns are group, English caption, Arabic caption, hint, action, opener, hidden and control
// name; those left out take the defaults of TMenuRow. An opener is looked up among the menu
// openers, a hint among the registered procedures, and the handler of the row's group decides
// which one counts. Click handlers and menuItems_ keep the addresses of these rows, which stay
// valid because the array has static storage. Rows of one group appear in the menu in the order
// they have here.
constexpr TMenuRow kRows[] = {
    {G::Items, "Units", "الوحدات", "ListUnits", A::Open, "ListUnits"},
    {G::Items, "Groups", "المجموعات", "GroupTree", A::Open, "GroupTree"},
    {G::Items, "Items", "الأصناف", "ItemEdit", A::Open, "ItemEdit"},
    {G::Items, "Stores", "المخازن", "StoreEdit", A::Open, "StoreEdit"},
    {G::Items, "Receiving vouchers", "سندات الإدخال", "StockIn", A::StoreThenOpen, "StockIn"},
    {G::Items, "Outlay vouchers", "سندات الإخراج", "StockOut", A::StoreThenOpen, "StockOut"},
    {G::Items, "Transfer vouchers", "سند تحويل أصناف", "StockTransfer", A::StoreThenOpen, "StockTransfer"},
    {G::Items, "Adjustments", "التسويات", "StockAdjust", A::StoreThenOpen, "StockAdjust"},
    {G::Items, "Stocktaking", "سندات الجرد", "StockTaking", A::StoreThenOpen, "StockTaking"},
    {G::Items, "End program", "انهاء  البرنامج", "EndProgram", A::EndProgram},

    {G::Purchases, "Vendors", "الموردين", "VendorEdit"},
    {G::Purchases, "Request purchase price offer", "طلب عرض سعر", "PurchaseOrderRequest"},
    {G::Purchases, "Purchase Offers", "عروض اسعار", "PurchaseOfferEdit"},
    {G::Purchases, "Offers collect and compare", "تجميع عروض اسعار", "PurchaseOfferCollectAndCompare"},
    {G::Purchases, "Offer To Order", "عرض سعر الى طلب شراء", "PurchOfferPosttoOrder"},
    {G::Purchases, "Purchase orders", "طلبات الشراء", "PurchaseOrder"},
    {G::Purchases, "Order to invoice", "تحويل طلب لفاتورة", "PurchasePost"},
    {G::Purchases, "Purchase invoices", "الفواتير", "PurchaseInvoice"},
    {G::Purchases, "Rejected purchases", "مرتجع الشراء", "PurchaseReject"},
    {G::Purchases, "Payments", "سندات القبض", "VendorPay"},
    {G::Purchases, "Outlays", "سندات الصرف", "VendorOutlay"},
    {G::Purchases, "Adjustments", "التسويات المالية", "VendorAdjust"},
    {G::Purchases, "Postponed purchase invoices", "سندات التحويل المعلقة", "SelectPostponedPurchaseInvoice", A::Command,
     "", true},
    {G::Purchases, "Not paied purchase invoices", "الفواتير الغير مسددة", "SelectNotPaiedPurchaseInvoice"},

    {G::Custody, "Setup Data", "تجهيز البيانات", "", A::Open, "ShowSetupLists"},
    {G::Custody, "Custody Type", "نوع العهدة", "CustodyTypes"},
    {G::Custody, "Locations", "الأقسام والمواقع", "List04"},
    {G::Custody, "Classes", "تصنيف الأصول", "List05"},
    {G::Custody, "Additional information", "المعلومات الإضافية", "List02"},
    {G::Custody, "Makers details", "دليل المصنّعين", "MakersEdit"},
    {G::Custody, "Custody status", "حالة العهدة", "Custodystatuss"},
    {G::Custody, "Customers", "العملاء", "CustEdit_"},
    {G::Custody, "Dealers", "الموردين", "DealersEdit"},
    {G::Custody, "Assets details", "بيانات اصل", "AssetEdit"},
    {G::Custody, "Departments", "الاقسام", "", A::Open, "ShowDepTree"},
    {G::Custody, "Employees", "الموظفين", "", A::Open, "ShowEmpList"},
    {G::Custody, "Emp. Groups", "مجموعات الموظفين", "", A::Open, "ShowGroupsList"},
    {G::Custody, "Change location", "تغيير قسم", "LocChange"},
    {G::Custody, "Asset checkout", "تسليم اصل", "Assetcheckout"},
    {G::Custody, "Asset checkin", "استلام اصل", "Assetcheckin"},
    {G::Custody, "Sell Asset", "بيع اصل", "Assetsell"},
    {G::Custody, "Remove Asset", "استبعاد اصل", "AssetRemove"},
    {G::Custody, "Financial custody", "عهدة مالية", "CashBook"},
    // The custody unit's opener shows its report catalogue on the subject "Subject".
    {G::Custody, "Reports", "التقارير", "", A::Open, "ShowCustodyReports"},

    {G::Sales, "Commissary", "المندوبين", "CommEdit"},
    {G::Sales, "Customers", "العملاء", "CusTuniEdit"},
    {G::Sales, "Drivers", "السائقين", "DriverEdit"},
    {G::Sales, "Areas", "المناطق", "AreaTree"},
    {G::Sales, "Classes", "فئات الخصومات", "CustClasses"},
    {G::Sales, "Sales offers", "عروض البيع", "OfferEdit"},
    {G::Sales, "Offer to invoice", "عرض بيع الى فاتوة", "SalesPost"},
    {G::Sales, "Booking", "الحجز", "BookEdit"},
    {G::Sales, "Booking to invoice", "الحجز الى فاتورة", "SalesPost2"},
    {G::Sales, "Delivery list", "قائمة توصيل العملاء", "BookCustomersDeliveryList"},
    {G::Sales, "Sales invoices", "فواتير المبيعات", "SalesInvoice"},
    {G::Sales, "Rejected sales", "الفواتير المرتجعة", "SalesReject"},
    {G::Sales, "Cash sales", "المبيعات النقدية", "SalesCashInvoice"},
    {G::Sales, "Payments", "سندات القبض", "CustPay"},
    {G::Sales, "Outlays", "سندات الصرف", "CustOutlay"},
    {G::Sales, "Adjustments", "التسويات المالية", "CustAdjust"},
    {G::Sales, "Postponed sales invoices", "الفواتير المعلقة", "SelectPostponedSalesInvoice", A::Command, "", true},
    {G::Sales, "Not paied sales Invoices", "الفواتير الغير مدفوعة", "SelectNotPaiedSalesInvoice"},

    {G::POS, "P.O.S", "نقاط البيع", "POSedit"},
    {G::POS, "P.O.S invoice", "فاتورة نقاط البيع", "PosInvoice"},
    {G::POS, "P.O.S reject invoice", "مرتجعات نقاط البيع", "POSReject"},
    {G::POS, "P.O.S Cash  Deposit", "ايداع فى الصندوق", "POS_CashDeposit"},
    {G::POS, "P.O.S Cash Draw", "سحب من الصندوق", "POS_CashDraw"},
    {G::POS, "P.O.S Cashier end of day", "نهاية اليوم ( الكاشير )", "POS_BoxCheckOut"},
    // The point of sale's cash book by period and terminals: its criteria form has no
    // other way in (the report catalogue's leaf prints today's box at once).
    {G::POS, "P.O.S Cash book", "يومية صندوق نقاط البيع", "PrintRep470"},

    {G::Accounting, "Months names", "سماء الاشهر", "ListMonth", A::Command, "", true},
    {G::Accounting, "Credit cards", "بطاقات الائتمان", "ListCCards", A::Command, "", true},
    {G::Accounting, "Banks", "البنوك", "BankEdit"},
    {G::Accounting, "Post records to accounting", "ترحيل السجلات الى المحاسبة", "AccPost", A::Command, "", true},
    {G::Accounting, "Cash deposit", "ايداع فى الصندوق", "CashDeposit"},
    {G::Accounting, "Cash draw", "سحب من الصندوق", "CashDraw"},
    {G::Accounting, "Daily vouchers", "الحركات المالية", "DailyTrans"},

    {G::Tools, "Options", "خيارات البرنامج", "SetupOptions", A::Options},
    {G::Tools, "Print Bar code", "طباعة الباركود", "PrintBarCode", A::None, "", true},
    {G::Tools, "Change Item Code", "تغيير كود صنف", "changeItemID", A::None, "", true},
    {G::Tools, "ImportItemsFromExcel", "الاستيراد من ملف اكسل", "ImportExcel", A::None, "", true},
    {G::Tools, "Data Import", "استيراد بيانات", "DataImport", A::None, "", true},
    // The caption names the other language.
    {G::Tools, "عربي", "English", "DoChangeLanguage", A::ChangeLanguage},
    {G::Tools, "Recalculate Items stock and ledger", "اعادة حساب الارصدة فى المخزن", "", A::RecalcStock, "", false,
     "mTools_Recalc"},
    {G::Tools, "About", "معلومات", "ShowAbout", A::About},

    {G::Users, "Users", "المستخدمين", "ShowGroupSec", A::UsersManager},
    {G::Users, "Log off", "اغلاق", "DoLogin", A::LogOff},
    {G::Users, "Admin password", "كلمة سر مدير", "ChangeAdminPass", A::None, "", true},
    {G::Users, "Stores Allowed To users", "المخازن المتاحة للمستخدمين", "", A::StoresAllowed},

    {G::Customer, "Log in", "دخول", "", A::CustLogin, "", false, "mnuCustLogin"},
    {G::Customer, "New Customer", "عميل جديد", "CusTReguniEdit", A::Command, "", false, "mnuNewCust"},
    {G::Customer, "My Orders", "مشترياتى", "OrderListsEditC", A::Command, "", false, "mnuMyOrders"},
    {G::Customer, "Account Settting", "حسابات العميل", "CusTReguniEdit", A::Command, "", false, "mnuAccount"},
    {G::Customer, "Log out", "خروج", "", A::LogOff, "", false, "mnuLogout"},
};

// A group without a row, such as Customer, gets the first row, Items. ItemName does not run into
// this for the customer rows, because each of them carries a name of its own.
const TMenuGroupRow& GroupRow(TMenuGroup group) {
    for (const TMenuGroupRow& g : kGroups)
        if (g.Group == group) return g;
    return kGroups[0];
}

// "mUsers_StoresAllowedTousers": the group's name and the caption's letters and digits.
std::string ItemName(const TMenuRow& row) {
    // A name given in the table wins, so "Recalculate Items stock and ledger" is mTools_Recalc and
    // its caption can change without changing the control's name. For the other rows a new English
    // caption means a new control name.
    if (*row.Name) return row.Name;
    std::string name = std::string(GroupRow(row.Group).Name) + "_";
    // "P.O.S Cash  Deposit" becomes mPOS_POSCashDeposit: dots and spaces are dropped. The cast is
    // needed because isalnum is undefined for negative values, and the language row has Arabic
    // text as its English caption. In the C locale none of those bytes count as letters, so that
    // item is named just "mTools_".
    for (const char* c = row.CaptionE; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

// The registry is made on the first call, so an opener registered while other files' static
// objects are still being set up finds it ready. It is separate from the registry that
// CallRegisteredProc searches for hints.
TRegistries& Openers() {
    static TRegistries openers;
    return openers;
}

// RecalcStockClick and RecalcStock ask for rights under this same screen name, so the text must
// stay equal in all three places.
const TRegistrar registration([] {
    RegisterScreen("Recalc_Ledger", "Recalc items ledger", "اعادة حساب ارصدة الاصناف");
});

}  // namespace

// The name has to match a row's Opener text, or kReportCatalogue, letter for letter, since that is
// all a click has to find the opener by.
void RegisterMenuOpener(std::string_view name, std::function<void()> opener) {
    Openers().RegisterProc(name, std::move(opener));
}

void CallMenuOpener(std::string_view name) { CallRegisteredProcIn(Openers(), name); }

const TRegistries& MenuOpeners() { return Openers(); }

void FreezeMenuOpeners() { Openers().Freeze(); }

// The spans look straight into the static tables, so they stay valid for the whole run and callers
// may keep pointers to the rows.
std::span<const TMenuRow> MenuRows() { return kRows; }
std::span<const TMenuGroupRow> MenuGroups() { return kGroups; }

// Finds the row by its control name, because the hint would not do: "New Customer" and "Account
// Settting" share one. The caption is the English one for now; BuildMenus replaces it with the
// session's language. An unknown name throws, so a slip between the form and the table shows at
// once.
ui::TUniMenuItem& TMainForm::AddCustomerItem(std::string_view name) {
    for (const TMenuRow& row : kRows)
        if (row.Group == TMenuGroup::Customer && name == row.Name) {
            ui::TUniMenuItem& item = PopMenuCust.Add(row.CaptionE, row.Hint, row.Name);
            // row refers to the table's own element, not to a copy in the loop, so its address
            // outlives this call.
            item.OnClick = [this, &row] { menuClick(&row); };
            return item;
        }
    throw std::logic_error("No customer menu item " + std::string(name));
}

// Works in two passes: first the customer items already in the popup get their captions, then the
// staff menu is created from the tables. Customer items must therefore be added before this runs,
// or they are missed here and get no entry in menuItems_.
void TMainForm::BuildMenus() {
    // The menus are captioned in the session's language as they are made: a form keeps its
    // language for its life, and every visitor's page builds the staff menu too.
    const bool rtl = Session().RTL();
    // A row belongs either to the customer pass or to the staff pass, so the table's size is room
    // enough for the entries.
    menuItems_.reserve(std::size(kRows));
    for (ui::TUniControl* c : PopMenuCust.Controls())
        for (const TMenuRow& row : kRows)
            if (row.Group == TMenuGroup::Customer && c->Name() == row.Name) {
                // The cast rests on the name match: a control named after a customer row is taken
                // to be a menu item, as AddCustomerItem makes them.
                auto& item = static_cast<ui::TUniMenuItem&>(*c);
                item.Caption = rtl ? row.CaptionA : row.CaptionE;
                menuItems_.push_back({&row, &item});
            }
    for (const TMenuGroupRow& g : kGroups) {
        ui::TUniMenuItem& groupItem = Menu.Add(rtl ? g.CaptionA : g.CaptionE, "", g.Name);
        // The table has no rows for Reports, so the heading itself takes the click and the search
        // for items is skipped.
        if (g.Group == TMenuGroup::Reports) {
            groupItem.OnClick = [this] { mReportsClick(); };
            continue;
        }
        for (const TMenuRow& row : kRows) {
            if (row.Group != g.Group) continue;
            ui::TUniMenuItem& item = groupItem.Add(rtl ? row.CaptionA : row.CaptionE, row.Hint, ItemName(row));
            // A hidden row still gets its item, its click handler and its entry in menuItems_; it
            // just starts out invisible.
            item.Visible = !row.Hidden;
            item.OnClick = [this, &row] { MenuItemClick(row); };
            menuItems_.push_back({&row, &item});
        }
    }
}

// Passes a click to the handler of the row's group. EndProgram is caught first because its row
// sits among the Items: mItemsClick would take it for an ordinary row and look up a procedure
// called "EndProgram".
void TMainForm::MenuItemClick(const TMenuRow& row) {
    if (row.Action == TMenuAction::EndProgram) return mEndClick();
    // There is no default case, so a compiler that checks enum switches can point here when a
    // group is added. Purchases, Sales, POS and Accounting share one handler because their rows
    // follow the same rule: a selected branch first, then the procedure named by the hint.
    switch (row.Group) {
        case TMenuGroup::Items:
            return mItemsClick(&row);
        case TMenuGroup::Purchases:
        case TMenuGroup::Sales:
        case TMenuGroup::POS:
        case TMenuGroup::Accounting:
            return mPurchasesClick(&row);
        case TMenuGroup::Custody:
            return CustodyType1Click(&row);
        case TMenuGroup::Tools:
        case TMenuGroup::Users:
            return mToolsClick(&row);
        case TMenuGroup::Reports:
            return mReportsClick();
        case TMenuGroup::Customer:
            return menuClick(&row);
    }
}

// Every handler of the operations menu serves a staff login only: the menu is hidden from
// visitors and customers, and a click forged in their sessions must reach nothing.
bool TMainForm::StaffMenuAllowed() const { return module_.StaffLoggedIn(); }

// "Units" opens directly, while "Receiving vouchers" asks for a store first and opens nothing if
// CheckBranchSelected says no. Past that check both go the same way, hence the fallthrough.
void TMainForm::mItemsClick(const TMenuRow* row) {
    if (!StaffMenuAllowed() || !row) return;
    switch (row->Action) {
        case TMenuAction::StoreThenOpen:
            if (!CheckBranchSelected()) return;
            [[fallthrough]];
        case TMenuAction::Open:
            return CallMenuOpener(row->Opener);
        default:
            // An empty hint means the row has nothing to run, so it is tested before the lookup.
            if (*row->Hint) CallRegisteredProc(row->Hint);
    }
}

// The staff check comes first and stops the evaluation, so a visitor's click does not get as far
// as the branch check. The branch is asked for on every row of these groups, even for plain lists
// such as "Vendors".
void TMainForm::mPurchasesClick(const TMenuRow* row) {
    if (!StaffMenuAllowed() || !CheckBranchSelected()) return;
    if (row && *row->Hint) CallRegisteredProc(row->Hint);
}

void TMainForm::mReportsClick() {
    if (!StaffMenuAllowed() || !CheckBranchSelected()) return;
    CallMenuOpener(kReportCatalogue);
}

// Needs no branch, unlike the purchase and sales rows. "Departments" has an empty hint and goes
// through its opener ShowDepTree; "Makers details" has no opener and runs its hint, MakersEdit.
void TMainForm::CustodyType1Click(const TMenuRow* row) {
    if (!StaffMenuAllowed() || !row) return;
    if (row->Action == TMenuAction::Open) return CallMenuOpener(row->Opener);
    if (*row->Hint) CallRegisteredProc(row->Hint);
}

// Serves the Tools and Users groups and decides by the action alone. The hint is not looked up
// here, so giving a row a new hint does not give it a behaviour; that takes an action and a case
// below.
void TMainForm::mToolsClick(const TMenuRow* row) {
    if (!StaffMenuAllowed() || !row) return;
    switch (row->Action) {
        case TMenuAction::Options:
            return GeneralOptions().ShowModal();
        case TMenuAction::About:
            return ShowAppAbout();
        case TMenuAction::ChangeLanguage:
            // Shares the handler of the page's language button, so both ways of switching behave
            // alike.
            return btnArabicClick();
        case TMenuAction::RecalcStock:
            return RecalcStockClick();
        case TMenuAction::UsersManager:
            return ShowGroupsUsersSec();
        case TMenuAction::StoresAllowed:
            return ShowStoresAllowed();
        case TMenuAction::LogOff:
            return module_.RestartSession();
        default:
            return;  // the hidden items have no behaviour
    }
}

void TMainForm::mEndClick() {
    if (StaffMenuAllowed()) Close();
}

// Has no staff check, because visitors and customers are the ones who use this menu. "Log in" and
// "Log out" have empty hints and work through their actions; the other rows run the procedure
// their hint names.
void TMainForm::menuClick(const TMenuRow* row) {
    if (!row) return;
    switch (row->Action) {
        case TMenuAction::CustLogin:
            return MakeCustLogin();
        case TMenuAction::LogOff:
            return module_.RestartSession();
        default:
            if (*row->Hint) CallRegisteredProc(row->Hint);
    }
}

void TMainForm::RecalcStockClick() {
    // Without the right to open, the click ends silently. A user who may open but lacks Edit or
    // Add is told so. ShowErrorAbort has to leave the function by itself, as no return follows it.
    if (!HasPermission("Recalc_Ledger", "Open")) return;
    if (!HasPermission("Recalc_Ledger", "Edit") || !HasPermission("Recalc_Ledger", "Add"))
        ShowErrorAbort(
            SessionBiText("ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"));
    // Postings of every other session wait while the rebuild runs: the question says so.
    const TBiText notice = StockRebuildNoticeText();
    // The answers arrive in callbacks, so this function returns before the user has chosen
    // anything.
    ui::MessageDlg(SessionBiText("اعادة حساب ارصدة الاصناف", "Recalc Stock Items") + "\n" +
                       SessionBiText(notice.arabic, notice.english),
                   ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [this](ui::TModalResult first) {
                       if (first != ui::mrYes) return;
                       // "No" here does not cancel: it starts the full rebuild, and "Yes" limits
                       // the work to problems. Only the first question can stop the whole action.
                       ui::MessageDlg(SessionBiText("حل المشاكل  فقط", "fix problem only "), ui::mtConfirmation,
                                      {ui::mrYes, ui::mrNo},
                                      [this](ui::TModalResult second) { RecalcStock(second == ui::mrYes); });
                   });
}

void TMainForm::RecalcStock(bool problemsOnly) {
    // Without a stock engine the action ends with no message.
    if (!module_.Stock) return;
    // The answers come in events of their own: the rights the menu asked for before the
    // questions must still stand when the rebuild starts.
    for (const char* action : {"Open", "Edit", "Add"})
        RequireWriteRight("Recalc_Ledger", action, TRightRefusal::ScreenWide);
    // Success ends the action with the engine's own message; coming back means it failed,
    // and the user must not read that as done.
    module_.Stock->RecalcItemStockAndLedger(problemsOnly);
    ShowMsg(nullptr, module_.Stock->ErrorMessage());
}

}  // namespace tallyra
