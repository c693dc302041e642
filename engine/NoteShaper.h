#pragma once

#include <cmath>
#include <numbers>

// Per-voice palm-mute low-pass and the release reference of a voice.
//
// tone, loFq and hiFq are written by the parameter push, which the instrument runs on the audio
// thread between blocks, while the renderer reads them once per sample.
struct NoteShaper {
    float tone = 0.0f; // Attack: start cutoff and fall above 280 Hz
    float loFq = 0.0f; // Lo FQ: cutoff fall below 150 Hz
    float hiFq = 0.0f; // Hi FQ: cutoff fall from 150 to 280 Hz
    float c = 0.0f;
    float resonance = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float in1 = 0.0f;
    float in2 = 0.0f;
    float out1 = 0.0f;
    float out2 = 0.0f;
    double cutoff = 0.0;
    double startLevel = 0.0;

    // Sets startLevel; with the filter flag also starts the low-pass afresh. The third argument
    // has no effect.
    void initNoteShaper(float sampleRate, double level, double unused, bool filter);
    // The low-pass coefficients for the current cutoff.
    void computeCoefficients(float sampleRate);

    // Bass booster after the palm-mute low-pass; one state per engine, shared by its voices.
    struct BassBoosta {
        // cap is a one-pole low-pass whose step, gain1, shrinks as the rate rises, so that its
        // corner stays where 600 and 1/601 put it at 44.1 kHz (about 12 Hz); there both are
        // exactly those values.
        explicit BassBoosta(float sampleRate)
            : selectivity(601.0 * static_cast<double>(sampleRate) / 44100.0 - 1.0),
              gain1(1.0 / (selectivity + 1.0)) {}
        double selectivity;
        double gain1;
        static constexpr double ratio = 3.0;
        static constexpr double gain2 = 1.0;
        double cap = 0.0;
    };
};

// Inline: the renderer works the coefficients out for every palm-muted sample.
inline void NoteShaper::computeCoefficients(float sampleRate) {
    constexpr double pi = std::numbers::pi;
    const double x = cutoff * 0.5 * pi / static_cast<double>(sampleRate);
    const double magnitude = std::fabs(x);
    // A fixed polynomial in place of a library function: the filter's sound depends on it.
    const double warped = (pi / 4.0) * x - (magnitude - 1.0) * x * (0.2447 + 0.0663 * magnitude);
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
    // 1 + b1 + b2 is 4 * a1, which for a cutoff far below the rate is finer than the spacing of
    // single-precision values near 1 and 2: rounded, it can come out 0 or negative, a pole on or
    // outside the unit circle. Then b2 is raised to make the sum 2^-24, the smallest it can be.
    // (b1 lies in -2 to -1 there, where -1 - b1 and the raised b2 are exact.)
    const float b2Floor = -1.0f - b1;
    if (b2 <= b2Floor) [[unlikely]] {
        b2 = b2Floor + 0x1p-24f;
    }
}
