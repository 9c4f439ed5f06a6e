#pragma once
// One user's log: the rows of secLog within an optional date range, printed as a report,
// and a range of them cleared through the date-range dialog.
#include <filesystem>

#include "common/FormSetup.h"
#include "lib/DataSetSource.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

inline constexpr const char* kUserLogKey = "User_Log";

class TUserLog : public ui::TUniForm {
public:
    explicit TUserLog(TUniMainModule& module);

    // The user's rows within the bounds the boxes hold (0: no bound).
    void Search();
    void Button_Click(ui::TUniButton& sender);

    int32_t UserId = 0;
    int32_t DateFrom = 0, DateTo = 0;  // yyyymmdd
    std::filesystem::path LastLayout;  // the layout file of the last print

    Tx60ADODataSet db;
    TDataSetSource ds{db};
    ui::TUniButton btnOk{*this, "btnOk"}, btnClear{*this, "btnClear"}, btnPrint{*this, "btnPrint"};
    ui::TUniButton btnSearch{*this, "btnSearch"};
    ui::TUniLabel lblUser{*this, "lblUser"}, xUserName{*this, "xUserName"};
    ui::TUniLabel lblFrom{*this, "lblFrom"}, lblTo{*this, "lblTo"};
    ui::TUniEdit xDateFrom{*this, "xDateFrom"}, xDateTo{*this, "xDateTo"};
    ui::TUniButton btnFrom{*this, "btnFrom"}, btnTo{*this, "btnTo"};
    ui::TUniDBGrid G{*this, "G"};

private:
    void PickDate(int32_t& value, ui::TUniEdit& box);
    void Print();
    void ClearLog();
    TUniMainModule& module_;
    TFormSetup Setup{*this};
};

// With the "Open" right on "User_Log" shows the user's whole log modally.
void ShowUserLog(int32_t userId);

}  // namespace tallyra
