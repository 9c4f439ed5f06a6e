/*
 * Keeps the server's tree of controls and reads the keys and text typed into them. A control joins
 * its parent's child list and the session when constructed and leaves both when destroyed; in
 * between it passes its touch, focus, refresh and release requests to the session. Walks up the
 * parents answer which form a control sits on and whether the user can see or use it, and a walk
 * down finds a control by name. The key half turns key names into codes, reads the shortcut in a
 * caption's brackets and matches it to a key event, and judges text against a filter, wording the
 * refusal when it does not pass.
 */
#include "platform/ui/Control.h"

#include <algorithm>
#include <cctype>

#include "platform/rtl/Text.h"
#include "platform/ui/Description.h"
#include "platform/ui/SessionCore.h"

namespace tallyra::ui {

// A friend of the class, so that code outside it can reach the protected Touch.
void TouchControl(TUniControl* control) { control->Touch(); }

// The parent is kept as a bare pointer and must outlive the child. Among a form's members a parent
// is therefore declared before its children, as members are destroyed in reverse order.
TUniControl::TUniControl(TUniControl& parent, std::string_view type, std::string name)
    : session_(parent.session_), parent_(&parent), type_(type), name_(std::move(name)) {
    Attach();
}

TUniControl::TUniControl(TUniSession& session, std::string_view type, std::string name)
    : session_(&session), parent_(nullptr), type_(type), name_(std::move(name)) {
    Attach();
}

// Runs inside the base constructor: the derived part does not exist yet, so a virtual call made on
// the control during Register would reach the base's version.
void TUniControl::Attach() {
    if (parent_) parent_->children_.push_back(this);
    detail::TSessionCore::Of(*session_).Register(*this);
}

TUniControl::~TUniControl() {
    // Owned children go first, while this control is still registered and its child list alive:
    // each one's destructor erases itself from that list.
    owned_.clear();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    detail::TSessionCore::Of(*session_).Unregister(*this);
}

// The cast holds because a control without a parent is a form; the constructor taking a session is
// meant for forms alone.
TUniForm& TUniControl::OwnerForm() const {
    const TUniControl* c = this;
    while (c->parent_) c = c->parent_;
    return static_cast<TUniForm&>(const_cast<TUniControl&>(*c));
}

// Searches depth first: a child is tested, then everything below it, then its next sibling. With
// two controls of one name, a grandchild under the first child wins over the second child.
TUniControl* TUniControl::FindControl(std::string_view name) const {
    std::string wanted = UpperAscii(TrimCopy(name));
    for (TUniControl* child : children_) {
        if (UpperAscii(TrimCopy(child->name_)) == wanted) return child;
        if (TUniControl* found = child->FindControl(name)) return found;
    }
    return nullptr;
}

void TUniControl::SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

void TUniControl::SetFocus() { detail::TSessionCore::Of(*session_).Focus(id_); }

void TUniControl::Touch() {
    // A control already marked is not handed over again. The flag is only read here, not set.
    if (!touched_) detail::TSessionCore::Of(*session_).Touch(*this);
}

void TUniControl::WantRefresh() { detail::TSessionCore::Of(*session_).WantRefresh(*this); }

bool TUniControl::Showing() const {
    for (const TUniControl* c = this; c; c = c->parent_) {
        // released_ is tested apart from Visible, so setting Visible again does not bring back a
        // control marked as released.
        if (!c->Visible || c->released_) return false;
        // Each parent on the way up is asked about the child the walk came from, not about the
        // control it started at, so a control deep inside a tab page hides with its page.
        if (c->parent_ && !c->parent_->ChildShowing(*c)) return false;
    }
    return true;
}

bool TUniControl::Usable() const {
    if (!Showing()) return false;
    for (const TUniControl* c = this; c; c = c->parent_)
        if (!c->Enabled) return false;
    // While a modal form is on top, only controls on that very form are usable; without one, every
    // form's are.
    TUniForm* top = detail::TSessionCore::Of(*session_).TopModal();
    return top == nullptr || top == &OwnerForm();
}

void TUniControl::Release() {
    // Hidden at once, so Showing and Usable already answer false for the rest of the event, before
    // the control is freed.
    Visible = false;
    detail::TSessionCore::Of(*session_).Release(*this);
}

void TUniControl::ReleaseChildren() {
    // Goes through owned_, not children_: controls that are members of a form class stay.
    for (auto& child : owned_) child->Release();
}

// Position and size are written every time, the rest only when it differs from its default, so a
// missing key means the default. A new property needs the same reading on the browser's side.
void TUniControl::Describe(TDescription& p) const {
    if (!name_.empty()) p["name"] = name_;
    p["x"] = int(Left);
    p["y"] = int(Top);
    p["w"] = int(Width);
    p["h"] = int(Height);
    if (Align != alNone) p["align"] = int(Align());
    if (Anchors != akDefault) p["anch"] = unsigned(Anchors);
    if (!Visible) p["hidden"] = true;
    if (!Enabled) p["disabled"] = true;
    if (!Hint->empty()) p["hint"] = Hint();
    if (Color != clDefault) p["color"] = detail::CssColor(Color);
    if (HoverColor != clDefault) p["hcolor"] = detail::CssColor(HoverColor);
    if (FontColor != clDefault) p["fcolor"] = detail::CssColor(FontColor);
    if (FontSize > 0) p["fsize"] = int(FontSize);
    if (FontBold) p["bold"] = true;
}

// A key filter as the browser reads it.
void TUniControl::DescribeKeyFilter(TDescription& p, const char* key, const TKeyFilter& f) {
    switch (f.Kind) {
        case TKeyFilterKind::Any: return;
        case TKeyFilterKind::Digits: p[key] = "digits"; return;
        case TKeyFilterKind::Integer: p[key] = "int"; return;
        case TKeyFilterKind::Float: p[key] = "float"; return;
        case TKeyFilterKind::Chars: p[key] = nlohmann::json{{"only", f.Chars}}; return;
        case TKeyFilterKind::NotChars: p[key] = nlohmann::json{{"not", f.Chars}}; return;
    }
}

// The base refuses every value and handles no event; a control that takes input overrides these.
bool TUniControl::ApplyValue(const nlohmann::json&) { return false; }

void TUniControl::HandleEvent(const detail::TUiEvent&) {}

bool TUniControl::HandlesEvent(std::string_view) const { return false; }

// ---- keys and key filters -------------------------------------------------------------

bool TKeyEvent::Is(std::string_view key) const { return SameText(Key, key); }

// Gives 0 for a key it does not know. Letters give their capital's code, so "a" and "A" are both
// 65, and digits their own character code.
int TKeyEvent::CodeOf(std::string_view key) {
    static const std::pair<const char*, int> named[] = {
        {"Backspace", 8}, {"Tab", 9},         {"Enter", 13},     {"Shift", 16},     {"Control", 17},
        {"Alt", 18},      {"Escape", 27},     {"Space", 32},     {"PageUp", 33},    {"PageDown", 34},
        {"End", 35},      {"Home", 36},       {"ArrowLeft", 37}, {"ArrowUp", 38},   {"ArrowRight", 39},
        {"ArrowDown", 40}, {"Insert", 45},    {"Delete", 46}};
    for (auto& [name, code] : named)
        if (SameText(key, name)) return code;
    if (key.size() >= 2 && (key[0] == 'F' || key[0] == 'f')) {
        int n = 0;
        for (char c : key.substr(1)) {
            if (c < '0' || c > '9') return 0;
            n = n * 10 + (c - '0');
        }
        // "F12" makes n 1, then 12, and gives 123; F1 to F24 fill 112 to 135, the range
        // TShortcut::Named tests for.
        if (n >= 1 && n <= 24) return 111 + n;
    }
    if (key.size() == 1) {
        char c = key[0];
        if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    }
    return 0;
}

// Judges characters, not whether a number is complete: empty text passes every kind, and "-" alone
// passes Integer and Float, as it must while a number is being typed.
bool TKeyFilter::Accepts(std::string_view text) const {
    // Compared in UTF-16 because an Arabic letter is several bytes in UTF-8, and single bytes of
    // it could match parts of other letters.
    std::u16string s = Utf8ToUtf16(text);
    std::u16string chars = Utf8ToUtf16(Chars);
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    switch (Kind) {
        case TKeyFilterKind::Any: return true;
        case TKeyFilterKind::Digits: return std::all_of(s.begin(), s.end(), isDigit);
        case TKeyFilterKind::Integer:
        case TKeyFilterKind::Float: {
            bool point = false;
            for (size_t i = 0; i < s.size(); ++i) {
                char16_t c = s[i];
                if (isDigit(c)) continue;
                if (c == u'-' && i == 0) continue;
                // Only the first point passes: "-1.5" is taken as Float, "1.2.3" fails at its
                // second point.
                if (c == u'.' && Kind == TKeyFilterKind::Float && !point) {
                    point = true;
                    continue;
                }
                return false;
            }
            return true;
        }
        case TKeyFilterKind::Chars:
            return std::all_of(s.begin(), s.end(), [&](char16_t c) { return chars.find(c) != std::u16string::npos; });
        case TKeyFilterKind::NotChars:
            return std::none_of(s.begin(), s.end(), [&](char16_t c) { return chars.find(c) != std::u16string::npos; });
    }
    return true;
}

// Reads the last bracketed part of a caption: "Save [Ctrl+S]" sets Ctrl, leaves "S" and gives the
// key "s". Modifiers are optional and may come in any order; an unknown modifier or key gives no
// shortcut at all.
std::optional<TShortcut> TShortcut::Named(std::string_view text) {
    const size_t open = text.rfind('[');
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = text.find(']', open);
    if (close == std::string_view::npos) return std::nullopt;
    TShortcut shortcut;
    std::string_view rest = text.substr(open + 1, close - open - 1);
    for (;;) {
        const size_t plus = rest.find('+');
        // A plus at the very end is left to the key instead of splitting off an empty one.
        if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
        const std::string modifier = TrimCopy(rest.substr(0, plus));
        if (SameText(modifier, "Ctrl")) shortcut.Ctrl = true;
        else if (SameText(modifier, "Alt")) shortcut.Alt = true;
        else if (SameText(modifier, "Shift")) shortcut.Shift = true;
        else return std::nullopt;
        rest.remove_prefix(plus + 1);
    }
    const std::string key = TrimCopy(rest);
    // Maps a caption's short names to the browser's key names, which Matches compares with the
    // event's key.
    static const std::pair<const char*, const char*> names[] = {
        {"Del", "Delete"}, {"Delete", "Delete"}, {"Esc", "Escape"}, {"Escape", "Escape"}, {"Enter", "Enter"},
        {"Ins", "Insert"}, {"Insert", "Insert"}, {"Home", "Home"},  {"End", "End"},       {"Tab", "Tab"}};
    for (const auto& [name, browser] : names)
        if (SameText(key, name)) {
            shortcut.Key = browser;
            return shortcut;
        }
    // The cast matters: std::isalnum is undefined for a negative char, which a byte of non-ASCII
    // text can be.
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
        shortcut.Key = std::string(1, char(std::tolower(static_cast<unsigned char>(key[0]))));
        return shortcut;
    }
    if (TKeyEvent::CodeOf(key) >= 112 && TKeyEvent::CodeOf(key) <= 135) {
        shortcut.Key = "F" + key.substr(1);
        return shortcut;
    }
    return std::nullopt;
}

