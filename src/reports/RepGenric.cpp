/*
 * Shows the reports a user may open as a tree and runs the one clicked. Two constant tables give
 * the groups and leaves; ShownEntry keeps a leaf if its key is registered and the user has the
 * right to open its screen. BuildTree maps each node to a report key, tv1Change turns a node into
 * the current choice, and tv1Click looks that key up and calls its routine. The map, the choice
 * and the pointer to the registries belong together and are renewed by BuildTree.
 */
#include "reports/RepGenric.h"

#include "common/UserRights.h"
#include "platform/rtl/Text.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

using G = TReportGroup;

// The tree follows the order of this table. A group none of whose leaves are shown gets no node.
constexpr TCatalogueGroup kGroups[] = {
    {G::Items, "Items", "الأصناف"},
    {G::Purchases, "Purchases", "المشتريات"},
    {G::Sales, "Sales", "المبيعات"},
    {G::POS, "POS", "نقاط البيع"},
    {G::Accounting, "Accounting", "الماليات"},
    {G::UserReports, "User Reports", "تقارير المستخدم "},
};

// A new report needs a leaf here and an entry registered under the same key; without the entry the
// leaf is left out silently. Leaves are matched by their group, not by position, and keep this
// order within it. A key may appear twice, as PrintRep444 does in two groups. A doubled & stands
// for one.
constexpr TCatalogueLeaf kLeaves[] = {
    {G::Items, "Items list", "قوائم الأصناف", "PrintRep403"},
    {G::Items, "Items' stock", "أرصدة الأصناف بالمستودع", "PrintRep406"},
    {G::Items, "Items' monthly ledger", "أستاذ الأصناف الشهري", "PrintRep407"},
    {G::Items, "Item transactions", "حركة صنف", "PrintRep408"},
    {G::Items, "Additions && Outlays", "تقرير السندات", "PrintRep404"},
    {G::Items, "Transactions", "حركات الأصناف", "PrintRep411"},
    {G::Items, "Bonus items", "الاصناف البونص", "PrintRep447"},
    {G::Items, "Expired items", "الاصناف منتهية الصلاحية", "PrintRep459"},
    {G::Items, "Items Transfer", "تحويلات الاصناف", "PrintRep472"},

    {G::Purchases, "Purchase Orders", "طلبات الشراء", "PrintRep419"},
    {G::Purchases, "Purchases && rejections", "المشتريات والمرتجعات", "PrintRep402"},
    {G::Purchases, "Postponed purchase invoices", "الفواتير المعلقة مشتريات", "PrintRep456"},
    {G::Purchases, "Vendors list", "قوائم الموردين", "PrintRep417"},
    {G::Purchases, "Vendors balance", "أرصدة الموردين", "PrintRep425"},
    {G::Purchases, "Vendor transactions", "كشف حساب مورد", "PrintRep423"},
    {G::Purchases, "Vendors' ledger", "أستاذ الموردين الشهري", "PrintRep424"},
    {G::Purchases, "Vendors' vouchers", "سندات الموردين المالية", "PrintRep426"},

    {G::Sales, "Drivers' list", "قوائم السائقين", "PrintRep427"},
    {G::Sales, "Areas", " المدن والمناطق", "PrintRep400"},
    {G::Sales, "Sales offers", "عروض الأسعار", "PrintRep429"},
    {G::Sales, "Sales && rejections", "المبيعات والمرتجعات", "PrintRep432"},
    {G::Sales, "Postponed sales invoices", "الفواتير المعلقة مبيعات", "PrintRep455"},
    {G::Sales, "Customers' list", "قوائم العملاء", "PrintRep428"},
    {G::Sales, "Customers' balance", "أرصدة العملاء", "PrintRep433"},
    {G::Sales, "Debt ages", "اعمار الديون", "PrintRep445"},
    {G::Sales, "Customer transactions", "كشف حساب عميل", "PrintRep430"},
    {G::Sales, "Customers' vouchers", "سندات العملاء المالية", "PrintRep434"},
    {G::Sales, "Customers' ledger", "أستاذ العملاء الشهري", "PrintRep431"},
    {G::Sales, "Commissary list", "مندوبين المبيعات", "PrintRep405"},
    {G::Sales, "Commissary Sales", "مبيعات مندوب", "PrintRep457"},
    {G::Sales, "Commissary collections", "متحصلات مندوب خلال فترة", "PrintRep446"},
    // No report designer runs in a browser.
    {G::Sales, "Design Invoice Report", "تصميم فاتورة المبيعات", "DesignRep422", true},

    // The key runs today's cash book at once; the command of the same name opens its form.
    {G::POS, "P.O.S Cash book", "يومية صندوق نقاط البيع", "PrintRep470"},
    {G::POS, "P.O.S End day report", "تقرير نهاية اليوم نقاط بيع", "PrintRep444"},
    {G::POS, "P.O.S rejection and invoices", "المبيعات نقاط البيع", "PrintRep453"},

    {G::Accounting, "Cash book", "يومية الصندوق", "PrintRep435"},
    {G::Accounting, "Transactions", "الحركات المالية", "PrintRep436"},

    {G::UserReports, "User Daily Funds Income", "الايراد اليومى للمستخدم", "PrintRep454"},
    {G::UserReports, "Shift report", "تقرير نهاية اليوم", "PrintRep444"},
};

