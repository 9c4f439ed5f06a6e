/*
 * Runs the account service and its login throttle against real databases. The service's tests get
 * a fresh schema, seed accounts that share one password hash, then call the service and check the
 * rows behind it. The throttle's own rules are tested apart, on SQLite, by beginning tries
 * directly. Both fixtures drive the throttle with a clock moved by hand, so waits of thirty
 * seconds or fifteen minutes cost no real time. The failure counts live in the database, not in
 * the throttle object, which is why separate throttles and connections can meet the same counts.
 */
#include "shell/UserSecurity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "shell/PasswordHash.h"
#include "schema/SchemaCreation.h"
#include "testing/DbFixture.h"

using namespace tallyra;
using namespace std::chrono_literals;
using tallyra::testing::EngineParam;
using tallyra::testing::TestDatabase;

namespace {

// A clock the test moves by hand.
struct FakeClock {
    // Starts at a fixed time well above zero, so the throttle's answers do not depend on when the
    // test runs and going back some minutes stays in range.
    std::chrono::system_clock::time_point now{std::chrono::hours(1000)};
    // The returned function keeps a pointer to this object: the clock has to outlive the throttle
    // it is given to and must stay where it is. A change of now is seen at the throttle's next
    // reading.
    TLoginThrottle::Clock Fn() {
        return [this] { return now; };
    }
};

// Runs once per database engine, picked by the parameter. SetUp makes a database for the test at
// hand, so rows and failure counts do not carry over between tests.
class AccountService : public ::testing::TestWithParam<EngineParam> {
protected:
    // A skip here keeps the test body from running, so the bodies use conn_ without checking it.
    // The schema is created on a connection of its own, which closes with its block before the
    // session's connection opens.
    void SetUp() override {
        if (!TestDatabase::Available(GetParam())) GTEST_SKIP() << "engine not available here";
        database_ = std::make_unique<TestDatabase>(GetParam());
        {
            auto c = database_->Connect();
            schema::CreateSchema(*c);
        }
        conn_ = Open();
    }
    // Gives a further session on the same database; the tests with two sessions at once use it
    // beside conn_.
    std::unique_ptr<Tx11AdoConnection> Open() {
        auto c = std::make_unique<Tx11AdoConnection>();
        c->SetConnectParams(database_->Params());
        c->Open();
        return c;
    }
    db::Connection& Db() { return conn_->Db(); }

    // Group 1 "Admins", users and customers with hashed passwords; names of customers are
    // stored in the letter-pair code.
    void SeedAccounts() {
        // One hash serves every seeded account: hashing is slow by design, and the text carries
        // its own salt and costs, so it verifies wherever it is stored.
        const std::string hash = HashPassword("Secret1");
        Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name, User_pass) Values (1, 0, 'Admins', ?)",
                     {hash});
        Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name, User_pass) Values (2, 1, 'ali', ?)", {hash});
        // Dates are stored as yyyymmdd numbers: 20000101 is long past, 29991231 in the next
        // account far ahead.
        Db().Execute(
            "Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Expires, Expire_date) "
            "Values (3, 1, 'old', ?, 1, 20000101)",
            {hash});
        Db().Execute(
            "Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Expires, Expire_date) "
            "Values (4, 1, 'later', ?, 1, 29991231)",
            {hash});
        // The doubled quote is SQL's way to write one quote inside a literal; the stored name is
        // O'Neil followed by the Arabic word.
        Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name, User_pass) Values (5, 1, 'O''Neil عمر', ?)",
                     {hash});
        // The password is a Variant so that an account can be stored with none (NULL). EnableLogin
        // is 1 for all three customers, so that flag is not what tells them apart. The favourite
        // store 3 comes back as the last field of the customer's packed text.
        auto customer = [&](int id, const std::string& name, const Variant& pass) {
            Db().Execute(
                "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, User_name, User_pass, "
                "Favourite_Store_id, EnableLogin) Values (?, ?, ?, ?, ?, ?, 3, 1)",
                {id, std::to_string(id), name, name, EncodeLetterPairs(name), pass});
        };
        customer(0, "cash", Variant(hash));
        customer(15, "mona", Variant(hash));
        customer(16, "walkin", Variant::Null());
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // connection goes before its database, and the throttle before the clock it reads.
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<Tx11AdoConnection> conn_;
    FakeClock clock_;
    TLoginThrottle throttle_{clock_.Fn()};
};

