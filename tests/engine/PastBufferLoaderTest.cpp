/*
 * Exercises the loading of recording tails on demand: who reads the file, how engines share the
 * buffer and when it is freed. A test writes sample files of chosen sizes first, because an engine
 * learns of its recordings while it is built, then builds engines and asks for tails as a note
 * would. Loads run in the background, so a tail is looked at only after the wait has returned. The
 * buffers in mPastBuffers and the byte count in mSampleMemory are common to the engines, so one
 * engine's load or teardown shows up in what another one sees.
 */
#include "engine/PastBufferLoader.h"
#include "common/StateClass.h"
#include "engine/SampleLibrary.h"
#include "engine/SkarvoldeMaster.h"
#include "tests/engine/SampleFolderFixture.h"
#include "tests/engine/StalledLoads.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// Holds up to three engines that live at once on one sample folder. Whatever a test leaves alive
// is torn down here, so a test may also reset an engine itself.
class PastBufferLoaderTest : public SampleLibraryTest {
protected:
    // The slot number is the order of building, so the tests reach the first engine again as
    // engines[0] to destroy it. There is no bounds check: a fourth call would run past the array.
    SkarvoldeMaster& build() {
        engines[built] = std::make_unique<SkarvoldeMaster>(44100.0f, &state);
        return *engines[built++];
    }
    // Both takes lie in one flat array, so take 1, sample 10 is entry kSampleCount + 10.
    GuitarSample& record(SkarvoldeMaster& engine, int take, int sample) {
        return engine.samples[take * kSampleCount + sample];
    }
    // A failed ASSERT leaves only this helper and the test goes on, so callers still assert that
    // the tail is there before they read its frames.
    void waitForLoads(SkarvoldeMaster& engine) {
        ASSERT_TRUE(engine.poly.pastBufferLoader.waitForLoads(20000));
    }
    // A note's request, and then its load to the end.
    void load(SkarvoldeMaster& engine, int take, GuitarSample* tail, int voice) {
        engine.poly.requestPastBuffer(take, tail, voice);
        waitForLoads(engine);
    }
    // The request fields keep their values after the load has ended. Without this reset,
    // expectNoRequest would see the previous note's numbers.
    void forgetRequest(SkarvoldeMaster& engine) {
        engine.poly.requestTake = engine.poly.requestSample = engine.poly.requestVoice = -1;
    }
    // Call forgetRequest first. The zero wait adds a second proof: it succeeds only if nothing is
    // pending at this moment.
    void expectNoRequest(SkarvoldeMaster& engine) {
        EXPECT_EQ(engine.poly.requestTake, -1);
        EXPECT_EQ(engine.poly.requestSample, -1);
        EXPECT_EQ(engine.poly.requestVoice, -1);
        EXPECT_TRUE(engine.poly.pastBufferLoader.waitForLoads(0));
    }
    // Engines go before the base class cleans up; left to the destructor of the fixture, they
    // would outlive that step. Resetting a slot that is already empty does nothing.
    void TearDown() override {
        for (auto& engine : engines) {
            engine.reset();
        }
        SampleLibraryTest::TearDown();
    }

    // Declared before the engines, which hold its address, so that it is destroyed after them.
    StateClass state;
    std::unique_ptr<SkarvoldeMaster> engines[3];
    int built = 0;
};

} // namespace

TEST_F(PastBufferLoaderTest, FirstNoteLoadsTheTailAndLaterNotesAskNothing) {
    folder.writeString(0, 3, 1000000, 7);
    SkarvoldeMaster& engine = build();
    // Read after the build, so the heads are already counted and any growth from here on is tail
    // memory.
    const int before = mSampleMemory.load();
    GuitarSample& tail = record(engine, 0, 3);

    load(engine, 0, &tail, 2);
    EXPECT_EQ(engine.poly.requestTake, 0);
    EXPECT_EQ(engine.poly.requestSample, 3);
    EXPECT_EQ(engine.poly.requestVoice, 2);
    ASSERT_FALSE(pastBufferMissing(tail));
    // From data frame 95000 to the end of the file: 499977 frames of data, then the 23 frames
    // that the header takes from the size.
    const PastBufferView view = pastBufferView(tail);
    ASSERT_EQ(view.frames, 405000);
    EXPECT_EQ(view.buffer, mPastBuffers[0][3]);
    EXPECT_EQ(view.buffer[0], frameValue(7, 95000));
    EXPECT_EQ(view.buffer[404976], frameValue(7, 499976));
    EXPECT_EQ(view.buffer[404977], 0);
    EXPECT_EQ(view.buffer[404999], 0);
    // 1000000 / 2 - 95000 = 405000 frames of two bytes each, 810000 bytes.
    EXPECT_EQ(mSampleMemory.load(), before + 810000);

    forgetRequest(engine);
    // Voice 4 differs from the first note's voice 2, but a tail that is present must stop the
    // request before any field is written.
    engine.poly.requestPastBuffer(0, &tail, 4);
    expectNoRequest(engine);
    EXPECT_EQ(mSampleMemory.load(), before + 810000);
}

