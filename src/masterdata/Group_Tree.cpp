/*
 * Shows the item groups as a tree and adds, renames, deletes and finds them. A node's text carries
 * the group and parent numbers; ReadCurrentNode turns the selection into currentGroup_ and
 * currentParent_, which the buttons work from. Adding and editing share one panel: OpenEditPanel
 * notes what is edited, and OK runs SaveGroup and reloads the tree. The buttons' own checks only
 * answer early; SaveGroup and the delete's callback test again inside a transaction under one tree
 * lock, and those tests decide.
 */
#include "masterdata/Group_Tree.h"

#include <limits>

#include "common/ListPicker.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "lib/SearchText.h"
#include "lib/TextUtils.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "schema/Schema.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"
#include "shell/SessionSqlMain.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Group_Tree", "Items groups", "فئات الأصناف");
    RegisterMenuOpener("GroupTree", [] { GroupTree().Show(); });
});

}  // namespace

// Returns the lowest-numbered group whose name in the given language matches the text as a prefix,
// or 0, a number SaveGroup does not hand out since it starts at 1. A text that yields no condition
// also returns 0, as an empty Where would break the query.
int32_t FindGroupByName(const std::string& text, bool arabic) {
    db::Connection& db = UniMainModule().Conn.Db();
    db::Params values;
    std::string where = SearchPrefixCondition(db.Engine(), arabic ? "Group_name" : "Group_name_e", text, values);
    if (where.empty()) return 0;
    Variant id = db.Scalar("Select Group_id From IGroups Where " + where + " Order By Group_id Limit 1", values);
    return id.IsNothing() ? 0 : id.AsInt();
}

// Relies on the node text LoadGroupsTree writes: the group's number is taken from the whole text,
// the parent's from what follows the first colon. Both stay 0 without a node, and the parent stays
// 0 without a colon.
void GroupNodeKeys(const ui::TUniTreeNode* node, int32_t& groupId, int32_t& parentId) {
    groupId = parentId = 0;
    if (!node) return;
    const std::string& text = node->Text();
    groupId = TreeNodeKey(text);
    size_t first = text.find(':');
    if (first != std::string::npos) parentId = TreeNodeKey(text.substr(first + 1));
}

