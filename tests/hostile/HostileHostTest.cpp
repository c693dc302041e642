// A host that misuses the built plug-in module: rates no host should send, parameter values outside
// 0..1, storms of queued events and calls from three threads at once, then a sweep over the rates
// the instrument accepts. Whatever the host does, the output stays finite and no louder than a
// normal render of the same notes, and a note sent afterwards plays.
//
// The module draws its takes and velocities from its own clock, so two renders of the same notes
// differ. Where a bound compares renders it guards against a blast: it lies well above the spread
// of normal renders and well below the ten times and more of a fault.

#include "tests/render/AudioChecks.h"
#include "tests/support/BuiltPlugin.h"
#include "tests/support/SyntheticLibrarySuite.h"
#include "tools/vsthost/EventList.h"
#include "tools/vsthost/VstHost.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The lowest and highest rates the instrument accepts: every other bound of the suite follows
// from these and from what the plug-in renders.
constexpr float kLowestRate = 8000.0f;
constexpr float kHighestRate = 384000.0f;

constexpr int32_t kBlock = 512;
constexpr int kParameters = 16;
constexpr int kRelease = 0, kLow = 1, kMid = 2, kHigh = 3, kGain = 7, kThirds = 10, kHammer = 11,
              kPortamentoSwitch = 12, kHuman = 13, kRoom = 14;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A render may be this much louder or quieter than the normal render it is held against. A note
// plays one of two takes at random and its velocity is lowered by a random 0 to 4, and the strings of
// a chord after its root get a random factor of 0.78 to 1.25: two renders of the same single note
// differ in peak by up to about 2.3 times, of a dense load by up to 2 (where the louder of two normal
// renders is the bound). A blast is ten times and more.
constexpr float kLoudnessMargin = 5.0f;

// Sanitized builds run several times slower: the sweep takes fewer random rates there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSpeedDivisor = 4;
#else
constexpr int kSpeedDivisor = 1;
#endif

int blocksOf(double seconds, float rate) {
    return std::max(1, static_cast<int>(seconds * rate / kBlock));
}

// The loudest sample of a run of blocks and whether every sample was a finite number.
struct Level {
    float peak = 0.0f;
    bool finite = true;

    void take(const std::vector<float>& samples) {
        for (float x : samples) {
            finite = finite && std::isfinite(x);
            peak = std::max(peak, std::fabs(x));
        }
    }
};

// One instance, resumed at a rate, played block by block.
class Player {
public:
    Player(const host::PluginModule& module, float rate) : effect(module.createInstance()) {
        if (effect == nullptr) {
            return;
        }
        host::dispatch(effect, vst::kPlugOpen);
        setRate(rate);
        host::dispatch(effect, vst::kPlugSetBlockSize, 0, kBlock);
        host::dispatch(effect, vst::kPlugMainsChanged, 0, 1);
        host::dispatch(effect, vst::kPlugStartProcess);
    }
    ~Player() {
        if (effect != nullptr) {
            host::dispatch(effect, vst::kPlugStopProcess);
            host::dispatch(effect, vst::kPlugMainsChanged, 0, 0);
            host::closeInstance(effect);
        }
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    bool ready() const { return effect != nullptr; }
    void setRate(float rate) { host::dispatch(effect, vst::kPlugSetSampleRate, 0, 0, nullptr, rate); }
    void set(int index, float value) { effect->setParameter(effect, index, value); }
    float get(int index) const { return effect->getParameter(effect, index); }

    // Hands the events over, renders a block into buffers that start non-zero and measures it;
    // `kept` gets the left channel appended.
    void block(host::EventList& events, Level& level, std::vector<float>* kept = nullptr) {
        if (!events.empty()) {
            host::dispatch(effect, vst::kPlugProcessEvents, 0, 0, events.list());
        }
        events.clear();
        left.assign(kBlock, 0.5f);
        right.assign(kBlock, 0.5f);
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outputs, kBlock);
        level.take(left);
        level.take(right);
        if (kept != nullptr) {
            kept->insert(kept->end(), left.begin(), left.end());
        }
    }
    void blocks(int count, Level& level, std::vector<float>* kept = nullptr) {
        host::EventList none;
        for (int i = 0; i < count; ++i) {
            block(none, level, kept);
        }
    }

private:
    AEffect* effect;
    std::vector<float> left;
    std::vector<float> right;
};

