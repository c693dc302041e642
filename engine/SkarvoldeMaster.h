#pragma once

#include "engine/Equalizer.h"
#include "engine/GuitarNote.h"
#include "engine/GuitarSample.h"
#include "engine/NoteShaper.h"
#include "engine/PolyPhonyMaster.h"

struct StateClass;

constexpr int kSampleRecordCount = 98; // 96 string takes, palm_down, palm_up
constexpr int kPalmDownRecord = 96;
constexpr int kPalmUpRecord = 97;
constexpr int kFretboardEntries = 100;
constexpr int kAllNotes = 999999;

// The sound engine of one instrument: the sample records, the fretboard, the envelope tables and
// the voice pool, built at one sample rate. The string heads are shared by every engine of the
// process; the palm-noise samples are each engine's own.
class SkarvoldeMaster {
public:
    SkarvoldeMaster(float sampleRate, StateClass* state);
    // The engine teardown; waits for the loader threads started for this engine.
    ~SkarvoldeMaster();
    SkarvoldeMaster(const SkarvoldeMaster&) = delete;
    SkarvoldeMaster& operator=(const SkarvoldeMaster&) = delete;

    // Note logic, on the audio thread.
    void add(int note, int velocity, int startTime, int thirds, int hammer, int portamento, float human);
    void addChord(int note, int velocity, int startTime, int thirds, float human);
    int addNote(int note, int velocity, int startTime, int hammer, int portamento, float human);
    void remove(int note);

    // One output sample of every voice, in 16-bit units; then advance the voices by one sample.
    double getSampleMix(int i, int hammer, int portamento, float human, double dynamics);
    void stepStepper(int i);
    void resetDeltas();
    // The portamento glide check of a sampled voice that takes part in the output sample.
    void checkGlide(int voice, int hammer, int portamento);

    // The idle purge: frees every loaded past buffer of this engine's records.
    void purgePastBuffers();

    float sampleRate;
    float rateRatio;
    double release = 0.0;
    double strum;
    double portamento;
    float gain = 0.0f;
    float attack = 0.0f;
    float loFq = 0.0f;
    float hiFq = 0.0f;
    StateClass* state;
    GuitarSample samples[kSampleRecordCount];
    GuitarNote guitarNotes[2][kFretboardEntries];
    GuitarNote palmNotes[2];
    Equalizer* equalizer = nullptr;
    float pitchBend = 0.0f;
    float modWheel = 1.0f;
    PolyPhonyMaster poly;
    double dynamicsCurve[10000];
    double attackCurve[9000];
    double fastAttackCurve[100];
    double releaseCurve[10000];
    double fastReleaseCurve[300];
    NoteShaper::BassBoosta bassBooster;

    // Values of the harmonic voices that the renderer and the stepper would otherwise work out
    // with a library call per sample; each is worked out again when its input changes.
    struct HarmonicMemo {
        float decayRate = 0.0f; // the sample rate that decay belongs to
        double decay = 0.0;     // 1.016^(-100 / sample rate)
        struct Step {
            int note = -1;
            float bend = 0.0f;
            double factor = 0.0; // 2^(bend + (note - 52) / 12)
        } steps[kVoiceCount];
    } harmonicMemo;
};
