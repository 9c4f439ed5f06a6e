/*
 * Shows the item groups as a tree and holds the key, parent key and text of the chosen node. The
 * constructor loads the tree before it connects the handlers; selection changes, OK and Find then
 * all go through ReadSelection, so the three result fields are set together. OK alone sets a modal
 * result.
 */
#include "masterdata/Select_Group.h"

#include "common/ListPicker.h"
#include "common/Messages.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "masterdata/Group_Tree.h"
#include "platform/rtl/Abort.h"
#include "schema/Schema.h"
#include "shell/MainModule.h"

namespace tallyra {

TUniFormSelectGroup::TUniFormSelectGroup(TUniMainModule& module) : ui::TUniForm(module, "FormSelectGroup") {
    StaffGate(*this);
    SetClientSize(420, 460);
    KeyPreview = true;
    tv.Align = ui::alClient;
    pnlBottom.Align = ui::alBottom;
    pnlBottom.Height = 44;
    btnFind.SetBounds(8, 8, 90, 28);
    btnOk.SetBounds(220, 8, 90, 28);
    btnCancel.SetBounds(318, 8, 90, 28);
    Setup.Caption(*this, "اختيار المجموعة", "Select group")
        .Caption(btnFind, "بحث", "Find")
        .Caption(btnOk, "موافق", "OK")
        .Caption(btnCancel, "إلغاء", "Cancel")
        .Holder(Fx);
    InitUniForm(*this, Setup, ui::bsDialog);

    LoadGroupsTree(*this, tv);
    // With no group there is nothing to choose: Abort leaves the constructor after the message,
    // before a handler is attached.
    if (tv.Items().empty()) {
        ShowMsg(nullptr, Fx.GetItem(1));
        Abort();
    }
    tv.OnChange = [this](ui::TUniTreeNode* node) { ReadSelection(node); };
    btnOk.OnClick = [this] { btnOkClick(); };
    // Callers act on OK only: Cancel closes without a result.
    btnCancel.OnClick = [this] { Close(); };
    btnFind.OnClick = [this] {
        ShowTextPrompt(
            Fx.GetStrA(3), Fx.GetStrE(3), [this](const std::string& text) { FindGroup(text); },
            schema::TextWidth("IGroups", "Group_name"));
    };
    OnKeyDown = [this](ui::TKeyEvent& key) {
        OkCancelKey(
            key, [this] { btnOkClick(); }, [this] { Close(); });
    };
}

void TUniFormSelectGroup::ReadSelection(const ui::TUniTreeNode* node) {
    int32_t group = 0, parent = 0;
    GroupNodeKeys(node, group, parent);
    SelectedGroupId = int16_t(group);
    SelectedParentId = int16_t(parent);
    SelectedNodeText = node ? node->Text() : std::string();
}

void TUniFormSelectGroup::btnOkClick() {
    // Read again from the tree, so the result does not depend on an earlier OnChange.
    ReadSelection(tv.Selected());
    // Only both keys at 0 count as no choice. The abort comes before the modal result is set, so
    // OK has no effect.
    if (SelectedGroupId == 0 && SelectedParentId == 0) ShowErrorAbort(Fx.GetItem(5));
    SetModalResult(ui::mrOk);
}

void TUniFormSelectGroup::FindGroup(const std::string& text) {
    int32_t id = FindGroupByName(text, RTL());
    // Id 0 means no name matched; it and an id without a node in the tree end in the same message.
    ui::TUniTreeNode* node = id ? FindTreeNodeByKey(id, tv) : nullptr;
    if (!node) ShowErrorAbort(Fx.GetItem(4));
    tv.Select(node);
    ReadSelection(node);
}

TUniFormSelectGroup& UniFormSelectGroup() { return UniMainModule().Form<TUniFormSelectGroup>(); }

}  // namespace tallyra
