#include "common/StateClass.h"
#include "engine/SampleLibrary.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Thread.h"
#include "tests/engine/SampleFolderFixture.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kFileBytes = 600000;
constexpr int kDataFrames = (kFileBytes - 46) / 2;
constexpr int kTailFrames = kFileBytes / 2 - 95000; // from the head's middle frame to the file's end

// Stops every load before it reads a file: a thread of its own holds the sample library's lock
// until released, and at the latest after a few seconds, so that a note start that waited for
// its load would come back with the load done.
class StalledLoads {
public:
    StalledLoads() {
        holder = std::thread([this] {
            std::lock_guard<std::mutex> library(sampleLibraryMutex());
            std::unique_lock<std::mutex> lock(mutex);
            held = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(3), [this] { return released; });
        });
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return held; });
    }
    ~StalledLoads() { release(); }
    StalledLoads(const StalledLoads&) = delete;
    StalledLoads& operator=(const StalledLoads&) = delete;

    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
        if (holder.joinable()) {
            holder.join();
        }
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    std::thread holder;
};

// Notes on recordings whose heads are full (strings 6 to 4, frets 0 to 5): the first note of
// each asks for its tail.
class TailRequest : public SampleLibraryTest {
protected:
    void SetUp() override {
        SampleLibraryTest::SetUp();
        for (int take = 0; take < 2; ++take) {
            for (int string = 0; string < 3; ++string) {
                for (int k = 0; k < 3; ++k) {
                    folder.writeString(take, string * 8 + k, kFileBytes, string * 8 + k);
                }
            }
        }
        build();
    }
    void TearDown() override {
        engine.reset();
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
    void waitForLoads() {
        for (int waited = 0; waited < 5000 && engine->poly.runningLoads.load() != 0; ++waited) {
            os::sleepMs(1);
        }
        ASSERT_EQ(engine->poly.runningLoads.load(), 0);
    }

    StateClass state;
    std::unique_ptr<SkarvoldeMaster> engine;
};

TEST_F(TailRequest, NotesStartWhileTheirTailsAreStillLoading) {
    struct Case {
        const char* name;
        std::function<void(SkarvoldeMaster&)> start;
        int notes;
    };
    const Case cases[] = {
        {"power chord", [](SkarvoldeMaster& e) { e.addChord(28, 100, 0, 0, 0.0f); }, 3},
        {"single note", [](SkarvoldeMaster& e) { e.addNote(64, 100, 0, 0, 0, 0.0f); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        StalledLoads stalled;
        c.start(*engine);
        // Back in the block with every load still under way; the notes took the first voices.
        ASSERT_EQ(engine->poly.voices[c.notes].active, 0);
        EXPECT_EQ(engine->poly.runningLoads.load(), c.notes);
        for (int voice = 0; voice < c.notes; ++voice) {
            ASSERT_EQ(engine->poly.voices[voice].active, 1) << "voice " << voice;
            EXPECT_TRUE(pastBufferMissing(recordOf(voice))) << "voice " << voice;
        }
        stalled.release();
        waitForLoads();
        for (int voice = 0; voice < c.notes; ++voice) {
            ASSERT_FALSE(pastBufferMissing(recordOf(voice))) << "voice " << voice;
            EXPECT_EQ(pastBufferView(recordOf(voice)).frames, kTailFrames);
        }
    }
}

TEST_F(TailRequest, AHeldNoteSoundsToTheEndOfItsRecording) {
    const int voice = engine->addNote(64, 100, 0, 0, 0, 0.0f);
    ASSERT_EQ(voice, 0);
    waitForLoads();
    const GuitarVoice& v = engine->poly.voices[voice];
    double lastSounding = -1.0;
    int longestGap = 0; // silent samples between two sounding ones
    int silence = 0;
    for (int n = 0; n < kDataFrames + 1000 && v.active != 0; ++n) {
        const double position = v.position;
        const double mix = engine->getSampleMix(0, 0, 0, 0.0f, 0.4);
        engine->stepStepper(0);
        if (mix != 0.0) {
            lastSounding = position;
            longestGap = std::max(longestGap, silence);
            silence = 0;
        } else {
            ++silence;
        }
    }
    // Its last sound reads the file's last frame (the buffer's last 23 frames are not in the file),
    // and it plays without a break up to there.
    EXPECT_GE(lastSounding, kDataFrames - 2);
    EXPECT_LT(lastSounding, kDataFrames);
    EXPECT_LE(longestGap, 2);
    EXPECT_EQ(v.state, kVoicePlaying);
    EXPECT_GT(silence, 100); // silent after its end, though the key is still held
}

} // namespace
