/*
 * Checks how engines load sample heads from a folder of generated files, share them and free them.
 * A test writes files through the fixture's folder, builds engines, then compares their records
 * with the process-wide head table and the byte and engine counters. String heads are held once
 * for all living engines, while palm samples are held once per engine, so the expected byte totals
 * reveal who loaded what. Since those globals outlast a single engine, files must be in place
 * before the build that is meant to read them, and the order in which engines are reset is part of
 * what is tested.
 */
#include "engine/SampleLibrary.h"
#include "common/StateClass.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/SamplesFolder.h"
#include "tests/engine/SampleFolderFixture.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The engine keeps the pointer to the state, so the state must outlive it. The tests declare the
// state first, and locals are destroyed in reverse order.
std::unique_ptr<SkarvoldeMaster> buildEngine(StateClass& state, float sampleRate = 44100.0f) {
    return std::make_unique<SkarvoldeMaster>(sampleRate, &state);
}

// Holds only once the last engine is gone, because a living engine keeps the shared table filled.
void expectNoHeadsLoaded() {
    for (int take = 0; take < kTakeCount; ++take) {
        for (int sample = 0; sample < kSampleCount; ++sample) {
            EXPECT_EQ(mSampleHeads[take][sample], nullptr) << take << " " << sample;
        }
    }
}

} // namespace

// The byte counter separates the two kinds of ownership: a second engine adds its palm bytes and
// nothing for the strings.
TEST_F(SampleLibraryTest, SecondEngineSharesTheHeadsAndHoldsOnlyItsPalmSamples) {
    folder.writeString(0, 0, 400000, 1);
    folder.writeString(1, 47, 1000, 2);
    folder.write("palm_down.wav", 2046, 3);
    folder.write("palm_up.wav", 1046, 4);
    // Sizes count 2 bytes per frame. The 400000-byte file would give 200000 frames but is cut to
    // 190000; the 1000-byte file gives 500.
    const int heads = 2 * (190000 + 500);
    // Half of each file size, header bytes included: 2046 / 2 = 1023 and 1046 / 2 = 523.
    const int palms = 2 * (1023 + 523);
    StateClass state;
    auto first = buildEngine(state);
    EXPECT_EQ(mSampleMemory.load(), heads + palms);

    // Same sizes, other frames: a second engine that read the files would hold these.
    folder.writeString(0, 0, 400000, 9);
    folder.writeString(1, 47, 1000, 9);
    auto second = buildEngine(state);
    EXPECT_EQ(mMasterCount.load(), 2);
    EXPECT_EQ(mSampleMemory.load(), heads + 2 * palms);
    for (int record = 0; record < 96; ++record) {
        EXPECT_EQ(second->samples[record].head, first->samples[record].head) << record;
        EXPECT_EQ(second->samples[record].headFrames, first->samples[record].headFrames) << record;
    }
    // Seed 1 is the content from before the rewrite, so the second engine took the loaded head and
    // not the file.
    EXPECT_EQ(second->samples[0].head[0], frameValue(1, 0));
    EXPECT_NE(second->samples[kPalmDownRecord].head, first->samples[kPalmDownRecord].head);

    // The engine that loaded the heads goes first. They must survive it, as the second engine
    // still points to them; only one set of palm bytes is given back.
    first.reset();
    EXPECT_EQ(mMasterCount.load(), 1);
    EXPECT_EQ(mSampleMemory.load(), heads + palms);
    EXPECT_EQ(mSampleHeads[0][0], second->samples[0].head);
    EXPECT_EQ(second->samples[0].head[189999], frameValue(1, 189999));
    EXPECT_EQ(second->samples[kPalmUpRecord].head[499], frameValue(4, 499));

    second.reset();
    EXPECT_EQ(mMasterCount.load(), 0);
    EXPECT_EQ(mSampleMemory.load(), 0);
    expectNoHeadsLoaded();
}

