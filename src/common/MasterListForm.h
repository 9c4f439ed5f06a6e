#pragma once
// The record browser of the small master tables (sales representatives, drivers,
// terminals, banks, classes, stores, units, vendors, customers): one record at a time in
// bound edits, or every record in an editable grid, with a toolbar to add, delete, save,
// cancel, move, go to, print, refresh and close. A member describes its table once and
// adds only what it does differently:
//
//     TDriverEdit(TUniMainModule& m) : TMasterListForm(m, "DriverEdit", Member()) {
//         Setup.Caption(*this, "  السائقين", "  Drivers").Holder(Fx);
//         Bind(xDriver_name, "Driver_name");
//         Bind(xIs_active, "Is_active");
//         InitMasterForm();
//     }
//     void SetDefaults() override { SetField("Is_active", true); }
//
// A save is one unit of work: the member's checks, the next key (one more than the
// highest, taken under the table's lock), the row and whatever the member writes after
// it, so two sessions saving at once never get one number or one name twice. Keys are 1
// to 32767 (the columns are 16-bit). The key of a record that other tables refer to
// (InUse, or a setting naming it: InUseSettings) is read-only and the record cannot be
// deleted; the same test runs again inside the deletion's unit.
//
// The rows a record names in other tables (Names) are read again inside the save's unit,
// under each named table's lock, before the member's own checks: a row deleted on its own
// screen since it was chosen is refused by name, nothing written (common/NamedRows.h).
//
// A member whose list is a part of its table (the items of one setup list, the employees
// of one department) binds the part's values in ListParams; one whose keys are numbered
// within a column (Item_Id within List_Id) names that column as KeyScope, and the next key,
// the duplicate test and the row's writes then keep to the scope:
//
//     .Table = "Lists", .KeyColumn = "Item_Id", .KeyScope = "List_Id",
//     std::string ListSql() const override { return "Select * From Lists Where List_Id = ? Order By Item_Id"; }
//     db::Params ListParams() const override { return {currentList}; }
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/FormSetup.h"
#include "common/NamedRows.h"
#include "lib/DataSetSource.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/Tx60ADODataSet.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

// A table and column whose rows name the record (Where column = key).
struct TInUseRef {
    std::string Table, Column;
    // The highest number the column can hold: a key past it cannot be there, and is not
    // asked for (PostgreSQL refuses the comparison, which would spoil the save's unit).
    int64_t MaxKey = INT64_MAX;
};

// How the go-to prompt's text finds a record.
enum class TGotoPattern {
    Number,         // the text as a key (0 when it is no number)
    FirstWildcard,  // the text, its first "*" as "%"
    Prefix,         // the text + "*", every "*" as "%"
};

struct TGotoItem {
    std::string CaptionA, CaptionE;  // the menu item; empty for the only item
    int PromptFx = 0;                // the prompt's title
    TGotoPattern Pattern = TGotoPattern::Number;
    std::string Column;   // the searched column (not for Number)
    std::string ColumnE;  // searched in an English session, when it differs
    int NotFoundFx = 0;   // no match
    // "*" is the only wildcard: "%" and "_" are searched as typed (otherwise they are
    // wildcards too). Letter forms are folded as name searches fold them either way.
    bool StarOnly = false;
};

// The only go-to item of a member: a prompt and a pattern on a column.
inline TGotoItem GotoBy(int promptFx, TGotoPattern pattern, std::string column, int notFoundFx) {
    TGotoItem item;
    item.PromptFx = promptFx;
    item.Pattern = pattern;
    item.Column = std::move(column);
    item.NotFoundFx = notFoundFx;
    return item;
}
// A go-to menu item.
inline TGotoItem GotoMenu(std::string captionA, std::string captionE, int promptFx, TGotoPattern pattern,
                          std::string column, int notFoundFx, std::string columnE = {}) {
    TGotoItem item = GotoBy(promptFx, pattern, std::move(column), notFoundFx);
    item.CaptionA = std::move(captionA);
    item.CaptionE = std::move(captionE);
    item.ColumnE = std::move(columnE);
    return item;
}

