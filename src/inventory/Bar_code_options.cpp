/*
 * Edits the barcode label's placement in millimetres and keeps the text fields, the label layout
 * and the installation's settings in step. The table fields_ drives nearly every step: it ties
 * each edit to its settings member, its layout object and its place, and its order also fixes the
 * setting ids and the default values. Saving runs one way: check the fields, load the layout
 * afresh, write bounds in pixels, then store settings and layout together. ReadLabelLayout goes
 * the other way, from layout to fields to settings. Both previews share rep_ with these steps, so
 * a method that needs a certain layout loads it first.
 */
#include "inventory/Bar_code_options.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "common/AppSettings.h"
#include "common/DataFrTools.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/ReportLoading.h"
#include "lib/IntegerText.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Bar_code_options", "Barcode Options", "خيارات الباركود"); });

// The label settings' first id; the 30 rows follow in the order of the form's fields.
constexpr int kFirstSettingId = 217;
// The most millimetres a place, a size or the label takes.
constexpr int kMaxMm = 1000;

// The layout's objects, in the order of their settings.
struct TLabelObject {
    // An object of the layout is matched by this name, ignoring case, and by kind as well. The
    // titles serve twice, as row captions and in the messages that name a refused field.
    const char* name;
    report::ObjectKind kind;
    const char *titleA, *titleE;
};
// The index here is part of the stored format: object o owns fields 2 + o * 4 to 5 + o * 4, and
// setting ids count from there. Bar1 is index 2, so its left is field 10 and setting 217 + 10 =
// 227. A changed order would read old settings into the wrong objects.
constexpr std::array<TLabelObject, 7> kObjects = {{
    {"MName", report::ObjectKind::Text, "عنوان اسم الصنف", "Item name header"},
    {"MNameValue", report::ObjectKind::Text, "اسم الصنف", "Item name"},
    {"Bar1", report::ObjectKind::Barcode, "الباركود", "Barcode"},
    {"MSN", report::ObjectKind::Text, "رقم الصنف", "Item no."},
    {"MPriceHeader", report::ObjectKind::Text, "عنوان السعر", "Price header"},
    {"MCurrency", report::ObjectKind::Text, "العملة", "Currency"},
    {"MPriceValue", report::ObjectKind::Text, "السعر", "Price"},
}};
// Indexed by place, 0 left to 3 height, both for the column heads and for the field names in
// messages.
constexpr const char* kPlaceA[4] = {"من اليسار", "من الأعلى", "العرض", "الارتفاع"};
constexpr const char* kPlaceE[4] = {"Left", "Top", "Width", "Height"};

// "Default": the label's width and height, then each object's left, top, width, height.
constexpr std::array<int, 30> kDefaults = {100, 45, 3,  3, 30, 30, 23, 3,  30, 30, 23, 12, 72, 6,  3,
                                           23,  30, 30, 3, 33, 30, 30, 23, 33, 30, 30, 33, 33, 30, 30};

// A label size: a decimal number of millimetres above 0.
std::optional<Currency> ReadLabelSize(const std::string& text) {
    // 0 is refused here, unlike in ReadPlace. InitLabelOptions relies on that to recognise
    // settings that were never stored.
    const std::optional<Currency> mm = Currency::Parse(TypedNumberText(text));
    if (!mm || *mm <= Currency() || *mm > Currency(kMaxMm)) return std::nullopt;
    return mm;
}

// A place or size: a whole number of millimetres from 0 to 1000.
std::optional<int> ReadPlace(const std::string& text) {
    // 0 and 1000 pass, -1 and 1001 do not.
    const std::optional<int32_t> mm = ReadInteger32(TrimCopy(text));
    if (!mm || *mm < 0 || *mm > kMaxMm) return std::nullopt;
    return *mm;
}

// Goes through Currency rather than a whole number, so that a paper width such as 100.5 mm keeps
// its fraction.
std::string MmText(double mm) { return Currency::FromDouble(mm).ToString(); }

}  // namespace

// 23 mm is 86.93 pixels, so 87, and 87 pixels is 23.02 mm, so 23 again. A whole millimetre
// survives the trip because rounding moves it by at most half a pixel, about 0.13 mm.
int LabelMmToPixels(int mm) { return int(std::lround(mm * 96.0 / 25.4)); }
// Pixels do not survive the opposite trip: an object at 88 pixels reads as 23 mm and is written
// back at 87.
int LabelPixelsToMm(double pixels) { return int(std::lround(pixels * 25.4 / 96.0)); }

