/*
 * Drives audio blocks through the instrument's process calls and checks both the output and the
 * state left behind. A fake clock stands still at a fixed tick, so a test makes the instrument
 * idle by moving lastActivityTick back instead of waiting. Voices are started directly on the
 * engine from a shared recording, without note events. The tests then compare voice positions, the
 * note queue, past buffers, the sound flag and the room delay with what a rendered, idle or
 * suspended block should leave.
 */
#include "editor/Gui.h"
#include "engine/SampleLibrary.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tests/support/TestVoices.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using testing_support::rampFrame;
using testing_support::Recording;
using testing_support::startVoice;

// Reports a VST version when asked for one and answers 0 to every other request.
intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

// Close to the wrap of the tick counter, so that every idle time below crosses it.
constexpr uint32_t kNow = 100;

struct Block {
    std::vector<float> left;
    std::vector<float> right;
};

// The outputs start at 0.5, so zeros in the result were written by the instrument and not left
// over from a fresh vector.
Block render(SkarvoldeGuitar& instrument, int frames) {
    Block block{std::vector<float>(frames, 0.5f), std::vector<float>(frames, 0.5f)};
    float* outputs[2] = {block.left.data(), block.right.data()};
    instrument.processReplacing(nullptr, outputs, frames);
    return block;
}

// Compares exactly: a silent block must hold zeros, not just very small values. An empty vector
// passes.
bool allZero(const std::vector<float>& samples) {
    for (float sample : samples) {
        if (sample != 0.0f) {
            return false;
        }
    }
    return true;
}

// Ignores residues up to 1e-6, so this is not the exact opposite of allZero: a block of tiny
// values is neither.
bool audible(const std::vector<float>& samples) {
    for (float sample : samples) {
        if (std::fabs(sample) > 1e-6f) {
            return true;
        }
    }
    return false;
}

class AudioBlock : public ::testing::Test {
protected:
    void SetUp() override {
        os::installFakeClock(kNow);
        instrument = makeResumed();
    }
    void TearDown() override {
        // The instrument goes before the fake clock, and also before source, whose address the
        // voices were given. As the later member, source would otherwise be destroyed first.
        instrument.reset();
        os::removeFakeClock();
    }

    static std::unique_ptr<SkarvoldeGuitar> makeResumed() {
        auto made = std::make_unique<SkarvoldeGuitar>(host);
        made->resume();
        return made;
    }

    GuitarVoice& sound(SkarvoldeGuitar& target, int index = 0, int type = kVoiceSoloNote, int mode = -1,
                       double velocity = 120.0) {
        return startVoice(*target.master, index, type, mode, velocity, &source);
    }

    // Attaches a past buffer to one of the engine's records as a loader would.
    static GuitarSample& attachPastBuffer(SkarvoldeGuitar& target, int take, int sample, int frames) {
        // The records lie in one flat array, kSampleCount to a take, so take 1, sample 5 is at
        // kSampleCount + 5.
        GuitarSample& record = target.master->samples[take * kSampleCount + sample];
        storePastBuffer(record, take, sample, new int16_t[frames](), frames);
        return record;
    }

    // All three fields must agree, so a half-cleared record counts as not attached. The purge test
    // therefore also checks each field by itself.
    static bool attached(const GuitarSample& record) {
        return record.pastMissing == 0 && record.pastBuffer != nullptr && record.pastFrames > 0;
    }

    std::unique_ptr<SkarvoldeGuitar> instrument;
    Recording source{40000, rampFrame};
};

} // namespace

