#pragma once
// The everyday widgets: panels, labels, edits, check and combo boxes, radio groups, buttons,
// tab pages, pictures, the PDF frame, file upload, progress bar and timer.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/ui/Control.h"

namespace tallyra::ui {

class TUiDataSource;
class TUniPopupMenu;

// A dataset field shown or edited by a control: the current row's value of Field.
struct TFieldLink {
    TUiDataSource* Source = nullptr;
    std::string Field;
    bool Bound() const { return Source != nullptr && !Field.empty(); }
};

class TUniPanel : public TUniControl {
public:
    explicit TUniPanel(TUniControl& parent, std::string name = {});
    Prop<std::string> Caption{this};
    Prop<bool> Border{this, true};
    Prop<bool> AutoScroll{this, false};
    // The caption along the top edge, as a group box shows it, instead of in the middle;
    // the children are placed below it by their bounds.
    Prop<bool> CaptionOnTop{this, false};
    // Tab reaches its controls after the rest of the form's, wherever it stands: a box of
    // totals beside a document's header is filled after the lines it totals.
    Prop<bool> TabLast{this, false};
    std::function<void()> OnClick;

protected:
    TUniPanel(TUniControl& parent, std::string_view type, std::string name);
    void Describe(TDescription& p) const override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;
};

// A panel without a border that scrolls its content.
class TUniScrollBox : public TUniPanel {
public:
    explicit TUniScrollBox(TUniControl& parent, std::string name = {});
};

class TUniLabel : public TUniControl {
public:
    explicit TUniLabel(TUniControl& parent, std::string name = {});
    Prop<std::string> Caption{this};
    Prop<TTextAlign> Alignment{this, taLeftJustify};
    Prop<bool> WordWrap{this, false};
    std::function<void()> OnClick;

    // Shows the current row's value of a field; DisplayFormat applies to numbers.
    void BindField(TUiDataSource& source, std::string field, std::string displayFormat = {});

protected:
    void Describe(TDescription& p) const override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;
    void Refresh() override;

private:
    TFieldLink link_;
    std::string displayFormat_;
};

// Why a text typed into control c cannot be taken, in the session's language; empty when it
// can: control characters (but for line breaks and tabs in a multi-line box), bidirectional
// overrides and isolates, in a box of one line the marks that show nothing (direction marks,
// zero-width characters; HasHiddenControls), or more than maxLength UTF-16 code units (0: no
// limit).
std::string TypedTextRefusal(const TUniControl& c, const std::string& text, bool multiLine, int maxLength);

// Tells the user that the box or cell c, with this filter, did not take what was typed or
// pasted (KeyFilterRefusalText), while c can still be worked in.
void SayRefused(const TUniControl& c, const TKeyFilter& filter, const std::string& typed);

// The most a memo takes when neither its MaxLength nor its field's width says less.
inline constexpr int kMemoMaxLength = 65536;

// The common part of the boxes that take typed text. A text the browser sends is refused
// with a message in the session's language when it is longer than the box takes, or holds
// control characters (a memo keeps line breaks and tabs) or the bidirectional overrides and
// isolates, which would let a name show as something it is not; a box of one line refuses
// the invisible direction marks and zero-width characters as well, so that no two names or
// codes differ by what nobody sees.
class TUniCustomEdit : public TUniControl {
public:
    Prop<std::string> Text{this};
    Prop<bool> ReadOnly{this, false};
    // In UTF-16 code units, as the browser counts; 0: the bound field's width, else no limit
    // (a memo: kMemoMaxLength).
    Prop<int> MaxLength{this, 0};
    Prop<TKeyFilter> KeyFilter{this};
    Prop<TTextAlign> Alignment{this, taLeftJustify};
    Prop<std::string> EmptyText{this};  // shown greyed while the box is empty
    // Space is a command of the box (a picker opens), not a typed character: it reaches
    // OnKeyDown. For boxes of codes, which hold no blanks.
    Prop<bool> SpaceIsKey{this, false};

    std::function<void()> OnChange;  // the user changed the text and left the box or pressed Enter
    std::function<void()> OnExit;    // the box lost the focus
    std::function<void(TKeyEvent&)> OnKeyDown;

