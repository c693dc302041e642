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

// Linear interpolation between entries j and j + 1; chord notes play at half level (a factor of
// 1 leaves the others exactly as they are).
inline double interpolate(const int16_t* frames, int j, double fraction, bool halve) {
    const double scale = halve ? kChordNoteScale : 1.0;
    const double s0 = frames[j] * scale;
    const double s1 = frames[j + 1] * scale;
    return (1.0 - fraction) * s0 + fraction * s1;
}

inline bool isPalmMuted(const GuitarVoice& voice) {
    return voice.type == kVoiceMutedSoloNote || voice.mode == 1 || voice.mode == 3 || voice.mode == 5;
}

inline bool isSampled(const GuitarVoice& voice) {
    return voice.type == kVoiceChordNote || voice.type == kVoiceSoloNote || voice.type == kVoiceMutedSoloNote;
}

inline void finish(GuitarVoice& voice) {
    if (voice.state == kVoiceFastRelease) {
        voice.park();
    } else {
        voice.clear();
    }
}

// The harmonic partials' decay factors of one 44.1 kHz sample. An output sample takes each to the
// power of its length in 44.1 kHz samples, so that a partial fades in the same time at every rate.
constexpr double kFastDecay[5] = {0.998, 0.999, 0.99999999, 0.998, 0.998};
constexpr double kSlowDecay[5] = {0.999997, 0.999998, 0.99999999999, 0.999996, 0.999996};

// At 44.1 kHz the factor itself, whatever a library's pow makes of a power of 1.
inline double perOutputSample(double factor, double m) {
    return m == 1.0 ? factor : std::pow(factor, m);
}

// The per-sample factors, each with the rate's own k = 1.016^(-100 / rate).
void setHarmonicDecay(SkarvoldeMaster& engine, double m) {
    const double k = std::exp(-0.015873349156290163 * (1.0 / engine.sampleRate) / 0.01);
    for (int p = 0; p < 5; ++p) {
        engine.fastDecay[p] = perOutputSample(kFastDecay[p], m) * k;
        engine.slowDecay[p] = perOutputSample(kSlowDecay[p], m) * k;
    }
    engine.decayRate = engine.sampleRate;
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
    double harmonicRelease;   // b of the harmonic release

    Walk(SkarvoldeMaster& engine, int hammer, int portamento, double dynamics)
        : engine(engine), hammer(hammer), portamento(portamento), dynamics(dynamics),
          m(44100.0 / static_cast<double>(engine.sampleRate)),
          releaseSpeed(static_cast<float>(relaxedLoad(engine.release)) * 0.6f),
          releaseStep(((0.61 - releaseSpeed) + 0.5) * m), legatoReleaseStep(((0.61 - 0.0f) + 0.5) * m),
          ageStep(0.1 * static_cast<double>(engine.rateRatio)),
          harmonicRelease((0.001 * static_cast<double>(releaseSpeed) + 0.999) * 0.992) {
        if (engine.decayRate != engine.sampleRate) {
            setHarmonicDecay(engine, m);
        }
    }
};

// The fields of a voice that its samples move. The walk takes them from the voice and puts them
// back for every sample; a run keeps them in registers while it renders the voice.
struct Motion {
    double position;
    double pastStarted;
    double startDelay;
    double age;
    double dynamicsPos;
    double attackPos;
    double releasePos;
    double fastReleasePos;
    double level;

    explicit Motion(const GuitarVoice& v)
        : position(v.position), pastStarted(v.pastStarted), startDelay(v.startDelay), age(v.age),
          dynamicsPos(v.dynamicsPos), attackPos(v.attackPos), releasePos(v.releasePos),
          fastReleasePos(v.fastReleasePos), level(v.level) {}

    void storeInto(GuitarVoice& v) const {
        v.position = position;
        v.pastStarted = pastStarted;
        v.startDelay = startDelay;
        v.age = age;
        v.dynamicsPos = dynamicsPos;
        v.attackPos = attackPos;
        v.releasePos = releasePos;
        v.fastReleasePos = fastReleasePos;
        v.level = level;
    }
};

// The fields of a voice that its samples only read, and what follows from them; they change when
// the voice finishes.
struct Traits {
    int type;
    int state;
    int link;
    uint8_t legato;
    bool halve; // chord notes play at half level
    bool palmMuted;
    double velocity;
    double pitchRatio;
    double startLevel;
    double velocityScale; // velocity / 120
    double rampStep;      // the velocity ramp's step
    // Playing, started, its velocity ramp and attack at their ends: both factors stay as they are.
    bool settled = false;
    double settledRamp = 1.0;
    double settledLevel = 0.0;

    Traits(const GuitarVoice& v, const Walk& w)
        : type(v.type), state(v.state), link(v.link), legato(v.legato), halve(v.mode != -1),
          palmMuted(isPalmMuted(v)), velocity(v.velocity), pitchRatio(v.pitchRatio),
          startLevel(v.shaper.startLevel), velocityScale(v.velocity / 120.0),
          rampStep(v.velocity / (w.dynamics * 70.0 + 10.0) * w.m) {}

