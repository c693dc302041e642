#pragma once

#include "engine/GuitarVoice.h"
#include "engine/PastBufferLoader.h"
#include "platform/os/SamplesFolder.h"

#include <cstdint>

class MIDISong;
class MIDITrack;
struct GuitarNote;
struct GuitarSample;

// The voice pool of an engine, with the note logic's hand state and the riff player's song.
// The engine constructor gives the fields their first values.
struct PolyPhonyMaster {
    MIDISong* riffSong = nullptr; // owned, deleted with the engine
    MIDITrack* riffTrack = nullptr;
    char samplesFolder[os::kSamplesFolderBytes] = {};
    int handPosition[2] = {5, 5}; // [0] moved by fingering, [1] set by keyswitches only
    int soloString = 0;
    uint8_t stringLocked = 0;
    int lastNoteTick = -1; // millisecond tick of the last humanised start; negative: none
    int requestTake = 0;
    int requestSample = 0;
    int requestVoice = 0;
    GuitarSample* samples = nullptr; // the engine's 98 records, set last in construction
    GuitarVoice voices[kVoiceCount];
    PastBufferLoader pastBufferLoader{*this};

    // Chord-note start: the first free voice, a random take, pitch, shaper, past buffer and
    // humanised delay. Answers the voice index or -1.
    int addNote(int note, GuitarNote* guitarNote, double velocity, double startTime, int link, double delay,
                float sampleRate, int type, int mode, int baseNote, float human);

    // Loads the past buffer of take and sample and attaches it to this engine's record.
    void createPastBuffer(int take, int sample, int voice);

    // Asks for the past buffer of a voice's record when its head is full and the buffer missing.
    // A loader thread reads it; the note starts from its head meanwhile.
    void requestPastBuffer(int take, GuitarSample* record, int voice);

    // The first free voice in index order, or -1.
    int findFreeVoice() const;
};
