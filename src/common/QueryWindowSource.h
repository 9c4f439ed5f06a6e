#pragma once
// A read-only list over one query that never reads the whole result: it counts the rows
// once when it opens and then reads only the windows of rows the grid asks for, a few of
// them kept at a time. Lists of hundreds of thousands of rows (the items) open at once
// and hold little memory.
//
//     TQueryWindowSource list;
//     list.Open(conn, "Select Item_id, Name_a From Items Where Is_asm = ?", {0}, "Item_id");
//     grid.SetDataSource(&list);
//     std::string code = list.Current("Item_id").AsString();
//
// The order must name a unique key last, so that each window reads the rows it read
// before. Changes made by others after the count show when the list is opened again.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/ui/DataSource.h"

namespace tallyra {

class TQueryWindowSource : public ui::TUiDataSource {
public:
    explicit TQueryWindowSource(int windowRows = 200, int windowsKept = 4);

    // Counts the rows of Select (a whole statement without ORDER BY) and reads the first
    // window, ordered by OrderBy. Throws db::DbError; the list is then closed.
    void Open(db::Connection& conn, std::string select, db::Params values, std::string orderBy);
    // No rows, no fields.
    void Close();
    bool Active() const { return conn_ != nullptr; }
    const std::string& Sql() const { return select_; }

    int RecordCount() const override { return count_; }
    int FieldIndex(std::string_view fieldName) const override;
    int FieldSize(int field) const override;
    Variant Value(int row, int field) const override;
    int CurrentRow() const override { return current_; }
    void SetCurrentRow(int row) override;
    void SetValue(int row, int field, std::string_view text) override;
    bool ReadOnly() const override { return true; }
    uint64_t ChangeStamp() const override { return stamp_; }

    // A field computed from the row's other values (a date as text), after the query's.
    // Declared before Open; kept across openings.
    void AddCalculatedField(std::string name, std::function<Variant(int row)> value);
    // A row's value of a field by name; Empty when there is no such row or field.
    Variant ValueOf(int row, std::string_view fieldName) const { return Value(row, FieldIndex(fieldName)); }
    // The current row's value of a field; Empty when there is no row or no such field.
    Variant Current(std::string_view fieldName) const;
    // The first row whose field equals Value, read window by window from the top and made
    // current; -1 (the position kept) when none.
    int Locate(std::string_view fieldName, const Variant& value);

    // Statements read since the list was made (the count included), and rows held now.
    int64_t StatementsRead() const { return statements_; }
    size_t RowsHeld() const;

private:
    struct TWindow {
        int start = 0;
        db::RecordSet rows;
    };
    const TWindow& WindowOf(int row) const;

    int windowRows_, windowsKept_;
    db::Connection* conn_ = nullptr;
    std::string select_, orderBy_;
    db::Params values_;
    std::vector<db::FieldDef> fields_;
    std::vector<std::pair<std::string, std::function<Variant(int)>>> calculated_;
    int count_ = 0;
    int current_ = -1;
    uint64_t stamp_ = 1;
    mutable std::deque<TWindow> windows_;  // most recently used first
    mutable int64_t statements_ = 0;
};

}  // namespace tallyra
