// A host that renders on its audio thread while another thread changes the sample rate and a
// third sets parameters, in whatever order the calls meet.
#include "engine/SampleLibrary.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tests/engine/SampleFolderFixture.h"
#include "tools/vsthost/EventList.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

constexpr int kBlock = 256;
constexpr uint32_t kStartTick = 100000;
constexpr float kRates[] = {44100.0f, 48000.0f, 96000.0f};

// In-range values for all sixteen parameters, the switches 0 or 1.
struct RandomValues {
    uint32_t seed;
    float next(int index) {
        seed = seed * 1664525u + 1013904223u;
        const float unit = static_cast<float>(seed >> 8) / 16777216.0f;
        return kParameters[index].whole ? std::floor(unit * 2.0f) : unit;
    }
};

// One note-on in every block, notes 40 to 87 in a fixed shuffled order, and a note-off in every
// third block for the note started two blocks before.
host::EventList notesOfBlock(long block) {
    const auto noteOf = [](long b) { return static_cast<uint8_t>(40 + (b * 29) % 48); };
    host::EventList events;
    events.add(0x90, noteOf(block), 100, static_cast<int32_t>((block * 37) % kBlock));
    if (block % 3 == 2) {
        events.add(0x80, noteOf(block - 2), 0, 10);
    }
    return events;
}

// The loudest sample of one block, and whether all were finite and both outputs alike.
struct BlockCheck {
    float peak = 0.0f;
    bool silent = true;
    bool finite = true;
    bool channelsAlike = true;
};

BlockCheck renderBlock(SkarvoldeGuitar& instrument, long block) {
    // The clock reads the block's number: each note draws the same take, velocity and delay in every
    // run, whatever the threads do.
    os::installFakeClock(kStartTick + static_cast<uint32_t>(block));
    host::EventList events = notesOfBlock(block);
    instrument.processEvents(events.list());
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    instrument.processReplacing(nullptr, outputs, kBlock);
    BlockCheck check;
    for (int i = 0; i < kBlock; ++i) {
        check.finite = check.finite && std::isfinite(left[i]);
        check.channelsAlike = check.channelsAlike && left[i] == right[i];
        check.peak = std::max(check.peak, std::fabs(left[i]));
        check.silent = check.silent && left[i] == 0.0f;
    }
    return check;
}

class InstrumentThreads : public ::testing::Test {
protected:
    void SetUp() override {
        for (int take = 0; take < kTakeCount; ++take) {
            for (int sample = 0; sample < kSampleCount; ++sample) {
                folder.writeString(take, sample, 46 + 2 * 30000, take * kSampleCount + sample);
            }
        }
        folder.write("palm_down.wav", 46 + 2 * 8000, 200);
        folder.write("palm_up.wav", 46 + 2 * 8000, 201);
        setSamplesFolderSetting(folder.root());
    }
    void TearDown() override {
        clearSamplesFolderSetting();
        os::removeFakeClock();
    }

    static std::unique_ptr<SkarvoldeGuitar> resumedAt(float rate) {
        os::installFakeClock(kStartTick);
        auto instrument = std::make_unique<SkarvoldeGuitar>(hostCallback);
        instrument->resume();
        instrument->setSampleRate(rate);
        return instrument;
    }

    // The loudest output of the notes rendered on one thread at each rate, with the defaults and
    // with several fixed sets of values in range.
    static float loudestNormalRender(long blocks) {
        float loudest = 0.0f;
        for (float rate : kRates) {
            for (uint32_t set = 0; set < 6; ++set) {
                auto instrument = resumedAt(rate);
                RandomValues values{set * 7919u};
                for (int index = 0; set != 0 && index < kParameterCount; ++index) {
                    instrument->setParameter(index, values.next(index));
                }
                for (long block = 0; block < blocks; ++block) {
                    loudest = std::max(loudest, renderBlock(*instrument, block).peak);
                }
            }
        }
        return loudest;
    }

    SampleFolder folder;
};

} // namespace

