/*
 * Drives one edit screen from a TAssetParty, which supplies the table, columns, captions, go-to
 * items and print function. PartyMember turns it into the master-list description for the base
 * form, and the constructor lays out the controls and binds them to columns. At a save,
 * CheckRecord tidies the values before the base checks see them. Print and PromptGoto work from
 * the form's own party_ copy and the numbered messages in Fx.
 */
#include "custody/reports/AssetParties.h"

#include <limits>

#include "common/FieldConversions.h"
#include "custody/staff/Ask_For.h"
#include "lib/TextUtils.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The Fx values are positions in the message list that the derived form passes, so both must keep
// the same numbering. With table Makers and key Maker_id, the list reads "Select * From Makers
// Order By Maker_id". The in-use check relies on Assets naming its column Maker_id too.
TMasterListMember PartyMember(const TAssetParty& party) {
    return {
        .ScreenKey = party.ScreenKey,
        .Table = party.Table,
        .KeyColumn = party.KeyColumn,
        .ListSql = "Select * From " + party.Table + " Order By " + party.KeyColumn,
        .BadNameFx = 2,
        .DupNumberFx = 3,
        .DupNameFx = 4,
        .InUseFx = 8,
        .NotFoundFx = 1,
        .NameColumn = party.NameColumn,
        .DupNameInfo = false,
        .InUse = {{"Assets", party.KeyColumn}},
        .ConfirmDeleteFx = 9,
        .Goto = party.Goto,
        .ZeroRecordFx = party.ZeroRecordFx,
    };
}

}  // namespace

// The base is built before party_, so PartyMember has to read the party argument here and not the
// member.
TAssetPartyEdit::TAssetPartyEdit(TUniMainModule& module, const TAssetParty& party,
                                 std::initializer_list<MsgHolderItemRec> fx)
    : TMasterListForm(module, party.FormName, PartyMember(party), fx), party_(party) {
    SetClientSize(780, 520);
    KeyPreview = true;
    ArrangeToolbar({&btnFirst, &btnPrior, &btnNext, &btnLast, &btnAdd, &btnDel, &btnSave, &btnCancel, &btnGoto,
                    &btnPrint, &btnRefresh, &btnClose},
                   62);
    PlaceRow(lblKey, xKey, 0, 80);
    PlaceRow(lblName, xName, 1, 400);
    PlaceRow(lblContact_name, xContact_name, 2, 400);
    PlaceRow(lblTitle, xTitle, 3);
    PlaceRow(lblPhone, xPhone, 4, 140);
    PlaceRow(lblFax, xFax, 5, 140);
    PlaceRow(lblWEB, xWEB, 6, 400);
    PlaceRow(lblEMail, xEMail, 7, 400);
    PlaceRow(lblAddress, xAddress, 8, 400, 48);
    PlaceRow(lblRemarks, xRemarks, 10, 400, 48);
    Setup.Caption(*this, "  " + party.CaptionA, "  " + party.CaptionE)
        .Caption(lblKey, "الرقم", "Number")
        .Caption(lblName, party.NameLabelA, party.NameLabelE)
        .Caption(lblContact_name, "الشخص المسؤول", "Contact name")
        .Caption(lblTitle, "الصفة", "Title")
        .Caption(lblPhone, "الهاتف", "Phone")
        .Caption(lblFax, "الفاكس", "Fax")
        .Caption(lblWEB, "الموقع", "Web")
        .Caption(lblEMail, "البريد الإلكتروني", "EMail")
        .Caption(lblAddress, "العنوان", "Address")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Text([this](const std::string& t) { btnDel.Hint = t; }, "إلغاء [Ctrl+Del]", "Delete [Ctrl+Del]")
        .Text([this](const std::string& t) { btnPrint.Hint = t; }, "طباعة [F10]", "Print [F10]")
        .Text([this](const std::string& t) { btnGoto.Hint = t; }, "سجل محدد [F5]", "Go to [F5]")
        .Text([this](const std::string& t) { btnClose.Hint = t; }, "خروج [ESC]", "Close [ESC]");
    BindKey(xKey, 5);
    xKey.KeyFilter = ui::TKeyFilter::Digits();
    Bind(xName, party.NameColumn, 60);
    Bind(xContact_name, "Contact_name", 60);
    Bind(xTitle, "Title", 50);
    Bind(xPhone, "Phone", 15);
    Bind(xFax, "Fax", 15);
    xPhone.KeyFilter = xFax.KeyFilter = PhoneKeyFilter();
    Bind(xWEB, "WEB", 60);
    Bind(xEMail, "EMail", 50);
    Bind(xAddress, "Address");
    Bind(xRemarks, "Remarks");
}

void TAssetPartyEdit::CheckRecord() {
    TField& key = F(party_.KeyColumn);
    // Only an insert is touched, so an existing record keeps its key. Null, 0 and -4 all end as 0.
    if (DataSet().State() == TDataSetState::dsInsert && (key.IsNull() || key.AsLargeInt() <= 0)) key.SetValue(0);
    // Runs before the base checks so that the duplicate-name test compares the form that is
    // stored. Null fields stay null. The std::string wrapper gives both list elements one type,
    // which the loop needs.
    for (const std::string& column : {party_.NameColumn, std::string("Contact_name")}) {
        TField& field = F(column);
        if (!field.IsNull()) field.SetValue(NormalizeArabicName(field.AsString()));
    }
    TMasterListForm::CheckRecord();
}

void TAssetPartyEdit::Print() {
    // A record still being added or edited is not printed; the click then does nothing.
    if (!DataSet().Active() || DataSet().IsEmpty() || DataSet().State() != TDataSetState::dsBrowse) return;
    party_.Print(FieldAsInt(F(party_.KeyColumn)));
}

void TAssetPartyEdit::PromptGoto(const TGotoItem& item) {
    if (item.Pattern == TGotoPattern::Number) {
        // The limits are -2147483647 and 2147483647, so a number within them survives the cast to
        // int32_t.
        constexpr int64_t kBound = std::numeric_limits<int32_t>::max();
        AskForNumber(
            [this](TUniFormAskFor& f, ui::TModalResult r) {
                if (r == ui::mrOk) LocateRecord(int32_t(f.Number()));
            },
            Fx.GetItem(6), Fx.GetItem(7), 0, -kBound, kBound);
        return;
    }
    // The callback holds a pointer, not a copy, so the item must still exist when the prompt is
    // answered.
    const TGotoItem* chosen = &item;
    AskForText(
        [this, chosen](TUniFormAskFor& f, ui::TModalResult r) {
            if (r == ui::mrOk) GotoText(*chosen, f.Text());
        },
        Fx.GetItem(6), Fx.GetItem(item.PromptFx), false, "", GotoWidth(item));
}

}  // namespace tallyra
