/*
 * Implements the widgets of the UI: panels, labels, text, number, date and time boxes, choice
 * lists, buttons, tab pages, pictures, PDF frames, uploads, progress bars and timers. Describe
 * writes a widget's state as keys for the browser, ApplyValue checks a value sent back before
 * keeping it, and HandlesEvent and HandleEvent filter events and run the program's callbacks.
 * ApplyValue has to come before a "change" event, because the handlers read the widget's stored
 * state and not the event. Widgets bound to a data source read its current row in Refresh and
 * write it on "change".
 */
#include "platform/ui/Widgets.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Text.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menu.h"
#include "platform/ui/SessionCore.h"

namespace tallyra::ui {

using detail::TUiEvent;
using nlohmann::json;

// The browser keeps to the length itself, so a refusal here means a paste of hidden
// characters or a request not made by our page: the user is told rather than left guessing.
std::string TypedTextRefusal(const TUniControl& c, const std::string& text, bool multiLine, int maxLength) {
    // The session's direction picks the language of both messages. An empty result means the text
    // may be kept, so callers test for emptiness and need no separate flag.
    const bool ar = c.Session().RTL();
    if (HasHiddenControls(text, multiLine))
        return ar ? "النص يحتوي على رموز تحكم أو علامات اتجاه غير مسموح بها."
                  : "The text holds control characters or direction marks that are not allowed.";
    // Length is counted in UTF-16 units, the way a browser counts it for an input, so a character
    // outside the basic plane, such as most emoji, uses two. A limit of zero or less means no
    // limit, and testing that first also keeps a negative number from turning into a huge size_t.
    if (maxLength > 0 && Utf16Length(text) > size_t(maxLength))
        return ar ? "النص أطول من " + std::to_string(maxLength) + " حرفاً."
                  : "The text is longer than " + std::to_string(maxLength) + " characters.";
    return {};
}

// Stays silent when nothing was typed, or when the control is not usable and a message would
// concern a box the user cannot work with.
void SayRefused(const TUniControl& c, const TKeyFilter& filter, const std::string& typed) {
    if (typed.empty() || !c.Usable()) return;
    MessageDlg(KeyFilterRefusalText(filter, typed, c.Session().RTL()), mtError, {mrOk});
}

namespace {

// Gives an empty string both for a missing key and for one that holds another type. The json find
// returns end() on a value that is not an object, so a list or null ends up here as empty too.
std::string ValueText(const json& v, const char* key) {
    auto it = v.find(key);
    if (it == v.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// Tells a missing text from an empty one, which ValueText cannot do. The ApplyValue methods ask
// this first, so that a message without the key is refused instead of emptying the box.
bool HasString(const json& v, const char* key) {
    auto it = v.find(key);
    return it != v.end() && it->is_string();
}

// A text the browser sent for a box: within the length limit and the key filter.
bool TextFits(const std::string& text, int maxLength, const TKeyFilter& filter) {
    if (maxLength > 0 && Utf16Length(text) > size_t(maxLength)) return false;
    return filter.Accepts(text);
}

// Refuses a typed text with its message (see TypedTextRefusal); true when it was refused.
bool RefuseTypedText(const TUniControl& c, const std::string& text, bool multiLine, int maxLength) {
    const std::string why = TypedTextRefusal(c, text, multiLine, maxLength);
    if (why.empty()) return false;
    // The message depends on Usable, but the refusal does not: the text is turned down in either
    // case.
    if (c.Usable()) MessageDlg(why, mtError, {mrOk});
    return true;
}

const char* AlignName(TTextAlign a) { return a == taRightJustify ? "right" : a == taCenter ? "center" : "left"; }

// Text of the bound field in the current row. With no binding, no current row or an unknown field
// name it is empty, so a bound control goes blank when its source has no record.
std::string FieldText(const TFieldLink& link, std::string_view displayFormat = {}) {
    if (!link.Bound()) return {};
    int row = link.Source->CurrentRow();
    int field = link.Source->FieldIndex(link.Field);
    if (row < 0 || field < 0) return {};
    return DisplayText(link.Source->Value(row, field), displayFormat);
}

// A label shows numbers in its own format, or else in the field's.
std::string LabelText(const TFieldLink& link, const std::string& displayFormat) {
    // An explicit format, or an unbound link, goes straight to FieldText. Otherwise the field's
    // own format is looked up on each call, so a change of that format shows at the next refresh.
    if (!displayFormat.empty() || !link.Bound()) return FieldText(link, displayFormat);
    int field = link.Source->FieldIndex(link.Field);
    return FieldText(link, field < 0 ? std::string() : link.Source->FieldDisplayFormat(field));
}

// Counterpart of FieldText, with the same three guards: without a binding, a current row or a
// known field, the text is dropped without a message.
void StoreFieldText(const TFieldLink& link, const std::string& text) {
    if (!link.Bound()) return;
    int row = link.Source->CurrentRow();
    int field = link.Source->FieldIndex(link.Field);
    if (row < 0 || field < 0) return;
    link.Source->SetValue(row, field, text);
}

}  // namespace

// ---- panels ------------------------------------------------------------------------------

TUniPanel::TUniPanel(TUniControl& parent, std::string name) : TUniControl(parent, "panel", std::move(name)) {}
TUniPanel::TUniPanel(TUniControl& parent, std::string_view type, std::string name)
    : TUniControl(parent, type, std::move(name)) {}

// The optional keys are written only when they differ from the plain case, so a missing key stands
// for the default: a border, no scrolling, no click.
void TUniPanel::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    if (!Caption->empty()) p["caption"] = Caption();
    if (!Border) p["noborder"] = true;
    if (AutoScroll) p["scroll"] = true;
    if (CaptionOnTop) p["legend"] = true;
    if (TabLast) p["tablast"] = true;
    if (OnClick) p["click"] = true;
}

bool TUniPanel::HandlesEvent(std::string_view type) const { return type == "click" && OnClick; }
// Calls OnClick without testing it, as the other one-line handlers here do, so HandlesEvent must
// have answered true for the event first.
void TUniPanel::HandleEvent(const TUiEvent&) { OnClick(); }

TUniScrollBox::TUniScrollBox(TUniControl& parent, std::string name) : TUniPanel(parent, std::move(name)) {
    // Set after the TUniPanel constructor has run, so these values replace the panel's own
    // defaults. Everything else, including Describe, is the panel's.
    Border = false;
    AutoScroll = true;
}

// ---- label -------------------------------------------------------------------------------

TUniLabel::TUniLabel(TUniControl& parent, std::string name) : TUniControl(parent, "label", std::move(name)) {
    Height = 18;
}

void TUniLabel::BindField(TUiDataSource& source, std::string field, std::string displayFormat) {
    // The link keeps the address of the source and not a copy, so the source has to live for as
    // long as the label may be refreshed.
    link_ = {&source, std::move(field)};
    displayFormat_ = std::move(displayFormat);
    WantRefresh();
    // Fills the caption at once, so the label does not stand empty until the next refresh. It
    // needs the link and the format to be set already.
    Refresh();
}

void TUniLabel::Refresh() {
    // An unbound label keeps the caption that the program gave it.
    if (link_.Bound()) Caption = LabelText(link_, displayFormat_);
}

void TUniLabel::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["caption"] = Caption();
    if (Alignment != taLeftJustify) p["talign"] = AlignName(Alignment);
    if (WordWrap) p["wrap"] = true;
    if (OnClick) p["click"] = true;
}

bool TUniLabel::HandlesEvent(std::string_view type) const { return type == "click" && OnClick; }
void TUniLabel::HandleEvent(const TUiEvent&) { OnClick(); }

// ---- text boxes --------------------------------------------------------------------------

TUniCustomEdit::TUniCustomEdit(TUniControl& parent, std::string_view type, std::string name)
    : TUniControl(parent, type, std::move(name)) {}

void TUniCustomEdit::BindField(TUiDataSource& source, std::string field) {
    link_ = {&source, std::move(field)};
    WantRefresh();
    Refresh();
}

void TUniCustomEdit::Refresh() {
    // Replaces whatever the box holds with the field's text, which is empty when the source has no
    // current row.
    if (link_.Bound()) Text = FieldText(link_);
}

void TUniCustomEdit::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["text"] = Text();
    if (ReadOnly) p["ro"] = true;
    if (int max = EffectiveMaxLength(); max > 0) p["max"] = max;
    DescribeKeyFilter(p, "filter", KeyFilter);
    if (Alignment != taLeftJustify) p["talign"] = AlignName(Alignment);
    if (!EmptyText->empty()) p["empty"] = EmptyText();
    // The change event is wanted for a bound field even without a callback, because HandleEvent is
    // what stores the text in the record.
    if (OnChange || link_.Bound()) p["change"] = true;
    if (OnExit) p["exit"] = true;
    if (OnKeyDown) p["keys"] = true;
    if (SpaceIsKey) p["spc"] = true;
    // Sent as 2 for Number and 1 for the other kind than Text. The key is left out for plain text.
    if (const TTypedAs typed = TypedAs(); typed != TTypedAs::Text) p["num"] = typed == TTypedAs::Number ? 2 : 1;
}

