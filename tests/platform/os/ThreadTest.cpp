/*
 * Starts threads that wait on a shared gate, and releases the handle once before and once after
 * the thread has done its work. The atomics in Gate carry the signals both ways.
 */
#include "platform/os/Thread.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

struct Gate {
    std::atomic<bool> open{false};
    std::atomic<int> finished{0};
};

uint32_t waitForGate(void* argument) {
    Gate* gate = static_cast<Gate*>(argument);
    while (!gate->open.load()) {
        os::sleepMs(1);
    }
    gate->finished.fetch_add(1);
    return 0;
}

} // namespace

TEST(Thread, ReleasedThreadRunsOnToItsEnd) {
    Gate gate;
    os::Thread* thread = os::startThread(waitForGate, &gate);
    ASSERT_NE(thread, nullptr);
    os::releaseThread(thread);
    // Opened after the release, so the count can rise only if the thread outlives its handle.
    gate.open = true;
    for (int i = 0; i < 5000 && gate.finished.load() == 0; ++i) {
        os::sleepMs(1);
    }
    EXPECT_EQ(gate.finished.load(), 1);
}

TEST(Thread, EndedThreadIsReleasedLater) {
    Gate gate;
    gate.open = true;
    os::Thread* thread = os::startThread(waitForGate, &gate);
    ASSERT_NE(thread, nullptr);
    // The bounded wait turns a thread that never finishes into a failed test instead of a hang.
    for (int i = 0; i < 5000 && gate.finished.load() == 0; ++i) {
        os::sleepMs(1);
    }
    EXPECT_EQ(gate.finished.load(), 1);
    os::releaseThread(thread);
    os::releaseThread(nullptr); // no handle: nothing to do
}
