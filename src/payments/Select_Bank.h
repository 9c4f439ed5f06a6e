#pragma once
// The bank picker of the cheque vouchers: code and name, sorted by number or name, found
// by either name ("*" stands for any run of characters: "*bank" finds a name holding
// "bank"). An empty list says "No records." and no picker opens.
#include <cstdint>
#include <functional>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;

class TUniFormSelectBank : public TListPickerForm {
public:
    explicit TUniFormSelectBank(TUniMainModule& module);

    // 0 until a bank is chosen.
    int16_t Bank_id = 0;
    std::string Bank_name, Bank_nameE;

protected:
    void CopyResult() override;
};

using TSelectBankCallback = std::function<void(TUniFormSelectBank&, ui::TModalResult)>;

// Every bank, or the active ones; an open bank picker is brought to the front and keeps
// its first caller. The callback reads Bank_id (0: no choice) and the names after OK.
void PickBank(bool activeOnly, TSelectBankCallback callback);

}  // namespace tallyra
