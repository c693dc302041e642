#pragma once

#include <cstdint>

struct PolyPhonyMaster;

// Busy flags of the running past-buffer loads, [take][sample][voice]; a flag is set while a load
// for that take, sample and voice runs. Read and written under the sample library's lock.
extern uint8_t myMutex[22][248][26];

// One load as it was asked for; the loader thread owns and frees it.
struct PastBufferRequest {
    PolyPhonyMaster* pool;
    int take;
    int sample;
    int voice;
};

// Loader thread routine, given a PastBufferRequest made with new: loads unless a load of the same
// take and sample runs (for any voice or engine), then tells the pool that its load has ended.
// The exit code is always 0.
uint32_t CreatePastBuff(void* request);
