#include "lib/Tx11DateField.h"

#include "lib/DateTextFormat.h"
#include "lib/IntDates.h"
#include "lib/LibraryDialogs.h"

namespace tallyra {

TDateTime Tx11DateField::AsDateTime() const { return IsNull() ? 0 : IntToDate(AsInteger()); }

void Tx11DateField::SetAsDateTime(TDateTime value) { SetAsInteger(DateToInt(value)); }

std::string Tx11DateField::AsString() const {
    return IsNull() ? std::string() : FormatDateText(AsInteger(), SessionDateTextFormat());
}

void Tx11DateField::SetAsString(std::string_view text) {
    if (text.empty()) {
        Clear();
        return;
    }
    SetAsInteger(Parse(text));
}

std::string Tx11DateField::GetText(bool) const { return AsString(); }

void Tx11DateField::SetTextValue(std::string_view text) {
    if (text.empty()) {
        // The value is still cleared: the user emptied the box on purpose, and the
        // message says the box no longer holds a date.
        ShowError(IntDateFieldMessages().incorrectNumber.Text(DataSet().RightToLeft));
        Clear();
        return;
    }
    SetAsInteger(Parse(text));
}

void Tx11DateField::CheckColumn(const db::FieldDef& column) const {
    if (column.type != db::FieldType::Integer && column.type != db::FieldType::Int64)
        throw db::DbError("Type mismatch for field '" + FieldName() + "', expecting: Integer");
}

int32_t Tx11DateField::Parse(std::string_view text) const {
    try {
        // A date typed in the Hijri calendar is kept as the Gregorian day it names, as every
        // date column keeps its dates.
        const int32_t typed = ParseDateText(text, SessionDateTextFormat());
        return IsHijriIntDate(typed) ? SwapCalendarIntDate(typed) : typed;
    } catch (const TBiTextError& refused) {
        throw db::DbError(refused.Text(DataSet().RightToLeft));
    }
}

}  // namespace tallyra