// What a load plays: note-ons `spacing` seconds apart, at the same times at every rate, of notes
// from `lowest` to 87, at velocity 100 or at random ones; every third brings the note-off of the
// note before it. One seed gives the same notes in the same order on every run.
struct LoadNotes {
    uint32_t seed;
    bool randomVelocities = false;
    double spacing = kBlock / 44100.0;
    int lowest = 40;
};

// A load's events block by block at a rate.
class NoteLoad {
public:
    NoteLoad(const LoadNotes& notes, float rate)
        : random(notes.seed), randomVelocities(notes.randomVelocities), spacing(notes.spacing * rate),
          lowest(notes.lowest) {}

    // This block's events at their offsets.
    void next(host::EventList& events) {
        for (;; ++count) {
            const auto due = static_cast<int64_t>(static_cast<double>(count) * spacing);
            if (due >= position + kBlock) {
                break;
            }
            const auto offset = static_cast<int32_t>(due - position);
            if (count % 3 == 2 && previous >= 0) {
                events.add(0x80, static_cast<uint8_t>(previous), 0, offset);
            }
            const int note = lowest + static_cast<int>(random() % (88 - lowest));
            const int velocity = randomVelocities ? 1 + static_cast<int>(random() % 127) : 100;
            events.add(0x90, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity), offset);
            previous = note;
        }
        position += kBlock;
    }

private:
    std::mt19937 random;
    bool randomVelocities;
    double spacing; // in samples
    int lowest;
    int previous = -1;
    int64_t count = 0;
    int64_t position = 0;
};

using Values = std::array<float, kParameters>;

Values defaults(const Player& player) {
    Values values{};
    for (int i = 0; i < kParameters; ++i) {
        values[i] = player.get(i);
    }
    return values;
}

// A value in 0..1 for every parameter; the three switches get 0 or 1.
Values randomValues(std::mt19937& random) {
    Values values{};
    for (int i = 0; i < kParameters; ++i) {
        const bool whole = i == kThirds || i == kHammer || i == kPortamentoSwitch;
        values[i] = whole ? static_cast<float>(random() % 2) : static_cast<float>(random() >> 8) * 0x1p-24f;
    }
    return values;
}

