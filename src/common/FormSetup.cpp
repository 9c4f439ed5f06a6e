/*
 * Prepares forms and frames from texts, datasets and message holders declared beforehand, and
 * drives record buttons through their names. Declarations are stored in the TFormSetup and take
 * effect when InitUniForm or InitUniFrame applies the language and walks the control tree, so they
 * must come first. A record button's name is split into an operation and a dataset name, which is
 * looked up among the declared datasets; the dataset's state then decides whether the button is
 * enabled. The setup holds plain references and pointers, so what it refers to must outlive its
 * use. The remaining functions are independent helpers for names, keys, dialogs and window
 * placement.
 */
#include "common/FormSetup.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

#include "common/AppLog.h"
#include "common/Messages.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/Tx60ADODataSet.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Session.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

namespace {

constexpr ui::TColor kTitleColor = 0xDCE1DC;
constexpr int kTitleFontSize = 21;  // 16 points in pixels
constexpr ui::TColor kButtonFace = 0xF0F0F0;

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return ContainsText(text, p); });
}

// Visits a control before its children, and leaves out the parent passed in. A return inside the
// visitor ends the work on that control alone; its children are still visited.
template <class F>
void ForEachControl(ui::TUniControl& parent, F&& visit) {
    for (ui::TUniControl* c : parent.Controls()) {
        visit(*c);
        ForEachControl(*c, visit);
    }
}

// One control's part of the set-up; a failure is logged and the walk goes on.
template <class F>
void Guarded(const ui::TUniControl& owner, const ui::TUniControl& control, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        // Writing the log may fail too; swallowing that keeps a logging problem from stopping the
        // set-up.
        try {
            WriteAppLog("InitUniForm(" + owner.Name() + "." + control.Name() + "):" + e.what());
        } catch (...) {
        }
    }
}

// Runs after the declared texts are applied, so a panel that got a real caption no longer matches
// and keeps it. The comparison is exact, including letter case.
void BlankPlaceholder(ui::TUniControl& c) {
    if (auto* panel = dynamic_cast<ui::TUniPanel*>(&c)) {
        const std::string& caption = panel->Caption;
        if (caption == "Type the caption" || caption == "أكتب العنوان") panel->Caption = " ";
    }
}

void StyleTitle(ui::TUniControl& c, bool frame) {
    auto* panel = dynamic_cast<ui::TUniPanel*>(&c);
    if (!panel || !IsTitlePanelName(panel->Name(), frame)) return;
    panel->Color = kTitleColor;
    panel->FontSize = kTitleFontSize;
    panel->FontBold = true;
    panel->FontColor = ui::clNavy;
}

void CommonSetUp(ui::TUniControl& owner, TFormSetup& setup, bool rtl, bool frame) {
    // All declared texts form one guarded step: if one of them throws, the rest of ApplyLanguage
    // is skipped, but the walk over the controls still runs.
    Guarded(owner, owner, [&] { setup.ApplyLanguage(rtl); });
    ForEachControl(owner, [&](ui::TUniControl& c) {
        // Guarded per control, so a throw costs this control its remaining steps and no other
        // control anything.
        Guarded(owner, c, [&] {
            BlankPlaceholder(c);
            StyleTitle(c, frame);
            if (frame) return;
            if (auto* button = dynamic_cast<ui::TUniButton*>(&c)) {
                std::string picture = ButtonPictureFor(button->Name(), rtl);
                // A name that matches no rule keeps the picture the button already has.
                if (!picture.empty()) button->Picture = picture;
            }
            if (auto* label = dynamic_cast<ui::TUniLabel*>(&c); label && rtl && label->Alignment == ui::taRightJustify)
                label->Alignment = ui::taLeftJustify;
        });
    });
}

