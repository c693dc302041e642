#pragma once

#include "engine/NoteShaper.h"

#include <cstdint>

struct GuitarNote;

constexpr int kVoiceCount = 13;

// Voice states.
constexpr int kVoicePlaying = 0;
constexpr int kVoiceHandover = 20;
constexpr int kVoiceRelease = 10000;
constexpr int kVoiceFastRelease = 10001;

// Voice types.
constexpr int kVoiceChordNote = -1;
constexpr int kVoiceSoloNote = 0;
constexpr int kVoiceMutedSoloNote = 1;
constexpr int kVoiceHarmonic = 2;
constexpr int kVoiceNoise = 3;

// The frame from which a handed-over voice sounds; also its shaper's start level.
constexpr int kHandoverPosition = 24000;

// One sounding note of the 13-voice pool.
struct GuitarVoice {
    uint8_t active = 0;
    uint8_t legato = 0;
    uint8_t pullOffReturn = 0;
    int note = -1;
    double dynamicsPos = 0.0;
    double attackPos = 0.0;
    double releasePos = 0.0;
    double fastReleasePos = 0.0;
    double pitchRatio = 0.0;
    double position = 0.0; // frames of the recording; the phase in radians for a harmonic voice
    double level = 0.0;
    double startDelay = 0.0; // output samples at 44.1 kHz still to wait
    double velocity = 0.0;
    double startVelocity = 0.0;
    double startTime = 0.0;
    double pastStarted = 0.0;
    double age = 0.0; // glide clock of a portamento voice
    double partials[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    int take = 0;
    int state = kVoicePlaying;
    int link = -1;
    int glideFrom = -1;
    int glideNote = -1;
    int glideTarget = -1;
    int type = -1;
    int mode = -1;
    NoteShaper shaper;
    GuitarNote* guitarNote = nullptr;

    // Back to the free state; take, partials, pastStarted and the rest of the shaper stay.
    void clear();
    // The end of a fast release: silent and still active until a pull-off or its release.
    void park();
};
