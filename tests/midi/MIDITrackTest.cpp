/*
 * Feeds hand-written event bytes to the track reader and checks the events, counts and failures
 * that come out. Most tests go through the fixture: parseTrack wraps the bytes in a one-track
 * file, parses it into the fixture's song and returns that song's track, and eventAt casts an
 * event to the class the test expects. Two tests call MIDITrack::Parse directly to watch the
 * cursor that passes from chunk to chunk. A parse leaves playIndex behind the last event, so a
 * walk over the events has to begin with a rewind.
 */
#include "midi/MIDITrack.h"

#include "midi/MIDIEvent.h"
#include "midi/MIDISong.h"
#include "tests/midi/SmfImage.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace smf;

namespace {

// Delta 0, meta status, type 0x2F, length 0. It adds one to otherCount in the tests that append
// it.
const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

// One track, parsed as the only track of a format-0 file.
class TrackTest : public ::testing::Test {
protected:
    // The track count must be 1 even when expectedResult is 0, so that a failing test can still
    // inspect the track it gets back.
    MIDITrack& parseTrack(const Bytes& events, int expectedResult = 1) {
        EXPECT_EQ(parse(song, file(0, 480, {events})), expectedResult);
        EXPECT_EQ(song.trackCount, 1);
        return *song.tracks[0];
    }
    int eventCount(const MIDITrack& track) const { return track.otherCount + track.noteCount; }
    // Returns null both for an index out of range and for an event of another class, so callers
    // assert on the result before using it.
    template <typename Event> const Event* eventAt(const MIDITrack& track, int index) const {
        EXPECT_LT(index, eventCount(track));
        return index < eventCount(track) ? dynamic_cast<const Event*>(track.events[index]) : nullptr;
    }

    MIDISong song;
};

// kind is the high four bits of the status: 9 for Note On, 8 for Note Off.
struct NoteExpectation {
    double time;
    uint8_t kind, channel, note, velocity;
};

void expectNote(const MIDINote* event, const NoteExpectation& expected) {
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->time, expected.time);
    EXPECT_EQ(event->kind, expected.kind);
    EXPECT_EQ(event->channel, expected.channel);
    EXPECT_EQ(event->note, expected.note);
    EXPECT_EQ(event->velocity, expected.velocity);
}

TEST_F(TrackTest, NotesCarryTheirAbsoluteTimes) {
    // The delta 0x83 0x60 is 3 * 128 + 96 = 480, so the notes fall at 0, 480 and 960. In the last
    // event the first 0x83 belongs to the delta and the second is a Note Off status on channel 3.
    MIDITrack& track =
        parseTrack(Bytes{0x00, 0x93, 0x3C, 0x64, 0x83, 0x60, 0x93, 0x3E, 0x50, 0x83, 0x60, 0x83, 0x3C, 0x40} +
                   kEndOfTrack);
    EXPECT_TRUE(track.parsed);
    EXPECT_EQ(track.noteCount, 3);
    EXPECT_EQ(track.otherCount, 1);
    for (int channel = 0; channel < 16; ++channel) {
        EXPECT_EQ(track.channelUsed[channel], channel == 3) << channel;
    }
    expectNote(eventAt<MIDINote>(track, 0), {0.0, 9, 3, 60, 100});
    expectNote(eventAt<MIDINote>(track, 1), {480.0, 9, 3, 62, 80});
    expectNote(eventAt<MIDINote>(track, 2), {960.0, 8, 3, 60, 64});
    EXPECT_EQ(track.playIndex, 4); // the second pass leaves it behind the last event
}

TEST_F(TrackTest, NoteOnWithVelocityZeroIsANoteOffAndRunningStatusStaysNoteOn) {
    // The first note becomes kind 8, yet the next event, which has no status byte, must still read
    // as a Note On at 10. If the reader kept the changed kind as running status, that event would
    // come out as a Note Off.
    MIDITrack& track =
        parseTrack(Bytes{0x00, 0x90, 0x3C, 0x00, 0x0A, 0x3E, 0x40, 0x00, 0x3E, 0x00} + kEndOfTrack);
    EXPECT_EQ(track.noteCount, 3);
    expectNote(eventAt<MIDINote>(track, 0), {0.0, 8, 0, 60, 0});
    expectNote(eventAt<MIDINote>(track, 1), {10.0, 9, 0, 62, 64});
    expectNote(eventAt<MIDINote>(track, 2), {10.0, 8, 0, 62, 0});
}

