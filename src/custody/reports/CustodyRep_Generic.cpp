/*
 * Shows the custody reports as a tree and runs the one double-clicked. The tree is built from the
 * table kLeaves, and nodes_ ties each tree node to its report key; tv1Change notes the chosen
 * entry, and tv1DblClick turns it into CurrentReportKey and looks that up in the table. A leaf
 * with a routine simply runs it. The money transactions instead pass a right check and a criteria
 * dialog, whose answers stay in the form's fields for btnPRintClick, which builds the print from
 * them while the key is still theirs.
 */
#include "custody/reports/CustodyRep_Generic.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "custody/reports/C_Rep_400.h"
#include "custody/reports/C_Rep_414.h"
#include "custody/reports/C_Rep_416.h"
#include "custody/reports/C_Rep_417.h"
#include "custody/reports/C_Rep_418.h"
#include "custody/reports/C_Rep_Lists.h"
#include "custody/reports/Moneytransactions_CRI.h"
#include "platform/rtl/Text.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("CustodyRep_Generic", "Custody Generic Report", " تقرير عام العهد ");
    // "Subject" matches no leaf's key, so a catalogue opened from the menu has nothing to run
    // until a node is chosen.
    RegisterMenuOpener("ShowCustodyReports", [] { ShowCustodyReports("Subject"); });
});

// The order here is the order in the tree, within each group. The lambdas fit functions such as
// PrintRepC_410, which returns bool, to the void pointer Routine. A null Routine makes tv1DblClick
// pass over the leaf, so a new leaf without one needs its own branch there.
constexpr TCustodyReportLeaf kLeaves[] = {
    {false, "PrintRepC_408", "Assets list", "قوائم الأصناف", [] { PrintRepC_408(); }},
    {false, "PrintRepC_414", "Check out Report", "تسليم اصل", PrintRepC_414},
    {false, "PrintRepC_415", "Check in Report", "استلام اصل", PrintRepC_415},
    {false, "PrintRepC_416", "Asset sell Report", "بيع اصل", PrintRepC_416},
    {false, "PrintRepC_417", "Asset remove Report", "استبعاد اصل", PrintRepC_417},
    {false, "PrintRepC_418", "Asset table report", "جدول الاهلاك", [] { PrintRepC_418(); }},
    {false, "PrintRepC_410", "Makers list", "المصنّعين", [] { PrintRepC_410(); }},
    {false, "PrintRepC_411", "Dealers list", "الموردين", [] { PrintRepC_411(); }},
    {false, "PrintRepC_412", "Customers list", "العملاء", [] { PrintRepC_412(); }},
    {false, "PrintRepC_413", "Employees list", "الموظفين", [] { PrintRepC_413(); }},
    {true, kMoneyTransactionsKey, "Money transactions", "تقرير الحركات المالية ", nullptr},
};

// Both sides are upper-cased because CurrentReportKey is held in capitals while the constant keeps
// the spelling of the layout: "CL_MONEY_TRANSACTIONS" must equal "CL_Money_transactions".
bool IsMoneyTransactions(std::string_view key) { return UpperAscii(key) == UpperAscii(kMoneyTransactionsKey); }

}  // namespace

std::span<const TCustodyReportLeaf> CustodyReportLeaves() { return kLeaves; }

TCustodyRepGenric::TCustodyRepGenric(TUniMainModule& module) : ui::TUniForm(module, "CustodyRepGenric") {
    StaffGate(*this);
    KeyPreview = true;
    FormCap.Align = ui::alTop;
    FormCap.Height = 36;
    btnOk.SetBounds(342, 5, 72, 26);
    btnOk.FontSize = 13;
    x60GroupBox2.SetBounds(0, 36, 420, 424);
    x60GroupBox2.Align = ui::alClient;
    x60GroupBox2.CaptionOnTop = true;
    tv1.SetBounds(4, 22, 412, 398);
    tv1.Anchors = ui::akAll;
    // The key and the print button are the catalogue's own machinery, not the user's.
    Edit1.Visible = false;
    btnPRint.Visible = false;
    Setup.Caption(*this, "تقارير العهد", "Custody reports").Caption(btnOk, "خروج", "Close");
    InitUniForm(*this, Setup);
    SetClientSize(420, 460);
    tv1.OnChange = [this](ui::TUniTreeNode* node) { tv1Change(node); };
    // The double click notes its node before running, so the report run is that of the node under
    // the click and does not hang on an earlier change event.
    tv1.OnDblClick = [this](ui::TUniTreeNode* node) {
        tv1Change(node);
        tv1DblClick();
    };
    btnOk.OnClick = [this] { Close(); };
    btnPRint.OnClick = [this] { btnPRintClick(); };
    OnKeyDown = [this](ui::TKeyEvent& key) {
        // Only a bare Escape closes the form; with Shift, Ctrl or Alt held the key is left
        // unhandled.
        if (key.Is("Escape") && !key.Shift && !key.Ctrl && !key.Alt) {
            key.Handled = true;
            Close();
        }
    };
    FxBeforeOpen();
}

