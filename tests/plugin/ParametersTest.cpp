/*
 * Plays the host towards an instrument: it sets parameters and programs, suspends, resumes and
 * rebuilds, then looks at where the values end up. A value set by the host goes into the
 * instrument's own values and the current program, is shown to the editor, and reaches the engine
 * with a later block or an engine rebuild. The first group of tests reads those places directly,
 * partly with voices started by hand. The second group renders the same notes on pairs of
 * instruments and compares the output sample by sample, which needs a stopped clock.
 */
#include "editor/Gui.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tests/support/TestVoices.h"
#include "tools/vsthost/EventList.h"

#include <algorithm>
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

// The least a host can answer: its version. Every other request gets 0, so the instruments here
// run without time information from the host.
intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

// The editor object with a memory of what the instrument sent it.
class RecordingGui : public Gui {
public:
    using Gui::Gui;
    // Does not call the base class, so a value is only noted down and no control is touched. The
    // vector keeps the order of arrival, which some tests compare.
    void setParameter(int index, float value) override { received.emplace_back(index, value); }
    std::vector<std::pair<int, float>> received;
};

// Each test starts with a fresh instrument that is already resumed; tests of the suspended state
// call suspend themselves.
class Parameters : public ::testing::Test {
protected:
    void SetUp() override {
        instrument = std::make_unique<SkarvoldeGuitar>(host);
        delete instrument->gui; // replaced by one that records; the instrument deletes its editor
        // The instrument owns this object; `editor` is only a second pointer to it, for reading
        // what was received.
        editor = new RecordingGui(instrument.get());
        instrument->gui = editor;
        instrument->resume();
    }

    std::string text(void (SkarvoldeGuitar::*get)(int32_t, char*), int index) {
        char buffer[64];
        // With the buffer full of x, an empty result proves that the getter wrote a terminator
        // itself. A getter that left the buffer alone would not pass for one that answers an empty
        // text.
        std::memset(buffer, 'x', sizeof buffer);
        (instrument.get()->*get)(index, buffer);
        return buffer;
    }
    std::string display(int index) { return text(&SkarvoldeGuitar::getParameterDisplay, index); }
    // An empty block: the engine takes the values changed since the last one.
    void nextBlock() { instrument->processReplacing(nullptr, nullptr, 0); }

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
    // Listed in the host's index order, which is not the order of the value slots. Release shows
    // its value as it is, the others a hundredfold: 0.85 gives 85 and 0.08 gives 8. A value of
    // zero shows as an empty text, as for Gain and the switches.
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
    // -1 and 16 lie just outside the table of 16. 100 and 106 lie in the range of the status
    // values, which have no name and cannot be read back either.
    for (int index : {-1, 16, 100, 106}) {
        EXPECT_EQ(text(&SkarvoldeGuitar::getParameterName, index), "") << index;
        EXPECT_EQ(text(&SkarvoldeGuitar::getParameterLabel, index), "") << index;
        EXPECT_EQ(display(index), "") << index;
        EXPECT_EQ(instrument->getParameter(index), 0.0f) << index;
    }
}

TEST_F(Parameters, SwitchKeepsTheWholeNumberWhileTheEditorGetsTheValueAsSent) {
    // A switch is stored as an integer with its fraction cut off, so 0.7 becomes 0 and is read
    // back as 0. The editor still gets 0.7.
    instrument->setParameter(kThirds, 0.7f);
    EXPECT_EQ(instrument->values[10].whole, 0);
    // Program 0 is the current one at the start, and a change is written into it as well as into
    // the live values.
    EXPECT_EQ(instrument->programs[0].values[10].whole, 0);
    EXPECT_EQ(instrument->getParameter(kThirds), 0.0f);
    ASSERT_EQ(editor->received.size(), 1u);
    EXPECT_EQ(editor->received[0], std::make_pair(10, 0.7f));
    instrument->setParameter(kThirds, 1.0f);
    EXPECT_EQ(display(kThirds), "1");
}

