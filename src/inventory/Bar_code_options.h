#pragma once
// The barcode label's design: the user types where the seven named objects of the
// one-label layout stand and how large they are, in whole millimetres, and the label's
// width and height; "Default" puts the usual placement back and "Preview" prints a sample
// label. A placement is written into the layout of the session's language (saved as the
// session's own copy, never the other language's file) and into the 30 installation-wide
// label settings, in one unit of work, so the label printing screen prints with it.
//
// Layout objects stand in pixels at 96 per inch: pixels = round(mm x 96 / 25.4) and back.
#include <array>
#include <string>

#include "common/AppSettings.h"
#include "common/FormSetup.h"
#include "platform/report/Report.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

// Millimetres to layout pixels and back, rounded to whole numbers.
int LabelMmToPixels(int mm);
int LabelPixelsToMm(double pixels);

class TBarcodeoptions : public ui::TUniForm {
public:
    explicit TBarcodeoptions(TUniMainModule& module);

    // The one-label layout of the session's language ("460" or "460e") into the form's
    // report; false after "Can't load report file." when there is none that loads.
    bool LoadLabelLayout();
    // The fields checked, written into the layout and saved with the settings; a field that
    // is no number in its range is refused (naming it) before anything is written.
    void ApplyLabelLayout();
    // The layout's placement back into the fields, then into the settings (nothing after
    // the message when the layout is missing).
    void ReadLabelLayout();
    // The fields into the session's settings record and the 30 settings rows.
    void StoreLabelSettings();
    // The fields from the session's settings record.
    void ShowLabelSettings();
    // The usual placement into the fields, then ApplyLabelLayout.
    void SetDefaultLabelLayout();
    void SetSampleLabelVariables();
    void InitLabelOptions();
    // The Preview button's action: a sample label, or a sample sheet for "A4".
    void Preview();

    // The report the screen works on (the layout last loaded).
    const report::Report& LabelReport() const { return rep_; }

    ui::TUniPanel pnlLabel{*this, "pnlLabel"};
    ui::TUniLabel lblLabelType{pnlLabel, "lblLabelType"}, lblPrinter{pnlLabel, "lblPrinter"},
        lblLabelWidth{pnlLabel, "lblLabelWidth"}, lblLabelHeight{pnlLabel, "lblLabelHeight"};
    ui::TUniComboBox cbLabelType{pnlLabel, "cbLabelType"}, cbPrinter{pnlLabel, "cbPrinter"};
    ui::TUniEdit txtLabelWidth{pnlLabel, "txtLabelWidth"}, txtLabelHeight{pnlLabel, "txtLabelHeight"};

