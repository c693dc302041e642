// The instrument at sample rates across the range it accepts, on the synthetic sample library and a
// still clock (the same takes and velocities at every rate and on every run): a note sounds at its
// pitch, plain and palm-muted notes at the level of 44.1 kHz, and a steady stream of notes stays
// within what a 44.1 kHz render of the same stream (its first three seconds) and values gives.

#include "platform/os/Clock.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tests/render/AudioChecks.h"
#include "tests/support/SyntheticLibrarySuite.h"
#include "tools/vsthost/EventList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

constexpr int kBlock = 512;
// The note stream is long enough for a filter that creeps away to show; no render takes more
// than a few seconds of audio.
constexpr int kMostBlocks = 900;
constexpr double kMostSeconds = 3.0;
constexpr int kLowestNote = 40;
constexpr int kNoteSpan = 48; // notes 40 to 87
constexpr float kReferenceRate = 44100.0f;
// At another rate the same notes sound a little different (the room's delay is counted in samples,
// the recordings are read at other steps): up to twice the reference's level, the same on every
// run. A filter that ran away gave 5 to 40 times it.
constexpr double kLevelSlack = 4.0;

struct Random {
    uint32_t seed;
    uint32_t next() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }
    float unit() { return static_cast<float>(next()) / 16777216.0f; }
};

int blocksAt(float rate) {
    return std::min(kMostBlocks, static_cast<int>(kMostSeconds * rate / kBlock));
}

// What the host plays: one note-on per block, the note two blocks back released every third block.
struct Load {
    std::vector<int> notes;
    explicit Load(uint32_t seed) {
        Random random{seed};
        for (int b = 0; b < kMostBlocks; ++b) {
            notes.push_back(kLowestNote + static_cast<int>(random.next() % kNoteSpan));
        }
    }
};

// Parameter values the host sets after the rate: the table's defaults, or random values in 0..1
// (the switches 0 or 1).
struct Setting {
    const char* name;
    bool random;
    uint32_t seed;
};

struct Level {
    double peak = 0.0;
    double rms = 0.0;
    bool finite = true;
};

void applySetting(SkarvoldeGuitar& instrument, const Setting& setting) {
    Random random{setting.seed};
    for (int index = 0; index < kParameterCount; ++index) {
        const ParameterInfo& parameter = kParameters[index];
        float value = parameter.defaultValue;
        if (setting.random) {
            value = parameter.whole ? static_cast<float>(random.next() % 2) : random.unit();
        }
        instrument.setParameter(index, value);
        EXPECT_EQ(instrument.getParameter(index), value) << parameter.name;
    }
}

Level render(float rate, const Setting& setting, const Load& load) {
    // A still clock draws the same takes, velocities and delays at every rate, so that the rates
    // are compared on the same notes and a render is the same on every run.
    os::installFakeClock(100000);
    auto instrument = std::make_unique<SkarvoldeGuitar>(host);
    instrument->resume();
    instrument->setSampleRate(rate);
    applySetting(*instrument, setting);
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    Level level;
    double energy = 0.0;
    const int blocks = blocksAt(rate);
    for (int b = 0; b < blocks; ++b) {
        host::EventList events;
        events.add(0x90, static_cast<uint8_t>(load.notes[b]), 100);
        if (b % 3 == 2) {
            events.add(0x80, static_cast<uint8_t>(load.notes[b - 2]), 0, kBlock / 2);
        }
        instrument->processEvents(events.list());
        instrument->processReplacing(nullptr, outputs, kBlock);
        for (float sample : left) {
            level.finite = level.finite && std::isfinite(sample);
            level.peak = std::max(level.peak, static_cast<double>(std::fabs(sample)));
            energy += static_cast<double>(sample) * sample;
        }
    }
    level.rms = std::sqrt(energy / (static_cast<double>(blocks) * kBlock));
    instrument.reset();
    os::removeFakeClock();
    return level;
}

