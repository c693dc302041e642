/*
 * Four threads each create and destroy ten engines in turn, while a further thread per engine
 * requests tails, reads what is attached and now and then purges. The engines share the sample
 * library's global tables and counters, so loads, purges and teardown overlap across threads.
 * After the joins, the engine count and the memory count must be back at zero and the tables at
 * null.
 */
#include "common/StateClass.h"
#include "engine/SampleLibrary.h"
#include "engine/SkarvoldeMaster.h"
#include "tests/engine/SampleFolderFixture.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kTailSamples[] = {0, 9, 18, 27, 36, 45};

// The audio thread of one engine: notes ask for tails, the renderer reads what is attached, and idle blocks
// purge while the engine is alone.
long playAndPurge(SkarvoldeMaster& engine, int seed) {
    long sum = 0;
    for (int i = 0; i < 60; ++i) {
        const int take = (i + seed) % 2;
        // Since 5 and 6 share no factor, i steps through all six samples: with seed 0, i = 0, 1, 2
        // gives the indexes 0, 5, 4 and so the samples 0, 45, 36.
        const int sample = kTailSamples[(i * 5 + seed) % 6];
        GuitarSample& record = engine.samples[take * kSampleCount + sample];
        engine.poly.requestPastBuffer(take, &record, i % 13);
        const PastBufferView view = pastBufferView(record);
        if (view.frames > 0) {
            sum += view.buffer[0] + view.buffer[view.frames - 1];
        }
        sum += record.head[record.headFrames - 1];
        if (i % 7 == 6 && mMasterCount.load() == 1) {
            engine.purgePastBuffers();
        }
    }
    return sum;
}

} // namespace

TEST_F(SampleLibraryTest, EnginesComeAndGoWhileLoadsAndPurgesRun) {
    for (int sample : kTailSamples) {
        for (int take = 0; take < kTakeCount; ++take) {
            folder.writeString(take, sample, 420000 + 2000 * sample + 1000 * take, sample + take);
        }
    }
    folder.write("palm_down.wav", 3046, 1);

    std::atomic<long> played{0};
    std::vector<std::thread> hosts;
    for (int host = 0; host < 4; ++host) {
        hosts.emplace_back([host, &played] {
            StateClass state;
            for (int round = 0; round < 10; ++round) {
                auto engine = std::make_unique<SkarvoldeMaster>(44100.0f, &state);
                std::thread audio([&] { played += playAndPurge(*engine, host + round); });
                // The audio thread works on a reference to the engine, so it has to be joined
                // before reset() destroys that engine.
                audio.join();
                engine.reset();
            }
        });
    }
    for (std::thread& host : hosts) {
        host.join();
    }
    EXPECT_NE(played.load(), 0);
    EXPECT_EQ(mMasterCount.load(), 0);

    // The last engine freed everything, also the tails loaded for engines gone before it.
    EXPECT_EQ(mSampleMemory.load(), 0);
    for (int take = 0; take < kTakeCount; ++take) {
        for (int sample = 0; sample < kSampleCount; ++sample) {
            EXPECT_EQ(mSampleHeads[take][sample], nullptr);
            EXPECT_EQ(mPastBuffers[take][sample], nullptr);
        }
    }
}
