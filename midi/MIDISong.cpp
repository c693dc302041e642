#include "midi/MIDISong.h"

#include "midi/MIDITrack.h"

MIDISong::~MIDISong() {
    Clear();
}

void MIDISong::Clear() {
    if (tracks != nullptr) {
        for (int i = 0; i < trackCount; ++i) {
            delete tracks[i];
        }
        delete[] tracks;
        tracks = nullptr;
    }
    trackCount = 0;
    tempo = 120;
    valid = false;
}
