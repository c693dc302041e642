// Golden renders: the block path and the engine alone, pinned to values recorded from the
// implementation, so that work on the speed of the sound path cannot change what it computes.
//
// The values are regenerated only on purpose, when what the instrument computes is meant to
// change. To regenerate them, build and run with SKARVOLDE_GOLDEN_PRINT=1:
//   SKARVOLDE_GOLDEN_PRINT=1 build/native/tests/plugin/golden_render_tests
//   (source scripts/wine-env.sh; SKARVOLDE_GOLDEN_PRINT=1 wine
//   build/win64/tests/plugin/golden_render_tests.exe)
// Each run prints the table of its platform; paste it over kGoldenLinux or kGoldenWindows.
// The tables differ where the C runtimes' sin, cos, atan, pow and exp differ.
//
// Scenarios without harmonic voices are compared bit for bit (hashes of the outputs, of the
// engine's double mix and of the voice, filter, booster and output-chain state). The harmonic
// voices' partials may be evaluated by a method that differs from the library's sines by less than
// 1e-10 of full scale; scenarios with them compare weighted sums of their outputs within that
// bound and their voice state bit for bit.

#include "common/StateClass.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tests/support/TestVoices.h"
#include "tools/vsthost/EventList.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using testing_support::Recording;
using testing_support::startVoice;

intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

// Of full scale (32768 in the engine's units, 1.0 at the outputs).
constexpr double kHarmonicTolerance = 1e-10;
// The distortion's fold steepens an input error up to about 18 times on its way to the outputs,
// which are rounded to single precision.
constexpr double kOutputTolerance = 18.0 * kHarmonicTolerance + 0x1p-24;
constexpr int kProjections = 4;

struct Hash {
    uint64_t value = 14695981039346656037ull;
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t k = 0; k < size; ++k) {
            value = (value ^ p[k]) * 1099511628211ull;
        }
    }
    template <typename T> void add(const T& field) { bytes(&field, sizeof field); }
};

// Weighted sums of a signal, each sample with its own pseudo-random weight in [-1, 1]: a change of
// any sample shows in them, yet they can be compared within a tolerance.
struct Projections {
    double sums[kProjections] = {};
    double weightTotal = 0.0;
    uint32_t seed = 12345;
    void add(double x) {
        for (double& sum : sums) {
            seed = seed * 1664525u + 1013904223u;
            const double w = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
            sum += w * x;
        }
        weightTotal += 1.0;
    }
};

// Rendered signal: bit for bit, or within a tolerance where harmonic voices sound.
struct Signal {
    Hash hash;
    Projections projections;
    void add(double x) {
        hash.add(x);
        projections.add(x);
    }
    void add(float x) {
        hash.add(x);
        projections.add(x);
    }
};

void hashVoices(Hash& h, const SkarvoldeMaster& engine) {
    for (const GuitarVoice& v : engine.poly.voices) {
        h.add(v.active);
        h.add(v.legato);
        h.add(v.pullOffReturn);
        h.add(v.note);
        h.add(v.dynamicsPos);
        h.add(v.attackPos);
        h.add(v.releasePos);
        h.add(v.fastReleasePos);
        h.add(v.pitchRatio);
        h.add(v.position);
        h.add(v.level);
        h.add(v.startDelay);
        h.add(v.velocity);
        h.add(v.startVelocity);
        h.add(v.startTime);
        h.add(v.pastStarted);
        h.add(v.age);
        h.add(v.partials);
        h.add(v.take);
        h.add(v.state);
        h.add(v.link);
        h.add(v.type);
        h.add(v.mode);
        const NoteShaper& s = v.shaper;
        for (float f : {s.c, s.resonance, s.a1, s.a2, s.a3, s.b1, s.b2, s.in1, s.in2, s.out1, s.out2}) {
            h.add(f);
        }
        h.add(s.cutoff);
        h.add(s.startLevel);
        h.add(v.guitarNote != nullptr);
    }
    h.add(engine.bassBooster.cap);
}

void hashChain(Hash& h, const SkarvoldeMaster& engine, const cwaveguide* room) {
    const Equalizer& eq = *engine.equalizer;
    h.add(eq.drive);
    h.add(eq.bands->lowPoles);
    h.add(eq.bands->highPoles);
    h.add(eq.bands->history);
    if (room != nullptr) {
        h.add(room->buffer);
        h.add(room->writeIndex);
    }
}

// The recordings a scenario's voices play.
struct Sources {
    Recording withTail{190000, testing_support::rampFrame, 200000};
    Recording tailMissing{190000, testing_support::rampFrame};
    Recording shortOne{3000, testing_support::rampFrame};
    Recording noise{8000, [](int j) { return static_cast<int16_t>((j * 7919 + 13) % 16001 - 8000); }};
    Sources() { withTail.attachPast(); }
};

struct Settings {
    float gain = 0.0f;
    float room = 0.0f;
    float release = 0.42f;
    float attack = 0.08f;
    float loFq = 0.22f;
    float hiFq = 0.2f;
    float dynamics = 0.4f;
    float bend = 0.0f;
};

