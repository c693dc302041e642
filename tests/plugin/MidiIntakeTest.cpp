/*
 * Plays the host's part, sending event lists and rendering blocks, and checks what the event queue
 * holds and what reaches the engine's voices. Notes wait in the queue until their sample offset
 * comes due, while pitch bend, the handled controllers and all-notes-off act during the sending
 * call. Tests either render blocks or call processMIDI with a sample index, which singles out the
 * hand-over at that sample. The clock is a fake one moved by the tests, so activity stamps and the
 * random draws seeded from it can be predicted.
 */
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"
#include "platform/os/Random.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tools/vsthost/EventList.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

class MidiIntake : public ::testing::Test {
protected:
    // Not zero, so a stamp renewed from the clock differs from the 0 written into lastActivityTick
    // beforehand.
    static constexpr uint32_t kStart = 50000;
    static constexpr int32_t kBlock = 512;

    // Several tests call this again inside a loop to give each case a new instrument with an empty
    // queue and the clock back at kStart. The clock goes in first, so construction and resume
    // already run on it; the stamp is zeroed last, so nothing resume leaves there can pass for a
    // renewal.
    void SetUp() override {
        os::installFakeClock(kStart);
        instrument = std::make_unique<SkarvoldeGuitar>(host);
        instrument->resume();
        instrument->lastActivityTick = 0;
    }
    // The instrument outlives this call: the fixture's destructor frees it after the fake clock is
    // gone.
    void TearDown() override { os::removeFakeClock(); }

    int32_t send(host::EventList& events) { return instrument->processEvents(events.list()); }
    SkarvoldeMaster& engine() { return *instrument->master; }
    GuitarVoice& voice(int i) { return engine().poly.voices[i]; }
    // Counts by the free-slot marker and not by pendingCount, so a test can catch the two
    // disagreeing.
    int usedSlots() {
        int used = 0;
        for (int i = 0; i < instrument->queueCapacity; ++i) {
            used += instrument->eventQueue[i].offset != kFreeSlot ? 1 : 0;
        }
        return used;
    }
    // A voice in its release does not count, so a note that was started and then let go gives
    // false.
    bool sounding(int note) {
        for (const GuitarVoice& v : engine().poly.voices) {
            if (v.active != 0 && v.note == note && v.state == kVoicePlaying) {
                return true;
            }
        }
        return false;
    }
    // With 0 blocks nothing is rendered and the queue stays as it was. The audio is thrown away:
    // callers look at the queue and the voices.
    void render(int blocks = 1) {
        std::vector<float> left(kBlock);
        std::vector<float> right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        for (int b = 0; b < blocks; ++b) {
            instrument->processReplacing(nullptr, outputs, kBlock);
        }
    }
    // Repeats the draw made at the hand-over of a note: the first number after seeding with the
    // current tick. It matches only while the clock has not moved since then.
    static int drawNow() {
        os::seedRandom(os::tickCount());
        return os::nextRandom();
    }

    std::unique_ptr<SkarvoldeGuitar> instrument;
};

TEST_F(MidiIntake, SixteenSlotsAndEveryNoteEventRenewsTheStamp) {
    host::EventList sixteen;
    for (int i = 0; i < 16; ++i) {
        sixteen.add(0x90, static_cast<uint8_t>(64 + i), 100, i);
    }
    EXPECT_EQ(send(sixteen), 1);
    EXPECT_EQ(instrument->pendingCount, 16);
    EXPECT_EQ(usedSlots(), 16);
    EXPECT_EQ(instrument->lastActivityTick, kStart);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(instrument->eventQueue[i].data1, 64 + i);
        EXPECT_EQ(instrument->eventQueue[i].offset, i);
    }
    // The seventeenth finds no slot and is dropped, yet still counts as activity.
    os::advanceFakeClock(20);
    host::EventList seventeenth;
    // Offset 3 matters: an event due at once could push out a waiting one. Note 99 lies outside
    // the 64 to 79 already queued, so its absence can be checked.
    seventeenth.add(0x80, 99, 0, 3);
    send(seventeenth);
    EXPECT_EQ(instrument->pendingCount, 16);
    EXPECT_EQ(instrument->lastActivityTick, kStart + 20);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NE(instrument->eventQueue[i].data1, 99);
    }
}