struct TMasterListMember {
    std::string ScreenKey{};  // the permission key
    std::string Table{}, KeyColumn{};
    // The column within whose values the keys are numbered (the list of a list item); its
    // value is the current record's.
    std::string KeyScope{};
    std::string ListSql{};  // every record, in the order the browser walks them
    // Fx items of the common checks; 0 where the member has no such check.
    int BadNumberFx = 0, BadNameFx = 0, DupNumberFx = 0, DupNameFx = 0, InUseFx = 0, NotFoundFx = 0;
    std::string NameColumn{};  // blank and duplicate name checks (the duplicate without case)
    bool DupNameInfo = true;   // the duplicated name in an information box
    std::vector<TInUseRef> InUse{};
    // Settings rows (Setting_id, of any user) whose value is a record's number: the web
    // shop's store, a user's terminal. They keep the record in use as InUse does.
    std::vector<int> InUseSettings{};
    std::vector<TNamedRow> Names{};  // the rows of other tables the record names
    int ConfirmDeleteFx = 0;         // a confirmation with this text ("@" = the record), 0: none
    bool LastAfterCancel = true;
    std::vector<TGotoItem> Goto{};
    bool Grid = false;                // every record in the grid, no start record
    bool RequeryAfterSave = false;    // the list read again after a save, on the saved record
    int ZeroRecordFx = 0;             // record 0 (general vendor, cash customer) is kept as it is
    bool OpensOnNew = true;           // the form opens on a new record (else the first)
    bool RefreshKeepsRecord = false;  // Refresh comes back to the current record
    int32_t MaxKey = 32767;           // the 16-bit keys; wider key columns say so
    bool AddEditNeedBoth = false;     // adding and editing both need the Add and the Edit right
};

// The contact boxes banks, vendors and customers share, on the record panel.
struct TContactEdits {
    explicit TContactEdits(ui::TUniControl& panel);
    ui::TUniLabel lblContact, lblPhones, lblFax, lblMobile, lblEMail, lblWEB, lblAddress, lblRemarks;
    ui::TUniEdit xContact, xPhone_1, xPhone_2, xFax, xMobile, xEMail, xWEB;
    ui::TUniMemo xAddress, xRemarks;
};

class TMasterListForm : public ui::TUniForm, private TDataSetObserver {
public:
    // Fx: the member's numbered texts.
    TMasterListForm(ui::TUniSession& session, std::string name, TMasterListMember member,
                    std::initializer_list<MsgHolderItemRec> fx);
    ~TMasterListForm() override;

    const TMasterListMember& Member() const { return member_; }
    Tx60ADODataSet& DataSet() { return db_; }

    // The record the form opens on; 0: a new record.
    int32_t StartKey = 0;

    // (Re)opens the list; then the start record, or a new one.
    void OpenData();
    // Moves to the record with that key; false, after the not-found message, when missing.
    bool LocateRecord(int32_t key);
    void UpdateButtons();
    // Whether other data names the current record.
    virtual bool IsRecordInUse();
    // The same for a key (the record's stored key); the member's references by default.
    virtual bool IsKeyInUse(const Variant& key);

