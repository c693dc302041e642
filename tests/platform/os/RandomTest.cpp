/*
 * Checks the seeded random generator by its output. Seed 1 must give 41, 18467 and 6334, a
 * repeated seed must replay its stream, and threads must not disturb one another's state.
 */
#include "platform/os/Random.h"

#include <gtest/gtest.h>
#include <thread>

TEST(Random, DrawsTheWindowsRuntimeSequence) {
    os::seedRandom(1);
    EXPECT_EQ(os::nextRandom(), 41);
    EXPECT_EQ(os::nextRandom(), 18467);
    EXPECT_EQ(os::nextRandom(), 6334);
}

TEST(Random, ReseedingRepeatsTheDrawsAndStaysInRange) {
    os::seedRandom(123456789u);
    int first[100];
    for (int& value : first) {
        value = os::nextRandom();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, os::kRandomMax);
    }
    os::seedRandom(123456789u);
    for (int value : first) {
        EXPECT_EQ(os::nextRandom(), value);
    }
}

TEST(Random, EachThreadDrawsFromItsOwnState) {
    os::seedRandom(1);
    int other = -1;
    std::thread([&other] {
        // The same seed as outside: with shared state, the outer thread's next draw would be 6334,
        // not 41.
        os::seedRandom(1);
        os::nextRandom();
        other = os::nextRandom();
    }).join();
    EXPECT_EQ(other, 18467);
    EXPECT_EQ(os::nextRandom(), 41);
}
