/*
 * Builds two forms on TDocumentForm, which keeps the control flow: a constructor hands it a member
 * description and a table of numbered texts, places the controls and ends with InitDocumentForm,
 * and the overridden steps do the document's own part. In the voucher, the change handlers fill a
 * line's unit and factor, ValidateLine checks them, PostLineToStock compares the new base quantity
 * with the stored one and posts to two ledgers, and RecalcTotals sums the lines into the header.
 * Text numbers used in a description or in Refuse must exist in the same constructor's table.
 */
#pragma once
// The document form's worked example: a probe member shaped like the receiving voucher
// (type 1 in Trans_a/Trans_b, each line's Qty x Unit_qty taken into stock through
// PostAddFromFields, the purchase total kept in the header's Items_cost by RecalcTotals),
// and a second one shaped like the price request (a table without a type numbered over
// the table, 16-bit line numbers, a further list of vendors, deleted by flag). Read
// TDocumentProbe as the outline of a real member: a configuration, its texts, its
// controls, and only the steps its document has. The screen tests and the browser test's
// server open them; the program does not.
#include <string>
#include <utility>

#include "common/DocumentForm.h"
#include "common/Messages.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "lib/IntDates.h"
#include "lib/Tx11DateField.h"
#include "masterdata/Select_Vendor.h"
#include "platform/rtl/Abort.h"
#include "shell/MainModule.h"

