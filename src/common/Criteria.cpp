#include "common/Criteria.h"

#include <algorithm>

#include "common/DateCriteria.h"
#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/StoredDates.h"
#include "lib/IntDates.h"
#include "lib/IntegerText.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

// Blanks next to a comma belong to it: "3, 5" and "3 ,5" are two entries, as people type
// them.
std::string WithoutBlanksAroundCommas(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            size_t next = text.find_first_not_of(' ', i);
            if (next != std::string_view::npos && text[next] == ',') continue;
            if (!out.empty() && out.back() == ',') continue;
        }
        out += text[i];
    }
    return out;
}

// The entries of a typed list: one separator before an entry is dropped, the entry runs
// to the next separator. Two separators in a row, or one at the end, leave an empty entry,
// which is refused rather than turned into a condition without a value.
std::vector<std::string> SplitEntries(std::string_view text, const TDelimiters& separators) {
    std::vector<std::string> entries;
    std::string rest = WithoutBlanksAroundCommas(text);
    while (!rest.empty()) {
        entries.push_back(NextToken(rest, separators));
        if (entries.back().empty()) throw TCriteriaError(CriteriaMessages().emptyEntry);
    }
    return entries;
}

// A range "A-B": A before the first "-", B up to the next "-" or the end.
bool SplitRange(const std::string& entry, std::string& low, std::string& high) {
    const size_t dash = entry.find('-');
    if (dash == std::string::npos) return false;
    low = entry.substr(0, dash);
    const size_t next = entry.find('-', dash + 1);
    high = entry.substr(dash + 1, next == std::string::npos ? std::string::npos : next - dash - 1);
    if (low.empty() || high.empty()) throw TCriteriaError(CriteriaMessages().incompleteRange);
    return true;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A typed number; the condition gets its decimal text.
int64_t Number(std::string_view entry) {
    std::optional<int64_t> value = AllDigits(entry) ? ReadInteger(entry) : std::nullopt;
    if (!value) throw TCriteriaError(CriteriaMessages().noNumbers);
    return *value;
}

// Terms joined with " Or " in groups, and the groups again, so that a list of any length
// nests only a few levels deep: a chain of one "Or" per entry is an expression deeper than
// an engine parses (SQLite stops at a depth of 1,000).
constexpr size_t kOrsPerGroup = 32;

SqlCondition JoinedWithOr(std::vector<SqlCondition> terms) {
    while (terms.size() > kOrsPerGroup) {
        std::vector<SqlCondition> groups;
        for (size_t first = 0; first < terms.size(); first += kOrsPerGroup) {
            SqlCondition group;
            for (size_t i = first; i < std::min(terms.size(), first + kOrsPerGroup); ++i)
                AppendCriteria(terms[i], group, false);
            groups.push_back(std::move(group));
        }
        terms = std::move(groups);
    }
    SqlCondition where;
    for (const SqlCondition& term : terms) AppendCriteria(term, where, false);
    return where;
}

// The single entries of a list as one term: "Field = x" for one, "Field In (x,y,...)" for
// more (one term however many, where one "Or" each would nest as deep as the list is long).
SqlCondition OneOf(const std::string& field, const std::vector<std::string>& values, std::vector<Variant> params) {
    if (values.size() == 1) return {field + " = " + values.front(), std::move(params)};
    std::string list;
    for (const std::string& value : values) list += (list.empty() ? "" : ",") + value;
    return {field + " In (" + list + ")", std::move(params)};
}

std::string AliasPrefix(std::string_view alias) { return IsBlank(alias) ? std::string() : std::string(alias) + "."; }

SqlCondition JoinedWithAnd(std::initializer_list<std::string> parts) {
    SqlCondition where;
    for (const std::string& part : parts) AppendCriteria(SqlCondition{part, {}}, where, true);
    where.text = "(" + where.text + ")";
    return where;
}

// A date as typed: three numbers in the given order, forming a day of their calendar.
int32_t TypedDate(const std::string& word, bool yearFirst) {
    const TBiText& bad = CriteriaMessages().badDate;
    const auto refuse = [&] { return TCriteriaError(TBiText{bad.arabic + word, bad.english + word}); };
    std::vector<int> parts;
    std::string rest = word;
    while (!rest.empty()) {
        const std::string part = NextToken(rest, TDelimiters{'-', '.', '/', ':', '\\'});
        std::optional<int32_t> number = AllDigits(part) && part.size() <= 4 ? ReadInteger32(part) : std::nullopt;
        if (!number) throw refuse();
        parts.push_back(*number);
    }
    if (parts.size() != 3) throw refuse();
    const int32_t date =
        yearFirst ? EncodeIntDate(parts[0], parts[1], parts[2]) : EncodeIntDate(parts[2], parts[1], parts[0]);
    if (!IsValidIntDate(date) || IntDateDay(date) > DaysInIntDateMonth(date)) throw refuse();
    return date;
}

// One or two dates separated by blanks, each read by Read.
template <typename ReadDate>
TDateRange ParsedRange(std::string_view text, ReadDate read) {
    if (IsBlank(text)) throw TCriteriaError(CriteriaMessages().noDates);
    std::vector<std::string> words;
    for (const std::string& word : SplitText(TrimCopy(text), ' '))
        if (!word.empty()) words.push_back(word);  // runs of blanks count as one
    if (words.size() != 1 && words.size() != 2) throw TCriteriaError(CriteriaMessages().badDateRange);
    TDateRange range;
    range.fromDate = read(words[0]);
    range.toDate = words.size() == 1 ? range.fromDate : read(words[1]);
    return range;
}

}  // namespace

