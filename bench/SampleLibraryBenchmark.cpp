// Building engines on the synthetic library: the first engine reads the 96 string heads, beside a
// plain sequential read of the same byte ranges (the page cache is warm for both); a second
// engine reads no string file and holds only its palm samples. Then the 64-sample blocks around a
// first chord whose tails are still on disk.
#include "common/StateClass.h"
#include "engine/SampleLibrary.h"
#include "engine/SkarvoldeMaster.h"
#include "tools/samplegen/SampleGenerator.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string& library() {
    static const std::string folder = [] {
        const fs::path path = fs::temp_directory_path() / "skv_bench_library";
        if (!samplegen::writeLibrary(path.string())) {
            std::fprintf(stderr, "cannot write the library into %s\n", path.string().c_str());
            std::exit(1);
        }
        setenv("SKARVOLDE_SAMPLES_FOLDER", path.string().c_str(), 1);
        return path.string();
    }();
    return folder;
}

std::vector<std::string> stringPaths() {
    std::vector<std::string> paths;
    for (int sample = 0; sample < kSampleCount; ++sample) {
        for (int take = 0; take < kTakeCount; ++take) {
            char path[kSamplePathBytes];
            stringSamplePath(path, library().c_str(), sample, take);
            paths.emplace_back(path);
        }
    }
    return paths;
}

void PlainHeadRead(benchmark::State& state) {
    const std::vector<std::string> paths = stringPaths();
    int64_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<char[]>> heads;
        for (const std::string& path : paths) {
            FILE* file = std::fopen(path.c_str(), "rb");
            std::fseek(file, 0, SEEK_END);
            const long size = std::ftell(file);
            const std::size_t length = 2 * static_cast<std::size_t>(std::min<long>(size / 2, kHeadFrames));
            heads.emplace_back(new char[length]);
            std::fseek(file, kSampleDataOffset, SEEK_SET);
            bytes += static_cast<int64_t>(std::fread(heads.back().get(), 1, length, file));
            std::fclose(file);
        }
        benchmark::DoNotOptimize(heads.data());
        state.PauseTiming();
        heads.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}

void FirstEngine(benchmark::State& state) {
    library();
    StateClass keys;
    for (auto _ : state) {
        auto engine = std::make_unique<SkarvoldeMaster>(44100.0f, &keys);
        state.PauseTiming();
        state.counters["held_MB"] = mSampleMemory.load() / 1e6;
        engine.reset();
        state.ResumeTiming();
    }
}

void SecondEngine(benchmark::State& state) {
    library();
    StateClass keys;
    SkarvoldeMaster first(44100.0f, &keys);
    const int shared = mSampleMemory.load();
    for (auto _ : state) {
        auto engine = std::make_unique<SkarvoldeMaster>(44100.0f, &keys);
        state.PauseTiming();
        state.counters["own_bytes"] = mSampleMemory.load() - shared;
        engine.reset();
        state.ResumeTiming();
    }
}

// Each iteration plays a few quiet blocks, the block that starts the chords (a power chord on
// strings 6, 5 and 4, or six chords at once, as many notes as find a voice) and the blocks after
// it while their tails load; its time is the slowest of them. Between iterations the tails are
// freed again, so every chord is a first one.
void FirstChordBlocks(benchmark::State& state) {
    library();
    StateClass keys;
    SkarvoldeMaster engine(44100.0f, &keys);
    constexpr int kChordNotes[] = {28, 31, 34, 37, 40, 43};
    const int chords = static_cast<int>(state.range(0));
    constexpr int kBlock = 64;
    constexpr int kBlocksBefore = 4;
    constexpr int kBlocksAfter = 64;
    double mix[kBlock];
    double worst = 0.0;
    for (auto _ : state) {
        double slowest = 0.0;
        for (int block = 0; block <= kBlocksBefore + kBlocksAfter; ++block) {
            const auto start = std::chrono::steady_clock::now();
            if (block == kBlocksBefore) {
                for (int chord = 0; chord < chords; ++chord) {
                    engine.addChord(kChordNotes[chord], 100, 0, 0, 0.1f);
                }
            }
            engine.renderRun(mix, 0, kBlock, 0, 0, 0.4);
            benchmark::DoNotOptimize(mix);
            slowest = std::max(
                slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        state.SetIterationTime(slowest);
        worst = std::max(worst, slowest);
        engine.poly.pastBufferLoader.waitForLoads(60000);
        engine.purgePastBuffers();
        for (GuitarVoice& voice : engine.poly.voices) {
            voice.clear();
        }
    }
    state.counters["worst_block_us"] = worst * 1e6;
}

} // namespace

BENCHMARK(PlainHeadRead)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(FirstEngine)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(SecondEngine)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(FirstChordBlocks)
    ->ArgName("chords")
    ->Arg(1)
    ->Arg(6)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
BENCHMARK_MAIN();
