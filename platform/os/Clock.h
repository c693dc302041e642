#pragma once

#include <cstdint>

namespace os {

// Milliseconds on the system tick counter; wraps at 2^32, so take differences as unsigned 32-bit values.
uint32_t tickCount();

// The raw system counter (GetTickCount on Windows, a coarse monotonic clock on Linux).
uint32_t systemTickCount();

// Test clock: while it is installed, tickCount() answers its value instead of the system's.
void installFakeClock(uint32_t nowMs);
void advanceFakeClock(uint32_t ms);
void removeFakeClock();

} // namespace os