    // Toolbar actions (the buttons call these).
    void AddRecord();
    void SaveRecord();
    void CancelRecord();
    // Leaving the record for another (a tree's or a list's choice): a changed record is
    // saved as SaveRecord does, an untouched new or edited one cancelled.
    void LeaveRecord();
    void DeleteRecord();
    void Refresh();
    void GotoText(const TGotoItem& item, const std::string& text);
    // Find by name: the first record whose name starts with the text, the Arabic column
    // searched when the text holds Arabic letters and the English one otherwise; "*" in
    // the text stands for any run of characters (with StarOnly "%" and "_" are searched
    // as typed). No match: the NotFoundFx item.
    void FindByName(const std::string& text, std::string arabicColumn, std::string englishColumn, int notFoundFx,
                    bool starOnly);
    // The text a go-to item's prompt hands to GotoText.
    virtual void PromptGoto(const TGotoItem& item);
    // The longest text the item's prompt takes: its column's width.
    int GotoWidth(const TGotoItem& item);

    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnAdd{pnlTools, "btnAdd"};
    ui::TUniButton btnDel{pnlTools, "btnDel"};
    ui::TUniButton btnSave{pnlTools, "btnSave"};
    ui::TUniButton btnCancel{pnlTools, "btnCancel"};
    ui::TUniButton btnFirst{pnlTools, "btnFirst"};
    ui::TUniButton btnPrior{pnlTools, "btnPrior"};
    ui::TUniButton btnNext{pnlTools, "btnNext"};
    ui::TUniButton btnLast{pnlTools, "btnLast"};
    ui::TUniButton btnGoto{pnlTools, "btnGoto"};
    ui::TUniButton btnPrint{pnlTools, "btnPrint"};
    ui::TUniButton btnRefresh{pnlTools, "btnRefresh"};
    ui::TUniButton btnClose{pnlTools, "btnClose"};
    ui::TUniPopupMenu Menu{*this, "Menu"};
    ui::TUniPanel pnlData{*this, "pnlData"};
    ui::TUniDBGrid G{*this, "G"};  // the grid members' list

protected:
    // The list's SQL (the member's, unless the form filters it) and the values of its "?".
    virtual std::string ListSql() const { return member_.ListSql; }
    virtual db::Params ListParams() const { return {}; }
    // The member's defaults of a new record (the key is already 0).
    virtual void SetDefaults() {}
    // The member's checks, in its order, before the next key is given; refusals end in
    // ShowErrorAbort or ShowInfoAbort. The default runs the common ones.
    virtual void CheckRecord();
    // Inside the save's unit, after the row was written.
    virtual void AfterSaveInUnit() {}
    // Inside the deletion's unit, before the row is deleted (rows that go with it).
    virtual void BeforeDeleteInUnit(const Variant& key) {}
    // The member's own refusals of a deletion (ShowErrorAbort), before the question and
    // again inside the deletion's unit.
    virtual void CheckDeletion() {}
    // The member's own refusals of an edit (ShowErrorAbort), after the Edit right: a record
    // another screen has taken out of this one's hands.
    virtual void CheckEditing() {}
    // After a save or a deletion has committed (lists the member shows beside the record).
    virtual void AfterSave() {}
    virtual void AfterDelete() {}
    virtual void Print() {}
    // The text that replaces "@" in the confirmation.
    virtual std::string ConfirmText();
    // The confirmation's question: the ConfirmDeleteFx item with "@" replaced.
    virtual std::string DeleteQuestion();
    // After every change of the dataset (a field's value included): the member's own
    // controls.
    virtual void RecordChanged(TDataEvent event) {}

    // Set-up, called at the end of the member's constructor: texts, staff gate, list.
    void InitMasterForm();
    // A bound edit, memo, number edit, check box or lookup combo of the record.
    void Bind(ui::TUniCustomEdit& edit, std::string field, int maxLength = 0);
    void Bind(ui::TUniCheckBox& box, std::string field);
    void Bind(ui::TUniDBLookupComboBox& combo, std::string field);
    // A toolbar of only these buttons (the pattern's and the member's own on pnlTools), in
    // this order; the pattern's others are hidden.
    void ArrangeToolbar(std::initializer_list<ui::TUniButton*> buttons, int width = 56);
    // The calendar (Gregorian) for a date field of the record, after the screen's Edit
    // right; OK with a date puts the record in edit mode and sets the field.
    void PickDate(std::string field);
    // Lays a label and its control out as the row-th line of the record panel.
    static void PlaceRow(ui::TUniLabel& label, ui::TUniControl& control, int row, int width = 260, int height = 24);
    // Lays the contact boxes out from a row on, with their captions, and binds them.
    void BindContacts(TContactEdits& edits, int firstRow);
    // The key's edit, made read-only with the key lock.
    void BindKey(ui::TUniCustomEdit& edit, int maxLength);