TEST_F(TrackTest, ProgramChangeAndChannelPressureTakeOneDataByte) {
    // If these events took two data bytes, the next delta would be swallowed and the rest would
    // shift; the closing note shows that the reader is still in step. The second program change
    // uses running status.
    MIDITrack& track = parseTrack(
        Bytes{0x00, 0xC5, 0x07, 0x00, 0x08, 0x05, 0xD5, 0x40, 0x00, 0x95, 0x3C, 0x64} + kEndOfTrack);
    // Three one-byte events and End of Track.
    EXPECT_EQ(track.otherCount, 4);
    struct {
        double time;
        uint8_t kind, data1;
    } const expected[] = {{0.0, 12, 7}, {0.0, 12, 8}, {5.0, 13, 0x40}};
    for (int i = 0; i < 3; ++i) {
        const MIDIChanSingle* event = eventAt<MIDIChanSingle>(track, i);
        ASSERT_NE(event, nullptr) << i;
        EXPECT_EQ(event->time, expected[i].time);
        EXPECT_EQ(event->kind, expected[i].kind);
        EXPECT_EQ(event->channel, 5);
        EXPECT_EQ(event->data1, expected[i].data1);
    }
    expectNote(eventAt<MIDINote>(track, 3), {5.0, 9, 5, 60, 100});
}

TEST_F(TrackTest, KeyPressureControlChangeAndPitchBendTakeTwoDataBytes) {
    // The third event reuses status 0xB2. The last one is a pitch bend on channel 15 with the low
    // half first, so 0x00 0x40 is the centre value 8192.
    MIDITrack& track = parseTrack(
        Bytes{0x00, 0xA2, 0x3C, 0x40, 0x01, 0xB2, 0x01, 0x7F, 0x01, 0x07, 0x64, 0x01, 0xEF, 0x00, 0x40} +
        kEndOfTrack);
    struct {
        double time;
        uint8_t kind, channel, data1, data2;
    } const expected[] = {
        {0.0, 10, 2, 60, 64}, {1.0, 11, 2, 1, 127}, {2.0, 11, 2, 7, 100}, {3.0, 14, 15, 0, 64}};
    EXPECT_EQ(track.otherCount, 5);
    EXPECT_EQ(track.noteCount, 0);
    for (int i = 0; i < 4; ++i) {
        const MIDIChanDouble* event = eventAt<MIDIChanDouble>(track, i);
        ASSERT_NE(event, nullptr) << i;
        EXPECT_EQ(event->time, expected[i].time);
        EXPECT_EQ(event->kind, expected[i].kind);
        EXPECT_EQ(event->channel, expected[i].channel);
        EXPECT_EQ(event->data1, expected[i].data1);
        EXPECT_EQ(event->data2, expected[i].data2);
    }
}

TEST_F(TrackTest, SetTempoIsDroppedButItsDeltaCounts) {
    // The deltas 0, 100 and 20 put the note at 120. The second tempo, 0x0F4240 or 1000000
    // microseconds per beat, would mean 60 beats a minute, so a song tempo of 120 shows that it
    // was not applied.
    MIDITrack& track = parseTrack(Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x64, 0xFF, 0x51, 0x03,
                                        0x0F, 0x42, 0x40, 0x14, 0x90, 0x3C, 0x64} +
                                  kEndOfTrack);
    EXPECT_EQ(track.otherCount, 1);
    EXPECT_EQ(track.noteCount, 1);
    expectNote(eventAt<MIDINote>(track, 0), {120.0, 9, 0, 60, 100});
    EXPECT_EQ(song.tempo, 120);
    EXPECT_EQ(song.longestMeta, 3); // the dropped events still count as the longest meta data
}

