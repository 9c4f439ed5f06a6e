/*
 * Gives the edit boxes fixed sizes, state colours and number checks, and makes a label follow the
 * form's direction. Text typed into a typed edit passes a key filter first and the full check when
 * the box is left; the caller's OnExit runs only after that check. The As... readers do not depend
 * on it and turn unreadable text into 0. The label's setters and its Refresh all go through
 * Rebind, which decides the field to show.
 */
#include "lib/Tx11Controls.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "lib/IntegerText.h"
#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Description.h"
#include "platform/ui/Form.h"

namespace tallyra {

namespace {

// The whole text must be a number: strtod stops at the "a" of "1a", short of the end, so the text
// is refused. A value too large for a double becomes infinite and is refused as well.
std::optional<double> ReadNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

int FixedSizeWidth(int fixedSize) { return fixedSize >= 1 && fixedSize <= 6 ? 101 + (fixedSize - 1) * 104 : 0; }

// A step outside 1 to 6 is remembered but leaves the width alone; the height is set in either
// case.
void Tx11EditLook::SetFixedSize(int fixedSize) {
    fixedSize_ = fixedSize;
    if (int w = FixedSizeWidth(fixedSize)) edit_.Width = w;
    edit_.Height = kHeight;
}

void Tx11EditLook::SetEnabledLook(bool enabled) {
    edit_.Enabled = enabled;
    edit_.Color = enabled ? _ColorEnabled : _ColorDisabled;
}

void Tx11EditLook::DescribeSize(ui::TDescription& p) const {
    // The step's width whatever the layout gave the box.
    if (int w = FixedSizeWidth(fixedSize_)) p["w"] = w;
    p["h"] = kHeight;
}

Tx11Edit::Tx11Edit(ui::TUniControl& parent, std::string name)
    : ui::TUniEdit(parent, std::move(name)), Tx11EditLook(static_cast<ui::TUniCustomEdit&>(*this)) {
    Color = _ColorEnabled;
    SetFixedSize(1);
    // This class's OnExit hides the base's event of the same name, so the base's must be named in
    // full. Assigning the plain name would fill the caller's handler and the check would never
    // run.
    ui::TUniEdit::OnExit = [this] {
        if (!ValidNumber()) {
            SetFocus();
            // In the language of the form the user types in.
            ShowError(OwnerForm().RTL ? "الرقم غير صحيح." : "Incorrect number.");
            return;
        }
        if (OnExit) OnExit();
    };
}

// The filter works key by key and lets a lone "-" through, so ValidNumber is still needed on
// leaving.
void Tx11Edit::Set_DataEntry(TxDataEntry entry) {
    dataEntry_ = entry;
    KeyFilter = entry == DeInteger ? ui::TKeyFilter::Integer()
                : entry == DeFloat ? ui::TKeyFilter::Float()
                                   : ui::TKeyFilter{};
}

bool Tx11Edit::ValidNumber() const {
    const std::string& text = Text;
    if (IsBlank(text)) return true;
    switch (dataEntry_) {
        case DeInteger:
            return ReadInteger(text).has_value();
        case DeFloat:
            return ReadNumber(text).has_value();
        default:
            return true;
    }
}

int64_t Tx11Edit::AsInteger() const { return ReadInteger(TrimCopy(Text())).value_or(0); }

double Tx11Edit::AsFloat() const { return ReadNumber(TrimCopy(Text())).value_or(0); }

TDateTime Tx11Edit::AsDate() const {
    std::vector<std::string> parts = SplitText(TrimCopy(Text()), '/');
    if (parts.size() != 3) return 0;
    auto part = [&](int i) { return ReadInteger32(parts[size_t(i)]).value_or(0); };
    // The text runs day, month, year and EncodeDate takes the reverse: "3/7/2019" becomes
    // EncodeDate(2019, 7, 3).
    return EncodeDate(part(2), part(1), part(0)).value_or(0);
}

void Tx11Edit::SetInteger(int64_t value) { Text = std::to_string(value); }

void Tx11Edit::SetFloat(double value) {
    if (!std::isfinite(value)) {
        Text = "#Error#";
        return;
    }
    // 15 significant digits show 0.1 as "0.1" without the binary remainder; from 1e+15 on the text
    // has an exponent.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    Text = buffer;
}

void Tx11Edit::SetDate(TDateTime value) {
    if (value == 0) {
        Text = "";
        return;
    }
    std::optional<TDateParts> d = DecodeDate(value);
    if (!d) {
        Text = "#Error#";
        return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d->day, d->month, d->year);
    Text = buffer;
}

void Tx11Edit::Describe(ui::TDescription& p) const {
    ui::TUniEdit::Describe(p);
    // This comes after the base's description so that the fixed width and height replace the
    // layout's.
    DescribeSize(p);
}

Tx11dbEdit::Tx11dbEdit(ui::TUniControl& parent, std::string name)
    : ui::TUniEdit(parent, std::move(name)), Tx11EditLook(static_cast<ui::TUniCustomEdit&>(*this)) {
    Color = _ColorEnabled;
    SetFixedSize(1);
}

void Tx11dbEdit::Describe(ui::TDescription& p) const {
    ui::TUniEdit::Describe(p);
    DescribeSize(p);
}

Tx11dbText::Tx11dbText(ui::TUniControl& parent, std::string name) : ui::TUniLabel(parent, std::move(name)) {
    Width = 101;
    Height = 21;
    WantRefresh();
}

void Tx11dbText::SetDataSource(ui::TUiDataSource* source) {
    source_ = source;
    // Without this, Rebind would find the same field name already bound and never bind it to the
    // new source.
    bound_.clear();
    if (!source_) Caption = "";
    Rebind();
}

void Tx11dbText::Set_DataField_a(std::string field) {
    fieldA_ = std::move(field);
    Rebind();
}

void Tx11dbText::Set_DataField_e(std::string field) {
    fieldE_ = std::move(field);
    Rebind();
}

void Tx11dbText::Rebind() {
    if (!source_) return;
    bool rtl = OwnerForm().RTL;
    // If the name for the form's direction is blank, the present binding stays. With only fieldA_
    // set, a left-to-right form that has nothing bound yet stays unbound.
    const std::string& wanted = rtl && !TrimCopy(fieldA_).empty()    ? fieldA_
                                : !rtl && !TrimCopy(fieldE_).empty() ? fieldE_
                                                                     : bound_;
    if (wanted.empty() || wanted == bound_) return;
    bound_ = wanted;
    BindField(*source_, bound_);
}

void Tx11dbText::Refresh() {
    // The form's direction may have changed since the names were set (the form set-up
    // runs after its controls are made).
    Rebind();
    if (source_ && !bound_.empty()) ui::TUniLabel::Refresh();
}

}  // namespace tallyra