namespace tallyra::testing {

class TDocumentProbe : public TDocumentForm {
public:
    // Describe receives this before the base is built, so it may keep the pointer for later but
    // must not read a member through it.
    explicit TDocumentProbe(TUniMainModule& m) : TDocumentProbe(m, Describe(this)) {}

protected:
    // A variant of the probe with its member changed (TSwitchedProbe).
    TDocumentProbe(TUniMainModule& m, TDocumentMember member)
        : TDocumentForm(m, "DocumentProbe", std::move(member),
                        {
                            {1, "لايمكن إلغاء أو تعديل سند ملغي.",
                             "Editing or deleteing is not allowed because this transaction is already deleted."},
                            {2, "سيتم إلغاء سند رقم (@).", "Attempt to delete transaction number (@)."},
                            {5, "السجل المحدد غير موجود.", "The specified record number not found."},
                            {6, "من فضلك أدخل رقم مستودع صحيح.", "Please, enter a valid Store number."},
                            {23, "وحدة القياس غير صحيحة.", "Incorrect measurement unit."},
                            {37, "لا يمكن اضافة صنف مجمع.", "Can't add an assembled Item."},
                            {39, "الكمية غير صحيحة.", "Invalid quantity value."},
                            {41, "تاريخ الحركة غير صحيح.", "Invalid transaction date."},
                            {20, "هل تريد حذف السجل الحالي :@ ؟", "do you want to delete current record :@ ?"},
                            {42, "لا يمكن تغيير تاريخ سند له أسطر.", "The date of a voucher with lines cannot change."},
                            {112, "رقم السند", "Trans no."},
                            {113, "ملاحظات", "Remarks"},
                            {114, "كود المورد", "Vendor Code."},
                        }),
          module_(m) {
        Setup.Caption(*this, "  سند تجربة", "  Probe voucher");
        pnlHeader.Height = 150;
        // Each row takes 28 pixels: row 3 puts its box at 4 + 3 x 28 = 88, and the vendor row
        // placed by hand continues at 4 + 4 x 28 = 116, ending at 140 inside the panel's 150.
        for (auto [label, edit, field, row] :
             {std::tuple{&lblStore, &xStore_id, "Store_id", 0}, std::tuple{&lblNumber, &xTrans_ID, "Trans_ID", 1},
              std::tuple{&lblDate, &xTrans_date, "Trans_date", 2}, std::tuple{&lblRemarks, &xRemarks, "Remarks", 3}}) {
            label->SetBounds(10, 6 + row * 28, 110, 20);
            edit->SetBounds(125, 4 + row * 28, 200, 24);
            edit->BindField(ds1(), field);
        }
        xTrans_ID.ReadOnly = true;
        // The vendor by its code; Space in the box opens the vendor picker.
        lblVendor.SetBounds(10, 118, 110, 20);
        xVendor_code.SetBounds(125, 116, 100, 24);
        xVendorName.SetBounds(230, 118, 200, 20);
        SpaceOpens(xVendor_code, [this] { PickVendor(); });
        lblTotal.SetBounds(400, 6, 260, 20);
        lblTotal.BindField(ds1(), "Items_cost", "#,##0.00");
        lblCurItemLedger.SetBounds(400, 34, 260, 20);
        Setup.Caption(lblStore, "رقم المستودع", "Store no.")
            .Caption(lblNumber, "رقم السند", "Trans no.")
            .Caption(lblDate, "التاريخ", "Date")
            .Caption(lblRemarks, "ملاحظات", "Remarks")
            .Caption(lblVendor, "المورد", "Vendor");
        struct Column {
            const char* field;
            const char *titleA, *titleE;
            int width;
        };
        // The order counts: columns 1 and 5 are the item and unit names made read-only below, so a
        // column inserted before them shifts those indexes. The name columns follow the language
        // at construction.
        for (const Column& c :
             {Column{"Item_id", "رقم الصنف", "Item no.", 90},
              Column{RTL() ? "ItemName_a" : "ItemName_e", "اسم الصنف", "Item name", 180},
              Column{"Batch_id", "رقم الشحنة", "Batch no.", 70}, Column{"Exp_date", "تاريخ الانتهاء", "Exp. date", 80},
              Column{"Unit_id", "رقم الوحدة", "Unit no.", 60},
              Column{RTL() ? "UnitName_a" : "UnitName_e", "الوحدة", "Unit", 80}, Column{"Qty", "الكمية", "Qty", 60},
              Column{"Cost", "سعر الشراء", "Purch. price", 80}}) {
            G.AddColumn(c.field, c.titleE, c.width);
            Setup.Column(G, int(G.Columns().size()) - 1, c.titleA, c.titleE);
        }
        for (int readOnly : {1, 5}) G.Column(readOnly).ReadOnly = true;
        db1.DeclareField<Tx11DateField>("Trans_date").DisplayLabel = ByLanguage("التاريخ", "Date");
        // Both handlers share one guard because ItemEntered itself writes Unit_id, whose change
        // handler is UnitEntered; ItemEntered sets the factor on its own and needs no second pass.
        TField& item = db2.DeclareField<TField>("Item_id");
        item.OnChange = [this](TField&) { itemGuard_.Run([this] { ItemEntered(); }); };
        TField& unit = db2.DeclareField<TField>("Unit_id");
        unit.OnChange = [this](TField&) { itemGuard_.Run([this] { UnitEntered(); }); };
        // Last, when columns, bindings and field handlers stand. From this constructor's body
        // virtual calls already reach the overrides of this class, but not those of a class
        // derived from it.
        InitDocumentForm();
    }

public:
    static TDocumentMember Describe(TDocumentProbe* probe) {
        TDocumentMember m;
        m.ScreenKey = "DocumentProbe";
        m.HeaderTable = "Trans_a";
        m.HeaderKey = {"Store_id", "Trans_type", "Trans_ID"};
        m.NumberColumn = "Trans_ID";
        m.NewType = 1;
        m.ListOrder = "Trans_date, Trans_ID";
        m.LineTable = "Trans_b";
        m.LineAlias = "b";
        // LUnit is joined on its Item_id column, which holds the unit number here. The left joins
        // keep a line in the grid even when its item or unit row is missing, with empty names.
        m.LineSelect =
            "Select b.*, i.Name_a As ItemName_a, i.Name_e As ItemName_e, u.Name_a As UnitName_a, "
            "u.Name_e As UnitName_e From Trans_b b Left Join Items i On i.Item_id = b.Item_id "
            "Left Join LUnit u On u.Item_id = b.Unit_id";
        m.ItemFields = {"Item_id", "ItemName_a", "ItemName_e"};
        m.UnitFields = {"Unit_id", "UnitName_a", "UnitName_e"};
        m.EnterJumpFields = {"ItemName_a", "ItemName_e", "UnitName_a", "UnitName_e"};
        m.ItemPickerMask = 1;
        m.NotFoundFx = 5;
        m.DeletedFx = 1;
        m.ConfirmDeleteFx = 2;
        m.LineDeleteFx = 20;
        m.LineNameField = IsArabicSession() ? "ItemName_a" : "ItemName_e";
        m.AsksOnlyWithLines = true;
        m.Deletion = TDocDeletion::StockEngine;
        m.Goto = {{TDocGotoKind::Number, "رقم السند", "Trans no.", 112},
                  {TDocGotoKind::Date, "تاريخ السند", "Trans Date"},
                  {TDocGotoKind::TextPrefix, "ملاحظات", "Remarks", 113, "Remarks"},
                  {TDocGotoKind::PartyPrefix, "كود المورد", "Vendor Code.", 114, "Vendor_Code", "Vendors", "Vendor_id",
                   "Vendor_id"}};
        m.Print = [probe](int32_t store, int32_t number) { probe->Printed = {store, number}; };
        return m;
    }

