#pragma once
// The grid bound to a dataset. Only the rows the browser scrolls to are sent, so lists of
// thousands of rows stay quick. Cells may be edited (with a pick list), rows painted by a
// rule, columns totalled in a footer; in picker mode a double-click or Enter means OK.
//
// With MultiSelect the user chooses several rows as in a desktop list: Ctrl+click adds or
// removes a row, Shift+click adds the rows from the current one to the clicked one, and a
// plain click chooses its row alone. The form reads SelectedRows() (none while the user
// only moved with the keys) and clears them when it reads the rows afresh (the indexes
// name rows of the list shown):
//
//     G1.MultiSelect = true;
//     for (int row : G1.SelectedRows()) ids.push_back(ds1.Value(row, idField));
//     ...reopen the dataset...
//     G1.ClearSelection();
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Description.h"

namespace tallyra::ui {

class TUiDataSource;

struct TUniGridColumn {
    std::string FieldName;
    std::string Title;
    int Width = 80;
    std::string DisplayFormat;       // numbers: "#,##0.00", "####-##-##"
    TTextAlign Alignment = taLeftJustify;
    bool ReadOnly = false;
    bool Visible = true;
    int MaxLength = 0;               // typed text limit, in UTF-16 code units; 0: none
    TKeyFilter KeyFilter;
    std::vector<std::string> PickList;  // an in-cell combo box of these texts
    std::string Footer;              // the footer text under the column (a total)
    bool operator==(const TUniGridColumn&) const = default;
};

// How a row is painted.
enum TRowStyle { rsNormal, rsGrey, rsBold, rsRed, rsGreen, rsBlue, rsStrike };

class TUniDBGrid : public TUniControl {
public:
    explicit TUniDBGrid(TUniControl& parent, std::string name = {});

    void SetDataSource(TUiDataSource* source);
    TUiDataSource* DataSource() const { return source_; }

    TUniGridColumn& AddColumn(std::string fieldName, std::string title, int width = 80);
    // The columns, for changing them (the grid is sent again).
    std::vector<TUniGridColumn>& Columns();
    const std::vector<TUniGridColumn>& Columns() const { return columns_; }
    TUniGridColumn& Column(int index);
    void SetFooter(int column, std::string text);

    Prop<bool> ReadOnly{this, false};
    Prop<bool> ShowFooter{this, false};
    Prop<bool> PickerMode{this, false};  // read-only; double-click or Enter closes the form with mrOk
    Prop<int> RowHeight{this, 24};
    Prop<bool> MultiSelect{this, false};

    // The chosen rows in ascending order, rows past the list's end left out.
    std::vector<int> SelectedRows() const;
    void SetSelectedRows(std::vector<int> rows);
    void ClearSelection() { SetSelectedRows({}); }

    // The current row is the data source's; the current column the grid's own.
    int Row() const;
    void SetRow(int row);
    int Col() const { return col_; }
    void SetCol(int col);

    // Paints rows (grey for deleted lines).
    std::function<TRowStyle(int row)> RowStyle;
    // Cells the user may not type into although their column is editable.
    std::function<bool(int row, int col)> CellReadOnly;

    std::function<void()> OnSelect;  // the user moved to another row
    std::function<void()> OnDblClick;
    std::function<void(TKeyEvent&)> OnKeyDown;
    // After a cell's text was stored into the data source.
    std::function<void(int row, int col)> OnCellEdited;

    // Sends the visible rows again at the end of the event (after a change the data
    // source's stamp does not show, such as a new RowStyle rule).
    void Invalidate();

protected:
    void Describe(TDescription& p) const override;
    bool ApplyValue(const nlohmann::json& value) override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;
    void KeyDown(TKeyEvent& key) override;
    void Refresh() override;

private:
    friend class detail::TSessionCore;
    bool CellEditable(int row, int col) const;
    TTypedAs ColumnTypedAs(const TUniGridColumn& column) const;
    void EditCell(int row, int col, const std::string& text);
    // Rows [start, start + count) as the browser shows them.
    void WriteRows(nlohmann::json& op, int start, int count);

    TUiDataSource* source_ = nullptr;
    std::vector<TUniGridColumn> columns_;
    mutable TDescription columnDescription_;  // room for one column's, reused while described
    int col_ = 0;
    std::vector<int> selected_;
    uint64_t sentStamp_ = 0;
    uint64_t dataVersion_ = 0;  // what the browser keys its cached rows on
    bool invalidated_ = false;
    int windowStart_ = 0, windowCount_ = 0;  // the rows the browser asked for last
};

}  // namespace tallyra::ui
