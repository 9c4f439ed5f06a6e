// The document form's grid keys (Space opens the item or unit picker, a scanned batch
// code fills the line, Enter moves on) and its Go-to menu.
#include <algorithm>

#include "common/AppSettings.h"
#include "common/Criteria.h"
#include "common/DateCriteria.h"
#include "common/DocumentForm.h"
#include "common/ListPicker.h"
#include "common/Messages.h"
#include "common/UniFormCalendar.h"
#include "lib/IntDates.h"
#include "lib/IntegerText.h"
#include "lib/SearchText.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

// Turns keys pressed in the document's grid into edits of the current line, and a chosen menu
// entry into a move to another document. A key is first matched to the field lists in member_,
// then a header under edit is saved and the right to edit checked before a picker opens. The
// picker answers later, in a callback that brings the line into edit and hands it the choice. A
// Go-to search ends in LocateRecord with a document number, 0 standing for nothing found.
bool Listed(const std::vector<std::string>& fields, std::string_view field) {
    return std::any_of(fields.begin(), fields.end(), [&](const std::string& f) { return SameText(f, field); });
}

}  // namespace

// ---- the grid ----

void TDocumentForm::GridKeyDown(ui::TKeyEvent& key) {
    // Col becomes an index below; a negative one cast to size_t would point far past the columns.
    if (key.Col < 0 || key.Col >= int(G.Columns().size())) return;
    const std::string field = G.Columns()[size_t(key.Col)].FieldName;
    if (key.Is("Enter")) {
        // With 5 columns, Enter in a listed column at Col 3 moves to 4, and at Col 4 it stays.
        if (Listed(member_.EnterJumpFields, field) && key.Col + 1 < int(G.Columns().size())) G.SetCol(key.Col + 1);
        return;
    }
    // A document without a header passes only while its header is being edited, because the save
    // below then gives the lines one.
    if (!key.Is("Space") || key.Shift || G.ReadOnly || (!HasHeader() && !Editing(db1))) return;
    const bool itemColumn = Listed(member_.ItemFields, field);
    const bool unitColumn = Listed(member_.UnitFields, field);
    const bool ownColumn = !itemColumn && !unitColumn && Listed(member_.SpaceFields, field);
    if (!itemColumn && !unitColumn && !ownColumn) return;
    key.Handled = true;
    // The header save reads the stored header again, so the check after it judges the document as
    // stored. A line under edit survives this, as SaveHeader then leaves the lines unread.
    if (Editing(db1)) SaveHeader();
    CheckCanEdit();
    if (ownColumn) {
        LineSpace(field);
        return;
    }
    // The scanned code must be tried before the typed text: both are a non-empty item cell, and
    // TypedItemSpace would otherwise be given the whole code.
    if (itemColumn && ScannedBatchCode()) return;
    if (itemColumn && Editing(db2) && !TrimCopy(F2(member_.ItemColumn).AsString()).empty() && TypedItemSpace()) return;
    const TDocumentPickers& pickers = DocumentPickers();
    // The line takes the choice in the event of the picker's answer.
    auto intoLine = [this] {
        // Tested when the answer arrives, as the line may have changed while the picker was open.
        // False drops the choice.
        if (Editing(db2)) return true;
        if (db2.IsEmpty()) {
            AddLine();
        } else {
            db2.Edit();
        }
        return Editing(db2);
    };
    if (itemColumn) {
        if (!pickers.PickItem) return;
        pickers.PickItem(member_.ItemPickerMask, [this, intoLine](const std::string& itemId) {
            if (intoLine()) ItemChosen(TrimCopy(itemId));
        });
        return;
    }
    // An empty line set passes only while its first line is being entered.
    if (!db2.Active() || (db2.IsEmpty() && !Editing(db2))) return;
    const std::string item = TrimCopy(F2(member_.ItemColumn).AsString());
    if (item.empty() || !pickers.PickItemUnit) return;
    pickers.PickItemUnit(item, [this, intoLine](int16_t unitId) {
        if (intoLine()) UnitChosen(unitId);
    });
}

// "item$batch$yymmdd" typed into the item cell of a line being edited: item, batch and
// expiry date from it, the line saved and the next one started.
bool TDocumentForm::ScannedBatchCode() {
    if (!Editing(db2)) return false;
    const std::optional<TBatchBarcode> code = ParseBatchBarcode(F2(member_.ItemColumn).AsString());
    if (!code) return false;
    F2(member_.ItemColumn).SetValue(code->itemCode);
    // A line without a batch or expiry field simply goes without that part of the code.
    if (TField* batch = db2.FindField(member_.BatchColumn)) batch->SetValue(code->batchId);
    if (TField* expiry = db2.FindField(member_.ExpiryColumn)) expiry->SetValue(code->expiryDate);
    // The save takes its snapshot after these values are set, so a refused save leaves them in the
    // cells and starts no next line.
    SaveLineAndAdd();
    return true;
}

// ---- Go-to ----