    // What the print button handed the print routine (store, number).
    std::pair<int32_t, int32_t> Printed{0, 0};

    ui::TUniLabel lblStore{pnlHeader, "lblStore"}, lblNumber{pnlHeader, "lblNumber"}, lblDate{pnlHeader, "lblDate"},
        lblRemarks{pnlHeader, "lblRemarks"}, lblTotal{pnlHeader, "lblTotal"},
        lblCurItemLedger{pnlHeader, "lblCurItemLedger"}, lblVendor{pnlHeader, "lblVendor"},
        xVendorName{pnlHeader, "xVendorName"};
    ui::TUniEdit xStore_id{pnlHeader, "xStore_id"}, xTrans_ID{pnlHeader, "xTrans_ID"},
        xTrans_date{pnlHeader, "xTrans_date"}, xRemarks{pnlHeader, "xRemarks"}, xVendor_code{pnlHeader, "xVendor_code"};

protected:
    TTStock& Stock() { return *module_.Stock; }

    // The store must exist and the date must be a valid one. The date comparison needs a stored
    // row to compare with, so it is made only in dsEdit; a new voucher may take any valid date.
    void ValidateHeader() override {
        if (Conn().DCount("Stores", "Store_id = ?", {F1("Store_id").Value()}) == 0) Refuse(6);
        if (!IsValidIntDate(F1("Trans_date").AsInteger())) Refuse(41);
        // Moving a voucher's postings to another month is the real vouchers' business.
        if (db1.State() == TDataSetState::dsEdit &&
            F1("Trans_date").AsInteger() != F1("Trans_date").OldValue().AsInt() && HasLines())
            Refuse(42);
    }

    // The invoices' rule: numbers a type-10 document holds are skipped.
    int32_t RaiseNumber(int32_t number) override {
        while (Conn().DCount("Trans_a", "Trans_type = 10 And Trans_ID = ?", {number}) > 0) ++number;
        // With 7 and 8 held by type-10 documents, 7 comes back as 9. The count has no store
        // condition, so a number held in another store is skipped too.
        return number;
    }

    // Fills the two unbound vendor boxes from Vendor_id, or clears them when there is neither a
    // saved header nor one being typed, so that the previous voucher's vendor does not stay on
    // screen.
    void HeaderShown() override {
        const Variant vendor = HasHeader() || Editing(db1) ? F1("Vendor_id").Value() : Variant();
        xVendor_code.Text =
            vendor.IsNothing() ? "" : Conn().DLookup("Vendors", "Vendor_Code", "Vendor_id = ?", {vendor}).AsString();
        xVendorName.Caption = vendor.IsNothing() ? ""
                                                 : Conn().NameLookup("Vendors", "Vendor_id = ?", RTL(), "Vendor_name",
                                                                     "Vendor_nameE", {vendor});
    }

    void PickVendor() {
        if (HasHeader()) CheckCanEdit();
        ShowSelectVendor(
            [this](TUniFormSelectVendor& picker, ui::TModalResult r) {
                // Cancelling or a negative number leaves the header untouched. Edit is called only
                // if the header is not being edited already, and HeaderShown then refreshes the
                // unbound boxes.
                if (r != ui::mrOk || picker.Vendor_id < 0) return;
                if (!Editing(db1)) db1.Edit();
                F1("Vendor_id").SetValue(int(picker.Vendor_id));
                HeaderShown();
            },
            true);
    }