// The record-button prefixes, the forms without "_" after "btn" read as the same.
std::string NormalizedButtonName(std::string_view name) {
    // "btnSave_db1" becomes "btn_Save_db1"; a name already in the long form contains none of the
    // short ones and stays as it is. The move buttons are missing from the table because their
    // prefixes in RecordPrefixes have no "_" after "btn".
    std::string n(name);
    static const std::pair<std::string_view, std::string_view> forms[] = {
        {"btnAdd_", "btn_Add_"},       {"btnEdit_", "btn_Edit_"}, {"btnSave_", "btn_Save_"},
        {"btnCancel_", "btn_Cancel_"}, {"btnDel_", "btn_Del_"},
    };
    for (auto [from, to] : forms) {
        // The position is found in an upper-case copy and used on the original, which relies on
        // UpperAscii keeping the length.
        size_t p = UpperAscii(n).find(UpperAscii(from));
        if (p != std::string::npos) n.replace(p, from.size(), to);
    }
    return n;
}

enum class TRecordOp { Add, Edit, Cancel, Save, Del, First, Prior, Next, Last, None };

// The default value, None with an empty name, stands for a button that is no record button.
struct TRecordButton {
    TRecordOp op = TRecordOp::None;
    std::string dataSetName;
};

using TPrefixList = std::vector<std::pair<std::string_view, TRecordOp>>;

// The record-button prefixes in the order they are tested; running a button tests Edit
// before Add, enabling them tests Add first.
TPrefixList RecordPrefixes(bool editFirst) {
    TPrefixList prefixes = {
        {"btn_Add_", TRecordOp::Add},    {"btn_Edit_", TRecordOp::Edit}, {"btn_Cancel_", TRecordOp::Cancel},
        {"btn_Save_", TRecordOp::Save},  {"btn_Del_", TRecordOp::Del},   {"btnFirst_", TRecordOp::First},
        {"btnPrior_", TRecordOp::Prior}, {"btnNext_", TRecordOp::Next},  {"btnLast_", TRecordOp::Last}};
    // Relies on Add and Edit being the first two entries. The order matters just for a name that
    // contains both prefixes.
    if (editFirst) std::swap(prefixes[0], prefixes[1]);
    return prefixes;
}

// The first prefix of the list the name contains decides; the rest of the name after it
// names the dataset.
TRecordButton ReadRecordButton(std::string_view name, const TPrefixList& prefixes) {
    std::string n = NormalizedButtonName(name);
    // Without "_db" a name is no record button, so an ordinary "btn_Add_Row" is left alone. It
    // also means a dataset must be declared under a name like "db1" for its buttons to reach it.
    if (!ContainsText(n, "_db")) return {};
    for (auto [prefix, op] : prefixes) {
        // "btnFirst_db1" matches "btnFirst_" at 0, and the text from position 9 gives "db1".
        // Anything before the prefix is ignored.
        size_t p = UpperAscii(n).find(UpperAscii(prefix));
        if (p != std::string::npos) return {op, n.substr(p + prefix.size())};
    }
    return {};
}

// Browsing allows Add and Edit, while Cancel and Save need a pending insert or edit. The moves and
// Del are closed during an edit, so the user has to save or cancel first.
bool EnabledFor(TRecordOp op, const Tx60ADODataSet& ds) {
    using S = TDataSetState;
    switch (op) {
        case TRecordOp::Add:
        case TRecordOp::Edit:
            return ds.State() == S::dsBrowse;
        case TRecordOp::Cancel:
        case TRecordOp::Save:
            return ds.State() == S::dsInsert || ds.State() == S::dsEdit;
        case TRecordOp::None:
            return true;
        // Del and the four moves, which need a record to work on. A new operation without its own
        // case lands here too.
        default:
            return ds.State() == S::dsBrowse && ds.RecordCount() > 0;
    }
}

}  // namespace

// Stores the reference and nothing more, so a form can create its setup as a member while it is
// itself still being built.
TFormSetup::TFormSetup(ui::TUniControl& owner) : owner_(owner) {}
// Tells a delete confirmation still waiting for its answer that this setup is gone; see
// HandleDataFormButton.
TFormSetup::~TFormSetup() { *alive_ = false; }

