#pragma once

#include <cstdint>

namespace os {

// A short-lived worker thread. The handle stays valid until releaseThread, whether or not the
// thread has ended; a released thread runs on and cleans up after itself.
struct Thread;
using ThreadRoutine = uint32_t (*)(void* argument);

// Starts the routine at once; none when no thread could be started.
Thread* startThread(ThreadRoutine routine, void* argument);
void releaseThread(Thread* thread);
// Lets the calling thread sleep, for waits outside the audio path.
void sleepMs(uint32_t ms);

} // namespace os