    void LineDefaults() override {
        F2("Unit_qty").SetValue(1);
        F2("Cost").SetValue(0);
        F2("Price").SetValue(0);
    }

    // An item typed or picked: its base unit.
    void ItemEntered() {
        // The base unit has factor 1, so no Items_units lookup is needed here. The stock shown is
        // read again because it depends on the item.
        const Variant unit = Conn().DLookup("Items", "Unit_id", "Item_id = ?", {F2("Item_id").Value()});
        F2("Unit_id").SetValue(unit);
        F2("Unit_qty").SetValue(1);
        GetCurrentQty();
    }

    void UnitEntered() {
        // The check comes first: a refused unit ends the action before the old factor is
        // overwritten. For a carton of 12 pieces the lookup gives 12.
        if (!ValidateItemUnit(Stock(), F2("Item_id"), F2("Unit_id"), true)) tallyra::Abort();
        F2("Unit_qty")
            .SetValue(Conn().DLookup("Items_units", "Qty", "Item_id = ? And Unit_id = ?",
                                     {F2("Item_id").Value(), F2("Unit_id").Value()}));
    }

    // Repeats the unit check because the unit may have come from ItemEntered rather than
    // UnitEntered. The unit number and its factor must be above zero, and a quantity below 1, such
    // as 0.5, is refused.
    void ValidateLine() override {
        if (Conn().DLookup("Items", "Is_asm", "Item_id = ?", {F2("Item_id").Value()}).AsBool()) Refuse(37);
        if (!ValidateItemUnit(Stock(), F2("Item_id"), F2("Unit_id"), true)) tallyra::Abort();
        if (F2("Unit_id").AsInteger() <= 0 || F2("Unit_qty").AsCurrency() <= Currency()) Refuse(23);
        if (F2("Qty").AsCurrency() < Currency::FromInt64(1)) Refuse(39);
    }

    std::string BaseQuantityColumn() const override { return "Qty_in"; }

    // A new line adds its base quantity; an edited one takes its stored posting back when its
    // item, batch or expiry changed, else posts the difference. The engine's wrappers show a
    // refusal and end the action; the unit then takes everything back.
    void PostLineToStock() override {
        // With 24 stored and 36 entered for the same item, batch and expiry, 12 is posted; with
        // the item changed as well, -24 goes to the old item and 36 to the new one. On a new line
        // q0 is zero, so the whole quantity is posted even though its key fields count as moved.
        const Currency q = F2("Qty_in").AsCurrency();
        const Variant& stored = F2("Qty_in").OldValue();
        const Currency q0 = stored.IsNothing() ? Currency() : stored.AsCurrency();
        auto moved = [this](const char* f) { return !(F2(f).Value() == F2(f).OldValue()); };
        if (q0 > Currency() && (moved("Item_id") || moved("Batch_id") || moved("Exp_date"))) {
            Post(-q0, true);
            Post(q, false);
        } else {
            Post(q - q0, false);
        }
    }

    // Passes the stored flag, as the take-back in PostLineToStock does, because the saved line is
    // what was posted.
    void ReverseLine() override { Post(-F2("Qty_in").AsCurrency(), true); }

    // Summed afresh from the stored lines instead of adjusted by differences: 2 at 5.00 and 3 at
    // 4.00 give 22.00. Cost belongs to the entered unit, so it multiplies Qty and not Qty_in.
    void RecalcTotals() override {
        PostHeaderTotals({{"Items_cost", Conn().DSum("Trans_b", "Qty * Cost", KeyCondition(""), HeaderKeyValues())}});
    }

    // Without a current line the label is emptied, else it would keep the last one's quantity. The
    // figure is for one store, item, batch and expiry together.
    void GetCurrentQty() override {
        if (!db2.Active() || db2.IsEmpty()) {
            lblCurItemLedger.Caption = "";
            return;
        }
        lblCurItemLedger.Caption = Stock()
                                       .GetCurrentQuantity(F1("Store_id").AsInteger(), F2("Item_id").AsString(),
                                                           F2("Batch_id").AsInteger(), F2("Exp_date").AsInteger())
                                       .ToString();
    }

private:
    // A zero change, such as a line saved with only its cost altered, posts nothing. Otherwise
    // both ledgers get the same signed quantity, the batch stock and the dated item ledger;
    // leaving one out would make them disagree.
    void Post(Currency qty, bool stored) {
        if (qty == Currency()) return;
        PostAddFromFields(Stock(), F2("Store_id"), F2("Item_id"), F2("Batch_id"), F2("Exp_date"), F2("Unit_id"),
                          F2("Unit_qty").AsCurrency(), qty, Currency(), stored);
        PostItemLedgerFromFields(Stock(), F2("Store_id"), F2("Item_id"), F2("Trans_date"), qty, Currency(), stored);
    }

