#pragma once

#include <cstdint>

// One event of a track, stamped with its absolute time in ticks. `kind` is the status's high
// nibble (8 to 14) for channel events, the status byte (F0 or F7) for system-exclusive events and
// the meta type for meta events.
class MIDIEvent {
public:
    MIDIEvent(double time, uint8_t kind) : time(time), kind(kind) {}
    virtual ~MIDIEvent() = default;
    // The event's channel; 255 for events without one.
    virtual uint8_t Channel() const { return 255; }
    virtual bool IsNoteEv() const { return false; }

    double time;
    uint8_t kind;
};

// Note off (kind 8, also a note on with velocity 0) or note on (kind 9).
class MIDINote : public MIDIEvent {
public:
    MIDINote(double time, uint8_t kind, uint8_t channel, uint8_t note, uint8_t velocity)
        : MIDIEvent(time, kind), channel(channel), note(note), velocity(velocity) {}
    uint8_t Channel() const override { return channel; }
    bool IsNoteEv() const override { return true; }

    uint8_t channel;
    uint8_t note;
    uint8_t velocity;
};

// Program change (kind 12) or channel pressure (kind 13).
class MIDIChanSingle : public MIDIEvent {
public:
    MIDIChanSingle(double time, uint8_t kind, uint8_t channel, uint8_t data1)
        : MIDIEvent(time, kind), channel(channel), data1(data1) {}
    uint8_t Channel() const override { return channel; }

    uint8_t channel;
    uint8_t data1;
};

// Key pressure (kind 10), control change (kind 11, data1 the controller) or pitch bend (kind 14).
class MIDIChanDouble : public MIDIEvent {
public:
    MIDIChanDouble(double time, uint8_t kind, uint8_t channel, uint8_t data1, uint8_t data2)
        : MIDIEvent(time, kind), channel(channel), data1(data1), data2(data2) {}
    uint8_t Channel() const override { return channel; }

    uint8_t channel;
    uint8_t data1;
    uint8_t data2;
};

// A meta event; its data lie in the track's copy of the chunk.
class MIDIMeta : public MIDIEvent {
public:
    MIDIMeta(double time, uint8_t type, int length, uint8_t* data)
        : MIDIEvent(time, type), length(length), data(data) {}

    int length;
    uint8_t* data;
};

// A system-exclusive (F0) or escape (F7) event; its data lie in the track's copy of the chunk.
class MIDISystem : public MIDIEvent {
public:
    MIDISystem(double time, uint8_t status, int length, uint8_t* data)
        : MIDIEvent(time, status), length(length), data(data) {}

    int length;
    uint8_t* data;
};
