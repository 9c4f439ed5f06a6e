#pragma once
// Zones and cities as a tree: zones at the root, cities and districts under them. Customers
// name their area. Names are unique without regard to case.
#include <cstdint>
#include <string>

#include "common/FormSetup.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Tree.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

// The first area whose name matches the text, every "*" a wildcard, without regard to
// case; 0 when none.
int32_t FindAreaByName(const std::string& text);

class TAreaTree : public ui::TUniForm {
public:
    explicit TAreaTree(TUniMainModule& module);

    // Asks for a name; a new area under the parent (area 0) or the area renamed.
    void AreaEdit(int32_t parent, int32_t area);
    // Saves a name as AreaEdit's prompt does on OK and reloads the tree; refusals show their
    // text and store nothing.
    void SaveArea(int32_t parent, int32_t area, const std::string& typed);
    void ReadSelectedNode();
    bool IsRecordInUse(int32_t area);
    void SelectArea(int32_t area);
    void FindText(const std::string& text);

    int32_t SelectedArea = 0, SelectedParent = 0;

    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnRoot{pnlTools, "btnRoot"};
    ui::TUniButton btnAdd{pnlTools, "btnAdd"};
    ui::TUniButton btnEdit{pnlTools, "btnEdit"};
    ui::TUniButton btnDel{pnlTools, "btnDel"};
    ui::TUniButton btnFind{pnlTools, "btnFind"};
    ui::TUniButton btnPrint{pnlTools, "btnPrint"};
    ui::TUniButton btnClose{pnlTools, "btnClose"};
    ui::TUniTreeView Tree{*this, "Tree"};

    Tx60MsgHolder Fx{
        "Fx",
        {
            {1, "لا يمكن حذف هذا الفرع لأن له فروعا. احذف الفروع أولا.",
             "Can't delete this node because it has children. Please delete children first."},
            {2, "لا يمكن حذف هذا السجل لأنه مستخدم.", "Can't delete this record because it is already deployed."},
            {3, "سيتم حذف الفرع التالي:", "Attempt to delete the following branch:"},
            {5, "الاسم", "Name"},
            {6, "لاتوجد بيانات تماثل هذا الإسم.", "Not matched name found."},
            {7, "اكتب اسم المدينة أو المنطقة.", "Enter the area's name."},
            {8, "هذا الاسم مستخدم لمنطقة أخرى.", "This name is already used by another area."},
            {9, "لا توجد أرقام متاحة لمنطقة جديدة.", "No more area numbers are available."},
            {10, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
        }};

private:
    void LoadTree();
    void btnDelClick();
    TFormSetup Setup{*this};
};

TAreaTree& OpenAreaTree();

}  // namespace tallyra