TEST_F(MidiIntake, EveryChannelAlikeAndVelocityZeroIsANoteOff) {
    host::EventList events;
    // The note-offs come on other channels than the note-ons they end: 70 starts on 0x99 and ends
    // on 0x85, and 72 starts on 0x9F and ends on 0x9A with velocity 0.
    events.add(0x99, 70, 100).add(0x9F, 72, 100, 1).add(0x85, 70, 64, 2).add(0x9A, 72, 0, 2);
    send(events);
    ASSERT_EQ(instrument->pendingCount, 4);
    instrument->processMIDI(0);
    EXPECT_EQ(voice(0).note, 70);
    EXPECT_EQ(voice(0).state, kVoicePlaying);
    instrument->processMIDI(1);
    EXPECT_EQ(voice(1).note, 72);
    // Cleared again, so the last check shows that the hand-over itself renews the stamp, not just
    // the sending.
    instrument->lastActivityTick = 0;
    instrument->processMIDI(2);
    EXPECT_EQ(voice(0).state, kVoiceRelease);
    EXPECT_EQ(voice(1).state, kVoiceRelease);
    EXPECT_EQ(instrument->pendingCount, 0);
    EXPECT_EQ(usedSlots(), 0);
    EXPECT_EQ(instrument->lastActivityTick, kStart);
}

TEST_F(MidiIntake, EqualOffsetsGoInSlotOrder) {
    host::EventList first;
    first.add(0x90, 80, 100, 0).add(0x90, 81, 100, 0).add(0x90, 82, 100, 0).add(0x80, 70, 0, 10);
    send(first);
    // Frees slots 0 to 2 and leaves the note-off for 70 alone in slot 3.
    instrument->processMIDI(0);
    ASSERT_EQ(instrument->eventQueue[3].offset, 10);
    // The note-on arrives later but takes the lower slot: it reaches the engine first.
    host::EventList later;
    later.add(0x90, 70, 100, 10);
    send(later);
    ASSERT_EQ(instrument->eventQueue[0].data1, 70);
    instrument->processMIDI(9);
    EXPECT_EQ(instrument->pendingCount, 2);
    instrument->processMIDI(10);
    EXPECT_EQ(voice(3).note, 70);
    // Had the note-off gone first, it would have found no voice for 70 and the note would still be
    // playing.
    EXPECT_EQ(voice(3).state, kVoiceRelease);
}

TEST_F(MidiIntake, AnOffsetBeyondTheBlockComesDueInTheNextRenderedBlock) {
    instrument->setParameter(kHuman, 0.0f);
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* outputs[2] = {left.data(), right.data()};
    host::EventList events;
    events.add(0x90, 70, 100, 700); // string 6, fret 6: the recording's own pitch
    send(events);
    instrument->processReplacing(nullptr, outputs, 512);
    EXPECT_EQ(voice(0).active, 0);
    // 700 less the 512 samples just rendered.
    EXPECT_EQ(instrument->eventQueue[0].offset, 188);
    instrument->processReplacing(nullptr, outputs, 512);
    ASSERT_EQ(voice(0).note, 70);
    // Handed over at sample 188, the voice has moved through the other 324 samples of the block.
    EXPECT_EQ(voice(0).position, 324.0);
    EXPECT_EQ(instrument->pendingCount, 0);
}

TEST_F(MidiIntake, ALateEventIsDueAtOnce) {
    host::EventList events;
    // Stored as it came, this offset would make a taken slot look free while pendingCount still
    // counted it.
    events.add(0x90, 70, 100, -99); // the free-slot marker itself
    send(events);
    instrument->processMIDI(0);
    EXPECT_EQ(voice(0).note, 70);
    EXPECT_EQ(instrument->pendingCount, 0);
    EXPECT_EQ(usedSlots(), 0);
}

TEST_F(MidiIntake, NoEventWaitsMoreThanASecondOfAudio) {
    struct Case {
        float rate;
        int32_t deltaFrames;
        int32_t offset;
    };
    // The stored offset is held between 0 and one second at the current rate: 44101 becomes 44100
    // at 44100 Hz, 700 stays, and a negative one becomes 0.
    const Case cases[] = {{44100.0f, INT32_MAX, 44100}, {44100.0f, 44101, 44100},
                          {44100.0f, 44100, 44100},     {44100.0f, 700, 700},
                          {48000.0f, 100000, 48000},    {192000.0f, INT32_MAX, 192000},
                          {22050.0f, INT32_MIN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        SCOPED_TRACE(c.deltaFrames);
        instrument->setSampleRate(c.rate);
        host::EventList events;
        events.add(0x90, 70, 100, c.deltaFrames);
        send(events);
        EXPECT_EQ(instrument->eventQueue[0].offset, c.offset);
        // Empties the queue, so the next case's event lands in slot 0 again.
        host::EventList panic;
        panic.add(0xB0, 123, 0);
        send(panic);
    }
}

TEST_F(MidiIntake, SixteenFarOffEventsComeDueWithinASecond) {
    instrument->setParameter(kHuman, 0.0f);
    host::EventList storm;
    for (int i = 0; i < 16; ++i) {
        storm.add(0x80, static_cast<uint8_t>(40 + i), 0, INT32_MAX);
    }
    send(storm);
    render(44100 / kBlock); // 44032 samples
    EXPECT_EQ(instrument->pendingCount, 16);
    // All sixteen were cut to 44100, so 68 samples are left after 86 blocks and the next block
    // reaches them.
    render();
    EXPECT_EQ(instrument->pendingCount, 0);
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
        for (int i = 0; i < 16; ++i) {
            // Note-offs for notes that are not sounding: they fill all sixteen slots without
            // starting a voice.
            storm.add(0x80, static_cast<uint8_t>(40 + i), 0, c.stormOffset);
        }
        send(storm);
        // The storm may still fill the queue here: 4096 less three blocks leaves 2560 samples to
        // wait. Only the storm due at once is gone after its block.
        render(c.blocksBetween);
        host::EventList note;
        note.add(0x90, 70, 100, 0);
        send(note);
        render();
        EXPECT_TRUE(sounding(70));
    }
}