TBarcodeoptions::TBarcodeoptions(TUniMainModule& module) : ui::TUniForm(module, "Barcodeoptions"), module_(module) {
    StaffGate(*this);
    ui::TUniEdit* const places[7][4] = {
        {&txthzItemNameHeader, &txtverItemNameHeader, &txtWidthItemNameHeade, &txtHightItemNameHeader},
        {&txthzItemName, &txtVerItemName, &txtwidthItemName, &txtHightItemName},
        {&txthzBarcode, &txtVerBarcode, &txtWidthBarcode, &txtHightBarcode},
        {&txtHzItemNo, &txtVerItemNo, &txtWidthItemNo, &txtHightItemNo},
        {&txtHzItemPriceHeader, &txtverItemPriceheader, &txtWidthPriceH, &txtHightPriceH},
        {&txthzcurrency, &txtVerCurrency, &txtWidthCurrency, &txtHightCurrency},
        {&txtHzItemPrice, &txtverItemPrice, &txtwidthItemPrice, &txtHightItemPrice},
    };
    using L = TBarcodeLabel;
    // Same shape as places above: one pair of indexes must pick the edit and the setting of the
    // same value. Rows follow kObjects, columns run left, top, width, height.
    std::string L::*const settings[7][4] = {
        {&L::HzItemNameHeader, &L::VerItemNameHeader, &L::WidthItemNameHeader, &L::HeightItemNameHeader},
        {&L::HzItemName, &L::VerItemName, &L::WidthItemName, &L::HeightItemName},
        {&L::HzBarcode, &L::VerBarcode, &L::WidthBarcode, &L::HeightBarcode},
        {&L::HzItemNo, &L::VerItemNo, &L::WidthItemNo, &L::HeightItemNo},
        {&L::HzItemPriceHeader, &L::VerItemPriceheader, &L::WidthItemPriceHeader, &L::HeightItemPriceHeader},
        {&L::HzCurrency, &L::VerCurrency, &L::WidthCurrency, &L::HeightCurrency},
        {&L::HzItemPrice, &L::VerItemPrice, &L::WidthItemPrice, &L::HeightItemPrice},
    };
    // Object -1 marks the label itself. Its two fields borrow places 2 and 3, width and height,
    // and FieldTitle and ApplyLabelLayout tell them apart by place == 2.
    fields_[0] = {&txtLabelWidth, &L::LabelWidth, -1, 2};
    fields_[1] = {&txtLabelHeight, &L::LabelHeight, -1, 3};
    // The last field is the price's height, o = 6 and p = 3, at 2 + 24 + 3 = 29, which fills the
    // array exactly.
    for (int o = 0; o < 7; ++o)
        for (int p = 0; p < 4; ++p) fields_[size_t(2 + o * 4 + p)] = {places[o][p], settings[o][p], o, p};

    Setup.Caption(*this, "خيارات الباركود", "Barcode Options")
        .Caption(lblLabelType, "نوع الملصق", "Label type")
        .Caption(lblPrinter, "الطابعة", "Printer")
        .Caption(lblLabelWidth, "عرض الملصق (ملم)", "Label width (mm)")
        .Caption(lblLabelHeight, "ارتفاع الملصق (ملم)", "Label height (mm)")
        .Caption(lblHz, kPlaceA[0], kPlaceE[0])
        .Caption(lblVer, kPlaceA[1], kPlaceE[1])
        .Caption(lblWidth, kPlaceA[2], kPlaceE[2])
        .Caption(lblHeight, kPlaceA[3], kPlaceE[3])
        .Caption(grpA4, "إعدادات A4", "A4 Settings")
        .Caption(lblTopMargin, "الهامش العلوي", "Top Margin")
        .Caption(lblLeftMargin, "الهامش الأيسر", "Left Margin")
        .Caption(lblHOffset, "الإزاحة الأفقية", "Horizontal Offset")
        .Caption(lblVOffset, "الإزاحة الرأسية", "Vertical Offset")
        .Caption(lblNLabels, "عدد الملصقات", "Labels")
        .Caption(BtnOk, "موافق", "OK")
        .Caption(btnCancel, "إلغاء", "Cancel")
        .Caption(btnDesignLabel, "تصميم الملصق", "Design Label")
        .Caption(btnPreview, "معاينة", "Preview")
        .Caption(btnDefault, "افتراضي", "Default");
    ui::TUniLabel* const rows[7] = {&lblItemNameHeader, &lblItemName, &lblBarcode,  &lblItemNo,
                                    &lblPriceHeader,    &lblCurrency, &lblItemPrice};
    // These row captions come from the same table as the messages, so a refused field is named as
    // the user sees it.
    for (int o = 0; o < 7; ++o) Setup.Caption(*rows[o], kObjects[size_t(o)].titleA, kObjects[size_t(o)].titleE);
    InitUniForm(*this, Setup, ui::bsDialog);
    // Must follow the filling of fields_, through which the edits get their bounds.
    BuildLayout();

    // The order counts: A4() tests for index 1.
    cbLabelType.SetItems({"ONE LABEL", "A4"});
    cbLabelType.OnChange = [this] { LabelTypeChanged(); };
    // No report designer runs in a browser.
    btnDesignLabel.Visible = false;
    // A refused field or a failed save leaves ApplyLabelLayout by an abort, so Close is not
    // reached and the typed values stay on the screen.
    BtnOk.OnClick = [this] {
        ApplyLabelLayout();
        Close();
    };
    // Writes nothing, but also takes nothing back: a placement already saved by "Default" or by a
    // one-label preview stays.
    btnCancel.OnClick = [this] { Close(); };
    btnDefault.OnClick = [this] { SetDefaultLabelLayout(); };
    btnPreview.OnClick = [this] { Preview(); };
    InitLabelOptions();
    // The sample label is shown over the screen, once it is on the page (not when the
    // layout is missing: its message says all).
    OnShow = [this] {
        // The flag is set before the preview runs, because Preview can leave by an abort and would
        // otherwise start again at the next show.
        if (previewed_ || !layoutFound_) return;
        previewed_ = true;
        Preview();
    };
}

