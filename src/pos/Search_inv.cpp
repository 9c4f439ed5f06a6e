/*
 * Modal search for a sale to return goods against: it lists the live sales (Trans_type 7) of the
 * session's terminal and current store that still have a line with something to take back. Item,
 * unit and date narrow the list, and a change to one of them goes through its setter, which stores
 * the filter, updates the box and runs ApplySearch again. Choose copies the current row's number,
 * store and terminal into public fields and CancelChoice zeroes them; ShowPOSInvoiceSearch hands
 * the form to its caller's callback, which reads them there. The item comes first: changing it
 * drops the unit, and a unit is accepted only while the item has a name on show.
 */
#include "pos/Search_inv.h"

#include "common/AppSettings.h"
#include "common/Criteria.h"
#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "engine/Items.h"
#include "lib/DateTextFormat.h"
#include "lib/Tx11AdoConnection.h"
#include "masterdata/Select_Item.h"
#include "masterdata/Select_Item_Unit.h"
#include "platform/rtl/Text.h"
#include "pos/Edit_POS_Invoice_Detail.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

bool PlainKey(const ui::TKeyEvent& k) { return !k.Shift && !k.Ctrl && !k.Alt; }
bool SpaceKey(const ui::TKeyEvent& k) { return k.Is("Space") || k.Is(" "); }

// A sale's line still holds something to take back; the line is the sale's by its whole
// key (store, type, terminal and number).
const char* const kReturnableLine =
    "Exists (Select 1 From Trans_pos_b b Where b.Store_id = a.Store_id And b.Trans_type = a.Trans_type And "
    "b.Cashier_id = a.Cashier_id And b.Trans_id = a.Trans_id And b.Qty_out - b.Qty_in > 0";

}  // namespace