// Only an event due at once may displace another, and only one that has still to wait. The slot
// with the largest offset goes, the last of them when several are equal; if all are due at once,
// the newcomer is dropped.
TEST_F(MidiIntake, AFullQueueGivesTheSlotOfTheEventDueLatestToOneDueAtOnce) {
    struct Case {
        const char* name;
        int32_t offsets[16];
        int32_t newOffset;
        int takenSlot; // -1: the new event is dropped
    };
    const Case cases[] = {
        {"latest in slot 9", {5, 6, 7, 8, 9, 10, 11, 12, 13, 900, 14, 15, 16, 17, 18, 19}, 0, 9},
        {"the last of equals",
         {300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300},
         0,
         15},
        {"a late event counts as due at once", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}, -5, 15},
        {"all due at once", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, -1},
        {"not due at once", {5, 6, 7, 8, 9, 10, 11, 12, 13, 900, 14, 15, 16, 17, 18, 19}, 1, -1},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        host::EventList events;
        for (int i = 0; i < 16; ++i) {
            events.add(0x90, static_cast<uint8_t>(40 + i), 100, c.offsets[i]);
        }
        events.add(0x90, 99, 100, c.newOffset);
        send(events);
        EXPECT_EQ(instrument->pendingCount, 16);
        for (int i = 0; i < 16; ++i) {
            const bool taken = i == c.takenSlot;
            // With takenSlot at -1 no index matches, so all sixteen slots must be just as they
            // were sent.
            EXPECT_EQ(instrument->eventQueue[i].data1, taken ? 99 : 40 + i) << "slot " << i;
            // The newcomer is stored with offset 0 even when it was sent with -5.
            EXPECT_EQ(instrument->eventQueue[i].offset, taken ? 0 : c.offsets[i]) << "slot " << i;
        }
    }
}

TEST_F(MidiIntake, AnEngineAtALowerRateShortensTheWait) {
    instrument->setSampleRate(192000.0f);
    instrument->setParameter(kHuman, 0.0f);
    host::EventList events;
    // At 192000 Hz a second is 192000 samples, so 150000 is queued uncut.
    events.add(0x80, 70, 0, 150000).add(0x80, 71, 0, 1000);
    send(events);
    instrument->setSampleRate(22050.0f); // the queue stays as it is
    EXPECT_EQ(instrument->eventQueue[0].offset, 150000);
    render();
    // The limit is applied after the block is taken off: 150000 - 512 = 149488, then cut to 22050.
    // Cutting first would leave 21538.
    EXPECT_EQ(instrument->eventQueue[0].offset, 22050);
    EXPECT_EQ(instrument->eventQueue[1].offset, 1000 - kBlock);
}

