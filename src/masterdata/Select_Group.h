#pragma once
// The item-group picker: the tree of every group; any group can be chosen, main or leaf.
#include <cstdint>
#include <functional>
#include <string>

#include "common/FormSetup.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Tree.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TUniFormSelectGroup : public ui::TUniForm {
public:
    // Staff only; an empty IGroups table shows "No records." and the picker closes.
    explicit TUniFormSelectGroup(TUniMainModule& module);

    int16_t SelectedGroupId = 0;
    int16_t SelectedParentId = 0;
    std::string SelectedNodeText;

    ui::TUniTreeView tv{*this, "tv"};
    ui::TUniPanel pnlBottom{*this, "pnlBottom"};
    ui::TUniButton btnFind{pnlBottom, "btnFind"};
    ui::TUniButton btnOk{pnlBottom, "btnOk"};
    ui::TUniButton btnCancel{pnlBottom, "btnCancel"};
    Tx60MsgHolder Fx{"Fx",
                     {
                         {1, "لاتوجد بيانات مسجلة.", "No records."},
                         {3, "الاسم", "Name"},
                         {4, "لاتوجد بيانات تماثل هذا الإسم.", "Not matched name found."},
                         {5, "من فضلك اختر المجموعة اولا", "Please select node first"},
                     }};

    // Selects the first group whose name starts with the text; "Not matched name found."
    // when none.
    void FindGroup(const std::string& text);

private:
    void ReadSelection(const ui::TUniTreeNode* node);
    void btnOkClick();
    TFormSetup Setup{*this};
};

TUniFormSelectGroup& UniFormSelectGroup();

}  // namespace tallyra
