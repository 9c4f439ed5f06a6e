// tallyra-masterdata-testserver --root PROGRAM_FOLDER
// The program's server whose sessions start with a staff user logged in on a new file
// database (files/masterdata.db) holding three stores and two measurement units, and a
// main form opening the master-data screens, the store picker and the item picker filtered
// by a scanned barcode. The ini key [MasterDataTest] Arabic=1 opens the sessions in Arabic.
#include <csignal>
#include <cstring>
#include <iostream>

#include "common/ListPicker.h"
#include "lib/TextUtils.h"
#include "masterdata/Item_Edit.h"
#include "masterdata/Cust_Edit.h"
#include "masterdata/Pickers.h"
#include "platform/db/Connection.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/ui/Widgets.h"
#include "shell/MainModule.h"
#include "shell/ServerModule.h"
#include "schema/SchemaCreation.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// Set in main before the form factory is registered, together with arabic; session forms only read
// them, so a later change would reach just the sessions opened after it.
std::string databaseFile;
bool arabic = false;

class TMasterDataTestForm : public TUniForm {
public:
    // The widgets below have default member initialisers, so they already exist when this body
    // runs and it only has to place them and hook their clicks. The connection is opened and the
    // user filled in here, before a button can open a screen that relies on either.
    explicit TMasterDataTestForm(TUniMainModule& m) : TUniForm(m, "MasterDataTestForm") {
        m.SetRTL(arabic);
        RTL = arabic;
        m.Conn.SetConnectParams(db::ConnectParams::Sqlite(databaseFile));
        m.Conn.Open();
        // The user is packed to text and unpacked straight into the module, so the session gets
        // its user and rights without a login form. The empty list means no rights are given
        // screen by screen.
        TzSecUserInfo user{false, 2, "e2e", 1, 0, {true, true, true, true, true, true}};
        std::string userText, rightsText;
        PackUserPrivileges(user, {}, userText, rightsText);
        UnpackUserPrivileges(userText, rightsText, m.UserInfo, m.UserScreenPrivileges);
        // Store 1 is one of the rows main inserts; a change to those ids must be carried here.
        m.CurrStore_id = 1;
        SetClientSize(600, 400);
        btnGroups.SetBounds(10, 10, 120, 30);
        btnGroups.Caption = "Groups";
        btnGroups.OnClick = [] { GroupTree().Show(); };
        btnStores.SetBounds(140, 10, 120, 30);
        btnStores.Caption = "Stores";
        btnStores.OnClick = [this] {
            ShowSelectStore([this](TUniFormSelectStore& p, TModalResult r) {
                // A result other than mrOk shows "-", so a cancelled pick can be told from a
                // chosen store. Picking store 2 shows "2 " followed by the name the picker gives.
                lblChosen.Caption = r == mrOk ? std::to_string(p.SelectedStoreId) + " " + p.SelectedStoreName : "-";
            });
        };
        btnCustomers.SetBounds(530, 10, 120, 30);
        btnCustomers.Caption = "Customers";
        btnCustomers.OnClick = [] { OpenCustEdit(); };
        lblChosen.SetBounds(10, 50, 300, 20);
        btnItems.SetBounds(270, 10, 120, 30);
        btnItems.Caption = "Items";
        btnItems.OnClick = [] {
            // ItemEdit() can return null, and then the click does nothing.
            if (TItemEdit* f = ItemEdit()) f->Show();
        };
        // What a document line does with a scanned code: the picker lists its items.
        btnScan.SetBounds(400, 10, 120, 30);
        btnScan.Caption = "Scan";
        btnScan.OnClick = [] {
            // The code is bound as a parameter, so a quote in it stays plain text and cannot break
            // the filter. Both sides are lowered, so "ab1" also finds a barcode stored as "AB1".
            // An item is listed only through a row in Items_Barcode; its own code is not compared.
            ShowTextPrompt("باركود", "Barcode", [](const std::string& barcode) {
                ShowSelectItemFiltered(
                    {}, "Item_id In (Select Item_ID From Items_Barcode Where lower(BarCode) = lower(?))", {barcode});
            });
        };
    }
    TUniButton btnGroups{*this, "btnGroups"};
    TUniButton btnStores{*this, "btnStores"};
    TUniButton btnCustomers{*this, "btnCustomers"};
    TUniLabel lblChosen{*this, "lblChosen"};
    TUniButton btnItems{*this, "btnItems"};
    TUniButton btnScan{*this, "btnScan"};
};

void OnSignal(int) {
    if (auto* module = UniServerModule()) module->Stop();
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly two arguments are taken, the switch and the folder; anything else ends with code 2
    // before a folder or the database is touched.
    if (argc != 3 || std::strcmp(argv[1], "--root") != 0) {
        std::cerr << "usage: tallyra-masterdata-testserver --root PROGRAM_FOLDER\n";
        return 2;
    }
    // Must come before ReadIni, which is given no path of its own.
    InitProgramFolders(argv[2]);
    arabic = ReadIni("MasterDataTest", "Arabic", Variant("0")) == "1";
    databaseFile = std::string(argv[2]) + "/files/masterdata.db";
    auto conn = db::Connection::Open(db::ConnectParams::Sqlite(databaseFile));
    schema::CreateSchema(*conn);
    // The ids are written out because the form counts on store 1. The third store has no
    // Store_nameE, which gives the screens a row without an English name.
    conn->Execute(
        "INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'المخزن الرئيسي', 'Main store'), "
        "(2, 'مخزن الفرع', 'Branch'), (3, 'مخزن الصيانة', 'Repairs')");
    conn->Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece'), (2, 'كرتون', 'Carton')");
    // The set-up connection is let go before the server runs, so it holds nothing on the SQLite
    // file that the sessions open for themselves.
    conn.reset();
    TUniMainModule::RegisterMainForm([](TUniMainModule& s) { return std::make_unique<TMasterDataTestForm>(s); });
    TUniServerModule module;
    // The handlers are installed once the module exists, since stopping goes through
    // UniServerModule(), and before Run, which holds main until the server ends.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return module.Run() ? 0 : 1;
}
