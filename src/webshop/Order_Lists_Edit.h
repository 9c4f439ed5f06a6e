#pragma once
// The customer's own web orders, one at a time with its header and state ("My Orders"):
// only bookings from the web of the logged-in customer are listed, nothing can be edited,
// and an order still waiting to be processed may be cancelled ("Delete order"), which
// releases its stock. The window's gate is the customer's own number and the web mark,
// not a staff right; a customer without web orders gets no window.
#include <cstdint>
#include <string>

#include "common/FormSetup.h"
#include "lib/DataSetSource.h"
#include "lib/Tx60ADODataSet.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TOrderListsEdit : public ui::TUniForm {
public:
    explicit TOrderListsEdit(TUniMainModule& module);

    // Opens the customer's orders and stands on the first; closes the window when there
    // are none.
    void OpenForm();
    void OpenData();
    // Stands on the order; message 1 when it is not in the list.
    bool GoToOrder(int32_t transId);
    // Shows the text as an error with the control focused, and ends the action.
    [[noreturn]] void FailAt(const std::string& text, ui::TUniControl* control);
    // "Delete order" answered Yes: the cancellation, then the list read again.
    void CancelOrder();

    Tx60ADODataSet db1;
    TDataSetSource ds1{db1};

    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnDel{pnlTools, "btnDel"}, btnFirst{pnlTools, "btnFirst"}, btnLast{pnlTools, "btnLast"},
        btnRefresh{pnlTools, "btnRefresh"}, btnClose{pnlTools, "btnClose"};
    ui::TUniPanel Status{*this, "Status"};
    ui::TUniLabel lblStatus{Status, "lblStatus"};
    ui::TUniDBGrid G{*this, "G"};
    ui::TUniPanel pnlDetails{*this, "pnlDetails"};
    ui::TUniLabel lblDate{pnlDetails, "lblDate"}, lblNumber{pnlDetails, "lblNumber"},
        lblCustomer{pnlDetails, "lblCustomer"}, lblItems_cost{pnlDetails, "lblItems_cost"},
        lblDisc_a{pnlDetails, "lblDisc_a"}, lblDisc_b{pnlDetails, "lblDisc_b"},
        lblExtra_cost{pnlDetails, "lblExtra_cost"}, lblNet_cost{pnlDetails, "lblNet_cost"},
        lblRemarks{pnlDetails, "lblRemarks"}, lblSerial_id{pnlDetails, "lblSerial_id"},
        lblStore{pnlDetails, "lblStore"}, lblTax{pnlDetails, "lblTax"}, lblTaxPercent{pnlDetails, "lblTaxPercent"},
        lblState{pnlDetails, "lblState"};
    ui::TUniEdit xTrans_date{pnlDetails, "xTrans_date"}, xTrans_id{pnlDetails, "xTrans_id"},
        xCust_name{pnlDetails, "xCust_name"}, xCust_Code{pnlDetails, "xCust_Code"},
        xItems_cost{pnlDetails, "xItems_cost"}, xDisc_a{pnlDetails, "xDisc_a"}, xDisc_b{pnlDetails, "xDisc_b"},
        xExtra_cost{pnlDetails, "xExtra_cost"}, xNet_cost{pnlDetails, "xNet_cost"},
        xSerial_id{pnlDetails, "xSerial_id"}, xStore_id{pnlDetails, "xStore_id"},
        xStoreName_{pnlDetails, "xStoreName_"}, xTaxAmount{pnlDetails, "xTaxAmount"},
        xTaxPercent{pnlDetails, "xTaxPercent"}, xOredrSatatus_{pnlDetails, "xOredrSatatus_"};
    ui::TUniMemo xRemarks{pnlDetails, "xRemarks"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {1, "السجل المحدد غير موجود.", "The specified record not found."},
                         {4, "هذا السند ملغي. لايمكن التعديل أو الإلغاء.",
                          "This transaction already deleted. Can't edit or delete."},
                         {5, "سيتم إلغاء السند رقم (@).", "Attempt to delete transaction number (@)."},
                         {15, "لايمكن إلغاء أو تعديل سند تم تحويلة لفاتورة",
                          "Editing or deleteing is not allowed because this transaction is converted to sales "
                          "invoice."},
                         {30, "لم يعد من الممكن إلغاء هذا الطلب.", "This order can no longer be cancelled."},
                         {31, "لا توجد طلبات لك بعد.", "You have no orders yet."},
                     }};

private:
    void BuildLayout();
    void db1AfterScroll();
    void UpdateButtons();
    void Button_BDClick(ui::TUniButton& sender);
    int16_t Current(const char* field);

    TUniMainModule& module_;
    TFormSetup Setup{*this};
};

// The command "OrderListsEditC": the session's orders window, for a logged-in customer only.
void ShowOrderLists();

}  // namespace tallyra
