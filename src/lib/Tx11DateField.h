#pragma once
// The date column of the data forms: an integer yyyymmdd stored in an integer column,
// shown and typed in the session's date format (lib/DateTextFormat.h), yyyymmdd accepted
// too. A dataset makes every integer column named "..._date" one of these when it opens
// (a form may declare it before, by any name), and every grid, label and edit bound to the
// column then shows and reads dates. A plain field a form declares on such a column (to hang
// its change handler on it) shows and reads dates the same way:
//
//     Tx11DateField& db1Trans_date = db1.DeclareField<Tx11DateField>("Trans_date");
//     db1.Open();
//     db1.Edit();
//     db1Trans_date.SetText("3/7/2019");   // stores 20190703 (format dd/mm/yyyy)
//     db1Trans_date.SetText("13/9/1445");  // a Hijri date: stores its Gregorian day, 20240322
//     db1Trans_date.Text();                // "03-07-2019" (separator "-")
//
// Typed dates that are no dates are refused with the bilingual TBiTextError
// ("Invalid date value. Type it as dd-mm-yyyy."), as the dataset refuses other bad values.
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/Tx60ADODataSet.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/DateTime.h"

namespace tallyra {

// Whether a query's column holds dates: an integer column named "..._date".
bool IsDateColumn(const db::FieldDef& column);
// Whether a field shows and reads dates: a date field, or a data field of a date column.
bool ShowsDates(const TField& field);
// A date field's text in the session's format; the empty text for Null and for 0 (no date).
std::string DateFieldText(const TField& field);
// Stores a date typed into a field: the empty text stores no date (see EmptyDateOf); any
// other text must be a date in the session's format or yyyymmdd, a Hijri date kept as the
// Gregorian day it names (db::DbError otherwise).
void SetTypedDateFieldText(TField& field, std::string_view text);

// What no date is in a field's column, as the database declares the column: Null where it
// takes Null (and for a field of no table column), 0 (shown empty) where it is never Null
// but has a default, and none where it has neither: a save with the date left empty is
// refused with DateNeededText ("Please enter the date.") before the database sees it.
enum class TEmptyDate { Null, Zero, Refused };
TEmptyDate EmptyDateOf(const TField& field);
const TBiText& DateNeededText();

class Tx11DateField : public TField {
public:
    using TField::TField;

    // What a date box or column lets the user type (its key filter).
    static constexpr std::string_view ValidChars = "0123456789-./:\\";

    // The stored date as a calendar day; 0 for Null or a day the calendar does not have.
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);
    // In the session's format; the empty text for Null.
    std::string AsString() const override;
    // The empty text makes the field Null; any other text must be a date.
    void SetAsString(std::string_view text) override;
    bool HasOwnText() const override { return true; }

protected:
    std::string GetText(bool displayText) const override;
    // The empty text stores no date, as SetTypedDateFieldText says.
    void SetTextValue(std::string_view text) override;
    void CheckColumn(const db::FieldDef& column) const override;
};

}  // namespace tallyra
