#pragma once
// The custody vouchers preview: the search over every custody voucher, by user,
// custodian, kind, custody name, a range of dates and the deletion mark (either the
// deleted vouchers or the others), newest first and read a window at a time. It prints
// the chosen voucher or the whole list, and deletes adjustment vouchers (with the Delete
// right of the adjustment's screen) through the custody engine, which reverses the
// custodian's posting once. Typed and chosen values are bound, never spliced into SQL.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/Criteria.h"
#include "common/FormSetup.h"
#include "common/QueryWindowSource.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TVouchersPreview : public ui::TUniForm {
public:
    explicit TVouchersPreview(TUniMainModule& module);

    void Find();
    void Clear();
    void PrintSelected();
    void PrintList();
    void DeleteSelected();

    // The filter as it stands, with the columns named through the tables the list print
    // reads (cVouchers., Employees.) or through the preview's own aliases (V., C.).
    SqlCondition Filter(bool listPrint) const;
    int32_t SelectedUser() const { return selectedUser_; }

    TQueryWindowSource List;

    ui::TUniPanel pnlSearch{*this, "pnlSearch"};
    ui::TUniLabel lblCustomerName{pnlSearch, "lblCustomerName"};
    ui::TUniEdit xCustomerNAme{pnlSearch, "xCustomerNAme"};
    ui::TUniButton CustomerName{pnlSearch, "CustomerName"};
    ui::TUniLabel lblVoucherType{pnlSearch, "lblVoucherType"};
    ui::TUniEdit xVoucherType{pnlSearch, "xVoucherType"};
    ui::TUniButton VTypes{pnlSearch, "VTypes"};
    ui::TUniLabel lblUserName{pnlSearch, "lblUserName"};
    ui::TUniEdit xuserName{pnlSearch, "xuserName"};
    ui::TUniButton UserName{pnlSearch, "UserName"};
    ui::TUniLabel lblCustody{pnlSearch, "lblCustody"};
    ui::TUniEdit xCustody{pnlSearch, "xCustody"};
    ui::TUniLabel lblFrom{pnlSearch, "lblFrom"};
    ui::TUniButton btn_From{pnlSearch, "btn_From"};
    ui::TUniLabel XFrom{pnlSearch, "XFrom"};
    ui::TUniButton btn_fromH{pnlSearch, "btn_fromH"};
    ui::TUniLabel XFromH{pnlSearch, "XFromH"};
    ui::TUniLabel lblTo{pnlSearch, "lblTo"};
    ui::TUniButton btn_to{pnlSearch, "btn_to"};
    ui::TUniLabel XTo{pnlSearch, "XTo"};
    ui::TUniButton btn_ToH{pnlSearch, "btn_ToH"};
    ui::TUniLabel XToH{pnlSearch, "XToH"};
    ui::TUniCheckBox chDeleted{pnlSearch, "chDeleted"};
    ui::TUniButton btnFind{pnlSearch, "btnFind"};
    ui::TUniButton btnEmpty{pnlSearch, "btnEmpty"};

    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnUser{pnlTools, "btnUser"};
    ui::TUniButton btnPrintOne{pnlTools, "btnPrintOne"};
    ui::TUniButton btnPrintAll{pnlTools, "btnPrintAll"};
    ui::TUniButton btnDelete{pnlTools, "btnDelete"};
    ui::TUniButton btnClose{pnlTools, "btnClose"};
    ui::TUniPopupMenu UserMenu{*this, "UserMenu"};

    ui::TUniDBGrid G{*this, "G"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {3, "جميع المستخدمين", "All users"},
                         {4, "سيتم حذف هذا السند رقم ", "This voucher will be deleted No  "},
                     }};

private:
    void Arrange();
    void Texts();
    void UpdateButtons();
    void BuildUserMenu();
    // A date button: the day chosen in either calendar and its twin in the other.
    void ChooseDate(bool to, bool hijri);
    void ShowDates();

    TUniMainModule& module_;
    TFormSetup Setup{*this};
    int32_t selectedUser_ = 0;
    std::string voucherKind_;  // the chosen kind's code; empty: every kind
    int32_t from_ = 0, to_ = 0, fromH_ = 0, toH_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for the dialogs' answers
};

// Opens the session's preview with the Open right on "CLVouchers_Preview" (an open one
// comes to the front).
void ShowVouchersPreview();

// Prints a custody voucher by its kind (an outlay with an expense type as the expense
// outlay); the cheque and card draws only when draws is set. False when the kind has no
// print here.
bool PrintCustodyVoucherOfKind(int32_t kind, int32_t voucherId, bool expense, bool draws);

// The user menu of the custody desk: allUsers (user 0), a line, then every user that
// belongs to a group, each handing its number and name to choose. The menu is filled
// afresh (it drops down from its button without an event of its own).
void FillCustodyUserMenu(ui::TUniPopupMenu& menu, const std::string& allUsers,
                         const std::function<void(int32_t userId, const std::string& name)>& choose);

}  // namespace tallyra