// One login per row, on fresh counts and with a new service object, so the rows can be reordered
// or extended freely.
TEST_P(AccountService, LoginTable) {
    SeedAccounts();
    struct Case {
        const char* what;
        bool customer;
        std::string name, password;
        bool expected;
    } cases[] = {
        {"right", false, "ali", "Secret1", true},
        {"password letter case", false, "ali", "secret1", false},
        {"a group's name", false, "Admins", "Secret1", false},
        {"unknown name", false, "ghost", "Secret1", false},
        {"empty boxes", false, "", "", false},
        {"empty password", false, "ali", "", false},
        {"expired", false, "old", "Secret1", false},
        {"expiry still ahead", false, "later", "Secret1", true},
        {"quote and Arabic in the name", false, "O'Neil عمر", "Secret1", true},
        {"customer", true, "mona", "Secret1", true},
        {"customer, wrong password", true, "mona", "Secret2", false},
        {"customer without a login", true, "walkin", "", false},
        {"the cash customer", true, "cash", "Secret1", false},
        {"staff name as a customer", true, "ali", "Secret1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts are in the database and the rows share one address; clearing them keeps the
        // failures of earlier rows out of this one.
        TLoginThrottle::Clear(Db());
        TUserSecurity security(*conn_, "10.0.0.1", throttle_);
        const std::string name = EncodeTransport(c.name), password = EncodeTransport(c.password);
        EXPECT_EQ(c.customer ? security.Login_CustUser(name, password) : security.Login_User(name, password),
                  c.expected);
        // Shows that a false above came from checking the credentials and not from the throttle.
        EXPECT_FALSE(security.Throttled());
    }
}

// A password an earlier release hashed with other costs opens its account, and the login
// stores it again with today's; a wrong password changes nothing. Staff and customers alike.
TEST_P(AccountService, ALoginRenewsAHashOfEarlierCosts) {
    // A hash of "pw". The text names its own costs, memory 65536 here against the 19456 expected
    // after renewal, so it can be checked whatever costs are used for new hashes.
    const std::string earlier =
        "$argon2id$v=19$m=65536,t=2,p=1$rQkGxybWS6CoG0p1ixio4g$n5iF6fP5A8U/C3mxetPzDftKye31y08Q+O/sAC85A7o";
    Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name, User_pass) Values (2, 1, 'ali', ?)", {earlier});
    Db().Execute(
        "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, User_name, User_pass, EnableLogin) Values "
        "(15, '15', 'mona', 'mona', ?, ?, 1)",
        {EncodeLetterPairs("mona"), earlier});
    // Reads the column anew at each call, so it shows what the login before it left in the row.
    const auto stored = [&](bool customer) {
        return Db()
            .Scalar(customer ? "Select User_pass From Customers Where Cust_id = 15"
                             : "Select User_pass From secUsers Where User_id = 2")
            .AsString();
    };
    for (bool customer : {false, true}) {
        SCOPED_TRACE(customer ? "customer" : "staff");
        TUserSecurity security(*conn_, "10.0.0.1", throttle_);
        const auto login = [&](const char* password) {
            const std::string name = EncodeTransport(customer ? "mona" : "ali");
            return customer ? security.Login_CustUser(name, EncodeTransport(password))
                            : security.Login_User(name, EncodeTransport(password));
        };
        // The failed try comes first, while the earlier hash is still stored: afterwards there
        // would be nothing left to prove that a wrong password does not renew it.
        EXPECT_FALSE(login("wrong"));
        EXPECT_EQ(stored(customer), earlier);
        EXPECT_TRUE(login("pw"));
        const std::string renewed = stored(customer);
        // rfind with position 0 looks at the start of the text only, so this asks whether the hash
        // begins with today's costs.
        EXPECT_EQ(renewed.rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0), 0u) << renewed;
        EXPECT_TRUE(VerifyPassword(renewed, "pw"));
        EXPECT_TRUE(login("pw"));
        EXPECT_EQ(stored(customer), renewed);  // today's costs: not hashed again
    }
}