    // Edits the current row's value of a field: the box shows it and the user's text is
    // stored into it.
    void BindField(TUiDataSource& source, std::string field);
    const TFieldLink& FieldLink() const { return link_; }
    // The limit in force: MaxLength, else the bound field's width, else none (a memo's own).
    int EffectiveMaxLength() const;
    // What the typed text is read as: a number (a number box, a numeric filter or field), a
    // date or a list of numbers (digits), or text. The browser and the server read the
    // digits of an Arabic keyboard as 0-9 in every box that reads digits.
    virtual TTypedAs TypedAs() const;

protected:
    TUniCustomEdit(TUniControl& parent, std::string_view type, std::string name);
    virtual bool MultiLine() const { return false; }
    void Describe(TDescription& p) const override;
    bool ApplyValue(const nlohmann::json& value) override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;
    void KeyDown(TKeyEvent& key) override;
    void Refresh() override;
    bool ReadOnlyNow() const override { return ReadOnly; }
    // Whether a text the browser sent is acceptable beyond length and key filter.
    virtual bool ValidText(const std::string& text) const { return true; }
    // What the user reads when the browser sent characters the key filter does not take.
    virtual std::string KeyFilterRefusal() const;

private:
    TFieldLink link_;
};

class TUniEdit : public TUniCustomEdit {
public:
    explicit TUniEdit(TUniControl& parent, std::string name = {});
    Prop<bool> Password{this, false};  // the browser never gets the text of a password box back

protected:
    void Describe(TDescription& p) const override;
};

class TUniMemo : public TUniCustomEdit {
public:
    explicit TUniMemo(TUniControl& parent, std::string name = {});
    Prop<bool> WordWrap{this, true};

protected:
    void Describe(TDescription& p) const override;
    bool MultiLine() const override { return true; }
};

// A number box. The text is kept as typed ("12.5"); Value and AsCurrency read it. A number
// the box cannot hold (beyond Currency's range) is refused with "Incorrect number.", so
// the box never holds a text that would read as something else.
class TUniNumberEdit : public TUniCustomEdit {
public:
    explicit TUniNumberEdit(TUniControl& parent, std::string name = {});
    TTypedAs TypedAs() const override { return TTypedAs::Number; }
    Prop<int> DecimalPrecision{this, 2};
    Prop<bool> AllowNegative{this, true};
    Prop<bool> AllowDecimals{this, true};

    double Value() const;  // 0 for an empty box
    // 0 for an empty box; refuses (TBiTextError, "Incorrect number.") a text
    // that is not a number the box can hold.
    Currency AsCurrency() const;
    bool IsBlank() const;
    void SetValue(double value);
    void SetCurrency(Currency value);

protected:
    bool ValidText(const std::string& text) const override;
    std::string KeyFilterRefusal() const override;
    bool ApplyValue(const nlohmann::json& value) override;
};

// A date box holding an integer date yyyymmdd (0: none).
class TUniDateEdit : public TUniControl {
public:
    explicit TUniDateEdit(TUniControl& parent, std::string name = {});
    Prop<int32_t> Date{this, 0};
    Prop<bool> ReadOnly{this, false};
    std::function<void()> OnChange;

protected:
    void Describe(TDescription& p) const override;
    bool ApplyValue(const nlohmann::json& value) override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;
    bool ReadOnlyNow() const override { return ReadOnly; }
};

// A time box holding an integer time hhmm (0 is midnight; -1: none).
class TUniTimeEdit : public TUniControl {
public:
    explicit TUniTimeEdit(TUniControl& parent, std::string name = {});
    Prop<int32_t> Time{this, -1};
    Prop<bool> ReadOnly{this, false};
    std::function<void()> OnChange;

protected:
    void Describe(TDescription& p) const override;
    bool ApplyValue(const nlohmann::json& value) override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;
    bool ReadOnlyNow() const override { return ReadOnly; }
};

class TUniCheckBox : public TUniControl {
public:
    explicit TUniCheckBox(TUniControl& parent, std::string name = {});
    Prop<std::string> Caption{this};
    Prop<bool> Checked{this, false};
    Prop<bool> ReadOnly{this, false};
    std::function<void()> OnClick;  // the user changed Checked

protected:
    void Describe(TDescription& p) const override;
    bool ApplyValue(const nlohmann::json& value) override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;
    bool ReadOnlyNow() const override { return ReadOnly; }
};

enum TComboStyle { csDropDown, csDropDownList };

// A combo box of texts; each item may carry a value (the code of "code: name" items).
class TUniComboBox : public TUniControl {
public:
    explicit TUniComboBox(TUniControl& parent, std::string name = {});
    Prop<TComboStyle> Style{this, csDropDownList};
    Prop<bool> ReadOnly{this, false};
    Prop<int> MaxLength{this, 0};

