#pragma once
// The point-of-sale invoice search the return opens: this terminal's live sales that still
// have a line not wholly returned, narrowed to one date and to items (a code, a list
// "A1,B2" or a range "A1-A9" of codes, as typed, bound) and one unit of those items. OK (or
// a double click) hands the chosen sale's number, store and terminal back; Browse (Space in
// the list) shows its lines. The list reads one window of rows at a time, so a year of
// sales opens at once. Nothing here writes.
#include <cstdint>
#include <functional>
#include <string>

#include "common/FormSetup.h"
#include "common/QueryWindowSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"
#include "pos/PosCash.h"

namespace tallyra {

class TUniMainModule;

class TSearchPOsSalesInvoiceForm : public ui::TUniForm {
public:
    explicit TSearchPOsSalesInvoiceForm(TUniMainModule& module);

    TQueryWindowSource List;
    ui::TUniPanel pnlTop{*this, "pnlTop"};
    ui::TUniLabel lblDate{pnlTop, "lblDate"}, lblItem{pnlTop, "lblItem"}, lblUnit{pnlTop, "lblUnit"},
        xItemName{pnlTop, "xItemName"};
    ui::TUniEdit xDate{pnlTop, "xDate"}, xItem{pnlTop, "xItem"}, xUnit{pnlTop, "xUnit"};
    ui::TUniButton btnDate{pnlTop, "btnDate"}, btnItem{pnlTop, "btnItem"};
    ui::TUniPanel pnlBottom{*this, "pnlBottom"};
    ui::TUniButton btnOk{pnlBottom, "btnOk"}, btnBrowse{pnlBottom, "btnBrowse"}, btnCancel{pnlBottom, "btnCancel"};
    ui::TUniDBGrid G{*this, "G"};

    // The chosen sale; 0 when nothing was chosen (or the list was empty).
    int32_t Trans_id = 0;
    int16_t Store_id = 0, Cashier_id = 0;

    // Reads the list again with the date, item text and unit as they stand; a text that is
    // no list of codes shows why and leaves the list as it was.
    void ApplySearch();
    // The filters, each applied at once (0 / "" clears it). A new item text clears the
    // unit; a barcode becomes its item's code.
    void SetDate(int32_t yyyymmdd);
    void SetItemText(const std::string& text);
    // A code chosen in the picker: appended after a "," (directly after a trailing "-").
    void AppendItem(const std::string& code);
    // Only while an item name is shown (one item typed).
    void SetUnit(int16_t unitId);
    int32_t Date() const { return date_; }
    int16_t Unit() const { return unit_; }

    void Choose();
    void CancelChoice();
    void Browse();

private:
    void PickDate();
    void PickItem();
    void PickUnit();
    void ShowItemName();

    int32_t date_ = 0;
    int16_t unit_ = 0;
    bool itemGuard_ = false;
    TFormSetup Setup{*this};
};

using TPOSInvoiceSearchCallback = std::function<void(TSearchPOsSalesInvoiceForm&, ui::TModalResult)>;

// The session's search, its result cleared and its list read, shown modally.
void ShowPOSInvoiceSearch(TPOSInvoiceSearchCallback callback);

}  // namespace tallyra
