#pragma once

// Steps that the note starts, the releases, the hand-overs and the glide share. All of it runs
// on the audio thread.

class SkarvoldeMaster;
struct GuitarNote;
struct GuitarVoice;
struct PolyPhonyMaster;

// Velocity of every glide step's note: below the hammer-on threshold, so steps never hammer.
constexpr int kGlideStepVelocity = 62;
constexpr int kPalmDownNote = 19;
constexpr int kPalmUpNote = 20;
constexpr int kStringLockNote = 62;    // holds the solo string while down
constexpr int kLastChordRangeKey = 47; // chord keys and added thirds

// A hard enough note hammers on (velocities 64 to 127).
constexpr double kHammerOnVelocity = 63.5;

// Reseeds the generator with the millisecond tick, then draws: draws within one millisecond repeat.
int drawAfterReseed();

// The humanised part of a start delay, in samples, on the clock that chord and single notes
// share; renews the clock.
double humanisedDelay(PolyPhonyMaster& poly, float human);

// What every note start writes, the shaper set up afresh and the voice made active last.
struct VoiceStart {
    int note;
    double startTime;
    GuitarNote* guitarNote;
    int take;
    double pitchRatio;
    double velocity;
    int type;
    int mode;
    int link;
};
void startVoice(GuitarVoice& voice, const VoiceStart& start, float sampleRate);
// Puts a voice in a release state, its shaper measuring from its position.
void setUpRelease(GuitarVoice& voice, int state, float sampleRate);
// Lets a voice sound on as a hand-over from kHandoverPosition.
void setUpHandover(GuitarVoice& voice, float sampleRate);
// Takes a voice out of its glide, if it is in one; a controller that has not yet stepped never
// sounded and is freed.
void leaveGlide(GuitarVoice& voice);

// A chord-note start with the pitch ratio given instead of the base-note rule. Answers the voice
// index or -1 when no voice is free.
int startChordNote(PolyPhonyMaster& poly, int note, GuitarNote* guitarNote, double velocity, double startTime,
                   int link, double delay, float sampleRate, int type, int mode, double pitchRatio,
                   float human);

// The note release. With stopAtGlideVoice, a portamento voice found first for the note is the
// only one ended: the glide step releases its previous semitone without ending the glide.
void releaseNote(SkarvoldeMaster& engine, int note, bool stopAtGlideVoice);

// After a single note has started on voice n: hand the sound over from another sounding voice.
void handOverHammerOn(SkarvoldeMaster& engine, int n);
void handOverPortamento(SkarvoldeMaster& engine, int n);
