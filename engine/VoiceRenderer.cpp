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

// Palm-mute low-pass with its falling cutoff, then the engine's bass booster. The coefficients
// for the current cutoff may be worked out already.
double palmMute(SkarvoldeMaster& engine, NoteShaper& shaper, double u, double m, bool coefficientsReady) {
    if (!coefficientsReady) {
        shaper.computeCoefficients(engine.sampleRate);
    }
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
[[gnu::always_inline]] inline bool applyEnvelope(const SkarvoldeMaster& engine, GuitarVoice& voice, double& u,
                                                 double m, float r0, bool sampled) {
    switch (voice.state) {
    case kVoicePlaying:
        if (voice.startDelay > 0.0) {
            return true;
        }
        advanceOnCurve(voice.attackPos, (voice.velocity - 1.0) * 0.25 + m, kLastAttack);
        voice.level = engine.attackCurve[curveIndex(voice.attackPos, kLastAttack)];
        u *= voice.level;
        return true;
    case kVoiceHandover:
        if (!sampled || voice.startDelay > 0.0) {
            return true;
        }
        advanceOnCurve(voice.attackPos, m, kLastFastAttack);
        voice.fastReleasePos = 0.0;
        voice.level = engine.fastAttackCurve[curveIndex(voice.attackPos, kLastFastAttack)];
        u *= voice.level;
        return true;
    case kVoiceRelease: {
        advanceOnCurve(voice.releasePos, ((0.61 - r0) + 0.5) * m, kLastRelease);
        const double w = engine.releaseCurve[curveIndex(voice.releasePos, kLastRelease)];
        if (w <= kEnvelopeEnd) {
            return false;
        }
        u *= w * voice.level;
        return true;
    }
    case kVoiceFastRelease: {
        if (!sampled) {
            return true;
        }
        advanceOnCurve(voice.fastReleasePos, m, kLastFastRelease);
        const double w = engine.fastReleaseCurve[curveIndex(voice.fastReleasePos, kLastFastRelease)];
        if (w <= kEnvelopeEnd) {
            return false;
        }
        u *= w * voice.level;
        return true;
    }
    default:
        return true;
    }
}

double renderSampled(SkarvoldeMaster& engine, GuitarVoice& voice, GuitarSample& record, double m,
                     float releaseSpeed, double dynamics, bool coefficientsReady) {
    if (voice.link == 1 && voice.type == kVoiceSoloNote) {
        voice.age += 0.1 * static_cast<double>(engine.rateRatio);
    }
    double u = fetchSampled(voice, record);
    if (isPalmMuted(voice) && voice.startDelay <= 0.0) {
        u = palmMute(engine, voice.shaper, u, m, coefficientsReady);
    }
    const float r0 = voice.legato == 1 ? 0.0f : releaseSpeed;
    if (voice.velocity < 100.0) {
        advanceOnCurve(voice.dynamicsPos, voice.velocity / (dynamics * 70.0 + 10.0) * m, kLastDynamics);
        u *= engine.dynamicsCurve[curveIndex(voice.dynamicsPos, kLastDynamics)];
    }
    if (!applyEnvelope(engine, voice, u, m, r0, true)) {
        finish(voice);
        return 0.0;
    }
    return u * kSampledGain * (voice.velocity / 120.0);
}

double renderNoise(const SkarvoldeMaster& engine, GuitarVoice& voice, const GuitarSample& record, double m,
                   float releaseSpeed) {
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
    const float r0 = voice.legato == 1 ? 0.0f : releaseSpeed;
    if (!applyEnvelope(engine, voice, u, m, r0, false)) {
        finish(voice);
        return 0.0;
    }
    return u * voice.velocity / 120.0;
}

// Five sine partials whose amplitudes decay by the phase reached; in release a decay measured
// from the phase at the moment of release.
double renderHarmonic(SkarvoldeMaster& engine, GuitarVoice& voice, double k, float releaseSpeed) {
    const double q = voice.pitchRatio + static_cast<double>(engine.pitchBend);
    const double phi = voice.position;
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
    const double v = voice.velocity / 120.0;
    // sin 2phi to sin 6phi from one sine and cosine by the angle-sum rules.
    const double s1 = std::sin(phi);
    const double c1 = std::cos(phi);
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
        const double b = (0.001 * static_cast<double>(releaseSpeed) + 0.999) * 0.992;
        const double e =
            (static_cast<double>(engine.pitchBend) + voice.pitchRatio) * phi - voice.shaper.startLevel;
        const double d = std::pow(b, e);
        if (d < kHarmonicEnd) {
            voice.clear();
            return 0.0;
        }
        s *= std::min(d, 1.0);
    }
    return s * v;
}

} // namespace

