#include "common/Relaxed.h"
#include "engine/SkarvoldeMaster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kLastDynamics = 9999;
constexpr int kLastAttack = 8999;
constexpr int kLastFastAttack = 99;
constexpr int kLastRelease = 9999;
constexpr int kLastFastRelease = 299;
// A head of more frames than this is a full head: the recording goes on in its past buffer.
constexpr int kLongestShortHead = 189999;
constexpr double kEnvelopeEnd = 0.01;
constexpr double kHarmonicEnd = 0.001;
constexpr double kChordNoteScale = 0.5;
constexpr double kSampledGain = 1.8;

// Moves a curve read position on while it is below the curve's last index. Whatever the step (it
// follows parameter values, which a host may send as anything), the position stays on the curve:
// a step that is not a number leaves it, and it goes neither below 0 nor past the end.
inline void advanceOnCurve(double& position, double step, int last) {
    if (!(position < last)) {
        return;
    }
    const double next = position + step;
    if (next > last) {
        position = last;
    } else if (next >= 0.0) {
        position = next;
    } else if (next < 0.0) {
        position = 0.0;
    }
}

// The table index of a read position, held on the curve also for positions set elsewhere.
inline int curveIndex(double position, int last) {
    if (position >= 0.0 && position < last) {
        return static_cast<int>(position);
    }
    return position >= last ? last : 0;
}

// The record in the voice's note slot, if it has a head to play.
inline GuitarSample* playableRecord(const GuitarVoice& voice, int slot) {
    if (voice.guitarNote == nullptr || slot < 0 || slot > 2) {
        return nullptr;
    }
    GuitarSample* record = voice.guitarNote->samples[slot];
    if (record == nullptr || record->head == nullptr || record->headFrames <= 0) {
        return nullptr;
    }
    return record;
}

// Linear interpolation between entries j and j + 1; chord notes play at half level.
inline double interpolate(const int16_t* frames, int j, double fraction, bool halve) {
    double s0 = frames[j];
    double s1 = frames[j + 1];
    if (halve) {
        s0 *= kChordNoteScale;
        s1 *= kChordNoteScale;
    }
    return (1.0 - fraction) * s0 + fraction * s1;
}

inline bool isPalmMuted(const GuitarVoice& voice) {
    return voice.type == kVoiceMutedSoloNote || voice.mode == 1 || voice.mode == 3 || voice.mode == 5;
}

inline void finish(GuitarVoice& voice) {
    if (voice.state == kVoiceFastRelease) {
        voice.park();
    } else {
        voice.clear();
    }
}

// The sampled voice's working value at its position: the head, then (for a full head) the past
// buffer, which it enters once at frame n + 1. Silence where nothing is loaded or the recording
// has ended.
double fetchSampled(GuitarVoice& voice, GuitarSample& record) {
    const int n = record.headFrames;
    double p = voice.position;
    const bool halve = voice.mode != -1;
    if (p >= 0.0 && p < n - 1) {
        const int j = static_cast<int>(p);
        voice.pastStarted = 0.0;
        return interpolate(record.head, j, p - j, halve);
    }
    if (!(p >= 0.0) || n <= kLongestShortHead) {
        return 0.0;
    }
    const int pastFrames = std::atomic_ref<int>(record.pastFrames).load(std::memory_order_acquire);
    if (p >= pastFrames) {
        return 0.0;
    }
    if (voice.pastStarted == 0.0) {
        voice.pastStarted = 1.0;
        voice.position = n + 1;
        p = voice.position;
    }
    const int16_t* past = std::atomic_ref<int16_t*>(record.pastBuffer).load(std::memory_order_acquire);
    const int j = static_cast<int>(p);
    // The past buffer begins at the head's middle frame.
    const int entry = j - static_cast<int>(n * 0.5);
    if (past == nullptr || entry < 0 || entry + 1 >= pastFrames) {
        return 0.0;
    }
    return interpolate(past, entry, p - j, halve);
}