// Decides how typed text is read, from the strongest sign to the weakest: a key filter that takes
// numbers, then the kind of the bound field, then a filter that takes digits. A digits filter on a
// field typed as Number therefore still gives Number.
TTypedAs TUniCustomEdit::TypedAs() const {
    if (KeyFilter->TakesNumber()) return TTypedAs::Number;
    if (link_.Bound())
        if (int field = link_.Source->FieldIndex(link_.Field); field >= 0)
            if (TTypedAs typed = link_.Source->FieldTypedAs(field); typed != TTypedAs::Text) return typed;
    return KeyFilter->TakesDigits() ? TTypedAs::Digits : TTypedAs::Text;
}

// The box's own MaxLength wins, then the size of the bound field, then the general cap for
// multi-line boxes. For example, MaxLength 0 on a field of size 40 gives 40. A result of 0 means a
// single-line box without a limit.
int TUniCustomEdit::EffectiveMaxLength() const {
    if (MaxLength > 0) return MaxLength;
    if (link_.Bound())
        if (int field = link_.Source->FieldIndex(link_.Field); field >= 0)
            if (int size = link_.Source->FieldSize(field); size > 0) return size;
    return MultiLine() ? kMemoMaxLength : 0;
}

// Takes a text from the browser through all checks before Text changes, so a refused value leaves
// the former one in place. The checks run on the text as ReadTyped returns it, not as it was sent.
bool TUniCustomEdit::ApplyValue(const json& value) {
    if (!HasString(value, "text")) return false;
    std::string text = ReadTyped(TypedAs(), ValueText(value, "text"));
    // When reading changed the text, the browser still shows the form it sent, so the value is
    // echoed. This happens before the checks and therefore also for a text that is refused below.
    if (text != ValueText(value, "text")) EchoValue();
    if (RefuseTypedText(*this, text, MultiLine(), EffectiveMaxLength())) return false;
    // The length is passed as 0, which switches that test off: RefuseTypedText has already applied
    // the limit, and with its own message. Only the key filter is tested here.
    if (!TextFits(text, 0, KeyFilter)) {
        // The browser keeps to the filter: a request not made by our page is told why.
        if (Usable()) MessageDlg(KeyFilterRefusal(), mtError, {mrOk});
        return false;
    }
    // Refuses without a message. A subclass with stricter rules has to tell the user itself, as
    // TUniNumberEdit::ApplyValue does.
    if (!ValidText(text)) return false;
    Text = std::move(text);
    return true;
}

