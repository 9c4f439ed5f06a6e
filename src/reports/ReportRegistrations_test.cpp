// Every report key the system registers, checked against the program's registries (this
// executable links every folder of screens): the screen keys with their titles and
// commands, and the catalogue entries with the screen key whose right shows each leaf.
//
// The lists of what is not registered yet shrink as the report units land: a unit that
// registers a key removes it from its list, and a key still listed once it is registered
// fails here, so the lists always say what is missing.
#include <gtest/gtest.h>

#include <set>

#include "common/Registries.h"
#include "reports/RepGenric.h"

using namespace tallyra;

namespace {

// One expected registration. Titles are compared character for character, so doubled or leading
// spaces in the table have to match the registered text. Command is the name of a registered
// procedure, or "" where none is checked; it must not be null, because the test reads its first
// character.
struct TScreenRow {
    const char *Key, *TitleE, *TitleA, *Command;
};

// The report units' registrations; a key registered twice keeps both rows, in this order.
const TScreenRow kScreens[] = {
    {"Rep_404", "Daily transactions", "السندات المالية ليوم محدد", ""},
    {"Rep_407", "Cash deposit transaction", "سند إيداع نقدي بالصندوق", ""},
    {"Rep_408", "Cash draw transaction", "سند سحب نقدي من الصندوق", ""},
    {"Rep400_AreaTree", "Zones & Cities", "المدن والمناطق", "PrintRep400_"},
    {"Rep402_Purchases_Rejections", "Purchases & rejections", "فواتير المشتريات والمرتجعات", ""},
    {"Rep403_Items", "Items' list", "قوائم الأصناف", ""},
    {"Rep404_Additions_Outlay", "Additions and outlay vouchers", "سندات الإدخال والإخراج", ""},
    {"Rep405_CommList", "Commissary list", "مندوبين المبيعات", "PrintRep405"},
    {"Rep406_ItemsStock", "Current items' stock", "أرصدة الأصناف الحالية لمستودع محدد", ""},
    {"Rep407_ItemsLedger", "Items' monthly ledger", "أستاذ الأصناف الشهري", ""},
    {"Rep408_ItemTrans", "Item transactions", "حركة صنف خلال فترة", ""},
    {"Rep411_ItemsTrans", "Items' transactions", "حركات الأصناف", ""},
    {"Rep413_CollectingReceipt", "Collecting receipt", "سند قبض", ""},
    {"Rep417_VendorsList", "Vendors' list", "قوائم الموردين", ""},
    {"Rep419_PurchaseOrders", "Purchase orders", "طلبات الشراء", ""},
    {"Rep420_PO", "Purchase order", "طلب شراء", ""},
    {"Rep421_AdjustVoucher", "Adjustment voucher", "سند تسوية", ""},
    {"Rep422_SalesInvoice", "Sales invoice", "فاتورة مبيعــات", "DesignRep422"},
    {"Rep423_VendorsTrans", "Vendors transactions", "كشف حساب مورد", ""},
    {"Rep424_VendorsLedger", "Vendors' ledger", "أستاذ الموردين الشهري", ""},
    {"Rep425_VendorsBalance", "Vendors' balance", "أرصدة الموردين", ""},
    {"Rep426_VendorsVouchers", "Vendors' vouchers", "سندات الموردين المالية", ""},
    {"Rep427_DriversList", "Drivers' list", "قوائم السائقين", "PrintRep427"},
    {"Rep438_CustomerDetails", "Customer details", "بيانات عميل", ""},
    {"Rep428_CustomersList", "Customers' list", "قوائم العملاء", ""},
    {"Rep429_SalesOffers", "Sales offers", "عروض الأسعار", ""},
    {"Rep429_SalesOffers", "Customer transactions", "كشف حساب عميل", ""},
    {"Rep431_CustomersLedger", "Customers' ledger", "أستاذ العملاء الشهري", ""},
    {"Rep432_Sales_Rejections", "Sales & rejections", "المبيعات والمرتجعات", ""},
    {"Rep433_CustomersBalance", "Cutomers' balance", "أرصدة العملاء", ""},
    {"Rep434_CustomersVouchers", "Customers' vouchers", "سندات العملاء المالية", ""},
    {"Rep435_CashBook", "Cash book", "يومية الصندوق", ""},
    {"Rep436_FinancialTrans", "Financial transactions", "الحركات المالية", ""},
    {"Rep437_PInvoice", "Purchase invoice", "فاتورة مشتريات", ""},
    {"Rep439_CashDeposit", "Cash deposit", "إيداع بالصندوق", ""},
    {"Rep440_CashDraw", "Cash draw", "سحب من الصندوق", ""},
    {"Rep441_Offer", "Sales offer", "عرض أسعار", ""},
    {"Rep442_Booking", "Items booking", "حركة حجز أصناف", ""},
    {"Rep444_POS_shift", "Shift report", "تقرير نهاية اليوم", ""},
    {"Rep434_CustomersVouchers", "Debts Ages", "اعمار الديون", ""},
    {"Rep446_CommCollections", "Commissary Collections", "متحصلات مندوب خلال فترة", ""},
    {"Rep447_BonusItems", "Bonus Items", "الاصناف البونص", ""},
    {"Rep448_StoreDetails", "Store details", "بيانات مستودع", ""},
    {"Rep450_ReturnInvoice", "Sales Return invoice", "مرتجع مبيعــات", ""},
    {"Rep451_ReturnPOSInvoice", "Return invoice", "مرتجع مبيعــات", ""},
    {"Rep453_POS_Rejections", "Sales & rejections", "المبيعات والمرتجعات", ""},
    {"Rep455_Sales_postponed", "Postponed Sales bill", "الفواتير المعلقة مبيعات", ""},
    {"Rep456_Purchase_postponed", "Postponed Purchase bill Report", " تقرير الفواتير المعلقة", ""},
    {"Rep457_Comm_Sales", "Commissary  Sales", "مبيعات مندوب", ""},
    {"Rep458_BankDetails", "Bank details", "بيانات بنك", ""},
    {"Rep459_ExpiredItems", "Expired items report", "تقرير الاصناف منتهية الصلاحية", ""},
    {"Rep462_Purchase_Price_Offer_Order", "Purchase price offer order", "طلب عرض اسعار شراء", ""},
    {"Rep463_PurchaseOffer", "Purchase price offer order", "عروض اسعار مشتريات", ""},
    {"Rep464_POCollect", "Purchase offers collection", "تجميع عروض شراء", ""},
    {"Rep465_ItemLackingCollection", "Purchase Item lacking", "تجميع نواقص الأصناف", ""},
    {"Sales_Invoice_Outlay", "Invoice outlay receipt", "سند مصروفات فاتورة", ""},
    {"Rep467_PurchaseLackingItems", "Lacking Items voucher", " سند نواقص الأصناف", ""},
    {"Rep468_POS_CashDeposit", "POS Cash deposit", "إيداع بصندوق نقاط البيع", ""},
    {"Rep469_POS_CashDraw", "POS Cash draw", "سحب من صندوق نقاط البيع", ""},
    {"Rep470_POS_CashBook", "POS Cash book", "يومية صندوق نقاط بيع", "PrintRep470"},
    {"Rep471_ItemsLacking", "Item Lacking", "نواقص الاصناف", ""},
    {"Rep472_ItemsTransfer", "Items Transfer", "تحويلات الاصناف", ""},
    {"User_Daily_Rep", "User Daily Report", "يومية المستخدم", ""},
};

// Each catalogue key and the screen key whose right shows its leaf.
const std::pair<const char*, const char*> kEntries[] = {
    {"PrintRep403", "Rep403_Items"},
    {"PrintRep406", "Rep406_ItemsStock"},
    {"PrintRep407", "Rep407_ItemsLedger"},
    {"PrintRep408", "Rep408_ItemTrans"},
    {"PrintRep404", "Rep404_Additions_Outlay"},
    {"PrintRep411", "Rep411_ItemsTrans"},
    {"PrintRep447", "Rep447_BonusItems"},
    {"PrintRep459", "Rep459_ExpiredItems"},
    {"PrintRep472", "Rep472_ItemsTransfer"},
    {"PrintRep419", "Rep419_PurchaseOrders"},
    {"PrintRep402", "Rep402_Purchases_Rejections"},
    {"PrintRep456", "Rep456_Purchase_postponed"},
    {"PrintRep417", "Rep417_VendorsList"},
    {"PrintRep425", "Rep425_VendorsBalance"},
    {"PrintRep423", "Rep423_VendorsTrans"},
    {"PrintRep424", "Rep424_VendorsLedger"},
    {"PrintRep426", "Rep426_VendorsVouchers"},
    {"PrintRep427", "Rep427_DriversList"},
    {"PrintRep400", "Rep400_AreaTree"},
    {"PrintRep429", "Rep429_SalesOffers"},
    {"PrintRep432", "Rep432_Sales_Rejections"},
    {"PrintRep455", "Rep455_Sales_postponed"},
    {"PrintRep428", "Rep428_CustomersList"},
    {"PrintRep433", "Rep433_CustomersBalance"},
    {"PrintRep445", "Rep434_CustomersVouchers"},
    {"PrintRep430", "Rep429_SalesOffers"},
    {"PrintRep434", "Rep434_CustomersVouchers"},
    {"PrintRep431", "Rep431_CustomersLedger"},
    {"PrintRep405", "Rep405_CommList"},
    {"PrintRep457", "Rep457_Comm_Sales"},
    {"PrintRep446", "Rep446_CommCollections"},
    {"PrintRep470", "Rep470_POS_CashBook"},
    {"PrintRep444", "Rep444_POS_shift"},
    {"PrintRep453", "Rep453_POS_Rejections"},
    {"PrintRep435", "Rep435_CashBook"},
    {"PrintRep436", "Rep436_FinancialTrans"},
    {"PrintRep454", "User_Daily_Rep"},
};

// Collects the screens under one key in the order the registry holds them, and gives an empty list
// for an unknown key. The pointers lead into the registry's own list, so they are to be used
// before anything more is registered.
std::vector<const TScreen_List*> Registered(std::string_view key) {
    std::vector<const TScreen_List*> rows;
    for (const TScreen_List& s : Registries().Screens())
        if (s.Key == key) rows.push_back(&s);
    return rows;
}

}  // namespace

