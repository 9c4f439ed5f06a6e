#include "webshop/RegistrationThrottle.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tallyra {
namespace {

using std::chrono::minutes;

TEST(RegistrationThrottle, PlacesPerAddressAndOverallWithinTheWindow) {
    auto now = std::chrono::steady_clock::time_point{};
    TRegistrationThrottle throttle([&] { return now; });
    const TRegistrationLimits limits{.perAddress = 2, .overall = 3, .window = minutes(60)};
    auto kept = [&](const char* address) {
        TRegistrationGate gate = throttle.Begin(address, limits);
        if (!gate.Allowed()) return false;
        gate.Keep();
        return true;
    };
    EXPECT_TRUE(kept("1.1.1.1"));
    {
        // Refused for its input: the place comes back.
        TRegistrationGate failed = throttle.Begin("1.1.1.1", limits);
        EXPECT_TRUE(failed.Allowed());
    }
    EXPECT_TRUE(kept("1.1.1.1"));
    EXPECT_FALSE(kept("1.1.1.1")) << "two from one address in an hour";
    EXPECT_TRUE(kept("2.2.2.2"));
    EXPECT_FALSE(kept("3.3.3.3")) << "three in all";
    // A place taken and not yet given back counts for registrations running at once.
    now += minutes(61);
    std::optional<TRegistrationGate> running(throttle.Begin("1.1.1.1", limits));
    ASSERT_TRUE(running->Allowed());
    EXPECT_TRUE(throttle.Begin("1.1.1.1", limits).Allowed());
    EXPECT_TRUE(kept("1.1.1.1"));
    EXPECT_FALSE(kept("1.1.1.1"));
    running.reset();
    EXPECT_TRUE(kept("1.1.1.1"));
}

TEST(RegistrationThrottle, TheRefusalSpeaksBothLanguages) {
    EXPECT_EQ(TooManyRegistrationsText(false), "Too many registrations; try again later.");
    EXPECT_NE(TooManyRegistrationsText(true).find("حاول"), std::string::npos);
}

}  // namespace
}  // namespace tallyra
