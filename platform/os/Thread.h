#pragma once

#include <cstdint>

namespace os {

// A background worker thread that runs until its routine returns; its starter joins it. It runs
// behind the threads that wake it: woken, it waits for a free processor or the end of their time
// slice instead of preempting them (Linux: SCHED_BATCH; Windows: below normal priority, which the
// boost of a woken thread lifts to normal and no further).
struct Thread;
using ThreadRoutine = uint32_t (*)(void* argument);

// Starts the routine at once; none when no thread could be started.
Thread* startThread(ThreadRoutine routine, void* argument);
// Waits until the routine has returned and frees the handle; nothing to do for none.
void joinThread(Thread* thread);
// Lets the calling thread sleep, for waits outside the audio path.
void sleepMs(uint32_t ms);

} // namespace os
