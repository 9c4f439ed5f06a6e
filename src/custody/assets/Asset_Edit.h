#pragma once
// The fixed asset master (table Assets): one asset at a time with its description, its
// purchase, its depreciation parameters and schedule, the additional information items of
// its class and its attached documents. A save is one unit: the checks, the asset row, and
// its schedule rebuilt from it (custody/assets/Depreciation.h); under the asset's own lock
// ("asset:" + number) the stored state is read again, so an asset another session has
// checked out, sold, scrapped or locked meanwhile is refused, not overwritten.
//
// An asset with schedule rows posted, location moves or check-outs keeps its data; once it
// has moves or check-outs its location is changed only by the location change screen. The
// scrap-out makes an asset unavailable for good. Deleting an asset takes its information,
// schedule and documents (their stored files too) with it; an asset with movements or
// removals is not deleted.
//
// Documents: an upload up to 10,485,760 bytes is stored on the current document row (a new
// one when the asset has none) in the session's document store, pictures converted to GIF
// first; the preview copies the stored file to the session's cache and shows it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/MasterListForm.h"
#include "lib/DataSetSource.h"
#include "platform/ui/Grid.h"

namespace tallyra {

class TUniMainModule;

class TAssetEdit : public TMasterListForm {
public:
    explicit TAssetEdit(TUniMainModule& module);
    ~TAssetEdit() override;

    // The asset shown (0 while a new one is not saved yet).
    int32_t CurrentAsset();
    // Whether schedule rows were posted, or the asset was moved or checked out.
    bool AssetHasMovements(int32_t assetId);

    // Find's OK: moves to the asset, or says it does not exist and stays.
    void FindAsset(int64_t number);
    // Scrap out's Yes: the asset becomes unavailable and is saved.
    void ScrapOut();
    // The upload's completion: the file stored on the current document row.
    void CheckInAssetDocument(const ui::TUploadedFile& file);
    // "Copy Doc": the current document's stored file shown in the document window.
    void PreviewDocument();

    ui::TUniButton btnFind{pnlTools, "btnFind"};
    ui::TUniButton btnScrap{pnlTools, "btnScrap"};

    ui::TUniPanel pnlHead{pnlData, "pnlHead"};
    ui::TUniLabel lblAsset_id{pnlHead, "lblAsset_id"};
    ui::TUniEdit xAsset_id{pnlHead, "xAsset_id"};
    ui::TUniLabel lblAsset_name{pnlHead, "lblAsset_name"};
    ui::TUniEdit xAsset_name{pnlHead, "xAsset_name"};
    ui::TUniLabel lblLocation{pnlHead, "lblLocation"};
    ui::TUniDBLookupComboBox cmbLocation{pnlHead, "cmbLocation"};
    ui::TUniLabel lblClass{pnlHead, "lblClass"};
    ui::TUniDBLookupComboBox cmbClass{pnlHead, "cmbClass"};
    ui::TUniLabel lblBar_code{pnlHead, "lblBar_code"};
    ui::TUniEdit xBar_code{pnlHead, "xBar_code"};
    ui::TUniLabel lblSerial_id{pnlHead, "lblSerial_id"};
    ui::TUniEdit xSerial_id{pnlHead, "xSerial_id"};
    ui::TUniLabel lblModel_id{pnlHead, "lblModel_id"};
    ui::TUniEdit xModel_id{pnlHead, "xModel_id"};
    ui::TUniLabel lblStatus{pnlHead, "lblStatus"};
    ui::TUniLabel lblStatusName{pnlHead, "lblStatusName"};
    ui::TUniLabel lblRemarks{pnlHead, "lblRemarks"};
    ui::TUniMemo xRemarks{pnlHead, "xRemarks"};

    ui::TUniPageControl Pages{pnlData, "Pages"};
    ui::TUniTabSheet pgAdditional{Pages, "pgAdditional"};
    ui::TUniTabSheet pgPurchase{Pages, "pgPurchase"};
    ui::TUniTabSheet pgDepreciation{Pages, "pgDepreciation"};
    ui::TUniTabSheet pgDocuments{Pages, "pgDocuments"};

    // Additional information.
    ui::TUniPanel pnlInfoTools{pgAdditional, "pnlInfoTools"};
    ui::TUniButton btnCancel_db2{pnlInfoTools, "btnCancel_db2"};
    ui::TUniButton btnSave_db2{pnlInfoTools, "btnSave_db2"};
    ui::TUniButton btnAdd_db2{pnlInfoTools, "btnAdd_db2"};
    ui::TUniButton btnDel_db2{pnlInfoTools, "btnDel_db2"};
    ui::TUniDBGrid G2{pgAdditional, "G2"};

    // Purchase.
    ui::TUniLabel lblQty{pgPurchase, "lblQty"};
    ui::TUniNumberEdit xQty{pgPurchase, "xQty"};
    ui::TUniLabel lblDealer{pgPurchase, "lblDealer"};
    ui::TUniDBLookupComboBox cmbDealer{pgPurchase, "cmbDealer"};
    ui::TUniLabel lblMaker{pgPurchase, "lblMaker"};
    ui::TUniDBLookupComboBox cmbMaker{pgPurchase, "cmbMaker"};
    ui::TUniLabel lblPurchase_date{pgPurchase, "lblPurchase_date"};
    ui::TUniEdit xPurchase_date{pgPurchase, "xPurchase_date"};
    ui::TUniButton btnPurchase_date{pgPurchase, "btnPurchase_date"};
    ui::TUniLabel lblInvoice_1{pgPurchase, "lblInvoice_1"};
    ui::TUniNumberEdit xInvoice_1{pgPurchase, "xInvoice_1"};

