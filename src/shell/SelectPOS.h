#pragma once
// The point-of-sale picker of the settings screen: the terminals not yet bound to a
// machine (no serial), found by name.
#include <cstdint>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniFormSelectPOS : public TListPickerForm {
public:
    explicit TUniFormSelectPOS(ui::TUniSession& session);

    int32_t POS_id = 0;
    std::string POS_name;

protected:
    void CopyResult() override;
};

// The session's picker.
TUniFormSelectPOS& SelectPOS();

}  // namespace tallyra
