#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// One channel message of a Standard MIDI File, placed in time by the file's own tempo map.
struct TimedMessage {
    double seconds;
    uint8_t bytes[3];
};

// Every channel message of all tracks of a format 0 or 1 file, merged in time order (ties keep
// track order, then file order). Meta and system-exclusive events are read past; Set Tempo events
// shape the timing (120 bpm until the first one).
struct MidiFile {
    bool valid = false;
    std::string error;
    int format = 0;
    int tracks = 0;
    // Track chunks past the number the header declares, which are not played.
    int tracksPastHeader = 0;
    std::vector<TimedMessage> messages;
};

// Whether any message starts a note (a note-on of velocity 1 or more).
bool startsANote(const MidiFile& file);

MidiFile readMidiFile(const std::string& path);
MidiFile parseMidiFile(const std::vector<uint8_t>& bytes);

} // namespace host
