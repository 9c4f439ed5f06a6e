#include "lib/Tx11DateField.h"

#include "lib/DateTextFormat.h"
#include "lib/IntDates.h"
#include "lib/LibraryDialogs.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

// A typed date as the stored yyyymmdd; refusals in the dataset's language.
int32_t ParseTypedDate(const TField& field, std::string_view text) {
    try {
        // A date typed in the Hijri calendar is kept as the Gregorian day it names, as every
        // date column keeps its dates.
        const int32_t typed = ParseDateText(text, SessionDateTextFormat());
        return IsHijriIntDate(typed) ? SwapCalendarIntDate(typed) : typed;
    } catch (const TBiTextError& refused) {
        throw db::DbError(refused.Text(field.DataSet().RightToLeft));
    }
}

}  // namespace

bool IsDateColumn(const db::FieldDef& column) {
    constexpr std::string_view suffix = "_date";
    return (column.type == db::FieldType::Integer || column.type == db::FieldType::Int64) &&
           column.name.size() > suffix.size() &&
           SameText(std::string_view(column.name).substr(column.name.size() - suffix.size()), suffix);
}

bool ShowsDates(const TField& field) {
    return dynamic_cast<const Tx11DateField*>(&field) ||
           (field.FieldKind() == TFieldKind::fkData && IsDateColumn(field.Def()));
}

std::string DateFieldText(const TField& field) {
    return field.IsNull() ? std::string() : FormatDateText(field.AsInteger(), SessionDateTextFormat());
}

void SetTypedDateFieldText(TField& field, std::string_view text) {
    if (text.empty()) {
        // The value is still cleared: the user emptied the box on purpose, and the
        // message says the box no longer holds a date.
        ShowError(IntDateFieldMessages().incorrectNumber.Text(field.DataSet().RightToLeft));
        field.Clear();
        return;
    }
    field.SetAsInteger(ParseTypedDate(field, text));
}

TDateTime Tx11DateField::AsDateTime() const { return IsNull() ? 0 : IntToDate(AsInteger()); }

void Tx11DateField::SetAsDateTime(TDateTime value) { SetAsInteger(DateToInt(value)); }

std::string Tx11DateField::AsString() const { return DateFieldText(*this); }

void Tx11DateField::SetAsString(std::string_view text) {
    if (text.empty()) {
        Clear();
        return;
    }
    SetAsInteger(ParseTypedDate(*this, text));
}

std::string Tx11DateField::GetText(bool) const { return AsString(); }

void Tx11DateField::SetTextValue(std::string_view text) { SetTypedDateFieldText(*this, text); }

void Tx11DateField::CheckColumn(const db::FieldDef& column) const {
    if (column.type != db::FieldType::Integer && column.type != db::FieldType::Int64)
        throw db::DbError("Type mismatch for field '" + FieldName() + "', expecting: Integer");
}

}  // namespace tallyra
