#pragma once
// The conversion screens of the purchasing chain (an order into an invoice, an offer into an
// order): the open source documents with their number, date and vendor in a read-only grid,
// a Post button and Close; the list is read again whenever the screen is activated. A
// member supplies the list's query (OpenLists) and the conversion (btnPostClick).
#include <string>

#include "common/FormSetup.h"
#include "common/QueryWindowSource.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

// The texts of a conversion screen: its caption, the number column's title, the Post button.
struct TSourceListTexts {
    std::string CaptionA, CaptionE, NumberA, NumberE, PostA, PostE;
    int PostWidth = 90;
};

class TPurchaseSourceList : public ui::TUniForm {
public:
    TQueryWindowSource List;
    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnPost{pnlTools, "btnPost"}, btnClose{pnlTools, "btnClose"};
    ui::TUniDBGrid G{*this, "G"};

    // Reads the open documents again.
    virtual void OpenLists() = 0;
    virtual void btnPostClick() = 0;

protected:
    TPurchaseSourceList(TUniMainModule& module, std::string name);
    // Last in the member's constructor: the grid's columns (Trans_id, the date as text in
    // the calculated field dateField, the vendor's name), the texts with the member's
    // numbered ones, the form's set-up, then the list read.
    void InitList(const TSourceListTexts& texts, Tx60MsgHolder& holder, const std::string& dateField);
    TFormSetup Setup{*this};
};

}  // namespace tallyra