const TRegistrar registration([] {
    // The form is looked up when the command runs, not at registration, as it belongs to the main
    // module in use at that moment.
    RegisterMenuOpener("RepGenric", [] { RepGenric().Show(); });
    // Report keys that no print of their own registers; the rights editor lists them.
    RegisterScreen("Rep442_Booking", "Items booking", "حركة حجز أصناف");
    RegisterScreen("Rep465_ItemLackingCollection", "Purchase Item lacking", "تجميع نواقص الأصناف");
    RegisterScreen("Sales_Invoice_Outlay", "Invoice outlay receipt", "سند مصروفات فاتورة");
    RegisterScreen("Rep467_PurchaseLackingItems", "Lacking Items voucher", " سند نواقص الأصناف");
    RegisterScreen("Rep471_ItemsLacking", "Item Lacking", "نواقص الاصناف");
});

// The entry a leaf shows, or null when the leaf stays out of the tree.
const TReportEntry* ShownEntry(const TCatalogueLeaf& leaf, const TRegistries& entries) {
    // Tested before the lookup, so a hidden leaf stays out even if its key is registered.
    if (leaf.Hidden) return nullptr;
    const TReportEntry* entry = entries.FindReportEntry(leaf.Key);
    // The right is that of the entry's screen, for example Rep472_ItemsTransfer, not of the leaf's
    // key PrintRep472.
    return entry && HasPermission(entry->ScreenKey, "Open") ? entry : nullptr;
}

}  // namespace

// The spans point into constant tables that live as long as the program, so callers may keep them.
std::span<const TCatalogueGroup> CatalogueGroups() { return kGroups; }
std::span<const TCatalogueLeaf> CatalogueLeaves() { return kLeaves; }

// Additions && Outlays becomes Additions & Outlays, while a single & stays. Working byte by byte
// does not harm Arabic in UTF-8, whose bytes are never equal to &.
std::string CatalogueCaption(std::string_view stored) {
    std::string caption;
    for (size_t i = 0; i < stored.size(); ++i) {
        caption += stored[i];
        // The length is tested first, so an & at the end is kept without reading past the text.
        if (stored[i] == '&' && i + 1 < stored.size() && stored[i + 1] == '&') ++i;
    }
    return caption;
}

TRepGenric::TRepGenric(TUniMainModule& module) : ui::TUniForm(module, "RepGenric") { UniFormCreate(); }

