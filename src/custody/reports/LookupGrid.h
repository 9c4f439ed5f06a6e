#pragma once
// The small lookup lists of the assets edited in a grid (custody states, custody types,
// asset classes): a number given at the save, an Arabic and an English name (a blank one
// takes the other), Go to by number and Find by the start of a name. A row that other data
// names keeps its number and names and cannot be deleted.
#include <string>
#include <vector>

#include "common/MasterListForm.h"

namespace tallyra {

class TUniMainModule;

// What tells the lists apart.
struct TLookupGridList {
    std::string FormName, ScreenKey, Table, KeyColumn;
    std::string CaptionA, CaptionE;
    std::vector<TInUseRef> InUse;
    bool UniqueNames = false;  // no two rows share an Arabic or an English name
};

class TLookupGrid : public TMasterListForm {
public:
    ui::TUniButton btnFind{pnlTools, "btnFind"};

    // Find: the first row whose name (Arabic for Arabic text) starts with the text; "*"
    // stands for any run of characters.
    void FindText(const std::string& text);

protected:
    TLookupGrid(TUniMainModule& module, const TLookupGridList& list);
    void CheckRecord() override;
    // Go to by number, through the number prompt.
    void PromptGoto(const TGotoItem& item) override;

private:
    bool uniqueNames_;
};

}  // namespace tallyra