// The frame count is half the whole file size, yet the data starts after the 46 header bytes, so
// the last 23 or so frames of an uncut head have no data and stay zero. For 1000 bytes that is 500
// frames, of which (1000 - 46) / 2 = 477 come from the file.
TEST_F(SampleLibraryTest, FrameCountsFollowTheFileSize) {
    struct Case {
        const char* what;
        int sample;
        long bytes;     // -1: no file, -2: a folder of the file's name
        int frames;     // headFrames
        int fileFrames; // frames wholly in the file; the rest are zero
    };
    const Case cases[] = {
        {"400000 bytes", 0, 400000, 190000, 190000},
        {"1000 bytes", 1, 1000, 500, 477},
        {"odd 1001 bytes", 2, 1001, 500, 477},
        {"longer than a head", 3, 1000000, 190000, 190000},
        {"header only", 4, 46, 23, 0},
        {"shorter than the header", 5, 31, 15, 0},
        {"empty", 6, 0, 0, 0},
        {"missing", 7, -1, 0, 0},
        {"folder named like the file", 8, -2, 0, 0},
    };
    int expectedMemory = 0;
    for (const Case& c : cases) {
        if (c.bytes == -2) {
            fs::create_directories(folder.stringFile(0, c.sample));
        } else if (c.bytes >= 0) {
            // The sample number doubles as the seed, so a head stored under the wrong sample shows
            // up as wrong frames.
            folder.writeString(0, c.sample, static_cast<std::size_t>(c.bytes), c.sample);
        }
        // Whole frames are counted: the 1001-byte file adds 1000 bytes, and a missing file or a
        // folder adds none.
        expectedMemory += 2 * c.frames;
    }
    folder.write("palm_down.wav", 1000046, 40); // a palm sample has no head limit
    expectedMemory += 2 * 500023;

    StateClass state;
    auto engine = buildEngine(state);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GuitarSample& record = engine->samples[c.sample];
        EXPECT_EQ(record.take, 0);
        EXPECT_EQ(record.index, c.sample);
        EXPECT_EQ(record.headMissing, 0);
        EXPECT_EQ(record.headFrames, c.frames);
        EXPECT_TRUE(pastBufferMissing(record));
        if (c.bytes < 0) {
            EXPECT_EQ(record.head, nullptr);
            continue;
        }
        // An empty file still gets a head pointer, with 0 frames, whereas a missing file or a
        // folder leaves it null.
        ASSERT_NE(record.head, nullptr);
        EXPECT_EQ(record.head, mSampleHeads[0][c.sample]);
        for (int frame = 0; frame < c.frames; ++frame) {
            const int16_t expected = frame < c.fileFrames ? frameValue(c.sample, frame) : 0;
            // With 1001 bytes, 955 follow the header: 954 fill frames 0 to 476, and the last one
            // lands in frame 477. The size condition keeps out the 31-byte file, which is odd too
            // but ends inside the header.
            if (frame == c.fileFrames && c.bytes > kSampleDataOffset && c.bytes % 2 == 1) {
                // The odd last byte is the low half of a frame whose high half the file lacks.
                EXPECT_EQ(record.head[frame], frameValue(c.sample, frame) & 0xFF);
                continue;
            }
            // Stops at the first wrong frame; a non-fatal check could report up to 190000 of them.
            ASSERT_EQ(record.head[frame], expected) << "frame " << frame;
        }
    }
    const GuitarSample& palmDown = engine->samples[kPalmDownRecord];
    // 1000046 / 2 = 500023 frames, far above the 190000 of a string head. The file's data ends
    // with frame 499999, and the 23 frames after it are zero.
    EXPECT_EQ(palmDown.headFrames, 500023);
    EXPECT_EQ(palmDown.head[499999], frameValue(40, 499999));
    EXPECT_EQ(palmDown.head[500000], 0);
    const GuitarSample& palmUp = engine->samples[kPalmUpRecord];
    EXPECT_EQ(palmUp.index, 1);
    EXPECT_EQ(palmUp.headMissing, 0);
    EXPECT_EQ(palmUp.headFrames, 0);
    EXPECT_EQ(palmUp.head, nullptr);
    EXPECT_EQ(mSampleMemory.load(), expectedMemory);
}

