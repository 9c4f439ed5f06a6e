// The lists a user answers in the middle of an action: a picker's row chosen by its key, and
// a conversion list's Post with the question, the book number's prompt and the store picker
// that may follow it.
#include "common/ListPicker.h"
#include "common/QueryWindowSource.h"
#include "masterdata/MasterDataTestSupport.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

// Locate makes the row with the key current, and Enter then takes that row. False means nothing
// was chosen: either no such picker is shown, or it lacks the key and Escape has been sent to it.
bool ChooseInPicker(ui::TUiTester& ui, const std::string& picker, const std::string& keyField, const Variant& key,
                    const std::function<void(TListPickerForm&)>& seen) {
    auto* shown = dynamic_cast<TListPickerForm*>(testing::ShownForm(ui.SessionAs<TUniMainModule>(), picker));
    if (!shown) return false;
    if (shown->List.Locate(keyField, key) < 0) {
        ui.Key(*shown, "Escape");
        return false;
    }
    // Called between Locate and Enter, so the callback reads the chosen row's columns through
    // Current while the picker is still up.
    if (seen) seen(*shown);
    ui.Key(*shown, "Enter");
    return true;
}

// True says only that the number was listed and Post clicked, not that the shop accepted it; a
// caller must judge that from the messages or the stored rows.
bool PostListed(ui::TUiTester& ui, TQueryWindowSource& list, ui::TUniButton& post, int32_t number,
                const std::string& book, int32_t store, TOutcome& out) {
    if (list.Locate("Trans_id", Variant(number)) < 0) return false;
    ui.Click(post);
    if (ui.Dialogs().empty()) return true;
    ui.Answer(ui::mrYes);
    TUniMainModule& module = ui.SessionAs<TUniMainModule>();
    if (auto* prompt = testing::ShownForm(module, "TextPrompt")) {
        if (auto* text = dynamic_cast<ui::TUniEdit*>(prompt->FindControl("edtText"))) ui.SetText(*text, book);
        if (auto* ok = prompt->FindControl("btnOk")) ui.Click(*ok);
    }
    // The choice's result is not passed on: a store missing from the picker gets Escape, and the
    // function still returns true.
    if (testing::ShownForm(module, "FormSelectStore")) ChooseInPicker(ui, "FormSelectStore", "Store_id", store);
    TakeMessages(ui, out);
    return true;
}

// An empty list gives 0 before anything is drawn, so Below is not asked for a row out of none.
int32_t DrawListed(const TQueryWindowSource& list, TDraw& d) {
    if (list.RecordCount() == 0) return 0;
    return list.ValueOf(d.Below(list.RecordCount()), "Trans_id").AsInt();
}

void LeaveEmptyPicker(ui::TUiTester& ui, const std::string& picker, TOutcome& out) {
    if (auto* shown = testing::ShownForm(ui.SessionAs<TUniMainModule>(), picker)) ui.Key(*shown, "Escape");
    TakeMessages(ui, out);
}

// On true the new line is still being edited, for the caller to type its quantity and save. On
// false the document stays open, and the caller must leave it.
bool PickSoldLine(ui::TUiTester& ui, TDocumentForm& f, ui::TUniCustomEdit& saleBox, int32_t sale,
                  const std::string& picker, int32_t row, TOutcome& out,
                  const std::function<void(TListPickerForm&)>& seen) {
    // A header already being inserted is kept; a second Add is not clicked.
    if (f.db1.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
    TakeMessages(ui, out);
    // The sale number goes in before the line's Add, whose picker lists that sale's lines.
    Type(ui, saleBox, std::to_string(sale));
    TakeMessages(ui, out);
    ui.Click(f.btnAdd2);
    const bool chosen = ChooseInPicker(ui, picker, "Row_id", Variant(row), seen);
    TakeMessages(ui, out);
    if (!chosen) LeaveEmptyPicker(ui, picker, out);
    return chosen;
}

// Three results: nothing when the line could not be picked, with the document already left;
// otherwise whether the save added a row, with the document still open so the caller can read its
// number and store before leaving.
std::optional<bool> ReturnSoldUnits(TModel& m, ui::TUiTester& ui, db::Connection& db, TDocumentForm& f,
                                    ui::TUniCustomEdit& saleBox, int32_t sale, const std::string& picker, int32_t row,
                                    const std::string& table, const std::string& qty, Currency left,
                                    const std::string& leftText, TOutcome& out, Currency factor) {
    // The picker offers what is left of the line to give back, in base units.
    const auto seen = [&](TListPickerForm& p) {
        const Currency offered = Amount(p.List.Current("Q"));
        // With 2 left and a factor of 12 the picker must show 24. A mismatch is recorded and the
        // return goes on.
        if (offered != Product(left, factor))
            m.shownWrong.push_back("the return picker offers " + offered.ToString() + " of sale " +
                                   std::to_string(sale) + " row " + std::to_string(row) + " with " +
                                   Product(left, factor).ToString() + " left to give back");
    };
    if (!PickSoldLine(ui, f, saleBox, sale, picker, row, out, seen)) {
        out.text += ": the line not offered with " + leftText + " left";
        // A line fully given back may rightly be missing from the picker; it is a breach only
        // while some is left.
        if (left > Currency()) m.termBreaches.push_back(out.text);
        Leave(ui, f, out);
        return std::nullopt;
    }
    // Counted just before the save, so a refusal shows as an unchanged count.
    const int64_t before = Count(db, table);
    TypeCell(ui, f, "Qty", qty);
    ui.Click(f.btnSave2);
    TakeMessages(ui, out);
    return Count(db, table) > before;
}

}  // namespace tallyra::simulation
