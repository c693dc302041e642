// Files written by csvmidi from the CSV texts in files/: every event the CSV lists must come out of
// the reader with its time, kind, channel and data, in order; Set Tempo events must be dropped.

#include "midi/MIDIEvent.h"
#include "midi/MIDISong.h"
#include "midi/MIDITrack.h"
#include "tests/midi/SmfImage.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace smf;

namespace {

// One CSV record: the fields after track, time and type; quoted texts without their quotes.
struct Record {
    // Tracks count from 1 in the CSV; 0 marks a record of the whole file, such as Header.
    int track = 0;
    double time = 0;
    std::string type;
    std::vector<std::string> fields;

    // at() throws when a record has too few fields, so a short line fails the test instead of
    // reading past the vector.
    int number(std::size_t index) const { return std::atoi(fields.at(index).c_str()); }
    // The fields from `first` on as bytes.
    Bytes numbers(std::size_t first) const {
        Bytes bytes;
        for (std::size_t i = first; i < fields.size(); ++i) {
            bytes.push_back(static_cast<uint8_t>(number(i)));
        }
        return bytes;
    }
};

std::string trimmed(const std::string& text) {
    // Blank text gives npos, which substr would answer by throwing, so it becomes an empty string.
    // The \r is stripped because getline leaves it on lines that end in CR LF.
    const std::size_t first = text.find_first_not_of(" \t\r");
    const std::size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<Record> readCsv(const std::string& path) {
    std::ifstream in(path);
    // A file that cannot be opened is recorded as a failure and yields no records; the caller's
    // ASSERT on an empty list then stops the test.
    EXPECT_TRUE(in.good()) << path;
    std::vector<Record> records;
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::string field;
        bool quoted = false;
        // Commas split only outside quotes, and the quotes themselves are dropped: 1, 0, Text_t,
        // "a, b" gives four fields, the last being a, b.
        for (char c : line) {
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                fields.push_back(trimmed(field));
                field.clear();
            } else {
                field += c;
            }
        }
        // The last field has no comma behind it, so it is added after the loop.
        fields.push_back(quoted ? field : trimmed(field));
        Record record;
        // The at() calls throw for a line of fewer than three fields, so begin() + 3 below never
        // lies past the end.
        record.track = std::atoi(fields.at(0).c_str());
        record.time = std::atof(fields.at(1).c_str());
        record.type = fields.at(2);
        record.fields.assign(fields.begin() + 3, fields.end());
        records.push_back(record);
    }
    return records;
}

// What the reader must build for one record.
struct Expected {
    // shape picks the event class that expectEvent casts to. kind is the high four bits of the
    // status for channel events, the type byte for metas and the whole status byte for system
    // exclusives.
    enum Shape { kNote, kSingle, kDouble, kMeta, kSystem } shape;
    double time;
    int kind;
    // Stays 255 for meta and system-exclusive events, as expectationOf sets it only for channel
    // events.
    int channel = 255;
    int data1 = 0;
    int data2 = 0;
    Bytes payload;
};

const std::map<std::string, int> kTextMetas = {
    {"Text_t", 0x01},  {"Copyright_t", 0x02}, {"Title_t", 0x03},    {"Instrument_name_t", 0x04},
    {"Lyric_t", 0x05}, {"Marker_t", 0x06},    {"Cue_point_t", 0x07}};
// Each field is one data byte, except for Sequence_number, whose single field becomes two.
const std::map<std::string, int> kNumberMetas = {{"Sequence_number", 0x00},
                                                 {"Channel_prefix", 0x20},
                                                 {"MIDI_port", 0x21},
                                                 {"SMPTE_offset", 0x54},
                                                 {"Time_signature", 0x58}};