TEST_P(AccountService, AccountTexts) {
    SeedAccounts();
    // Features is a set of bits that the packed texts spell out from the lowest: 5 is 1 + 4,
    // giving TRUE|FALSE|TRUE and three FALSE for the account, and 9 is 1 + 8, giving
    // TRUE|FALSE|FALSE|TRUE for the right.
    Db().Execute("Update secUsers Set Features = 5 Where User_id = 2");
    Db().Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, 'Stores_Allowed', 9)");
    TUserSecurity security(*conn_, "", throttle_);
    std::string user, rights;
    security.GetAccountInfo("ali", user, rights);
    EXPECT_EQ(user, "0|2|ali|1|TRUE|FALSE|TRUE|FALSE|FALSE|FALSE");
    EXPECT_EQ(rights, "Stores_Allowed|TRUE|FALSE|FALSE|TRUE");
    security.GetAccountInfo("old", user, rights);
    EXPECT_EQ(rights, "") << "no rights rows: an empty rights text";
    security.GetCustAccountInfo("mona", user, rights);
    // A customer's text starts with -1 where a staff text has 0, carries the name as stored, in
    // the letter-pair code, and ends with the favourite store.
    EXPECT_EQ(user, "-1|15|" + EncodeLetterPairs("mona") + "|0|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|3");
    security.GetAccountInfo("ghost", user, rights);
    EXPECT_EQ(user, "");
    security.GetUserInfo(2, user, rights);
    EXPECT_EQ(DecodeTransport(user), "0|2|ali|0|TRUE|FALSE|TRUE|FALSE|FALSE|FALSE");
    EXPECT_FALSE(security.IsUserNameValid(7, "Admins")) << "groups and users share one name space";
    // An account's own name does not count as taken, otherwise saving it without renaming it would
    // be refused. The customer check below keeps the same rule for id 15.
    EXPECT_TRUE(security.IsUserNameValid(2, "ali"));
    EXPECT_FALSE(security.IsCustUserNameValid(1, "mona"));
    EXPECT_TRUE(security.IsCustUserNameValid(15, "mona"));
    EXPECT_FALSE(security.CanDeleteUser(1, true)) << "a group with members";
    // No account has 9 as its group, so there are no members to hold it back.
    EXPECT_TRUE(security.CanDeleteUser(9, true));
    EXPECT_TRUE(security.CanDeleteUser(2, false));
}

TEST_P(AccountService, UpdateAccountInfoWritesOneWholeListOrNothing) {
    SeedAccounts();
    TUserSecurity security(*conn_, "", throttle_);
    // The first two flags are TRUE, which are bits 1 and 2: the Features value of 3 expected
    // further down.
    auto userText = [](const char* name) {
        return EncodeTransport(std::string("0|2|") + name + "|1|TRUE|TRUE|FALSE|FALSE|FALSE|FALSE");
    };
    ASSERT_TRUE(security.UpdateAccountInfo(2, userText("ali"),
                                           EncodeTransport("A|TRUE|FALSE|FALSE|FALSE|B|TRUE|TRUE|TRUE|TRUE")));
    // Writes the rights as "id:name:features" with a space after each row. The list saved above
    // becomes "1:A:1 2:B:15 ": ids count from 1 in the order of the text, and B's four TRUE flags
    // add up to 1 + 2 + 4 + 8 = 15.
    auto list = [&] {
        db::RecordSet rs =
            Db().Query("Select Sec_ID, Sec_name, Features From secUsersList Where User_id = 2 Order By Sec_ID");
        std::string out;
        for (size_t r = 0; r < rs.RowCount(); ++r)
            out += rs.Value(r, 0).AsString() + ":" + rs.Value(r, 1).AsString() + ":" + rs.Value(r, 2).AsString() + " ";
        return out;
    };
    EXPECT_EQ(list(), "1:A:1 2:B:15 ");
    EXPECT_EQ(Db().Scalar("Select Features From secUsers Where User_id = 2").AsInt(), 3);

    ASSERT_TRUE(security.UpdateAccountInfo(2, userText("ali"), EncodeTransport("  ")));
    EXPECT_EQ(list(), "1:A:1 2:B:15 ") << "a blank rights text keeps the rights";

    // A name another account holds: refused with its message, nothing changed.
    EXPECT_FALSE(security.UpdateAccountInfo(2, userText("Admins"), EncodeTransport("C|TRUE|TRUE|TRUE|TRUE")));
    EXPECT_FALSE(security.ErrorMessage().empty());
    EXPECT_EQ(list(), "1:A:1 2:B:15 ");
    // The account's row has to be untouched as well as its rights, since both are written in one
    // unit.
    EXPECT_EQ(Db().Scalar("Select User_name From secUsers Where User_id = 2").AsString(), "ali");

    // Two sessions saving different lists at once: one whole list remains.
    auto second = Open();
    // The two threads work on separate connections, because a transaction belongs to its
    // connection; on a shared one the saves would not be two sessions.
    std::thread a([&] {
        TUserSecurity s(*conn_, "", throttle_);
        s.UpdateAccountInfo(2, userText("ali"), EncodeTransport("X|TRUE|TRUE|TRUE|TRUE|Y|TRUE|TRUE|TRUE|TRUE"));
    });
    std::thread b([&] {
        TUserSecurity s(*second, "", throttle_);
        s.UpdateAccountInfo(2, userText("ali"),
                            EncodeTransport("P|TRUE|TRUE|TRUE|TRUE|Q|TRUE|TRUE|TRUE|TRUE|R|TRUE|TRUE|TRUE|TRUE"));
    });
    a.join();
    b.join();
    // The results of the two saves are not asserted, as either may come last. What must not appear
    // is a mixture such as X, Q, R, nor the list from before, which would mean that neither was
    // written.
    const std::string after = list();
    EXPECT_TRUE(after == "1:X:15 2:Y:15 " || after == "1:P:15 2:Q:15 3:R:15 ") << after;
}

