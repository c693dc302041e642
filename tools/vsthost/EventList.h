/*
 * Collects the MIDI events of one block and lays them out as a plug-in reads them: a header
 * followed by pointers to the events. Call list() after the last add(), because the pointers lead
 * into the vector that add() may reallocate and clear() empties.
 */
#pragma once

#include "platform/vst/VstAbi.h"

#include <cstdint>
#include <vector>

namespace host {

// A host's MIDI event list for one block, built event by event and handed over by list().
class EventList {
public:
    EventList& add(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset = 0,
                   int32_t type = vst::kMidiEventType) {
        VstMidiEvent event{};
        event.type = type;
        event.byteSize = sizeof(VstMidiEvent);
        event.deltaFrames = offset;
        event.flags = vst::kRealtimeEventFlag;
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        events.push_back(event);
        return *this;
    }
    void clear() { events.clear(); }
    bool empty() const { return events.empty(); }
    VstEvents* list() {
        // Reserves a pointer for each event beyond the header and zeroes the rest. The memory
        // stays owned by this object, and the next list() call overwrites it.
        storage.assign(sizeof(VstEvents) + events.size() * sizeof(VstEvent*), 0);
        auto* header = reinterpret_cast<VstEvents*>(storage.data());
        header->numEvents = static_cast<int32_t>(events.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            header->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
        }
        return header;
    }

private:
    std::vector<VstMidiEvent> events;
    std::vector<unsigned char> storage;
};

} // namespace host
