// The instrument at sample rates across the range it accepts, playing a steady stream of notes on
// the synthetic sample library: its output stays within what a 44.1 kHz render of the same stream
// (its first three seconds) and parameter values gives.

#include "platform/os/Clock.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tests/engine/SampleFolderFixture.h"
#include "tests/support/ScratchFolder.h"
#include "tools/samplegen/SampleGenerator.h"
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
// At another rate the same notes sound a little different (the bass booster and the room work in
// samples, the recordings are read at other steps): up to about three times the reference's
// level. A filter that ran away gave 5 to 40 times it.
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

class RateSweep : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new ScratchFolder("skv_rates");
        ASSERT_TRUE(samplegen::writeLibrary(scratch->path().string()));
        setSamplesFolderSetting(scratch->path().string());
    }
    static void TearDownTestSuite() {
        clearSamplesFolderSetting();
        delete scratch;
        scratch = nullptr;
    }
    static ScratchFolder* scratch;
};

ScratchFolder* RateSweep::scratch = nullptr;

constexpr float kRates[] = {22050.0f,  32000.0f,  44100.0f,  48000.0f,  88200.0f,  96000.0f,
                            133333.0f, 176400.0f, 180000.0f, 185000.0f, 190000.0f, 192000.0f,
                            192001.0f, 250123.0f, 352800.0f, 384000.0f};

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
