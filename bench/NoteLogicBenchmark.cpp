// The whole instrument playing a dense riff on the synthetic library: chords strummed in eighths
// under a line of sixteenth single notes with hammer-ons and glides. Reports the real-time factor
// on one core, and the worst block time at 64-sample blocks once every tail is loaded. Every pass
// plays the riff and two seconds of tail through one instrument. The cost of a queued event is
// the intake, the hand-over and the shorter runs it makes, against the same block without events.
#include "engine/SampleLibrary.h"
#include "engine/SkarvoldeMaster.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tests/support/ScratchFolder.h"
#include "tools/samplegen/SampleGenerator.h"
#include "tools/vsthost/EventList.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kRate = 44100.0f;

void useLibrary() {
    static const ScratchFolder library("skv_note_logic_bench");
    static const bool ready = [] {
        if (!samplegen::writeLibrary(library.path().string())) {
            std::fprintf(stderr, "cannot write the library into %s\n", library.path().string().c_str());
            std::exit(1);
        }
        setenv("SKARVOLDE_SAMPLES_FOLDER", library.path().string().c_str(), 1);
        return true;
    }();
    (void)ready;
}

intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

struct RiffEvent {
    int64_t frame;
    uint8_t status;
    uint8_t note;
    uint8_t velocity;
};

// Eight bars at 140 bpm: chord keys of both root strings and all articulations, a sixteenth line
// of single notes, hard notes that hammer on and soft ones that glide.
std::vector<RiffEvent> denseRiff() {
    std::vector<RiffEvent> events;
    const double sixteenth = kRate * 60.0 / 140.0 / 4.0;
    auto at = [&](int step) { return static_cast<int64_t>(step * sixteenth); };
    const uint8_t chords[] = {28, 28, 31, 33, 28, 28, 36, 38};
    const uint8_t line[] = {76, 79, 81, 83, 81, 79, 76, 74, 88, 91, 93, 91, 88, 86, 84, 86};
    for (int bar = 0; bar < 8; ++bar) {
        events.push_back({at(bar * 16), 0x90, static_cast<uint8_t>(12 + bar % 6), 100});
        events.push_back({at(bar * 16), 0x90, static_cast<uint8_t>(21 + bar % 3), 100});
        for (int eighth = 0; eighth < 8; ++eighth) {
            const int step = bar * 16 + eighth * 2;
            const uint8_t key = chords[(bar + eighth / 4) % 8];
            events.push_back({at(step), 0x90, key, 100});
            events.push_back({at(step + 2) - 200, 0x80, key, 0});
        }
        for (int s = 0; s < 16; ++s) {
            const int step = bar * 16 + s;
            const uint8_t note = line[s];
            const uint8_t velocity = s % 4 == 1 ? 110 : s % 4 == 3 ? 50 : 90;
            events.push_back({at(step), 0x90, note, velocity});
            events.push_back({at(step + 1) + 50, 0x80, note, 0});
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const RiffEvent& a, const RiffEvent& b) { return a.frame < b.frame; });
    return events;
}

struct Pass {
    double seconds = 0.0;     // audio rendered
    double wallSeconds = 0.0; // time taken
    std::vector<double> blockSeconds;
};

// Plays the riff and two seconds of tail through one instrument in blocks of `block` samples.
Pass play(SkarvoldeGuitar& instrument, const std::vector<RiffEvent>& riff, int block) {
    std::vector<float> left(block);
    std::vector<float> right(block);
    float* outputs[2] = {left.data(), right.data()};
    host::EventList events;
    const int64_t end = riff.back().frame + static_cast<int64_t>(2 * kRate);
    std::size_t next = 0;
    Pass pass;
    const auto started = std::chrono::steady_clock::now();
    for (int64_t start = 0; start < end; start += block) {
        const auto blockStart = std::chrono::steady_clock::now();
        events.clear();
        while (next < riff.size() && riff[next].frame < start + block) {
            const RiffEvent& event = riff[next++];
            events.add(event.status, event.note, event.velocity, static_cast<int32_t>(event.frame - start));
        }
        if (!events.empty()) {
            instrument.processEvents(events.list());
        }
        instrument.processReplacing(nullptr, outputs, block);
        benchmark::DoNotOptimize(left.data());
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - blockStart).count();
        pass.blockSeconds.push_back(took);
        pass.seconds += block / kRate;
    }
    pass.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return pass;
}

