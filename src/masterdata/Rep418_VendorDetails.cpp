#include "masterdata/Rep418_VendorDetails.h"

#include "common/DataFrTools.h"
#include "common/MasterListForm.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/ReportLoading.h"
#include "common/UserRights.h"
#include "platform/report/DataSource.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep418_VendorDetails", "Vendor details", "بيانات مورد"); });

}  // namespace

bool PrintRep418(int32_t vendorId) {
    RequireScreenRight("Rep418_VendorDetails", "open");
    report::RecordSetSource dbx(
        UniMainModule().Conn.Db().Query("Select * From Vendors Where Vendor_id = ?", {vendorId}));
    report::Report rep;
    if (!LoadReportFile(rep, "418", -1)) return false;
    rep.SetDataSource("dbx", &dbx);
    if (!rep.PrepareReport()) {
        ShowMsg(nullptr, rep.LastError());
        return false;
    }
    DataFrTools().MyFrxShow(rep);
    return true;
}

}  // namespace tallyra
