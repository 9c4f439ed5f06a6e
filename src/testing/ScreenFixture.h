#pragma once
// Screen tests: a session module whose connection is open (with its stock and money
// engines) on a fresh database of one engine holding the whole schema with its seed rows
// (a copy of a database made once per test executable), driven through the widget layer,
// with helpers that log in a staff user with given rights or a web-shop customer the way
// the login dialogs leave the session. One body runs on both engines:
//
//     class StoreEditTest : public tallyra::testing::ScreenTest {};
//     TEST_P(StoreEditTest, AddsAStore) {
//         LoginStaff({{"Store_Edit", true, true, false, false}});
//         auto& f = Open<TStoreEdit>();
//         Ui().Click(f.btn_Add_db1);
//         ...
//         EXPECT_EQ(Conn().DCount("Stores"), 1);
//     }
//     TALLYRA_DB_ENGINES(StoreEditTest);
//
// Link the test executable with tallyra_screen_testing (TEST_DEPS). TScreenSession is the
// same without the test class, for fixtures of their own (two sessions, a chosen language).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/UserRights.h"
#include "platform/ui/UiTester.h"
#include "shell/MainModule.h"
#include "testing/DbFixture.h"
#include "testing/ProgramFolderScope.h"

namespace tallyra::testing {

// One screen's rights in a staff login: key, then open, add, edit, delete.
struct TScreenRight {
    std::string Key;
    bool Open = true, Add = true, Edit = true, Delete = true;
};

class TScreenSession {
public:
    // Makes the database, the program folder and the session; Arabic opens it right to left.
    explicit TScreenSession(EngineParam engine, bool arabic = false);
    // A second session on another session's database (two users at once); that session
    // must outlive this one.
    TScreenSession(const TScreenSession& sameDatabase, bool arabic);
    // A session on a database made elsewhere (another process's, say), which must outlive it.
    TScreenSession(const TestDatabase& database, bool arabic);
    ~TScreenSession();
    TScreenSession(const TScreenSession&) = delete;
    TScreenSession& operator=(const TScreenSession&) = delete;

    ui::TUiTester& Ui() { return *tester_; }
    TUniMainModule& Module() { return *module_; }
    Tx11AdoConnection& Conn() { return module_->Conn; }
    const TestDatabase& Database() const { return database_ ? *database_ : *sharedDatabase_; }
    const std::filesystem::path& ProgramFolder() const { return program_->path(); }

    // Shows the session's instance of a screen made with the session module (as the
    // screen's command does) and returns it; throws when it could not be made or closed
    // itself at once, as TUiTester::Open does.
    template <class F>
    F& Open() {
        F* form = nullptr;
        tester_->Run([&] {
            form = &module_->Form<F>();
            form->Show();
        });
        if (!form)
            throw std::runtime_error("The screen could not be opened" + (tester_->Dialogs().empty()
                                                                             ? std::string()
                                                                             : ": " + tester_->Dialogs().back().Text));
        return *form;
    }

    // A staff user (secUsers row of group 1, made when missing) logged in with these rights;
    // no rights means every right, as for a user without rights rows. The session's store
    // becomes Store, one of the user's stores (Stores_user), as the login's store picker
    // offers no other.
    void LoginStaff(const std::vector<TScreenRight>& rights = {}, int32_t userId = 2, const std::string& name = "ali",
                    int32_t store = 1);
    // A web-shop customer (Customers row, made when missing) logged in, his row's favourite
    // store set to favouriteStore.
    void LoginCustomer(int32_t customerId = 15, const std::string& name = "mona", int32_t favouriteStore = 1);
    // Nobody logged in, as a new session starts.
    void Logout();

private:
    std::unique_ptr<ProgramFolderScope> program_;
    void StartSession(const TestDatabase& database, bool arabic);
    std::unique_ptr<TestDatabase> database_;
    const TestDatabase* sharedDatabase_ = nullptr;
    std::unique_ptr<ui::TUiTester> tester_;
    TUniMainModule* module_ = nullptr;
};

// Skips the engine when it cannot be tested here.
class ScreenTest : public ::testing::TestWithParam<EngineParam> {
protected:
    void SetUp() override;
    void TearDown() override { session_.reset(); }

    TScreenSession& Session() { return *session_; }
    ui::TUiTester& Ui() { return session_->Ui(); }
    TUniMainModule& Module() { return session_->Module(); }
    Tx11AdoConnection& Conn() { return session_->Conn(); }
    void LoginStaff(const std::vector<TScreenRight>& rights = {}) { session_->LoginStaff(rights); }
    void LoginCustomer() { session_->LoginCustomer(); }
    template <class F>
    F& Open() {
        return session_->Open<F>();
    }

private:
    std::unique_ptr<TScreenSession> session_;
};

}  // namespace tallyra::testing
