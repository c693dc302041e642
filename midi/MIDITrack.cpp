#include "midi/MIDITrack.h"

#include "midi/MIDIEvent.h"

MIDITrack::MIDITrack(MIDISong* song) : song(song) {}

MIDITrack::~MIDITrack() {
    if (events != nullptr) {
        for (int i = 0; i < otherCount + noteCount; ++i) {
            delete events[i];
        }
        delete[] events;
    }
    delete[] data;
}