bool SqlCondition::IsBlank() const { return tallyra::IsBlank(text); }

const TCriteriaMessages& CriteriaMessages() {
    static const TCriteriaMessages messages{
        {"لاتوجد أرقام.", "No numbers."},
        {"لاتوجد بيانات.", "No data entered."},
        {"لم يتم إدخال التاريخ.", "No date(s) entered."},
        {"مجال التاريخ غير صحيح. يمكن فقط كتابة تاريخ واحد أو تاريخين يفصل بينهما مسافة.",
         "Incorrect date range. You can only enter one date or two dates separated by blank space."},
        {"يوجد بند فارغ: احذف الفاصلة أو المسافة الزائدة.", "An entry is empty: remove the extra comma or blank."},
        {"المدى غير مكتمل: اكتب قيمة على جانبي \"-\".", "Incomplete range: enter a value on each side of \"-\"."},
        {"التاريخ غير صحيح: ", "Incorrect date: "},
        {"بداية المدى بعد نهايته.", "The range starts after it ends."},
        {"تاريخ بداية الفترة بعد تاريخ نهايتها.", "The range starts after it ends."},
    };
    return messages;
}

void AppendCriteria(const SqlCondition& criterion, SqlCondition& where, bool useAnd) {
    if (criterion.IsBlank()) return;
    if (!where.IsBlank()) where.text += useAnd ? " And " : " Or ";
    where.text += "(" + criterion.text + ")";
    where.params.insert(where.params.end(), criterion.params.begin(), criterion.params.end());
}

std::vector<TNumberRange> ParseNumberRanges(std::string_view text) {
    if (IsBlank(text)) throw TCriteriaError(CriteriaMessages().noNumbers);
    std::vector<TNumberRange> ranges;
    for (const std::string& entry : SplitEntries(TrimCopy(text), TDelimiters{' ', ','})) {
        std::string low, high;
        if (SplitRange(entry, low, high)) {
            ranges.push_back({Number(low), Number(high), true});
            // Backwards it would select nothing, and the report would print empty as if
            // there were nothing to report.
            if (ranges.back().low > ranges.back().high) throw TCriteriaError(CriteriaMessages().reversedRange);
        } else
            ranges.push_back({Number(entry), Number(entry), false});
    }
    return ranges;
}

SqlCondition BuildNumberRangeCriteria(std::string_view text, std::string_view fieldName) {
    const std::string field(fieldName);
    std::vector<std::string> singles;
    std::vector<SqlCondition> terms;
    for (const TNumberRange& r : ParseNumberRanges(text)) {
        if (r.range)
            terms.push_back({field + " Between " + std::to_string(r.low) + " And " + std::to_string(r.high), {}});
        else
            singles.push_back(std::to_string(r.low));
    }
    if (!singles.empty()) terms.insert(terms.begin(), OneOf(field, singles, {}));
    return JoinedWithOr(std::move(terms));
}

SqlCondition BuildTextRangeCriteria(std::string_view text, std::string_view fieldName) {
    if (IsBlank(text)) throw TCriteriaError(CriteriaMessages().noData);
    const std::string field(fieldName);
    const std::string compact = ReplaceWithFlags(TrimCopy(text), " ", "", rfReplaceAll);
    std::vector<std::string> marks;
    std::vector<Variant> singles;
    std::vector<SqlCondition> terms;
    for (const std::string& entry : SplitEntries(compact, TDelimiters{','})) {
        std::string low, high;
        if (!SplitRange(entry, low, high)) {
            marks.push_back("?");
            singles.push_back(entry);
            continue;
        }
        // Which code comes first is the database's collation's to say, not the user's to
        // know: a range typed backwards is read the right way round.
        const std::string inside = "(" + field + " >= ?) And (" + field + " <= ?)";
        terms.push_back({"(" + inside + ") Or (" + inside + ")", {low, high, high, low}});
    }
    if (!singles.empty()) terms.insert(terms.begin(), OneOf(field, marks, std::move(singles)));
    return JoinedWithOr(std::move(terms));
}

