#pragma once
// The unpaid sales invoices: the credit invoices (type 7) of every store that still owe
// something (Amount below Net_cost), neither deleted nor postponed, narrowed to one
// customer and one date. OK (Enter, a double click) starts a customer receipt for the
// chosen invoice's due amount and closes the list; Browse (Space) shows its lines. The
// screen writes nothing itself.
#include <cstdint>

#include "common/FormSetup.h"
#include "common/QueryWindowSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TNotPaiedSalesForm : public ui::TUniForm {
public:
    explicit TNotPaiedSalesForm(TUniMainModule& module);

    TQueryWindowSource List;
    ui::TUniPanel pnlTop{*this, "pnlTop"};
    ui::TUniLabel lblCust{pnlTop, "lblCust"}, lblDate{pnlTop, "lblDate"};
    ui::TUniEdit xCust_Code{pnlTop, "xCust_Code"}, xCust_name{pnlTop, "xCust_name"}, xCust_id{pnlTop, "xCust_id"},
        xTrans_date{pnlTop, "xTrans_date"};
    ui::TUniButton btnCust{pnlTop, "btnCust"}, btnDate{pnlTop, "btnDate"};
    ui::TUniPanel pnlBottom{*this, "pnlBottom"};
    ui::TUniButton btnOk{pnlBottom, "btnOk"}, btnBrowse{pnlBottom, "btnBrowse"}, btnCancel{pnlBottom, "btnCancel"};
    ui::TUniDBGrid G{*this, "G"};

    // The filter's customer (-1: none; 0 is the cash customer) and date (0: none), each
    // applied at once.
    void SetCustomer(int32_t custId);
    void SetDate(int32_t yyyymmdd);
    int32_t Customer() const;
    int32_t Date() const { return date_; }
    // OK: a receipt for the current invoice's due amount, and the list closes.
    void Choose();
    // The current invoice's lines.
    void Browse();

private:
    void OpenList();
    void PickCustomer();
    void PickDate();

    int32_t date_ = 0;
    TFormSetup Setup{*this};
};

// The command "SelectNotPaiedSalesInvoice": the Open right, then the session's list.
void ShowNotPaiedSales();

}  // namespace tallyra
