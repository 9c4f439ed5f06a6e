#pragma once
// The staff's delivery list of the bookings of their current store (web orders above
// all): found by delivery state, a date range, a booking number and customer numbers,
// each booking shown with its customer's contact, location and distance from the store
// and with its lines; four buttons move the current booking to the next delivery state
// (each change logged, written only while the booking still has the state shown; with the
// bookings' Edit right, as on the booking screen), and three prints. The list's details are
// read only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/Criteria.h"
#include "common/FormSetup.h"
#include "lib/DataSetSource.h"
#include "lib/Tx60ADODataSet.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"
#include "reports/DocumentPrint.h"

namespace tallyra {

class TUniMainModule;

class TBookCustomersDeliveryList : public ui::TUniForm {
public:
    explicit TBookCustomersDeliveryList(TUniMainModule& module);

    // The state list filled and the names bound; the lists stay closed until Find.
    void OpenForm();
    // The filter from the boxes, then both lists opened on it. A box the filter cannot
    // read is refused with its message and the lists are left as they were.
    void BuildDeliveryFilter();
    // Every box emptied, then every booking of the store listed.
    void ClearFilter();
    // The current booking from the state shown to the given one.
    void SetState(int16_t next);
    // The store of the booking the list stands on; none while it stands on none.
    std::vector<int64_t> CurrentBookingStore();
    // "Print Current" (current only), "Print All" and "Print Summary".
    bool PrintList(bool currentOnly, const std::string& layout);
    const SqlCondition& Filter() const { return filter_; }
    // The picker's dates (0: none).
    void SetPickedDates(int32_t from, int32_t to);

    Tx60ADODataSet db1, db2_;
    TDataSetSource ds1{db1}, ds2{db2_};

    ui::TUniPanel pnlFilter{*this, "pnlFilter"};
    ui::TUniLabel lblState{pnlFilter, "lblState"}, lblDates{pnlFilter, "lblDates"}, lblFrom{pnlFilter, "lblFrom"},
        lblTo{pnlFilter, "lblTo"}, lblBookId{pnlFilter, "lblBookId"};
    ui::TUniComboBox cbOrderStatus{pnlFilter, "cbOrderStatus"};
    ui::TUniEdit DateRange_a{pnlFilter, "DateRange_a"}, DateRange_b{pnlFilter, "DateRange_b"}, F1{pnlFilter, "F1"},
        CustCode{pnlFilter, "CustCode"}, edtBookId{pnlFilter, "edtBookId"};
    ui::TUniButton btnPickDate_a{pnlFilter, "btnPickDate_a"}, btnPickDate_b{pnlFilter, "btnPickDate_b"},
        btnPickCustomer{pnlFilter, "btnPickCustomer"}, btnFind{pnlFilter, "btnFind"}, btnEmpty{pnlFilter, "btnEmpty"};
    ui::TUniCheckBox C1{pnlFilter, "C1"};
    // The user's other stores where web orders wait; hidden when none does.
    ui::TUniLabel lblOtherStores{pnlFilter, "lblOtherStores"};
    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton UniSpeedButton1{pnlTools, "UniSpeedButton1"}, UniSpeedButton2{pnlTools, "UniSpeedButton2"},
        UniSpeedButton3{pnlTools, "UniSpeedButton3"}, UniSpeedButton4{pnlTools, "UniSpeedButton4"},
        btnPrint{pnlTools, "btnPrint"}, UniSpeedButton5{pnlTools, "UniSpeedButton5"},
        UniSpeedButton6{pnlTools, "UniSpeedButton6"}, btnClose{pnlTools, "btnClose"};
    ui::TUniDBGrid G{*this, "G"};
    ui::TUniPanel pnlDetails{*this, "pnlDetails"};
    ui::TUniEdit xTrans_date{pnlDetails, "xTrans_date"}, xTrans_id{pnlDetails, "xTrans_id"},
        xCust_name{pnlDetails, "xCust_name"}, xCust_Code{pnlDetails, "xCust_Code"},
        xItems_cost{pnlDetails, "xItems_cost"}, xDisc_a{pnlDetails, "xDisc_a"}, xDisc_b{pnlDetails, "xDisc_b"},
        xExtra_cost{pnlDetails, "xExtra_cost"}, xNet_cost{pnlDetails, "xNet_cost"}, xStore_id{pnlDetails, "xStore_id"},
        xStoreName{pnlDetails, "xStoreName"}, xTaxAmount{pnlDetails, "xTaxAmount"},
        xTaxPercent{pnlDetails, "xTaxPercent"}, xStateName{pnlDetails, "xStateName"}, xMobile{pnlDetails, "xMobile"},
        xPhones{pnlDetails, "xPhones"}, xEMail{pnlDetails, "xEMail"}, xAddress{pnlDetails, "xAddress"},
        xLatitude{pnlDetails, "xLatitude"}, xLongitude{pnlDetails, "xLongitude"}, xDistance{pnlDetails, "xDistance"};
    ui::TUniMemo xRemarks{pnlDetails, "xRemarks"};
    ui::TUniDBGrid G2{*this, "G2"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {4, "هذا السند ملغي. لايمكن التعديل أو الإلغاء.",
                          "This transaction already deleted. Can't edit or delete."},
                         {20, "رقم الحجز غير صحيح.", "Incorrect booking number."},
                         {21, "اختر حجزاً من القائمة أولاً.", "Choose a booking in the list first."},
                         {22, "هذا الحجز ملغي أو محول لفاتورة، لا تتغير حالته.",
                          "This booking is deleted or converted to an invoice; its state cannot change."},
                         {23, "قام مستخدم آخر بتغيير حالة هذا الحجز، أعيدت قراءة القائمة.",
                          "Another user changed this booking's state; the list was read again."},
                         {24, "أدخل التاريخين أو اتركهما فارغين.", "Enter both dates or neither."},
                     }};

private:
    void BuildLayout();
    void OpenLists();
    void ShowOrdersOfOtherStores();
    void db1AfterScroll();
    int32_t DateOf(ui::TUniEdit& edit, int32_t picked);
    void PickDate(bool from);
    void PickCustomer();

    TUniMainModule& module_;
    TFormSetup Setup{*this};
    std::vector<std::unique_ptr<ui::TUniLabel>> labels_;  // the details' captions
    SqlCondition filter_;
    int32_t pickedA_ = 0, pickedB_ = 0;
};

// The rows of the delivery list's prints: "db1" the bookings of the condition with
// their customer, store and state, "db2" their lines; layout "480" (the bookings with
// their lines) or "480_1" (one row per booking).
TDocumentPrint DeliveryListPrint(const SqlCondition& where, const std::string& layout);

// The command "BookCustomersDeliveryList": a current store, the Open right of the
// bookings, then the session's list.
void ShowBookCustomersDeliveryList();

}  // namespace tallyra