// False for records that build no event (Start_track and Set Tempo).
bool expectationOf(const Record& r, Expected& e) {
    // Clears what the caller's object held: the branches below set only what their record carries
    // and rely on the defaults for the rest.
    e = {};
    e.time = r.time;
    const std::map<std::string, std::pair<Expected::Shape, int>> channelEvents = {
        {"Note_off_c", {Expected::kNote, 8}},           {"Note_on_c", {Expected::kNote, 9}},
        {"Poly_aftertouch_c", {Expected::kDouble, 10}}, {"Control_c", {Expected::kDouble, 11}},
        {"Program_c", {Expected::kSingle, 12}},         {"Channel_aftertouch_c", {Expected::kSingle, 13}},
        {"Pitch_bend_c", {Expected::kDouble, 14}}};
    if (auto c = channelEvents.find(r.type); c != channelEvents.end()) {
        e.shape = c->second.first;
        e.kind = c->second.second;
        e.channel = r.number(0);
        // The CSV gives the bend as one 14-bit number, the file as two 7-bit halves with the low
        // one first: 8192 becomes data1 0 and data2 64.
        if (e.kind == 14) {
            e.data1 = r.number(1) & 0x7F;
            e.data2 = r.number(1) >> 7;
        } else {
            e.data1 = r.number(1);
            // One-byte events have no third field, so reading it would throw.
            e.data2 = e.shape == Expected::kSingle ? 0 : r.number(2);
        }
        // The reader turns a Note On with velocity 0 into a Note Off, so the expectation must as
        // well; the shape stays kNote.
        if (e.kind == 9 && e.data2 == 0) {
            e.kind = 8;
        }
        return true;
    }
    e.shape = Expected::kMeta;
    if (auto t = kTextMetas.find(r.type); t != kTextMetas.end()) {
        e.kind = t->second;
        e.payload.assign(r.fields.at(0).begin(), r.fields.at(0).end());
    } else if (auto n = kNumberMetas.find(r.type); n != kNumberMetas.end()) {
        e.kind = n->second;
        // The sequence number is a 16-bit big-endian word: 300 becomes 0x01, 0x2C.
        e.payload = n->second == 0x00 ? word16(static_cast<unsigned>(r.number(0))) : r.numbers(0);
    } else if (r.type == "Key_signature") {
        e.kind = 0x59;
        // Flats are negative in the CSV and wrap into a byte: -3 becomes 0xFD. The second byte is
        // 1 for minor and 0 otherwise.
        e.payload = {static_cast<uint8_t>(r.number(0)), static_cast<uint8_t>(r.fields.at(1) == "minor")};
    } else if (r.type == "Sequencer_specific") {
        e.kind = 0x7F;
        // Field 0 is the byte count, which is not part of the payload.
        e.payload = r.numbers(1);
    } else if (r.type == "End_track") {
        e.kind = 0x2F;
    } else if (r.type == "System_exclusive") {
        e.shape = Expected::kSystem;
        e.kind = 0xF0;
        e.payload = r.numbers(1);
    } else {
        // The caller filters out the records of track 0, so they need no entry here. An unknown
        // type fails the test rather than being passed over in silence.
        EXPECT_TRUE(r.type == "Start_track" || r.type == "Tempo") << "no expectation for " << r.type;
        return false;
    }
    return true;
}

// Meta and system-exclusive events: the data bytes in the track's copy.
template <typename WithData>
void expectPayload(const MIDIEvent* event, const Bytes& payload, const std::string& where) {
    // An event of another class makes the cast null, and the ASSERT returns before the pointer is
    // used.
    const WithData* withData = dynamic_cast<const WithData*>(event);
    ASSERT_NE(withData, nullptr) << where;
    EXPECT_EQ(Bytes(withData->data, withData->data + withData->length), payload) << where;
}

void expectEvent(const MIDIEvent* event, const Expected& e, const std::string& where) {
    // The ASSERT leaves only this function, so the test still goes on to the track's next event.
    ASSERT_NE(event, nullptr) << where;
    EXPECT_EQ(event->time, e.time) << where;
    EXPECT_EQ(event->kind, e.kind) << where;
    EXPECT_EQ(event->Channel(), e.channel) << where;
    EXPECT_EQ(event->IsNoteEv(), e.shape == Expected::kNote) << where;
    switch (e.shape) {
    case Expected::kNote: {
        const MIDINote* note = dynamic_cast<const MIDINote*>(event);
        ASSERT_NE(note, nullptr) << where;
        EXPECT_EQ(note->note, e.data1) << where;
        EXPECT_EQ(note->velocity, e.data2) << where;
        break;
    }
    case Expected::kSingle: {
        const MIDIChanSingle* single = dynamic_cast<const MIDIChanSingle*>(event);
        ASSERT_NE(single, nullptr) << where;
        EXPECT_EQ(single->data1, e.data1) << where;
        break;
    }
    case Expected::kDouble: {
        const MIDIChanDouble* pair = dynamic_cast<const MIDIChanDouble*>(event);
        ASSERT_NE(pair, nullptr) << where;
        EXPECT_EQ(pair->data1, e.data1) << where;
        EXPECT_EQ(pair->data2, e.data2) << where;
        break;
    }
    case Expected::kMeta:
        expectPayload<MIDIMeta>(event, e.payload, where);
        break;
    case Expected::kSystem:
        expectPayload<MIDISystem>(event, e.payload, where);
        break;
    }
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    // Stream buffer iterators take the raw characters, so bytes that look like whitespace are
    // kept.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ToolFile {
    const char* csv;
    const char* mid;
};

