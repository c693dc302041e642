#include "../Clock.h"

#include <time.h>

namespace os {

// The coarse clock is read from the vDSO without a system call; its resolution of a few
// milliseconds matches the Windows tick counter's.
uint32_t systemTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

} // namespace os
