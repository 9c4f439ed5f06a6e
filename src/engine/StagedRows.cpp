#include "engine/StagedRows.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tallyra {

namespace {

// Well inside the bound values a statement may carry on either engine.
constexpr size_t kMostValues = 900;

}  // namespace

TStagedRows::TStagedRows(std::string insertHead, size_t width) : head_(std::move(insertHead)), width_(width) {
    if (width_ == 0 || width_ > kMostValues)
        throw std::invalid_argument("TStagedRows: a row of no or too many columns");
}

void TStagedRows::Add(db::Params row) {
    if (row.size() != width_) throw std::invalid_argument("TStagedRows: a row of the wrong width");
    rows_.push_back(std::move(row));
}

void TStagedRows::Write(db::Connection& db, size_t numberColumn, const Variant& number) {
    for (db::Params& row : rows_) row[numberColumn] = number;
    WriteRows(db, numberColumn, nullptr);
}

void TStagedRows::Write(db::Connection& db, size_t numberColumn, const std::string& numberSql) {
    WriteRows(db, numberColumn, &numberSql);
}

void TStagedRows::WriteRows(db::Connection& db, size_t numberColumn, const std::string* numberSql) {
    std::string tuple = "(";
    for (size_t c = 0; c < width_; ++c) {
        if (c > 0) tuple += ", ";
        tuple += numberSql && c == numberColumn ? "(SELECT n FROM staged_number)" : "?";
    }
    tuple += ")";
    const std::string with = numberSql ? "WITH staged_number AS (SELECT " + *numberSql + " AS n) " : "";
    const size_t perStatement = kMostValues / width_;
    for (size_t first = 0; first < rows_.size(); first += perStatement) {
        const size_t last = std::min(rows_.size(), first + perStatement);
        std::string sql = with + head_;
        db::Params values;
        values.reserve((last - first) * width_);
        for (size_t r = first; r < last; ++r) {
            sql += r == first ? tuple : ", " + tuple;
            for (size_t c = 0; c < width_; ++c)
                if (!numberSql || c != numberColumn) values.push_back(rows_[r][c]);
        }
        db.ExecuteLater(sql, values);
    }
}

}  // namespace tallyra