void TBarcodeoptions::BuildLayout() {
    SetClientSize(600, 470);
    pnlLabel.SetBounds(8, 8, 584, 76);
    lblLabelType.SetBounds(8, 10, 110, 22);
    cbLabelType.SetBounds(120, 8, 140, 24);
    lblPrinter.SetBounds(280, 10, 90, 22);
    cbPrinter.SetBounds(372, 8, 160, 24);
    lblLabelWidth.SetBounds(8, 42, 110, 22);
    txtLabelWidth.SetBounds(120, 40, 70, 24);
    lblLabelHeight.SetBounds(280, 42, 130, 22);
    txtLabelHeight.SetBounds(412, 40, 70, 24);

    pnlPlaces.SetBounds(8, 90, 584, 240);
    ui::TUniLabel* const heads[4] = {&lblHz, &lblVer, &lblWidth, &lblHeight};
    for (int p = 0; p < 4; ++p) heads[p]->SetBounds(170 + p * 90, 6, 84, 22);
    ui::TUniLabel* const rows[7] = {&lblItemNameHeader, &lblItemName, &lblBarcode,  &lblItemNo,
                                    &lblPriceHeader,    &lblCurrency, &lblItemPrice};
    // Rows stand 29 apart, here and for the edits below. The seventh row's edits end at 30 + 6 *
    // 29 + 24 = 228, inside the panel's height of 240.
    for (int o = 0; o < 7; ++o) rows[o]->SetBounds(8, 32 + o * 29, 156, 22);
    for (const TPlaceField& f : fields_) {
        f.edit->MaxLength = 12;
        // The label's own width and height (object -1) already have their bounds in the upper
        // panel.
        if (f.object >= 0) f.edit->SetBounds(170 + f.place * 90, 30 + f.object * 29, 70, 24);
    }

    grpA4.CaptionOnTop = true;
    grpA4.SetBounds(8, 336, 584, 80);
    ui::TUniLabel* const a4Labels[5] = {&lblTopMargin, &lblLeftMargin, &lblHOffset, &lblVOffset, &lblNLabels};
    ui::TUniNumberEdit* const a4Edits[5] = {&eTopMargin, &eLeftMargin, &eHOffset, &eVOffset, &eNLabels};
    // The fifth column starts at 8 + 4 * 114 = 464 and its label ends at 576, just inside the
    // group's width of 584.
    for (int i = 0; i < 5; ++i) {
        // Room for "Horizontal Offset" on one line.
        a4Labels[i]->SetBounds(8 + i * 114, 24, 112, 20);
        a4Edits[i]->SetBounds(8 + i * 114, 46, 96, 24);
    }
    eNLabels.AllowDecimals = false;
    eNLabels.AllowNegative = false;

    pnlButtons.Align = ui::alBottom;
    pnlButtons.Height = 44;
    int left = 8;
    // The design button comes last because the constructor hides it: in any other position it
    // would leave a gap in the row.
    for (ui::TUniButton* b : {&BtnOk, &btnCancel, &btnPreview, &btnDefault, &btnDesignLabel}) {
        b->SetBounds(left, 8, 100, 28);
        left += 106;
    }
}

