/*
 * Checks the limits against a database, with time moved by hand instead of waited for. The first
 * test fills the places of one address and then of the whole shop, and follows places being given
 * back. The second shares one database between two throttles, and the last checks the refusal
 * texts without a database.
 */
#include "webshop/RegistrationThrottle.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "schema/SchemaCreation.h"
#include "testing/DbFixture.h"

namespace tallyra {
namespace {

using std::chrono::minutes;

class RegistrationThrottleTest : public testing::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        schema::CreateSchema(Conn());
    }
    std::chrono::system_clock::time_point now{std::chrono::hours(1000)};
    // The lambda reads now at each call, so changing the field moves the throttle's time.
    TRegistrationThrottle throttle{[this] { return now; }};
};

TEST_P(RegistrationThrottleTest, PlacesPerAddressAndOverallWithinTheWindow) {
    const TRegistrationLimits limits{.perAddress = 2, .overall = 3, .window = minutes(60)};
    auto kept = [&](const char* address) {
        TRegistrationGate gate = throttle.Begin(Conn(), address, limits);
        if (!gate.Allowed()) return false;
        gate.Keep();
        return true;
    };
    EXPECT_TRUE(kept("1.1.1.1"));
    {
        // Refused for its input: the place comes back.
        TRegistrationGate failed = throttle.Begin(Conn(), "1.1.1.1", limits);
        EXPECT_TRUE(failed.Allowed());
    }
    EXPECT_TRUE(kept("1.1.1.1"));
    EXPECT_FALSE(kept("1.1.1.1")) << "two from one address in an hour";
    EXPECT_TRUE(kept("2.2.2.2"));
    // This address has no rows of its own; the overall count of 3 refuses it.
    EXPECT_FALSE(kept("3.3.3.3")) << "three in all";
    // A place taken and not yet given back counts for registrations running at once.
    now += minutes(61);
    // The 61 minutes put the earlier rows outside the window. The optional lets reset end this
    // gate at a chosen point.
    std::optional<TRegistrationGate> running(throttle.Begin(Conn(), "1.1.1.1", limits));
    ASSERT_TRUE(running->Allowed());
    // This temporary gate gives its place back at the end of the statement, so the next call
    // counts 1, not 2.
    EXPECT_TRUE(throttle.Begin(Conn(), "1.1.1.1", limits).Allowed());
    EXPECT_TRUE(kept("1.1.1.1"));
    EXPECT_FALSE(kept("1.1.1.1"));
    running.reset();
    EXPECT_TRUE(kept("1.1.1.1"));
}

// Another server process on the database (its own throttle and connection) counts with
// this one: the places one took are taken for the other.
TEST_P(RegistrationThrottleTest, TheCountsHoldAcrossServerProcesses) {
    const TRegistrationLimits limits{.perAddress = 2, .overall = 200, .window = minutes(60)};
    auto otherConnection = OpenAnother();
    TRegistrationThrottle otherProcess([this] { return now; });
    throttle.Begin(Conn(), "1.1.1.1", limits).Keep();
    otherProcess.Begin(*otherConnection, "1.1.1.1", limits).Keep();
    EXPECT_FALSE(throttle.Begin(Conn(), "1.1.1.1", limits).Allowed());
    EXPECT_FALSE(otherProcess.Begin(*otherConnection, "1.1.1.1", limits).Allowed());
}

TALLYRA_DB_ENGINES(RegistrationThrottleTest);

TEST(RegistrationThrottle, TheRefusalSpeaksBothLanguages) {
    EXPECT_EQ(TooManyRegistrationsText(false), "Too many registrations; try again later.");
    EXPECT_NE(TooManyRegistrationsText(true).find("حاول"), std::string::npos);
}

}  // namespace
}  // namespace tallyra
