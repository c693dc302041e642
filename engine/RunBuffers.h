#pragma once

#include "engine/GuitarVoice.h"

#include <cstdint>

// Samples that the run renderer takes voice by voice at a time.
constexpr int kRunChunk = 128;

// The run renderer's buffers, held by the engine so that rendering allocates nothing: each
// voice's outputs of a chunk, and the palm-muted voices' samples waiting for the booster pass
// (the booster's state passes from voice to voice within a sample).
struct RunBuffers {
    // Field by field: stored as one record, its parts would go through memory in pieces that the
    // processor cannot hand on to the wider loads that read it back.
    struct PendingPalm {
        enum Kind : uint8_t { kSilent, kReady, kToBoost };
        double value[kRunChunk]; // the working value, or the low-pass output still to be boosted
        double ramp[kRunChunk];
        double envelope[kRunChunk];
        double scale[kRunChunk];
        bool finished[kRunChunk];
        Kind kind[kRunChunk];
        // A settled voice's gains, the same for the whole chunk, in place of the four above.
        bool settled = false;
        double settledRamp = 1.0;
        double settledEnvelope = 1.0;
        double settledScale = 0.0;
    };

    double outputs[kVoiceCount][kRunChunk];
    PendingPalm pending[kVoiceCount];
};
