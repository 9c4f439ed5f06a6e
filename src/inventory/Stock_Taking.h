#pragma once
// The stocktaking sheet: a physical count of one store (Stock_a, its lines Stock_b, keyed by
// item, unit, batch and expiry date). Counting posts nothing: each line records the count
// in its unit, the book balance of its item and batch in the store (Qty_Stock, base units)
// and the difference between them (Difference, base units: above 0 a shortage, below 0 a
// surplus). An item and batch may be counted on several lines in different units; every
// line save, delete, fill and import sets all lines of that item, batch and expiry to the
// balance less everything counted for them, so they always agree. "Adapt" has the stock
// engine turn the differences into one adjustment voucher and freezes the sheet.
//
// Lines come typed, scanned, picked, filled from the store's stock rows or all items
// (FillStockB), or read from a data collector's file (StocktakingImport.cpp). They can be
// filtered (item code, either name, shelf location, group, vendors: bound values, which
// the print and the spreadsheet export take over), sorted and searched.
//
// A sheet's number is Stock_a's SMALLINT: one more than the highest over all stores, and
// refused past 32767 with a clear text. A sheet without lines stays when the screen closes;
// "Add" starts a new sheet only once the current one has a line.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "inventory/Rep415_StocktakingVoucher.h"
#include "inventory/StockVoucher.h"

namespace tallyra {

class TStockTaking : public TStockVoucher {
public:
    explicit TStockTaking(TUniMainModule& m);

    // Header.
    ui::TUniLabel lblAdjust{pnlHeader, "lblAdjust"};
    ui::TUniEdit xV_Serial_id{pnlHeader, "xV_Serial_id"};  // the adjustment made from the sheet
    ui::TUniButton btnadapt{pnlTools, "btnadapt"}, btnFill{pnlTools, "btnFill"},
        btnExportToExcel{pnlTools, "btnExportToExcel"};
    // "Read file": the browser's file chooser; the collector's file is read when it arrives.
    ui::TUniFileUpload UniFileUpload1{pnlTools, "UniFileUpload1"};
    // The lines' sort and go-to menus.
    ui::TUniButton btnSort{Toolbar2, "btnSort"}, btnDs2Goto{Toolbar2, "btnDs2Goto"};
    ui::TUniPopupMenu MenuItemSort{*this, "MenuItemSort"}, MenuItem{*this, "MenuItem"};
    ui::TUniMenuItem mSortCodeAsc{MenuItemSort, "Item Code A..Z", "", "mSortCodeAsc"},
        mSortNameAsc{MenuItemSort, "Item Name A..Z", "", "mSortNameAsc"},
        mSortCodeDesc{MenuItemSort, "Item Code Z..A", "", "mSortCodeDesc"},
        mSortNameDesc{MenuItemSort, "Item Name Z..A", "", "mSortNameDesc"};
    ui::TUniMenuItem mItemCode{MenuItem, "Item Code", "", "mItemCode"},
        mItemName{MenuItem, "Item Name", "", "mItemName"};
    // The filter panel.
    ui::TUniPanel xPanel1{pnlHeader, "xPanel1"};
    ui::TUniLabel lblItemCode{xPanel1, "lblItemCode"}, lblItemName{xPanel1, "lblItemName"},
        lblItemLoc{xPanel1, "lblItemLoc"}, lblGroup{xPanel1, "lblGroup"}, lblVendor{xPanel1, "lblVendor"};
    ui::TUniEdit xItem_code{xPanel1, "xItem_code"}, xItem_Name{xPanel1, "xItem_Name"}, xItemloc{xPanel1, "xItemloc"},
        xGroup_id{xPanel1, "xGroup_id"}, xGroupName{xPanel1, "xGroupName"}, VendorCode{xPanel1, "VendorCode"},
        VendorName{xPanel1, "VendorName"}, F4{xPanel1, "F4"};
    ui::TUniButton btnGroup{xPanel1, "btnGroup"}, btnVendor{xPanel1, "btnVendor"}, btnSearch{xPanel1, "btnSearch"};
    // Progress of the fill and the file reading: records read (Label1), rejected (Label3).
    ui::TUniPanel PanelProgressBar{pnlHeader, "PanelProgressBar"};
    ui::TUniProgressBar ProgressBar1{PanelProgressBar, "ProgressBar1"};
    ui::TUniLabel Label2{PanelProgressBar, "Label2"}, Label1{PanelProgressBar, "Label1"},
        Label4{PanelProgressBar, "Label4"}, Label3{PanelProgressBar, "Label3"};