bool TBarcodeoptions::A4() const { return cbLabelType.ItemIndex() == 1; }

void TBarcodeoptions::LabelTypeChanged() { grpA4.Enabled = A4(); }

void TBarcodeoptions::InitLabelOptions() {
    // Comes first, since the size check at the end judges the stored values now in the fields.
    ShowLabelSettings();
    // The server has no printer list: the stored printer stays as it is.
    cbPrinter.Clear();
    cbLabelType.SetItemIndex(0);
    // Called directly, so the A4 group starts disabled whether or not SetItemIndex raises
    // OnChange.
    LabelTypeChanged();
    // Also read by OnShow, which skips the sample when no layout could be loaded.
    layoutFound_ = LoadLabelLayout();
    // Settings never stored (a new installation's rows hold "0") take the layout's own
    // placement, so the first preview shows the shipped label rather than a refusal.
    if (layoutFound_ && (!ReadLabelSize(txtLabelWidth.Text()) || !ReadLabelSize(txtLabelHeight.Text())))
        ReadLabelLayout();
}

void TBarcodeoptions::ShowLabelSettings() {
    const TBarcodeLabel& label = module_.SetupData.BarcodeLabel;
    // The stored text is shown as it is, without a check; ApplyLabelLayout checks it when it is
    // used.
    for (const TPlaceField& f : fields_) f.edit->Text = label.*f.setting;
}

bool TBarcodeoptions::LoadLabelLayout() {
    // Exactly the language's file: an English session never reads or writes the Arabic one.
    bool found = true;
    // The return value alone decides; found is only there because the call needs it. Each call
    // puts the layout into rep_ anew, replacing a sheet that a preview may have left there.
    return LoadReportFileEx(rep_, module_.RTL() ? "460" : "460e", {}, {}, 1, found);
}

std::string TBarcodeoptions::FieldTitle(const TPlaceField& f) const {
    // For an object the title joins row and column, as in "Barcode - Left".
    if (f.object < 0)
        return f.place == 2 ? SessionBiText("عرض الملصق", "Label width")
                            : SessionBiText("ارتفاع الملصق", "Label height");
    const TLabelObject& o = kObjects[size_t(f.object)];
    return SessionBiText(std::string(o.titleA) + " - " + kPlaceA[f.place],
                         std::string(o.titleE) + " - " + kPlaceE[f.place]);
}

