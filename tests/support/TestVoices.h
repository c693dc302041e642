#pragma once

#include "engine/SkarvoldeMaster.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace testing_support {

// A recording owned by a test in place of the sample library: its head, its past buffer (entry e
// holds frame 95000 + e) and the fretboard position that plays it from both take slots and the
// noise slot.
struct Recording {
    std::vector<int16_t> head;
    std::vector<int16_t> past;
    GuitarSample record;
    GuitarNote note;

    Recording(int headFrames, const std::function<int16_t(int)>& frame, int pastFrames = 0) {
        for (int j = 0; j < headFrames; ++j) {
            head.push_back(frame(j));
        }
        for (int e = 0; e < pastFrames; ++e) {
            past.push_back(frame(95000 + e));
        }
        record.headFrames = headFrames;
        record.head = head.data();
        record.headMissing = 0;
        note.stringIndex = 0;
        note.samples[0] = note.samples[1] = note.samples[2] = &record;
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    void attachPast() {
        record.pastBuffer = past.data();
        record.pastFrames = static_cast<int>(past.size());
        record.pastMissing = 0;
    }
};

inline int16_t constantFrame(int) {
    return 1000;
}

// Distinct frames, so that a read of the wrong frame shows.
inline int16_t rampFrame(int j) {
    return static_cast<int16_t>((j * 7) % 20000 - 10000);
}

// A voice of the engine set up as a note start would leave it: active, at position 0, no delay,
// full partials, its shaper started from the voice's tone.
inline GuitarVoice& startVoice(SkarvoldeMaster& engine, int index, int type, int mode, double velocity,
                               Recording* source) {
    GuitarVoice& v = engine.poly.voices[index];
    v.clear();
    v.active = 1;
    v.type = type;
    v.mode = mode;
    v.note = type == kVoiceHarmonic ? 76 : 64;
    v.velocity = v.startVelocity = velocity;
    v.take = type == kVoiceHarmonic ? -1 : 0;
    v.pitchRatio = type == kVoiceHarmonic ? 8.0 : 1.0;
    v.guitarNote = source != nullptr ? &source->note : nullptr;
    for (double& partial : v.partials) {
        partial = 1.0;
    }
    v.shaper.initNoteShaper(engine.sampleRate, 0.0, 0.0, true);
    return v;
}

// A voice of the engine plays the note and has not been released.
inline bool sounding(const SkarvoldeMaster& engine, int note) {
    for (const GuitarVoice& v : engine.poly.voices) {
        if (v.active != 0 && v.note == note && v.state == kVoicePlaying) {
            return true;
        }
    }
    return false;
}

} // namespace testing_support
