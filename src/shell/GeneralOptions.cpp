/*
 * Edits the shop's general settings on one tabbed form: firm data, currency and advice texts,
 * stores, rounding, point of sale, web shop and mail. The constructor checks rights, lays out the
 * controls and fills the boxes from the session's settings record after reading it afresh from the
 * database. On OK the boxes are checked, turned back into a record, put into the session and saved
 * in one transaction. The session's record is shared with the rest of the session, so a save that
 * fails loads it again from the database. Rows that the settings depend on are written in that
 * same transaction.
 */
#include "shell/GeneralOptions.h"

#include <charconv>

#include "common/Messages.h"
#include "common/NamedRows.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "lib/TextUtils.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "shell/BackupOptions.h"
#include "shell/MainForm.h"
#include "shell/MainModule.h"
#include "shell/SelectPOS.h"
#include "shell/SessionConfig.h"
#include "shell/UserFlagBoxes.h"

namespace tallyra {
namespace {

// Runs during static initialization. The key is the one the constructor's permission check and the
// OK button's write right use, so the three must change together.
const TRegistrar registration([] { RegisterScreen(kSettingsGeneralKey, "Settings_General", "خيارات عامة"); });

// Serves both as the combo box's items and as the table for finding the stored format again. The
// setting keeps the text and not the position, so a new order here does not disturb stored
// settings.
const std::vector<std::string> kDateFormats{"dd/mm/yyyy", "dd/mm/yy",   "mm/dd/yyyy",
                                            "mm/dd/yy",   "yyyy/mm/dd", "yy/mm/dd"};
const std::vector<std::string> kDateSeparators{"/", "-", "."};

// A whole number in the text (blanks around it allowed); nullopt otherwise.
std::optional<int32_t> WholeNumber(const std::string& text) {
    // from_chars skips no blanks and stops quietly at the first foreign character, hence the trim
    // before it and the test that it reached the end. " 12 " gives 12, "12a" and "1,2" give
    // nullopt, and so does a number too large for 32 bits. A minus sign is accepted, so callers
    // test the range themselves.
    const std::string t = TrimCopy(text);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

// The -1 for a text not in the list is used directly as a combo box index, where it means that
// nothing is selected.
int IndexOf(const std::vector<std::string>& items, const std::string& text) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return int(i);
    return -1;
}

// Places a label-less row of controls: the caption sits on the check box or button itself.
void Place(ui::TUniControl& c, int x, int y, int w, int h = 24) { c.SetBounds(x, y, w, h); }

}  // namespace

// The order matters: the rights are tested before anything is built, the texts are declared before
// InitUniForm receives Setup, and the boxes are filled last, when controls and handlers are in
// place.
TGeneralOptions::TGeneralOptions(TUniMainModule& module) : ui::TUniForm(module, "GeneralOptions"), module_(module) {
    StaffGate(*this);
    if (!HasPermission(kSettingsGeneralKey, "Open")) Abort();
    Layout();
    DeclareTexts();
    InitUniForm(*this, Setup);
    CloseOnEscape(*this);
    WireEvents();
    LoadOptions();
}

void TGeneralOptions::Layout() {
    SetClientSize(760, 560);
    ToolBar.SetBounds(0, 0, 760, 40);
    Place(btnOk, 4, 6, 80, 28);
    Place(btnCancel, 88, 6, 80, 28);
    Place(btnOpenAccountLink, 172, 6, 110, 28);
    Pages.SetBounds(0, 44, 760, 516);
    // Each control takes Place's default height of 24 and the next one starts 30 lower: four
    // controls from y 10 stand at 10, 40, 70 and 100. The start is passed by value, so calls do
    // not affect each other.
    auto column = [](std::initializer_list<ui::TUniControl*> controls, int x, int y, int w) {
        for (ui::TUniControl* c : controls) {
            Place(*c, x, y, w);
            y += 30;
        }
    };
    column({&FirmName, &Address, &Phone, &Fax}, 150, 10, 400);
    FirmName.MaxLength = 100;
    // A setting holds at most kSettingValueMax characters: no box takes more.
    Address.MaxLength = int(kSettingValueMax);
    Phone.MaxLength = Fax.MaxLength = 50;
    column({&Curr[0], &Curr[1], &Curr[2], &Curr[3]}, 150, 10, 200);
    column({&Audit_1[0], &Audit_1[1], &Audit_1[2], &Audit_1[3], &Audit_1[4]}, 150, 10, 200);
    column({&Audit_2[0], &Audit_2[1], &Audit_2[2], &Audit_2[3], &Audit_2[4]}, 150, 10, 200);
    for (auto* list : {&Audit_1, &Audit_2})
        for (ui::TUniEdit& e : *list) e.MaxLength = 15;
    for (ui::TUniEdit& e : Curr) e.MaxLength = 15;

    Place(Valid_days, 180, 8, 60);
    Valid_days.MaxLength = 5;
    Valid_days.KeyFilter = ui::TKeyFilter::Digits();
    // The two postponed invoice boxes, hidden below, come last in the column (y 340 and 370), so
    // hiding them leaves no gap between the visible ones.
    column({&RestrictUser, &SaveRepQuery, &UseExpireDate, &Show_deleted, &AutomatecPayment, &cbPrintPreview,
            &cbUseCashCustomer, &cbUseGeneralVendor, &cbPurchaseAffectCashBox, &cbUseReceiptinPOSEndOfDayRep,
            &cbUsePostponedInvoices, &cbPostponedAffectStock},
           10, 40, 360);
    // The hidden controls still carry their settings: LoadOptions fills them and TypedSettings
    // reads them back, so a save keeps values the user cannot see. Removing one means changing
    // both methods.
    CashCustomer.Visible = false;
    CashCustomer.MaxLength = 4;
    cbUsePostponedInvoices.Visible = false;
    cbPostponedAffectStock.Visible = false;
    InvoiceOutlayPercent.Visible = false;
    InvoiceOutlayPercent.MaxLength = 2;
    Place(cmbDateFormate, 520, 8, 120);
    Place(cmbDateSep, 650, 8, 60);
    cmbDateFormate.SetItems(kDateFormats);
    cmbDateSep.SetItems(kDateSeparators);
    Place(DefStoreName, 380, 40, 140);
    Place(StoreNo, 520, 40, 50);
    Place(StoreName, 572, 40, 130);
    Place(btnStore, 704, 40, 30);
    StoreName.ReadOnly = true;
    Place(cbUseApproximateTotal, 380, 70, 360);
    Place(TotalApproxmation, 400, 100, 340);
    Place(ApproxHalf, 400, 130, 340);
    Place(cbBarCodePrinter, 520, 160, 150);
    Place(btnBarcodeOption, 674, 160, 70);
    Place(cbDefaultPrinter, 520, 190, 150);
    Place(cbReceiptPrinter, 520, 220, 150);
    Place(btnRecieptOption, 674, 220, 70);
    Place(chPOS, 380, 250, 60);
    Place(edtPOSID, 440, 250, 50);
    Place(edtPOSName, 492, 250, 210);
    Place(btnGetPOS, 704, 250, 30);
    edtPOSName.ReadOnly = true;
    Place(txtSalesTax, 520, 280, 50);
    Place(lblValidDays, 10, 10, 165, 22);
    Place(lblDateFormat, 380, 10, 135, 22);
    Place(lblBarCodePrinter, 380, 162, 135, 22);
    Place(lblDefaultPrinter, 380, 192, 135, 22);
    Place(lblReceiptPrinter, 380, 222, 135, 22);
    Place(lblSalesTax, 380, 282, 135, 22);
    // Two digits allow 0 to 99, the same range CheckInput accepts.
    txtSalesTax.MaxLength = 2;
    for (ui::TUniEdit* e : {&txtSalesTax, &InvoiceOutlayPercent}) e->KeyFilter = ui::TKeyFilter::Digits();
    // The filter lets commas and minus signs through, so these boxes may hold text that is no
    // number, such as "1,2". WholeNumber turns that down when the boxes are checked.
    for (ui::TUniEdit* e : {&StoreNo, &edtPOSID, &webStoreNo}) e->KeyFilter = ui::TKeyFilter::Only("0123456789,-");

    Place(webStoreNo, 150, 10, 50);
    Place(webStoreName, 202, 10, 250);
    Place(btnwebStore, 454, 10, 30);
    webStoreName.ReadOnly = true;
    column({&chShowTaxInProductDetails, &chShowTaxinCart, &chShowonlyItemshasStock}, 10, 40, 400);
    Place(xNoOfColumnMainPage, 300, 130, 60);
    Place(lblNoOfColumns, 10, 132, 285, 22);
    xNoOfColumnMainPage.MaxLength = 5;
    xNoOfColumnMainPage.KeyFilter = ui::TKeyFilter::Digits();
    Place(lblWebStore, 10, 12, 135, 22);
    Place(lblMessageOrderA, 10, 166, 700, 20);
    Place(txtMessageOrderA, 10, 186, 700);
    Place(lblMessageOrderE, 10, 216, 700, 20);
    Place(txtMessageOrderE, 10, 236, 700);
    txtMessageOrderA.MaxLength = txtMessageOrderE.MaxLength = int(kSettingValueMax);

    Place(cAllowMailSender, 10, 10, 200);
    // The mail boxes are switched on and off together through this panel's Enabled. Six rows of 30
    // starting at 8 fit into its height of 200.
    pnl1.SetBounds(10, 40, 500, 200);
    column({&edTUniForm, &edtHost, &edtPort, &edtPassword, &edtBCC, &edtTo}, 120, 8, 360);
    column({&lblFrom, &lblHost, &lblPort, &lblPassword, &lblBCC, &lblTo}, 8, 10, 105);
    edtPassword.Password = true;
    edtPort.KeyFilter = ui::TKeyFilter::Digits();
    for (ui::TUniEdit* e : {&edTUniForm, &edtHost, &edtPassword, &edtBCC, &edtTo}) e->MaxLength = int(kSettingValueMax);
}

// Each entry gives the Arabic text first and the English second. The date separator box has no
// caption of its own, so its text goes through a setter into the hint. The holder named at the
// end, Fx, is where Refuse's callers fetch their numbered messages.
void TGeneralOptions::DeclareTexts() {
    Setup.Caption(*this, "خيارات عامة", "  Program options")
        .Caption(btnOk, "موافق", "Ok")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Caption(btnOpenAccountLink, "ربط الحسابات", "Link Account")
        .Caption(pgFirm, "بيانات المنشأة", "Firm setup")
        .Caption(pgCurrency, "العملة", "Currency")
        .Caption(pgCredits, "إشعار دائن", "Credits advice")
        .Caption(pgDebits, "إشعار مدين", "Debits advice")
        .Caption(pgGeneral, "عام", "General")
        .Caption(pgWeb, "إعدادات الموقع", "Website  Setting")
        .Caption(pgMail, "مرسل البريد", "Mail Sender")
        .Caption(RestrictUser, "عرض كل السجلات لكل المستخدمين", "Show all records for all users")
        .Caption(SaveRepQuery, "حفظ استعلام التقارير", "Save report query")
        .Caption(UseExpireDate, "استخدام تاريخ الصلاحية", "Use expire date")
        .Caption(DefStoreName, "المستودع الافتراضى", "Default Store")
        .Caption(btnStore, "...", "...")
        .Caption(Show_deleted, "عرض المستندات المحذوفة", "Show Deleted Documents")
        .Caption(cbUseApproximateTotal, "تقريب الإجمالى", "Use total approximate")
        .Caption(TotalApproxmation, "تقريب الإجمالى لأقرب رقم صحيح", "Round total cost to nearest integer")
        .Caption(ApproxHalf, "تقريب الإجمالى لأعلى نصف", "Round total cost to hieghtest half")
        .Caption(AutomatecPayment, "سداد آلى لفواتير العميل النقدى",
                 "Automatic payment for Cash Customer sales invoice.")
        .Caption(cbUsePostponedInvoices, "استخدام الفواتير المؤجلة", "Use Postponed Invoices")
        .Caption(cbPostponedAffectStock, "الفواتير المؤجلة تؤثر على المخزون", "Posponed Bill Affect on Stock")
        .Caption(cbPrintPreview, "معاينة قبل الطباعة", "Preview before print")
        .Caption(cbUseCashCustomer, "استخدام العميل النقدى فى المبيعات", "Use cash customer in sales.")
        .Caption(cbUseGeneralVendor, "استخدام المورد العام فى المشتريات", "Use general vendor in purchase")
        .Caption(btnBarcodeOption, "إعدادات", "Settings")
        .Caption(btnRecieptOption, "إعدادات", "Settings")
        .Caption(cbPurchaseAffectCashBox, "المشتريات تؤثر على الصندوق", "Purchase affect cash box")
        .Caption(cbUseReceiptinPOSEndOfDayRep, "استخدام طابعة الإيصالات فى تقرير نهاية اليوم",
                 "Use receipt printer in P.O.S Cashier end of day report")
        .Caption(chPOS, "نقطة البيع", "POS ")
        .Caption(btnGetPOS, "...", "...")
        .Caption(btnwebStore, "...", "...")
        .Caption(chShowTaxInProductDetails, "عرض الضريبة فى تفاصيل المنتج", "Show Tax in Product deetails")
        .Caption(chShowTaxinCart, "عرض الضريبة فى العربة", "Show Tax In cart ")
        .Caption(chShowonlyItemshasStock, "عرض الأصناف التى لها رصيد فقط", "Show only Items  that has stock")
        .Caption(cAllowMailSender, "السماح بإرسال البريد", "Allow Mail Sender")
        .Caption(lblHost, "الخادم", "Host")
        .Caption(lblPort, "المنفذ", "Port")
        .Caption(lblFrom, "من", "From")
        .Caption(lblPassword, "كلمة السر", "Password")
        .Caption(lblBCC, "نسخة مخفية", "BCC")
        .Caption(lblTo, "نسخة", "CC")
        .Caption(lblValidDays, "مدة صلاحية العروض :", "Offers valid days :")
        .Caption(lblSalesTax, "نسبة ضريبة المبيعات", "Sales Tax Percentage")
        .Caption(lblNoOfColumns, "عدد الأعمدة فى الصفحة الرئيسية :", "No of columns in the main  window :")
        .Caption(lblWebStore, "المستودع الافتراضى :", "Default Store :")
        .Caption(lblMessageOrderA, "رسالة بعد الطلب بالعربي", "Message after order Arabic")
        .Caption(lblMessageOrderE, "رسالة بعد الطلب بالإنجليزي", "Message after order English")
        .Caption(lblDateFormat, "صيغة التاريخ", "Date format")
        .Text([this](const std::string& t) { cmbDateSep.Hint = t; }, "فاصل التاريخ", "Date separator")
        .Caption(lblBarCodePrinter, "طابعة الباركود :", "Barcode printer :")
        .Caption(lblDefaultPrinter, "الطابعة الافتراضية :", "Default Printer :")
        .Caption(lblReceiptPrinter, "طابعة الإيصالات :", "Receipts printer :")
        .Holder(Fx);
}

void TGeneralOptions::WireEvents() {
    btnOk.OnClick = [this] { btnOkClick(); };
    // The shop's settings are saved only while the screen's right still stands.
    DeclareWriteRights(kSettingsGeneralKey, {{btnOk, "Open"}});
    btnCancel.OnClick = [this] { Close(); };
    btnOpenAccountLink.OnClick = [] { ShowBackupOptions(); };
    DefStoreName.OnClick = [this] { btnStore.Enabled = DefStoreName.Checked(); };
    // The handler tests the check box again and does not rely on the button being disabled. The
    // web store's button has no such test, because that store has no option that switches it.
    btnStore.OnClick = [this] {
        if (DefStoreName.Checked()) ChooseStore(StoreNo, StoreName);
    };
    btnwebStore.OnClick = [this] { ChooseStore(webStoreNo, webStoreName); };
    StoreNo.OnChange = [this] { StoreNoChange(); };
    chPOS.OnClick = [this] { btnGetPOS.Enabled = chPOS.Checked(); };
    // As with the store button, the option is tested here too, whatever state the button is in.
    // The picker's fields are read only after it was closed with OK; any other result leaves both
    // boxes as they were.
    btnGetPOS.OnClick = [this] {
        if (!chPOS.Checked()) return;
        TUniFormSelectPOS& picker = SelectPOS();
        picker.ShowPicker([this, &picker](ui::TModalResult r) {
            if (r != ui::mrOk) return;
            edtPOSID.Text = std::to_string(picker.POS_id);
            edtPOSName.Text = picker.POS_name;
        });
    };
    // Switching the option on clears both roundings, so the user has to pick one. Switching it off
    // only disables them and leaves their ticks; TypedSettings therefore combines each tick with
    // this box before saving.
    cbUseApproximateTotal.OnClick = [this] {
        const bool on = cbUseApproximateTotal.Checked();
        TotalApproxmation.Enabled = ApproxHalf.Enabled = on;
        if (on) TotalApproxmation.Checked = ApproxHalf.Checked = false;
    };
    // At most one rounding is chosen.
    TotalApproxmation.OnClick = [this] {
        // Only a tick clears the other box; removing a tick does nothing more, so having neither
        // chosen is possible.
        if (TotalApproxmation.Checked()) ApproxHalf.Checked = false;
    };
    ApproxHalf.OnClick = [this] {
        if (ApproxHalf.Checked()) TotalApproxmation.Checked = false;
    };
    cbUsePostponedInvoices.OnClick = [this] { cbPostponedAffectStock.Enabled = cbUsePostponedInvoices.Checked(); };
    cAllowMailSender.OnClick = [this] { pnl1.Enabled = cAllowMailSender.Checked(); };
    // The options screen is reached by its registered name, which keeps this file free of its
    // header. The text must match the registered name exactly.
    btnBarcodeOption.OnClick = [] { CallRegisteredProc("BarcodeSetupOptions"); };
    btnRecieptOption.OnClick = [] { CallRegisteredProc("RecieptSetupOptions"); };
}

// The settings are read from the database first, so the boxes start from what is stored now and
// not from what the session loaded earlier.
void TGeneralOptions::LoadOptions() {
    module_.LoadSettings(module_.UserInfo.User_ID);
    // A copy of the record as the screen first showed it. It has to be kept apart from SetupData,
    // which btnOkClick overwrites before it hands this copy to SaveSettings.
    shown_ = module_.SetupData;
    const TAppSetupDataRec& s = module_.SetupData;
    Pages.SetActivePage(pgGeneral);
    FirmName.Text = s.FirmInfo.FirmName;
    Address.Text = s.FirmInfo.Address;
    Phone.Text = s.FirmInfo.Phone;
    Fax.Text = s.FirmInfo.Fax;
    for (size_t i = 0; i < Curr.size(); ++i) Curr[i].Text = s.CurrencyNames[i];
    for (size_t i = 0; i < 5; ++i) {
        Audit_1[i].Text = s.Audit_1[i];
        Audit_2[i].Text = s.Audit_2[i];
    }
    Valid_days.Text = std::to_string(s.Valid_days);
    RestrictUser.Checked = s.RestrictUser;
    SaveRepQuery.Checked = s.SaveRepQuery;
    UseExpireDate.Checked = s.UseExpireDate;
    CashCustomer.Text = std::to_string(s.CashCustomer);
    // A stored format or separator that is not in the list leaves the box without a selection, and
    // TypedSettings then keeps the stored text.
    cmbDateFormate.SetItemIndex(IndexOf(kDateFormats, s.DateFormat));
    cmbDateSep.SetItemIndex(IndexOf(kDateSeparators, s.DateSeparator));
    DefStoreName.Checked = s.UseDefaultStore;
    // The number is assigned before the name, because StoreNoChange blanks the name: in the other
    // order, a change handler run by the number would wipe the name just set.
    StoreNo.Text = s.DStoreNo;
    StoreName.Text = s.DStoreName;
    btnStore.Enabled = s.UseDefaultStore;
    Show_deleted.Checked = s.Show_Del_Document;
    // This box has no setting of its own; it is ticked when either rounding is stored. Ticked
    // without a rounding, it is saved as two false values and comes back unticked.
    cbUseApproximateTotal.Checked = s.UseTotalsAproxNearstInt || s.UseTotalsAproxHieghtHalf;
    TotalApproxmation.Checked = s.UseTotalsAproxNearstInt;
    ApproxHalf.Checked = s.UseTotalsAproxHieghtHalf;
    TotalApproxmation.Enabled = ApproxHalf.Enabled = cbUseApproximateTotal.Checked();
    AutomatecPayment.Checked = s.AutomaticInvoicePayment;
    cbUsePostponedInvoices.Checked = s.UsePostpenedInvoices;
    cbPostponedAffectStock.Checked = s.PosponedInvoiceAffectStock;
    cbPrintPreview.Checked = s.PreviewReceipt;
    cbUseCashCustomer.Checked = s.UseCashCustomer;
    cbUseGeneralVendor.Checked = s.UseGeneralVendor;
    // The server has no printer list: the lists stay empty and the stored indexes stay.
    for (ui::TUniComboBox* c : {&cbBarCodePrinter, &cbDefaultPrinter, &cbReceiptPrinter}) c->Clear();
    cbPurchaseAffectCashBox.Checked = s.PurchaseAffectCashBox;
    InvoiceOutlayPercent.Text = std::to_string(s.MaxInvoiceOutlayPercent);
    cbUseReceiptinPOSEndOfDayRep.Checked = s.UseReceiptinPOSEndOfDayRep;
    chPOS.Checked = s.UsePOS;
    edtPOSID.Text = std::to_string(s.POSNo);
    edtPOSName.Text = s.POSNo > 0 ? s.POSName : std::string();
    btnGetPOS.Enabled = s.UsePOS;
    txtSalesTax.Text = s.SalesTax.ToString();
    webStoreNo.Text = s.WebDStoreNo;
    // The web store's name is looked up from its number in the language of the page. The number 0
    // names no store, so the name stays empty and no query is made.
    webStoreName.Text = StrToIntDef0(s.WebDStoreNo) > 0
                            ? module_.Conn.NameLookup("Stores", "Store_id = ?", RTL(), "Store_name", "Store_nameE",
                                                      {StrToIntDef0(s.WebDStoreNo)})
                            : std::string();
    chShowTaxInProductDetails.Checked = s.ShowTaxInProductDetails;
    chShowTaxinCart.Checked = s.ShowTaxinCart;
    xNoOfColumnMainPage.Text = std::to_string(s.NoOfColumnMainPage);
    chShowonlyItemshasStock.Checked = s.ShowonlyItemshasStock;
    txtMessageOrderA.Text = s.MessageOrderA;
    txtMessageOrderE.Text = s.MessageOrderE;
    cAllowMailSender.Checked = s.AllowMailSender;
    pnl1.Enabled = s.AllowMailSender;
    edTUniForm.Text = s.MailSenderAdress;
    edtHost.Text = s.MailHost;
    // With no port stored the box offers 587. Since TypedSettings takes any valid port from the
    // box, pressing OK without touching it stores 587, even while the mail sender is off.
    edtPort.Text = s.MailPort > 0 ? std::to_string(s.MailPort) : std::string("587");
    // The stored mail password never reaches the browser: an empty box keeps it.
    edtPassword.Text = "";
    edtBCC.Text = s.MailBCC;
    edtTo.Text = s.MailCC;
    // Comes last because it reads the postponed invoices box, which must already show the stored
    // value.
    LockFromData();
}

// Options that existing documents depend on are disabled here. The rows are counted only when the
// screen is loaded; for the expiry date, CheckInput makes a further test at the save, against the
// stock rows.
void TGeneralOptions::LockFromData() {
    Tx11AdoConnection& c = module_.Conn;
    cbPurchaseAffectCashBox.Enabled = c.DCount("Trans_a", "Trans_Type In (5, 10)") == 0;
    UseExpireDate.Enabled = c.DCount("Trans_b", "Exp_date > 0 Or Batch_id > 0") == 0 &&
                            c.DCount("Trans_pos_b", "Exp_date > 0 Or Batch_id > 0") == 0;
    cbPostponedAffectStock.Enabled = cbUsePostponedInvoices.Checked();
    // Overrides the line before it, so it must stay after it: while an undeleted postponed
    // document exists, both boxes are locked whatever the option says.
    if (c.DCount("Trans_a", "Postponed <> 0 And Deleted = 0") > 0)
        cbUsePostponedInvoices.Enabled = cbPostponedAffectStock.Enabled = false;
}

void TGeneralOptions::StoreNoChange() {
    // The old name goes first, so a number that is unreadable, unknown or has a null name leaves
    // an empty box and never the name of another store.
    StoreName.Text = "";
    const auto number = WholeNumber(StoreNo.Text());
    if (!number) return;
    db::RecordSet rs = module_.Conn.Db().Query("Select Store_name From Stores Where Store_id = ?", {*number});
    if (!rs.Empty() && !rs.Value(0, 0).IsNothing()) StoreName.Text = rs.Value(0, 0).AsString();
}

// The callback keeps references to the two boxes, which must therefore outlive the picker; both
// callers pass members of this form. The number is set before the name, because a change of
// StoreNo clears the name.
void TGeneralOptions::ChooseStore(ui::TUniEdit& number, ui::TUniEdit& name) {
    ShowUserStorePicker(kEveryStore, [this, &number, &name](const TStoreChoice& store) {
        number.Text = std::to_string(store.StoreId);
        name.Text = RTL() ? store.StoreName : store.StoreNameE;
    });
}

void TGeneralOptions::Refuse(const std::string& message, ui::TUniControl& focus) {
    // The page is brought forward before the focus is set, so the user sees the box the message is
    // about. This works for controls placed directly on a tab sheet; with another parent the
    // current page stays.
    if (auto* page = dynamic_cast<ui::TUniTabSheet*>(focus.Parent())) Pages.SetActivePage(*page);
    focus.SetFocus();
    // Callers count on this call not returning: the checks have no return of their own after a
    // refusal.
    ShowErrorAbort(message, this);
}

namespace {

// The rows the settings name, read again inside the save's unit under the locks their
// deletions take: a store, a terminal or a customer deleted while the screen is open is
// refused rather than saved as a number that names nothing.
const TNamedRow kStore{.Table = "Stores", .KeyColumn = "Store_id", .MaxKey = 32767};
// The terminal is the only row marked Required: it is looked up only when the point of sale option
// is ticked, and then one must be named.
const TNamedRow kTerminal{.Table = "POS", .KeyColumn = "POS_id", .Required = true, .MaxKey = 32767};
// Not marked Required: the customer is checked before KeepCashRows runs, which may still have to
// insert customer 0.
const TNamedRow kCustomer{.Table = "Customers", .KeyColumn = "Cust_id", .MaxKey = 32767};

}  // namespace

// An empty box, or 0, names no store: accepted only where no store is required.
bool TGeneralOptions::NamesAStore(db::Connection& db, const std::string& text, bool required) {
    // Blank text is read as 0 and handled by the rule for 0 below. Text that is no whole number,
    // such as "1,2", is refused even where a store is optional.
    const auto number = WholeNumber(TrimCopy(text).empty() ? "0" : text);
    if (!number) return false;
    if (*number == 0) return !required;
    return NamedRowExists(db, kStore, Variant(*number));
}

void TGeneralOptions::CheckInput() {
    // The numbers passed to refuse are message items in Fx. The first failing check ends the save,
    // so the order of the checks decides which message the user sees.
    auto refuse = [this](int message, ui::TUniControl& focus) { Refuse(Fx.GetItem(message), focus); };
    Tx11AdoConnection& c = module_.Conn;
    db::Connection& db = c.Db();
    // The expiry date option cannot be switched off while stock rows still carry a batch.
    if (!UseExpireDate.Checked() && c.DCount("Items_stock", "Batch_id <> 0") > 0) refuse(78, UseExpireDate);
    const auto cash = WholeNumber(CashCustomer.Text());
    if (!cash || !NamedRowExists(db, kCustomer, Variant(*cash))) refuse(17, CashCustomer);
    if (!NamesAStore(db, StoreNo.Text(), DefStoreName.Checked())) refuse(18, StoreNo);
    const auto port = WholeNumber(edtPort.Text());
    // The port matters only when mail is switched on; a bad port is otherwise ignored here and
    // dropped in TypedSettings. The empty case is tested before the value is used.
    if (cAllowMailSender.Checked() && (!port || *port < 1 || *port > 65535)) refuse(90, edtPort);
    // An empty box counts as 0 percent. Only whole percentages pass: "15" is accepted, "15.5" is
    // not.
    const auto tax = WholeNumber(txtSalesTax.Text().empty() ? "0" : txtSalesTax.Text());
    if (!tax || *tax < 0 || *tax > 99) refuse(91, txtSalesTax);
    // Unlike the tax, an empty box gets no default here and is refused, as is 0.
    const auto columns = WholeNumber(xNoOfColumnMainPage.Text());
    if (!columns || *columns < 1) refuse(92, xNoOfColumnMainPage);
    if (chPOS.Checked()) {
        const auto terminal = WholeNumber(edtPOSID.Text());
        if (!terminal || !NamedRowExists(db, kTerminal, Variant(*terminal))) refuse(93, edtPOSID);
    }
    if (!NamesAStore(db, webStoreNo.Text(), false)) refuse(94, webStoreNo);
}

// Maps a setting's number to the box that holds it, and gives null for a setting with no box
// listed here. The numbers must agree with the ones CheckSettings reports, or the focus lands on
// the wrong box.
ui::TUniControl* TGeneralOptions::BoxOfSetting(int settingId) {
    std::vector<std::pair<int, ui::TUniControl*>> boxes{
        {100, &FirmName},    {101, &Address},          {102, &Phone},           {103, &Fax},
        {158, &StoreNo},     {159, &StoreName},        {249, &edtPOSName},      {253, &webStoreNo},
        {254, &webStoreName}, {261, &edTUniForm},      {262, &edtPassword},     {263, &edtHost},
        {265, &edtBCC},      {266, &edtTo},            {270, &txtMessageOrderA}, {271, &txtMessageOrderE}};
    // Indexed boxes have consecutive numbers: Curr[2] is 106, Audit_1[4] is 131 and Audit_2[0] is
    // 133. The number 132 belongs to neither list.
    for (size_t i = 0; i < Curr.size(); ++i) boxes.push_back({104 + int(i), &Curr[i]});
    for (size_t i = 0; i < Audit_1.size(); ++i) {
        boxes.push_back({127 + int(i), &Audit_1[i]});
        boxes.push_back({133 + int(i), &Audit_2[i]});
    }
    for (const auto& [id, box] : boxes)
        if (id == settingId) return box;
    return nullptr;
}

void TGeneralOptions::CheckLengths(const TAppSetupDataRec& s) {
    // Tests the typed record before it replaces the session's. Only the first failure is reported:
    // on its box when it has one, otherwise with the failure's own message in the language of the
    // page.
    const std::vector<TSettingWriteFailure> tooLong = CheckSettings(s, SessionSettingsContext(module_));
    if (tooLong.empty()) return;
    if (ui::TUniControl* box = BoxOfSetting(tooLong.front().settingId)) Refuse(Fx.GetItem(95), *box);
    ShowErrorAbort(tooLong.front().message.Text(RTL()), this);
}

// The cash customer and the general vendor rows, inserted on first use and switched on or
// off with their options.
void TGeneralOptions::KeepCashRows(db::Connection& db) {
    // The row with key 0 is never deleted, only made inactive, so documents that refer to it keep
    // their customer. With the option off and no such row, nothing is written.
    const bool customer0 = db.Scalar("Select Count(*) From Customers Where Cust_id = 0").AsInt() > 0;
    if (cbUseCashCustomer.Checked() && customer0)
        db.Execute("Update Customers Set IS_Active = 1 Where Cust_id = 0");
    else if (cbUseCashCustomer.Checked())
        db.Execute(
            "Insert Into Customers (Cust_id, Cust_name, Cust_nameE, User_id, Cust_Code) Values (0, ?, ?, -1, '0')",
            {std::string("عميل مبيعات نقدى"), std::string("Sales Cash Customer")});
    else if (customer0)
        db.Execute("Update Customers Set IS_Active = 0 Where Cust_id = 0");
    const bool vendor0 = db.Scalar("Select Count(*) From Vendors Where Vendor_id = 0").AsInt() > 0;
    // The same four cases for the vendor. This insert sets Is_active itself, while the customer's
    // insert leaves its flag to the column's default.
    if (cbUseGeneralVendor.Checked() && vendor0)
        db.Execute("Update Vendors Set Is_active = 1 Where Vendor_id = 0");
    else if (cbUseGeneralVendor.Checked())
        db.Execute(
            "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, User_id, Is_active) "
            "Values (0, '0', ?, ?, -1, 1)",
            {std::string("مورد عام"), std::string("General Vendor")});
    else if (vendor0)
        db.Execute("Update Vendors Set Is_active = 0 Where Vendor_id = 0");
}

// The record as the boxes have it, over the session's record.
TAppSetupDataRec TGeneralOptions::TypedSettings() {
    // Starting from a copy keeps every setting that has no box here, such as the stored printer
    // indexes. The number conversions below do not report bad text, so CheckInput has to run
    // first.
    TAppSetupDataRec s = module_.SetupData;
    s.FirmInfo.FirmName = FirmName.Text();
    s.FirmInfo.Address = Address.Text();
    s.FirmInfo.Phone = Phone.Text();
    s.FirmInfo.Fax = Fax.Text();
    for (size_t i = 0; i < Curr.size(); ++i) s.CurrencyNames[i] = Curr[i].Text();
    for (size_t i = 0; i < 5; ++i) {
        s.Audit_1[i] = Audit_1[i].Text();
        s.Audit_2[i] = Audit_2[i].Text();
    }
    s.Valid_days = StrToIntDef0(Valid_days.Text());
    s.RestrictUser = RestrictUser.Checked();
    s.SaveRepQuery = SaveRepQuery.Checked();
    s.UseExpireDate = UseExpireDate.Checked();
    s.CashCustomer = StrToIntDef0(CashCustomer.Text());
    // An index of -1 means the stored format was not in the list; it is kept and not replaced with
    // an empty text.
    if (cmbDateFormate.ItemIndex() >= 0) s.DateFormat = cmbDateFormate.Text();
    if (cmbDateSep.ItemIndex() >= 0) s.DateSeparator = cmbDateSep.Text();
    s.UseDefaultStore = DefStoreName.Checked();
    s.DStoreNo = TrimCopy(StoreNo.Text());
    s.DStoreName = StoreName.Text();
    s.Show_Del_Document = Show_deleted.Checked();
    // Ticks left behind when the main option was switched off do not count: with TotalApproxmation
    // ticked but cbUseApproximateTotal not, false is saved.
    s.UseTotalsAproxNearstInt = cbUseApproximateTotal.Checked() && TotalApproxmation.Checked();
    s.UseTotalsAproxHieghtHalf = cbUseApproximateTotal.Checked() && ApproxHalf.Checked();
    s.AutomaticInvoicePayment = AutomatecPayment.Checked();
    s.UsePostpenedInvoices = cbUsePostponedInvoices.Checked();
    s.PosponedInvoiceAffectStock = cbPostponedAffectStock.Checked();
    s.PreviewReceipt = cbPrintPreview.Checked();
    s.UseCashCustomer = cbUseCashCustomer.Checked();
    s.UseGeneralVendor = cbUseGeneralVendor.Checked();
    s.PurchaseAffectCashBox = cbPurchaseAffectCashBox.Checked();
    s.MaxInvoiceOutlayPercent = StrToIntDef0(InvoiceOutlayPercent.Text());
    s.UseReceiptinPOSEndOfDayRep = cbUseReceiptinPOSEndOfDayRep.Checked();
    s.UsePOS = chPOS.Checked();
    s.POSNo = StrToIntDef0(edtPOSID.Text());
    s.POSName = edtPOSName.Text();
    s.SalesTax = Currency(int64_t(StrToIntDef0(txtSalesTax.Text())));
    // An empty web store box is stored as "0", while an empty default store number above stays
    // empty.
    s.WebDStoreNo = TrimCopy(webStoreNo.Text()).empty() ? "0" : TrimCopy(webStoreNo.Text());
    s.WebDStoreName = webStoreName.Text();
    s.ShowTaxInProductDetails = chShowTaxInProductDetails.Checked();
    s.ShowTaxinCart = chShowTaxinCart.Checked();
    s.NoOfColumnMainPage = StrToIntDef0(xNoOfColumnMainPage.Text());
    s.ShowonlyItemshasStock = chShowonlyItemshasStock.Checked();
    s.MessageOrderA = txtMessageOrderA.Text();
    s.MessageOrderE = txtMessageOrderE.Text();
    s.AllowMailSender = cAllowMailSender.Checked();
    s.MailSenderAdress = edTUniForm.Text();
    s.MailHost = edtHost.Text();
    // A disabled mail sender keeps its stored port when the box holds no port.
    if (const auto port = WholeNumber(edtPort.Text()); port && *port >= 1 && *port <= 65535) s.MailPort = *port;
    // An empty box means no change, so a password can be replaced here but not erased.
    if (!edtPassword.Text().empty()) s.MailSenderPassword = edtPassword.Text();
    s.MailBCC = edtBCC.Text();
    s.MailCC = edtTo.Text();
    return s;
}

void TGeneralOptions::btnOkClick() {
    const int32_t user = module_.UserInfo.User_ID;
    try {
        db::Connection& db = module_.Conn.Db();
        // The unit begins before the checks, so the rows they find stay locked until the commit.
        // Leaving the block without Commit rolls everything back, and that happens before a catch
        // block below starts to run.
        db::TransactionGuard unit(db);
        CheckInput();
        const TAppSetupDataRec typed = TypedSettings();
        CheckLengths(typed);
        // SaveSettings receives no record and works from SetupData, so the typed values must be
        // placed there first. From here on a failure leaves unsaved values in the session, which
        // is why both handlers load the settings again.
        module_.SetupData = typed;
        KeepCashRows(db);
        // Nothing of the save stays when a setting was refused (its message is shown).
        if (!module_.SaveSettings(user, &shown_)) Abort();
        // The chosen terminal is made active and its serial cleared, in the same unit as the
        // setting that names it. CheckInput has already confirmed that the terminal exists.
        if (typed.UsePOS) db.Execute("Update POS Set POS_Serial = '', Is_active = 1 Where POS_id = ?", {typed.POSNo});
        unit.Commit();
    } catch (const SilentAbort&) {
        // The record as stored, the unit rolled back.
        module_.LoadSettings(user);
        // The message has already been shown, so the abort is passed on unchanged to end the
        // click. The form stays open with the typed values still in the boxes.
        throw;
    } catch (const std::exception& e) {
        // The record is restored before the failure is reported, because ShowFailureAbort ends the
        // handler.
        module_.LoadSettings(user);
        ShowFailureAbort(this, Name(), e);
    }
    // Reached only after the commit. The typed password is cleared so that it does not remain in
    // the box of a form the session may show again.
    edtPassword.Text = "";
    Close();
}

// The form is taken from the current session's module, so each session has its own boxes and its
// own shown_ copy.
TGeneralOptions& GeneralOptions() { return UniMainModule().Form<TGeneralOptions>(); }

}  // namespace tallyra
