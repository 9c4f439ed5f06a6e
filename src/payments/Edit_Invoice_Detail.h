#pragma once
// The lines of one document (Trans_b with the item's and unit's names), read only: the
// unpaid and postponed invoice lists and the invoice search show what an invoice holds.
#include <cstdint>
#include <memory>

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

    // Reads the lines of the document; false (the database's message shown) when they
    // could not be read.
    bool OpenLines(int16_t transType, int32_t transId, int16_t storeId);

    Tx60ADODataSet db_;
    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnClose{pnlTools, "btnClose"};
    ui::TUniDBGrid G{*this, "G"};

private:
    void dbCalcFields(Tx60ADODataSet& ds);

    int16_t transType_ = 0;
    TDataSetSource source_{db_};
    TFormSetup Setup{*this};
};

// Shows the lines of the document (type, number, store) modally; nothing when all three
// are 0.
void ShowInvoiceLines(int16_t transType, int32_t transId, int16_t storeId);

}  // namespace tallyra
