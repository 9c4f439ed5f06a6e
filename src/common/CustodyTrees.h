#pragma once
// The custody area's shared pieces: the department and location trees, an employee's
// custody cash balance, and one custody voucher row moved between a dataset and a record.
//
// The trees are built whole before they are shown (BuildTree): a department listed before
// its parent still lands under it, and a row whose parent is missing, or that is its own
// ancestor, is reported with parent + ": Not found" and left out with the rows below it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/rtl/Currency.h"

namespace tallyra {

class Tx60ADODataSet;
namespace ui {
class TUniForm;
class TUniTreeView;
}  // namespace ui

// What a department or location node stands for.
struct TDepTreeNode {
    Currency mFirm_ID;
    Currency mParent_ID;  // 0 for a top-level row
    std::string ArabicName;
    std::string EnglishName;
};

// Node texts are id + ":" + the name of the form's language; the nodes' data is the id
// (FindTreeNodeById and FindTreeNodeByKey of TreesAndLists find them again). Returns each
// placed row's details by id. A query that cannot be opened leaves the tree as it was.
std::map<int32_t, TDepTreeNode> LoadFirmsTree(ui::TUniForm& form, ui::TUniTreeView& tree);
std::map<int32_t, TDepTreeNode> LoadL04Tree(ui::TUniForm& form, ui::TUniTreeView& tree);

// Credits less debits over the employee's live custody vouchers (a deleted one has been
// reversed); 0 for employee 0.
Currency CustodyBalance(Currency custId);
// "" for employee 0 or a zero balance; otherwise the amount without its sign and
// " Creditor" when it is negative, " Debitor" when positive (in the session's language).
std::string CustodyBalanceText(Currency custId);

// One row of the custody voucher table cVouchers.
struct TCLVouchers {
    int32_t Voucher_type = 0, Voucher_id = 0, Voucher_date = 0, Voucher_dateH = 0, Voucher_time = 0;
    Currency Cust_id, Bill_id, Debits, Credits;
    int32_t Pay_method = 0;
    std::string Check_id;
    int32_t Check_date = 0, Check_dateH = 0;
    std::string Check_bank;
    int32_t Card_type = 0;
    std::string Remarks, Asset_name;
    int32_t User_ID = 0;
    bool Deleted = false, Posted = false;
    int32_t Bank_id = 0;
    bool Is_Transfer = false, Is_insTransfer = false;
    int32_t ExpenseType = 0, Parent_Voucher_id = 0;
    bool operator==(const TCLVouchers&) const = default;
};

// Copies the current row's columns into the record; a column the dataset lacks leaves
// its member as it was. Returns false (the callers read nothing from it).
bool ReadCLVoucherRecord(Tx60ADODataSet& dataSet, TCLVouchers& record);
// Every member back to zero, false or empty, the texts included, so that a new voucher
// inherits nothing (no cheque number, remarks or custody name) from the last one.
void ClearCLVoucherRecord(TCLVouchers& record);
// Whether the dataset has a field of that name, letter case ignored.
bool DataSetHasField(Tx60ADODataSet& dataSet, std::string_view name);

}  // namespace tallyra