// What the voices' steps read of the engine and of the parameters, once per run of samples.
struct Walk {
    SkarvoldeMaster& engine;
    int hammer;
    int portamento;
    double dynamics;
    double m;                 // one output sample in 44.1 kHz samples
    float releaseSpeed;       // Release * 0.6, single precision
    double releaseStep;       // release curve step, ((0.61 - r0) + 0.5) * m with r0 = releaseSpeed
    double legatoReleaseStep; // the same with r0 = 0
    double ageStep;           // glide clock per sample
    double harmonicDecay;     // k of the harmonic partials
    double harmonicRelease;   // b of the harmonic release

    Walk(SkarvoldeMaster& engine, int hammer, int portamento, double dynamics)
        : engine(engine), hammer(hammer), portamento(portamento), dynamics(dynamics),
          m(44100.0 / static_cast<double>(engine.sampleRate)),
          releaseSpeed(static_cast<float>(relaxedLoad(engine.release)) * 0.6f),
          releaseStep(((0.61 - releaseSpeed) + 0.5) * m), legatoReleaseStep(((0.61 - 0.0f) + 0.5) * m),
          ageStep(0.1 * static_cast<double>(engine.rateRatio)),
          harmonicRelease((0.001 * static_cast<double>(releaseSpeed) + 0.999) * 0.992) {
        if (engine.decayRate != engine.sampleRate) {
            engine.decayRate = engine.sampleRate;
            engine.decay = std::exp(-0.015873349156290163 * (1.0 / engine.sampleRate) / 0.01);
        }
        harmonicDecay = engine.decay;
    }
};

using VoiceMemo = SkarvoldeMaster::VoiceMemo;

inline double velocityScale(VoiceMemo& memo, double velocity) {
    if (!(memo.velocity == velocity)) {
        memo.velocity = velocity;
        memo.velocityScale = velocity / 120.0;
    }
    return memo.velocityScale;
}

inline double rampStep(VoiceMemo& memo, double velocity, const Walk& w) {
    if (!(memo.rampVelocity == velocity && memo.rampDynamics == w.dynamics)) {
        memo.rampVelocity = velocity;
        memo.rampDynamics = w.dynamics;
        memo.rampStep = velocity / (w.dynamics * 70.0 + 10.0) * w.m;
    }
    return memo.rampStep;
}

// Palm-mute low-pass with its falling cutoff, then the engine's bass booster.
[[gnu::always_inline]] inline double palmMute(SkarvoldeMaster& engine, NoteShaper& shaper, double u,
                                              double m) {
    shaper.computeCoefficients(engine.sampleRate);
    if (shaper.cutoff < 3.0) {
        shaper.cutoff = 3.0;
    } else if (shaper.cutoff < 150.0) {
        shaper.cutoff -= static_cast<double>(1.0f - relaxedLoad(shaper.loFq)) * 0.017 * m;
    } else if (shaper.cutoff < 280.0) {
        shaper.cutoff -= static_cast<double>(1.0f - relaxedLoad(shaper.hiFq)) * 0.057 * m;
    } else {
        shaper.cutoff -= static_cast<double>(1.0f - relaxedLoad(shaper.tone)) * 0.72 * m;
    }
    const float x = static_cast<float>(u);
    const float y = shaper.a1 * x + shaper.a2 * shaper.in1 + shaper.a1 * shaper.in2 -
                    shaper.b1 * shaper.out1 - shaper.b2 * shaper.out2;
    shaper.in2 = shaper.in1;
    shaper.in1 = x;
    shaper.out2 = shaper.out1;
    shaper.out1 = y;

    using Booster = NoteShaper::BassBoosta;
    Booster& booster = engine.bassBooster;
    const double b = static_cast<double>(y) * 0x1p-15;
    booster.cap = (Booster::selectivity * booster.cap + b) * Booster::gain1;
    const double z = b + Booster::ratio * booster.cap;
    if (z <= -1.0) {
        return -32768.0;
    }
    if (z > 1.0) {
        return 32768.0;
    }
    return static_cast<float>(32768.0 * z);
}

