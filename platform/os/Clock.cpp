/*
 * Answers tick counts from the system or, while the fake clock is installed, from a stored value
 * that moves by advanceFakeClock.
 */
#include "Clock.h"

#include <atomic>

namespace {
std::atomic<bool> fakeInstalled{false};
std::atomic<uint32_t> fakeNow{0};
} // namespace

namespace os {

uint32_t tickCount() {
    if (fakeInstalled.load(std::memory_order_relaxed)) {
        return fakeNow.load(std::memory_order_relaxed);
    }
    return systemTickCount();
}

void installFakeClock(uint32_t nowMs) {
    fakeNow.store(nowMs, std::memory_order_relaxed);
    fakeInstalled.store(true, std::memory_order_relaxed);
}

void advanceFakeClock(uint32_t ms) {
    // Wraps like the real counter: 0xFFFFFFF0 plus 0x20 gives 0x10.
    fakeNow.fetch_add(ms, std::memory_order_relaxed);
}

void removeFakeClock() {
    fakeInstalled.store(false, std::memory_order_relaxed);
}

} // namespace os