// A MIDI message at its time in seconds.
struct TimedMessage {
    double time;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

// An instrument at the rate on a still clock, at the default values with the room off (its delay
// is counted in samples), playing the messages for the given seconds; answers the left channel.
std::vector<float> play(float rate, const std::vector<TimedMessage>& messages, double seconds) {
    os::installFakeClock(100000);
    auto instrument = std::make_unique<SkarvoldeGuitar>(host);
    instrument->resume();
    instrument->setSampleRate(rate);
    applySetting(*instrument, Setting{"defaults", false, 0});
    instrument->setParameter(kRoom, 0.0f);
    std::vector<float> audio;
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    const auto frames = static_cast<int64_t>(seconds * rate);
    for (int64_t first = 0; first < frames; first += kBlock) {
        host::EventList events;
        for (const TimedMessage& m : messages) {
            const auto at = static_cast<int64_t>(m.time * rate);
            if (at >= first && at < first + kBlock) {
                events.add(m.status, m.data1, m.data2, static_cast<int32_t>(at - first));
            }
        }
        instrument->processEvents(events.list());
        instrument->processReplacing(nullptr, outputs, kBlock);
        audio.insert(audio.end(), left.begin(), left.end());
    }
    instrument.reset();
    os::removeFakeClock();
    return audio;
}

using RateSweep = SyntheticLibrarySuite;

// The rates hosts offer, from the lowest to the highest accepted, and some between.
constexpr float kRates[] = {8000.0f,   11025.0f,  16000.0f,  22050.0f,  32000.0f,  44100.0f,  48000.0f,
                            88200.0f,  96000.0f,  133333.0f, 176400.0f, 180000.0f, 185000.0f, 190000.0f,
                            192000.0f, 192001.0f, 250123.0f, 352800.0f, 384000.0f};

// Note 76 at the default hand position sounds E3; the synthetic recordings sound their pitches.
TEST_F(RateSweep, ANoteSoundsAtItsPitchAtEveryRate) {
    const double expected = midiHz(52);
    for (float rate : kRates) {
        SCOPED_TRACE(rate);
        const std::vector<float> audio = play(rate, {{0.0, 0x90, 76, 100}}, 0.3);
        EXPECT_NEAR(pitchAt(audio, 0.15, 0.05, rate), expected, expected * 0.01);
    }
}

// The bass booster after the palm-mute low-pass once worked with a per-sample step, which moved
// its corner up with the rate: palm-muted chords were 1.4 times as loud at 96 kHz and 2.5 times at
// 192 kHz, while plain ones kept their level.
TEST_F(RateSweep, PlainAndPalmMutedNotesPlayAtTheLevelOf44100AtEveryRate) {
    struct Case {
        const char* name;
        std::vector<TimedMessage> messages;
    };
    const Case cases[] = {
        {"plain single note", {{0.0, 0x90, 76, 127}}},
        {"plain chord", {{0.0, 0x90, 12, 100}, {0.01, 0x90, 28, 127}}},
        {"palm-muted chord", {{0.0, 0x90, 13, 100}, {0.01, 0x90, 28, 127}}},
        {"palm-muted chord, soft", {{0.0, 0x90, 13, 100}, {0.01, 0x90, 33, 60}}},
    };
    constexpr double kSeconds = 1.0;
    auto levelsAt = [&](float rate, const Case& c) {
        const std::vector<float> audio = play(rate, c.messages, kSeconds);
        double energy = 0.0;
        float peak = 0.0f;
        for (float x : audio) {
            energy += static_cast<double>(x) * x;
            peak = std::max(peak, std::fabs(x));
        }
        return std::pair<double, double>{std::sqrt(energy / audio.size()), peak};
    };
    auto decibels = [](double level, double reference) { return 20.0 * std::log10(level / reference); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [referenceRms, referencePeak] = levelsAt(44100.0f, c);
        ASSERT_GT(referencePeak, 0.01) << "the reference must sound";
        for (float rate : {96000.0f, 192000.0f, 384000.0f}) {
            SCOPED_TRACE(rate);
            const auto [rms, peak] = levelsAt(rate, c);
            EXPECT_NEAR(decibels(rms, referenceRms), 0.0, 1.0);
            EXPECT_NEAR(decibels(peak, referencePeak), 0.0, 1.0);
        }
    }
}

// Each rate against the reference render of the same notes and values.
void expectNearTheReference(const Setting& setting, uint32_t notesSeed) {
    const Load load(notesSeed);
    const Level reference = render(kReferenceRate, setting, load);
    ASSERT_TRUE(reference.finite);
    ASSERT_GT(reference.peak, 0.01) << "the reference must sound";
    for (float rate : kRates) {
        const Level level = render(rate, setting, load);
        EXPECT_TRUE(level.finite) << setting.name << " at " << rate << " Hz";
        EXPECT_LE(level.peak, kLevelSlack * reference.peak) << setting.name << " at " << rate << " Hz";
        EXPECT_LE(level.rms, kLevelSlack * reference.rms) << setting.name << " at " << rate << " Hz";
    }
}

TEST_F(RateSweep, DefaultValuesPlayAtTheReferenceLevelAtEveryRate) {
    expectNearTheReference(Setting{"defaults", false, 0}, 1234);
}

TEST_F(RateSweep, RandomValuesPlayAtTheReferenceLevelAtEveryRate) {
    struct Case {
        uint32_t valuesSeed;
        uint32_t notesSeed;
    };
    for (const Case& test : {Case{7, 99}, Case{2024, 5}}) {
        expectNearTheReference(Setting{"random values", true, test.valuesSeed}, test.notesSeed);
    }
}

} // namespace