TEST_F(Parameters, GainGoesToSlotFourAndToTheEngineAtTheNextBlock) {
    instrument->setParameter(kGain, 0.5f);
    // The host's index and the storage slot differ: Gain is index 7 in the host's list but lives
    // in slot 4. Code that reads `values` needs the slot, getParameter the index.
    EXPECT_EQ(instrument->values[4].real, 0.5f);
    EXPECT_EQ(instrument->programs[0].values[4].real, 0.5f);
    EXPECT_EQ(instrument->master->gain, 0.0f) << "only the audio thread writes into the engine";
    nextBlock();
    EXPECT_EQ(instrument->master->gain, 0.5f);
    EXPECT_EQ(instrument->getParameter(kGain), 0.5f);
    EXPECT_EQ(display(kGain), "50");
}

// Only Hi FQ is changed, yet all the values below must arrive. Those still at their defaults show
// that the push is a whole set, not the single change.
TEST_F(Parameters, EveryAcceptedChangePushesAllEngineValues) {
    SkarvoldeMaster& engine = *instrument->master;
    instrument->setParameter(kHiFq, 0.3f);
    nextBlock();
    // The engine keeps this one as a double made from a float. 0.42f widened is not equal to the
    // double 0.42, so the expected value has to take the same way.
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
    // Each voice's shaper has its own copy of the three tone values, so a push has to reach every
    // voice and not just the engine's fields.
    for (const GuitarVoice& voice : engine.poly.voices) {
        EXPECT_EQ(voice.shaper.tone, 0.08f);
        EXPECT_EQ(voice.shaper.loFq, 0.22f);
        EXPECT_EQ(voice.shaper.hiFq, 0.3f);
    }
}

TEST_F(Parameters, OtherIndicesStoreNothingButStillPush) {
    ParameterValue before[kParameterCount];
    // Bytes are compared because a slot may hold a float or an integer; this way no slot has to be
    // read as the right kind.
    std::memcpy(before, instrument->values, sizeof before);
    for (int index : {106, 108, 44, -1, 16, 99, 105}) {
        // A marker: the engine's release is spoiled on purpose, and only a new push can bring 0.42
        // back. Resetting it in each round shows that every one of these indices causes a push of
        // its own.
        instrument->master->release = 0.0;
        instrument->setParameter(index, 1.0f);
        nextBlock();
        EXPECT_EQ(std::memcmp(before, instrument->values, sizeof before), 0) << index;
        EXPECT_EQ(instrument->master->release, static_cast<double>(0.42f)) << index;
    }
    EXPECT_TRUE(editor->received.empty());
    // 100 to 104 are the status values the editor accepts. They reach it unrounded, 57.9 included,
    // but change none of the stored values. The seven indices before them reached neither.
    for (int index = 100; index <= 104; ++index) {
        instrument->setParameter(index, 57.9f);
    }
    ASSERT_EQ(editor->received.size(), 5u);
    EXPECT_EQ(editor->received[4], std::make_pair(104, 57.9f));
    EXPECT_EQ(std::memcmp(before, instrument->values, sizeof before), 0);
}

TEST_F(Parameters, ParametersSetWhileSuspendedAreKeptAndPlayFromTheResume) {
    instrument->suspend();
    instrument->setParameter(kGain, 0.75f);
    instrument->setParameter(kRoom, 0.5f);
    instrument->setParameter(kHigh, 0.25f);
    // Covers the accepted status values 100 to 104 and the indices after them. The exact list
    // compared below would show any that got through.
    for (int status = 100; status <= 111; ++status) {
        instrument->setParameter(status, 1.0f);
    }
    EXPECT_EQ(instrument->getParameter(kGain), 0.75f);
    EXPECT_EQ(instrument->getParameter(kRoom), 0.5f);
    // Looked up through the table, since the slot of a parameter need not be its index.
    EXPECT_EQ(instrument->programs[0].values[kParameters[kHigh].slot].real, 0.25f);
    EXPECT_EQ(display(kGain), "75");
    EXPECT_EQ(display(kRoom), "50");
    // The changes of real parameters still reach the editor while suspended, in the order they
    // were set.
    const std::vector<std::pair<int, float>> shown = {{kGain, 0.75f}, {kRoom, 0.5f}, {kHigh, 0.25f}};
    EXPECT_EQ(editor->received, shown) << "no status value while suspended";
    // Nothing was rendered since the changes, so the engine can only get them from the resume or
    // from the first block after it.
    instrument->resume();
    nextBlock();
    EXPECT_EQ(instrument->master->gain, 0.75f);
    EXPECT_EQ(instrument->master->equalizer->bands->highGain, 0.25);
}

