/*
 * Keeps an in-memory list of label rows behind a grid and prints it through one report object.
 * Rows arrive by typing, by the item picker or from a document's lines; the first two go through
 * the change event that looks up names and the before-post check, while document lines bypass both
 * under two flags. The dataset's after-events keep the buttons and the footer in step with its
 * state. Because document lines enter unchecked, printing tests every row again and skips those it
 * can't print. A row still being edited has to be saved or cancelled before printing.
 */
#include "inventory/Bar_Code_Print.h"

#include "common/DataFrTools.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/ReportLoading.h"
#include "common/UserRights.h"
#include "engine/Items.h"
#include "inventory/Bar_code_options.h"
#include "lib/IntegerText.h"
#include "lib/TextUtils.h"
#include "masterdata/Select_Item.h"
#include "payments/Search_Vendor_Invoice.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Bar_Code_Print", "BarCodePrint", "طباعة الباركود"); });

// A label count: a whole number from 1 to 1000.
std::optional<int> LabelCount(Currency qty) {
    // The range test comes first, so Trunc only has to deal with small numbers. For 2.5 it gives
    // 2, which differs from 2.5, so there is no count; 3.00 gives 3 and passes.
    if (qty < Currency(1) || qty > Currency(1000) || Currency::FromInt64(qty.Trunc()) != qty) return std::nullopt;
    return int(qty.Trunc());
}

// The lines of a receiving voucher at their unit's sales price, or of a purchase invoice
// at their own price, in line order.
std::string FillSql(int16_t type) {
    // The column name comes from these two literals, while the document type and number are bound
    // as parameters. Every type other than 1 takes the line's own price.
    const std::string price = type == 1 ? "u.Price" : "b.Price";
    std::string sql =
        "Select b.Item_id, b.Batch_id, b.Exp_date, b.Qty, " + price + " As Price, i.Name_e, i.Name_a From Trans_b b";
    // A left join keeps a voucher line whose item and unit have no Items_units row; its price then
    // comes back null and FillFromDocument turns it into 0.
    if (type == 1) sql += " Left Join Items_units u On u.Item_id = b.Item_id And u.Unit_id = b.Unit_id";
    return sql +
           " Left Join Items i On i.Item_id = b.Item_id Where b.Trans_type = ? And b.Trans_id = ? Order By "
           "b.Row_id";
}

}  // namespace

