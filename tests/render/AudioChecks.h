#pragma once

// Measures of rendered audio at 44.1 kHz: where notes begin, how loud a stretch is, what pitch
// it has.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

constexpr double kRate = 44100.0;

inline double seconds(std::size_t frame) {
    return frame / kRate;
}
inline std::size_t frameAt(double time) {
    return static_cast<std::size_t>(time * kRate);
}

// The first sample at or after `from` whose level rises above the threshold.
inline std::size_t onset(const std::vector<float>& audio, double from, float threshold = 1e-3f) {
    for (std::size_t i = frameAt(from); i < audio.size(); ++i) {
        if (std::fabs(audio[i]) > threshold) {
            return i;
        }
    }
    return audio.size();
}

inline float peakIn(const std::vector<float>& audio, double from, double to) {
    float peak = 0.0f;
    for (std::size_t i = frameAt(from); i < std::min(audio.size(), frameAt(to)); ++i) {
        peak = std::max(peak, std::fabs(audio[i]));
    }
    return peak;
}

// The fundamental over a steady stretch of audio at the rate: the shortest lag whose
// autocorrelation comes close to the best one, refined between its neighbours.
inline double fundamental(const std::vector<float>& audio, double from, double length = 0.1,
                          double rate = kRate) {
    const auto start = static_cast<std::size_t>(from * rate);
    const auto n = static_cast<std::size_t>(length * rate);
    const int minLag = static_cast<int>(rate / 1000.0);
    const int maxLag = static_cast<int>(rate / 50.0);
    if (start + n + maxLag + 1 > audio.size()) {
        return 0.0;
    }
    std::vector<double> r(maxLag + 2, 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double sum = 0.0;
        double energy = 0.0;
        for (std::size_t i = start; i < start + n; ++i) {
            sum += double(audio[i]) * audio[i + lag];
            energy += double(audio[i + lag]) * audio[i + lag];
        }
        r[lag] = energy > 0.0 ? sum / energy : 0.0;
    }
    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        best = std::max(best, r[lag]);
    }
    for (int lag = minLag; lag <= maxLag; ++lag) {
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            const double shift = (a - 2 * b + c) != 0.0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
            return rate / (lag + shift);
        }
    }
    return 0.0;
}

// The fundamental of audio at any rate. Below 44.1 kHz the audio is first brought to 44.1 kHz or
// above by a whole factor, by linear interpolation: there a period spans too few samples for
// whole-sample lags (at 8 kHz twice the period of E3, 97.1 samples, came closer to a whole number
// than 48.5 and was taken for it).
inline double pitchAt(const std::vector<float>& audio, double from, double length, double rate) {
    const int factor = static_cast<int>(std::ceil(kRate / rate));
    if (factor <= 1) {
        return fundamental(audio, from, length, rate);
    }
    std::vector<float> finer;
    finer.reserve(audio.size() * factor);
    for (std::size_t i = 0; i + 1 < audio.size(); ++i) {
        for (int k = 0; k < factor; ++k) {
            finer.push_back(audio[i] + (audio[i + 1] - audio[i]) * static_cast<float>(k) / factor);
        }
    }
    return fundamental(finer, from, length, rate * factor);
}

inline double midiHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}
