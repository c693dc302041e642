#include "plugin/OutputChain.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>

namespace {

// A line holding one non-zero slot, written at index w.
std::unique_ptr<cwaveguide> lineWithSlot(int slot, float value, int w) {
    auto line = std::make_unique<cwaveguide>();
    line->buffer[slot] = value;
    line->writeIndex = w;
    return line;
}

// The largest output of the equaliser at a rate, with the gains given, over random full-scale
// input (white, so every band and the top of the spectrum take part).
double equalizerPeak(float rate, double low, double mid, double high) {
    Equalizer equalizer(rate);
    equalizer.bands->lowGain = low;
    equalizer.bands->midGain = mid;
    equalizer.bands->highGain = high;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-32768.0, 32768.0);
    double peak = 0.0;
    for (int n = 0; n < 20000; ++n) {
        const double y = equalize(equalizer, value(random));
        if (!std::isfinite(y)) {
            return y;
        }
        peak = std::max(peak, std::fabs(y));
    }
    return peak;
}

} // namespace

TEST(Equalizer, AllGainsOneGiveTheInputThreeSamplesLater) {
    Equalizer equalizer(44100.0f);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-32768.0, 32768.0);
    double inputs[2000];
    for (int n = 0; n < 2000; ++n) {
        inputs[n] = value(random);
        const double y = equalize(equalizer, inputs[n]);
        if (n >= 3) {
            EXPECT_NEAR(y, inputs[n - 3], 1e-9) << n;
        }
    }
}

TEST(Equalizer, GainsActOnTheirBands) {
    struct Case {
        double low, mid, high;
        double dcGain; // a steady input lies wholly in the low band
    };
    for (const Case& test : {Case{0.5, 1.0, 1.0, 0.5}, Case{1.0, 0.0, 0.0, 1.0}, Case{0.0, 1.0, 1.0, 0.0}}) {
        Equalizer equalizer(44100.0f);
        equalizer.bands->lowGain = test.low;
        equalizer.bands->midGain = test.mid;
        equalizer.bands->highGain = test.high;
        double y = 0.0;
        for (int n = 0; n < 20000; ++n) {
            y = equalize(equalizer, 1000.0);
        }
        EXPECT_NEAR(y, 1000.0 * test.dcGain, 1e-3) << test.low << " " << test.mid << " " << test.high;
    }
}

// At 8 kHz the 2600 Hz split was 1.70, where the four stages lift the top of the spectrum a
// thousandfold and a lone band blasts; at 11025 Hz it was 1.35. With splits of at most 1 each
// stage passes no frequency above its input's level, so every mix of gains in 0..1 stays within
// a few times the input's peak (all gains 1 give the input itself).
TEST(Equalizer, EveryMixOfGainsStaysNearTheInputLevelAtLowRates) {
    struct Gains {
        double low, mid, high;
    };
    constexpr Gains kGains[] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {1.0, 0.0, 1.0},
                                {0.0, 1.0, 1.0}, {1.0, 1.0, 0.0}, {0.2, 0.0, 0.9}};
    for (float rate : {8000.0f, 11025.0f, 16000.0f, 22050.0f, 44100.0f}) {
        const double input = equalizerPeak(rate, 1.0, 1.0, 1.0);
        for (const Gains& g : kGains) {
            EXPECT_LE(equalizerPeak(rate, g.low, g.mid, g.high), 3.0 * input)
                << rate << " Hz, gains " << g.low << " " << g.mid << " " << g.high;
        }
    }
}

// The rate reaches the splits from any caller; none that is not a rate may make them undefined
// or unstable, and no conversion of it may be undefined.
TEST(Equalizer, RatesThatAreNoRatesGiveStableSplits) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    for (float rate : {std::numeric_limits<float>::quiet_NaN(), kInfinity, -kInfinity, 1e30f, -1e30f, 0.0f,
                       0.5f, -44100.0f, 3e9f}) {
        const EqState bands(rate);
        for (double split : {bands.lowSplit, bands.highSplit}) {
            EXPECT_GE(split, 0.0) << rate;
            EXPECT_LE(split, 1.0) << rate;
        }
        EXPECT_TRUE(std::isfinite(equalizerPeak(rate, 0.3, 1.0, 0.6))) << rate;
    }
}

TEST(Distortion, DriveSettlesAndGainOneShapesTheInput) {
    Equalizer equalizer(44100.0f);
    const double drives[] = {0.0009, 0.00090933, 0.00090952};
    for (double expected : drives) {
        distort(equalizer, 1.0f, 500.0);
        EXPECT_NEAR(equalizer.drive, expected, 5e-9);
    }
    for (int n = 0; n < 10; ++n) {
        distort(equalizer, 1.0f, 500.0);
    }
    EXPECT_NEAR(equalizer.drive, 0.00090952393, 1e-11);
    EXPECT_NEAR(distort(equalizer, 1.0f, 1000.0), 3286.7, 0.05);
    const double settled = equalizer.drive;
    EXPECT_EQ(distort(equalizer, 1.0f, 0.0), 0.0);
    EXPECT_EQ(equalizer.drive, settled); // silence takes no drive step
}

