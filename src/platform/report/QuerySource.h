#pragma once
// The rows of a query as they stream from the database into the band engine: a batch at a
// time (db::RowBatches), with the batch before the current one kept, so that a group's
// footer can go back to its group's last row. Going back further, or to the first row
// once it has left the window (a report of "page N of M" is laid out twice), runs the
// query again inside the same read unit, which gives the same rows. Whatever the row
// count, the source holds two batches.
//
//     db::TransactionGuard unit(conn, db::TxMode::Read);
//     QuerySource rows(std::make_unique<db::RowBatches>(conn, sql, params));
//     rep.SetDataSource("dbx", &rows);
//     rep.PrepareReport(...);
//     rows.Close();   // before the unit ends
//     unit.Commit();
#include <memory>
#include <optional>

#include "platform/db/RecordSet.h"
#include "platform/db/RowBatches.h"
#include "platform/report/DataSource.h"

namespace tallyra::report {

class QuerySource : public DataSource {
public:
    // Reads the first batch at once, so a query the database refuses fails here.
    explicit QuerySource(std::unique_ptr<db::RowBatches> rows);

    void First() override;
    void Next() override;
    bool Eof() const override { return row_ >= cur_.start + cur_.rows.RowCount(); }
    Value Field(std::string_view name) const override;
    void MoveTo(size_t row) override;

    // The query's fields and first row (empty when it gave none): a document's header read
    // before the print lays out its pages.
    const db::RecordSet& FirstRow() const { return first_; }
    bool Empty() const { return first_.Empty(); }

    // Keeps a copy of every row as it is first read, for a caller that reads them back
    // after the print (a test); without it nothing read is kept.
    void KeepRows();
    // Every row of the query read into one record set (a print that computes from its rows
    // before printing them); the source then serves them from memory.
    const db::RecordSet& ReadAll();
    // Ends the stream before its read unit ends; the rows kept (or read all) stay readable.
    // Null when neither.
    void Close();
    const db::RecordSet* HeldRows() const;
    // Closed without keeping its rows: it has none any more.
    bool Ended() const { return !stream_ && !all_; }

private:
    struct Batch {
        size_t start = 0;
        db::RecordSet rows;
        bool Holds(size_t row) const { return row >= start && row < start + rows.RowCount(); }
    };
    void Restart();
    // Reads the batch after the current one; the current one becomes the one before.
    bool LoadNext();
    void Keep(const Batch& batch);

    std::unique_ptr<db::RowBatches> stream_;
    Batch prev_, cur_;
    size_t row_ = 0;
    db::RecordSet first_;
    std::optional<db::RecordSet> kept_;
    bool all_ = false;  // every row read into the current batch
};

}  // namespace tallyra::report
