/*
 * Registers the screen and its command, lays out a dialog with the current and the new code, and
 * turns the outcome of the change into a message. OK trims and normalises the two entries, writes
 * them back to the edits and hands them to ChangeItemCode, which does the checks and the database
 * work. The dialog itself only maps each result, or a database error, to a text of Fx.
 */
#include "masterdata/sec_Item_ID.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "masterdata/ItemCodes.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("sec_Item_ID", "Change item Code", "تعديل رقم الصنف");
    RegisterProc("ChangeItemID", [] {
        // Without the right the command ends silently: no form is created and no message is shown.
        if (HasPermission("sec_Item_ID", "Open")) UniMainModule().Form<TsecItemID>().Show();
    });
});

}  // namespace

TsecItemID::TsecItemID(TUniMainModule& module) : ui::TUniForm(module, "secItemID") {
    StaffGate(*this);
    SetClientSize(420, 150);
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    btnCancel.SetBounds(6, 6, 90, 28);
    btnOk.SetBounds(100, 6, 90, 28);
    lblCur.SetBounds(8, 56, 150, 20);
    CurItemID.SetBounds(160, 54, 200, 24);
    lblNew.SetBounds(8, 90, 150, 20);
    NewItemID.SetBounds(160, 88, 200, 24);
    // One more than the 15 characters a code may have. A 16th character can thus be typed and is
    // refused with text 7, instead of being cut off unnoticed.
    CurItemID.MaxLength = 16;
    NewItemID.MaxLength = 16;
    btnCancel.Cancel = true;
    Setup.Caption(*this, "  تعديل رقم الصنف", "  Change item Code")
        .Caption(btnCancel, "إهمال [ESC]", "Cancel [ESC]")
        .Caption(btnOk, "موافق [F12]", "OK [F12]")
        .Caption(lblCur, " رقم الصنف الحالي ", " Current Item Code ")
        .Caption(lblNew, " رقم الصنف الجديد", " New Item Code")
        .Holder(Fx);
    InitUniForm(*this, Setup, ui::bsDialog);
    btnCancel.OnClick = [this] { Close(); };
    btnOk.OnClick = [this] { btnOkClick(); };
    // Renaming an item everywhere needs the dialog's right as it stands at OK.
    DeclareWriteRights("sec_Item_ID", {{btnOk, "Open"}});
    KeyPreview = true;
    OnKeyDown = [this](ui::TKeyEvent& k) {
        // F12 clicks the button rather than calling btnOkClick, so the key takes the same way as
        // the mouse, including the right declared for btnOk.
        if (!k.Is("F12")) return;
        k.Handled = true;
        btnOk.Click();
    };
}

void TsecItemID::btnOkClick() {
    // Codes keep the code set, in capitals, as the items screen keeps them.
    const std::string current = TrimCopy(CurItemID.Text());
    const std::string typed = TrimCopy(NewItemID.Text());
    const std::string next = NormalItemCode(typed);
    CurItemID.Text = current;
    NewItemID.Text = next;
    // Catches an entry of which normalising leaves nothing. An entry that was blank from the start
    // passes on and comes back as Blank, with the same text.
    if (!typed.empty() && next.empty()) ShowErrorAbort(Fx.GetItem(1), this);
    TItemCodeChange result;
    try {
        result = ChangeItemCode(UniMainModule().Conn.Db(), current, next);
    } catch (const db::DbError& e) {
        ShowErrorAbort(Fx.GetItem(4) + "\n" + FailureShown(Name(), e), this);
    }
    // The cases need no break because each Abort call leaves the method; a plain message call put
    // here would fall through into the next case.
    switch (result) {
        case TItemCodeChange::Changed:
            ShowInfoAbort(Fx.GetItem(3), this);
        case TItemCodeChange::NoSuchItem:
        case TItemCodeChange::Blank:
            ShowErrorAbort(Fx.GetItem(1), this);
        case TItemCodeChange::SameCode:
            ShowErrorAbort(Fx.GetItem(2), this);
        case TItemCodeChange::TooLong:
            ShowErrorAbort(Fx.GetItem(7), this);
        case TItemCodeChange::NewCodeHeld:
            ShowErrorAbort(Fx.GetItem(5), this);
        case TItemCodeChange::NewCodeIsBarcode:
            ShowErrorAbort(Fx.GetItem(6), this);
    }
}

}  // namespace tallyra
