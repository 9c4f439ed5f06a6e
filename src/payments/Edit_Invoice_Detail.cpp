/*
 * Shows the stored lines of one document in a read-only grid, each with a computed worth and a
 * readable expiry date. The constructor sets up the dataset's calculated fields, the grid columns
 * and the captions once. OpenLines then remembers the document type and runs one of two queries,
 * and dbCalcFields fills the calculated fields from each row and that type. ShowInvoiceLines ties
 * these together for ordinary documents: it takes the form from the session's module, loads the
 * lines and shows them modally only if the load succeeded.
 */
#include "payments/Edit_Invoice_Detail.h"

#include <algorithm>
#include <utility>

#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/SessionSql.h"
#include "common/UserRights.h"
#include "lib/DateTextFormat.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The lines of one document, in their order.
const char* kLinesSql =
    "Select b.*, u.Name_a As UNameA, u.Name_e As UNameE, i.Name_a As IName_a, i.Name_e As IName_E "
    "From Trans_b b Left Join Items i On b.Item_id = i.Item_id Left Join LUnit u On b.Unit_id = u.Item_id "
    "Where b.Trans_type = ? And b.Trans_id = ? And b.Store_id = ? Order By b.Row_id";
// Takes a fourth value, the cashier, after type, number and store; OpenLines must supply the
// values in this order.
const char* kPosLinesSql =
    "Select b.*, u.Name_a As UNameA, u.Name_e As UNameE, i.Name_a As IName_a, i.Name_e As IName_E "
    "From Trans_pos_b b Left Join Items i On b.Item_id = i.Item_id Left Join LUnit u On b.Unit_id = u.Item_id "
    "Where b.Trans_type = ? And b.Trans_id = ? And b.Store_id = ? And b.Cashier_id = ? Order By b.Row_id";

}  // namespace

TInvoice_details::TInvoice_details(TUniMainModule& module) : TInvoice_details(module, "Invoice_details", false) {}

TInvoice_details::TInvoice_details(TUniMainModule& module, std::string name, bool posLines)
    : ui::TUniForm(module, std::move(name)), db_(&module.Conn), posLines_(posLines) {
    StaffGate(*this);
    SetClientSize(900, 420);
    KeyPreview = true;
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    btnClose.SetBounds(8, 6, 90, 28);
    G.Align = ui::alClient;
    G.ReadOnly = true;
    G.SetDataSource(&source_);
    db_.Name = "Edit_Invoice_Detail";
    db_.ReadOnly = true;
    // Gross and Exp_datestr come from neither query; dbCalcFields fills them under these exact
    // names, which the grid columns also use.
    db_.AddField("Gross", db::FieldType::Money, TFieldKind::fkCalculated).DisplayFormat = "#,##0.00";
    db_.AddField("Exp_datestr", db::FieldType::Text, TFieldKind::fkCalculated);
    db_.OnCalcFields = [this](Tx60ADODataSet& ds) { dbCalcFields(ds); };

    struct Column {
        const char* field;
        const char *titleA, *titleE;
        int width;
    };
    // The language picks which name field a column is bound to, while both titles go to Setup.
    const bool rtl = RTL();
    const bool dated = module.SetupData.UseExpireDate;
    for (const Column& c :
         {Column{"Item_id", "رقم الصنف", "Item no.", 80},
          Column{rtl ? "IName_a" : "IName_E", "اسم الصنف", "Item name", 180},
          Column{"Batch_id", "رقم الشحنة", "Batch no.", 70}, Column{"Exp_datestr", "تاريخ الانتهاء", "Exp. date", 80},
          Column{"Unit_id", "رقم الوحدة", "Unit no.", 55}, Column{rtl ? "UNameA" : "UNameE", "الوحدة", "Unit", 70},
          Column{"Qty", "الكمية", "Qty", 60}, Column{"Bonus_Qty", "البونص", "Bonus", 55},
          Column{"Cost", "التكلفة", "Cost", 70}, Column{"Price", "سعر البيع", "Sales price", 70},
          Column{"Disc_a", "الخصم", "Disc.A.", 60}, Column{"Disc_b", "الخصم %", "Disc.%", 55},
          Column{"Gross", "الإجمالي", "Gross", 80}}) {
        // Without batches and expiry dates their columns go.
        if (!dated && (std::string_view(c.field) == "Batch_id" || std::string_view(c.field) == "Exp_datestr")) continue;
        // The string_view makes this compare text; comparing the bare const char* values would
        // compare addresses.
        if (posLines && (std::string_view(c.field) == "Bonus_Qty" || std::string_view(c.field) == "Cost" ||
                         std::string_view(c.field) == "Disc_b"))
            continue;
        G.AddColumn(c.field, c.titleE, c.width);
        // The index is that of the column just added, so titles stay matched to their columns even
        // when earlier ones were skipped.
        Setup.Column(G, int(G.Columns().size()) - 1, c.titleA, c.titleE);
    }
    if (posLines)
        Setup.Caption(*this, "تفاصيل فاتورة نقاط البيع", "Edit POS invoice detail ");
    else
        Setup.Caption(*this, "تفاصيل الفاتورة", "Edit invoice detail ");
    Setup.Caption(btnClose, "إغلاق", "Close");
    btnClose.OnClick = [this] { Close(); };
    OnKeyDown = [this](ui::TKeyEvent& k) {
        // Only a plain Escape closes the form; with Shift, Ctrl or Alt held the key is left
        // unhandled.
        if (k.Is("Escape") && !k.Shift && !k.Ctrl && !k.Alt) {
            k.Handled = true;
            Close();
        }
    };
    InitUniForm(*this, Setup);
}

