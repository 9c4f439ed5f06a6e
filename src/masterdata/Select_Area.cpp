/*
 * Shows the areas as a tree and hands the selected one to the caller. Each change of selection is
 * copied into Area_id and Parent_id, which the callback reads after mrOk. A search by name selects
 * the node it finds and copies its keys the same way.
 */
#include "masterdata/Select_Area.h"

#include "common/ListPicker.h"
#include "common/Messages.h"
#include "common/TreesAndLists.h"
#include "masterdata/Area_Tree.h"
#include "masterdata/Group_Tree.h"
#include "schema/Schema.h"
#include "shell/MainModule.h"

namespace tallyra {

TUniFormSelectArea::TUniFormSelectArea(TUniMainModule& module) : ui::TUniForm(module, "UniFormSelectArea") {
    SetClientSize(400, 460);
    // Lets the form's key handler see Enter and Esc while the tree or a button has the focus.
    KeyPreview = true;
    Tree.Align = ui::alClient;
    pnlBottom.Align = ui::alBottom;
    pnlBottom.Height = 44;
    btnFind.SetBounds(8, 8, 90, 28);
    btnOk.SetBounds(200, 8, 90, 28);
    btnCancel.SetBounds(298, 8, 90, 28);
    Setup.Caption(*this, "اختيار المنطقة", "Select Area")
        .Caption(btnFind, "بحث", "Find")
        .Caption(btnOk, "موافق", "OK")
        .Caption(btnCancel, "إلغاء", "Cancel")
        .Holder(Fx);
    InitUniForm(*this, Setup, ui::bsDialog);
    Tree.OnChange = [this](ui::TUniTreeNode*) { ReadSelection(); };
    btnOk.OnClick = [this] { btnOkClick(); };
    btnCancel.OnClick = [this] { Close(); };
    btnFind.OnClick = [this] {
        ShowTextPrompt(
            Fx.GetStrA(3), Fx.GetStrE(3), [this](const std::string& text) { FindText(text); },
            schema::TextWidth("Areas", "Area_name"));
    };
    OnKeyDown = [this](ui::TKeyEvent& key) {
        OkCancelKey(
            key, [this] { btnOkClick(); }, [this] { Close(); });
    };
}

void TUniFormSelectArea::LoadTree() {
    LoadAreasTree(*this, Tree);
    // Cleared after loading, so that a choice from an earlier showing is not handed back.
    Area_id = Parent_id = 0;
}

void TUniFormSelectArea::ReadSelection() {
    int32_t area = 0, parent = 0;
    GroupNodeKeys(Tree.Selected(), area, parent);
    Area_id = int16_t(area);
    Parent_id = int16_t(parent);
}

void TUniFormSelectArea::btnOkClick() {
    // With bit 0 clear, OK does nothing and the picker stays open: flags 1 and 3 allow a choice, 0
    // and 2 do not.
    if (Flags & 1) SetModalResult(ui::mrOk);
}

void TUniFormSelectArea::FindText(const std::string& text) {
    int32_t area = FindAreaByName(text);
    ui::TUniTreeNode* node = area ? FindTreeNodeByKey(area, Tree) : nullptr;
    // Ends the action here, so the current selection stays and Select below never gets a null
    // node.
    if (!node) ShowErrorAbort(Fx.GetItem(4));
    Tree.Select(node);
    ReadSelection();
}

int ShowSelectArea(std::function<void(TUniFormSelectArea&, ui::TModalResult)> callback, uint8_t flags) {
    TUniFormSelectArea& picker = UniMainModule().Form<TUniFormSelectArea>();
    // The form is reused within the session, so flags and tree are set before each showing.
    picker.Flags = flags;
    picker.LoadTree();
    picker.ShowModal([&picker, callback = std::move(callback)](ui::TModalResult r) {
        if (callback) callback(picker, r);
    });
    return 0;
}

}  // namespace tallyra
