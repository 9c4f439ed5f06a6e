// tallyra-document-testserver --root PROGRAM_FOLDER
// The program's server whose sessions start with a staff user logged in on a new file
// database (files/documents.db) holding a store, two units and items with their units, and
// a main form that opens the document form's probe member (masterdata/DocumentProbe.h) and
// counts the stored headers. The ini keys [DocumentTest] Arabic=1 and ShowDeleted=1 open
// the sessions in Arabic and list deleted documents.
#include <csignal>
#include <cstring>
#include <iostream>

#include "lib/TextUtils.h"
#include "masterdata/DocumentProbe.h"
#include "platform/db/Connection.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/ui/Widgets.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"
#include "shell/ServerModule.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// main sets these before the server runs, and each session's form reads them in its constructor.
std::string databaseFile;
bool arabic = false, showDeleted = false;

class TDocumentTestForm : public TUniForm {
public:
    // Stands in for the login: it opens the session's connection and fills in the user, the rights
    // and the current store. The connection is opened before the cash ledger and the stock object
    // are created on it.
    explicit TDocumentTestForm(TUniMainModule& m) : TUniForm(m, "DocumentTestForm") {
        m.SetRTL(arabic);
        RTL = arabic;
        m.Conn.SetConnectParams(db::ConnectParams::Sqlite(databaseFile));
        m.Conn.Open();
        m.CashLedger = std::make_unique<TCashLedger>(m.Conn);
        m.Stock = TTStock::CreateUser(m.Conn);
        // Stock holds a pointer to the module's own SetupData, so the two settings made just below
        // are seen through it too.
        m.Stock->SetupData = &m.SetupData;
        m.SetupData.Show_Del_Document = showDeleted;
        m.SetupData.UseExpireDate = true;
        TzSecUserInfo user{false, 2, "e2e", 1, 0, {true, true, true, true, true, true}};
        std::string userText, rightsText;
        // The user goes through the packed text form and back, so UserInfo and the screen
        // privileges are filled by UnpackUserPrivileges and not field by field. The list of screen
        // privileges is empty.
        PackUserPrivileges(user, {}, userText, rightsText);
        UnpackUserPrivileges(userText, rightsText, m.UserInfo, m.UserScreenPrivileges);
        // Store 1 is the one main creates and links to user 2, so the two places must agree.
        m.CurrStore_id = 1;
        SetClientSize(600, 300);
        btnProbe.SetBounds(10, 10, 140, 30);
        btnProbe.Caption = "Probe";
        btnProbe.OnClick = [&m] {
            auto& probe = m.Form<testing::TDocumentProbe>();
            probe.Show();
        };
        btnCount.SetBounds(160, 10, 140, 30);
        btnCount.Caption = "Count";
        btnCount.OnClick = [this, &m] {
            // The label shows the Trans_a count, a space and the Trans_b count, for example "1 3".
            // It changes only on a click, so a test must press Count again after saving.
            lblCount.Caption =
                std::to_string(m.Conn.DCount("Trans_a")) + " " + std::to_string(m.Conn.DCount("Trans_b"));
        };
        lblCount.SetBounds(10, 50, 300, 20);
    }
    TUniButton btnProbe{*this, "btnProbe"};
    TUniButton btnCount{*this, "btnCount"};
    TUniLabel lblCount{*this, "lblCount"};
};

void OnSignal(int) {
    if (auto* module = UniServerModule()) module->Stop();
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one option with its value is accepted. Wrong usage returns 2, which keeps it apart
    // from the 1 returned when the server's Run fails.
    if (argc != 3 || std::strcmp(argv[1], "--root") != 0) {
        std::cerr << "usage: tallyra-document-testserver --root PROGRAM_FOLDER\n";
        return 2;
    }
    InitProgramFolders(argv[2]);
    // Both keys default to "0", and a value other than "1" also leaves the option off.
    arabic = ReadIni("DocumentTest", "Arabic", Variant("0")) == "1";
    showDeleted = ReadIni("DocumentTest", "ShowDeleted", Variant("0")) == "1";
    databaseFile = std::string(argv[2]) + "/files/documents.db";
    auto conn = db::Connection::Open(db::ConnectParams::Sqlite(databaseFile));
    // The rows that follow use fixed numbers and refer to one another, so they expect the new,
    // empty database named in the opening comment.
    schema::CreateSchema(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'المخزن الرئيسي', 'Main store')");
    conn->Execute("INSERT INTO Stores_user (Store_id, User_id) VALUES (1, 2)");
    conn->Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece'), (2, 'كرتون', 'Carton')");
    conn->Execute(
        "Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Use_date) Values ('A1', 'أرز مصري', 'Rice', 1, 0), "
        "('A6', 'بيبسي 330', 'Pepsi 330', 1, 0)");
    // A1 has two units: a piece at cost 2 and price 3, and a carton of 12 at 24 and 36, which is
    // twelve times the piece. A6 has only the piece, so both kinds of item can be tried.
    conn->Execute(
        "Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A1', 1, 1, 2, 3), ('A1', 2, 12, 24, "
        "36), "
        "('A6', 1, 1, 1, 2)");
    conn->Execute(
        "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, Is_active) Values "
        "(1, 'V1', 'شركة عمر', 'Omar trading', 1)");
    // The connection used for the seeding is released before the server starts; each session opens
    // its own on the same file.
    conn.reset();
    // The main form is registered before Run, so that the sessions the server starts get this
    // form.
    TUniMainModule::RegisterMainForm([](TUniMainModule& s) { return std::make_unique<TDocumentTestForm>(s); });
    TUniServerModule module;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return module.Run() ? 0 : 1;
}