    // Finds out whether the voice is settled at the motion. Curve positions that no longer
    // advance stay where they are, and a start delay that has run out does not come back.
    void settleAt(const Walk& w, const Motion& motion) {
        const bool rampDone = !(velocity < 100.0) || !(motion.dynamicsPos < kLastDynamics);
        settled = state == kVoicePlaying && !(motion.startDelay > 0.0) && !(motion.attackPos < kLastAttack) &&
                  rampDone;
        if (settled) {
            settledRamp = velocity < 100.0
                              ? w.engine.dynamicsCurve[curveIndex(motion.dynamicsPos, kLastDynamics)]
                              : 1.0;
            settledLevel = w.engine.attackCurve[curveIndex(motion.attackPos, kLastAttack)];
        }
    }
};

// A record as a voice reads it: its head, which stays as it is while the engine lives, and its
// past buffer, which loader threads attach and the idle purge takes away.
struct Recording {
    const GuitarSample& record;
    const int16_t* head;
    int headFrames;
    double lastStart; // the last position from which the head can be read, headFrames - 1

    explicit Recording(const GuitarSample& record)
        : record(record), head(record.head), headFrames(record.headFrames), lastStart(record.headFrames - 1) {
    }
};

// The sampled voice's working value at its position: the head, then (for a full head) the past
// buffer, which it enters once at frame n + 1. It enters it also while the buffer is still
// missing, so that a late buffer joins at the frame that is due by then. Silence where nothing is
// loaded or the recording has ended.
[[gnu::always_inline]] inline double fetchSampled(Motion& motion, const Recording& recording, bool halve) {
    const int n = recording.headFrames;
    double p = motion.position;
    if (p >= 0.0 && p < recording.lastStart) {
        const int j = static_cast<int>(p);
        motion.pastStarted = 0.0;
        return interpolate(recording.head, j, p - j, halve);
    }
    if (!(p >= 0.0) || n <= kLongestShortHead) {
        return 0.0;
    }
    // The past buffer begins at the head's middle frame.
    const int firstPastFrame = static_cast<int>(n * 0.5);
    const PastBufferView past = pastBufferView(recording.record);
    if (past.frames > 0 && p - firstPastFrame >= past.frames) {
        return 0.0;
    }
    if (motion.pastStarted == 0.0) {
        motion.pastStarted = 1.0;
        motion.position = n + 1;
        p = motion.position;
    }
    const int j = static_cast<int>(p);
    const int entry = j - firstPastFrame;
    if (past.buffer == nullptr || entry < 0 || entry + 1 >= past.frames) {
        return 0.0;
    }
    return interpolate(past.buffer, entry, p - j, halve);
}

using VoiceMemo = SkarvoldeMaster::VoiceMemo;

// The palm-mute low-pass as a run works it: its cutoff and history, kept in registers, and the
// memo slot that holds its coefficients. (As a copy of the shaper, the compiler packed its parts
// in pairs and put them through memory in every sample.)
struct LowPass {
    double cutoff;
    float in1;
    float in2;
    float out1;
    float out2;
    int slot = -1; // none until the first filtered sample: the shaper's coefficients stay

    explicit LowPass(const NoteShaper& shaper)
        : cutoff(shaper.cutoff), in1(shaper.in1), in2(shaper.in2), out1(shaper.out1), out2(shaper.out2) {}

    void storeInto(NoteShaper& shaper, const VoiceMemo& memo) const {
        storeLowPass(shaper, memo, cutoff, in1, in2, out1, out2, slot);
    }

    // Out of line and by value, so that nothing packs the fields for the stores.
    [[gnu::noinline]] static void storeLowPass(NoteShaper& shaper, const VoiceMemo& memo, double cutoff,
                                               float in1, float in2, float out1, float out2, int slot) {
        shaper.cutoff = cutoff;
        shaper.in1 = in1;
        shaper.in2 = in2;
        shaper.out1 = out1;
        shaper.out2 = out2;
        if (slot >= 0) {
            const VoiceMemo::Coefficients& known = memo.coefficients[slot];
            shaper.c = known.c;
            shaper.resonance = 1.4f;
            shaper.a1 = known.a1;
            shaper.a2 = known.a2;
            shaper.a3 = known.a1;
            shaper.b1 = known.b1;
            shaper.b2 = known.b2;
        }
    }
};

