/*
 * Runs the cashier's closing of one terminal: a cash list and a card and cheque list of
 * POS_Vouchers over a period, with the box balance and a total. Buttons and keys lead to the same
 * methods. A write opens a transaction, takes the box's lock, does its work and commits; leaving
 * before the commit drops it all. The amounts and the lists concerned are then read again, so the
 * screen follows the database. ListCriteria serves the lists, the total and the marking alike,
 * which keeps them on the same vouchers.
 */
#include "pos/POS_BOX_CheckOut.h"

#include <optional>

#include "common/AppSettings.h"
#include "common/DateCriteria.h"
#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "engine/CashLedgerss.h"
#include "engine/LedgerFieldWrappers.h"
#include "lib/DateTextFormat.h"
#include "lib/IntegerText.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/DataSource.h"
#include "pos/PosCash.h"
#include "pos/PosEndOfDay.h"
#include "pos/PosStation.h"
#include "reports/Rep470_POS_CashBook.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// One key for the registered screen, the permission to open it and the right to write, so all
// three change together.
constexpr const char* kScreenKey = "POS_BOX_CheckOut";

// Runs at static initialisation; the inner lambda puts off creating the form until the command is
// called.
const TRegistrar registration([] {
    RegisterScreen(kScreenKey, "POS cashier end of day", "نهاية اليوم ( الكاشير )");
    RegisterProc("POS_BoxCheckOut", [] { OpenPOSBoxCheckOut(); });
});

// Left joins keep a voucher in the list even when its type, payment method or user has no matching
// row. The alias v is the one ListCriteria writes its conditions with.
const char* const kListSql =
    "Select v.*, t.Name_a As TypeNameA, t.Name_e As TypeNameE, p.Name_a As paymodeA, p.Name_e As PaymodeE, "
    "u.User_name From POS_Vouchers v Left Join POS_LVType t On t.Item_id = v.Trans_type "
    "Left Join LPayMethod p On p.Item_id = v.Pay_mode Left Join secUsers u On u.User_id = v.User_id";

std::string NegativeCashText() {
    return SessionBiText("رصيد الصندوق يصبح سالباً، لا يمكن إتمام العملية.",
                         "Cash becomes negative amount. Can'T Continue this process.");
}

// What the end of day writes (a draw, slips handed over) is done only while the screen's
// right stands, asked when the button or key acts.
void RequireEndOfDayRight() { RequireWriteRight(kScreenKey, "Open"); }

std::string BadAmountText() { return SessionBiText("المبلغ غير صحيح.", "Incorrect amount of money."); }

// Gives 0 when nobody is signed in, so vouchers and ends of day then carry user 0.
int32_t CurrentUserId() {
    const TSessionUser* user = CurrentSessionUser();
    return user ? user->UserInfo.User_ID : 0;
}

std::string Money(Currency c) { return ui::FormatFloat("#,##0.00", c.ToDouble()); }

// Keys count only without modifiers: F11 checks out, Shift+F11 does nothing here.
bool Plain(const ui::TKeyEvent& k) { return !k.Shift && !k.Ctrl && !k.Alt; }

}  // namespace