TSearchPOsSalesInvoiceForm::TSearchPOsSalesInvoiceForm(TUniMainModule& module)
    : ui::TUniForm(module, "SearchPOsSalesInvoiceForm") {
    StaffGate(*this);
    SetClientSize(760, 480);
    // F12 and Escape are handled by the form's own OnKeyDown, whichever control has the focus.
    KeyPreview = true;
    pnlTop.Align = ui::alTop;
    pnlTop.Height = 72;
    lblDate.SetBounds(8, 10, 60, 20);
    xDate.SetBounds(70, 8, 110, 24);
    btnDate.SetBounds(184, 6, 28, 28);
    lblItem.SetBounds(8, 40, 60, 20);
    xItem.SetBounds(70, 38, 180, 24);
    btnItem.SetBounds(254, 36, 28, 28);
    xItemName.SetBounds(290, 40, 250, 20);
    lblUnit.SetBounds(550, 40, 50, 20);
    xUnit.SetBounds(600, 38, 140, 24);
    // Typing cannot change these two boxes, so their text stays in step with date_ and unit_,
    // which are what the query uses.
    xDate.ReadOnly = true;
    xUnit.ReadOnly = true;
    for (ui::TUniEdit* box : {&xDate, &xUnit}) box->SpaceIsKey = true;
    xItem.MaxLength = 200;
    pnlBottom.Align = ui::alBottom;
    pnlBottom.Height = 44;
    btnBrowse.SetBounds(8, 8, 110, 28);
    btnOk.SetBounds(560, 8, 90, 28);
    btnCancel.SetBounds(658, 8, 90, 28);
    G.Align = ui::alClient;
    G.ReadOnly = true;
    G.SetDataSource(&List);
    struct TColumn {
        const char *field, *titleA, *titleE;
        int width;
        const char* format;
    };
    // TransDate and Due are not columns of the query; the calculated fields added below supply
    // them under these names.
    const TColumn columns[] = {{"Store_id", "رقم المستودع", "Store Id", 60, ""},
                               {"StoreName", "اسم المستودع", "Store Name", 150, ""},
                               {"Trans_id", "رقم الفاتورة", "Bill ID", 80, ""},
                               {"TransDate", "التاريخ", "Date", 100, ""},
                               {"Net_cost", "القيمة", "Cost", 100, "#,##0.00"},
                               {"Amount_Cash", "المبلغ النقدي", "Amount cash", 100, "#,##0.00"},
                               {"Amount_Credit", "مبلغ البطاقة", "Card amount", 100, "#,##0.00"},
                               {"Due", "المستحق", "Due", 90, "#,##0.00"}};
    for (const TColumn& c : columns) {
        ui::TUniGridColumn& column = G.AddColumn(c.field, c.titleE, c.width);
        column.DisplayFormat = c.format;
        Setup.Column(G, int(G.Columns().size()) - 1, c.titleA, c.titleE);
    }
    List.AddCalculatedField("TransDate", [this](int row) -> Variant {
        const int32_t date = List.ValueOf(row, "Trans_date").AsInt();
        return date == 0 ? std::string() : SessionDateText(date);
    });
    // Null amounts count as 0. A sale of 100 paid in cash with 30 returned has Amount_Cash 70 and
    // AmountRejected 30, so Due is 100 - 70 - 0 - 30 = 0.
    List.AddCalculatedField("Due", [this](int row) -> Variant {
        auto money = [&](const char* f) {
            const Variant v = List.ValueOf(row, f);
            return v.IsNothing() ? Currency() : v.AsCurrency();
        };
        // What the sale still owes, as the till states its remainder: its returns lowered its
        // cash by what they paid back and settled as much (AmountRejected).
        return (money("Net_cost") - money("Amount_Cash") - money("Amount_Credit") - money("AmountRejected")).ToDouble();
    });
    Setup.Caption(*this, "البحث عن فاتورة نقاط بيع.", "Looking for POS invoice.")
        .Caption(lblDate, "التاريخ ", "Date ")
        .Caption(lblItem, "الصنف", "Item")
        .Caption(lblUnit, "الوحدة", "Unit")
        .Caption(btnDate, "...", "...")
        .Caption(btnItem, "...", "...")
        .Caption(btnBrowse, "عرض الأصناف", "Browse")
        .Caption(btnOk, "موافق", "OK")
        .Caption(btnCancel, "إهمال", "Cancel");
    btnOk.Hint = "موافق [F12]";
    btnCancel.Hint = "إهمال [ESC]";
    InitUniForm(*this, Setup);

    btnOk.OnClick = [this] { Choose(); };
    btnCancel.OnClick = [this] { CancelChoice(); };
    btnBrowse.OnClick = [this] { Browse(); };
    btnDate.OnClick = [this] { PickDate(); };
    btnItem.OnClick = [this] { PickItem(); };
    G.OnDblClick = [this] { Choose(); };
    G.OnKeyDown = [this](ui::TKeyEvent& k) {
        if (PlainKey(k) && SpaceKey(k)) {
            k.Handled = true;
            Browse();
        }
    };
    xDate.OnKeyDown = [this](ui::TKeyEvent& k) {
        if (!PlainKey(k)) return;
        k.Handled = true;  // other keys are dropped
        if (SpaceKey(k)) PickDate();
        // Clearing the date lifts the filter and searches again over all dates.
        if (k.Is("Backspace") || k.Is("Delete")) SetDate(0);
    };
    xItem.OnKeyDown = [](ui::TKeyEvent& k) {
        if (SpaceKey(k)) k.Handled = true;
    };
    xItem.OnChange = [this] { SetItemText(xItem.Text()); };
    // With no item text every key is swallowed. Otherwise a plain Space opens the unit picker if
    // the item has a name, and any other key just repeats the search.
    xUnit.OnKeyDown = [this](ui::TKeyEvent& k) {
        k.Handled = true;
        if (TrimCopy(xItem.Text()).empty()) return;
        if (PlainKey(k) && SpaceKey(k) && !xItemName.Caption().empty())
            PickUnit();
        else
            ApplySearch();
    };
    OnKeyDown = [this](ui::TKeyEvent& k) {
        if (!PlainKey(k)) return;
        if (k.Is("F12")) {
            k.Handled = true;
            Choose();
        } else if (k.Is("Escape")) {
            k.Handled = true;
            CancelChoice();
        }
    };
}