// The value the engine should get for one a host sends: within 0..1, and 0 for one that is not a
// number.
float heldInRange(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// What getParameter answers for a value as received: a switch keeps the whole part, saturated at
// the int32 range, and 0 for a value that is not a number.
float answeredFor(int index, float value) {
    if (index != kThirds && index != kHammer && index != kPortamentoSwitch) {
        return value;
    }
    if (std::isnan(value)) {
        return 0.0f;
    }
    const double whole = std::trunc(static_cast<double>(value));
    return static_cast<float>(std::clamp(whole, double(INT_MIN), double(INT_MAX)));
}

// The probe: one single note, which sounds at E3.
constexpr int kProbeNote = 76;
constexpr int kProbeSoundingNote = 52;
constexpr int kFirstSingleNote = 64;
constexpr int kStormNote = 100; // note-offs of a note that is not sounding: the storms are silent

class HostileHost : public SyntheticLibrarySuite {
protected:
    static void SetUpTestSuite() {
        SyntheticLibrarySuite::SetUpTestSuite();
        module = new host::PluginModule(builtPluginPath());
        if (module->loaded()) {
            keeper = new Player(*module, 44100.0f);
        }
    }
    static void TearDownTestSuite() {
        delete keeper;
        keeper = nullptr;
        delete module;
        module = nullptr;
        SyntheticLibrarySuite::TearDownTestSuite();
    }
    void SetUp() override {
        ASSERT_TRUE(module->loaded()) << module->error();
        host::settings() = host::HostSettings{};
    }

    // The load at a rate for some blocks, with the values set after resume.
    static Level playLoad(float rate, const Values& values, const LoadNotes& notes, int blocks) {
        Player player(*module, rate);
        Level level;
        EXPECT_TRUE(player.ready());
        if (!player.ready()) {
            return level;
        }
        for (int i = 0; i < kParameters; ++i) {
            player.set(i, values[i]);
        }
        NoteLoad load(notes, rate);
        host::EventList events;
        for (int b = 0; b < blocks; ++b) {
            load.next(events);
            player.block(events, level);
        }
        return level;
    }

    // The loudest a normal render of the load at 44.1 kHz gets: the louder of two, since the random
    // choices of the instrument move the peak of a dense load by up to a factor of 2 between renders.
    static float normalPeak(const Values& values, const LoadNotes& notes, double seconds) {
        float peak = 0.0f;
        for (int i = 0; i < 2; ++i) {
            const Level normal = playLoad(44100.0f, values, notes, blocksOf(seconds, 44100.0f));
            EXPECT_TRUE(normal.finite);
            peak = std::max(peak, normal.peak);
        }
        return peak;
    }

    static Values defaultValues() {
        Player player(*module, 44100.0f);
        return defaults(player);
    }

    // The probe note at offset 0 of the next block, then the given number of blocks, kept.
    static void playProbe(Player& player, int blocks, Level& level, std::vector<float>& kept) {
        host::EventList events;
        events.add(0x90, kProbeNote, 100);
        player.block(events, level, &kept);
        player.blocks(blocks - 1, level, &kept);
    }

    static host::PluginModule* module;
    // An instance open all along, as in a host with the instrument loaded: the sample library stays
    // in memory between the instances of the rows.
    static Player* keeper;
};

host::PluginModule* HostileHost::module = nullptr;
Player* HostileHost::keeper = nullptr;

// ---- Rates --------------------------------------------------------------------------------------

constexpr float kPlayingRate = 48000.0f; // not the default, so that a reset to it shows

bool soundsTheProbe(const std::vector<float>& audio, float rate) {
    const double expected = midiHz(kProbeSoundingNote);
    return std::fabs(pitchAt(audio, 0.15, 0.1, rate) - expected) < expected * 0.02;
}

// A refused rate leaves the instrument silent, since its engine would play at another pitch; the
// next rate it accepts plays the probe at its pitch. The lowest rates hosts offer are accepted.
TEST_F(HostileHost, RatesNoHostShouldSendAreRefusedSilentlyAndTheNextAcceptedRatePlays) {
    struct Case {
        const char* name;
        float rate;
        bool accepted;
    };
    const Case cases[] = {
        {"0", 0.0f, false},           {"-44100", -44100.0f, false}, {"-0", -0.0f, false},
        {"NaN", kNaN, false},         {"inf", kInf, false},         {"-inf", -kInf, false},
        {"1e30", 1e30f, false},       {"1e-40", 1e-40f, false},     {"7999", 7999.0f, false},
        {"384001", 384001.0f, false}, {"768000", 768000.0f, false}, {"8000", 8000.0f, true},
        {"11025", 11025.0f, true},    {"16000", 16000.0f, true},    {"352800", 352800.0f, true},
    };
    const double seconds = 0.4; // whole blocks of it, with room for the measure's window and lags
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player(*module, kPlayingRate);
        ASSERT_TRUE(player.ready());
        player.setRate(c.rate);
        const float heard = c.accepted ? c.rate : kPlayingRate;
        Level level;
        std::vector<float> audio;
        playProbe(player, blocksOf(seconds, heard), level, audio);
        EXPECT_TRUE(level.finite);
        if (c.accepted) {
            EXPECT_TRUE(soundsTheProbe(audio, c.rate)) << pitchAt(audio, 0.15, 0.1, c.rate) << " Hz";
            continue;
        }
        EXPECT_EQ(level.peak, 0.0f) << "silent at a refused rate";
        // Refused once more, then a rate the instrument accepts.
        player.setRate(c.rate);
        player.setRate(kPlayingRate);
        Level after;
        std::vector<float> again;
        playProbe(player, blocksOf(seconds, kPlayingRate), after, again);
        EXPECT_TRUE(soundsTheProbe(again, kPlayingRate)) << pitchAt(again, 0.15, 0.1, kPlayingRate) << " Hz";
    }
}

// ---- Parameter values ---------------------------------------------------------------------------