    TUniMainModule& module_;
    TReentryGuard itemGuard_;
};

// The stock vouchers' switches: no Open test, a new voucher only while the current one
// has lines, an empty header kept on close.
class TSwitchedProbe : public TDocumentProbe {
public:
    explicit TSwitchedProbe(TUniMainModule& m) : TDocumentProbe(m, Switched(this)) {}

private:
    // Starts from the full voucher description and changes three switches, so a later change to
    // Describe reaches this variant too.
    static TDocumentMember Switched(TSwitchedProbe* probe) {
        TDocumentMember m = Describe(probe);
        m.TestsOpenRight = false;
        m.AddNeedsLines = true;
        m.DropEmptyOnClose = false;
        return m;
    }
};

// Shaped like the price request: no type, numbered over the table, lines numbered in 16
// bits, the vendors asked as a further list, deleted by flag.
class TRequestProbe : public TDocumentForm {
public:
    explicit TRequestProbe(TUniMainModule& m)
        : TDocumentForm(m, "RequestProbe", Describe(),
                        {
                            {2, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                            {8, "لا يمكن تعديل طلب ملغي.", "A deleted request cannot change."},
                            {24, "كود المورد مكرر.", "Repeated vendor code."},
                            {25, "سيتم إلغاء الطلب رقم (@).", "Attempt to delete request number (@)."},
                        }) {
        Setup.Caption(*this, "  طلب تجربة", "  Probe request");
        xRemarks.SetBounds(10, 10, 300, 24);
        xRemarks.BindField(ds1(), "Remarks");
        G.AddColumn("Item_id", "Item no.", 90);
        G.AddColumn("Unit_id", "Unit no.", 60);
        G.AddColumn("Qty", "Qty", 60);
        G3.AddColumn("Vendor_id", "Vendor", 80);
        InitDocumentForm();
    }

    static TDocumentMember Describe() {
        TDocumentMember m;
        m.ScreenKey = "RequestProbe";
        m.HeaderTable = "Purchase_a_REQ";
        m.HeaderKey = {"Store_id", "Trans_id"};
        m.TypeColumn = "";
        m.Numbering = TDocNumbering::OverTable;
        m.LineTable = "Purchase_b_REQ";
        m.LineDeletedColumn = "";
        m.LineDateColumn = "";
        // A vendor row is identified by request number and vendor; the store is not part of the
        // key because numbers run over the whole table.
        m.Extra = TDocChildList{.Table = "Purchase_Offers_Vend_Req", .Key = {"Trans_id", "Vendor_id"}};
        m.DeletedFx = 8;
        m.ConfirmDeleteFx = 25;
        return m;
    }

    ui::TUniEdit xRemarks{pnlHeader, "xRemarks"};

protected:
    void LineDefaults() override {
        F2("Unit_qty").SetValue(1);
        F2("Unit_id").SetValue(1);
    }
    // An edited row whose vendor did not change would count itself as a duplicate, so it skips the
    // count. A new row or a changed vendor is refused when the request already has that vendor.
    void ValidateExtra() override {
        if (F3("Vendor_id").IsNull() || F3("Vendor_id").AsInteger() < 0) Refuse(2);
        const bool same = db3.State() == TDataSetState::dsEdit && F3("Vendor_id").Value() == F3("Vendor_id").OldValue();
        if (!same && Conn().DCount("Purchase_Offers_Vend_Req", "Trans_id = ? And Vendor_id = ?",
                                   {F1("Trans_id").Value(), F3("Vendor_id").Value()}) > 0)
            Refuse(24);
    }
};

}  // namespace tallyra::testing
