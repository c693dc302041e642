/*
 * Builds small MIDI images in memory and checks what MIDISong makes of them: the header rules, the
 * matching of chunks to tracks, the state after a failure, and rewinding, clearing and tempo
 * arithmetic. Two kinds of failure are kept apart. A refused header or track count leaves the song
 * empty, while damage found later leaves the declared tracks in place, without event lists and
 * with valid false. The tables use a new song for each case, so nothing carries over between rows.
 */
#include "midi/MIDISong.h"

#include "midi/MIDIEvent.h"
#include "midi/MIDITrack.h"
#include "tests/midi/SmfImage.h"

#include <gtest/gtest.h>

using namespace smf;

namespace {

const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};
// Key 0x3C goes on at tick 0 and off 0x60 = 96 ticks later; with End of Track that makes three
// events, two of them notes.
const Bytes kNote = Bytes{0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00} + kEndOfTrack;
// The damage lies inside the track's own bytes, so the reader can still step to the chunk behind
// it.
const Bytes kBadStatus = {0x00, 0xF3, 0x01};

// A new song, one whose header was refused and one after Clear must all look the same, so they
// share this check.
void expectEmpty(const MIDISong& song) {
    EXPECT_EQ(song.trackCount, 0);
    EXPECT_EQ(song.tracks, nullptr);
    EXPECT_FALSE(song.valid);
    EXPECT_EQ(song.tempo, 120);
}

TEST(MIDISong, StartsEmpty) {
    MIDISong song;
    expectEmpty(song);
}

TEST(MIDISong, ParsesFormatZeroAndOneWithEveryDeclaredTrack) {
    // Format 0 is given three tracks as well: the declared count decides how many are read, not
    // the format.
    for (unsigned format : {0u, 1u}) {
        MIDISong song;
        ASSERT_EQ(parse(song, file(format, 480, {kNote, kEndOfTrack, kNote})), 1) << format;
        EXPECT_TRUE(song.valid);
        EXPECT_EQ(song.format, static_cast<int>(format));
        ASSERT_EQ(song.trackCount, 3);
        const int counts[] = {3, 1, 3};
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(song.tracks[i]->parsed);
            EXPECT_EQ(song.tracks[i]->song, &song);
            ASSERT_NE(song.tracks[i]->events, nullptr);
            EXPECT_EQ(song.tracks[i]->otherCount + song.tracks[i]->noteCount, counts[i]);
        }
    }
}

TEST(MIDISong, AHeaderWithNoTracksParses) {
    MIDISong song;
    EXPECT_EQ(parse(song, header(1, 0, 96)), 1);
    EXPECT_TRUE(song.valid);
    EXPECT_EQ(song.trackCount, 0);
    EXPECT_EQ(song.division, 96);
}

TEST(MIDISong, KeepsTheDivisionWordAndTempo120) {
    const Bytes setTempo = {0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}; // 250000 us per quarter note
    // 0xE728 has its top bit set and must come out as 59176, not as a negative number.
    for (unsigned division : {480u, 0x7FFFu, 0xE728u}) {
        MIDISong song;
        ASSERT_EQ(parse(song, file(1, division, {setTempo + kEndOfTrack})), 1);
        EXPECT_EQ(song.division, static_cast<int>(division));
        // The event asks for 60000000 / 250000 = 240 beats per minute, but parsing does not apply
        // it to the song.
        EXPECT_EQ(song.tempo, 120);
    }
}

// Works on a copy, so the caller's image stays whole. Index 4 is the highest byte of the header
// length, right behind the four-byte tag: 0x01 there makes the length 0x01000006, whose low bytes
// still read as 6.
Bytes withByte(Bytes bytes, std::size_t index, uint8_t value) {
    bytes[index] = value;
    return bytes;
}

struct BadHeader {
    const char* name;
    Bytes image;
};

