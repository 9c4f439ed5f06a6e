#include "platform/db/RowReader.h"

#include <cstdlib>

#include "platform/db/SqlText.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/sqlite/SqliteBind.h"
#include "platform/db/sqlite/SqliteConnection.h"

namespace tallyra::db {

class RowReader::Backend {
public:
    virtual ~Backend() = default;
    virtual bool Next(std::vector<Variant>& row) = 0;
    std::vector<std::string> columns;
};

namespace {

class SqliteRows final : public RowReader::Backend {
public:
    SqliteRows(sqlite3* db, std::string_view sql, const Params& params) : db_(db), params_(params) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &stmt, nullptr) != SQLITE_OK || !stmt)
            throw EngineError(sqlite3_errmsg(db_));
        owner_.reset(stmt);
        stmt_ = stmt;
        if (sqlite3_bind_parameter_count(stmt_) != int(params_.size()))
            Throw("Wrong number of values for the statement: " + std::string(sql));
        // Bound without a copy: the reader keeps its own values for as long as it steps.
        for (size_t i = 0; i < params_.size(); ++i)
            if (BindSqliteValue(stmt_, int(i) + 1, params_[i]) != SQLITE_OK) Throw(sqlite3_errmsg(db_));
        const int n = sqlite3_column_count(stmt_);
        for (int i = 0; i < n; ++i) columns.emplace_back(sqlite3_column_name(stmt_, i));
    }

    bool Next(std::vector<Variant>& row) override {
        if (done_) return false;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) {
            // Stepping again would start the statement over.
            done_ = true;
            return false;
        }
        if (rc != SQLITE_ROW) Throw(sqlite3_errmsg(db_));
        for (size_t i = 0; i < row.size(); ++i) row[i] = Read(int(i));
        return true;
    }

private:
    [[noreturn]] void Throw(const std::string& message) { throw EngineError(message); }
    Variant Read(int i) {
        switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_NULL:
                return Variant::Null();
            case SQLITE_INTEGER:
                return Variant(int64_t(sqlite3_column_int64(stmt_, i)));
            case SQLITE_FLOAT:
                return Variant(sqlite3_column_double(stmt_, i));
            case SQLITE_BLOB: {
                const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, i));
                return Variant(Blob(data, data + sqlite3_column_bytes(stmt_, i)));
            }
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
                return Variant(std::string(text, size_t(sqlite3_column_bytes(stmt_, i))));
            }
        }
    }

    struct Finalize {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    sqlite3* db_;
    Params params_;
    std::unique_ptr<sqlite3_stmt, Finalize> owner_;
    sqlite3_stmt* stmt_ = nullptr;
    bool done_ = false;
};

// PostgreSQL's built-in type numbers the reader tells apart.
enum : Oid { kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701 };

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one value of a result's row by the column's type.
class PgValues {
protected:
    void TakeColumns(RowReader::Backend& backend, const PGresult* result) {
        const int n = PQnfields(result);
        for (int i = 0; i < n; ++i) {
            backend.columns.emplace_back(PQfname(result, i));
            types_.push_back(PQftype(result, i));
        }
    }
    Variant Read(const PGresult* result, int row, int i) const {
        if (PQgetisnull(result, row, i)) return Variant::Null();
        const char* s = PQgetvalue(result, row, i);
        const int len = PQgetlength(result, row, i);
        switch (types_[size_t(i)]) {
            case kInt2:
            case kInt4:
            case kInt8:
            case kOid:
                return Variant(int64_t(std::strtoll(s, nullptr, 10)));
            case kFloat4:
            case kFloat8:
                return Variant(std::strtod(s, nullptr));
            case kBool:
                return Variant(s[0] == 't');
            case kBytea: {
                // Hex output, the server's default: "\x" and two digits a byte.
                Blob out;
                if (len >= 2 && s[0] == '\\' && s[1] == 'x') {
                    out.reserve(size_t(len - 2) / 2);
                    for (int k = 2; k + 1 < len; k += 2)
                        out.push_back(uint8_t(HexDigit(s[k]) * 16 + HexDigit(s[k + 1])));
                    return Variant(std::move(out));
                }
                size_t n = 0;
                unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
                if (raw) out.assign(raw, raw + n);
                PQfreemem(raw);
                return Variant(std::move(out));
            }
            default:
                return Variant(std::string(s, size_t(len)));
        }
    }
    // The values as libpq takes them: text, or null for Nothing.
    struct Texts {
        explicit Texts(const Params& params) {
            texts.reserve(params.size());
            for (const Variant& v : params)
                texts.push_back(v.kind() == Variant::Kind::Bool ? (v.AsBool() ? "1" : "0") : v.AsString());
            for (size_t i = 0; i < params.size(); ++i)
                values.push_back(params[i].IsNothing() ? nullptr : texts[i].c_str());
        }
        std::vector<std::string> texts;
        std::vector<const char*> values;
    };
    [[noreturn]] static void Throw(PGconn* conn, PGresult* result) {
        std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        std::string sqlState = state ? state : "";
        PQclear(result);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        throw EngineError(message, sqlState);
    }

    std::vector<Oid> types_;
};

// Outside a unit of work: the query runs in single-row mode, and a reader left early
// cancels the rest.
class PgRows final : public RowReader::Backend, PgValues {
public:
    PgRows(PGconn* conn, std::string_view sql, const Params& params) : conn_(conn) {
        Texts values(params);
        const std::string text = NumberPlaceholders(sql);
        if (!PQsendQueryParams(conn_, text.c_str(), int(values.values.size()), nullptr, values.values.data(), nullptr,
                               nullptr, 0))
            throw EngineError(PQerrorMessage(conn_));
        running_ = true;
        PQsetSingleRowMode(conn_);
        // The first result names the columns, whether or not a row follows.
        Fetch();
        if (current_) TakeColumns(*this, current_);
    }
    ~PgRows() override {
        if (current_) PQclear(current_);
        if (!running_) return;
        // Left before the end: stop the server sending the rest, then read what is on its way.
        if (PGcancel* cancel = PQgetCancel(conn_)) {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }
        while (PGresult* r = PQgetResult(conn_)) PQclear(r);
    }

