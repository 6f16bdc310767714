/*
 * Checks how TLoginThrottle turns recorded login failures into a wait: failures are counted per
 * user and per address within one database, a user name matches in any case, and a success clears
 * only the user's count.
 */
#include <gtest/gtest.h>

#include "services/appserver/LoginThrottle.h"

namespace {

using namespace std::chrono_literals;
using Clock = TLoginThrottle::Clock;

TEST(LoginThrottle, DelaysGrowWithFailuresAndEndWithSuccessOrTime) {
    TLoginThrottle::TLimits limits;
    limits.FreeFailures = 2;
    limits.FirstDelay = 1s;
    limits.MaxDelay = 4s;
    limits.Forget = 60s;
    const Clock::time_point t0{};
    struct Case {
        const char* name;
        int failures;                  // of DS from 10.0.0.1, one a millisecond from t0
        const char* user;
        const char* address;
        Clock::duration after;         // since t0, when asking
        std::chrono::milliseconds wait;
    };
    const Case cases[] = {
        {"free failures", 2, "DS", "10.0.0.1", 1ms, 0ms},
        {"first delay", 3, "DS", "10.0.0.1", 2ms, 1000ms},
        {"first delay over", 3, "DS", "10.0.0.1", 1002ms, 0ms},
        {"doubled", 4, "ds", "10.0.0.1", 3ms, 2000ms},
        {"capped", 9, "DS", "10.0.0.1", 8ms, 4000ms},
        {"another user from that address", 3, "U1", "10.0.0.1", 2ms, 1000ms},
        {"that user from another address", 3, "DS", "10.0.0.2", 2ms, 1000ms},
        {"another user from another address", 3, "U1", "10.0.0.2", 2ms, 0ms},
        {"forgotten after a quiet while", 9, "DS", "10.0.0.1", 61s, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLoginThrottle throttle(limits);
        for (int i = 0; i < c.failures; ++i) throttle.Failed("DEMO", "DS", "10.0.0.1", t0 + std::chrono::milliseconds(i));
        // With two free failures the third waits 1000 ms, the fourth 2000 ms, and nine hit the
        // 4000 ms cap; the wait runs from the last failure, so three failures asked at 1002 ms
        // wait nothing.
        EXPECT_EQ(c.wait, throttle.Wait("DEMO", c.user, c.address, t0 + c.after));
    }
    // A successful login forgets the user's failures; the address keeps its own.
    TLoginThrottle throttle(limits);
    for (int i = 0; i < 3; ++i) throttle.Failed("DEMO", "DS", "10.0.0.1", t0);
    throttle.Succeeded("DEMO", "DS");
    EXPECT_EQ(0ms, throttle.Wait("DEMO", "DS", "10.0.0.2", t0));
    EXPECT_EQ(1000ms, throttle.Wait("DEMO", "DS", "10.0.0.1", t0));
    EXPECT_EQ(0ms, throttle.Wait("OTHER", "U1", "10.0.0.2", t0)) << "another database's user";
}

}  // namespace