// Four voices ask for one tail before anyone waits. Depending on timing, the later requests meet a
// load that is waiting, running or finished, and ten rounds give these orders a chance to occur.
TEST_F(PastBufferLoaderTest, NotesInQuickSuccessionReadTheFileOnce) {
    folder.writeString(1, 10, 600000, 3);
    SkarvoldeMaster& engine = build();
    const int before = mSampleMemory.load();
    GuitarSample& tail = record(engine, 1, 10);
    for (int round = 0; round < 10; ++round) {
        for (int voice = 0; voice < 4; ++voice) {
            engine.poly.requestPastBuffer(1, &tail, voice);
        }
        waitForLoads(engine);
        ASSERT_FALSE(pastBufferMissing(tail));
        EXPECT_EQ(pastBufferView(tail).frames, 205000);
        EXPECT_EQ(pastBufferView(tail).buffer, mPastBuffers[1][10]);
        // 205000 frames make 410000 bytes. A second buffer kept for the same tail would add that
        // amount again.
        ASSERT_EQ(mSampleMemory.load(), before + 410000) << "round " << round;
        // Puts the record back to missing so that the next round has to load again; this works
        // because no other engine is alive.
        engine.purgePastBuffers();
        ASSERT_EQ(mSampleMemory.load(), before);
    }
}

TEST_F(PastBufferLoaderTest, SecondEngineTakesTheLoadedBufferOver) {
    folder.writeString(0, 20, 700000, 4);
    SkarvoldeMaster& first = build();
    load(first, 0, &record(first, 0, 20), 0);
    const PastBufferView loaded = pastBufferView(record(first, 0, 20));
    ASSERT_EQ(loaded.frames, 255000);
    const int memory = mSampleMemory.load();

    // Larger and with other frames: a second engine that read the file would see both.
    folder.writeString(0, 20, 900000, 8);
    SkarvoldeMaster& second = build();
    load(second, 0, &record(second, 0, 20), 6);
    const PastBufferView taken = pastBufferView(record(second, 0, 20));
    EXPECT_EQ(taken.buffer, loaded.buffer);
    EXPECT_EQ(taken.frames, 255000);
    EXPECT_EQ(taken.buffer[0], frameValue(4, 95000));
    // The reading dates from before the second engine was built, so neither building it nor its
    // request may have added memory.
    EXPECT_EQ(mSampleMemory.load(), memory);

    // The last engine frees the tail that both held.
    engines[0].reset();
    EXPECT_EQ(mSampleMemory.load(), memory);
    engines[1].reset();
    EXPECT_EQ(mSampleMemory.load(), 0);
    EXPECT_EQ(mPastBuffers[0][20], nullptr);
}

TEST_F(PastBufferLoaderTest, LastEngineFreesTailsLoadedForEnginesGoneBefore) {
    folder.writeString(1, 44, 500000, 1);
    SkarvoldeMaster& first = build();
    // The second engine never asks for the tail, yet as the last one alive it has to free it.
    build();
    const int before = mSampleMemory.load();
    load(first, 1, &record(first, 1, 44), 0);
    engines[0].reset();
    EXPECT_NE(mPastBuffers[1][44], nullptr);
    EXPECT_EQ(mSampleMemory.load(), before + 2 * 155000);
    engines[1].reset();
    EXPECT_EQ(mPastBuffers[1][44], nullptr);
    EXPECT_EQ(mSampleMemory.load(), 0);
}

