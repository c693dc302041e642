/*
 * Starts one string of a chord on a free voice. addNote works out a pitch ratio and passes it to
 * startChordNote, which callers with a ratio of their own use directly. That function finds a
 * voice, fills it, requests the rest of the recording and sets the delay. Both return the voice's
 * index, or -1 when none is free.
 */
#include "engine/GuitarNote.h"
#include "engine/NoteLogic.h"
#include "engine/PolyPhonyMaster.h"

#include <cmath>

int PolyPhonyMaster::findFreeVoice() const {
    for (int i = 0; i < kVoiceCount; ++i) {
        // kVoicePlaying alone does not mean busy: a free voice has that state too, with active and
        // the other fields at rest.
        const GuitarVoice& voice = voices[i];
        if (voice.active == 0 && voice.legato == 0 && voice.state == kVoicePlaying && voice.link == -1 &&
            voice.startTime == 0.0 && voice.level == 0.0 && voice.age == 0.0) {
            return i;
        }
    }
    return -1;
}

int PolyPhonyMaster::addNote(int note, GuitarNote* guitarNote, double velocity, double startTime, int link,
                             double delay, float sampleRate, int type, int mode, int baseNote, float human) {
    // Below the base note the recording is transposed down and the position's own shift is ignored.
    const int below = note - baseNote;
    // Note 25 with base 28 gives 2^(-3/12), about 0.84; note 30 with an entry whose semitones is 1
    // gives 2^(1/12), about 1.06.
    const double pitchRatio =
        below < 0 ? std::pow(2.0, below / 12.0) : std::pow(2.0, guitarNote->semitones / 12.0);
    return startChordNote(*this, note, guitarNote, velocity, startTime, link, delay, sampleRate, type, mode,
                          pitchRatio, human);
}

int startChordNote(PolyPhonyMaster& poly, int note, GuitarNote* guitarNote, double velocity, double startTime,
                   int link, double delay, float sampleRate, int type, int mode, double pitchRatio,
                   float human) {
    const int drawn = drawAfterReseed();
    const int i = poly.findFreeVoice();
    if (i < 0) {
        return -1;
    }
    GuitarVoice& voice = poly.voices[i];
    const int take = drawn % 2;
    voice.level = 0.0;
    startVoice(voice, {note, startTime, guitarNote, take, pitchRatio, velocity, type, mode, link},
               sampleRate);
    // The head lasts seconds, long enough for the tail to arrive without holding up the block.
    poly.requestPastBuffer(take, guitarNote->samples[take], i);
    // Written after startVoice, so that it replaces whatever the start leaves there.
    voice.startDelay = delay + humanisedDelay(poly, human);
    return i;
}
