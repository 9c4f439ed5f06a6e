#include "common/StoredDates.h"

#include "lib/IntDates.h"
#include "lib/Tx60ADODataSet.h"

namespace tallyra {

int32_t StoredIntDate(int32_t typedOrPicked) {
    if (!IsHijriIntDate(typedOrPicked)) return typedOrPicked;
    int year = 0, month = 0, day = 0;
    DecodeIntDate(typedOrPicked, year, month, day);
    // A Hijri month has at most 30 days; anything else is no date to convert.
    if (month < 1 || month > 12 || day < 1 || day > 30) return typedOrPicked;
    return SwapCalendarIntDate(typedOrPicked);
}

void StoreAsGregorian(TField& field) {
    if (field.IsNull()) return;
    const int32_t value = field.AsInteger();
    const int32_t stored = StoredIntDate(value);
    if (stored != value) field.SetValue(stored);
}

}  // namespace tallyra
