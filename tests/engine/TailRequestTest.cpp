#include "common/StateClass.h"
#include "engine/SampleLibrary.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Thread.h"
#include "tests/engine/SampleFolderFixture.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace {

// Notes on a recording whose head is full: chord notes wait for its tail, single notes do not.
class TailRequest : public SampleLibraryTest {
protected:
    void SetUp() override {
        SampleLibraryTest::SetUp();
        for (int take = 0; take < 2; ++take) {
            folder.writeString(take, 0, 400000, take); // string 6, open: a tail of 10000 frames
        }
        engine = std::make_unique<SkarvoldeMaster>(44100.0f, &state);
    }
    void TearDown() override {
        engine.reset();
        SampleLibraryTest::TearDown();
    }
    GuitarSample& recordOf(int voice) {
        const GuitarVoice& v = engine->poly.voices[voice];
        return *v.guitarNote->samples[v.take];
    }

    StateClass state;
    std::unique_ptr<SkarvoldeMaster> engine;
};

TEST_F(TailRequest, AChordNoteStartsWithItsTailLoaded) {
    engine->addChord(28, 100, 0, 0, 0.0f); // the root on string 6, open
    ASSERT_EQ(engine->poly.voices[0].note, 28);
    EXPECT_FALSE(pastBufferMissing(recordOf(0)));
    EXPECT_EQ(recordOf(0).pastFrames, 10000);
    EXPECT_EQ(engine->poly.loaderThread, nullptr);
}

TEST_F(TailRequest, ASingleNoteDoesNotWaitForItsTail) {
    std::unique_lock<std::mutex> held(sampleLibraryMutex()); // the loader cannot finish meanwhile
    const auto before = std::chrono::steady_clock::now();
    const int voice = engine->addNote(64, 100, 0, 0, 0, 0.0f);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    ASSERT_EQ(voice, 0);
    EXPECT_TRUE(pastBufferMissing(recordOf(voice)));
    EXPECT_EQ(engine->poly.voices[voice].active, 1);
    EXPECT_LT(took, 2.5); // far from the chord notes' 5 s wait
    held.unlock();
    for (int waited = 0; waited < 500 && pastBufferMissing(recordOf(voice)); ++waited) {
        os::sleepMs(10);
    }
    EXPECT_FALSE(pastBufferMissing(recordOf(voice)));
}

} // namespace
