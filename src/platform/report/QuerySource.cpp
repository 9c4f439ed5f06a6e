#include "platform/report/QuerySource.h"

namespace tallyra::report {

namespace {
// A record set of the rows' fields holding the first row only.
db::RecordSet FirstRowOf(const db::RecordSet& rows) {
    std::vector<Variant> values;
    if (!rows.Empty())
        for (int f = 0; f < rows.FieldCount(); ++f) values.push_back(rows.Value(0, f));
    return db::RecordSet(rows.Fields(), std::move(values));
}

void AppendRows(db::RecordSet& to, const db::RecordSet& from, size_t firstRow = 0) {
    for (size_t r = firstRow; r < from.RowCount(); ++r)
        for (int f = 0; f < from.FieldCount(); ++f) to.Append(from.Value(r, f));
}
}  // namespace

QuerySource::QuerySource(std::unique_ptr<db::RowBatches> rows) : stream_(std::move(rows)) {
    stream_->Next(cur_.rows);
    first_ = FirstRowOf(cur_.rows);
}

void QuerySource::Keep(const Batch& batch) {
    // Each row once, in order: a batch read again after a restart adds nothing.
    if (!kept_) return;
    const size_t have = kept_->RowCount();
    if (batch.start <= have && have < batch.start + batch.rows.RowCount())
        AppendRows(*kept_, batch.rows, have - batch.start);
}

void QuerySource::KeepRows() {
    if (kept_) return;
    kept_.emplace(first_.Fields());
    Keep(prev_);
    Keep(cur_);
}

bool QuerySource::LoadNext() {
    if (!stream_ || stream_->Done()) return false;
    Batch next{cur_.start + cur_.rows.RowCount(), {}};
    stream_->Next(next.rows);
    if (next.rows.Empty()) return false;
    Keep(next);
    prev_ = std::move(cur_);
    cur_ = std::move(next);
    return true;
}

void QuerySource::Restart() {
    if (!stream_) return;
    stream_->Restart();
    prev_ = Batch();
    cur_ = Batch();
    stream_->Next(cur_.rows);
    Keep(cur_);
}

void QuerySource::First() {
    // Row 0 has left the window only when the rows have moved past two batches.
    if (cur_.start > 0 && !prev_.Holds(0)) Restart();
    row_ = 0;
}

void QuerySource::Next() {
    ++row_;
    if (Eof()) LoadNext();
}

void QuerySource::MoveTo(size_t row) {
    if (row < row_) {
        if (cur_.Holds(row) || prev_.Holds(row)) {
            row_ = row;
            return;
        }
        First();
    }
    while (row_ < row && !Eof()) Next();
}

Value QuerySource::Field(std::string_view name) const {
    const db::RecordSet* rows = cur_.Holds(row_) ? &cur_.rows : prev_.Holds(row_) ? &prev_.rows : nullptr;
    if (!rows) return Value();
    const int index = rows->FieldIndex(name);
    const size_t at = row_ - (rows == &cur_.rows ? cur_.start : prev_.start);
    return index < 0 ? Value() : Value::FromVariant(rows->Value(at, index));
}

const db::RecordSet& QuerySource::ReadAll() {
    if (all_) return cur_.rows;
    First();
    db::RecordSet all(cur_.rows.Fields());
    AppendRows(all, cur_.rows);
    while (LoadNext()) AppendRows(all, cur_.rows);
    // From here on the rows come from memory, as one batch.
    cur_ = Batch{0, std::move(all)};
    prev_ = Batch();
    row_ = 0;
    stream_.reset();
    all_ = true;
    return cur_.rows;
}

void QuerySource::Close() {
    if (all_) return;
    // Rows to be kept are read to the end first.
    if (kept_ && stream_)
        while (LoadNext()) {
        }
    stream_.reset();
    prev_ = Batch();
    cur_ = Batch{0, db::RecordSet(first_.Fields())};
    row_ = 0;
}

const db::RecordSet* QuerySource::HeldRows() const { return all_ ? &cur_.rows : kept_ ? &*kept_ : nullptr; }

}  // namespace tallyra::report
