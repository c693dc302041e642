#include "engine/SkarvoldeMaster.h"

#include "midi/MIDISong.h"

SkarvoldeMaster::SkarvoldeMaster(float sampleRate, StateClass* state)
    : sampleRate(sampleRate), rateRatio(44100.0f / sampleRate), strum(static_cast<double>(0.12f)),
      portamento(static_cast<double>(0.4f)), state(state) {
    equalizer = new Equalizer(sampleRate);
}

SkarvoldeMaster::~SkarvoldeMaster() {
    if (poly.riffSong != nullptr) {
        poly.riffSong->Clear();
        delete poly.riffSong;
        poly.riffSong = nullptr;
        poly.riffTrack = nullptr;
    }
    delete equalizer;
}
