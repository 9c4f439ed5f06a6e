/*
 * Writes rows in bulk through a backend picked by the connection's actual type. TableWriter checks
 * each row's width and passes it on. The SQLite backend runs its INSERT within Add, so a bad row
 * fails at once; the PostgreSQL backend gathers rows in a buffer and sends them in chunks, so the
 * server's verdict arrives in Finish. A PostgreSQL writer therefore has to be finished for its
 * rows to count.
 */
#include "platform/db/TableWriter.h"

#include "platform/db/postgres/PgConnection.h"
#include "platform/db/sqlite/SqliteBind.h"
#include "platform/db/sqlite/SqliteConnection.h"

namespace tallyra::db {

// A backend starts its statement in the constructor, reports failures by throwing, and releases
// the statement in the destructor whether or not Finish was called.
class TableWriter::Backend {
public:
    virtual ~Backend() = default;
    virtual void Add(const std::vector<Variant>& row) = 0;
    virtual void Finish() = 0;
};

namespace {

// Names go in unquoted and exactly as given, so {"a", "b"} yields "a, b"; a name that needs quotes
// must arrive with them.
std::string Joined(const std::vector<std::string>& columns) {
    std::string out;
    for (const std::string& c : columns) out += (out.empty() ? "" : ", ") + c;
    return out;
}

// One INSERT prepared once and stepped per row; values stored as the connection stores them.
class InsertRows final : public TableWriter::Backend {
public:
    InsertRows(sqlite3* db, std::string_view table, const std::vector<std::string>& columns) : db_(db) {
        std::string sql = "INSERT INTO " + std::string(table) + " (" + Joined(columns) + ") VALUES (";
        // Two columns give VALUES (?, ?), one parameter for each value of a row.
        for (size_t i = 0; i < columns.size(); ++i) sql += i ? ", ?" : "?";
        sql += ")";
        if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK)
            throw EngineError(sqlite3_errmsg(db_));
    }
    ~InsertRows() override { sqlite3_finalize(stmt_); }

    void Add(const std::vector<Variant>& row) override {
        // SQLite numbers parameters from 1, hence the shift.
        for (size_t i = 0; i < row.size(); ++i)
            if (BindSqliteValue(stmt_, int(i) + 1, row[i]) != SQLITE_OK) throw EngineError(sqlite3_errmsg(db_));
        // The result is kept so that the statement is reset on failure too. Without the reset it
        // could not take the next row's values, and clearing the bindings keeps this row's values
        // from lingering.
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        // An INSERT without a RETURNING clause yields no rows, so anything but SQLITE_DONE is a
        // failure.
        if (rc != SQLITE_DONE) throw EngineError(sqlite3_errmsg(db_));
    }
    // Nothing is left to do, as each row was already run by Add.
    void Finish() override {}

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// COPY's text format: tab between values, \N for NULL, backslash escapes in texts.
class CopyRows final : public TableWriter::Backend {
public:
    CopyRows(PGconn* conn, std::string_view table, const std::vector<std::string>& columns) : conn_(conn) {
        const std::string sql = "COPY " + std::string(table) + " (" + Joined(columns) + ") FROM STDIN";
        PGresult* r = PQexec(conn_, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        // Copied before PQclear, which frees the result and the message in it.
        std::string message = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok) throw EngineError(Trimmed(message));
        open_ = true;
        // A flush happens only after a whole row, so the buffer can pass kChunk; the extra 4096
        // leaves room for that last row.
        buffer_.reserve(kChunk + 4096);
    }
    ~CopyRows() override {
        if (!open_) return;
        // A non-null message makes the server fail the COPY. The results are then read until null,
        // as libpq requires before the connection takes another command.
        PQputCopyEnd(conn_, "abandoned");
        while (PGresult* r = PQgetResult(conn_)) PQclear(r);
    }

