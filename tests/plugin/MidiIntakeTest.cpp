/*
 * Event lists go into a resumed instrument through processEvents, and the tests then read what the
 * queue, the voices, the parameters and the activity stamp hold. Notes are queued by sample
 * offset. They reach the engine either through processMIDI, called with one sample position to
 * look at a single step, or through processReplacing, which runs a whole block and then moves the
 * remaining offsets down. Pitch bend and controllers are checked straight after the send, with no
 * block between. The fake clock stands still unless a test advances it, so stamps and random draws
 * can be compared exactly.
 */
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"
#include "platform/os/Random.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tests/support/TestVoices.h"
#include "tools/vsthost/EventList.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

// The buffers are allocated once and overwritten by each block, since callers look at the
// instrument's state and not at the sound. With blocks at 0 nothing is rendered, which the storm
// cases use.
void renderBlocks(SkarvoldeGuitar& instrument, int32_t frames, int blocks) {
    std::vector<float> left(frames);
    std::vector<float> right(frames);
    float* outputs[2] = {left.data(), right.data()};
    for (int b = 0; b < blocks; ++b) {
        instrument.processReplacing(nullptr, outputs, frames);
    }
}

class MidiIntake : public ::testing::Test {
protected:
    static constexpr uint32_t kStart = 50000;
    static constexpr int32_t kBlock = 512;

    // Table tests call this again for a fresh case: it sets the clock back to kStart and replaces
    // the instrument, so no queued event or voice carries over.
    void SetUp() override {
        os::installFakeClock(kStart);
        instrument = std::make_unique<SkarvoldeGuitar>(host);
        instrument->resume();
        // Cleared after resume, so that a stamp equal to kStart can come from the events alone and
        // a stamp still at 0 shows that nothing renewed it.
        instrument->lastActivityTick = 0;
    }
    void TearDown() override { os::removeFakeClock(); }

    int32_t send(host::EventList& events) { return instrument->processEvents(events.list()); }
    SkarvoldeMaster& engine() { return *instrument->master; }
    GuitarVoice& voice(int i) { return engine().poly.voices[i]; }
    NoteQueue& queue() { return instrument->noteQueue; }
    bool sounding(int note) { return testing_support::sounding(engine(), note); }
    void render(int blocks = 1) { renderBlocks(*instrument, kBlock, blocks); }
    // Repeats a draw made at the current tick by seeding from that tick again. It matches the
    // instrument's draw only while the clock has not moved since, and it leaves the shared
    // generator reseeded.
    static int drawNow() {
        os::seedRandom(os::tickCount());
        return os::nextRandom();
    }

    std::unique_ptr<SkarvoldeGuitar> instrument;
};

TEST_F(MidiIntake, EventsWaitInTheOrderTheyComeDueAndEachRenewsTheStamp) {
    host::EventList events;
    // The note number 40 + i records the place of arrival. Sorted, the offsets read 0, 0, 3, 3, 5,
    // 5, 700, which are arrivals 1, 4, 3, 6, 0, 2, 5.
    const int32_t offsets[] = {5, 0, 5, 3, 0, 700, 3};
    for (int i = 0; i < 7; ++i) {
        events.add(0x80, static_cast<uint8_t>(40 + i), 0, offsets[i]);
    }
    EXPECT_EQ(send(events), 1);
    EXPECT_EQ(instrument->lastActivityTick, kStart);
    // By offset; equal offsets in the order they came.
    const int order[] = {1, 4, 3, 6, 0, 2, 5};
    ASSERT_EQ(queue().size(), 7);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(queue()[k].data1, 40 + order[k]) << k;
        EXPECT_EQ(queue()[k].offset, offsets[order[k]]) << k;
    }
    os::advanceFakeClock(20);
    host::EventList later;
    later.add(0x80, 99, 0, 3);
    send(later);
    EXPECT_EQ(queue().size(), 8);
    EXPECT_EQ(queue()[4].data1, 99); // behind the two that came before it at 3
    EXPECT_EQ(instrument->lastActivityTick, kStart + 20);
}