std::vector<int64_t> ParseNumberList(std::string_view text) {
    const std::string trimmed = TrimCopy(text);
    for (char c : trimmed)
        if (c != ' ' && c != ',' && (c < '0' || c > '9')) throw TCriteriaError(CriteriaMessages().noNumbers);
    std::vector<int64_t> numbers;
    if (trimmed.empty()) return numbers;
    for (const std::string& entry : SplitEntries(trimmed, TDelimiters{' ', ','})) numbers.push_back(Number(entry));
    return numbers;
}

SqlCondition BuildNumberListCriteria(std::string_view text, std::string_view fieldName) {
    std::string list;
    for (int64_t number : ParseNumberList(text)) list += (list.empty() ? "" : ",") + std::to_string(number);
    if (list.empty()) return {};
    return {"(" + std::string(fieldName) + " In (" + list + "))", {}};
}

TDateRange ParseDateRange(std::string_view text) { return ParseDateRange(text, SessionDateTextFormat()); }

int32_t ParseCriteriaDate(std::string_view text, const TDateTextFormat& format) {
    const std::string word = TrimCopy(text);
    try {
        const int32_t date = ParseDateText(word, format);
        if (IntDateDay(date) <= DaysInIntDateMonth(date)) return date;
    } catch (const TBiTextError&) {
    }
    // The date as typed, and how to type it.
    const TBiText& bad = CriteriaMessages().badDate;
    const std::string shown = format.Shown();
    throw TCriteriaError(TBiText{bad.arabic + word + ". اكتبه بالشكل " + shown + ".",
                                 bad.english + word + ". Type it as " + shown + "."});
}

TDateRange ParseDateRange(std::string_view text, const TDateTextFormat& format) {
    return ParsedRange(text, [&](const std::string& word) { return ParseCriteriaDate(word, format); });
}

void CheckPeriodOrder(int32_t from, int32_t to, ui::TUniForm* form) {
    // A day picked in the Hijri calendar is compared as the Gregorian day it is.
    if (from != 0 && to != 0 && StoredIntDate(from) > StoredIntDate(to))
        ShowErrorAbort(CriteriaMessages().reversedPeriod.Text(IsArabicSession()), form);
}

TDateRange ParseDateRange(std::string_view text, bool yearFirst) {
    return ParsedRange(text, [&](const std::string& word) { return TypedDate(word, yearFirst); });
}

SqlCondition BuildPeriodCriteria(int16_t year, int16_t month, std::string_view alias) {
    const std::string p = AliasPrefix(alias);
    return {"(" + p + "Year_id=" + std::to_string(year) + ") And (" + p + "Month_id=" + std::to_string(month) + ")",
            {}};
}

SqlCondition BuildTransCriteria(int32_t transType, int32_t transId) {
    return JoinedWithAnd({"Trans_type=" + std::to_string(transType), "Trans_id=" + std::to_string(transId)});
}

SqlCondition BuildVoucherKeyCriteria(int32_t storeId, int32_t transType, int32_t transId) {
    return JoinedWithAnd({"Store_id=" + std::to_string(storeId), "Trans_type=" + std::to_string(transType),
                          "Trans_id=" + std::to_string(transId)});
}

SqlCondition BuildTransIdCriteria(int32_t transId) { return {"(Trans_id=" + std::to_string(transId) + ")", {}}; }

SqlCondition BuildItemCriteria(std::string_view itemId, std::string_view alias) {
    return {"(" + AliasPrefix(alias) + "Item_id = ?)", {Variant(itemId)}};
}

SqlCondition BuildGroupCriteria(int16_t groupId, std::string_view alias) {
    return {"(" + AliasPrefix(alias) + "Group_id = " + std::to_string(groupId) + ")", {}};
}

std::optional<TBatchBarcode> ParseBatchBarcode(std::string_view code) {
    const std::vector<std::string> parts = SplitText(code, '$');
    if (parts.size() != 3) return std::nullopt;
    for (const std::string& part : parts)
        if (part.empty()) return std::nullopt;
    std::optional<int32_t> batch = ReadInteger32(TrimCopy(parts[1]));
    std::optional<int32_t> expiry = ReadInteger32(TrimCopy("20" + parts[2]));
    if (!batch || !expiry) return std::nullopt;
    return TBatchBarcode{parts[0], *batch, *expiry};
}

}  // namespace tallyra
