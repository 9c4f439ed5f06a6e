#pragma once
// The general settings of the installation: firm data, currency names, voucher footers,
// general options, web-shop options and the mail sender. OK checks everything first (each
// value fits its setting; each store, the terminal and the cash customer name a row, read
// under the lock their deletions take), then writes the cash customer and general vendor
// rows, the settings the user changed and the chosen terminal's activation in one unit, all
// or nothing; a refusal keeps the screen open on the box at fault. What the user left as
// shown stays as another administrator may have saved it meanwhile.
#include <array>

#include "common/AppSettings.h"
#include "common/FormSetup.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/db/Connection.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

inline constexpr const char* kSettingsGeneralKey = "Settings_General";

class TGeneralOptions : public ui::TUniForm {
public:
    explicit TGeneralOptions(TUniMainModule& module);

    // The logged-in user's settings into the controls, and the locks existing data sets.
    void LoadOptions();
    void btnOkClick();

    ui::TUniPanel ToolBar{*this, "ToolBar"};
    ui::TUniButton btnOk{ToolBar, "btnOk"}, btnCancel{ToolBar, "btnCancel"};
    ui::TUniButton btnOpenAccountLink{ToolBar, "btnOpenAccountLink"};
    ui::TUniPageControl Pages{*this, "Pages"};
    ui::TUniTabSheet pgFirm{Pages, "pgFirm"}, pgCurrency{Pages, "pgCurrency"}, pgCredits{Pages, "pgCredits"};
    ui::TUniTabSheet pgDebits{Pages, "pgDebits"}, pgGeneral{Pages, "pgGeneral"}, pgWeb{Pages, "pgWeb"};
    ui::TUniTabSheet pgMail{Pages, "pgMail"};
    // Firm setup.
    ui::TUniEdit FirmName{pgFirm, "FirmName"}, Address{pgFirm, "Address"}, Phone{pgFirm, "Phone"};
    ui::TUniEdit Fax{pgFirm, "Fax"};
    // Currency and the two footers' pages.
    std::array<ui::TUniEdit, 4> Curr{ui::TUniEdit{pgCurrency, "Curr1"}, ui::TUniEdit{pgCurrency, "Curr2"},
                                     ui::TUniEdit{pgCurrency, "Curr3"}, ui::TUniEdit{pgCurrency, "Curr4"}};
    std::array<ui::TUniEdit, 5> Audit_1{ui::TUniEdit{pgCredits, "Audit_11"}, ui::TUniEdit{pgCredits, "Audit_12"},
                                        ui::TUniEdit{pgCredits, "Audit_13"}, ui::TUniEdit{pgCredits, "Audit_14"},
                                        ui::TUniEdit{pgCredits, "Audit_15"}};
    std::array<ui::TUniEdit, 5> Audit_2{ui::TUniEdit{pgDebits, "Audit_21"}, ui::TUniEdit{pgDebits, "Audit_22"},
                                        ui::TUniEdit{pgDebits, "Audit_23"}, ui::TUniEdit{pgDebits, "Audit_24"},
                                        ui::TUniEdit{pgDebits, "Audit_25"}};
    // General.
    ui::TUniEdit Valid_days{pgGeneral, "Valid_days"};
    ui::TUniCheckBox RestrictUser{pgGeneral, "RestrictUser"}, SaveRepQuery{pgGeneral, "SaveRepQuery"};
    ui::TUniCheckBox UseExpireDate{pgGeneral, "UseExpireDate"};
    ui::TUniEdit CashCustomer{pgGeneral, "CashCustomer"};
    ui::TUniComboBox cmbDateFormate{pgGeneral, "cmbDateFormate"}, cmbDateSep{pgGeneral, "cmbDateSep"};
    ui::TUniCheckBox DefStoreName{pgGeneral, "DefStoreName"};
    ui::TUniEdit StoreNo{pgGeneral, "StoreNo"}, StoreName{pgGeneral, "StoreName"};
    ui::TUniButton btnStore{pgGeneral, "btnStore"};
    ui::TUniCheckBox Show_deleted{pgGeneral, "Show_deleted"};
    ui::TUniCheckBox cbUseApproximateTotal{pgGeneral, "cbUseApproximateTotal"};
    ui::TUniCheckBox TotalApproxmation{pgGeneral, "TotalApproxmation"}, ApproxHalf{pgGeneral, "ApproxHalf"};
    ui::TUniCheckBox AutomatecPayment{pgGeneral, "AutomatecPayment"};
    ui::TUniCheckBox cbUsePostponedInvoices{pgGeneral, "cbUsePostponedInvoices"};
    ui::TUniCheckBox cbPostponedAffectStock{pgGeneral, "cbPostponedAffectStock"};
    ui::TUniCheckBox cbPrintPreview{pgGeneral, "cbPrintPreview"};
    ui::TUniCheckBox cbUseCashCustomer{pgGeneral, "cbUseCashCustomer"};
    ui::TUniCheckBox cbUseGeneralVendor{pgGeneral, "cbUseGeneralVendor"};
    ui::TUniComboBox cbBarCodePrinter{pgGeneral, "cbBarCodePrinter"}, cbDefaultPrinter{pgGeneral, "cbDefaultPrinter"};
    ui::TUniComboBox cbReceiptPrinter{pgGeneral, "cbReceiptPrinter"};
    ui::TUniButton btnBarcodeOption{pgGeneral, "btnBarcodeOption"}, btnRecieptOption{pgGeneral, "btnRecieptOption"};
    ui::TUniCheckBox cbPurchaseAffectCashBox{pgGeneral, "cbPurchaseAffectCashBox"};
    ui::TUniEdit InvoiceOutlayPercent{pgGeneral, "InvoiceOutlayPercent"};
    ui::TUniCheckBox cbUseReceiptinPOSEndOfDayRep{pgGeneral, "cbUseReceiptinPOSEndOfDayRep"};
    ui::TUniCheckBox chPOS{pgGeneral, "chPOS"};
    ui::TUniEdit edtPOSID{pgGeneral, "edtPOSID"}, edtPOSName{pgGeneral, "edtPOSName"};
    ui::TUniButton btnGetPOS{pgGeneral, "btnGetPOS"};
    ui::TUniEdit txtSalesTax{pgGeneral, "txtSalesTax"};
    // Labels naming the edits and lists that carry no caption of their own.
    ui::TUniLabel lblValidDays{pgGeneral, "lblValidDays"}, lblDateFormat{pgGeneral, "lblDateFormat"};
    ui::TUniLabel lblBarCodePrinter{pgGeneral, "lblBarCodePrinter"}, lblDefaultPrinter{pgGeneral, "lblDefaultPrinter"};
    ui::TUniLabel lblReceiptPrinter{pgGeneral, "lblReceiptPrinter"}, lblSalesTax{pgGeneral, "lblSalesTax"};
    // Website setting.
    ui::TUniEdit webStoreNo{pgWeb, "webStoreNo"}, webStoreName{pgWeb, "webStoreName"};
    ui::TUniButton btnwebStore{pgWeb, "btnwebStore"};
    ui::TUniCheckBox chShowTaxInProductDetails{pgWeb, "chShowTaxInProductDetails"};
    ui::TUniCheckBox chShowTaxinCart{pgWeb, "chShowTaxinCart"};
    ui::TUniEdit xNoOfColumnMainPage{pgWeb, "xNoOfColumnMainPage"};
    ui::TUniLabel lblNoOfColumns{pgWeb, "lblNoOfColumns"}, lblWebStore{pgWeb, "lblWebStore"};
    ui::TUniLabel lblMessageOrderA{pgWeb, "lblMessageOrderA"}, lblMessageOrderE{pgWeb, "lblMessageOrderE"};
    ui::TUniCheckBox chShowonlyItemshasStock{pgWeb, "chShowonlyItemshasStock"};
    ui::TUniEdit txtMessageOrderA{pgWeb, "txtMessageOrderA"}, txtMessageOrderE{pgWeb, "txtMessageOrderE"};
    // Mail sender.
    ui::TUniCheckBox cAllowMailSender{pgMail, "cAllowMailSender"};
    ui::TUniPanel pnl1{pgMail, "pnl1"};
    ui::TUniEdit edTUniForm{pnl1, "edTUniForm"}, edtHost{pnl1, "edtHost"}, edtPort{pnl1, "edtPort"};
    ui::TUniEdit edtPassword{pnl1, "edtPassword"}, edtBCC{pnl1, "edtBCC"}, edtTo{pnl1, "edtTo"};
    // Each mail box is named by a label: a stored value would hide a placeholder.
    ui::TUniLabel lblFrom{pnl1, "lblFrom"}, lblHost{pnl1, "lblHost"}, lblPort{pnl1, "lblPort"};
    ui::TUniLabel lblPassword{pnl1, "lblPassword"}, lblBCC{pnl1, "lblBCC"}, lblTo{pnl1, "lblTo"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {17, "رقم عميل المبيعات النقدية غير صحيح.", "Incorrect cash customer number."},
                         {18, "رقم المستودع الإفتراضي غير صحيح.", "Incorrect default Store number."},
                         {78,
                          "لايمكن عدم استخدام [تاريخ إنتهاء الصلاحية] بسبب وجود أرصدة لبعض الأصناف لها تاريخ إنتهاء "
                          "صلاحية.",
                          "Can't disable [Use expire date] because some items has multiple stocks using expire date."},
                         {90, "رقم المنفذ غير صحيح.", "Incorrect mail port number."},
                         {91, "نسبة ضريبة المبيعات غير صحيحة.", "Incorrect sales tax percentage."},
                         {92, "عدد الأعمدة فى الصفحة الرئيسية يجب أن يكون 1 على الأقل.",
                          "The number of columns in the main window must be at least 1."},
                         {93, "رقم نقطة البيع غير صحيح.", "Incorrect P.O.S number."},
                         {94, "رقم مستودع الموقع غير صحيح.", "Incorrect web store number."},
                         {95, "النص أطول من 128 حرفاً، وهو أكثر ما يحفظه الإعداد.",
                          "The text is longer than the 128 characters a setting holds."},
                     }};

