// The items screen's five lists: their checks before a row is inserted, saved or deleted,
// and the save of a row as one unit of work under the item-code lock.
#include "common/ItemClaim.h"
#include "common/Messages.h"
#include "common/UserRights.h"
#include "masterdata/ItemCodes.h"
#include "masterdata/Item_Edit.h"
#include "masterdata/Pickers.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

constexpr const char* kKey = "Item_Edit";

db::Connection& Db() { return UniMainModule().Conn.Db(); }
bool Exists(const std::string& sql, const db::Params& values) { return !Db().Query(sql, values).Empty(); }

// Lines converted their quantities with the unit's factor: the factor stays what they took.
// Quotations, orders, price requests, vendor offers and imported lines keep the factor they
// were written with and carry it into the invoice or order made from them, so they count too.
bool UnitHasLines(const std::string& item, int32_t unit) {
    for (const char* table :
         {"Trans_b", "Trans_pos_b", "Offers_b", "Purchase_b", "Purchase_b_REQ", "Purchase_Offers_b", "Imported_Data_b"})
        if (Exists(std::string("Select Item_id From ") + table + " Where Item_id = ? And Unit_id = ? Limit 1",
                   {item, unit}))
            return true;
    return false;
}

}  // namespace

void TItemEdit::OpenLists() {
    for (TItemDetailList* l : {&db2, &dbBrCode, &db3, &db4, &DBItemsPrices}) l->OpenFor(code_);
    LoadPhotos();
}

void TItemEdit::PostDetail(TItemDetailList& list) {
    if (!list.Editing()) return;
    db::Connection& db = Db();
    try {
        db::TransactionGuard unit(db);
        db.LockForUnit(kItemCodeLock);
        // A row under an item another user deleted or renamed meanwhile would be an orphan.
        if (!ClaimItem(db, code_, TItemClaim::Use)) ShowErrorAbort(ChangedByAnotherUserText(), this);
        list.ds.Post();
        unit.Commit();
    } catch (const TRowChangedError&) {
        ShowErrorAbort(ChangedByAnotherUserText(), this);
    } catch (const db::DbError& e) {
        if (db::IsUniqueViolation(e)) {
            int text = &list == &dbBrCode ? 147 : &list == &db2 ? 29 : &list == &db3 ? 22 : 38;
            if (&list == &dbBrCode && BarcodeOwner(db, TrimCopy(list.ds.FieldByName("BarCode").AsString())) == code_)
                text = 146;
            ShowErrorAbort(Fx.GetItem(text), this);
        }
        if (db::IsConcurrencyConflict(e)) ShowErrorAbort(db::ConcurrencyConflictText(RTL()), this);
        ShowFailureAbort(this, Name(), e);
    }
    // The joined names of a new or changed row.
    std::vector<std::string> keys = {"Unit_id", "BarCode", "Alter_id", "Asm_id"};
    Variant kept;
    std::string keyField;
    for (const std::string& k : keys)
        if (list.ds.FindField(k)) {
            keyField = k;
            kept = list.ds.FieldByName(k).Value();
            break;
        }
    list.OpenFor(code_);
    if (!keyField.empty()) list.ds.Locate(keyField, kept);
    UpdateButtons();
}

