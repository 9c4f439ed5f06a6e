#pragma once
// The custody search: a picker over one of three fixed lists (employees, custody voucher
// kinds, users) in which the typed text is matched inside every searched column, so a part
// of either name finds the row. OK (Enter, or a double click) hands the chosen row's key
// and name to the callback; with no row (nothing typed yet, or nothing matched) they are
// 0 and "0", which callers read as "no choice".
//
//     ShowCLGeneralSearch([this](TCLGeneralSearch& s, ui::TModalResult r) {
//         if (r == ui::mrOk && VarAsCurr(s.SelectedKey) > Currency()) SetCustodian(s.SelectedKey, s.SelectedName);
//     }, TCLSearchKind::Employees, Variant(0), "");
//
// The employees list stays empty until something is typed; the other two show every row
// at once. One search is shown at a time: while it is, another call brings it to the front
// and its first caller keeps it.
#include <functional>
#include <string>

#include "common/ListPicker.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

enum class TCLSearchKind {
    Employees,     // Emp_id, Name_a, Name_e of Employees; the name of the session's language
    VoucherKinds,  // Voucher_Type and its names in cVoucherTypes
    Users,         // User_id and User_name of secUsers
};

class TCLGeneralSearch : public TListPickerForm {
public:
    TCLGeneralSearch(ui::TUniSession& session, TCLSearchKind kind);

    TCLSearchKind Kind() const { return kind_; }
    // Seeded by the caller; on OK the row's key (the integer 0 when it is null or there is
    // no row) and its name as text ("0" likewise).
    Variant SelectedKey;
    std::string SelectedName;

protected:
    void CopyResult() override;

private:
    TCLSearchKind kind_;
};

using TCLSearchCallback = std::function<void(TCLGeneralSearch&, ui::TModalResult)>;

// Shows the search over the kind's list, SelectedKey and SelectedName seeded with Key and
// Name.
void ShowCLGeneralSearch(TCLSearchCallback callback, TCLSearchKind search, const Variant& key, const std::string& name);

}  // namespace tallyra