double SkarvoldeMaster::getSampleMix(int i, int hammer, int portamento, float human, double dynamics) {
    const double m = 44100.0 / static_cast<double>(sampleRate);
    const float releaseSpeed = static_cast<float>(relaxedLoad(release)) * 0.6f;
    const double now = i;
    // The palm-mute coefficients follow from each voice's cutoff alone: working them out for all
    // sounding palm-muted voices first lets their divisions overlap. A set-up during the walk
    // works out its own.
    unsigned coefficientsReady = 0;
    for (int index = 0; index < kVoiceCount; ++index) {
        GuitarVoice& voice = poly.voices[index];
        if (voice.active == 1 && isSampled(voice) && isPalmMuted(voice) && voice.startDelay <= 0.0) {
            voice.shaper.computeCoefficients(sampleRate);
            coefficientsReady |= 1u << index;
        }
    }
    double sum = 0.0;
    for (int index = 0; index < kVoiceCount; ++index) {
        GuitarVoice& voice = poly.voices[index];
        switch (voice.type) {
        case kVoiceChordNote:
        case kVoiceSoloNote:
        case kVoiceMutedSoloNote: {
            GuitarSample* record =
                voice.take == 0 || voice.take == 1 ? playableRecord(voice, voice.take) : nullptr;
            if (record == nullptr || now < voice.startTime) {
                break;
            }
            checkGlide(index, hammer, portamento);
            if (voice.active == 1) {
                sum += renderSampled(*this, voice, *record, m, releaseSpeed, dynamics,
                                     (coefficientsReady >> index & 1u) != 0);
            }
            break;
        }
        case kVoiceHarmonic:
            if (voice.active == 1 && now >= voice.startTime) {
                if (harmonicMemo.decayRate != sampleRate) {
                    harmonicMemo.decayRate = sampleRate;
                    harmonicMemo.decay = std::exp(-0.015873349156290163 * (1.0 / sampleRate) / 0.01);
                }
                sum += renderHarmonic(*this, voice, harmonicMemo.decay, releaseSpeed);
            }
            break;
        case kVoiceNoise: {
            const GuitarSample* record = playableRecord(voice, voice.take + 2);
            if (record != nullptr && now >= voice.startTime && voice.active == 1) {
                sum += renderNoise(*this, voice, *record, m, releaseSpeed);
            }
            break;
        }
        default:
            break;
        }
    }
    return sum;
}

void SkarvoldeMaster::stepStepper(int i) {
    const double now = i;
    const double delayStep = 44100.0 / static_cast<double>(sampleRate);
    const double bend = pitchBend;
    const double phaseStep = (2.0 * std::numbers::pi / static_cast<double>(sampleRate)) * 82.4069;
    for (int index = 0; index < kVoiceCount; ++index) {
        GuitarVoice& voice = poly.voices[index];
        if (voice.active != 1 || now < voice.startTime) {
            continue;
        }
        if (voice.startDelay > 0.0) {
            voice.startDelay -= delayStep;
        } else if (voice.type == kVoiceHarmonic) {
            // Here the bend moves the exponent: a quarter octave either way.
            HarmonicMemo::Step& step = harmonicMemo.steps[index];
            if (step.note != voice.note || step.bend != pitchBend) {
                step.note = voice.note;
                step.bend = pitchBend;
                step.factor = std::exp2(bend + (voice.note - 52) / 12.0);
            }
            voice.position += phaseStep * step.factor;
        } else {
            voice.position += (bend + voice.pitchRatio) * static_cast<double>(rateRatio);
        }
    }
}

void SkarvoldeMaster::resetDeltas() {
    for (GuitarVoice& voice : poly.voices) {
        voice.startTime = 0.0;
    }
}
