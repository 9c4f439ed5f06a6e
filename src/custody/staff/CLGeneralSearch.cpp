#include "custody/staff/CLGeneralSearch.h"

#include <stdexcept>

#include "platform/ui/Session.h"

namespace tallyra {

namespace {

constexpr const char* kFormName = "CLGeneralSearch";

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
            spec.Select = "Select Emp_id, Name_a, Name_e From Employees";
            spec.KeyColumn = "Emp_id";
            spec.Columns = {{"Emp_id", "رقم الموظف", "Emp_id", 90},
                            {"Name_a", "الاسم العربي", "Name_a", 200},
                            {"Name_e", "الاسم الانجليزي", "Name_e", 200}};
            // Nothing is listed until the user types: the list of every employee is long.
            spec.StartsEmpty = true;
            break;
        case TCLSearchKind::VoucherKinds:
            spec.Select = "Select Voucher_Type, Name_a, Name_e From cVoucherTypes";
            spec.KeyColumn = "Voucher_Type";
            spec.Columns = {{"Voucher_Type", "النوع", "Voucher_Type", 90},
                            {"Name_a", "الاسم العربي", "Name_a", 200},
                            {"Name_e", "الاسم الانجليزي", "Name_e", 200}};
            break;
        case TCLSearchKind::Users:
            spec.Select = "Select User_id, User_name From secUsers";
            spec.KeyColumn = "User_id";
            spec.Columns = {{"User_id", "رقم المستخدم", "User_id", 90}, {"User_name", "المستخدم", "User_name", 300}};
            spec.NameColumnA = spec.NameColumnE = "User_name";
            spec.ContainsColumns = {"User_name"};
            return spec;
    }
    spec.NameColumnA = "Name_a";
    spec.NameColumnE = "Name_e";
    spec.ContainsColumns = {"Name_a", "Name_e"};
    return spec;
}

}  // namespace

TCLGeneralSearch::TCLGeneralSearch(ui::TUniSession& session, TCLSearchKind kind)
    : TListPickerForm(session, kFormName, SearchSpec(kind)), kind_(kind) {}

void TCLGeneralSearch::CopyResult() {
    Variant key = List.Current(Spec().KeyColumn);
    Variant name = List.Current(NameColumn());
    SelectedKey = key.IsNothing() ? Variant(0) : key;
    SelectedName = name.IsNothing() ? std::string("0") : name.AsString();
}

void ShowCLGeneralSearch(TCLSearchCallback callback, TCLSearchKind search, const Variant& key,
                         const std::string& name) {
    ui::TUniSession* session = ui::CurrentSession();
    if (!session) throw std::logic_error("A search needs the calling session.");
    for (ui::TUniForm* shown : session->ShownForms())
        if (shown->Name() == kFormName) {
            shown->BringToFront();
            return;
        }
    auto& form = session->CreateForm<TCLGeneralSearch>(search);
    form.SelectedKey = key;
    form.SelectedName = name;
    ShowPickerWith(form, std::move(callback));
}

}  // namespace tallyra