TEST_F(HostileHost, ParameterValuesOutsideTheRangeAreShownAsReceivedAndPlayedHeldInRange) {
    struct Case {
        int index;
        float value;
    };
    std::vector<Case> cases;
    for (int index = 0; index < kParameters; ++index) {
        for (float value : {10.0f, 1000.0f, 1e30f, -5.0f, kInf, kNaN}) {
            cases.push_back({index, value});
        }
    }
    const Values normalValues = defaultValues();
    const int during = blocksOf(0.3, 44100.0f);
    const int after = blocksOf(0.5, 44100.0f);

    // One render of a row: the load with the value set, then with the default back; the two
    // stretches measured apart.
    struct Stretches {
        Level during;
        Level after;
    };
    auto play = [&](const std::vector<Case>& set, bool held) {
        Stretches result;
        Player player(*module, 44100.0f);
        EXPECT_TRUE(player.ready());
        if (!player.ready()) {
            return result;
        }
        for (const Case& c : set) {
            player.set(c.index, held ? heldInRange(c.value) : c.value);
            if (!held) {
                const float answer = player.get(c.index);
                const float expected = answeredFor(c.index, c.value);
                EXPECT_TRUE(std::isnan(expected) ? std::isnan(answer) : answer == expected)
                    << "getParameter answers " << answer;
            }
        }
        NoteLoad load({3, false, kBlock / 44100.0, kFirstSingleNote}, 44100.0f);
        host::EventList events;
        for (int b = 0; b < during; ++b) {
            load.next(events);
            player.block(events, result.during);
        }
        for (const Case& c : set) {
            player.set(c.index, normalValues[c.index]);
        }
        for (int b = 0; b < after; ++b) {
            load.next(events);
            player.block(events, result.after);
        }
        return result;
    };
    auto check = [&](const std::vector<Case>& set) {
        const Stretches hostile = play(set, false);
        const Stretches normal = play(set, true);
        EXPECT_TRUE(hostile.during.finite);
        EXPECT_LE(hostile.during.peak, normal.during.peak * kLoudnessMargin);
        EXPECT_TRUE(hostile.after.finite);
        EXPECT_LE(hostile.after.peak, normal.after.peak * kLoudnessMargin);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("parameter " + std::to_string(c.index) + " at " + std::to_string(c.value));
        check({c});
    }
    SCOPED_TRACE("Low and Gain at 1e30 together");
    check({{kLow, 1e30f}, {kGain, 1e30f}});
}

TEST_F(HostileHost, HumanAtValuesBeyondTheRangeStartsNotesWithoutAnUndefinedConversion) {
    // The humanised start of every note converts the value: the sanitized builds catch a conversion
    // out of range, the others must still play the note.
    for (float value : {kInf, 1e30f, -kInf, -1e30f}) {
        SCOPED_TRACE(value);
        Player player(*module, 44100.0f);
        ASSERT_TRUE(player.ready());
        player.set(kHuman, value);
        Level level;
        std::vector<float> audio;
        for (int note = 0; note < 4; ++note) {
            playProbe(player, 4, level, audio);
        }
        EXPECT_TRUE(level.finite);
        EXPECT_GT(level.peak, 0.0f);
    }
}

// ---- Event storms -------------------------------------------------------------------------------

TEST_F(HostileHost, AfterAStormOfQueuedEventsANoteAtOffsetZeroPlays) {
    struct Case {
        const char* name;
        int32_t offset;      // of the storm's events
        int stormBlocks;     // blocks that each bring sixteen of them
        int controller;      // sent in the block after the storm, or -1
        double probeSeconds; // audio between the storm and the probe
    };
    // A queued event holds its slot about a second at most; half a second more leaves room for a
    // bound set in whole blocks or in a power of two of samples.
    constexpr double kLongestHold = 1.5;
    const Case cases[] = {
        {"INT_MAX, the probe once the slots had time to clear", INT_MAX, 1, -1, kLongestHold},
        {"4096 in every block, the probe at once", 4096, 10, -1, 0.0},
        {"INT_MAX, all sound off, the probe at once", INT_MAX, 1, 123, 0.0},
        {"INT_MAX, all notes off, the probe at once", INT_MAX, 1, 126, 0.0},
        {"4096 once, all notes off, the probe at once", 4096, 1, 126, 0.0},
    };
    const int probeBlocks = blocksOf(0.1, 44100.0f);
    Level normal;
    {
        std::vector<float> audio;
        Player player(*module, 44100.0f);
        ASSERT_TRUE(player.ready());
        playProbe(player, probeBlocks, normal, audio);
    }
    ASSERT_GT(normal.peak, 0.01f);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player(*module, 44100.0f);
        ASSERT_TRUE(player.ready());
        Level before;
        host::EventList events;
        for (int b = 0; b < c.stormBlocks; ++b) {
            for (int e = 0; e < 16; ++e) {
                events.add(0x80, kStormNote, 0, c.offset);
            }
            player.block(events, before);
        }
        if (c.controller >= 0) {
            events.add(0xB0, static_cast<uint8_t>(c.controller), 0);
            player.block(events, before);
        }
        player.blocks(static_cast<int>(c.probeSeconds * 44100.0 / kBlock), before);
        EXPECT_TRUE(before.finite);
        EXPECT_LT(before.peak, 1e-6f) << "the storm itself is silent";

        Level probe;
        std::vector<float> audio;
        playProbe(player, probeBlocks, probe, audio);
        EXPECT_TRUE(probe.finite);
        // A dropped note leaves the blocks silent.
        EXPECT_GT(probe.peak, normal.peak / 10.0f) << "the probe note plays";
    }
}

