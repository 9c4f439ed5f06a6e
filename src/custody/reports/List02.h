#pragma once
// The additional-information items of the asset classes (L02): the classes above, the
// items of the chosen class below, edited in a grid. An item's number is one more than the
// highest of every class, given at the save; adding and editing need both the Add and the
// Edit right. Item 1 is never deleted, nor an item an asset's information names. Without
// any class the screen says so and does not open.
#include <cstdint>

#include "common/MasterListForm.h"
#include "common/QueryWindowSource.h"

namespace tallyra {

class TUniMainModule;

class TList02 : public TMasterListForm {
public:
    explicit TList02(TUniMainModule& module);

    // The class whose items are shown (0 when there is none).
    int32_t CurrentClass() const { return class_; }
    // The classes grid's choice (a pending change is saved first, as moving off a row does).
    void SelectClass(int32_t classId);

    ui::TUniDBGrid G1{*this, "G1"};
    TQueryWindowSource db;

protected:
    std::string ListSql() const override { return "Select * From L02 Where Class_id = ? Order By Item_id"; }
    db::Params ListParams() const override { return {class_}; }
    void SetDefaults() override;
    void CheckRecord() override;
    void CheckDeletion() override;

private:
    int32_t class_ = 0;
};

// The command "List02": the Open right of "List_02", silently, then the session's form.
void ShowList02();

}  // namespace tallyra
