#include "lib/Tx11DateField.h"

#include "lib/DateTextFormat.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

// A typed date as the stored yyyymmdd; a text that names no day is refused (TBiTextError),
// told in the session's language wherever it is caught.
int32_t ParseTypedDate(std::string_view text) {
    // A date typed in the Hijri calendar is kept as the Gregorian day it names, as every
    // date column keeps its dates.
    const int32_t typed = ParseDateText(text, SessionDateTextFormat());
    return IsHijriIntDate(typed) ? SwapCalendarIntDate(typed) : typed;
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
    if (TrimCopy(text).empty()) {
        // An emptied box is no date, without a word: the save asks for a date it needs.
        if (EmptyDateOf(field) == TEmptyDate::Zero)
            field.SetAsInteger(0);
        else
            field.Clear();
        return;
    }
    field.SetAsInteger(ParseTypedDate(text));
}

TEmptyDate EmptyDateOf(const TField& field) {
    const db::FieldDef& def = field.Def();
    const Tx60ADODataSet& ds = field.DataSet();
    if (ds.InMemory() || !ds.Connection() || field.FieldKind() != TFieldKind::fkData || def.baseTable.empty() ||
        def.baseColumn.empty())
        return TEmptyDate::Null;
    // Asked only when a date is emptied or left empty, so the catalogue is read then.
    for (const db::ColumnInfo& column : ds.Connection()->Db().Columns(def.baseTable)) {
        if (!SameText(column.name, def.baseColumn)) continue;
        if (!column.notNull) return TEmptyDate::Null;
        return column.hasDefault ? TEmptyDate::Zero : TEmptyDate::Refused;
    }
    return TEmptyDate::Null;
}

const TBiText& DateNeededText() {
    static const TBiText text{"من فضلك أدخل التاريخ.", "Please enter the date."};
    return text;
}

TDateTime Tx11DateField::AsDateTime() const { return IsNull() ? 0 : IntToDate(AsInteger()); }

void Tx11DateField::SetAsDateTime(TDateTime value) { SetAsInteger(DateToInt(value)); }

std::string Tx11DateField::AsString() const { return DateFieldText(*this); }

void Tx11DateField::SetAsString(std::string_view text) {
    if (text.empty()) {
        Clear();
        return;
    }
    SetAsInteger(ParseTypedDate(text));
}

std::string Tx11DateField::GetText(bool) const { return AsString(); }

void Tx11DateField::SetTextValue(std::string_view text) { SetTypedDateFieldText(*this, text); }

void Tx11DateField::CheckColumn(const db::FieldDef& column) const {
    if (column.type != db::FieldType::Integer && column.type != db::FieldType::Int64)
        throw db::DbError("Type mismatch for field '" + FieldName() + "', expecting: Integer");
}

}  // namespace tallyra
