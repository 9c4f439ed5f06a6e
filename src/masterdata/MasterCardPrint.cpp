/*
 * Checks the user's right, reads one row by its key, feeds it to a report layout and shows the
 * result, stopping at the first step that fails.
 */
#include "masterdata/MasterCardPrint.h"

#include "common/DataFrTools.h"
#include "common/MasterListForm.h"
#include "common/Messages.h"
#include "common/ReportLoading.h"
#include "platform/report/DataSource.h"
#include "shell/MainModule.h"

namespace tallyra {

bool PrintMasterCard(const TMasterCardPrint& card, int32_t key) {
    RequireScreenRight(card.ScreenKey, "open");
    db::RecordSet row = UniMainModule().Conn.Db().Query(card.Sql, {key});
    // An empty card would look like a real one.
    if (row.Empty()) {
        ShowMsg(nullptr, SessionBiText("لاتوجد سجلات.", "No records."));
        return false;
    }
    // The report is given only a pointer to dbx, so dbx is declared before rep and outlives it.
    report::RecordSetSource dbx(std::move(row));
    report::Report rep;
    if (!LoadReportFile(rep, card.Layout, -1)) return false;
    rep.SetDataSource("dbx", &dbx);
    if (!rep.PrepareReport()) {
        ShowMsg(nullptr, rep.LastError());
        return false;
    }
    DataFrTools().MyFrxShow(rep);
    return true;
}

}  // namespace tallyra