    // The objects' places: one row per object, left, top, width and height.
    ui::TUniPanel pnlPlaces{*this, "pnlPlaces"};
    ui::TUniLabel lblHz{pnlPlaces, "lblHz"}, lblVer{pnlPlaces, "lblVer"}, lblWidth{pnlPlaces, "lblWidth"},
        lblHeight{pnlPlaces, "lblHeight"};
    ui::TUniLabel lblItemNameHeader{pnlPlaces, "lblItemNameHeader"}, lblItemName{pnlPlaces, "lblItemName"},
        lblBarcode{pnlPlaces, "lblBarcode"}, lblItemNo{pnlPlaces, "lblItemNo"},
        lblPriceHeader{pnlPlaces, "lblPriceHeader"}, lblCurrency{pnlPlaces, "lblCurrency"},
        lblItemPrice{pnlPlaces, "lblItemPrice"};
    ui::TUniEdit txthzItemNameHeader{pnlPlaces, "txthzItemNameHeader"},
        txtverItemNameHeader{pnlPlaces, "txtverItemNameHeader"},
        txtWidthItemNameHeade{pnlPlaces, "txtWidthItemNameHeade"},
        txtHightItemNameHeader{pnlPlaces, "txtHightItemNameHeader"};
    ui::TUniEdit txthzItemName{pnlPlaces, "txthzItemName"}, txtVerItemName{pnlPlaces, "txtVerItemName"},
        txtwidthItemName{pnlPlaces, "txtwidthItemName"}, txtHightItemName{pnlPlaces, "txtHightItemName"};
    ui::TUniEdit txthzBarcode{pnlPlaces, "txthzBarcode"}, txtVerBarcode{pnlPlaces, "txtVerBarcode"},
        txtWidthBarcode{pnlPlaces, "txtWidthBarcode"}, txtHightBarcode{pnlPlaces, "txtHightBarcode"};
    ui::TUniEdit txtHzItemNo{pnlPlaces, "txtHzItemNo"}, txtVerItemNo{pnlPlaces, "txtVerItemNo"},
        txtWidthItemNo{pnlPlaces, "txtWidthItemNo"}, txtHightItemNo{pnlPlaces, "txtHightItemNo"};
    ui::TUniEdit txtHzItemPriceHeader{pnlPlaces, "txtHzItemPriceHeader"},
        txtverItemPriceheader{pnlPlaces, "txtverItemPriceheader"}, txtWidthPriceH{pnlPlaces, "txtWidthPriceH"},
        txtHightPriceH{pnlPlaces, "txtHightPriceH"};
    ui::TUniEdit txthzcurrency{pnlPlaces, "txthzcurrency"}, txtVerCurrency{pnlPlaces, "txtVerCurrency"},
        txtWidthCurrency{pnlPlaces, "txtWidthCurrency"}, txtHightCurrency{pnlPlaces, "txtHightCurrency"};
    ui::TUniEdit txtHzItemPrice{pnlPlaces, "txtHzItemPrice"}, txtverItemPrice{pnlPlaces, "txtverItemPrice"},
        txtwidthItemPrice{pnlPlaces, "txtwidthItemPrice"}, txtHightItemPrice{pnlPlaces, "txtHightItemPrice"};

    // The sheet's settings, enabled for "A4" only; nothing reads them.
    ui::TUniPanel grpA4{*this, "grpA4"};
    ui::TUniLabel lblTopMargin{grpA4, "lblTopMargin"}, lblLeftMargin{grpA4, "lblLeftMargin"},
        lblHOffset{grpA4, "lblHOffset"}, lblVOffset{grpA4, "lblVOffset"}, lblNLabels{grpA4, "lblNLabels"};
    ui::TUniNumberEdit eTopMargin{grpA4, "eTopMargin"}, eLeftMargin{grpA4, "eLeftMargin"}, eHOffset{grpA4, "eHOffset"},
        eVOffset{grpA4, "eVOffset"}, eNLabels{grpA4, "eNLabels"};

    ui::TUniPanel pnlButtons{*this, "pnlButtons"};
    ui::TUniButton BtnOk{pnlButtons, "BtnOk"}, btnCancel{pnlButtons, "btnCancel"},
        btnDesignLabel{pnlButtons, "btnDesignLabel"}, btnPreview{pnlButtons, "btnPreview"},
        btnDefault{pnlButtons, "btnDefault"};

private:
    // A field with its settings member, its layout object and place (0 left .. 3 height).
    struct TPlaceField {
        ui::TUniEdit* edit;
        std::string TBarcodeLabel::*setting;
        int object;  // index into the objects' table, -1 for the label's width and height
        int place;
    };
    void BuildLayout();
    void LabelTypeChanged();
    bool A4() const;
    void PreviewSheet();
    std::string FieldTitle(const TPlaceField& f) const;

    TUniMainModule& module_;
    TFormSetup Setup{*this};
    report::Report rep_;
    std::array<TPlaceField, 30> fields_;
    bool previewed_ = false;
    bool layoutFound_ = false;
};

// The session's options screen, shown (its sample label is previewed as it opens).
TBarcodeoptions& ShowBarcodeOptions();

}  // namespace tallyra
