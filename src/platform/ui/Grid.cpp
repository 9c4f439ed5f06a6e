/*
 * Shows a data source's rows in the browser and takes edits, moves and selections back. Describe
 * sends the columns and state without cells; WriteRows sends the cells of a range, tagged with
 * dataVersion_. Invalidate only sets a mark, and Refresh turns that mark, or a changed stamp of
 * the source, into a new version. An edit passes from HandleEvent through CellEditable to EditCell
 * and then into the source. The current row lives in the source, while the current column and the
 * chosen rows live here.
 */
#include "platform/ui/Grid.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/rtl/Text.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/SessionCore.h"
#include "platform/ui/Widgets.h"

namespace tallyra::ui {

using nlohmann::json;

namespace {
constexpr int kMaxRowsPerRequest = 500;
const char* StyleName(TRowStyle s) {
    switch (s) {
        case rsGrey: return "grey";
        case rsBold: return "bold";
        case rsRed: return "red";
        case rsGreen: return "green";
        case rsBlue: return "blue";
        case rsStrike: return "strike";
        default: return "";
    }
}
}  // namespace

TUniDBGrid::TUniDBGrid(TUniControl& parent, std::string name) : TUniControl(parent, "grid", std::move(name)) {
    Width = 400;
    Height = 200;
    WantRefresh();
}

void TUniDBGrid::SetDataSource(TUiDataSource* source) {
    source_ = source;
    // The stamp belonged to the previous source and could equal the new one's by chance, so it is
    // forgotten and the version raised at once. The grid keeps a plain pointer and never deletes
    // the source.
    sentStamp_ = 0;
    ++dataVersion_;
    Touch();
}

TUniGridColumn& TUniDBGrid::AddColumn(std::string fieldName, std::string title, int width) {
    TUniGridColumn c;
    c.FieldName = std::move(fieldName);
    c.Title = std::move(title);
    c.Width = width;
    columns_.push_back(std::move(c));
    Invalidate();
    // The reference points into a vector, so finish with it before the next AddColumn, which may
    // move the columns.
    return columns_.back();
}

std::vector<TUniGridColumn>& TUniDBGrid::Columns() {
    // Handing out a changeable reference counts as a change. The mark is set before the caller
    // writes, which works because Refresh runs later; a reference kept for a later event marks
    // nothing.
    Invalidate();
    return columns_;
}

TUniGridColumn& TUniDBGrid::Column(int index) {
    Invalidate();
    return columns_.at(size_t(index));
}

void TUniDBGrid::SetFooter(int column, std::string text) {
    if (columns_.at(size_t(column)).Footer != text) {
        columns_[size_t(column)].Footer = std::move(text);
        // A footer is part of the description, so Touch is enough and the browser's cached rows
        // stay valid.
        Touch();
    }
}

int TUniDBGrid::Row() const { return source_ ? source_->CurrentRow() : -1; }

void TUniDBGrid::SetRow(int row) {
    if (!source_) return;
    int n = source_->RecordCount();
    if (n == 0) return;
    // With 10 rows, 99 becomes 9 and -1 becomes 0. The empty list returned earlier because clamp
    // needs an upper bound not below the lower one.
    source_->SetCurrentRow(std::clamp(row, 0, n - 1));
    Touch();
}

std::vector<int> TUniDBGrid::SelectedRows() const {
    int n = source_ ? source_->RecordCount() : 0;
    std::vector<int> rows;
    for (int r : selected_)
        if (r < n) rows.push_back(r);
    return rows;
}

void TUniDBGrid::SetSelectedRows(std::vector<int> rows) {
    // The selection is kept ascending, without duplicates or negatives, so {4, 0, 4, -1} becomes
    // {0, 4} and the comparison below recognizes an unchanged selection whatever its order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](int r) { return r < 0; }), rows.end());
    if (rows == selected_) return;
    selected_ = std::move(rows);
    Touch();
}

void TUniDBGrid::SetCol(int col) {
    if (col < 0 || col >= int(columns_.size()) || col == col_) return;
    col_ = col;
    Touch();
}

void TUniDBGrid::Invalidate() {
    invalidated_ = true;
    Touch();
}

void TUniDBGrid::Refresh() {
    if (source_ && source_->ChangeStamp() != sentStamp_) invalidated_ = true;
    if (!invalidated_) return;
    // A new data version makes the browser drop its cached rows.
    ++dataVersion_;
    // Clearing the mark here means several Invalidate calls before one Refresh cost a single new
    // version.
    invalidated_ = false;
    sentStamp_ = source_ ? source_->ChangeStamp() : 0;
    Touch();
}

void TUniDBGrid::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    // The columns are written as text, each through a description of its own: a till's grid is
    // described again after every line, its footer's totals having changed.
    std::string& cols = p.WrittenText("cols");
    cols += '[';
    for (const auto& c : columns_) {
        TDescription& col = columnDescription_;
        col.Clear();
        col["t"] = c.Title;
        col["w"] = c.Width;
        if (c.Alignment != taLeftJustify) col["a"] = c.Alignment == taRightJustify ? "right" : "center";
        // A column whose field the source does not have is read-only, the same rule CellEditable
        // applies.
        if (c.ReadOnly || (source_ && source_->FieldIndex(c.FieldName) < 0)) col["ro"] = true;
        if (!c.Visible) col["hidden"] = true;
        if (c.MaxLength > 0) col["max"] = c.MaxLength;
        DescribeKeyFilter(col, "filter", c.KeyFilter);
        // The value is 2 for a number and 1 for any other kind that is not plain text; plain text
        // writes nothing.
        if (const TTypedAs typed = ColumnTypedAs(c); typed != TTypedAs::Text) col["num"] = typed == TTypedAs::Number ? 2 : 1;
        if (!c.PickList.empty()) col["pick"] = c.PickList;
        if (!c.Footer.empty()) col["foot"] = c.Footer;
        if (&c != &columns_.front()) cols += ',';
        col.WriteTo(cols);
    }
    cols += ']';
    p["n"] = source_ ? source_->RecordCount() : 0;
    p["dv"] = dataVersion_;
    p["row"] = Row();
    p["col"] = col_;
    p["rh"] = int(RowHeight);
    if (ReadOnly || PickerMode || !source_ || source_->ReadOnly()) p["ro"] = true;
    if (ShowFooter) p["footer"] = true;
    if (PickerMode) p["picker"] = true;
    if (OnKeyDown) p["keys"] = true;
    if (OnDblClick) p["dbl"] = true;
    if (MultiSelect) {
        p["multi"] = true;
        p["sel"] = SelectedRows();
    }
}

