// libFuzzer target: arbitrary bytes as a pattern file, parsed and played as the riff player does,
// with the reader's other operations run over whatever parsed.

#include "midi/MIDIEvent.h"
#include "midi/MIDISong.h"
#include "midi/MIDITrack.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Reads every payload byte, so that a pointer outside the track's copy shows in the sanitizers.
unsigned sumBytes(const uint8_t* data, int length) {
    unsigned sum = 0;
    for (int i = 0; i < length; ++i) {
        sum += data[i];
    }
    return sum;
}

// Times may be negative or huge (deltas wrap at 32 bits), so they are summed as doubles.
double play(MIDITrack& track) {
    double sum = 0;
    const int count = track.otherCount + track.noteCount;
    for (track.ResetTrack(); track.playIndex < count; track.NextEventPlay()) {
        MIDIEvent* event = track.GetCurEvent();
        sum += event->Channel() + event->IsNoteEv() + track.RealTime();
        if (const MIDIMeta* meta = dynamic_cast<const MIDIMeta*>(event)) {
            sum += sumBytes(meta->data, meta->length);
        } else if (const MIDISystem* system = dynamic_cast<const MIDISystem*>(event)) {
            sum += sumBytes(system->data, system->length);
        }
    }
    int counts[128];
    track.UsedNotes(track.NextChannel(-1), counts);
    return sum + counts[60] + track.Parse3();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return 0;
    }
    // A heap copy of exactly the input's size: the reader converts words in place, and any read
    // past the end lands outside the allocation.
    std::unique_ptr<uint8_t[]> image(new uint8_t[size]);
    std::memcpy(image.get(), bytes, size);

    MIDISong song;
    volatile double sink = 0;
    if (song.Parse(image.get(), static_cast<int>(size)) == 1) {
        song.Reset();
        for (int t = 0; t < song.trackCount; ++t) {
            sink = sink + play(*song.tracks[t]);
        }
        sink = sink + song.TempoTime(1000);
    }
    // The decoder walked by hand over every track that has a copy, failed ones included.
    for (int t = 0; t < song.trackCount; ++t) {
        MIDITrack& track = *song.tracks[t];
        track.ResetTrack();
        while (track.GoodEvent()) {
            track.DecodeEvent();
            if (!track.decoded || !track.NextEvent()) {
                break;
            }
        }
    }
    return 0;
}