private:
    void Layout();
    void DeclareTexts();
    void WireEvents();
    void LockFromData();
    // Shows the message with the focus on the box (its page shown) and ends the save.
    [[noreturn]] void Refuse(const std::string& message, ui::TUniControl& focus);
    // Each check shows its message with the focus on its box and ends the save. A store
    // number must name a store; an empty box or 0 names none, which only a box that must
    // hold one refuses.
    void CheckInput();
    bool NamesAStore(db::Connection& db, const std::string& text, bool required);
    // The session's record with every box's value in it.
    TAppSetupDataRec TypedSettings();
    // Every value of the record fits its setting; the first that does not is refused on
    // its box (on none, with the setting's own message, when this screen has no box for it).
    void CheckLengths(const TAppSetupDataRec& s);
    ui::TUniControl* BoxOfSetting(int settingId);
    void StoreNoChange();
    void ChooseStore(ui::TUniEdit& number, ui::TUniEdit& name);
    void KeepCashRows(db::Connection& db);
    TUniMainModule& module_;
    // The settings as the boxes were filled: a save writes only what differs from them.
    TAppSetupDataRec shown_;
    TFormSetup Setup{*this};
};

// The session's settings screen; the main menu shows it.
TGeneralOptions& GeneralOptions();

}  // namespace tallyra
