#pragma once
// Vendors: a free code beside the number, Arabic and English names and contact details.
// Vendor 0 is the general vendor, kept as the database was made. Deleting a vendor removes
// its ledger months and its place as items' usual vendor in the same unit.
#include "common/MasterListForm.h"

namespace tallyra {

class TUniMainModule;

class TVendorEdit : public TMasterListForm {
public:
    explicit TVendorEdit(TUniMainModule& module);

    ui::TUniLabel lblVendor_id{pnlData, "lblVendor_id"};
    ui::TUniEdit xVendor_id{pnlData, "xVendor_id"};
    ui::TUniLabel lblVendor_Code{pnlData, "lblVendor_Code"};
    ui::TUniEdit xVendor_Code{pnlData, "xVendor_Code"};
    ui::TUniLabel lblVendor_name{pnlData, "lblVendor_name"};
    ui::TUniEdit xVendor_name{pnlData, "xVendor_name"};
    ui::TUniLabel lblVendor_nameE{pnlData, "lblVendor_nameE"};
    ui::TUniEdit xVendor_nameE{pnlData, "xVendor_nameE"};
    TContactEdits Contacts{pnlData};
    ui::TUniCheckBox xIs_active{pnlData, "xIs_active"};

protected:
    void SetDefaults() override;
    void CheckRecord() override;
    void BeforeDeleteInUnit(const Variant& key) override;
    std::string ConfirmText() override;
    void Print() override;
};

TVendorEdit& OpenVendorEdit();
// The session's vendor screen (the vendor picker's add button), without a right test.
TVendorEdit& VendorEditForm();

}  // namespace tallyra