// Compares, for each key of the table, all its rows with all the registered screens of that key,
// in number and in order. The lookup starts from the table because the registries also hold
// screens that are not reports.
TEST(ReportRegistrations, ScreenKeysTitlesAndCommands) {
    std::set<std::string> checked;
    for (const TScreenRow& row : kScreens) {
        // The second row of Rep429_SalesOffers is skipped here because its first row has already
        // compared both titles, "Sales offers" and then "Customer transactions".
        if (!checked.insert(row.Key).second) continue;  // a doubled key is checked at its first row
        SCOPED_TRACE(row.Key);
        const std::vector<const TScreen_List*> registered = Registered(row.Key);
        std::vector<const TScreenRow*> expected;
        // The view makes this a comparison of text; two bare char pointers would be compared by
        // address.
        for (const TScreenRow& r : kScreens)
            if (std::string_view(r.Key) == row.Key) expected.push_back(&r);
        // Has to be an ASSERT: the loop below indexes registered by the size of expected and would
        // read past its end if fewer screens were registered.
        ASSERT_EQ(registered.size(), expected.size());
        // Position matters: a key's titles registered in another order fail here even if all of
        // them are present.
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(registered[i]->ScreenNameE, expected[i]->TitleE);
            EXPECT_EQ(registered[i]->ScreenNameA, expected[i]->TitleA);
            // Only asks that a procedure of that name can be found, as for "PrintRep400_"; it is
            // not run.
            if (*expected[i]->Command) {
                EXPECT_NE(Registries().FindProc(expected[i]->Command), nullptr);
            }
        }
        // The title by key is the first registered one.
        EXPECT_EQ(ScreenName(row.Key), row.TitleE);
    }
}

