#pragma once

#include <atomic>
#include <cstdint>

// One loaded recording: its head (the first frames, shared by every engine for string samples)
// and its past buffer (the rest, loaded on demand by a loader thread).
//
// The past-buffer fields cross threads: a loader attaches them in the order pastBuffer,
// pastFrames, pastMissing with release stores, and the renderer reads pastFrames (acquire)
// before it touches pastBuffer. A frame count above 0 always comes with its buffer. Go through
// the functions below rather than the fields.
struct GuitarSample {
    int take = 0;  // 0 or 1 (0 for the palm records)
    int index = 0; // index into mFiles (palm records: 0 palm_down, 1 palm_up)
    int headFrames = 0;
    int pastFrames = 0;
    uint8_t headMissing = 1;
    uint8_t pastMissing = 1;
    int16_t* head = nullptr;
    int16_t* pastBuffer = nullptr;
};

// What the renderer may read of a past buffer: `frames` entries of `buffer` (none while frames is 0).
struct PastBufferView {
    const int16_t* buffer;
    int frames;
};

inline PastBufferView pastBufferView(const GuitarSample& record) {
    GuitarSample& shared = const_cast<GuitarSample&>(record);
    const int frames = std::atomic_ref<int>(shared.pastFrames).load(std::memory_order_acquire);
    const int16_t* buffer = std::atomic_ref<int16_t*>(shared.pastBuffer).load(std::memory_order_acquire);
    return {buffer, frames};
}

inline bool pastBufferMissing(const GuitarSample& record) {
    GuitarSample& shared = const_cast<GuitarSample&>(record);
    return std::atomic_ref<uint8_t>(shared.pastMissing).load(std::memory_order_acquire) != 0;
}

// Attach and detach run under the sample library's lock.
inline void attachPastBuffer(GuitarSample& record, int16_t* buffer, int frames) {
    std::atomic_ref<int16_t*>(record.pastBuffer).store(buffer, std::memory_order_release);
    std::atomic_ref<int>(record.pastFrames).store(frames, std::memory_order_release);
    std::atomic_ref<uint8_t>(record.pastMissing).store(0, std::memory_order_release);
}

inline void detachPastBuffer(GuitarSample& record) {
    std::atomic_ref<uint8_t>(record.pastMissing).store(1, std::memory_order_release);
    std::atomic_ref<int>(record.pastFrames).store(0, std::memory_order_release);
    std::atomic_ref<int16_t*>(record.pastBuffer).store(nullptr, std::memory_order_release);
}
