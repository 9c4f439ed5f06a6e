#pragma once
// Dates as a user reads and types them: the session's date format ("dd/mm/yyyy",
// "mm/dd/yy", "yyyy/mm/dd" ...) with the session's separator in place of "/". Every date
// box and date cell shows its stored yyyymmdd this way and reads it back the same way;
// yyyymmdd itself is accepted too, and so is a four-digit year typed first (2027-06-30)
// whatever the format's order. A refusal names the format the user is to follow.
//
//     const TDateTextFormat f = SessionDateTextFormat();     // {"dd/mm/yyyy", '-'}
//     FormatDateText(20270630, f);                            // "30-06-2027"
//     ParseDateText("30/06/2027", f);                         // 20270630
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "lib/BiTextError.h"

namespace tallyra {

struct TDateTextFormat {
    std::string pattern = "dd/mm/yyyy";  // the order of the parts; "/" stands for the separator
    char separator = '-';
    // The pattern as the user is to type it: "dd-mm-yyyy".
    std::string Shown() const;
};

// The calling session's format; the default outside a session or before one is installed.
TDateTextFormat SessionDateTextFormat();
// Installed once by the session layer: the format of the session the calling thread serves.
void SetSessionDateTextFormatSource(std::function<TDateTextFormat()> source);

// The stored date in the format; the empty text for 0.
std::string FormatDateText(int32_t value, const TDateTextFormat& format);
// The stored date as the calling session shows dates; the empty text for 0.
std::string SessionDateText(int32_t value);
// A typed date to yyyymmdd. Years of two digits are this century's; years 1300..1500 are
// Hijri, 1900..2100 Gregorian and a calendar day. Throws TBiTextError with
// DateTextRefusal(format), or "Invalid Hijri date." for a Hijri day above 30.
int32_t ParseDateText(std::string_view text, const TDateTextFormat& format);
// "Invalid date value. Type it as dd-mm-yyyy." (Arabic twin).
TBiText DateTextRefusal(const TDateTextFormat& format);

}  // namespace tallyra
