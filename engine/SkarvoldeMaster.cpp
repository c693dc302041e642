#include "engine/SkarvoldeMaster.h"

#include "engine/SampleLibrary.h"
#include "midi/MIDISong.h"

#include <cmath>

namespace {

void fillCurves(SkarvoldeMaster& engine) {
    for (int i = 0; i < 10000; ++i) {
        engine.dynamicsCurve[i] = i / 20000.0 + 0.5;
        engine.releaseCurve[i] = std::pow(0.99935, i);
    }
    for (int i = 0; i < 9000; ++i) {
        engine.attackCurve[i] = 1.2 * (1.0 - std::pow(0.9998, i));
    }
    for (int i = 0; i < 100; ++i) {
        engine.fastAttackCurve[i] = 1.2 * (1.0 - std::pow(0.991, i));
    }
    for (int i = 0; i < 300; ++i) {
        engine.fastReleaseCurve[i] = std::pow(0.9725, i);
    }
}

// Both blocks alike: entry string * 16 + fret; odd frets play the recording of the fret below,
// one semitone up.
void fillFretboard(SkarvoldeMaster& engine) {
    for (GuitarNote(&block)[kFretboardEntries] : engine.guitarNotes) {
        for (int entry = 0; entry < 96; ++entry) {
            const int string = entry / 16;
            const int fret = entry % 16;
            GuitarNote& note = block[entry];
            note.semitones = fret % 2;
            note.stringIndex = string;
            note.samples[0] = &engine.samples[string * 8 + fret / 2];
            note.samples[1] = &engine.samples[48 + string * 8 + fret / 2];
            note.samples[2] = nullptr;
        }
    }
}

void setPalmNote(GuitarNote& note, GuitarSample* record) {
    note.semitones = 0.0;
    note.stringIndex = 0;
    note.samples[0] = nullptr;
    note.samples[1] = nullptr;
    note.samples[2] = record;
}

} // namespace

SkarvoldeMaster::SkarvoldeMaster(float sampleRate, StateClass* state)
    : sampleRate(sampleRate), rateRatio(44100.0f / sampleRate), strum(static_cast<double>(0.12f)),
      portamento(static_cast<double>(0.4f)), state(state) {
    mMasterCount.fetch_add(1);
    fillCurves(*this);
    equalizer = new Equalizer(sampleRate);
    samples[kPalmDownRecord].index = 0;
    samples[kPalmUpRecord].index = 1;
    setPalmNote(palmNotes[0], &samples[kPalmDownRecord]);
    setPalmNote(palmNotes[1], &samples[kPalmUpRecord]);
    fillFretboard(*this);
    poly.samples = samples;
}

SkarvoldeMaster::~SkarvoldeMaster() {
    if (poly.riffSong != nullptr) {
        poly.riffSong->Clear();
        delete poly.riffSong;
        poly.riffSong = nullptr;
        poly.riffTrack = nullptr;
    }
    if (mMasterCount.load() > 0) {
        mMasterCount.fetch_sub(1);
    }
    delete equalizer;
}
