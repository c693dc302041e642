#pragma once

#include <cmath>
#include <numbers>

// The split of a band edge, 2 sin(pi * edge / rate) for the rate cut to a whole number. Above 1
// (a rate below six times the edge) the one-pole stages ring and lift the top of the spectrum, a
// thousandfold at 8 kHz: it is held at 1. A rate that gives no number (not one itself, or below
// 1) is held the same way and a negative one gives 0; the cut is made in double precision, where
// every float converts.
inline double bandSplit(double edge, float sampleRate) {
    const double split =
        2.0 * std::sin(std::numbers::pi * (edge / std::trunc(static_cast<double>(sampleRate))));
    return std::fmax(0.0, std::fmin(split, 1.0));
}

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

    // Splits at 1000 Hz and 2600 Hz.
    explicit EqState(float sampleRate)
        : lowSplit(bandSplit(1000.0, sampleRate)), highSplit(bandSplit(2600.0, sampleRate)) {}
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
