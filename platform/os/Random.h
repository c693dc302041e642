#pragma once

namespace os {

constexpr int kRandomMax = 32767;

// The C runtime's srand/rand contract with the Windows runtime's constants, so that both builds
// draw the same numbers. Each thread has its own state, as in the Windows runtime.
void seedRandom(unsigned seed);
int nextRandom();

} // namespace os