TEST_P(AccountService, OverrideChildrenPremissions) {
    SeedAccounts();
    Db().Execute("Update secUsers Set Features = 21 Where User_id = 1");
    TUserSecurity security(*conn_, "", throttle_);
    // Passing 0 stands for the group's own features, 21 here, which its four users (2 to 5) must
    // then hold.
    ASSERT_TRUE(security.OverrideChildrenPremissions(1, 0));
    EXPECT_EQ(Db().Scalar("Select Count(*) From secUsers Where Parent_id = 1 And Features = 21").AsInt(), 4);
    // A closed connection makes the statement fail; the service has to turn that into false and a
    // message and not let an exception out.
    conn_->Close();
    EXPECT_FALSE(security.OverrideChildrenPremissions(1, 7));
    EXPECT_FALSE(security.ErrorMessage().empty());
}

TEST_P(AccountService, ThrottleRefusesEvenTheRightPassword) {
    SeedAccounts();
    TUserSecurity security(*conn_, "10.0.0.1", throttle_);
    const std::string name = EncodeTransport("ali");
    // Five failures of one name from one address lock that pair, so the sixth try is refused
    // though its password is right.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(security.Login_User(name, EncodeTransport("wrong")));
    EXPECT_FALSE(security.Login_User(name, EncodeTransport("Secret1")));
    EXPECT_TRUE(security.Throttled());
    // Another address is not locked by this pair; the lock ends after fifteen minutes.
    TUserSecurity elsewhere(*conn_, "10.0.0.2", throttle_);
    EXPECT_TRUE(elsewhere.Login_User(name, EncodeTransport("Secret1")));
    // Both services share throttle_ and through it this clock, so moving it ends the lock without
    // waiting.
    clock_.now += 15min;
    EXPECT_TRUE(security.Login_User(name, EncodeTransport("Secret1")));
    // Staff and customer names are counted apart.
    for (int i = 0; i < 5; ++i) security.Login_CustUser(EncodeTransport("mona"), EncodeTransport("wrong"));
    // Mona's five failures came from the same address as this staff login, but ten failures in
    // total are still below the thirty that lock an address.
    EXPECT_TRUE(security.Login_User(name, EncodeTransport("Secret1")));
}

// Another server process on the same database (its own throttle, its own connection)
// meets the same counts: five failures of a pair over both lock it in both.
TEST_P(AccountService, TheCountsHoldAcrossServerProcesses) {
    SeedAccounts();
    auto otherConnection = Open();
    // Shares the hand-moved clock but nothing else with throttle_, so whatever the two agree on
    // must have come from the database.
    TLoginThrottle otherProcess(clock_.Fn());
    TUserSecurity here(*conn_, "10.0.0.1", throttle_);
    TUserSecurity there(*otherConnection, "10.0.0.1", otherProcess);
    const std::string name = EncodeTransport("ali"), wrong = EncodeTransport("wrong");
    // Three failures here and two there: neither side reaches five by itself, so the refusals
    // below prove that the counts are added up.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(here.Login_User(name, wrong));
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(there.Login_User(name, wrong));
    for (TUserSecurity* process : {&here, &there}) {
        EXPECT_FALSE(process->Login_User(name, EncodeTransport("Secret1")));
        EXPECT_TRUE(process->Throttled());
    }
}

TALLYRA_DB_ENGINES(AccountService);

// The rules of the counts, on a file database of their own.
class LoginThrottleRules : public ::testing::Test {
protected:
    // Needs no account rows: the throttle counts names and addresses as given and does not look an
    // account up.
    void SetUp() override {
        database_ = std::make_unique<TestDatabase>(EngineParam::Sqlite);
        db_ = database_->Connect();
        schema::CreateSchema(*db_);
    }
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> db_;
    FakeClock clock;
    TLoginThrottle throttle{clock.Fn()};
    // A try whose gate is not told Succeeded() counts as a failure, which is how the tests below
    // make failures by calling Begin alone.
    TLoginGate Begin(TLoginKind kind, const std::string& name, const std::string& address) {
        return throttle.Begin(*db_, kind, name, address);
    }
};

