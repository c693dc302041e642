/*
 * Steps a per-thread linear congruential state modulo 2^32 and hands out its bits 16 to 30.
 */
#include "Random.h"

#include <cstdint>

namespace {
thread_local uint32_t randomState = 1;
}

namespace os {

void seedRandom(unsigned seed) {
    randomState = seed;
}

int nextRandom() {
    // From state 1 this gives 2745024, and 2745024 >> 16 makes the first draw 41.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

} // namespace os
