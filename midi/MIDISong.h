#pragma once

class MIDITrack;

// A Standard MIDI File of format 0 or 1, parsed into tracks of timed events.
class MIDISong {
public:
    MIDISong() = default;
    ~MIDISong();
    MIDISong(const MIDISong&) = delete;
    MIDISong& operator=(const MIDISong&) = delete;

    // Deletes every track; the song is empty again.
    void Clear();

    int trackCount = 0;
    int division = 0;
    int tempo = 120;
    int format = 0;
    MIDITrack** tracks = nullptr;
    bool valid = false;
    int longestMeta = 0;
};
