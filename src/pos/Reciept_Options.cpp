/*
 * Edits the receipt options and re-lays out the receipt report to match the roll width. The form
 * fills its boxes from the module's shared SetupData, and its three writing buttons all go through
 * ApplyReceiptWidth. That method checks the edit right, parses the width, places the objects of
 * report "443", saves that layout and only then saves the settings, stopping at the first step
 * that fails. The placing itself is a free function that works on a layout alone, so it needs
 * neither a form nor a session.
 */
#include "pos/Reciept_Options.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/AppSettings.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/ReportLoading.h"
#include "common/SessionServices.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "platform/report/Layout.h"
#include "platform/report/Report.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"
#include "shell/UserFlagBoxes.h"

namespace tallyra {

namespace {

// With nobody logged in the id is 0, and settings are then loaded and saved under 0.
int32_t SessionUserId() {
    const TSessionUser* user = CurrentSessionUser();
    return user ? user->UserInfo.User_ID : 0;
}

const TRegistrar registration([] {
    // The rights checks below pass the same "Reciept_Options" string, so its spelling must change
    // everywhere together or not at all.
    RegisterScreen("Reciept_Options", "Reciept Optrions", "خيارات الايصالات");
    RegisterScreen("Rep_506", "General information about companies", " معلومات عامة عن الشركات");
    RegisterProc("RecieptSetupOptions", [] { OpenRecieptOptions(); });
});

// Places across the usable width, as for right to left; None marks an object that is left
// untouched.
enum class TSlot { Full, LeftHalf, RightHalf, LeftTwoThirds, RightThird, Column1, Column2, Column3, LastColumn, None };

// The cash handed over and what returns took back sit with the card amount, the extra cost
// with the discount.
TSlot SlotOf(const std::string& name) {
    static const std::pair<const char*, TSlot> named[] = {
        {"mHeader1", TSlot::Full},        {"mHeader2", TSlot::Full},      {"mHeader3", TSlot::Full},
        {"mFooter1", TSlot::Full},        {"mFooter2", TSlot::Full},      {"mFooter3", TSlot::Full},
        {"mfTotal", TSlot::LeftHalf},     {"mfCredit", TSlot::LeftHalf},  {"mfDue", TSlot::LeftHalf},
        {"mfdate", TSlot::LeftHalf},      {"mfhTotal", TSlot::RightHalf}, {"mfhCredit", TSlot::RightHalf},
        {"mfhDue", TSlot::RightHalf},     {"mfTime", TSlot::RightHalf},   {"mfCasher", TSlot::LeftTwoThirds},
        {"mfhCasher", TSlot::RightThird}, {"mhTotal", TSlot::Column1},    {"mTotal", TSlot::Column1},
        {"mDisc", TSlot::Column1},        {"mhQty", TSlot::Column2},      {"mQty", TSlot::Column2},
        {"mhPrice", TSlot::Column3},      {"mPrice", TSlot::Column3},     {"mhItem", TSlot::LastColumn},
        {"mItem", TSlot::LastColumn},     {"mhDisc", TSlot::LastColumn},  {"mfCash", TSlot::LeftHalf},
        {"mfhCash", TSlot::RightHalf},    {"mExtra", TSlot::Column1},     {"mhExtra", TSlot::LastColumn},
        {"mfRejected", TSlot::LeftHalf},  {"mfhRejected", TSlot::RightHalf}};
    // A linear search with the first match winning; a name outside the table falls through to
    // None.
    for (const auto& [n, slot] : named)
        if (SameText(n, name)) return slot;
    return TSlot::None;
}

// Halves to even, as the positions are rounded.
double Even(double x) { return std::nearbyint(x); }

// Throws for a fraction: a top of 2.5 on mQty gives "'2.500000' is not a valid integer value
// (mQty.Top)". NaN differs from itself, so it throws too.
double WholeNumber(double v, const std::string& object, const char* what) {
    if (v != std::floor(v))
        throw std::runtime_error("'" + std::to_string(v) + "' is not a valid integer value (" + object + "." + what +
                                 ")");
    return v;
}

}  // namespace

std::optional<int> ParseReceiptWidth(std::string_view text) {
    const std::string t = TrimCopy(std::string(text));
    // Digits only, so a sign or an inner space is refused: "-80" and "8 0" both fail. The limit of
    // four characters also keeps std::stoi within int; leading zeros pass, so "0080" gives 80.
    if (t.empty() || t.size() > 4 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int width = std::stoi(t);
    if (width < 40 || width > 120) return std::nullopt;
    return width;
}

void LayoutReceiptPage(report::Layout& layout, int widthMm, bool rightToLeft) {
    if (layout.pages.empty()) throw std::runtime_error("The receipt layout has no page");
    report::ReportPage& page = layout.pages.front();
    // P: the roll in pixels at 96 per inch; K: its usable width.
    const double P = Even(widthMm * 96 * 0.03937007874015748), K = P - 20;
    page.setup.widthMm = widthMm;
    // The positions below already hold the 10 pixels kept free at each side, so page margins would
    // shift everything a second time.
    page.setup.marginLeft = page.setup.marginTop = page.setup.marginRight = page.setup.marginBottom = 0;
    // Worked for 80 mm: P = 302, K = 282, h = 141, t = 188, c1 = 53, c2 = 35. For 58 mm: P = 219,
    // K = 199, and h is 99.5 rounded to the even 100.
    const double h = Even(K / 2), t = Even(2 * K / 3), c1 = Even(3 * K / 16), c2 = Even(2 * K / 16);
    for (report::Band& band : page.bands)
        for (report::ReportObject& o : band.objects) {
            double left = 0, width = 0;
            // Lines take the full width whatever their name; only texts are looked up by name, and
            // other kinds are skipped.
            const TSlot slot = o.kind == report::ObjectKind::Line   ? TSlot::Full
                               : o.kind == report::ObjectKind::Text ? SlotOf(o.name)
                                                                    : TSlot::None;
            switch (slot) {
                case TSlot::Full:
                    left = 10, width = K;
                    break;
                case TSlot::LeftHalf:
                    left = 10, width = h;
                    break;
                case TSlot::RightHalf:
                    // The second box takes what is left of K rather than a rounded half, so the
                    // pair always fills the width: at 58 mm 100 + 99 = 199.
                    left = h + 10, width = K - h;
                    break;
                case TSlot::LeftTwoThirds:
                    left = 10, width = t;
                    break;
                case TSlot::RightThird:
                    left = t + 10, width = K - t;
                    break;
                case TSlot::Column1:
                    left = 10, width = c1;
                    break;
                case TSlot::Column2:
                    left = c1 + 10, width = c2;
                    break;
                case TSlot::Column3:
                    left = c1 + c2 + 10, width = c1;
                    break;
                case TSlot::LastColumn:
                    // Takes the remainder after the three rounded columns: at 58 mm 2 * 37 + 25 =
                    // 99, so it starts at 109 and is 100 wide.
                    left = 2 * c1 + c2 + 10, width = K - (2 * c1 + c2);
                    break;
                case TSlot::None:
                    // Continues the object loop, so an unplaced object skips the checks below as
                    // well.
                    continue;
            }
            // Only called for the throw; top and height themselves are never changed here.
            WholeNumber(o.bounds.top, o.name, "Top");
            WholeNumber(o.bounds.height, o.name, "Height");
            // Left to right: the same places mirrored inside the usable width.
            if (!rightToLeft) left = 20 + K - left - width;
            o.bounds.left = left;
            o.bounds.width = width;
        }
}

TRecieptOptions::TRecieptOptions(TUniMainModule& module) : ui::TUniForm(module, "Reciept_Options"), module_(module) {
    SetClientSize(460, 300);
    pnlButtons.SetBounds(0, 256, 460, 44);
    btnSave.SetBounds(10, 8, 90, 28);
    btnPreview.SetBounds(106, 8, 90, 28);
    btnDefault.SetBounds(202, 8, 90, 28);
    btnCancel.SetBounds(360, 8, 90, 28);
    int top = 10;
    for (auto [label, edit] : {std::pair{&lblWidth, &edWidth},
                               {&lblHeader1, &edHeader1},
                               {&lblHeader2, &edHeader2},
                               {&lblHeader3, &edHeader3},
                               {&lblFooter1, &edFooter1},
                               {&lblFooter2, &edFooter2},
                               {&lblFooter3, &edFooter3}}) {
        label->SetBounds(10, top + 2, 120, 22);
        edit->SetBounds(136, top, 310, 24);
        top += 34;
    }
    // Must follow the loop, which gave every box a width of 310.
    edWidth.Width = 70;
    edWidth.MaxLength = 4;
    edWidth.KeyFilter = ui::TKeyFilter::Digits();
    btnSave.OnClick = [this] { Save(); };
    btnPreview.OnClick = [this] { Preview(); };
    btnDefault.OnClick = [this] { Default(); };
    btnCancel.OnClick = [this] { Close(); };
    Setup.Caption(*this, "خيارات الايصالات", "Receipt options")
        .Caption(lblWidth, "عرض الإيصال :", "Receipt Width :")
        .Caption(lblHeader1, "رأس 1:", "Header 1:")
        .Caption(lblHeader2, "رأس 2:", "Header 2:")
        .Caption(lblHeader3, "رأس 3:", "Header 3:")
        .Caption(lblFooter1, "تذييل 1 :", "Footer 1 :")
        .Caption(lblFooter2, "تذييل 2 :", "Footer 2 :")
        .Caption(lblFooter3, "تذييل 3 :", "Footer 3 :")
        .Caption(btnSave, "حفظ", "Save")
        .Caption(btnCancel, "إلغاء", "Cancel")
        .Caption(btnPreview, "معاينة", "Preview")
        .Caption(btnDefault, "افتراضي", "Default");
    // Setup is handed over here, so the captions have to be in it by now.
    InitUniForm(*this, Setup, ui::bsDialog);
    CloseOnEscape(*this);
    LoadOptions();
}

void TRecieptOptions::LoadOptions() {
    module_.LoadSettings(SessionUserId());
    // Copied before any edit, as the baseline ApplyReceiptWidth hands to SaveSettings.
    shown_ = module_.SetupData;
    const TRecieptInfo& r = module_.SetupData.RecieptInfo;
    edWidth.Text = std::to_string(r.rWidth);
    edHeader1.Text = r.Header1;
    edHeader2.Text = r.Header2;
    edHeader3.Text = r.Header3;
    edFooter1.Text = r.Footer1;
    edFooter2.Text = r.Footer2;
    edFooter3.Text = r.Footer3;
    edWidth.SetFocus();
}

bool TRecieptOptions::ApplyReceiptWidth() {
    // Save and Preview write the settings and the layout too, as Default does.
    RequireWriteRight("Reciept_Options", "Edit");
    const std::optional<int> width = ParseReceiptWidth(edWidth.Text());
    if (!width) {
        edWidth.SetFocus();
        ShowMsg(this, SessionBiText("عرض الإيصال غير صحيح: عدد صحيح من المليمترات من 40 إلى 120.",
                                    "Invalid receipt width: a whole number of millimetres from 40 to 120."));
        return false;
    }
    // A local copy: if the layout step throws halfway, the partly moved objects are dropped with
    // it and nothing is saved.
    report::Report rep;
    if (!LoadReportFile(rep, "443")) return false;  // the loader has said why
    try {
        LayoutReceiptPage(rep.EditLayout(), *width, RTL());
    } catch (const std::exception& e) {
        ShowFailure(this, Name(), e);
        return false;
    }
    if (!SaveSessionLayout(rep)) {
        ShowMsg(this, SessionBiText("تعذر حفظ تصميم الإيصال.", "The receipt layout could not be saved."));
        return false;
    }
    // SetupData belongs to the module, not to this form, so the old values are kept to put back if
    // the save is refused.
    const TRecieptInfo before = module_.SetupData.RecieptInfo;
    TRecieptInfo& r = module_.SetupData.RecieptInfo;
    r.rWidth = *width;
    r.Header1 = edHeader1.Text();
    r.Header2 = edHeader2.Text();
    r.Header3 = edHeader3.Text();
    r.Footer1 = edFooter1.Text();
    r.Footer2 = edFooter2.Text();
    r.Footer3 = edFooter3.Text();
    // A refused save (its message shown) keeps the screen open and the record as it was.
    if (!module_.SaveSettings(SessionUserId(), &shown_)) {
        module_.SetupData.RecieptInfo = before;
        return false;
    }
    return true;
}

void TRecieptOptions::Save() {
    // On failure the form stays open with the entries as typed, ready to correct.
    if (ApplyReceiptWidth()) Close();
}

// Writes just as Save does; the result is ignored because the form stays open either way.
void TRecieptOptions::Preview() { ApplyReceiptWidth(); }

void TRecieptOptions::Default() {
    // Asked before the box is touched, so a refused user keeps the typed width. ApplyReceiptWidth
    // asks again on its own account.
    CheckEditPermission("Reciept_Options");
    // Only the width goes back to a default; the header and footer lines are saved as they stand
    // in the boxes.
    edWidth.Text = "80";
    ApplyReceiptWidth();
}

void OpenRecieptOptions() {
    // Without the Open right this returns before the form is requested.
    if (!HasPermission("Reciept_Options", "Open")) return;
    // Over the settings screen, which is modal.
    ShowAboveModal(UniMainModule().Form<TRecieptOptions>());
}

}  // namespace tallyra