// The size is known even when the content can't be read, so the record keeps its 1023 frames, all
// silent. Fixture frames are never 0, so a successful read could not pass for this.
TEST_F(SampleLibraryTest, UnreadableFileGivesZerosOfItsSize) {
    folder.writeString(1, 3, 2046, 5);
    UnreadableFile locked(folder.stringFile(1, 3));
    if (!locked.unreadable()) {
        GTEST_SKIP() << "this user reads every file";
    }
    StateClass state;
    auto engine = buildEngine(state);
    // Records of the second take follow the 48 of the first.
    const GuitarSample& record = engine->samples[48 + 3];
    ASSERT_EQ(record.headFrames, 1023);
    ASSERT_NE(record.head, nullptr);
    for (int frame = 0; frame < record.headFrames; ++frame) {
        ASSERT_EQ(record.head[frame], 0) << frame;
    }
}

TEST_F(SampleLibraryTest, PathsJoinFolderSoSampAndTheFileName) {
    const std::string separator(1, os::kPathSeparator);
    char path[kSamplePathBytes];
    ASSERT_TRUE(stringSamplePath(path, "", 0, 0));
    EXPECT_EQ(std::string(path), separator + "so_samp" + separator + "O_E06_1.wav");
    // The sample comes before the take here, the reverse of writeString. The take counts from 0,
    // but its suffix in the file name counts from 1.
    ASSERT_TRUE(stringSamplePath(path, "lib", 47, 1));
    EXPECT_EQ(std::string(path), "lib" + separator + "so_samp" + separator + "O_FSS1_2.wav");
    ASSERT_TRUE(samplePath(path, "lib", "palm_up.wav"));
    EXPECT_EQ(std::string(path), "lib" + separator + "so_samp" + separator + "palm_up.wav");
    // The longest folder text that leaves room for the terminating zero; the path buffer must hold
    // it plus the longest tail.
    const std::string longest(os::kSamplesFolderBytes - 1, 'x');
    ASSERT_TRUE(stringSamplePath(path, longest.c_str(), 39, 1));
    EXPECT_EQ(std::string(path), longest + separator + "so_samp" + separator + "O_CSS2_2.wav");
    // Sample 48 and take 2 are each one past the end. A refused call must not leave the earlier
    // path in the buffer.
    EXPECT_FALSE(stringSamplePath(path, "lib", 48, 0));
    EXPECT_FALSE(stringSamplePath(path, "lib", 0, 2));
    EXPECT_STREQ(path, "");

    setSamplesFolderSetting("");
    StateClass state;
    auto engine = buildEngine(state);
    EXPECT_STREQ(engine->poly.samplesFolder, "");
}

TEST_F(SampleLibraryTest, ConstructionKeepsBuiltInValuesAndFillsTheFretboard) {
    StateClass state;
    auto engine = buildEngine(state, 48000.0f);
    EXPECT_EQ(engine->sampleRate, 48000.0f);
    // 44100 / 48000 = 0.91875: a 44.1 kHz recording advances by less than one frame per output
    // sample.
    EXPECT_EQ(engine->rateRatio, 0.91875f);
    EXPECT_EQ(engine->state, &state);
    EXPECT_STREQ(engine->poly.samplesFolder, folder.root().c_str());
    // No parameter is pushed by building an engine.
    EXPECT_EQ(engine->release, 0.0);
    // The double holds a widened float, so comparing it with the plain double 0.12 would fail.
    EXPECT_EQ(engine->strum, static_cast<double>(0.12f));
    EXPECT_EQ(engine->portamento, static_cast<double>(0.4f));
    EXPECT_EQ(engine->gain, 0.0f);
    EXPECT_EQ(engine->attack, 0.0f);
    EXPECT_EQ(engine->equalizer->bands->lowGain, 1.0);
    EXPECT_EQ(engine->equalizer->bands->midGain, 1.0);
    EXPECT_EQ(engine->equalizer->bands->highGain, 1.0);
    EXPECT_EQ(engine->pitchBend, 0.0f);
    EXPECT_EQ(engine->modWheel, 1.0f);
    EXPECT_EQ(engine->poly.samples, engine->samples);
    EXPECT_EQ(engine->poly.lastNoteTick, -1);
    EXPECT_TRUE(engine->poly.pastBufferLoader.waitForLoads(0));

    struct Entry {
        int entry;
        double semitones;
        int stringIndex;
        int record;
    };
    // Each recording serves two neighbouring entries, the second one semitone up, and 16 entries
    // make a string. Entry 95 gives 95 % 2 = 1 semitone, string 95 / 16 = 5 and record 95 / 2 =
    // 47.
    const Entry entries[] = {{0, 0, 0, 0},  {1, 1, 0, 0},  {2, 0, 0, 1},
                             {15, 1, 0, 7}, {16, 0, 1, 8}, {95, 1, 5, 47}};
    for (int block = 0; block < 2; ++block) {
        for (const Entry& e : entries) {
            const GuitarNote& note = engine->guitarNotes[block][e.entry];
            EXPECT_EQ(note.semitones, e.semitones) << e.entry;
            EXPECT_EQ(note.stringIndex, e.stringIndex) << e.entry;
            EXPECT_EQ(note.samples[0], &engine->samples[e.record]) << e.entry;
            EXPECT_EQ(note.samples[1], &engine->samples[48 + e.record]) << e.entry;
            EXPECT_EQ(note.samples[2], nullptr) << e.entry;
        }
        // Entries past the 6 * 16 = 96 playable ones are marked by string -1 and have no
        // recording.
        for (int entry = 96; entry < kFretboardEntries; ++entry) {
            EXPECT_EQ(engine->guitarNotes[block][entry].stringIndex, -1);
            EXPECT_EQ(engine->guitarNotes[block][entry].samples[0], nullptr);
        }
    }
    // Palm recordings sit in slot 2, which string notes leave null; slots 0 and 1 hold a string
    // note's two takes.
    EXPECT_EQ(engine->palmNotes[0].samples[2], &engine->samples[kPalmDownRecord]);
    EXPECT_EQ(engine->palmNotes[1].samples[2], &engine->samples[kPalmUpRecord]);
    EXPECT_EQ(engine->palmNotes[1].samples[0], nullptr);
    EXPECT_EQ(engine->palmNotes[1].stringIndex, 0);
}

