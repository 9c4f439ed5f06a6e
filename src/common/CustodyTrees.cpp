/*
 * Fills a tree view from the Firms or L04 table, sums an employee's custody vouchers and copies
 * voucher rows into records. Both tree loaders are one routine with a different query. The loaders
 * and the balance query take their connection from the session that the current thread serves, and
 * a logic_error is thrown when there is none. The voucher record functions work only on the
 * dataset and record they are given.
 */
#include "common/CustodyTrees.h"

#include <functional>
#include <stdexcept>
#include <vector>

#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/SessionServices.h"
#include "common/SessionSql.h"
#include "common/TreesAndLists.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/ui/Session.h"
#include "platform/ui/Tree.h"

namespace tallyra {
namespace {

Tx11AdoConnection& SessionConn() {
    TSessionServices* services = CurrentSessionServices();
    if (!services) throw std::logic_error("No session is served by this thread");
    return services->SessionConnection();
}

// Both trees: read every row (id, parent, Arabic name, English name), then build.
std::map<int32_t, TDepTreeNode> LoadDepTree(ui::TUniForm& form, ui::TUniTreeView& tree, std::string_view sql) {
    std::map<int32_t, TDepTreeNode> details;
    std::unique_ptr<Tx60ADODataSet> ds =
        OpenAdoDataSet(SessionConn(), sql, {}, true, true, [&form](const std::string& text) { ShowMsg(&form, text); });
    if (!ds) return details;
    const bool rtl = form.RTL;
    std::vector<TTreeRow> rows;
    std::map<int32_t, TDepTreeNode> read;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // Fields are read by position, which lets one loop serve both Firm_id and Item_id; a query
        // must keep the order of the four columns.
        const int32_t id = FieldAsInt(ds->Fields(0)), parent = FieldAsInt(ds->Fields(1));
        TDepTreeNode node{Currency(int64_t(id)), Currency(int64_t(parent)), FieldTrimText(ds->Fields(2)),
                          FieldTrimText(ds->Fields(3))};
        // The node text has to be made before node is moved into the map below, as the move takes
        // its names away.
        rows.push_back(
            {id, parent, std::to_string(id) + ":" + (rtl ? node.ArabicName : node.EnglishName), Variant(id)});
        read.emplace(id, std::move(node));
    }
    ds->Close();
    std::vector<int32_t> left;
    // The message names the parent while the row's own id is collected: row 9 under a missing
    // parent 5 shows "5: Not found", and 9 is then erased, so that the map describes only rows
    // placed in the tree.
    BuildTree(tree, rows, [&](const TTreeRow& r) {
        ShowMsg(&form, std::to_string(r.Parent) + ": Not found");
        left.push_back(r.Id);
    });
    for (int32_t id : left) read.erase(id);
    return read;
}

}  // namespace

std::map<int32_t, TDepTreeNode> LoadFirmsTree(ui::TUniForm& form, ui::TUniTreeView& tree) {
    return LoadDepTree(form, tree,
                       "Select Firm_id, Parent_id, Desc_Name_a, Desc_Name_e From Firms Order By Parent_id, Firm_id");
}

std::map<int32_t, TDepTreeNode> LoadL04Tree(ui::TUniForm& form, ui::TUniTreeView& tree) {
    return LoadDepTree(form, tree, "Select Item_id, Parent_id, Name_a, Name_e From L04 Order By Parent_id, Item_id");
}

Currency CustodyBalance(Currency custId) {
    if (custId == Currency()) return Currency();
    return DSumOn(SessionConn(), "cVouchers", "Credits - Debits", "Cust_id = ? AND Deleted = 0", {Variant(custId)});
}

std::string CustodyBalanceText(Currency custId) {
    if (custId == Currency()) return {};
    const Currency balance = CustodyBalance(custId);
    if (balance == Currency()) return {};
    // The balance is credits less debits, so 0 credits and 80.5 debits give -80.5, shown as 80.5
    // Creditor.
    const bool creditor = balance < Currency();
    return (creditor ? -balance : balance).ToString() + " " +
           SessionBiText(creditor ? "دائن" : "مدين", creditor ? "Creditor" : "Debitor");
}

bool DataSetHasField(Tx60ADODataSet& dataSet, std::string_view name) {
    // A lookup that throws and one that returns null both count as no such field.
    try {
        return dataSet.FindField(name) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

bool ReadCLVoucherRecord(Tx60ADODataSet& d, TCLVouchers& r) {
    // Each helper looks for the column before reading it. As a missing column changes nothing, a
    // record reused for another row keeps old values in those members unless ClearCLVoucherRecord
    // is called first.
    auto integer = [&](const char* name, int32_t& member) {
        if (DataSetHasField(d, name)) member = FieldAsInt(d.FieldByName(name));
    };
    auto money = [&](const char* name, Currency& member) {
        if (DataSetHasField(d, name)) member = FieldAsCurr(d.FieldByName(name));
    };
    auto text = [&](const char* name, std::string& member) {
        if (DataSetHasField(d, name)) member = FieldTrimText(d.FieldByName(name));
    };
    auto flag = [&](const char* name, bool& member) {
        if (DataSetHasField(d, name)) member = FieldAsBool(d.FieldByName(name));
    };
    integer("Voucher_type", r.Voucher_type);
    integer("Voucher_id", r.Voucher_id);
    integer("Voucher_date", r.Voucher_date);
    integer("Voucher_dateH", r.Voucher_dateH);
    integer("Voucher_time", r.Voucher_time);
    money("Cust_id", r.Cust_id);
    money("Bill_id", r.Bill_id);
    money("Debits", r.Debits);
    money("Credits", r.Credits);
    integer("Pay_method", r.Pay_method);
    text("Check_id", r.Check_id);
    integer("Check_date", r.Check_date);
    integer("Check_dateH", r.Check_dateH);
    text("Check_bank", r.Check_bank);
    integer("Card_type", r.Card_type);
    text("Remarks", r.Remarks);
    text("Asset_name", r.Asset_name);
    integer("User_ID", r.User_ID);
    flag("Deleted", r.Deleted);
    flag("Posted", r.Posted);
    integer("Bank_id", r.Bank_id);
    flag("Is_Transfer", r.Is_Transfer);
    flag("Is_insTransfer", r.Is_insTransfer);
    integer("ExpenseType", r.ExpenseType);
    integer("Parent_Voucher_id", r.Parent_Voucher_id);
    return false;
}

// Assigning a fresh record applies the member initialisers, so a member added to TCLVouchers is
// cleared without a change here.
void ClearCLVoucherRecord(TCLVouchers& record) { record = TCLVouchers{}; }

}  // namespace tallyra