TEST_F(MidiIntake, EveryChannelAlikeAndVelocityZeroIsANoteOff) {
    host::EventList events;
    // The low half of each status byte is the channel, here 9, 15, 5 and 10. The last event has
    // note-on status with velocity 0 and shares offset 2 with the real note-off, so one
    // processMIDI(2) has to hand over both.
    events.add(0x99, 70, 100).add(0x9F, 72, 100, 1).add(0x85, 70, 64, 2).add(0x9A, 72, 0, 2);
    send(events);
    ASSERT_EQ(queue().size(), 4);
    instrument->processMIDI(0);
    EXPECT_EQ(voice(0).note, 70);
    EXPECT_EQ(voice(0).state, kVoicePlaying);
    instrument->processMIDI(1);
    EXPECT_EQ(voice(1).note, 72);
    // Sending has already renewed the stamp, so it is cleared here to show that handing over a
    // note-off renews it as well.
    instrument->lastActivityTick = 0;
    instrument->processMIDI(2);
    EXPECT_EQ(voice(0).state, kVoiceRelease);
    EXPECT_EQ(voice(1).state, kVoiceRelease);
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(instrument->lastActivityTick, kStart);
}

TEST_F(MidiIntake, EqualOffsetsGoInTheOrderTheyCame) {
    host::EventList first;
    // The three notes at 0 take voices 0 to 2, which is why note 70 is looked for in voice 3. Were
    // the two events at 10 swapped, the note-off would follow the note-on and leave that voice in
    // release.
    first.add(0x90, 80, 100, 0).add(0x90, 81, 100, 0).add(0x90, 82, 100, 0).add(0x80, 70, 0, 10);
    send(first);
    instrument->processMIDI(0);
    // The note-on comes after the note-off of its note, both due at 10: it reaches the engine last.
    host::EventList later;
    later.add(0x90, 70, 100, 10);
    send(later);
    instrument->processMIDI(9);
    EXPECT_EQ(queue().size(), 2);
    instrument->processMIDI(10);
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(voice(3).note, 70);
    EXPECT_EQ(voice(3).state, kVoicePlaying);
}

TEST_F(MidiIntake, AnOffsetBeyondTheBlockComesDueInTheNextRenderedBlock) {
    // The exact position checked below holds only if the voice starts on the very sample at which
    // its event is handed over, so kHuman is at 0.
    instrument->setParameter(kHuman, 0.0f);
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* outputs[2] = {left.data(), right.data()};
    host::EventList events;
    events.add(0x90, 70, 100, 700); // string 6, fret 6: the recording's own pitch
    send(events);
    instrument->processReplacing(nullptr, outputs, 512);
    EXPECT_EQ(voice(0).active, 0);
    // Offsets count from the start of the coming block, so a block takes its length off whatever
    // is left: 700 - 512 = 188.
    EXPECT_EQ(queue().front().offset, 188);
    instrument->processReplacing(nullptr, outputs, 512);
    ASSERT_EQ(voice(0).note, 70);
    // Handed over at sample 188, the voice has moved through the other 324 samples of the block.
    EXPECT_EQ(voice(0).position, 324.0);
    EXPECT_TRUE(queue().empty());
}

TEST_F(MidiIntake, ALateEventIsDueAtOnce) {
    host::EventList events;
    events.add(0x90, 70, 100, -99); // the free-slot marker itself
    send(events);
    instrument->processMIDI(0);
    EXPECT_EQ(voice(0).note, 70);
    EXPECT_TRUE(queue().empty());
}

