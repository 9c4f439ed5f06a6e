#include "inventory/Stock_In.h"

#include "common/FormSetup.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "engine/Items.h"
#include "inventory/Export_Import_Vouchers.h"
#include "inventory/Bar_Code_Print.h"
#include "inventory/Rep409_ReceivingVoucher.h"
#include "platform/rtl/Text.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Stock_In", "Receiving voucher", "سند إدخال");
    RegisterMenuOpener("StockIn", [] { StockIn(); });
});

TDocumentMember ReceivingMember() {
    TDocumentMember m = TStockVoucher::StockMember("Stock_In", 1);
    m.TestsOpenRight = false;  // the voucher opens for every staff user; its buttons test the rights
    m.Print = [](int32_t store, int32_t number) { PrintRep409(store, number); };
    return m;
}

TStockVoucherRules ReceivingRules() {
    return {.QtyColumn = "Qty_in",
            .DefaultsOnlyFromBarcode = true,
            .DefaultsFillCost = false,
            .BatchTyping = TBatchTyping::DatedItemsOnly,
            .BatchCheck = TBatchCheck::WhenDated,
            .PurchaseTotal = true};
}

}  // namespace

TStockIn::TStockIn(TUniMainModule& m)
    : TStockVoucher(m, "StockIn", ReceivingMember(), ReceivingRules(),
                    {
                        {5, "السجل المحدد غير موجود.", "The specified record number not found."},
                        {6, "من فضلك أدخل رقم مستودع صحيح.", "Please, enter a valid Store number."},
                        {41, "تاريخ الحركة غير صحيح.", "Invalid transaction date."},
                    }) {
    Setup.Caption(*this, "  سند إدخال", "  Receiving voucher").Caption(btnBarcodePrint, "باركود", "Labels");
    PlaceToolButton(btnBarcodePrint, 0);
    PlaceToolButton(btnImport, 1);
    btnBarcodePrint.OnClick = [this] { PrintLabels(); };
    btnImport.Visible = false;
    LocalizeUploadDialog(btnImport);
    btnImport.Texts.Browse = ByLanguage("استيراد", "Import");
    btnImport.SetTexts(btnImport.Texts);
    btnImport.Extensions = std::vector<std::string>{".zip"};
    btnImport.MaxFileSize = kExchangeUnpackedLimit + 0x20000;
    btnImport.OnCompleted = [this](const ui::TUploadedFile& file) { btnImportCompleted(file); };
    btnImport.OnError = [this](const std::string& message) { ShowMsg(this, message); };
    AddItemColumns();
    AddColumns({{"Cost", "سعر الشراء", "Purch. price", 80},
                {"Price", "سعر البيع", "Sales price", 80},
                {"TotalPurch", "إجمالي سعر الشراء", "Total purch. price", 100, true},
                {"TotalSales", "إجمالي سعر البيع", "Total sales price", 100, true}});
    AddLineTotal("TotalPurch", "Cost");
    AddLineTotal("TotalSales", "Price");
    InitDocumentForm();
}

void TStockIn::ValidateHeader() { CheckStoreAndDate(6, 41); }

// A saved voucher given another store takes its receipts there (refused when the old store
// has issued them since), and a new date moves them to its month.
void TStockIn::ApplyHeaderChangesToLines() {
    CarryHeaderIntoLines([this] { PostTransferFromFields(Stock(), F1("Store_id"), 1, F1("Trans_ID").AsInteger()); });
}

void TStockIn::LineDefaults() {
    F2("Price").SetValue(0);
    F2("Cost").SetValue(0);
}

// The line is numbered before it is checked.
void TStockIn::PrepareLine() {
    NumberLine();
    ValidateLine();
    SetBaseQuantity();
    PostLineToStock();
}

void TStockIn::ValidateLine() { CheckLine(); }

void TStockIn::PostLineToStock() { PostLineInOrOut(); }

void TStockIn::ReverseLine() { ReverseLineInOrOut(); }

// The line's prices against the item's stored prices (a question when they differ).
void TStockIn::AfterLineSaved() {
    if (!db2.Active() || db2.IsEmpty()) return;
    Check_Item_Prices_Change(Stock(), TrimCopy(F2("Item_id").AsString()), int16_t(F2("Unit_id").AsInteger()),
                             F2("Batch_id").AsInteger(), false, true, F2("Price").AsCurrency(), F2("Cost").AsCurrency(),
                             F2("Exp_date").AsInteger());
}

// Every voucher of the file becomes a receiving voucher of this installation (in the
// store the file names) with its lines posted to stock, all or nothing; the list then
// shows them. Importing creates vouchers, so it takes the Add right.
void TStockIn::btnImportCompleted(const ui::TUploadedFile& file) {
    struct TRemove {
        std::filesystem::path path;
        ~TRemove() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } once{file.Path};
    CheckAddPermission(Member().ScreenKey);
    FinishEdits();
    TImportVoucher imp;
    std::string xml;
    try {
        xml = imp.CompressedFileToConvertXmlStr(file.Path);
    } catch (const TBiTextError&) {
        ShowErrorAbort(imp.ErrorMsg, this);
    }
    std::string ids;
    if (!imp.Trans_Import_Rec(1, xml, ids, true)) ShowErrorAbort(imp.ErrorMsg, this);
    OpenData();
    ShowInfoAbort(SessionBiText("تمت العملية بنجاح", "Process done"), this);
}

// The label screen lists the saved voucher's lines (a line or header being edited is
// saved first).
void TStockIn::PrintLabels() {
    FinishEdits();
    if (Editing(db1)) SaveHeader();
    if (!HasHeader()) return;
    ShowBarCodePrint(CurrentNumber(), int16_t(F1("Trans_type").AsInteger()));
}

TStockIn& StockIn() {
    TStockIn& form = UniMainModule().Form<TStockIn>();
    form.Show();
    return form;
}

}  // namespace tallyra
