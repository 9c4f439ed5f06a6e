#include "lib/DataSetSource.h"

#include <utility>

#include "lib/Tx11DateField.h"
#include "platform/rtl/Text.h"

namespace tallyra {

TDataSetSource::TDataSetSource(Tx60ADODataSet& dataSet) : dataSet_(dataSet) { dataSet_.AddObserver(this); }

TDataSetSource::~TDataSetSource() {
    if (dataSetAlive_) dataSet_.RemoveObserver(this);
}

int TDataSetSource::RecordCount() const {
    if (!dataSet_.Active()) return 0;
    return dataSet_.RecordCount() + (dataSet_.State() == TDataSetState::dsInsert ? 1 : 0);
}

int TDataSetSource::DataRow(int row) const {
    if (row < 0 || row >= RecordCount()) return kNoRow;
    if (dataSet_.State() != TDataSetState::dsInsert) return row;
    const int inserted = dataSet_.RecNo() - 1;
    if (row == inserted) return kInsertedRow;
    return row > inserted ? row - 1 : row;
}

TField* TDataSetSource::FieldAt(int field) const {
    return field >= 0 && field < dataSet_.FieldCount() ? &dataSet_.Fields(field) : nullptr;
}

int TDataSetSource::FieldIndex(std::string_view fieldName) const {
    TField* f = dataSet_.FindField(fieldName);
    return f ? f->Index() : -1;
}

namespace {
// Dates show as texts of their own whatever class the form declared their field with.
bool OwnText(const TField& f) { return f.HasOwnText() || ShowsDates(f); }
}  // namespace

Variant TDataSetSource::Value(int row, int field) const {
    TField* f = FieldAt(field);
    const int data = DataRow(row);
    if (!f || data == kNoRow) return {};
    const bool editing = dataSet_.State() == TDataSetState::dsEdit && data == dataSet_.RecNo() - 1;
    if (data == kInsertedRow || editing) return OwnText(*f) ? Variant(f->DisplayText()) : f->Value();
    return OwnText(*f) ? Variant(dataSet_.RowText(data, field)) : dataSet_.RowValue(data, field);
}

std::string TDataSetSource::FieldDisplayFormat(int field) const {
    TField* f = FieldAt(field);
    return f && !OwnText(*f) ? f->DisplayFormat : std::string();
}

int TDataSetSource::FieldSize(int field) const {
    TField* f = FieldAt(field);
    return f ? f->Def().size : 0;
}

ui::TTypedAs TDataSetSource::FieldTypedAs(int field) const {
    const TField* f = FieldAt(field);
    if (!f) return ui::TTypedAs::Text;
    if (ShowsDates(*f)) return ui::TTypedAs::Digits;
    switch (f->DataType()) {
        case db::FieldType::Integer:
        case db::FieldType::Int64:
        case db::FieldType::Float:
        case db::FieldType::Money:
            return ui::TTypedAs::Number;
        default:
            return ui::TTypedAs::Text;
    }
}

int TDataSetSource::CurrentRow() const { return RecordCount() > 0 ? dataSet_.RecNo() - 1 : -1; }

void TDataSetSource::SetCurrentRow(int row) {
    if (row == CurrentRow()) return;
    const int data = DataRow(row);
    if (data < 0) return;
    try {
        // By bookmark: posting a pending insert on the way shifts the rows after it.
        dataSet_.GotoBookmark(dataSet_.RowBookmark(data));
    } catch (...) {
        ++stamp_;  // the widgets show the dataset's row again
        throw;
    }
}

void TDataSetSource::SetValue(int row, int field, std::string_view text) {
    TField* f = FieldAt(field);
    if (!f || DataRow(row) == kNoRow) return;
    SetCurrentRow(row);
    const bool started = dataSet_.State() == TDataSetState::dsBrowse;
    try {
        if (started) dataSet_.Edit();
        f->SetText(text);
        if (AutoPost) dataSet_.Post();
    } catch (...) {
        // A refused value leaves no edit behind that the user did not make.
        if (started && (AutoPost || !dataSet_.Modified())) dataSet_.Cancel();
        ++stamp_;
        throw;
    }
}

namespace {
// The caption a field is shown under stands for it while a typed text goes in, where the
// field has no label of its own: its name as stored (lower case on PostgreSQL, in English in
// an Arabic session) is no word the user has seen.
class TShownAs {
public:
    TShownAs(TField& field, std::string_view caption)
        : field_(field), on_(!caption.empty() && SameText(field.DisplayLabel, field.FieldName())) {
        if (on_) kept_ = std::exchange(field_.DisplayLabel, std::string(caption));
    }
    ~TShownAs() {
        if (on_) field_.DisplayLabel = std::move(kept_);
    }
    TShownAs(const TShownAs&) = delete;
    TShownAs& operator=(const TShownAs&) = delete;

private:
    TField& field_;
    bool on_;
    std::string kept_;
};
}  // namespace

void TDataSetSource::SetValueShownAs(int row, int field, std::string_view text, std::string_view caption) {
    TField* f = FieldAt(field);
    if (!f) return SetValue(row, field, text);
    TShownAs shown(*f, caption);
    SetValue(row, field, text);
}

bool TDataSetSource::ReadOnly() const { return !dataSet_.Active() || dataSet_.ReadOnly; }

}  // namespace tallyra
