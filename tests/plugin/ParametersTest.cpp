#include "editor/Gui.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tests/support/TestVoices.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

// The editor object with a memory of what the instrument sent it.
class RecordingGui : public Gui {
public:
    using Gui::Gui;
    void setParameter(int index, float value) override { received.emplace_back(index, value); }
    std::vector<std::pair<int, float>> received;
};

class Parameters : public ::testing::Test {
protected:
    void SetUp() override {
        instrument = std::make_unique<SkarvoldeGuitar>(host);
        delete instrument->gui; // replaced by one that records; the instrument deletes its editor
        editor = new RecordingGui(instrument.get());
        instrument->gui = editor;
        instrument->resume();
    }

    std::string text(void (SkarvoldeGuitar::*get)(int32_t, char*), int index) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        (instrument.get()->*get)(index, buffer);
        return buffer;
    }
    std::string display(int index) { return text(&SkarvoldeGuitar::getParameterDisplay, index); }

    std::unique_ptr<SkarvoldeGuitar> instrument;
    RecordingGui* editor = nullptr;
};

} // namespace

TEST_F(Parameters, HostSeesNamesLabelsAndDisplaysOfTheDefaults) {
    struct Case {
        const char* name;
        const char* label;
        const char* display;
    };
    const Case cases[kParameterCount] = {
        {"Release", "s", "0.42"}, {"Low", "%", "100"},    {"Mid", "%", "85"},   {"High", "%", "100"},
        {"Attack", "e", "8"},     {"Lo FQ", "e", "22"},   {"Hi FQ", "e", "20"}, {"Gain", "%", ""},
        {"Strum", "%", "15"},     {"Portam.", "%", "35"}, {"Thirds", "e", ""},  {"Hammer", "e", ""},
        {"Portam.", "e", ""},     {"Human.", "%", "10"},  {"", "%", "10"},      {"Dynamics", "%", "40"},
    };
    for (int index = 0; index < kParameterCount; ++index) {
        EXPECT_EQ(text(&SkarvoldeGuitar::getParameterName, index), cases[index].name) << index;
        EXPECT_EQ(text(&SkarvoldeGuitar::getParameterLabel, index), cases[index].label) << index;
        EXPECT_EQ(display(index), cases[index].display) << index;
    }
    for (int index : {-1, 16, 100, 106}) {
        EXPECT_EQ(text(&SkarvoldeGuitar::getParameterName, index), "") << index;
        EXPECT_EQ(text(&SkarvoldeGuitar::getParameterLabel, index), "") << index;
        EXPECT_EQ(display(index), "") << index;
        EXPECT_EQ(instrument->getParameter(index), 0.0f) << index;
    }
}

TEST_F(Parameters, SwitchKeepsTheWholeNumberWhileTheEditorGetsTheValueAsSent) {
    instrument->setParameter(kThirds, 0.7f);
    EXPECT_EQ(instrument->values[10].whole, 0);
    EXPECT_EQ(instrument->programs[0].values[10].whole, 0);
    EXPECT_EQ(instrument->getParameter(kThirds), 0.0f);
    ASSERT_EQ(editor->received.size(), 1u);
    EXPECT_EQ(editor->received[0], std::make_pair(10, 0.7f));
    instrument->setParameter(kThirds, 1.0f);
    EXPECT_EQ(display(kThirds), "1");
}

TEST_F(Parameters, GainGoesToSlotFourAndToTheEngine) {
    instrument->setParameter(kGain, 0.5f);
    EXPECT_EQ(instrument->values[4].real, 0.5f);
    EXPECT_EQ(instrument->programs[0].values[4].real, 0.5f);
    EXPECT_EQ(instrument->master->gain, 0.5f);
    EXPECT_EQ(instrument->getParameter(kGain), 0.5f);
    EXPECT_EQ(display(kGain), "50");
}

TEST_F(Parameters, EveryAcceptedChangePushesAllEngineValues) {
    SkarvoldeMaster& engine = *instrument->master;
    EXPECT_EQ(engine.release, 0.0); // a new engine keeps its own values until a change
    EXPECT_EQ(instrument->getParameter(kRelease), 0.42f);
    instrument->setParameter(kHiFq, 0.3f);
    EXPECT_EQ(engine.release, static_cast<double>(0.42f));
    EXPECT_EQ(engine.strum, static_cast<double>(0.15f));
    EXPECT_EQ(engine.portamento, static_cast<double>(0.35f));
    EXPECT_EQ(engine.equalizer->bands->lowGain, 1.0);
    EXPECT_EQ(engine.equalizer->bands->midGain, static_cast<double>(0.85f));
    EXPECT_EQ(engine.equalizer->bands->highGain, 1.0);
    EXPECT_EQ(engine.gain, 0.0f);
    EXPECT_EQ(engine.attack, 0.08f);
    EXPECT_EQ(engine.loFq, 0.22f);
    EXPECT_EQ(engine.hiFq, 0.3f);
    for (const GuitarVoice& voice : engine.poly.voices) {
        EXPECT_EQ(voice.shaper.tone, 0.08f);
        EXPECT_EQ(voice.shaper.loFq, 0.22f);
        EXPECT_EQ(voice.shaper.hiFq, 0.3f);
    }
}