TEST(MIDISong, RejectsHeadersThatAreNotFormatZeroOrOneWithLengthSix) {
    const Bytes sound = track(kNote);
    // A header without tracks is a complete image of 14 bytes, so dropping its last byte leaves it
    // one short.
    const Bytes noTracks = header(0, 0, 480);
    const BadHeader cases[] = {
        {"header length 7", header(0, 1, 480, 7) + sound},
        {"header length 0", header(0, 1, 480, 0) + sound},
        {"header length 2^24 + 6", withByte(header(0, 1, 480) + sound, 4, 0x01)},
        {"other tag", chunk("MThD", word16(0) + word16(1) + word16(480)) + sound},
        {"format 2", header(2, 1, 480) + sound},
        {"format 0x0100", header(0x0100, 1, 480) + sound},
        {"empty image", {}},
        {"13 bytes", Bytes(noTracks.begin(), noTracks.end() - 1)},
    };
    for (const BadHeader& c : cases) {
        MIDISong song;
        EXPECT_EQ(parse(song, c.image), 0) << c.name;
        expectEmpty(song);
    }
}

TEST(MIDISong, ANegativeOrShortLengthFailsWithoutReading) {
    Bytes bytes = file(0, 480, {kNote});
    MIDISong song;
    EXPECT_EQ(song.Parse(bytes.data(), -1), 0);
    // The buffer holds more than this, but only the length passed in counts, and 13 bytes cannot
    // hold a header.
    EXPECT_EQ(song.Parse(bytes.data(), 13), 0);
    EXPECT_EQ(song.Parse(nullptr, 100), 0);
    expectEmpty(song);
    // The same song parses after three failures, so a refused call leaves nothing behind that
    // blocks the next one.
    EXPECT_EQ(song.Parse(bytes.data(), static_cast<int>(bytes.size())), 1);
}

TEST(MIDISong, AFailingMiddleTrackLeavesTheOthersCreatedWithoutEvents) {
    MIDISong song;
    EXPECT_EQ(
        parse(song,
              file(1, 480, {kNote, kBadStatus, Bytes{0x00, 0xFF, 0x03, 0x04, 'r', 'i', 'f', 'f'} + kNote})),
        0);
    EXPECT_FALSE(song.valid);
    ASSERT_EQ(song.trackCount, 3);
    // parsed and noteCount keep each track's own outcome, while the event lists are missing from
    // all three, because one bad track fails the whole song.
    const bool parsed[] = {true, false, true};
    const int notes[] = {2, 0, 2};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(song.tracks[i], nullptr);
        EXPECT_EQ(song.tracks[i]->parsed, parsed[i]) << i;
        EXPECT_EQ(song.tracks[i]->noteCount, notes[i]) << i;
        EXPECT_NE(song.tracks[i]->data, nullptr) << i;
        EXPECT_EQ(song.tracks[i]->events, nullptr) << i;
    }
    EXPECT_EQ(song.longestMeta, 4); // the third track was read although the second failed
}

// An image that ends early: tracks after the end fail, and nothing behind the end is read.
TEST(MIDISong, ImagesThatEndBeforeTheirTracksFail) {
    const Bytes sound = track(kNote);
    // Declares 13 bytes where only the 12 of kNote follow.
    const Bytes longChunk = tag("MTrk") + word32(static_cast<uint32_t>(kNote.size() + 1)) + kNote;
    // This length is -1 as a signed 32-bit number and could wrap when added to a position, so it
    // has to be refused as it stands.
    const Bytes hugeChunk = tag("MTrk") + word32(0xFFFFFFFFu) + kNote;
    // Each image has at least 8 bytes per declared track behind its header, so it passes the count
    // check and the tracks are created before reading fails. Once a chunk runs past the end, the
    // place of the next one is unknown, and the tracks after it fail too, even if their bytes are
    // there.
    struct {
        const char* name;
        Bytes image;
        std::vector<bool> parsed;
    } const cases[] = {
        {"two of three tracks present", header(1, 3, 480) + sound + sound, {true, true, false}},
        {"chunk head cut", header(1, 2, 480) + sound + Bytes{'M', 'T', 'r', 'k', 0, 0, 0}, {true, false}},
        {"chunk one byte too long", header(1, 2, 480) + sound + longChunk, {true, false}},
        {"chunk of 2^32 - 1 bytes", header(1, 3, 480) + hugeChunk + sound, {false, false, false}},
        {"alien chunk past the end",
         header(1, 2, 480) + sound + tag("XFIH") + word32(13) + kNote,
         {true, false}},
        {"track behind an alien chunk past the end",
         header(1, 2, 480) + tag("XFIH") + word32(99) + sound,
         {false, false}},
    };
    for (const auto& c : cases) {
        MIDISong song;
        EXPECT_EQ(parse(song, c.image), 0) << c.name;
        EXPECT_FALSE(song.valid) << c.name;
        ASSERT_EQ(song.trackCount, static_cast<int>(c.parsed.size())) << c.name;
        for (int i = 0; i < song.trackCount; ++i) {
            ASSERT_NE(song.tracks[i], nullptr) << c.name;
            EXPECT_EQ(song.tracks[i]->parsed, c.parsed[i]) << c.name << " track " << i;
            EXPECT_EQ(song.tracks[i]->events, nullptr) << c.name << " track " << i;
        }
    }
}