bool TInvoice_details::OpenLines(int16_t transType, int32_t transId, int16_t storeId, int16_t cashierId) {
    // Set before the query opens, because dbCalcFields chooses between cost and price by it.
    transType_ = transType;
    db::Params key{transType, transId, storeId};
    // kLinesSql has three placeholders, so the cashier is added only for kPosLinesSql.
    if (posLines_) key.push_back(cashierId);
    return OpenQueryOn(UniMainModule().Conn, db_, posLines_ ? kPosLinesSql : kLinesSql, key, true,
                       [this](const std::string& t) { ShowMsg(this, t); });
}

// A purchase line is worth its cost, a sales line its price, less the discount; other
// documents show no worth.
void TInvoice_details::dbCalcFields(Tx60ADODataSet& ds) {
    const Currency qty = ds.FieldByName("Qty").AsCurrency();
    const Currency discount = ds.FieldByName("Disc_a").AsCurrency();
    Variant gross;
    // The discount is taken off each unit before multiplying: cost 12, discount 2 and quantity 3
    // give 30. For types that match neither condition, gross stays an empty Variant rather than 0.
    if (transType_ == 5) gross = (ds.FieldByName("Cost").AsCurrency() - discount) * qty;
    if (transType_ == 7 || posLines_) gross = (ds.FieldByName("Price").AsCurrency() - discount) * qty;
    ds.FieldByName("Gross").SetValue(gross);
    const int32_t expiry = ds.FieldByName("Exp_date").AsInteger();
    // An expiry of 0 means no date and gives empty text instead of being formatted.
    ds.FieldByName("Exp_datestr").SetValue(expiry == 0 ? std::string() : SessionDateText(expiry));
}

void ShowInvoiceLines(int16_t transType, int32_t transId, int16_t storeId) {
    // A single zero does not stop the call; store 0 with a real type and number is still looked
    // up.
    if (transType == 0 && transId == 0 && storeId == 0) return;
    TInvoice_details& view = UniMainModule().Form<TInvoice_details>();
    // OpenLines has already reported the failure, so this returns without a second message.
    if (!view.OpenLines(transType, transId, storeId)) return;
    view.ShowModal();
}

}  // namespace tallyra
