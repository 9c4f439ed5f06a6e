#pragma once
// A dataset of the data forms shown by the widgets: grids, data-bound labels and edits,
// lookup combo boxes. The grid's current row is the dataset's current record: a click
// on a row scrolls the dataset (its scroll handlers run), and a scroll from code moves
// the grid. A typed cell or edit goes into the field as the user's text (Edit, then the
// field's SetText), so date columns and the dataset's own value checks and guards apply;
// their refusals reach the user as the widget layer shows any refusal.
//
//     Tx11DateField& db1Trans_date = db1.DeclareField<Tx11DateField>("Trans_date");
//     db1.Open();
//     TDataSetSource ds1{db1};                 // may be declared before or after db1
//     grid.SetDataSource(&ds1);
//     grid.AddColumn("Trans_date", "Date");    // shows 3-7-2019, reads typed dates
//     edtNotes.BindField(ds1, "Notes");
//
// While a record is being inserted the grid shows it as a row of its own at its place.
// A changed record stays in edit until the user moves to another row or the form posts
// it, so the form's BeforePost checks see the whole record; AutoPost writes every typed
// value at once instead (lists edited cell by cell).
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/Tx60ADODataSet.h"
#include "platform/ui/DataSource.h"

namespace tallyra {

class TDataSetSource : public ui::TUiDataSource, private TDataSetObserver {
public:
    explicit TDataSetSource(Tx60ADODataSet& dataSet);
    ~TDataSetSource() override;
    TDataSetSource(const TDataSetSource&) = delete;
    TDataSetSource& operator=(const TDataSetSource&) = delete;

    Tx60ADODataSet& DataSet() const { return dataSet_; }
    bool AutoPost = false;

    int RecordCount() const override;
    int FieldIndex(std::string_view fieldName) const override;
    // Fields with a text of their own (dates, OnGetText) give that text; others their
    // value, which the widget formats with its own display format or the field's.
    Variant Value(int row, int field) const override;
    int CurrentRow() const override;
    void SetCurrentRow(int row) override;
    void SetValue(int row, int field, std::string_view text) override;
    // A field without a label of its own is named by the caption while the text goes in.
    void SetValueShownAs(int row, int field, std::string_view text, std::string_view caption) override;
    bool ReadOnly() const override;
    uint64_t ChangeStamp() const override { return stamp_; }
    std::string FieldDisplayFormat(int field) const override;
    int FieldSize(int field) const override;
    ui::TTypedAs FieldTypedAs(int field) const override;

private:
    static constexpr int kNoRow = -1;
    static constexpr int kInsertedRow = -2;
    // The dataset's row shown as a widget row: kInsertedRow for the record being
    // inserted, kNoRow outside the rows.
    int DataRow(int row) const;
    TField* FieldAt(int field) const;
    void DataSetEvent(Tx60ADODataSet&, TDataEvent, TField*) override { ++stamp_; }
    void DataSetDestroyed(Tx60ADODataSet&) override { dataSetAlive_ = false; }

    Tx60ADODataSet& dataSet_;
    bool dataSetAlive_ = true;
    uint64_t stamp_ = 1;
};

}  // namespace tallyra
