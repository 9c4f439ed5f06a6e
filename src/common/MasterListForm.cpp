/*
 * Runs a browser over one database table, as a TMasterListMember describes it. The constructor
 * hangs the rights, the checks and the key numbering on db_'s events, so they apply however an
 * insert, edit, post or delete was started; the derived class then binds its controls and calls
 * InitMasterForm, which opens the list. Changes in the dataset come back through DataSetEvent,
 * which brings check boxes, buttons and key lock into line. SaveRecord and DeleteNow put the Post
 * or Delete in one transaction under the table's lock, with the event handlers running inside it.
 * A refusal is thrown as an abort, which ends the action and leaves the unit uncommitted.
 */
#include "common/MasterListForm.h"

#include <limits>

#include "common/FieldConversions.h"
#include "common/ListPicker.h"
#include "common/Messages.h"
#include "common/SessionServices.h"
#include "common/SessionSql.h"
#include "common/StoredDates.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "lib/SearchText.h"
#include "lib/TextUtils.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"

namespace tallyra {

namespace {

// Whether the record's row is stored as the form read it: every column of the table the
// form shows still holds the value read, so that a save never writes the form's copy over
// a change another session made meanwhile.
bool StoredAsRead(db::Connection& db, Tx60ADODataSet& record, const std::string& table) {
    // Builds one condition per compared field, so a single count answers for the whole row. The
    // values must stand in the order of the "?" marks.
    std::string where;
    db::Params values;
    for (int i = 0; i < record.FieldCount(); ++i) {
        const TField& field = record.Fields(i);
        const db::FieldDef& def = field.Def();
        // Only columns stored in this table can be tested against it: fields that are not plain
        // data, have no base column or come from another table are passed over. Blobs are not
        // compared.
        if (field.FieldKind() != TFieldKind::fkData || def.baseColumn.empty() || !SameText(def.baseTable, table) ||
            def.type == db::FieldType::Blob)
            continue;
        where += where.empty() ? "" : " And ";
        // The value as it was read, not the one the user has typed since; the typed one would
        // differ from the row on any ordinary edit.
        const Variant& read = field.OldValue();
        // In SQL "column = Null" is never true, so a field read as null needs its own test.
        if (read.IsNothing()) {
            where += def.baseColumn + " Is Null";
            // "Is Null" holds no "?", so no value is pushed and marks and values stay in step.
            continue;
        }
        // SQLite keeps money and floats as reals, read back rounded.
        const bool real = def.type == db::FieldType::Money || def.type == db::FieldType::Float;
        where += real && db.Engine() == db::EngineType::Sqlite ? "Abs(" + def.baseColumn + " - ?) < 0.00005"
                                                               : def.baseColumn + " = ?";
        values.push_back(read);
    }
    // With no column to compare there is nothing that could show a change, and the save goes on.
    if (where.empty()) return true;
    // The count is 0 as soon as one column holds another value, and also when the row has been
    // deleted meanwhile.
    return db.Scalar("Select Count(*) From " + table + " Where " + where, values).AsInt() > 0;
}

// Called while the constructor's initialisers run, so a form made without a current session fails
// here, before anything is built on the connection.
Tx11AdoConnection* SessionConnection() {
    TSessionServices* services = CurrentSessionServices();
    if (!services) throw std::logic_error("A master list form is made inside its session's event");
    return &services->SessionConnection();
}

// One text for both places that refuse a key past the limit: CheckKeyRange for a typed key and
// NextKey for a computed one.
std::string KeyRangeText(int32_t maxKey) {
    std::string max = std::to_string(maxKey);
    return SessionBiText("الرقم يجب أن يكون من 1 إلى " + max + ".", "The number must be between 1 and " + max + ".");
}

// Two nulls are the same and a null differs from any value. Otherwise the texts are compared, so
// the variants' types need not match.
bool SameValue(const Variant& a, const Variant& b) {
    if (a.IsNothing() || b.IsNothing()) return a.IsNothing() == b.IsNothing();
    return a.AsString() == b.AsString();
}

}  // namespace

// Does not return when the right is missing: ShowErrorAbort throws, and the code after the call is
// not reached.
void RequireScreenRight(std::string_view screenKey, std::string_view action) {
    if (!HasPermission(screenKey, action))
        ShowErrorAbort(
            SessionBiText("ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"));
}

ui::TKeyFilter PhoneKeyFilter() { return ui::TKeyFilter::Only("0123456789-"); }

ui::TKeyFilter CodeKeyFilter() {
    // Built on the first call and kept, since the set is the same for each box and session.
    static const std::string chars = [] {
        std::string c = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz()-/:_";
        // The Arabic letters hamza to yeh (U+0621 to U+064A), two bytes each in UTF-8.
        for (char32_t cp = 0x0621; cp <= 0x064A; ++cp) {
            // Splits the code point into a lead byte with the upper bits and a trail byte with the
            // lower six. U+0627 gives 0x18 and 0x27, hence the bytes D8 A7. This form holds only
            // for U+0080 to U+07FF, where the whole loop lies.
            c += char(0xC0 | (cp >> 6));
            c += char(0x80 | (cp & 0x3F));
        }
        return c;
    }();
    return ui::TKeyFilter::Only(chars);
}

// Only creates the controls on the panel. They have no position, caption or field until
// BindContacts is called.
TContactEdits::TContactEdits(ui::TUniControl& panel)
    : lblContact(panel, "lblContact"),
      lblPhones(panel, "lblPhones"),
      lblFax(panel, "lblFax"),
      lblMobile(panel, "lblMobile"),
      lblEMail(panel, "lblEMail"),
      lblWEB(panel, "lblWEB"),
      lblAddress(panel, "lblAddress"),
      lblRemarks(panel, "lblRemarks"),
      xContact(panel, "xContact"),
      xPhone_1(panel, "xPhone_1"),
      xPhone_2(panel, "xPhone_2"),
      xFax(panel, "xFax"),
      xMobile(panel, "xMobile"),
      xEMail(panel, "xEMail"),
      xWEB(panel, "xWEB"),
      xAddress(panel, "xAddress"),
      xRemarks(panel, "xRemarks") {}

// Later stars stay as typed: "a*b*" becomes "a%b*". Text without a star comes back unchanged and
// so matches without any wildcard of its own.
std::string FirstWildcardPattern(std::string_view text) {
    std::string pattern(text);
    size_t star = pattern.find('*');
    if (star != std::string::npos) pattern[star] = '%';
    return pattern;
}

// The star is appended before the replacement, so one loop turns both it and the typed ones:
// "ab*c" becomes "ab%c%".
std::string PrefixPattern(std::string_view text) {
    std::string pattern = std::string(text) + "*";
    for (char& c : pattern)
        if (c == '*') c = '%';
    return pattern;
}

// Sets up everything that does not depend on the derived class. The list is not opened here,
// because a virtual call such as ListSql or SetDefaults made from this constructor would not reach
// the derived class's version.
TMasterListForm::TMasterListForm(ui::TUniSession& session, std::string name, TMasterListMember member,
                                 std::initializer_list<MsgHolderItemRec> fx)
    : ui::TUniForm(session, std::move(name)), Fx("Fx", fx), member_(std::move(member)), db_(SessionConnection()) {
    StaffGate(*this);
    SetClientSize(640, 460);
    db_.Name = "db_";
    db_.OwnerName = Name();
    db_.UpdateTable = member_.Table;
    // With a scope the key alone does not tell rows apart, so both columns identify the row to be
    // written, for example "List_Id;Item_Id".
    db_.KeyFields = member_.KeyScope.empty() ? member_.KeyColumn : member_.KeyScope + ";" + member_.KeyColumn;
    db_.AddObserver(this);
    BuildToolbar();
    // Save asks for its right in SaveRecord, which a move to another row or tree node and the
    // members' own steps reach without the button.
    std::vector<TWriteRight> rights{{btnAdd, "Add"}, {btnDel, "Delete"}};
    // Where both rights are needed, the Add button is declared a second time under Edit, matching
    // what BeforeInsert asks.
    if (member_.AddEditNeedBoth) rights.emplace_back(btnAdd, "Edit");
    // The record browsers tell every missing right alike (RequireScreenRight).
    DeclareWriteRights(member_.ScreenKey, std::move(rights), {}, TRightRefusal::ScreenWide);
    pnlData.Align = ui::alClient;
    G.Align = ui::alClient;
    pnlData.Visible = !member_.Grid;
    G.Visible = member_.Grid;
    if (member_.Grid) {
        G.SetDataSource(&ds);
        // Locks single cells of the grid: the key cell of a stored row that other data refers to.
        // Cells of other columns are not locked here.
        G.CellReadOnly = [this](int row, int col) {
            if (col < 0 || col >= int(G.Columns().size())) return false;
            if (!SameTextTrimmed(G.Columns()[size_t(col)].FieldName, member_.KeyColumn)) return false;
            if (row < 0 || row >= db_.RecordCount()) return false;  // the record being inserted
            TField* key = db_.FindField(member_.KeyColumn);
            // The key is taken from the row asked about, which need not be the current one, so
            // IsRecordInUse would give the wrong answer here.
            return key && IsKeyInUse(db_.RowValue(row, key->Index()));
        };
    }

    // Asked in the event because inserts start in more than one place: AddRecord appends, and
    // OpenData inserts when the form opens.
    db_.BeforeInsert = [this](Tx60ADODataSet&) {
        if (member_.AddEditNeedBoth) RequireScreenRight(member_.ScreenKey, "Edit");
        RequireScreenRight(member_.ScreenKey, "Add");
    };
    // Runs before the record enters edit mode, so a refusal leaves it browsing. Check boxes and
    // PickDate call Edit themselves and pass through here too.
    db_.BeforeEdit = [this](Tx60ADODataSet&) {
        RequireScreenRight(member_.ScreenKey, "Edit");
        if (member_.AddEditNeedBoth) RequireScreenRight(member_.ScreenKey, "Add");
        if (IsZeroRecord()) Refuse(member_.ZeroRecordFx);
        CheckEditing();
    };
    // Repeats the tests of DeleteRecord. That method makes them before the question; this run
    // falls inside the deletion's unit, when the answer may have come much later.
    db_.BeforeDelete = [this](Tx60ADODataSet&) {
        RequireScreenRight(member_.ScreenKey, "Delete");
        CheckDeletion();
        if (IsZeroRecord()) Refuse(member_.ZeroRecordFx);
        if (IsRecordInUse()) Refuse(member_.InUseFx);
    };
    db_.OnNewRecord = [this](Tx60ADODataSet&) {
        // The record just left may have been in use and have locked the key, so the lock is lifted
        // before the new record's key is set.
        F(member_.KeyColumn).ReadOnly = false;
        if (keyEdit_) keyEdit_->ReadOnly = false;
        // 0 stands for "not numbered yet": BeforePost replaces it with the next key. SetDefaults
        // comes after it and may therefore set a key of its own.
        SetField(member_.KeyColumn, 0);
        SetDefaults();
    };
    db_.BeforePost = [this](Tx60ADODataSet&) {
        // Read inside the save's unit before the member's checks write anything of their own
        // (a claim on the row); refused after them, so that what they know is said first.
        const bool asRead = db_.State() != TDataSetState::dsEdit || StoredAsRead(Conn().Db(), db_, member_.Table);
        CheckNamedRows();
        CheckRecord();
        // A key other data names stays as it is, whatever the browser sent.
        TField& key = F(member_.KeyColumn);
        // The test uses the old key, since that is the number other tables hold. Changing a key
        // from 5 to 8 is refused when rows name 5, whatever the state of 8.
        if (db_.State() == TDataSetState::dsEdit && !SameValue(key.Value(), key.OldValue()) &&
            IsKeyInUse(key.OldValue()))
            Refuse(member_.InUseFx);
        // Numbered after the checks, so that a refused record keeps its 0 and gets a fresh number
        // at the next try.
        if (key.AsInteger() == 0) key.SetValue(NextKey());
        if (!asRead) ShowErrorAbort(ChangedByAnotherUserText(), this);
    };
    db_.AfterCancel = [this](Tx60ADODataSet&) {
        UpdateButtons();
        // Moves only when a row is left; a cancelled insert into an empty list has nowhere to go.
        if (member_.LastAfterCancel && !db_.IsEmpty()) db_.Last();
    };
}

// db_ is destroyed after this body has run. Taking the observer off first keeps its last events
// from reaching a form that is already partly gone.
TMasterListForm::~TMasterListForm() { db_.RemoveObserver(this); }

Tx11AdoConnection& TMasterListForm::Conn() const { return *db_.Connection(); }

// Twelve buttons, 48 wide, at steps of 50: the first starts at 4, the last at 554 and ends at 602,
// inside the client width of 640.
void TMasterListForm::BuildToolbar() {
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    int left = 4;
    for (ui::TUniButton* b : {&btnAdd, &btnDel, &btnSave, &btnCancel, &btnFirst, &btnPrior, &btnNext, &btnLast,
                              &btnGoto, &btnPrint, &btnRefresh, &btnClose}) {
        b->SetBounds(left, 6, 48, 28);
        left += 50;
    }
    CaptionRecordToolbar(Setup, {&btnAdd, &btnDel, &btnSave, &btnCancel, &btnFirst, &btnPrior, &btnNext, &btnLast,
                                 &btnGoto, &btnPrint, &btnRefresh, &btnClose});
    btnAdd.OnClick = [this] { AddRecord(); };
    btnDel.OnClick = [this] { DeleteRecord(); };
    btnSave.OnClick = [this] { SaveRecord(); };
    btnCancel.OnClick = [this] { CancelRecord(); };
    // The four moves go straight to db_, without the saving move of TRecordSource. UpdateButtons
    // keeps them disabled while a record is being edited.
    btnFirst.OnClick = [this] { db_.First(); };
    btnPrior.OnClick = [this] { db_.Prior(); };
    btnNext.OnClick = [this] { db_.Next(); };
    btnLast.OnClick = [this] { db_.Last(); };
    btnGoto.OnClick = [this] { btnGotoClick(); };
    btnPrint.OnClick = [this] { Print(); };
    btnRefresh.OnClick = [this] { Refresh(); };
    btnClose.OnClick = [this] { Close(); };
}

// Hides the standard buttons first, then shows the chosen ones, so a button left out of the list
// cannot keep its old place. With the default width of 56 the positions are 4, 62, 120 and so on.
void TMasterListForm::ArrangeToolbar(std::initializer_list<ui::TUniButton*> buttons, int width) {
    for (ui::TUniButton* b : {&btnAdd, &btnDel, &btnSave, &btnCancel, &btnFirst, &btnPrior, &btnNext, &btnLast,
                              &btnGoto, &btnPrint, &btnRefresh, &btnClose})
        b->Visible = false;
    int left = 4;
    for (ui::TUniButton* b : buttons) {
        b->Visible = true;
        b->SetBounds(left, 6, width, 28);
        left += width + 2;
    }
}

// Must run after the derived class has bound its controls, and from that class's own constructor
// or later, because OpenData at the end calls ListSql, ListParams and, on a new record,
// SetDefaults.
void TMasterListForm::InitMasterForm() {
    Setup.Holder(Fx);
    // A single go-to item needs no menu: btnGotoClick prompts for it directly.
    if (member_.Goto.size() > 1) {
        for (const TGotoItem& item : member_.Goto) {
            std::string name = gotoItems_.empty() ? "mID" : "mName";
            auto menuItem = std::make_unique<ui::TUniMenuItem>(Menu, item.CaptionE, "", name);
            // Points into member_.Goto, which must not grow or shrink after this, or the pointers
            // kept by the click handlers would dangle.
            const TGotoItem* chosen = &item;
            menuItem->OnClick = [this, chosen] { PromptGoto(*chosen); };
            Setup.Caption(*menuItem, item.CaptionA, item.CaptionE);
            gotoItems_.push_back(std::move(menuItem));
        }
        btnGoto.SetDropdownMenu(&Menu);
    }
    InitUniForm(*this, Setup);
    db_.RightToLeft = RTL();
    OpenData();
}

// A maxLength of 0 leaves the edit's own limit as it is.
void TMasterListForm::Bind(ui::TUniCustomEdit& edit, std::string field, int maxLength) {
    edit.BindField(ds, std::move(field));
    if (maxLength > 0) edit.MaxLength = maxLength;
}

// Lines stand 32 apart: row 2 puts the control at top 74 and the label at 76, two lower so that
// its text sits level with the edit.
void TMasterListForm::PlaceRow(ui::TUniLabel& label, ui::TUniControl& control, int row, int width, int height) {
    int top = 10 + row * 32;
    label.SetBounds(10, top + 2, 150, 20);
    control.SetBounds(165, top, width, height);
}

// Takes up ten lines of the panel from row on: the address and remarks boxes are 48 high and reach
// into the line below, so the remarks start at row + 8, not row + 7.
void TMasterListForm::BindContacts(TContactEdits& e, int row) {
    PlaceRow(e.lblContact, e.xContact, row);
    PlaceRow(e.lblPhones, e.xPhone_1, row + 1, 125);
    // Shares the line of the first phone box, which ends at 165 + 125 = 290. The top repeats
    // PlaceRow's formula and has to change with it.
    e.xPhone_2.SetBounds(300, 10 + (row + 1) * 32, 125, 24);
    PlaceRow(e.lblFax, e.xFax, row + 2, 125);
    PlaceRow(e.lblMobile, e.xMobile, row + 3, 125);
    PlaceRow(e.lblEMail, e.xEMail, row + 4);
    PlaceRow(e.lblWEB, e.xWEB, row + 5);
    PlaceRow(e.lblAddress, e.xAddress, row + 6, 300, 48);
    PlaceRow(e.lblRemarks, e.xRemarks, row + 8, 300, 48);
    Setup.Caption(e.lblContact, "الشخص المسؤول", "Contact ")
        .Caption(e.lblPhones, "أرقام الهواتف", "Phone Numbers ")
        .Caption(e.lblFax, "فاكس", "Fax ")
        .Caption(e.lblMobile, "جوال", "Mobile ")
        .Caption(e.lblEMail, "البريد الإلكتروني", "EMail ")
        .Caption(e.lblWEB, "الموقع", "Web ")
        .Caption(e.lblAddress, "العنوان", "Address ")
        .Caption(e.lblRemarks, "ملاحظات", "Remarks ");
    Bind(e.xContact, "Contact", 50);
    for (auto [edit, field] :
         {std::pair{&e.xPhone_1, "Phone_1"}, {&e.xPhone_2, "Phone_2"}, {&e.xFax, "Fax"}, {&e.xMobile, "Mobile"}}) {
        Bind(*edit, field, 15);
        edit->KeyFilter = PhoneKeyFilter();
    }
    Bind(e.xEMail, "EMail", 50);
    Bind(e.xWEB, "WEB", 100);
    Bind(e.xAddress, "Address");
    Bind(e.xRemarks, "Remarks");
}

// The right is asked before the calendar opens, so nobody picks a date in vain. The dialog's
// answer comes in the callback, which therefore looks at the dataset's state afresh.
void TMasterListForm::PickDate(std::string field) {
    if (!db_.Active() || !CheckEditPermission(member_.ScreenKey)) return;
    ShowCalendarDialog(
        [this, field](TTUniFormCalendar& f, ui::TModalResult r) {
            if (r != ui::mrOk || f.IntDate == 0 || !db_.Active()) return;
            // A record already being edited or inserted just takes the value. Only a browsed one
            // needs Edit, which runs the BeforeEdit checks and may refuse.
            if (db_.State() == TDataSetState::dsBrowse) {
                if (db_.IsEmpty()) return;
                db_.Edit();
            }
            SetField(field, StoredIntDate(f.IntDate));
        },
        false, nullptr);
}

void TMasterListForm::BindKey(ui::TUniCustomEdit& edit, int maxLength) {
    Bind(edit, member_.KeyColumn, maxLength);
    // Kept so that the key lock can reach the widget as well as the field. Without BindKey only
    // the field itself is locked.
    keyEdit_ = &edit;
}

void TMasterListForm::Bind(ui::TUniDBLookupComboBox& combo, std::string field) {
    combo.BindField(ds, std::move(field));
}

void TMasterListForm::Bind(ui::TUniCheckBox& box, std::string field) {
    // The box is not bound to the data source. It is entered here so that RefreshChecks can show
    // the record in it, and its click writes the field.
    checks_.emplace_back(&box, field);
    box.OnClick = [this, &box, field] {
        if (!db_.Active()) return;
        // Read before Edit, because the dataset's event runs RefreshChecks, which sets the box
        // back to the stored value.
        bool checked = box.Checked;
        try {
            if (db_.State() == TDataSetState::dsBrowse) db_.Edit();
            SetField(field, checked);
        } catch (...) {
            RefreshChecks();  // the box shows the record again, whatever refused
            throw;
        }
    };
}

void TMasterListForm::RefreshChecks() {
    for (auto& [box, field] : checks_) {
        // A closed dataset, a missing column and a null all show as an unchecked box.
        TField* f = db_.Active() ? db_.FindField(field) : nullptr;
        box->Checked = f && !f->IsNull() && f->AsBoolean();
    }
}

// A changed value alters neither the state nor the record, so it skips the buttons and the key
// lock. That also spares the database queries of the lock at each change of a field.
void TMasterListForm::DataSetEvent(Tx60ADODataSet&, TDataEvent event, TField*) {
    RefreshChecks();
    if (event == TDataEvent::FieldChanged) {
        RecordChanged(event);
        return;
    }
    UpdateButtons();
    // The lock is worked out for a record at rest only. While a new one is being entered, the key
    // must stay open as OnNewRecord left it.
    if (db_.State() == TDataSetState::dsBrowse) ApplyKeyLock();
    RecordChanged(event);
}

// Locks or unlocks the field and its edit together. IsRecordInUse asks the database, so the answer
// is that of the moment; a missing key column or an empty list leaves the lock unchanged.
void TMasterListForm::ApplyKeyLock() {
    TField* key = db_.FindField(member_.KeyColumn);
    if (!key || db_.IsEmpty()) return;
    bool locked = IsRecordInUse();
    key->ReadOnly = locked;
    if (keyEdit_) keyEdit_->ReadOnly = locked;
}

// Save and cancel are the opposite of moving, adding and deleting: a record is either being edited
// or free to be left. Go to, print, refresh and close are not touched here.
void TMasterListForm::UpdateButtons() {
    bool open = db_.Active();
    bool editing = open && (db_.State() == TDataSetState::dsEdit || db_.State() == TDataSetState::dsInsert);
    btnSave.Enabled = editing;
    btnCancel.Enabled = editing;
    for (ui::TUniButton* b : {&btnDel, &btnAdd, &btnFirst, &btnPrior, &btnNext, &btnLast})
        b->Enabled = open && !editing;
}

void TMasterListForm::OpenData() {
    try {
        TShowMsgSink show = [this](const std::string& text) { ShowMsg(this, text); };
        if (!OpenQueryOn(Conn(), db_, ListSql(), ListParams(), false, show)) return;
        // Grid members, and those that do not open on a new record, stay where the opened list
        // stands; StartKey is not looked at for them.
        if (member_.Grid || !member_.OpensOnNew) {
            UpdateButtons();
            return;
        }
        if (StartKey != 0) {
            LocateRecord(StartKey);
            return;
        }
        try {
            // Insert runs BeforeInsert and OnNewRecord, so the rights are asked and the defaults
            // set as for the Add button.
            db_.Insert();
        } catch (const SilentAbort&) {
            // Without the Add right the user has seen the refusal; the form stays on the
            // first record.
        }
        UpdateButtons();
    } catch (const SilentAbort&) {
        // An abort has already told the user, so it goes on unchanged and is not shown again as a
        // failure.
        throw;
    } catch (const std::exception& e) {
        ShowFailure(this, Name(), e);
    }
}

// A key that is not found leaves the user with a message only if the member has a text for it; the
// result tells the caller in either case.
bool TMasterListForm::LocateRecord(int32_t key) {
    if (db_.Active() && db_.Locate(member_.KeyColumn, Variant(key))) return true;
    if (member_.NotFoundFx) ShowMsg(this, Fx.GetItem(member_.NotFoundFx));
    return false;
}

bool TMasterListForm::TableExists(const std::string& table) {
    // A failing count inside a save's unit would spoil the unit: tables an engine does
    // not have are left out before asking.
    auto known = tablesExist_.find(table);
    // The answer is kept for the life of the form, a missing table's too, so a table created later
    // is not seen by this form.
    if (known == tablesExist_.end()) known = tablesExist_.emplace(table, Conn().Db().TableExists(table)).first;
    return known->second;
}

// Looks through the tables in InUse first, then the settings, and stops at the first hit. A null
// key names no record and is never in use.
bool TMasterListForm::IsKeyInUse(const Variant& key) {
    if (key.IsNothing()) return false;
    const bool numeric = key.IsNumeric();
    const int64_t number = numeric ? VarAsCurr(key).Trunc() : 0;
    for (const TInUseRef& ref : member_.InUse) {
        // The lower bound is one further from zero, as in two's complement: a MaxKey of 32767 lets
        // -32768 to 32767 through, and key 40000 skips this reference. With the default INT64_MAX,
        // -MaxKey - 1 is the smallest int64_t and does not overflow.
        if (numeric && (number > ref.MaxKey || number < -ref.MaxKey - 1)) continue;
        // The order matters: the existence test must come first, as the query on a missing table
        // would fail.
        if (TableExists(ref.Table) && RecordExistsOn(Conn(), ref.Table, ref.Column, ref.Column + " = ?", {key}))
            return true;
    }
    // A setting naming the record, of any user (its number stored as text).
    if (!member_.InUseSettings.empty() && numeric) {
        // Settings hold text, so the key is turned into its digits and compared with the trimmed
        // value: 12 matches " 12 ". A key that is not numeric is not looked for here.
        for (int setting : member_.InUseSettings)
            if (RecordExistsOn(Conn(), "Settings", "Setting_id", "Setting_id = ? And Trim(Setting_value) = ?",
                               {setting, std::to_string(number)}))
                return true;
    }
    return false;
}

bool TMasterListForm::IsRecordInUse() {
    if (!db_.Active() || db_.IsEmpty()) return false;
    const TField& key = F(member_.KeyColumn);
    // While the record is edited its key may already be retyped. Other tables still hold the
    // stored number, so that is the one to ask about.
    return IsKeyInUse(db_.State() == TDataSetState::dsBrowse ? key.Value() : key.OldValue());
}

bool TMasterListForm::IsZeroRecord() {
    // A new record also carries key 0, but only until it is numbered, so inserts are left out. A
    // member without ZeroRecordFx has no such record to keep.
    if (!member_.ZeroRecordFx || !db_.Active() || db_.IsEmpty() || db_.State() == TDataSetState::dsInsert) return false;
    const Variant& key = F(member_.KeyColumn).OldValue();
    return !key.IsNothing() && key.AsInt() == 0;
}

// On an insert each field counts as changed, and so does one whose stored value was null. The
// duplicate checks therefore run for them even if nothing was typed.
bool TMasterListForm::Changed(std::string_view name) {
    const TField& f = F(name);
    return db_.State() == TDataSetState::dsInsert || f.OldValue().IsNothing() || !SameValue(f.Value(), f.OldValue());
}

// Does not return. Item 0 means that the member gave no text, and a general one is shown; with
// info set, the first abort ends the call and the error box is not reached.
void TMasterListForm::Refuse(int fx, bool info) {
    std::string text = fx ? Fx.GetItem(fx) : SessionBiText("لا يمكن حفظ السجل.", "The record cannot be saved.");
    if (info) ShowInfoAbort(text, this);
    ShowErrorAbort(text, this);
}

// Stops at the first row that is gone. Refuse throws, so the general text with the row's name is
// used only when the member gave no Fx item.
void TMasterListForm::CheckNamedRows() {
    for (const TNamedRow& named : member_.Names) {
        const Variant value = F(named.Column).Value();
        if (NamedRowExists(Conn().Db(), named, value)) continue;
        if (named.Fx) Refuse(named.Fx);
        ShowErrorAbort(NamedRowGoneText(named, value).Text(RTL()), this);
    }
}

// A null or 0 passes, as BeforePost numbers it later. With MaxKey 32767, -1 gives the member's
// text and 40000 the range text. The value is read as a large integer so that it is not cut down
// before the comparison.
void TMasterListForm::CheckKeyRange(int fx) {
    const TField& key = F(member_.KeyColumn);
    if (key.IsNull()) return;  // taken as 0: the next number
    if (key.AsLargeInt() < 0) Refuse(fx);
    if (key.AsLargeInt() > member_.MaxKey) ShowErrorAbort(KeyRangeText(member_.MaxKey), this);
}

namespace {

// Blanks around a name or code make no other name ("عمر " beside "عمر"): they are dropped
// before the checks, and the trimmed text is what the save writes.
void TrimText(TField& field) {
    if (field.IsNull()) return;
    const std::string text = field.AsString(), trimmed = TrimCopy(text);
    if (trimmed != text) field.SetValue(trimmed);
}

}  // namespace

// The trim comes first, so a name of blanks only has become empty by the time it is tested.
void TMasterListForm::CheckNameBlank(std::string_view column, int fx) {
    TrimText(F(column));
    if (F(column).AsString().empty()) Refuse(fx);
}

// Past the first test at least one name is filled, so at most one of the two copies takes place:
// "Omar" beside a blank Arabic name ends as "Omar" in both.
void TMasterListForm::CheckNamePair(std::string_view arabic, std::string_view english, int fx) {
    TField& nameA = F(arabic);
    TField& nameE = F(english);
    if (IsBlank(nameA.AsString()) && IsBlank(nameE.AsString())) Refuse(fx);
    if (IsBlank(nameA.AsString())) nameA.SetValue(nameE.Value());
    if (IsBlank(nameE.AsString())) nameE.SetValue(nameA.Value());
}

// A 0 or null key is not numbered yet, and an unchanged key would find the record's own row, so
// neither is looked up.
void TMasterListForm::CheckDuplicateKey(int fx) {
    const TField& key = F(member_.KeyColumn);
    if (key.IsNull() || key.AsLargeInt() == 0 || !Changed(member_.KeyColumn)) return;
    db::Params values{key.Value()};
    std::string where = member_.KeyColumn + " = ?";
    // ScopeCondition appends its value after the key's, which fits the order of the marks:
    // "Item_Id = ? And List_Id = ?".
    if (std::string scope = ScopeCondition(values); !scope.empty()) where += " And " + scope;
    if (RecordExistsOn(Conn(), member_.Table, member_.KeyColumn, where, values)) Refuse(fx);
}

// Trims the field itself, so what is compared is also what gets stored. Blank or unchanged text is
// not a duplicate.
void TMasterListForm::CheckDuplicate(std::string_view column, int fx, bool info) {
    TrimText(F(column));
    const TField& f = F(column);
    if (TrimCopy(f.AsString()).empty() || !Changed(column)) return;
    db::Params values;
    std::string where = SameKeyCondition(column, f.Value(), values);
    const TField& key = F(member_.KeyColumn);
    // Leaves the record's own row out, found by its old key because the new one may not be stored
    // yet. The key is pushed after SameKeyCondition's values, as its "?" comes last.
    if (db_.State() == TDataSetState::dsEdit && !key.OldValue().IsNothing()) {
        where += " And " + member_.KeyColumn + " <> ?";
        values.push_back(key.OldValue());
    }
    if (RecordExistsOn(Conn(), member_.Table, member_.KeyColumn, where, values)) Refuse(fx, info);
}

// A null passes, so a required value needs a check of its own. With low 0 and high -1 there is no
// upper limit: 500 passes and -2 is refused.
void TMasterListForm::CheckRange(std::string_view column, double low, double high, int fx) {
    const TField& f = F(column);
    if (f.IsNull()) return;
    double v = f.AsFloat();
    if (v < low || (high >= low && v > high)) Refuse(fx);
}

// The name is trimmed and found not blank before the duplicate search, and the key's range is
// tested before the key is looked up.
void TMasterListForm::CheckRecord() {
    CheckKeyRange(member_.BadNumberFx);
    if (!member_.NameColumn.empty()) CheckNameBlank(member_.NameColumn, member_.BadNameFx);
    CheckDuplicateKey(member_.DupNumberFx);
    if (!member_.NameColumn.empty()) CheckDuplicate(member_.NameColumn, member_.DupNameFx, member_.DupNameInfo);
}

// Has a side effect on values: call it at the point where its "?" falls in the statement, and only
// once per statement.
std::string TMasterListForm::ScopeCondition(db::Params& values) {
    if (member_.KeyScope.empty()) return {};
    values.push_back(F(member_.KeyScope).Value());
    return member_.KeyScope + " = ?";
}

// Two sessions could compute the same number if this ran without the table lock that SaveRecord
// takes beforehand.
int32_t TMasterListForm::NextKey() {
    db::Params values;
    std::string scope = ScopeCondition(values);
    Variant next = Conn().GetNextID(member_.Table, member_.KeyColumn, scope, values);
    // No answer from GetNextID starts the numbering at 1. Anything below 1 is raised to 1, since 0
    // means "not numbered". The 64-bit variable lets a number past MaxKey be refused before it is
    // narrowed.
    int64_t key = next.IsNothing() ? 1 : int64_t(next.AsFloat());
    if (key < 1) key = 1;
    if (key > member_.MaxKey) ShowErrorAbort(KeyRangeText(member_.MaxKey), this);
    return int32_t(key);
}

// Goes from the specific cause to the general one, and each branch throws. A unique violation is
// told with the number's text if the member has one, otherwise with the name's.
void TMasterListForm::DbFailure(const db::DbError& error) {
    if (dynamic_cast<const TRowChangedError*>(&error)) ShowErrorAbort(ChangedByAnotherUserText(), this);
    if (db::IsUniqueViolation(error)) Refuse(member_.DupNumberFx ? member_.DupNumberFx : member_.DupNameFx);
    if (db::IsConcurrencyConflict(error)) ShowErrorAbort(db::ConcurrencyConflictText(RTL()), this);
    ShowFailureAbort(this, Name(), error);
}

// Saves a changed record before the move. If the save is refused, its exception passes through
// here and the current row stays.
void TMasterListForm::TRecordSource::SetCurrentRow(int row) {
    Tx60ADODataSet& data = DataSet();
    bool editing = data.State() == TDataSetState::dsEdit || data.State() == TDataSetState::dsInsert;
    if (row != CurrentRow() && editing && data.Modified()) {
        // A row past the end is brought back to the last one: with 5 records, row 5 becomes 4. The
        // key must be read before the save, since row numbers may mean other records afterwards.
        int target = row < data.RecordCount() ? row : data.RecordCount() - 1;
        Variant key = data.RowValue(target, data.FieldByName(form_.member_.KeyColumn).Index());
        form_.SaveRecord();
        // The rows may have moved with the save: the record the user chose.
        data.Locate(form_.member_.KeyColumn, key);
        return;
    }
    // Reached when nothing needs saving, and the base class then makes the move.
    TDataSetSource::SetCurrentRow(row);
}

void TMasterListForm::AddRecord() {
    if (!db_.Active()) return;
    db_.Append();
}

// Post runs BeforePost, so the comparison with the stored row, the checks and the numbering happen
// between the lock and the commit. A failure before posted is set leaves the record in edit mode
// with what the user typed.
void TMasterListForm::SaveRecord() {
    if (db_.State() != TDataSetState::dsEdit && db_.State() != TDataSetState::dsInsert) return;
    RequireSaveRight();
    db::Connection& db = Conn().Db();
    bool posted = false;
    try {
        // Checks, key, row and the rows that go with it: one unit under the table's lock.
        db::TransactionGuard unit(db);
        // Taken before Post: the duplicate tests and the next key hold only if no other session
        // can write between them and the row.
        db.LockForUnit(member_.Table);
        db_.Post();
        // From here to the commit the dataset shows a row that a failure would take back from the
        // database; the flag tells the handlers to read the list again.
        posted = true;
        AfterSaveInUnit();
        unit.Commit();
    } catch (const db::DbError& e) {
        if (posted) db_.Requery();  // the row was rolled back with the unit
        DbFailure(e);
    } catch (...) {
        // Aborts thrown by AfterSaveInUnit come this way. They have already been shown, so they
        // are passed on without DbFailure.
        if (posted) db_.Requery();
        throw;
    }
    if (member_.RequeryAfterSave) {
        Variant saved = F(member_.KeyColumn).Value();  // a copy: the requery drops the rows
        RequeryAndLocate(&db_, member_.KeyColumn, saved);
    }
    ApplyKeyLock();
    // Runs after the commit, so an exception in the member's own step no longer undoes the save.
    AfterSave();
}

// An edit begun while the right stood is saved only if the right still stands now, however
// the save was reached.
void TMasterListForm::RequireSaveRight() {
    // A new record needs Add and a changed one Edit. With AddEditNeedBoth both conditions hold in
    // either case, and both rights are asked.
    const bool inserting = db_.State() == TDataSetState::dsInsert;
    if (inserting || member_.AddEditNeedBoth) RequireWriteRight(member_.ScreenKey, "Add", TRightRefusal::ScreenWide);
    if (!inserting || member_.AddEditNeedBoth) RequireWriteRight(member_.ScreenKey, "Edit", TRightRefusal::ScreenWide);
}

// Assigns the list's BeforePost and BeforeDelete handlers, so whatever the member had set on them
// before is replaced.
void TMasterListForm::GuardFurtherRows(Tx60ADODataSet& rows) {
    rows.BeforePost = [this](Tx60ADODataSet& ds) {
        RequireWriteRight(member_.ScreenKey, ds.State() == TDataSetState::dsInsert ? "Add" : "Edit",
                          TRightRefusal::ScreenWide);
    };
    rows.BeforeDelete = [this](Tx60ADODataSet&) {
        RequireWriteRight(member_.ScreenKey, "Delete", TRightRefusal::ScreenWide);
    };
}

void TMasterListForm::CancelRecord() {
    if (db_.State() == TDataSetState::dsEdit || db_.State() == TDataSetState::dsInsert) db_.Cancel();
}

void TMasterListForm::LeaveRecord() {
    if (db_.State() != TDataSetState::dsEdit && db_.State() != TDataSetState::dsInsert) return;
    if (db_.Modified())
        SaveRecord();
    else
        CancelRecord();
}

// Gives "12: Omar" for key 12, or just "12" when the member has no name column.
std::string TMasterListForm::ConfirmText() {
    std::string text = F(member_.KeyColumn).AsString();
    if (!member_.NameColumn.empty()) text += ": " + F(member_.NameColumn).AsString();
    return text;
}

void TMasterListForm::DeleteRecord() {
    if (!db_.Active() || db_.IsEmpty() || db_.State() != TDataSetState::dsBrowse) return;
    // These tests run before the question so that the user is not asked about a deletion that
    // would be refused anyway.
    RequireScreenRight(member_.ScreenKey, "Delete");
    CheckDeletion();
    if (IsZeroRecord()) Refuse(member_.ZeroRecordFx);
    if (IsRecordInUse()) Refuse(member_.InUseFx);
    if (!member_.ConfirmDeleteFx) {
        DeleteNow();
        return;
    }
    std::string text = DeleteQuestion();
    // A copy for the callback, which runs when the question is answered and by then may find
    // another record current.
    Variant key = F(member_.KeyColumn).Value();
    ui::MessageDlg(text, ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [this, key](ui::TModalResult r) {
        if (r != ui::mrYes) return;
        // The list may have moved since the question.
        if (!SameValue(F(member_.KeyColumn).Value(), key) && !db_.Locate(member_.KeyColumn, key)) return;
        DeleteNow();
    });
}

std::string TMasterListForm::DeleteQuestion() {
    std::string text = Fx.GetItem(member_.ConfirmDeleteFx);
    // Only the first "@" is replaced: "Delete @?" becomes "Delete 12: Omar?". An "@" inside the
    // name is not looked at again.
    size_t at = text.find('@');
    if (at != std::string::npos) text.replace(at, 1, ConfirmText());
    return text;
}

// Called after the user's consent, or directly where no confirmation is set. The table and then
// the row are locked before anything is tested or deleted, so no new reference can slip in
// between.
void TMasterListForm::DeleteNow() {
    db::Connection& db = Conn().Db();
    Variant key = F(member_.KeyColumn).Value();
    bool deleted = false;
    try {
        db::TransactionGuard unit(db);
        db.LockForUnit(member_.Table);
        // And the row itself, before it is tested for use: units that name this one row
        // hold it rather than the table's lock (common/NamedRows.h).
        LockRowForDeletion(db, member_.Table, member_.KeyColumn, key);
        // Comes before the in-use test in BeforeDelete, so dependent rows removed here no longer
        // count as use. If that test then refuses, the unit is not committed and these removals
        // are undone as well.
        BeforeDeleteInUnit(key);
        db_.Delete();  // the rights and the in-use test again, inside the unit
        deleted = true;
        unit.Commit();
    } catch (const db::DbError& e) {
        // The dataset has dropped a row that the rollback brought back, so the list is read again
        // before the message.
        if (deleted) db_.Requery();
        DbFailure(e);
    } catch (...) {
        if (deleted) db_.Requery();
        throw;
    }
    AfterDelete();
}

void TMasterListForm::Refresh() {
    // Unsaved changes are dropped, not saved. The key is read afterwards, as the cancel may itself
    // move to the last record.
    CancelRecord();
    Variant current;
    if (member_.RefreshKeepsRecord && db_.Active() && !db_.IsEmpty()) current = F(member_.KeyColumn).Value();
    TShowMsgSink show = [this](const std::string& text) { ShowMsg(this, text); };
    if (OpenQueryOn(Conn(), db_, ListSql(), ListParams(), false, show) && !current.IsNothing())
        db_.Locate(member_.KeyColumn, current);
    UpdateButtons();
}

void TMasterListForm::btnGotoClick() {
    if (member_.Goto.size() != 1) return;  // none, or the menu drops down
    PromptGoto(member_.Goto.front());
}

// The prompt's answer arrives later through a pointer to the item, so the item must outlive this
// call. Those in member_.Goto do; a local one would not.
void TMasterListForm::PromptGoto(const TGotoItem& item) {
    const TGotoItem* chosen = &item;
    ShowTextPrompt(
        Fx.GetStrA(item.PromptFx), Fx.GetStrE(item.PromptFx),
        [this, chosen](const std::string& text) { GotoText(*chosen, text); }, GotoWidth(item));
}

// Chooses the column as GotoText does, so that the limit fits the column searched. A closed list,
// an unknown column or one without a size gives the general limit.
int TMasterListForm::GotoWidth(const TGotoItem& item) {
    const std::string& column = item.Pattern == TGotoPattern::Number ? member_.KeyColumn
                                : !item.ColumnE.empty() && !RTL()    ? item.ColumnE
                                                                     : item.Column;
    TField* field = db_.Active() ? db_.FindField(column) : nullptr;
    return field && field->Def().size > 0 ? field->Def().size : kPromptMaxLength;
}

std::string TMasterListForm::LikePattern(const TGotoItem& item, const std::string& text) const {
    return item.Pattern == TGotoPattern::FirstWildcard ? FirstWildcardPattern(text) : PrefixPattern(text);
}

void TMasterListForm::FindByName(const std::string& text, std::string arabicColumn, std::string englishColumn,
                                 int notFoundFx, bool starOnly) {
    // The prompt number is 0 because no prompt is shown: the text goes straight to GotoText. That
    // call finishes before the local item ends.
    TGotoItem item = GotoBy(0, TGotoPattern::Prefix,
                            HasArabicChars(text) ? std::move(arabicColumn) : std::move(englishColumn), notFoundFx);
    item.StarOnly = starOnly;
    GotoText(item, text);
}

void TMasterListForm::GotoText(const TGotoItem& item, const std::string& text) {
    if (!db_.Active()) return;
    if (item.Pattern == TGotoPattern::Number) {
        // The text is converted first and then located as a number, so blanks around it do not
        // matter.
        int32_t key = VarAsInt(Variant(TrimCopy(text)));
        if (!db_.Locate(member_.KeyColumn, Variant(key))) ShowErrorAbort(Fx.GetItem(item.NotFoundFx), this);
        return;
    }
    std::string column = !item.ColumnE.empty() && !RTL() ? item.ColumnE : item.Column;
    // The typed text is bound and folded as name searches fold it, on both engines.
    db::Params values;
    // With StarOnly the prefix search adds its star before StarPattern sees the text, so "ab" is
    // searched as "ab*". Otherwise LikePattern makes the "%" signs, and a typed "%" works like
    // them.
    const std::string pattern = item.StarOnly ? StarPattern(item.Pattern == TGotoPattern::Prefix ? text + "*" : text)
                                              : WildcardLikePattern(LikePattern(item, text));
    const std::string where = SearchLikeCondition(column, pattern, values);
    Variant key;
    try {
        // Several matches give the one with the lowest key. The search covers the table, while
        // Locate below works on the opened list, so a match the list does not hold ends in the
        // not-found text.
        key = Conn().Db().Scalar("Select " + member_.KeyColumn + " From " + member_.Table + " Where " + where +
                                     " Order By " + member_.KeyColumn + " Limit 1",
                                 values);
    } catch (const db::DbError&) {
        key = Variant();  // a failing lookup finds nothing
    }
    if (key.IsNothing() || !db_.Locate(member_.KeyColumn, key)) ShowErrorAbort(Fx.GetItem(item.NotFoundFx), this);
}

}  // namespace tallyra
