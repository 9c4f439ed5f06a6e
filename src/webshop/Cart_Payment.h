#pragma once
// The checkout: "Make Order" turns the session cart into web bookings (one per store of
// its lines, each reserving its stock, state "Waiting- Processing"), shows their numbers,
// totals and lines, empties the cart, mails the customer and ends with the shop's order
// message. No payment is taken. The cart window's "Make Order" opens it for a logged-in
// customer through the command "CartPayMentList".
#include <cstdint>
#include <string>
#include <vector>

#include "common/FormSetup.h"
#include "engine/Stock.h"
#include "lib/DataSetSource.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/mail/Mail.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;
struct TAppSetupDataRec;

class TCartPayment : public ui::TUniForm {
public:
    explicit TCartPayment(TUniMainModule& module);

    // The bookings of the last order (none before an order), the first one's number.
    const std::vector<TTStock::TWebBooking>& Bookings() const { return bookings_; }
    int32_t BookingNumber() const { return bookings_.empty() ? 0 : bookings_.front().number; }

    // The lines of the order's bookings, in store, number and Row_id order.
    void OpenOrderLines();

    Tx60ADODataSet db2;
    TDataSetSource ds2{db2};

    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniRadioGroup rgPay{pnlTools, "rgPay"};
    ui::TUniButton btnCart{pnlTools, "btnCart"}, btnPrint{pnlTools, "btnPrint"}, btnClose{pnlTools, "btnClose"};
    ui::TUniPanel pnlHeader{*this, "pnlHeader"};
    ui::TUniLabel lblTrans_id{pnlHeader, "lblTrans_id"}, lblTrans_date{pnlHeader, "lblTrans_date"},
        lblCustomer{pnlHeader, "lblCustomer"}, lblItems_cost{pnlHeader, "lblItems_cost"},
        lblTax_Amount{pnlHeader, "lblTax_Amount"}, lblNet_cost{pnlHeader, "lblNet_cost"},
        lblRemarks{pnlHeader, "lblRemarks"}, lblState{pnlHeader, "lblState"}, UniLabel4{pnlHeader, "UniLabel4"};
    ui::TUniLabel lblSar1{pnlHeader, "lblSar1"}, lblSar2{pnlHeader, "lblSar2"}, lblSar3{pnlHeader, "lblSar3"};
    ui::TUniEdit xTrans_id{pnlHeader, "xTrans_id"}, xTrans_date{pnlHeader, "xTrans_date"},
        xCustomer_Name{pnlHeader, "xCustomer_Name"}, xItems_cost{pnlHeader, "xItems_cost"},
        xTax_Amount{pnlHeader, "xTax_Amount"}, xNet_cost{pnlHeader, "xNet_cost"};
    ui::TUniMemo xRemarks{pnlHeader, "xRemarks"};
    ui::TUniDBGrid G{*this, "G"};

private:
    void BuildLayout();
    void btnCartClick();
    void btnPrintClick();

    TUniMainModule& module_;
    TFormSetup Setup{*this};
    std::vector<TTStock::TWebBooking> bookings_;
};

// The order mail to one address with the session's mail settings, after the order was
// written and never inside its unit: nothing is sent when the address is empty or mail is
// turned off. The server is given 10 seconds. A failure is logged, never shown: the order
// stands either way. True when a message was sent.
bool SendOrderMail(const TAppSetupDataRec& settings, const std::string& to, const std::string& subject,
                   const std::string& body);

// The command "CartPayMentList": the session's checkout window, for a logged-in customer.
void ShowCartPayment();

}  // namespace tallyra