TGroupTree::TGroupTree(TUniMainModule& module) : ui::TUniForm(module, "GroupTree") {
    StaffGate(*this);
    SetClientSize(720, 520);  // the toolbar's six buttons
    KeyPreview = true;
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    int left = 6;
    const std::pair<ui::TUniButton*, int> tools[] = {{&btnDelete, 110}, {&btnAdd, 90},  {&btnAddMain, 180},
                                                     {&btnEdit, 120},   {&btnFind, 90}, {&btnClose, 90}};
    // Each button starts 4 pixels after the one before: the first at 6, the second at 6 + 110 + 4
    // = 120, and the last runs from 616 to 706, inside the width of 720.
    for (auto [button, width] : tools) {
        button->SetBounds(left, 6, width, 28);
        left += width + 4;
    }
    pnlEdit.Align = ui::alBottom;
    pnlEdit.Height = 110;
    pnlEdit.Visible = false;
    lblName.SetBounds(8, 10, 140, 20);
    edtName.SetBounds(150, 8, 300, 24);
    lblNameE.SetBounds(8, 40, 140, 20);
    edtNameE.SetBounds(150, 38, 300, 24);
    edtName.MaxLength = 100;
    edtNameE.MaxLength = 100;
    btnOk.SetBounds(260, 72, 110, 28);
    btnCancel.SetBounds(374, 72, 110, 28);
    tv.Align = ui::alClient;

    Setup.Caption(*this, "  فئات الأصناف", "  Items groups")
        .Caption(btnDelete, "إلغاء [Ctrl+Del]", "Delete [Ctrl+Del]")
        .Caption(btnAdd, "إضافة [F4]", "Add [F4]")
        .Caption(btnAddMain, "إضافة أصل جديد [Shift+F4]", "Add main group [Shift+F4]")
        .Caption(btnEdit, "تعديل [Ctrl+E]", "Edit [Ctrl+E]")
        .Caption(btnFind, "بحث [F3]", "Find [F3]")
        .Caption(btnClose, "خروج [ESC]", "Close [ESC]")
        .Caption(lblName, "اسم المجموعة", "Group name")
        .Caption(lblNameE, "اسم المجموعة بالانجليزية", "English Group name")
        .Caption(btnOk, "موافق [Enter]", "OK [Enter]")
        .Caption(btnCancel, "إهمال [ESC]", "Cancel [ESC]")
        .Holder(Fx);
    InitUniForm(*this, Setup);
    // Loaded before OnChange is set; LoadTree reads the current node itself, so the two numbers
    // are right from the start.
    LoadTree();

    tv.OnChange = [this](ui::TUniTreeNode*) { ReadCurrentNode(); };
    btnAddMain.OnClick = [this] { btnAddMainClick(); };
    btnAdd.OnClick = [this] { btnAddClick(); };
    btnEdit.OnClick = [this] { btnEditClick(); };
    btnDelete.OnClick = [this] { btnDeleteClick(); };
    btnFind.OnClick = [this] { btnFindClick(); };
    btnClose.OnClick = [this] { Close(); };
    btnOk.OnClick = [this] { btnOkClick(); };
    // The edit panel's OK saves a new group or a changed one: the right it needs then.
    DeclareWriteRights("Group_Tree", {{btnOk, [this] { return std::string(editedGroup_ == 0 ? "Add" : "Edit"); }}});
    btnCancel.OnClick = [this] { pnlEdit.Visible = false; };
    OnKeyDown = [this](ui::TKeyEvent& key) {
        bool plain = !key.Shift && !key.Ctrl && !key.Alt;
        if (pnlEdit.Visible()) {
            // The edit panel's keys are its own: the tree's shortcuts wait until it closes.
            key.Handled = true;
            // Enter is OK pressed: its click asks for the right OK needs.
            if (plain && key.Is("Enter")) btnOk.Click();
            if (plain && key.Is("Escape")) pnlEdit.Visible = false;
            return;
        }
        // Taken as handled before the action runs, and handed back only when no shortcut matches,
        // so that ordinary keys still reach the tree.
        key.Handled = true;
        if (key.Is("F4") && !key.Ctrl && !key.Alt)
            key.Shift ? btnAddMainClick() : btnAddClick();
        else if (key.Ctrl && key.Is("Delete"))
            btnDeleteClick();
        else if (key.Ctrl && (key.Is("e") || key.Is("E")))
            btnEditClick();
        else if (plain && key.Is("F3"))
            btnFindClick();
        else if (plain && key.Is("Escape"))
            Close();
        else
            key.Handled = false;
    };
}

void TGroupTree::LoadTree() {
    LoadGroupsTree(*this, tv);
    ReadCurrentNode();
}

void TGroupTree::ReadCurrentNode() { GroupNodeKeys(tv.Selected(), currentGroup_, currentParent_); }

void TGroupTree::SelectGroup(int32_t groupId) {
    tv.Select(FindTreeNodeByKey(groupId, tv));
    ReadCurrentNode();
}

// An editedGroup of 0 means a new group, and parent matters only then. The shown names are kept
// apart from the edit boxes because SaveGroup compares them with the table to detect another
// user's change.
void TGroupTree::OpenEditPanel(int32_t editedGroup, int32_t parent, const std::string& name, const std::string& nameE) {
    editedGroup_ = editedGroup;
    newParent_ = parent;
    shownName_ = name;
    shownNameE_ = nameE;
    edtName.Text = name;
    edtNameE.Text = nameE;
    pnlEdit.Visible = true;
    edtName.SetFocus();
}