// Each track needs its 8-byte chunk head, so the declared count is weighed against the image first.
TEST(MIDISong, HeadersThatDeclareMoreTracksThanTheImageHoldsFailEmpty) {
    // An empty track is just its 8-byte head, the least a declared track can take. Three need 24
    // bytes and two of these give 16, so that case is refused before a track is created.
    const Bytes emptyTrack = track({});
    const Bytes small = track(Bytes{0x00, 0xFF, 0x06, 0x05, 'v', 'e', 'r', 's', 'e'} + kNote);
    const BadHeader cases[] = {
        {"65535 tracks, none there", header(0, 65535, 480)},
        {"60931 tracks in 43 bytes", header(1, 60931, 480) + small},
        {"3 tracks in room for 2", header(1, 3, 480) + emptyTrack + emptyTrack},
        {"1 track in 7 bytes", header(0, 1, 480) + Bytes(7, 0)},
    };
    for (const BadHeader& c : cases) {
        MIDISong song;
        EXPECT_EQ(parse(song, c.image), 0) << c.name;
        expectEmpty(song);
    }
    MIDISong song;
    // Two heads fill the 16 bytes exactly, which must pass; it also shows that a track chunk
    // without events is accepted.
    EXPECT_EQ(parse(song, header(1, 2, 480) + emptyTrack + emptyTrack), 1) << "exactly room for 2";
    EXPECT_EQ(song.trackCount, 2);
}

// Other programs write chunks of their own types; they are stepped over and are not tracks.
TEST(MIDISong, SkipsChunksOfOtherTypes) {
    // This track has two events and kNote has three, so the counts tell which chunk ended up as
    // which track.
    const Bytes marker = Bytes{0x00, 0xFF, 0x06, 0x01, 'A'} + kEndOfTrack;
    const Bytes alien = chunk("XFIH", {'a', 'b', 'c', 'd'});
    // Differs from a track's type in the last letter only, and has no content to step over.
    const Bytes emptyAlien = chunk("MTrX", {});
    struct {
        const char* name;
        Bytes image;
        std::vector<int> eventCounts;
    } const cases[] = {
        {"before the first track", header(1, 2, 480) + alien + track(kNote) + track(marker), {3, 2}},
        {"between tracks", header(1, 2, 480) + track(kNote) + alien + track(marker), {3, 2}},
        {"after the last track", header(0, 1, 480) + track(marker) + alien, {2}},
        {"several in a row",
         header(1, 2, 480) + alien + emptyAlien + track(marker) + emptyAlien + alien +
             chunk("MThd", word16(0)) + track(kNote),
         {2, 3}},
        {"holding track bytes", header(0, 1, 480) + chunk("XFKM", track(kBadStatus)) + track(kNote), {3}},
    };
    // In the last case a skipped chunk holds a whole track with a bad status. Skipping must go by
    // the chunk's length: a search for the next MTrk would find the inner track and fail the
    // parse.
    for (const auto& c : cases) {
        MIDISong song;
        ASSERT_EQ(parse(song, c.image), 1) << c.name;
        EXPECT_TRUE(song.valid) << c.name;
        ASSERT_EQ(song.trackCount, static_cast<int>(c.eventCounts.size())) << c.name;
        for (int i = 0; i < song.trackCount; ++i) {
            const MIDITrack& t = *song.tracks[i];
            EXPECT_EQ(t.otherCount + t.noteCount, c.eventCounts[i]) << c.name << " track " << i;
        }
    }
}