using SetUp = void (*)(SkarvoldeMaster&, Sources&);

// A MIDI event from the host, at a sample time counted from the first block.
struct TimedEvent {
    int time;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

struct Scenario {
    const char* name;
    float rate;
    Settings settings;
    int frames;
    std::vector<int> blocks; // block sizes, repeated until the frames are rendered
    SetUp setUp;
    bool harmonic;
    // Played through the note queue and the note logic, on every string record given a head;
    // only through the block path.
    const std::vector<TimedEvent>* events = nullptr;
    bool hammer = false;
};

GuitarVoice& sampled(SkarvoldeMaster& e, int index, int type, int mode, double velocity, Recording& source,
                     double position) {
    GuitarVoice& v = startVoice(e, index, type, mode, velocity, &source);
    v.position = position;
    return v;
}

void releaseFrom(GuitarVoice& v, int state, double level) {
    v.state = state;
    v.level = level;
    v.shaper.startLevel = v.position;
}

// Every kind of sampled voice and its states: start delay, hand-over, release, legato release,
// fast release ending in a park, the seam with the tail present and missing, a short recording,
// the velocity ramp, noise voices, a late start time and a free voice.
void plainVoices(SkarvoldeMaster& e, Sources& s) {
    sampled(e, 0, kVoiceChordNote, 0, 120.0, s.withTail, 189990.3);
    sampled(e, 1, kVoiceChordNote, 2, 90.0, s.withTail, 5000.0).startDelay = 37.5;
    sampled(e, 2, kVoiceSoloNote, -1, 110.0, s.tailMissing, 189995.0);
    GuitarVoice& ramped = sampled(e, 3, kVoiceSoloNote, -1, 60.0, s.withTail, 100.25);
    ramped.pitchRatio = 1.3;
    GuitarVoice& handover = sampled(e, 4, kVoiceChordNote, 4, 127.0, s.withTail, kHandoverPosition);
    handover.state = kVoiceHandover;
    sampled(e, 5, kVoiceSoloNote, -1, 80.0, s.shortOne, 2990.0);
    releaseFrom(sampled(e, 6, kVoiceChordNote, 0, 100.0, s.withTail, 30000.0), kVoiceRelease, 0.7);
    GuitarVoice& legato = sampled(e, 7, kVoiceSoloNote, -1, 70.0, s.withTail, 40000.0);
    legato.legato = 1;
    releaseFrom(legato, kVoiceRelease, 0.9);
    GuitarVoice& cut = sampled(e, 8, kVoiceSoloNote, -1, 100.0, s.withTail, 50000.0);
    cut.pullOffReturn = 1;
    releaseFrom(cut, kVoiceFastRelease, 0.8);
    sampled(e, 9, kVoiceNoise, -1, 100.0, s.noise, 0.0);
    releaseFrom(sampled(e, 10, kVoiceNoise, -1, 64.0, s.noise, 100.0), kVoiceRelease, 1.0);
    sampled(e, 11, kVoiceSoloNote, -1, 120.0, s.withTail, 700.0).startTime = 50.0;
}

// Palm-muted voices of every kind, their cutoffs falling through all three ranges to the floor;
// one is released and cleared on the way, one fast-released and parked.
void palmVoices(SkarvoldeMaster& e, Sources& s) {
    sampled(e, 0, kVoiceChordNote, 1, 120.0, s.withTail, 1000.0);
    sampled(e, 1, kVoiceChordNote, 3, 80.0, s.withTail, 2000.0).startDelay = 200.0;
    sampled(e, 2, kVoiceChordNote, 5, 127.0, s.withTail, 3000.0);
    sampled(e, 3, kVoiceMutedSoloNote, -1, 100.0, s.withTail, 4000.0).pitchRatio = 0.8;
    releaseFrom(sampled(e, 4, kVoiceMutedSoloNote, -1, 110.0, s.withTail, 5000.0), kVoiceRelease, 0.8);
    releaseFrom(sampled(e, 5, kVoiceChordNote, 1, 90.0, s.withTail, 6000.0), kVoiceFastRelease, 0.6);
    sampled(e, 6, kVoiceSoloNote, -1, 100.0, s.withTail, 7000.0);
    sampled(e, 7, kVoiceChordNote, 1, 100.0, s.tailMissing, 189000.0);
    GuitarVoice& handover = sampled(e, 8, kVoiceChordNote, 3, 60.0, s.withTail, kHandoverPosition);
    handover.state = kVoiceHandover;
    sampled(e, 9, kVoiceChordNote, 5, 100.0, s.withTail, 188000.0).pitchRatio = 1.5;
}

GuitarVoice& harmonicVoice(SkarvoldeMaster& e, int index, int note, double velocity) {
    GuitarVoice& v = startVoice(e, index, kVoiceHarmonic, -1, velocity, nullptr);
    v.note = note;
    v.pitchRatio = static_cast<float>(std::exp2((note - 40) / 12.0));
    return v;
}

// Harmonic voices low to high, soft and loud, in and out of release, beside a sampled voice.
void harmonicVoices(SkarvoldeMaster& e, Sources& s) {
    harmonicVoice(e, 0, 76, 120.0);
    harmonicVoice(e, 1, 90, 60.0);
    harmonicVoice(e, 2, 107, 127.0);
    GuitarVoice& released = harmonicVoice(e, 3, 80, 100.0);
    released.position = 50.0;
    released.state = kVoiceRelease;
    released.shaper.startLevel = (e.pitchBend + released.pitchRatio) * released.position;
    GuitarVoice& late = harmonicVoice(e, 4, 100, 90.0);
    late.position = 400.0;
    late.state = kVoiceRelease;
    late.shaper.startLevel = (e.pitchBend + late.pitchRatio) * 300.0;
    sampled(e, 5, kVoiceSoloNote, -1, 100.0, s.withTail, 9000.0);
    harmonicVoice(e, 6, 77, 30.0).startTime = 20.0;
}

// The benchmark's mix: plain, palm-muted and harmonic voices.
void mixedVoices(SkarvoldeMaster& e, Sources& s) {
    for (int index = 0; index < kVoiceCount; ++index) {
        GuitarVoice& v =
            index < 5 ? sampled(e, index, index % 2 == 0 ? kVoiceChordNote : kVoiceSoloNote,
                                index % 2 == 0 ? 0 : -1, 90.0 + index * 8, s.withTail, index * 1000.0)
            : index < 9
                ? sampled(e, index, index == 8 ? kVoiceMutedSoloNote : kVoiceChordNote,
                          index == 8 ? -1 : 1 + 2 * (index % 3), 80.0 + index * 5, s.withTail, index * 1000.0)
                : harmonicVoice(e, index, 70 + index * 3, 100.0);
        v.pitchRatio += index * 0.01;
    }
}

void noVoices(SkarvoldeMaster&, Sources&) {}

// Notes through the queue at their sample offsets: a portamento glide up and one down (glide steps
// start and release voices in the middle of the walk), a chord, a hammer-on and its pull-off, a
// palm noise, a palm-muted chord after an articulation keyswitch, pitch bend and all notes off.
const std::vector<TimedEvent> kPlaying = {
    {0, 0x90, 64, 100},     {2000, 0x90, 67, 50},  {9000, 0x80, 67, 0},    {9001, 0x80, 64, 0},
    {9500, 0x90, 30, 110},  {12000, 0x80, 30, 0},  {12500, 0x90, 70, 120}, {12600, 0x90, 72, 100},
    {14000, 0x80, 72, 0},   {15000, 0x80, 70, 0},  {15500, 0x90, 19, 100}, {16000, 0x90, 13, 100},
    {16001, 0x90, 33, 120}, {19000, 0x80, 33, 0},  {19500, 0xE0, 0, 48},   {20000, 0x90, 80, 100},
    {20500, 0x90, 76, 100}, {23000, 0xB0, 123, 0}, {23100, 0x90, 40, 64},  {23101, 0x90, 90, 0},
};

const std::vector<int> kOddBlocks = {1, 7, 333, 512, 1000, 64, 129};

const Scenario kScenarios[] = {
    {"plain_44100", 44100.0f, {0.5f, 0.4f}, 9000, kOddBlocks, plainVoices, false},
    {"plain_48000_bend",
     48000.0f,
     {0.0f, 0.0f, 0.6f, 0.08f, 0.22f, 0.2f, 0.9f, -0.25f},
     6000,
     {256},
     plainVoices,
     false},
    {"plain_96000_full_chain", 96000.0f, {1.0f, 1.0f, 0.1f}, 12000, {480, 17}, plainVoices, false},
    {"palm_44100", 44100.0f, {0.5f, 0.0f, 0.3f}, 20000, kOddBlocks, palmVoices, false},
    {"palm_48000_room",
     48000.0f,
     {0.0f, 0.7f, 0.3f, 0.3f, 0.5f, 0.1f, 0.0f, 0.1f},
     21000,
     {1024, 3},
     palmVoices,
     false},
    {"palm_96000_lofq_1", 96000.0f, {0.2f, 0.2f, 0.3f, 0.0f, 1.0f, 0.6f}, 9000, {512}, palmVoices, false},
    {"harmonic_44100", 44100.0f, {0.5f, 0.4f, 0.0f}, 5000, kOddBlocks, harmonicVoices, true},
    {"harmonic_96000_bend",
     96000.0f,
     {0.0f, 0.0f, 0.7f, 0.08f, 0.22f, 0.2f, 0.4f, 0.2f},
     8000,
     {333},
     harmonicVoices,
     true},
    {"mixed_44100", 44100.0f, {0.5f, 0.4f}, 6000, {512}, mixedVoices, true},
    {"mixed_48000_bend",
     48000.0f,
     {0.7f, 0.25f, 0.42f, 0.08f, 0.22f, 0.2f, 0.4f, -0.2f},
     5000,
     kOddBlocks,
     mixedVoices,
     true},
};

const Scenario kEventScenarios[] = {
    {"events_44100_hammer", 44100.0f, {0.5f, 0.3f}, 26000, {512}, noVoices, false, &kPlaying, true},
    {"events_48000", 48000.0f, {0.0f, 0.0f, 0.3f}, 28000, kOddBlocks, noVoices, false, &kPlaying, false},
};

// One path's recorded values: the signal's hash, its projections and the state's hash.
struct Golden {
    const char* scenario;
    const char* path;
    uint64_t signal;
    double projections[kProjections];
    uint64_t state;
};

// clang-format off
const Golden kGoldenLinux[] = {
    {"plain_44100", "engine", 0x70a7c76ee90d9b88ull, {-0x1.6bc0707f8da62p+19, -0x1.93f9c7c805da6p+18, 0x1.e713b246fab85p+16, -0x1.f0c1039bdd84ap+17}, 0x73f2203c9495b6c9ull},
    {"plain_48000_bend", "engine", 0xd84539b454908c4bull, {-0x1.ae550f5fc5d8cp+17, 0x1.0c92858f161bp+18, 0x1.4c4e8e99129fep+18, -0x1.b6883140a8354p+18}, 0xe1b769102a6857c9ull},
    {"plain_96000_full_chain", "engine", 0xf6737ca0bf2a020eull, {-0x1.9bb2e2d2fb6c2p+16, -0x1.34b94590fc891p+18, 0x1.ad8b7e04b539dp+18, 0x1.5364c4651166ep+18}, 0xdb0edd7679b75e7aull},
    {"palm_44100", "engine", 0x7e933a93447a1d64ull, {-0x1.ce263ce96480cp+13, -0x1.feee067b43d8ap+19, 0x1.b82694fb6251bp+21, 0x1.079148c5cf2eap+22}, 0x857ecf711bf3f75cull},
    {"palm_48000_room", "engine", 0xf071d0c94ab07be3ull, {-0x1.1b8a3c76a0b4p+19, -0x1.93d7cddc71448p+21, 0x1.39d4628e4ea3p+22, 0x1.ce8c0d13ecffcp+20}, 0x61a43b43d88ae3feull},
    {"palm_96000_lofq_1", "engine", 0x6762f49e93ba6ddeull, {-0x1.7fdd8896c62fap+20, -0x1.4e40205d7a517p+19, 0x1.e37289ad663fdp+20, 0x1.fbef9390d3556p+18}, 0x9303be96769ba9ddull},
    {"harmonic_44100", "engine", 0x5b30b5e825723251ull, {-0x1.22745d1d7c396p+19, -0x1.3d1e547eefe2ep+14, 0x1.91c7894d60322p+18, 0x1.75f56ab027abp+18}, 0x9b3da2370a4b6e49ull},
    {"harmonic_96000_bend", "engine", 0xedc66b2caa2d46abull, {0x1.6096a5eff679ep+17, 0x1.0a5519b4a0c7fp+18, 0x1.30cc0c3e474acp+17, -0x1.1a9c2d3fe66a5p+17}, 0x39d2057da4e60bebull},
    {"mixed_44100", "engine", 0x0e8b70cd6a523673ull, {0x1.04ddbabe17078p+20, 0x1.e895355d19f12p+19, -0x1.1a115a39b271dp+20, -0x1.f4400199e57f6p+20}, 0x7ac70ba871b0c3c8ull},
    {"mixed_48000_bend", "engine", 0x659405dbcdf6dddfull, {-0x1.d43b9bca6a12cp+20, -0x1.a971deeb95e3cp+20, -0x1.b7359413e72b9p+20, 0x1.a5ea9a2cf46eep+16}, 0x60a6c7d86a16c66full},
    {"plain_44100", "blocks", 0x899fc878fdc9685bull, {-0x1.9fb38ce400b61p+3, -0x1.6992ff2893a7cp+1, -0x1.2735090d10cf1p+3, -0x1.980fd311f1bc2p+1}, 0x0eba8ea4217e67ffull},
    {"plain_48000_bend", "blocks", 0x0718a466be455c0full, {-0x1.8d51516587244p+2, 0x1.01bdb1536f38ep+3, 0x1.6b064861ad9a2p+3, -0x1.481c3f017a766p+3}, 0x338f1cc04910b624ull},
    {"plain_96000_full_chain", "blocks", 0x92d50c2e433399bdull, {-0x1.85de2688164ap+1, 0x1.2cb98b18c8867p+3, 0x1.140735900f5ddp+4, 0x1.3e3eea0caae7ap+2}, 0xee7f5fc436aff30dull},
    {"palm_44100", "blocks", 0xdf5e50977b80b2cfull, {-0x1.f2d9d828d36cp-2, -0x1.5c364ccae2434p+4, 0x1.0aa0e6534f588p+6, 0x1.2b3ae941d85ccp+6}, 0xaa3660699a81b35aull},
    {"palm_48000_room", "blocks", 0xc4343cf893cc3a39ull, {-0x1.a93670f33e2fp+3, -0x1.aa822e922612ap+6, 0x1.2fe8053bad75ap+7, -0x1.9eac5c387e2cp+2}, 0xee9da8339ff64c65ull},
    {"palm_96000_lofq_1", "blocks", 0x142aff8ccf4794d2ull, {-0x1.808eb402ecdc3p+5, -0x1.368f4c91699a3p+5, 0x1.b3293820e5b23p+5, 0x1.b38158c615c32p+4}, 0x4abb1dd5648447efull},
    {"harmonic_44100", "blocks", 0x5a73dc6b4f1166e7ull, {-0x1.72bb348422767p+2, 0x1.aaa9652b5d7c4p+0, 0x1.4ee8de96c2866p+3, 0x1.3eb77d841385ap+2}, 0x9b3da2370a4b6e49ull},
    {"harmonic_96000_bend", "blocks", 0xed1b32d1eedaae2full, {0x1.ca0eb6239ced4p+3, 0x1.d5ee3c946b488p+2, -0x1.aee0577c4dad8p+3, 0x1.2a9bd5e1e3d64p+1}, 0x39d2057da4e60bebull},
    {"mixed_44100", "blocks", 0xf9e25eda9998a9abull, {0x1.35e94c91f41e3p+3, 0x1.fd93cc6bdc441p+3, -0x1.936fbd87a8cf5p+4, -0x1.e4b2336c5de57p+4}, 0x7ac70ba871b0c3c8ull},
    {"mixed_48000_bend", "blocks", 0x216d25f86cb9b6caull, {-0x1.132681a562968p+5, -0x1.69973111130dfp+4, -0x1.67e96aa20a623p+4, 0x1.5ad662d29ec0ap+3}, 0x60a6c7d86a16c66full},
    {"events_44100_hammer", "blocks", 0xe012294cca07c513ull, {0x1.2d98e059dab6fp+5, -0x1.29c2c3f33dd95p+5, 0x1.0adbddd283a3ep+4, -0x1.2724772ca988ep+4}, 0xf86c3ef5a87f567dull},
    {"events_48000", "blocks", 0xc96a8898280f2124ull, {0x1.3b77aa0b52e47p+5, -0x1.6006c80c8d762p+5, 0x1.539d1b0efd773p+4, -0x1.953518512aff1p+3}, 0x3fd7fb0444c013daull},
};
const Golden kGoldenWindows[] = {
    {"plain_44100", "engine", 0x82739e50db364489ull, {-0x1.6bc0707f8dad4p+19, -0x1.93f9c7c805e4fp+18, 0x1.e713b246fad97p+16, -0x1.f0c1039bdd888p+17}, 0x6e70b713a8cd60c0ull},
    {"plain_48000_bend", "engine", 0xab3460f75bb2f870ull, {-0x1.ae550f5fc5d99p+17, 0x1.0c92858f161f4p+18, 0x1.4c4e8e9912a1ep+18, -0x1.b6883140a83bap+18}, 0xd7859a47b1b22415ull},
    {"plain_96000_full_chain", "engine", 0x41add282a791561bull, {-0x1.9bb2e2d2fb79bp+16, -0x1.34b94590fc903p+18, 0x1.ad8b7e04b538bp+18, 0x1.5364c46511701p+18}, 0xe10a1c608a8ec27aull},
    {"palm_44100", "engine", 0x517c15742c92e29bull, {-0x1.ce263ce963c1p+13, -0x1.feee067b43e39p+19, 0x1.b82694fb6259cp+21, 0x1.079148c5cf329p+22}, 0xa26a325a72d2ce5cull},
    {"palm_48000_room", "engine", 0xae01b7b680a7f173ull, {-0x1.1b8a3c76a0b75p+19, -0x1.93d7cddc7149dp+21, 0x1.39d4628e4ea88p+22, 0x1.ce8c0d13ed05ep+20}, 0x88805ba2ee7e9c62ull},
    {"palm_96000_lofq_1", "engine", 0xa9526ac531a20314ull, {-0x1.7fdd8896c6354p+20, -0x1.4e40205d7a55fp+19, 0x1.e37289ad6647ep+20, 0x1.fbef9390d3524p+18}, 0x6a4931a000b1b35dull},
    {"harmonic_44100", "engine", 0xbff2ae1f85105c79ull, {-0x1.22745d1d7c3c2p+19, -0x1.3d1e547eefd82p+14, 0x1.91c7894d6039cp+18, 0x1.75f56ab027b14p+18}, 0x6cc7633422729344ull},
    {"harmonic_96000_bend", "engine", 0xd31a99d332dd5645ull, {0x1.6096a5eff6863p+17, 0x1.0a5519b4a0cf4p+18, 0x1.30cc0c3e47492p+17, -0x1.1a9c2d3fe67c9p+17}, 0x4ccaa33c21dc95baull},
    {"mixed_44100", "engine", 0x5cc7ce4d547ab074ull, {0x1.04ddbabe170ccp+20, 0x1.e895355d19f85p+19, -0x1.1a115a39b277cp+20, -0x1.f4400199e5858p+20}, 0x70ec464d438b2d55ull},
    {"mixed_48000_bend", "engine", 0x99d1ac23352c5521ull, {-0x1.d43b9bca6a1b8p+20, -0x1.a971deeb95ea7p+20, -0x1.b7359413e7354p+20, 0x1.a5ea9a2cf4614p+16}, 0x1519341b3ed777a2ull},
    {"plain_44100", "blocks", 0x899fc878fdc9685bull, {-0x1.9fb38ce400b61p+3, -0x1.6992ff2893a7cp+1, -0x1.2735090d10cf1p+3, -0x1.980fd311f1bc2p+1}, 0xf5bcfa96d1b0985dull},
    {"plain_48000_bend", "blocks", 0x0718a466be455c0full, {-0x1.8d51516587244p+2, 0x1.01bdb1536f38ep+3, 0x1.6b064861ad9a2p+3, -0x1.481c3f017a766p+3}, 0x1bcf4de3d8c7f747ull},
    {"plain_96000_full_chain", "blocks", 0x92d50c2e433399bdull, {-0x1.85de2688164ap+1, 0x1.2cb98b18c8867p+3, 0x1.140735900f5ddp+4, 0x1.3e3eea0caae7ap+2}, 0x9a96e9678d9f3ca3ull},
    {"palm_44100", "blocks", 0xdf5e50977b80b2cfull, {-0x1.f2d9d828d36cp-2, -0x1.5c364ccae2434p+4, 0x1.0aa0e6534f588p+6, 0x1.2b3ae941d85ccp+6}, 0xb3af8f5978e50f81ull},
    {"palm_48000_room", "blocks", 0xc4343cf893cc3a39ull, {-0x1.a93670f33e2fp+3, -0x1.aa822e922612ap+6, 0x1.2fe8053bad75ap+7, -0x1.9eac5c387e2cp+2}, 0xe712b5aa2f0ad2fcull},
    {"palm_96000_lofq_1", "blocks", 0x142aff8ccf4794d2ull, {-0x1.808eb402ecdc3p+5, -0x1.368f4c91699a3p+5, 0x1.b3293820e5b23p+5, 0x1.b38158c615c32p+4}, 0xe8f899dbe4a0c79dull},
    {"harmonic_44100", "blocks", 0x5a73dc6b4f1166e7ull, {-0x1.72bb348422767p+2, 0x1.aaa9652b5d7c4p+0, 0x1.4ee8de96c2866p+3, 0x1.3eb77d841385ap+2}, 0x6cc7633422729344ull},
    {"harmonic_96000_bend", "blocks", 0xed1b32d1eedaae2full, {0x1.ca0eb6239ced4p+3, 0x1.d5ee3c946b488p+2, -0x1.aee0577c4dad8p+3, 0x1.2a9bd5e1e3d64p+1}, 0x4ccaa33c21dc95baull},
    {"mixed_44100", "blocks", 0xf9e25eda9998a9abull, {0x1.35e94c91f41e3p+3, 0x1.fd93cc6bdc441p+3, -0x1.936fbd87a8cf5p+4, -0x1.e4b2336c5de57p+4}, 0x70ec464d438b2d55ull},
    {"mixed_48000_bend", "blocks", 0x216d25f86cb9b6caull, {-0x1.132681a562968p+5, -0x1.69973111130dfp+4, -0x1.67e96aa20a623p+4, 0x1.5ad662d29ec0ap+3}, 0x1519341b3ed777a2ull},
    {"events_44100_hammer", "blocks", 0xe012294cca07c513ull, {0x1.2d98e059dab6fp+5, -0x1.29c2c3f33dd95p+5, 0x1.0adbddd283a3ep+4, -0x1.2724772ca988ep+4}, 0x48475a82677a36d4ull},
    {"events_48000", "blocks", 0xc96a8898280f2124ull, {0x1.3b77aa0b52e47p+5, -0x1.6006c80c8d762p+5, 0x1.539d1b0efd773p+4, -0x1.953518512aff1p+3}, 0x994cbb4a4471c4b0ull},
};
// clang-format on

#ifdef _WIN32
const auto& kGolden = kGoldenWindows;
#else
const auto& kGolden = kGoldenLinux;
#endif

struct Result {
    Signal signal;
    uint64_t state = 0;
    // What the voices went through, seen at the ends of blocks.
    bool glided = false;
    bool handedOver = false;
    bool palmMuted = false;
    bool noise = false;
};

void observe(Result& result, const SkarvoldeMaster& engine) {
    for (const GuitarVoice& v : engine.poly.voices) {
        if (v.active == 1) {
            result.glided |= v.link == 1 && v.glideNote != v.glideTarget;
            result.handedOver |= v.state == kVoiceHandover;
            result.palmMuted |= v.mode == 1 || v.mode == 3 || v.mode == 5 || v.type == kVoiceMutedSoloNote;
            result.noise |= v.type == kVoiceNoise;
        }
    }
}

template <typename Render> void forEachBlock(const Scenario& scenario, Render render) {
    int done = 0;
    for (std::size_t b = 0; done < scenario.frames; b = (b + 1) % scenario.blocks.size()) {
        const int n = std::min(scenario.blocks[b], scenario.frames - done);
        render(n);
        done += n;
    }
}

// How the engine alone is driven: sample by sample (getSampleMix, then stepStepper), or in runs
// of uneven lengths within each block (renderRun). Both must give the same recorded values.
enum class Drive { kSampleBySample, kInRuns };

// The engine alone, driven through the blocks of a scenario.
struct EngineRender {
    StateClass keyswitches;
    std::unique_ptr<SkarvoldeMaster> engine;
    std::unique_ptr<Sources> sources = std::make_unique<Sources>();
    Result result;