TEST_F(TrackTest, EndOfTrackIsAMetaEvent) {
    MIDITrack& track = parseTrack(Bytes{0x60, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(track.otherCount, 1);
    const MIDIMeta* end = eventAt<MIDIMeta>(track, 0);
    ASSERT_NE(end, nullptr);
    // For a meta event kind holds the type byte, not the high bits of the status.
    EXPECT_EQ(end->kind, 0x2F);
    EXPECT_EQ(end->length, 0);
    EXPECT_EQ(end->time, 96.0);
}

TEST_F(TrackTest, LongMetaAndSystemExclusiveDataFollowTheirLengths) {
    Bytes text(200);
    Bytes sysex(300);
    // Distinct neighbouring values make a payload that starts one byte off compare unequal. The
    // system-exclusive bytes stay below 0x80, as MIDI data must.
    for (std::size_t i = 0; i < sysex.size(); ++i) {
        sysex[i] = static_cast<uint8_t>(i & 0x7F);
        if (i < text.size()) {
            text[i] = static_cast<uint8_t>('a' + i % 26);
        }
    }
    // Both lengths need two bytes: 0x81 0x48 is 128 + 72 = 200, and 0x82 0x2C is 256 + 44 = 300.
    MIDITrack& track =
        parseTrack(Bytes{0x00, 0xFF, 0x01, 0x81, 0x48} + text + Bytes{0x00, 0xF0, 0x82, 0x2C} + sysex +
                   Bytes{0x00, 0xF7, 0x02, 0x43, 0x21, 0x05, 0x91, 0x40, 0x50} + kEndOfTrack);
    EXPECT_EQ(track.otherCount, 4);
    // The 300 system-exclusive bytes do not count here, only meta data does.
    EXPECT_EQ(song.longestMeta, 200);

    const MIDIMeta* meta = eventAt<MIDIMeta>(track, 0);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->kind, 0x01);
    EXPECT_EQ(meta->length, 200);
    // The data is not copied per event but points into the track's chunk: delta, status, type and
    // two length bytes come before it.
    EXPECT_EQ(meta->data, track.data + 5);
    EXPECT_EQ(Bytes(meta->data, meta->data + meta->length), text);

    const MIDISystem* system = eventAt<MIDISystem>(track, 1);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->kind, 0xF0);
    EXPECT_EQ(system->length, 300);
    // After the text come four more bytes: delta, status and two length bytes.
    EXPECT_EQ(system->data, track.data + 5 + 200 + 4);
    EXPECT_EQ(Bytes(system->data, system->data + system->length), sysex);

    const MIDISystem* escape = eventAt<MIDISystem>(track, 2);
    ASSERT_NE(escape, nullptr);
    // 0xF7 keeps its own kind but shares the class of 0xF0, and its two bytes are delivered
    // without the length.
    EXPECT_EQ(escape->kind, 0xF7);
    EXPECT_EQ(Bytes(escape->data, escape->data + escape->length), (Bytes{0x43, 0x21}));
    expectNote(eventAt<MIDINote>(track, 3), {5.0, 9, 1, 0x40, 0x50});
}

TEST_F(TrackTest, TimesWrapAt32BitsInsteadOfOverflowing) {
    Bytes events;
    // Nine steps are the fewest that pass the signed range: eight reach 0x7FFFFFF8, the ninth
    // 0x8FFFFFF7, which reads as -1879048201. The track has no End of Track and still parses.
    for (int i = 0; i < 9; ++i) {
        events = events + Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64}; // delta 0x0FFFFFFF
    }
    MIDITrack& track = parseTrack(events);
    uint32_t expected = 0;
    for (int i = 0; i < 9; ++i) {
        // Summed unsigned, where wrapping is defined, and converted to signed only for the
        // comparison.
        expected += 0x0FFFFFFFu;
        EXPECT_EQ(track.events[i]->time, static_cast<int32_t>(expected)) << i;
    }
}

struct FailingTrack {
    const char* name;
    Bytes events;
};

