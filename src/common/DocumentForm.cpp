// The document form: its layout, the wiring of its datasets, the list of documents and
// the moves in it, the buttons and the banner. The units of work are in DocumentUnits.cpp,
// the grid's keys and the Go-to menu in DocumentGrid.cpp.
#include "common/DocumentForm.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/SessionServices.h"
#include "common/StoredDates.h"
#include "common/TreesAndLists.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "platform/db/QueryBatch.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

TDocumentPickers& InstalledPickers() {
    static TDocumentPickers pickers;  // installed once as the program starts, read afterwards
    return pickers;
}

// The constructor calls this for its datasets' connection, so a form made outside a session's
// event fails before anything is built. The settings and store getters also come through here and
// need the session just the same.
TSessionServices& Services() {
    TSessionServices* services = CurrentSessionServices();
    if (!services) throw std::logic_error("A document form is made inside its session's event");
    return *services;
}

// Serves both SQL column lists and the datasets' KeyFields: A and B with ";" give "A;B". An empty
// list gives the empty text, and a single name gets no separator.
std::string Joined(const std::vector<std::string>& names, std::string_view separator) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : std::string(separator)) + n;
    return out;
}

std::string Qualified(std::string_view alias, std::string_view column) {
    return alias.empty() ? std::string(column) : std::string(alias) + "." + std::string(column);
}

}  // namespace

// Replaces the whole set without a lock, so it has to run before session threads begin to read
// DocumentPickers().
void SetDocumentPickers(TDocumentPickers pickers) { InstalledPickers() = std::move(pickers); }
const TDocumentPickers& DocumentPickers() { return InstalledPickers(); }

// The rows of a dataset as the widgets see them: moving to another row while the row is
// being edited saves it through the form's unit first, and a typed value first saves a
// header being edited, so that every save is one unit under the header's claim.
class TDocumentForm::TRowSource : public TDataSetSource {
public:
    TRowSource(Tx60ADODataSet& dataSet, TDocumentForm& form, std::function<void()> save)
        : TDataSetSource(dataSet), form_(form), save_(std::move(save)) {}

    void SetCurrentRow(int row) override {
        Tx60ADODataSet& data = DataSet();
        // Staying on the row, or moving while nothing is edited, needs no save and goes straight
        // to the base class.
        if (row == CurrentRow() || !form_.Editing(data)) {
            TDataSetSource::SetCurrentRow(row);
            return;
        }
        // The target's key is taken before the save, because saving can add or reorder rows and
        // leave the row number pointing elsewhere. If the save aborts, the move does not happen. A
        // target without a key leaves the cursor where the save put it.
        std::vector<Variant> target = KeyOf(row);
        save_();
        if (!target.empty()) data.Locate(data.KeyFields, target);
    }

    void SetValue(int row, int field, std::string_view text) override {
        // Applies to lines and further rows while the header is in edit. The header's save may
        // read the rows again, so the row is found by key afterwards. A line still being inserted
        // has no key; typing goes on only if the dataset is still inserting. When the row is gone,
        // the typed value is dropped rather than written into another row.
        if (&DataSet() != &form_.db1 && form_.Editing(form_.db1)) {
            std::vector<Variant> target = KeyOf(row);
            const bool newLine = target.empty() && DataSet().State() == TDataSetState::dsInsert;
            form_.SaveHeader();
            if (newLine ? DataSet().State() != TDataSetState::dsInsert
                        : target.empty() || !DataSet().Locate(DataSet().KeyFields, target))
                return;
            row = CurrentRow();
        }
        TDataSetSource::SetValue(row, field, text);
    }

private:
    // The key of a widget row of the dataset (the row being inserted has none).
    std::vector<Variant> KeyOf(int row) {
        Tx60ADODataSet& data = DataSet();
        // While a row is being inserted the widget counts it and the stored rows do not, so rows
        // after it are shifted by one. With the insert at position 2, widget row 2 has no key and
        // widget row 3 is stored row 2.
        if (data.State() == TDataSetState::dsInsert) {
            const int at = data.RecNo() - 1;
            if (row == at) return {};
            if (row > at) --row;
        }
        if (row < 0 || row >= data.RecordCount()) return {};
        std::vector<Variant> key;
        for (const std::string& name : SplitText(data.KeyFields, ';'))
            key.push_back(data.RowValue(row, data.FieldByName(TrimCopy(name)).Index()));
        return key;
    }

    TDocumentForm& form_;
    std::function<void()> save_;
};

TDocumentForm::TDocumentForm(ui::TUniSession& session, std::string name, TDocumentMember member,
                             std::initializer_list<MsgHolderItemRec> fx)
    : ui::TUniForm(session, std::move(name)),
      db1(&Services().SessionConnection()),
      db2(&Services().SessionConnection()),
      db3(&Services().SessionConnection()),
      Fx("Fx", fx),
      Px("Px",
         {
             {1, "سند ملغي", "Deleted transaction"},
             {2, "السجل المحدد غير موجود.", "The specified record number not found."},
             {3, "هذا المستند محذوف بالفعل.", "This document is already deleted."},
             {4, "تم تعديل هذا السجل أو حذفه من قبل مستخدم آخر. أعد قراءته ثم كرر التعديل.",
              "This record was changed or deleted by another user. Read it again and repeat your change."},
             {5, "بلغت أرقام هذا النوع من المستندات حدها الأعلى (@).",
              "The numbers of this kind of document have reached their limit (@)."},
             {6, "بلغ عدد أسطر المستند حده الأعلى (@).", "The document has reached its largest number of lines (@)."},
             {7, "هذا المستند مرحل ولا يمكن تعديله أو إلغاؤه.",
              "This document is posted; it can no longer be changed or deleted."},
             {8, "سيتم إلغاء سند رقم (@).", "Attempt to delete transaction number (@)."},
             {9, "تم حذف هذا المستند من قبل مستخدم آخر.", "This document was removed by another user."},
             {10, "هل تريد حذف السطر: @ ؟", "Do you want to delete the line: @ ?"},
         }),
      member_(std::move(member)) {
    if (member_.HeaderKey.empty() || member_.HeaderTable.empty())
        throw std::logic_error(Name() + ": a document member names its header table and key");
    // The defaults are filled in before the keyed-list check, which compares ListOrder with
    // NumberColumn and would refuse a member that had left the order empty.
    if (member_.ListedTypes.empty() && !member_.TypeColumn.empty()) member_.ListedTypes = {member_.NewType};
    if (member_.ListOrder.empty()) member_.ListOrder = member_.NumberColumn;
    // A keyed list finds its neighbours by comparing numbers ("> ?" and "< ?"), which matches the
    // list's order only when it is sorted by that number and numbers of different types are not
    // mixed.
    if (member_.KeyedList && (!SameText(member_.ListOrder, member_.NumberColumn) || member_.ListedTypes.size() > 1))
        throw std::logic_error(Name() + ": a keyed list is one type ordered by its number");
    StaffGate(*this);
    // The sources come before BuildLayout, which hands them to the grids. Each has its own save,
    // so leaving a row runs the unit that belongs to its dataset.
    src1_ = std::make_unique<TRowSource>(db1, *this, [this] { SaveHeader(); });
    src2_ = std::make_unique<TRowSource>(db2, *this, [this] { SaveLine(); });
    src3_ = std::make_unique<TRowSource>(db3, *this, [this] { SaveExtra(); });
    BuildLayout();
    WireDataSets();
}