TEST_F(InstrumentThreads, RateChangesAndParametersFromOtherThreadsNeverBlast) {
    constexpr long kBlocks = 3000;
    constexpr int kRebuilds = 24;
    // A parameter change in the middle of a note may add an edge to the sound, and the values the
    // other thread mixes are none of the reference's; a block rendered by an engine caught between
    // two states blasts at ten times the normal peak or more.
    const float bound = 4.0f * loudestNormalRender(600);
    ASSERT_GT(bound, 0.01f) << "the notes sound";

    auto instrument = resumedAt(44100.0f);
    std::atomic<bool> rendering{true};
    std::atomic<bool> setting{true};
    std::atomic<long> blocksDone{0};
    int rebuildsPlayedThrough = 0;
    float peak = 0.0f;
    long blocksNotFinite = 0;
    long blocksUnalike = 0;
    std::atomic<long> audibleBlocks{0};

    std::thread audio([&] {
        for (long block = 0; rendering.load(); ++block) {
            const BlockCheck check = renderBlock(*instrument, block);
            peak = std::max(peak, check.peak);
            blocksNotFinite += check.finite ? 0 : 1;
            blocksUnalike += check.channelsAlike ? 0 : 1;
            audibleBlocks.fetch_add(check.silent ? 0 : 1);
            blocksDone.fetch_add(1);
        }
    });
    std::thread parameters([&] {
        RandomValues values{12345u};
        for (int n = 0; setting.load(); ++n) {
            const int index = n % kParameterCount;
            instrument->setParameter(index, values.next(index));
        }
    });

    // Only a build whose rebuilds hold the blocks up waits this long.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int rebuild = 0; rebuild < kRebuilds; ++rebuild) {
        const long target = blocksDone.load() + kBlocks / kRebuilds;
        while (blocksDone.load() < target) {
            std::this_thread::yield();
        }
        if (rebuild == kRebuilds - 1) {
            setting.store(false);
            parameters.join();
        }
        // The new engine waits for the sample library, held here, while the blocks go on with the
        // old one.
        std::unique_lock<std::mutex> library(sampleLibraryMutex());
        std::thread rebuilder([&] { instrument->setSampleRate(kRates[rebuild % 3]); });
        while (mMasterCount.load() < 2) {
            std::this_thread::yield();
        }
        const long before = audibleBlocks.load();
        while (audibleBlocks.load() < before + 3 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
        }
        rebuildsPlayedThrough += audibleBlocks.load() >= before + 3 ? 1 : 0;
        library.unlock();
        rebuilder.join();
    }
    const long last = blocksDone.load();
    while (blocksDone.load() < last + 10) {
        std::this_thread::yield();
    }
    rendering.store(false);
    audio.join();

    EXPECT_EQ(blocksNotFinite, 0);
    EXPECT_EQ(blocksUnalike, 0);
    EXPECT_LE(peak, bound) << "of " << blocksDone.load() << " blocks";
    EXPECT_EQ(rebuildsPlayedThrough, kRebuilds);
    // The last rebuild came after the last parameter change: its engine holds every value.
    const SkarvoldeMaster& engine = *instrument->master;
    const auto held = [&](int index) { return instrument->getParameter(index); };
    EXPECT_EQ(engine.release, static_cast<double>(held(kRelease)));
    EXPECT_EQ(engine.strum, static_cast<double>(held(kStrum)));
    EXPECT_EQ(engine.portamento, static_cast<double>(held(kPortamentoTime)));
    EXPECT_EQ(engine.equalizer->bands->lowGain, static_cast<double>(held(kLow)));
    EXPECT_EQ(engine.equalizer->bands->midGain, static_cast<double>(held(kMid)));
    EXPECT_EQ(engine.equalizer->bands->highGain, static_cast<double>(held(kHigh)));
    EXPECT_EQ(engine.gain, held(kGain));
    for (const GuitarVoice& voice : engine.poly.voices) {
        EXPECT_EQ(voice.shaper.tone, held(kAttack));
        EXPECT_EQ(voice.shaper.loFq, held(kLoFq));
        EXPECT_EQ(voice.shaper.hiFq, held(kHiFq));
    }
}
