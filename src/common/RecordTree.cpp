/*
 * Keeps a tree and a record form in step: a chosen node moves the form to its record, and
 * ShowCurrent selects the node of the form's record. The two add commands set CurParent before
 * AddRecord, so that the new record's defaults can read it.
 */
#include "common/RecordTree.h"

#include "common/FieldConversions.h"
#include "common/TreesAndLists.h"

namespace tallyra {

TRecordTree::TRecordTree(TMasterListForm& form, ui::TUniTreeView& tree) : form_(form), tree_(tree) {
    form.KeyPreview = true;
    // Both handlers capture this object, so it must stay at its address for as long as they can
    // fire.
    form.OnKeyDown = [this](ui::TKeyEvent& key) {
        if (key.Is("Escape") && !key.Shift && !key.Ctrl && !key.Alt &&
            form_.DataSet().State() == TDataSetState::dsBrowse) {
            key.Handled = true;
            form_.Close();
        }
    };
    tree.OnChange = [this](ui::TUniTreeNode* node) {
        if (node) Choose(node->Data().AsInt());
    };
}

void TRecordTree::MainClick() {
    if (!form_.DataSet().Active()) return;
    CurParent = 0;
    form_.AddRecord();
}

void TRecordTree::AddClick() {
    Tx60ADODataSet& db = form_.DataSet();
    if (!db.Active()) return;
    // Outside browse state the current record may be one not yet saved, so CurParent keeps its
    // earlier value.
    if (db.State() == TDataSetState::dsBrowse)
        CurParent = db.IsEmpty() ? 0 : FieldAsInt(db.FieldByName(form_.Member().KeyColumn));
    form_.AddRecord();
}

void TRecordTree::Choose(int32_t key) {
    // Comes before the move: if it throws, Locate is not reached.
    form_.LeaveRecord();
    form_.DataSet().Locate(form_.Member().KeyColumn, Variant(key));
}

void TRecordTree::ShowCurrent() {
    Tx60ADODataSet& db = form_.DataSet();
    if (!db.Active() || db.IsEmpty() || db.State() != TDataSetState::dsBrowse) return;
    tree_.Select(FindTreeNodeByKey(FieldAsInt(db.FieldByName(form_.Member().KeyColumn)), tree_));
}

}  // namespace tallyra
