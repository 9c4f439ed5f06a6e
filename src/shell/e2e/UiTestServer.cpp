// tallyra-ui-testserver --root PROGRAM_FOLDER
// The program's server with a form made for the browser tests as every session's main form.
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <thread>

#include "common/UniFormCalendar.h"
#include "common/UniMiscellaneousGoogleMaps.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"
#include "shell/MainModule.h"
#include "shell/ServerModule.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// Puts one form in front of the browser whose handlers leave their result in a label or in the
// grid's data, where a test can read it back. The widgets are members built by their initialisers
// before the constructor body runs, so the body only places them and hooks up the handlers. Some
// handlers sleep on purpose, to let a test act while an answer is still pending. Below the form,
// main registers it as the main form, creates the server module and runs it until it ends.
class TUiTestForm : public TUniForm {
public:
    explicit TUiTestForm(TUniMainModule& s) : TUniForm(s, "UiTestForm") {
        SetClientSize(1000, 700);
        pnlTop.Align = alTop;
        pnlTop.Height = 44;
        edtName.SetBounds(8, 10, 160, 24);
        edtName.MaxLength = 20;
        btnGreet.SetBounds(176, 8, 90, 28);
        btnGreet.Caption = "Greet";
        btnGreet.OnClick = [this] { lblGreeting.Caption = "Hello, " + edtName.Text() + "!"; };
        lblGreeting.SetBounds(276, 13, 200, 18);
        btnAsk.SetBounds(486, 8, 90, 28);
        btnAsk.Caption = "Ask";
        // The answer arrives through the callback, not as a return value. Every result other than
        // mrYes is shown as "No".
        btnAsk.OnClick = [this] {
            MessageDlg("Delete the line?", mtConfirmation, {mrYes, mrNo},
                       [this](TModalResult r) { lblAnswer.Caption = r == mrYes ? "Yes" : "No"; });
        };
        lblAnswer.SetBounds(586, 13, 80, 18);

        pnlSide.Align = alRight;
        pnlSide.Width = 260;
        edtScan.SetBounds(10, 10, 160, 24);
        // Appends each scan to one comma-joined list: "A" then "B" shows "A", then "A,B". The wait
        // depends on the list being empty, not on a count, so Enter in an empty box leaves the
        // next scan slow as well.
        edtScan.OnKeyDown = [this](TKeyEvent& k) {
            if (!k.Is("Enter")) return;
            if (scans.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(400));  // a slow first answer
            scans += (scans.empty() ? "" : ",") + edtScan.Text();
            lblScans.Caption = scans;
            edtScan.Text = "";
        };
        lblScans.SetBounds(10, 40, 240, 18);
        btnSlow.SetBounds(10, 70, 120, 28);
        btnSlow.Caption = "Slow";
        // The scans' label is read after the wait, so the text reports what it held at the end of
        // the 800 ms, not at the click.
        btnSlow.OnClick = [this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            lblSlow.Caption = "slow done after " + lblScans.Caption();
        };
        chkKeep.SetBounds(140, 74, 110, 20);
        chkKeep.Caption = "Keep";
        chkKeep.OnClick = [this] { chkKeep.Caption = chkKeep.Checked ? "Kept" : "Keep"; };
        lblSlow.SetBounds(10, 104, 240, 18);
        lblEdited.SetBounds(10, 130, 240, 18);
        btnMap.SetBounds(10, 156, 120, 28);
        btnMap.Caption = "Map";
        btnMap.OnClick = [this] {
            ShowMapPicker([this](TUniMiscellaneousGoogleMaps& f, TModalResult r) {
                lblMap.Caption = r == mrOk ? f.PickedLatitude + ", " + f.PickedLongitude : "cancelled";
            });
        };
        lblMap.SetBounds(10, 190, 240, 18);
        btnDate.SetBounds(10, 216, 120, 28);
        btnDate.Caption = "Date";
        btnDate.OnClick = [this] {
            ShowCalendarDialog([this](TTUniFormCalendar& f, TModalResult r) {
                lblDate.Caption = r == mrOk ? std::to_string(f.IntDate) + (f.ResultIsHijri ? " H" : "") : "cancelled";
            }, false, &lblDate);
        };
        lblDate.SetBounds(10, 250, 240, 18);

        data.SetFields({"No", "Name", "Qty"});
        // Row i holds number i + 1 and a quantity running from 0 to 49 over and over: row 4990 is
        // "Item 4991" with quantity 40.
        for (int i = 0; i < 5000; ++i)
            data.AppendRow({Variant(i + 1), Variant("Item " + std::to_string(i + 1)), Variant(double(i % 50))});
        grid.Align = alClient;
        // The grid is handed the address of data, which is declared before it and so is destroyed
        // after it; keep that order.
        grid.SetDataSource(&data);
        grid.AddColumn("No", "No.", 70).ReadOnly = true;
        grid.AddColumn("Name", "Name", 220);
        grid.AddColumn("Qty", "Qty", 90).DisplayFormat = "#,##0.00";
        // Columns count from 0 in the order added, so 2 is Qty here and on the next line.
        grid.Column(2).Alignment = taRightJustify;
        grid.Column(2).KeyFilter = TKeyFilter::Float();
        // Rows near the end answer their selection slowly and touch their own data, as a
        // screen that loads a record's details does: the browser's rows go stale meanwhile.
        grid.OnSelect = [this] {
            const int row = grid.Row();
            // Only the last ten rows, 4990 to 4999, go on. The value put is the one the row
            // started with (4995 gives 45), so selecting such a row undoes an earlier change to
            // its Qty.
            if (row < 4990) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            data.Put(row, data.FieldIndex("Qty"), Variant(double(row % 50)));
        };
        // Reads the value back from the data source by the column's field name, so the label shows
        // what was stored there.
        grid.OnCellEdited = [this](int row, int col) {
            lblEdited.Caption = "row " + std::to_string(row) + " col " + std::to_string(col) + ": " +
                                data.Value(row, data.FieldIndex(grid.Column(col).FieldName)).AsString();
        };
    }

private:
    std::string scans;
    TMemoryDataSource data;
    // Members are built in the order declared, so each panel must stay above the widgets that take
    // it as their parent.
    TUniPanel pnlTop{*this, "pnlTop"};
    TUniEdit edtName{pnlTop, "edtName"};
    TUniButton btnGreet{pnlTop, "btnGreet"};
    TUniLabel lblGreeting{pnlTop, "lblGreeting"};
    TUniButton btnAsk{pnlTop, "btnAsk"};
    TUniLabel lblAnswer{pnlTop, "lblAnswer"};
    TUniPanel pnlSide{*this, "pnlSide"};
    TUniEdit edtScan{pnlSide, "edtScan"};
    TUniLabel lblScans{pnlSide, "lblScans"};
    TUniButton btnSlow{pnlSide, "btnSlow"};
    TUniCheckBox chkKeep{pnlSide, "chkKeep"};
    TUniLabel lblSlow{pnlSide, "lblSlow"};
    TUniLabel lblEdited{pnlSide, "lblEdited"};
    TUniButton btnMap{pnlSide, "btnMap"};
    TUniLabel lblMap{pnlSide, "lblMap"};
    TUniButton btnDate{pnlSide, "btnDate"};
    TUniLabel lblDate{pnlSide, "lblDate"};
    TUniDBGrid grid{*this, "grid"};
};

void OnSignal(int) {
    if (auto* module = UniServerModule()) module->Stop();
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means a wrong command line; 0 and 1 report what Run returned.
    if (argc != 3 || std::strcmp(argv[1], "--root") != 0) {
        std::cerr << "usage: tallyra-ui-testserver --root PROGRAM_FOLDER\n";
        return 2;
    }
    InitProgramFolders(argv[2]);
    // The factory makes a new form per call, each with its own scans and its own 5000 rows.
    TUniMainModule::RegisterMainForm([](TUniMainModule& s) { return std::make_unique<TUiTestForm>(s); });
    TUniServerModule module;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return module.Run() ? 0 : 1;
}