void TItemEdit::WireDetailChecks() {
    for (TItemDetailList* l : {&db2, &dbBrCode, &db3, &db4, &DBItemsPrices}) {
        l->btnSave.OnClick = [this, l] { PostDetail(*l); };
        auto update = [this](Tx60ADODataSet&) { UpdateButtons(); };
        l->ds.AfterPost = l->ds.AfterCancel = l->ds.AfterInsert = l->ds.AfterEdit = l->ds.AfterDelete =
            l->ds.AfterScroll = update;
        l->ds.BeforeInsert = [this](Tx60ADODataSet&) {
            if (code_.empty() || mode_ != TMode::Browse || !CheckAddPermission(kKey)) Abort();
        };
        l->ds.BeforeEdit = [this](Tx60ADODataSet&) {
            if (mode_ != TMode::Browse || !CheckEditPermission(kKey)) Abort();
        };
        l->ds.BeforeDelete = [this](Tx60ADODataSet&) {
            if (mode_ != TMode::Browse || !CheckDeletePermission(kKey)) Abort();
        };
        // Every list's first key column is its 7-letter item column ("Item_id", "Item_ID").
        l->ds.OnNewRecord = [this](Tx60ADODataSet& ds) { ds.FieldByName(ds.KeyFields.substr(0, 7)).SetValue(code_); };
    }
    // Units.
    db2.ds.BeforeInsert = [this](Tx60ADODataSet& ds) {
        if (code_.empty() || mode_ != TMode::Browse || !CheckAddPermission(kKey)) Abort();
        if (IsKit() && !ds.IsEmpty()) ShowErrorAbort(Fx.GetItem(34), this);
    };
    db2.ds.OnNewRecord = [this](Tx60ADODataSet& ds) {
        ds.FieldByName("Item_id").SetValue(code_);
        ds.FieldByName("Qty").SetValue(Currency::FromInt64(1));
        ds.FieldByName("Cost").SetValue(Currency());
        ds.FieldByName("Price").SetValue(Currency());
    };
    db2.ds.BeforePost = [this](Tx60ADODataSet&) { db2BeforePost(); };
    db2.ds.BeforeDelete = [this](Tx60ADODataSet& ds) {
        if (mode_ != TMode::Browse || !CheckDeletePermission(kKey)) Abort();
        const int32_t unit = ds.FieldByName("Unit_id").AsInteger();
        if (unit == std::stoi("0" + cbUnit.SelectedValue())) ShowErrorAbort(Fx.GetItem(24), this);
        // Added again, the unit could come back with another factor under the same lines.
        if (UnitHasLines(code_, unit)) ShowErrorAbort(Fx.GetItem(150), this);
    };
    // Barcodes.
    dbBrCode.ds.OnNewRecord = [this](Tx60ADODataSet& ds) { ds.FieldByName("Item_ID").SetValue(code_); };
    dbBrCode.ds.BeforePost = [this](Tx60ADODataSet&) { dbBrCodeBeforePost(); };
    // Alternatives.
    db3.ds.BeforeInsert = [this](Tx60ADODataSet&) {
        if (code_.empty() || mode_ != TMode::Browse || !CheckAddPermission(kKey)) Abort();
        if (IsKit()) ShowErrorAbort(Fx.GetItem(35), this);
    };
    db3.ds.BeforePost = [this](Tx60ADODataSet&) { db3BeforePost(); };
    // Kit parts.
    db4.ds.OnNewRecord = [this](Tx60ADODataSet& ds) {
        ds.FieldByName("Item_id").SetValue(code_);
        ds.FieldByName("Qty").SetValue(Currency::FromInt64(1));
    };
    db4.ds.BeforePost = [this](Tx60ADODataSet&) { db4BeforePost(); };
    db4.ds.BeforeDelete = [this](Tx60ADODataSet&) {
        if (mode_ != TMode::Browse || !CheckDeletePermission(kKey)) Abort();
        RefuseRecipeInUse();
    };
    // Batch prices: the engine writes the rows, the list edits their prices.
    DBItemsPrices.ds.BeforeInsert = [](Tx60ADODataSet&) { Abort(); };
    DBItemsPrices.ds.BeforePost = [this](Tx60ADODataSet&) { PricesBeforePost(); };
    btnPickAlter.OnClick = [this] { PickDetailItem(db3, "Alter_id"); };
    btnPickAsm.OnClick = [this] { PickDetailItem(db4, "Asm_id"); };
}

void TItemEdit::db2BeforePost() {
    Tx60ADODataSet& ds = db2.ds;
    const bool inserting = ds.State() == TDataSetState::dsInsert;
    TField& unitField = ds.FieldByName("Unit_id");
    const int32_t unit = unitField.IsNull() ? 0 : unitField.AsInteger();
    if (unit < 1) {
        ds.Cancel();
        Abort();
    }
    if (!NamedRowExists(Db(), kItemUnitRow, Variant(unit))) ShowErrorAbort(Fx.GetItem(23), this);
    const int32_t base = std::stoi("0" + cbUnit.SelectedValue());
    TField& qty = ds.FieldByName("Qty");
    if (unit == base || qty.IsNull() || qty.AsCurrency() < Currency::FromInt64(1)) qty.SetValue(Currency::FromInt64(1));
    const int32_t oldUnit = unitField.OldValue().IsNothing() ? 0 : unitField.OldValue().AsInt();
    if (!inserting && oldUnit != unit && oldUnit == base) ShowErrorAbort(Fx.GetItem(26), this);
    // A row turned into another unit is the old unit deleted: added again, it could come
    // back with another factor under the lines that use it.
    if (!inserting && oldUnit != unit && oldUnit != 0 && UnitHasLines(code_, oldUnit))
        ShowErrorAbort(Fx.GetItem(150), this);
    if ((inserting || oldUnit != unit) &&
        Exists("Select Item_id From Items_units Where Item_id = ? And Unit_id = ?", {code_, unit}))
        ShowErrorAbort(Fx.GetItem(29), this);
    if (ds.FieldByName("Cost").AsCurrency() < Currency()) ShowErrorAbort(Fx.GetItem(30), this);
    if (ds.FieldByName("Price").AsCurrency() < Currency()) ShowErrorAbort(Fx.GetItem(31), this);
    const Variant& oldQty = qty.OldValue();
    if (!inserting && !oldQty.IsNothing() && oldQty.AsCurrency() != Currency() &&
        oldQty.AsCurrency() != qty.AsCurrency()) {
        if (UnitHasLines(code_, oldUnit)) ShowErrorAbort(Fx.GetItem(150), this);
    }
}