// Shapes u by the envelope of the voice's state; answers false when the envelope has run out.
// Noise voices know only the attack and the release.
[[gnu::always_inline]] inline bool applyEnvelope(const Walk& w, GuitarVoice& voice, double& u, bool sampled) {
    const SkarvoldeMaster& engine = w.engine;
    switch (voice.state) {
    case kVoicePlaying:
        if (voice.startDelay > 0.0) {
            return true;
        }
        advanceOnCurve(voice.attackPos, (voice.velocity - 1.0) * 0.25 + w.m, kLastAttack);
        voice.level = engine.attackCurve[curveIndex(voice.attackPos, kLastAttack)];
        u *= voice.level;
        return true;
    case kVoiceHandover:
        if (!sampled || voice.startDelay > 0.0) {
            return true;
        }
        advanceOnCurve(voice.attackPos, w.m, kLastFastAttack);
        voice.fastReleasePos = 0.0;
        voice.level = engine.fastAttackCurve[curveIndex(voice.attackPos, kLastFastAttack)];
        u *= voice.level;
        return true;
    case kVoiceRelease: {
        advanceOnCurve(voice.releasePos, voice.legato == 1 ? w.legatoReleaseStep : w.releaseStep,
                       kLastRelease);
        const double level = engine.releaseCurve[curveIndex(voice.releasePos, kLastRelease)];
        if (level <= kEnvelopeEnd) {
            return false;
        }
        u *= level * voice.level;
        return true;
    }
    case kVoiceFastRelease: {
        if (!sampled) {
            return true;
        }
        advanceOnCurve(voice.fastReleasePos, w.m, kLastFastRelease);
        const double level = engine.fastReleaseCurve[curveIndex(voice.fastReleasePos, kLastFastRelease)];
        if (level <= kEnvelopeEnd) {
            return false;
        }
        u *= level * voice.level;
        return true;
    }
    default:
        return true;
    }
}

[[gnu::always_inline]] inline double renderSampled(const Walk& w, GuitarVoice& voice, VoiceMemo& memo,
                                                   GuitarSample& record) {
    if (voice.link == 1 && voice.type == kVoiceSoloNote) {
        voice.age += w.ageStep;
    }
    double u = fetchSampled(voice, record);
    if (isPalmMuted(voice) && voice.startDelay <= 0.0) {
        u = palmMute(w.engine, voice.shaper, u, w.m);
    }
    if (voice.velocity < 100.0) {
        advanceOnCurve(voice.dynamicsPos, rampStep(memo, voice.velocity, w), kLastDynamics);
        u *= w.engine.dynamicsCurve[curveIndex(voice.dynamicsPos, kLastDynamics)];
    }
    if (!applyEnvelope(w, voice, u, true)) {
        finish(voice);
        return 0.0;
    }
    return u * kSampledGain * velocityScale(memo, voice.velocity);
}

[[gnu::always_inline]] inline double renderNoise(const Walk& w, GuitarVoice& voice,
                                                 const GuitarSample& record) {
    const double p = voice.position;
    if (p >= record.headFrames - 1) {
        // Palm noises have no past buffer: the end of the head ends the voice, whatever its state.
        voice.clear();
        return 0.0;
    }
    double u = 0.0;
    if (p >= 0.0) {
        const int j = static_cast<int>(p);
        voice.pastStarted = 0.0;
        u = interpolate(record.head, j, p - j, voice.mode != -1);
    }
    if (!applyEnvelope(w, voice, u, false)) {
        finish(voice);
        return 0.0;
    }
    return u * voice.velocity / 120.0;
}

// At most this many turns of the sine pair follow each other before it is taken from the library
// again: their rounding errors add up to far less than 1e-10 of full scale.
constexpr int kTurnsBetweenExactSines = 256;