TDocumentForm::~TDocumentForm() {
    // WireDataSets registered the form as an observer. It is taken off here so that no dataset
    // reports to a form that is being destroyed.
    for (Tx60ADODataSet* ds : {&db1, &db2, &db3}) ds->RemoveObserver(this);
}

Tx11AdoConnection& TDocumentForm::Conn() const { return *db1.Connection(); }
const TAppSetupDataRec& TDocumentForm::Settings() const { return Services().SessionSettings(); }
const TAppSetupDataRec& TDocumentForm::FirmSettings() const { return Services().FirmSettings(); }
int32_t TDocumentForm::StoreId() const { return Services().SessionStoreId(); }

// Gives 0 when the session has no signed-in user.
int32_t TDocumentForm::UserId() const {
    const TSessionUser* user = CurrentSessionUser();
    return user ? user->UserInfo.User_ID : 0;
}

namespace {
// The toolbar's buttons: wide enough for the longest English caption ("Refresh") beside
// its picture.
constexpr int kToolButtonWidth = 70, kToolButtonStep = 72, kToolbarStart = 4, kStandardToolButtons = 12;
}  // namespace

// Slots count from the end of the standard buttons, and the form widens when a button would not
// fit. Slot 0 starts at 4 + 12 * 72 = 868 and needs 868 + 72 + 4 = 944, so a 900 wide form grows
// to 944. A button over two slots is 142 wide, covering the gap between them.
void TDocumentForm::PlaceToolButton(ui::TUniControl& button, int slot, int slots) {
    const int left = kToolbarStart + (kStandardToolButtons + slot) * kToolButtonStep;
    button.SetBounds(left, 6, kToolButtonWidth + (slots - 1) * kToolButtonStep, 28);
    const int right = left + slots * kToolButtonStep + kToolbarStart;
    if (right > ClientWidth()) SetClientSize(right, ClientHeight());
}

void TDocumentForm::BuildLayout() {
    SetClientSize(900, 560);
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    int left = kToolbarStart;
    // The order here is the order on screen, and the number of buttons must agree with
    // kStandardToolButtons, from which PlaceToolButton works out where further buttons start.
    for (ui::TUniButton* b : {&btnAdd, &btnDel, &btnSave, &btnCancel, &btnFirst, &btnPrior, &btnNext, &btnLast,
                              &btnGoto, &btnPrint, &btnRefresh, &btnClose}) {
        b->SetBounds(left, 6, kToolButtonWidth, 28);
        left += kToolButtonStep;
    }
    for (ui::TUniButton* b : {&btnFirst, &btnPrior, &btnNext, &btnLast}) b->MirrorPictureInRtl = true;
    Status.Align = ui::alTop;
    // The banner takes no room until ShowCurrent gives it a height for a deleted document.
    Status.Height = 0;
    Status.Visible = false;
    Status.Color = 0x8080FF;
    Status.FontBold = true;
    pnlHeader.Align = ui::alTop;
    pnlHeader.Height = 120;
    // The toolbars of the lines and of the further rows: Add, Delete, Save, Cancel.
    auto rowToolbar = [](ui::TUniPanel& bar, ui::TAlign align, std::initializer_list<ui::TUniButton*> buttons) {
        bar.Align = align;
        bar.Height = 36;
        int x = 4;
        // Room for a caption with its shortcut ("Delete [Ctrl+Del]") beside its picture.
        for (ui::TUniButton* b : buttons) {
            b->SetBounds(x, 4, 140, 28);
            x += 142;
        }
    };
    rowToolbar(Toolbar2, ui::alTop, {&btnAdd2, &btnDel2, &btnSave2, &btnCancel2});
    G.Align = ui::alClient;
    G.SetDataSource(src2_.get());
    rowToolbar(Toolbar3, ui::alBottom, {&btnAdd3, &btnDel3, &btnSave3, &btnCancel3});
    G3.Align = ui::alBottom;
    G3.Height = 140;
    G3.SetDataSource(src3_.get());
    // Parts the member does not describe are hidden, not left out, so the other methods can use
    // the same controls in every kind of document.
    const bool extra = member_.Extra.has_value();
    Toolbar3.Visible = extra;
    G3.Visible = extra;
    const bool lines = !member_.LineTable.empty();
    Toolbar2.Visible = lines;
    G.Visible = lines;
    btnPrint.Visible = bool(member_.Print);
    btnGoto.Visible = !member_.Goto.empty();

    CaptionRecordToolbar(Setup, {&btnAdd, &btnDel, &btnSave, &btnCancel, &btnFirst, &btnPrior, &btnNext, &btnLast,
                                 &btnGoto, &btnPrint, &btnRefresh, &btnClose});
    Setup.Caption(btnAdd2, "إضافة", "Add")
        .Caption(btnDel2, "حذف [Ctrl+Del]", "Delete [Ctrl+Del]")
        .Caption(btnSave2, "حفظ [F12]", "Save [F12]")
        .Caption(btnCancel2, "تراجع [Ctrl+Z]", "Cancel [Ctrl+Z]")
        .Caption(btnAdd3, "إضافة", "Add")
        .Caption(btnDel3, "حذف", "Delete")
        .Caption(btnSave3, "حفظ", "Save")
        .Caption(btnCancel3, "تراجع", "Cancel")
        .Caption(Status, "سند ملغي", "Deleted transaction")
        .Holder(Fx)
        .Holder(Px);

    btnAdd.OnClick = [this] { AddHeader(); };
    btnDel.OnClick = [this] { DeleteDocumentAsked(); };
    btnSave.OnClick = [this] { SaveHeader(); };
    btnCancel.OnClick = [this] { CancelHeader(); };
    btnFirst.OnClick = [this] { First(); };
    btnPrior.OnClick = [this] { Prior(); };
    btnNext.OnClick = [this] { Next(); };
    btnLast.OnClick = [this] { Last(); };
    btnPrint.OnClick = [this] { PrintDocument(); };
    btnRefresh.OnClick = [this] { Refresh(); };
    btnClose.OnClick = [this] { Close(); };
    btnAdd2.OnClick = [this] {
        AddLine();
        // The new line is filled in from its first cell: the keyboard goes there.
        if (Editing(db2)) {
            G.SetCol(0);
            G.SetFocus();
        }
    };
    btnDel2.OnClick = [this] { DeleteLineAsked(); };
    btnSave2.OnClick = [this] { SaveLine(); };
    btnCancel2.OnClick = [this] { CancelLine(); };
    btnAdd3.OnClick = [this] { AddExtra(); };
    btnDel3.OnClick = [this] { DeleteExtraAsked(); };
    btnSave3.OnClick = [this] { SaveExtra(); };
    btnCancel3.OnClick = [this] { CancelExtra(); };
    G.OnKeyDown = [this](ui::TKeyEvent& key) { GridKeyDown(key); };
    G.CellReadOnly = [this](int row, int col) { return LineCellReadOnly(row, col); };
    OnClose = [this](ui::TCloseAction&) { DropEmptyHeader(); };
}

