// tallyra-shop-seed --root PROGRAM_FOLDER
// Writes a seeded file database for the browser tests into the program's files folder and
// configures it ("Database.ini" and "Connection"/"DataSource" of the program ini): staff
// user "ali" with the password "Secret1" and two allowed stores, customer "mona" with
// "Secret1", a few web items, one with an apostrophe in its name, and one bank.
#include <cstring>
#include <iostream>

#include "common/ConnectionSettings.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/IniFile.h"
#include "schema/SchemaCreation.h"
#include "shell/OrvinAdoConnection.h"
#include "shell/PasswordHash.h"

using namespace tallyra;

namespace {

void Seed(db::Connection& db) {
    const std::string hash = HashPassword("Secret1");
    db.Execute("Insert Into secUsers (User_id, Parent_id, User_name, User_pass) Values (3, 1, 'ali', ?)", {hash});
    db.Execute(
        "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, User_name, User_pass, Favourite_Store_id) "
        "Values (15, '15', 'منى', 'Mona', ?, ?, 1)",
        {EncodeLetterPairs("mona"), hash});
    db.Execute(
        "Insert Into Stores (Store_id, Store_name, Store_nameE) Values (1, 'المخزن الرئيسي', 'Main store'), "
        "(2, 'مخزن جدة', 'Jeddah store'), (3, 'مخزن مكة', 'Makkah store')");
    db.Execute("Insert Into Stores_user (User_id, Store_id) Values (3, 1), (3, 3)");
    db.Execute(
        "Insert Into Banks (Bank_id, Bank_Code, Bank_name, Bank_nameE, Phone_1) "
        "Values (1, 'RB', 'بنك الرياض', 'Riyad Bank', '011-4455')");
    db.Execute("Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (3, 'أغذية', 'Food', 0)");
    db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece')");
    struct Item {
        const char *id, *nameA, *nameE, *price;
    } items[] = {{"A1", "ملح", "Salt", "2"}, {"A2", "حلوى", "Men's candy", "10"}, {"A3", "سكر", "Sugar", "4"}};
    for (const Item& i : items) {
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Group_id, Unit_id, Visible_inWebPage, WebSitePrice) "
            "Values (?, ?, ?, 3, 1, 1, ?)",
            {i.id, i.nameA, i.nameE, *Currency::Parse(i.price)});
        db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values (?, 1, 1, 0, 0)", {i.id});
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--root") != 0) {
        std::cerr << "usage: tallyra-shop-seed --root PROGRAM_FOLDER\n";
        return 2;
    }
    try {
        const std::filesystem::path root = argv[2];
        const TConfigFiles files{root / "files", root / "TallyraWeb.ini"};
        std::filesystem::create_directories(files.filesFolder);
        Tx11AdoConnection conn;
        conn.SetConnectParams(db::ConnectParams::Sqlite((files.filesFolder / "Tallyra.db").string()));
        conn.Open();
        {
            db::TransactionGuard unit(conn.Db());
            schema::CreateSchema(conn.Db());
            AddAdminAccount(conn, "Admins", "admin", "Admin pass 1", files.filesFolder);
            Seed(conn.Db());
            unit.Commit();
        }
        conn.Close();
        TMMConnectionSettings settings(files);
        settings.DatabaseName = "Tallyra";
        settings.Description = "Tallyra";
        settings.EngineType = etAccess;
        settings.DataPath = files.filesFolder.string() + "/";
        if (!settings.SaveDBSettings()) throw std::runtime_error("cannot write Database.ini");
        IniFile(files.programIni).Write("Connection", "DataSource", "Tallyra");
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "tallyra-shop-seed: " << e.what() << "\n";
        return 1;
    }
}