void TUniDBGrid::WriteRows(json& op, int start, int count) {
    int n = source_ ? source_->RecordCount() : 0;
    start = std::clamp(start, 0, n);
    // With 1200 rows, a request for 900 from row 1000 gives 200, and one starting at 5000 is moved
    // to 1200 and gives none. No request gets more than kMaxRowsPerRequest.
    count = std::clamp(count, 0, std::min(n - start, kMaxRowsPerRequest));
    std::vector<int> fields;
    std::vector<std::string> formats;
    for (const auto& c : columns_) {
        fields.push_back(source_ ? source_->FieldIndex(c.FieldName) : -1);
        // Fields and formats are looked up once per column, not per cell. The column's own format
        // wins over the field's.
        formats.push_back(c.DisplayFormat.empty() && fields.back() >= 0 ? source_->FieldDisplayFormat(fields.back())
                                                                        : c.DisplayFormat);
    }
    json rows = json::array(), styles = json::array(), locked = json::array();
    bool anyStyle = false, anyLocked = false;
    for (int r = start; r < start + count; ++r) {
        json cells = json::array();
        for (size_t c = 0; c < columns_.size(); ++c)
            cells.push_back(fields[c] < 0 ? std::string() : DisplayText(source_->Value(r, fields[c]), formats[c]));
        rows.push_back(std::move(cells));
        std::string style = RowStyle ? StyleName(RowStyle(r)) : "";
        anyStyle |= !style.empty();
        // Styles and locks get an entry for every row, even an empty one, so they stay parallel to
        // the rows; each list is sent only if some entry is filled.
        styles.push_back(style);
        json ro = json::array();
        if (CellReadOnly)
            for (size_t c = 0; c < columns_.size(); ++c)
                if (CellReadOnly(r, int(c))) ro.push_back(int(c));
        anyLocked |= !ro.empty();
        locked.push_back(std::move(ro));
    }
    op["start"] = start;
    op["rows"] = std::move(rows);
    if (anyStyle) op["st"] = std::move(styles);
    if (anyLocked) op["lock"] = std::move(locked);
    op["dv"] = dataVersion_;
}

bool TUniDBGrid::CellEditable(int row, int col) const {
    if (ReadOnly || PickerMode || !source_ || source_->ReadOnly()) return false;
    // The range test comes before the column is indexed and before CellReadOnly is called, so that
    // rule sees only existing cells.
    if (row < 0 || row >= source_->RecordCount() || col < 0 || col >= int(columns_.size())) return false;
    const auto& c = columns_[size_t(col)];
    if (c.ReadOnly || !c.Visible || source_->FieldIndex(c.FieldName) < 0) return false;
    return !(CellReadOnly && CellReadOnly(row, col));
}

TTypedAs TUniDBGrid::ColumnTypedAs(const TUniGridColumn& c) const {
    // A number filter decides first, then the field's type, and a digits filter last, so a digits
    // filter on a number field still reads as a number.
    if (c.KeyFilter.TakesNumber()) return TTypedAs::Number;
    if (source_)
        if (int field = source_->FieldIndex(c.FieldName); field >= 0)
            if (TTypedAs typed = source_->FieldTypedAs(field); typed != TTypedAs::Text) return typed;
    return c.KeyFilter.TakesDigits() ? TTypedAs::Digits : TTypedAs::Text;
}