void TDocumentForm::WireDataSets() {
    const std::string key = Joined(member_.HeaderKey, ";");
    db1.Name = "db1";
    db1.UpdateTable = member_.HeaderTable;
    db1.KeyFields = key;
    db2.Name = "db2";
    db2.UpdateTable = member_.LineTable;
    // A line's key is the header's key followed by the row's own columns. TRowSource splits this
    // text at the semicolons to find a row again after a save.
    db2.KeyFields = key + ";" + Joined(RowKeyColumns(nullptr), ";");
    db3.Name = "db3";
    if (member_.Extra) {
        db3.UpdateTable = member_.Extra->Table;
        db3.KeyFields = Joined(member_.Extra->Key, ";");
    }
    for (Tx60ADODataSet* ds : {&db1, &db2, &db3}) {
        // Observing the datasets brings their events to DataSetEvent, which keeps the buttons in
        // step with their states.
        ds->OwnerName = Name();
        ds->AddObserver(this);
    }

    db1.BeforeInsert = [this](Tx60ADODataSet&) {
        // Open line edits belong to the document being left, so they are finished while its header
        // is still current; the right to add is checked after that.
        FinishEdits();
        CheckCanAdd();
    };
    db1.OnNewRecord = [this](Tx60ADODataSet&) {
        // Columns the member leaves unnamed are skipped, so one routine serves tables with and
        // without a store, type or posted mark.
        auto set = [this](const std::string& column, const Variant& value) {
            if (!column.empty()) F1(column).SetValue(value);
        };
        set(member_.StoreColumn, StoreId());
        set(member_.TypeColumn, member_.NewType);
        set(member_.NumberColumn, 0);
        set(member_.DateColumn, TodayIntDate());
        set(member_.DeletedColumn, false);
        set(member_.PostedColumn, false);
        set(member_.UserColumn, UserId());
        // From here CheckChangeRight asks for the Add right instead of the Edit right.
        // HeaderDefaults runs last, so its values win over the general ones above.
        newHeader_ = true;
        HeaderDefaults();
    };
    db1.BeforeEdit = [this](Tx60ADODataSet&) {
        if (totals_) return;  // the totals of a line's unit: the user's own checks do not apply
        // A new line nobody has typed into survives this, where FinishEdits would cancel it.
        FinishEditsKeepingNewLine();
        CheckCanEdit();
    };
    db1.BeforePost = [this](Tx60ADODataSet&) { HeaderBeforePost(); };

    db2.BeforeInsert = [this](Tx60ADODataSet& ds) {
        // LineBeforeEdit goes first because it saves a header being edited, or aborts when there
        // is none; a line can then copy a stored key.
        LineBeforeEdit(ds);
        CheckAddPermission(member_.ScreenKey);
    };
    db2.BeforeEdit = [this](Tx60ADODataSet& ds) { LineBeforeEdit(ds); };
    db2.OnNewRecord = [this](Tx60ADODataSet&) {
        // The key columns must be present in the line dataset, while the defaults below are set
        // only where the member names a column and the dataset has it. LineDefaults follows, so it
        // can override them.
        for (const std::string& column : member_.HeaderKey) F2(column).SetValue(F1(column).Value());
        auto set = [this](const std::string& column, const Variant& value) {
            if (!column.empty())
                if (TField* f = db2.FindField(column)) f->SetValue(value);
        };
        set(member_.RowColumn, 0);
        set(member_.LineDateColumn, member_.DateColumn.empty() ? Variant() : F1(member_.DateColumn).Value());
        set("Qty", 1);
        set(member_.LineDeletedColumn, false);
        set(member_.BatchColumn, 0);
        set(member_.ExpiryColumn, 0);
        LineDefaults();
    };
    db2.BeforePost = [this](Tx60ADODataSet&) {
        // Guards against a Post that bypasses SaveLine and its unit. The line's date is then
        // turned to its stored form before PrepareLine, so the checks and the stock step work on
        // that form.
        if (!unitOpen_) throw std::logic_error(Name() + ": a line is saved through SaveLine");
        if (!member_.LineDateColumn.empty())
            if (TField* date = db2.FindField(member_.LineDateColumn)) StoreAsGregorian(*date);
        PrepareLine();
    };
    db2.AfterScroll = [this](Tx60ADODataSet&) {
        // Opening the lines also moves the cursor. The flag keeps that from reading a quantity,
        // since ShowCurrent reads it once the document is complete.
        if (!showingDocument_) GetCurrentQty();
    };

    db3.BeforeInsert = [this](Tx60ADODataSet& ds) {
        LineBeforeEdit(ds);
        CheckAddPermission(member_.ScreenKey);
    };
    db3.BeforeEdit = [this](Tx60ADODataSet& ds) { LineBeforeEdit(ds); };
    db3.OnNewRecord = [this](Tx60ADODataSet&) {
        for (const std::string& column : member_.HeaderKey)
            if (TField* f = db3.FindField(column)) f->SetValue(F1(column).Value());
        ExtraDefaults();
    };
    db3.BeforePost = [this](Tx60ADODataSet&) {
        if (!unitOpen_) throw std::logic_error(Name() + ": a row is saved through SaveExtra");
        ValidateExtra();
        CheckNamedRows(db3, member_.ExtraNames);
    };
}

void TDocumentForm::InitDocumentForm() {
    // InitForm has to come last: it opens the data and may start a new document, by which time the
    // datasets' direction, the Go-to menu and the captions must be set.
    for (Tx60ADODataSet* ds : {&db1, &db2, &db3}) ds->RightToLeft = RTL();
    BuildGotoMenu();
    InitUniForm(*this, Setup);
    Status.Caption = Px.GetItem(1);
    InitForm();
}

void TDocumentForm::InitForm() {
    // A silent abort means the user has already been told, so it ends quietly; other failures are
    // shown here and do not reach the caller. The form exists in either case.
    try {
        if (member_.TestsOpenRight && !HasPermission(member_.ScreenKey, "Open")) {
            ShowMsg(this,
                    SessionBiText("ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"));
            // No dataset has been opened at this point, so this turns off the add, delete, save,
            // cancel and move buttons.
            UpdateButtons();
            return;  // an empty form
        }
        AdaptGrid();
        OpenData();
        if (StartNumber != 0) {
            LocateRecord(StartNumber);
        } else {
            try {
                // The screen opens on a new document whatever the list's first one holds.
                StartNewHeader();
            } catch (const SilentAbort&) {
                // Without the Add right the user has seen the refusal; the form stays on the list.
            }
        }
        UpdateButtons();
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        ShowFailure(this, Name(), e);
    }
}

void TDocumentForm::AdaptGrid() {
    // Runs before the data is opened. Removing columns shifts the ones after them, which is why
    // UnitColumnIndex searches by field name instead of keeping a number.
    if (Settings().UseExpireDate) return;
    // Without batches and expiry dates the columns go; the unit column moves up with them.
    for (ui::TUniDBGrid* grid : {&G, &G3}) {
        auto& columns = grid->Columns();
        std::erase_if(columns, [this](const ui::TUniGridColumn& c) {
            return std::any_of(member_.DatedFields.begin(), member_.DatedFields.end(),
                               [&](const std::string& f) { return SameText(f, c.FieldName); });
        });
    }
}

