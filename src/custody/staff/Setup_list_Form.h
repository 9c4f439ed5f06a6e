#pragma once
// The numbered setup lists (List_Names) and their items (Lists): job titles (list 1) and
// task titles (list 2) of the employees, card types (10) and expense types (11) of the
// custody vouchers, and others. The lists themselves are fixed here; their items are
// edited in the grid, numbered within their list. Items of list 1 are never deleted, and
// an item an employee or a custody voucher names is kept.
//
// Opening the screen first fills each of its four tables that it finds empty (the clock
// types of an attendance database, the lists, their items and the nationalities), each in
// a unit of its own, so two first openings at once fill a table once.
#include <cstdint>
#include <string>

#include "common/MasterListForm.h"
#include "common/QueryWindowSource.h"
#include "platform/db/Connection.h"

namespace tallyra {

class TUniMainModule;

class TSetupList : public TMasterListForm {
public:
    explicit TSetupList(TUniMainModule& module);

    // The list whose items are shown.
    int32_t CurrentList() const { return list_; }
    // The lists grid's choice (a pending change is saved first, as moving off a row does).
    void SelectList(int32_t listId);
    // Reads the lists again (the screen's preparation at every opening).
    void Prepare();

    ui::TUniDBGrid GLists{*this, "GLists"};
    TQueryWindowSource db;

protected:
    std::string ListSql() const override { return "Select * From Lists Where List_Id = ? Order By Item_Id"; }
    db::Params ListParams() const override { return {list_}; }
    void SetDefaults() override;
    void CheckRecord() override;
    void CheckDeletion() override;
    bool IsKeyInUse(const Variant& key) override;

private:
    int32_t list_ = 0;
};

// Fills Clock_Types, List_Names, Lists and LNational where the table exists and is empty,
// each table in a unit of its own under its own lock; rows whose key is there already are
// skipped. A table that cannot be filled is left as it was and logged.
void SeedSetupLists(db::Connection& db);

// Opens the setup lists (the menu's Custody, Setup Data) after the seeding; without the
// Open right of "Setup_list_Form" nothing is shown.
void ShowSetupLists();

}  // namespace tallyra
