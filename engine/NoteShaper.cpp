/*
 * Sets up a voice's shaper: the reference for its release and, on request, a cleared low-pass with
 * its starting cutoff. The coefficients depend on cutoff and sample rate, so they are computed
 * last.
 */
#include "engine/NoteShaper.h"

#include "common/Relaxed.h"

#include <cmath>
#include <numbers>

void NoteShaper::initNoteShaper(float sampleRate, double level, double, bool filter) {
    startLevel = level;
    // Releases stop here, leaving cutoff and filter memory untouched.
    if (!filter) {
        return;
    }
    // A tone of 0 starts at 2000 and a tone of 1 at 12000.
    cutoff = static_cast<double>(10000.0f * relaxedLoad(tone)) + 2000.0;
    in1 = 0.0f;
    in2 = 0.0f;
    out1 = 0.0f;
    out2 = 0.0f;
    computeCoefficients(sampleRate);
}

void NoteShaper::computeCoefficients(float sampleRate) {
    constexpr double pi = std::numbers::pi;
    const double x = cutoff * 0.5 * pi / static_cast<double>(sampleRate);
    const double magnitude = std::fabs(x);
    // A fixed polynomial in place of a library function: the filter's sound depends on it.
    const double warped = (pi / 4.0) * x - (magnitude - 1.0) * x * (0.2447 + 0.0663 * magnitude);
    // At cutoff 2000 and rate 44100, x is about 0.0712, warped 0.0725 and c 13.8.
    c = static_cast<float>(1.0 / warped);
    resonance = 1.4f;
    const float rc = resonance * c;
    const float cc = c * c;
    a1 = static_cast<float>(1.0 / (static_cast<double>(rc) + 1.0 + static_cast<double>(cc)));
    a3 = a1;
    a2 = a1 + a1;
    b1 = static_cast<float>((1.0 - static_cast<double>(cc)) * 2.0 * static_cast<double>(a1));
    b2 = static_cast<float>((1.0 - static_cast<double>(rc) + static_cast<double>(cc)) *
                            static_cast<double>(a1));
}
