/*
 * Builds a complete grid form from a short description, so that lists differing in table, key,
 * captions and references share one set of columns, messages and checks. ListMember turns the
 * description into the base form's member table, whose message numbers point into the list the
 * constructor passes. Find and Go to each open a prompt and do their search in its callback, once
 * the user has pressed OK.
 */
#include "custody/reports/LookupGrid.h"

#include <limits>

#include "common/FieldConversions.h"
#include "custody/staff/Ask_For.h"
#include "schema/Schema.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Table and KeyColumn are joined into the SQL text as they are, giving for example "Select * From
// L05 Order By Item_id". They must therefore be fixed names from the code, not text a user typed.
TMasterListMember ListMember(const TLookupGridList& list) {
    return {
        .ScreenKey = list.ScreenKey,
        .Table = list.Table,
        .KeyColumn = list.KeyColumn,
        .ListSql = "Select * From " + list.Table + " Order By " + list.KeyColumn,
        .DupNameFx = 9,
        .InUseFx = 2,
        .NotFoundFx = 5,
        .InUse = list.InUse,
        .ConfirmDeleteFx = 8,
        .Goto = {GotoBy(3, TGotoPattern::Number, "", 5)},
        .Grid = true,
        .RequeryAfterSave = true,
    };
}

}  // namespace

// The description may be a temporary, as the one TList05 passes is, so no callback may hold on to
// it. What is needed later is copied, like uniqueNames_, or asked of Member().
TLookupGrid::TLookupGrid(TUniMainModule& module, const TLookupGridList& list)
    : TMasterListForm(module, list.FormName, ListMember(list),
                      {
                          {1, "من فضلك أدخل الإسم العربي أو الأجنبي.", "Please enter Arabic and English names."},
                          {2, "لايمكن إلغاء هذا السجل لأنه مستخدم في البيانات الأخرى.",
                           "Can't delete this record because it is already deployed."},
                          {3, "سجل محدد", "Specific record"},
                          {4, "رقم السجل", "Record no."},
                          {5, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
                          {6, "بحث", "Find"},
                          {7, "الاسم", "Name"},
                          {8, "سيتم حذف هذا السجل ", "This record will be deleted "},
                          {9, "الاسم موجود بالفعل في سجل آخر.", "Name already exists in another record."},
                      }),
      uniqueNames_(list.UniqueNames) {
    ArrangeToolbar({&btnAdd, &btnDel, &btnSave, &btnCancel, &btnGoto, &btnFind, &btnRefresh, &btnClose}, 74);
    G.AddColumn(list.KeyColumn, "#", 60).ReadOnly = true;
    G.AddColumn("Name_a", "الاسم", 220).MaxLength = 30;
    G.AddColumn("Name_e", "Name", 220).MaxLength = 30;
    // A row other data names keeps its names as well as its number.
    G.CellReadOnly = [this](int row, int col) {
        // The number is locked even in the row being added, which is why this test comes before
        // the one on the row.
        if (col == 0) return true;
        if (row < 0 || row >= DataSet().RecordCount()) return false;  // the row being added
        // The key is read from the row the grid asks about, which need not be the current one.
        // With 3 rows loaded, rows 0 to 2 are looked up here and row 3 is the new one.
        return IsKeyInUse(DataSet().RowValue(row, F(Member().KeyColumn).Index()));
    };
    Setup.Caption(*this, "  " + list.CaptionA, "  " + list.CaptionE)
        .Column(G, 0, "#", "#")
        .Column(G, 1, "الاسم", "الاسم")
        .Column(G, 2, "Name", "Name")
        .Caption(btnFind, "بحث", "Find")
        .Text([this](const std::string& t) { btnGoto.Hint = t; }, "سجل محدد  [F5]", "Specific record [F5]")
        .Text([this](const std::string& t) { btnFind.Hint = t; }, "بحث [F3]", "Find [F3]")
        .Text([this](const std::string& t) { btnRefresh.Hint = t; }, "تحديث   [CTR+F5]", "Refresh [Ctrl+F5]")
        .Text([this](const std::string& t) { btnClose.Hint = t; }, "خروج [ESC]", "Close [ESC]");
    btnFind.OnClick = [this] {
        // The prompt is given the schema's width for Name_a as its text limit.
        AskForText(
            [this](TUniFormAskFor& f, ui::TModalResult r) {
                if (r == ui::mrOk) FindText(f.Text());
            },
            Fx.GetItem(6), Fx.GetItem(7), false, "", schema::TextWidth(Member().Table, "Name_a"));
    };
    InitMasterForm();
}

// Message 5 is shared with Go to, so a Find without a match also speaks of the record number.
void TLookupGrid::FindText(const std::string& text) { FindByName(text, "Name_a", "Name_e", 5, true); }

void TLookupGrid::PromptGoto(const TGotoItem&) {
    // The prompt starts from the current row's number, or from 0 when the list is closed or empty
    // and there is no row to read.
    const Variant current = DataSet().Active() && !DataSet().IsEmpty() ? F(Member().KeyColumn).Value() : Variant(0);
    // The limits handed to the prompt, 2147483647 either way, keep the number within the int32_t
    // it is cast to.
    constexpr int64_t kBound = std::numeric_limits<int32_t>::max();
    AskForNumber(
        [this](TUniFormAskFor& f, ui::TModalResult r) {
            if (r == ui::mrOk) LocateRecord(int32_t(f.Number()));
        },
        Fx.GetItem(3), Fx.GetItem(4), VarAsInt(current), -kBound, kBound);
}

void TLookupGrid::CheckRecord() {
    // A blank name is filled in first, so the duplicate checks see both names as they will be
    // stored.
    CheckNamePair("Name_a", "Name_e", 1);
    if (uniqueNames_) {
        CheckDuplicate("Name_a", 9, false);
        CheckDuplicate("Name_e", 9, false);
    }
    CheckKeyRange(5);
}

}  // namespace tallyra
