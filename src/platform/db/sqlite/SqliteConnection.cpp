#include "platform/db/sqlite/SqliteConnection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/db/SqlText.h"
#include "platform/db/StatementWatch.h"
#include "platform/db/UnitGate.h"
#include "platform/db/sqlite/SqliteCaseFunctions.h"
#include "platform/db/sqlite/SqliteDateFunctions.h"
#include "platform/rtl/Text.h"

namespace tallyra::db {

// The declared field types first, in FieldType's order, so a declared column reads as
// SqliteReadAs(type).
enum class SqliteReadAs : uint8_t { Integer, Int64, Float, Money, Text, Flag, Blob, Stored };
static_assert(int(SqliteReadAs::Blob) == int(FieldType::Blob) && int(SqliteReadAs::Integer) == int(FieldType::Integer));

namespace {

constexpr size_t kCacheCapacity = 256;
// The library's own bits for its Bloom filters and their push-down, as its test interface
// takes them (optimizations turned off).
constexpr unsigned kNoBloomFilters = 0x00080000u | 0x00100000u;
// The most values a query reserves room for from the statement's previous run (about 4 MB).
constexpr size_t kReserveAtMost = 100000;

bool OnlyBlanks(std::string_view s) {
    for (char c : s)
        if ((unsigned char)c > ' ') return false;
    return true;
}

// A whole number of the Integer type, or a 64-bit one when it does not fit.
Variant IntegerValue(int64_t v) {
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return Variant(int32_t(v));
    return Variant(v);
}

Variant MoneyFromInt(int64_t v) {
    try {
        return Variant(Currency::FromInt64(v));
    } catch (const std::exception&) {
        return Variant(double(v));
    }
}

// Text of a stored value, for a column whose values are read as another type.
Variant TextValue(sqlite3_value* v) {
    return Variant(std::string((const char*)sqlite3_value_text(v), size_t(sqlite3_value_bytes(v))));
}

// Writes a column's value of the current row (sqlite3_column_value) in its place among the
// values: read as the field's declared type, or, for a column without one, as it is stored,
// with its storage class (NULL aside) added to those the column has met. The connection
// runs without SQLite's own mutex (one thread at a time), so the value is read directly,
// with one call into SQLite per value.
[[gnu::always_inline]] inline void AppendValue(ValueWriter& out, sqlite3_value* v, SqliteReadAs read, unsigned& met) {
    if (read == SqliteReadAs::Text) {
        // Every value but NULL reads as a text, so its text tells a NULL without asking the
        // storage class: a text column's values take one call fewer.
        const char* text = (const char*)sqlite3_value_text(v);
        if (text) out.PutText(std::string_view(text, size_t(sqlite3_value_bytes(v))));
        else if (sqlite3_value_type(v) == SQLITE_NULL) out.Put(NullValue{});
        else throw DbError("Out of memory reading a text value");
        return;
    }
    const int storage = sqlite3_value_type(v);
    if (storage == SQLITE_NULL) {
        out.Put(NullValue{});
        return;
    }
    switch (read) {
        case SqliteReadAs::Stored:
            met |= 1u << storage;
            if (storage == SQLITE_INTEGER) {
                out.Put(int64_t(sqlite3_value_int64(v)));
            } else if (storage == SQLITE_FLOAT) {
                out.Put(sqlite3_value_double(v));
            } else if (storage == SQLITE_TEXT) {
                out.PutText(std::string_view((const char*)sqlite3_value_text(v), size_t(sqlite3_value_bytes(v))));
            } else {
                const uint8_t* data = (const uint8_t*)sqlite3_value_blob(v);
                out.Put(Blob(data, data + sqlite3_value_bytes(v)));
            }
            return;
        case SqliteReadAs::Integer:
            if (storage == SQLITE_INTEGER) {
                const int64_t i = sqlite3_value_int64(v);
                if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
                    out.Put(int32_t(i));
                else
                    out.Put(i);
                return;
            }
            out.Put(IntegerValue(storage == SQLITE_FLOAT ? int64_t(std::llround(sqlite3_value_double(v)))
                                                         : TextValue(v).AsInt64()));
            return;
        case SqliteReadAs::Int64:
            if (storage == SQLITE_FLOAT) out.Put(int64_t(std::llround(sqlite3_value_double(v))));
            else if (storage == SQLITE_TEXT) out.Put(TextValue(v).AsInt64());
            else out.Put(int64_t(sqlite3_value_int64(v)));
            return;
        case SqliteReadAs::Float:
            if (storage == SQLITE_TEXT) out.Put(TextValue(v).AsFloat());
            else out.Put(sqlite3_value_double(v));
            return;
        case SqliteReadAs::Money:
            if (storage == SQLITE_INTEGER) {
                out.Put(MoneyFromInt(sqlite3_value_int64(v)));
            } else if (storage == SQLITE_FLOAT) {
                const double d = sqlite3_value_double(v);
                if (std::fabs(d) < 9.2e14) out.Put(Currency::FromDouble(d));
                else out.Put(d);
            } else {
                out.Put(TextValue(v).AsCurrency());
            }
            return;
        case SqliteReadAs::Flag:
            if (storage == SQLITE_TEXT) out.Put(TextValue(v).AsBool());
            else if (storage == SQLITE_FLOAT) out.Put(sqlite3_value_double(v) != 0.0);
            else out.Put(sqlite3_value_int64(v) != 0);
            return;
        case SqliteReadAs::Text:
            return;  // read above
        case SqliteReadAs::Blob: {
            const uint8_t* data = (const uint8_t*)sqlite3_value_blob(v);
            const int size = sqlite3_value_bytes(v);
            out.Put(Blob(data, data + size));
            return;
        }
    }
    out.Put(NullValue{});
}

// Settles the type of a column without a declared type once all its values are read: the
// type that holds every storage class it met, whichever row met it first (a blob's, else
// a text's, else a fraction's, else a whole number's; a text when every value was NULL).
// The values of another class than the type's (the whole amounts of a column with a
// fraction in it) are written again as the type. Column `column` of rows `width` wide.
FieldType SettleStoredColumn(std::vector<Variant>& values, size_t column, size_t width, unsigned met) {
    const FieldType type = met & (1u << SQLITE_BLOB)      ? FieldType::Blob
                           : met & (1u << SQLITE_TEXT)    ? FieldType::Text
                           : met & (1u << SQLITE_FLOAT)   ? FieldType::Float
                           : met & (1u << SQLITE_INTEGER) ? FieldType::Int64
                                                          : FieldType::Text;
    if ((met & (met - 1)) == 0) return type;  // one class or none: every value is of the type
    for (size_t at = column; at < values.size(); at += width) {
        Variant& v = values[at];
        if (v.IsNull()) continue;
        if (type == FieldType::Float) {
            if (v.kind() == Variant::Kind::Int64) v = Variant(double(v.AsInt64()));
        } else if (type == FieldType::Text) {
            if (!v.IsText()) v = Variant(v.AsString());
        } else if (!v.AsBlob()) {
            const std::string text = v.AsString();
            v = Variant(Blob(text.begin(), text.end()));
        }
    }
    return type;
}

// The library's tally of the memory it holds (its default) takes one lock of the whole
// process at every allocation and release, and SQLite as built here keeps no per-connection
// pool of small blocks: a statement's parse makes thousands of them. Sessions opening their
// connections together (a crowd of web customers, each connection putting the rule gate's
// triggers on itself) then spent most of their time waiting on that one lock and the
// kernel's wake-ups, and the same lock slowed every statement prepared meanwhile. The
// program reads no such tally, so it is turned off, once, before the library starts.
// (Refused once the library has started through another path: it then keeps its default.)
void KeepNoMemoryTally() {
    static const int once = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)once;
}

}  // namespace

