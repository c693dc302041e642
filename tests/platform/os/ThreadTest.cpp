#include "platform/os/Thread.h"
#include "platform/os/Semaphore.h"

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

// Takes as many posts as it was told to, one at a time.
struct Taker {
    os::Semaphore semaphore;
    int posts = 0;
    std::atomic<int> taken{0};
};

uint32_t takePosts(void* argument) {
    Taker* taker = static_cast<Taker*>(argument);
    for (int i = 0; i < taker->posts; ++i) {
        taker->semaphore.wait();
        taker->taken.fetch_add(1);
    }
    return 0;
}

} // namespace

TEST(Thread, JoinReturnsOnceTheRoutineHasEnded) {
    for (bool openFirst : {false, true}) {
        SCOPED_TRACE(openFirst ? "ended before the join" : "running at the join");
        Gate gate;
        gate.open = openFirst;
        os::Thread* thread = os::startThread(waitForGate, &gate);
        ASSERT_NE(thread, nullptr);
        gate.open = true;
        os::joinThread(thread);
        EXPECT_EQ(gate.finished.load(), 1);
    }
    os::joinThread(nullptr); // no handle: nothing to do
}

TEST(Semaphore, EveryPostLetsOneWaitThrough) {
    // Posts made before the waits are kept, and a waiting thread is woken by a later one.
    Taker taker;
    ASSERT_TRUE(taker.semaphore.valid());
    taker.posts = 5;
    taker.semaphore.post();
    taker.semaphore.post();
    os::Thread* thread = os::startThread(takePosts, &taker);
    ASSERT_NE(thread, nullptr);
    for (int i = 0; i < 3; ++i) {
        taker.semaphore.post();
    }
    os::joinThread(thread);
    EXPECT_EQ(taker.taken.load(), 5);
}