    EngineRender(const Scenario& scenario, Drive drive)
        : engine(std::make_unique<SkarvoldeMaster>(scenario.rate, &keyswitches)) {
        const Settings& s = scenario.settings;
        engine->release = s.release;
        engine->pitchBend = s.bend;
        for (GuitarVoice& v : engine->poly.voices) {
            v.shaper.tone = s.attack;
            v.shaper.loFq = s.loFq;
            v.shaper.hiFq = s.hiFq;
        }
        scenario.setUp(*engine, *sources);
        const double dynamics = s.dynamics;
        forEachBlock(scenario, [&](int n) {
            if (drive == Drive::kSampleBySample) {
                for (int i = 0; i < n; ++i) {
                    result.signal.add(engine->getSampleMix(i, 0, 0, 0.1f, dynamics));
                    engine->stepStepper(i);
                }
                return;
            }
            std::vector<double> mix(n);
            const int runs[] = {1, 5, 130, 300};
            for (int first = 0, r = 0; first < n; r = (r + 1) % 4) {
                const int count = std::min(runs[r], n - first);
                engine->renderRun(mix.data() + first, first, count, 0, 0, dynamics);
                first += count;
            }
            for (double x : mix) {
                result.signal.add(x);
            }
        });
        Hash state;
        hashVoices(state, *engine);
        if (!scenario.harmonic) {
            hashChain(state, *engine, nullptr);
        }
        result.state = state.value;
    }
};

Result renderBlocks(const Scenario& scenario) {
    os::installFakeClock(1000);
    auto instrument = std::make_unique<SkarvoldeGuitar>(host);
    instrument->resume();
    instrument->setSampleRate(scenario.rate);
    const Settings& s = scenario.settings;
    instrument->setParameter(kGain, s.gain);
    instrument->setParameter(kRoom, s.room);
    instrument->setParameter(kRelease, s.release);
    instrument->setParameter(kAttack, s.attack);
    instrument->setParameter(kLoFq, s.loFq);
    instrument->setParameter(kHiFq, s.hiFq);
    instrument->setParameter(kDynamics, s.dynamics);
    instrument->setParameter(kPortamentoSwitch, 1.0f);
    instrument->setParameter(kHammer, scenario.hammer ? 1.0f : 0.0f);
    instrument->setParameter(kHuman, 0.3f);
    // An empty block hands the values to the engine before the voices are set up, as the first
    // block of a host would before its notes start.
    instrument->processReplacing(nullptr, nullptr, 0);
    SkarvoldeMaster& engine = *instrument->master;
    engine.pitchBend = s.bend;
    auto sources = std::make_unique<Sources>();
    scenario.setUp(engine, *sources);
    if (scenario.events != nullptr) {
        for (int r = 0; r < kSampleRecordCount; ++r) {
            engine.samples[r].head = sources->withTail.head.data() + r;
            engine.samples[r].headFrames = 100000;
        }
    }
    Result result;
    int time = 0;
    forEachBlock(scenario, [&](int n) {
        if (scenario.events != nullptr) {
            host::EventList due;
            for (const TimedEvent& e : *scenario.events) {
                if (e.time >= time && e.time < time + n) {
                    due.add(e.status, e.data1, e.data2, e.time - time);
                }
            }
            instrument->processEvents(due.list());
        }
        std::vector<float> left(n), right(n);
        float* outputs[2] = {left.data(), right.data()};
        instrument->processReplacing(nullptr, outputs, n);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(std::memcmp(&left[i], &right[i], sizeof(float)), 0);
            result.signal.add(left[i]);
        }
        os::advanceFakeClock(1);
        observe(result, engine);
        time += n;
    });
    Hash state;
    hashVoices(state, engine);
    if (!scenario.harmonic) {
        hashChain(state, engine, &instrument->roomDelay);
    }
    result.state = state.value;
    if (scenario.events != nullptr) {
        // The heads belong to the test.
        for (GuitarSample& record : engine.samples) {
            record.head = nullptr;
            record.headFrames = 0;
        }
    }
    instrument.reset();
    os::removeFakeClock();
    return result;
}