std::string TUniCustomEdit::KeyFilterRefusal() const {
    return Session().RTL() ? "النص يحتوي على أحرف لا يقبلها هذا الحقل."
                           : "The text holds characters this box does not take.";
}

bool TUniCustomEdit::HandlesEvent(std::string_view type) const {
    // "change" and "refuse" are taken even with no callback set: the first may have to store a
    // bound field, the second only shows a message.
    return type == "change" || type == "refuse" || (type == "exit" && OnExit) || (type == "key" && OnKeyDown);
}

// Deals with "refuse", "change" and "exit". OnKeyDown is not run from here but from KeyDown, which
// is given the key itself.
void TUniCustomEdit::HandleEvent(const TUiEvent& event) {
    if (event.type == "refuse") {
        // The browser dropped a character (or a paste) the box does not take: the user is
        // told what it takes, rather than left to find the number changed.
        SayRefused(*this, KeyFilter, event.Text("ch"));
    } else if (event.type == "change") {
        // The record is written before OnChange runs, so the callback finds the new text in the
        // data source as well as in the box.
        StoreFieldText(link_, Text);
        if (OnChange) OnChange();
    } else if (event.type == "exit") {
        OnExit();
    }
}

void TUniCustomEdit::KeyDown(TKeyEvent& key) {
    if (OnKeyDown) OnKeyDown(key);
}

TUniEdit::TUniEdit(TUniControl& parent, std::string name) : TUniCustomEdit(parent, "edit", std::move(name)) {}

void TUniEdit::Describe(TDescription& p) const {
    // The base call must stay first: it writes the text in clear, and the password branch then
    // overwrites that key.
    TUniCustomEdit::Describe(p);
    if (Password) {
        p["password"] = true;
        // The typed password stays on the server; the browser only learns that the server
        // emptied the box.
        p["text"] = "";
        p["pwset"] = !Text->empty();
    }
}

TUniMemo::TUniMemo(TUniControl& parent, std::string name) : TUniCustomEdit(parent, "memo", std::move(name)) {
    Height = 80;
}

void TUniMemo::Describe(TDescription& p) const {
    TUniCustomEdit::Describe(p);
    if (!WordWrap) p["nowrap"] = true;
}

TUniNumberEdit::TUniNumberEdit(TUniControl& parent, std::string name)
    : TUniCustomEdit(parent, "number", std::move(name)) {
    // These are starting values that the program can change afterwards. ValidText does not rely on
    // them, since NumberSyntax tests against the Float filter by itself.
    KeyFilter = TKeyFilter::Float();
    Alignment = taRightJustify;
}

namespace {
// Checks the form of a number, not its size. With both flags false, "-5" and "1.5" are refused and
// "15" passes. A lone sign or point is ruled out separately because it holds no digit.
bool NumberSyntax(const std::string& text, bool allowNegative, bool allowDecimals) {
    if (!allowNegative && text.find('-') != std::string::npos) return false;
    if (!allowDecimals && text.find('.') != std::string::npos) return false;
    if (!TKeyFilter::Float().Accepts(text)) return false;
    return text != "-" && text != "." && text != "-.";
}

// One bilingual text serves both the message box and the exception from AsCurrency, so the two
// cannot drift apart. Being static, it can be handed out by reference.
const TBiText& IncorrectNumberText() {
    static const TBiText text{"الرقم غير صحيح.", "Incorrect number."};
    return text;
}

std::string IncorrectNumber(const TUniControl& c) { return IncorrectNumberText().Text(c.Session().RTL()); }
}  // namespace

// Replaces the base class's general wording when the key filter refuses a text.
std::string TUniNumberEdit::KeyFilterRefusal() const { return IncorrectNumber(*this); }

bool TUniNumberEdit::ValidText(const std::string& text) const {
    // An empty box is a valid state, meaning that no number was given. IsBlank tells it apart from
    // zero, which Value and AsCurrency do not.
    if (text.empty()) return true;
    // The syntax test alone is not enough: the number must also be one that Currency can hold, so
    // that AsCurrency can read what was accepted.
    return NumberSyntax(text, AllowNegative, AllowDecimals) && Currency::Parse(TrimCopy(text)).has_value();
}