void TGroupTree::btnAddMainClick() {
    if (!HasPermission("Group_Tree", "Add")) return;
    OpenEditPanel(0, 0, "", "");
}

void TGroupTree::btnAddClick() {
    if (!HasPermission("Group_Tree", "Add")) return;
    ReadCurrentNode();
    // Items hang on leaves only: a group holding items takes no sub-group.
    if (RecordExistsMain("Items", "Item_id", "Group_id = ?", {currentGroup_})) ShowErrorAbort(Fx.GetItem(3));
    OpenEditPanel(0, currentGroup_, "", "");
}

void TGroupTree::btnEditClick() {
    if (tv.Items().empty() || !HasPermission("Group_Tree", "Edit")) return;
    ReadCurrentNode();
    if (currentGroup_ == 0) ShowErrorAbort(Fx.GetItem(13));
    db::RecordSet row = UniMainModule().Conn.Db().Query(
        "Select Group_name, Group_name_e From IGroups Where Group_id = ?", {currentGroup_});
    // Another user may have deleted the group since the tree was loaded; the panel then stays
    // closed.
    if (row.Empty()) return;
    OpenEditPanel(currentGroup_, currentParent_, row.Value(0, 0).AsString(), row.Value(0, 1).AsString());
}

// A refusal in SaveGroup aborts this method too, so the panel stays open with the typed names.
void TGroupTree::btnOkClick() {
    SaveGroup(TrimCopy(edtName.Text()), TrimCopy(edtNameE.Text()));
    pnlEdit.Visible = false;
    LoadTree();
}

void TGroupTree::SaveGroup(std::string name, std::string nameE) {
    if (name.empty() && nameE.empty()) ShowErrorAbort(Fx.GetItem(10));
    // One name given serves for both languages, so neither column is stored blank.
    if (name.empty()) name = nameE;
    if (nameE.empty()) nameE = name;
    db::Connection& db = UniMainModule().Conn.Db();
    try {
        db::TransactionGuard unit(db);
        // The number and the parent are taken and checked under the tree's lock, inside the
        // unit that writes: the panel stays open while anything else may happen to the tree.
        db.LockForUnit(kGroupTreeLock);
        db::Params values;
        // Only Group_name is compared. The group's own number is left out, so saving it unchanged
        // is no duplicate; for a new group that number is 0 and no row is left out.
        std::string sameName = SameKeyCondition("Group_name", name, values);
        values.push_back(editedGroup_);
        if (db.Scalar("Select Count(*) From IGroups Where " + sameName + " And Group_id <> ?", values).AsInt() > 0)
            ShowErrorAbort(Fx.GetItem(11));
        // Zero updated rows means either that the names differ from those shown or that the group
        // is gone; the lookup after it picks the message. Coalesce is needed because in SQL a null
        // name equals nothing, not even another null.
        if (editedGroup_ != 0) {
            // Both names are written: a name another user changed since the panel read it
            // would be put back unseen.
            if (db.Execute("Update IGroups Set Group_name = ?, Group_name_e = ? Where Group_id = ? And "
                           "Coalesce(Group_name, '') = ? And Coalesce(Group_name_e, '') = ?",
                           {name, nameE, editedGroup_, shownName_, shownNameE_}) == 0)
                ShowErrorAbort(RecordExistsMain("IGroups", "Group_id", "Group_id = ?", {editedGroup_})
                                   ? ChangedByAnotherUserText()
                                   : Fx.GetItem(14));
        } else {
            if (newParent_ != 0) {
                if (!RecordExistsMain("IGroups", "Group_id", "Group_id = ?", {newParent_}))
                    ShowErrorAbort(Fx.GetItem(14));
                // Items hang on leaves only.
                if (RecordExistsMain("Items", "Item_id", "Group_id = ?", {newParent_})) ShowErrorAbort(Fx.GetItem(3));
            }
            // The lock keeps two sessions from taking the same number here. After 32767 the next
            // would be 32768, above int16_t, and is refused; the 64-bit variable lets the test
            // come before the narrowing. Deleting the highest group frees its number for the next
            // one.
            int64_t next = db.Scalar("Select Coalesce(Max(Group_id), 0) + 1 From IGroups").AsInt64();
            if (next > std::numeric_limits<int16_t>::max()) ShowErrorAbort(Fx.GetItem(12));
            db::Params row{int32_t(next), name, nameE};
            if (newParent_ == 0)
                row.push_back(Variant::Null());  // a main group
            else
                row.emplace_back(newParent_);
            db.Execute("Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (?, ?, ?, ?)", row);
            editedGroup_ = int32_t(next);
        }
        unit.Commit();
    } catch (const db::DbError& e) {
        // From the particular to the general: a unique violation gets the same text as the name
        // count above, a conflict gets its own, and the rest goes to the general failure report.
        if (db::IsUniqueViolation(e)) ShowErrorAbort(Fx.GetItem(11));
        if (db::IsConcurrencyConflict(e)) ShowErrorAbort(db::ConcurrencyConflictText(RTL()));
        ShowFailureAbort(nullptr, Name(), e);
    }
}