    // "Adapt": the question, then the engine's conversion into an adjustment.
    void AdaptStocktaking();
    void AdaptNow();
    // "Fill Grid": the two questions, then FillStockLines.
    void FillStockB();
    // A line for every stock row of the sheet's store (allItems: every item, those
    // without a row there counted at 0) that the sheet does not count in the item's own
    // unit yet, counted at its balance; one unit.
    void FillStockLines(bool allItems);
    // "Filter": the lines the boxes describe.
    void ApplyLineFilter();
    // The sort menu's orders, by item code or name, ascending or descending.
    enum class TLineSort { CodeAsc, NameAsc, CodeDesc, NameDesc };
    void SortLines(TLineSort sort);
    // The go-to-line menu's searches: the line of the item code, or of the first item whose
    // name (either) starts with the text, among the lines shown.
    void GotoItemCode(const std::string& code);
    void GotoItemName(const std::string& name);
    void PrintSheet(bool spreadsheet);

    // The collector file that arrived: its records read into the current sheet in one unit.
    void UniFileUpload1Completed(const ui::TUploadedFile& file);
    // The import of a collector file's bytes (StocktakingImport.cpp).
    void ImportCollectorFile(const std::string& bytes);

    // The unit an item is counted in (its stocktaking unit, else its own) and its factor.
    void GetStocktakingUnit(const std::string& itemId, int16_t& unitId, Currency& factor);
    Currency GetItemUnitFactor(const std::string& itemId, int16_t unitId);

    // What the lines show: the filter and order the print takes over.
    const TStocktakingLines& LinesShown() const { return lines_; }
    // The rejected-codes log of the sheet: store + "_" + number + ".Tx11t" in the program folder.
    std::filesystem::path ImportLogFile();

protected:
    void ValidateHeader() override;
    void ApplyHeaderChangesToLines() override;
    void LineDefaults() override;
    void ValidateLine() override;
    void ReverseLine() override;
    void LineWritten() override;
    void DeleteDocument() override;
    void ItemChosen(const std::string& itemId) override;
    bool LinesLocked() override;
    std::string LinesFilter(db::Params& values) override;
    std::string LinesOrder() override { return lines_.Order; }

private:
    static TDocumentMember Describe(TStockTaking* self);
    void BuildControls();
    void PickGroup();
    void PickVendor();
    void ShowGroupName();
    void ShowVendorName();
    // An item, batch and expiry counted on the sheet.
    struct TCountKey {
        std::string item;
        int32_t batch = 0, exp = 0;
        auto operator<=>(const TCountKey&) const = default;
    };
    TCountKey CountKeyOf(const std::string& item, int32_t batch, int32_t exp) const;
    // After the fill: each row it added (not one of Typed) counted at the sheet's day.
    void CountFilledOnTheSheetsDay(const std::set<TCountKey>& typed);
    // Every line of the key gets the balance and the balance less everything counted.
    void Recount(const TCountKey& key);
    void ShowProgress(int max, int position, int rejected);
    int32_t SheetStore() { return F1("Store_id").AsInteger(); }
    int32_t SheetNumber() { return F1("Trans_id").AsInteger(); }

    TStocktakingLines lines_;
    std::vector<TCountKey> recount_;  // the keys the line being written touches
};

// The session's stocktaking screen, shown.
TStockTaking& StockTaking();

}  // namespace tallyra
