#include "common/StateClass.h"
#include "engine/PastBufferLoader.h"
#include "engine/SampleLibrary.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"
#include "platform/os/Thread.h"
#include "tests/engine/SampleFolderFixture.h"
#include "tests/engine/StalledLoads.h"
#include "tests/support/ProcessThreads.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace {

using testing_support::processThreads;
using testing_support::threadsStartedSince;

constexpr int kFileBytes = 600000;
constexpr int kDataFrames = (kFileBytes - 46) / 2;
constexpr int kTailFrames = kFileBytes / 2 - 95000; // from the head's middle frame to the file's end
constexpr int kBlock = 64;

// Every take draw sees the same tick, so that engines started together play the same take.
class StillClock {
public:
    StillClock() { os::installFakeClock(5000); }
    ~StillClock() { os::removeFakeClock(); }
    StillClock(const StillClock&) = delete;
    StillClock& operator=(const StillClock&) = delete;
};

// How a held note sounded: the position of its last sounding sample, the longest run of silent
// samples between two sounding ones, and the silent samples after the last one.
struct Sounding {
    double lastSounding = -1.0;
    int longestGap = 0;
    int silenceAfter = 0;
};

// Plays a held note sample by sample until a while after the end of its recording.
Sounding playToTheEnd(SkarvoldeMaster& engine, int voice) {
    const GuitarVoice& v = engine.poly.voices[voice];
    Sounding heard;
    for (int n = 0; n < kDataFrames + 1000 && v.active != 0; ++n) {
        const double position = v.position;
        const double mix = engine.getSampleMix(0, 0, 0, 0.0f, 0.4);
        engine.stepStepper(0);
        if (mix != 0.0) {
            heard.lastSounding = position;
            heard.longestGap = std::max(heard.longestGap, heard.silenceAfter);
            heard.silenceAfter = 0;
        } else {
            ++heard.silenceAfter;
        }
    }
    return heard;
}

// Its last sound reads the file's last frame (the buffer's last 23 frames are not in the file),
// it plays without a break up to there, and the key is still held.
void expectSoundedToTheEnd(const SkarvoldeMaster& engine, int voice, const Sounding& heard) {
    EXPECT_GE(heard.lastSounding, kDataFrames - 2);
    EXPECT_LT(heard.lastSounding, kDataFrames);
    EXPECT_LE(heard.longestGap, 2);
    EXPECT_EQ(engine.poly.voices[voice].state, kVoicePlaying);
    EXPECT_GT(heard.silenceAfter, 100);
}

// Notes on recordings whose heads are full (strings 6 to 4, frets 0 to 7): the first note of
// each asks for its tail.
class TailRequest : public SampleLibraryTest {
protected:
    void SetUp() override {
        SampleLibraryTest::SetUp();
        for (int take = 0; take < 2; ++take) {
            for (int string = 0; string < 3; ++string) {
                for (int k = 0; k < 4; ++k) {
                    folder.writeString(take, string * 8 + k, kFileBytes, string * 8 + k);
                }
            }
        }
        build();
    }
    void TearDown() override {
        engine.reset();
        second.reset();
        SampleLibraryTest::TearDown();
    }
    void build() {
        engine.reset();
        engine = std::make_unique<SkarvoldeMaster>(44100.0f, &state);
    }
    GuitarSample& recordOf(int voice) {
        const GuitarVoice& v = engine->poly.voices[voice];
        return *v.guitarNote->samples[v.take];
    }

    StateClass state;
    std::unique_ptr<SkarvoldeMaster> engine;
    std::unique_ptr<SkarvoldeMaster> second; // another instance's engine
};