TEST_F(Parameters, OtherIndicesStoreNothingButStillPush) {
    ParameterValue before[kParameterCount];
    std::memcpy(before, instrument->values, sizeof before);
    for (int index : {106, 108, 44, -1, 16, 99, 105}) {
        instrument->master->release = 0.0;
        instrument->setParameter(index, 1.0f);
        EXPECT_EQ(std::memcmp(before, instrument->values, sizeof before), 0) << index;
        EXPECT_EQ(instrument->master->release, static_cast<double>(0.42f)) << index;
    }
    EXPECT_TRUE(editor->received.empty());
    for (int index = 100; index <= 104; ++index) {
        instrument->setParameter(index, 57.9f);
    }
    ASSERT_EQ(editor->received.size(), 5u);
    EXPECT_EQ(editor->received[4], std::make_pair(104, 57.9f));
    EXPECT_EQ(std::memcmp(before, instrument->values, sizeof before), 0);
}

TEST_F(Parameters, NothingChangesWhileSuspended) {
    instrument->suspend();
    instrument->setParameter(kHigh, 0.5f);
    instrument->setParameter(101, 1.0f);
    instrument->setProgram(3);
    EXPECT_EQ(instrument->getParameter(kHigh), 1.0f);
    EXPECT_EQ(instrument->master->release, 0.0);
    EXPECT_TRUE(editor->received.empty());
    EXPECT_EQ(instrument->getProgram(), 0);
    instrument->resume();
    instrument->setParameter(kHigh, 0.5f);
    EXPECT_EQ(instrument->getParameter(kHigh), 0.5f);
    EXPECT_EQ(instrument->master->equalizer->bands->highGain, 0.5);
}

TEST_F(Parameters, SetProgramCopiesItsValuesAndPushes) {
    instrument->programs[3].values[kParameters[kRelease].slot].real = 0.9f;
    instrument->programs[3].values[kParameters[kHammer].slot].whole = 1;
    instrument->setProgram(3);
    EXPECT_EQ(instrument->getProgram(), 3);
    EXPECT_EQ(instrument->getParameter(kRelease), 0.9f);
    EXPECT_EQ(instrument->getParameter(kHammer), 1.0f);
    EXPECT_EQ(instrument->master->release, static_cast<double>(0.9f));
    EXPECT_TRUE(editor->received.empty());
    instrument->setParameter(kStrum, 0.6f);
    EXPECT_EQ(instrument->programs[3].values[8].real, 0.6f);
    EXPECT_EQ(instrument->programs[0].values[8].real, 0.15f);
    for (int outside : {128, -1}) {
        instrument->setProgram(outside);
        EXPECT_EQ(instrument->getProgram(), 3);
    }
}