// Called once, at the end of the constructor, so the group caption and the tree's texts take the
// session's language as it is when the form is made.
void TCustodyRepGenric::FxBeforeOpen() {
    x60GroupBox2.Caption = RTL() ? "نظام ادارة المستودعات" : "Tallyra System";
    BuildCustodyReportTree();
}

// nodes_ is keyed by node address and SelectedReportNode points into nodes_, so the tree, the map
// and the pointer are cleared together; keeping any one of them would leave it referring to nodes
// that are gone. Later insertions do not move a std::map's entries, so the pointer then holds
// until the next rebuild.
void TCustodyRepGenric::BuildCustodyReportTree() {
    tv1.Clear();
    nodes_.clear();
    SelectedReportNode = nullptr;
    const bool arabicSession = IsArabicSession();
    const bool rightToLeft = RTL();
    ui::TUniTreeNode& assets = tv1.Add(arabicSession ? "تقارير العهد" : "Custody Reports");
    ui::TUniTreeNode& financial = tv1.Add(arabicSession ? "العهد المالية" : "Custody Financials reports");
    // The groups get entries with no report name. Choosing a group therefore replaces the earlier
    // selection, and a double click on it yields the empty key instead of running the previous
    // leaf again.
    nodes_[&assets] = TMyTreeNode{};
    nodes_[&financial] = TMyTreeNode{};
    for (const TCustodyReportLeaf& leaf : kLeaves) {
        ui::TUniTreeNode& node = (leaf.Financial ? financial : assets).Add(rightToLeft ? leaf.CaptionA : leaf.CaptionE);
        nodes_[&node] = TMyTreeNode{.ReportName = leaf.Key};
    }
    tv1.FullExpand();
}

// A null or unknown node is not found in the map and leaves the previous selection as it was.
void TCustodyRepGenric::tv1Change(ui::TUniTreeNode* node) {
    auto found = nodes_.find(node);
    if (found != nodes_.end()) SelectedReportNode = &found->second;
}

// For "Makers list" the entry's "PrintRepC_410" becomes "PRINTREPC_410", the loop finds the leaf
// by its upper-cased key, the key is cleared and PrintRepC_410 runs. For the money transactions no
// routine matches, so the key survives the loop and the last line opens the dialog.
void TCustodyRepGenric::tv1DblClick() {
    // With no node chosen yet the key stays what ShowCustodyReports set.
    if (SelectedReportNode) CurrentReportKey = UpperAscii(SelectedReportNode->ReportName);
    Edit1.Text = CurrentReportKey;
    FormCap.Caption = "";
    // A group has no key and runs nothing.
    if (CurrentReportKey.empty()) return;
    for (const TCustodyReportLeaf& leaf : kLeaves) {
        if (!leaf.Routine || UpperAscii(leaf.Key) != CurrentReportKey) continue;
        // The key is spent before the report runs: a refusal that ends the routine leaves
        // nothing behind.
        CurrentReportKey.clear();
        leaf.Routine();
        return;
    }
    if (IsMoneyTransactions(CurrentReportKey)) RunMoneyTransactions();
}

