#include "plugin/OutputChain.h"

#include "common/Relaxed.h"

#include <cmath>

namespace {

// Four one-pole stages at one split; the offset keeps the first out of denormal numbers.
inline double splitLow(double (&poles)[4], double split, double offset, double x) {
    poles[0] = ((x - poles[0]) * split + offset) + poles[0];
    for (int k = 1; k < 4; ++k) {
        poles[k] = (poles[k - 1] - poles[k]) * split + poles[k];
    }
    return poles[3];
}

inline int wrapRoomIndex(int index) {
    return index >= kRoomLength ? index - kRoomLength : index;
}

struct BandGains {
    double low;
    double mid;
    double high;
};

BandGains bandGains(EqState& bands) {
    return {relaxedLoad(bands.lowGain), relaxedLoad(bands.midGain), relaxedLoad(bands.highGain)};
}

inline double equalizeBy(Equalizer& equalizer, const BandGains& gains, double x) {
    EqState& bands = *equalizer.bands;
    const double low = splitLow(bands.lowPoles, bands.lowSplit, equalizer.denormal, x);
    const double belowHigh = splitLow(bands.highPoles, bands.highSplit, equalizer.denormal, x);
    const double delayed = bands.history[2];
    const double high = delayed - belowHigh;
    const double mid = delayed - (high + low);
    const double y = (low * gains.low + mid * gains.mid) + high * gains.high;
    bands.history[2] = bands.history[1];
    bands.history[1] = bands.history[0];
    bands.history[0] = x;
    return y;
}

inline bool distorts(float gain) {
    return gain > kDistortionThreshold;
}

inline double distortBy(Equalizer& equalizer, float gain, double x) {
    if (x == 0.0) {
        return x;
    }
    double& drive = equalizer.drive;
    if (drive != equalizer.steppedFrom) {
        equalizer.steppedFrom = drive;
        equalizer.steppedTo = std::pow(10.0, 5.0 * drive * drive) - 1.0 + 0.0009;
        equalizer.atanSteppedTo = std::atan(equalizer.steppedTo);
    }
    drive = equalizer.steppedTo;
    const double saturated = std::atan(x * drive) / equalizer.atanSteppedTo;
    const float b = static_cast<float>(std::sin(6.481 * x));
    const float b2 = b * b;
    const float b3 = b2 * b;
    const float b5 = b3 * b2;
    const float b7 = b5 * b2;
    const float b9 = b7 * b2;
    // The first terms of the arcsine series: a small triangle-like fold of the input.
    const float folded = b + b3 * 0.16666667f + b5 * 0.075f + b7 * 0.04464286f + b9 * 0.030381944f;
    const double g = gain;
    return x * (1.0 - g) + (0.9 * saturated + 0.5 * static_cast<double>(folded)) * g * 4.5;
}

inline bool echoes(float r) {
    return r > 0.0f;
}

// How far behind the write position the room taps. A Room above what the line holds (a host may
// send anything) taps the oldest slot.
inline double roomSpan(float r) {
    return std::fmin(static_cast<double>(r) * kRoomTapSpan, kRoomLength - 1.0);
}

inline double addRoomAt(cwaveguide& room, double span, double x) {
    const int w = room.writeIndex;
    double p = w - span;
    if (p < 0.0) {
        p += kRoomLength;
    }
    // p lies in 0 to kRoomLength inclusive (rounding can reach the end), so every tap wraps.
    const int k = static_cast<int>(p);
    const float t = static_cast<float>(p) - static_cast<float>(k);
    const float* line = room.buffer;
    const float q0 = line[k == 0 ? kRoomLength - 1 : k - 1];
    const float q1 = line[wrapRoomIndex(k)];
    const float q2 = line[wrapRoomIndex(k + 1)];
    const float q3 = line[wrapRoomIndex(k + 2)];
    const float v =
        (((0.5f * (q3 - q0) + 1.5f * (q1 - q2)) * t + (q0 - 2.5f * q1 + 2.0f * q2 - 0.5f * q3)) * t +
         0.5f * (q2 - q0)) *
            t +
        q1;
    const float z = v + static_cast<float>(x);
    // The line outlives engine rebuilds: a value that overflowed (absurd gains from a host) must
    // not echo in it for ever.
    room.buffer[w] = std::isfinite(z) ? kRoomFeedback * z : 0.0f;
    room.writeIndex = w + 1 > kRoomLength - 1 ? 0 : w + 1;
    return z;
}

} // namespace

double equalize(Equalizer& equalizer, double x) {
    return equalizeBy(equalizer, bandGains(*equalizer.bands), x);
}

double distort(Equalizer& equalizer, float gain, double x) {
    return distorts(gain) ? distortBy(equalizer, gain, x) : x;
}

double addRoom(cwaveguide& room, float r, double x) {
    return echoes(r) ? addRoomAt(room, roomSpan(r), x) : x;
}

void applyOutputChain(Equalizer& equalizer, float gain, cwaveguide& room, float r, double* values,
                      int count) {
    // Stage by stage, with the band gains read once for the run.
    const BandGains gains = bandGains(*equalizer.bands);
    for (int k = 0; k < count; ++k) {
        values[k] = equalizeBy(equalizer, gains, values[k]);
    }
    if (distorts(gain)) {
        for (int k = 0; k < count; ++k) {
            values[k] = distortBy(equalizer, gain, values[k]);
        }
    }
    if (echoes(r)) {
        const double span = roomSpan(r);
        for (int k = 0; k < count; ++k) {
            values[k] = addRoomAt(room, span, values[k]);
        }
    }
}
