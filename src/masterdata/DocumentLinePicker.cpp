/*
 * Builds a list picker over the lines of a document table named by the caller's query. The query's
 * texts become one Select, the constructor adds the price and rejected quantity boxes, LoadLines
 * narrows the list, and CopyResult leaves the current line's number in Row_id.
 */
#include "masterdata/DocumentLinePicker.h"

namespace tallyra {

namespace {

TListPickerSpec LinePickerSpec(const TLinePickerQuery& q) {
    TListPickerSpec spec;
    spec.CaptionA = q.CaptionA;
    spec.CaptionE = q.CaptionE;
    // Remaining and Value go in as SQL expressions and may use the alias b for the line table. The
    // left joins keep a line whose item or unit has no match.
    spec.Select =
        "Select b.Row_id As Row_id, b.Store_id As Store_id, b.Item_id As Item_id, Items.Name_a As ItemNameA, "
        "Items.Name_e As ItemNameE, b.Exp_date As Exp_date, LUnit.Name_a As UnitNameA, "
        "LUnit.Name_e As UnitNameE, " +
        q.Remaining + " As Q, " + q.Value + " As ItemCost From " + q.LineTable +
        " b Left Join Items On b.Item_id = Items.Item_id Left Join LUnit On b.Unit_id = LUnit.Item_id";
    spec.KeyColumn = "Row_id";
    spec.DefaultOrder = "Row_id, Item_id, Exp_date";
    // Exp_datestr is not in the Select; the constructor derives it from Exp_date. The constructor
    // also addresses columns 1 and 3 by position, so reordering this list means changing those
    // indexes.
    spec.Columns = {
        {"Item_id", "رقم الصنف", "Item no.", 90},          {"ItemNameA", "اسم الصنف", "Item name", 200},
        {"Exp_datestr", "تاريخ الصلاحية", "Exp.date", 90}, {"UnitNameA", "الوحدة", "Unit", 70},
        {"Q", "الكمية", "Qty", 60, true, "#,##0.##"},      {"ItemCost", "القيمة", "Cost", 80, true, "#,##0.00"}};
    spec.Sort = false;
    spec.EmptyCloses = false;
    spec.EmptyA = q.EmptyA;
    spec.EmptyAborts = q.EmptyAborts;
    return spec;
}

}  // namespace

TDocumentLinePicker::TDocumentLinePicker(ui::TUniSession& session, std::string name, const TLinePickerQuery& query)
    : TListPickerForm(session, std::move(name), LinePickerSpec(query)) {
    lblPrice.SetBounds(240, 12, 60, 20);
    edtPrice.SetBounds(300, 8, 70, 24);
    lblRejected.SetBounds(380, 12, 80, 20);
    edtRejected.SetBounds(460, 8, 70, 24);
    lblPrice.Caption = RTL() ? "سعر الوحدة" : "Unit Price";
    lblRejected.Caption = RTL() ? "الكمية المرتجعة" : "Rejected Qty";
    AddDateTextField("Exp_datestr", "Exp_date");
    // Names and units in the session's language.
    G.Column(1).FieldName = RTL() ? "ItemNameA" : "ItemNameE";
    G.Column(3).FieldName = RTL() ? "UnitNameA" : "UnitNameE";
}

void TDocumentLinePicker::LoadLines(std::string condition, db::Params values, bool display) {
    for (ui::TUniControl* c : std::initializer_list<ui::TUniControl*>{&lblPrice, &edtPrice, &lblRejected, &edtRejected})
        c->Visible = display;
    // The condition must not be empty, as it follows an And. The prefix has no placeholders, so
    // values match the condition's own.
    SetCondition("(b.Deleted = 0) And " + condition, std::move(values));
}

void TDocumentLinePicker::CopyResult() { Row_id = List.Current("Row_id").AsInt(); }

}  // namespace tallyra
