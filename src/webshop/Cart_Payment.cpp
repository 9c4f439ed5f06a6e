/*
 * Runs a shop order from one window and keeps what was booked on show. The constructor builds the
 * controls, grid and handlers, and nothing is booked or queried until the order button is clicked.
 * That click drives the whole order in a fixed sequence: login check, cart confirmation, booking,
 * header boxes, order lines, mail, closing message. The bookings it stores in bookings_ then feed
 * both the query for the lines and the printing. A refusal ends the click through an abort, so the
 * steps below it do not run.
 */
#include "webshop/Cart_Payment.h"

#include <chrono>

#include "common/AppLog.h"
#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/SettingsMail.h"
#include "common/ShopView.h"
#include "lib/DateTextFormat.h"
#include "lib/IntDates.h"
#include "lib/TextUtils.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "sales/Rep442_1_Booking.h"
#include "shell/MainModule.h"
#include "webshop/Cart_Form.h"
#include "webshop/ShopCatalogue.h"

namespace tallyra {

namespace {

// Registration happens while static objects are initialised, so no other code has to call it. The
// command name must stay equal to kCheckoutCommand in Cart_Form.cpp: the two meet only as text at
// run time.
const TRegistrar registration([] {
    RegisterProc(
        "CartPayMentList", [] { ShowCartPayment(); }, TProcAudience::Shop);
});

// The lines of the order's bookings; the condition naming them is added.
const char* const kLinesSql =
    "Select Trans_b.*, Round(Cast((Trans_b.Price + Trans_b.TaxAmount - Trans_b.Disc_a) * Trans_b.Qty As Numeric), 4) "
    "As Gross, "
    "Items.Name_a As ItemNameA, Items.Name_e As ItemNameE, LUnit.Name_a As UnitNameA, LUnit.Name_e As UnitNameE "
    "From Trans_b Left Join Items On Items.Item_id = Trans_b.Item_id "
    "Left Join LUnit On LUnit.Item_id = Trans_b.Unit_id Where Trans_b.Trans_type = 9 And (";

const char* const kDefaultOrderMessageA = "سيتم ايصال طلبكم فى خلال ساعتين على الاكثر";
const char* const kDefaultOrderMessageE = "Your order will be delivered to you within two hours";

// Gives the fallback when the text is empty or exactly "0"; other text, even "00", is kept as it
// is.
std::string OrZero(const std::string& text, const char* otherwise) {
    return text.empty() || text == "0" ? std::string(otherwise) : text;
}

}  // namespace

bool SendOrderMail(const TAppSetupDataRec& settings, const std::string& to, const std::string& subject,
                   const std::string& body) {
    // The trim serves the test alone: an address of blanks counts as none, but one with blanks
    // around it is passed on unchanged.
    if (!settings.AllowMailSender || TrimCopy(to).empty()) return false;
    mail::Server server = MailServerFromSettings(settings);
    // The customer's click waits for the send, so the timeout keeps a silent mail server from
    // holding back the order message for long.
    server.timeout = std::chrono::seconds(10);
    const mail::SendResult sent = mail::Send(server, MailFromSettings(settings, to, subject, body));
    if (!sent) WriteAppLogQuietly("CartPayment: the order mail to " + to + " was not sent: " + sent.error);
    return sent.ok;
}

// db2 is declared before module_ and so is initialised first; it must take the connection from the
// parameter, not from module_.
TCartPayment::TCartPayment(TUniMainModule& module)
    : ui::TUniForm(module, "CartPayment"), db2(&module.Conn), module_(module) {
    BuildLayout();
    db2.Name = "Cart_Paymentdb2";
    db2.ReadOnly = true;
    G.SetDataSource(&ds2);
    G.ReadOnly = true;
    struct TColumn {
        std::string field;
        const char *titleA, *titleE;
        int width;
    };
    // RTL() selects the name fields once, when the window is built. The last column shows Gross
    // from kLinesSql: 2 pieces at 5 with 0.75 tax each and no discount give (5 + 0.75 - 0) x 2 =
    // 11.5.
    const TColumn columns[] = {{"Item_id", "رقم الصنف", "Item code", 80},
                               {RTL() ? "ItemNameA" : "ItemNameE", "اسم الصنف", "Item name", 200},
                               {RTL() ? "UnitNameA" : "UnitNameE", "الوحدة", "Unit", 80},
                               {"Qty", "الكمية", "Qty", 60},
                               {"Price", "السعر", "Price", 80},
                               {"TaxAmount", "الضريبة", "Tax Amount", 80},
                               {"TaxPercent", "نسبة الضريبة", "Tax Percent", 70},
                               {"Gross", "الصافي", "Net", 100}};
    for (const TColumn& c : columns) {
        G.AddColumn(c.field, c.titleE, c.width);
        // The column just added is the last one, so its index is the count less one, starting at
        // 0.
        Setup.Column(G, int(G.Columns().size()) - 1, c.titleA, c.titleE);
    }
    // Hides Item_id by position, so that entry has to stay first in the columns table.
    G.Column(0).Visible = false;
    btnCart.OnClick = [this] { btnCartClick(); };
    btnPrint.OnClick = [this] { btnPrintClick(); };
    btnClose.OnClick = [this] { Close(); };
    InitUniForm(*this, Setup);
    // There is nothing to print until btnCartClick has filled bookings_; that method enables the
    // button.
    btnPrint.Enabled = false;
}

void TCartPayment::BuildLayout() {
    SetClientSize(860, 560);
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    // Set before btnClose is placed, whose right anchor keeps its distance to this width: 860 -
    // (816 + 36) = 8.
    pnlTools.Width = 860;
    btnCart.SetBounds(8, 6, 130, 28);
    btnCart.Hint = "انهاء";
    btnPrint.SetBounds(144, 6, 90, 28);
    btnPrint.Hint = "طباعة";
    rgPay.SetBounds(250, 2, 400, 34);
    rgPay.Columns = 2;
    rgPay.ItemIndex = 0;
    btnClose.SetBounds(816, 6, 36, 28);
    btnClose.Anchors = ui::akTop | ui::akRight;
    btnClose.Hint = "خروج [ESC]";
    btnClose.Cancel = true;
    pnlHeader.Align = ui::alTop;
    pnlHeader.Height = 150;
    struct TRow {
        ui::TUniLabel* label;
        ui::TUniEdit* edit;
        ui::TUniLabel* sar;
        int x, y;
    };
    // A null third pointer marks a row without a currency label. For x = 430 the edit runs from
    // 534 to 754 and the currency label starts at 760.
    for (const TRow& r :
         {TRow{&lblTrans_id, &xTrans_id, nullptr, 8, 8}, TRow{&lblTrans_date, &xTrans_date, nullptr, 8, 36},
          TRow{&lblCustomer, &xCustomer_Name, nullptr, 8, 64}, TRow{&lblItems_cost, &xItems_cost, &lblSar1, 430, 8},
          TRow{&lblTax_Amount, &xTax_Amount, &lblSar2, 430, 36}, TRow{&lblNet_cost, &xNet_cost, &lblSar3, 430, 64}}) {
        r.label->SetBounds(r.x, r.y + 2, 100, 20);
        r.edit->SetBounds(r.x + 104, r.y, 220, 24);
        r.edit->ReadOnly = true;
        if (r.sar) r.sar->SetBounds(r.x + 330, r.y + 2, 50, 20);
    }
    // The date is the one box the customer may touch; nothing reads it back.
    xTrans_date.ReadOnly = false;
    lblRemarks.SetBounds(8, 94, 100, 20);
    xRemarks.SetBounds(112, 92, 310, 50);
    lblState.SetBounds(430, 96, 100, 20);
    UniLabel4.SetBounds(534, 96, 300, 20);
    UniLabel4.FontBold = true;
    G.Align = ui::alClient;
    Setup.Caption(*this, "امر شراء", "Purchase Order")
        .Caption(btnCart, "اتمام الطلب", "Make Order")
        .Caption(btnPrint, "طباعة", "Print")
        .Caption(lblTrans_id, "رقم الفاتورة ", "Invoice no. ")
        .Caption(lblTrans_date, "التاريخ ", "Date ")
        .Caption(lblCustomer, "العميل ", "Customer ")
        .Caption(lblItems_cost, "الإجمالي ", "Gross ")
        .Caption(lblTax_Amount, "الضريبة", "Tax Amount")
        .Caption(lblNet_cost, "الصافي ", "Net Cost ")
        .Caption(lblRemarks, "ملاحظات ", "Remarks ")
        .Caption(lblState, "حالة الطلب", "Order Status")
        .Caption(lblSar1, "ريال ", "SAR")
        .Caption(lblSar2, "ريال ", "SAR")
        .Caption(lblSar3, "ريال ", "SAR")
        .Text([this](const std::string& t) { rgPay.Items = std::vector<std::string>{t}; }, "الدفع عند الاستلام",
              "Pay when recieve");
}

void TCartPayment::OpenOrderLines() {
    db2.Close();
    // Without bookings the condition would end in an open bracket, so the dataset simply stays
    // closed.
    if (bookings_.empty()) return;
    std::string sql = kLinesSql;
    db::Params values;
    // Each booking adds one store and number pair, with its values in the order of the question
    // marks. Bookings 1 in store 1 and 2 in store 2 give two pairs joined by Or, with values 1, 1,
    // 2, 2.
    for (size_t i = 0; i < bookings_.size(); ++i) {
        sql += std::string(i ? " Or " : "") + "(Trans_b.Store_id = ? And Trans_b.Trans_id = ?)";
        values.push_back(bookings_[i].store);
        values.push_back(bookings_[i].number);
    }
    // The leading bracket closes the one kLinesSql leaves open, which keeps the Or pairs under the
    // Trans_type condition.
    db2.CommandText = sql + ") Order By Trans_b.Store_id, Trans_b.Trans_id, Trans_b.Row_id";
    db2.Parameters = values;
    try {
        db2.Open();
    } catch (const db::DbError& e) {
        // The order stands; the customer is told why its lines are not shown.
        ShowFailure(this, Name(), e);
    }
}

void TCartPayment::btnCartClick() {
    // The account may have ended since the window opened, so the login is checked at the click;
    // the cart is left untouched.
    if (!CustomerWindowStands(*this)) return;
    TCartList& cart = module_.CartList;
    if (cart.Cart.empty()) ShowErrorAbort(module_.BiText("العربة فارغة.", "The cart is empty."), this);
    // Booked is what the cart window showed, at the tax as saved now.
    ConfirmCartAsShown(module_);
    // Reached only when the cart is unchanged since it was shown; otherwise ConfirmCartAsShown has
    // aborted the click before any booking.
    const int32_t customer = module_.UserInfo.User_ID;
    Currency items, tax, net;
    std::vector<TTStock::TBookingShortfall> shortfalls;
    std::vector<TTStock::TWebBooking> bookings;
    // Returns 0 when nothing was booked. An order reserved in part still returns a number, and its
    // shortfalls are reported with the closing message.
    const int32_t first = module_.Stock->InserWebCustBook(cart, customer, items, tax, net, &shortfalls, &bookings);
    // What could not be reserved, line by line, in base units.
    std::string shortText;
    for (const TTStock::TBookingShortfall& s : shortfalls) {
        const std::string name = module_.Conn.NameLookup("Items", "Item_id = ?", RTL(), "Name_a", "Name_e", {s.item});
        const std::string item = name.empty() ? s.item : name;
        shortText +=
            "\n" +
            module_.BiText("الصنف " + item + ": تم حجز " + s.booked.ToString() + " من " + s.wanted.ToString() + ".",
                           item + ": " + s.booked.ToString() + " of " + s.wanted.ToString() + " reserved.");
    }
    // Aborts before bookings_ and the cart are changed, so the customer keeps the cart and any
    // earlier order stays on display.
    if (first == 0)
        ShowErrorAbort(module_.BiText("تعذر حجز أي من الأصناف.", "None of the items could be reserved.") + shortText,
                       this);
    bookings_ = bookings;
    std::string numbers;
    // Bookings 1 and 2 read "1, 2", in the window and in the mail alike.
    for (const TTStock::TWebBooking& b : bookings_) numbers += (numbers.empty() ? "" : ", ") + std::to_string(b.number);
    xTrans_id.Text = numbers;
    xTrans_date.Text = SessionDateText(DateToInt(Now()));
    // The session holds the user name in letter-pair code, so it is decoded for display.
    xCustomer_Name.Text = DecodeLetterPairs(module_.UserInfo.User_name);
    xItems_cost.Text = items.ToString();
    xTax_Amount.Text = tax.ToString();
    xNet_cost.Text = net.ToString();
    // cart is a reference, so this empties the session's own cart. It comes right after the
    // booking, so that another click finds an empty cart instead of booking the same lines twice.
    cart = TCartList{};
    if (TShopHost* host = SessionShopHost()) host->UpdateCartCaption();
    UniLabel4.Caption = RTL() ? "انتظار الاجراء" : "Waiting- Processing";
    btnPrint.Enabled = true;
    OpenOrderLines();

    // The mail and the order message as the shop's settings say now, as the cart's tax.
    const TAppSetupDataRec settings = ShopSettings(module_);
    const Variant email = module_.Conn.DLookup("Customers", "EMail", "Cust_id = ?", {customer});
    // A customer without a stored address gives an empty text, for which SendOrderMail sends
    // nothing.
    const std::string to = email.IsNothing() ? std::string() : email.AsString();
    const std::string subject = module_.BiText("طلب شراء", "Purchase Order");
    const std::string body = module_.BiText(
        "عزيزى :\r\nشكرا لاختياركم موقعنا \r\nتم اصدار فاتورة شراء رقم :" + numbers + "\r\nوشكرا",
        "Dear :\r\nThanks for choosing our website\r\nPurchase order released no :" + numbers + "\r\nThanks");
    SendOrderMail(settings, to, subject, body);
    // Must stay last, because it ends the click. shortText is empty when everything was reserved
    // in full.
    ShowInfoAbort(module_.BiText(OrZero(settings.MessageOrderA, kDefaultOrderMessageA),
                                 OrZero(settings.MessageOrderE, kDefaultOrderMessageE)) +
                      shortText,
                  this);
}

// Each booking of the order is printed from its own store, while the customer's login stands.
void TCartPayment::btnPrintClick() {
    if (!CustomerWindowStands(*this)) return;
    for (const TTStock::TWebBooking& b : bookings_) PrintRep442_1(b.store, b.number);
}

// Checks the login itself, since the command can be called by name and not just from the cart
// window; without a login no window opens.
void ShowCartPayment() {
    TUniMainModule& m = UniMainModule();
    if (!m.CustomerStillLoggedIn()) return;
    m.Form<TCartPayment>().Show();
}

}  // namespace tallyra
