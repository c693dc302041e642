#include "tests/engine/EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

// Glides run inside the renderer: the engine is rendered sample by sample, with every string
// record given a silent head that lasts seconds from the hand-over positions, and the palm-noise
// records a short one.
class PortamentoGlide : public EngineTest {
protected:
    static constexpr int kBlock = 512;
    static constexpr int kStringRecords = 96;

    void SetUp() override {
        giveBackHeads(); // a case table sets up again over the last engine
        EngineTest::SetUp();
        head.assign(180000, 0);
        palmHead.assign(2000, 0);
        for (int r = 0; r < kSampleRecordCount; ++r) {
            GuitarSample& record = engine->samples[r];
            ownHeads[r] = {record.head, record.headFrames};
            std::vector<int16_t>& given = r < kStringRecords ? head : palmHead;
            record.head = given.data();
            record.headFrames = static_cast<int>(given.size());
        }
        engine->portamento = static_cast<double>(0.35f);
        started.clear();
        rendered = 0;
        loudest = 0.0;
    }
    void TearDown() override {
        giveBackHeads();
        EngineTest::TearDown();
    }
    // The engine frees what it holds itself, so it gets its own heads back before it goes.
    void giveBackHeads() {
        if (engine == nullptr) {
            return;
        }
        for (int r = 0; r < kSampleRecordCount; ++r) {
            engine->samples[r].head = ownHeads[r].first;
            engine->samples[r].headFrames = ownHeads[r].second;
        }
    }

    // Renders n samples with the Portamento switch on, noting the sample at which each note
    // first sounds on a voice.
    void render(int n) {
        for (int s = 0; s < n; ++s, ++rendered) {
            const int i = static_cast<int>(rendered % kBlock);
            loudest = std::max(loudest, std::abs(engine->getSampleMix(i, 0, 1, 0.0f, 0.4)) / 32768.0);
            for (const GuitarVoice& v : engine->poly.voices) {
                if (v.active != 0 && v.link == 1 && v.velocity > 0.0 && !started.count(v.note)) {
                    started[v.note] = rendered;
                }
            }
            engine->stepStepper(i);
        }
    }
    int voiceOf(int note) {
        for (int i = 0; i < kVoiceCount; ++i) {
            if (voice(i).note == note && voice(i).velocity > 0.0) {
                return i;
            }
        }
        return -1;
    }
    // Sets up the glide: the old note sounds, the new one played with the Portamento switch on.
    int glide(int from, int to) {
        engine->addNote(from, 100, 0, 0, 0, 0.0f);
        return engine->addNote(to, 100, 0, 0, 1, 0.0f);
    }

    std::vector<int16_t> head;
    std::vector<int16_t> palmHead;
    std::pair<int16_t*, int> ownHeads[kSampleRecordCount];
    std::map<int, long> started;
    long rendered = 0;
    double loudest = 0.0; // largest output of the render calls since the last reset, full scale 1
};

TEST_F(PortamentoGlide, UpwardsOneSemitoneEverySeventyFiveMilliseconds) {
    const int control = glide(64, 67);
    render(1);
    ASSERT_EQ(started.count(65), 1u);
    EXPECT_EQ(started[65], 0);
    const int first = voiceOf(65);
    EXPECT_EQ(voice(first).state, kVoiceHandover);
    EXPECT_EQ(voice(first).position, kHandoverPosition + voice(first).pitchRatio * engine->rateRatio);
    EXPECT_EQ(voice(first).velocity, 62.0);
    EXPECT_EQ(voice(control).active, 1);
    EXPECT_EQ(voice(control).velocity, 0.0);

    render(3290);
    EXPECT_EQ(started.count(66), 0u);
    render(20);
    ASSERT_EQ(started.count(66), 1u);
    EXPECT_NEAR(started[66], 3300, 2);
    EXPECT_EQ(voice(first).state, kVoiceRelease);
    EXPECT_EQ(voice(first).link, -1);

    render(3400);
    ASSERT_EQ(started.count(67), 1u);
    EXPECT_NEAR(started[67] - started[66], 3300, 2);
    EXPECT_EQ(voice(voiceOf(66)).state, kVoiceRelease);

    // The target sounds on until its key is released, and no step follows.
    render(10000);
    const int last = voiceOf(67);
    ASSERT_GE(last, 0);
    EXPECT_EQ(voice(last).state, kVoiceHandover);
    EXPECT_EQ(voice(control).glideNote, 67);
    EXPECT_EQ(started.size(), 3u);
    engine->remove(67);
    EXPECT_EQ(voice(last).state, kVoiceRelease);
    EXPECT_EQ(voice(control).state, kVoiceRelease);
    EXPECT_EQ(voice(control).link, -1);
}

TEST_F(PortamentoGlide, Downwards) {
    glide(70, 68);
    render(8000);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[69], 0);
    EXPECT_NEAR(started[68], 3300, 2);
}