    bool Next(std::vector<Variant>& row) override {
        if (!current_ || PQresultStatus(current_) != PGRES_SINGLE_TUPLE) {
            if (current_) PQclear(current_);
            current_ = nullptr;
            if (running_) Fetch();
            if (!current_ || PQresultStatus(current_) != PGRES_SINGLE_TUPLE) return false;
        }
        for (size_t i = 0; i < row.size(); ++i) row[i] = Read(current_, 0, int(i));
        PQclear(current_);
        current_ = nullptr;
        return true;
    }

private:
    // The next result; the end of the rows drains the query's closing result.
    void Fetch() {
        current_ = PQgetResult(conn_);
        if (!current_) {
            running_ = false;
            return;
        }
        const ExecStatusType status = PQresultStatus(current_);
        if (status == PGRES_SINGLE_TUPLE) return;
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            // The end: the columns are still readable from this result; wait for the last NULL.
            while (PGresult* r = PQgetResult(conn_)) PQclear(r);
            running_ = false;
            return;
        }
        PGresult* failed = current_;
        current_ = nullptr;
        while (PGresult* r = PQgetResult(conn_)) PQclear(r);
        running_ = false;
        Throw(conn_, failed);
    }

    PGconn* conn_;
    PGresult* current_ = nullptr;
    bool running_ = false;
};

// Inside a unit of work a cancel that meets the statement still running fails it, and
// with it the whole unit: the rows come through a cursor instead, a batch at a time, and
// a reader left early closes the cursor, which leaves the unit as it was.
class PgCursorRows final : public RowReader::Backend, PgValues {
public:
    static constexpr int kBatch = 100;

    PgCursorRows(PgConnection& connection, std::string_view sql, const Params& params)
        : connection_(connection), conn_(connection.Handle()), name_(connection.NewCursorName()) {
        Texts values(params);
        const std::string text = "DECLARE " + name_ + " NO SCROLL CURSOR FOR " + NumberPlaceholders(sql);
        PGresult* declared = PQexecParams(conn_, text.c_str(), int(values.values.size()), nullptr, values.values.data(),
                                          nullptr, nullptr, 0);
        if (PQresultStatus(declared) != PGRES_COMMAND_OK) Throw(conn_, declared);
        PQclear(declared);
        open_ = true;
        // The first batch names the columns, whether or not it holds a row.
        FetchBatch();
        TakeColumns(*this, batch_);
    }
    ~PgCursorRows() override {
        if (batch_) PQclear(batch_);
        // A cursor is gone once its unit (or the nested unit it was opened in) has ended.
        if (!open_ || PQtransactionStatus(conn_) != PQTRANS_INTRANS) return;
        const char* name = name_.c_str();
        PGresult* found =
            PQexecParams(conn_, "SELECT 1 FROM pg_cursors WHERE name = $1", 1, nullptr, &name, nullptr, nullptr, 0);
        const bool exists = PQresultStatus(found) == PGRES_TUPLES_OK && PQntuples(found) == 1;
        PQclear(found);
        if (exists) PQclear(PQexec(conn_, ("CLOSE " + name_).c_str()));
    }

    bool Next(std::vector<Variant>& row) override {
        if (next_ == PQntuples(batch_)) {
            if (!open_) return false;
            FetchBatch();
            if (PQntuples(batch_) == 0) return false;
        }
        for (size_t i = 0; i < row.size(); ++i) row[i] = Read(batch_, next_, int(i));
        ++next_;
        return true;
    }

private:
    void FetchBatch() {
        if (batch_) PQclear(batch_);
        batch_ = nullptr;
        next_ = 0;
        connection_.CountSent(1, 1);
        PGresult* r = PQexec(conn_, ("FETCH FORWARD " + std::to_string(kBatch) + " FROM " + name_).c_str());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            open_ = false;
            Throw(conn_, r);
        }
        batch_ = r;
        // A short batch is the last: the cursor is closed at once, its rows already here.
        if (PQntuples(batch_) < kBatch) {
            PQclear(PQexec(conn_, ("CLOSE " + name_).c_str()));
            open_ = false;
        }
    }

    Connection& connection_;
    PGconn* conn_;
    std::string name_;
    PGresult* batch_ = nullptr;
    int next_ = 0;
    bool open_ = false;
};

}  // namespace

RowReader::RowReader(Connection& connection, std::string_view sql, const Params& params) {
    connection.CountSent(1, 1);
    if (auto* lite = dynamic_cast<SqliteConnection*>(&connection)) {
        backend_ = std::make_unique<SqliteRows>(lite->Handle(), sql, params);
    } else if (auto* pg = dynamic_cast<PgConnection*>(&connection)) {
        if (PQtransactionStatus(pg->Handle()) == PQTRANS_IDLE)
            backend_ = std::make_unique<PgRows>(pg->Handle(), sql, params);
        else
            backend_ = std::make_unique<PgCursorRows>(*pg, sql, params);
    } else {
        throw EngineError("This connection cannot read rows one at a time");
    }
    row_.resize(backend_->columns.size());
}

RowReader::~RowReader() = default;

const std::vector<std::string>& RowReader::Columns() const { return backend_->columns; }

bool RowReader::Next() { return backend_->Next(row_); }

}  // namespace tallyra::db
