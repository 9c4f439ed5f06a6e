#pragma once
// One detail list of the items screen: a grid over the current item's rows of one table
// (read "Where Item_id = ?", with names joined in) and its toolbar of Add, Delete, Save and
// Cancel. The screen hangs its checks on the dataset's events.
#include <string>

#include "lib/DataSetSource.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class Tx11AdoConnection;

class TItemDetailList {
public:
    // name: the dataset's name ("db2"), suffix of the toolbar buttons ("btnAdd_db2").
    TItemDetailList(ui::TUniControl& page, const std::string& name, Tx11AdoConnection& conn, std::string sql,
                    std::string updateTable, std::string keyFields);

    Tx60ADODataSet ds;
    TDataSetSource source{ds};
    ui::TUniPanel bar;
    ui::TUniButton btnAdd, btnDel, btnSave, btnCancel;
    ui::TUniDBGrid grid;

    // Reads the item's rows ("" reads none).
    void OpenFor(const std::string& itemCode);
    bool Editing() const;
    // Save and Cancel while a row is edited or inserted, Add and Delete otherwise; all off
    // when the list is closed to input.
    void UpdateButtons(bool enabled);

private:
    std::string sql_;
};

}  // namespace tallyra