// The track keeps its copy and the counts made so far, but the song gets no events.
TEST_F(TrackTest, UnknownStatusesAndTruncatedEventsFailTheFirstPass) {
    // The long lengths test the bounds check itself: 0x88 0x80 0x80 0x80 0x00 is 8 << 28 = 2^31,
    // and 0x8F 0xFF 0xFF 0xFF 0x7F is 2^32 - 1. Held in a signed 32-bit int both would be negative
    // and could slip under a plain "too long" comparison.
    const FailingTrack cases[] = {
        {"F3 song select", {0x00, 0xF3, 0x01}},
        {"F1 time code", {0x00, 0x90, 0x3C, 0x64, 0x00, 0xF1, 0x00}},
        {"FE active sensing", {0x00, 0xFE, 0x00}},
        {"data byte with no status", {0x00, 0x3C, 0x64}},
        {"delta time cut", {0x00, 0x90, 0x3C, 0x64, 0x81}},
        {"delta time with no event", {0x00, 0x90, 0x3C, 0x64, 0x00}},
        {"note without velocity", {0x00, 0x90, 0x3C}},
        {"running-status note cut", {0x00, 0x90, 0x3C, 0x64, 0x00, 0x3E}},
        {"program change without program", {0x00, 0xC0}},
        {"meta without type", {0x00, 0xFF}},
        {"meta without length", {0x00, 0xFF, 0x01}},
        {"meta length cut", {0x00, 0xFF, 0x01, 0x81}},
        {"meta data cut", {0x00, 0xFF, 0x01, 0x05, 'a', 'b'}},
        {"meta length beyond 2^31", {0x00, 0xFF, 0x01, 0x88, 0x80, 0x80, 0x80, 0x00}},
        {"system exclusive data cut", {0x00, 0xF0, 0x05, 0x01, 0x02}},
        {"system exclusive length of 2^32 - 1", {0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x01}},
    };
    // The fixture's song is parsed again for each case, so a case also shows that nothing valid is
    // left over from the one before.
    for (const FailingTrack& c : cases) {
        MIDITrack& track = parseTrack(c.events, 0);
        EXPECT_FALSE(track.parsed) << c.name;
        EXPECT_FALSE(song.valid) << c.name;
        EXPECT_EQ(track.events, nullptr) << c.name;
        EXPECT_EQ(track.length, static_cast<int>(c.events.size())) << c.name;
    }
}

TEST(MIDITrack, AChunkWithAnotherTagFailsAndLeavesTheCursor) {
    Bytes bytes = chunk("MTrX", {0x00, 0x90, 0x3C, 0x64});
    unsigned char* cursor = bytes.data();
    // Starts at -1 so that the 0 below proves Parse sets it even when the tag is refused.
    int longestMeta = -1;
    MIDITrack track(nullptr);
    EXPECT_EQ(track.Parse(&cursor, bytes.data() + bytes.size(), longestMeta), 0);
    EXPECT_EQ(cursor, bytes.data());
    EXPECT_EQ(track.data, nullptr);
    EXPECT_EQ(longestMeta, 0);
}

TEST(MIDITrack, AFailingChunkStillMovesTheCursorToTheNextChunk) {
    // The first body fails at its second byte, 0xF3, with seven bytes still unread.
    Bytes bytes = track({0x00, 0xF3, 0x00, 0x00, 0xFF, 0x01, 0x02, 'h', 'i'}) + track(kEndOfTrack);
    unsigned char* cursor = bytes.data();
    int longestMeta = -1;
    MIDITrack failing(nullptr);
    EXPECT_EQ(failing.Parse(&cursor, bytes.data() + bytes.size(), longestMeta), 0);
    // Eight bytes of tag and length plus the nine of the body: the cursor follows the chunk's
    // length, not the place where decoding stopped.
    EXPECT_EQ(cursor, bytes.data() + 8 + 9);
    MIDITrack next(nullptr);
    EXPECT_EQ(next.Parse(&cursor, bytes.data() + bytes.size(), longestMeta), 1);
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
}

// The walk the riff player makes: rewind, then GetCurEvent and NextEventPlay up to the last event.
TEST_F(TrackTest, PlayIndexWalksTheEventsInFileOrder) {
    MIDITrack& track = parseTrack(
        Bytes{0x00, 0x90, 0x3C, 0x64, 0x00, 0xB0, 0x01, 0x40, 0x60, 0x80, 0x3C, 0x00} + kEndOfTrack);
    // Rewinds the song's track, which parsing left at its end.
    song.Reset();
    EXPECT_EQ(track.playIndex, 0);
    const double times[] = {0.0, 0.0, 96.0, 96.0};
    const bool notes[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
        MIDIEvent* event = track.GetCurEvent();
        ASSERT_NE(event, nullptr) << i;
        EXPECT_EQ(event->time, times[i]) << i;
        EXPECT_EQ(event->IsNoteEv(), notes[i]) << i;
        EXPECT_EQ(track.RealTime(), times[i]) << i;
        track.NextEventPlay();
    }
    // Behind the last event there is no current event, and RealTime gives a fixed large time
    // instead of failing.
    EXPECT_EQ(track.GetCurEvent(), nullptr);
    EXPECT_EQ(track.RealTime(), 1000000.0);
    EXPECT_EQ(track.Parse3(), 192.0);
}