TEST_F(Parameters, ProgramNamesKeep24Characters) {
    char name[] = "abcdefghijklmnopqrstuvwxyz1234"; // 30 characters
    instrument->setProgramName(name);
    char buffer[40];
    std::memset(buffer, 'x', sizeof buffer);
    instrument->getProgramName(buffer);
    EXPECT_STREQ(buffer, "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(buffer[25], 'x'); // 25 bytes written
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(instrument->getProgramNameIndexed(0, 0, buffer));
    EXPECT_STREQ(buffer, "abcdefghijklmnopqrstuvwx");
    EXPECT_TRUE(instrument->getProgramNameIndexed(7, 5, buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(instrument->getProgramNameIndexed(0, 127, buffer));
    std::strcpy(buffer, "kept");
    EXPECT_FALSE(instrument->getProgramNameIndexed(0, 128, buffer));
    EXPECT_FALSE(instrument->getProgramNameIndexed(0, -1, buffer));
    EXPECT_STREQ(buffer, "kept");
}

TEST_F(Parameters, HostValuesOfAnyKindAreStoredAsReceivedAndPlaySafely) {
    using testing_support::Recording;
    Recording source(40000, testing_support::rampFrame);
    SkarvoldeMaster& engine = *instrument->master;
    const float inf = std::numeric_limits<float>::infinity();
    const float bad[] = {std::nanf(""), inf, -inf, 1e30f, -1e30f, -5.7f, 3.0f, 1e-30f, -0.14285715f};
    for (float value : bad) {
        for (int index = 0; index < kParameterCount; ++index) {
            instrument->setParameter(index, value);
            const float stored = instrument->getParameter(index);
            if (!kParameters[index].whole) {
                EXPECT_EQ(std::memcmp(&stored, &value, sizeof value), 0) << index << " " << value;
            }
            char shown[64];
            instrument->getParameterDisplay(index, shown);
            EXPECT_LE(std::strlen(shown), 8u);
        }
        const int32_t whole = instrument->values[kParameters[kHammer].slot].whole;
        if (std::isnan(value)) {
            EXPECT_EQ(whole, 0);
        } else if (value >= 2147483648.0f) {
            EXPECT_EQ(whole, std::numeric_limits<int32_t>::max());
        } else if (value < -2147483648.0f) {
            EXPECT_EQ(whole, std::numeric_limits<int32_t>::min());
        } else {
            EXPECT_EQ(whole, static_cast<int32_t>(value));
        }
        int index = 0;
        for (int type : {kVoiceChordNote, kVoiceSoloNote, kVoiceMutedSoloNote, kVoiceHarmonic, kVoiceNoise}) {
            for (int state : {kVoicePlaying, kVoiceHandover, kVoiceRelease}) {
                if (index < kVoiceCount) {
                    GuitarVoice& v = testing_support::startVoice(engine, index++, type, 1, 60.0, &source);
                    v.state = state;
                    v.level = 1.0;
                }
            }
        }
        std::vector<float> left(700), right(700);
        float* outputs[2] = {left.data(), right.data()};
        instrument->lastActivityTick = os::tickCount();
        instrument->processReplacing(nullptr, outputs, 700);
        EXPECT_GE(instrument->roomDelay.writeIndex, 0);
        EXPECT_LT(instrument->roomDelay.writeIndex, kRoomLength);
        for (const GuitarVoice& v : engine.poly.voices) {
            EXPECT_TRUE(v.dynamicsPos >= 0.0 && v.dynamicsPos <= 9999.0);
            EXPECT_TRUE(v.attackPos >= 0.0 && v.attackPos <= 8999.0);
            EXPECT_TRUE(v.releasePos >= 0.0 && v.releasePos <= 9999.0);
        }
    }
}

TEST_F(Parameters, ValuesThatAreNotNumbersReachTheEngineAsZeroAndLeaveNoTrace) {
    using testing_support::Recording;
    Recording source(40000, testing_support::rampFrame);
    SkarvoldeMaster& engine = *instrument->master;
    const float nan = std::nanf("");
    for (int index : {kAttack, kLoFq, kHiFq, kLow, kMid, kHigh, kGain, kRelease}) {
        instrument->setParameter(index, nan);
    }
    EXPECT_TRUE(std::isnan(instrument->getParameter(kAttack))); // stored as received
    EXPECT_EQ(engine.attack, 0.0f);
    EXPECT_EQ(engine.poly.voices[7].shaper.tone, 0.0f);
    EXPECT_EQ(engine.equalizer->bands->midGain, 0.0);
    EXPECT_EQ(engine.release, 0.0);
    testing_support::startVoice(engine, 0, kVoiceMutedSoloNote, -1, 120.0, &source);
    std::vector<float> left(2000), right(2000);
    float* outputs[2] = {left.data(), right.data()};
    instrument->lastActivityTick = os::tickCount();
    instrument->processReplacing(nullptr, outputs, 2000);
    for (float sample : left) {
        ASSERT_TRUE(std::isfinite(sample));
    }
    EXPECT_TRUE(std::isfinite(engine.bassBooster.cap));
}

TEST_F(Parameters, ChangesFromAnotherThreadWhileBlocksRenderAndTheEngineIsRebuilt) {
    using testing_support::Recording;
    Recording source(40000, testing_support::rampFrame);
    std::atomic<bool> done{false};
    std::thread host([&] {
        int n = 0;
        while (!done.load()) {
            instrument->setParameter(n % kParameterCount, static_cast<float>(n % 100) / 100.0f);
            instrument->setParameter(100 + n % 5, 1.0f);
            ++n;
        }
    });
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    for (int block = 0; block < 200; ++block) {
        if (block % 50 == 0) {
            instrument->setSampleRate(block % 100 == 0 ? 48000.0f : 44100.0f);
            testing_support::startVoice(*instrument->master, 0, kVoiceMutedSoloNote, -1, 120.0, &source);
        }
        instrument->lastActivityTick = os::tickCount();
        instrument->processReplacing(nullptr, outputs, 256);
    }
    done = true;
    host.join();
    EXPECT_EQ(left, right);
}
