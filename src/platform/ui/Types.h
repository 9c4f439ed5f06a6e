#pragma once
// Small types shared by the widgets: alignment, anchors, colours, dialog results, keys and
// key filters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallyra::ui {

// Docking inside the parent, as forms are designed: top and bottom bars, side bars, and one
// control filling what is left. Right-to-left forms mirror the result.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Edges whose distance to the parent stays fixed when the parent is resized.
enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
inline constexpr unsigned akDefault = akLeft | akTop;
inline constexpr unsigned akAll = akLeft | akTop | akRight | akBottom;

enum TTextAlign { taLeftJustify, taRightJustify, taCenter };

// Colour as red + green*256 + blue*65536; clDefault leaves the theme's colour.
using TColor = int32_t;
inline constexpr TColor clDefault = -1;
inline constexpr TColor clBlack = 0x000000, clNavy = 0x800000, clPurple = 0x800080, clGray = 0x808080,
                        clRed = 0x0000FF, clGreen = 0x008000, clBlue = 0xFF0000, clWhite = 0xFFFFFF,
                        clMaroon = 0x000080;

// Dialog and modal form results.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// A key pressed in a control whose OnKeyDown is set. Key is the browser's key name
// ("Enter", "Escape", " " is reported as "Space", "F2", "ArrowDown", "a"); KeyCode is the
// classic virtual key code (13 Enter, 27 Escape, 32 Space, 112 F1, 65 for "a" and "A").
struct TKeyEvent {
    std::string Key;
    int KeyCode = 0;
    bool Shift = false, Ctrl = false, Alt = false;
    int Row = -1, Col = -1;  // in a grid: the current row and the focused column
    bool Handled = false;    // set by a form's key preview to keep the key from the control

    bool Is(std::string_view key) const;
    static int CodeOf(std::string_view key);
};

// A key with its modifiers, as a caption names it: "[F12]", "[Ctrl+Del]", "[ESC]".
struct TShortcut {
    std::string Key;  // the browser's key name: "F12", "Delete", "Escape", "z"
    bool Shift = false, Ctrl = false, Alt = false;

    // The shortcut a text names in brackets, the last such ("Cancel [Ctrl+Z]"); none when
    // the brackets hold no key.
    static std::optional<TShortcut> Named(std::string_view text);
    bool Matches(const TKeyEvent& key) const;
    // As the browser compares it: "Ctrl+Delete", "F12", "Ctrl+z".
    std::string Text() const;
    bool operator==(const TShortcut&) const = default;
};

// Which characters a text box accepts. The browser drops other keys as they are typed and
// the server checks the whole text again before taking it.
enum class TKeyFilterKind {
    Any,
    Digits,   // 0-9 only
    Integer,  // digits and a leading minus
    Float,    // digits, one decimal point, a leading minus
    Chars,    // only the characters listed in Chars
    NotChars  // anything but the characters listed in Chars
};

struct TKeyFilter {
    TKeyFilterKind Kind = TKeyFilterKind::Any;
    std::string Chars;  // UTF-8, for Chars and NotChars

    static TKeyFilter Digits() { return {TKeyFilterKind::Digits, {}}; }
    static TKeyFilter Integer() { return {TKeyFilterKind::Integer, {}}; }
    static TKeyFilter Float() { return {TKeyFilterKind::Float, {}}; }
    static TKeyFilter Only(std::string chars) { return {TKeyFilterKind::Chars, std::move(chars)}; }
    static TKeyFilter AllBut(std::string chars) { return {TKeyFilterKind::NotChars, std::move(chars)}; }

    // True when the whole text could have been typed through the filter.
    bool Accepts(std::string_view text) const;
    // The filter takes one number (digits, a whole number, a decimal number): a pasted
    // thousands separator is dropped.
    bool TakesNumber() const;
    // The filter takes digits (a number, or a list of numbers such as "1,5-9").
    bool TakesDigits() const;
    bool operator==(const TKeyFilter&) const = default;
};

// What the text typed into a box or cell is read as. Digits: Arabic-Indic and Persian
// digits are the digits 0-9 (dates, lists of numbers). Number: also one number, whose
// thousands separators a paste may bring ("1,200").
enum class TTypedAs { Text, Digits, Number };
// A text typed into a box or cell as it is read there (LatinDigits, TypedNumberText).
std::string ReadTyped(TTypedAs typed, std::string_view text);

// Why a box or cell with this filter does not take `typed` (a character typed, or a text
// pasted), in the session's language: what the box takes instead.
std::string KeyFilterRefusalText(const TKeyFilter& filter, std::string_view typed, bool rtl);

}  // namespace tallyra::ui
