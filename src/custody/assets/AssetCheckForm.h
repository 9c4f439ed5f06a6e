#pragma once
// The check-out and check-in screens are twins over the rows of Trans_3 (one row per
// check-out, completed by its check-in), all rows in number order: the asset and its
// description, the check-out number, the employee and his name in the session's language,
// the check-out and check-in dates. Numbers are one numbering for all assets, given at the
// save under the table's lock.
//
// Every save and deletion is one unit under the table's and the asset's lock that reads
// the row and the asset's state again: a check-out claims an available asset, a check-in
// or the deletion of an open check-out frees it, a closed check-out (with its check-in
// date) is neither edited nor deleted.
#include <cstdint>
#include <string>
#include <vector>

#include "common/MasterListForm.h"

namespace tallyra {

class TUniMainModule;

class TAssetCheckForm : public TMasterListForm {
public:
    ui::TUniLabel lblAsset_id{pnlData, "lblAsset_id"};
    ui::TUniEdit xAsset_id{pnlData, "xAsset_id"};
    ui::TUniButton btnAsset{pnlData, "btnAsset"};
    ui::TUniEdit xAsset_N{pnlData, "xAsset_N"};
    ui::TUniLabel lblTrans_id{pnlData, "lblTrans_id"};
    ui::TUniEdit xTrans_id{pnlData, "xTrans_id"};
    ui::TUniLabel lblEmp_id{pnlData, "lblEmp_id"};
    ui::TUniEdit xEmp_id{pnlData, "xEmp_id"};
    ui::TUniButton btnEmp{pnlData, "btnEmp"};
    ui::TUniEdit xEmp_Name{pnlData, "xEmp_Name"};
    ui::TUniLabel lblDate_out{pnlData, "lblDate_out"};
    ui::TUniEdit xDate_out{pnlData, "xDate_out"};
    ui::TUniButton btnDate_out{pnlData, "btnDate_out"};
    ui::TUniLabel lblDate_in{pnlData, "lblDate_in"};
    ui::TUniEdit xDate_in{pnlData, "xDate_in"};
    ui::TUniButton btnDate_in{pnlData, "btnDate_in"};

protected:
    // closedFx: the refusal of a closed row's edit or deletion; names: the rows a saved row
    // names besides its asset (TMasterListMember::Names).
    TAssetCheckForm(TUniMainModule& module, std::string name, std::string screenKey, bool opensOnNew, int closedFx,
                    std::vector<TNamedRow> names, std::initializer_list<MsgHolderItemRec> fx);

    // The stored check-in date of the row, under the asset's lock; refuses a row another
    // session deleted meanwhile.
    int32_t StoredDateIn(int32_t transId);

    void CheckEditing() override;
    void CheckDeletion() override;
    void BeforeDeleteInUnit(const Variant& key) override;
    void Print() override;
    void RecordChanged(TDataEvent event) override;
    // The member's own controls after a move or a change.
    virtual void ShowRow() {}

    const std::string screenKey_;
    bool ready_ = false;

private:
    const int closedFx_;
    int32_t shownAsset_ = -1;
    int64_t shownEmp_ = -1;
};

}  // namespace tallyra
