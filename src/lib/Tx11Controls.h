#pragma once
// The library's typed edit boxes and its bilingual data label, as the web forms use them:
//
//     Tx11Edit edtQty{pnl, "edtQty"};
//     edtQty.Set_DataEntry(DeInteger);     // digits and a leading "-" only
//     edtQty.Set_FixedSize(3);             // 309 pixels wide, whatever the layout says
//     int64_t qty = edtQty.AsInteger();
//
//     Tx11dbText lblCash{pnl, "lblCash"};
//     lblCash.SetDataSource(&ds1);
//     lblCash.Set_DataField_a("CurCashAmount");  // shown in a right-to-left form
//     lblCash.Set_DataField_e("CurCashAmount");  // and in a left-to-right one
//
// The browser filters what is typed into a typed edit and the server checks the whole
// text again; leaving a typed edit with a text that is no number brings the focus back
// with "Incorrect number.". A browser cannot switch the user's keyboard layout, so the
// data edit leaves that to the user.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

enum TxDataEntry { DeAnything, DeInteger, DeFloat };

// The width of a fixed size step (1 = 101 to 6 = 621 pixels); 0 for any other value, which
// keeps the width the form gives.
int FixedSizeWidth(int fixedSize);

// The sizing and colours both edit boxes share.
class Tx11EditLook {
public:
    static constexpr int kHeight = 21;
    int _FixedSize() const { return fixedSize_; }
    ui::TColor _ColorEnabled = ui::clWhite;
    ui::TColor _ColorDisabled = 0xF0F0F0;

protected:
    explicit Tx11EditLook(ui::TUniCustomEdit& edit) : edit_(edit) {}
    void SetFixedSize(int fixedSize);
    void SetEnabledLook(bool enabled);
    void DescribeSize(ui::TDescription& p) const;

private:
    ui::TUniCustomEdit& edit_;
    int fixedSize_ = 1;
};

class Tx11Edit : public ui::TUniEdit, public Tx11EditLook {
public:
    explicit Tx11Edit(ui::TUniControl& parent, std::string name = {});

    TxDataEntry _DataEntry() const { return dataEntry_; }
    void Set_DataEntry(TxDataEntry entry);
    void Set_FixedSize(int fixedSize) { SetFixedSize(fixedSize); }
    // Enabled, with the background of that state.
    void SetEnabled(bool enabled) { SetEnabledLook(enabled); }

    // Whether the text is acceptable for the data entry (blank always is).
    bool ValidNumber() const;
    // 0 for a blank or unreadable text.
    int64_t AsInteger() const;
    double AsFloat() const;
    TDateTime AsDate() const;  // d/m/yyyy
    void SetInteger(int64_t value);
    void SetFloat(double value);
    // A zero date shows as the empty text, an impossible one as "#Error#".
    void SetDate(TDateTime value);

    // The box was left with an acceptable text (the number check runs first).
    std::function<void()> OnExit;

protected:
    void Describe(ui::TDescription& p) const override;

private:
    TxDataEntry dataEntry_ = DeAnything;
};

// A data edit: the text of a field of a dataset shown in the form.
class Tx11dbEdit : public ui::TUniEdit, public Tx11EditLook {
public:
    explicit Tx11dbEdit(ui::TUniControl& parent, std::string name = {});
    void Set_FixedSize(int fixedSize) { SetFixedSize(fixedSize); }
    void SetEnabled(bool enabled) { SetEnabledLook(enabled); }
    const std::string& DataField() const { return FieldLink().Field; }

protected:
    void Describe(ui::TDescription& p) const override;
};

// A label showing a field of a dataset: _DataField_a in a right-to-left form, _DataField_e
// in a left-to-right one (a blank name keeps the other); the empty text without a field.
class Tx11dbText : public ui::TUniLabel {
public:
    explicit Tx11dbText(ui::TUniControl& parent, std::string name = {});
    void SetDataSource(ui::TUiDataSource* source);
    void Set_DataField_a(std::string field);
    void Set_DataField_e(std::string field);
    const std::string& _DataField_a() const { return fieldA_; }
    const std::string& _DataField_e() const { return fieldE_; }
    // The field shown now.
    const std::string& BoundField() const { return bound_; }

protected:
    void Refresh() override;

private:
    void Rebind();
    ui::TUiDataSource* source_ = nullptr;
    std::string fieldA_, fieldE_, bound_;
};

}  // namespace tallyra