void TBarcodeoptions::ApplyLabelLayout() {
    // Every field is checked before anything is written.
    std::array<int, 30> pixels{};
    // The label's size stays in millimetres because the page setup takes it so. Entries 0 and 1 of
    // pixels are therefore left at 0 and not used.
    Currency width, height;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const TPlaceField& f = fields_[i];
        const std::string title = FieldTitle(f);
        if (f.object < 0) {
            const std::optional<Currency> mm = ReadLabelSize(f.edit->Text());
            if (!mm)
                ShowErrorAbort(
                    SessionBiText("يجب أن يكون \"" + title + "\" عددا من المليمترات أكبر من 0 ولا يتجاوز 1000.",
                                  "\"" + title + "\" must be a number of millimetres above 0 and at most 1000."));
            (f.place == 2 ? width : height) = *mm;
            continue;
        }
        const std::optional<int> mm = ReadPlace(f.edit->Text());
        if (!mm)
            ShowErrorAbort(SessionBiText("يجب أن يكون \"" + title + "\" عددا صحيحا من المليمترات من 0 إلى 1000.",
                                         "\"" + title + "\" must be a whole number of millimetres from 0 to 1000."));
        // Kept at the field's own index, so the layout loop below can find an object's four values
        // from its index alone.
        pixels[i] = LabelMmToPixels(*mm);
    }
    // Loaded only after the checks, so that the placement goes into the session's one-label layout
    // even if rep_ last held the A4 sheet. The abort needs no message, as the loading has already
    // shown one.
    if (!LoadLabelLayout()) Abort();

    report::Layout& layout = rep_.EditLayout();
    if (!layout.pages.empty()) {
        report::ReportPage& page = layout.pages[0];
        // The label is the page: its paper takes the label's size.
        page.setup.landscape = false;
        // With landscape off, these are the width and height as printed, with no swap as in
        // ReadLabelLayout.
        page.setup.widthMm = width.ToDouble();
        page.setup.heightMm = height.ToDouble();
        for (report::Band& band : page.bands)
            for (report::ReportObject& object : band.objects)
                for (size_t o = 0; o < kObjects.size(); ++o) {
                    // Objects outside the table keep their bounds. There is no stop at the first
                    // match, so two objects of the same name and kind would both get the same
                    // place.
                    if (object.kind != kObjects[o].kind || !SameText(object.name, kObjects[o].name)) continue;
                    const size_t at = 2 + o * 4;
                    // With the defaults, Bar1 reads from at = 10 the values 23, 12, 72 and 6 mm,
                    // which are 87, 45, 272 and 23 pixels.
                    object.bounds = {double(pixels[at]), double(pixels[at + 1]), double(pixels[at + 2]),
                                     double(pixels[at + 3])};
                }
    }
    // The settings and the file in one unit: of two users saving at once, the one who saves
    // last wins in both (the settings rows' locks keep the other waiting until then).
    db::TransactionGuard unit(module_.Conn.Db());
    StoreLabelSettings();
    // A failure leaves before Commit, so the settings rows are not committed without their layout.
    if (!SaveSessionLayout(rep_))
        ShowErrorAbort(SessionBiText("تعذر حفظ تصميم الملصق.", "The label layout could not be saved."));
    unit.Commit();
}

void TBarcodeoptions::ReadLabelLayout() {
    if (!LoadLabelLayout()) return;
    const report::Layout& layout = rep_.GetLayout();
    if (!layout.pages.empty()) {
        const report::ReportPage& page = layout.pages[0];
        // On a landscape page the paper's sides are swapped: paper of 45 by 100 mm reads as a
        // label 100 wide and 45 high.
        txtLabelWidth.Text = MmText(page.setup.landscape ? page.setup.heightMm : page.setup.widthMm);
        txtLabelHeight.Text = MmText(page.setup.landscape ? page.setup.widthMm : page.setup.heightMm);
        for (const report::Band& band : page.bands)
            for (const report::ReportObject& object : band.objects)
                for (const TPlaceField& f : fields_) {
                    // The label's size was taken from the page above; only objects have bounds to
                    // read.
                    if (f.object < 0) continue;
                    const TLabelObject& o = kObjects[size_t(f.object)];
                    if (object.kind != o.kind || !SameText(object.name, o.name)) continue;
                    const report::Rect& r = object.bounds;
                    const double place[4] = {r.left, r.top, r.width, r.height};
                    // A field whose object is not in the layout is not touched and keeps its
                    // earlier text.
                    f.edit->Text = std::to_string(LabelPixelsToMm(place[f.place]));
                }
    }
    StoreLabelSettings();
}