// Finds the control's concrete type now and stores a setter for it; the caption itself changes
// when ApplyLanguage runs. An unsupported control throws here, at the declaration, outside the
// guarded steps of the set-up.
TFormSetup& TFormSetup::Caption(ui::TUniControl& control, std::string arabic, std::string english) {
    std::function<void(const std::string&)> apply;
    ui::TUniControl* c = &control;
    if (auto* f = dynamic_cast<ui::TUniForm*>(c))
        apply = [f](const std::string& t) { f->Caption = t; };
    else if (auto* p = dynamic_cast<ui::TUniPanel*>(c))
        apply = [p](const std::string& t) { p->Caption = t; };
    else if (auto* l = dynamic_cast<ui::TUniLabel*>(c))
        apply = [l](const std::string& t) { l->Caption = t; };
    else if (auto* b = dynamic_cast<ui::TUniButton*>(c))
        apply = [b](const std::string& t) { b->Caption = t; };
    else if (auto* k = dynamic_cast<ui::TUniCheckBox*>(c))
        apply = [k](const std::string& t) { k->Caption = t; };
    else if (auto* r = dynamic_cast<ui::TUniRadioGroup*>(c))
        apply = [r](const std::string& t) { r->Caption = t; };
    else if (auto* s = dynamic_cast<ui::TUniTabSheet*>(c))
        apply = [s](const std::string& t) { s->Caption = t; };
    else if (auto* m = dynamic_cast<ui::TUniMenuItem*>(c))
        apply = [m](const std::string& t) { m->Caption = t; };
    else
        throw std::logic_error("TFormSetup: " + control.Name() + " has no caption");
    return Text(std::move(apply), std::move(arabic), std::move(english));
}

TFormSetup& TFormSetup::Column(ui::TUniDBGrid& grid, int column, std::string arabic, std::string english) {
    // The column is looked up when the text is applied, so it has to exist by then and not yet at
    // the declaration. The grid is held by reference.
    return Text([&grid, column](const std::string& t) { grid.Column(column).Title = t; }, std::move(arabic),
                std::move(english));
}

TFormSetup& TFormSetup::Text(std::function<void(const std::string&)> apply, std::string arabic, std::string english) {
    // Texts are applied in the order declared, so of two for the same target the later one stays.
    texts_.push_back({std::move(apply), std::move(arabic), std::move(english)});
    return *this;
}

TFormSetup& TFormSetup::DataSet(Tx60ADODataSet& dataSet, std::string name) {
    // Not owned. Under a duplicate name FindDataSet returns the one declared first.
    dataSets_.emplace_back(std::move(name), &dataSet);
    return *this;
}

TFormSetup& TFormSetup::Holder(Tx60MsgHolder& holder) {
    holders_.push_back(&holder);
    return *this;
}

Tx60ADODataSet* TFormSetup::FindDataSet(std::string_view name) const {
    for (const auto& [n, ds] : dataSets_)
        if (SameTextTrimmed(n, name)) return ds;
    return nullptr;
}

// Changes the targets and not the setup, so it can run again to switch the language. Datasets take
// the direction that goes with the language.
void TFormSetup::ApplyLanguage(bool arabic) const {
    for (const TText& t : texts_) t.apply(arabic ? t.arabic : t.english);
    for (Tx60MsgHolder* h : holders_) h->SetFormLanguage(arabic);
    for (const auto& entry : dataSets_) entry.second->RightToLeft = arabic;
}

void InitUniForm(ui::TUniForm& form, TFormSetup& setup, ui::TFormBorderStyle borderStyle, ui::TPosition position) {
    // Read once, so the form's direction, its texts and its pictures agree. The assignments below
    // are not guarded: a failure there reaches the caller, unlike one inside CommonSetUp.
    bool rtl = form.Session().RTL();
    form.RTL = rtl;
    form.Position = position;
    form.BorderStyle = borderStyle;
    CommonSetUp(form, setup, rtl, false);
}

// The session's direction serves here to choose the language; the frame flag ends the work on each
// control before pictures and label alignment.
void InitUniFrame(ui::TUniFrame& frame, TFormSetup& setup) { CommonSetUp(frame, setup, frame.Session().RTL(), true); }