TPOSBOXCheckOUT::TPOSBOXCheckOUT(TUniMainModule& module) : ui::TUniForm(module, "POSBOXCheckOUT"), module_(module) {
    StaffGate(*this);
    SetClientSize(980, 620);
    KeyPreview = true;
    pnlTop.Align = ui::alTop;
    pnlTop.Height = 44;
    lblFrom.SetBounds(8, 12, 40, 20);
    xFrom.SetBounds(50, 10, 110, 24);
    btnFrom.SetBounds(164, 8, 28, 28);
    lblTo.SetBounds(210, 12, 40, 20);
    xTo.SetBounds(252, 10, 110, 24);
    btnTo.SetBounds(366, 8, 28, 28);
    btnPrepare.SetBounds(420, 8, 160, 28);
    xFrom.ReadOnly = true;
    xTo.ReadOnly = true;
    pnlBottom.Align = ui::alBottom;
    pnlBottom.Height = 48;
    btnFullCheckOut.SetBounds(8, 10, 180, 30);
    btnPrint.SetBounds(196, 10, 120, 30);
    lblTotal.SetBounds(560, 14, 80, 20);
    xTotal.SetBounds(640, 12, 150, 24);
    btnClose.SetBounds(870, 10, 100, 30);
    pnlCash.Align = ui::alLeft;
    pnlCash.Width = 520;
    lblCash.SetBounds(8, 4, 200, 20);
    GCash.SetBounds(4, 28, 510, 380);
    lblDrawAmount.SetBounds(8, 418, 90, 20);
    xDrawAmount.SetBounds(100, 416, 120, 24);
    lblRemarks.SetBounds(8, 448, 90, 20);
    xRemarks.SetBounds(100, 446, 300, 24);
    btnCashDraw.SetBounds(230, 414, 150, 28);
    lblBalance.SetBounds(8, 478, 90, 20);
    xBalance.SetBounds(100, 476, 150, 24);
    pnlCard.Align = ui::alClient;
    lblCard.SetBounds(8, 4, 200, 20);
    btnCheckOutAll.SetBounds(250, 0, 190, 28);
    GCard.SetBounds(4, 32, 450, 480);
    for (ui::TUniEdit* box : {&xBalance, &xTotal}) {
        box->ReadOnly = true;
        box->Alignment = ui::taRightJustify;
    }
    // Whole amounts only: the field takes digits and Backspace.
    xDrawAmount.KeyFilter = ui::TKeyFilter::Digits();
    // Nine digits reach 999,999,999 at most, which still fits the 32-bit integer CashDraw reads
    // the text into.
    xDrawAmount.MaxLength = 9;
    xRemarks.MaxLength = 100;
    for (ui::TUniDBGrid* grid : {&GCash, &GCard}) grid->ReadOnly = true;
    GCash.SetDataSource(&CashList);
    GCard.SetDataSource(&CardList);
    const bool rtl = RTL();
    struct TColumn {
        const char *field, *titleA, *titleE;
        int width;
        const char* format;
    };
    // The type column's field is picked once, by the session's language at construction, while
    // both titles go to Setup.
    const TColumn cash[] = {{"Trans_id", "الرقم", "No.", 60, ""},
                            {"TransDate", "التاريخ", "Date", 90, ""},
                            {rtl ? "TypeNameA" : "TypeNameE", "النوع", "Type", 90, ""},
                            {"Source_id", "رقم الفاتورة/المرتجع", "(Inv-Rej) Id", 80, ""},
                            {"Credits", "وارد", "In", 80, "#,##0.00"},
                            {"Debits", "منصرف", "Out", 80, "#,##0.00"},
                            {"User_name", "المستخدم", "User", 90, ""}};
    for (const TColumn& c : cash) {
        GCash.AddColumn(c.field, c.titleE, c.width).DisplayFormat = c.format;
        // The column just added is the last one, hence the size less one as its index.
        Setup.Column(GCash, int(GCash.Columns().size()) - 1, c.titleA, c.titleE);
    }
    const TColumn card[] = {{"TransDate", "التاريخ", "Date", 85, ""},
                            {rtl ? "TypeNameA" : "TypeNameE", "النوع", "Type", 80, ""},
                            {"Trans_id", "الرقم", "No.", 55, ""},
                            {"Source_id", "رقم الفاتورة", "Invoice id", 65, ""},
                            {"Credits", "وارد", "In", 70, "#,##0.00"},
                            {"Debits", "منصرف", "Out", 70, "#,##0.00"},
                            {"OutOfBox", "تم التسليم", "Checked out", 60, ""},
                            {"User_name", "المستخدم", "User", 80, ""}};
    for (const TColumn& c : card) {
        GCard.AddColumn(c.field, c.titleE, c.width).DisplayFormat = c.format;
        Setup.Column(GCard, int(GCard.Columns().size()) - 1, c.titleA, c.titleE);
    }
    // The pointer to the list is captured by value: the loop variable is gone when the field is
    // calculated, but the list it points to is a member and lives as long as the form.
    for (TQueryWindowSource* list : {&CashList, &CardList})
        list->AddCalculatedField("TransDate", [this, list](int row) -> Variant {
            const int32_t date = list->ValueOf(row, "Trans_date").AsInt();
            return date == 0 ? std::string() : SessionDateText(date);
        });
    CardList.AddCalculatedField("OutOfBox", [this](int row) -> Variant {
        const Variant v = CardList.ValueOf(row, "Out_Of_Box");
        return !v.IsNothing() && v.AsBool() ? std::string("✓") : std::string();
    });

    Setup.Caption(*this, "نهاية اليوم ( الكاشير )", "POS cashier end of day")
        .Caption(lblFrom, "من", "From")
        .Caption(lblTo, "إلى", "To")
        .Caption(btnFrom, "...", "...")
        .Caption(btnTo, "...", "...")
        .Caption(btnPrepare, "تجهيز البيانات [F7]", "Prepare data [F7]")
        .Caption(lblCash, "نقدي", "Cash")
        .Caption(lblDrawAmount, "مبلغ السحب", "Draw amount")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Caption(btnCashDraw, "سحب نقدي [F9]", "Cash Draw [F9]")
        .Caption(lblBalance, "الرصيد", "Balance")
        .Caption(lblCard, "بطاقات", "Credit")
        .Caption(btnCheckOutAll, "تسليم الكل [F12]", "Check out all [F12]")
        .Caption(btnFullCheckOut, "تسليم كامل [F11]", "Full Check Out [F11]")
        .Caption(btnPrint, "طباعة [F10]", "Print [F10]")
        .Caption(lblTotal, "الإجمالي", "Total")
        .Caption(btnClose, "إغلاق", "Close");
    InitUniForm(*this, Setup);

    btnFrom.OnClick = [this] { PickDate(true); };
    btnTo.OnClick = [this] { PickDate(false); };
    btnPrepare.OnClick = [this] { OpenData(); };
    btnCashDraw.OnClick = [this] { CashDraw(); };
    btnCheckOutAll.OnClick = [this] { MarkOutOfBox(); };
    btnFullCheckOut.OnClick = [this] { FullCheckOut(); };
    btnPrint.OnClick = [this] { Print(); };
    btnClose.OnClick = [this] { Close(); };
    // The cash list passes its keys on to the form's (F7 ... F12).
    GCash.OnKeyDown = [](ui::TKeyEvent&) {};
    // Takes Space only, under either of its two key names. Other keys stay unhandled, so F7 to F12
    // work from this grid too.
    GCard.OnKeyDown = [this](ui::TKeyEvent& k) {
        if (Plain(k) && (k.Is("Space") || k.Is(" "))) {
            k.Handled = true;
            ToggleOutOfBox();
        }
    };
    OnKeyDown = [this](ui::TKeyEvent& k) { CheckOutKey(k); };

    // The first load happens while the form is being built. An ordinary failure is shown and the
    // form still opens, with whatever was read by then.
    try {
        from_ = to_ = TodayIntDate();
        xFrom.Text = SessionDateText(from_);
        xTo.Text = SessionDateText(to_);
        OpenData();
    } catch (const SilentAbort&) {
        // Passed on, so a silent abort ends the construction; its handler stands first because
        // handlers are tried in order.
        throw;
    } catch (const std::exception& e) {
        ShowFailure(this, Name(), e);
    }
}