TEST_F(AudioBlock, IdleSilenceBeginsAfter30000ms) {
    struct Case {
        uint32_t idle;
        bool silent;
    };
    for (const Case& test : {Case{0, false}, Case{30000, false}, Case{30001, true}, Case{45001, true}}) {
        // The voice starts afresh in each case, so its position counts just this block: 64 if
        // rendered, 0 if idle.
        GuitarVoice& v = sound(*instrument);
        // The subtraction wraps: 100 - 30001 gives 4294937395, and the unsigned difference from
        // kNow is still 30001.
        instrument->lastActivityTick = kNow - test.idle;
        const Block block = render(*instrument, 64);
        EXPECT_EQ(allZero(block.left) && allZero(block.right), test.silent) << test.idle;
        EXPECT_EQ(v.position, test.silent ? 0.0 : 64.0) << "voices advance only in rendered blocks";
        // An idle block must not refresh the tick, or the instrument would leave idleness by
        // itself at the next block.
        EXPECT_EQ(instrument->lastActivityTick, test.silent ? kNow - test.idle : kNow);
    }
}

TEST_F(AudioBlock, FirstIdleBlockClearsSoundActiveAndTheNextRenderedBlockSetsIt) {
    // No voice is started in this test: the flag follows whether blocks are rendered, not whether
    // anything can be heard.
    Gui& gui = *instrument->gui;
    ASSERT_TRUE(gui.soundActive);
    instrument->lastActivityTick = kNow - 30001;
    render(*instrument, 32);
    EXPECT_FALSE(gui.soundActive);
    render(*instrument, 32);
    EXPECT_FALSE(gui.soundActive);
    instrument->lastActivityTick = kNow;
    render(*instrument, 32);
    EXPECT_TRUE(gui.soundActive);
}

TEST_F(AudioBlock, IdlePurgeFreesPastBuffersOfTheOnlyEngine) {
    GuitarSample& record = attachPastBuffer(*instrument, 1, 5, 1000);
    // Read after the attach, so it includes the buffer's 1000 frames of 2 bytes. The count is not
    // the instrument's own, so only differences are compared.
    const int memory = mSampleMemory.load();
    // The limit is strict: at 45000 ms the buffer stays, at 45001 it is freed.
    instrument->lastActivityTick = kNow - 45000;
    render(*instrument, 16);
    EXPECT_TRUE(attached(record));
    instrument->lastActivityTick = kNow - 45001;
    render(*instrument, 16);
    EXPECT_FALSE(attached(record));
    EXPECT_EQ(record.pastMissing, 1);
    EXPECT_EQ(record.pastFrames, 0);
    EXPECT_EQ(record.pastBuffer, nullptr);
    EXPECT_EQ(mPastBuffers[1][5], nullptr);
    EXPECT_EQ(mSampleMemory.load(), memory - 2000);
    render(*instrument, 16); // nothing left to free
    EXPECT_EQ(mSampleMemory.load(), memory - 2000);
}

TEST_F(AudioBlock, NoPurgeWhileAnotherEngineLives) {
    auto second = makeResumed();
    GuitarSample& record = attachPastBuffer(*instrument, 0, 47, 500);
    const int memory = mSampleMemory.load();
    // Both engines are idle far beyond 45000 ms, so only the presence of the second one holds the
    // purge back.
    instrument->lastActivityTick = kNow - 2000000000u;
    second->lastActivityTick = kNow - 2000000000u;
    for (int block = 0; block < 5; ++block) {
        render(*instrument, 16);
        render(*second, 16);
    }
    EXPECT_TRUE(attached(record));
    EXPECT_EQ(mSampleMemory.load(), memory);
    // With one engine left, the next idle block frees the 500 frames, which are 1000 bytes.
    second.reset();
    render(*instrument, 16);
    EXPECT_FALSE(attached(record));
    EXPECT_EQ(mSampleMemory.load(), memory - 1000);
}