TEST_F(PastBufferLoaderTest, TailLengthFollowsTheFileSize) {
    // frames = size / 2 - 95000, of which the file holds (size - 46) / 2 - 95000.
    struct Case {
        int sample;
        int bytes;
        int frames;
        int fromFile;
    };
    // The sizes start at 380000, which counts as exactly the head's 190000 frames and is the
    // smallest that gets a tail. Odd sizes sit next to even ones because halving drops the odd
    // byte: 380002 and 380003 both give 190001 - 95000 = 95001 frames.
    const Case cases[] = {{30, 380000, 95000, 94977}, {31, 380001, 95000, 94977},  {32, 380002, 95001, 94978},
                          {33, 380003, 95001, 94978}, {34, 380044, 95022, 94999},  {35, 380045, 95022, 94999},
                          {36, 380046, 95023, 95000}, {37, 600001, 205000, 204977}};
    for (const Case& c : cases) {
        folder.writeString(1, c.sample, c.bytes, c.sample);
    }
    SkarvoldeMaster& engine = build();
    const int before = mSampleMemory.load();
    // Tails of earlier cases stay loaded, so the expected total grows from case to case.
    int expected = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        GuitarSample& tail = record(engine, 1, c.sample);
        EXPECT_EQ(tail.headFrames, 190000);
        load(engine, 1, &tail, 0);
        ASSERT_FALSE(pastBufferMissing(tail));
        const PastBufferView view = pastBufferView(tail);
        ASSERT_EQ(view.frames, c.frames);
        ASSERT_NE(view.buffer, nullptr);
        // An odd size ends in the low byte of one more frame.
        const auto expectedFrame = [&](int entry) -> int16_t {
            const int16_t frame = frameValue(c.sample, 95000 + entry);
            if (entry < c.fromFile) {
                return frame;
            }
            // With 380001 bytes, 379955 follow the header: 189977 whole frames and one byte. That
            // byte becomes the low half of entry 94977, its high half is zero, and the entries
            // after it are zero.
            return entry == c.fromFile && c.bytes % 2 == 1 ? static_cast<int16_t>(frame & 0xFF) : 0;
        };
        // Mismatches are counted, so a bad tail gives one failure instead of up to 205000.
        int wrong = 0;
        for (int entry = 0; entry < view.frames; ++entry) {
            wrong += view.buffer[entry] != expectedFrame(entry);
        }
        EXPECT_EQ(wrong, 0);
        expected += 2 * c.frames;
        EXPECT_EQ(mSampleMemory.load(), expected);
        forgetRequest(engine);
        engine.poly.requestPastBuffer(1, &tail, 0);
        expectNoRequest(engine);
    }
}

TEST_F(PastBufferLoaderTest, ShortOrMissingHeadsNeverAsk) {
    folder.writeString(0, 40, 379999, 1); // 189999 frames: the recording ends within its head
    folder.writeString(0, 41, 1000, 2);
    SkarvoldeMaster& engine = build();
    const int before = mSampleMemory.load();
    // Sample 40 is one frame short of a full head, 41 is far shorter, and 42 has no file at all.
    for (int sample : {40, 41, 42}) {
        forgetRequest(engine);
        engine.poly.requestPastBuffer(0, &record(engine, 0, sample), 0);
        expectNoRequest(engine);
        EXPECT_TRUE(pastBufferMissing(record(engine, 0, sample)));
    }
    // A null record must be tolerated as well and leave nothing pending.
    engine.poly.requestPastBuffer(0, nullptr, 0);
    EXPECT_TRUE(engine.poly.pastBufferLoader.waitForLoads(0));
    EXPECT_EQ(mSampleMemory.load(), before);
}

TEST_F(PastBufferLoaderTest, AfterThePurgeTheNextNoteReadsTheFileAgain) {
    folder.writeString(0, 5, 800000, 1);
    SkarvoldeMaster& engine = build();
    const int before = mSampleMemory.load();
    GuitarSample& tail = record(engine, 0, 5);
    load(engine, 0, &tail, 0);
    ASSERT_EQ(mSampleMemory.load(), before + 2 * 305000);

    engine.purgePastBuffers();
    EXPECT_TRUE(pastBufferMissing(tail));
    EXPECT_EQ(pastBufferView(tail).frames, 0);
    EXPECT_EQ(pastBufferView(tail).buffer, nullptr);
    EXPECT_EQ(mPastBuffers[0][5], nullptr);
    EXPECT_EQ(mSampleMemory.load(), before);
    EXPECT_NE(engine.samples[5].head, nullptr); // heads stay

    // Same size but other content: the memory total cannot tell the two files apart, so the first
    // frame has to show that the file was read again.
    folder.writeString(0, 5, 800000, 2);
    load(engine, 0, &tail, 0);
    ASSERT_FALSE(pastBufferMissing(tail));
    EXPECT_EQ(pastBufferView(tail).buffer[0], frameValue(2, 95000));
    EXPECT_EQ(mSampleMemory.load(), before + 2 * 305000);
}

TEST_F(PastBufferLoaderTest, PurgeFreesNothingWhileAnotherEngineLives) {
    folder.writeString(1, 7, 500000, 1);
    SkarvoldeMaster& first = build();
    load(first, 1, &record(first, 1, 7), 0);
    const int memory = mSampleMemory.load();
    SkarvoldeMaster& second = build();
    load(second, 1, &record(second, 1, 7), 0);

    // Both records point to the same buffer. Freeing it for the first engine would leave the
    // second one playing from released memory.
    first.purgePastBuffers();
    EXPECT_FALSE(pastBufferMissing(record(first, 1, 7)));
    EXPECT_EQ(pastBufferView(record(second, 1, 7)).buffer, mPastBuffers[1][7]);
    EXPECT_EQ(mSampleMemory.load(), memory);
}