void TRepGenric::UniFormCreate() {
    StaffGate(*this);
    KeyPreview = true;
    FormCap.Align = ui::alTop;
    FormCap.Height = 36;
    btnClose.SetBounds(282, 5, 72, 26);
    btnClose.Hint = "خروج";
    // The title's large letters are the panel's, not the button's.
    btnClose.FontSize = 13;
    // The sizes fit the client area set below: 36 for the title and 524 for the box make 560. The
    // tree's 22 + 498 leaves 4 at the bottom, the same as at its sides.
    x60GroupBox2.SetBounds(0, 36, 360, 524);
    x60GroupBox2.Align = ui::alClient;
    x60GroupBox2.CaptionOnTop = true;
    // The tree fills the group box below its caption.
    tv1.SetBounds(4, 22, 352, 498);
    tv1.Anchors = ui::akAll;
    Edit1.Visible = false;
    Setup.Caption(*this, "تقرير عام ", "Generic Report")
        .Caption(FormCap, "تقرير عام ", "Generic Report")
        .Caption(btnClose, "خروج", "Close");
    InitUniForm(*this, Setup);
    x60GroupBox2.Caption = "Tallyra System";
    // The 39 leaves need more room than a small box gives them.
    SetClientSize(360, 560);

    tv1.OnChange = [this](ui::TUniTreeNode* node) { tv1Change(node); };
    tv1.OnClick = [this](ui::TUniTreeNode* node) {
        tv1Change(node);
        tv1Click();
    };
    // Copies the handler, so it must come after OnClick is assigned.
    tv1.OnDblClick = tv1.OnClick;
    btnClose.OnClick = [this] { Close(); };
    OnKeyDown = [this](ui::TKeyEvent& key) { FormKeyDown(key); };
    BuildTree(Registries());
}

void TRepGenric::BuildTree(const TRegistries& entries) {
    // The address is kept for later clicks, so the registries must outlive this tree.
    entries_ = &entries;
    tv1.Clear();
    nodes_.clear();
    // The choice points into the map just cleared, so it must not survive it.
    chosen_ = nullptr;
    Edit1.Text = "";
    const bool arabic = RTL();
    for (const TCatalogueGroup& group : kGroups) {
        ui::TUniTreeNode* groupNode = nullptr;
        for (const TCatalogueLeaf& leaf : kLeaves) {
            if (leaf.Group != group.Group || !ShownEntry(leaf, entries)) continue;
            // The heading is made with the first leaf that is shown, so no empty heading appears.
            if (!groupNode) {
                groupNode = &tv1.Add(CatalogueCaption(arabic ? group.CaptionA : group.CaptionE));
                // The blank record makes a click on a heading replace the earlier choice; without
                // it the previous report would remain chosen and run.
                nodes_[groupNode] = TMyTreeNode{};
            }
            ui::TUniTreeNode& node = groupNode->Add(CatalogueCaption(arabic ? leaf.CaptionA : leaf.CaptionE));
            nodes_[&node] = TMyTreeNode{.ReportName = leaf.Key};
        }
    }
    tv1.FullExpand();
}

// A node that is not in the map, null included, leaves the choice as it was.
void TRepGenric::tv1Change(ui::TUniTreeNode* node) {
    auto found = nodes_.find(node);
    if (found == nodes_.end()) return;
    chosen_ = &found->second;
    Edit1.Text = chosen_->ReportName;
}

void TRepGenric::tv1Click() {
    if (!chosen_ || !entries_) return;
    // The key is looked up here in upper case but in ShownEntry as the table spells it, so the
    // lookup has to accept both for a shown leaf to run.
    const std::string key = UpperAscii(chosen_->ReportName);
    Edit1.Text = key;
    FormCap.Caption = "";
    // A group's empty key matches no entry.
    const TReportEntry* entry = key.empty() ? nullptr : entries_->FindReportEntry(key);
    // An entry without a routine is passed over, as calling an empty function would throw.
    if (entry && entry->Routine) entry->Routine();
}

void TRepGenric::FormKeyDown(ui::TKeyEvent& key) {
    // Escape together with Shift, Ctrl or Alt is left alone.
    if (key.Is("Escape") && !key.Shift && !key.Ctrl && !key.Alt) {
        key.Handled = true;
        Close();
    }
}

TRepGenric& RepGenric() { return UniMainModule().Form<TRepGenric>(); }

}  // namespace tallyra