// Gives -1 when the grid has no unit column, so callers must test the result before using it as a
// column.
int TDocumentForm::UnitColumnIndex() const {
    const auto& columns = G.Columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (SameText(columns[i].FieldName, member_.UnitColumn)) return int(i);
    return -1;
}

// ---- the list and the current document ----

std::string TDocumentForm::ListSql(db::Params& values) const {
    return "Select " + Joined(member_.HeaderKey, ", ") + ListFromWhere(values) + " Order By " + member_.ListOrder;
}

// Each condition adds its values as it adds its placeholders, and the two orders must match. Types
// 1 and 2 in store 5 give "Type In (?, ?) And Store = ?" with the values 1, 2, 5. Counting and
// keyed moves use the same text, so they see the same documents as the list.
std::string TDocumentForm::ListFromWhere(db::Params& values) const {
    std::string where;
    auto add = [&](const std::string& condition) { where += (where.empty() ? " Where " : " And ") + condition; };
    if (!member_.TypeColumn.empty()) {
        std::string marks;
        for (int16_t type : member_.ListedTypes) {
            marks += marks.empty() ? "?" : ", ?";
            values.push_back(int(type));
        }
        add(member_.TypeColumn + " In (" + marks + ")");
    }
    // The store condition is left out only when the member lists every store and deleted documents
    // are not being shown.
    if (!member_.StoreColumn.empty() && !(member_.EveryStoreUnlessDeletedShown && !Settings().Show_Del_Document)) {
        add(member_.StoreColumn + " = ?");
        values.push_back(StoreId());
    }
    if (!member_.DeletedColumn.empty() && !member_.ListsDeleted && !Settings().Show_Del_Document)
        add(member_.DeletedColumn + " = 0");
    // The parentheses keep an Or inside the member's condition from undoing the conditions before
    // it.
    if (!member_.ListWhere.empty()) add("(" + member_.ListWhere + ")");
    // The filter pushes its own values, so it must stay behind the type and store conditions.
    if (const std::string filter = ListFilter(values); !filter.empty()) add("(" + filter + ")");
    return " From " + member_.HeaderTable + where;
}

// The placeholders follow the order of HeaderKey, the same order in which KeyOfHeader collects the
// values.
std::string TDocumentForm::KeyCondition(std::string_view alias) const {
    std::string where;
    for (const std::string& column : member_.HeaderKey)
        where += (where.empty() ? "" : " And ") + Qualified(alias, column) + " = ?";
    return where;
}

// " Where " is appended to the select, so a member's HeaderSelect must end before any condition of
// its own.
std::string TDocumentForm::HeaderSql() const {
    const std::string select =
        member_.HeaderSelect.empty() ? "Select * From " + member_.HeaderTable : member_.HeaderSelect;
    return select + " Where " + KeyCondition(member_.HeaderAlias);
}

// The order is chosen in steps: the one passed in, then the member's LineOrder for lines, then the
// list's own Order or last key column, or RowColumn for lines. Only the last step adds the alias,
// so the first two must be written ready for use. The filter stands behind the key condition, and
// its values must follow the key's.
std::string TDocumentForm::LineSql(const TDocChildList* extra, const std::string& filter,
                                   const std::string& order) const {
    const std::string table = extra ? extra->Table : member_.LineTable;
    const std::string alias = extra ? extra->Alias : member_.LineAlias;
    std::string select = extra ? extra->Select : member_.LineSelect;
    if (select.empty()) select = "Select * From " + table;
    std::string where;
    for (const std::string& column : member_.HeaderKey)
        where += (where.empty() ? "" : " And ") + Qualified(alias, column) + " = ?";
    if (!filter.empty()) where += " And (" + filter + ")";
    if (!order.empty()) return select + " Where " + where + " Order By " + order;
    if (!extra && !member_.LineOrder.empty()) return select + " Where " + where + " Order By " + member_.LineOrder;
    const std::string column = extra ? (extra->Order.empty() ? extra->Key.back() : extra->Order) : member_.RowColumn;
    return select + " Where " + where + " Order By " + Qualified(alias, column);
}

void TDocumentForm::LoadKeys() {
    // A keyed list keeps no list in memory; its documents are looked up one at a time by
    // ListedKey.
    if (member_.KeyedList) {
        keys_.clear();
        index_ = -1;
        return;
    }
    db::Params values;
    const std::string sql = ListSql(values);
    // The query runs before the old keys are cleared, so a failed read leaves the list as it was.
    const db::RecordSet rs = Conn().Db().Query(sql, values);
    const size_t width = member_.HeaderKey.size();
    keys_.clear();
    // Keys lie end to end in one flat array. With a key of two columns, the document at index 3 is
    // in places 6 and 7.
    keys_.reserve(rs.RowCount() * width);
    for (size_t r = 0; r < rs.RowCount(); ++r)
        for (size_t c = 0; c < width; ++c) keys_.push_back(rs.Value(r, int(c)).AsInt());
    // The old position means nothing in the new list, so no document counts as current until one
    // is shown.
    index_ = -1;
}

int TDocumentForm::DocumentCount() const {
    // For a keyed list the array holds at most the document on show, so the count is asked of the
    // database.
    if (!member_.KeyedList) return ListedCount();
    db::Params values;
    const std::string from = ListFromWhere(values);
    return Conn().Db().Scalar("Select Count(*)" + from, values).AsInt();
}

// One key of the keyed list, by its number: the first, the last, the next after or before
// a number, or that number's own; none when the list holds no such document.
std::optional<TDocumentForm::TKey> TDocumentForm::ListedKey(TListMove move, int32_t number) const {
    db::Params values;
    std::string sql = "Select " + Joined(member_.HeaderKey, ", ") + ListFromWhere(values);
    const std::string& n = member_.NumberColumn;
    // The list may have no condition at all, in which case the number's condition has to open the
    // Where itself.
    const char* joint = sql.find(" Where ") == std::string::npos ? " Where " : " And ";
    switch (move) {
        case TListMove::First:
            sql += " Order By " + n;
            break;
        case TListMove::Last:
            sql += " Order By " + n + " Desc";
            break;
        case TListMove::After:
            sql += joint + n + " > ? Order By " + n;
            values.push_back(number);
            break;
        // The descending order makes the single row read the nearest one. Before 9 among 3, 7 and
        // 9 it gives 7; ascending it would give 3.
        case TListMove::Before:
            sql += joint + n + " < ? Order By " + n + " Desc";
            values.push_back(number);
            break;
        case TListMove::Number:
            sql += joint + n + " = ?";
            values.push_back(number);
            break;
    }
    const db::RecordSet rs = Conn().Db().Query(sql + " Limit 1", values);
    if (rs.Empty()) return std::nullopt;
    TKey key;
    for (size_t c = 0; c < member_.HeaderKey.size(); ++c) key.values.push_back(rs.Value(0, int(c)).AsInt());
    return key;
}

void TDocumentForm::ShowListed(const TKey& key) {
    // The array now holds one key, so the index is 0 for every document and cannot show a move.
    // Setting it to -1 for a different key makes ShowDocument treat it as one; showing the same
    // document again keeps newHeader_.
    if (index_ != 0 || ListedCount() != 1 || KeyAt(0) != key) index_ = -1;  // another document
    keys_ = key.values;
    ShowDocument(0);
}

bool TDocumentForm::AnyListed() const {
    return member_.KeyedList ? ListedKey(TListMove::First).has_value() : ListedCount() > 0;
}