TEST_F(LoginThrottleRules, NameAndAddressLimits) {
    // Ten failures of one name from ten addresses: then one try per thirty seconds for
    // those addresses, all of them together.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(Begin(TLoginKind::Staff, "ali", "10.1.0." + std::to_string(i)).Allowed());
    // The eleventh try on the name, from an address that has failed on it before. That address has
    // a single failure, so it is the name's limit that refuses it.
    EXPECT_FALSE(Begin(TLoginKind::Staff, "ali", "10.1.0.1").Allowed());
    clock.now += 30s;
    EXPECT_TRUE(Begin(TLoginKind::Staff, "ali", "10.1.0.1").Allowed());
    EXPECT_FALSE(Begin(TLoginKind::Staff, "ali", "10.1.0.2").Allowed());
    EXPECT_TRUE(Begin(TLoginKind::Customer, "ali", "10.1.0.2").Allowed()) << "customers apart";

    // Thirty failures from one address over many names lock the address.
    for (int i = 0; i < 30; ++i) Begin(TLoginKind::Customer, "n" + std::to_string(i), "10.9.9.9");
    // The thirty failures were spread over names n0 to n29, so no name or pair is near its own
    // limit. They were customer tries, yet a staff try is refused too: an address is counted over
    // both kinds.
    EXPECT_FALSE(Begin(TLoginKind::Staff, "fresh", "10.9.9.9").Allowed());
    clock.now += 15min;
    EXPECT_TRUE(Begin(TLoginKind::Staff, "fresh", "10.9.9.9").Allowed());

    // A success forgets the pair's failures.
    for (int i = 0; i < 4; ++i) Begin(TLoginKind::Staff, "sara", "10.3.0.1");
    Begin(TLoginKind::Staff, "sara", "10.3.0.1").Succeeded();
    // Five tries have begun for the pair by now, as many as lock it when they all fail; the sixth
    // gets in because the fifth succeeded.
    EXPECT_TRUE(Begin(TLoginKind::Staff, "sara", "10.3.0.1").Allowed());
}

TEST_F(LoginThrottleRules, GuessersOnManyAddressesDoNotKeepTheOwnerOut) {
    // Six addresses guess at the name as fast as they are let, for an hour.
    int guesses = 0, ownerTries = 0;
    // One round is one second of the hand-moved clock, an hour in all.
    for (int second = 0; second < 3600; ++second, clock.now += 1s) {
        bool guessed = false;
        for (int a = 0; a < 6; ++a)
            if (Begin(TLoginKind::Staff, "ali", "10.6.0." + std::to_string(a)).Allowed())
                ++guesses, guessed = true;
        // Right after a guess, when the name is slowed most: the owner, from an address
        // without failures on the name, still gets in.
        if (guessed && guesses > 10 && ownerTries < 3) {
            ++ownerTries;
            TLoginGate gate = Begin(TLoginKind::Staff, "ali", "10.0.0." + std::to_string(ownerTries));
            EXPECT_TRUE(gate.Allowed()) << "second " << second;
            gate.Succeeded();
        }
    }
    // Makes sure the owner's branch really ran; without it the expectations inside could pass by
    // not being reached.
    EXPECT_EQ(ownerTries, 3);
    // 3600 / 30 is 120 tries at the slowed rate; the 30 on top leaves room for those let in before
    // the name reached its limit, so the bound is 150.
    EXPECT_LT(guesses, 3600 / 30 + 30) << "the guessers together get one try per thirty seconds";
    // An address that has failed on the name itself is slowed with the guessers.
    Begin(TLoginKind::Staff, "ali", "10.0.0.9");
    EXPECT_FALSE(Begin(TLoginKind::Staff, "ali", "10.0.0.9").Allowed());
}

// Sixteen threads of four tries make 64, all on one pair with the clock standing still. Exactly
// five may pass: reading the count and adding to it must be one step, or threads reading the same
// count would let more in.
TEST_F(LoginThrottleRules, ParallelTriesLockAtTheSameCount) {
    std::atomic<int> allowed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&] {
            // A connection per thread, so that the tries meet in the database as those of separate
            // sessions do.
            auto own = database_->Connect();
            for (int i = 0; i < 4; ++i)
                if (throttle.Begin(*own, TLoginKind::Staff, "ali", "10.0.0.1").Allowed()) ++allowed;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(allowed.load(), 5);
}

}  // namespace
