#pragma once
// The receipt's options: the roll's width and the three header and three footer lines of
// the till's receipt. Saving re-lays out the receipt layout ("443", the session language's
// file) for the width and writes it as the session's own copy, which the receipt print
// loads first, then keeps the options in the settings (rows 204 to 210).
//
// The layout's named texts and its lines are placed across the usable width of the roll
// (the roll less 10 pixels each side): headers, footers and lines over all of it, the
// totals' values and captions in halves, the cashier in two thirds and a third, the lines'
// columns in 3/16, 2/16, 3/16 and the rest. The positions are the Arabic (right-to-left)
// layout's; an English layout takes them mirrored inside the usable width. Every other
// object stays where it is.
#include <optional>
#include <string>
#include <string_view>

#include "common/AppSettings.h"
#include "common/FormSetup.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

namespace report {
struct Layout;
}

// The receipt width typed: a whole number of millimetres from 40 to 120, else nothing.
std::optional<int> ParseReceiptWidth(std::string_view text);

// Lays the first page of the layout out for a roll widthMm wide (its page then widthMm
// wide, margins 0). rightToLeft: the Arabic positions, else mirrored. Throws
// std::runtime_error naming an object whose top or height is not a whole number.
void LayoutReceiptPage(report::Layout& layout, int widthMm, bool rightToLeft);

class TRecieptOptions : public ui::TUniForm {
public:
    explicit TRecieptOptions(TUniMainModule& module);

    ui::TUniPanel pnlButtons{*this, "pnlButtons"};
    ui::TUniButton btnSave{pnlButtons, "btnSave"}, btnCancel{pnlButtons, "btnCancel"},
        btnPreview{pnlButtons, "btnPreview"}, btnDefault{pnlButtons, "btnDefault"};
    ui::TUniLabel lblWidth{*this, "lblWidth"}, lblHeader1{*this, "lblHeader1"}, lblHeader2{*this, "lblHeader2"},
        lblHeader3{*this, "lblHeader3"}, lblFooter1{*this, "lblFooter1"}, lblFooter2{*this, "lblFooter2"},
        lblFooter3{*this, "lblFooter3"};
    ui::TUniEdit edWidth{*this, "edWidth"}, edHeader1{*this, "edHeader1"}, edHeader2{*this, "edHeader2"},
        edHeader3{*this, "edHeader3"}, edFooter1{*this, "edFooter1"}, edFooter2{*this, "edFooter2"},
        edFooter3{*this, "edFooter3"};

    // The settings into the boxes.
    void LoadOptions();
    // Re-lays out the session's receipt layout for the typed width, writes it, then saves
    // the options; false after telling the user why not (nothing written then).
    bool ApplyReceiptWidth();
    void Save();
    void Preview();
    void Default();

private:
    TUniMainModule& module_;
    // The settings as the boxes were filled: the save writes only what differs from them.
    TAppSetupDataRec shown_;
    TFormSetup Setup{*this};
};

// The command's routine: the form when the user may open "Reciept_Options".
void OpenRecieptOptions();

}  // namespace tallyra