TEST_F(AudioBlock, SuspendedBlocksAreSilentAndMoveNothing) {
    GuitarVoice& v = sound(*instrument);
    // The blocks below add up to 5065 frames, so the event would have come due if suspended blocks
    // moved the queue.
    instrument->noteQueue.insert(PendingEvent{300, 0x90, 64, 100});
    instrument->suspend();
    for (int frames : {1, 64, 5000}) {
        const Block block = render(*instrument, frames);
        EXPECT_TRUE(allZero(block.left) && allZero(block.right)) << frames;
    }
    EXPECT_EQ(v.position, 0.0);
    ASSERT_EQ(instrument->noteQueue.size(), 1);
    EXPECT_EQ(instrument->noteQueue.front().offset, 300);
    EXPECT_TRUE(instrument->gui->soundActive);
    // Idle beyond 30000 ms also while suspended.
    instrument->lastActivityTick = kNow - 30001;
    render(*instrument, 8);
    EXPECT_FALSE(instrument->gui->soundActive);
}

TEST_F(AudioBlock, AnyBlockSizeRendersTheSameStreamOnBothOutputs) {
    auto other = makeResumed();
    // Both instruments get the same values and voices in the same order, so that the block sizes
    // are the only difference.
    for (SkarvoldeGuitar* target : {instrument.get(), other.get()}) {
        target->setParameter(kGain, 0.4f);
        target->setParameter(kRoom, 0.3f);
        sound(*target, 0);
        sound(*target, 1, kVoiceMutedSoloNote);
        sound(*target, 2, kVoiceHarmonic);
    }
    // One block larger than the declared block size against many of odd sizes.
    ASSERT_LT(instrument->getBlockSize(), 4097);
    const Block whole = render(*instrument, 4097);
    std::vector<float> pieces;
    // These add up to 4097, the length of the whole block. The two empty blocks must not disturb
    // the stream.
    for (int frames : {0, 1, 7, 0, 64, 1023, 2001, 1001}) {
        const Block block = render(*other, frames);
        EXPECT_EQ(block.left, block.right);
        pieces.insert(pieces.end(), block.left.begin(), block.left.end());
    }
    EXPECT_EQ(whole.left, whole.right);
    EXPECT_EQ(whole.left, pieces);
    EXPECT_TRUE(audible(whole.left));
}