void TCustodyRepGenric::RunMoneyTransactions() {
    FormCap.Caption = RTL() ? "تقرير الحركات المالية " : "Money transactions";
    // The custody money is no one's to read without the catalogue's own right.
    if (!HasPermission("CustodyRep_Generic", "Open")) return;
    // The callback gets the dialog's answer; any result but OK leaves the criteria of the previous
    // run in place. The answers are copied into the form because btnPRintClick reads them there,
    // not from the dialog.
    ShowMoneyTransactionsCriteria([this](TMoneytransactionsCRI& dialog, ui::TModalResult result) {
        if (result != ui::mrOk) return;
        WhereText = dialog.Where;
        OrderText = dialog.OrderText;
        DateStartText = dialog.FromDateText;
        DateEndText = dialog.ToDateText;
        btnPRintClick();
    });
}

void TCustodyRepGenric::btnPRintClick() {
    // Nothing is printed once another report has spent or replaced the key.
    if (!IsMoneyTransactions(CurrentReportKey)) return;
    RunDocumentPrint(MoneyTransactionsPrint(WhereText, OrderText, DateStartText, DateEndText));
}

// The values of the condition travel as parameters, but its text and the order are joined into the
// statement as they stand. Both must be SQL that names columns through the aliases used here, such
// as "V.Deleted = 0" and "V.Voucher_id".
TDocumentPrint MoneyTransactionsPrint(const SqlCondition& where, const std::string& order, const std::string& dateStart,
                                      const std::string& dateEnd) {
    // Dates as the session writes them: year first in Arabic.
    const std::string order0 = IsArabicSession() ? "1" : "0";
    // Left joins keep a voucher whose type, pay method, user, employee or expense type has no row;
    // its names are then null. The test for list 11 stands in the join and not in Where for the
    // same reason.
    std::string sql = "Select IntToDateStr(V.Voucher_date, " + order0 +
                      ") As Voucher_date, IntToDateStr(V.Voucher_dateH, " + order0 +
                      ") As Voucher_dateH, V.ExpenseType, cVoucherTypes.Name_a, cVoucherTypes.Name_e, V.Voucher_id, "
                      "V.Asset_name, V.Remarks, V.Debits, V.Credits, PayMethods.Name_a As PayMethod_a, "
                      "PayMethods.Name_e As PayMethod_e, V.Cust_id, secUsers.User_id, secUsers.User_name, V.Bill_id, " +
                      SessionNameSql("C.Name_a", "C.Name_e") +
                      " As Cust_Name, C.Name_e As Cust_Namee, Lists.Name_a As ExpenceTypeNameA, "
                      "Lists.Name_e As ExpenceTypeNameE "
                      "From cVouchers V "
                      "Left Join cVoucherTypes On cVoucherTypes.Voucher_type = V.Voucher_type "
                      "Left Join PayMethods On PayMethods.Pay_method = V.Pay_method "
                      "Left Join secUsers On secUsers.User_id = V.User_id "
                      "Left Join Employees C On C.Emp_id = V.Cust_id "
                      "Left Join Lists On Lists.List_Id = 11 And Lists.Item_Id = V.ExpenseType";
    // A blank condition or order drops its whole clause, since a bare "Where" would not parse. No
    // test on V.Deleted is added here, so the condition must carry it to keep deleted vouchers
    // out.
    if (!where.IsBlank()) sql += " Where " + where.text;
    if (!order.empty()) sql += " Order By " + order;
    return {.ScreenKey = "CustodyRep_Generic",
            .Right = TPrintRight::Silent,
            .DataSets = {{"db", sql, where.params}},
            .Layout = kMoneyTransactionsKey,
            .Loader = TLayoutLoader::ReportEx,
            .Variables =
                [dateStart, dateEnd](const TPrintData&) {
                    // The dates are captured by copy because the returned description outlives the
                    // reference parameters. ShowHijriInReport is read only when this function
                    // runs.
                    return TPrintVariables{
                        {"DateStart", report::Value::Text(dateStart)},
                        {"DateEnd", report::Value::Text(dateEnd)},
                        {"ShowHijriInReport", report::Value::Flag(UniMainModule().SetupData.ShowHijriInReport)}};
                },
            .EmptyPrints = true};
}

// The key is stored as given, not upper-cased, and replaces what an earlier run left in the
// session's form; the node chosen last is kept.
void ShowCustodyReports(const std::string& key) {
    TCustodyRepGenric& form = UniMainModule().Form<TCustodyRepGenric>();
    form.CurrentReportKey = key;
    form.Show();
}

}  // namespace tallyra
