/*
 * Builds whole user sessions for screen tests, each with a program folder of its own and a
 * database that is copied from a per-engine template or borrowed from elsewhere. The constructors
 * settle the folder and the database, then StartSession opens the main module on them. After that
 * a login writes the rows it needs and puts the user into the module, and Logout takes the user
 * out while the session stays open. Changes to the user go through the tester's Run.
 */
#include "testing/ScreenFixture.h"

#include "schema/SchemaCreation.h"

namespace tallyra::testing {

namespace {

// The whole schema is made once per engine and test executable; every session's database
// is a copy of it.
const TestDatabase& SchemaTemplate(EngineParam engine) {
    static std::unique_ptr<TestDatabase> templates[2];
    std::unique_ptr<TestDatabase>& made = templates[engine == EngineParam::Sqlite ? 0 : 1];
    // The slot is filled only after CreateSchema returns, so one that throws leaves it empty and
    // the next call starts again.
    if (!made) {
        auto database = std::make_unique<TestDatabase>(engine);
        schema::CreateSchema(*database->Connect());
        made = std::move(database);
    }
    return *made;
}

}  // namespace

TScreenSession::TScreenSession(EngineParam engine, bool arabic)
    : program_(std::make_unique<ProgramFolderScope>()),
      database_(std::make_unique<TestDatabase>(engine, SchemaTemplate(engine))) {
    StartSession(*database_, arabic);
}

// The database is borrowed: its owner must outlive this session, and database_ stays empty here.
TScreenSession::TScreenSession(const TScreenSession& sameDatabase, bool arabic)
    : program_(std::make_unique<ProgramFolderScope>()), sharedDatabase_(&sameDatabase.Database()) {
    StartSession(*sharedDatabase_, arabic);
}

TScreenSession::TScreenSession(const TestDatabase& database, bool arabic)
    : program_(std::make_unique<ProgramFolderScope>()), sharedDatabase_(&database) {
    StartSession(database, arabic);
}

void TScreenSession::StartSession(const TestDatabase& database, bool arabic) {
    // The temp path lies in program_'s folder, so program_ must be made before this.
    tester_ = std::make_unique<ui::TUiTester>(
        std::make_unique<TUniMainModule>(ui::TSessionStart{"10.0.0.9", program_->path() / "temp" / "s1"}));
    module_ = &tester_->SessionAs<TUniMainModule>();
    module_->SetRTL(arabic);
    module_->Conn.SetConnectParams(database.Params());
    module_->Conn.Open();
    // The engines the connection set-up of a real session makes.
    module_->CashLedger = std::make_unique<TCashLedger>(module_->Conn);
    module_->Stock = TTStock::CreateUser(module_->Conn);
    // Stock gets the address of the module's own SetupData, not a copy made before LoadSettings
    // runs.
    module_->Stock->SetupData = &module_->SetupData;
    tester_->Run([this] { module_->LoadSettings(0); });
}

// The tester goes first, as it holds the module with its open connection; then the database, and
// last the folder that holds the session's temp path.
TScreenSession::~TScreenSession() {
    tester_.reset();
    database_.reset();
    program_.reset();
}

void TScreenSession::LoginStaff(const std::vector<TScreenRight>& rights, int32_t userId, const std::string& name,
                                int32_t store) {
    db::Connection& db = Conn().Db();
    if (db.Scalar("SELECT COUNT(*) FROM secUsers WHERE User_id = 1").AsInt() == 0)
        db.Execute("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (1, 0, 'Admins')");
    // A user already there keeps the stored name, while the session takes the name passed in.
    if (db.Scalar("SELECT COUNT(*) FROM secUsers WHERE User_id = ?", {userId}).AsInt() == 0)
        db.Execute("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (?, 1, ?)", {userId, name});
    if (store > 0)
        db.Execute("INSERT INTO Stores_user (Store_id, User_id) VALUES (?, ?) ON CONFLICT DO NOTHING", {store, userId});

    TzSecUserInfo user{false, userId, name, 1, 0, {true, true, true, true, true, true}};
    TUserScreenPrivileges list;
    // Screens not named in rights get no entry in the list.
    for (const TScreenRight& r : rights) list.push_back({r.Key, "", "", r.Open, r.Add, r.Edit, r.Delete});
    std::string userText, rightsText;
    PackUserPrivileges(user, list, userText, rightsText);
    tester_->Run([&] {
        UnpackUserPrivileges(userText, rightsText, module_->UserInfo, module_->UserScreenPrivileges);
        module_->CurrStore_id = store;
    });
}

void TScreenSession::LoginCustomer(int32_t customerId, const std::string& name, int32_t favouriteStore) {
    db::Connection& db = Conn().Db();
    if (db.Scalar("SELECT COUNT(*) FROM Customers WHERE Cust_id = ?", {customerId}).AsInt() == 0)
        db.Execute(
            "INSERT INTO Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, User_name, EnableLogin) "
            "VALUES (?, ?, ?, ?, ?, 1)",
            {customerId, std::to_string(customerId), name, name, name});
    // The shop reads the favourite store from the customer's row, as the login does; the
    // session keeps the user name the row holds, as a login reads it (sessions logged in as
    // the same customer under other names in a test are all that customer).
    db.Execute("UPDATE Customers SET Favourite_Store_id = ? WHERE Cust_id = ?", {favouriteStore, customerId});
    const std::string stored =
        db.Scalar("SELECT User_name FROM Customers WHERE Cust_id = ?", {customerId}).AsString();
    TzSecUserInfo user{true, customerId, stored, 0, favouriteStore, {}};
    std::string userText, rightsText;
    PackUserPrivileges(user, {}, userText, rightsText);
    tester_->Run([&] {
        UnpackUserPrivileges(userText, rightsText, module_->UserInfo, module_->UserScreenPrivileges);
        // The current store stays 0; the favourite one travels in the user info.
        module_->CurrStore_id = 0;
    });
}

void TScreenSession::Logout() {
    tester_->Run([&] {
        module_->ClearUser();
        module_->CurrStore_id = 0;
    });
}

void ScreenTest::SetUp() {
    // GTEST_SKIP returns from this SetUp alone, with session_ still null, so a derived SetUp must
    // ask IsSkipped before it uses the session.
    if (!TestDatabase::Available(GetParam())) GTEST_SKIP() << "engine not available here";
    session_ = std::make_unique<TScreenSession>(GetParam());
}

}  // namespace tallyra::testing