    void Clear();
    void AddItem(std::string text, std::string value = {});
    // Adds the item "code: name" whose value is the code.
    void AddCodeName(std::string_view code, std::string_view name);
    void SetItems(std::vector<std::string> texts);
    const std::vector<std::string>& Items() const { return items_; }
    int ItemCount() const { return int(items_.size()); }

    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);  // -1 clears
    // The selected item's text, or what was typed into a csDropDown box.
    std::string Text() const;
    void SetText(std::string text);
    // The selected item's value (its text when it has none); empty with no selection.
    std::string SelectedValue() const;
    // Selects the first item with this value; false (and no selection) when there is none.
    bool SelectValue(std::string_view value);

    std::function<void()> OnChange;

protected:
    void Describe(TDescription& p) const override;
    bool ApplyValue(const nlohmann::json& value) override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;
    bool ReadOnlyNow() const override { return ReadOnly; }

private:
    std::vector<std::string> items_, values_;
    int itemIndex_ = -1;
    std::string text_;
};

// A combo box listing a dataset's rows: shows ListField, keeps KeyField of the chosen row in
// KeyValue, and when bound to a field stores the key there.
class TUniDBLookupComboBox : public TUniControl {
public:
    explicit TUniDBLookupComboBox(TUniControl& parent, std::string name = {});
    Prop<bool> ReadOnly{this, false};

    void SetListSource(TUiDataSource& source, std::string keyField, std::string listField);
    void BindField(TUiDataSource& source, std::string field);
    const std::string& KeyValue() const { return keyValue_; }
    void SetKeyValue(std::string key);
    // The ListField text of the row whose key is KeyValue; empty when none.
    std::string Text() const;

    std::function<void()> OnChange;

protected:
    void Describe(TDescription& p) const override;
    bool ApplyValue(const nlohmann::json& value) override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;
    void Refresh() override;
    bool ReadOnlyNow() const override { return ReadOnly; }

private:
    TUiDataSource* list_ = nullptr;
    std::string keyField_, listField_;
    TFieldLink link_;
    std::string keyValue_;
    uint64_t listStamp_ = 0;
};

class TUniRadioGroup : public TUniControl {
public:
    explicit TUniRadioGroup(TUniControl& parent, std::string name = {});
    Prop<std::string> Caption{this};
    Prop<std::vector<std::string>> Items{this};
    Prop<int> ItemIndex{this, -1};
    Prop<int> Columns{this, 1};
    Prop<bool> ReadOnly{this, false};
    std::function<void()> OnClick;  // the user chose another item

protected:
    void Describe(TDescription& p) const override;
    bool ApplyValue(const nlohmann::json& value) override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;
    bool ReadOnlyNow() const override { return ReadOnly; }
};

class TUniButton : public TUniControl {
public:
    explicit TUniButton(TUniControl& parent, std::string name = {});
    Prop<std::string> Caption{this};
    // A picture of the program's "imgs" folder by name ("add" shows imgs/add.bmp).
    Prop<std::string> Picture{this};
    // Navigation pictures (first, prior, next, last) point the other way in a right-to-left
    // form: the picture is shown mirrored there.
    Prop<bool> MirrorPictureInRtl{this, false};
    // Enter anywhere on the form clicks the default button, Escape the cancel button.
    Prop<bool> Default{this, false};
    Prop<bool> Cancel{this, false};
    // A result other than mrNone closes the form with that result after OnClick.
    Prop<TModalResult> ModalResult{this, mrNone};
    std::function<void()> OnClick;

    // A menu dropped down under the button when it is clicked (OnClick does not run).
    void SetDropdownMenu(TUniPopupMenu* menu);
    // Does what a click does (OnClick, then ModalResult).
    void Click();
    // The key the caption or the hint names in brackets ("Save [F12]", "Delete [Ctrl+Del]",
    // "خروج [ESC]"): pressing it on the form presses the button. None when they name none.
    std::optional<TShortcut> Shortcut() const;

protected:
    void Describe(TDescription& p) const override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;

private:
    TUniPopupMenu* dropdown_ = nullptr;
};

class TUniTabSheet;

class TUniPageControl : public TUniControl {
public:
    explicit TUniPageControl(TUniControl& parent, std::string name = {});
    TUniTabSheet& AddPage(std::string caption, std::string name = {});
    std::vector<TUniTabSheet*> Pages() const;
    TUniTabSheet* ActivePage() const;
    int ActivePageIndex() const;  // among all pages, hidden ones included
    void SetActivePage(TUniTabSheet& page);
    void SetActivePageIndex(int index);
    std::function<void()> OnChange;  // the user chose another page

protected:
    void Describe(TDescription& p) const override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;
    bool ChildShowing(const TUniControl& child) const override;

private:
    int activeId_ = 0;
};

