#pragma once
// The day book: every money voucher of one day (type, number, customer, debits and
// credits; a deleted one grey and left out of the day's totals), stepped day by day. From
// it the user enters or changes cash deposits and withdrawals in their dialogs
// (Voucher_Deposit.h, Voucher_Draw.h), deletes a voucher with the Delete right of the
// voucher's own screen, and prints the day.
#include <cstdint>

#include "common/FormSetup.h"
#include "lib/DataSetSource.h"
#include "lib/Tx60ADODataSet.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TDailyTrans final : public ui::TUniForm {
public:
    explicit TDailyTrans(TUniMainModule& module);

    int32_t Day() const { return day_; }
    // Shows that day (ShowDay(): the shown day read again): its vouchers, ordered by type
    // and then number from the highest, its totals and its count.
    void ShowDay(int32_t day);
    void ShowDay();

    // The toolbar's actions (the buttons and the grid call these).
    void PriorDay();
    void NextDay();
    void PickDay();
    void EditVoucher();
    void DeleteVoucherAsked();
    void AddDeposit();
    void AddDraw();

    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnPrior{pnlTools, "btnPrior"}, btnNext{pnlTools, "btnNext"}, btnDate{pnlTools, "btnDate"},
        btnRefresh{pnlTools, "btnRefresh"}, btnAdd{pnlTools, "btnAdd"}, btnEdit{pnlTools, "btnEdit"},
        btnDel{pnlTools, "btnDel"}, btnPrint{pnlTools, "btnPrint"}, btnClose{pnlTools, "btnClose"};
    ui::TUniPanel pnlDay{*this, "pnlDay"};
    ui::TUniLabel lblDate{pnlDay, "lblDate"}, lblCount{pnlDay, "lblCount"};
    ui::TUniPanel pnlTotals{*this, "pnlTotals"};
    ui::TUniLabel lblTotal{pnlTotals, "lblTotal"}, lblDebits{pnlTotals, "lblDebits"},
        lblCredits{pnlTotals, "lblCredits"};
    ui::TUniDBGrid G{*this, "G"};
    ui::TUniPopupMenu AddMenu{*this, "AddMenu"};
    ui::TUniMenuItem mCollect{AddMenu, "Collecting slip", "", "mCollect"},
        mOutlay{AddMenu, "Outlay slip", "", "mOutlay"}, mAdjust{AddMenu, "Adjustment", "", "mAdjust"},
        mDeposit{AddMenu, "Cash deposit", "", "mDeposit"}, mDraw{AddMenu, "Cash draw", "", "mDraw"};

    Tx60ADODataSet db;
    Tx60MsgHolder Fx;

private:
    void BuildLayout();
    void UpdateButtons();
    bool CurrentDeleted();
    void DeleteVoucherNow(int32_t type, int32_t id);

    TUniMainModule& module_;
    int32_t day_ = 0;
    TDataSetSource source_{db};
    TFormSetup Setup{*this};
};

// The screen key whose Delete right a voucher of the type needs in the day book; empty for
// a type no screen writes (nobody deletes it here).
std::string VoucherDeleteKey(int32_t type);

}  // namespace tallyra