class ToolFileTest : public ::testing::TestWithParam<ToolFile> {};

TEST_P(ToolFileTest, ParsesToTheEventsOfItsText) {
    const std::vector<Record> records = readCsv(std::string(SKARVOLDE_MIDI_CSV_DIR "/") + GetParam().csv);
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records[0].type, "Header");

    MIDISong song;
    ASSERT_EQ(parse(song, readFile(std::string(SKARVOLDE_MIDI_TOOL_DIR "/") + GetParam().mid)), 1);
    EXPECT_TRUE(song.valid);
    EXPECT_EQ(song.format, records[0].number(0));
    // An ASSERT, because this count sizes the vector and bounds the track loop below.
    ASSERT_EQ(song.trackCount, records[0].number(1));
    EXPECT_EQ(song.division, records[0].number(2));
    // Tempo records have no effect on the song: their events are dropped and the value stays at
    // 120.
    EXPECT_EQ(song.tempo, 120);

    std::vector<std::vector<Expected>> expected(song.trackCount);
    for (const Record& record : records) {
        Expected e;
        if (record.track >= 1 && expectationOf(record, e)) {
            // Must come before the indexing, which would otherwise run past the vector.
            ASSERT_LE(record.track, song.trackCount);
            expected[record.track - 1].push_back(e);
        }
    }
    std::size_t events = 0;
    for (int t = 0; t < song.trackCount; ++t) {
        MIDITrack& track = *song.tracks[t];
        // Without this check, surplus events at the end of a track would go unnoticed, since the
        // loop below stops with the expected ones.
        ASSERT_EQ(track.otherCount + track.noteCount, static_cast<int>(expected[t].size())) << "track " << t;
        // Parsing leaves playIndex behind the last event, so the walk needs a rewind first.
        track.ResetTrack();
        for (const Expected& e : expected[t]) {
            expectEvent(track.GetCurEvent(), e,
                        "track " + std::to_string(t) + " event " + std::to_string(track.playIndex));
            track.NextEventPlay();
        }
        events += expected[t].size();
    }
    // Guards against a comparison that passes because there was hardly anything to compare.
    EXPECT_GE(events, 20u);
}

// Each CSV serves two files, one with running status and the -x one without; both must give the
// same events.
INSTANTIATE_TEST_SUITE_P(Csvmidi, ToolFileTest,
                         ::testing::Values(ToolFile{"format0.csv", "format0.mid"},
                                           ToolFile{"format0.csv", "format0-x.mid"},
                                           ToolFile{"format1.csv", "format1.mid"},
                                           ToolFile{"format1.csv", "format1-x.mid"}),
                         [](const ::testing::TestParamInfo<ToolFile>& info) {
                             std::string name = info.param.mid;
                             for (char& c : name) {
                                 // Test names cannot hold dots or dashes: format0-x.mid becomes
                                 // format0_x_mid. The cast matters because isalnum is undefined
                                 // for negative char values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// The files with running status are the point of the comparison: make sure the tool wrote some.
TEST(ToolFiles, RunningStatusWasUsed) {
    for (const char* name : {"format0", "format1"}) {
        const std::string dir = SKARVOLDE_MIDI_TOOL_DIR "/";
        // Running status leaves out repeated status bytes, so the same events must take fewer
        // bytes than in the -x file.
        EXPECT_LT(readFile(dir + name + ".mid").size(), readFile(dir + name + "-x.mid").size()) << name;
    }
}

} // namespace