TBarCodePrint::TBarCodePrint(TUniMainModule& module)
    : ui::TUniForm(module, "BarCodePrint"),
      Fx("Fx",
         {
             {1, "عدد الملصقات يجب أن يكون عددا صحيحا من 1 إلى 1000.",
              "The label count must be a whole number from 1 to 1000."},
             {2, "الصنف @: عدد الملصقات يجب أن يكون عددا صحيحا من 1 إلى 1000، لم يطبع.",
              "Item @: the label count must be a whole number from 1 to 1000; it was not printed."},
             {5, "يجب حفظ التغيرات قبل الطباعة", "must save changes before print"},
         }),
      module_(module) {
    StaffGate(*this);
    Setup.Caption(*this, "طباعة الباركود", "BarCodePrint")
        .Caption(btnAdd, "إضافة", "Add")
        .Caption(btnDelete, "حذف", "Delete")
        .Caption(BtnOk, "حفظ", "Save")
        .Caption(btnCancel, "إلغاء", "Cancel")
        .Caption(btnPrint, "طباعة", "Print")
        .Caption(btnOption, "خيارات", "options")
        .Caption(btnInv, "إضافة فاتورة", "Add inv.")
        .Caption(btnClear, "مسح", "Clear")
        .Caption(btnClose, "إغلاق", "Close")
        .DataSet(db2, "db2")
        .Holder(Fx);
    InitUniForm(*this, Setup);
    SetClientSize(720, 460);
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    int left = 4;
    btnCancel.Visible = false;
    // Eight buttons of 84 at a step of 88 leave gaps of 4: the last starts at 620 and ends at 704,
    // inside the client width of 720.
    for (ui::TUniButton* b : {&btnAdd, &btnDelete, &BtnOk, &btnPrint, &btnOption, &btnInv, &btnClear, &btnClose}) {
        b->SetBounds(left, 6, 84, 28);
        left += 88;
    }
    G.Align = ui::alClient;

    // The fields and events have to exist before the closing UpdateButtons and ShowTotal calls,
    // which read db2.
    CreateList();
    G.SetDataSource(&ds2_);
    G.AddColumn("Item_id", SessionBiText("رقم الصنف", "Item no."), 110).MaxLength = 16;
    G.AddColumn(RTL() ? "ItemName_a" : "ItemName_e", SessionBiText("اسم الصنف", "Item name"), 300).ReadOnly = true;
    G.AddColumn("Qty", SessionBiText("عدد الملصقات", "Labels"), 110);
    G.AddColumn("Price", SessionBiText("السعر", "Price"), 110).DisplayFormat = "#,##0.00";
    G.ShowFooter = true;
    G.OnKeyDown = [this](ui::TKeyEvent& key) {
        if (key.Shift || key.Ctrl || key.Alt) return;
        // Columns 0 and 1 are the item number and name. In the label count and price columns the
        // space is left unhandled.
        if ((key.Is("Space") || key.Is(" ")) && G.Col() <= 1) {
            key.Handled = true;
            PickItem();
        } else if (key.Is("Escape")) {
            // The Cancel button stays hidden: Esc drops the row being typed.
            key.Handled = true;
            db2.Cancel();
        }
    };

    btnAdd.OnClick = [this] { db2.Append(); };
    btnDelete.OnClick = [this] {
        if (!db2.IsEmpty()) db2.Delete();
    };
    BtnOk.OnClick = [this] { db2.Post(); };
    btnCancel.OnClick = [this] { db2.Cancel(); };
    btnClear.OnClick = [this] { ClearList(); };
    btnPrint.OnClick = [this] { PrintLabels(); };
    btnOption.OnClick = [] { ShowBarcodeOptions(); };
    btnInv.OnClick = [this] { ChooseInv(); };
    btnClose.OnClick = [this] { Close(); };
    // Set once by hand, since later updates come from dataset events and an empty new list has
    // raised none of those that follow a user's action.
    UpdateButtons();
    ShowTotal();
}

void TBarCodePrint::CreateList() {
    using db::FieldType;
    auto field = [](const char* name, FieldType type, int size = 0) {
        db::FieldDef def;
        def.name = name;
        def.type = type;
        def.size = size;
        return def;
    };
    db2.Name = "db2";
    // Qty is a money field, so it can hold a document quantity such as 2.5; whether that works as
    // a label count is decided by LabelCount.
    db2.CreateDataSet({field("Item_id", FieldType::Text, 16), field("ItemName_a", FieldType::Text),
                       field("ItemName_e", FieldType::Text), field("Qty", FieldType::Money),
                       field("Price", FieldType::Money), field("Batch_id", FieldType::Integer),
                       field("Exp_date", FieldType::Integer), field("Trans_date", FieldType::Integer),
                       field("Unit_id", FieldType::Integer), field("Unit_qty", FieldType::Money)});
    db2.FieldByName("Item_id").OnChange = [this](TField& item) { ItemTyped(item); };
    db2.BeforePost = [this](Tx60ADODataSet&) { CheckRow(); };
    // Starting or dropping an edit changes which buttons apply, but not the saved rows, so the
    // total is refreshed just after a post or a delete.
    for (Tx60ADODataSet::Event* e : {&db2.AfterInsert, &db2.AfterEdit, &db2.AfterCancel})
        *e = [this](Tx60ADODataSet&) { UpdateButtons(); };
    for (Tx60ADODataSet::Event* e : {&db2.AfterPost, &db2.AfterDelete})
        *e = [this](Tx60ADODataSet&) {
            UpdateButtons();
            ShowTotal();
        };
}

