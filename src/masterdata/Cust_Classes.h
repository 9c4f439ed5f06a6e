#pragma once
// Customer classes and their discount percent, edited in a grid.
#include "common/MasterListForm.h"

namespace tallyra {

class TUniMainModule;

class TCustClasses : public TMasterListForm {
public:
    explicit TCustClasses(TUniMainModule& module);

protected:
    void SetDefaults() override;
    void CheckRecord() override;
};

TCustClasses& OpenCustClasses();

}  // namespace tallyra
