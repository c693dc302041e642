/*
 * Checks that the fake clock replaces the system tick until it is removed, and that the system
 * tick moves by itself.
 */
#include "platform/os/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, FakeClockReplacesTheSystemTickUntilRemoved) {
    os::installFakeClock(1000);
    EXPECT_EQ(os::tickCount(), 1000u);
    os::advanceFakeClock(30001);
    EXPECT_EQ(os::tickCount(), 31001u);
    os::removeFakeClock();
    const uint32_t system = os::systemTickCount();
    EXPECT_LE(os::tickCount() - system, 1000u);
}

TEST(Clock, FakeClockWrapsLikeTheTickCounter) {
    // 0xFFFFFFF0 + 0x20 wraps to 0x10, and unsigned subtraction still gives the elapsed 0x20.
    os::installFakeClock(0xFFFFFFF0u);
    os::advanceFakeClock(0x20);
    EXPECT_EQ(os::tickCount(), 0x10u);
    EXPECT_EQ(os::tickCount() - 0xFFFFFFF0u, 0x20u);
    os::removeFakeClock();
}

TEST(Clock, SystemTickAdvances) {
    const uint32_t start = os::systemTickCount();
    uint32_t now = start;
    // The bound ends the loop if the tick never moves.
    for (int spin = 0; spin < 200000000 && now == start; ++spin) {
        now = os::systemTickCount();
    }
    EXPECT_NE(now, start);
}