TEST_F(AudioBlock, EmptyOrMissingBuffersAreSafe) {
    sound(*instrument);
    float left[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float right[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float* outputs[2] = {left, right};
    instrument->processReplacing(nullptr, outputs, 0);
    // Zero and negative frame counts must leave the buffers as they are.
    instrument->process(nullptr, outputs, -3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(left[i], 0.5f);
        EXPECT_EQ(right[i], 0.5f);
    }
    // Without outputs the voice still advances by 64 frames; the next call adds 4, hence the
    // position of 68 below.
    instrument->processReplacing(nullptr, nullptr, 64);
    float* leftOnly[2] = {left, nullptr};
    instrument->processReplacing(nullptr, leftOnly, 4);
    EXPECT_NE(left[3], 0.5f);
    EXPECT_EQ(instrument->master->poly.voices[0].position, 68.0);
}

TEST_F(AudioBlock, OutputIsTheChainOfEachMixScaledTo32BitFloat) {
    // Room off and every band at 1: the chain returns each mix three samples later.
    instrument->setParameter(kRoom, 0.0f);
    instrument->setParameter(kMid, 1.0f);
    StateClass state;
    // A second engine with the same release, shaper values and voice is stepped by hand. Its raw
    // mix is what the instrument's chain received.
    auto twin = std::make_unique<SkarvoldeMaster>(44100.0f, &state);
    twin->release = instrument->master->release;
    sound(*instrument, 0, kVoiceChordNote, 1);
    NoteShaper& pushed = instrument->master->poly.voices[0].shaper;
    NoteShaper& twinShaper = twin->poly.voices[0].shaper;
    twinShaper.tone = pushed.tone;
    twinShaper.loFq = pushed.loFq;
    twinShaper.hiFq = pushed.hiFq;
    startVoice(*twin, 0, kVoiceChordNote, 1, 120.0, &source);
    const Block block = render(*instrument, 128);
    for (int i = 0; i < 128; ++i) {
        const double mix = twin->getSampleMix(i, 0, 0, 0.1f, 0.4);
        twin->stepStepper(i);
        // Mix 0 is compared with output 3 and mix 124 with output 127; the last three mixes leave
        // the chain after this block. The factor 2^-15 turns a mix of 16384 into 0.5.
        if (i + 3 < 128) {
            EXPECT_FLOAT_EQ(block.left[i + 3], static_cast<float>(mix * 0x1p-15)) << i;
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(std::fabs(block.left[i]), 1e-20f);
    }
    EXPECT_EQ(block.left, block.right);
}

TEST_F(AudioBlock, OnlyTheEnginesOwnSoundCountsAsActivity) {
    // The clock moves on to 600, so a refreshed tick can be told from the old one.
    os::advanceFakeClock(500);
    instrument->setParameter(kRoom, 0.5f);
    for (float& slot : instrument->roomDelay.buffer) {
        slot = 3000.0f; // an echo still ringing
    }
    // At velocity 0 the voice runs without sounding, so what is heard comes from the room delay
    // and must leave the tick alone.
    GuitarVoice& v = sound(*instrument, 0, kVoiceSoloNote, -1, 0.0);
    EXPECT_TRUE(audible(render(*instrument, 64).left));
    EXPECT_EQ(instrument->lastActivityTick, kNow);
    v.velocity = 120.0;
    render(*instrument, 64);
    EXPECT_EQ(instrument->lastActivityTick, kNow + 500);
}

TEST_F(AudioBlock, RenderedBlocksBringQueuedEventsNearer) {
    instrument->noteQueue.insert(PendingEvent{700, 0x90, 64, 100});
    // The event is not yet due in this block: 700 - 512 leaves 188.
    render(*instrument, 512);
    ASSERT_EQ(instrument->noteQueue.size(), 1);
    EXPECT_EQ(instrument->noteQueue.front().offset, 188);
    instrument->lastActivityTick = kNow - 30001;
    render(*instrument, 100);
    EXPECT_EQ(instrument->noteQueue.front().offset, 188); // idle blocks leave the queue
}

TEST_F(AudioBlock, EngineRebuildRestartsEqualiserAndDistortionButKeepsTheRoom) {
    instrument->setParameter(kGain, 1.0f);
    instrument->setParameter(kRoom, 0.5f);
    sound(*instrument);
    render(*instrument, 2000);
    // The rebuild replaces the engine, so this reference must not be used after setSampleRate; the
    // new equaliser is fetched again.
    const Equalizer& before = *instrument->master->equalizer;
    ASSERT_NE(before.drive, 0.0);
    ASSERT_NE(before.bands->lowPoles[0], 0.0);
    auto room = std::make_unique<cwaveguide>();
    std::memcpy(room->buffer, instrument->roomDelay.buffer, sizeof room->buffer);
    room->writeIndex = instrument->roomDelay.writeIndex;
    // Without an echo in the room, the comparison after the rebuild would only match zeros with
    // zeros.
    ASSERT_TRUE(audible(std::vector<float>(room->buffer, room->buffer + kRoomLength)));

    instrument->setSampleRate(48000.0f);
    const Equalizer& after = *instrument->master->equalizer;
    EXPECT_EQ(after.drive, 0.0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(after.bands->lowPoles[k], 0.0);
        EXPECT_EQ(after.bands->highPoles[k], 0.0);
    }
    EXPECT_EQ(after.bands->history[0], 0.0);
    // 0.85f widened to double differs from the double 0.85, so the exact comparison needs the
    // cast.
    EXPECT_EQ(after.bands->midGain, static_cast<double>(0.85f)); // the new engine holds the values
    EXPECT_EQ(instrument->master->gain, 1.0f);
    EXPECT_EQ(std::memcmp(room->buffer, instrument->roomDelay.buffer, sizeof room->buffer), 0);
    EXPECT_EQ(instrument->roomDelay.writeIndex, room->writeIndex);
}