TEST_F(PortamentoGlide, PortamentoTimeSetsTheStep) {
    engine->portamento = 1.0;
    glide(64, 66);
    render(8000);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_NEAR(started[66] - started[65], 7200, 2);
}

TEST_F(PortamentoGlide, SoloModeOneStepsInConsecutiveSamples) {
    state.soloMode = 1;
    glide(64, 67);
    render(5);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[65], 0);
    EXPECT_EQ(started[66], 1);
    EXPECT_EQ(started[67], 2);
}

TEST_F(PortamentoGlide, ReleasingTheTargetMidGlideEndsIt) {
    const int control = glide(64, 67);
    render(1000);
    const int step = voiceOf(65);
    engine->remove(67);
    EXPECT_EQ(voice(control).state, kVoiceRelease);
    EXPECT_EQ(voice(control).link, -1);
    EXPECT_EQ(voice(step).state, kVoiceRelease);
    EXPECT_EQ(voice(step).link, -1);
    render(10000);
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(PortamentoGlide, WithEveryVoiceBusyTheGlideStillMoves) {
    for (int i = 2; i < kVoiceCount; ++i) {
        voice(i).active = 1;
        voice(i).state = kVoiceRelease; // no recording: never rendered, never freed
    }
    const int control = glide(64, 67);
    ASSERT_EQ(control, 1);
    render(1);
    EXPECT_EQ(voice(control).glideNote, 65);
    render(3400);
    EXPECT_EQ(voice(control).glideNote, 66);
    EXPECT_TRUE(started.empty());
    // By the last step the old note has faded and freed its voice: the target sounds.
    render(3400);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(started.count(67), 1u);
}

TEST_F(PortamentoGlide, AStepReleasesAnotherVoiceOfTheCurrentNoteInstead) {
    const int control = glide(64, 67);
    render(1);
    // Move the step's voice up so that the same note, played again without the switch, lies below it.
    const int step = kVoiceCount - 1;
    voice(step) = voice(voiceOf(65));
    voice(voiceOf(65)) = GuitarVoice{};
    const int plain = engine->addNote(65, 100, 0, 0, 0, 0.0f);
    ASSERT_LT(plain, step);
    render(3400);
    EXPECT_EQ(voice(plain).state, kVoiceRelease);
    EXPECT_EQ(voice(step).link, 1);
    EXPECT_EQ(voice(control).glideNote, 66);
}

TEST_F(PortamentoGlide, APalmNoiseIsNoNoteToGlideFrom) {
    for (const int palm : {19, 20}) {
        SetUp();
        engine->addNote(palm, 100, 0, 0, 0, 0.0f);
        const int noise = voiceOf(palm);
        const int n = engine->addNote(66, 100, 0, 0, 1, 0.0f);
        ASSERT_GE(n, 0) << palm;
        EXPECT_EQ(voice(n).link, -1) << palm;
        EXPECT_EQ(voice(n).active, 1) << palm;
        EXPECT_EQ(placeOf(voice(n)), (Place{0, 0, 2})) << palm;
        EXPECT_EQ(voice(n).pitchRatio, semitones(voice(n).guitarNote->semitones)) << palm;
        EXPECT_EQ(voice(noise).state, kVoicePlaying) << palm;
        render(100);
        EXPECT_DOUBLE_EQ(voice(n).position, 100 * voice(n).pitchRatio * engine->rateRatio) << palm;
        EXPECT_TRUE(started.empty()) << palm;
    }
}

// The host's panic and a palm noise silence a glide at any point: no step follows, and every
// voice ends.
TEST_F(PortamentoGlide, APanicOrAPalmNoiseEndsTheGlide) {
    struct Case {
        const char* name;
        std::vector<int> notes; // kAllNotes for the panic, else a palm noise
    };
    const Case cases[] = {
        {"all notes off", {kAllNotes}},
        {"palm down", {19}},
        {"palm up", {20}},
        {"palm down, then all notes off", {19, kAllNotes}},
    };
    for (const Case& c : cases) {
        for (const int before : {0, 5000}) {
            SetUp();
            std::fill(head.begin(), head.end(), int16_t{16384});
            glide(64, 72);
            render(before);
            const size_t steps = started.size();
            ASSERT_EQ(steps, before == 0 ? 0u : 2u) << c.name;
            for (const int note : c.notes) {
                if (note == kAllNotes) {
                    engine->remove(kAllNotes);
                } else {
                    engine->addNote(note, 100, 0, 0, 1, 0.0f);
                }
            }
            render(3 * 44100);
            loudest = 0.0;
            render(441);
            const std::string where = std::string(c.name) + " after " + std::to_string(before) + " samples";
            EXPECT_EQ(started.size(), steps) << where;
            EXPECT_LT(loudest, 0.001) << where; // -60 dBFS
            EXPECT_TRUE(activeVoices().empty()) << where;
            for (int i = 0; i < kVoiceCount; ++i) {
                EXPECT_EQ(voice(i).link, -1) << where << ", voice " << i;
            }
        }
    }
}

} // namespace