// Ctrl and Alt must agree exactly. Shift is disregarded for a one-character key, but tells F5 from
// Shift+F5.
bool TShortcut::Matches(const TKeyEvent& key) const {
    return key.Is(Key) && key.Ctrl == Ctrl && key.Alt == Alt && (key.Shift == Shift || Key.size() == 1);
}

// Modifiers come in a fixed order whatever the caption's: "[Shift+Ctrl+Del]" reads
// "Ctrl+Shift+Delete".
std::string TShortcut::Text() const {
    return std::string(Ctrl ? "Ctrl+" : "") + (Alt ? "Alt+" : "") + (Shift ? "Shift+" : "") + Key;
}

std::string ReadTyped(TTypedAs typed, std::string_view text) {
    switch (typed) {
        case TTypedAs::Number: return TypedNumberText(text);
        case TTypedAs::Digits: return LatinDigits(text);
        case TTypedAs::Text: break;
    }
    return std::string(text);
}

bool TKeyFilter::TakesNumber() const {
    return Kind == TKeyFilterKind::Digits || Kind == TKeyFilterKind::Integer || Kind == TKeyFilterKind::Float;
}

// A character list counts as soon as it holds one digit, such as "0123456789/"; a list of
// forbidden characters never does.
bool TKeyFilter::TakesDigits() const {
    return TakesNumber() || (Kind == TKeyFilterKind::Chars && Chars.find_first_of("0123456789") != std::string::npos);
}