class TUniTabSheet : public TUniControl {
public:
    // Pages are made on their page control (TUniPageControl::AddPage or as members).
    explicit TUniTabSheet(TUniControl& pageControl, std::string name = {});
    Prop<std::string> Caption{this};
    Prop<bool> TabVisible{this, true};

protected:
    void Describe(TDescription& p) const override;
};

enum TPictureFit { pfNone, pfStretch, pfProportional };

class TUniImage : public TUniControl {
public:
    explicit TUniImage(TUniControl& parent, std::string name = {});
    Prop<TPictureFit> Fit{this, pfProportional};
    Prop<bool> Center{this, true};
    std::function<void()> OnClick;

    // Loads a PNG, JPEG, GIF or BMP file; false (and no picture) when it cannot be read or
    // is no picture.
    bool LoadFromFile(const std::filesystem::path& file);
    bool SetPicture(std::string bytes);
    // Shows a picture that other controls, of this session or others, may show as well (a
    // photo of the process's scaled-picture cache): the control keeps a reference to the
    // bytes, never a copy of its own.
    bool SetSharedPicture(std::shared_ptr<const std::string> bytes);
    void ClearPicture();
    const std::string& PictureBytes() const;
    const std::shared_ptr<const std::string>& SharedPicture() const { return bytes_; }
    const std::string& MimeType() const { return mime_; }

protected:
    void Describe(TDescription& p) const override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;

private:
    std::shared_ptr<const std::string> bytes_;
    std::string mime_;
    int version_ = 0;
};

// Shows a document of the session's cache folder (a PDF report) inside the page.
class TUniPdfFrame : public TUniControl {
public:
    explicit TUniPdfFrame(TUniControl& parent, std::string name = {});
    // The file must lie in the session's cache folder; false otherwise.
    bool ShowFile(const std::filesystem::path& file);
    // Shows the file and has the browser print it once (its print dialog, or none in a
    // kiosk-printing browser); the same rules as ShowFile.
    bool PrintFile(const std::filesystem::path& file);
    void Clear();
    const std::filesystem::path& File() const { return file_; }
    int PrintCount() const { return prints_; }

protected:
    void Describe(TDescription& p) const override;

private:
    std::filesystem::path file_;
    std::string url_;
    int prints_ = 0;
};

struct TUploadedFile {
    std::filesystem::path Path;  // in the session's cache folder, named by the server
    std::string OriginalName;    // as the user's file was called, for display only
    std::string Extension;       // lower case with the dot, ".jpg"
    uint64_t Size = 0;
};

// The texts of the upload control, in the session's language by default.
struct TUploadTexts {
    std::string Title, Browse, Cancel, NoFile, PleaseWait, Processing, Upload, UploadError, Uploading;
};

class TUniFileUpload : public TUniControl {
public:
    explicit TUniFileUpload(TUniControl& parent, std::string name = {});
    Prop<uint64_t> MaxFileSize{this, 10u * 1024 * 1024};
    // Accepted extensions, lower case with the dot (".jpg", ".pdf"); empty accepts any.
    Prop<std::vector<std::string>> Extensions{this};
    TUploadTexts Texts;
    std::function<void(const TUploadedFile&)> OnCompleted;
    std::function<void(const std::string& message)> OnError;

    void SetTexts(TUploadTexts texts);

protected:
    void Describe(TDescription& p) const override;
};

class TUniProgressBar : public TUniControl {
public:
    explicit TUniProgressBar(TUniControl& parent, std::string name = {});
    Prop<int> Min{this, 0}, Max{this, 100}, Position{this, 0};

protected:
    void Describe(TDescription& p) const override;
};

// Fires OnTimer once, Interval milliseconds after it was enabled (and after each new
// enabling); with RunOnce off it keeps firing until disabled.
class TUniTimer : public TUniControl {
public:
    explicit TUniTimer(TUniControl& parent, std::string name = {});
    Prop<int> Interval{this, 1000};
    Prop<bool> RunOnce{this, true};
    std::function<void()> OnTimer;
    // Restarts the count even when already enabled.
    void Start();
    void Stop();

protected:
    void Describe(TDescription& p) const override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;

private:
    int generation_ = 0;
};

}  // namespace tallyra::ui