TEST_F(TailRequest, NotesStartWhileTheirTailsLoadOnThreadsThatTheEngineStarted) {
    struct Case {
        const char* name;
        std::function<void(SkarvoldeMaster&)> start;
        int notes;
    };
    const Case cases[] = {
        {"power chord", [](SkarvoldeMaster& e) { e.addChord(28, 100, 0, 0, 0.0f); }, 3},
        {"single note", [](SkarvoldeMaster& e) { e.addNote(64, 100, 0, 0, 0, 0.0f); }, 1},
        {"six chords in one block",
         [](SkarvoldeMaster& e) {
             for (int note : {28, 29, 30, 31, 32, 33}) {
                 e.addChord(note, 100, 0, 0, 0.0f);
             }
         },
         kVoiceCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        const std::set<unsigned long> beforeEngine = processThreads();
        build();
        const std::set<unsigned long> loaders = threadsStartedSince(beforeEngine, processThreads());
        EXPECT_EQ(loaders.size(), static_cast<std::size_t>(kPastBufferLoaders));

        StalledLoads stalled;
        const std::set<unsigned long> beforeNotes = processThreads();
        c.start(*engine);
        // Back in the block with every load still under way, and no thread started for them.
        EXPECT_TRUE(threadsStartedSince(beforeNotes, processThreads()).empty());
        EXPECT_FALSE(engine->poly.pastBufferLoader.waitForLoads(0));
        for (int voice = 0; voice < c.notes; ++voice) {
            ASSERT_EQ(engine->poly.voices[voice].active, 1) << "voice " << voice;
            EXPECT_TRUE(pastBufferMissing(recordOf(voice))) << "voice " << voice;
        }
        if (c.notes < kVoiceCount) {
            EXPECT_EQ(engine->poly.voices[c.notes].active, 0);
        }
        stalled.release();
        ASSERT_TRUE(engine->poly.pastBufferLoader.waitForLoads(20000));
        // Every voice gets its tail, also when more voices asked than loads run at once.
        for (int voice = 0; voice < c.notes; ++voice) {
            ASSERT_FALSE(pastBufferMissing(recordOf(voice))) << "voice " << voice;
            EXPECT_EQ(pastBufferView(recordOf(voice)).frames, kTailFrames);
        }

        // The loaders go with the engine.
        engine.reset();
        std::set<unsigned long> left = loaders;
        for (int waited = 0; waited < 5000 && !left.empty(); ++waited) {
            const std::set<unsigned long> now = processThreads();
            std::erase_if(left, [&](unsigned long id) { return now.count(id) == 0; });
            if (!left.empty()) {
                os::sleepMs(1);
            }
        }
        EXPECT_TRUE(left.empty());
    }
}

TEST_F(TailRequest, AHeldNoteSoundsToTheEndOfItsRecording) {
    const int voice = engine->addNote(64, 100, 0, 0, 0, 0.0f);
    ASSERT_EQ(voice, 0);
    ASSERT_TRUE(engine->poly.pastBufferLoader.waitForLoads(20000));
    expectSoundedToTheEnd(*engine, voice, playToTheEnd(*engine, voice));
}

TEST_F(TailRequest, TwoInstancesPlayingTheSameTakeAtOnceBothSoundToTheEnd) {
    StillClock clock;
    second = std::make_unique<SkarvoldeMaster>(44100.0f, &state);
    int voices[2];
    {
        // Both loads are asked for before either can run.
        StalledLoads stalled;
        voices[0] = engine->addNote(64, 100, 0, 0, 0, 0.0f);
        voices[1] = second->addNote(64, 100, 0, 0, 0, 0.0f);
    }
    ASSERT_EQ(voices[0], 0);
    ASSERT_EQ(voices[1], 0);
    ASSERT_EQ(engine->poly.voices[0].take, second->poly.voices[0].take);
    ASSERT_TRUE(engine->poly.pastBufferLoader.waitForLoads(20000));
    ASSERT_TRUE(second->poly.pastBufferLoader.waitForLoads(20000));
    {
        SCOPED_TRACE("first instance");
        expectSoundedToTheEnd(*engine, 0, playToTheEnd(*engine, 0));
    }
    {
        SCOPED_TRACE("second instance");
        expectSoundedToTheEnd(*second, 0, playToTheEnd(*second, 0));
    }
}

// The same note on two instances: the second has its tail from the start; the first gets its tail
// only well after its head has ended, and from then on sounds exactly as the second.
TEST_F(TailRequest, ALateTailJoinsAtTheFrameDueByThen) {
    StillClock clock;
    second = std::make_unique<SkarvoldeMaster>(44100.0f, &state);
    ASSERT_EQ(second->addNote(64, 100, 0, 0, 0, 0.0f), 0);
    ASSERT_TRUE(second->poly.pastBufferLoader.waitForLoads(20000));
    const GuitarVoice& onTime = second->poly.voices[0];
    const GuitarVoice& late = engine->poly.voices[0];
    double lateMix[kBlock];
    double onTimeMix[kBlock];
    const auto playBlock = [&] {
        engine->renderRun(lateMix, 0, kBlock, 0, 0, 0.4);
        second->renderRun(onTimeMix, 0, kBlock, 0, 0, 0.4);
    };

    StalledLoads stalled;
    ASSERT_EQ(engine->addNote(64, 100, 0, 0, 0, 0.0f), 0);
    ASSERT_EQ(late.take, onTime.take);
    // A quarter of a second past the end of the head, with the tail still missing.
    double silentWhileMissing = 0.0;
    double soundingOnTime = 0.0;
    while (onTime.position < kHeadFrames + 11025) {
        // Blocks that begin past the head.
        const bool pastTheHead = onTime.pastStarted == 1.0;
        playBlock();
        if (pastTheHead) {
            for (int k = 0; k < kBlock; ++k) {
                silentWhileMissing += std::fabs(lateMix[k]);
                soundingOnTime += std::fabs(onTimeMix[k]);
            }
        }
    }
    EXPECT_TRUE(pastBufferMissing(*late.guitarNote->samples[late.take]));
    EXPECT_EQ(silentWhileMissing, 0.0);
    EXPECT_GT(soundingOnTime, 0.0);

    stalled.release();
    ASSERT_TRUE(engine->poly.pastBufferLoader.waitForLoads(20000));
    EXPECT_EQ(late.position, onTime.position);
    int differing = 0;
    double sounding = 0.0;
    for (int block = 0; block < 100; ++block) {
        playBlock();
        for (int k = 0; k < kBlock; ++k) {
            differing += lateMix[k] != onTimeMix[k];
            sounding += std::fabs(lateMix[k]);
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(sounding, 0.0);
    EXPECT_EQ(late.position, onTime.position);
}

} // namespace
