#pragma once
// The makers of assets and the dealers they were bought from: one record at a time, a
// number, a unique name, a contact and the contact details. Names and contacts are kept in
// their normalised form, so one maker is not written twice in two spellings. A maker or
// dealer an asset names keeps its number and cannot be deleted; a deletion is asked first.
// The print button prints the current record's card.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "common/MasterListForm.h"

namespace tallyra {

class TUniMainModule;

// What tells the two directories apart.
struct TAssetParty {
    std::string FormName, ScreenKey, Table, KeyColumn, NameColumn;
    std::string CaptionA, CaptionE, NameLabelA, NameLabelE;
    std::vector<TGotoItem> Goto;
    bool (*Print)(int32_t key);
    int ZeroRecordFx = 0;  // record 0 is kept as it is, with this message
};

class TAssetPartyEdit : public TMasterListForm {
public:
    ui::TUniLabel lblKey{pnlData, "lblKey"};
    ui::TUniEdit xKey{pnlData, "xKey"};
    ui::TUniLabel lblName{pnlData, "lblName"};
    ui::TUniEdit xName{pnlData, "xName"};
    ui::TUniLabel lblContact_name{pnlData, "lblContact_name"};
    ui::TUniEdit xContact_name{pnlData, "xContact_name"};
    ui::TUniLabel lblTitle{pnlData, "lblTitle"};
    ui::TUniEdit xTitle{pnlData, "xTitle"};
    ui::TUniLabel lblPhone{pnlData, "lblPhone"};
    ui::TUniEdit xPhone{pnlData, "xPhone"};
    ui::TUniLabel lblFax{pnlData, "lblFax"};
    ui::TUniEdit xFax{pnlData, "xFax"};
    ui::TUniLabel lblWEB{pnlData, "lblWEB"};
    ui::TUniEdit xWEB{pnlData, "xWEB"};
    ui::TUniLabel lblEMail{pnlData, "lblEMail"};
    ui::TUniEdit xEMail{pnlData, "xEMail"};
    ui::TUniLabel lblAddress{pnlData, "lblAddress"};
    ui::TUniMemo xAddress{pnlData, "xAddress"};
    ui::TUniLabel lblRemarks{pnlData, "lblRemarks"};
    ui::TUniMemo xRemarks{pnlData, "xRemarks"};

protected:
    // Fx: messages 1 to 9 of the directory (see the units). The member's constructor ends
    // with InitMasterForm, so that the new record it opens on gets the member's defaults.
    TAssetPartyEdit(TUniMainModule& module, const TAssetParty& party, std::initializer_list<MsgHolderItemRec> fx);
    // A new record's number of 0 or less becomes the next one; the name and contact are
    // normalised; then the common checks: a blank name (2), a number taken (3), a name
    // taken (4).
    void CheckRecord() override;
    void Print() override;
    // The go-to prompts: a number through the number prompt, a name through the text
    // prompt.
    void PromptGoto(const TGotoItem& item) override;

private:
    TAssetParty party_;
};

}  // namespace tallyra
