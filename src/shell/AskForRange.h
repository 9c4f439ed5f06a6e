#pragma once
// The date-range dialog of the user log's Clear Log: From and To, each picked with the
// calendar, both starting at today.
#include <functional>

#include "common/FormSetup.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TAskForRangeF : public ui::TUniForm {
public:
    explicit TAskForRangeF(ui::TUniSession& session);

    int32_t DateFrom = 0, DateTo = 0;  // yyyymmdd
    // The text a box shows for a date: yyyy/mm/dd in an Arabic session, dd/mm/yyyy otherwise.
    std::string DateText(int32_t date) const;

    ui::TUniLabel lblFrom{*this, "lblFrom"}, lblTo{*this, "lblTo"};
    ui::TUniEdit xDateFrom{*this, "xDateFrom"}, xDateTo{*this, "xDateTo"};
    ui::TUniButton btnFrom{*this, "btnFrom"}, btnTo{*this, "btnTo"};
    ui::TUniButton btnOk{*this, "btnOk"}, btnCancel{*this, "btnCancel"};

private:
    void PickDate(int32_t& value, ui::TUniEdit& box);
    TFormSetup Setup{*this};
};

// Shows the dialog modally; the callback gets the result and the dialog's values.
bool AskForDateRange(std::function<void(TAskForRangeF&, ui::TModalResult)> callback);

}  // namespace tallyra
