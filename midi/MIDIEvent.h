#pragma once

#include <cstdint>

// One event of a track, stamped with its absolute time in ticks.
class MIDIEvent {
public:
    MIDIEvent(double time, uint8_t kind) : time(time), kind(kind) {}
    virtual ~MIDIEvent() = default;
    // The event's channel; 255 for events without one.
    virtual uint8_t Channel() { return 255; }
    virtual bool IsNoteEv() { return false; }

    double time;
    uint8_t kind;
};
