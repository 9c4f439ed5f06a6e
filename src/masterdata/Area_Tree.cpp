/*
 * Shows the areas as a tree and lets staff add, rename, find and delete them. Buttons and shortcut
 * keys read the selected node into SelectedArea and SelectedParent, then hand the ids to a prompt
 * or question that is answered later. The answer asks for the right again, locks Areas in a
 * transaction, repeats the checks that may have gone stale, writes and commits. The tree is then
 * reloaded, which clears the selection. An id of 0 stands for no area, or for the parent of a
 * root.
 */
#include "masterdata/Area_Tree.h"

#include <limits>

#include "common/ListPicker.h"
#include "common/MasterListForm.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "lib/SearchText.h"
#include "masterdata/Group_Tree.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "schema/Schema.h"
#include "shell/MainModule.h"
#include "shell/SessionSqlMain.h"

namespace tallyra {

namespace {

// "Area_Tree" is also the key the right checks in this unit use, while the procedure and the form
// are called "AreaTree". The two spellings are separate keys, so changing one must not be carried
// over to the other.
const TRegistrar registration([] {
    RegisterScreen("Area_Tree", "Zones & Cities", "المدن والمناطق");
    RegisterProc("AreaTree", [] { OpenAreaTree(); });
});

// Ends the action when the right is missing, so the lines after a call run with the right granted.
void RequireRight(std::string_view action) { RequireScreenRight("Area_Tree", action); }

}  // namespace

int32_t FindAreaByName(const std::string& text) {
    std::string pattern = text;
    // "cai*" becomes "cai%" and finds Cairo. Text without a star has to match the whole name, so
    // "cai" finds nothing.
    for (char& c : pattern)
        if (c == '*') c = '%';
    try {
        // Folded as name searches fold them (letter case, the Arabic letter forms).
        db::Params values;
        // The condition holds placeholders and the text goes into values, so a quote in the typed
        // name cannot alter the SQL.
        const std::string where = SearchLikeCondition("Area_name", WildcardLikePattern(pattern), values);
        // Of several matches the lowest id wins, which keeps repeated searches on the same area.
        // No row gives 0, which cannot be a stored area's number because SaveArea starts at 1.
        Variant id = UniMainModule().Conn.Db().Scalar(
            "Select Area_id From Areas Where " + where + " Order By Area_id Limit 1", values);
        return id.IsNothing() ? 0 : id.AsInt();
    } catch (const db::DbError&) {
        // A database error gives the same answer as no match.
        return 0;
    }
}

TAreaTree::TAreaTree(TUniMainModule& module) : ui::TUniForm(module, "AreaTree") {
    StaffGate(*this);
    SetClientSize(480, 500);
    // Lets the form receive keys before the focused control does, which the OnKeyDown handler
    // below depends on.
    KeyPreview = true;
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    int left = 6;
    for (ui::TUniButton* b : {&btnRoot, &btnAdd, &btnEdit, &btnDel, &btnFind, &btnPrint, &btnClose}) {
        // Seven buttons 64 wide at steps of 66 start at 6 and end at 466, inside the client width
        // of 480. An eighth would not fit.
        b->SetBounds(left, 6, 64, 28);
        left += 66;
    }
    // Hidden after the layout, so its place between Find and Close stays empty.
    btnPrint.Visible = false;
    Tree.Align = ui::alClient;
    Setup.Caption(*this, "  المدن والمناطق", "  Zones & Cities")
        .Caption(btnRoot, "أصل جديد", "New root")
        .Caption(btnAdd, "إضافة", "Add")
        .Caption(btnEdit, "تعديل", "Edit")
        .Caption(btnDel, "إلغاء", "Delete")
        .Caption(btnFind, "بحث", "Find")
        .Caption(btnClose, "خروج", "Close")
        .Holder(Fx);
    // Comes after the captions and the holder are listed in Setup, since it works from that list.
    InitUniForm(*this, Setup);
    LoadTree();
    // Attached after the first load, so filling the tree does not run the handler.
    Tree.OnChange = [this](ui::TUniTreeNode*) { ReadSelectedNode(); };
    btnRoot.OnClick = [this] {
        if (HasPermission("Area_Tree", "Add")) AreaEdit(0, 0);
    };
    btnAdd.OnClick = [this] {
        RequireRight("Add");
        ReadSelectedNode();
        AreaEdit(SelectedArea, 0);
    };
    btnEdit.OnClick = [this] {
        if (Tree.Items().empty()) return;
        RequireRight("Edit");
        ReadSelectedNode();
        // Passing 0 on would make AreaEdit add a new area instead of renaming one.
        if (SelectedArea == 0) return;
        AreaEdit(SelectedParent, SelectedArea);
    };
    btnDel.OnClick = [this] { btnDelClick(); };
    btnFind.OnClick = [this] {
        if (Tree.Items().empty()) return;
        ShowTextPrompt(
            Fx.GetStrA(5), Fx.GetStrE(5), [this](const std::string& text) { FindText(text); },
            schema::TextWidth("Areas", "Area_name"));
    };
    btnClose.OnClick = [this] { Close(); };
    OnKeyDown = [this](ui::TKeyEvent& key) {
        bool plain = !key.Shift && !key.Ctrl && !key.Alt;
        // Assumed handled until the last branch says otherwise, so unclaimed keys go on to the
        // focused control. The shortcuts run the same handlers as the buttons and so meet the same
        // checks.
        key.Handled = true;
        // F4 adds under the selected area and Shift+F4 adds a root. With Ctrl or Alt held, F4
        // falls through unhandled.
        if (key.Is("F4") && !key.Ctrl && !key.Alt)
            key.Shift ? btnRoot.OnClick() : btnAdd.OnClick();
        else if (key.Ctrl && key.Is("Delete"))
            btnDelClick();
        else if (key.Ctrl && (key.Is("e") || key.Is("E")))
            btnEdit.OnClick();
        else if (plain && key.Is("F3"))
            btnFind.OnClick();
        else if (plain && key.Is("Escape"))
            Close();
        else
            key.Handled = false;
    };
}

void TAreaTree::LoadTree() {
    LoadAreasTree(*this, Tree);
    // Cleared after loading, so ids set by change events during the load do not remain.
    SelectedArea = SelectedParent = 0;
}

void TAreaTree::ReadSelectedNode() { GroupNodeKeys(Tree.Selected(), SelectedArea, SelectedParent); }

void TAreaTree::SelectArea(int32_t area) {
    Tree.Select(FindTreeNodeByKey(area, Tree));
    // Read here explicitly, so the fields are right whether or not selecting from code raises
    // OnChange.
    ReadSelectedNode();
}

bool TAreaTree::IsRecordInUse(int32_t area) { return DCountMain("Customers", "Area_id = ?", {area}) > 0; }

// The ids are captured by value because the prompt answers after this method has returned, when
// the selection may have moved. With a nonzero area the name is changed and parent goes unused.
void TAreaTree::AreaEdit(int32_t parent, int32_t area) {
    std::string titleA = "اسم المدينة أو المنطقة", titleE = "Name";
    ShowTextPrompt(
        titleA, titleE, [this, parent, area](const std::string& text) { SaveArea(parent, area, text); },
        schema::TextWidth("Areas", "Area_name"));
}

void TAreaTree::SaveArea(int32_t parent, int32_t area, const std::string& typed) {
    // The prompt stayed open: the right its button asked for is asked again.
    RequireRight(area == 0 ? "Add" : "Edit");
    // Trimmed before the check, so a name of blanks counts as empty and is refused.
    std::string name = TrimCopy(typed);
    if (name.empty()) ShowErrorAbort(Fx.GetItem(7));
    db::Connection& db = UniMainModule().Conn.Db();
    try {
        // A refusal or error below leaves without Commit, and the guard then undoes the unit.
        db::TransactionGuard unit(db);
        // Taken before the name check and the Max query. Otherwise two sessions could both find a
        // name free or compute the same next number.
        db.LockForUnit("Areas");
        db::Params values;
        std::string sameName = SameKeyCondition("Area_name", name, values);
        // Pushed last because its placeholder ends the statement. Excluding the area itself lets
        // area 2 go from "Nasr City" to "Nasr city", while "cairo" still clashes with area 1. For
        // a new area, 0 excludes no row.
        values.push_back(area);
        if (db.Scalar("Select Count(*) From Areas Where " + sameName + " And Area_id <> ?", values).AsInt() > 0)
            ShowErrorAbort(Fx.GetItem(8));
        if (area != 0) {
            // Parent_id is left alone, so renaming cannot move an area within the tree.
            db.Execute("Update Areas Set Area_name = ? Where Area_id = ?", {name, area});
        } else {
            // The prompt stays open while the tree may change: a parent deleted meanwhile
            // would leave the new area hanging under nothing.
            if (parent != 0 && db.Scalar("Select Count(*) From Areas Where Area_id = ?", {parent}).AsInt() == 0)
                ShowErrorAbort(Fx.GetItem(10));
            // An empty table gives 1. Gaps are not filled, but the number of a deleted last area
            // returns: after deleting 3 with 2 the highest left, the next area is 3 again.
            int64_t next = db.Scalar("Select Coalesce(Max(Area_id), 0) + 1 From Areas").AsInt64();
            // The last number allowed is 32767; 32768 is refused before anything is inserted.
            if (next > std::numeric_limits<int16_t>::max()) ShowErrorAbort(Fx.GetItem(9));
            db::Params row{int32_t(next), name};
            // Roots are stored with Null, not with the 0 used in memory.
            if (parent == 0)
                row.push_back(Variant::Null());  // a root area
            else
                row.emplace_back(parent);
            db.Execute("Insert Into Areas (Area_id, Area_name, Parent_id) Values (?, ?, ?)", row);
        }
        unit.Commit();
    } catch (const db::DbError& e) {
        // A uniqueness clash raised by the database gets the same text as the name check above.
        if (db::IsUniqueViolation(e)) ShowErrorAbort(Fx.GetItem(8));
        ShowFailureAbort(nullptr, Name(), e);
    }
    LoadTree();
}

void TAreaTree::btnDelClick() {
    if (Tree.Items().empty()) return;
    RequireRight("Delete");
    ReadSelectedNode();
    // Copied so that the later answer deletes the area the question named, even if the selection
    // has changed by then.
    int32_t area = SelectedArea;
    if (!Tree.Selected() || RecordExistsMain("Areas", "Area_id", "Parent_id = ?", {area}))
        ShowErrorAbort(Fx.GetItem(1));
    // This early check spares the user a question that could not succeed; the count inside the
    // transaction is the one that decides.
    if (IsRecordInUse(area)) ShowErrorAbort(Fx.GetItem(2));
    ui::MessageDlg(Fx.GetItem(3) + Tree.Selected()->Text(), ui::mtConfirmation, {ui::mrYes, ui::mrNo},
                   [this, area](ui::TModalResult r) {
                       if (r != ui::mrYes) return;
                       RequireRight("Delete");
                       db::Connection& db = UniMainModule().Conn.Db();
                       try {
                           // Checked again inside the unit: a customer or a child may have
                           // come meanwhile.
                           db::TransactionGuard unit(db);
                           // Locked before the counts, so a session saving a child through
                           // SaveArea has to wait until this unit ends.
                           db.LockForUnit("Areas");
                           if (db.Scalar("Select Count(*) From Areas Where Parent_id = ?", {area}).AsInt() > 0)
                               ShowErrorAbort(Fx.GetItem(1));
                           if (db.Scalar("Select Count(*) From Customers Where Area_id = ?", {area}).AsInt() > 0)
                               ShowErrorAbort(Fx.GetItem(2));
                           db.Execute("Delete From Areas Where Area_id = ?", {area});
                           unit.Commit();
                       } catch (const db::DbError& e) {
                           ShowFailureAbort(nullptr, Name(), e);
                       }
                       // Reached after a successful commit, since the error paths end the action.
                       LoadTree();
                   });
}

void TAreaTree::FindText(const std::string& text) {
    int32_t area = FindAreaByName(text);
    // An area added by another session after the last load is in the table but not in this tree,
    // so it is reported as not found.
    if (area == 0 || !FindTreeNodeByKey(area, Tree)) ShowErrorAbort(Fx.GetItem(6));
    SelectArea(area);
}

TAreaTree& OpenAreaTree() {
    // Checked before the form is requested, so a refused user does not cause it to be built.
    CheckOpenPermission("Area_Tree");
    TAreaTree& form = UniMainModule().Form<TAreaTree>();
    form.Show();
    return form;
}

}  // namespace tallyra