bool TUniNumberEdit::ApplyValue(const json& value) {
    if (TUniCustomEdit::ApplyValue(value)) return true;
    // A well-formed number the box does not take (too large, or a fraction or a negative
    // number where it takes none): the user is told, not left guessing what was kept.
    std::string text = ValueText(value, "text");
    // NumberSyntax is called here with both signs and fractions allowed, to pick out texts that
    // are numbers but break this box's own limits. With AllowNegative off, "-5" fails in
    // ValidText, passes here and gets the message.
    if (!text.empty() && NumberSyntax(text, true, true) && Usable()) MessageDlg(IncorrectNumber(*this), mtError, {mrOk});
    return false;
}

bool TUniNumberEdit::IsBlank() const { return TrimCopy(Text()).empty(); }

// Never throws: a blank or unreadable text gives 0. Reading stops at the first character that does
// not belong to the number, so "12x" gives 12. AsCurrency is the strict way to read the box.
double TUniNumberEdit::Value() const {
    std::string t = TrimCopy(Text());
    double v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() ? v : 0.0;
}

Currency TUniNumberEdit::AsCurrency() const {
    std::string t = TrimCopy(Text());
    // Blank counts as a default Currency and is not an error. Only a text that is there but cannot
    // be read raises the exception below.
    if (t.empty()) return Currency();
    auto c = Currency::Parse(t);
    if (!c) throw TBiTextError(IncorrectNumberText());
    return *c;
}

// Writes the number with a fixed count of decimals and no exponent: with DecimalPrecision 2,
// 1234.5 becomes "1234.50". A negative precision is raised to 0. The text is set directly, without
// passing through ValidText.
void TUniNumberEdit::SetValue(double value) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(std::max(0, int(DecimalPrecision)));
    s << value;
    Text = s.str();
}

void TUniNumberEdit::SetCurrency(Currency value) { Text = value.ToString(); }

// ---- dates and times ---------------------------------------------------------------------

TUniDateEdit::TUniDateEdit(TUniControl& parent, std::string name) : TUniControl(parent, "date", std::move(name)) {}

void TUniDateEdit::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    int32_t d = Date;
    if (d > 0) {
        char buf[16];
        // The date is one number in the order year, month, day. 20240315 gives 20240315 / 10000 =
        // 2024, 202403 % 100 = 3 and 20240315 % 100 = 15, sent as "2024-03-15". Zero or less means
        // no date and is sent as an empty text.
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
        p["date"] = buf;
    } else {
        p["date"] = "";
    }
    if (ReadOnly) p["ro"] = true;
    if (OnChange) p["change"] = true;
}

bool TUniDateEdit::ApplyValue(const json& value) {
    if (!HasString(value, "date")) return false;
    std::string s = ValueText(value, "date");
    // An empty text clears the date and counts as accepted, while a message without the key was
    // refused above.
    if (s.empty()) {
        Date = 0;
        return true;
    }
    int y = 0, m = 0, d = 0;
    if (s.size() != 10 || std::sscanf(s.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3) return false;
    // Packs the parts the way Describe takes them apart: 2024, 3 and 15 give 20240000 + 300 + 15 =
    // 20240315. Days that the calendar lacks are left to IsValidDate, before Date is changed.
    int32_t v = y * 10000 + m * 100 + d;
    if (!detail::IsValidDate(v)) return false;
    Date = v;
    return true;
}

bool TUniDateEdit::HandlesEvent(std::string_view type) const { return type == "change" && OnChange; }
void TUniDateEdit::HandleEvent(const TUiEvent&) { OnChange(); }

TUniTimeEdit::TUniTimeEdit(TUniControl& parent, std::string name) : TUniControl(parent, "time", std::move(name)) {}

void TUniTimeEdit::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    int32_t t = Time;
    // Zero is midnight here and a real time, so the empty state has to be negative, unlike in
    // TUniDateEdit. The time is hours * 100 + minutes: 905 is shown as "09:05".
    if (t >= 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d", (t / 100) % 100, t % 100);
        p["time"] = buf;
    } else {
        p["time"] = "";
    }
    if (ReadOnly) p["ro"] = true;
    if (OnChange) p["change"] = true;
}

bool TUniTimeEdit::ApplyValue(const json& value) {
    if (!HasString(value, "time")) return false;
    std::string s = ValueText(value, "time");
    if (s.empty()) {
        Time = -1;
        return true;
    }
    int h = 0, m = 0;
    // Five characters are the minimum, not the exact length, so a text with seconds such as
    // "09:05:30" is accepted and its seconds are ignored. It is kept as 9 * 100 + 5 = 905.
    if (s.size() < 5 || std::sscanf(s.c_str(), "%2d:%2d", &h, &m) != 2 || h < 0 || h > 23 || m < 0 || m > 59)
        return false;
    Time = h * 100 + m;
    return true;
}

bool TUniTimeEdit::HandlesEvent(std::string_view type) const { return type == "change" && OnChange; }
void TUniTimeEdit::HandleEvent(const TUiEvent&) { OnChange(); }

// ---- check box, combo boxes, radio group ----------------------------------------------------

TUniCheckBox::TUniCheckBox(TUniControl& parent, std::string name) : TUniControl(parent, "check", std::move(name)) {
    Height = 20;
}

void TUniCheckBox::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["caption"] = Caption();
    p["checked"] = bool(Checked);
    if (ReadOnly) p["ro"] = true;
    if (OnClick) p["change"] = true;
}

