#pragma once
// The rows a data band prints. One interface; adapters for record sets here, for the data
// forms' datasets in the common layer, and a source whose rows the caller answers.
// Field names are found without regard to case; a field the source lacks reads as empty.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/RecordSet.h"
#include "platform/report/Value.h"

namespace tallyra::report {

class DataSource {
public:
    virtual ~DataSource() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual Value Field(std::string_view name) const = 0;
    // Called before a detail band prints for each row of its master: a source that is
    // reopened per master row reads the master's fields here. The default keeps its rows
    // (the band's links then filter them).
    virtual void OpenForMaster(const DataSource& master) {}
    // Moves to the row at that position, 0 being the first (a group's footer prints with its
    // group's last row, behind the row that closed the group). Sources that hold their rows
    // jump there; the default walks from the first row.
    virtual void MoveTo(size_t row) {
        First();
        for (size_t i = 0; i < row && !Eof(); ++i) Next();
    }
};

// The rows of a record set, held by the source.
class RecordSetSource : public DataSource {
public:
    explicit RecordSetSource(db::RecordSet rows) : rows_(std::move(rows)) {}
    void First() override { row_ = 0; }
    void Next() override { ++row_; }
    void MoveTo(size_t row) override { row_ = row; }
    bool Eof() const override { return row_ >= rows_.RowCount(); }
    Value Field(std::string_view name) const override;
    const db::RecordSet& Rows() const { return rows_; }
    void SetRows(db::RecordSet rows) {
        rows_ = std::move(rows);
        row_ = 0;
    }

private:
    db::RecordSet rows_;
    size_t row_ = 0;
};

// Rows counted by the caller, whose routine answers each field of each row (row from 0).
class CountedSource : public DataSource {
public:
    using Answer = std::function<Value(size_t row, std::string_view field)>;
    CountedSource(size_t count, Answer answer) : count_(count), answer_(std::move(answer)) {}
    void First() override { row_ = 0; }
    void Next() override { ++row_; }
    void MoveTo(size_t row) override { row_ = row; }
    bool Eof() const override { return row_ >= count_; }
    Value Field(std::string_view name) const override { return Eof() ? Value() : answer_(row_, name); }

private:
    size_t count_;
    Answer answer_;
    size_t row_ = 0;
};

// A detail source reopened for every master row: the caller's routine reads the master's
// fields and returns the rows to print (a query with the master's values bound).
class ReopenedSource : public RecordSetSource {
public:
    using Reopen = std::function<db::RecordSet(const DataSource& master)>;
    explicit ReopenedSource(Reopen reopen) : RecordSetSource(db::RecordSet()), reopen_(std::move(reopen)) {}
    void OpenForMaster(const DataSource& master) override { SetRows(reopen_(master)); }

private:
    Reopen reopen_;
};

}  // namespace tallyra::report