void TDocumentForm::BuildGotoMenu() {
    for (const TDocGoto& item : member_.Goto) {
        auto menuItem = std::make_unique<ui::TUniMenuItem>(Menu, item.CaptionE, "",
                                                           "mGoto" + std::to_string(gotoItems_.size() + 1));
        // The click handler keeps this address, not a copy, so member_.Goto must stay unchanged in
        // place while the menu lives.
        const TDocGoto* chosen = &item;
        menuItem->OnClick = [this, chosen] { PromptGoto(*chosen); };
        Setup.Caption(*menuItem, item.CaptionA, item.CaptionE);
        gotoItems_.push_back(std::move(menuItem));
    }
    if (!gotoItems_.empty()) btnGoto.SetDropdownMenu(&Menu);
}

void TDocumentForm::PromptGoto(const TDocGoto& item) {
    if (item.Kind == TDocGotoKind::Date) {
        ShowCalendarDialog(
            [this](TTUniFormCalendar& calendar, ui::TModalResult r) {
                if (r == ui::mrOk && calendar.IntDate != 0) GotoDate(calendar.IntDate);
            },
            false, nullptr);
        return;
    }
    const std::string titleA = item.PromptFx ? Fx.GetStrA(item.PromptFx) : item.CaptionA;
    const std::string titleE = item.PromptFx ? Fx.GetStrE(item.PromptFx) : item.CaptionE;
    const TDocGoto* chosen = &item;
    ShowTextPrompt(titleA, titleE, [this, chosen](const std::string& text) { GotoText(*chosen, text); });
}

// The first document of the form's list that meets the condition, in the list's order.
std::optional<int32_t> TDocumentForm::FirstNumberWhere(const std::string& condition, const db::Params& values) {
    db::Params all;
    std::string sql = ListSql(all);
    // The last Order By is the list's own, not one of an inner select. The cuts below need it and
    // a From to be present.
    const size_t order = sql.rfind(" Order By ");
    const std::string where = sql.find(" Where ") != std::string::npos ? " And " : " Where ";
    // With number column No, "Select No, Dt From Inv Where Del = 0 Order By No" and the condition
    // "Bk = ?" give "Select No From Inv Where Del = 0 And (Bk = ?) Order By No Limit 1". The
    // brackets keep an Or inside the condition from widening the list.
    sql = "Select " + member_.NumberColumn + sql.substr(sql.find(" From "), order - sql.find(" From ")) + where + "(" +
          condition + ")" + sql.substr(order) + " Limit 1";
    // The condition's marks come after those of the list's Where, so its values must follow the
    // list's.
    all.insert(all.end(), values.begin(), values.end());
    try {
        const Variant number = Conn().Db().Scalar(sql, all);
        if (!number.IsNothing()) return number.AsInt();
    } catch (const db::DbError&) {
        // A failing lookup finds nothing.
    }
    return std::nullopt;
}

namespace {
// A date typed as the date boxes read it (the session's date format, any date separator,
// yyyymmdd); 0 for another text.
int32_t TypedIntDate(const std::string& text) {
    try {
        return ParseCriteriaDate(text, SessionDateTextFormat());
    } catch (const TCriteriaError&) {
        return 0;
    }
}
}  // namespace

void TDocumentForm::GotoText(const TDocGoto& item, const std::string& text) {
    if (!db1.Active()) return;
    if (item.Kind == TDocGotoKind::Number) {
        // A text that is no number finds nothing.
        LocateRecord(ReadInteger32(TrimCopy(text)).value_or(0));
        return;
    }
    if (item.Kind == TDocGotoKind::ColumnNumber) {
        const std::optional<int32_t> typed = ReadInteger32(TrimCopy(text));
        // Text that is no number skips the query.
        LocateRecord(typed ? FirstNumberWhere(item.Column + " = ?", db::Params{Variant(*typed)}).value_or(0) : 0);
        return;
    }
    if (item.Kind == TDocGotoKind::TypedDate || item.Kind == TDocGotoKind::SessionDate) {
        const std::string typed = TrimCopy(text);
        const int32_t date =
            item.Kind == TDocGotoKind::SessionDate ? TypedIntDate(typed) : ReadInteger32(typed).value_or(0);
        if (!IsValidIntDate(date)) {
            LocateRecord(0);  // the not-found text
            return;
        }
        GotoDate(date);
        return;
    }
    std::string condition;
    if (item.Kind == TDocGotoKind::TextPrefix) {
        condition = FoldSearchSql(item.Column) + " Like " + FoldSearchSql("?") + " Escape '\\'";
    } else {
        // The header holds only the party's key, so the text is matched in the party table.
        // Several parties may match; the first document in list order wins.
        condition = item.HeaderPartyColumn + " In (Select " + item.PartyKey + " From " + item.PartyTable + " Where " +
                    FoldSearchSql(item.Column) + " Like " + FoldSearchSql("?") + " Escape '\\')";
    }
    // Typing "ab" searches for "ab*", so the column need only begin with it.
    const std::optional<int32_t> number = FirstNumberWhere(condition, {StarPattern(TrimCopy(text) + "*")});
    LocateRecord(number.value_or(0));
}

// Serves both the calendar and typed dates, and matches that one day exactly. A form without a
// date column does nothing, not even a not-found search.
void TDocumentForm::GotoDate(int32_t yyyymmdd) {
    if (!db1.Active() || member_.DateColumn.empty()) return;
    LocateRecord(FirstNumberWhere(member_.DateColumn + " = ?", {yyyymmdd}).value_or(0));
}

}  // namespace tallyra
