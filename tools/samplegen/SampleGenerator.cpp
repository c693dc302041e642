#include "tools/samplegen/SampleGenerator.h"

#include "engine/SampleLibrary.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

namespace fs = std::filesystem;

namespace samplegen {

namespace {

constexpr int kOpenStringNotes[6] = {40, 45, 50, 55, 59, 64}; // strings 6 to 1
// Every recording peaks here, about -10 dBFS: the instrument adds the strings of a chord and
// raises a loud note above its recording's level, and at this level a three-string chord at
// velocity 127 still stays more than 1.5 dB below full scale with the distortion off.
constexpr double kPeak = 10000.0;
constexpr int kFadeFrames = 4410;

// Noise from a fixed 64-bit generator, so that every platform writes the same files.
class Noise {
public:
    explicit Noise(uint64_t seed) : state(seed) { next(); }
    // Uniform in [-1, 1).
    double next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    uint64_t state;
};

// How one take is played.
struct Pluck {
    double brightness;   // smoothing of the excitation: 1 keeps white noise, lower is darker
    double position;     // plucking point as a fraction of the string
    double decaySeconds; // time in which the fundamental falls by 60 dB
    uint64_t seed;
};

// Phase delay in samples of the all-pass (a + z^-1) / (1 + a z^-1) at w radians per sample.
double allPassDelay(double a, double w) {
    const std::complex<double> z = std::polar(1.0, -w);
    return -std::arg((a + z) / (1.0 + a * z)) / w;
}

// The coefficient whose phase delay at w is `delay`; the delay falls as the coefficient rises.
double allPassCoefficient(double delay, double w) {
    double low = -0.99;
    double high = 0.99;
    for (int i = 0; i < 60; ++i) {
        const double middle = 0.5 * (low + high);
        (allPassDelay(middle, w) > delay ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

// A plucked string: a delay line closed through a two-point average (half a sample of delay, the
// damping of the upper partials), an all-pass for the fraction of a sample and a loss gain. The
// loop delay at the fundamental is exactly one period, so the pitch is exact.
std::vector<double> pluckedString(double frequency, int frames, const Pluck& pluck) {
    const double period = kSampleRate / frequency;
    const double w = 2.0 * std::numbers::pi * frequency / kSampleRate;
    const int length = static_cast<int>(std::floor(period - 0.6));
    const double allPass = allPassCoefficient(period - 0.5 - length, w);
    const double loss = std::pow(10.0, -3.0 / (pluck.decaySeconds * frequency));

    std::vector<double> excitation(length);
    Noise noise(pluck.seed);
    double smooth = 0.0;
    for (double& x : excitation) {
        smooth += pluck.brightness * (noise.next() - smooth);
        x = smooth;
    }
    // Plucking at a point takes out the partials that have a node there.
    const int node = std::max(1, static_cast<int>(std::lround(pluck.position * length)));
    std::vector<double> line(length);
    double mean = 0.0;
    for (int i = 0; i < length; ++i) {
        line[i] = excitation[i] - excitation[(i + length - node) % length];
        mean += line[i] / length;
    }
    for (double& x : line) {
        x -= mean;
    }

    std::vector<double> out(frames);
    double previous = 0.0;
    double allPassIn = 0.0;
    double allPassOut = 0.0;
    int at = 0;
    for (int n = 0; n < frames; ++n) {
        const double x = line[at];
        const double average = 0.5 * (x + previous);
        previous = x;
        const double y = allPass * average + allPassIn - allPass * allPassOut;
        allPassIn = average;
        allPassOut = y;
        line[at] = loss * y;
        out[n] = x;
        if (++at == length) {
            at = 0;
        }
    }
    return out;
}

// A muted hand on the strings: doubly smoothed noise with a short decay.
std::vector<double> palmNoise(int frames, double brightness, double decaySeconds, uint64_t seed) {
    std::vector<double> out(frames);
    Noise noise(seed);
    double first = 0.0;
    double second = 0.0;
    for (int n = 0; n < frames; ++n) {
        first += brightness * (noise.next() - first);
        second += brightness * (first - second);
        const double attack = std::min(1.0, n / 44.1);
        out[n] = second * attack * std::exp(-n / (decaySeconds * kSampleRate));
    }
    return out;
}

// Peak-normalised 16-bit frames with a short fade at the end.
std::vector<int16_t> toFrames(const std::vector<double>& signal) {
    double peak = 0.0;
    for (double x : signal) {
        peak = std::max(peak, std::abs(x));
    }
    const double scale = peak > 0.0 ? kPeak / peak : 0.0;
    const int count = static_cast<int>(signal.size());
    std::vector<int16_t> frames(count);
    for (int n = 0; n < count; ++n) {
        const double fade = std::min(1.0, static_cast<double>(count - n) / kFadeFrames);
        frames[n] = static_cast<int16_t>(std::lround(signal[n] * scale * fade));
    }
    return frames;
}

void put16(std::vector<unsigned char>& bytes, uint32_t value) {
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& bytes, uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

void putTag(std::vector<unsigned char>& bytes, const char (&tag)[5]) {
    bytes.insert(bytes.end(), tag, tag + 4);
}

bool writeWave(const fs::path& path, const std::vector<int16_t>& frames) {
    const uint32_t dataBytes = static_cast<uint32_t>(2 * frames.size());
    std::vector<unsigned char> bytes;
    bytes.reserve(kSampleDataOffset + dataBytes);
    putTag(bytes, "RIFF");
    put32(bytes, 38 + dataBytes);
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    put32(bytes, 18);
    put16(bytes, 1); // PCM
    put16(bytes, 1); // mono
    put32(bytes, kSampleRate);
    put32(bytes, 2 * kSampleRate);
    put16(bytes, 2);  // bytes per frame
    put16(bytes, 16); // bits per sample
    put16(bytes, 0);  // no extension
    putTag(bytes, "data");
    put32(bytes, dataBytes);
    for (int16_t frame : frames) {
        put16(bytes, static_cast<uint16_t>(frame));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int stringNote(int sample) {
    return kOpenStringNotes[sample / 8] + 2 * (sample % 8);
}

double stringFrequency(int sample) {
    return 440.0 * std::pow(2.0, (stringNote(sample) - 69) / 12.0);
}

int stringFileFrames(int take, int sample) {
    if (sample >= kSampleCount - 2) {
        return 150000 - 20000 * (sample - (kSampleCount - 2)) - 3000 * take;
    }
    return 400000 - 3000 * sample - 5000 * take;
}

bool writeLibrary(const std::string& folder) {
    const fs::path library = fs::path(folder) / "so_samp";
    std::error_code error;
    fs::create_directories(library, error);
    if (error) {
        return false;
    }
    for (int sample = 0; sample < kSampleCount; ++sample) {
        // Higher strings and frets ring shorter; the second take is darker, plucked nearer the
        // middle and a little shorter.
        const double decay = 7.0 * std::pow(2.0, -(stringNote(sample) - 40) / 24.0);
        const Pluck takes[kTakeCount] = {{0.55, 0.14, decay, 1000u + sample},
                                         {0.40, 0.19, 0.9 * decay, 2000u + sample}};
        for (int take = 0; take < kTakeCount; ++take) {
            const std::string name = std::string(mFiles[sample]) + std::to_string(take + 1) + ".wav";
            const std::vector<double> sound =
                pluckedString(stringFrequency(sample), stringFileFrames(take, sample), takes[take]);
            if (!writeWave(library / name, toFrames(sound))) {
                return false;
            }
        }
    }
    return writeWave(library / "palm_down.wav", toFrames(palmNoise(22050, 0.08, 0.06, 3001))) &&
           writeWave(library / "palm_up.wav", toFrames(palmNoise(17640, 0.2, 0.04, 3002)));
}

} // namespace samplegen
