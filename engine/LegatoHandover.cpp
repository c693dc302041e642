#include "engine/GuitarNote.h"
#include "engine/NoteLogic.h"
#include "engine/SkarvoldeMaster.h"

#include <cmath>

void handOverHammerOn(SkarvoldeMaster& engine, int n) {
    for (int j = 0; j < kVoiceCount; ++j) {
        if (j == n) {
            continue;
        }
        GuitarVoice& old = engine.poly.voices[j];
        if (old.active == 0 || old.mode != -1 || old.type == kVoiceHarmonic) {
            continue;
        }
        // A plain sounding note, or one back from a pull-off, returns on the next pull-off; a
        // hammered note is cut without the flag, so a chain returns to where it began.
        const bool returns =
            old.link == -1 && old.note != kPalmDownNote && old.note != kPalmUpNote &&
            (old.state == kVoicePlaying || (old.state == kVoiceHandover && old.pullOffReturn != 0));
        const bool hammered = old.state == kVoiceHandover && old.pullOffReturn == 0;
        if (!returns && !hammered) {
            continue;
        }
        GuitarVoice& voice = engine.poly.voices[n];
        voice.legato = 1;
        setUpHandover(voice, engine.sampleRate);
        setUpRelease(old, kVoiceFastRelease, engine.sampleRate);
        if (returns) {
            old.pullOffReturn = 1;
        }
        return;
    }
}

void handOverPortamento(SkarvoldeMaster& engine, int n) {
    GuitarVoice& voice = engine.poly.voices[n];
    for (int j = 0; j < kVoiceCount; ++j) {
        GuitarVoice& old = engine.poly.voices[j];
        // A palm noise lies on string 0 but has no pitch to glide from.
        if (j == n || old.type == kVoiceHarmonic || old.type == kVoiceNoise || old.guitarNote == nullptr ||
            old.state != kVoicePlaying || old.guitarNote->stringIndex != voice.guitarNote->stringIndex ||
            old.mode != -1 || old.link == 1) {
            continue;
        }
        // The new voice stays silent and controls the glide, which the renderer walks from the old note.
        voice.link = 1;
        voice.active = 0;
        voice.glideTarget = voice.note;
        voice.glideFrom = old.note;
        voice.glideNote = old.note;
        voice.guitarNote = old.guitarNote;
        voice.pitchRatio = std::pow(2.0, old.guitarNote->semitones / 12.0);
        setUpRelease(old, kVoiceRelease, engine.sampleRate);
        return;
    }
}