    void Add(const std::vector<Variant>& row) override {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) buffer_ += '\t';
            Put(row[i]);
        }
        buffer_ += '\n';
        // Checked after the newline, so a chunk always ends on a row boundary.
        if (buffer_.size() >= kChunk) Flush();
    }
    void Finish() override {
        Flush();
        // Set only after Flush, so if that throws the destructor still ends the COPY; from here on
        // it must not end it a second time.
        open_ = false;
        if (PQputCopyEnd(conn_, nullptr) != 1) throw EngineError(Trimmed(PQerrorMessage(conn_)));
        std::string message;
        std::string state;
        // Reads every result before throwing, to leave the connection usable, and keeps the first
        // error with its SQLSTATE.
        while (PGresult* r = PQgetResult(conn_)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && message.empty()) {
                message = PQresultErrorMessage(r);
                if (const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE)) state = s;
            }
            PQclear(r);
        }
        if (!message.empty()) throw EngineError(Trimmed(message), state);
    }

private:
    static constexpr size_t kChunk = 1 << 16;

    // Server messages end in a newline, which is cut off before they go into an exception.
    static std::string Trimmed(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }
    void Put(const Variant& v) {
        switch (v.kind()) {
            case Variant::Kind::Empty:
            case Variant::Kind::Null:
                // A text that itself reads \N has its backslash doubled by PutText, so it cannot
                // be taken for NULL.
                buffer_ += "\\N";
                return;
            case Variant::Kind::Bool:
                buffer_ += v.AsBool() ? '1' : '0';
                return;
            case Variant::Kind::Text:
                PutText(v.AsText());
                return;
            case Variant::Kind::Bytes: {
                static const char* hex = "0123456789abcdef";
                // Puts two backslashes and an x in the stream. COPY turns the pair into one, and
                // bytea input then reads the hex form: bytes 01 AB travel as \\x01ab.
                buffer_ += "\\\\x";
                for (uint8_t b : *v.AsBlob()) {
                    buffer_ += hex[b >> 4];
                    buffer_ += hex[b & 15];
                }
                return;
            }
            default:
                buffer_ += v.AsString();
        }
    }
    // An unescaped tab would start a new value and a newline a new row, and a bare backslash would
    // begin an escape.
    void PutText(std::string_view s) {
        for (char c : s) {
            switch (c) {
                case '\\': buffer_ += "\\\\"; break;
                case '\t': buffer_ += "\\t"; break;
                case '\n': buffer_ += "\\n"; break;
                case '\r': buffer_ += "\\r"; break;
                default: buffer_ += c;
            }
        }
    }
    void Flush() {
        if (buffer_.empty()) return;
        if (PQputCopyData(conn_, buffer_.data(), int(buffer_.size())) != 1)
            throw EngineError(Trimmed(PQerrorMessage(conn_)));
        // Cleared only once libpq has accepted the data; clear keeps the capacity for the next
        // chunk.
        buffer_.clear();
    }

    PGconn* conn_;
    std::string buffer_;
    bool open_ = false;
};

}  // namespace

TableWriter::TableWriter(Connection& connection, std::string_view table, const std::vector<std::string>& columns)
    : columnCount_(columns.size()) {
    connection.CountSent(1, 1);
    if (auto* pg = dynamic_cast<PgConnection*>(&connection))
        backend_ = std::make_unique<CopyRows>(pg->Handle(), table, columns);
    else if (auto* lite = dynamic_cast<SqliteConnection*>(&connection))
        backend_ = std::make_unique<InsertRows>(lite->Handle(), table, columns);
    else
        throw DbError("This connection cannot write rows in bulk");
}

// Defined here because destroying the unique_ptr needs the complete Backend, which the header only
// declares.
TableWriter::~TableWriter() = default;

void TableWriter::Add(const std::vector<Variant>& row) {
    // Without this check a short row would leave SQLite parameters unbound, which store NULL
    // silently.
    if (row.size() != columnCount_) throw DbError("A row of " + std::to_string(row.size()) + " values for " +
                                                  std::to_string(columnCount_) + " columns");
    backend_->Add(row);
}

void TableWriter::Finish() { backend_->Finish(); }

}  // namespace tallyra::db
