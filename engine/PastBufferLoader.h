#pragma once

#include "engine/SampleLibrary.h"
#include "platform/os/Semaphore.h"

#include <atomic>
#include <cstdint>

struct PolyPhonyMaster;
namespace os {
struct Thread;
}

// Busy flags of the running past-buffer loads, [take][sample][voice]; a flag is set while a load
// for that take, sample and voice runs. Read and written under the sample library's lock.
extern uint8_t myMutex[22][248][26];

// Loads that one engine can have under way at once.
constexpr int kPastBufferLoaders = 3;

// The threads that load one engine's past buffers, and what they are asked for: one request slot
// for each of the engine's string records, so that a request always finds room and the voices of
// one record share its load. The threads start and stop with the engine, off the audio thread;
// between loads they sleep until a request wakes them.
class PastBufferLoader {
public:
    explicit PastBufferLoader(PolyPhonyMaster& pool) : pool(pool) {}
    ~PastBufferLoader() { stop(); }
    PastBufferLoader(const PastBufferLoader&) = delete;
    PastBufferLoader& operator=(const PastBufferLoader&) = delete;

    // Once the engine is built.
    void start();
    // Drops the requests that no thread has taken, lets the loads under way end and stops the
    // threads.
    void stop();

    // From the audio thread: asks for the past buffer of take and sample for the voice, and wakes
    // a thread when the record was not asked for already. Neither locks nor allocates.
    void request(int take, int sample, int voice);
    // Waits until every request has been served or timeoutMs milliseconds of waiting have gone
    // by; answers whether they have been served. Never on the audio thread.
    bool waitForLoads(uint32_t timeoutMs) const;

private:
    static uint32_t serve(void* loader);
    // Takes a waiting request; false when none waits.
    bool takeRequest(int& take, int& sample, int& voice);

    PolyPhonyMaster& pool;
    std::atomic<int> wanted[kTakeCount * kSampleCount] = {}; // [take * 48 + sample]: 0, or the voice + 1
    std::atomic<int> unserved{0};                            // requests not yet served
    std::atomic<bool> stopping{false};
    os::Semaphore wake;
    os::Thread* threads[kPastBufferLoaders] = {};
};
