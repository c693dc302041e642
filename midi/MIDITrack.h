#pragma once

#include <cstdint>

class MIDIEvent;
class MIDISong;

// One track chunk of a song: its own copy of the chunk's bytes and the events built from it.
class MIDITrack {
public:
    explicit MIDITrack(MIDISong* song);
    ~MIDITrack();
    MIDITrack(const MIDITrack&) = delete;
    MIDITrack& operator=(const MIDITrack&) = delete;

    MIDISong* song;
    int length = 0;
    uint8_t* data = nullptr;
    uint8_t* cursor = nullptr;
    uint8_t* nextCursor = nullptr;
    bool parsed = false;
    bool decoded = false;
    int delta = 0;
    int dataLength = 0;
    uint8_t kind = 0;
    uint8_t runningKind = 0;
    uint8_t channel = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint8_t* eventData = nullptr;
    int tick = 0;
    int otherCount = 0;
    int noteCount = 0;
    bool channelUsed[16] = {};
    MIDIEvent** events = nullptr;
    int playIndex = 0;
};