void TItemEdit::dbBrCodeBeforePost() {
    Tx60ADODataSet& ds = dbBrCode.ds;
    TField& field = ds.FieldByName("BarCode");
    const std::string barcode = TrimCopy(field.AsString());
    if (barcode.empty()) ShowErrorAbort(Fx.GetItem(153), this);
    if (barcode != field.AsString()) field.SetValue(barcode);
    const Variant& old = field.OldValue();
    if (!old.IsNothing() && old.AsString() == barcode) return;
    const std::string owner = BarcodeOwner(Db(), barcode);
    // A scan must find the item a typed code finds (codes are kept in capitals).
    if ((!owner.empty() && owner != code_) ||
        (barcode != code_ && Exists("Select Item_id From Items Where Item_id = ?", {UpperAscii(barcode)})))
        ShowErrorAbort(Fx.GetItem(147), this);
    if (owner == code_) ShowErrorAbort(Fx.GetItem(146), this);
}

void TItemEdit::db3BeforePost() {
    Tx60ADODataSet& ds = db3.ds;
    TField& field = ds.FieldByName("Alter_id");
    const std::string alter = UpperAscii(TrimCopy(field.AsString()));
    if (alter.empty()) ShowErrorAbort(Fx.GetItem(25), this);
    if (alter != field.AsString()) field.SetValue(alter);
    if (alter == code_) ShowErrorAbort(Fx.GetItem(27), this);
    if ((ds.State() == TDataSetState::dsInsert || field.OldValue().AsString() != alter) &&
        Exists("Select Item_id From Items_alter Where Item_id = ? And Alter_id = ?", {code_, alter}))
        ShowErrorAbort(Fx.GetItem(22), this);
}

// Documents posted the kit as its parts then were; every reversal and rebuild explodes it
// by the parts it has now, so they stay what the documents took.
void TItemEdit::RefuseRecipeInUse() {
    if (KitFrozen(Db(), code_)) ShowErrorAbort(Fx.GetItem(157), this);
}

void TItemEdit::db4BeforePost() {
    RefuseRecipeInUse();
    Tx60ADODataSet& ds = db4.ds;
    TField& field = ds.FieldByName("Asm_id");
    const std::string part = UpperAscii(TrimCopy(field.AsString()));
    if (part != field.AsString()) field.SetValue(part);
    TField& qty = ds.FieldByName("Qty");
    if (qty.IsNull() || qty.AsCurrency() <= Currency()) ShowErrorAbort(Fx.GetItem(39), this);
    if (part.empty() || !Exists("Select Item_id From Items Where Item_id = ?", {part}))
        ShowErrorAbort(Fx.GetItem(36), this);
    if (part == code_ || Exists("Select Item_id From Items Where Item_id = ? And Is_asm <> 0", {part}))
        ShowErrorAbort(Fx.GetItem(37), this);
    if ((ds.State() == TDataSetState::dsInsert || field.OldValue().AsString() != part) &&
        Exists("Select Item_id From Items_asm Where Item_id = ? And Asm_id = ?", {code_, part}))
        ShowErrorAbort(Fx.GetItem(38), this);
}

void TItemEdit::PricesBeforePost() {
    Tx60ADODataSet& ds = DBItemsPrices.ds;
    if (ds.FieldByName("Purch_Price").AsCurrency() < Currency()) ShowErrorAbort(Fx.GetItem(30), this);
    if (ds.FieldByName("Sales_Price").AsCurrency() < Currency()) ShowErrorAbort(Fx.GetItem(31), this);
}

// A part or an alternative is chosen with the item picker: a drop-down of every item
// would carry the whole table to the browser.
void TItemEdit::PickDetailItem(TItemDetailList& list, const char* field) {
    ShowSelectItem(
        [this, &list, field](TUniFormSelectItem& p, ui::TModalResult r) {
            if (r != ui::mrOk || p.SelectedItemId.empty()) return;
            if (!list.Editing()) list.ds.Edit();
            list.ds.FieldByName(field).SetValue(p.SelectedItemId);
            UpdateButtons();
        },
        &list == &db4 ? 1 : 0);
}

}  // namespace tallyra
