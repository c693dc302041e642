#include "engine/NoteShaper.h"

#include "common/Relaxed.h"

#include <algorithm>

namespace {
// The start cutoff stays a little below half the rate, the highest frequency the rate carries.
// Above it there is nothing left to cut, and towards the rate the coefficient rule's polynomial
// turns back, so that the falling cutoff opened the filter before it closed it. Attack's highest
// start, 12 kHz, is held only below 26.7 kHz.
constexpr double kHighestStartCutoff = 0.45;
} // namespace

void NoteShaper::initNoteShaper(float sampleRate, double level, double, bool filter) {
    startLevel = level;
    if (!filter) {
        return;
    }
    cutoff = std::min(static_cast<double>(10000.0f * relaxedLoad(tone)) + 2000.0,
                      kHighestStartCutoff * static_cast<double>(sampleRate));
    in1 = 0.0f;
    in2 = 0.0f;
    out1 = 0.0f;
    out2 = 0.0f;
    computeCoefficients(sampleRate);
}
