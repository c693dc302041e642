#pragma once

#include <cstdint>

class MIDIEvent;
class MIDISong;

// One track chunk of a song: its own copy of the chunk's bytes and the events built from it.
//
// Every read stays inside the copy: DecodeEvent leaves `decoded` false when the event's delta
// time, status, data bytes, length or payload would run past the end of the chunk, and a pass
// that meets such an event fails.
class MIDITrack {
public:
    explicit MIDITrack(MIDISong* song);
    ~MIDITrack();
    MIDITrack(const MIDITrack&) = delete;
    MIDITrack& operator=(const MIDITrack&) = delete;

    // First pass, on a new track, over the chunk at *cursor; end is the end of the file image.
    // Counts the events and moves *cursor to the next chunk. Answers 1, or 0 when the chunk head
    // is missing or not "MTrk" (*cursor stays), when the chunk runs past end (*cursor = end), when
    // the copy cannot be allocated, or when an event is unknown or truncated.
    int Parse(unsigned char** cursor, unsigned char* end, int& longestMeta);
    // Second pass, after a successful first pass: builds `events`. Answers 0, with no events,
    // when memory runs out or the first pass has not succeeded.
    int Parse2();
    // Third pass: the sum of the event times.
    double Parse3();

    // Decodes the event at `cursor`; `decoded` tells whether it lies whole inside the chunk.
    void DecodeEvent();
    void ResetTrack();
    void NextEventPlay();
    // The event at `playIndex`; nullptr when the index is outside the event list.
    MIDIEvent* GetCurEvent();
    // Steps over the decoded event and answers GoodEvent; false when nothing is decoded.
    bool NextEvent();
    // Whether `cursor` is still inside the chunk.
    bool GoodEvent();
    // The time of the event at `playIndex`, 1000000.0 past the last event.
    double RealTime();
    // The lowest channel above `channel` that carries notes, else -1.
    int NextChannel(int channel);
    // Counts, per note number, the note-ons on `channel` among all events but the last; rewinds.
    void UsedNotes(int channel, int* counts);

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

private:
    int eventCount() const { return otherCount + noteCount; }
    bool hasEvent(int index) const { return events != nullptr && index >= 0 && index < eventCount(); }
    bool isMeta() const { return kind == 15 && channel == 15; }
    // The absolute time of the decoded event. Ticks wrap at 32 bits instead of overflowing.
    int eventTick() const {
        return static_cast<int>(static_cast<unsigned>(tick) + static_cast<unsigned>(delta));
    }
    void rewind();
    void stepOver();
    // Decodes and steps over every event of the chunk, handing each to onEvent; stops and
    // answers false at a truncated event or when onEvent answers false.
    template <typename OnEvent> bool forEachEvent(OnEvent onEvent);
    bool countEvent(int& longestMeta);
    MIDIEvent* buildEvent() const;
    void deleteEvents();
};