void TGroupTree::btnDeleteClick() {
    if (tv.Items().empty() || !HasPermission("Group_Tree", "Delete")) return;
    if (RecordExistsMain("IGroups", "Group_id", "Parent_id = ?", {currentGroup_})) ShowErrorAbort(Fx.GetItem(4));
    ReadCurrentNode();
    if (!tv.Selected()) ShowErrorAbort(Fx.GetItem(13));
    // Copied so that the callback deletes the group named in the question, even if the selection
    // has moved by the time the answer comes.
    int32_t group = currentGroup_;
    if (RecordExistsMain("Items", "Item_id", "Group_id = ?", {group})) ShowErrorAbort(Fx.GetItem(5));
    std::string text = Fx.GetItem(6) + "\n" + tv.Selected()->Text();
    ui::MessageDlg(text, ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [this, group](ui::TModalResult r) {
        if (r != ui::mrYes) return;
        // The right may have been taken while the question was open.
        RequireWriteRight("Group_Tree", "Delete");
        db::Connection& db = UniMainModule().Conn.Db();
        try {
            // Looked at again inside the deleting unit: a sub-group or an item may have come
            // while the question was open.
            db::TransactionGuard unit(db);
            // The same lock as in SaveGroup, so no sub-group can be added through this form
            // between the check and the delete.
            db.LockForUnit(kGroupTreeLock);
            if (RecordExistsMain("IGroups", "Group_id", "Parent_id = ?", {group})) ShowErrorAbort(Fx.GetItem(4));
            if (RecordExistsMain("Items", "Item_id", "Group_id = ?", {group})) ShowErrorAbort(Fx.GetItem(5));
            db.Execute("Delete From IGroups Where Group_id = ?", {group});
            unit.Commit();
        } catch (const db::DbError& e) {
            if (db::IsConcurrencyConflict(e)) ShowErrorAbort(db::ConcurrencyConflictText(RTL()));
            ShowFailureAbort(nullptr, Name(), e);
        }
        LoadTree();
    });
}

void TGroupTree::btnFindClick() {
    if (tv.Items().empty()) return;
    ShowTextPrompt(
        Fx.GetStrA(7), Fx.GetStrE(7),
        [this](const std::string& text) {
            int32_t id = FindGroupByName(text, RTL());
            // The table may hold a group the loaded tree does not show yet, for instance one
            // another user has just added. It is reported as not found, since SelectGroup needs a
            // node to select.
            if (id == 0 || !FindTreeNodeByKey(id, tv)) ShowErrorAbort(Fx.GetItem(9));
            SelectGroup(id);
        },
        schema::TextWidth("IGroups", "Group_name"));
}

TGroupTree& GroupTree() { return UniMainModule().Form<TGroupTree>(); }

}  // namespace tallyra