namespace {

// The picture of a button whose name contains one of the parts: the last rule that
// matches decides.
struct Rule {
    // The parts may stand anywhere in the name, so "add" also matches inside a longer word. Their
    // backing arrays live as long as the table below; a list copied from a temporary Rule would
    // not stay valid.
    std::initializer_list<std::string_view> parts;
    const char* picture;
    const char* rtlPicture;
};
// The order is part of the rules: "btnAddPay" matches "add" and later "Pay", and ends with "Pay".
// A new rule placed at the end overrides all those before it, so check which existing names it
// also matches.
const Rule kPictureRules[] = {
    {{"add", "New"}, "add", "add"},
    {{"btnok", "btn_ok"}, "OK2", "OK2"},
    {{"delete", "btn_del", "btndel"}, "Delete2", "Delete2"},
    {{"cancel"}, "cancel", "cancel"},
    {{"save"}, "save", "save"},
    {{"close"}, "Exit", "Exit"},
    {{"btnedit", "btn_edit"}, "Edit", "Edit"},
    {{"btnfind", "btn_find", "Search"}, "Search", "Search"},
    {{"btnPrint", "btn_Print"}, "Print", "Print"},
    {{"btnRefresh", "btn_Refresh"}, "Refresh", "Refresh"},
    {{"btn_Date", "btnDate"}, "Calender", "Calender"},
    {{"btnFirst", "btn_First"}, "First", "Last"},
    {{"btnPrior", "btn_Prior", "btnPrev", "btn_Prev"}, "Prev", "Next"},
    {{"btnNext", "btn_Next"}, "Next", "Prev"},
    {{"btnlast", "btn_Last"}, "Last", "First"},
    {{"btnJump", "btn_Jump"}, "select", "select"},
    {{"btnClear", "btn_Clear", "Empty"}, "Clear", "Clear"},
    {{"Adjust"}, "Adjust", "Adjust"},
    {{"Pay", "Deposit"}, "Pay", "Pay"},
    {{"Outlay", "Draw"}, "Outlay", "Outlay"},
    {{"Collect"}, "Pay2", "Pay2"},
};

}  // namespace

std::string ButtonPictureFor(std::string_view name, bool rtl) {
    std::string picture;
    // No early exit, since a later match has to replace an earlier one. In a right-to-left form
    // "btnNext_db1" gives "Prev".
    for (const Rule& r : kPictureRules)
        if (ContainsAny(name, r.parts)) picture = rtl ? r.rtlPicture : r.picture;
    return picture;
}

std::vector<std::string> ButtonPictureNames() {
    std::vector<std::string> names;
    for (const Rule& r : kPictureRules)
        for (const char* n : {r.picture, r.rtlPicture})
            if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    return names;
}

bool IsTitlePanelName(std::string_view name, bool frame) {
    // "FormCap" and "PFCaption" must match exactly, letter case included, while "PFPanel" may be
    // any part of the name: "PFPanel2" is a title on a form but not on a frame.
    if (name == "FormCap") return true;
    return !frame && (name == "PFCaption" || ContainsText(name, "PFPanel"));
}

// Reads the dataset states at the moment of the call, so it has to run again after a state change.
// HandleDataFormButton does this for the operations it runs; code that opens or edits a dataset
// itself must call it.
void SetupDataFormButtons(const TFormSetup& setup) {
    ForEachControl(setup.Owner(), [&](ui::TUniControl& c) {
        auto* button = dynamic_cast<ui::TUniButton*>(&c);
        if (!button) return;
        TRecordButton rb = ReadRecordButton(button->Name(), RecordPrefixes(false));
        // Buttons that are no record buttons keep whatever Enabled value they have.
        if (rb.op == TRecordOp::None) return;
        const Tx60ADODataSet* ds = setup.FindDataSet(rb.dataSetName);
        button->Enabled = ds && EnabledFor(rb.op, *ds);
    });
}

