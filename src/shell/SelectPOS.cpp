/*
 * Lets the user pick one point-of-sale terminal: a fixed query feeds the shared list picker, and
 * the chosen row's key and name are copied into two fields for the caller to read.
 */
#include "shell/SelectPOS.h"

#include "shell/MainModule.h"

namespace tallyra {
namespace {

TListPickerSpec PosPickerSpec() {
    TListPickerSpec s;
    s.CaptionA = "من فضلك اختر نقطة البيع";
    s.CaptionE = "Please select P.O.S";
    s.Select = "Select POS_id, POS_name From POS";
    s.KeyColumn = "POS_id";
    // The table has one name column, so it serves both languages.
    s.NameColumnA = s.NameColumnE = "POS_name";
    s.Columns = {{"POS_id", "الرقم", "No.", 70, true, {}}, {"POS_name", "الاسم", "Name", 220, true, {}}};
    s.Find = true;
    s.EmptyA = "لاتوجد بيانات مسجلة بجدول نقاط البيع.";
    s.EmptyE = "No POS records.";
    return s;
}

}  // namespace

TUniFormSelectPOS::TUniFormSelectPOS(ui::TUniSession& session)
    : TListPickerForm(session, "UniFormSelectPOS", PosPickerSpec()) {
    // Only terminals not yet bound to a machine.
    SetCondition("(POS_Serial Is Null Or POS_Serial = '')");
}

// A missing value becomes 0 or an empty name, so no earlier pick lingers.
void TUniFormSelectPOS::CopyResult() {
    const Variant id = List.Current("POS_id");
    POS_id = id.IsNothing() ? 0 : id.AsInt();
    const Variant name = List.Current("POS_name");
    POS_name = name.IsNothing() ? std::string() : name.AsString();
}

TUniFormSelectPOS& SelectPOS() { return UniMainModule().Form<TUniFormSelectPOS>(); }

}  // namespace tallyra
