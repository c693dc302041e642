// The whole block path (processReplacing) with all 13 voices sounding, distortion and room on.

#include "common/StateClass.h"
#include "engine/SkarvoldeMaster.h"
#include "plugin/OutputChain.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tests/support/TestVoices.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using testing_support::Recording;

constexpr int kBlockSize = 512;
constexpr double kSampleRate = 44100.0;

intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

// A 110 Hz sine that falls by a factor of e every 60,000 frames. At frame 180,000, where
// keepSounding rewinds, e^-3 of the 9000 peak still leaves an amplitude near 450, so no voice
// fades into silence.
int16_t pluckFrame(int j) {
    return static_cast<int16_t>(9000.0 * std::exp(-j / 60000.0) *
                                std::sin(2.0 * 3.14159265358979 * 110.0 * j / kSampleRate));
}

// PalmMuted and PalmMutedFalling start the same voices; they differ only in keepSounding, which
// restarts the shaper for the falling kind after every block.
enum class Voices { Mixed, Plain, PalmMuted, PalmMutedFalling, Harmonic };

// Voice index -> type and mode: plain chord and solo notes, palm-muted ones, harmonics.
void startVoices(SkarvoldeMaster& engine, Recording& source, Voices kind) {
    struct Start {
        int type;
        int mode;
        double velocity;
    };
    const Start plain[] = {
        {kVoiceChordNote, 0, 120.0}, {kVoiceChordNote, 2, 90.0}, {kVoiceSoloNote, -1, 110.0}};
    const Start muted[] = {
        {kVoiceChordNote, 1, 120.0}, {kVoiceChordNote, 3, 80.0}, {kVoiceMutedSoloNote, -1, 100.0}};
    const Start harmonic[] = {{kVoiceHarmonic, -1, 100.0}};
    for (int index = 0; index < kVoiceCount; ++index) {
        Start start;
        switch (kind) {
        case Voices::Plain:
            start = plain[index % 3];
            break;
        case Voices::PalmMuted:
        case Voices::PalmMutedFalling:
            start = muted[index % 3];
            break;
        case Voices::Harmonic:
            start = harmonic[0];
            break;
        case Voices::Mixed:
            // With 13 voices, 0 to 4 are plain, 5 to 8 muted and 9 to 12 harmonic. The tables are
            // still indexed by voice number, so voice 5 takes muted[2], the muted solo note.
            start = index < 5 ? plain[index % 3] : index < 9 ? muted[index % 3] : harmonic[0];
            break;
        }
        GuitarVoice& v =
            testing_support::startVoice(engine, index, start.type, start.mode, start.velocity, &source);
        // Spreads the voices apart: voice 12 is raised by 12 notes and 0.12 of pitch ratio and
        // starts at frame 12,000, so the voices do not all read the same frames of the shared
        // recording.
        v.note += index;
        v.pitchRatio += index * 0.01;
        v.position = index * 1000.0;
    }
}

// Brings voices that have played their head back to its start, outside the rendering. Falling
// cutoffs start their low-pass afresh every block, so that their cutoffs never reach the floor,
// where the coefficients repeat.
void keepSounding(SkarvoldeMaster& engine, Voices kind = Voices::Mixed) {
    for (GuitarVoice& v : engine.poly.voices) {
        if (kind == Voices::PalmMutedFalling) {
            v.shaper.initNoteShaper(engine.sampleRate, 0.0, 0.0, true);
        }
        if (v.type == kVoiceHarmonic) {
            if (v.position > 100000.0) {
                v.position = 0.0;
                for (double& partial : v.partials) {
                    partial = 1.0;
                }
            }
        } else if (v.position > 180000.0) {
            // The recordings here hold 190,000 frames and this check runs once a block, so the
            // 10,000 frames above the limit must cover whatever a voice advances within one block.
            v.position = 0.0;
        }
    }
}

void soundPath(benchmark::State& state, Voices kind) {
    SkarvoldeGuitar instrument(host);
    instrument.resume();
    instrument.setParameter(kGain, 0.5f);
    instrument.setParameter(kRoom, 0.4f);
    Recording source(190000, pluckFrame);
    startVoices(*instrument.master, source, kind);
    std::vector<float> left(kBlockSize), right(kBlockSize);
    float* outputs[2] = {left.data(), right.data()};
    for (auto _ : state) {
        instrument.processReplacing(nullptr, outputs, kBlockSize);
        benchmark::DoNotOptimize(left.data());
        keepSounding(*instrument.master, kind);
    }
    using benchmark::Counter;
    // kInvert turns work per second into time per work, in nanoseconds: a block that takes 512 µs
    // gives 512e-6 / 512e-9 = 1000 ns per sample.
    state.counters["ns_per_sample"] =
        Counter(kBlockSize * 1e-9, Counter::kIsIterationInvariantRate | Counter::kInvert);
    // The same time shared out over the voices, 1000 / 13 or about 77 ns in that example.
    // Distortion and room are included, so it is not the cost of a voice alone.
    state.counters["ns_per_voice_sample"] =
        Counter(kBlockSize * kVoiceCount * 1e-9, Counter::kIsIterationInvariantRate | Counter::kInvert);
    // One block is 512 / 44100 s or 11.6 ms of audio, so computing it in 1.16 ms gives a factor of
    // 10.
    state.counters["realtime_factor"] = Counter(kBlockSize / kSampleRate, Counter::kIsIterationInvariantRate);
}

// The parts of the path on their own: the engine's mix and step, and the output chain.
void engineOnly(benchmark::State& state) {
    StateClass keyswitches;
    auto engine = std::make_unique<SkarvoldeMaster>(static_cast<float>(kSampleRate), &keyswitches);
    Recording source(190000, pluckFrame);
    startVoices(*engine, source, Voices::Mixed);
    std::vector<double> mix(kBlockSize);
    for (auto _ : state) {
        engine->renderRun(mix.data(), 0, kBlockSize, 0, 0, 0.4);
        benchmark::DoNotOptimize(mix.data());
        keepSounding(*engine);
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        kBlockSize * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void outputChainOnly(benchmark::State& state) {
    Equalizer equalizer(static_cast<float>(kSampleRate));
    auto room = std::make_unique<cwaveguide>();
    std::vector<double> input(kBlockSize);
    for (int i = 0; i < kBlockSize; ++i) {
        input[i] = 3000.0 * std::sin(i * 0.05);
    }
    std::vector<double> values(kBlockSize);
    for (auto _ : state) {
        // The chain works in place, so each pass must start from the dry signal again, or one pass
        // would process the output of the last. The sizes match, so the copy allocates nothing.
        values = input;
        applyOutputChain(equalizer, 0.5f, *room, 0.4f, values.data(), kBlockSize);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        kBlockSize * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// Each kind is a benchmark of its own, so the costs of the voice types can be compared.
BENCHMARK_CAPTURE(soundPath, mixed_13_voices, Voices::Mixed);
BENCHMARK_CAPTURE(soundPath, plain_13_voices, Voices::Plain);
BENCHMARK_CAPTURE(soundPath, palm_muted_13_voices, Voices::PalmMuted);
BENCHMARK_CAPTURE(soundPath, palm_muted_falling_13_voices, Voices::PalmMutedFalling);
BENCHMARK_CAPTURE(soundPath, harmonic_13_voices, Voices::Harmonic);

BENCHMARK(engineOnly);
BENCHMARK(outputChainOnly);

BENCHMARK_MAIN();
