#include "platform/db/RowBatches.h"

#include "platform/db/postgres/PgConnection.h"
#include "platform/db/sqlite/SqliteBind.h"
#include "platform/db/sqlite/SqliteConnection.h"

namespace tallyra::db {

class RowBatches::Backend {
public:
    virtual ~Backend() = default;
    // At most Rows rows; More false once the result is exhausted.
    virtual RecordSet Read(size_t rows, bool& more) = 0;
    virtual void Restart() = 0;
};

namespace {

// Its own statement, stepped a batch at a time: the connection's cached one may run again
// for another caller while this one is still being read.
class SqliteBatches final : public RowBatches::Backend {
public:
    SqliteBatches(SqliteConnection& conn, const std::string& sql, Params params)
        : conn_(conn), params_(std::move(params)) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(conn.Handle(), sql.data(), int(sql.size()), &stmt, nullptr) != SQLITE_OK || !stmt)
            throw EngineError(sqlite3_errmsg(conn.Handle()));
        stmt_.reset(stmt);
        if (sqlite3_bind_parameter_count(stmt) != int(params_.size()))
            throw DbError("The statement takes " + std::to_string(sqlite3_bind_parameter_count(stmt)) + " values but " +
                          std::to_string(params_.size()) + " were given");
        // Bound without a copy: the values are kept for as long as the statement runs.
        for (size_t i = 0; i < params_.size(); ++i)
            if (BindSqliteValue(stmt, int(i) + 1, params_[i]) != SQLITE_OK)
                throw EngineError(sqlite3_errmsg(conn.Handle()));
    }
    RecordSet Read(size_t rows, bool& more) override { return conn_.StepRows(stmt_.get(), rows, met_, more); }
    void Restart() override {
        sqlite3_reset(stmt_.get());
        met_.clear();
    }

private:
    struct Finalize {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    SqliteConnection& conn_;
    Params params_;
    std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
    std::vector<unsigned> met_;
};

// A cursor of the unit, fetched a batch at a time; closed as soon as its last row is read,
// or when the reader ends early while its unit is still open.
class PgBatches final : public RowBatches::Backend {
public:
    PgBatches(PgConnection& conn, const std::string& sql, Params params)
        : conn_(conn),
          name_(conn.NewCursorName()),
          declare_("DECLARE " + name_ + " NO SCROLL CURSOR FOR " + sql),
          params_(std::move(params)) {
        if (!conn.InTransaction()) throw DbError("Rows are read a batch at a time only inside a unit of work");
        Declare();
    }
    ~PgBatches() override {
        try {
            Close();
        } catch (...) {
            // The unit is failing already; its end drops the cursor.
        }
    }
    RecordSet Read(size_t rows, bool& more) override {
        RecordSet batch = conn_.QueryUnprepared("FETCH FORWARD " + std::to_string(rows) + " FROM " + name_);
        more = batch.RowCount() == rows;
        if (!more) Close();
        return batch;
    }
    void Restart() override {
        Close();
        Declare();
    }

private:
    void Declare() {
        conn_.QueryUnprepared(declare_, params_);
        open_ = true;
    }
    void Close() {
        if (!open_) return;
        open_ = false;
        if (PQtransactionStatus(conn_.Handle()) == PQTRANS_INTRANS) conn_.QueryUnprepared("CLOSE " + name_);
    }
    PgConnection& conn_;
    std::string name_, declare_;
    Params params_;
    bool open_ = false;
};

}  // namespace

RowBatches::RowBatches(Connection& conn, std::string sql, Params params, size_t batchRows)
    : sql_(std::move(sql)), batchRows_(batchRows == 0 ? kBatchRows : batchRows) {
    if (auto* lite = dynamic_cast<SqliteConnection*>(&conn))
        backend_ = std::make_unique<SqliteBatches>(*lite, sql_, std::move(params));
    else if (auto* pg = dynamic_cast<PgConnection*>(&conn))
        backend_ = std::make_unique<PgBatches>(*pg, sql_, std::move(params));
    else
        throw DbError("This connection cannot read rows a batch at a time");
}

RowBatches::~RowBatches() = default;

bool RowBatches::Next(RecordSet& batch) {
    if (done_) {
        batch = RecordSet(batch.Fields());
        return false;
    }
    bool more = false;
    batch = backend_->Read(batchRows_, more);
    done_ = !more;
    return !batch.Empty();
}

void RowBatches::Restart() {
    backend_->Restart();
    done_ = false;
}

}  // namespace tallyra::db