TEST_F(TrackTest, DecoderStepsThroughTheChunkAfterARewind) {
    MIDITrack& track = parseTrack(Bytes{0x00, 0x90, 0x3C, 0x64, 0x10, 0x3C, 0x00} + kEndOfTrack);
    // The order to keep is rewind, then DecodeEvent before each NextEvent; a step with nothing
    // decoded is refused.
    track.ResetTrack();
    EXPECT_FALSE(track.NextEvent()); // nothing decoded yet
    EXPECT_TRUE(track.GoodEvent());
    track.DecodeEvent();
    EXPECT_TRUE(track.decoded);
    EXPECT_EQ(track.kind, 9);
    EXPECT_TRUE(track.NextEvent());
    track.DecodeEvent();
    // The event has no status byte and velocity 0, so it is a Note Off under a running Note On
    // status.
    EXPECT_EQ(track.kind, 8);
    EXPECT_EQ(track.delta, 0x10);
    EXPECT_TRUE(track.NextEvent());
    EXPECT_EQ(track.tick, 0x10);
    track.DecodeEvent();
    // The step decoder reports a meta event as kind 15, the high bits of 0xFF, with the type in
    // data1.
    EXPECT_EQ(track.kind, 15);
    EXPECT_EQ(track.data1, 0x2F);
    EXPECT_FALSE(track.NextEvent()); // End of Track was the last event
    EXPECT_FALSE(track.GoodEvent());
}

TEST_F(TrackTest, NextChannelFindsTheChannelsThatCarryNotes) {
    MIDITrack& track = parseTrack(
        Bytes{0x00, 0x92, 0x3C, 0x64, 0x00, 0x89, 0x3C, 0x00, 0x00, 0xBF, 0x07, 0x64} + kEndOfTrack);
    // The search begins above the given channel, so -1 includes channel 0. Channel 9 is found
    // although it has only a Note Off.
    EXPECT_EQ(track.NextChannel(-1), 2);
    EXPECT_EQ(track.NextChannel(2), 9);
    EXPECT_EQ(track.NextChannel(9), -1); // channel 15 has only a controller
    EXPECT_EQ(track.NextChannel(15), -1);
}

TEST_F(TrackTest, UsedNotesCountsNoteOnsOfOneChannelBeforeTheLastEvent) {
    // On channel 0, note 0x3C is struck twice with a release between, then 0x40 once. The strike
    // on channel 1 must not count. There is no End of Track, so the final note 0x45 is itself the
    // last event.
    MIDITrack& track =
        parseTrack(Bytes{0x00, 0x90, 0x3C, 0x64, 0x00, 0x3C, 0x00, 0x00, 0x3C, 0x50, 0x00, 0x40,
                         0x50, 0x00, 0x91, 0x3C, 0x64, 0x00, 0x90, 0xC8, 0x64, 0x00, 0x45, 0x64});
    int counts[128];
    // Filled with junk, so that the total of 3 proves UsedNotes clears all 128 counters.
    std::memset(counts, 0x7F, sizeof counts);
    track.NextEventPlay();
    track.UsedNotes(0, counts);
    // UsedNotes leaves the track rewound, so a walk in progress loses its place.
    EXPECT_EQ(track.playIndex, 0);
    EXPECT_EQ(counts[0x3C], 2);
    EXPECT_EQ(counts[0x40], 1);
    EXPECT_EQ(counts[0x45], 0); // the last event is not counted
    int total = 0;
    for (int count : counts) {
        total += count;
    }
    EXPECT_EQ(total, 3); // note number 200 has no counter and is passed over
}

} // namespace