void printGolden(const Scenario& scenario, const char* path, const Result& r) {
    std::printf("    {\"%s\", \"%s\", 0x%016llxull, {", scenario.name, path,
                static_cast<unsigned long long>(r.signal.hash.value));
    for (int k = 0; k < kProjections; ++k) {
        std::printf("%s%a", k == 0 ? "" : ", ", r.signal.projections.sums[k]);
    }
    std::printf("}, 0x%016llxull},\n", static_cast<unsigned long long>(r.state));
}

const Golden* findGolden(const Scenario& scenario, const char* path) {
    for (const Golden& golden : kGolden) {
        if (std::strcmp(golden.scenario, scenario.name) == 0 && std::strcmp(golden.path, path) == 0) {
            return &golden;
        }
    }
    return nullptr;
}

void expectGolden(const Scenario& scenario, const char* path, const Result& r, double tolerance) {
    if (std::getenv("SKARVOLDE_GOLDEN_PRINT") != nullptr) {
        // Every way of driving a path gives one row.
        static std::set<std::string> printed;
        if (printed.insert(std::string(scenario.name) + path).second) {
            printGolden(scenario, path, r);
        }
        return;
    }
    const Golden* golden = findGolden(scenario, path);
    ASSERT_NE(golden, nullptr) << "no golden values for " << scenario.name << " " << path;
    EXPECT_EQ(r.state, golden->state) << scenario.name << " " << path << ": voice or chain state";
    if (!scenario.harmonic) {
        EXPECT_EQ(r.signal.hash.value, golden->signal) << scenario.name << " " << path << ": rendered signal";
        return;
    }
    const double bound = tolerance * r.signal.projections.weightTotal;
    for (int k = 0; k < kProjections; ++k) {
        EXPECT_NEAR(r.signal.projections.sums[k], golden->projections[k], bound)
            << scenario.name << " " << path << ": weighted sum " << k;
    }
}

