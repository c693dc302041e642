#include "plugin/NoteQueue.h"

#include <algorithm>

NoteQueue::NoteQueue(int32_t capacity) : events(static_cast<std::size_t>(capacity)) {}

void NoteQueue::insert(const PendingEvent& event) {
    if (last == capacity()) {
        std::copy(events.begin() + first, events.begin() + last, events.begin());
        last -= first;
        first = 0;
    }
    const auto begin = events.begin() + first;
    const auto end = events.begin() + last;
    // Hosts send their events in order, so the place is nearly always the end.
    const auto place =
        std::upper_bound(begin, end, event.offset,
                         [](int32_t offset, const PendingEvent& queued) { return offset < queued.offset; });
    std::move_backward(place, end, end + 1);
    *place = event;
    ++last;
}

PendingEvent NoteQueue::takeFront() {
    const PendingEvent taken = events[first++];
    if (first == last) {
        clear();
    }
    return taken;
}

void NoteQueue::lowerOffsets(int32_t n, int32_t longest) {
    // Both steps keep the order; the waiting events move to the front of the room on the way.
    for (int32_t index = first; index < last; ++index) {
        PendingEvent event = events[index];
        event.offset = std::min(event.offset - n, longest);
        events[index - first] = event;
    }
    last -= first;
    first = 0;
}