// Read from the setup at each call and not kept, so a terminal number changed there counts from
// the next action on.
int16_t TPOSBOXCheckOUT::PosNo() const { return int16_t(module_.SetupData.POSNo); }

void TPOSBOXCheckOUT::CheckOutKey(ui::TKeyEvent& k) {
    if (!Plain(k)) return;
    const std::pair<const char*, void (TPOSBOXCheckOUT::*)()> keys[] = {{"F7", &TPOSBOXCheckOUT::OpenData},
                                                                        {"F9", &TPOSBOXCheckOUT::CashDraw},
                                                                        {"F10", &TPOSBOXCheckOUT::Print},
                                                                        {"F11", &TPOSBOXCheckOUT::FullCheckOut},
                                                                        {"F12", &TPOSBOXCheckOUT::MarkOutOfBox}};
    for (const auto& [name, action] : keys)
        if (k.Is(name)) {
            // Set before the action runs, since a missing right or a wrong amount leaves the
            // action by an exception.
            k.Handled = true;
            (this->*action)();
            return;
        }
}

// Changes the date and its text only. The lists keep their old rows until they are read again,
// while printing and marking use the new date at once. 0 clears the field.
void TPOSBOXCheckOUT::SetFrom(int32_t yyyymmdd) {
    from_ = yyyymmdd;
    xFrom.Text = yyyymmdd == 0 ? std::string() : SessionDateText(yyyymmdd);
}

