#pragma once
// Report criteria typed by the user (lists and ranges of numbers or codes, one or two
// dates) and the key conditions the engines build, turned into SQL conditions; and the
// "$"-separated codes a scanner reads from batch labels.
//
// A condition carries its text with "?" for every bound value, in order. Typed numbers are
// parsed here and written in as validated integers; typed codes are always bound, never
// written into the text. Bad input throws TCriteriaError with the message in both
// languages: the screen shows Text(arabic) and ends the action.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/BiTextError.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

struct SqlCondition {
    std::string text;
    std::vector<Variant> params;

    bool IsBlank() const;
    bool operator==(const SqlCondition&) const = default;
};

class TCriteriaError : public TBiTextError {
public:
    using TBiTextError::TBiTextError;
};

struct TCriteriaMessages {
    TBiText noNumbers;        // "No numbers."
    TBiText noData;           // "No data entered."
    TBiText noDates;          // "No date(s) entered."
    TBiText badDateRange;     // one or two dates only
    TBiText emptyEntry;       // two separators in a row, or one at the end
    TBiText incompleteRange;  // "5-" or "-9"
    TBiText badDate;          // "Incorrect date: " + the date as typed
    TBiText reversedRange;    // "The range starts after it ends." (numbers: "5-3")
    TBiText reversedPeriod;   // the same of two dates
};
const TCriteriaMessages& CriteriaMessages();

// Adds "(" + criterion + ")" to Where, after " And " or " Or " when Where is not blank;
// a blank criterion changes nothing. The criterion's values follow Where's.
void AppendCriteria(const SqlCondition& criterion, SqlCondition& where, bool useAnd);

// Numbers and ranges, separated by blanks or commas: "3 5-9" gives
// (F = 3) Or (F Between 5 And 9), and the single numbers of a longer list one In list:
// "3,4 5-9" gives (F In (3,4)) Or (F Between 5 And 9). Lists of any length (the groups a
// group stands for) nest a few levels deep, never one "Or" per entry. Blank text or a
// non-number: "No numbers."; a range that starts after it ends ("9-5"): "The range starts
// after it ends.".
SqlCondition BuildNumberRangeCriteria(std::string_view text, std::string_view fieldName);
// Codes and ranges of codes separated by commas, blanks ignored: "X1,A1-A9" gives
// (F = ?) Or (((F >= ?) And (F <= ?)) Or ((F >= ?) And (F <= ?))) with X1, A1, A9, A9, A1
// bound: a range of codes is read either way round, as the database orders codes. Blank
// text: "No data entered.".
SqlCondition BuildTextRangeCriteria(std::string_view text, std::string_view fieldName);
// Numbers separated by blanks or commas: (F In (1,2,3)). A character other than a digit,
// blank or comma: "No numbers."; a blank text gives the empty condition.
SqlCondition BuildNumberListCriteria(std::string_view text, std::string_view fieldName);
// The numbers of such a list, in the order typed; a blank text gives none.
std::vector<int64_t> ParseNumberList(std::string_view text);
// The entries of a list of numbers and ranges, as BuildNumberRangeCriteria reads it (and
// refuses it); a single number has low = high and is no range.
struct TNumberRange {
    int64_t low = 0, high = 0;
    bool range = false;
    bool operator==(const TNumberRange&) const = default;
};
std::vector<TNumberRange> ParseNumberRanges(std::string_view text);

struct TDateRange {
    int32_t fromDate = 0;
    int32_t toDate = 0;
    bool operator==(const TDateRange&) const = default;
};
// One date, or two separated by blanks (runs of blanks count as one); one date is both
// bounds, each read in the session's date format as the date boxes read it
// (ParseCriteriaDate, common/DateCriteria.h).
TDateRange ParseDateRange(std::string_view text);
// The same in a fixed order, three numbers separated by "-", ".", "/", ":" or "\": YearFirst
// reads year, month, day, else day, month, year; a date that names no day of its calendar is
// refused with "Incorrect date: " and the date.
TDateRange ParseDateRange(std::string_view text, bool yearFirst);

// Key conditions; Alias (a table name or alias) is put before the column with a ".".
SqlCondition BuildPeriodCriteria(int16_t year, int16_t month, std::string_view alias = {});
SqlCondition BuildTransCriteria(int32_t transType, int32_t transId);
SqlCondition BuildVoucherKeyCriteria(int32_t storeId, int32_t transType, int32_t transId);
SqlCondition BuildTransIdCriteria(int32_t transId);
SqlCondition BuildItemCriteria(std::string_view itemId, std::string_view alias = {});
SqlCondition BuildGroupCriteria(int16_t groupId, std::string_view alias = {});

// The same from the current values of dataset fields (any field type with AsInteger()
// and AsString(), such as the data forms' TField).
template <typename Field>
SqlCondition BuildVoucherKeyCriteriaFromFields(const Field& storeField, const Field& typeField, const Field& idField) {
    return BuildVoucherKeyCriteria(storeField.AsInteger(), typeField.AsInteger(), idField.AsInteger());
}
template <typename Field>
SqlCondition BuildTransIdCriteriaFromField(const Field& idField) {
    return BuildTransIdCriteria(idField.AsInteger());
}
template <typename Field>
SqlCondition BuildItemCriteriaFromField(const Field& itemField, std::string_view alias = {}) {
    return BuildItemCriteria(itemField.AsString(), alias);
}

// A batch label's code: item code + "$" + batch + "$" + expiry as yymmdd.
struct TBatchBarcode {
    std::string itemCode;
    int32_t batchId = 0;
    int32_t expiryDate = 0;  // 20yymmdd
    bool operator==(const TBatchBarcode&) const = default;
};
// std::nullopt unless the code has exactly three non-empty parts whose second and
// ("20" + third) are integers.
std::optional<TBatchBarcode> ParseBatchBarcode(std::string_view code);

}  // namespace tallyra