    // Depreciation.
    ui::TUniDBGrid G3{pgDepreciation, "G3"};
    ui::TUniPanel pnlDep{pgDepreciation, "pnlDep"};
    ui::TUniLabel lblValue_start{pnlDep, "lblValue_start"};
    ui::TUniNumberEdit xValue_start{pnlDep, "xValue_start"};
    ui::TUniLabel lblLife_count{pnlDep, "lblLife_count"};
    ui::TUniNumberEdit xLife_count{pnlDep, "xLife_count"};
    ui::TUniLabel lblLife_unit{pnlDep, "lblLife_unit"};
    ui::TUniDBLookupComboBox cmbLife_unit{pnlDep, "cmbLife_unit"};
    ui::TUniLabel lblDep_method{pnlDep, "lblDep_method"};
    ui::TUniDBLookupComboBox cmbDep_method{pnlDep, "cmbDep_method"};
    ui::TUniLabel lblDep_percent{pnlDep, "lblDep_percent"};
    ui::TUniNumberEdit xDep_percent{pnlDep, "xDep_percent"};
    ui::TUniLabel lblDep_date{pnlDep, "lblDep_date"};
    ui::TUniEdit xDep_date{pnlDep, "xDep_date"};
    ui::TUniButton btnDep_date{pnlDep, "btnDep_date"};
    ui::TUniLabel lblValue_salvage{pnlDep, "lblValue_salvage"};
    ui::TUniNumberEdit xValue_salvage{pnlDep, "xValue_salvage"};

    // Documents.
    ui::TUniPanel pnlDocTools{pgDocuments, "pnlDocTools"};
    ui::TUniButton btnSave_Doc{pnlDocTools, "btnSave_Doc"};
    ui::TUniButton btnCancel_Doc{pnlDocTools, "btnCancel_Doc"};
    ui::TUniButton btnAdd_Doc{pnlDocTools, "btnAdd_Doc"};
    ui::TUniButton btnDel_Doc{pnlDocTools, "btnDel_Doc"};
    ui::TUniButton btnCopyDoc{pnlDocTools, "btnCopyDoc"};
    ui::TUniButton btnDocAddCurrent{pnlDocTools, "btnDocAddCurrent"};
    ui::TUniProgressBar Progress{pnlDocTools, "Progress"};
    ui::TUniFileUpload upDoc{pgDocuments, "upDoc"};
    ui::TUniDBGrid GDocs{pgDocuments, "GDocs"};

    Tx60ADODataSet db2, db3, dbDocD;
    TDataSetSource ds2{db2}, ds3{db3}, dsDoc{dbDocD};

protected:
    void SetDefaults() override;
    void CheckRecord() override;
    void CheckEditing() override;
    void CheckDeletion() override;
    bool IsKeyInUse(const Variant& key) override;
    void AfterSaveInUnit() override;
    void AfterSave() override;
    void BeforeDeleteInUnit(const Variant& key) override;
    void AfterDelete() override;
    void Print() override;
    std::string ConfirmText() override;
    void RecordChanged(TDataEvent event) override;

private:
    void LayOut();
    void Captions();
    void SetupLookups();
    void SetupDetails();
    // The information, schedule and documents of the current asset, and its edits' state.
    void LoadAssetDetails();
    void ApplyEditState();
    // The stored state and lock of the asset, refused with message 13 when either forbids.
    void CheckStoredState(int32_t assetId);
    // Whether the asset has moved and the user changed a field its movements froze.
    bool FrozenValuesChanged(int32_t assetId);
    // An asset being edited or added is saved before its details change.
    void SaveAssetFirst();
    void SaveInfo();
    void SaveDocument();
    void DeleteDocument();
    void AskUpload();
    int32_t NextDocId(int32_t assetId);
    bool HasAnyRow(const char* table, int32_t assetId);

    std::unique_ptr<Tx60ADODataSet> locations_, classes_, makers_, dealers_, units_, methods_;
    std::unique_ptr<TDataSetSource> locationsSource_, classesSource_, makersSource_, dealersSource_, unitsSource_,
        methodsSource_;
    std::vector<std::pair<int32_t, std::string>> classItems_;  // the L02 items of the class
    std::vector<std::string> deletedFiles_;                    // stored files of a deletion
    int32_t loadedAsset_ = -1, loadedClass_ = -1;
    int32_t savedFrom_ = 0;  // the stored number of the asset being saved (0: a new one)
    bool ready_ = false, closing_ = false;
};

// The command "AsseTEdit": the Open right of "Asset_Edit", silently; an open screen comes to
// the front.
void ShowAssetEdit();

// Whether the extension (with its dot) names a picture the screen stores as GIF.
bool IsConvertedPicture(const std::string& extension);
// Whether the extension (with its dot) may name a stored file: 1 to 9 letters or digits.
bool IsStorableExtension(const std::string& extension);

}  // namespace tallyra