// A typed item number is found in any letter case and takes its names; an unknown one
// keeps no name (the row is refused when it is saved).
void TBarCodePrint::ItemTyped(TField& item) {
    // Writing the stored number back into Item_id below raises this same change event; the flag
    // ends that second call at once. FillFromDocument sets it too, to keep the lookup out of its
    // rows.
    if (naming_) return;
    naming_ = true;
    try {
        // Typed " a1 " is looked up as "A1"; when found, the number as stored in Items replaces
        // what was typed.
        const std::string code = UpperAscii(TrimCopy(item.AsString()));
        const db::RecordSet rs =
            module_.Conn.Db().Query("Select Item_id, Name_a, Name_e From Items Where Item_id = ?", {code});
        if (!rs.Empty()) item.SetValue(rs.Value(0, 0));
        db2.FieldByName("ItemName_a").SetValue(rs.Empty() ? Variant::Null() : rs.Value(0, 1));
        db2.FieldByName("ItemName_e").SetValue(rs.Empty() ? Variant::Null() : rs.Value(0, 2));
    } catch (...) {
        // Left set after a failed query, the flag would switch off the name lookup for every later
        // row of this form.
        naming_ = false;
        throw;
    }
    naming_ = false;
}

// A row the user typed: a known item and a label count of 1 to 1000.
void TBarCodePrint::CheckRow() {
    // Document rows are accepted with any quantity, so a line of 2.5 or 5000 gets into the list
    // and is turned down at printing instead.
    if (filling_) return;
    if (!ValidateItemId(*module_.Stock, TrimCopy(db2.FieldByName("Item_id").AsString()), true)) Abort();
    if (!LabelCount(db2.FieldByName("Qty").AsCurrency())) ShowErrorAbort(Fx.GetItem(1));
    // A row saved without a price gets 0, which PrintLabels passes over.
    if (db2.FieldByName("Price").IsNull()) db2.FieldByName("Price").SetValue(Currency());
}

void TBarCodePrint::PickItem() {
    ShowSelectItem(
        [this](TUniFormSelectItem& picker, ui::TModalResult r) {
            if (r != ui::mrOk || picker.SelectedItemId.empty()) return;
            // A field can be set only while its row is being edited. An empty list gets a new row,
            // otherwise the current row is opened and its item replaced; a row already being typed
            // is simply continued.
            if (db2.State() == TDataSetState::dsBrowse) {
                if (db2.IsEmpty())
                    db2.Append();
                else
                    db2.Edit();
            }
            // Setting the number raises the change event, so ItemTyped fills in the names. The row
            // stays open until the user saves it.
            db2.FieldByName("Item_id").SetValue(TrimCopy(picker.SelectedItemId));
        },
        0);
}

void TBarCodePrint::ClearList() {
    // An unfinished row is dropped first, so the loop deals with saved rows alone.
    db2.Cancel();
    while (!db2.IsEmpty()) db2.Delete();
}

// Footer 3 is the Price column, counted from 0. Each row's price is added once, whatever its label
// count: rows at 2.00 and 3.50 show 5.50.
void TBarCodePrint::ShowTotal() { G.SetFooter(3, ui::FormatFloat("#,##0.00", db2.CalcFieldSum("Price"))); }

void TBarCodePrint::UpdateButtons() {
    // Everything is switched off first, so an inactive dataset leaves all four disabled. After
    // that, Add and Delete are enabled exactly when Save and Cancel are not.
    for (ui::TUniButton* b : {&btnAdd, &btnDelete, &BtnOk, &btnCancel}) b->Enabled = false;
    if (!db2.Active()) return;
    const bool editing = db2.State() == TDataSetState::dsEdit || db2.State() == TDataSetState::dsInsert;
    btnAdd.Enabled = !editing;
    btnDelete.Enabled = !editing;
    BtnOk.Enabled = editing;
    btnCancel.Enabled = editing;
}