// Whatever its offset, an event keeps it within the block it comes with; what is left after the
// block waits no more than a second of audio.
TEST_F(MidiIntake, NoEventWaitsMoreThanASecondAfterItsBlock) {
    // What is left is the offset less the block, held to one second at the case's rate. 44100 +
    // 513 leaves 44101 and is cut to 44100, while 44100 + 512 leaves exactly 44100. An offset
    // inside a long block is not shortened even if it exceeds a second: 30000 at 22050 Hz still
    // falls within 32768 frames.
    struct Case {
        float rate;
        int32_t block;
        int32_t deltaFrames;
        int32_t leftAfterTheBlock; // -1: handed over within the block
    };
    const Case cases[] = {{44100.0f, 512, INT32_MAX, 44100},   {44100.0f, 512, 44100 + 513, 44100},
                          {44100.0f, 512, 44100 + 512, 44100}, {44100.0f, 512, 700, 188},
                          {48000.0f, 512, 100000, 48000},      {192000.0f, 512, INT32_MAX, 192000},
                          {44100.0f, 65536, 60000, -1},        {44100.0f, 65536, 200000, 44100},
                          {22050.0f, 32768, 30000, -1},        {22050.0f, 512, INT32_MIN, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        SCOPED_TRACE(c.deltaFrames);
        instrument->setSampleRate(c.rate);
        host::EventList events;
        events.add(0x80, 70, 0, c.deltaFrames);
        send(events);
        ASSERT_EQ(queue().size(), 1);
        // Intake raises negative offsets to 0 but leaves large ones whole; the limit of a second
        // is applied after the block.
        EXPECT_EQ(queue().front().offset, std::max(c.deltaFrames, 0));
        std::vector<float> left(c.block);
        std::vector<float> right(c.block);
        float* outputs[2] = {left.data(), right.data()};
        instrument->processReplacing(nullptr, outputs, c.block);
        if (c.leftAfterTheBlock < 0) {
            EXPECT_TRUE(queue().empty());
        } else {
            ASSERT_EQ(queue().size(), 1);
            EXPECT_EQ(queue().front().offset, c.leftAfterTheBlock);
        }
        // Controller 123 empties the queue. The instrument is kept from case to case, so an event
        // left over would break the size check of the next one.
        host::EventList panic;
        panic.add(0xB0, 123, 0);
        send(panic);
    }
}

TEST_F(MidiIntake, FarOffEventsComeDueWithinASecondInTheirOrder) {
    instrument->setParameter(kHuman, 0.0f);
    host::EventList storm;
    // Offsets fall as i rises, so each event is due before those already queued. The notes stay
    // below 40 and cannot release note 70, which ties with the first event's offset and therefore
    // goes last.
    for (int i = 0; i < 1024; ++i) {
        storm.add(0x80, static_cast<uint8_t>(i % 40), 0, INT32_MAX - i);
    }
    storm.add(0x90, 70, 100, INT32_MAX);
    send(storm);
    // This is 86 + 1 = 87 blocks. The first one cuts all offsets to 44100, and the other 86 take
    // off 44032, leaving 68, so the whole queue comes due inside the next block.
    render(44100 / kBlock + 1); // the second counts from the end of the first block
    EXPECT_EQ(queue().size(), 1025);
    render();
    EXPECT_TRUE(queue().empty());
    EXPECT_TRUE(sounding(70));
}

// Whatever fills the queue, a note due at once is not held back by events due later.
TEST_F(MidiIntake, ANoteDueAtOnceAfterAStormPlays) {
    struct Case {
        const char* name;
        int32_t stormOffset;
        int blocksBetween; // rendered between the storm and the note
    };
    const Case cases[] = {{"INT_MAX, same list", INT32_MAX, 0}, {"INT_MAX, a block later", INT32_MAX, 1},
                          {"4096, same list", 4096, 0},         {"4096, three blocks later", 4096, 3},
                          {"one sample ahead", 1, 0},           {"due at once, a block later", 0, 1}};
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        instrument->setParameter(kHuman, 0.0f);
        host::EventList storm;
        // Sixteen events more than the queue holds, so room has to be made during the storm
        // itself. Their notes are 40 to 55, so none of them can release note 70.
        for (int i = 0; i < kQueueCapacity + 16; ++i) {
            storm.add(0x80, static_cast<uint8_t>(40 + i % 16), 0, c.stormOffset);
        }
        send(storm);
        // With 0 blocks between, the note still arrives in a processEvents call of its own, with
        // no audio rendered since the storm.
        render(c.blocksBetween);
        host::EventList note;
        note.add(0x90, 70, 100, 0);
        send(note);
        render();
        EXPECT_TRUE(sounding(70));
    }
}

