#pragma once
// Barcode label printing: a list of items, each with a label count and the price its label
// shows, typed by hand, filled from a receiving voucher (its label button) or from a
// purchase invoice chosen in the invoice search, and printed one label set per row on the
// one-label layout the options screen places. The list lives in the form only: nothing is
// stored.
//
// A row whose item no longer exists, or whose price is 0 or less, is left out of the print
// without a word (a price of 0.40 still prints); a label count that is no whole number from
// 1 to 1000 is refused on its row.
#include <cstdint>
#include <string>

#include "common/FormSetup.h"
#include "lib/DataSetSource.h"
#include "lib/Tx60ADODataSet.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/report/Report.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TBarCodePrint : public ui::TUniForm {
public:
    explicit TBarCodePrint(TUniMainModule& module);

    // Appends the lines of a receiving voucher (type 1, priced at their unit's sales price)
    // or of a purchase invoice (type 5, at the line's own price); rows already listed stay.
    void FillFromDocument(int32_t number, int16_t type);
    // The purchase-invoice search; its chosen invoice fills the list.
    void ChooseInv();
    // One label set: the label variables as plain texts and the count as copies, prepared
    // and shown as a PDF of its own. False when it printed nothing.
    bool PrintItemLabel(const std::string& itemNo, const std::string& itemName, const std::string& labelCount,
                        const std::string& price);
    // The Print button: every printable row, in list order.
    void PrintLabels();
    void UpdateButtons();

    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnAdd{pnlTools, "btnAdd"}, btnDelete{pnlTools, "btnDelete"}, BtnOk{pnlTools, "BtnOk"},
        btnCancel{pnlTools, "btnCancel"}, btnPrint{pnlTools, "btnPrint"}, btnOption{pnlTools, "btnOption"},
        btnInv{pnlTools, "btnInv"}, btnClear{pnlTools, "btnClear"}, btnClose{pnlTools, "btnClose"};
    ui::TUniDBGrid G{*this, "G"};

    // The label list.
    Tx60ADODataSet db2;
    Tx60MsgHolder Fx;

private:
    void CreateList();
    void ItemTyped(TField& item);
    void CheckRow();
    void PickItem();
    void ClearList();
    void ShowTotal();

    TUniMainModule& module_;
    TDataSetSource ds2_{db2};
    TFormSetup Setup{*this};
    report::Report rep_;
    bool filling_ = false;  // rows from a document are taken as they are
    bool naming_ = false;
};

// The session's label printing screen, shown, with the document's lines appended to its
// list (a second call while it is open appends them again).
void ShowBarCodePrint(int32_t number, int16_t type);

}  // namespace tallyra