TDocumentForm::TKey TDocumentForm::KeyAt(int index) const {
    // The caller must pass an index within the list; nothing is checked here.
    const size_t width = member_.HeaderKey.size();
    TKey key;
    key.values.assign(keys_.begin() + std::ptrdiff_t(size_t(index) * width),
                      keys_.begin() + std::ptrdiff_t(size_t(index + 1) * width));
    return key;
}

int TDocumentForm::FindKey(const TKey& key) const {
    for (int i = 0; i < ListedCount(); ++i)
        if (KeyAt(i) == key) return i;
    return -1;
}

TDocumentForm::TKey TDocumentForm::KeyOfHeader(bool stored) {
    TKey key;
    for (const std::string& column : member_.HeaderKey) {
        const TField& f = F1(column);
        // The stored form takes the values from before the edit, which still find the row in the
        // table when a key column has been changed on screen.
        key.values.push_back((stored ? f.OldValue() : f.Value()).AsInt());
    }
    return key;
}

db::Params TDocumentForm::HeaderKeyValues(bool stored) {
    db::Params values;
    for (int32_t v : KeyOfHeader(stored).values) values.push_back(v);
    return values;
}

void TDocumentForm::ReadHeader(const TKey& key, db::RecordSet* read) {
    db1.Close();
    // The command and its parameters are set even when the rows have been read already, so the
    // dataset describes the same query either way. Rows passed in must come from that query for
    // the same key, as AddHeaderRead builds it.
    db1.CommandText = HeaderSql();
    db1.Parameters.clear();
    for (int32_t v : key.values) db1.Parameters.push_back(v);
    if (read)
        db1.OpenRead(std::move(*read));
    else
        db1.Open();
}

size_t TDocumentForm::AddHeaderRead(db::QueryBatch& batch, const TKey& key) const {
    db::Params values;
    for (int32_t v : key.values) values.push_back(v);
    return batch.Add(HeaderSql(), std::move(values));
}

std::pair<std::string, db::Params> TDocumentForm::LinesQuery() {
    // Without a stored header, zeros stand in for the key, so the query still runs and the dataset
    // opens with its fields. The header must therefore be read before the lines. LinesFilter adds
    // its values after the key's, matching the place of its condition in LineSql.
    db::Params values = HasHeader() ? HeaderKeyValues() : db::Params(member_.HeaderKey.size(), Variant(0));
    const std::string filter = LinesFilter(values);
    return {LineSql(nullptr, filter, LinesOrder()), std::move(values)};
}

size_t TDocumentForm::AddLinesRead(db::QueryBatch& batch) {
    auto [sql, values] = LinesQuery();
    return batch.Add(std::move(sql), std::move(values));
}

void TDocumentForm::ReadLines(db::RecordSet* read) {
    if (member_.LineTable.empty()) return;
    // The buttons are set once for the lines as read, not turned off at the close and on again
    // at the open: each turn is a button described again in the answer.
    readingLines_ = true;
    try {
        db2.Close();
        std::tie(db2.CommandText, db2.Parameters) = LinesQuery();
        // Set just before the open, so that the first row does not trigger a quantity read of its
        // own.
        showingDocument_ = true;
        if (read)
            db2.OpenRead(std::move(*read));
        else
            db2.Open();
    } catch (...) {
        // Both flags must be cleared on failure too, or the buttons and the quantity would no
        // longer follow the datasets.
        showingDocument_ = readingLines_ = false;
        UpdateButtons();
        throw;
    }
    showingDocument_ = readingLines_ = false;
    UpdateButtons();
    // Done after every read so that the labels are on the fields the open has produced.
    LabelFields(db2, G);
}

// A refused typed value names its field as the grid's column does, in the user's language.
void TDocumentForm::LabelFields(Tx60ADODataSet& ds, const ui::TUniDBGrid& grid) {
    for (const ui::TUniGridColumn& column : grid.Columns())
        if (TField* f = ds.FindField(column.FieldName)) f->DisplayLabel = column.Title;
}

void TDocumentForm::ReadExtra() {
    if (!member_.Extra) return;
    db3.Close();
    db3.CommandText = LineSql(&*member_.Extra);
    // Zeros again replace the key of an unsaved header, as in LinesQuery.
    db3.Parameters = HasHeader() ? HeaderKeyValues() : db::Params(member_.HeaderKey.size(), Variant(0));
    db3.Open();
    LabelFields(db3, G3);
}

void TDocumentForm::OpenData() {
    OpenLookups();
    LoadKeys();
    if (member_.KeyedList) {
        if (const auto first = ListedKey(TListMove::First)) {
            ShowListed(*first);
            return;
        }
    } else if (ListedCount() > 0) {
        ShowDocument(0);
        return;
    }
    // With nothing listed, the header is still opened on a key of zeros. The dataset is then
    // active and has its fields, which Append and the buttons need.
    ReadHeader(TKey{std::vector<int32_t>(member_.HeaderKey.size(), 0)});
    ReadLines();
    ReadExtra();
    ShowCurrent();
}

void TDocumentForm::ShowDocument(int index) {
    // Moves rely on this quiet return: in an empty list First asks for 0 and Last for -1, and both
    // leave the form as it is.
    if (index < 0 || index >= ListedCount()) return;
    const bool moved = index != index_;
    index_ = index;
    ReadHeader(KeyAt(index));
    if (db1.IsEmpty()) {
        // Removed by another user since the list was read: the list is read again.
        ErrorAbort(Px.GetItem(9));
    }
    // Only a move to another document ends the new header's Add right; showing the same one again,
    // after a save for instance, keeps it.
    if (moved) newHeader_ = false;
    ReadLines();
    ReadExtra();
    ShowCurrent();
}

void TDocumentForm::ShowCurrent() {
    const bool deleted = IsDeleted();
    Status.Visible = deleted;
    Status.Height = deleted ? 32 : 0;
    const bool locked = HasHeader() && LinesLocked();  // a new header takes lines once saved
    // The whole toolbar is disabled rather than its buttons, so the states UpdateButtons sets
    // cannot open a locked document.
    Toolbar2.Enabled = !locked;
    G.ReadOnly = locked;
    Toolbar3.Enabled = !locked;
    G3.ReadOnly = locked;
    UpdateButtons();
    UpdatePayButtons();
    if (!showingDocument_ && db2.Active()) GetCurrentQty();
    HeaderShown();
}

// Means a stored header: one still being inserted does not count. The line and extra methods use
// this to know whether there is a key to attach rows to.
bool TDocumentForm::HasHeader() const {
    return db1.Active() && db1.State() != TDataSetState::dsInsert && !db1.IsEmpty();
}

bool TDocumentForm::HasLines() const { return db2.Active() && !db2.IsEmpty() && HasHeader(); }

bool TDocumentForm::IsDeleted() const {
    if (!HasHeader() || member_.DeletedColumn.empty()) return false;
    // FieldByName is not const; the cast is used for reading alone.
    return const_cast<Tx60ADODataSet&>(db1).FieldByName(member_.DeletedColumn).AsBoolean();
}

int32_t TDocumentForm::CurrentNumber() const {
    if (!db1.Active() || db1.IsEmpty()) return 0;
    return const_cast<Tx60ADODataSet&>(db1).FieldByName(member_.NumberColumn).AsInteger();
}