void TPOSBOXCheckOUT::SetTo(int32_t yyyymmdd) {
    to_ = yyyymmdd;
    xTo.Text = yyyymmdd == 0 ? std::string() : SessionDateText(yyyymmdd);
}

void TPOSBOXCheckOUT::PickDate(bool from) {
    ShowCalendarDialog(
        [this, from](TTUniFormCalendar& calendar, ui::TModalResult r) {
            // Cancelling, or closing without a date, keeps the date that was there.
            if (r != ui::mrOk || calendar.IntDate == 0) return;
            from ? SetFrom(calendar.IntDate) : SetTo(calendar.IntDate);
        },
        false, from ? &xFrom : &xTo);
}

// The terminal's live vouchers of the four kinds, cash or card and cheque, dated From..To.
SqlCondition TPOSBOXCheckOUT::ListCriteria(bool cash) const {
    // A voucher without a Pay_mode counts as cash, so null and 0 go to the cash list, 1 and 2 to
    // the other, and a different value to neither.
    SqlCondition where{cash ? "v.Trans_type In (0, 1, 3, 4) And v.Deleted = 0 And Coalesce(v.Pay_mode, 0) = 0"
                            : "v.Trans_type In (0, 1, 3, 4) And v.Deleted = 0 And v.Pay_mode In (1, 2)",
                       {}};
    // Both ends are included. If either date is 0 there is no date condition at all: from 20240101
    // with to 0 lists vouchers of every date.
    if (from_ != 0 && to_ != 0) AppendCriteria({"v.Trans_date Between ? And ?", {from_, to_}}, where, true);
    AppendCriteria({"v.POS_id = ?", {int(PosNo())}}, where, true);
    return where;
}

void TPOSBOXCheckOUT::OpenList(TQueryWindowSource& list, bool cash) {
    const SqlCondition where = ListCriteria(cash);
    try {
        list.Open(module_.Conn.Db(), std::string(kListSql) + " Where " + where.text, where.params,
                  "v.Trans_date, v.Trans_type, v.Trans_id");
        // Each opening goes back to the first row, which is why ToggleOutOfBox restores its row
        // afterwards.
        if (list.RecordCount() > 0) list.SetCurrentRow(0);
    } catch (const db::DbError&) {
        list.Close();  // the list stays closed; the amounts still show
    }
}

// The period is checked first, so a backwards one leaves the lists as they were. The amounts come
// last because they look at the state of CardList.
void TPOSBOXCheckOUT::OpenData() {
    CheckPeriodOrder(from_, to_, this);
    OpenList(CashList, true);
    OpenList(CardList, false);
    RefreshCashBalance();
}

void TPOSBOXCheckOUT::RefreshCashBalance() {
    // The balance is the box as of today whatever period is picked; only the card part of the
    // total follows the period.
    balance_ = PosCashBalance(*module_.CashLedger, TodayIntDate(), BuildPOSCriteria(PosNo()));
    total_ = balance_;
    // With the card list closed or empty the total is just the box.
    if (CardList.Active() && CardList.RecordCount() > 0) {
        SqlCondition card = ListCriteria(false);
        card.text += " And v.Out_Of_Box = 0";
        // Money paid back lowers the sum: slips of 300 in and 40 out add 260, so a box of 550
        // gives a total of 810.
        const Variant sum = module_.Conn.Db().Scalar(
            "Select Sum(Coalesce(v.Credits, 0) - Coalesce(v.Debits, 0)) From POS_Vouchers v Where " + card.text,
            card.params);
        // The sum is null when every slip has been handed over; the total then stays at the
        // balance.
        if (!sum.IsNothing()) total_ += sum.AsCurrency();
    }
    xBalance.Text = Money(balance_);
    xTotal.Text = Money(total_);
}