std::unique_ptr<SkarvoldeGuitar> newInstrument() {
    useLibrary();
    auto instrument = std::make_unique<SkarvoldeGuitar>(host);
    instrument->setSampleRate(kRate);
    instrument->resume();
    instrument->setParameter(kHammer, 1.0f);
    instrument->setParameter(kPortamentoSwitch, 1.0f);
    return instrument;
}

// Loads the tail of both takes of every string recording, as notes would in time.
void loadAllTails(SkarvoldeGuitar& instrument) {
    SkarvoldeMaster& engine = *instrument.master;
    for (int record = 0; record < kTakeCount * kSampleCount; ++record) {
        engine.poly.requestPastBuffer(engine.samples[record].take, &engine.samples[record], 0);
    }
    engine.poly.pastBufferLoader.waitForLoads(60000);
}

void DenseRiffRealTimeFactor(benchmark::State& state) {
    const std::vector<RiffEvent> riff = denseRiff();
    auto instrument = newInstrument();
    loadAllTails(*instrument);
    double audio = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const Pass pass = play(*instrument, riff, 512);
        audio += pass.seconds;
        wall += pass.wallSeconds;
    }
    state.counters["realtime_factor"] = audio / wall;
}

void WorstBlockAt64(benchmark::State& state) {
    const std::vector<RiffEvent> riff = denseRiff();
    auto instrument = newInstrument();
    loadAllTails(*instrument);
    play(*instrument, riff, 64); // warms the caches
    std::vector<double> blocks;
    for (auto _ : state) {
        const Pass pass = play(*instrument, riff, 64);
        blocks.insert(blocks.end(), pass.blockSeconds.begin(), pass.blockSeconds.end());
    }
    std::sort(blocks.begin(), blocks.end());
    // The worst block also catches the machine's own hiccups; the 99.9th percentile shows the instrument.
    state.counters["worst_block_us"] = blocks.back() * 1e6;
    state.counters["p999_block_us"] = blocks[blocks.size() * 999 / 1000] * 1e6;
    state.counters["block_budget_us"] = 64 / kRate * 1e6;
}

// Note-offs of keys that do not sound, so that the engine's own work stays small: `count` of them
// in one 4096-sample block, spread evenly in offset order, or in reverse order.
void QueuedEventCost(benchmark::State& state) {
    constexpr int kBlock = 4096;
    const int count = static_cast<int>(state.range(0));
    const bool reversed = state.range(1) != 0;
    auto instrument = newInstrument();
    host::EventList events;
    for (int e = 0; e < count; ++e) {
        const int slot = reversed ? count - 1 - e : e;
        events.add(0x80, static_cast<uint8_t>(64 + e % 40), 0, static_cast<int32_t>(slot * kBlock / count));
    }
    VstEvents* list = events.list();
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    using Clock = std::chrono::steady_clock;
    Clock::duration withEvents{};
    Clock::duration without{};
    for (auto _ : state) {
        const auto started = Clock::now();
        instrument->processEvents(list);
        instrument->processReplacing(nullptr, outputs, kBlock);
        const auto between = Clock::now();
        instrument->processReplacing(nullptr, outputs, kBlock);
        withEvents += between - started;
        without += Clock::now() - between;
        benchmark::DoNotOptimize(left.data());
    }
    const double perBlock = std::chrono::duration<double>(withEvents - without).count() / state.iterations();
    state.counters["ns_per_event"] = perBlock / count * 1e9;
}

} // namespace

BENCHMARK(QueuedEventCost)->ArgsProduct({{16, 1024}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(DenseRiffRealTimeFactor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WorstBlockAt64)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