// Holds three lists to each other: the pairs in kEntries, the leaves the catalogue can show and
// the registered entries. A new report therefore needs its leaf, its entry and its pair together,
// or one of the checks below fails.
TEST(ReportRegistrations, CatalogueEntriesAndTheirRights) {
    std::set<std::string> inCatalogue;
    // Hidden leaves are left out since they need no entry. A set is used because the shift
    // report's key stands on two leaves; the 39 leaves come down to 37 keys, one for each pair in
    // kEntries.
    for (const TCatalogueLeaf& leaf : CatalogueLeaves())
        if (!leaf.Hidden) inCatalogue.insert(leaf.Key);
    std::set<std::string> listed;
    for (const auto& [key, screenKey] : kEntries) {
        SCOPED_TRACE(key);
        listed.insert(key);
        const TReportEntry* entry = FindReportEntry(key);
        // Stops the test at a missing entry, because the next line reads through the pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->ScreenKey, screenKey);
        // One registered screen is enough, and several entries may share it: PrintRep434 and
        // PrintRep445 both hang on Rep434_CustomersVouchers.
        EXPECT_FALSE(Registered(screenKey).empty()) << "its screen key is not registered";
    }
    // Equality works in both directions: a visible leaf without a pair fails, and so does a pair
    // without a visible leaf. The loop after it does the same for registered entries, so one that
    // no leaf could run is found as well.
    EXPECT_EQ(listed, inCatalogue);
    // Every entry answers a leaf of the catalogue.
    for (const TReportEntry& entry : Registries().ReportEntries()) EXPECT_TRUE(listed.count(entry.Key)) << entry.Key;
}