// The frame count of a later engine depends on both its own look at the file and the size of the
// head already loaded.
TEST_F(SampleLibraryTest, SharedHeadIsNeverReadBeyondWhatItHolds) {
    folder.writeString(0, 12, 1000, 1);
    StateClass state;
    auto first = buildEngine(state);
    EXPECT_EQ(first->samples[12].headFrames, 500);

    // The file grows: the shared head still holds 500 frames.
    folder.writeString(0, 12, 400000, 2);
    // The grown file alone would allow 190000 frames, which would run far past the 500 allocated.
    auto second = buildEngine(state);
    EXPECT_EQ(second->samples[12].head, first->samples[12].head);
    EXPECT_EQ(second->samples[12].headFrames, 500);

    // The file goes: nothing to play, and the last engine still frees what the first one loaded.
    fs::remove(folder.stringFile(0, 12));
    auto third = buildEngine(state);
    EXPECT_EQ(third->samples[12].headFrames, 0);
    first.reset();
    second.reset();
    // The 500 shared frames stay counted although the remaining engine plays none of them; its
    // reset must still free them.
    EXPECT_EQ(mSampleMemory.load(), 1000);
    third.reset();
    EXPECT_EQ(mSampleMemory.load(), 0);
    expectNoHeadsLoaded();
}

TEST_F(SampleLibraryTest, EnginesBuiltAtOnceReadEachHeadOnce) {
    for (int sample = 0; sample < kSampleCount; sample += 5) {
        folder.writeString(sample % 2, sample, 400000, sample);
    }
    folder.write("palm_up.wav", 4046, 1);
    StateClass state;
    // Sized before the threads start, so the captured references stay valid and each thread writes
    // only its own slot.
    std::vector<std::unique_ptr<SkarvoldeMaster>> engines(4);
    std::vector<std::thread> builders;
    for (auto& engine : engines) {
        builders.emplace_back([&engine, &state] { engine = buildEngine(state); });
    }
    for (std::thread& builder : builders) {
        builder.join();
    }
    // Samples 0, 5, ... 45 make 10 heads of 190000 frames. A head loaded twice would push the
    // total above this, while the 4046 palm bytes are expected once per engine.
    const int heads = 10 * 2 * 190000;
    EXPECT_EQ(mSampleMemory.load(), heads + 4 * 4046);
    for (const auto& engine : engines) {
        for (int sample = 0; sample < kSampleCount; sample += 5) {
            EXPECT_EQ(engine->samples[(sample % 2) * 48 + sample].head, mSampleHeads[sample % 2][sample]);
        }
    }
}
