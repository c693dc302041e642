#pragma once

#include <cstdint>

// One loaded recording: its head (the first frames, shared by every engine for string samples)
// and its past buffer (the rest, loaded on demand by a loader thread).
//
// The past-buffer fields cross threads: a loader attaches them in the order pastBuffer,
// pastFrames, pastMissing with release stores, and the renderer reads pastFrames (acquire)
// before it touches pastBuffer. A frame count above 0 always comes with its buffer.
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
