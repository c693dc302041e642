/*
 * Builds Standard MIDI File images in memory with the track writer and checks what the parser
 * makes of them: message order, times in seconds, track counts and the handling of damaged input.
 * Each test stands alone and shares no state with the others. Expected times are worked out by
 * hand from the division and the tempo.
 */
#include "tools/vsthost/MidiFile.h"
#include "tests/tools/SmfWriter.h"

#include <gtest/gtest.h>

namespace {

using host::parseMidiFile;

TEST(MidiFile, FormatOneTracksMergeInTimeOrderOnTheTempoMap) {
    SmfTrack tempoTrack;
    tempoTrack.tempo(0, 500000).tempo(960, 250000).end(); // 120 bpm, then 240 bpm from beat 2
    SmfTrack first;
    first.event(0, {0x90, 40, 100}).event(480, {0x80, 40, 0}).event(960, {0x91, 41, 90}).end();
    SmfTrack second;
    // The last event, {42, 0}, has no status byte and takes 0x92 from the event before it.
    second.event(0, {0xC0, 5}).event(480, {0x92, 42, 80}).event(0, {42, 0}).end(); // running status
    const host::MidiFile file = parseMidiFile(smfFile(1, 480, {tempoTrack, first, second}));
    ASSERT_TRUE(file.valid) << file.error;
    EXPECT_EQ(file.format, 1);
    EXPECT_EQ(file.tracks, 3);
    struct Expected {
        double seconds;
        uint8_t status;
        uint8_t data1;
        uint8_t data2;
    };
    // Equal times keep the track order, so 0x80 of the second track comes before 0x92 of the
    // third. The last message is at tick 480 + 960 = 1440: 960 ticks at 120 bpm take 1.0 s, and
    // the other 480 are one beat of 0.25 s.
    const Expected expected[] = {
        {0.0, 0x90, 40, 100}, {0.0, 0xC0, 5, 0},  {0.5, 0x80, 40, 0},
        {0.5, 0x92, 42, 80},  {0.5, 0x92, 42, 0}, {1.0 + 0.5 * 0.5, 0x91, 41, 90},
    };
    ASSERT_EQ(file.messages.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_DOUBLE_EQ(file.messages[i].seconds, expected[i].seconds) << i;
        EXPECT_EQ(file.messages[i].bytes[0], expected[i].status) << i;
        EXPECT_EQ(file.messages[i].bytes[1], expected[i].data1) << i;
        EXPECT_EQ(file.messages[i].bytes[2], expected[i].data2) << i;
    }
}

TEST(MidiFile, FormatZeroWithoutTempoPlaysAt120AndSkipsMetaAndSysEx) {
    SmfTrack track;
    // The skipped events still move time on: the pitch bend is at tick 96 + 96 = 192, two quarter
    // notes at 0.5 s each.
    track.event(0, {0xFF, 0x03, 0x02, 'h', 'i'})
        .event(96, {0xF0, 0x03, 0x7E, 0x01, 0xF7})
        .event(96, {0xE0, 0x00, 0x40})
        .end();
    const host::MidiFile file = parseMidiFile(smfFile(0, 96, {track}));
    ASSERT_TRUE(file.valid);
    ASSERT_EQ(file.messages.size(), 1u);
    EXPECT_DOUBLE_EQ(file.messages[0].seconds, 1.0);
    EXPECT_EQ(file.messages[0].bytes[0], 0xE0);
}

TEST(MidiFile, TimeCodeDivision) {
    SmfTrack track;
    // Tick 50 of 1000 a second is 0.05 s; no tempo enters into it.
    track.event(50, {0x90, 60, 1}).end();
    // 25 frames per second, 40 ticks per frame: 1000 ticks a second.
    const host::MidiFile file = parseMidiFile(smfFile(0, uint16_t((uint8_t(-25) << 8) | 40), {track}));
    ASSERT_TRUE(file.valid);
    ASSERT_EQ(file.messages.size(), 1u);
    EXPECT_DOUBLE_EQ(file.messages[0].seconds, 0.05);
}

// Whether a file starts any note, and the track chunks that its header leaves out.
TEST(MidiFile, NotesAndTracksPastTheHeader) {
    SmfTrack tempoOnly;
    tempoOnly.tempo(0, 500000).end();
    SmfTrack notes;
    notes.event(0, {0x90, 40, 100}).event(480, {0x80, 40, 0}).end();
    SmfTrack silentNoteOns;
    silentNoteOns.event(0, {0x90, 40, 0}).event(0, {0xB0, 1, 64}).end();

    std::vector<uint8_t> oneDeclared = smfFile(1, 480, {tempoOnly, notes});
    // The count is a big-endian pair at bytes 10 and 11, after the tag, the length and the format,
    // so its low byte is here.
    oneDeclared[11] = 1; // the header's track count
    const host::MidiFile pastHeader = parseMidiFile(oneDeclared);
    ASSERT_TRUE(pastHeader.valid);
    EXPECT_EQ(pastHeader.tracks, 1);
    EXPECT_EQ(pastHeader.tracksPastHeader, 1);
    // The only note lies in the chunk past the declared count, which is counted but not read.
    EXPECT_FALSE(host::startsANote(pastHeader));

    const host::MidiFile both = parseMidiFile(smfFile(1, 480, {tempoOnly, notes}));
    EXPECT_EQ(both.tracks, 2);
    EXPECT_EQ(both.tracksPastHeader, 0);
    EXPECT_TRUE(host::startsANote(both));

    const host::MidiFile velocityZero = parseMidiFile(smfFile(0, 480, {silentNoteOns}));
    ASSERT_EQ(velocityZero.messages.size(), 2u);
    // A note-on with velocity 0 is a note-off in MIDI, so the messages are kept but start nothing.
    EXPECT_FALSE(host::startsANote(velocityZero));
}

TEST(MidiFile, BadAndTruncatedFiles) {
    SmfTrack track;
    track.event(0, {0x90, 60, 100}).event(10, {0x80, 60, 0}).end();
    std::vector<uint8_t> whole = smfFile(0, 96, {track});
    // Cut inside the second event: the first survives.
    std::vector<uint8_t> cut(whole.begin(), whole.end() - 5);
    // The chunk still declares its full length, so the parser has to limit it to the bytes that
    // are there.
    const host::MidiFile truncated = parseMidiFile(cut);
    ASSERT_TRUE(truncated.valid);
    EXPECT_EQ(truncated.messages.size(), 1u);
    // Every prefix parses without reading past the end.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        // Each prefix gets a vector of its own, so a read past its end leaves the buffer instead
        // of finding the next byte of the whole file.
        parseMidiFile(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
    }
    // Three header faults: a wrong tag, format 2 and a division of zero.
    EXPECT_FALSE(parseMidiFile({'R', 'I', 'F', 'F', 0, 0, 0, 0}).valid);
    EXPECT_FALSE(parseMidiFile(smfFile(2, 96, {track})).valid);
    EXPECT_FALSE(parseMidiFile(smfFile(0, 0, {track})).valid);
    // A data byte with no status before it ends the track.
    SmfTrack orphan;
    orphan.event(0, {60, 100}).end();
    const host::MidiFile noStatus = parseMidiFile(smfFile(0, 96, {orphan}));
    // Only the track is given up; the header was good, so the file stays valid with no messages.
    ASSERT_TRUE(noStatus.valid);
    EXPECT_TRUE(noStatus.messages.empty());
    EXPECT_FALSE(host::readMidiFile("/no/such/file.mid").valid);
}

} // namespace