TEST_F(MidiIntake, VelocityIsLoweredAtRandomAboveFive) {
    for (const int velocity : {1, 5, 6, 64, 127}) {
        SetUp();
        // Gives each velocity its own tick, and so its own seed.
        os::advanceFakeClock(static_cast<uint32_t>(velocity));
        host::EventList events;
        events.add(0x90, 70, static_cast<uint8_t>(velocity));
        send(events);
        instrument->processMIDI(0);
        // A draw leaving remainder 3 turns 64 into 61. Since 5 and below are left alone and at
        // most 4 is taken off, a note-on cannot sink to velocity 0, which would mean note-off.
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
    // The two data bytes form a 14-bit number, the high one counting 128 each. Centre is 64 * 128
    // = 8192 and gives 0; the top, 16383, gives (16383 - 8192) / 32768 = 0.2499695.
    const Case cases[] = {{0x00, 0x40, 0.0f}, {0x00, 0x00, -0.25f}, {0x7F, 0x7F, 0.2499695f}};
    for (const Case& c : cases) {
        instrument->lastActivityTick = 0;
        host::EventList events;
        events.add(0xE3, c.low, c.high);
        send(events);
        EXPECT_FLOAT_EQ(engine().pitchBend, c.bend);
        EXPECT_EQ(instrument->lastActivityTick, kStart);
    }
    // Bends act while the list is read and never take a slot.
    EXPECT_EQ(instrument->pendingCount, 0);
}

TEST_F(MidiIntake, TheControllerCurve) {
    const std::pair<int, double> points[] = {{0, 0.0},       {1, 0.002617},   {32, 0.103832},
                                             {64, 0.269500}, {100, 0.591655}, {127, 0.999995}};
    for (const auto& [value, expected] : points) {
        EXPECT_NEAR(kCcCurve(value), expected, 6e-7) << value;
    }
    // Exact, as the tolerance above would let a small remainder through at 0.
    EXPECT_EQ(kCcCurve(0), 0.0f);
}

TEST_F(MidiIntake, ControllersActAtOnce) {
    host::EventList events;
    events.add(0xB0, 1, 64).add(0xB1, 2, 127).add(0xBF, 5, 0);
    send(events);
    EXPECT_EQ(engine().modWheel, kCcCurve(64));
    EXPECT_EQ(engine().strum, kCcCurve(127));
    EXPECT_EQ(engine().portamento, 0.0);
    // Each controller also writes the matching parameter, so engine and parameter hold the same
    // value.
    EXPECT_EQ(instrument->getParameter(kAttack), kCcCurve(64));
    EXPECT_EQ(instrument->getParameter(kStrum), kCcCurve(127));
    EXPECT_EQ(instrument->getParameter(kPortamentoTime), 0.0f);
    // Unlike notes and bends, these controllers do not renew the stamp.
    EXPECT_EQ(instrument->lastActivityTick, 0u);
}

TEST_F(MidiIntake, AllNotesOffReleasesEveryVoiceAndEmptiesTheQueue) {
    for (const uint8_t controller : {123, 126}) {
        SetUp();
        instrument->setParameter(kHuman, 0.0f);
        // Started in the engine directly, past the queue, so two voices already play when the list
        // arrives.
        engine().add(30, 100, 0, 0, 0, 0, 0.0f);
        engine().add(70, 100, 0, 0, 0, 0, 0.0f);
        host::EventList events;
        // The controller comes last in the list and must wipe the three events queued just before
        // it.
        events.add(0x90, 72, 100, 10).add(0x90, 74, 100, 4000).add(0x80, 30, 0, 20).add(0xB2, controller, 0);
        send(events);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(voice(i).state, kVoiceRelease) << int(controller) << " voice " << i;
        }
        EXPECT_EQ(instrument->pendingCount, 0);
        EXPECT_EQ(usedSlots(), 0);
        EXPECT_EQ(instrument->lastActivityTick, kStart);
        // 5120 samples, beyond offset 4000, so either dropped note would have started by now.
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
    engine().add(70, 100, 0, 0, 0, 0, 0.0f);
    const float modWheel = engine().modWheel;
    // The last event has the bytes of a valid note-on, so only its event type keeps it out.
    host::EventList events;
    events
        .add(0xB0, 7, 100)                            // volume
        .add(0xA0, 70, 100)                           // poly pressure
        .add(0xC0, 5, 0)                              // program change
        .add(0xD0, 50, 0)                             // channel pressure
        .add(0xF8, 0, 0)                              // clock
        .add(0x90, 71, 100, 0, vst::kSysExEventType); // not a MIDI event
    send(events);
    EXPECT_EQ(instrument->pendingCount, 0);
    EXPECT_EQ(engine().modWheel, modWheel);
    EXPECT_EQ(voice(0).state, kVoicePlaying);
    EXPECT_EQ(instrument->lastActivityTick, 0u);
    // A null list is accepted and answered with 1, like any other.
    EXPECT_EQ(instrument->processEvents(nullptr), 1);
}

TEST_F(MidiIntake, NothingIsTakenWhileSuspended) {
    instrument->suspend();
    host::EventList events;
    // Each of these would leave a trace on a resumed instrument: a queued note, a bend of -0.25, a
    // renewed stamp, a changed mod wheel.
    events.add(0x90, 70, 100).add(0xE0, 0, 0).add(0xB0, 123, 0).add(0xB0, 1, 127);
    EXPECT_EQ(send(events), 1);
    EXPECT_EQ(instrument->pendingCount, 0);
    EXPECT_EQ(instrument->lastActivityTick, 0u);
    EXPECT_EQ(engine().pitchBend, 0.0f);
    // The comparison is exact because controller value 127 would give about 0.999995, hardly apart
    // from the untouched 1.
    EXPECT_EQ(engine().modWheel, 1.0f);
}

} // namespace
