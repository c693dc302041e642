/*
 * Ends notes by walking the voice pool and choosing an ending from each voice's link, mode, type
 * and state. Glide voices are tested first, then voices with a mode, then harmonics, and plain
 * notes last. A plain note fades, a hammered one pulls off to the note it cut, and one already cut
 * loses its right to return.
 */
#include "engine/NoteLogic.h"
#include "engine/SkarvoldeMaster.h"

namespace {

constexpr int kLastKeyswitch = 23; // keyswitches and palm noises have no note-off

bool releasing(const GuitarVoice& voice) {
    return voice.state == kVoiceRelease || voice.state == kVoiceFastRelease;
}

// A glide voice leaves the glide and, when it sounds, fades.
void endGlideVoice(GuitarVoice& voice, float sampleRate) {
    leaveGlide(voice);
    // Must follow leaveGlide, which frees a controller that never sounded; such a voice has
    // nothing to fade.
    if (voice.active != 0) {
        setUpRelease(voice, kVoiceRelease, sampleRate);
    }
}

// The hammered note fades and every note it cut comes back from the hand-over position.
void pullOff(SkarvoldeMaster& engine, GuitarVoice& hammered) {
    setUpRelease(hammered, kVoiceRelease, engine.sampleRate);
    for (GuitarVoice& voice : engine.poly.voices) {
        // If 64 is hammered to 66 and then to 68, releasing 68 brings back 64 alone, since 66 was
        // cut without the flag.
        if (voice.active != 0 && voice.mode == -1 && voice.pullOffReturn != 0 &&
            voice.state == kVoiceFastRelease) {
            setUpHandover(voice, engine.sampleRate);
            // The fast release may have ended in park, which sets velocity to 0.
            voice.velocity = voice.startVelocity;
        }
    }
}

} // namespace

void SkarvoldeMaster::remove(int note) {
    releaseNote(*this, note, false);
}

void releaseNote(SkarvoldeMaster& engine, int note, bool stopAtGlideVoice) {
    if (note <= kLastKeyswitch) {
        return;
    }
    PolyPhonyMaster& poly = engine.poly;
    if (note == kStringLockNote) {
        poly.stringLocked = 0;
        return;
    }
    for (GuitarVoice& voice : poly.voices) {
        if (note == kAllNotes) {
            // Every glide ends too: a fading controller would go on starting its steps.
            leaveGlide(voice);
            if (voice.active != 0 && !releasing(voice)) {
                setUpRelease(voice, kVoiceRelease, engine.sampleRate);
            }
            continue;
        }
        // Tested before active, because a controller waiting for its first step is inactive yet
        // must still be stopped.
        if (voice.link == 1 && (voice.note == note || voice.glideTarget == note)) {
            endGlideVoice(voice, engine.sampleRate);
            if (!stopAtGlideVoice) {
                for (GuitarVoice& other : poly.voices) {
                    if (other.link == 1) {
                        endGlideVoice(other, engine.sampleRate);
                    }
                }
            }
            return;
        }
        if (voice.mode != -1) {
            if (note <= kLastChordRangeKey && voice.active != 0 && voice.note == note &&
                voice.type == kVoiceChordNote && !releasing(voice) && voice.state != kVoiceHandover) {
                setUpRelease(voice, kVoiceRelease, engine.sampleRate);
            }
            // The search goes on, so every chord voice holding this key is released.
            continue;
        }
        if (voice.active == 0 || voice.note != note) {
            continue;
        }
        if (voice.type == kVoiceHarmonic && voice.state != kVoiceRelease) {
            // The harmonic release decays from the phase the pitch has reached.
            voice.state = kVoiceRelease;
            voice.shaper.initNoteShaper(engine.sampleRate,
                                        (engine.pitchBend + voice.pitchRatio) * voice.position, 0.0, false);
            return;
        }
        switch (voice.state) {
        case kVoiceHandover:
            // Without the flag this is a hammered note; with it, the note has already come back
            // from a pull-off and simply fades.
            if (voice.pullOffReturn == 0) {
                pullOff(engine, voice);
            } else {
                setUpRelease(voice, kVoiceRelease, engine.sampleRate);
            }
            return;
        case kVoiceFastRelease:
            // The key of a cut note was let go while the hammered note still holds, so a later
            // pull-off must not revive it. The shaper keeps the reference of the fade already
            // under way, and the search continues for another voice on the same note.
            voice.pullOffReturn = 0;
            voice.state = kVoiceRelease;
            continue;
        case kVoiceRelease:
            continue;
        default:
            setUpRelease(voice, kVoiceRelease, engine.sampleRate);
            return;
        }
    }
}
