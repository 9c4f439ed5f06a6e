#include "engine/StagedRows.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <stdexcept>
#include <utility>

#include "platform/db/SqlText.h"

namespace tallyra {

namespace {

// Well inside the bound values a statement may carry on either engine.
constexpr size_t kMostValues = 900;

// The server folds a name written without quotes to lower case; a JSON key must match it.
std::string FoldedName(std::string name) {
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

TStagedRows::TStagedRows(std::string insertHead, size_t width) : head_(std::move(insertHead)), width_(width) {
    if (width_ == 0 || width_ > kMostValues)
        throw std::invalid_argument("TStagedRows: a row of no or too many columns");
    static const std::regex plainHead(R"(^INSERT INTO (\w+) \(([\w ,]+)\) VALUES $)", std::regex::icase);
    std::smatch m;
    if (!std::regex_match(head_, m, plainHead)) return;
    std::vector<std::string> columns;
    const std::string list = m[2];
    for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        columns.push_back(FoldedName(list.substr(start, comma - start)));
        start = comma + 1;
    }
    if (columns.size() != width_) return;
    table_ = m[1];
    columns_ = std::move(columns);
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
    if (db.Engine() == db::EngineType::Postgres && !table_.empty()) return WriteRowsAsJson(db, numberColumn, numberSql);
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

// A statement of hundreds of values costs the server milliseconds to parse and plan, and a
// new text for every number of rows: taken under the numbering lock, that is what others
// numbering the same kind wait for. As one JSON value the rows make one short statement that
// each connection prepares once; the server reads every value with its column's own input
// routine, as it reads a bound value.
void TStagedRows::WriteRowsAsJson(db::Connection& db, size_t numberColumn, const std::string* numberSql) {
    if (rows_.empty()) return;
    if (!numberSql) {
        auto [sql, rows] = JsonInsert(db, numberColumn, "r." + columns_[numberColumn]);
        return db.ExecuteLater(sql, {std::move(rows)});
    }
    auto [sql, rows] = JsonInsert(db, numberColumn, "(SELECT n FROM staged_number)");
    db.ExecuteLater("WITH staged_number AS (SELECT " + *numberSql + " AS n) " + sql, {std::move(rows)});
}

std::pair<std::string, Variant> TStagedRows::JsonInsert(const db::Connection& db, size_t numberColumn,
                                                        const std::string& numberSql) const {
    if (db.Engine() != db::EngineType::Postgres || table_.empty()) return {};
    std::string sql = "INSERT INTO " + table_ + " (", picked;
    for (size_t c = 0; c < width_; ++c) {
        sql += (c > 0 ? ", " : "") + columns_[c];
        picked += c > 0 ? ", " : "";
        picked += c == numberColumn ? numberSql : "r." + columns_[c];
    }
    sql += ") SELECT " + picked + " FROM json_populate_recordset(NULL::" + table_ + ", ?) AS r";
    return {std::move(sql), Variant(db::JsonRows(columns_, rows_))};
}

std::pair<std::string, Variant> TStagedRows::JsonColumnsRead(const db::Connection& db) const {
    if (db.Engine() != db::EngineType::Postgres || table_.empty()) return {};
    return {"SELECT COUNT(*) FROM json_populate_recordset(NULL::" + table_ + ", ?)", Variant(std::string("[{}]"))};
}

}  // namespace tallyra
