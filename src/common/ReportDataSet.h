#pragma once
// A data form's dataset as a report's data source: the report walks the dataset's rows
// with its own cursor moves, and reads the fields' values with their types. The dataset's
// position is put back after the print.
#include "lib/Tx60ADODataSet.h"
#include "platform/report/DataSource.h"

namespace tallyra {

class TfrxDBDataset : public report::DataSource {
public:
    explicit TfrxDBDataset(Tx60ADODataSet& dataSet)
        : ds_(dataSet), startRecNo_(dataSet.Active() ? dataSet.RecNo() : 0) {}
    ~TfrxDBDataset() override;
    void First() override {
        if (ds_.Active()) ds_.First();
    }
    void Next() override { ds_.Next(); }
    void MoveTo(size_t row) override {
        if (!ds_.Active()) return;
        ds_.SetRecNo(int(row) + 1);
        if (ds_.RecNo() < int(row) + 1) ds_.Next();  // past the last row
    }
    bool Eof() const override { return !ds_.Active() || ds_.Eof(); }
    report::Value Field(std::string_view name) const override;

private:
    Tx60ADODataSet& ds_;
    int startRecNo_;
};

}  // namespace tallyra