// A full queue makes room by handing over the event due first at once, whether that is the one
// that finds it full or the one in front: the order holds, and nothing is lost.
TEST_F(MidiIntake, AFullQueueHandsTheEventDueFirstOverAtOnce) {
    // The offset of the newcomer is compared with that of the front event. At 0 against 100 the
    // newcomer goes straight to the engine; at 100 against 100 the front event goes, because it
    // came earlier; at 10 against 0 the front goes too and the note-off waits for the block. An
    // offset of -5 counts as 0.
    struct Case {
        const char* name;
        int32_t queuedOffset; // of the events that fill the queue, note-offs of silent keys
        uint8_t status;       // of the event that finds it full, for note 70
        int32_t offset;
        bool soundingAtOnce; // note 70, before any block is rendered
        bool soundingAfter;  // after a block
    };
    const Case cases[] = {
        {"a note-on due before the queue plays at once", 100, 0x90, 0, true, true},
        {"a note-on due with the first one waits behind it", 100, 0x90, 100, false, true},
        {"a note-off due before the queue releases at once", 100, 0x80, 10, false, false},
        {"a note-off due after the first one waits its turn", 0, 0x80, 10, true, false},
        {"a late note-off releases at once", 100, 0x80, -5, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        instrument->setParameter(kHuman, 0.0f);
        if (c.status == 0x80) {
            // The note is started in the engine directly, so that the note-off has something to
            // release and the queue has not been touched.
            engine().add(70, 100, 0, 0, 0, 0, 0.0f);
        }
        host::EventList events;
        for (int i = 0; i < kQueueCapacity; ++i) {
            events.add(0x80, static_cast<uint8_t>(40 + i % 16), 0, c.queuedOffset);
        }
        events.add(c.status, 70, c.status == 0x90 ? 100 : 0, c.offset);
        send(events);
        // The size is the same whichever event was handed over: either the newcomer passed
        // through, or it took the place of the front one.
        EXPECT_EQ(queue().size(), kQueueCapacity);
        EXPECT_EQ(sounding(70), c.soundingAtOnce);
        render();
        EXPECT_EQ(sounding(70), c.soundingAfter);
    }
}

// The limit follows the rate in force when the block is rendered. After 512 frames the second
// event would stand at 149488, which is under a second at 192000 Hz but is cut to 22050 at the new
// rate. The first, at 488, is under both limits.
TEST_F(MidiIntake, AnEngineAtALowerRateShortensTheWait) {
    instrument->setSampleRate(192000.0f);
    instrument->setParameter(kHuman, 0.0f);
    host::EventList events;
    events.add(0x80, 71, 0, 1000).add(0x80, 70, 0, 150000);
    send(events);
    instrument->setSampleRate(22050.0f); // the queue stays as it is
    EXPECT_EQ(queue()[1].offset, 150000);
    render();
    EXPECT_EQ(queue()[0].offset, 1000 - kBlock);
    EXPECT_EQ(queue()[1].offset, 22050);
}

TEST_F(MidiIntake, VelocityIsLoweredAtRandomAboveFive) {
    for (const int velocity : {1, 5, 6, 64, 127}) {
        SetUp();
        // Each velocity gets a tick of its own and so a seed of its own.
        os::advanceFakeClock(static_cast<uint32_t>(velocity));
        host::EventList events;
        events.add(0x90, 70, static_cast<uint8_t>(velocity));
        send(events);
        instrument->processMIDI(0);
        // The draw modulo 5 takes off at most 4, so velocity 6 stays at 2 or above and cannot turn
        // into a note-off. Velocities up to 5 pass unchanged.
        const int expected = velocity > 5 ? velocity - drawNow() % 5 : velocity;
        EXPECT_EQ(voice(0).velocity, expected) << velocity;
    }
}

TEST_F(MidiIntake, PitchBend) {
    struct Case {
        uint8_t low;
        uint8_t high;
        float bend;
    };
    // The two data bytes form a 14-bit value, low seven bits first, with its centre at 8192. The
    // bend is (value - 8192) / 32768: 0 gives -0.25, and 16383 gives 8191 / 32768 = 0.2499695, so
    // the top falls just short of 0.25.
    const Case cases[] = {{0x00, 0x40, 0.0f}, {0x00, 0x00, -0.25f}, {0x7F, 0x7F, 0.2499695f}};
    for (const Case& c : cases) {
        instrument->lastActivityTick = 0;
        host::EventList events;
        events.add(0xE3, c.low, c.high);
        send(events);
        EXPECT_FLOAT_EQ(engine().pitchBend, c.bend);
        EXPECT_EQ(instrument->lastActivityTick, kStart);
    }
    EXPECT_TRUE(queue().empty());
}

TEST_F(MidiIntake, TheControllerCurve) {
    const std::pair<int, double> points[] = {{0, 0.0},       {1, 0.002617},   {32, 0.103832},
                                             {64, 0.269500}, {100, 0.591655}, {127, 0.999995}};
    for (const auto& [value, expected] : points) {
        // The expected figures are rounded to six decimals, which alone can account for an error
        // of 5e-7; the rest of the tolerance is for single precision.
        EXPECT_NEAR(kCcCurve(value), expected, 6e-7) << value;
    }
    EXPECT_EQ(kCcCurve(0), 0.0f);
}

TEST_F(MidiIntake, ControllersActAtOnce) {
    host::EventList events;
    // Each controller has to reach both the engine and the parameter the host reads back: 1 goes
    // to modWheel and kAttack, 2 to strum, 5 to portamento. Unlike notes and pitch bend, they
    // leave the activity stamp alone.
    events.add(0xB0, 1, 64).add(0xB1, 2, 127).add(0xBF, 5, 0);
    send(events);
    EXPECT_EQ(engine().modWheel, kCcCurve(64));
    EXPECT_EQ(engine().strum, kCcCurve(127));
    EXPECT_EQ(engine().portamento, 0.0);
    EXPECT_EQ(instrument->getParameter(kAttack), kCcCurve(64));
    EXPECT_EQ(instrument->getParameter(kStrum), kCcCurve(127));
    EXPECT_EQ(instrument->getParameter(kPortamentoTime), 0.0f);
    EXPECT_EQ(instrument->lastActivityTick, 0u);
}

TEST_F(MidiIntake, AllNotesOffReleasesEveryVoiceAndEmptiesTheQueue) {
    for (const uint8_t controller : {123, 126}) {
        SetUp();
        instrument->setParameter(kHuman, 0.0f);
        engine().add(30, 100, 0, 0, 0, 0, 0.0f);
        engine().add(70, 100, 0, 0, 0, 0, 0.0f);
        host::EventList events;
        // The controller comes last in the list, so it meets events still waiting at 10, 20 and
        // 4000.
        events.add(0x90, 72, 100, 10).add(0x90, 74, 100, 4000).add(0x80, 30, 0, 20).add(0xB2, controller, 0);
        send(events);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(voice(i).state, kVoiceRelease) << int(controller) << " voice " << i;
        }
        EXPECT_TRUE(queue().empty());
        EXPECT_EQ(instrument->lastActivityTick, kStart);
        // Ten blocks are 5120 samples, past the offset of 4000, so a note-on that had stayed
        // queued would have sounded by now.
        render(10);
        EXPECT_FALSE(sounding(72));
        EXPECT_FALSE(sounding(74));
        // The queue takes events again.
        host::EventList later;
        later.add(0x90, 76, 100, 0);
        send(later);
        render();
        EXPECT_TRUE(sounding(76)) << int(controller);
    }
}

