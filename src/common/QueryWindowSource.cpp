/*
 * Serves a long query result to a grid as numbered rows while holding only a few blocks of it.
 * Open counts the rows and reads the first window; after that Value finds the window of a row
 * through WindowOf, which reads it on a miss and drops the one unused for longest. Calculated
 * fields take the indexes after the query's own and are computed at each call. Reading a value can
 * therefore run a statement on the connection given to Open, which must stay alive until Close.
 */
#include "common/QueryWindowSource.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <stdexcept>
#include <string>

namespace tallyra {

TQueryWindowSource::TQueryWindowSource(int windowRows, int windowsKept)
    : windowRows_(std::max(1, windowRows)), windowsKept_(std::max(1, windowsKept)) {}

void TQueryWindowSource::Open(db::Connection& conn, std::string select, db::Params values, std::string orderBy) {
    // Closing first means that a failing count leaves an empty list, not the rows of the previous
    // query.
    Close();
    int64_t count = conn.Scalar("Select Count(*) From (" + select + ") counted", values).AsInt64();
    ++statements_;
    // WindowOf reads through these members, so they are all set before the first window is asked
    // for.
    conn_ = &conn;
    select_ = std::move(select);
    values_ = std::move(values);
    orderBy_ = std::move(orderBy);
    // Rows are numbered with int, so a larger count is cut to what an int can hold.
    count_ = int(std::min<int64_t>(count, INT32_MAX));
    try {
        // The first window also gives the fields, even when it has no rows.
        fields_ = WindowOf(0).rows.Fields();
    } catch (...) {
        Close();
        throw;
    }
    current_ = count_ > 0 ? 0 : -1;
    ++stamp_;
}

// Calculated fields and the statement total are kept, so a list can be opened again without
// declaring its fields anew.
void TQueryWindowSource::Close() {
    conn_ = nullptr;
    select_.clear();
    values_.clear();
    fields_.clear();
    windows_.clear();
    count_ = 0;
    current_ = -1;
    ++stamp_;
}

// Windows start at multiples of the window size: with 200 rows, row 450 gives 450 / 200 * 200 =
// 400. The reference returned must not be kept past the next call, which may move or drop that
// window.
const TQueryWindowSource::TWindow& TQueryWindowSource::WindowOf(int row) const {
    int start = row / windowRows_ * windowRows_;
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const TWindow& w) { return w.start == start; });
    if (it != windows_.end()) {
        if (it != windows_.begin()) {
            // Moved out before the erase, which destroys the element and invalidates the iterator.
            TWindow hit = std::move(*it);
            windows_.erase(it);
            windows_.push_front(std::move(hit));
        }
        return windows_.front();
    }
    db::Params values = values_;
    // The offset's placeholder is the last in the text, so its value goes after the query's own.
    values.emplace_back(int64_t(start));
    // The window's size is written into the text, so that a plan made for any values still
    // knows it reads a window and not the whole list.
    std::string sql = select_ + (orderBy_.empty() ? "" : " Order By " + orderBy_) + " Limit " +
                      std::to_string(windowRows_) + " Offset ?";
    TWindow window{start, conn_->Query(sql, values)};
    ++statements_;
    windows_.push_front(std::move(window));
    while (int(windows_.size()) > windowsKept_) windows_.pop_back();
    return windows_.front();
}

namespace {
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast matters: tolower is undefined for a negative char, which bytes of
               // non-ASCII text can be.
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}
}  // namespace

void TQueryWindowSource::AddCalculatedField(std::string name, std::function<Variant(int row)> value) {
    calculated_.emplace_back(std::move(name), std::move(value));
}

int TQueryWindowSource::FieldSize(int field) const {
    return field >= 0 && field < int(fields_.size()) ? fields_[size_t(field)].size : 0;
}

int TQueryWindowSource::FieldIndex(std::string_view fieldName) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (SameName(fields_[i].name, fieldName)) return int(i);
    // A calculated field's index is counted from the number of query fields, which is known only
    // while the list is open. A query field of the same name is found first.
    if (!conn_) return -1;
    for (size_t i = 0; i < calculated_.size(); ++i)
        if (SameName(calculated_[i].first, fieldName)) return int(fields_.size() + i);
    return -1;
}

Variant TQueryWindowSource::Value(int row, int field) const {
    if (!conn_ || row < 0 || row >= count_ || field < 0) return {};
    if (field >= int(fields_.size())) {
        size_t calculated = size_t(field) - fields_.size();
        return calculated < calculated_.size() ? calculated_[calculated].second(row) : Variant();
    }
    const TWindow& window = WindowOf(row);
    size_t inWindow = size_t(row - window.start);
    // Rows deleted by others since the count read as empty.
    if (inWindow >= window.rows.RowCount()) return {};
    return window.rows.Value(inWindow, field);
}

void TQueryWindowSource::SetCurrentRow(int row) {
    if (count_ == 0) return;
    row = std::clamp(row, 0, count_ - 1);
    current_ = row;  // the grid sends the row it shows; the rows themselves did not change
}

void TQueryWindowSource::SetValue(int, int, std::string_view) { throw std::logic_error("This list is read only."); }

Variant TQueryWindowSource::Current(std::string_view fieldName) const { return Value(current_, FieldIndex(fieldName)); }

int TQueryWindowSource::Locate(std::string_view fieldName, const Variant& value) {
    int field = FieldIndex(fieldName);
    if (field < 0) return -1;
    // A value that is absent costs a walk over the whole list: 100,000 rows in windows of 200 can
    // take 500 statements, and the windows held before are pushed out.
    for (int row = 0; row < count_; ++row) {
        Variant v = Value(row, field);
        // Values that differ in type still match when their texts are equal; a value of nothing is
        // kept out of that text comparison.
        if (v == value || (!v.IsNothing() && !value.IsNothing() && v.AsString() == value.AsString())) {
            SetCurrentRow(row);
            return row;
        }
    }
    return -1;
}

size_t TQueryWindowSource::RowsHeld() const {
    size_t n = 0;
    for (const TWindow& w : windows_) n += w.rows.RowCount();
    return n;
}

}  // namespace tallyra