// Points the filter at the memo slot with the coefficients for its cutoff, working them out when
// the memo holds neither of the last two cutoffs.
[[gnu::always_inline]] inline void coefficientsFor(LowPass& filter, VoiceMemo& memo, float sampleRate) {
    for (int slot = 0; slot < 2; ++slot) {
        if (memo.coefficients[slot].cutoff == filter.cutoff) {
            filter.slot = slot;
            return;
        }
    }
    NoteShaper fresh;
    fresh.cutoff = filter.cutoff;
    fresh.computeCoefficients(sampleRate);
    memo.coefficients[memo.nextCoefficients] = {fresh.cutoff, fresh.c,  fresh.a1,
                                                fresh.a2,     fresh.b1, fresh.b2};
    filter.slot = memo.nextCoefficients;
    memo.nextCoefficients ^= 1;
}

// The palm-mute low-pass coefficients for the cutoff, then the cutoff's fall for the next sample;
// the fall follows the parameter values of source, the voice's own shaper.
[[gnu::always_inline]] inline void stepCutoff(const Walk& w, LowPass& filter, NoteShaper& source,
                                              VoiceMemo& memo) {
    coefficientsFor(filter, memo, w.engine.sampleRate);
    if (filter.cutoff < 3.0) {
        filter.cutoff = 3.0;
    } else if (filter.cutoff < 150.0) {
        filter.cutoff -= static_cast<double>(1.0f - relaxedLoad(source.loFq)) * 0.017 * w.m;
    } else if (filter.cutoff < 280.0) {
        filter.cutoff -= static_cast<double>(1.0f - relaxedLoad(source.hiFq)) * 0.057 * w.m;
    } else {
        filter.cutoff -= static_cast<double>(1.0f - relaxedLoad(source.tone)) * 0.72 * w.m;
    }
}

// The palm-mute low-pass on one value, by the coefficients in the memo and the filter's history.
[[gnu::always_inline]] inline float filterStep(LowPass& filter, const VoiceMemo& memo, float x) {
    const VoiceMemo::Coefficients& co = memo.coefficients[filter.slot];
    const float y =
        co.a1 * x + co.a2 * filter.in1 + co.a1 * filter.in2 - co.b1 * filter.out1 - co.b2 * filter.out2;
    filter.in2 = filter.in1;
    filter.in1 = x;
    filter.out2 = filter.out1;
    filter.out1 = y;
    return y;
}

