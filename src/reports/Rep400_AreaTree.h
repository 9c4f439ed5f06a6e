#pragma once
// The zones and cities tree: every area once, each under its parent, indented by its
// depth, printed at once without criteria.
#include <cstdint>
#include <vector>

#include "platform/db/RecordSet.h"
#include "reports/DocumentPrint.h"

namespace tallyra {

// The areas in the order the tree prints them: depth first from the areas whose parent is
// 0, empty or not an area, children in the order read (by number), each row with its
// columns and CurLevel (its depth, 0 at the top) and HasItems (rows follow it one level
// deeper). Areas whose parents run in a loop reach no top; each of those prints once,
// after the tree at level 0, with what hangs below it, and is named in Loop. Linear in the
// areas; no recursion, however deep the tree.
struct TAreaTreeOrder {
    db::RecordSet Rows;
    std::vector<int64_t> Loop;
};
// areas: the columns Area_id and Parent_id among others, ordered by parent, then number.
TAreaTreeOrder AreaTreeRows(const db::RecordSet& areas);

// Silent right "Rep400_AreaTree"; the dataset "db": AreaTreeRows of every area (Area_id,
// Parent_id, Area_name, CurLevel, HasItems), a loop written to the application log; layout
// "400" on the ReceiptPrinter setting.
TDocumentPrint Rep400Print();
bool PrintRep400();
// The command "PrintRep400_": only whether the user may open the tree; prints nothing.
bool PrintRep400_();

}  // namespace tallyra