// ---- Engine rebuilds and threads
// ------------------------------------------------------------------------------

// An engine built without the instrument's values would play at its own: with the equaliser open
// where it is closed, ten times as loud where every band is at a tenth, undistorted where the gain
// is full.
TEST_F(HostileHost, AnEngineBuiltForANewRatePlaysWithTheInstrumentsValues) {
    enum Check { Silent, NearTheNormal, DistortionCeiling };
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> values;
        Check check;
    };
    // With Gain at 1 and no room the distortion's output stays within 4.5 * (0.9 * (pi / 2) /
    // atan(drive) + 0.66), about 0.2136 of full scale once its drive has settled, a little more
    // before; a normal render of the load at gain 0 reaches 0.3 to 0.9.
    constexpr float kDistortionCeiling = 0.22f;
    const Case cases[] = {
        {"equaliser closed", {{kLow, 0.0f}, {kMid, 0.0f}, {kHigh, 0.0f}}, Silent},
        {"full gain, no room", {{kGain, 1.0f}, {kRoom, 0.0f}}, DistortionCeiling},
        {"every band at a tenth, long release",
         {{kLow, 0.1f}, {kMid, 0.1f}, {kHigh, 0.1f}, {kRelease, 1.0f}},
         NearTheNormal},
    };
    const int blocks = blocksOf(1.0, 44100.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level levels[2]; // without and with a rebuild at the same rate after the values were set
        for (bool rebuilt : {false, true}) {
            Player player(*module, 44100.0f);
            ASSERT_TRUE(player.ready());
            for (const auto& [index, value] : c.values) {
                player.set(index, value);
            }
            if (rebuilt) {
                player.setRate(44100.0f);
            }
            NoteLoad load({9}, 44100.0f);
            host::EventList events;
            for (int b = 0; b < blocks; ++b) {
                load.next(events);
                player.block(events, levels[rebuilt]);
            }
        }
        EXPECT_TRUE(levels[1].finite);
        switch (c.check) {
        case Silent:
            EXPECT_EQ(levels[0].peak, 0.0f);
            EXPECT_EQ(levels[1].peak, 0.0f);
            break;
        case DistortionCeiling:
            EXPECT_GT(levels[1].peak, 0.01f);
            EXPECT_LE(levels[1].peak, kDistortionCeiling);
            break;
        case NearTheNormal:
            EXPECT_LE(levels[1].peak, levels[0].peak * kLoudnessMargin);
            EXPECT_GE(levels[1].peak, levels[0].peak / kLoudnessMargin);
            break;
        }
    }
}

