/*
 * Runs a modal list from which the user chooses one row, and a small prompt for a line of text.
 * The constructor turns the spec into widgets and handlers; OpenList then joins the caller's
 * condition, the picker's own and the typed text into one query for List, which the grid shows.
 * Sorting and typing change order_ and listWanted_ and open the list again. Values are bound by
 * position, so conditions and values have to be gathered in the same order. OK copies the current
 * row through CopyResult before the modal result is set, so the caller's callback finds the result
 * fields filled.
 */
#include "common/ListPicker.h"

#include <stdexcept>

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/SessionServices.h"
#include "common/UserRights.h"
#include "lib/DateTextFormat.h"
#include "lib/SearchText.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Session.h"

namespace tallyra {

namespace {

// Throws when no session is current, so the list and the find work only inside a session's call.
// The connection belongs to the session's services and is not to be kept.
Tx11AdoConnection& SessionConn() {
    TSessionServices* services = CurrentSessionServices();
    if (!services) throw std::logic_error("A picker needs the calling session.");
    return services->SessionConnection();
}

// Puts each condition in its own parentheses, so an Or inside one cannot reach past the And. {"a =
// 1 Or b = 2", "", "c = 3"} gives "(a = 1 Or b = 2) And (c = 3)". With nothing to join the result
// is "", which callers read as no Where at all.
std::string JoinConditions(const std::vector<std::string>& conditions) {
    std::string where;
    for (const std::string& c : conditions) {
        if (c.empty()) continue;
        where += (where.empty() ? "(" : " And (") + c + ")";
    }
    return where;
}

}  // namespace

// mID and mName refer to items added to Menu, so Menu has to stay declared before them in the
// class.
TListPickerForm::TListPickerForm(ui::TUniSession& session, std::string name, TListPickerSpec spec)
    : ui::TUniForm(session, std::move(name)),
      mID(Menu.Add("ID", {}, "mID")),
      mName(Menu.Add("Name", {}, "mName")),
      spec_(std::move(spec)) {
    // Comes before the rest of the set-up, so none of it runs for a refused session.
    StaffGate(*this);
    SetClientSize(560, 420);
    BorderStyle = ui::bsDialog;
    KeyPreview = true;

    pnlTop.Align = ui::alTop;
    pnlTop.Height = 40;
    xName.SetBounds(8, 8, 220, 24);
    btnFind.SetBounds(236, 6, 80, 28);
    btnSort.SetBounds(320, 6, 80, 28);
    btnAdd.SetBounds(404, 6, 70, 28);
    btnRefresh.SetBounds(478, 6, 74, 28);
    xName.Visible = spec_.TypeAhead;
    xName.MaxLength = kPromptMaxLength;  // the name column's width once the list is open
    btnFind.Visible = spec_.Find;
    btnSort.Visible = spec_.Sort;
    btnAdd.Visible = !spec_.AddCommand.empty() && Registries().FindProc(spec_.AddCommand);
    btnRefresh.Visible = spec_.Refresh;
    btnSort.SetDropdownMenu(&Menu);

    pnlBottom.Align = ui::alBottom;
    pnlBottom.Height = 44;
    btnOk.SetBounds(360, 8, 90, 28);
    btnCancel.SetBounds(458, 8, 90, 28);

    G.Align = ui::alClient;
    G.PickerMode = true;
    G.SetDataSource(&List);

    Setup.Caption(*this, spec_.CaptionA, spec_.CaptionE)
        .Caption(btnFind, "F3  بحث", "F3  Find")
        .Caption(btnSort, "F11  ترتيب", "F11  Sort")
        .Caption(btnAdd, "جديد", "New")
        .Caption(btnRefresh, "تحديث", "Refresh")
        .Caption(btnOk, "موافق", "OK")
        .Caption(btnCancel, "إلغاء", "Cancel")
        .Caption(mID, "الرقم", "ID")
        .Caption(mName, "الاسم", "Name")
        .Text([this](const std::string& t) { xName.EmptyText = t; }, "اكتب الاسم", "Type the caption");
    for (size_t i = 0; i < spec_.Columns.size(); ++i) {
        const TPickerColumn& c = spec_.Columns[i];
        // A kNameField column gets a blank field for now; the loop after InitUniForm fills it with
        // NameColumn(), which depends on RTL(). Grid columns are added in the order of
        // spec_.Columns, so index i means the same column in both.
        ui::TUniGridColumn& column = G.AddColumn(c.Field == kNameField ? std::string() : c.Field, c.TitleE, c.Width);
        column.Visible = c.Visible;
        column.DisplayFormat = c.DisplayFormat;
        Setup.Column(G, int(i), c.TitleA, c.TitleE);
    }
    InitUniForm(*this, Setup, ui::bsDialog);
    // The name column shows the name of the form's language.
    for (size_t i = 0; i < spec_.Columns.size(); ++i)
        if (spec_.Columns[i].Field == kNameField) G.Column(int(i)).FieldName = NameColumn();

    // A picker that starts empty reads nothing until SortBy or xNameChange sets this.
    listWanted_ = !spec_.StartsEmpty;
    btnOk.OnClick = [this] { btnOkClick(); };
    btnCancel.OnClick = [this] { btnCancelClick(); };
    btnFind.OnClick = [this] { btnFindClick(); };
    btnAdd.OnClick = [this] { CallRegisteredProc(spec_.AddCommand); };
    btnRefresh.OnClick = [this] { OpenList(); };
    mID.OnClick = [this] { SortBy(TOrder::Id); };
    mName.OnClick = [this] { SortBy(TOrder::Name); };
    xName.OnChange = [this] { xNameChange(); };
    G.OnDblClick = [this] { CopyResult(); };
    // A caller may show the picker itself (ShowModal): the list is read then too.
    OnShow = [this] {
        // ShowPicker has already read the list before it shows the form, so this show skips a
        // second query. The flag is cleared afterwards, and a later show reads again.
        if (!listJustOpened_) OpenList();
        listJustOpened_ = false;
    };
    OnKeyDown = [this](ui::TKeyEvent& key) {
        if (OkCancelKey(
                key, [this] { btnOkClick(); }, [this] { btnCancelClick(); }))
            return;
        // The key follows spec_.Find just as the button's visibility does, so a picker without a
        // find button does not react to F3.
        if (key.Is("F3") && spec_.Find && !key.Shift && !key.Ctrl && !key.Alt) {
            key.Handled = true;
            btnFindClick();
        }
    };
}

// Takes effect at the next OpenList or FindName; an open list is not read again here. The values
// must match the "?" marks of the text in number and order.
void TListPickerForm::SetCondition(std::string sql, db::Params values) {
    condition_ = std::move(sql);
    conditionValues_ = std::move(values);
}

db::EngineType TListPickerForm::Engine() const { return SessionConn().DatabaseType(); }

std::string TListPickerForm::NameColumn() const { return RTL() ? spec_.NameColumnA : spec_.NameColumnE; }

// The list knows its fields without a table prefix, so "v.Vendor_name" is looked up as
// "Vendor_name". A width of 0 or less falls back to kPromptMaxLength.
int TListPickerForm::NameWidth() const {
    std::string column = NameColumn();
    if (size_t dot = column.rfind('.'); dot != std::string::npos) column.erase(0, dot + 1);
    const int width = List.FieldSize(List.FieldIndex(column));
    return width > 0 ? width : kPromptMaxLength;
}

// Appends to values in the order in which the "?" marks appear in the result: the caller's
// condition, then the picker's own. ActiveOnlyCondition stands between them and brings no values,
// so it must contain no "?".
std::string TListPickerForm::ListWhere(db::Params& values) const {
    std::vector<std::string> conditions;
    // A blank condition drops its values too; left in, they would shift the values of the
    // conditions after it.
    if (!IsBlank(condition_)) {
        conditions.push_back(condition_);
        values.insert(values.end(), conditionValues_.begin(), conditionValues_.end());
    }
    if (ActiveOnly && !spec_.ActiveOnlyCondition.empty()) conditions.push_back(spec_.ActiveOnlyCondition);
    for (std::string& c : PickerConditions(values)) conditions.push_back(std::move(c));
    return JoinConditions(conditions);
}

std::string TListPickerForm::OrderBy() const {
    // A choice from the sort menu wins over the typed text. Typing sets order_ back to Default,
    // which leaves the switch for the rules below. The name order ends with the key so that equal
    // names keep one fixed sequence.
    switch (order_) {
        case TOrder::Id:
            return spec_.KeyColumn;
        case TOrder::Name:
            return SearchOrderExpression(Engine(), NameColumn()) + ", " + spec_.KeyColumn;
        case TOrder::Default:
            break;
    }
    // A typed name lists in name order, which its index gives at once.
    if (!IsBlank(xName.Text()) && spec_.ContainsColumns.empty())
        return SearchOrderExpression(Engine(), NameColumn()) + ", " + spec_.KeyColumn;
    return spec_.DefaultOrder.empty() ? spec_.KeyColumn : spec_.DefaultOrder;
}

bool TListPickerForm::OpenList(bool quiet) {
    // A list that is not wanted counts as success, so true does not mean that rows were read.
    if (!listWanted_) {
        List.Close();
        return true;
    }
    db::Params values;
    // Has to run before TypedCondition: the typed condition comes last in the text, so its values
    // must come last too.
    std::string where = ListWhere(values);
    if (spec_.TypeAhead) {
        std::string typed = TypedCondition(values);
        if (!typed.empty()) where = where.empty() ? typed : where + " And " + typed;
    }
    // The Select must not have a Where of its own. "Select Vendor_id From Vendors" with the
    // condition "Cust_id = ?" becomes "Select Vendor_id From Vendors Where (Cust_id = ?)"; the
    // order is passed to List.Open separately.
    std::string sql = spec_.Select + (where.empty() ? "" : " Where " + where);
    try {
        List.Open(SessionConn().Db(), sql, std::move(values), OrderBy());
        G.Invalidate();
        // The column's width is read from the opened list, so this cannot move above Open.
        xName.MaxLength = NameWidth();
        return true;
    } catch (const std::exception& e) {
        // Closed before the failure is passed on or shown, so in both cases no rows of an earlier
        // query remain to choose from.
        List.Close();
        G.Invalidate();
        if (quiet) throw;
        ShowFailure(nullptr, Name(), e);
        return false;
    }
}

// OrderBy makes the same test on ContainsColumns: a search at the start of the name lists by name,
// a search inside columns keeps the default order.
std::string TListPickerForm::TypedCondition(db::Params& values) const {
    if (spec_.ContainsColumns.empty()) return SearchPrefixCondition(Engine(), NameColumn(), xName.Text(), values);
    return SearchContainsAnyCondition(Engine(), spec_.ContainsColumns, xName.Text(), values);
}

void TListPickerForm::AddDateTextField(std::string name, std::string dateField) {
    // Runs later, when a row's text is asked for, so the lambda keeps its own copy of the field
    // name.
    List.AddCalculatedField(std::move(name), [this, dateField = std::move(dateField)](int row) -> Variant {
        int32_t date = List.ValueOf(row, dateField).AsInt();
        return date == 0 ? std::string() : SessionDateText(date);
    });
}

void TListPickerForm::ShowEmptyMessage() const { ShowMsg(nullptr, SessionBiText(spec_.EmptyA, spec_.EmptyE)); }

bool TListPickerForm::ShowPicker(std::function<void(ui::TModalResult)> onResult) {
    // A second caller must not take the first one's answer.
    if (PickerShown()) {
        // The onResult of this call is dropped; true says that the picker is on screen, not that
        // this caller will get an answer.
        BringToFront();
        return true;
    }
    // Empty means a list that was read and has no rows. After a failed read, or in a picker
    // waiting for typed text, this is false and the form is still shown.
    bool empty = OpenList() && listWanted_ && List.RecordCount() == 0;
    if (empty && spec_.EmptyMessage) ShowEmptyMessage();
    if (empty && (spec_.EmptyCloses || spec_.EmptyAborts)) {
        // The message and the Close come before Abort, which ends the caller's action and so does
        // not return here.
        Close();
        if (spec_.EmptyAborts) Abort();
        return false;
    }
    // Must be set before ShowModal, because OnShow reads it.
    listJustOpened_ = true;
    ShowModal(std::move(onResult));
    if (xName.Visible) xName.SetFocus();
    return true;
}

// Sorting also makes the list wanted, so a picker that starts empty lists its rows without a typed
// name.
void TListPickerForm::SortBy(TOrder order) {
    order_ = order;
    listWanted_ = true;
    OpenList();
}

void TListPickerForm::xNameChange() {
    order_ = TOrder::Default;
    // Clearing the box of a picker that starts empty makes its list empty again.
    listWanted_ = !spec_.StartsEmpty || !IsBlank(xName.Text());
    OpenList();
}

// Asks the database for a matching key, then moves the grid to that key's row. The search uses the
// conditions from ListWhere and leaves out the text typed in the search box.
bool TListPickerForm::FindName(const std::string& text) {
    if (IsBlank(text) || !List.Active()) return false;
    db::Params values;
    std::string where = ListWhere(values);
    const bool wildcards = spec_.FindWildcards && text.find('*') != std::string::npos;
    // Each call appends its values, so the calls must follow the order of their conditions in the
    // SQL.
    auto matches = [&](const std::string& column) {
        // The added "*" keeps this a match from the start of the name: "al*li" becomes "al*li*",
        // which finds names that begin with "al" and have "li" somewhere after it.
        return wildcards ? SearchLikeCondition(column, StarPattern(TrimCopy(text) + "*"), values)
                         : SearchPrefixCondition(Engine(), column, text, values);
    };
    std::string name = matches(spec_.FindEitherName ? spec_.NameColumnA : NameColumn());
    // Without the parentheses, the And that joins these to the other conditions would bind to the
    // first name alone, and the second could match rows outside them.
    if (spec_.FindEitherName) name = "(" + name + " Or " + matches(spec_.NameColumnE) + ")";
    where = where.empty() ? name : where + " And " + name;
    Variant key;
    try {
        // Takes the smallest matching key, whatever order the list is shown in.
        db::RecordSet found =
            SessionConn().Db().Query("Select " + spec_.KeyColumn + " From (" + spec_.Select + " Where " + where +
                                         ") matched Order By " + spec_.KeyColumn + " Limit 1",
                                     values);
        if (found.Empty()) return false;
        key = found.Value(0, 0);
    } catch (const std::exception& e) {
        ShowFailure(nullptr, Name(), e);
        return false;
    }
    // The key may be missing from a list narrowed by the search box; the grid then stays where it
    // is.
    int row = List.Locate(spec_.KeyColumn, key);
    if (row < 0) return false;
    G.SetRow(row);
    return true;
}

void TListPickerForm::btnFindClick() {
    ShowTextPrompt(
        "بحث", "Find", [this](const std::string& text) { FindName(text); }, NameWidth());
}

void TListPickerForm::btnOkClick() {
    // Comes first, so the result fields are filled by the time the modal result reaches the
    // callback.
    CopyResult();
    SetModalResult(ui::mrOk);
}

void TListPickerForm::btnCancelClick() { SetModalResult(ui::mrCancel); }

namespace {

// Buttons and keys both just set the modal result; the callback in Run is the one place that
// decides whether the text is handed over.
class TTextPrompt : public ui::TUniForm {
public:
    TTextPrompt(ui::TUniSession& s, const std::string& titleA, const std::string& titleE,
                std::function<void(const std::string&)> onOk, int maxLength)
        : ui::TUniForm(s, "TextPrompt"), onOk_(std::move(onOk)) {
        SetClientSize(320, 90);
        KeyPreview = true;
        edtText.SetBounds(10, 10, 300, 24);
        // A caller that passes 0 or less gets the default limit.
        edtText.MaxLength = maxLength > 0 ? maxLength : kPromptMaxLength;
        btnOk.SetBounds(120, 50, 90, 28);
        btnCancel.SetBounds(220, 50, 90, 28);
        Setup.Caption(*this, titleA, titleE).Caption(btnOk, "موافق", "OK").Caption(btnCancel, "إلغاء", "Cancel");
        InitUniForm(*this, Setup, ui::bsDialog);
        btnOk.OnClick = [this] { SetModalResult(ui::mrOk); };
        btnCancel.OnClick = [this] { SetModalResult(ui::mrCancel); };
        OnKeyDown = [this](ui::TKeyEvent& key) {
            OkCancelKey(
                key, [this] { SetModalResult(ui::mrOk); }, [this] { SetModalResult(ui::mrCancel); });
        };
    }
    void Run() {
        ShowModal([this](ui::TModalResult r) {
            // An empty onOk_ is skipped, since calling an empty std::function throws.
            if (r == ui::mrOk && onOk_) onOk_(edtText.Text());
        });
        edtText.SetFocus();
    }
    ui::TUniEdit edtText{*this, "edtText"};
    ui::TUniButton btnOk{*this, "btnOk"};
    ui::TUniButton btnCancel{*this, "btnCancel"};
    TFormSetup Setup{*this};

private:
    std::function<void(const std::string&)> onOk_;
};

}  // namespace

// Whatever onOk refers to must still exist when the user answers the prompt.
void ShowTextPrompt(const std::string& titleA, const std::string& titleE, std::function<void(const std::string&)> onOk,
                    int maxLength) {
    ui::TUniSession* session = ui::CurrentSession();
    if (!session) throw std::logic_error("A prompt needs the calling session.");
    session->CreateForm<TTextPrompt>(titleA, titleE, std::move(onOk), maxLength).Run();
}

}  // namespace tallyra
