#pragma once

#include "engine/Equalizer.h"
#include "engine/GuitarNote.h"
#include "engine/GuitarSample.h"
#include "engine/NoteShaper.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/RunBuffers.h"

#include <cmath>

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
    // The engine teardown; first stops the engine's loader threads.
    ~SkarvoldeMaster();
    SkarvoldeMaster(const SkarvoldeMaster&) = delete;
    SkarvoldeMaster& operator=(const SkarvoldeMaster&) = delete;

    // Note logic, on the audio thread.
    void add(int note, int velocity, int startTime, int thirds, int hammer, int portamento, float human);
    void addChord(int note, int velocity, int startTime, int thirds, float human);
    int addNote(int note, int velocity, int startTime, int hammer, int portamento, float human);
    void remove(int note);
    // Both hand positions to StateClass::fret, as every keyswitch leaves them.
    void placeHandAtFret();

    // One output sample of every voice, in 16-bit units; then advance the voices by one sample.
    double getSampleMix(int i, int hammer, int portamento, float human, double dynamics);
    void stepStepper(int i);
    // Output samples first to first + count - 1 of a block into mix, each followed by the voices'
    // step: getSampleMix and stepStepper sample by sample, with Release read once for the run.
    void renderRun(double* mix, int first, int count, int hammer, int portamento, double dynamics);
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
    NoteShaper::BassBoosta bassBooster{sampleRate};

    // Values derived from a voice's fields that the renderer and the stepper would otherwise work
    // out with a division or a library call per sample. Each is keyed by what it is worked out
    // from and worked out again when that changes, so no note start or release has to reset it.
    struct VoiceMemo {
        // palm-mute coefficients of the last two cutoffs: once below 3 Hz the cutoff alternates
        // between two values, and with Lo FQ at 1 it stays on one
        struct Coefficients {
            double cutoff = std::nan("");
            float c = 0.0f;
            float a1 = 0.0f;
            float a2 = 0.0f;
            float b1 = 0.0f;
            float b2 = 0.0f;
        } coefficients[2];
        int nextCoefficients = 0;
        // sin and cos of a harmonic voice's phase (see the renderer)
        struct PhaseStep {
            double step = std::nan("");
            double cosine = 0.0;
            double sine = 0.0;
        };
        struct Sines {
            double phase = std::nan("");
            double sine = 0.0;
            double cosine = 0.0;
            int turnsSinceExact = 0;
        } sines;
        PhaseStep phaseSteps[2];
        int nextPhaseStep = 0;
        // a harmonic voice's phase step: 2^(bend + (note - 52) / 12)
        int stepNote = -1;
        float stepBend = 0.0f;
        double stepFactor = 0.0;
    } voiceMemos[kVoiceCount];
    RunBuffers runBuffers;
    // The harmonic partials' decay factors per output sample, fast (from 8 to 40 turns of the
    // phase) and slow (from 200 on), worked out for decayRate.
    float decayRate = 0.0f;
    double fastDecay[5] = {};
    double slowDecay[5] = {};
};