// Builds the query piece by piece, adding each value to the list as its question mark is added,
// since the two match by position: terminal, store, item values, unit, date. Terminal and store
// are read from the session at each search, so a change there takes effect the next time.
void TSearchPOsSalesInvoiceForm::ApplySearch() {
    TUniMainModule& m = UniMainModule();
    std::string sql =
        "Select a.*, s.Store_name As StoreName From Trans_pos_a a Left Join Stores s On s.Store_id = a.Store_id "
        "Where a.Trans_type = 7 And a.Deleted = 0 And a.Cashier_id = ? And a.Store_id = ?";
    // The terminal's sales of the store the return is made in, as the sales return names its
    // invoices.
    db::Params values{int(m.SetupData.POSNo), int(m.CurrStore_id)};
    // The fragment leaves its Exists parenthesis open so that item and unit join the same
    // subquery. One line must then meet all the conditions: a sale whose A1 is wholly returned but
    // whose A4 is not does not come up for A1.
    std::string line = kReturnableLine;
    const std::string items = TrimCopy(xItem.Text());
    if (!items.empty()) {
        SqlCondition condition;
        try {
            condition = BuildTextRangeCriteria(items, "b.Item_id");
        } catch (const TBiTextError& e) {
            // Item text that cannot be turned into a condition shows its message and ends the
            // search, leaving the list with the rows it had.
            ShowMsg(this, e.Text(RTL()));
            return;
        }
        // The parentheses keep any Or inside the item condition from loosening the conditions
        // before it.
        line += " And (" + condition.text + ")";
        values.insert(values.end(), condition.params.begin(), condition.params.end());
        if (unit_ != 0) {
            line += " And b.Unit_id = ?";
            values.push_back(int(unit_));
        }
    }
    // Closes the Exists; the date belongs to the sale's header and so has to come after it.
    sql += " And " + line + ")";
    if (date_ != 0) {
        sql += " And a.Trans_date = ?";
        values.push_back(date_);
    }
    try {
        List.Open(m.Conn.Db(), sql, values, "a.Store_id, a.Trans_date, a.Trans_type, a.Cashier_id, a.Trans_id");
        if (List.RecordCount() > 0) List.SetCurrentRow(0);
    } catch (const db::DbError& e) {
        // After a failed query the list is closed, so no rows from an earlier search stand under
        // the new filters.
        List.Close();
        ShowFailure(this, Name(), e);
    }
    // ShowPOSInvoiceSearch searches before the form is shown, when the grid must not be given the
    // focus yet.
    if (IsShown()) G.SetFocus();
}

// Takes the date as a yyyymmdd number, such as 20240301, and matches that single day; 0 means no
// date filter.
void TSearchPOsSalesInvoiceForm::SetDate(int32_t yyyymmdd) {
    date_ = yyyymmdd;
    xDate.Text = yyyymmdd == 0 ? std::string() : SessionDateText(yyyymmdd);
    ApplySearch();
}

// Looks the whole text up as one item code, so a list such as A1,A4 normally finds no name, and
// without a name no unit can be chosen.
void TSearchPOsSalesInvoiceForm::ShowItemName() {
    const std::string code = TrimCopy(xItem.Text());
    xItemName.Caption =
        code.empty() ? std::string()
                     : UniMainModule().Conn.NameLookup("Items", "Item_id = ?", RTL(), "Name_a", "Name_e", {code});
}

// Both typing and AppendItem come through here. The guard is needed because this method writes
// xItem.Text, whose OnChange calls it again.
void TSearchPOsSalesInvoiceForm::SetItemText(const std::string& text) {
    if (itemGuard_) return;
    itemGuard_ = true;
    try {
        xItem.Text = text;
        xItemName.Caption = "";
        // A unit was picked for the previous item, so it must not go on filtering the new one.
        unit_ = 0;
        xUnit.Text = "";
        // A scanned barcode stands for its item.
        std::string code;
        const std::string typed = TrimCopy(text);
        if (!typed.empty()) {
            try {
                // The item can arrive in two ways: in code, used after the call, or through the
                // callback, which therefore refreshes the name and the list itself.
                FindItemByBarcode(
                    [this](const std::string& chosen) {
                        xItem.Text = chosen;
                        ShowItemName();
                        ApplySearch();
                    },
                    UniMainModule().Conn, typed, true, code);
            } catch (const std::exception&) {
                code.clear();  // a failed lookup leaves the text as typed
            }
            if (!code.empty()) xItem.Text = code;
        }
        ShowItemName();
        ApplySearch();
    } catch (...) {
        // Were the guard left up after an exception, the item box would ignore every later change.
        itemGuard_ = false;
        throw;
    }
    itemGuard_ = false;
}

