/*
 * Turns a Standard MIDI File into one list of channel messages timed in seconds. The parser checks
 * the header, then walks the chunks and lets each declared track add its messages and tempo
 * changes, by absolute tick, to containers that all tracks share. Only then does it sort the
 * messages and convert ticks to seconds in one forward pass, since a tempo change in one track
 * applies to the others too. A bad header makes the file invalid, while a damaged track only
 * shortens the result.
 */
#include "tools/vsthost/MidiFile.h"

#include "midi/MIDIBytes.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace host {

namespace {

constexpr uint32_t kDefaultTempo = 500000; // microseconds per quarter note: 120 bpm

// A channel message before its time in seconds is known; track and order settle the sequence of
// messages at the same tick.
struct TickedMessage {
    uint64_t tick;
    int track;
    int order;
    uint8_t bytes[3];
};

// Bounds-checked big-endian reads; a read past the end fails instead of reading past the buffer.
class Reader {
public:
    // The reader borrows the buffer, which must outlive it. Copies move on independently, so a
    // track's reader leaves the file's own position alone.
    Reader(const uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool atEnd() const { return at >= size; }
    std::size_t left() const { return size - at; }
    bool byte(uint8_t& value) {
        if (at >= size) {
            return false;
        }
        value = data[at++];
        return true;
    }
    // The first byte is the highest: 01 E0 gives 1 * 256 + 224 = 480. A failure part way leaves
    // the bytes before it consumed.
    bool number(int bytes, uint32_t& value) {
        value = 0;
        for (int i = 0; i < bytes; ++i) {
            uint8_t b;
            if (!byte(b)) {
                return false;
            }
            value = (value << 8) | b;
        }
        return true;
    }
    bool varLen(uint32_t& value) {
        auto* cursor = const_cast<unsigned char*>(data + at);
        int decoded = 0;
        if (!DecodeVarLen(&cursor, data + size, decoded)) {
            return false;
        }
        // The position moves only after a successful decode.
        at = static_cast<std::size_t>(cursor - data);
        value = static_cast<uint32_t>(decoded);
        return true;
    }
    bool skip(std::size_t bytes) {
        // Comparing with what is left, not adding to the position first, keeps a huge length from
        // wrapping round. The position thus never passes the size, which left() relies on.
        if (bytes > left()) {
            return false;
        }
        at += bytes;
        return true;
    }
    const uint8_t* here() const { return data + at; }

private:
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
// messages two. The low four bits are the channel: 0xC5 counts as 0xC0.
int dataBytesOf(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// Reads one track chunk's events; a truncated track keeps what was read before the cut.
void readTrack(Reader track, int trackIndex, std::vector<TickedMessage>& messages,
               std::map<uint64_t, uint32_t>& tempos) {
    uint64_t tick = 0;
    uint8_t running = 0;
    int order = 0;
    while (!track.atEnd()) {
        uint32_t delta;
        uint8_t first;
        if (!track.varLen(delta) || !track.byte(first)) {
            return;
        }
        // Deltas of meta and SysEx events count as well, so skipping an event never shifts the
        // later ones.
        tick += delta;
        if (first == 0xFF) {
            uint8_t type;
            uint32_t length;
            if (!track.byte(type) || !track.varLen(length) || length > track.left()) {
                return;
            }
            if (type == 0x51 && length == 3) {
                const uint8_t* p = track.here();
                // The bytes 07 A1 20 give 500000. A second tempo at the same tick, from this track
                // or a later one, replaces the first.
                tempos[tick] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            }
            track.skip(length);
            if (type == 0x2F) {
                return;
            }
            continue;
        }
        // SysEx data in a file has its length in front, so it is skipped without a search for its
        // end byte.
        if (first == 0xF0 || first == 0xF7) {
            uint32_t length;
            if (!track.varLen(length) || !track.skip(length)) {
                return;
            }
            continue;
        }
        if (first > 0xEF) {
            return; // no other system message belongs in a track
        }
        TickedMessage message{tick, trackIndex, order++, {0, 0, 0}};
        uint8_t data1;
        if (first & 0x80) {
            running = first;
            if (!track.byte(data1)) {
                return;
            }
        } else if (running != 0) {
            // Running status: the byte just read is already the first data byte, and the last
            // status applies again.
            data1 = first;
        } else {
            return; // data byte without a status: the track cannot be read on
        }
        message.bytes[0] = running;
        message.bytes[1] = data1 & 0x7F;
        if (dataBytesOf(running) == 2) {
            uint8_t data2;
            if (!track.byte(data2)) {
                return;
            }
            message.bytes[2] = data2 & 0x7F;
        }
        // A message is added only once its data bytes are all read, so a cut one is dropped whole.
        // The third byte stays 0 for one-byte kinds.
        messages.push_back(message);
    }
}

} // namespace

MidiFile parseMidiFile(const std::vector<uint8_t>& bytes) {
    MidiFile file;
    Reader reader(bytes.data(), bytes.size());
    uint32_t magic;
    uint32_t headerLength;
    uint32_t format;
    uint32_t trackCount;
    uint32_t division;
    // The tests run in file order and stop at the first failure, so headerLength - 6 is reached
    // only when it cannot go below zero. A longer header is accepted and its extra bytes are
    // skipped.
    if (!reader.number(4, magic) || magic != 0x4D546864 || !reader.number(4, headerLength) ||
        headerLength < 6 || !reader.number(2, format) || !reader.number(2, trackCount) ||
        !reader.number(2, division) || !reader.skip(headerLength - 6)) {
        file.error = "not a Standard MIDI File";
        return file;
    }
    if (format > 1) {
        file.error = "only formats 0 and 1 are played";
        return file;
    }
    if (division == 0) {
        file.error = "no time division";
        return file;
    }
    std::vector<TickedMessage> ticked;
    std::map<uint64_t, uint32_t> tempos;
    int tracksRead = 0;
    while (!reader.atEnd()) {
        uint32_t chunk;
        uint32_t length;
        if (!reader.number(4, chunk) || !reader.number(4, length)) {
            break;
        }
        // A chunk that claims more than the file holds is cut to what is there.
        const std::size_t available = std::min<std::size_t>(length, reader.left());
        if (chunk == 0x4D54726B) { // "MTrk"
            if (tracksRead < static_cast<int>(trackCount)) {
                // The track gets a reader that ends with its chunk, so a bad event cannot run into
                // the next one.
                readTrack(Reader(reader.here(), available), tracksRead, ticked, tempos);
                ++tracksRead;
            } else {
                ++file.tracksPastHeader;
            }
        }
        // Steps over the whole chunk, even if its track stopped early; chunks of unknown kinds
        // pass the same way.
        reader.skip(available);
    }
    std::stable_sort(ticked.begin(), ticked.end(), [](const TickedMessage& a, const TickedMessage& b) {
        return a.tick != b.tick     ? a.tick < b.tick
               : a.track != b.track ? a.track < b.track
                                    : a.order < b.order;
    });

    // Seconds per tick: by the tempo map for a metrical division, fixed for a time-code one.
    const bool timeCode = (division & 0x8000) != 0;
    // The high byte is the negative frame rate and the low byte the ticks per frame: E7 28 is -25
    // and 40, so 1000 ticks a second. If either is 0, every message gets time 0.
    const double frameTicks = timeCode ? double(-int8_t(division >> 8)) * double(division & 0xFF) : 0.0;
    uint64_t mapTick = 0;
    double mapSeconds = 0.0;
    uint32_t tempo = kDefaultTempo;
    auto nextTempo = tempos.begin();
    for (const TickedMessage& m : ticked) {
        double seconds;
        if (timeCode) {
            seconds = frameTicks > 0.0 ? m.tick / frameTicks : 0.0;
        } else {
            // Applies each tempo change up to this message, adding the time of the stretch before
            // it at the old tempo. The walk only goes forward, so the messages must be sorted by
            // now. With 480 ticks a quarter and a change to 250000 at tick 960, mapSeconds becomes
            // 1.0, and tick 1440 falls at 1.0 + 0.25 = 1.25 s.
            while (nextTempo != tempos.end() && nextTempo->first <= m.tick) {
                mapSeconds += double(nextTempo->first - mapTick) * tempo / 1e6 / division;
                mapTick = nextTempo->first;
                tempo = nextTempo->second;
                ++nextTempo;
            }
            seconds = mapSeconds + double(m.tick - mapTick) * tempo / 1e6 / division;
        }
        file.messages.push_back(TimedMessage{seconds, {m.bytes[0], m.bytes[1], m.bytes[2]}});
    }
    file.format = static_cast<int>(format);
    // The number of tracks really read, which is below the header's count when chunks are absent.
    file.tracks = tracksRead;
    file.valid = true;
    return file;
}

bool startsANote(const MidiFile& file) {
    return std::any_of(file.messages.begin(), file.messages.end(),
                       [](const TimedMessage& m) { return (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0; });
}

MidiFile readMidiFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        MidiFile file;
        file.error = "cannot open " + path;
        return file;
    }
    uint8_t buffer[65536];
    std::size_t got;
    // A read error ends the loop just as the end of the file does, and the bytes read so far are
    // parsed.
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    std::fclose(stream);
    return parseMidiFile(bytes);
}

} // namespace host
