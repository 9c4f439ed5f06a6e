#pragma once
// The cashier's end of day at the session's point of sale: the day's cash vouchers and its
// card and cheque vouchers, cash drawn out of the terminal's box (draw vouchers, type 4),
// the card slips marked handed over (Out_Of_Box), and the terminal's cash book printed.
//
// Each draw is one unit of work under the terminal box's lock: the cash check, the
// number (per terminal and type), the box's posting and the voucher row together, so a
// refusal leaves neither. "Full Check Out [F11]" reads the box inside its unit and draws
// exactly what is there, then marks the card vouchers, all in that unit: a sale paid at
// the same moment is either in the draw or left in the box. Every change of the marks (F11,
// F12, Space on a slip) is recorded in its unit as an end of day (pos/PosEndOfDay.h) with
// what it counted of each slip. No right is tested; without a point of sale the screen does
// not open.
#include <cstdint>
#include <string>

#include "common/Criteria.h"
#include "common/FormSetup.h"
#include "common/QueryWindowSource.h"
#include "platform/db/Types.h"
#include "platform/rtl/Currency.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TPOSBOXCheckOUT : public ui::TUniForm {
public:
    explicit TPOSBOXCheckOUT(TUniMainModule& module);

    TQueryWindowSource CashList, CardList;
    ui::TUniPanel pnlTop{*this, "pnlTop"};
    ui::TUniLabel lblFrom{pnlTop, "lblFrom"}, lblTo{pnlTop, "lblTo"};
    ui::TUniEdit xFrom{pnlTop, "xFrom"}, xTo{pnlTop, "xTo"};
    ui::TUniButton btnFrom{pnlTop, "btnFrom"}, btnTo{pnlTop, "btnTo"}, btnPrepare{pnlTop, "btnPrepare"};
    ui::TUniPanel pnlCash{*this, "pnlCash"};
    ui::TUniLabel lblCash{pnlCash, "lblCash"}, lblDrawAmount{pnlCash, "lblDrawAmount"},
        lblRemarks{pnlCash, "lblRemarks"}, lblBalance{pnlCash, "lblBalance"};
    ui::TUniEdit xDrawAmount{pnlCash, "xDrawAmount"}, xRemarks{pnlCash, "xRemarks"}, xBalance{pnlCash, "xBalance"};
    ui::TUniButton btnCashDraw{pnlCash, "btnCashDraw"};
    ui::TUniDBGrid GCash{pnlCash, "GCash"};
    ui::TUniPanel pnlCard{*this, "pnlCard"};
    ui::TUniLabel lblCard{pnlCard, "lblCard"};
    ui::TUniButton btnCheckOutAll{pnlCard, "btnCheckOutAll"};
    ui::TUniDBGrid GCard{pnlCard, "GCard"};
    ui::TUniPanel pnlBottom{*this, "pnlBottom"};
    ui::TUniButton btnFullCheckOut{pnlBottom, "btnFullCheckOut"}, btnPrint{pnlBottom, "btnPrint"},
        btnClose{pnlBottom, "btnClose"};
    ui::TUniLabel lblTotal{pnlBottom, "lblTotal"};
    ui::TUniEdit xTotal{pnlBottom, "xTotal"};

    // The dates (yyyymmdd), each shown formatted; both today when the screen opens.
    void SetFrom(int32_t yyyymmdd);
    void SetTo(int32_t yyyymmdd);
    // "Prepare data [F7]": both lists read again, and the amounts.
    void OpenData();
    // Balance (the box today) and the total (the box and the card money of the card list
    // not handed over yet).
    void RefreshCashBalance();
    Currency Balance() const { return balance_; }
    Currency Total() const { return total_; }
    // A draw of amount out of the box today, with the remarks; false after the refusal was
    // shown.
    bool InsertCashDraw(Currency amount, const std::string& remarks);
    // "Cash Draw [F9]": the typed amount (whole, above 0) with the typed remarks.
    void CashDraw();
    // "Full Check Out [F11]": all the box holds drawn with the fixed remarks, and every card
    // voucher of the list marked handed over.
    void FullCheckOut();
    // "Check out all [F12]": every card voucher of the list marked handed over.
    void MarkOutOfBox();
    // Space on a card row: that voucher's mark turned over.
    void ToggleOutOfBox();
    // "Print [F10]": the terminal's cash book From..To.
    void Print();
    void CheckOutKey(ui::TKeyEvent& key);

private:
    int16_t PosNo() const;
    SqlCondition ListCriteria(bool cash) const;
    void OpenList(TQueryWindowSource& list, bool cash);
    void PickDate(bool from);
    // Inside an open unit: the draw's check, number, posting and row (its number into
    // drawn); false after showing the refusal.
    bool DrawInUnit(Currency amount, const std::string& remarks, int32_t* drawn = nullptr);
    // Inside an open unit: the list's card vouchers marked handed over and counted into an
    // end of day with the draw (0: none).
    void MarkInUnit(int32_t drawId);
    // A unit that failed: another user's change, or the database's text.
    void ShowUnitFailure(const db::DbError& e);

    TUniMainModule& module_;
    int32_t from_ = 0, to_ = 0;
    Currency balance_, total_;
    TFormSetup Setup{*this};
};

// The command's routine: nothing at all without a point of sale for the session.
void OpenPOSBoxCheckOut();

}  // namespace tallyra