    ui::TUiDataSource& Source() { return ds; }
    // Field access of the current record.
    TField& F(std::string_view name) { return db_.FieldByName(name); }
    void SetField(std::string_view name, const Variant& value) { db_.FieldByName(name).SetValue(value); }
    bool Changed(std::string_view name);
    // The stored record 0 of a member that keeps it.
    bool IsZeroRecord();  // new record, or the value differs from its old one

    // The common checks; each refuses with the Fx item.
    void CheckKeyRange(int fx);
    void CheckNameBlank(std::string_view column, int fx);
    // An Arabic and an English name: both blank refused, each blank one takes the other.
    void CheckNamePair(std::string_view arabic, std::string_view english, int fx);
    void CheckDuplicateKey(int fx);
    void CheckDuplicate(std::string_view column, int fx, bool info);
    // Refuses a value below low or above high (high < low: no upper bound).
    void CheckRange(std::string_view column, double low, double high, int fx);
    // The next key (within the key scope), under the lock of the save's unit; refuses past
    // MaxKey.
    int32_t NextKey();
    // The key scope's condition ("List_Id = ?") with the current record's value appended;
    // "" without a scope.
    std::string ScopeCondition(db::Params& values);
    // Every row the record names (the member's Names) still there, or the refusal naming
    // the first that is gone; inside the save's unit.
    void CheckNamedRows();
    // Shows the Fx item in the session's language and ends the action.
    [[noreturn]] void Refuse(int fx, bool info = false);
    Tx11AdoConnection& Conn() const;
    bool Arabic() const { return RTL(); }
    // Whether the database has the table, asked once: a statement on a missing table
    // inside a unit would spoil the unit on PostgreSQL, so such tables are left out first.
    bool TableExists(const std::string& table);

public:
    Tx60MsgHolder Fx;

protected:
    TFormSetup Setup{*this};
    // A further list of the record (its documents, its lines) writes its rows under the
    // screen's rights as they stand at the write, as the record itself does: its post needs
    // Add or Edit, its delete Delete, whatever was allowed when the edit or question began.
    void GuardFurtherRows(Tx60ADODataSet& rows);

private:
    void DataSetEvent(Tx60ADODataSet&, TDataEvent event, TField*) override;
    void BuildToolbar();
    void RequireSaveRight();
    void ApplyKeyLock();
    void RefreshChecks();
    void btnGotoClick();
    void DeleteNow();
    std::string LikePattern(const TGotoItem& item, const std::string& text) const;
    // Maps a database refusal of the unit to the member's text.
    [[noreturn]] void DbFailure(const db::DbError& error);

    // The list as the widgets see it: a move to another row (a grid's click) saves the
    // record being edited through SaveRecord first, so it too is one unit under the lock.
    class TRecordSource : public TDataSetSource {
    public:
        TRecordSource(Tx60ADODataSet& dataSet, TMasterListForm& form) : TDataSetSource(dataSet), form_(form) {}
        void SetCurrentRow(int row) override;

    private:
        TMasterListForm& form_;
    };

    TMasterListMember member_;
    Tx60ADODataSet db_;
    TRecordSource ds{db_, *this};
    ui::TUniCustomEdit* keyEdit_ = nullptr;
    std::vector<std::pair<ui::TUniCheckBox*, std::string>> checks_;
    std::vector<std::unique_ptr<ui::TUniMenuItem>> gotoItems_;
    std::map<std::string, bool> tablesExist_;
};

// The record browsers' one refusal of any right: "You do not have permission to do this
// task" and the silent abort.
void RequireScreenRight(std::string_view screenKey, std::string_view action);

// Phone and fax boxes: digits and "-".
ui::TKeyFilter PhoneKeyFilter();
// Code boxes of banks, vendors and customers: Latin letters, digits, "()-/:_" and the
// Arabic letters.
ui::TKeyFilter CodeKeyFilter();

// Replaces the first "*" by "%" (go-to by name of the representatives and drivers).
std::string FirstWildcardPattern(std::string_view text);
// Appends "*" and replaces every "*" by "%" (go-to by name of banks and terminals).
std::string PrefixPattern(std::string_view text);

}  // namespace tallyra