// Bytes that are no chunk type where a track should start are damage, not a chunk to skip.
TEST(MIDISong, AChunkHeadWithoutATypeFailsItsTrack) {
    // Each of these has a byte outside printable ASCII. The junk declares length 0 and a good
    // track follows, so skipping it like a foreign chunk would let the parse succeed.
    for (const char* junk : {"\x00MTr", "MTr\x7F", "\xFF\xFF\xFF\xFF"}) {
        MIDISong song;
        EXPECT_EQ(parse(song, header(0, 1, 480) + tag(junk) + word32(0) + track(kNote)), 0);
        ASSERT_EQ(song.trackCount, 1);
        EXPECT_FALSE(song.tracks[0]->parsed);
        // No chunk was found for the track, so it has no data, unlike a track whose own bytes are
        // bad.
        EXPECT_EQ(song.tracks[0]->data, nullptr);
    }
}

TEST(MIDISong, AnotherParseReplacesTheSongAndClearEmptiesIt) {
    MIDISong song;
    ASSERT_EQ(parse(song, file(1, 480, {kNote, kNote})), 1);
    ASSERT_EQ(parse(song, file(0, 96, {kEndOfTrack})), 1);
    EXPECT_EQ(song.trackCount, 1);
    EXPECT_EQ(song.division, 96);
    EXPECT_EQ(song.tracks[0]->otherCount + song.tracks[0]->noteCount, 1);
    // A failing parse replaces the old song too, and its one declared track stays until Clear.
    EXPECT_EQ(parse(song, file(0, 96, {kBadStatus})), 0);
    EXPECT_EQ(song.trackCount, 1);
    song.Clear();
    expectEmpty(song);
}

TEST(MIDISong, ResetRewindsEveryTrack) {
    MIDISong song;
    ASSERT_EQ(parse(song, file(1, 480, {kNote, kNote})), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(song.tracks[i]->playIndex, 3); // left behind the last event by the second pass
    }
    // Changed by hand so that the return to 120 can only come from Reset.
    song.tempo = 90;
    song.Reset();
    EXPECT_EQ(song.tempo, 120);
    for (int i = 0; i < 2; ++i) {
        MIDITrack& track = *song.tracks[i];
        EXPECT_EQ(track.playIndex, 0);
        EXPECT_EQ(track.tick, 0);
        EXPECT_EQ(track.cursor, track.data);
        EXPECT_FALSE(track.decoded);
        ASSERT_NE(track.GetCurEvent(), nullptr);
        // The first event of kNote is a note and its last is not, so this also shows that the
        // track stands at its start.
        EXPECT_TRUE(track.GetCurEvent()->IsNoteEv());
    }
}

TEST(MIDISong, TempoTimeFollowsTheDivision) {
    MIDISong song;
    // The division alone is needed here, so a header without tracks will do. With the top bit
    // clear it counts ticks per quarter note: 240 / 480 is half a quarter note, or 0.25 seconds at
    // tempo 120.
    ASSERT_EQ(parse(song, header(0, 0, 480)), 1);
    EXPECT_DOUBLE_EQ(song.TempoTime(960), 1.0); // two quarter notes at 120 beats per minute
    EXPECT_DOUBLE_EQ(song.TempoTime(240), 0.25);
    // With the top bit set, the high byte is the negated frame rate and the low byte the ticks per
    // frame: 0xE7 is -25 and 0x28 is 40, giving 1000 ticks per second.
    ASSERT_EQ(parse(song, header(0, 0, 0xE728)), 1); // 25 frames per second, 40 ticks per frame
    EXPECT_DOUBLE_EQ(song.TempoTime(1000), 1.0);
    // 0xE2 is -30 and 0x50 is 80, so a second has 2400 ticks and 1200 of them last half a second.
    ASSERT_EQ(parse(song, header(0, 0, 0xE250)), 1); // 30 frames per second, 80 ticks per frame
    EXPECT_DOUBLE_EQ(song.TempoTime(1200), 0.5);
}

} // namespace
