/*
 * Builds one list of the items screen and sets its toolbar by the dataset's state. The constructor
 * wires Add, Delete and Cancel, but not Save. OpenFor must have run before Add or Delete can be
 * enabled, because UpdateButtons tests ds.Active(). Nothing here calls UpdateButtons, so the owner
 * calls it after each change of state.
 */
#include "masterdata/ItemDetailList.h"

#include "lib/Tx11AdoConnection.h"

namespace tallyra {

TItemDetailList::TItemDetailList(ui::TUniControl& page, const std::string& name, Tx11AdoConnection& conn,
                                 std::string sql, std::string updateTable, std::string keyFields)
    : ds(&conn),
      bar(page, "bar_" + name),
      btnAdd(bar, "btnAdd_" + name),
      btnDel(bar, "btnDel_" + name),
      btnSave(bar, "btnSave_" + name),
      btnCancel(bar, "btnCancel_" + name),
      grid(page, "grid_" + name),
      sql_(std::move(sql)) {
    ds.Name = name;
    ds.UpdateTable = std::move(updateTable);
    ds.KeyFields = std::move(keyFields);
    bar.Align = ui::alTop;
    bar.Height = 34;
    int left = 4;
    for (ui::TUniButton* b : {&btnAdd, &btnDel, &btnSave, &btnCancel}) {
        // Left edges run 4, 88, 172, 256, so the toolbar's last button ends at 336.
        b->SetBounds(left, 3, 80, 28);
        left += 84;
    }
    grid.Align = ui::alClient;
    grid.SetDataSource(&source);
    btnAdd.OnClick = [this] { ds.Append(); };
    btnDel.OnClick = [this] {
        if (!ds.IsEmpty()) ds.Delete();
    };
    btnCancel.OnClick = [this] { ds.Cancel(); };
}

// The statement has one parameter, the item's code; an open dataset is closed before it is
// replaced.
void TItemDetailList::OpenFor(const std::string& itemCode) {
    if (ds.Active()) ds.Close();
    ds.CommandText = sql_;
    ds.Parameters = {itemCode};
    ds.Open();
}

bool TItemDetailList::Editing() const {
    return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
}

void TItemDetailList::UpdateButtons(bool enabled) {
    const bool editing = Editing();
    btnSave.Enabled = enabled && editing;
    btnCancel.Enabled = enabled && editing;
    btnAdd.Enabled = enabled && !editing && ds.Active();
    btnDel.Enabled = enabled && !editing && ds.Active() && !ds.IsEmpty();
    grid.ReadOnly = !enabled;
}

}  // namespace tallyra
