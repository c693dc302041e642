/*
 * Milliseconds from GetTickCount, which wraps to 0 after about 49.7 days.
 */
#include "../Clock.h"

#include <windows.h>

namespace os {

uint32_t systemTickCount() {
    return GetTickCount();
}

} // namespace os
