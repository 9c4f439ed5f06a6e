/*
 * Describes the country list to the shared list picker, which does the listing, sorting and
 * searching. On a choice CopyResult moves the current row into the public fields, which the
 * caller's callback then reads.
 */
#include "masterdata/Select_Country.h"

#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec CountryPickerSpec() {
    TListPickerSpec spec;
    spec.CaptionA = "اختيار الدولة";
    spec.CaptionE = "Select country";
    spec.Select = "Select Item_id, Name_a, Name_e From LCountry";
    spec.KeyColumn = "Item_id";
    spec.NameColumnA = "Name_a";
    spec.NameColumnE = "Name_e";
    // kNameField stands for the name in the session's language, so one column serves both.
    spec.Columns = {{"Item_id", "الرقم", "ID", 80}, {kNameField, "الاسم", "Name", 300}};
    spec.Find = true;
    // Searches both name columns, so an Arabic name is also found in an English session.
    spec.FindEitherName = true;
    return spec;
}

}  // namespace

TUniFormSelectCountry::TUniFormSelectCountry(TUniMainModule& module)
    : TListPickerForm(module, "FormSelectCountry", CountryPickerSpec()) {}

// Copies the values out of the list, so the callback does not depend on the list's current row.
void TUniFormSelectCountry::CopyResult() {
    Item_id = int16_t(List.Current("Item_id").AsInt());
    Name_a = List.Current("Name_a").AsString();
    Name_e = List.Current("Name_e").AsString();
}

TUniFormSelectCountry& UniFormSelectCountry() { return UniMainModule().Form<TUniFormSelectCountry>(); }

void ShowSelectCountry(TSelectCountryCallback callback) { ShowPickerWith(UniFormSelectCountry(), std::move(callback)); }

}  // namespace tallyra
