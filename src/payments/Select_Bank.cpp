/*
 * Lets a caller choose a bank from a searchable list and hands the choice back through a callback.
 * The spec gives the shared list form its query, columns and search options; CopyResult then moves
 * the current row into the public fields that the callback reads.
 */
#include "payments/Select_Bank.h"

#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec BankPickerSpec() {
    TListPickerSpec spec;
    spec.CaptionA = "اختيار بنك";
    spec.CaptionE = "Select bank";
    spec.Select = "Select Bank_id, Bank_Code, Bank_name, Bank_nameE From Banks";
    spec.KeyColumn = "Bank_id";
    spec.NameColumnA = "Bank_name";
    spec.NameColumnE = "Bank_nameE";
    spec.Columns = {{"Bank_id", "الرقم", "Bank id", 60, false},
                    {"Bank_Code", "كود البنك", "Bank Code", 100},
                    {kNameField, "اسم البنك", "Bank Name", 320}};
    spec.ActiveOnlyCondition = "Is_active <> 0";
    spec.Find = true;
    spec.FindEitherName = true;
    spec.FindWildcards = true;
    return spec;
}

}  // namespace

TUniFormSelectBank::TUniFormSelectBank(TUniMainModule& module)
    : TListPickerForm(module, "FormSelectBank", BankPickerSpec()) {}

void TUniFormSelectBank::CopyResult() {
    const Variant id = List.Current("Bank_id");
    // An empty list gives Nothing, which becomes 0, the value the vouchers take as no choice.
    Bank_id = id.IsNothing() ? 0 : int16_t(id.AsInt());
    Bank_name = List.Current("Bank_name").AsString();
    Bank_nameE = List.Current("Bank_nameE").AsString();
}

void PickBank(bool activeOnly, TSelectBankCallback callback) {
    TUniFormSelectBank& picker = UniMainModule().Form<TUniFormSelectBank>();
    // The filter is left alone while the picker is open, since its list still serves the first
    // caller.
    if (!picker.PickerShown()) picker.ActiveOnly = activeOnly;
    ShowPickerWith(picker, std::move(callback));
}

}  // namespace tallyra