bool TUniCheckBox::ApplyValue(const json& value) {
    auto it = value.find("checked");
    // Only a true JSON boolean is taken. A number or a text such as "true" is refused and the box
    // keeps its state.
    if (it == value.end() || !it->is_boolean()) return false;
    Checked = it->get<bool>();
    return true;
}

bool TUniCheckBox::HandlesEvent(std::string_view type) const { return type == "change" && OnClick; }
void TUniCheckBox::HandleEvent(const TUiEvent&) { OnClick(); }

TUniComboBox::TUniComboBox(TUniControl& parent, std::string name) : TUniControl(parent, "combo", std::move(name)) {}

void TUniComboBox::Clear() {
    items_.clear();
    values_.clear();
    itemIndex_ = -1;
    text_.clear();
    Touch();
}

// items_ and values_ must stay the same length, since an item's value is looked up by the item's
// index. An empty value means that the text itself is the value.
void TUniComboBox::AddItem(std::string text, std::string value) {
    items_.push_back(std::move(text));
    values_.push_back(std::move(value));
    Touch();
}

// Shows the code with its name but gives the code alone as the value: "12" and "Cash" make the
// item "12: Cash" with the value "12".
void TUniComboBox::AddCodeName(std::string_view code, std::string_view name) {
    AddItem(std::string(code) + ": " + std::string(name), std::string(code));
}

void TUniComboBox::SetItems(std::vector<std::string> texts) {
    items_ = std::move(texts);
    // Empty values keep both lists equally long and make each text its own value.
    values_.assign(items_.size(), {});
    // The selection is kept by position, not by text. With index 2, a new list of three items
    // selects its third one, and a list of two items drops the selection to -1.
    if (itemIndex_ >= int(items_.size())) itemIndex_ = -1;
    Touch();
}

void TUniComboBox::SetItemIndex(int index) {
    // An index out of range means no selection, not an error. The guard also protects the items_
    // access below.
    if (index < -1 || index >= int(items_.size())) index = -1;
    itemIndex_ = index;
    text_ = index >= 0 ? items_[index] : std::string();
    Touch();
}

// The selected item's text goes first. text_ matters only while nothing is selected, which is when
// an editable box may hold free text.
std::string TUniComboBox::Text() const { return itemIndex_ >= 0 ? items_[itemIndex_] : text_; }

// Selects the item that equals the text, and with duplicates the last one, as the loop runs on. A
// text that is not in the list is kept only in the csDropDown style; any other style ends up
// empty.
void TUniComboBox::SetText(std::string text) {
    itemIndex_ = -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == text) itemIndex_ = int(i);
    text_ = Style == csDropDown || itemIndex_ >= 0 ? std::move(text) : std::string();
    Touch();
}

std::string TUniComboBox::SelectedValue() const {
    if (itemIndex_ < 0) return {};
    return values_[itemIndex_].empty() ? items_[itemIndex_] : values_[itemIndex_];
}

// Compares with the same rule as SelectedValue, the text standing in for an empty value. The first
// match wins, and when there is none the former selection is cleared and false returned.
bool TUniComboBox::SelectValue(std::string_view value) {
    for (size_t i = 0; i < items_.size(); ++i)
        if ((values_[i].empty() ? items_[i] : values_[i]) == value) {
            SetItemIndex(int(i));
            return true;
        }
    SetItemIndex(-1);
    return false;
}

void TUniComboBox::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["items"] = items_;
    p["index"] = itemIndex_;
    if (Style == csDropDown) {
        p["editable"] = true;
        p["text"] = Text();
        if (MaxLength > 0) p["max"] = int(MaxLength);
    }
    if (ReadOnly) p["ro"] = true;
    if (OnChange) p["change"] = true;
}

bool TUniComboBox::ApplyValue(const json& value) {
    auto it = value.find("index");
    if (it == value.end() || !it->is_number_integer()) return false;
    int index = it->get<int>();
    // The range test stands before any change, because SetItemIndex would quietly turn a wrong
    // index into no selection instead of refusing it.
    if (index < -1 || index >= int(items_.size())) return false;
    if (index >= 0) {
        SetItemIndex(index);
        return true;
    }
    if (Style != csDropDown) {
        SetItemIndex(-1);
        return true;
    }
    // Index -1 in an editable box means that the user typed the text. It goes through the usual
    // refusal, and SetText may still select an item if the typed text equals one.
    std::string text = ValueText(value, "text");
    if (RefuseTypedText(*this, text, false, MaxLength)) return false;
    SetText(std::move(text));
    return true;
}

bool TUniComboBox::HandlesEvent(std::string_view type) const { return type == "change" && OnChange; }
void TUniComboBox::HandleEvent(const TUiEvent&) { OnChange(); }

TUniDBLookupComboBox::TUniDBLookupComboBox(TUniControl& parent, std::string name)
    : TUniControl(parent, "lookup", std::move(name)) {
    // Asked for already in the constructor, because the list can change even when no field is
    // bound. BindField therefore does not ask again.
    WantRefresh();
}

void TUniDBLookupComboBox::SetListSource(TUiDataSource& source, std::string keyField, std::string listField) {
    list_ = &source;
    keyField_ = std::move(keyField);
    listField_ = std::move(listField);
    // Forgets the stamp of the former list source, which says nothing about the new one.
    listStamp_ = 0;
    Touch();
}