void TBarcodeoptions::StoreLabelSettings() {
    // Only the label's own rows are written: the rest of this session's record may be older
    // than what other users saved since, and must not overwrite it.
    TBarcodeLabel label = module_.SetupData.BarcodeLabel;
    // Trims but checks no range, so a caller that takes typed values must check them first, as
    // ApplyLabelLayout does.
    for (const TPlaceField& f : fields_) label.*f.setting = TrimCopy(f.edit->Text());
    std::map<int, std::string> names;
    // Collected before the transaction opens. An id that the catalogue lacks gets an empty name
    // from the map.
    for (const TSettingCatalogueEntry& e : SettingsCatalogue(module_.ServerPath)) names[e.settingId] = e.settingName;
    try {
        db::TransactionGuard unit(module_.Conn.Db());
        for (size_t i = 0; i < fields_.size(); ++i) {
            // The field's index is its setting's offset: field 0 is 217, the label's width, and
            // field 29 is 246, the price's height.
            const int id = kFirstSettingId + int(i);
            WriteSettingRow(module_.Conn, id, names[id], Variant(label.*fields_[i].setting), -1);
        }
        unit.Commit();
    } catch (const TBiTextError& e) {
        ShowErrorAbort(e.Text(module_.RTL()));
    } catch (const db::DbError& e) {
        ShowFailureAbort(this, "StoreLabelSettings", e);
    }
    // Reached only once the rows are written, since both handlers end in an abort. Until then the
    // changes sit in a local copy, and a failed write leaves the session's record as it was.
    module_.SetupData.BarcodeLabel = label;
}

void TBarcodeoptions::SetDefaultLabelLayout() {
    // The typed values are overwritten and saved at once, with no question asked. The defaults lie
    // within the checked ranges, so only a missing layout or a failed save can stop the call
    // below.
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i].edit->Text = std::to_string(kDefaults[i]);
    ApplyLabelLayout();
}

void TBarcodeoptions::SetSampleLabelVariables() {
    // Fixed samples, the price being a word and not a number, so a preview needs no item from the
    // database.
    rep_.SetVariable("_ItemNo", report::Value::Text("100"));
    rep_.SetVariable("_ItemName", report::Value::Text("Item Name"));
    rep_.SetVariable("_ItemPrice", report::Value::Text("Price"));
}

void TBarcodeoptions::Preview() {
    // The sheet preview saves nothing and ignores the fields.
    if (A4()) {
        PreviewSheet();
        return;
    }
    // A one-label preview is also a save: the fields are checked, then written to layout and
    // settings, and a refused field means no preview.
    ApplyLabelLayout();
    SetSampleLabelVariables();
    if (rep_.PrepareReport()) DataFrTools().MyFrxShow(rep_);
}

// The sheet layout (never the one-label layout) filled with one sheet of sample labels.
void TBarcodeoptions::PreviewSheet() {
    bool found = true;
    // One sheet file serves both languages, with the session's direction passed as a number,
    // unlike the pair of one-label files.
    if (!LoadReportFileEx(rep_, "461", {}, {}, module_.RTL() ? 1 : 2, found)) return;
    SetSampleLabelVariables();
    // One label remains the count if the sheet has no page or no usable master band.
    size_t labels = 1;
    const report::Layout& layout = rep_.GetLayout();
    if (!layout.pages.empty()) {
        const report::ReportPage& page = layout.pages[0];
        // The height between the top and bottom margins, in pixels like the band heights it is
        // divided by.
        const double content =
            page.setup.HeightPx() - (page.setup.marginTop + page.setup.marginBottom) * report::kPxPerMm;
        for (const report::Band& band : page.bands) {
            // The first master band with a height decides; the height test also keeps the division
            // below from dividing by 0.
            if (band.kind != report::BandKind::MasterData || band.height <= 0) continue;
            // Columns times whole rows: 1000 pixels of content, a band of 150 and 3 columns give 6
            // rows and 18 labels. A band taller than the content still counts as one row.
            labels = size_t(band.columns) * size_t(std::max(1.0, std::floor(content / band.height)));
            break;
        }
    }
    // Supplies only the number of rows. Its values are empty, and the label's texts come from the
    // sample variables, so the labels are all alike.
    report::CountedSource sheet(labels, [](size_t, std::string_view) { return report::Value(); });
    rep_.SetDataSource("Labels", &sheet);
    const bool prepared = rep_.PrepareReport();
    // The source is a local object, so rep_, which outlives this call, must let go of it, also
    // when preparing failed. That is why the result is kept and tested afterwards.
    rep_.SetDataSource("Labels", nullptr);
    if (prepared) DataFrTools().MyFrxShow(rep_);
}

TBarcodeoptions& ShowBarcodeOptions() {
    TBarcodeoptions& form = UniMainModule().Form<TBarcodeoptions>();
    form.Show();
    return form;
}

}  // namespace tallyra