// Needs the caller's open transaction and the box's lock, because the check and the number are
// only good while no other draw can come between. After false the caller must not commit. drawn is
// written on success only.
bool TPOSBOXCheckOUT::DrawInUnit(Currency amount, const std::string& remarks, int32_t* drawn) {
    TCashLedger& cash = *module_.CashLedger;
    const int16_t pos = PosNo();
    const int32_t today = TodayIntDate();
    const SqlCondition box = BuildPOSCriteria(pos);
    // Tests the draw before anything is written: with 100 in the box, 101 is refused and 40 goes
    // through, leaving 60.
    if (!PosValidateCash(cash, today, false, PosDraw, Currency(), amount, Currency(), Currency(), box)) {
        ShowMsg(this, NegativeCashText());
        return false;
    }
    const int32_t number = NextPosVoucherNumber(module_.Conn, pos, PosDraw);
    // The ledger is posted by year and month: 20240315 gives 2024 and 3. The zero amount is the
    // money in, the other the money out.
    if (!cash.POSDoUpdateCashLedger(int16_t(today / 10000), int16_t(today / 100 % 100), Currency(), amount, RTL(), box,
                                    pos)) {
        ShowMsg(this, cash.ErrorMessage());
        return false;
    }
    // Pay_mode 0 puts the draw in the cash list, and its amount stands in Debits, shown there as
    // money out.
    module_.Conn.Db().Execute(
        "Insert Into POS_Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Source_type, Source_id, Debits, Credits, "
        "Pay_mode, Check_id, Check_date, Check_bank, Bank_id, Card_type, Remarks, User_id, Deleted, Out_Of_Box, "
        "Posted, Collect_id, POS_id, Store_id) Values (4, ?, ?, Null, Null, Null, ?, 0, 0, 0, 0, 0, Null, Null, ?, ?, "
        "0, 0, 0, Null, ?, ?)",
        // The store the terminal stands in, as every voucher of its box carries it.
        {number, today, amount, remarks, CurrentUserId(), int(pos), module_.CurrStore_id});
    if (drawn) *drawn = number;
    return true;
}

void TPOSBOXCheckOUT::MarkInUnit(int32_t drawId) {
    const SqlCondition card = ListCriteria(false);
    // The list's condition over the table itself.
    std::string where = card.text;
    // The Update has no alias, so each "v." is cut: "v.Deleted = 0" becomes "Deleted = 0".
    // ListCriteria must therefore hold "v." only as the alias, with values kept in the parameters,
    // whose order does not change.
    for (size_t at = where.find("v."); at != std::string::npos; at = where.find("v.", at)) where.erase(at, 2);
    // Slips already marked are updated again without harm to the record, which counts only what is
    // new: a slip of 50 raised to 80 after its hand-over counts 30 the next time.
    module_.Conn.Db().Execute("Update POS_Vouchers Set Out_Of_Box = 1 Where " + where, card.params);
    RecordEndOfDay(module_.Conn, PosNo(), drawId, card, CurrentUserId());
}

void TPOSBOXCheckOUT::ShowUnitFailure(const db::DbError& e) { ShowFailure(this, Name(), e); }

bool TPOSBOXCheckOUT::InsertCashDraw(Currency amount, const std::string& remarks) {
    bool done = false;
    try {
        db::TransactionGuard unit(module_.Conn.Db());
        // Locked before the draw's check reads the box, so the money checked is the money drawn
        // from.
        module_.CashLedger->LockPOSCashBox(PosNo());
        done = DrawInUnit(amount, remarks);
        if (done) unit.Commit();
    } catch (const db::DbError& e) {
        ShowUnitFailure(e);
        // The commit itself can fail after done was set, so it is taken back here.
        done = false;
    }
    // Read again after a refusal too, since another user may have changed the box.
    RefreshCashBalance();
    return done;
}

void TPOSBOXCheckOUT::CashDraw() {
    RequireEndOfDayRight();
    const std::string typed = TrimCopy(xDrawAmount.Text());
    const std::optional<int32_t> amount = typed.empty() ? std::nullopt : ReadInteger32(typed);
    // Empty text, unreadable text and 0 all end here; the call does not return, so the amount is
    // there to be read below.
    if (!amount || *amount <= 0) ShowErrorAbort(BadAmountText(), this);
    // The typed values are cleared only after a draw that went through, so a refused one can be
    // corrected.
    if (InsertCashDraw(Currency(*amount), xRemarks.Text())) {
        xDrawAmount.Text = "";
        xRemarks.Text = "";
    }
    OpenList(CashList, true);
}

