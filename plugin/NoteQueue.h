#pragma once

#include <cstdint>
#include <vector>

// A note event waiting for its sample offset.
struct PendingEvent {
    int32_t offset = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// The note events waiting for their sample, in the order they come due: by offset, and among
// equal offsets in the order they arrived. Its room is set once, so that the audio thread never
// allocates.
class NoteQueue {
public:
    explicit NoteQueue(int32_t capacity);

    int32_t size() const { return last - first; }
    int32_t capacity() const { return static_cast<int32_t>(events.size()); }
    bool empty() const { return first == last; }
    bool full() const { return size() == capacity(); }
    // The event due first, then the others in their order; only while not empty.
    const PendingEvent& front() const { return events[first]; }
    const PendingEvent& operator[](int32_t index) const { return events[first + index]; }

    // Places the event behind every one due at or before its offset; only while not full.
    void insert(const PendingEvent& event);
    PendingEvent takeFront();
    // After a rendered block of n samples: every offset n lower, and none more than `longest`.
    void lowerOffsets(int32_t n, int32_t longest);
    void clear() { first = last = 0; }

private:
    std::vector<PendingEvent> events;
    // The waiting events are events[first] to events[last - 1].
    int32_t first = 0;
    int32_t last = 0;
};