SqliteConnection::SqliteConnection(const ConnectParams& params)
    : cache_(kCacheCapacity, [](Prepared& p) { sqlite3_finalize(p.stmt); }) {
    KeepNoMemoryTally();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (params.mustExist ? 0 : SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(params.path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        Fail(message + ": " + params.path);
    }
    sqlite3_busy_timeout(db_, params.busyTimeoutMs);
    // A file whose tables carry figures (ANALYZE run on it by some tool: the program gathers
    // none) leads the planner to put a Bloom filter over a whole table before lookups it
    // expects many of, and a list it cannot size (a kit's parts, the keys a unit touched) is
    // one: the later-day stock check and the rule gate then read every line of a table at
    // each posting. Without figures it never plans one; with them, it is kept from it too.
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db_, kNoBloomFilters);
    busyTimeoutMs_ = params.busyTimeoutMs;
    if (params.queueWriters) writers_ = WriterQueue::ForFile(params.path);
    try {
        // Report SQL calls the server's date functions; here they are the program's own.
        if (!RegisterSqliteDateFunctions(db_)) FailHere("date functions");
        if (!RegisterSqliteCaseFunctions(db_)) FailHere("lower and upper");
        // The connection's own scratch (its temporary tables, the lists a query builds on
        // the way, a unit's rollback of them) in memory: kept in a file, every unit that
        // records into a temporary table and every query that builds a list wrote and read
        // a file of its own under the write lock (a web checkout's rule check took 3 ms
        // instead of a half). Set before anything temporary exists, which it would drop.
        ExecuteDirect("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA temp_store=MEMORY");
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    ForgetUnitGate(this);
    cache_.Clear();
    if (db_) {
        if (InTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        OutermostEnded();
        sqlite3_close_v2(db_);
    }
}

namespace {
// SQLite keeps no SQLSTATE; a refused unique key is reported with PostgreSQL's, so that
// callers recognise it on both engines (IsUniqueViolation).
std::string UniqueViolationState(sqlite3* db) {
    int code = sqlite3_extended_errcode(db);
    return code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY ? "23505" : "";
}
}  // namespace

void SqliteConnection::FailHere(std::string_view sql) { Fail(sqlite3_errmsg(db_)); }

void SqliteConnection::Describe(Prepared& p) {
    const int count = sqlite3_column_count(p.stmt);
    p.fields.assign(size_t(count), FieldDef{});
    p.reads.assign(size_t(count), SqliteReadAs::Stored);
    for (int i = 0; i < count; ++i) {
        FieldDef& f = p.fields[size_t(i)];
        f.name = sqlite3_column_name(p.stmt, i);
        const char* decl = sqlite3_column_decltype(p.stmt, i);
        f.declaredType = decl ? decl : "";
        f.type = decl ? FieldTypeFromDeclared(decl) : FieldType::Text;
        if (decl) p.reads[size_t(i)] = SqliteReadAs(f.type);
        f.size = decl ? TextSizeFromDeclared(decl) : 0;
        if (const char* table = sqlite3_column_table_name(p.stmt, i)) f.baseTable = table;
        if (const char* origin = sqlite3_column_origin_name(p.stmt, i)) f.baseColumn = origin;
    }
    p.reprepared = sqlite3_stmt_status(p.stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
}

SqliteConnection::Prepared& SqliteConnection::Prepare(std::string_view sql) {
    if (Prepared* cached = cache_.Find(sql)) return *cached;
    Prepared p;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &p.stmt, &tail);
    if (rc != SQLITE_OK) FailHere(sql);
    if (!p.stmt) Fail("The statement is empty");
    const std::string_view rest = tail ? std::string_view(tail, size_t(sql.data() + sql.size() - tail)) : "";
    if (!OnlyBlanks(rest) && !SplitStatements(rest).empty()) {
        sqlite3_finalize(p.stmt);
        Fail("Only one statement can run at a time; a batch runs statement by statement");
    }
    Describe(p);
    return cache_.Insert(sql, std::move(p));
}

void SqliteConnection::Bind(sqlite3_stmt* stmt, const Params& params, std::string_view sql) {
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != int(params.size()))
        Fail("The statement takes " + std::to_string(expected) + " values but " + std::to_string(params.size()) +
             " were given");
    for (int i = 0; i < expected; ++i) {
        const Variant& v = params[size_t(i)];
        const int pos = i + 1;
        int rc = SQLITE_OK;
        switch (v.kind()) {
            case Variant::Kind::Empty:
            case Variant::Kind::Null:
                rc = sqlite3_bind_null(stmt, pos);
                break;
            case Variant::Kind::Bool:
            case Variant::Kind::Int:
            case Variant::Kind::Int64:
                rc = sqlite3_bind_int64(stmt, pos, v.AsInt64());
                break;
            case Variant::Kind::Float:
                rc = sqlite3_bind_double(stmt, pos, v.AsFloat());
                break;
            case Variant::Kind::Money: {
                // Whole amounts as integers, the rest as the double nearest to the four
                // decimals, which reads back as the same Currency.
                Currency c = v.AsCurrency();
                rc = c.Raw() % Currency::Scale == 0 ? sqlite3_bind_int64(stmt, pos, c.Trunc())
                                                    : sqlite3_bind_double(stmt, pos, c.ToDouble());
                break;
            }
            case Variant::Kind::Text: {
                const std::string_view s = v.AsText();
                rc = sqlite3_bind_text64(stmt, pos, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
                break;
            }
            case Variant::Kind::Bytes: {
                const Blob& b = *v.AsBlob();
                rc = sqlite3_bind_blob64(stmt, pos, b.data(), b.size(), SQLITE_STATIC);
                break;
            }
        }
        if (rc != SQLITE_OK) FailHere(sql);
    }
}

int64_t SqliteConnection::Execute(std::string_view sql, const Params& params) {
    StatementWatch::Writing(*this, sql);
    CountSent(1, 1);
    sqlite3_stmt* stmt = Prepare(sql).stmt;
    Bind(stmt, params, sql);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        std::string message = sqlite3_errmsg(db_);
        std::string state = UniqueViolationState(db_);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        Fail(message, state);
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return sqlite3_changes64(db_);
}

RecordSet SqliteConnection::Query(std::string_view sql, const Params& params) {
    CountSent(1, 1);
    Prepared& p = Prepare(sql);
    sqlite3_stmt* stmt = p.stmt;
    Bind(stmt, params, sql);
    int rc = sqlite3_step(stmt);
    // Another connection may have changed the table: SQLite prepared the statement again
    // while stepping, and its columns may be others now.
    if (sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0) != p.reprepared) Describe(p);
    const int count = int(p.fields.size());
    const SqliteReadAs* reads = p.reads.data();
    // The storage classes each column without a declared type meets, one bit a class.
    std::vector<unsigned> met(size_t(count), 0);

    // Room for as many values as the statement's previous run gave, so the rows are read
    // into place in one pass.
    // The values are written over those the thread's last record set left in that room.
    ValueWriter values(RecordSet::SpareFilledValues(std::min(p.lastValues, kReserveAtMost) + size_t(count)));
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        for (int i = 0; i < count; ++i) AppendValue(values, sqlite3_column_value(stmt, i), reads[i], met[size_t(i)]);
    }
    if (rc != SQLITE_DONE) {
        std::string message = sqlite3_errmsg(db_);
        std::string state = UniqueViolationState(db_);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        Fail(message, state);
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    p.lastValues = values.Count();
    std::vector<Variant> read = values.Finish();
    std::vector<FieldDef> fields = p.fields;
    for (size_t i = 0; i < fields.size(); ++i)
        if (reads[i] == SqliteReadAs::Stored) fields[i].type = SettleStoredColumn(read, i, fields.size(), met[i]);
    return RecordSet(std::move(fields), std::move(read));
}

RecordSet SqliteConnection::StepRows(sqlite3_stmt* stmt, size_t maxRows, std::vector<unsigned>& met, bool& more) {
    Prepared shape;
    shape.stmt = stmt;
    Describe(shape);
    const int count = int(shape.fields.size());
    met.resize(size_t(count), 0);
    ValueWriter values(RecordSet::SpareFilledValues(maxRows * size_t(count)));
    int rc = SQLITE_ROW;
    size_t rows = 0;
    while (rows < maxRows && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i)
            AppendValue(values, sqlite3_column_value(stmt, i), shape.reads[size_t(i)], met[size_t(i)]);
        ++rows;
    }
    more = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        Fail(message);
    }
    if (!more) sqlite3_reset(stmt);
    std::vector<Variant> read = values.Finish();
    for (size_t i = 0; i < shape.fields.size(); ++i)
        if (shape.reads[i] == SqliteReadAs::Stored)
            shape.fields[i].type = SettleStoredColumn(read, i, shape.fields.size(), met[i]);
    return RecordSet(std::move(shape.fields), std::move(read));
}

