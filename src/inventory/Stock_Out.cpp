#include "inventory/Stock_Out.h"

#include "common/AppSettings.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "inventory/Export_Import_Vouchers.h"
#include "inventory/Rep410_OutlayVoucher.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Random.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Stock_Out", "Outlay voucher", "سند إخراج");
    RegisterMenuOpener("StockOut", [] { StockOut(); });
});

TDocumentMember IssueMember() {
    TDocumentMember m = TStockVoucher::StockMember("Stock_Out", 2);
    m.PostedColumn = "";  // an issue voucher leaves Posted to the table
    m.Print = [](int32_t store, int32_t number) { PrintRep410(store, number); };
    return m;
}

TStockVoucherRules IssueRules() {
    return {.QtyColumn = "Qty_out",
            .BatchFillsPrices = true,
            .ShowsBalance = true,
            .BatchPicker = true,
            .BatchTyping = TBatchTyping::Never,
            .SaveFromBatch = 0,
            .BatchCheck = TBatchCheck::ZeroWhenUndated,
            .PurchaseTotal = false};
}

}  // namespace

TStockOut::TStockOut(TUniMainModule& m)
    : TStockVoucher(m, "StockOut", IssueMember(), IssueRules(),
                    {
                        {5, "السجل المحدد غير موجود.", "The specified record not found."},
                        {6, "من فضلك أدخل رقم مستودع صحيح.", "Please, Enter a valid Store No."},
                        {41, "تاريخ الحركة غير صحيح.", "Invalid transaction date."},
                    }) {
    Setup.Caption(*this, "  سند إخراج", "  Outlay voucher").Caption(btnExport, "تصدير", "Export");
    PlaceToolButton(btnExport, 0);
    btnExport.Visible = false;
    btnExport.OnClick = [this] { btnExportClick(); };
    AddItemColumns();
    AddColumns({{"Price", "السعر", "Price", 80}, {"Gross", "الإجمالي", "Total", 100, true}});
    AddLineTotal("Gross", "Price");
    InitDocumentForm();
}

// A new voucher takes the user's default store when the setting says so, else the
// session's current store.
void TStockOut::HeaderDefaults() {
    if (!Settings().UseDefaultStore) return;
    const std::optional<int16_t> store = StoreNumberFromText(Settings().DStoreNo);
    F1("Store_id").SetValue(store ? Variant(int(*store)) : Variant::Null());
}

void TStockOut::ValidateHeader() { CheckStoreAndDate(6, 41); }

// A saved voucher given another store takes its issues from there instead (refused when
// that store cannot give them), and a new date moves them to its month.
void TStockOut::ApplyHeaderChangesToLines() {
    CarryHeaderIntoLines([this] {
        // The engine has shown why it refused.
        if (!ChangeTransactionStore(Stock(), F1("Store_id"), 2, F1("Trans_ID").AsInteger())) Abort();
    });
}

void TStockOut::ValidateLine() { CheckLine(); }

void TStockOut::PostLineToStock() { PostLineInOrOut(); }

void TStockOut::ReverseLine() { ReverseLineInOrOut(); }

// The saved voucher (unposted, not deleted) as an exchange file of the session's cache
// folder, offered to the browser as "StockOut-<store>-<number>.zip".
void TStockOut::btnExportClick() {
    FinishEdits();
    if (!HasHeader()) return;
    TExpVoucher exp;
    const int16_t store = HeaderStore(true);
    const int32_t number = CurrentNumber();
    const std::string xml = exp.Trans_Export_Rec_gen(2, store, 0, number);
    if (!exp.ErrorMsg.empty()) ShowErrorAbort(exp.ErrorMsg, this);
    const std::string name = "StockOut-" + std::to_string(store) + "-" + std::to_string(number) + ".zip";
    const std::filesystem::path folder = Session().CacheFolder() / RandomHex(8, false);
    std::filesystem::create_directories(folder);
    if (!exp.ConvertXmlStrToCompressedFile(folder / name, xml)) ShowErrorAbort(exp.ErrorMsg, this);
    Session().SendFile(folder / name, name);
    ShowInfoAbort(SessionBiText("تمت العملية بنجاح", "Process done"), this);
}

TStockOut& StockOut() {
    TStockOut& form = UniMainModule().Form<TStockOut>();
    form.Show();
    return form;
}

}  // namespace tallyra
