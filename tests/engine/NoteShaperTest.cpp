#include "engine/NoteShaper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Magnitude of the low-pass at a frequency, from its coefficients.
double magnitudeAt(const NoteShaper& shaper, double frequency, double sampleRate) {
    const double w = 2.0 * std::acos(-1.0) * frequency / sampleRate;
    const double re1 = std::cos(w), im1 = -std::sin(w), re2 = std::cos(2 * w), im2 = -std::sin(2 * w);
    const double numRe = shaper.a1 + shaper.a2 * re1 + shaper.a3 * re2;
    const double numIm = shaper.a2 * im1 + shaper.a3 * im2;
    const double denRe = 1.0 + shaper.b1 * re1 + shaper.b2 * re2;
    const double denIm = shaper.b1 * im1 + shaper.b2 * im2;
    return std::hypot(numRe, numIm) / std::hypot(denRe, denIm);
}

} // namespace

TEST(NoteShaper, CoefficientRuleUsesItsPolynomialNotATangent) {
    struct Case {
        double cutoff;
        float c; // 1 / A(x); a tangent would give 14.0137 and 1.1578
    };
    for (const Case& test : {Case{2000.0, 13.8021008f}, Case{20000.0, 1.61468317f}}) {
        NoteShaper shaper;
        shaper.cutoff = test.cutoff;
        shaper.computeCoefficients(44100.0f);
        EXPECT_FLOAT_EQ(shaper.c, test.c) << test.cutoff;
        EXPECT_EQ(shaper.resonance, 1.4f);
        EXPECT_EQ(shaper.a3, shaper.a1);
        EXPECT_EQ(shaper.a2, shaper.a1 + shaper.a1);
        EXPECT_NEAR(magnitudeAt(shaper, 0.0, 44100.0), 1.0, 1e-5) << "unity gain at DC";
    }
}

TEST(NoteShaper, CutoffMagnitudeFollowsTheResonance) {
    NoteShaper shaper;
    shaper.cutoff = 2000.0;
    shaper.computeCoefficients(44100.0f);
    // The rule warps half the cutoff's angle, so the corner (1 / resonance) lies near half the
    // cutoff; the polynomial moves it a little.
    EXPECT_NEAR(magnitudeAt(shaper, 1000.0, 44100.0), 1.0 / 1.4, 0.03);
    EXPECT_NEAR(magnitudeAt(shaper, 2000.0, 44100.0), 0.25, 0.01);
    EXPECT_LT(magnitudeAt(shaper, 8000.0, 44100.0), 0.02);
}

TEST(NoteShaper, SetUpWithFilterStartsFromAttack) {
    struct Case {
        float tone;
        double cutoff;
    };
    for (const Case& test : {Case{0.08f, 2800.0}, Case{1.0f, 12000.0}, Case{0.0f, 2000.0}}) {
        NoteShaper shaper;
        shaper.tone = test.tone;
        shaper.in1 = shaper.in2 = shaper.out1 = shaper.out2 = 5.0f;
        shaper.initNoteShaper(44100.0f, 24000.0, 3.0, true);
        EXPECT_NEAR(shaper.cutoff, test.cutoff, 1e-3) << test.tone;
        EXPECT_EQ(shaper.startLevel, 24000.0);
        EXPECT_EQ(shaper.in1 + shaper.in2 + shaper.out1 + shaper.out2, 0.0f);
        NoteShaper expected = shaper;
        expected.computeCoefficients(44100.0f);
        EXPECT_EQ(shaper.a1, expected.a1);
        EXPECT_EQ(shaper.b2, expected.b2);
    }
}

TEST(NoteShaper, SetUpWithoutFilterChangesOnlyTheStartLevel) {
    NoteShaper shaper;
    shaper.tone = 0.5f;
    shaper.initNoteShaper(44100.0f, 0.0, 0.0, true);
    shaper.in1 = 0.25f;
    shaper.out2 = -0.5f;
    NoteShaper before = shaper;
    shaper.initNoteShaper(48000.0f, 1234.5, 0.0, false);
    EXPECT_EQ(shaper.startLevel, 1234.5);
    before.startLevel = 1234.5;
    EXPECT_EQ(std::memcmp(&shaper, &before, sizeof shaper), 0);
}

// Rounded to single precision, the feedback pair of a cutoff far below the rate lost the small
// sum that keeps its poles inside the unit circle: at 180 and 192 kHz the floor's 3 Hz low-pass
// grew without bound, at 44.1 and 185 kHz it held a steady input many times over.
TEST(NoteShaper, LowPassStaysStableAtEveryRateAndCutoff) {
    constexpr float kRates[] = {22050.0f,  32000.0f,  44100.0f,  48000.0f,  96000.0f,  176400.0f, 180000.0f,
                                185000.0f, 190000.0f, 192000.0f, 192001.0f, 352800.0f, 384000.0f};
    for (float rate : kRates) {
        int unstable = 0;
        double firstUnstable = 0.0;
        double largestDcGain = 0.0;
        for (double cutoff = 3.0; cutoff < 300.0; cutoff += 0.0625) {
            NoteShaper shaper;
            shaper.cutoff = cutoff;
            shaper.computeCoefficients(rate);
            // Both poles inside the unit circle: the denominator positive at z = 1 and z = -1,
            // and their product below 1.
            const double atOne = 1.0 + static_cast<double>(shaper.b1) + shaper.b2;
            const double atMinusOne = 1.0 - static_cast<double>(shaper.b1) + shaper.b2;
            if (!(atOne > 0.0 && atMinusOne > 0.0 && std::fabs(shaper.b2) < 1.0f)) {
                if (unstable++ == 0) {
                    firstUnstable = cutoff;
                }
                continue;
            }
            largestDcGain = std::max(largestDcGain, magnitudeAt(shaper, 0.0, rate));
        }
        EXPECT_EQ(unstable, 0) << rate << " Hz, first at " << firstUnstable << " Hz";
        // The rounding still moves the gain at DC; it must not lift a steady input much.
        EXPECT_LT(largestDcGain, 3.0) << rate << " Hz";
    }
}