class GoldenRender : public ::testing::TestWithParam<Scenario> {};

std::string scenarioName(const ::testing::TestParamInfo<Scenario>& info) {
    return info.param.name;
}

} // namespace

TEST_P(GoldenRender, EngineMixMatchesTheRecordedRender) {
    const Scenario& scenario = GetParam();

    for (Drive drive : {Drive::kSampleBySample, Drive::kInRuns}) {
        expectGolden(scenario, "engine", EngineRender(scenario, drive).result, kHarmonicTolerance * 32768.0);
    }
}

TEST_P(GoldenRender, BlockOutputsMatchTheRecordedRender) {
    const Scenario& scenario = GetParam();
    expectGolden(scenario, "blocks", renderBlocks(scenario), kOutputTolerance);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, GoldenRender, ::testing::ValuesIn(kScenarios), scenarioName);

class GoldenEvents : public ::testing::TestWithParam<Scenario> {};

TEST_P(GoldenEvents, BlockOutputsMatchTheRecordedRender) {
    const Scenario& scenario = GetParam();
    expectGolden(scenario, "blocks", renderBlocks(scenario), kOutputTolerance);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, GoldenEvents, ::testing::ValuesIn(kEventScenarios), scenarioName);

// The scenarios take the voices where they are meant to go, so that the recorded values pin those
// paths: seams, ends, clears and parks, the cutoff's floor, harmonic releases.
TEST(GoldenScenarios, ReachTheStatesTheyAreMeantFor) {
    const auto engineAfter = [](const char* name) {
        for (const Scenario& scenario : kScenarios) {
            if (std::strcmp(scenario.name, name) == 0) {
                return std::make_unique<EngineRender>(scenario, Drive::kSampleBySample);
            }
        }
        return std::unique_ptr<EngineRender>();
    };
    const auto plain = engineAfter("plain_44100");
    const GuitarVoice* v = plain->engine->poly.voices;
    EXPECT_EQ(v[0].pastStarted, 1.0);
    EXPECT_GT(v[2].position, 190000.0) << "plays on in silence past the missing tail";
    EXPECT_EQ(v[5].position, 2990.0 + 9000.0) << "a short recording's end holds nothing back";
    EXPECT_EQ(v[6].active, 0) << "released and cleared";
    EXPECT_EQ(v[7].active, 0) << "legato release, cleared sooner";
    EXPECT_TRUE(v[8].active == 1 && v[8].velocity == 0.0 && v[8].state == kVoiceFastRelease) << "parked";
    EXPECT_EQ(v[9].active, 0) << "noise voice ended with its sample";
    EXPECT_EQ(v[4].attackPos, 99.0);
    EXPECT_EQ(v[3].dynamicsPos, 9999.0);

    const auto palm = engineAfter("palm_44100");
    const GuitarVoice* p = palm->engine->poly.voices;
    for (int index : {0, 1, 2, 3, 5}) {
        EXPECT_LE(p[index].shaper.cutoff, 3.0) << index << " fell through all three ranges";
    }
    EXPECT_EQ(p[4].active, 0) << "released and cleared";
    EXPECT_TRUE(p[5].active == 1 && p[5].velocity == 0.0) << "parked, still filtered";

    for (const Scenario& scenario : kEventScenarios) {
        const Result played = renderBlocks(scenario);
        EXPECT_TRUE(played.glided) << scenario.name;
        EXPECT_TRUE(played.handedOver) << scenario.name;
        EXPECT_TRUE(played.palmMuted) << scenario.name;
        EXPECT_TRUE(played.noise) << scenario.name;
    }

    const auto harmonic = engineAfter("harmonic_44100");
    const GuitarVoice* h = harmonic->engine->poly.voices;
    EXPECT_EQ(h[3].active, 0) << "harmonic release ran out";
    EXPECT_EQ(h[0].active, 1);
    EXPECT_LT(h[0].partials[0], 1.0);
}