// The engine's bass booster after the low-pass; its state is shared by the palm-muted voices,
// stepped once for each of them per sample in voice order.
[[gnu::always_inline]] inline double boost(NoteShaper::BassBoosta& booster, float y) {
    const double b = static_cast<double>(y) * 0x1p-15;
    booster.cap = (booster.selectivity * booster.cap + b) * booster.gain1;
    const double z = b + NoteShaper::BassBoosta::ratio * booster.cap;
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
[[gnu::always_inline]] inline bool applyEnvelope(const Walk& w, const Traits& t, Motion& motion, double& u,
                                                 bool sampled) {
    const SkarvoldeMaster& engine = w.engine;
    switch (t.state) {
    case kVoicePlaying:
        if (motion.startDelay > 0.0) {
            return true;
        }
        // The velocity's part of the step is a 44.1 kHz sample's too, so that an attack takes
        // the same time at every rate.
        advanceOnCurve(motion.attackPos, ((t.velocity - 1.0) * 0.25 + 1.0) * w.m, kLastAttack);
        motion.level = engine.attackCurve[curveIndex(motion.attackPos, kLastAttack)];
        u *= motion.level;
        return true;
    case kVoiceHandover:
        if (!sampled || motion.startDelay > 0.0) {
            return true;
        }
        advanceOnCurve(motion.attackPos, w.m, kLastFastAttack);
        motion.fastReleasePos = 0.0;
        motion.level = engine.fastAttackCurve[curveIndex(motion.attackPos, kLastFastAttack)];
        u *= motion.level;
        return true;
    case kVoiceRelease: {
        advanceOnCurve(motion.releasePos, t.legato == 1 ? w.legatoReleaseStep : w.releaseStep, kLastRelease);
        const double level = engine.releaseCurve[curveIndex(motion.releasePos, kLastRelease)];
        if (level <= kEnvelopeEnd) {
            return false;
        }
        u *= level * motion.level;
        return true;
    }
    case kVoiceFastRelease: {
        if (!sampled) {
            return true;
        }
        advanceOnCurve(motion.fastReleasePos, w.m, kLastFastRelease);
        const double level = engine.fastReleaseCurve[curveIndex(motion.fastReleasePos, kLastFastRelease)];
        if (level <= kEnvelopeEnd) {
            return false;
        }
        u *= level * motion.level;
        return true;
    }
    default:
        return true;
    }
}

// What the velocity ramp and the envelope make of a sampled voice's working value in one sample:
// their factors (1 where none applies) and the velocity scale; nothing once the voice finished.
// They follow from the voice's positions alone, not from the value.
struct Gains {
    double ramp;
    double envelope;
    double scale;
    bool finished;
};

// A settled voice's gains, the same in every sample.
inline Gains settledGains(const Traits& t) {
    return {t.settledRamp, t.settledLevel, t.velocityScale, false};
}

[[gnu::always_inline]] inline Gains sampledGains(const Walk& w, const Traits& t, Motion& motion,
                                                 VoiceMemo& memo) {
    if (t.settled) {
        motion.level = t.settledLevel;
        return settledGains(t);
    }
    double ramp = 1.0;
    if (t.velocity < 100.0) {
        advanceOnCurve(motion.dynamicsPos, t.rampStep, kLastDynamics);
        ramp = w.engine.dynamicsCurve[curveIndex(motion.dynamicsPos, kLastDynamics)];
    }
    double envelope = 1.0;
    if (!applyEnvelope(w, t, motion, envelope, true)) {
        return {ramp, envelope, 0.0, true};
    }
    return {ramp, envelope, t.velocityScale, false};
}

// The same products, in the same order, as when the value is shaped step by step.
[[gnu::always_inline]] inline double applyGains(const Gains& gains, double u) {
    return gains.finished ? 0.0 : u * gains.ramp * gains.envelope * kSampledGain * gains.scale;
}

using PendingPalm = RunBuffers::PendingPalm;

// A settled voice's gains are kept once for the chunk (see keepSettledGains) instead of per sample.
inline void storePending(PendingPalm& pending, int k, double u, bool boosted, const Traits& t,
                         const Gains& gains) {
    pending.value[k] = u;
    pending.kind[k] = boosted ? PendingPalm::kToBoost : PendingPalm::kReady;
    if (t.settled) {
        return;
    }
    pending.ramp[k] = gains.ramp;
    pending.envelope[k] = gains.envelope;
    pending.scale[k] = gains.scale;
    pending.finished[k] = gains.finished;
}

// A settled voice plays on to the chunk's end, and the samples before its start wait for no
// gains: the settled gains hold for every sample of the chunk.
inline void keepSettledGains(PendingPalm& pending, const Traits& t) {
    const Gains gains = settledGains(t);
    pending.settled = true;
    pending.settledRamp = gains.ramp;
    pending.settledEnvelope = gains.envelope;
    pending.settledScale = gains.scale;
}

inline Gains pendingGains(const PendingPalm& pending, int k) {
    if (pending.settled) {
        return {pending.settledRamp, pending.settledEnvelope, pending.settledScale, false};
    }
    return {pending.ramp[k], pending.envelope[k], pending.scale[k], pending.finished[k]};
}

// One sample of a sampled voice that takes part and is active: its output, or with the booster
// deferred, nothing yet: its value waits in pending for the booster pass. Sets finished when the
// envelope has run out; the caller finishes the voice.
template <bool deferBooster>
[[gnu::always_inline]] inline double
sampledSample(const Walk& w, const Traits& t, Motion& motion, LowPass& filter, NoteShaper& source,
              VoiceMemo& memo, const Recording& record, PendingPalm* pending, int k, bool& finished) {
    if (t.link == 1 && t.type == kVoiceSoloNote) {
        motion.age += w.ageStep;
    }
    double u = fetchSampled(motion, record, t.halve);
    const bool filtered = t.palmMuted && motion.startDelay <= 0.0;
    if (filtered) {
        stepCutoff(w, filter, source, memo);
        u = filterStep(filter, memo, static_cast<float>(u));
    }
    const Gains gains = sampledGains(w, t, motion, memo);
    finished = gains.finished;
    if constexpr (deferBooster) {
        storePending(*pending, k, u, filtered, t, gains);
        return 0.0;
    }
    if (filtered) {
        u = boost(w.engine.bassBooster, static_cast<float>(u));
    }
    return applyGains(gains, u);
}

// One sample of a noise voice that takes part. Sets ended at the end of its head (palm noises have
// no past buffer), whatever its state, and when its release runs out: either way it is cleared.
[[gnu::always_inline]] inline double noiseSample(const Walk& w, const Traits& t, Motion& motion,
                                                 const Recording& record, bool& ended) {
    const double p = motion.position;
    ended = p >= record.lastStart;
    if (ended) {
        return 0.0;
    }
    double u = 0.0;
    if (p >= 0.0) {
        const int j = static_cast<int>(p);
        motion.pastStarted = 0.0;
        u = interpolate(record.head, j, p - j, t.halve);
    }
    ended = !applyEnvelope(w, t, motion, u, false);
    return ended ? 0.0 : u * t.velocity / 120.0;
}

// The phase steps whose sine and cosine a harmonic voice keeps, copied out of its memo for a run:
// there the loop reads them from registers, not again after every store to its output.
struct PhaseSteps {
    VoiceMemo::PhaseStep steps[2];
    int next;

    explicit PhaseSteps(const VoiceMemo& memo)
        : steps{memo.phaseSteps[0], memo.phaseSteps[1]}, next(memo.nextPhaseStep) {}

    void storeInto(VoiceMemo& memo) const {
        memo.phaseSteps[0] = steps[0];
        memo.phaseSteps[1] = steps[1];
        memo.nextPhaseStep = next;
    }
};

// At most this many turns of the sine pair follow each other before it is taken from the library
// again: their rounding errors add up to far less than 1e-10 of full scale.
constexpr int kTurnsBetweenExactSines = 256;

// sin and cos of a harmonic voice's phase. The phase moves by one of very few steps (its step
// rounded to the spacing of doubles where the phase lies), so the last pair is turned on by the
// step it moved, with that step's own sine and cosine kept, in place of two library calls per
// sample; a step not seen before, and every kTurnsBetweenExactSines turns, take the library's.
[[gnu::always_inline]] inline void phaseSines(VoiceMemo::Sines& pair, PhaseSteps& known, double phase,
                                              double& sine, double& cosine) {
    if (phase != pair.phase) {
        const double step = phase - pair.phase;
        const int match = known.steps[0].step == step ? 0 : known.steps[1].step == step ? 1 : -1;
        if (match >= 0 && pair.turnsSinceExact < kTurnsBetweenExactSines) {
            const VoiceMemo::PhaseStep& turn = match == 0 ? known.steps[0] : known.steps[1];
            const double s = pair.sine * turn.cosine + pair.cosine * turn.sine;
            const double c = pair.cosine * turn.cosine - pair.sine * turn.sine;
            pair.sine = s;
            pair.cosine = c;
            ++pair.turnsSinceExact;
        } else {
            pair.sine = std::sin(phase);
            pair.cosine = std::cos(phase);
            pair.turnsSinceExact = 0;
            // Only small steps are worth keeping: the step from an earlier note's phase is not one.
            if (match < 0 && std::fabs(step) < 1.0) {
                VoiceMemo::PhaseStep& slot = known.next == 0 ? known.steps[0] : known.steps[1];
                known.next ^= 1;
                slot.step = step;
                slot.sine = std::sin(step);
                slot.cosine = std::cos(step);
            }
        }
        pair.phase = phase;
    }
    sine = pair.sine;
    cosine = pair.cosine;
}

// Out of line and by value, so that nothing packs the sine pair's fields for the stores.
[[gnu::noinline]] void storeSines(VoiceMemo::Sines& pair, double phase, double sine, double cosine,
                                  int turns) {
    pair.phase = phase;
    pair.sine = sine;
    pair.cosine = cosine;
    pair.turnsSinceExact = turns;
}

// What a harmonic voice's samples take from its traits and the bend, worked out once for a run of
// samples: the loop that renders them cannot tell that its stores leave these values as they are.
struct HarmonicShape {
    double q;        // pitch ratio + bend
    double fastFrom; // the partials decay fast from 8q to 40q, and slowly from 200q
    double fastUntil;
    double slowFrom;
    double fast[5]; // the partials' decay factors per sample
    double slow[5];
    double v;         // velocity / 120
    double lowerGain; // 2.8v, of partials 0 to 3
    double upperGain; // 3v, of partial 4
    int state;
    double startLevel;
    double releaseBase;

    HarmonicShape(const Walk& w, const Traits& t)
        : q(t.pitchRatio + static_cast<double>(w.engine.pitchBend)), fastFrom(8.0 * q), fastUntil(40.0 * q),
          slowFrom(200.0 * q), v(t.velocityScale), lowerGain(2.8 * v), upperGain(3.0 * v), state(t.state),
          startLevel(t.startLevel), releaseBase(w.harmonicRelease) {
        std::copy(w.engine.fastDecay, w.engine.fastDecay + 5, fast);
        std::copy(w.engine.slowDecay, w.engine.slowDecay + 5, slow);
    }
};

// Five sine partials whose amplitudes decay by the phase reached; in release a decay measured
// from the phase at the moment of release. Sets cleared when that decay has run out.
[[gnu::always_inline]] inline double harmonicSample(const HarmonicShape& h, double phi, double (&partial)[5],
                                                    VoiceMemo::Sines& sines, PhaseSteps& known,
                                                    bool& cleared) {
    if (phi > h.fastFrom && phi < h.fastUntil) {
        partial[0] *= h.fast[0];
        partial[1] *= h.fast[1];
        partial[2] *= h.fast[2];
        partial[3] *= h.fast[3];
        partial[4] *= h.fast[4];
    } else if (phi >= h.slowFrom) {
        partial[0] *= h.slow[0];
        partial[1] *= h.slow[1];
        partial[2] *= h.slow[2];
        partial[3] *= h.slow[3];
        partial[4] *= h.slow[4];
    }
    // sin 2phi to sin 6phi from one sine and cosine by the angle-sum rules; doubling by an
    // addition is exact, and leaves the multipliers to the rest.
    double s1;
    double c1;
    phaseSines(sines, known, phi, s1, c1);
    const double s2 = (s1 + s1) * c1;
    const double c2 = (c1 - s1) * (c1 + s1);
    const double s3 = s2 * c1 + c2 * s1;
    const double c3 = c2 * c1 - s2 * s1;
    const double s4 = (s2 + s2) * c2;
    const double c4 = (c2 - s2) * (c2 + s2);
    const double s5 = s4 * c1 + c4 * s1;
    const double s6 = (s3 + s3) * c3;
    double s = h.lowerGain * (400.0 * partial[0] * s2 + 700.0 * partial[1] * s3 + 1000.0 * partial[2] * s4 +
                              1000.0 * partial[3] * s5) +
               h.upperGain * (1000.0 * partial[4] * s6);
    cleared = false;
    if (h.state == kVoiceRelease) {
        const double e = h.q * phi - h.startLevel;
        const double d = std::pow(h.releaseBase, e);
        if (d < kHarmonicEnd) {
            cleared = true;
            return 0.0;
        }
        s *= std::min(d, 1.0);
    }
    return s * h.v;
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

// A harmonic voice's phase step; here the bend moves the exponent: a quarter octave either way.
inline double harmonicStep(const SkarvoldeMaster& engine, const Steps& steps, const GuitarVoice& voice,
                           VoiceMemo& memo) {
    if (memo.stepNote != voice.note || memo.stepBend != engine.pitchBend) {
        memo.stepNote = voice.note;
        memo.stepBend = engine.pitchBend;
        memo.stepFactor = std::exp2(steps.bend + (voice.note - 52) / 12.0);
    }
    return steps.phaseStep * memo.stepFactor;
}

// A voice's advance by one output sample, by its position step (which depends on its type).
[[gnu::always_inline]] inline void advance(Motion& motion, const Steps& steps, double positionStep) {
    if (motion.startDelay > 0.0) {
        motion.startDelay -= steps.delayStep;
    } else {
        motion.position += positionStep;
    }
}

inline double positionStep(const SkarvoldeMaster& engine, const Steps& steps, const GuitarVoice& voice,
                           VoiceMemo& memo) {
    if (voice.type == kVoiceHarmonic) {
        return harmonicStep(engine, steps, voice, memo);
    }
    return (steps.bend + voice.pitchRatio) * steps.rate;
}

// The record a voice plays, or none when it takes no part.
inline GuitarSample* recordOf(const GuitarVoice& voice) {
    if (isSampled(voice)) {
        return voice.take == 0 || voice.take == 1 ? playableRecord(voice, voice.take) : nullptr;
    }
    if (voice.type == kVoiceNoise) {
        return playableRecord(voice, voice.take + 2);
    }
    return nullptr;
}

// One output sample of every voice, in voice order.
double walkVoices(const Walk& w, double now) {
    SkarvoldeMaster& engine = w.engine;
    double sum = 0.0;
    for (int index = 0; index < kVoiceCount; ++index) {
        GuitarVoice& voice = engine.poly.voices[index];
        VoiceMemo& memo = engine.voiceMemos[index];
        if (isSampled(voice)) {
            const GuitarSample* record = recordOf(voice);
            if (record == nullptr || now < voice.startTime) {
                continue;
            }
            // Only a portamento voice can take a glide step.
            if (voice.link == 1) {
                engine.checkGlide(index, w.hammer, w.portamento);
            }
            if (voice.active != 1) {
                continue;
            }
            Motion motion(voice);
            LowPass filter(voice.shaper);
            bool finished = false;
            sum += sampledSample<false>(w, Traits(voice, w), motion, filter, voice.shaper, memo,
                                        Recording(*record), nullptr, 0, finished);
            motion.storeInto(voice);
            filter.storeInto(voice.shaper, memo);
            if (finished) {
                finish(voice);
            }
        } else if (voice.active == 1 && now >= voice.startTime) {
            if (voice.type == kVoiceHarmonic) {
                bool cleared = false;
                PhaseSteps phaseSteps(memo);
                sum += harmonicSample(HarmonicShape(w, Traits(voice, w)), voice.position, voice.partials,
                                      memo.sines, phaseSteps, cleared);
                phaseSteps.storeInto(memo);
                if (cleared) {
                    voice.clear();
                }
            } else if (const GuitarSample* record = recordOf(voice)) {
                Motion motion(voice);
                bool ended = false;
                sum += noiseSample(w, Traits(voice, w), motion, Recording(*record), ended);
                motion.storeInto(voice);
                if (ended) {
                    voice.clear();
                }
            }
        }
    }
    return sum;
}

void stepVoices(SkarvoldeMaster& engine, const Steps& steps, double now) {
    for (int index = 0; index < kVoiceCount; ++index) {
        GuitarVoice& voice = engine.poly.voices[index];
        if (voice.active != 1 || now < voice.startTime) {
            continue;
        }
        Motion motion(voice);
        advance(motion, steps, positionStep(engine, steps, voice, engine.voiceMemos[index]));
        motion.storeInto(voice);
    }
}

bool glidePending(const SkarvoldeMaster& engine) {
    for (const GuitarVoice& voice : engine.poly.voices) {
        if (voice.link == 1 && voice.glideNote != voice.glideTarget) {
            return true;
        }
    }
    return false;
}

inline bool isPositiveZero(double x) {
    return x == 0.0 && !std::signbit(x);
}

// A parked voice finishes again in every sample, and parking it again changes nothing: it need
// not leave its run.
inline bool staysParked(const Traits& t, const Motion& motion) {
    return t.state == kVoiceFastRelease && isPositiveZero(t.velocity) && isPositiveZero(motion.attackPos) &&
           isPositiveZero(motion.dynamicsPos) && isPositiveZero(motion.releasePos) &&
           isPositiveZero(motion.level);
}

template <int kState, bool kSettled, class Render>
[[gnu::always_inline]] inline void renderIn(const Traits& t, Render render) {
    Traits fixed = t;
    fixed.state = kState;
    fixed.settled = kSettled;
    render(fixed);
}

// Calls render with the traits, their state (and whether they are settled) made a constant that
// the compiler sees, so that each state's envelope step gets a loop of its own.
template <class Render> [[gnu::always_inline]] inline void withFixedState(const Traits& t, Render render) {
    switch (t.state) {
    case kVoicePlaying:
        if (t.settled) {
            return renderIn<kVoicePlaying, true>(t, render);
        }
        return renderIn<kVoicePlaying, false>(t, render);
    case kVoiceHandover:
        return renderIn<kVoiceHandover, false>(t, render);
    case kVoiceRelease:
        return renderIn<kVoiceRelease, false>(t, render);
    case kVoiceFastRelease:
        return renderIn<kVoiceFastRelease, false>(t, render);
    default:
        return render(t);
    }
}

// Samples k to count - 1 of a chunk for one voice, each rendered by renderOne and followed by the
// voice's advance, until renderOne answers that the voice ended (then not advanced). Samples
// before the voice's start time are silent in out, neither rendered nor advanced. Answers the
// sample after the last one rendered.
template <class RenderOne>
[[gnu::always_inline]] inline int renderUntilEnded(int k, int count, int first, double startTime,
                                                   Motion& motion, const Steps& steps, double step,
                                                   double* out, RenderOne renderOne, bool& ended) {
    while (k < count && first + k < startTime) {
        out[k] = 0.0;
        ++k;
    }
    for (; k < count; ++k) {
        if (renderOne(k)) {
            ended = true;
            return k + 1;
        }
        advance(motion, steps, step);
    }
    return k;
}

// One active voice through a chunk, its moving fields in registers: nothing else touches it
// meanwhile. A voice that ends is finished at once and goes on as it is left (a parked voice
// sounds on silently, a cleared one is done).
void renderVoiceChunk(const Walk& w, const Steps& steps, int index, double* __restrict out,
                      PendingPalm* __restrict pending, int first, int count) {
    SkarvoldeMaster& engine = w.engine;
    GuitarVoice& voice = engine.poly.voices[index];
    VoiceMemo& memo = engine.voiceMemos[index];
    int k = 0;
    while (k < count && voice.active == 1) {
        const GuitarSample* record = recordOf(voice);
        Traits t(voice, w);
        const double step = positionStep(engine, steps, voice, memo);
        Motion motion(voice);
        bool ended = false;
        if (t.type == kVoiceHarmonic) {
            double partials[5];
            std::copy(voice.partials, voice.partials + 5, partials);
            VoiceMemo::Sines sines = memo.sines;
            const HarmonicShape shape(w, t);
            PhaseSteps phaseSteps(memo);
            k = renderUntilEnded(
                k, count, first, voice.startTime, motion, steps, step, out,
                [&](int n) __attribute__((always_inline)) {
                    bool cleared = false;
                    out[n] = harmonicSample(shape, motion.position, partials, sines, phaseSteps, cleared);
                    return cleared;
                },
                ended);
            std::copy(partials, partials + 5, voice.partials);
            storeSines(memo.sines, sines.phase, sines.sine, sines.cosine, sines.turnsSinceExact);
            phaseSteps.storeInto(memo);
        } else if (t.type == kVoiceNoise && record != nullptr) {
            const Recording recording(*record);
            k = renderUntilEnded(
                k, count, first, voice.startTime, motion, steps, step, out,
                [&](int n) __attribute__((always_inline)) {
                    bool cleared = false;
                    out[n] = noiseSample(w, t, motion, recording, cleared);
                    return cleared;
                },
                ended);
        } else if (isSampled(voice) && record != nullptr) {
            const Recording recording(*record);
            LowPass filter(voice.shaper);
            t.settleAt(w, motion);
            withFixedState(
                t, [&](const Traits& fixed) __attribute__((always_inline)) {
                    if (fixed.palmMuted) {
                        if (fixed.settled) {
                            keepSettledGains(*pending, fixed);
                        }
                        k = renderUntilEnded(
                            k, count, first, voice.startTime, motion, steps, step, out,
                            [&](int n) __attribute__((always_inline)) {
                                bool finished = false;
                                sampledSample<true>(w, fixed, motion, filter, voice.shaper, memo, recording,
                                                    pending, n, finished);
                                return finished && !staysParked(fixed, motion);
                            },
                            ended);
                    } else {
                        k = renderUntilEnded(
                            k, count, first, voice.startTime, motion, steps, step, out,
                            [&](int n) __attribute__((always_inline)) {
                                bool finished = false;
                                out[n] = sampledSample<false>(w, fixed, motion, filter, voice.shaper, memo,
                                                              recording, nullptr, n, finished);
                                return finished && !staysParked(fixed, motion);
                            },
                            ended);
                    }
                });
            filter.storeInto(voice.shaper, memo);
        } else {
            // Takes no part, yet advances.
            k = renderUntilEnded(
                k, count, first, voice.startTime, motion, steps, step, out,
                [&](int n) __attribute__((always_inline)) {
                    out[n] = 0.0;
                    return false;
                },
                ended);
        }
        motion.storeInto(voice);
        if (!ended) {
            return;
        }
        if (!isSampled(voice)) {
            // Harmonic and noise voices end cleared, whatever their state.
            voice.clear();
            break;
        }
        finish(voice);
        if (voice.active == 1) {
            // A parked voice is still advanced in the sample it finished in.
            Motion parked(voice);
            advance(parked, steps, positionStep(engine, steps, voice, memo));
            parked.storeInto(voice);
        }
    }
    // The voice ended for good before the chunk's end.
    std::fill(out + k, out + count, 0.0);
}

// Up to kRunChunk samples voice by voice: each active voice renders and advances through all of
// them, the palm-muted voices then pass the booster sample by sample in voice order, and the
// outputs are summed per sample in voice order, as the walk sums them. A voice that is not active
// at the start stays silent throughout: only a glide step could start it.
void renderChunk(const Walk& w, const Steps& steps, double* mix, int first, int count) {
    SkarvoldeMaster& engine = w.engine;
    auto& outputs = engine.runBuffers.outputs;
    auto& pending = engine.runBuffers.pending;
    int sounding[kVoiceCount];
    int soundingCount = 0;
    int palm[kVoiceCount];
    int palmCount = 0;
    for (int index = 0; index < kVoiceCount; ++index) {
        const GuitarVoice& voice = engine.poly.voices[index];
        if (voice.active != 1) {
            continue;
        }
        sounding[soundingCount++] = index;
        PendingPalm* waiting = nullptr;
        if (isSampled(voice) && isPalmMuted(voice)) {
            palm[palmCount++] = index;
            waiting = &pending[index];
            std::fill(waiting->kind, waiting->kind + count, PendingPalm::kSilent);
            waiting->settled = false;
        }
        renderVoiceChunk(w, steps, index, outputs[index], waiting, first, count);
    }
    const PendingPalm* waiting[kVoiceCount];
    double* palmOutputs[kVoiceCount];
    for (int p = 0; p < palmCount; ++p) {
        waiting[p] = &pending[palm[p]];
        palmOutputs[p] = outputs[palm[p]];
    }
    const double* sources[kVoiceCount];
    for (int s = 0; s < soundingCount; ++s) {
        sources[s] = outputs[sounding[s]];
    }
    // The booster's state stays in a register through the pass. The mix of a sample is summed in
    // the same pass, where it fills the time the booster's chain leaves.
    NoteShaper::BassBoosta booster = engine.bassBooster;
    for (int k = 0; k < count; ++k) {
        for (int p = 0; p < palmCount; ++p) {
            double u = waiting[p]->value[k];
            switch (waiting[p]->kind[k]) {
            case PendingPalm::kSilent:
                palmOutputs[p][k] = 0.0;
                continue;
            case PendingPalm::kToBoost:
                u = boost(booster, static_cast<float>(u));
                break;
            case PendingPalm::kReady:
                break;
            }
            palmOutputs[p][k] = applyGains(pendingGains(*waiting[p], k), u);
        }
        double sum = 0.0;
        for (int s = 0; s < soundingCount; ++s) {
            sum += sources[s][k];
        }
        mix[k] = sum;
    }
    engine.bassBooster = booster;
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
    if (glidePending(*this)) {
        // A glide step can release and start voices in the middle of the walk.
        for (int k = 0; k < count; ++k) {
            const double now = first + k;
            mix[k] = walkVoices(walk, now);
            stepVoices(*this, steps, now);
        }
        return;
    }
    for (int done = 0; done < count; done += kRunChunk) {
        renderChunk(walk, steps, mix + done, first + done, std::min(kRunChunk, count - done));
    }
}

void SkarvoldeMaster::resetDeltas() {
    for (GuitarVoice& voice : poly.voices) {
        voice.startTime = 0.0;
    }
}
