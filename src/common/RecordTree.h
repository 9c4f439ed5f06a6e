#pragma once
// A tree of a record browser's records beside them (departments, locations: each row names
// its parent, 0 at the top), the nodes' data being the records' keys. Choosing a node moves
// to its record, a pending change saved first as moving off a record does; Main starts a
// top-level record and Add one under the current record (a top-level one while there is
// none); ShowCurrent selects the current record's node. Esc closes the form unless a record
// is being edited or added.
//
//     TRecordTree Tree{*this, Firms};                     // after the tree, in the member
//     void SetDefaults() override { SetField("Parent_id", Tree.CurParent); }
#include <cstdint>

#include "common/MasterListForm.h"
#include "platform/ui/Tree.h"

namespace tallyra {

class TRecordTree {
public:
    TRecordTree(TMasterListForm& form, ui::TUniTreeView& tree);

    // The parent the next new record gets.
    int32_t CurParent = 0;

    void MainClick();
    void AddClick();
    // The record of that key becomes current.
    void Choose(int32_t key);
    // Selects the current record's node, when a record is shown and not being edited.
    void ShowCurrent();

private:
    TMasterListForm& form_;
    ui::TUniTreeView& tree_;
};

}  // namespace tallyra