// sin and cos of a harmonic voice's phase. The phase moves by one of very few steps (its step
// rounded to the spacing of doubles where the phase lies), so the last pair is turned on by the
// step it moved, with that step's own sine and cosine kept, in place of two library calls per
// sample; a step not seen before, and every kTurnsBetweenExactSines turns, take the library's.
[[gnu::always_inline]] inline void phaseSines(VoiceMemo& memo, double phase, double& sine, double& cosine) {
    if (phase != memo.phase) {
        const double step = phase - memo.phase;
        const VoiceMemo::PhaseStep* known = nullptr;
        for (const VoiceMemo::PhaseStep& candidate : memo.phaseSteps) {
            if (candidate.step == step) {
                known = &candidate;
            }
        }
        if (known != nullptr && memo.turnsSinceExact < kTurnsBetweenExactSines) {
            const double s = memo.sine * known->cosine + memo.cosine * known->sine;
            const double c = memo.cosine * known->cosine - memo.sine * known->sine;
            memo.sine = s;
            memo.cosine = c;
            ++memo.turnsSinceExact;
        } else {
            memo.sine = std::sin(phase);
            memo.cosine = std::cos(phase);
            memo.turnsSinceExact = 0;
            // Only small steps are worth keeping: the step from an earlier note's phase is not one.
            if (known == nullptr && std::fabs(step) < 1.0) {
                VoiceMemo::PhaseStep& slot = memo.phaseSteps[memo.nextPhaseStep];
                memo.nextPhaseStep ^= 1;
                slot.step = step;
                slot.sine = std::sin(step);
                slot.cosine = std::cos(step);
            }
        }
        memo.phase = phase;
    }
    sine = memo.sine;
    cosine = memo.cosine;
}

// Five sine partials whose amplitudes decay by the phase reached; in release a decay measured
// from the phase at the moment of release.
[[gnu::always_inline]] inline double renderHarmonic(const Walk& w, GuitarVoice& voice, VoiceMemo& memo) {
    const double bend = w.engine.pitchBend;
    const double q = voice.pitchRatio + bend;
    const double phi = voice.position;
    const double k = w.harmonicDecay;
    double* partial = voice.partials;
    if (phi > 8.0 * q && phi < 40.0 * q) {
        partial[0] *= 0.998 * k;
        partial[1] *= 0.999 * k;
        partial[2] *= 0.99999999 * k;
        partial[3] *= 0.998 * k;
        partial[4] *= 0.998 * k;
    } else if (phi >= 200.0 * q) {
        partial[0] *= 0.999997 * k;
        partial[1] *= 0.999998 * k;
        partial[2] *= 0.99999999999 * k;
        partial[3] *= 0.999996 * k;
        partial[4] *= 0.999996 * k;
    }
    const double v = velocityScale(memo, voice.velocity);
    // sin 2phi to sin 6phi from one sine and cosine by the angle-sum rules.
    double s1;
    double c1;
    phaseSines(memo, phi, s1, c1);
    const double s2 = 2.0 * s1 * c1;
    const double c2 = (c1 - s1) * (c1 + s1);
    const double s3 = s2 * c1 + c2 * s1;
    const double c3 = c2 * c1 - s2 * s1;
    const double s4 = 2.0 * s2 * c2;
    const double c4 = (c2 - s2) * (c2 + s2);
    const double s5 = s4 * c1 + c4 * s1;
    const double s6 = 2.0 * s3 * c3;
    double s = 2.8 * v *
                   (400.0 * partial[0] * s2 + 700.0 * partial[1] * s3 + 1000.0 * partial[2] * s4 +
                    1000.0 * partial[3] * s5) +
               3.0 * v * (1000.0 * partial[4] * s6);
    if (voice.state == kVoiceRelease) {
        const double e = (bend + voice.pitchRatio) * phi - voice.shaper.startLevel;
        const double d = std::pow(w.harmonicRelease, e);
        if (d < kHarmonicEnd) {
            voice.clear();
            return 0.0;
        }
        s *= std::min(d, 1.0);
    }
    return s * v;
}