void TPOSBOXCheckOUT::FullCheckOut() {
    RequireEndOfDayRight();
    CheckPeriodOrder(from_, to_, this);
    const std::string remarks =
        SessionBiText("إجمالي المسحوب النقدي في نهاية اليوم", "Total Cash Draw at the end of day");
    try {
        db::TransactionGuard unit(module_.Conn.Db());
        module_.CashLedger->LockPOSCashBox(PosNo());
        // What the box holds as this unit sees it, under its lock.
        const Currency inBox = PosCashBalance(*module_.CashLedger, TodayIntDate(), BuildPOSCriteria(PosNo()));
        // Stays 0 when nothing is drawn, which the end of day records as having no draw. With 550
        // in the box and one slip of 300, it becomes the new draw's number and the end of day
        // counts 300.
        int32_t drawn = 0;
        // An empty or negative box is not drawn, but its slips are still handed over. A refused
        // draw returns before the commit, so no slip is marked either.
        if (inBox > Currency() && !DrawInUnit(inBox, remarks, &drawn)) {
            OpenData();
            return;
        }
        // Comes after the draw because the end of day carries the draw's number.
        MarkInUnit(drawn);
        unit.Commit();
    } catch (const db::DbError& e) {
        ShowUnitFailure(e);
    }
    OpenData();
}

void TPOSBOXCheckOUT::MarkOutOfBox() {
    RequireEndOfDayRight();
    // Backwards the period would hand nothing over and say nothing.
    CheckPeriodOrder(from_, to_, this);
    try {
        db::TransactionGuard unit(module_.Conn.Db());
        module_.CashLedger->LockPOSCashBox(PosNo());
        MarkInUnit(0);
        unit.Commit();
    } catch (const db::DbError& e) {
        ShowUnitFailure(e);
    }
    // Only card marks changed, so the cash list is not read again. The card list goes first, as
    // the amounts depend on it.
    OpenList(CardList, false);
    RefreshCashBalance();
}

void TPOSBOXCheckOUT::ToggleOutOfBox() {
    // Without a current slip the key does nothing, and the right is not even asked.
    if (!CardList.Active() || CardList.RecordCount() == 0 || CardList.Current("Trans_id").IsNothing()) return;
    RequireEndOfDayRight();
    const int row = CardList.CurrentRow();
    // Handed over alone, or taken back into the box: an end of day of that slip.
    const SqlCondition slip{"v.Trans_type = ? And v.Trans_id = ?",
                            {CardList.Current("Trans_type"), CardList.Current("Trans_id")}};
    try {
        db::TransactionGuard unit(module_.Conn.Db());
        module_.CashLedger->LockPOSCashBox(PosNo());
        // Turns over the mark as stored, not as shown on screen. The terminal is part of the
        // condition because voucher numbers run per terminal and type.
        module_.Conn.Db().Execute(
            "Update POS_Vouchers Set Out_Of_Box = Case When Out_Of_Box = 0 Then 1 Else 0 End Where POS_id = ? And "
            "Trans_type = ? And Trans_id = ?",
            {int(PosNo()), slip.params[0], slip.params[1]});
        // Taking a slip back is recorded as well, with the opposite sign: a slip of 300 handed
        // over and taken back gives 300, then -300.
        RecordEndOfDay(module_.Conn, PosNo(), 0, slip, CurrentUserId());
        unit.Commit();
    } catch (const db::DbError& e) {
        ShowUnitFailure(e);
    }
    OpenList(CardList, false);
    // If the list came back shorter and the old row no longer exists, the first row stays current.
    if (row < CardList.RecordCount()) CardList.SetCurrentRow(row);
    RefreshCashBalance();
}

void TPOSBOXCheckOUT::Print() {
    // Prints by the dates as they stand, whether or not the lists were prepared for them.
    CheckPeriodOrder(from_, to_, this);
    PrintRep470Period(from_, to_);
}

void OpenPOSBoxCheckOut() {
    TUniMainModule& m = UniMainModule();
    // Permission is asked first, then the terminal's setup; if either says no, the form is neither
    // fetched nor shown.
    if (!CheckOpenPermission(kScreenKey)) return;
    if (!PosStationReady()) return;
    m.Form<TPOSBOXCheckOUT>().Show();
}

}  // namespace tallyra