TEST_F(Parameters, ProgramSetWhileSuspendedIsKept) {
    // Written straight into a program that is not current. The live values stay as they were until
    // setProgram copies them.
    instrument->programs[3].values[kParameters[kRelease].slot].real = 0.9f;
    instrument->suspend();
    instrument->setProgram(3);
    EXPECT_EQ(instrument->getProgram(), 3);
    EXPECT_EQ(instrument->getParameter(kRelease), 0.9f);
    instrument->resume();
    nextBlock();
    EXPECT_EQ(instrument->master->release, static_cast<double>(0.9f));
}

TEST_F(Parameters, SetProgramCopiesItsValuesAndPushes) {
    instrument->programs[3].values[kParameters[kRelease].slot].real = 0.9f;
    instrument->programs[3].values[kParameters[kHammer].slot].whole = 1;
    instrument->setProgram(3);
    EXPECT_EQ(instrument->getProgram(), 3);
    EXPECT_EQ(instrument->getParameter(kRelease), 0.9f);
    EXPECT_EQ(instrument->getParameter(kHammer), 1.0f);
    nextBlock();
    EXPECT_EQ(instrument->master->release, static_cast<double>(0.9f));
    // A program change sends the editor no parameter values, although release and hammer have
    // changed.
    EXPECT_TRUE(editor->received.empty());
    instrument->setParameter(kStrum, 0.6f);
    // Program 3 is now the one that takes the edits; program 0 keeps its default in the same slot.
    // If the current program did not follow setProgram, the edit would land in the wrong one.
    EXPECT_EQ(instrument->programs[3].values[8].real, 0.6f);
    EXPECT_EQ(instrument->programs[0].values[8].real, 0.15f);
    // The programs are 0 to 127. A number just outside leaves the current program as it is rather
    // than moving to the nearest valid one.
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
    // 24 letters, a to x, then the terminator in byte 24. Byte 25 must still be the filler, which
    // shows that nothing is written past the terminator.
    instrument->getProgramName(buffer);
    EXPECT_STREQ(buffer, "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(buffer[25], 'x'); // 25 bytes written
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(instrument->getProgramNameIndexed(0, 0, buffer));
    EXPECT_STREQ(buffer, "abcdefghijklmnopqrstuvwx");
    // The first argument makes no difference to the answer: 7 is accepted like 0. Program 5 was
    // never named, so its name is empty.
    EXPECT_TRUE(instrument->getProgramNameIndexed(7, 5, buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(instrument->getProgramNameIndexed(0, 127, buffer));
    // A text to recognise: a refused index must answer false and also leave the caller's buffer
    // untouched.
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
    // Not a number, both infinities, values beyond the int range, values outside 0 to 1 that still
    // fit an int, and tiny or negative fractions. Each is set on all parameters together before a
    // block is rendered.
    const float bad[] = {std::nanf(""), inf, -inf, 1e30f, -1e30f, -5.7f, 3.0f, 1e-30f, -0.14285715f};
    for (float value : bad) {
        for (int index = 0; index < kParameterCount; ++index) {
            instrument->setParameter(index, value);
            const float stored = instrument->getParameter(index);
            if (!kParameters[index].whole) {
                // Compared as bytes, because NaN is not equal to itself. Switches are left out
                // here, as they keep an integer; Hammer stands for them below.
                EXPECT_EQ(std::memcmp(&stored, &value, sizeof value), 0) << index << " " << value;
            }
            char shown[64];
            instrument->getParameterDisplay(index, shown);
            EXPECT_LE(std::strlen(shown), 8u);
        }
        const int32_t whole = instrument->values[kParameters[kHammer].slot].whole;
        // The order of the branches matters: a cast of NaN or of an out-of-range float to int is
        // undefined, so those cases are taken first and the cast sees only values that fit.
        // 2147483648 is one more than the largest int, hence >=, while -2147483648 is itself a
        // valid int, hence <. For example, -5.7 gives -5 and 1e30 the largest int.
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
        // Five voice types in three states give 15 combinations, one voice each as far as there
        // are voices, so that the odd values pass through the different ways a voice is rendered.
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
        // The voices were started by hand and not by a note from the host, so the activity time is
        // set by hand too.
        instrument->lastActivityTick = os::tickCount();
        instrument->processReplacing(nullptr, outputs, 700);
        EXPECT_GE(instrument->roomDelay.writeIndex, 0);
        EXPECT_LT(instrument->roomDelay.writeIndex, kRoomLength);
        for (const GuitarVoice& v : engine.poly.voices) {
            // Written as two comparisons in one condition, so a position that became NaN fails as
            // well: both comparisons are then false.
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
    nextBlock();
    // The stored value and the engine's value part here: the host reads back the NaN it sent,
    // while the engine gets 0.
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
        // An ASSERT, so that one bad sample ends the test instead of filling the log with up to
        // 2000 failures.
        ASSERT_TRUE(std::isfinite(sample));
    }
    // Looked at after the block, as a NaN in a value carried from sample to sample would stay
    // there: arithmetic on NaN gives NaN again.
    EXPECT_TRUE(std::isfinite(engine.bassBooster.cap));
}

TEST_F(Parameters, ChangesFromAnotherThreadWhileBlocksRenderAndTheEngineIsRebuilt) {
    using testing_support::Recording;
    Recording source(40000, testing_support::rampFrame);
    std::atomic<bool> done{false};
    std::thread host([&] {
        int n = 0;
        while (!done.load()) {
            // Runs through all parameters with values from 0.00 to 0.99; n = 37, for example, sets
            // index 5 to 0.37. The line after it adds the status values 100 to 104.
            instrument->setParameter(n % kParameterCount, static_cast<float>(n % 100) / 100.0f);
            instrument->setParameter(100 + n % 5, 1.0f);
            ++n;
        }
    });
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    for (int block = 0; block < 200; ++block) {
        // Blocks 0, 50, 100 and 150 change the rate, to 48000 and 44100 in turn, while the other
        // thread goes on setting values.
        if (block % 50 == 0) {
            instrument->setSampleRate(block % 100 == 0 ? 48000.0f : 44100.0f);
            // The engine is fetched through the instrument each time, not kept in a reference:
            // setSampleRate has just replaced it, and the voice of the old engine went with it.
            testing_support::startVoice(*instrument->master, 0, kVoiceMutedSoloNote, -1, 120.0, &source);
        }
        instrument->lastActivityTick = os::tickCount();
        instrument->processReplacing(nullptr, outputs, 256);
    }
    done = true;
    // Joined before the test ends, since the thread uses `done` and the instrument until it has
    // stopped.
    host.join();
    // How the two threads interleave differs from run to run, so the sound itself cannot be
    // predicted. The two channels of the last block must still be equal.
    EXPECT_EQ(left, right);
}

namespace {

// A resumed instrument on a fixed clock whose every string and palm record plays the test's own
// recording, and a few bars of notes for it: a held note, a legato step up (hammer-on and glide),
// a chord with a third above it, a palm noise and releases.
class Player {
public:
    // setSampleRate rebuilds the engine even at an unchanged rate. Skipping it at the default rate
    // keeps the engine the instrument was created with, so tests can tell a new engine from a
    // rebuilt one.
    explicit Player(float rate = 44100.0f) : instrument(std::make_unique<SkarvoldeGuitar>(host)) {
        instrument->resume();
        if (rate != instrument->getSampleRate()) {
            instrument->setSampleRate(rate);
        }
    }
    // `source` is declared last and so destroyed first. Without this call the records would still
    // point at its freed frames while the instrument is taken down.
    ~Player() { releaseHeads(); }

    // The notes, then blocks of 256 samples until `frames` are rendered.
    std::vector<float> play(int frames) {
        // Done here, for the engine present now: records of an engine that was replaced in the
        // meantime would have lost their heads.
        attachHeads();
        struct Note {
            int time;
            uint8_t status;
            uint8_t key;
            uint8_t velocity;
        };
        // Times are in samples from the start. 64 is held when 66 comes, two semitones up; 40 and
        // 44 are the chord; 19 is the palm noise and gets no note-off.
        static const Note kNotes[] = {{0, 0x90, 64, 100},    {300, 0x90, 66, 110},  {1500, 0x80, 66, 0},
                                      {1501, 0x80, 64, 0},   {2000, 0x90, 40, 120}, {2100, 0x90, 44, 90},
                                      {3000, 0x90, 19, 100}, {3600, 0x80, 40, 0},   {3601, 0x80, 44, 0}};
        std::vector<float> out;
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        // Whole blocks only, so a length that is no multiple of 256 is rounded up. The tests ask
        // for 6144 and 8192, which are 24 and 32 blocks.
        for (int time = 0; time < frames; time += 256) {
            host::EventList due;
            for (const Note& note : kNotes) {
                // The window includes its start but not its end, so a note falls into exactly one
                // block. The note at 300 goes into the block from 256, at offset 44.
                if (note.time >= time && note.time < time + 256) {
                    due.add(note.status, note.key, note.velocity, note.time - time);
                }
            }
            // Sent before the block is rendered, since the offsets count from the start of the
            // block that follows.
            instrument->processEvents(due.list());
            instrument->processReplacing(nullptr, outputs, 256);
            out.insert(out.end(), left.begin(), left.end());
        }
        return out;
    }

    std::unique_ptr<SkarvoldeGuitar> instrument;

private:
    void attachHeads() {
        for (GuitarSample& record : instrument->master->samples) {
            record.head = source.head.data();
            record.headFrames = static_cast<int>(source.head.size());
            record.headMissing = 0;
        }
    }
    // The heads belong to the test.
    void releaseHeads() {
        for (GuitarSample& record : instrument->master->samples) {
            record.head = nullptr;
            record.headFrames = 0;
        }
    }

    testing_support::Recording source{60000, testing_support::rampFrame};
};

// Instruments on a fixed clock, so that their notes draw the same velocities and delays.
class ParameterSound : public ::testing::Test {
protected:
    // Installed before a test creates its players, so both instruments of a pair see the same time
    // from their construction on.
    void SetUp() override { os::installFakeClock(5000); }
    void TearDown() override { os::removeFakeClock(); }
};

// The values an engine holds, as it got them from the instrument.
void expectEngineHolds(SkarvoldeGuitar& instrument, const float (&expected)[kParameterCount]) {
    // Taken from the instrument at each call, because a rate change between two calls puts another
    // engine there.
    const SkarvoldeMaster& engine = *instrument.master;
    EXPECT_EQ(engine.release, static_cast<double>(expected[kRelease]));
    EXPECT_EQ(engine.strum, static_cast<double>(expected[kStrum]));
    EXPECT_EQ(engine.portamento, static_cast<double>(expected[kPortamentoTime]));
    EXPECT_EQ(engine.equalizer->bands->lowGain, static_cast<double>(expected[kLow]));
    EXPECT_EQ(engine.equalizer->bands->midGain, static_cast<double>(expected[kMid]));
    EXPECT_EQ(engine.equalizer->bands->highGain, static_cast<double>(expected[kHigh]));
    EXPECT_EQ(engine.gain, expected[kGain]);
    EXPECT_EQ(engine.attack, expected[kAttack]);
    EXPECT_EQ(engine.loFq, expected[kLoFq]);
    EXPECT_EQ(engine.hiFq, expected[kHiFq]);
    for (const GuitarVoice& voice : engine.poly.voices) {
        EXPECT_EQ(voice.shaper.tone, expected[kAttack]);
        EXPECT_EQ(voice.shaper.loFq, expected[kLoFq]);
        EXPECT_EQ(voice.shaper.hiFq, expected[kHiFq]);
    }
}

} // namespace

TEST_F(ParameterSound, EveryEngineHoldsTheInstrumentsValuesBeforeItRenders) {
    const float defaults[kParameterCount] = {0.42f, 1.0f,  0.85f, 1.0f, 0.08f, 0.22f, 0.2f, 0.0f,
                                             0.15f, 0.35f, 0.0f,  0.0f, 0.0f,  0.1f,  0.1f, 0.4f};
    Player player;
    SkarvoldeGuitar* fresh = player.instrument.get();
    {
        SCOPED_TRACE("new instance");
        // No block has been rendered yet, so the values must be in the engine from the creation or
        // the resume.
        expectEngineHolds(*fresh, defaults);
    }
    float changed[kParameterCount];
    std::memcpy(changed, defaults, sizeof changed);
    changed[kRelease] = 0.9f;
    changed[kMid] = 0.3f;
    changed[kHiFq] = 0.7f;
    // No block follows these changes, so the engine at hand need not have them yet. The rebuilds
    // below must take them from the instrument's stored values.
    for (int index : {kRelease, kMid, kHiFq}) {
        fresh->setParameter(index, changed[index]);
    }
    for (float rate : {48000.0f, 44100.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        fresh->setSampleRate(rate);
        expectEngineHolds(*fresh, changed);
    }
}

TEST_F(ParameterSound, ANewOrRebuiltEngineReleasesAtTheInstrumentsRelease) {
    // The release tail of a fresh instance and of one rebuilt at another rate sounds as the same
    // instance with Release set to its own value by hand.
    for (float rate : {44100.0f, 48000.0f}) {
        SCOPED_TRACE(rate);
        Player untouched(rate);
        Player touched(rate);
        // Leaves the stored value as it was; what it adds is the push into the engine. If the
        // engine already held the right release, this makes no difference to the sound.
        touched.instrument->setParameter(kRelease, touched.instrument->getParameter(kRelease));
        const std::vector<float> played = untouched.play(8192);
        const auto loudest = [](const std::vector<float>& out, std::size_t from) {
            float peak = 0.0f;
            for (std::size_t i = from; i < out.size(); ++i) {
                peak = std::max(peak, std::fabs(out[i]));
            }
            return peak;
        };
        // Guards the comparison below, which two silent tails would pass too. The last note-offs
        // come at samples 3600 and 3601, so sample 7000 is well after them.
        ASSERT_GT(loudest(played, 7000), 1e-4f) << "the tail still sounds";
        EXPECT_EQ(played, touched.play(8192));
    }
}

TEST_F(ParameterSound, ValuesBeyondTheRangeSoundAsItsNearestEndAndAreStoredAsReceived) {
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {10.0f, 1000.0f, 1e30f, -5.0f, inf, -inf, std::nanf("")};
    for (int index = 0; index < kParameterCount; ++index) {
        for (float value : values) {
            SCOPED_TRACE(testing::Message() << "index " << index << " value " << value);
            // A fresh pair for every index and value, so that no note or value is left over from
            // the round before and the two differ only in the one parameter.
            Player hostile;
            Player held;
            hostile.instrument->setParameter(index, value);
            const float stored = hostile.instrument->getParameter(index);
            if (!kParameters[index].whole) {
                EXPECT_EQ(std::memcmp(&stored, &value, sizeof value), 0);
            }
            // Works from the stored value, so a switch is limited after its fraction is cut: 10 is
            // stored as 10 and held to 1. NaN needs its own case because clamp hands it back
            // unchanged; its counterpart is 0.
            held.instrument->setParameter(index, std::isnan(stored) ? 0.0f : std::clamp(stored, 0.0f, 1.0f));
            // Exact equality of all samples. It also rules out NaN in the output, which would not
            // equal even itself.
            EXPECT_EQ(hostile.play(6144), held.play(6144));
        }
    }
}