TEST(Distortion, GainAtTheThresholdOrBelowPassesTheInput) {
    for (float gain : {0.001f, 0.0f, -1.0f, std::nanf("")}) {
        Equalizer equalizer(44100.0f);
        EXPECT_EQ(distort(equalizer, gain, 1234.5), 1234.5) << gain;
        EXPECT_EQ(equalizer.drive, 0.0);
    }
}

TEST(RoomDelay, RoomZeroLeavesTheLineUntouched) {
    for (float room : {0.0f, -0.5f, std::nanf("")}) {
        auto line = lineWithSlot(5, 2.0f, 42);
        EXPECT_EQ(addRoom(*line, room, 77.25), 77.25);
        EXPECT_EQ(line->writeIndex, 42);
        EXPECT_EQ(line->buffer[42], 0.0f);
        EXPECT_EQ(line->buffer[5], 2.0f);
    }
}

TEST(RoomDelay, TapsAtWriteIndex100WithRoomHalf) {
    // p = 100 - 1400 + 10000 = 8700 with t = 0: only slot 8700 reaches the output.
    for (int slot = 8697; slot <= 8703; ++slot) {
        auto line = lineWithSlot(slot, 1.0f, 100);
        const double y = addRoom(*line, 0.5f, 10.0);
        EXPECT_EQ(y, slot == 8700 ? 11.0 : 10.0) << slot;
        EXPECT_FLOAT_EQ(line->buffer[100], 0.32f * static_cast<float>(y));
        EXPECT_EQ(line->writeIndex, 101);
    }
}

TEST(RoomDelay, TapsWrapAroundTheLineEnd) {
    // Write index 0 and half a sample of delay: k = 9999, t = 0.5, taps 9998, 9999, 0 and 1 with
    // the Catmull-Rom weights -1/16, 9/16, 9/16, -1/16.
    const float room = 0.5f / 2800.0f;
    struct Case {
        int slot;
        double weight;
    };
    for (const Case& test : {Case{9997, 0.0}, Case{9998, -0.0625}, Case{9999, 0.5625}, Case{0, 0.5625},
                             Case{1, -0.0625}, Case{2, 0.0}}) {
        auto line = lineWithSlot(test.slot, 1.0f, 0);
        EXPECT_NEAR(addRoom(*line, room, 0.0), test.weight, 1e-3) << test.slot;
    }
}

TEST(RoomDelay, EchoReturnsAfterTheTapSpanAtItsFeedback) {
    auto line = std::make_unique<cwaveguide>();
    for (int n = 0; n <= 2800; ++n) {
        const double x = n == 0 ? 1000.0 : 0.0;
        const double y = addRoom(*line, 1.0f, x);
        EXPECT_EQ(y, n == 2800 ? 320.0f : x) << n;
    }
}

TEST(RoomDelay, AnyRoomValueTapsInsideTheLine) {
    // A tap span beyond the line is held to its length; rounding of a tiny span to the line's
    // end wraps to slot 0.
    struct Case {
        float room;
        int w;
    };
    const Case cases[] = {{1e-30f, 0},   {1e-30f, 9999}, {3.0f, 9999},   {5.0f, 0},
                          {1e30f, 5000}, {INFINITY, 0},  {3.5714285f, 0}};
    for (const Case& test : cases) {
        auto line = std::make_unique<cwaveguide>();
        for (int slot = 0; slot < kRoomLength; ++slot) {
            line->buffer[slot] = static_cast<float>(slot % 7);
        }
        line->writeIndex = test.w;
        for (int n = 0; n < 3; ++n) {
            const double y = addRoom(*line, test.room, 1.0);
            EXPECT_TRUE(std::isfinite(y)) << test.room;
            EXPECT_GE(line->writeIndex, 0);
            EXPECT_LT(line->writeIndex, kRoomLength);
        }
    }
    auto line = lineWithSlot(0, 4.0f, 0);
    line->buffer[kRoomLength - 1] = 100.0f;
    EXPECT_EQ(addRoom(*line, 1e-30f, 0.5), 4.5); // slot 0, not a read past the end
}

TEST(RoomDelay, AnOverflowDoesNotEchoInTheLine) {
    // A value beyond single precision (absurd gains from a host) sounds once and leaves the line
    // clean, so the room recovers once the values are sane again.
    auto line = std::make_unique<cwaveguide>();
    for (const double x : {1e300, -1e300, std::nan("")}) {
        EXPECT_FALSE(std::isfinite(addRoom(*line, 1.0f, x)));
    }
    for (int n = 0; n < 2 * kRoomLength; ++n) {
        ASSERT_TRUE(std::isfinite(addRoom(*line, 1.0f, 1.0))) << n;
    }
    for (float slot : line->buffer) {
        ASSERT_TRUE(std::isfinite(slot));
    }
}