// Adds a picked item to the text: A1 then A4 gives A1,A4, while text ending in a dash is completed
// as a range, so A1- then A4 gives A1-A4.
void TSearchPOsSalesInvoiceForm::AppendItem(const std::string& code) {
    std::string text = TrimCopy(xItem.Text());
    if (!text.empty() && text.back() != '-') text += ",";
    SetItemText(text + code);
}

// Ignored while no item name is shown; 0 removes the unit filter. The LUnit table is looked up by
// a column called Item_id, which here is given the unit's id, not an item code.
void TSearchPOsSalesInvoiceForm::SetUnit(int16_t unitId) {
    if (xItemName.Caption().empty()) return;
    unit_ = unitId;
    xUnit.Text =
        unitId == 0 ? std::string()
                    : UniMainModule().Conn.NameLookup("LUnit", "Item_id = ?", RTL(), "Name_a", "Name_e", {int(unitId)});
    ApplySearch();
}

void TSearchPOsSalesInvoiceForm::PickDate() {
    ShowCalendarDialog(
        [this](TTUniFormCalendar& calendar, ui::TModalResult r) {
            // OK without a date leaves the present filter alone.
            if (r == ui::mrOk && calendar.IntDate != 0) SetDate(calendar.IntDate);
        },
        false, &xDate);
}

void TSearchPOsSalesInvoiceForm::PickItem() {
    ShowSelectItem(
        [this](TUniFormSelectItem& picker, ui::TModalResult r) {
            if (r == ui::mrOk && !picker.SelectedItemId.empty()) AppendItem(picker.SelectedItemId);
        },
        0);
}

void TSearchPOsSalesInvoiceForm::PickUnit() {
    ShowSelectItemUnit(TrimCopy(xItem.Text()), [this](TUniFormSelectItemUnit& picker, ui::TModalResult r) {
        if (r == ui::mrOk && picker.SelectedUnitId != 0) SetUnit(picker.SelectedUnitId);
    });
}

// With no row to take, this still closes with mrOk but leaves the three fields at 0, so a caller
// has to test Trans_id as well as the result. The fields are filled before the modal result is
// set, because the callback reads them from the form.
void TSearchPOsSalesInvoiceForm::Choose() {
    const bool any = List.RecordCount() > 0 && !List.Current("Trans_id").IsNothing();
    Trans_id = any ? List.Current("Trans_id").AsInt() : 0;
    Store_id = any ? int16_t(List.Current("Store_id").AsInt()) : 0;
    Cashier_id = any ? int16_t(List.Current("Cashier_id").AsInt()) : 0;
    SetModalResult(ui::mrOk);
}

void TSearchPOsSalesInvoiceForm::CancelChoice() {
    Trans_id = 0;
    Store_id = Cashier_id = 0;
    SetModalResult(ui::mrCancel);
}

// Passes type, number, store and terminal together, as a sale is identified by its whole key and
// not by its number alone.
void TSearchPOsSalesInvoiceForm::Browse() {
    if (List.RecordCount() == 0 || List.Current("Trans_id").IsNothing()) return;
    ShowPOSInvoiceLines(int16_t(List.Current("Trans_type").AsInt()), List.Current("Trans_id").AsInt(),
                        int16_t(List.Current("Store_id").AsInt()), int16_t(List.Current("Cashier_id").AsInt()));
}

// Clears the previous answer but not the filters, so the first search runs with whatever item,
// unit and date the form holds. The callback is run on cancel too, with the result to tell the two
// apart.
void ShowPOSInvoiceSearch(TPOSInvoiceSearchCallback callback) {
    TSearchPOsSalesInvoiceForm& form = UniMainModule().Form<TSearchPOsSalesInvoiceForm>();
    form.Trans_id = 0;
    form.Store_id = form.Cashier_id = 0;
    form.ApplySearch();
    form.ShowModal([&form, callback = std::move(callback)](ui::TModalResult r) {
        if (callback) callback(form, r);
    });
}

}  // namespace tallyra
