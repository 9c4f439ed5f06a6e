#pragma once
// The set-up every form and frame runs as it is made, and the record buttons of the data
// forms. A form declares, once, the Arabic and English text of each caption, the datasets
// its record buttons work on (datasets are no widgets, so they are named here) and its
// message holders; InitUniForm then gives the form the session's direction, its texts in
// the session's language, button pictures and title styles:
//
//     TInvoiceForm(TUniMainModule& m) : TUniForm(m, "InvoiceForm") {
//         Setup.Caption(*this, "فاتورة", "Invoice")
//              .Caption(btnSave, "حفظ", "Save")
//              .DataSet(db1, "db1")
//              .Holder(Fx);
//         btn_Add_db1.OnClick = [this] { HandleDataFormButton(Setup, btn_Add_db1); };
//         InitUniForm(*this, Setup);
//     }
//     TFormSetup Setup{*this};
//
// Record buttons are named prefix + dataset name ("btn_Add_db1", "btnSave_db1",
// "btnFirst_db1"); SetupDataFormButtons enables them from their dataset's state.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Form.h"

namespace tallyra {

class Tx60ADODataSet;
class Tx60MsgHolder;
namespace ui {
class TUniDBGrid;
class TUniFileUpload;
}  // namespace ui

class TFormSetup {
public:
    // Owner: the form or frame whose controls the set-up walks.
    explicit TFormSetup(ui::TUniControl& owner);
    ~TFormSetup();
    TFormSetup(const TFormSetup&) = delete;
    TFormSetup& operator=(const TFormSetup&) = delete;

    // The caption of a form, panel, label, button, check box, radio group, tab page or menu
    // item. Another control throws std::logic_error.
    TFormSetup& Caption(ui::TUniControl& control, std::string arabic, std::string english);
    // A grid column's title.
    TFormSetup& Column(ui::TUniDBGrid& grid, int column, std::string arabic, std::string english);
    // Any other text: Apply receives the text of the form's language.
    TFormSetup& Text(std::function<void(const std::string&)> apply, std::string arabic, std::string english);
    // A dataset the record buttons name ("db1").
    TFormSetup& DataSet(Tx60ADODataSet& dataSet, std::string name);
    // A message holder answering in the form's language.
    TFormSetup& Holder(Tx60MsgHolder& holder);

    ui::TUniControl& Owner() const { return owner_; }
    // The dataset of that name, ignoring letter case and surrounding blanks; null when none.
    Tx60ADODataSet* FindDataSet(std::string_view name) const;
    // Every declared text in one language, and the holders' language.
    void ApplyLanguage(bool arabic) const;

private:
    struct TText {
        std::function<void(const std::string&)> apply;
        std::string arabic, english;
    };
    ui::TUniControl& owner_;
    std::vector<TText> texts_;
    std::vector<std::pair<std::string, Tx60ADODataSet*>> dataSets_;
    std::vector<Tx60MsgHolder*> holders_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    friend void HandleDataFormButton(const TFormSetup&, ui::TUniControl&);
};

// The set-up of a form, first thing after its controls are made: direction from the
// session, border and position as given, the declared texts, placeholder captions blanked,
// button pictures by name, right-aligned labels of a right-to-left form aligned left (the
// layer mirrors them), title panels styled, message holders set. The original's form style
// has no equivalent: every form is a normal one.
// Shows the form; over a modal form (a criteria form, the settings) modally too, or it
// could not be used, nor closed, before that form closes.
void ShowAboveModal(ui::TUniForm& form);

void InitUniForm(ui::TUniForm& form, TFormSetup& setup, ui::TFormBorderStyle borderStyle = ui::bsSizeable,
                 ui::TPosition position = ui::poScreenCenter);
// The same for a frame: direction, texts, placeholder captions, the "FormCap" title style
// and message holders (no pictures or label alignment).
void InitUniFrame(ui::TUniFrame& frame, TFormSetup& setup);

// The picture a button of that name gets: every rule whose text the name contains
// (ignoring case) applies in order, so the last match wins; empty when none matches.
// First/prior/next/last swap in a right-to-left form, which shows them mirrored.
std::string ButtonPictureFor(std::string_view name, bool rightToLeft);
// Every picture name ButtonPictureFor gives; each has a file in the program's "imgs".
std::vector<std::string> ButtonPictureNames();
// Whether a panel of that name is a title bar.
bool IsTitlePanelName(std::string_view name, bool frame);

// The record browsers' toolbar captions: Add, Delete, Save, Cancel, First, Prior, Next,
// Last, Go to, Print, Refresh, Close, in that order.
struct TRecordToolbar {
    ui::TUniControl *add, *del, *save, *cancel, *first, *prior, *next, *last, *gotoButton, *print, *refresh, *close;
};
void CaptionRecordToolbar(TFormSetup& setup, const TRecordToolbar& buttons);

// Enables the record buttons of the owner from their datasets' states; a button whose
// dataset is not declared is disabled.
void SetupDataFormButtons(const TFormSetup& setup);
// Runs a record button: Edit, Insert, Cancel, Post, the four moves, or Delete after the
// user answered Yes to "This record will be deleted ".
void HandleDataFormButton(const TFormSetup& setup, ui::TUniControl& sender);

// Every bound edit of the control whose field is empty takes its hint as the field.
void BindDBEditsFromHints(ui::TUniControl& owner);
// The first control below the form named Name, ignoring case and surrounding blanks.
ui::TUniControl* FindFormComponent(ui::TUniControl& form, std::string_view name);
bool SameTextTrimmed(std::string_view a, std::string_view b);
// 0 when equal ignoring case, negative or positive otherwise.
int CompareTextUpper(std::string_view a, std::string_view b);
// Blanks, "-", "." and "," replaced by "_".
std::string MakeComponentNameSafe(std::string_view text);
// Declares a field of the dataset before Open by the original's field class names
// (TIntegerField, TWideStringField, TStringField, TMemoField, TWideMemoField, TWordField,
// TBooleanField, TBCDField, TSmallintField); another class name declares nothing. The
// column's own type comes from the database either way. Returns true.
bool CreateDatasetField(Tx60ADODataSet& dataSet, std::string_view namePrefix, std::string_view fieldName, int size,
                        std::string_view classForSqlServer, std::string_view classForAccess);
// Edit boxes: white when editable, button face and read-only otherwise; other controls
// are enabled or disabled.
void SetEditsEditable(const std::vector<ui::TUniControl*>& controls, bool editable);
// The dialogs' keys: Enter is OK and Esc is Cancel (without Shift, Ctrl or Alt). True, the
// key marked handled, when it was one of them.
bool OkCancelKey(ui::TKeyEvent& key, const std::function<void()>& ok, const std::function<void()>& cancel);
// Brings the session's shown form of that name to the front; nothing when none.
void BringNamedFormToFront(std::string_view name);
// The same, telling whether there was one: an opener that finds its screen open stops.
bool BringFormToFront(std::string_view name);
// Left = (width - form width) / 2, Top = (height - form height) / 3 but not under 92.
void PositionPickerForm(ui::TUniForm& form, int width, int height);
// The upload control's texts in the session's language.
void LocalizeUploadDialog(ui::TUniFileUpload& upload);

}  // namespace tallyra
