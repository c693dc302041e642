#pragma once

#include <cmath>
#include <numbers>

// State of the output chain's three-band equaliser; the gains are written by the parameter push.
struct EqState {
    double lowSplit;
    double lowPoles[4] = {0.0, 0.0, 0.0, 0.0};
    double highSplit;
    double highPoles[4] = {0.0, 0.0, 0.0, 0.0};
    double history[3] = {0.0, 0.0, 0.0}; // the last three inputs, newest first
    double lowGain = 1.0;
    double midGain = 1.0;
    double highGain = 1.0;

    // Splits at 1000 Hz and 2600 Hz for the engine's rate cut to a whole number.
    explicit EqState(float sampleRate)
        : lowSplit(2.0 * std::sin(std::numbers::pi * (1000.0 / static_cast<int>(sampleRate)))),
          highSplit(2.0 * std::sin(std::numbers::pi * (2600.0 / static_cast<int>(sampleRate)))) {}
};

// The equaliser and distortion state that each engine owns; a rebuilt engine starts afresh.
struct Equalizer {
    double drive = 0.0;
    // Keeps the one-pole stages out of denormal numbers on silence.
    double denormal = 1.0 / 4294967295.0;
    EqState* bands;
    // The drive recursion settles on a fixed value: the two library calls that depend on drive
    // alone are kept for the last drive stepped from.
    double steppedFrom = -1.0;
    double steppedTo = 0.0;
    double atanSteppedTo = 0.0;

    explicit Equalizer(float sampleRate) : bands(new EqState(sampleRate)) {}
    ~Equalizer() { delete bands; }
    Equalizer(const Equalizer&) = delete;
    Equalizer& operator=(const Equalizer&) = delete;
};
