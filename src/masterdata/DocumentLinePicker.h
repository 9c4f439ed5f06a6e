#pragma once
// What the three document-line pickers of the returns share: the returnable lines of one
// invoice with item and unit names, the quantity still to take back and its value, and
// the chosen line's Row_id as the result. Deleted lines are never offered: their stock was
// already reversed by the deletion.
#include <cstdint>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

struct TLinePickerQuery {
    std::string CaptionA, CaptionE;
    std::string LineTable;  // "Trans_b"
    std::string Remaining;  // "b.Qty_out - b.Qty_in"
    std::string Value;      // "(b.Price - b.Disc_a) * (b.Qty_out - b.Qty_in)"
    std::string EmptyA = "لاتوجد سجلات.";
    bool EmptyAborts = false;
};

class TDocumentLinePicker : public TListPickerForm {
public:
    TDocumentLinePicker(ui::TUniSession& session, std::string name, const TLinePickerQuery& query);

    // 0 until a line is chosen (and on an empty list).
    int32_t Row_id = 0;

    // The lines meeting the condition (on the line table "b"), the two toolbar boxes shown
    // only with the display flag.
    void LoadLines(std::string condition, db::Params values, bool display);

    ui::TUniLabel lblPrice{pnlTop, "lblPrice"};
    ui::TUniEdit edtPrice{pnlTop, "edtPrice"};
    ui::TUniLabel lblRejected{pnlTop, "lblRejected"};
    ui::TUniEdit edtRejected{pnlTop, "edtRejected"};

protected:
    void CopyResult() override;
};

}  // namespace tallyra
