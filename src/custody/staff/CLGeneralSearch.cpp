/*
 * Runs the custody search as a picker whose table, columns and start-up behaviour are chosen by
 * the kind. ShowCLGeneralSearch first looks for a search already shown in the session and creates
 * a form only when there is none; the constructor turns the kind into a picker spec. On OK,
 * CopyResult writes the current row into SelectedKey and SelectedName, which the callback then
 * reads.
 */
#include "custody/staff/CLGeneralSearch.h"

#include <stdexcept>

#include "platform/ui/Session.h"

namespace tallyra {

namespace {

// The constructor names the form with this and ShowCLGeneralSearch finds a shown one by it, so
// both must go on using the same constant.
constexpr const char* kFormName = "CLGeneralSearch";

// Numbered rows with an Arabic and an English name, found by either name.
void NamedRows(TListPickerSpec& spec, const std::string& table, const std::string& key, const char* keyTitleA) {
    // Table and key are pasted into the statement as identifiers, not bound as values, so they
    // have to be names fixed in the code, as both calls below pass them.
    spec.Select = "Select " + key + ", Name_a, Name_e From " + table;
    spec.KeyColumn = key;
    spec.NameColumnA = "Name_a";
    spec.NameColumnE = "Name_e";
    spec.ContainsColumns = {"Name_a", "Name_e"};
    spec.Columns = {{key, keyTitleA, key, 90},
                    {"Name_a", "الاسم العربي", "Name_a", 200},
                    {"Name_e", "الاسم الانجليزي", "Name_e", 200}};
}

TListPickerSpec SearchSpec(TCLSearchKind kind) {
    TListPickerSpec spec;
    spec.CaptionA = "شاشة البحث";
    spec.CaptionE = "General search";
    spec.TypeAhead = true;
    spec.Sort = false;
    spec.EmptyMessage = false;
    spec.EmptyCloses = false;
    switch (kind) {
        case TCLSearchKind::Employees:
            NamedRows(spec, "Employees", "Emp_id", "رقم الموظف");
            // Nothing is listed until the user types: the list of every employee is long.
            spec.StartsEmpty = true;
            break;
        case TCLSearchKind::VoucherKinds:
            NamedRows(spec, "cVoucherTypes", "Voucher_Type", "النوع");
            break;
        case TCLSearchKind::Users:
            spec.Select = "Select User_id, User_name From secUsers";
            spec.KeyColumn = "User_id";
            spec.Columns = {{"User_id", "رقم المستخدم", "User_id", 90}, {"User_name", "المستخدم", "User_name", 300}};
            // The users' list has one name column, so it serves both languages.
            spec.NameColumnA = spec.NameColumnE = "User_name";
            spec.ContainsColumns = {"User_name"};
            break;
    }
    return spec;
}

}  // namespace

TCLGeneralSearch::TCLGeneralSearch(ui::TUniSession& session, TCLSearchKind kind)
    : TListPickerForm(session, kFormName, SearchSpec(kind)), kind_(kind) {}

void TCLGeneralSearch::CopyResult() {
    Variant key = List.Current(Spec().KeyColumn);
    Variant name = List.Current(NameColumn());
    // Key and name are tested separately: a row with key 7 and a null name gives 7 and "0".
    SelectedKey = key.IsNothing() ? Variant(0) : key;
    SelectedName = name.IsNothing() ? std::string("0") : name.AsString();
}

void ShowCLGeneralSearch(TCLSearchCallback callback, TCLSearchKind search, const Variant& key,
                         const std::string& name) {
    ui::TUniSession* session = ui::CurrentSession();
    if (!session) throw std::logic_error("A search needs the calling session.");
    // Only the form's name is compared, not its kind: asking for users while the employees search
    // is open brings up the employees, and the new callback, key and name are dropped.
    for (ui::TUniForm* shown : session->ShownForms())
        if (shown->Name() == kFormName) {
            shown->BringToFront();
            return;
        }
    auto& form = session->CreateForm<TCLGeneralSearch>(search);
    // The seeds stay readable while the search is open and last until CopyResult overwrites them.
    form.SelectedKey = key;
    form.SelectedName = name;
    ShowPickerWith(form, std::move(callback));
}

}  // namespace tallyra