void TDocumentForm::SpaceOpens(ui::TUniCustomEdit& edit, std::function<void()> open) {
    // Replaces the box's key handler, so a box that needs further keys must not rely on one set
    // earlier. Space with Shift, Ctrl or Alt is left alone.
    edit.SpaceIsKey = true;
    edit.OnKeyDown = [open = std::move(open)](ui::TKeyEvent& key) {
        if (key.Is("Space") && !key.Shift && !key.Ctrl && !key.Alt) open();
    };
}

namespace {
// Lets a form ask for a field before its dataset has been opened: the field is declared when it is
// not there yet.
TField& FoundOrDeclared(Tx60ADODataSet& ds, std::string_view name) {
    if (TField* found = ds.FindField(name)) return *found;
    return ds.DeclareField<TField>(name);
}
}  // namespace

TField& TDocumentForm::HeaderField(std::string_view name) { return FoundOrDeclared(db1, name); }
TField& TDocumentForm::LineField(std::string_view name) { return FoundOrDeclared(db2, name); }
TField& TDocumentForm::ExtraField(std::string_view name) { return FoundOrDeclared(db3, name); }

void TDocumentForm::AddGridColumns(const std::vector<TLineColumn>& columns) {
    for (const TLineColumn& c : columns) {
        G.AddColumn(c.Field, c.TitleE, c.Width).ReadOnly = c.ReadOnly;
        // The column just added is the last one, so its index is the count less one; the third
        // column is registered as 2.
        Setup.Column(G, int(G.Columns().size()) - 1, c.TitleA, c.TitleE);
    }
}

void TDocumentForm::OpenCurrentStoreCombo(ui::TUniDBLookupComboBox& combo) {
    SetupLookupCombo(*this, combo, storeList_, storeListSource_,
                     "Select Store_id, Store_name As NameA, Store_nameE As NameE From Stores Where Store_id = ?",
                     member_.StoreColumn, "Store_id", "NameA", "NameE", &ds1(), {StoreId()});
}

void TDocumentForm::PickHeaderDate(ui::TUniControl& anchor, bool whileNoLines, std::function<void()> chosen) {
    if (!db1.Active() || member_.DateColumn.empty() || (whileNoLines && HasLines())) return;
    // Asked before the calendar opens, so that a user without the right is refused before choosing
    // a date.
    CheckCanEdit();
    ShowCalendarDialog(
        [this, whileNoLines, chosen = std::move(chosen)](TTUniFormCalendar& calendar, ui::TModalResult r) {
            // The answer comes later, when the document may have been closed or given lines, so
            // the conditions are tested again. A cancelled dialog or a zero date changes nothing.
            if (r != ui::mrOk || calendar.IntDate == 0 || !db1.Active() || (whileNoLines && HasLines())) return;
            if (!Editing(db1)) db1.Edit();
            F1(member_.DateColumn).SetValue(StoredIntDate(calendar.IntDate));
            if (chosen) chosen();
        },
        false, &anchor);
}

bool TDocumentForm::Editing(const Tx60ADODataSet& ds) const {
    return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
}

void TDocumentForm::FinishEditsKeepingNewLine() {
    // Spares just one case, a new line without typing. A changed new line and an existing line in
    // edit are finished as usual.
    if (db2.State() != TDataSetState::dsInsert || db2.Modified()) FinishLineEdit();
    FinishExtraEdit();
}

void TDocumentForm::NewLineFollowsHeader() {
    // A new line copied the header's key when it was opened. If the header's number has since gone
    // from 12 to 15, the untouched line would still belong to 12, so it is dropped and opened
    // again with the new key. A line with typing in it is not replaced.
    if (db2.State() != TDataSetState::dsInsert || db2.Modified()) return;
    bool sameHeader = true;
    for (const std::string& column : member_.HeaderKey)
        sameHeader = sameHeader && F2(column).AsString() == F1(column).AsString();
    if (sameHeader) return;
    db2.Cancel();
    db2.Append();
    LineAdded();
}

void TDocumentForm::FinishEdits() {
    FinishLineEdit();
    FinishExtraEdit();
}

namespace {
// A row being edited is saved when something was typed into it, else let go.
template <class Save>
void SaveOrLetGo(bool editing, Tx60ADODataSet& rows, Save save) {
    if (!editing) return;
    if (rows.Modified())
        save();
    else
        rows.Cancel();
}
}  // namespace

void TDocumentForm::FinishLineEdit() { SaveOrLetGo(Editing(db2), db2, [this] { SaveLine(); }); }

void TDocumentForm::FinishExtraEdit() { SaveOrLetGo(Editing(db3), db3, [this] { SaveExtra(); }); }

bool TDocumentForm::LocateRecord(int32_t number) {
    // Edits are finished before the search, since a save can change the list or stop the move.
    // When the number is not found, the user gets a message and the current document stays.
    FinishEdits();
    LeaveHeader();
    if (member_.KeyedList) {
        if (const auto key = ListedKey(TListMove::Number, number)) {
            ShowListed(*key);
            return true;
        }
    } else if (const int at = IndexOfNumber(number); at >= 0) {
        ShowDocument(at);
        return true;
    }
    ShowMsg(this, member_.NotFoundFx ? Fx.GetItem(member_.NotFoundFx) : Px.GetItem(2));
    return false;
}

void TDocumentForm::DataSetEvent(Tx60ADODataSet&, TDataEvent event, TField*) {
    // Typing in a field changes no button, and while lines are being read ReadLines updates the
    // buttons itself at the end.
    if (event == TDataEvent::FieldChanged || readingLines_) return;
    UpdateButtons();
}

void TDocumentForm::UpdateButtons() {
    // Each button is given its state once: one turned off and on again would be described
    // again for the browser for nothing.
    const bool open = db1.Active(), editing = open && Editing(db1), browsing = open && !editing;
    btnSave.Enabled = editing;
    btnCancel.Enabled = editing;
    for (ui::TUniButton* b : {&btnFirst, &btnPrior, &btnNext, &btnLast}) b->Enabled = browsing;
    btnDel.Enabled = browsing && HasHeader();
    // Where the member asks for lines, a stored document that has none blocks the start of
    // another.
    btnAdd.Enabled = browsing && !(member_.AddNeedsLines && HasHeader() && !HasLines());
    auto childButtons = [this](Tx60ADODataSet& ds, ui::TUniButton& add, ui::TUniButton& del, ui::TUniButton& save,
                               ui::TUniButton& cancel) {
        // A closed dataset turns all four buttons off. Delete also needs a row to act on.
        const bool open = ds.Active();
        const bool editing = open && Editing(ds);
        save.Enabled = editing;
        cancel.Enabled = editing;
        add.Enabled = open && !editing;
        del.Enabled = open && !editing && !ds.IsEmpty();
    };
    childButtons(db2, btnAdd2, btnDel2, btnSave2, btnCancel2);
    childButtons(db3, btnAdd3, btnDel3, btnSave3, btnCancel3);
}

// Does not return: it leaves by the silent abort, and callers such as ShowDocument and
// CheckCanEdit depend on nothing after it being run.
void TDocumentForm::ErrorAbort(const std::string& text) { ShowErrorAbort(text, this); }

