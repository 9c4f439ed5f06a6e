#pragma once
// The item code change: gives an item a new code everywhere item codes are kept, in one
// unit of work, also when documents already use the item. Opened by the command
// "ChangeItemID", which needs the Open right of "sec_Item_ID".
#include "common/FormSetup.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TsecItemID : public ui::TUniForm {
public:
    explicit TsecItemID(TUniMainModule& module);

    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnCancel{pnlTools, "btnCancel"}, btnOk{pnlTools, "btnOk"};
    ui::TUniLabel lblCur{*this, "lblCur"}, lblNew{*this, "lblNew"};
    ui::TUniEdit CurItemID{*this, "CurItemID"}, NewItemID{*this, "NewItemID"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {1, "رقم الصنف غير صحيح.", "Incorrect Item Code."},
                         {2, "رقم الصنف الجديد هو نفس رقم الصنف القديم.", "New Item code equals Old Item Code."},
                         {3, "تم تغيير رقم الصنف بنجاح.", "Item Code is Changed Successfully."},
                         {4, "فشل تغيير رقم الصنف.", "Change of item code failed."},
                         {5, "رقم الصنف الجديد يخص صنفا آخر.", "New Item code Belong to another item."},
                         {6, "رقم الصنف الجديد مستخدم في قائمة باركود صنف آخر.",
                          "New item code belong to another item barcode list."},
                         {7, "رقم الصنف أطول من 15 حرفا.", "The item code is longer than 15 characters."},
                     }};

private:
    void btnOkClick();
    TFormSetup Setup{*this};
};

}  // namespace tallyra