TEST_F(MidiIntake, WhatIsIgnored) {
    // A playing voice is there to show if one of the events below were wrongly taken as a release.
    // The last event carries the bytes of a note-on, so its type has to be checked before its
    // status.
    engine().add(70, 100, 0, 0, 0, 0, 0.0f);
    const float modWheel = engine().modWheel;
    host::EventList events;
    events
        .add(0xB0, 7, 100)                            // volume
        .add(0xA0, 70, 100)                           // poly pressure
        .add(0xC0, 5, 0)                              // program change
        .add(0xD0, 50, 0)                             // channel pressure
        .add(0xF8, 0, 0)                              // clock
        .add(0x90, 71, 100, 0, vst::kSysExEventType); // not a MIDI event
    send(events);
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(engine().modWheel, modWheel);
    EXPECT_EQ(voice(0).state, kVoicePlaying);
    EXPECT_EQ(instrument->lastActivityTick, 0u);
    EXPECT_EQ(instrument->processEvents(nullptr), 1);
}

TEST_F(MidiIntake, NothingIsTakenWhileSuspended) {
    instrument->suspend();
    host::EventList events;
    // One event of each kind that otherwise acts. Controller 1 at 127 would set modWheel to about
    // 0.999995, so the exact comparison with 1.0 below does tell it from an untouched value.
    events.add(0x90, 70, 100).add(0xE0, 0, 0).add(0xB0, 123, 0).add(0xB0, 1, 127);
    EXPECT_EQ(send(events), 1);
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(instrument->lastActivityTick, 0u);
    EXPECT_EQ(engine().pitchBend, 0.0f);
    EXPECT_EQ(engine().modWheel, 1.0f);
}

} // namespace