void TDocumentForm::Refuse(int fx) { ErrorAbort(Fx.GetItem(fx)); }

void TDocumentForm::RefuseHeaderChange(int fx) {
    // Meant for use inside the header's own save. The flag is set before Refuse, because Refuse
    // leaves this method by an abort.
    if (!unitOpen_ || !Editing(db1)) throw std::logic_error(Name() + ": a header change is refused inside its save");
    dropHeaderEdit_ = true;
    Refuse(fx);
}

ui::TUiDataSource& TDocumentForm::ds1() { return *src1_; }
ui::TUiDataSource& TDocumentForm::ds2() { return *src2_; }
ui::TUiDataSource& TDocumentForm::ds3() { return *src3_; }

void TDocumentForm::CloseForm() {
    // The mark makes a second call do nothing, so several steps may ask for the form to close.
    if (closed_) return;
    closed_ = true;
    Close();
}

// ---- the toolbar's moves ----

void TDocumentForm::AddHeader() {
    if (!db1.Active()) return;
    FinishEdits();
    LeaveHeader();
    // Tested after LeaveHeader, because that call may just have stored the header, which then
    // counts as a document without lines.
    if (member_.AddNeedsLines && HasHeader() && !HasLines()) return;
    StartNewHeader();
}

void TDocumentForm::StartNewHeader() {
    // Append runs the checks of BeforeInsert and may abort; the index is changed only afterwards,
    // so a refusal leaves the list's position intact. Lines and further rows are then read for the
    // unsaved header, which clears those of the previous document.
    db1.Append();
    index_ = -1;
    ReadLines();
    ReadExtra();
    ShowCurrent();
    // The keyboard starts where a new document is filled in (a member's own step may put it
    // elsewhere): its first box, or its lines (a till's scan box).
    if (member_.StartsInLines && G.Visible)
        G.SetFocus();
    else
        FocusFirstBox();
    HeaderAdded();
}

void TDocumentForm::CancelHeader() {
    if (!Editing(db1)) return;
    // Noted before the Cancel, which ends the insert state. A cancelled new document gives way to
    // the last one listed, or closes the form when there is none; a cancelled edit just shows the
    // document again.
    const bool inserting = db1.State() == TDataSetState::dsInsert;
    db1.Cancel();
    if (inserting && member_.KeyedList) {
        if (const auto last = ListedKey(TListMove::Last))
            ShowListed(*last);
        else
            CloseForm();
        return;
    }
    if (ListedCount() == 0 && inserting) {
        CloseForm();
        return;
    }
    if (inserting) {
        ShowDocument(ListedCount() - 1);
        return;
    }
    ShowCurrent();
}

// A move away from the header being edited saves it first. A new header-only document
// (a money voucher) nobody has typed into is dropped instead, when there is a document to
// move to: saving it would only refuse its empty fields.
void TDocumentForm::LeaveHeader(bool leaving) {
    if (Editing(db1)) {
        if (member_.HeaderOnly && db1.State() == TDataSetState::dsInsert && !db1.Modified() && AnyListed()) {
            db1.Cancel();
            return;
        }
        SaveHeader();
    }
    // Refresh passes false because it comes back to the same document, so the step for leaving one
    // is not run.
    if (leaving && HasHeader()) LeavingDocument();
}

void TDocumentForm::OpenOn(int32_t number) {
    if (!db1.Active()) return;
    FinishEdits();
    // An untouched new document is let go first; otherwise LocateRecord would try to save it
    // before moving.
    if (db1.State() == TDataSetState::dsInsert && !db1.Modified()) db1.Cancel();
    // A document saved since the list was read (another screen's, another user's) is in it
    // once the list is read again.
    if (!member_.KeyedList && IndexOfNumber(number) < 0 && !Editing(db1)) LoadKeys();
    // A reload has set the index to -1, so a negative index here means that no listed document is
    // on show and one has to be chosen.
    if (LocateRecord(number) || Editing(db1) || index_ >= 0) return;
    // Not found: the list stays on its first document.
    if (!member_.KeyedList) {
        if (ListedCount() > 0) ShowDocument(0);
    } else if (const auto first = ListedKey(TListMove::First)) {
        ShowListed(*first);
    }
}

void TDocumentForm::First() {
    FinishEdits();
    LeaveHeader();
    if (!member_.KeyedList) return ShowDocument(0);
    if (const auto key = ListedKey(TListMove::First)) ShowListed(*key);
}

void TDocumentForm::Prior() {
    FinishEdits();
    LeaveHeader();
    // From a new document (-1) among five this goes to index 4, and from index 0 it stays at 0. In
    // an empty list it asks for -1, which ShowDocument ignores.
    if (!member_.KeyedList) return ShowDocument(index_ < 0 ? ListedCount() - 1 : std::max(index_ - 1, 0));
    // From a new document: the last; from the first: it stays.
    const auto key = index_ < 0 ? ListedKey(TListMove::Last) : ListedKey(TListMove::Before, CurrentNumber());
    if (key) ShowListed(*key);
}

void TDocumentForm::Next() {
    FinishEdits();
    LeaveHeader();
    if (!member_.KeyedList)
        return ShowDocument(index_ < 0 ? ListedCount() - 1 : std::min(index_ + 1, ListedCount() - 1));
    // On the last document no later number is found, so the form stays where it is. From a new
    // document Next goes to the last one, as Prior does.
    const auto key = index_ < 0 ? ListedKey(TListMove::Last) : ListedKey(TListMove::After, CurrentNumber());
    if (key) ShowListed(*key);
}

void TDocumentForm::Last() {
    FinishEdits();
    LeaveHeader();
    if (!member_.KeyedList) return ShowDocument(ListedCount() - 1);
    if (const auto key = ListedKey(TListMove::Last)) ShowListed(*key);
}

void TDocumentForm::Refresh() {
    FinishEdits();
    LeaveHeader(false);
    // Read after the save, which can change the number, and before the list is loaded again.
    const int32_t number = CurrentNumber();
    OpenLookups();
    LoadKeys();
    if (member_.KeyedList) {
        // Back on the document, or on the first when it left the list meanwhile.
        auto key = ListedKey(TListMove::Number, number);
        if (!key) key = ListedKey(TListMove::First);
        if (key) return ShowListed(*key);
        OpenData();
        return;
    }
    if (ListedCount() == 0) {
        OpenData();
        return;
    }
    // Back on the document, or on the first when it left the list meanwhile.
    const int at = IndexOfNumber(number);
    ShowDocument(at < 0 ? 0 : at);
}

// Gives the length of the key when the number is not among its columns. IndexOfNumber adds the
// result to a place in the array, so a list held in memory needs its number column in HeaderKey.
size_t TDocumentForm::NumberIndex() const {
    return size_t(std::find_if(member_.HeaderKey.begin(), member_.HeaderKey.end(),
                               [&](const std::string& c) { return SameText(c, member_.NumberColumn); }) -
                  member_.HeaderKey.begin());
}

int TDocumentForm::IndexOfNumber(int32_t number) const {
    const size_t width = member_.HeaderKey.size();
    const size_t numberAt = NumberIndex();
    // With a key of two columns and the number second, the document at index 3 is compared at
    // place 7. The first match wins when several listed types share a number.
    for (int i = 0; i < ListedCount(); ++i)
        if (keys_[size_t(i) * width + numberAt] == number) return i;
    return -1;
}

