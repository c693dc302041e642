// Parse times of the MIDI file reader: per megabyte of a large file, for a riff pattern of a few
// kilobytes (parsed on the audio thread when a pattern is chosen), and for headers that declare
// far more tracks than their files hold. Each iteration copies the image (the reader converts
// it in place), parses it and frees the song, as the riff player's load does.

#include "midi/MIDISong.h"
#include "tests/midi/SmfImage.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>

using namespace smf;

namespace {

Bytes quantity(uint32_t value) {
    Bytes bytes;
    for (int shift = 21; shift > 0; shift -= 7) {
        if ((value >> shift) != 0 || !bytes.empty()) {
            bytes.push_back(static_cast<uint8_t>(0x80 | ((value >> shift) & 0x7F)));
        }
    }
    bytes.push_back(static_cast<uint8_t>(value & 0x7F));
    return bytes;
}

void add(Bytes& events, uint32_t delta, const Bytes& event) {
    events = events + quantity(delta) + event;
}

// A riff-like track: sixteenth-note chugs and fifths with running status, a marker, a controller
// and a pitch bend per bar; about 225 bytes per bar.
Bytes riffTrack(int channel, int bars) {
    const uint8_t on = static_cast<uint8_t>(0x90 | channel);
    Bytes events;
    add(events, 0, {0xFF, 0x03, 0x04, 'r', 'i', 'f', 'f'});
    add(events, 0, {static_cast<uint8_t>(0xC0 | channel), 29});
    for (int bar = 0; bar < bars; ++bar) {
        add(events, 0, {0xFF, 0x06, 0x03, 'b', 'a', 'r'});
        for (int step = 0; step < 16; ++step) {
            const uint8_t root = static_cast<uint8_t>(40 + (step % 3) * 7);
            const uint8_t fifth = static_cast<uint8_t>(root + 7);
            add(events, 0, step == 0 ? Bytes{on, root, 100} : Bytes{root, 100});
            add(events, 0, {fifth, 90});
            add(events, 230, {root, 0});
            add(events, 10, {fifth, 0});
        }
        add(events, 0, {static_cast<uint8_t>(0xB0 | channel), 0x01, static_cast<uint8_t>(bar & 0x7F)});
        add(events, 0, {static_cast<uint8_t>(0xE0 | channel), 0x00, 0x40});
    }
    add(events, 0, {0xFF, 0x2F, 0x00});
    return events;
}

void parseRepeatedly(benchmark::State& state, const Bytes& file, int expected) {
    Bytes work(file.size());
    for (auto _ : state) {
        std::memcpy(work.data(), file.data(), file.size());
        MIDISong song;
        const int result = song.Parse(work.data(), static_cast<int>(work.size()));
        if (result != expected) {
            state.SkipWithError("unexpected parse result");
            break;
        }
        benchmark::DoNotOptimize(song.tracks);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

void BM_ParseLargeFile(benchmark::State& state) {
    Bytes file = header(1, 16, 960);
    for (int t = 0; t < 16; ++t) {
        file = file + track(riffTrack(t, 300));
    }
    const auto start = std::chrono::steady_clock::now();
    parseRepeatedly(state, file, 1);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    const double megabytes =
        static_cast<double>(state.iterations()) * static_cast<double>(file.size()) / 1.0e6;
    state.counters["ms_per_MB"] = megabytes > 0 ? elapsed.count() / megabytes : 0.0;
}
BENCHMARK(BM_ParseLargeFile)->Unit(benchmark::kMillisecond);

void BM_ParseRiffPattern(benchmark::State& state) {
    parseRepeatedly(state, file(0, 960, {riffTrack(0, 16)}), 1);
}
BENCHMARK(BM_ParseRiffPattern)->Unit(benchmark::kMicrosecond);

void BM_ParseHeaderOfMostTracks(benchmark::State& state) {
    parseRepeatedly(state, header(1, 65535, 960), 0);
}
BENCHMARK(BM_ParseHeaderOfMostTracks)->Unit(benchmark::kMicrosecond);

// 43 bytes: one small track behind a header that claims 60,931.
void BM_ParseSmallFileOfManyDeclaredTracks(benchmark::State& state) {
    const Bytes events = {0x00, 0xFF, 0x06, 0x05, 'v',  'e',  'r',  's',  'e',  0x00, 0x90,
                          0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    parseRepeatedly(state, header(1, 60931, 960) + track(events), 0);
}
BENCHMARK(BM_ParseSmallFileOfManyDeclaredTracks)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
