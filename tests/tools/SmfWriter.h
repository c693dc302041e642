/*
 * Test files are put together in two steps: an SmfTrack gathers delta times and event bytes in
 * call order, then smfFile adds the header and wraps each track in a chunk with its length.
 * Nothing is checked or completed, so a test can write broken tracks on purpose, and End of Track
 * is there only if end() was called.
 */
#pragma once

#include "midi/MIDIBytes.h"

#include <cstdint>
#include <string>
#include <vector>

// Builds Standard MIDI Files byte by byte for tests.
class SmfTrack {
public:
    // An event after `delta` ticks: its bytes as given (running status when the status is left out).
    SmfTrack& event(uint32_t delta, std::vector<uint8_t> bytes) {
        varLen(delta);
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    SmfTrack& tempo(uint32_t delta, uint32_t microsecondsPerQuarter) {
        // The tempo takes three bytes, high byte first: 500000 gives 07 A1 20. Bits above the 24th
        // are dropped.
        return event(delta, {0xFF, 0x51, 0x03, uint8_t(microsecondsPerQuarter >> 16),
                             uint8_t(microsecondsPerQuarter >> 8), uint8_t(microsecondsPerQuarter)});
    }
    SmfTrack& end(uint32_t delta = 0) { return event(delta, {0xFF, 0x2F, 0x00}); }
    std::vector<uint8_t> data;

private:
    void varLen(uint32_t value) {
        // Four bytes of seven bits each hold deltas up to 0x0FFFFFFF; a larger one would not fit.
        unsigned char bytes[4];
        unsigned char* end = bytes;
        EncodeVarLen(&end, value);
        data.insert(data.end(), bytes, end);
    }
};

// Writes the low `bytes` bytes of the value, highest first: 960 in two bytes gives 03 C0.
inline void putBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

inline std::vector<uint8_t> smfFile(int format, uint16_t division, const std::vector<SmfTrack>& tracks) {
    std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
    putBigEndian(out, 6, 4);
    putBigEndian(out, static_cast<uint32_t>(format), 2);
    putBigEndian(out, static_cast<uint32_t>(tracks.size()), 2);
    putBigEndian(out, division, 2);
    for (const SmfTrack& track : tracks) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        putBigEndian(out, static_cast<uint32_t>(track.data.size()), 4);
        out.insert(out.end(), track.data.begin(), track.data.end());
    }
    return out;
}
