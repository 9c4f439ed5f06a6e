#pragma once
// Measurement units, edited in a grid. A unit some item lists keeps its number and names;
// a unit named anywhere (items, prices, document lines, custody) is not deleted.
#include "common/MasterListForm.h"

namespace tallyra {

class TUniMainModule;

class TListUnits : public TMasterListForm {
public:
    explicit TListUnits(TUniMainModule& module);

    ui::TUniButton btnFind{pnlTools, "btnFind"};

    // The first unit whose name starts with the text (Arabic names for Arabic text).
    void FindText(const std::string& text);

protected:
    void CheckRecord() override;
};

// The session's units screen (the Units menu entry).
TListUnits& ListUnits();

}  // namespace tallyra