// One output sample of every voice, in voice order.
[[gnu::always_inline]] inline double walkVoices(const Walk& w, double now) {
    SkarvoldeMaster& engine = w.engine;
    double sum = 0.0;
    for (int index = 0; index < kVoiceCount; ++index) {
        GuitarVoice& voice = engine.poly.voices[index];
        VoiceMemo& memo = engine.voiceMemos[index];
        switch (voice.type) {
        case kVoiceChordNote:
        case kVoiceSoloNote:
        case kVoiceMutedSoloNote: {
            GuitarSample* record =
                voice.take == 0 || voice.take == 1 ? playableRecord(voice, voice.take) : nullptr;
            if (record == nullptr || now < voice.startTime) {
                break;
            }
            // Only a portamento voice can take a glide step.
            if (voice.link == 1) {
                engine.checkGlide(index, w.hammer, w.portamento);
            }
            if (voice.active == 1) {
                sum += renderSampled(w, voice, memo, *record);
            }
            break;
        }
        case kVoiceHarmonic:
            if (voice.active == 1 && now >= voice.startTime) {
                sum += renderHarmonic(w, voice, memo);
            }
            break;
        case kVoiceNoise: {
            const GuitarSample* record = playableRecord(voice, voice.take + 2);
            if (record != nullptr && now >= voice.startTime && voice.active == 1) {
                sum += renderNoise(w, voice, *record);
            }
            break;
        }
        default:
            break;
        }
    }
    return sum;
}

// What the voices' advance reads of the engine, once per run.
struct Steps {
    double delayStep;
    double bend;
    double phaseStep;
    double rate;

    explicit Steps(const SkarvoldeMaster& engine)
        : delayStep(44100.0 / static_cast<double>(engine.sampleRate)), bend(engine.pitchBend),
          phaseStep((2.0 * std::numbers::pi / static_cast<double>(engine.sampleRate)) * 82.4069),
          rate(engine.rateRatio) {}
};

[[gnu::always_inline]] inline void stepVoices(SkarvoldeMaster& engine, const Steps& steps, double now) {
    for (int index = 0; index < kVoiceCount; ++index) {
        GuitarVoice& voice = engine.poly.voices[index];
        if (voice.active != 1 || now < voice.startTime) {
            continue;
        }
        if (voice.startDelay > 0.0) {
            voice.startDelay -= steps.delayStep;
        } else if (voice.type == kVoiceHarmonic) {
            // Here the bend moves the exponent: a quarter octave either way.
            VoiceMemo& memo = engine.voiceMemos[index];
            if (memo.stepNote != voice.note || memo.stepBend != engine.pitchBend) {
                memo.stepNote = voice.note;
                memo.stepBend = engine.pitchBend;
                memo.stepFactor = std::exp2(steps.bend + (voice.note - 52) / 12.0);
            }
            voice.position += steps.phaseStep * memo.stepFactor;
        } else {
            voice.position += (steps.bend + voice.pitchRatio) * steps.rate;
        }
    }
}

} // namespace

double SkarvoldeMaster::getSampleMix(int i, int hammer, int portamento, float human, double dynamics) {
    return walkVoices(Walk(*this, hammer, portamento, dynamics), i);
}

void SkarvoldeMaster::stepStepper(int i) {
    stepVoices(*this, Steps(*this), i);
}

void SkarvoldeMaster::renderRun(double* mix, int first, int count, int hammer, int portamento,
                                double dynamics) {
    const Walk walk(*this, hammer, portamento, dynamics);
    const Steps steps(*this);
    for (int k = 0; k < count; ++k) {
        const double now = first + k;
        mix[k] = walkVoices(walk, now);
        stepVoices(*this, steps, now);
    }
}

void SkarvoldeMaster::resetDeltas() {
    for (GuitarVoice& voice : poly.voices) {
        voice.startTime = 0.0;
    }
}
