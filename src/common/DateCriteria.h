#pragma once
// Dates typed into report criteria and other filters, read as the date boxes read them: the
// session's date format (DateFormat, DateSeparator), in both languages.
#include <cstdint>
#include <string_view>

#include "common/Criteria.h"
#include "lib/DateTextFormat.h"

namespace tallyra {

namespace ui {
class TUniForm;
}

// One date read as the date boxes read it (ParseDateText): in the format's order with any
// date separator ("-", ".", "/", ":" or "\"), as yyyymmdd, or with a four-digit year first;
// a Hijri date stays Hijri. A date that names no day of its calendar (31-02-2024, 20240231,
// 30-12-1445 when that month has 29 days) throws TCriteriaError "Incorrect date: ", the date
// and the format to type it in ("Incorrect date: 20240231. Type it as dd-mm-yyyy.").
int32_t ParseCriteriaDate(std::string_view text, const TDateTextFormat& format);
// One date, or two separated by blanks (runs of blanks count as one), each read by
// ParseCriteriaDate; one date is both bounds.
TDateRange ParseDateRange(std::string_view text, const TDateTextFormat& format);

// A period whose first day is after its last (both given; 0 is none) selects nothing: a list
// or a print would come out empty as if there were nothing to show. Refused with "The range
// starts after it ends." in the session's language and the silent abort, over Form. The
// criteria report frame refuses its ranges with the same words.
void CheckPeriodOrder(int32_t from, int32_t to, ui::TUniForm* form = nullptr);

}  // namespace tallyra