void TBarCodePrint::FillFromDocument(int32_t number, int16_t type) {
    // Settles a row still being typed while filling_ is false, so that if it is posted here it
    // still goes through CheckRow.
    db2.CheckBrowseMode();
    db::RecordSet rs;
    try {
        // The lines are read before the first append, so a failed query leaves the listed rows as
        // they were.
        rs = module_.Conn.Db().Query(FillSql(type), {type, number});
    } catch (const db::DbError& e) {
        ShowFailureAbort(this, "FillGrida", e);
    }
    // The two flags silence CheckRow and ItemTyped: quantities are taken as they stand, and the
    // names come from the joined query instead of one lookup per line.
    filling_ = true;
    naming_ = true;
    try {
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            db2.Append();
            db2.FieldByName("Item_id").SetValue(rs.Value(r, "Item_id"));
            db2.FieldByName("Qty").SetValue(rs.Value(r, "Qty"));
            // CheckRow, which would replace a missing price, is off here, so the null is turned
            // into 0 on the spot.
            db2.FieldByName("Price").SetValue(rs.Value(r, "Price").IsNothing() ? Variant(Currency())
                                                                               : rs.Value(r, "Price"));
            db2.FieldByName("ItemName_a").SetValue(rs.Value(r, "Name_a"));
            db2.FieldByName("ItemName_e").SetValue(rs.Value(r, "Name_e"));
            db2.Post();
        }
    } catch (...) {
        // Both flags must be cleared on failure too, or rows typed afterwards would be saved
        // unchecked and unnamed. Lines posted before the failure stay in the list.
        filling_ = naming_ = false;
        throw;
    }
    filling_ = naming_ = false;
}

void TBarCodePrint::ChooseInv() {
    db2.CheckBrowseMode();
    ShowPickerWith<TSelectVendorInvoice>(SelectVendorInvoice(),
                                         [this](TSelectVendorInvoice& search, ui::TModalResult r) {
                                             if (r == ui::mrOk && search.Trans_id != 0)
                                                 FillFromDocument(search.Trans_id, 5);
                                         });
}

bool TBarCodePrint::PrintItemLabel(const std::string& itemNo, const std::string& itemName,
                                   const std::string& labelCount, const std::string& price) {
    // Plain texts: a name holding a quote prints as it is.
    rep_.SetVariable("_ItemNo", report::Value::Text(itemNo));
    rep_.SetVariable("_ItemName", report::Value::Text(itemName));
    rep_.SetVariable("_CopiesNo", report::Value::Text(labelCount));
    rep_.SetVariable("_ItemPrice", report::Value::Text(price));
    // Text that is not an integer counts as 0 copies, and a refusal by SetReportCopies ends the
    // call before anything is prepared.
    if (!SetReportCopies(rep_, ReadInteger32(labelCount).value_or(0))) return false;
    if (!rep_.PrepareReport()) return false;
    DataFrTools().MyFrxShow(rep_);
    return true;
}

void TBarCodePrint::PrintLabels() {
    if (db2.State() == TDataSetState::dsEdit || db2.State() == TDataSetState::dsInsert) ShowErrorAbort(Fx.GetItem(5));
    // The layout is loaded once and shared by all rows; each PrintItemLabel call overwrites the
    // variables and copies of the row before it.
    if (!LoadReportFile(rep_, "460", module_.SetupData.BarCodePrinter)) return;
    const int item = db2.FieldByName("Item_id").Index(), qty = db2.FieldByName("Qty").Index(),
              price = db2.FieldByName("Price").Index(),
              name = db2.FieldByName(RTL() ? "ItemName_a" : "ItemName_e").Index();
    for (int row = 0; row < db2.RecordCount(); ++row) {
        const std::string itemNo = TrimCopy(db2.RowValue(row, item).AsString());
        // Item and price are tested before the count, so a row at price 0 with a count of 2.5 is
        // skipped without the count message.
        if (!ValidateItemId(*module_.Stock, itemNo, false)) continue;
        const Currency amount = db2.RowValue(row, price).AsCurrency();
        if (amount <= Currency()) continue;
        const std::optional<int> count = LabelCount(db2.RowValue(row, qty).AsCurrency());
        // The user is told which item was left out, and the rows after it still print.
        if (!count) {
            ShowMsg(this, ReplaceWithFlags(Fx.GetItem(2), "@", itemNo, rfReplaceAll));
            continue;
        }
        // The result is not used, so a row that printed nothing does not stop the next one. A
        // price of 3.5 goes out as "3.50".
        PrintItemLabel(itemNo, db2.RowValue(row, name).AsString(), std::to_string(*count), amount.ToFixed(2));
    }
}

void ShowBarCodePrint(int32_t number, int16_t type) {
    TBarCodePrint& form = UniMainModule().Form<TBarCodePrint>();
    form.Show();
    // Runs on the form whether it was just opened or already holds rows; the type is passed on
    // unchecked, to pick the price in FillSql.
    form.FillFromDocument(number, type);
}

}  // namespace tallyra
