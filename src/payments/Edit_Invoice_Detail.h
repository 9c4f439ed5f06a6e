#pragma once
// The lines of one document (Trans_b with the item's and unit's names), read only: the
// unpaid and postponed invoice lists and the invoice search show what an invoice holds.
// The point of sale's view of its own documents (Trans_pos_b) is the same screen on that
// table (pos/Edit_POS_Invoice_Detail.h).
#include <cstdint>
#include <memory>
#include <string>

#include "common/FormSetup.h"
#include "lib/DataSetSource.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TInvoice_details : public ui::TUniForm {
public:
    explicit TInvoice_details(TUniMainModule& module);

    // Reads the lines of the document (of that terminal, for a point-of-sale document); false
    // (the database's message shown) when they could not be read.
    bool OpenLines(int16_t transType, int32_t transId, int16_t storeId, int16_t cashierId = 0);

    Tx60ADODataSet db_;
    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnClose{pnlTools, "btnClose"};
    ui::TUniDBGrid G{*this, "G"};

protected:
    // posLines: the lines of Trans_pos_b, which have no bonus, cost or discount percent, each
    // worth its price less its discount.
    TInvoice_details(TUniMainModule& module, std::string name, bool posLines);

private:
    void dbCalcFields(Tx60ADODataSet& ds);

    int16_t transType_ = 0;
    bool posLines_ = false;
    TDataSetSource source_{db_};
    TFormSetup Setup{*this};
};

// Shows the lines of the document (type, number, store) modally; nothing when all three
// are 0.
void ShowInvoiceLines(int16_t transType, int32_t transId, int16_t storeId);

}  // namespace tallyra