// Does nothing when the name leads to no declared dataset. An exception from the dataset, for
// instance from Post, goes to the caller and skips the refresh at the end.
void HandleDataFormButton(const TFormSetup& setup, ui::TUniControl& sender) {
    TRecordButton rb = ReadRecordButton(sender.Name(), RecordPrefixes(true));
    Tx60ADODataSet* ds = setup.FindDataSet(rb.dataSetName);
    if (!ds) return;
    switch (rb.op) {
        case TRecordOp::Edit:
            ds->Edit();
            break;
        case TRecordOp::Add:
            ds->Insert();
            break;
        case TRecordOp::Cancel:
            ds->Cancel();
            break;
        case TRecordOp::Save:
            ds->Post();
            break;
        case TRecordOp::First:
            ds->First();
            break;
        case TRecordOp::Prior:
            ds->Prior();
            break;
        case TRecordOp::Next:
            ds->Next();
            break;
        case TRecordOp::Last:
            ds->Last();
            break;
        case TRecordOp::None:
            return;
        case TRecordOp::Del: {
            ui::TMessageBox box;
            box.Text = SessionBiText("سيتم حذف هذا السجل ", "This record will be deleted ");
            box.Type = ui::mtConfirmation;
            box.Buttons = {ui::mrYes, ui::mrNo};
            box.Owner = &sender.OwnerForm();
            // The answer may come after this function has returned and after the form has closed.
            // The callback therefore holds a weak pointer to the alive flag, and the dataset's
            // name instead of its pointer.
            std::weak_ptr<bool> alive = setup.alive_;
            const TFormSetup* s = &setup;
            std::string name = rb.dataSetName;
            ui::ShowMessageBox(std::move(box), [alive, s, name](ui::TModalResult r) {
                auto stillThere = alive.lock();
                // The flag is tested before s is touched, because s points to freed memory once
                // the setup is destroyed.
                if (r != ui::mrYes || !stillThere || !*stillThere) return;
                if (Tx60ADODataSet* d = s->FindDataSet(name)) {
                    d->Delete();
                    // The return after ShowMessageBox skips the common refresh, so the buttons are
                    // refreshed here, after the record is deleted.
                    SetupDataFormButtons(*s);
                }
            });
            return;
        }
    }
    SetupDataFormButtons(setup);
}

void BindDBEditsFromHints(ui::TUniControl& owner) {
    ForEachControl(owner, [](ui::TUniControl& c) {
        auto* edit = dynamic_cast<ui::TUniCustomEdit*>(&c);
        // Takes edits that have a data source but no field yet, so a field set in code wins over
        // the hint. This test also guards the dereference of Source below.
        if (!edit || !edit->FieldLink().Source || !edit->FieldLink().Field.empty()) return;
        const std::string& hint = edit->Hint;
        if (!hint.empty()) edit->BindField(*edit->FieldLink().Source, hint);
    });
}

ui::TUniControl* FindFormComponent(ui::TUniControl& form, std::string_view name) { return form.FindControl(name); }

// Only ASCII letters are folded, so " DB1 " equals "db1", while other letters must match byte for
// byte.
bool SameTextTrimmed(std::string_view a, std::string_view b) {
    return UpperAscii(TrimCopy(a)) == UpperAscii(TrimCopy(b));
}

// Unlike SameTextTrimmed this keeps surrounding blanks, so " a" and "a" differ. The order is that
// of the bytes, not of a language's alphabet.
int CompareTextUpper(std::string_view a, std::string_view b) { return UpperAscii(a).compare(UpperAscii(b)); }

// Different texts can give the same name: "a b" and "a-b" both become "a_b", so a caller that
// needs unique names must see to that itself. A leading digit is left as it is.
std::string MakeComponentNameSafe(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == ' ' || c == '-' || c == '.' || c == ',') c = '_';
    return s;
}

bool CreateDatasetField(Tx60ADODataSet& dataSet, std::string_view, std::string_view fieldName, int,
                        std::string_view classForSqlServer, std::string_view classForAccess) {
    Tx11AdoConnection* conn = dataSet.Connection();
    // The Access class applies on a connected Sqlite database; with no connection, or a closed
    // one, the SQL Server class is used.
    bool access = conn && conn->Connected() && conn->Db().Engine() == db::EngineType::Sqlite;
    std::string_view cls = access ? classForAccess : classForSqlServer;
    // An empty SQL Server class beside a wide string for Access is read as a plain string field,
    // so the field is still declared on both engines.
    if (classForSqlServer.empty() && SameText(classForAccess, "TWideStringField"))
        cls = access ? "TWideStringField" : "TStringField";
    static const char* known[] = {"TIntegerField", "TWideStringField", "TStringField",
                                  "TMemoField",    "TWideMemoField",   "TWordField",
                                  "TBooleanField", "TBCDField",        "TSmallintField"};
    for (const char* k : known)
        if (SameText(cls, k)) {
            // All listed classes declare the same TField, so the class name decides whether the
            // field is declared and not its type.
            dataSet.DeclareField<TField>(fieldName);
            break;
        }
    return true;
}