void TUniDBLookupComboBox::BindField(TUiDataSource& source, std::string field) {
    link_ = {&source, std::move(field)};
    Refresh();
}

void TUniDBLookupComboBox::SetKeyValue(std::string key) {
    // Refresh calls this with the field's text each time, so the comparison keeps an unchanged key
    // from being touched again.
    if (key != keyValue_) {
        keyValue_ = std::move(key);
        Touch();
    }
}

std::string TUniDBLookupComboBox::Text() const {
    if (!list_) return {};
    int k = list_->FieldIndex(keyField_), l = list_->FieldIndex(listField_);
    if (k < 0 || l < 0) return {};
    // Searches the list row by row at each call and returns the text of the first row with the
    // key. A key that is not in the list gives an empty text, though keyValue_ keeps it.
    for (int r = 0, n = list_->RecordCount(); r < n; ++r)
        if (list_->Value(r, k).AsString() == keyValue_) return list_->Value(r, l).AsString();
    return {};
}

void TUniDBLookupComboBox::Refresh() {
    if (link_.Bound()) SetKeyValue(FieldText(link_));
    // The stamp shows whether the list has changed since the last refresh, without comparing its
    // rows.
    if (list_ && list_->ChangeStamp() != listStamp_) {
        listStamp_ = list_->ChangeStamp();
        Touch();
    }
}

void TUniDBLookupComboBox::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    json items = json::array();
    int selected = -1;
    if (list_) {
        int k = list_->FieldIndex(keyField_), l = list_->FieldIndex(listField_);
        if (k >= 0 && l >= 0)
            for (int r = 0, n = list_->RecordCount(); r < n; ++r) {
                items.push_back(list_->Value(r, l).AsString());
                // Rows are sent in order without gaps, so an item's index is its row number, and
                // ApplyValue relies on that. With the keys 10, 20, 20 and keyValue_ "20", selected
                // becomes 1, the first match.
                if (selected < 0 && list_->Value(r, k).AsString() == keyValue_) selected = r;
            }
    }
    p["items"] = std::move(items);
    p["index"] = selected;
    if (ReadOnly) p["ro"] = true;
    if (OnChange || link_.Bound()) p["change"] = true;
}

bool TUniDBLookupComboBox::ApplyValue(const json& value) {
    auto it = value.find("index");
    if (!list_ || it == value.end() || !it->is_number_integer()) return false;
    int index = it->get<int>();
    int k = list_->FieldIndex(keyField_);
    if (index < -1 || index >= list_->RecordCount() || k < 0) return false;
    // Turns the index back into the key of that row. Index -1 clears the key. The record is not
    // written here but in HandleEvent.
    SetKeyValue(index < 0 ? std::string() : list_->Value(index, k).AsString());
    return true;
}

bool TUniDBLookupComboBox::HandlesEvent(std::string_view type) const { return type == "change"; }

void TUniDBLookupComboBox::HandleEvent(const TUiEvent&) {
    // Stores the key, not the text that the user sees, and does so before OnChange, so that the
    // callback finds the record up to date.
    StoreFieldText(link_, keyValue_);
    if (OnChange) OnChange();
}

TUniRadioGroup::TUniRadioGroup(TUniControl& parent, std::string name) : TUniControl(parent, "radio", std::move(name)) {
    Height = 60;
}

void TUniRadioGroup::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["caption"] = Caption();
    p["items"] = Items();
    p["index"] = int(ItemIndex);
    if (Columns > 1) p["cols"] = int(Columns);
    if (ReadOnly) p["ro"] = true;
    if (OnClick) p["change"] = true;
}

bool TUniRadioGroup::ApplyValue(const json& value) {
    auto it = value.find("index");
    if (it == value.end() || !it->is_number_integer()) return false;
    int index = it->get<int>();
    // -1 is allowed and means that no choice is marked. Any other index must name an item, or the
    // former choice stays.
    if (index < -1 || index >= int(Items->size())) return false;
    ItemIndex = index;
    return true;
}

bool TUniRadioGroup::HandlesEvent(std::string_view type) const { return type == "change" && OnClick; }
void TUniRadioGroup::HandleEvent(const TUiEvent&) { OnClick(); }

// ---- button ------------------------------------------------------------------------------

TUniButton::TUniButton(TUniControl& parent, std::string name) : TUniControl(parent, "button", std::move(name)) {
    Width = 90;
    Height = 28;
}

void TUniButton::SetDropdownMenu(TUniPopupMenu* menu) {
    // Only the address is kept, and Describe reads the menu's Id through it, so the menu must
    // outlive the button or be replaced here first. A null pointer turns the button back into a
    // plain one.
    dropdown_ = menu;
    Touch();
}

void TUniButton::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["caption"] = Caption();
    if (!Picture->empty()) p["picture"] = Picture();
    if (MirrorPictureInRtl) p["mirror"] = true;
    if (Default) p["default"] = true;
    if (Cancel) p["cancel"] = true;
    if (dropdown_) p["dropdown"] = dropdown_->Id();
}

// With a menu attached, a click is not taken as an event, so OnClick and ModalResult are not used
// on that path.
bool TUniButton::HandlesEvent(std::string_view type) const { return type == "click" && !dropdown_; }

void TUniButton::HandleEvent(const TUiEvent&) { Click(); }