std::string KeyFilterRefusalText(const TKeyFilter& filter, std::string_view typed, bool rtl) {
    const bool one = CharacterCount(typed) == 1;
    // A long paste is named by its beginning.
    const std::u16string wide = Utf8ToUtf16(typed);
    // Cut in UTF-16 units, since a cut at a UTF-8 byte could fall inside an Arabic letter.
    const std::string shown = wide.size() > 40 ? Utf16ToUtf8(wide.substr(0, 40)) + "..." : std::string(typed);
    // A decimal point where only whole numbers go: said as such, so that "2.5" is never
    // mistaken for 25.
    const bool point = typed.find('.') != std::string_view::npos || typed.find("\xd9\xab") != std::string_view::npos;
    // Returns before the general wording. Float is left out because it takes a point; a second one
    // gets its "number only" sentence.
    if (point && (filter.Kind == TKeyFilterKind::Digits || filter.Kind == TKeyFilterKind::Integer))
        return rtl ? "هذا الحقل يقبل الأعداد الصحيحة فقط: لا تُكتب فيه فاصلة عشرية."
                   : "This box takes whole numbers only: a decimal point cannot be typed here.";
    std::string what;
    switch (filter.Kind) {
        case TKeyFilterKind::Digits:
            what = rtl ? "هذا الحقل يقبل الأرقام من 0 إلى 9 فقط." : "This box takes the digits 0 to 9 only.";
            break;
        case TKeyFilterKind::Integer:
            what = rtl ? "هذا الحقل يقبل عدداً صحيحاً فقط." : "This box takes a whole number only.";
            break;
        case TKeyFilterKind::Float:
            what = rtl ? "هذا الحقل يقبل رقماً فقط." : "This box takes a number only.";
            break;
        case TKeyFilterKind::Chars:
            what = rtl ? "هذا الحقل يقبل هذه الرموز فقط: " + filter.Chars
                       : "This box takes only these characters: " + filter.Chars;
            break;
        case TKeyFilterKind::NotChars:
        // Accepts refuses nothing for Any, so this case only completes the switch.
        case TKeyFilterKind::Any:
            what = rtl ? "هذا الحقل لا يقبل الرموز: " + filter.Chars : "This box does not take the characters: " + filter.Chars;
            break;
    }
    if (one) return rtl ? "لا يُكتب «" + shown + "» هنا. " + what : "\"" + shown + "\" cannot be typed here. " + what;
    return rtl ? "لا يؤخذ النص «" + shown + "» هنا. " + what : "The text \"" + shown + "\" cannot be taken here. " + what;
}

}  // namespace tallyra::ui