void SetEditsEditable(const std::vector<ui::TUniControl*>& controls, bool editable) {
    for (ui::TUniControl* c : controls) {
        // Null entries are allowed and skipped, so a caller may pass a list with gaps.
        if (!c) continue;
        if (auto* edit = dynamic_cast<ui::TUniCustomEdit*>(c)) {
            edit->Color = editable ? ui::clWhite : kButtonFace;
            // An edit box is made read-only and its Enabled value is left alone, unlike the other
            // controls.
            edit->ReadOnly = !editable;
        } else {
            c->Enabled = editable;
        }
    }
}

bool OkCancelKey(ui::TKeyEvent& key, const std::function<void()>& ok, const std::function<void()>& cancel) {
    if (key.Shift || key.Ctrl || key.Alt) return false;
    const bool enter = key.Is("Enter");
    if (!enter && !key.Is("Escape")) return false;
    // Marked before the callback runs, so the key counts as handled even if ok or cancel throws.
    key.Handled = true;
    enter ? ok() : cancel();
    return true;
}

bool BringFormToFront(std::string_view name) {
    ui::TUniSession* session = ui::CurrentSession();
    // A blank name is refused first, since it would otherwise match a form whose own name is
    // blank.
    if (!session || TrimCopy(name).empty()) return false;
    for (ui::TUniForm* f : session->ShownForms())
        if (SameTextTrimmed(f->Name(), name)) {
            f->BringToFront();
            return true;
        }
    return false;
}

void BringNamedFormToFront(std::string_view name) { BringFormToFront(name); }

void PositionPickerForm(ui::TUniForm& form, int width, int height) {
    form.Position = ui::poDesigned;
    form.Left = (width - form.Width) / 2;
    // In an area 800 high, a form of 300 gets 500 / 3 = 166, while one of 600 gets 200 / 3 = 66
    // and is moved down to 92. Left has no such limit and turns negative for a form wider than the
    // area.
    form.Top = std::max(92, (height - form.Height) / 3);
}

void LocalizeUploadDialog(ui::TUniFileUpload& upload) {
    auto t = [](const char* a, const char* e) { return SessionBiText(a, e); };
    // The texts are passed by position, so their order must stay as it is. They are taken in the
    // session's language at the time of the call and do not follow a later switch.
    upload.SetTexts({t("تحميل", "Upload"), t("اختيار", "Browse"), t("الغاء", "Cancel"),
                     t("من فضلك اختر الملف", "Please Select a File"), t("من فضلك الانتظار", "Please Wait"),
                     t("جارى الاجراء", "Processing..."), t("تحميل", "Upload"), t("خطأ فى التحميل", "Upload Error"),
                     t("جارى التحميل", "Uploading...")});
}

void CaptionRecordToolbar(TFormSetup& setup, const TRecordToolbar& b) {
    // Every pointer of the toolbar is dereferenced, so none may be null. The captions are merely
    // declared here; call this before InitUniForm, which applies them.
    setup.Caption(*b.add, "إضافة", "Add")
        .Caption(*b.del, "حذف", "Delete")
        .Caption(*b.save, "حفظ", "Save")
        .Caption(*b.cancel, "تراجع", "Cancel")
        .Caption(*b.first, "الأول", "First")
        .Caption(*b.prior, "السابق", "Prior")
        .Caption(*b.next, "التالي", "Next")
        .Caption(*b.last, "الأخير", "Last")
        .Caption(*b.gotoButton, "انتقال", "Go to")
        .Caption(*b.print, "طباعة", "Print")
        .Caption(*b.refresh, "تحديث", "Refresh")
        .Caption(*b.close, "خروج", "Close");
}

void ShowAboveModal(ui::TUniForm& form) {
    const std::vector<ui::TUniForm*> shown = form.Session().ShownForms();
    // The form itself is left out of the search, so its own modal state does not count as a modal
    // form beneath it.
    if (std::any_of(shown.begin(), shown.end(), [&form](ui::TUniForm* f) { return f != &form && f->IsModal(); }))
        form.ShowModal();
    else
        form.Show();
}

}  // namespace tallyra