void TUniDBGrid::EditCell(int row, int col, const std::string& typed) {
    // Relies on CellEditable having passed: neither the source nor the indexes are tested again
    // here.
    const auto& c = columns_[size_t(col)];
    // A number or date typed on an Arabic keyboard, or a pasted "1,200", reads as the number.
    const std::string text = ReadTyped(ColumnTypedAs(c), typed);
    if (std::string why = TypedTextRefusal(*this, text, false, c.MaxLength); !why.empty()) {
        MessageDlg(why, mtError, {mrOk});
        return;
    }
    if (!c.KeyFilter.Accepts(text)) {
        SayRefused(*this, c.KeyFilter, typed);
        return;
    }
    if (!c.PickList.empty() && std::find(c.PickList.begin(), c.PickList.end(), text) == c.PickList.end()) return;
    if (source_->CurrentRow() != row) source_->SetCurrentRow(row);
    col_ = col;
    Invalidate();  // the edited row goes back to the browser as the data source shows it
    // OnCellEdited runs only once the store has returned, so its handler reads the new value.
    source_->SetValueShownAs(row, source_->FieldIndex(c.FieldName), text, c.Title);
    if (OnCellEdited) OnCellEdited(row, col);
}

// The focused column travels with the next event; the chosen rows travel with it.
bool TUniDBGrid::ApplyValue(const json& value) {
    // The chosen rows come as row-keyed flags: {"0": true, "4": true}.
    auto sel = value.find("sel");
    if (sel != value.end()) {
        int n = source_ ? source_->RecordCount() : 0;
        // The keys of an object are distinct, so more of them than there are rows cannot be a
        // valid selection.
        if (!MultiSelect || !sel->is_object() || sel->size() > size_t(n)) return false;
        std::vector<int> rows;
        for (const auto& [key, flag] : sel->items()) {
            int row = -1;
            auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), row);
            // The whole key must be a number: "4x" stops at the x and is refused. One bad key
            // rejects the list, and selected_ is assigned only after every key has passed.
            if (error != std::errc() || end != key.data() + key.size() || row < 0 || row >= n || !flag.is_boolean())
                return false;
            if (flag.get<bool>()) rows.push_back(row);
        }
        // Keys come in text order, "10" before "2", and "1" and "01" name the same row, hence the
        // sort and the removal of duplicates.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        selected_ = std::move(rows);
    }
    auto it = value.find("col");
    if (it == value.end() || !it->is_number_integer()) return false;
    int col = it->get<int>();
    if (col < 0 || col >= int(columns_.size())) return false;
    col_ = col;
    return true;
}

void TUniDBGrid::KeyDown(TKeyEvent& key) {
    if (!source_) return;
    // The column the key was pressed in travels with it.
    if (key.Col >= 0 && key.Col < int(columns_.size())) col_ = key.Col;
    if (!OnKeyDown) return;
    // The handler gets the grid's own row and column, so a key that arrived without a valid column
    // reports the current one.
    key.Row = Row();
    key.Col = col_;
    OnKeyDown(key);
}

bool TUniDBGrid::HandlesEvent(std::string_view type) const {
    return type == "select" || type == "edit" || type == "dblclick" || type == "refuse" || (type == "key" && OnKeyDown);
}

void TUniDBGrid::HandleEvent(const detail::TUiEvent& event) {
    if (!source_) return;
    int n = source_->RecordCount();
    int row = event.Int("row"), col = event.Int("col", col_);
    if (col >= 0 && col < int(columns_.size())) col_ = col;
    if (event.type == "refuse") {
        // A character (or a paste) the browser dropped in a cell of this column.
        if (col >= 0 && col < int(columns_.size())) SayRefused(*this, columns_[size_t(col)].KeyFilter, event.Text("ch"));
        return;
    }

    if (row < 0 || row >= n) return;
    if (event.type == "select") {
        // Compared before the move, since afterwards the two would be equal and OnSelect would
        // never run.
        bool changed = row != source_->CurrentRow();
        source_->SetCurrentRow(row);
        Touch();
        if (changed && OnSelect) OnSelect();
    } else if (event.type == "edit") {
        // Checked again on the server, whatever the browser let the user type into.
        if (!CellEditable(row, col)) {
            Invalidate();  // the browser shows the stored value again
            return;
        }
        EditCell(row, col, event.Text("text"));
    } else if (event.type == "dblclick") {
        if (row != source_->CurrentRow()) {
            source_->SetCurrentRow(row);
            if (OnSelect) OnSelect();
        }
        Touch();
        if (OnDblClick) OnDblClick();
        // Comes last because it closes the form: OnSelect and OnDblClick have run by then, with
        // the clicked row current.
        if (PickerMode) OwnerForm().SetModalResult(mrOk);
    }
}

}  // namespace tallyra::ui
