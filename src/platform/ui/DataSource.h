#pragma once
// What a grid, a lookup combo box or a data-bound label or edit needs of a dataset. The
// database layer's dataset class provides this through an adapter; TMemoryDataSource holds
// its rows in memory (lists built by code, tests).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Variant.h"
#include "platform/ui/Types.h"

namespace tallyra::ui {

class TUiDataSource {
public:
    virtual ~TUiDataSource() = default;

    virtual int RecordCount() const = 0;
    // The field's position, found without regard to case; -1 when there is none.
    virtual int FieldIndex(std::string_view fieldName) const = 0;
    virtual Variant Value(int row, int field) const = 0;
    // The current row (0-based); -1 when there are no rows.
    virtual int CurrentRow() const = 0;
    // Moves to a row; the dataset may post a pending edit and run its scroll handlers.
    virtual void SetCurrentRow(int row) = 0;
    // Stores text typed by the user into a field of a row. Refusals are thrown (the silent
    // abort after a message, or an exception whose text the user sees).
    virtual void SetValue(int row, int field, std::string_view text) = 0;
    // The same, typed into a widget that shows the field under this caption (a grid's column
    // title): a refusal that names the field names it so.
    virtual void SetValueShownAs(int row, int field, std::string_view text, std::string_view caption) {
        SetValue(row, field, text);
    }
    virtual bool ReadOnly() const { return false; }
    // The field's own display format for numbers, for grids and labels that set none.
    virtual std::string FieldDisplayFormat(int field) const { return {}; }
    // The most characters the field's column takes (VARCHAR(n)); 0 when it sets no limit.
    virtual int FieldSize(int field) const { return 0; }
    // What text typed into the field is read as: a number, a date (digits), or text.
    virtual TTypedAs FieldTypedAs(int field) const { return TTypedAs::Text; }
    // Changes whenever rows, values or the row count change, so that the widgets showing the
    // data know to send it again.
    virtual uint64_t ChangeStamp() const = 0;
};

class TMemoryDataSource : public TUiDataSource {
public:
    TMemoryDataSource() = default;
    explicit TMemoryDataSource(std::vector<std::string> fieldNames);

    void SetFields(std::vector<std::string> fieldNames);
    const std::vector<std::string>& Fields() const { return fields_; }
    void AppendRow(std::vector<Variant> values);
    void Clear();
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Sets a value from code (SetValue is the user's edit).
    void Put(int row, int field, Variant value);
    Variant Get(int row, std::string_view fieldName) const;

    int RecordCount() const override { return int(rows_.size()); }
    int FieldIndex(std::string_view fieldName) const override;
    Variant Value(int row, int field) const override;
    int CurrentRow() const override { return current_; }
    void SetCurrentRow(int row) override;
    void SetValue(int row, int field, std::string_view text) override;
    bool ReadOnly() const override { return readOnly_; }
    uint64_t ChangeStamp() const override { return stamp_; }

private:
    std::vector<std::string> fields_;
    std::vector<std::vector<Variant>> rows_;
    int current_ = -1;
    bool readOnly_ = false;
    uint64_t stamp_ = 1;
};

// Formats a number as a display format asks ("#,##0.00", "0.###", "#,#", "####-##-##").
std::string FormatFloat(std::string_view format, double value);
// A value as a grid or label shows it: numbers through the display format when there is
// one, everything else as text.
std::string DisplayText(const Variant& value, std::string_view displayFormat);

}  // namespace tallyra::ui