void SqliteConnection::ExecuteDirect(std::string_view sql) {
    CountSent(1, 1);
    char* error = nullptr;
    int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        Fail(message);
    }
}

void SqliteConnection::BeginOutermost(TxMode mode) {
    if (mode == TxMode::Write && writers_) {
        // The same words as SQLite's own busy result, so callers see one kind of conflict.
        if (!writers_->Enter(std::chrono::milliseconds(busyTimeoutMs_))) Fail("database is locked");
        writerTurn_ = true;
    }
    try {
        ExecuteDirect(mode == TxMode::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (...) {
        OutermostEnded();
        throw;
    }
    outerMode_ = mode;
}

void SqliteConnection::OutermostEnded() noexcept {
    if (!writerTurn_) return;
    writerTurn_ = false;
    writers_->Leave();
}

void SqliteConnection::LockForUnit(std::string_view key) {
    if (!InTransaction()) Fail("A number can only be taken inside a unit of work");
    if (outerMode_ != TxMode::Write) Fail("A number can only be taken inside a unit of work that writes");
    // BEGIN IMMEDIATE holds the database's write lock until the unit ends.
}

std::vector<std::string> SqliteConnection::TableNames() {
    RecordSet rs = Query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    std::vector<std::string> names;
    for (size_t r = 0; r < rs.RowCount(); ++r) names.push_back(rs.Value(r, 0).AsString());
    return names;
}

std::vector<ColumnInfo> SqliteConnection::Columns(std::string_view table) {
    RecordSet rs = Query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid",
                         {std::string(table)});
    std::vector<ColumnInfo> columns;
    if (rs.Empty()) return columns;
    int keyColumns = 0;
    for (size_t r = 0; r < rs.RowCount(); ++r) keyColumns += rs.Value(r, 4).AsInt() > 0 ? 1 : 0;
    // A lone INTEGER PRIMARY KEY is SQLite's row id, but only one declared AUTOINCREMENT is
    // a column the program never numbers itself.
    const std::string create = UpperAscii(
        Scalar("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", {std::string(table)})
            .AsString());
    const bool autoIncrementTable = create.find("AUTOINCREMENT") != std::string::npos;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        ColumnInfo c;
        c.name = rs.Value(r, 0).AsString();
        c.declaredType = rs.Value(r, 1).AsString();
        c.type = FieldTypeFromDeclared(c.declaredType);
        c.size = TextSizeFromDeclared(c.declaredType);
        c.notNull = rs.Value(r, 2).AsInt() != 0;
        c.hasDefault = !rs.Value(r, 3).IsNull();
        c.primaryKey = rs.Value(r, 4).AsInt() > 0;
        c.autoIncrement =
            autoIncrementTable && c.primaryKey && keyColumns == 1 && SameText(TrimCopy(c.declaredType), "INTEGER");
        columns.push_back(std::move(c));
    }
    return columns;
}

}  // namespace tallyra::db