TEST_F(PastBufferLoaderTest, TeardownStopsItsLoadersWhileTheirLoadsRun) {
    for (int sample = 0; sample < 8; ++sample) {
        folder.writeString(0, sample, 1000000, sample);
    }
    SkarvoldeMaster& engine = build();
    for (int sample = 0; sample < 8; ++sample) {
        // No wait follows, so the teardown meets loads in different stages. It must not return
        // while a loader can still store a buffer, or the checks below would find memory in use.
        engine.poly.requestPastBuffer(0, &record(engine, 0, sample), sample);
    }
    // The loads under way end first; those not begun are dropped with the engine.
    engines[0].reset();
    EXPECT_EQ(mSampleMemory.load(), 0);
    for (int sample = 0; sample < 8; ++sample) {
        EXPECT_EQ(mPastBuffers[0][sample], nullptr);
    }
}

TEST_F(PastBufferLoaderTest, EnginesAskingForTheSameTailAtOnceShareOneRead) {
    folder.writeString(1, 30, 500000, 1);
    SkarvoldeMaster& first = build();
    SkarvoldeMaster& second = build();
    const int before = mSampleMemory.load();
    {
        // Both requests go out while this object lives. Its scope closes before the waits, which
        // need the loads to go on.
        StalledLoads stalled;
        first.poly.requestPastBuffer(1, &record(first, 1, 30), 0);
        second.poly.requestPastBuffer(1, &record(second, 1, 30), 0);
    }
    waitForLoads(first);
    waitForLoads(second);
    ASSERT_FALSE(pastBufferMissing(record(first, 1, 30)));
    ASSERT_FALSE(pastBufferMissing(record(second, 1, 30)));
    EXPECT_EQ(pastBufferView(record(first, 1, 30)).buffer, mPastBuffers[1][30]);
    EXPECT_EQ(pastBufferView(record(second, 1, 30)).buffer, mPastBuffers[1][30]);
    EXPECT_EQ(pastBufferView(record(second, 1, 30)).frames, 155000);
    // One tail of 155000 frames is counted once, although two engines hold it.
    EXPECT_EQ(mSampleMemory.load(), before + 2 * 155000);
    // The entry is shared between the loaders of all engines, so it is read under the library's
    // lock; it must be 0 once both loads have ended.
    std::lock_guard<std::mutex> lock(sampleLibraryMutex());
    EXPECT_EQ(myMutex[1][30][0], 0);
}

TEST_F(PastBufferLoaderTest, FileGoneOrShrunkSinceConstructionLoadsNothing) {
    folder.writeString(0, 9, 500000, 1);
    folder.writeString(0, 10, 500000, 2);
    SkarvoldeMaster& engine = build();
    const int before = mSampleMemory.load();
    fs::remove(folder.stringFile(0, 9));
    folder.writeString(0, 10, 1000, 2);
    // Not waited for on its own: the wait inside the next load covers everything pending in this
    // engine's loader. The shrunken file has 500 frames and ends long before frame 95000.
    engine.poly.requestPastBuffer(0, &record(engine, 0, 9), 0);
    load(engine, 0, &record(engine, 0, 10), 0);
    EXPECT_TRUE(pastBufferMissing(record(engine, 0, 9)));
    EXPECT_TRUE(pastBufferMissing(record(engine, 0, 10)));
    EXPECT_EQ(mSampleMemory.load(), before);

    // Back again: the next note loads it.
    folder.writeString(0, 9, 500000, 1);
    // A failed load must leave the record missing and open to new requests, or this note would get
    // no tail.
    load(engine, 0, &record(engine, 0, 9), 0);
    EXPECT_EQ(pastBufferView(record(engine, 0, 9)).frames, 155000);
}

TEST_F(PastBufferLoaderTest, LoaderIgnoresRequestsOutsideItsFlags) {
    folder.writeString(0, 0, 500000, 1);
    SkarvoldeMaster& engine = build();
    const int before = mSampleMemory.load();
    struct Request {
        int take;
        int sample;
        int voice;
    };
    // Each entry breaks one limit only, just above or just below its range. Take 0, sample 0 has a
    // real file, so a request let through with a bad voice would load a tail and show up below.
    const Request outside[] = {{2, 0, 0},  {0, 48, 0}, {0, 0, kVoiceCount},
                               {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (const Request& request : outside) {
        // Calls the loader directly, because requestPastBuffer works from a sample record and
        // takes no sample number.
        engine.poly.pastBufferLoader.request(request.take, request.sample, request.voice);
        EXPECT_TRUE(engine.poly.pastBufferLoader.waitForLoads(0));
    }
    EXPECT_TRUE(pastBufferMissing(record(engine, 0, 0)));
    EXPECT_EQ(mSampleMemory.load(), before);
}