void TUniButton::Click() {
    // Read before the callback runs, so a change that OnClick makes to ModalResult counts from the
    // next click on.
    TModalResult result = ModalResult;
    detail::TSessionCore::Of(*this).CheckClick(*this);
    if (OnClick) OnClick();
    // Comes last, so it replaces a result that OnClick may have set on the form. If CheckClick or
    // OnClick throws, this line is not reached and the form gets no result from the button.
    if (result != mrNone) OwnerForm().SetModalResult(result);
}

std::optional<TShortcut> TUniButton::Shortcut() const {
    // The caption decides first. The hint is tried only when the caption names no shortcut.
    if (auto named = TShortcut::Named(Caption())) return named;
    return TShortcut::Named(Hint());
}

// ---- tab pages ---------------------------------------------------------------------------

TUniPageControl::TUniPageControl(TUniControl& parent, std::string name)
    : TUniControl(parent, "pages", std::move(name)) {}

TUniTabSheet& TUniPageControl::AddPage(std::string caption, std::string name) {
    auto& page = Add<TUniTabSheet>(std::move(name));
    page.Caption = std::move(caption);
    return page;
}

// Picks the tab sheets out of the child controls and keeps their order. The page indexes in this
// class refer to this list, hidden tabs included.
std::vector<TUniTabSheet*> TUniPageControl::Pages() const {
    std::vector<TUniTabSheet*> pages;
    for (TUniControl* c : Controls())
        if (auto* sheet = dynamic_cast<TUniTabSheet*>(c)) pages.push_back(sheet);
    return pages;
}

// The chosen page counts only while its tab is visible; otherwise the first visible tab stands in.
// activeId_ is left as it is, so the chosen page comes back once its tab is shown again. The
// result is null when no tab is visible.
TUniTabSheet* TUniPageControl::ActivePage() const {
    auto pages = Pages();
    for (TUniTabSheet* p : pages)
        if (p->Id() == activeId_ && p->TabVisible) return p;
    for (TUniTabSheet* p : pages)
        if (p->TabVisible) return p;
    return nullptr;
}

int TUniPageControl::ActivePageIndex() const {
    auto pages = Pages();
    TUniTabSheet* active = ActivePage();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == active) return int(i);
    return -1;
}

// Does not call OnChange: that callback runs only for a switch made by the user, in HandleEvent.
void TUniPageControl::SetActivePage(TUniTabSheet& page) {
    activeId_ = page.Id();
    Touch();
}

void TUniPageControl::SetActivePageIndex(int index) {
    auto pages = Pages();
    // An index out of range is ignored and the active page stays.
    if (index >= 0 && index < int(pages.size())) SetActivePage(*pages[index]);
}

bool TUniPageControl::ChildShowing(const TUniControl& child) const { return &child == ActivePage(); }

void TUniPageControl::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    TUniTabSheet* active = ActivePage();
    p["active"] = active ? active->Id() : 0;
}

bool TUniPageControl::HandlesEvent(std::string_view type) const { return type == "tab"; }

void TUniPageControl::HandleEvent(const TUiEvent& event) {
    int id = event.Int("page");
    for (TUniTabSheet* page : Pages())
        if (page->Id() == id && page->TabVisible && page->Visible && page->Enabled) {
            // Has to be worked out before SetActivePage, after which the page would already be the
            // active one and OnChange would never run.
            bool changed = page != ActivePage();
            SetActivePage(*page);
            if (changed && OnChange) OnChange();
            return;
        }
}

TUniTabSheet::TUniTabSheet(TUniControl& pageControl, std::string name)
    : TUniControl(pageControl, "tab", std::move(name)) {
    Align = alClient;
}

void TUniTabSheet::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["caption"] = Caption();
    if (!TabVisible) p["tabhidden"] = true;
}

// ---- image and PDF frame -------------------------------------------------------------------

namespace {
// Tells the kind of picture from its first bytes, so a misleading file name does not matter. An
// empty result means that it is none of the four known kinds.
std::string SniffPicture(const std::string& b) {
    auto starts = [&](std::string_view sig) { return b.size() >= sig.size() && b.compare(0, sig.size(), sig) == 0; };
    if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
    if (starts("\xff\xd8\xff")) return "image/jpeg";
    if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
    if (starts("BM")) return "image/bmp";
    return {};
}
}  // namespace

TUniImage::TUniImage(TUniControl& parent, std::string name) : TUniControl(parent, "image", std::move(name)) {}

bool TUniImage::LoadFromFile(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are, where a text mode could translate line ends and
    // damage the picture.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ClearPicture();
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    // An empty file leaves an empty string here, which matches no signature, so the picture is
    // cleared and false returned.
    return SetPicture(s.str());
}

bool TUniImage::SetPicture(std::string bytes) {
    return SetSharedPicture(std::make_shared<const std::string>(std::move(bytes)));
}

// Lets several images use one buffer without copying it; the const type keeps them from changing
// it for each other. Bytes that are null or of an unknown kind clear the former picture instead of
// leaving it.
bool TUniImage::SetSharedPicture(std::shared_ptr<const std::string> bytes) {
    std::string mime = bytes ? SniffPicture(*bytes) : std::string();
    if (mime.empty()) {
        ClearPicture();
        return false;
    }
    bytes_ = std::move(bytes);
    mime_ = std::move(mime);
    ++version_;
    Touch();
    return true;
}

