#pragma once
// The custody cash book: the desk of the custody box. It shows one day's custody vouchers
// of the box's kinds (collecting and outlay slips, deposits, draws, cheque and card
// draws; deleted ones in grey), for every user or one, with the box's balances per pay
// method (the balance before the day, the day's credits and debits, the balance after
// it). It is the one place new custody vouchers are made from: its buttons open the
// voucher forms on a new voucher. It prints the day and the chosen voucher, and opens the
// vouchers preview. Vouchers are neither edited nor deleted here.
//
// The command "CashBook" (the custody menu's "Financial custody") opens it with the Open
// right on "CL_Cash_Book"; seven of the nine voucher buttons need that key's Add right.
#include <cstdint>
#include <memory>
#include <string>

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

class TCashBook : public ui::TUniForm {
public:
    explicit TCashBook(TUniMainModule& module);

    // Reads the day's vouchers and the balances again.
    void Refresh();
    int32_t Day() const { return day_; }
    void SetDay(int32_t day);
    int32_t SelectedUser() const { return selectedUser_; }
    // Limits the list and the balances to one user's vouchers (0: every user's).
    void SelectUser(int32_t userId, const std::string& caption);
    // Prints the current row's voucher by its kind.
    void PrintCurrentVoucher();

    Tx60ADODataSet db;
    TDataSetSource ds{db};

    ui::TUniPanel pnlHeader{*this, "pnlHeader"};
    ui::TUniLabel DateName{pnlHeader, "DateName"};
    ui::TUniLabel SelectedUserName{pnlHeader, "SelectedUser"};

    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnRefresh{pnlTools, "btnRefresh"};
    ui::TUniButton btnPrior{pnlTools, "btnPrior"};
    ui::TUniButton btnNext{pnlTools, "btnNext"};
    ui::TUniButton btnDate{pnlTools, "btnDate"};
    ui::TUniButton BtnDeposit{pnlTools, "BtnDeposit"};
    ui::TUniButton BtnDraw{pnlTools, "BtnDraw"};
    ui::TUniButton BtnEmpDeposit{pnlTools, "BtnEmpDeposit"};
    ui::TUniButton BtnEmpDraw{pnlTools, "BtnEmpDraw"};
    ui::TUniButton btnEmpAdjust{pnlTools, "btnEmpAdjust"};
    ui::TUniButton btnchequeDraw{pnlTools, "btnchequeDraw"};
    ui::TUniButton btnCardDraw{pnlTools, "btnCardDraw"};
    ui::TUniButton btnCashExpenceDraw{pnlTools, "btnCashExpenceDraw"};
    ui::TUniButton btnExpenceoutlay{pnlTools, "btnExpenceoutlay"};
    ui::TUniButton btnUser{pnlTools, "btnUser"};
    ui::TUniButton btnFind{pnlTools, "btnFind"};
    ui::TUniButton btnPrint{pnlTools, "btnPrint"};
    ui::TUniButton btnPrintV{pnlTools, "btnPrintV"};
    ui::TUniButton x11SpeedButton1{pnlTools, "x11SpeedButton1"};
    ui::TUniPopupMenu UserMenu{*this, "UserMenu"};

    ui::TUniDBGrid G{*this, "G"};
    ui::TUniPanel pnlFooter{*this, "pnlFooter"};
    ui::TUniLabel User_name{pnlFooter, "User_name"};
    ui::TUniLabel Remarks{pnlFooter, "Remarks"};

    // The balances: a row per pay method and the total, previous + credits - debits =
    // current.
    ui::TUniPanel pnlBalances{*this, "pnlBalances"};
    ui::TUniLabel lblPrevious{pnlBalances, "lblPrevious"}, lblCredit{pnlBalances, "lblCredit"},
        lblDebit{pnlBalances, "lblDebit"}, lblCurrent{pnlBalances, "lblCurrent"};
    ui::TUniLabel lblCash{pnlBalances, "lblCash"}, lblChecks{pnlBalances, "lblChecks"},
        lblCards{pnlBalances, "lblCards"}, lblTotal{pnlBalances, "lblTotal"};
    ui::TUniLabel CashPrevBalance{pnlBalances, "CashPrevBalance"}, CashSumCredits{pnlBalances, "CashSumCredits"},
        CashSumDebits{pnlBalances, "CashSumDebits"}, CurrCash{pnlBalances, "CurrCash"};
    ui::TUniLabel ChecksPrevBalance{pnlBalances, "ChecksPrevBalance"},
        ChecksSumCredits{pnlBalances, "ChecksSumCredits"}, ChecksSumDebits{pnlBalances, "ChecksSumDebits"},
        CurrChecks{pnlBalances, "CurrChecks"};
    ui::TUniLabel CardsPrevBalance{pnlBalances, "CardsPrevBalance"},
        CreditsSumCredits{pnlBalances, "CreditsSumCredits"}, CreditsSumDebits{pnlBalances, "CreditsSumDebits"},
        CurrCredits{pnlBalances, "CurrCredits"};
    ui::TUniLabel PrevBalance{pnlBalances, "PrevBalance"}, SumCredits{pnlBalances, "SumCredits"},
        SumDebits{pnlBalances, "SumDebits"}, CurrTotal{pnlBalances, "CurrTotal"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {3, "جميع المستخدمين", "All users"},
                         {5, "نقدى", "Cash"},
                         {6, "بطاقة إئتمان", "Credit Card"},
                         {7, "شيك", "Check"},
                     }};

private:
    void Arrange();
    void Texts();
    void ShowBalances();
    void BuildUserMenu();
    void ChooseDate();
    // A voucher button that needs the Add right on the cash book's key.
    void OpenWithAddRight(void (*open)());

    TUniMainModule& module_;
    TFormSetup Setup{*this};
    int32_t day_ = 0;
    int32_t selectedUser_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for the calendar's answer
};

// The command "CashBook": brings an open cash book to the front (showing the day again),
// else opens the session's cash book on the server's today, with the Open right.
void ShowCashBook();
// The voucher forms call this after a save: the session's open cash book shows the day
// again (the browser reports no activation of a form).
void RefreshShownCashBook();

}  // namespace tallyra