void TDocumentForm::PrintDocument() {
    if (!member_.Print || !HasHeader()) return;
    // Open edits are saved first, so the print, which gets just the store and the number, finds
    // them stored. A member without a store column passes store 0.
    FinishEdits();
    if (Editing(db1)) SaveHeader();
    const int32_t store = member_.StoreColumn.empty() ? 0 : F1(member_.StoreColumn).AsInteger();
    member_.Print(store, CurrentNumber());
}

void TDocumentForm::ReloadLines() {
    FinishEdits();
    if (Editing(db1)) SaveHeader();
    ReadLines();
    ShowCurrent();
}

void TDocumentForm::AddLine() {
    if (member_.LineTable.empty() || !db1.Active()) return;
    FinishEdits();
    // A line copies the header's key as it opens, so the header is stored first. If there is still
    // no stored header after that, no line is added.
    if (Editing(db1)) SaveHeader();
    if (!HasHeader()) return;
    db2.Append();
    LineAdded();
}

void TDocumentForm::CancelLine() {
    if (Editing(db2)) db2.Cancel();
    // The cursor is back on another row, so the quantity shown has to be read for that one.
    GetCurrentQty();
}

void TDocumentForm::AddExtra() {
    if (!member_.Extra || !db1.Active()) return;
    FinishEdits();
    if (Editing(db1)) SaveHeader();
    if (!HasHeader()) return;
    db3.Append();
}

void TDocumentForm::CancelExtra() {
    if (Editing(db3)) db3.Cancel();
}

// ---- default steps ----

void TDocumentForm::CheckChangeRight() {
    // Someone with the Add right but not the Edit right can go on working on the document just
    // begun. Once the form moves to another document the flag is cleared and the Edit right is
    // needed.
    if (!newHeader_) {
        CheckEditPermission(member_.ScreenKey);
        return;
    }
    // A new line asked for the Add right as it opened and is saved under it, so a till's
    // scan costs no read of the account of its own (the next line asks again).
    if (db2.State() != TDataSetState::dsInsert) CheckAddPermission(member_.ScreenKey);
}

void TDocumentForm::CheckCanEdit() {
    // The right is asked first and is the whole check for a header not yet stored. A deleted
    // document is refused before a posted one, so that message wins when both apply.
    CheckChangeRight();
    if (!HasHeader()) return;
    if (IsDeleted()) ErrorAbort(DeletedText());
    if (!member_.PostedColumn.empty() && F1(member_.PostedColumn).AsBoolean())
        ErrorAbort(member_.PostedFx ? Fx.GetItem(member_.PostedFx) : Px.GetItem(7));
}

bool TDocumentForm::AnyLineReturned() {
    if (member_.ReturnedColumn.empty() || member_.LineTable.empty() || !HasHeader()) return false;
    return !Conn()
                .Db()
                .Query("Select 1 From " + member_.LineTable + " Where " + KeyCondition("") + " And " +
                           member_.ReturnedColumn + " > 0 Limit 1",
                       HeaderKeyValues(true))
                .Empty();
}

void TDocumentForm::ShowLineNames() {
    const std::string item = TrimCopy(F2("Item_id").AsString());
    const int32_t unit = F2("Unit_id").IsNull() ? 0 : F2("Unit_id").AsInteger();
    // The held item saves both queries, but it is used only when item and unit both match;
    // otherwise the names would belong to another unit.
    if (const TTypedItem* typed = HeldTypedItem(item); typed && typed->UnitNumber() == unit) {
        F2("ItemNameA").SetValue(typed->nameA);
        F2("ItemNameE").SetValue(typed->nameE);
        F2("UnitNameA").SetValue(typed->unitNameA);
        F2("UnitNameE").SetValue(typed->unitNameE);
        return;
    }
    const db::RecordSet names = Conn().Db().Query("Select Name_a, Name_e From Items Where Item_id = ?", {item});
    F2("ItemNameA").SetValue(names.Empty() ? Variant() : names.Value(0, 0));
    F2("ItemNameE").SetValue(names.Empty() ? Variant() : names.Value(0, 1));
    // In LUnit the column Item_id is matched with the unit's number, not with the item's code. An
    // unknown unit leaves the names null.
    const db::RecordSet units = Conn().Db().Query("Select Name_a, Name_e From LUnit Where Item_id = ?", {unit});
    F2("UnitNameA").SetValue(units.Empty() ? Variant() : units.Value(0, 0));
    F2("UnitNameE").SetValue(units.Empty() ? Variant() : units.Value(0, 1));
}

// The previous value is moved aside and put back by the destructor, so holds can be nested and an
// exception also restores the slot. The slot is kept by reference, so a hold must not outlive its
// form.
TDocumentForm::TTypedItemHold::TTypedItemHold(std::optional<TTypedItem>& slot, TTypedItem typed)
    : slot_(slot), before_(std::move(slot)) {
    slot_ = std::move(typed);
}

TDocumentForm::TTypedItemHold::~TTypedItemHold() { slot_ = std::move(before_); }

TDocumentForm::TTypedItemHold TDocumentForm::HoldTypedItem(std::string_view code, const TTypedItemRead& read) {
    return TTypedItemHold(typedItem_, ReadTypedItem(Conn().Db(), code, read));
}

// The pointer leads into the held item and is good only while that hold lasts.
const TTypedItem* TDocumentForm::HeldTypedItem(std::string_view itemId) const {
    return typedItem_ && typedItem_->itemId == itemId ? &*typedItem_ : nullptr;
}

void TDocumentForm::CheckCanAdd() { CheckAddPermission(member_.ScreenKey); }

void TDocumentForm::LineBeforeEdit(Tx60ADODataSet&) {
    if (Editing(db1)) SaveHeader();
    // The abort is silent. Without a stored header there is no key for the row to belong to.
    if (!HasHeader()) Abort();
    CheckRowsMayChange();
}

void TDocumentForm::PrepareLine() {
    // Validation goes first, so a refused line gets no number. The base quantity is set before
    // PostLineToStock, so that step finds it in the line.
    ValidateLine();
    NumberLine();
    SetBaseQuantity();
    PostLineToStock();
}

// The quantity in the item's base unit: 3 of a unit that holds 12 gives 36.
Currency TDocumentForm::BaseQuantity() { return (F2("Qty").AsCurrency() * F2("Unit_qty").AsCurrency()); }

void TDocumentForm::SetBaseQuantity() {
    const std::string column = BaseQuantityColumn();
    // An empty column name means that the line table stores no base quantity.
    if (!column.empty()) F2(column).SetValue(BaseQuantity());
}

void TDocumentForm::ItemChosen(const std::string& itemId) { F2(member_.ItemColumn).SetValue(itemId); }

void TDocumentForm::UnitChosen(int16_t unitId) { F2(member_.UnitColumn).SetValue(int(unitId)); }

// A message number of 0 means that the member has no wording of its own, and the common text is
// used.
std::string TDocumentForm::DeletedText() const {
    return member_.DeletedFx ? Fx.GetItem(member_.DeletedFx) : Px.GetItem(3);
}

std::string TDocumentForm::ConflictText() const { return Px.GetItem(4); }

}  // namespace tallyra