// A block that caught an engine half built or torn down would blast, go silent or give no
// number. The parameter thread sends the same values over and over, and the normal renders play
// the load at each of the rates the rate thread goes through, so that the renders differ only by
// the instrument's random choices.
TEST_F(HostileHost, RateAndParameterChangesFromOtherThreadsNeverCatchABlockBetweenEngines) {
    const float accepted[] = {44100.0f, 48000.0f, 88200.0f, 96000.0f};
    std::mt19937 random(11);
    const Values values = randomValues(random);
    const int blocks = blocksOf(3.0, 44100.0f);
    float normalPeak = 0.0f;
    for (float rate : accepted) {
        // A note in every block, as below.
        const Level normal = playLoad(rate, values, {5, false, kBlock / rate}, blocks);
        ASSERT_TRUE(normal.finite);
        normalPeak = std::max(normalPeak, normal.peak);
    }

    // A rebuild takes longer than a block rendered faster than real time, so the threads keep step
    // in blocks: in every stretch of kBlocksPerRate the first half is rendered by a settled engine,
    // the second half while the rate thread builds the next one, and the next stretch waits until
    // it is built.
    constexpr int kBlocksPerRate = 8;
    Player player(*module, 44100.0f);
    ASSERT_TRUE(player.ready());
    for (int i = 0; i < kParameters; ++i) {
        player.set(i, values[i]);
    }
    std::atomic<bool> rendering{true};
    std::atomic<int> rendered{0};
    std::atomic<int> rateChanges{0};
    std::atomic<int> parameterChanges{0};
    std::thread rates([&] {
        for (int i = 0; rendering.load(); ++i) {
            while (rendering.load() && rendered.load() < i * kBlocksPerRate + kBlocksPerRate / 2) {
                std::this_thread::yield();
            }
            player.setRate(accepted[i % 4]);
            rateChanges.fetch_add(1);
        }
    });
    std::thread parameters([&] {
        for (int i = 0; rendering.load(); ++i) {
            player.set(i % kParameters, values[i % kParameters]);
            parameterChanges.fetch_add(1);
            std::this_thread::yield();
        }
    });
    Level level;
    NoteLoad load({5}, 44100.0f);
    host::EventList events;
    for (int b = 0; b < blocks; ++b) {
        while (rateChanges.load() < b / kBlocksPerRate) {
            std::this_thread::yield();
        }
        load.next(events);
        player.block(events, level);
        rendered.fetch_add(1);
    }
    rendering.store(false);
    rates.join();
    parameters.join();

    EXPECT_GT(rateChanges.load(), 0);
    EXPECT_GT(parameterChanges.load(), 0);
    EXPECT_TRUE(level.finite);
    EXPECT_LE(level.peak, normalPeak * kLoudnessMargin);
    EXPECT_GE(level.peak, normalPeak / kLoudnessMargin) << "the engines built on the way play the notes";
}

// ---- Rate sweep ---------------------------------------------------------------------------------

// The room's delay is counted in samples, so that its echo sounds otherwise at every rate (up to
// twice as loud at the highest, against the 44.1 kHz render), while its code is the same at all of
// them: the sweep plays without it.
Values withoutRoom(Values values) {
    values[kRoom] = 0.0f;
    return values;
}

TEST_F(HostileHost, EveryAcceptedRateStaysStableWithAnyNotesAndValuesInRange) {
    std::vector<float> rates = {kLowestRate, 44100.0f,  176400.0f,   180000.0f,
                                185000.0f,   192000.0f, kHighestRate};
    std::mt19937 random(23);
    for (int i = 0; i < 4 / kSpeedDivisor; ++i) {
        rates.push_back(std::floor(kLowestRate + (kHighestRate - kLowestRate) * (random() >> 8) * 0x1p-24f));
    }
    const Values normalValues = withoutRoom(defaultValues());
    for (float rate : rates) {
        SCOPED_TRACE("rate " + std::to_string(rate));
        struct Load {
            const char* name;
            Values values;
            LoadNotes notes;
            double seconds;
        };
        // A note in every block at the default values: an unstable recursion showed after some 400
        // blocks at 180 kHz, so 480 blocks, up to three seconds. Then values and velocities at
        // random, a note every 512 samples at 44.1 kHz.
        const Load loads[] = {
            {"a note a block, default values",
             normalValues,
             {static_cast<uint32_t>(random()), false, kBlock / rate},
             std::min(3.0, 480.0 * kBlock / rate)},
            {"random values and velocities",
             withoutRoom(randomValues(random)),
             {static_cast<uint32_t>(random()), true},
             1.5},
        };
        for (const Load& load : loads) {
            SCOPED_TRACE(load.name);
            const Level level = playLoad(rate, load.values, load.notes, blocksOf(load.seconds, rate));
            const float normal = normalPeak(load.values, load.notes, load.seconds);
            EXPECT_TRUE(level.finite);
            EXPECT_LE(level.peak, normal * kLoudnessMargin) << "normal peak " << normal;
        }
    }
}

} // namespace
