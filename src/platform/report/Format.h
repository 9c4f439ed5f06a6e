#pragma once
// Display formats of report values. A value that does not fit its format is printed as
// its plain text, never dropped:
//   ""          as the value is (money and floats in their shortest form)
//   "#,##0.00"  a number: decimals after the point, thousands separators with ","
//   "date"      an integer date yyyymmdd: yyyy/mm/dd in Arabic layouts, dd/mm/yyyy otherwise
//   "time"      an integer time hhmm as hh:mm
//   "text"      the plain text
#include <string>
#include <string_view>

#include "platform/report/Value.h"

namespace tallyra::report {

std::string FormatValue(const Value& value, std::string_view format, bool arabic);
// True when the format prints numbers (a spreadsheet cell then keeps the number).
bool IsNumberFormat(std::string_view format);

}  // namespace tallyra::report