void TUniImage::ClearPicture() {
    // Without a picture there is nothing to clear, so the version stays and the control is not
    // touched.
    if (!bytes_) return;
    bytes_.reset();
    mime_.clear();
    // The count goes up on clearing too and is not reset, so a later picture does not get the
    // address of an earlier one.
    ++version_;
    Touch();
}

const std::string& TUniImage::PictureBytes() const {
    // The method returns a reference, so an image without a picture needs an empty string that
    // outlives the call.
    static const std::string none;
    return bytes_ ? *bytes_ : none;
}

void TUniImage::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    // The version is part of the address, so a new picture under the same Id gets a new address
    // and the browser does not show its cached copy of the old one.
    if (bytes_) p["src"] = "/ui/img/" + std::to_string(Id()) + "?v=" + std::to_string(version_);
    p["fit"] = Fit == pfStretch ? "stretch" : Fit == pfProportional ? "contain" : "none";
    if (Center) p["center"] = true;
    if (OnClick) p["click"] = true;
}

bool TUniImage::HandlesEvent(std::string_view type) const { return type == "click" && OnClick; }
void TUniImage::HandleEvent(const TUiEvent&) { OnClick(); }

TUniPdfFrame::TUniPdfFrame(TUniControl& parent, std::string name) : TUniControl(parent, "pdf", std::move(name)) {}

bool TUniPdfFrame::ShowFile(const std::filesystem::path& file) {
    auto& core = detail::TSessionCore::Of(*this);
    std::string token = core.ServeFile(file, file.filename().string(), true);
    // Without a token nothing has been changed yet, so the frame goes on showing its former file.
    if (token.empty()) return false;
    file_ = file;
    url_ = "/ui/file/" + token;
    Touch();
    return true;
}

bool TUniPdfFrame::PrintFile(const std::filesystem::path& file) {
    if (!ShowFile(file)) return false;
    // A count and not a flag, so that printing the same file twice gives two different
    // descriptions. It goes up only after ShowFile has succeeded, and Clear does not reset it.
    ++prints_;
    return true;
}

void TUniPdfFrame::Clear() {
    file_.clear();
    url_.clear();
    Touch();
}

void TUniPdfFrame::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["src"] = url_;
    if (prints_ > 0) p["print"] = prints_;
}

// ---- upload, progress, timer ---------------------------------------------------------------

TUniFileUpload::TUniFileUpload(TUniControl& parent, std::string name) : TUniControl(parent, "upload", std::move(name)) {
    Height = 32;
    Width = 300;
    // The language is taken from the session once, at construction. Later changes to the texts go
    // through SetTexts.
    bool ar = parent.Session().RTL();
    Texts = ar ? TUploadTexts{"تحميل",        "اختيار", "الغاء",          "من فضلك اختر الملف", "من فضلك الانتظار",
                              "جارى الاجراء", "تحميل",  "خطأ فى التحميل", "جارى التحميل"}
               : TUploadTexts{"Upload",        "Browse", "Cancel",       "Please Select a File", "Please Wait",
                              "Processing...", "Upload", "Upload Error", "Uploading..."};
}

void TUniFileUpload::SetTexts(TUploadTexts texts) {
    Texts = std::move(texts);
    Touch();
}

void TUniFileUpload::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["maxsize"] = uint64_t(MaxFileSize);
    p["ext"] = Extensions();
    // The nested pairs make a JSON object, because each one starts with a string. The keys are
    // fixed names, while the values are in the user's language.
    p["texts"] = json{{"title", Texts.Title},   {"browse", Texts.Browse},     {"cancel", Texts.Cancel},
                  {"nofile", Texts.NoFile}, {"wait", Texts.PleaseWait},   {"processing", Texts.Processing},
                  {"upload", Texts.Upload}, {"error", Texts.UploadError}, {"uploading", Texts.Uploading}};
}

TUniProgressBar::TUniProgressBar(TUniControl& parent, std::string name)
    : TUniControl(parent, "progress", std::move(name)) {
    Height = 18;
}

void TUniProgressBar::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["min"] = int(Min);
    p["max"] = int(Max);
    p["pos"] = int(Position);
}

TUniTimer::TUniTimer(TUniControl& parent, std::string name) : TUniControl(parent, "timer", std::move(name)) {
    // A new timer stands still until Start is called.
    Enabled = false;
}

void TUniTimer::Start() {
    // Goes up even when the timer is already enabled, so a second Start still changes the
    // description and can be told from a timer that simply keeps running.
    ++generation_;
    Enabled = true;
    Touch();
}

void TUniTimer::Stop() { Enabled = false; }

void TUniTimer::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["interval"] = int(Interval);
    p["gen"] = generation_;
    if (!RunOnce) p["repeat"] = true;
}

// A timer is disabled while it waits for nothing; its tick is accepted only while enabled,
// which Usable() already checks.
bool TUniTimer::HandlesEvent(std::string_view type) const { return type == "timer"; }

void TUniTimer::HandleEvent(const TUiEvent&) {
    // Disabled before the callback, so that OnTimer can call Start to run the timer once more. In
    // the other order, this line would undo that Start.
    if (RunOnce) Enabled = false;
    if (OnTimer) OnTimer();
}

}  // namespace tallyra::ui
