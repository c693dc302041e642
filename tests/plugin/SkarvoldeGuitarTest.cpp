/*
 * Exercises the plug-in instrument through its host-facing calls and through its own members: what
 * a new instance holds, what it tells the host, and what survives a change of sample rate. The
 * central rule is one of ownership. The instrument owns the playing state and the engine only
 * points to it, so an engine can be replaced at any time while the state stays. Notes take the
 * path a host would use: processEvents hands them over and the next processReplacing block makes
 * the engine act on them. For that reason the tests render a short block after each event before
 * they look at the engine.
 */
#include "plugin/SkarvoldeGuitar.h"

#include "editor/Gui.h"
#include "engine/SampleLibrary.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"
#include "tests/support/TestVoices.h"
#include "tools/vsthost/EventList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Stands in for the host. It gives a real answer to the version query alone, and 0 to every other
// opcode.
intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

std::unique_ptr<SkarvoldeGuitar> makeInstrument() {
    return std::make_unique<SkarvoldeGuitar>(host);
}

// Renders one block into buffers that start non-zero and answers whether both came back silent.
bool blockIsSilent(SkarvoldeGuitar& instrument, int frames) {
    // Starting at 1.0 catches a block that was never written: samples left alone would not count
    // as silence. Several tests call this only to run the engine for some frames and ignore the
    // answer.
    std::vector<float> left(frames, 1.0f);
    std::vector<float> right(frames, 1.0f);
    float* outputs[2] = {left.data(), right.data()};
    instrument.processReplacing(nullptr, outputs, frames);
    for (int i = 0; i < frames; ++i) {
        if (left[i] != 0.0f || right[i] != 0.0f) {
            return false;
        }
    }
    return true;
}

// Writes the text into a buffer filled with a marker and answers how many bytes changed.
template <typename Getter> int bytesWritten(Getter get, const char* expected) {
    char buffer[128];
    // The marker 0x5A is also the letter Z, which occurs in some of the expected texts. Such a
    // letter looks unchanged, but this does no harm, because only the position of the last changed
    // byte counts and a zero follows the text.
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_TRUE(get(buffer));
    EXPECT_STREQ(buffer, expected);
    // One past the last byte that differs from the marker, so unchanged-looking bytes before it
    // are included in the count.
    int last = 0;
    for (int i = 0; i < static_cast<int>(sizeof buffer); ++i) {
        if (buffer[i] != 0x5A) {
            last = i + 1;
        }
    }
    // Everything from the terminator up to the last written byte must be zero, which shows that
    // the getter pads its field. A 16-character name with an answer of 33 means 17 zero bytes
    // after the text.
    for (int i = static_cast<int>(std::strlen(expected)); i < last; ++i) {
        EXPECT_EQ(buffer[i], 0) << i;
    }
    return last;
}

} // namespace

TEST(SkarvoldeGuitar, FreshInstanceIsSuspendedWithEngineQueueAndDefaults) {
    auto instrument = makeInstrument();
    EXPECT_TRUE(instrument->suspended);
    ASSERT_NE(instrument->master, nullptr);
    EXPECT_FALSE(instrument->masterMissing);
    EXPECT_EQ(instrument->master->sampleRate, 44100.0f);
    // The engine refers to the instrument's own state and keeps no copy; the rebuild tests below
    // depend on this.
    EXPECT_EQ(instrument->master->state, &instrument->state);
    EXPECT_TRUE(instrument->noteQueue.empty());
    EXPECT_GE(instrument->noteQueue.capacity(), 1024); // a host's busiest block, and more
    ASSERT_NE(instrument->gui, nullptr);
    EXPECT_FALSE(instrument->guiMissing);
    EXPECT_FALSE(instrument->gui->isOpen());
    EXPECT_TRUE(instrument->gui->soundActive);
    EXPECT_EQ(instrument->getEditor(), instrument->gui);
    EXPECT_EQ(instrument->getProgram(), 0);
    // The sixteen slots are not of one kind: 0 to 9 and 13 to 15 are read as real numbers, 10 to
    // 12 as whole ones. The comparison is exact, so a default must be the very same float.
    const float slotDefaults[] = {0.42f, 1.0f, 0.85f, 1.0f, 0.0f, 0.08f, 0.22f, 0.2f, 0.15f, 0.35f};
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(instrument->values[slot].real, slotDefaults[slot]) << slot;
    }
    for (int slot = 10; slot < 13; ++slot) {
        EXPECT_EQ(instrument->values[slot].whole, 0) << slot;
    }
    EXPECT_EQ(instrument->values[13].real, 0.1f);
    EXPECT_EQ(instrument->values[14].real, 0.1f);
    EXPECT_EQ(instrument->values[15].real, 0.4f);
    EXPECT_EQ(instrument->state.fret, 5);
    EXPECT_EQ(instrument->state.alternation, 1);
    EXPECT_EQ(instrument->state.rockFilter, 1);
    EXPECT_EQ(instrument->state.melodyFilter, 1);
    EXPECT_FALSE(instrument->state.positionMode);
}

TEST(SkarvoldeGuitar, HostSeesItsIdentityAndChannels) {
    auto instrument = makeInstrument();
    AEffect* record = instrument->getAeffect();
    EXPECT_EQ(record->uniqueID, 0x722A7133);
    EXPECT_EQ(record->numInputs, 0);
    EXPECT_EQ(record->numOutputs, 2);
    EXPECT_EQ(record->numParams, 16);
    EXPECT_EQ(record->numPrograms, 0);
    // Masked to the two flags in question, so that other flags in the record do not affect the
    // result.
    EXPECT_EQ(record->flags & (vst::kFlagIsSynth | vst::kFlagCanReplacing),
              vst::kFlagIsSynth | vst::kFlagCanReplacing);
#ifdef _WIN32
    EXPECT_EQ(record->flags & vst::kFlagHasEditor, vst::kFlagHasEditor);
#else
    EXPECT_EQ(record->flags & vst::kFlagHasEditor, 0) << "the Linux plug-in shows no editor";
#endif
    EXPECT_EQ(instrument->getVendorVersion(), 112);
    EXPECT_EQ(bytesWritten([&](char* b) { return instrument->getEffectName(b); }, "Skarvolde R Z112"), 33);
    EXPECT_EQ(bytesWritten([&](char* b) { return instrument->getVendorString(b); }, "Vantmoor Software"), 65);
    EXPECT_EQ(
        bytesWritten([&](char* b) { return instrument->getProductString(b); }, "ZOZu Zadudare Dizovi Rozor"),
        65);
}

TEST(SkarvoldeGuitar, CanDoAnswersExactTexts) {
    auto instrument = makeInstrument();
    struct Case {
        const char* text;
        int32_t answer;
    };
    // The match is on the whole text: a capital first letter or a trailing space is enough for -1,
    // and so is the empty text.
    const Case cases[] = {{"receiveVstEvents", 1},
                          {"receiveVstMidiEvent", 1},
                          {"midiProgramNames", 1},
                          {"receiveVstTimeInfo", -1},
                          {"ReceiveVstEvents", -1},
                          {"receiveVstEvents ", -1},
                          {"", -1}};
    for (const Case& c : cases) {
        // A writable copy of the literal. The + 1 takes the terminator along, so the empty text
        // becomes a single zero byte and not an empty vector.
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        EXPECT_EQ(instrument->canDo(text.data()), c.answer) << c.text;
    }
}

TEST(SkarvoldeGuitar, SuspendAndResumeFlipOnlyTheFlag) {
    auto instrument = makeInstrument();
    SkarvoldeMaster* engine = instrument->master;
    instrument->resume();
    EXPECT_FALSE(instrument->suspended);
    instrument->suspend();
    EXPECT_TRUE(instrument->suspended);
    // Neither call may rebuild the engine; setSampleRate does that.
    EXPECT_EQ(instrument->master, engine);
}

TEST(SkarvoldeGuitar, BlocksBeforeTheFirstResumeAreSilent) {
    auto instrument = makeInstrument();
    EXPECT_TRUE(blockIsSilent(*instrument, 512));
    EXPECT_TRUE(blockIsSilent(*instrument, 1));
}

TEST(SkarvoldeGuitar, SetSampleRateRebuildsTheEngineAtEveryCall) {
    auto instrument = makeInstrument();
    instrument->state.articulation = 3;
    // Serves as a mark on the present engine: a new one starts with a bend of 0, so the value is
    // lost exactly when the engine is replaced.
    instrument->master->pitchBend = 0.2f;
    instrument->setSampleRate(44100.0f);
    ASSERT_NE(instrument->master, nullptr);
    EXPECT_EQ(instrument->master->pitchBend, 0.0f); // a new engine, although the rate is unchanged
    EXPECT_EQ(instrument->master->sampleRate, 44100.0f);
    instrument->master->pitchBend = 0.2f;
    instrument->setSampleRate(48000.0f);
    EXPECT_EQ(instrument->master->pitchBend, 0.0f);
    EXPECT_EQ(instrument->master->sampleRate, 48000.0f);
    // 44100 / 48000 = 0.91875.
    EXPECT_FLOAT_EQ(instrument->master->rateRatio, 0.91875f);
    EXPECT_EQ(instrument->getSampleRate(), 48000.0f);
    EXPECT_EQ(instrument->state.articulation, 3); // the keyswitch state survives
    EXPECT_EQ(instrument->master->state, &instrument->state);
    EXPECT_FALSE(instrument->masterMissing);
}

// After each kind of keyswitch an engine rebuilt at 48000 Hz plays the next note as one built at
// 48000 Hz before the keyswitch does: the playing state is the instrument's, not the engine's.
TEST(SkarvoldeGuitar, ARebuiltEngineStartsWithThePlayingState) {
    struct Key {
        uint8_t note;
        uint8_t velocity;
    };
    struct Case {
        const char* kind;
        std::vector<Key> keys;
        uint8_t probe;
    };
    // Each case gives the keys that change the playing state, then a probe note whose voices
    // reveal that state. The probe differs between cases because the keys it must react to differ.
    const Case cases[] = {
        {"articulation", {{14, 100}}, 28},
        {"root string", {{18, 30}}, 28},
        {"strum direction", {{22, 100}}, 28},
        {"strum direction, alternating", {{23, 100}, {28, 100}, {28, 0}}, 31},
        {"hand position", {{48, 100}}, 69},
        {"hand position, fingered", {{63, 100}, {57, 100}}, 66},
        {"solo mode", {{61, 100}}, 70},
        {"position mode", {{63, 100}}, 80},
        {"position mode off", {{63, 100}, {59, 100}}, 80},
    };
    os::installFakeClock(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<SkarvoldeGuitar> pair[2] = {makeInstrument(), makeInstrument()};
        // Both instruments are rebuilt once at 48000 Hz and get the same keys. The first is
        // rebuilt before the keys and serves as the reference, the second after them, so any
        // difference comes from state lost in the rebuild.
        for (int k = 0; k < 2; ++k) {
            SkarvoldeGuitar& instrument = *pair[k];
            const bool rebuiltAfterTheKeys = k == 1;
            instrument.resume();
            // Set to zero on both instruments, since start delays and pitch ratios are compared
            // exactly further down.
            instrument.setParameter(kHuman, 0.0f);
            if (!rebuiltAfterTheKeys) {
                instrument.setSampleRate(48000.0f);
            }
            for (const Key& key : c.keys) {
                host::EventList events;
                // Sent as a note-on in each case. Velocity 0, as in {28, 0}, is by MIDI convention
                // the release of that key.
                events.add(0x90, key.note, key.velocity);
                instrument.processEvents(events.list());
                blockIsSilent(instrument, 64);
            }
            if (rebuiltAfterTheKeys) {
                instrument.setSampleRate(48000.0f);
            }
            const PolyPhonyMaster& hand = instrument.master->poly;
            // Holds for the rebuilt engine too, which has seen none of the keys: it can only have
            // its hand position from the state.
            EXPECT_EQ(hand.handPosition[1], instrument.state.fret);
            host::EventList probe;
            probe.add(0x90, c.probe, 100);
            instrument.processEvents(probe.list());
            blockIsSilent(instrument, 64);
        }
        SkarvoldeMaster& before = *pair[0]->master;
        SkarvoldeMaster& after = *pair[1]->master;
        EXPECT_EQ(after.poly.handPosition[0], before.poly.handPosition[0]);
        EXPECT_EQ(after.poly.handPosition[1], before.poly.handPosition[1]);
        // The voices of the probe, in the order they started; voices still releasing notes of the
        // keys before are not compared.
        const auto probeVoices = [&](const SkarvoldeMaster& engine) {
            std::vector<const GuitarVoice*> voices;
            for (const GuitarVoice& v : engine.poly.voices) {
                if (v.active != 0 && v.note == c.probe) {
                    voices.push_back(&v);
                }
            }
            return voices;
        };
        // Each engine has its own note table, so addresses cannot be compared between the two. The
        // offset from the start of the table can; -1 stands for a voice without a note.
        const auto place = [](const SkarvoldeMaster& engine, const GuitarVoice& voice) {
            return voice.guitarNote == nullptr
                       ? -1
                       : static_cast<int>(voice.guitarNote - &engine.guitarNotes[0][0]);
        };
        const std::vector<const GuitarVoice*> meant = probeVoices(before);
        const std::vector<const GuitarVoice*> got = probeVoices(after);
        // Without this, two engines that both stayed mute would pass as equal. The size check
        // after it keeps the indexing in the loop within both lists.
        ASSERT_FALSE(meant.empty());
        ASSERT_EQ(got.size(), meant.size());
        for (std::size_t v = 0; v < got.size(); ++v) {
            EXPECT_EQ(got[v]->type, meant[v]->type) << v;
            EXPECT_EQ(got[v]->take, meant[v]->take) << v;
            EXPECT_EQ(got[v]->startDelay, meant[v]->startDelay) << v;
            EXPECT_EQ(got[v]->pitchRatio, meant[v]->pitchRatio) << v;
            EXPECT_EQ(place(after, *got[v]), place(before, *meant[v])) << v;
        }
    }
    os::removeFakeClock();
}

TEST(SkarvoldeGuitar, AfterFret0AndARebuildNote69OpensAString5Recording) {
    os::installFakeClock(1000);
    auto instrument = makeInstrument();
    instrument->resume();
    host::EventList fret0;
    fret0.add(0x90, 48, 100);
    instrument->processEvents(fret0.list());
    blockIsSilent(*instrument, 64);
    instrument->setSampleRate(44100.0f);
    // Key 48 moved the hand from the default fret 5 to fret 0, and the rebuild has to leave it
    // there. The recording chosen for note 69 then shows that the new engine really plays from
    // that position.
    EXPECT_EQ(instrument->state.fret, 0);
    host::EventList note;
    note.add(0x90, 69, 100);
    instrument->processEvents(note.list());
    blockIsSilent(*instrument, 64);
    const GuitarVoice& voice = instrument->master->poly.voices[0];
    // Stops the test if voice 0 is not the probe's, before its note and take are used to look up
    // the file name.
    ASSERT_EQ(voice.note, 69);
    EXPECT_STREQ(mFiles[voice.guitarNote->samples[voice.take]->index], "O_A05_");
    os::removeFakeClock();
}

// Whichever instance goes first, the other must still render. Its block is silent because it was
// never resumed.
TEST(SkarvoldeGuitar, TwoInstancesOwnTheirEnginesAndGoInEitherOrder) {
    for (bool firstGoesFirst : {true, false}) {
        auto first = makeInstrument();
        auto second = makeInstrument();
        EXPECT_NE(first->master, second->master);
        EXPECT_NE(first->gui, second->gui);
        if (firstGoesFirst) {
            first.reset();
            EXPECT_TRUE(blockIsSilent(*second, 64));
        } else {
            second.reset();
            EXPECT_TRUE(blockIsSilent(*first, 64));
        }
    }
}

// With no callback the record keeps a uniqueID of 0, yet the engine is still built and the
// instance starts suspended as usual.
TEST(SkarvoldeGuitar, WithoutHostCallbackNothingIsDeclared) {
    SkarvoldeGuitar instrument(nullptr);
    EXPECT_EQ(instrument.getAeffect()->uniqueID, 0);
    EXPECT_NE(instrument.master, nullptr);
    EXPECT_TRUE(instrument.suspended);
}

// A refused rate keeps the engine and its rate, and the instrument is silent (played at the
// host's rate it would sound at another pitch) until a rate is accepted again.
TEST(SkarvoldeGuitar, RatesOutsideTheAcceptedRangeAreRefusedAndSilentUntilTheNextAcceptedRate) {
    struct Case {
        float rate;
        bool accepted;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The accepted range runs from 8000 to 384000 with both ends included; 7999 and 384001 lie
    // just outside. NaN needs its own case because it compares false with any bound, so a test for
    // "too low or too high" alone would let it pass. 1e-40 is a positive number, but below the
    // smallest normal float.
    const Case cases[] = {{0.0f, false},     {-44100.0f, false}, {std::nanf(""), false}, {inf, false},
                          {-inf, false},     {1e30f, false},     {1e-40f, false},        {7999.0f, false},
                          {8000.0f, true},   {11025.0f, true},   {22049.0f, true},       {384000.0f, true},
                          {384001.0f, false}};
    os::installFakeClock(1000);
    // Declared outside the loop because the voices are given its address, so it has to outlive the
    // instruments that play it.
    testing_support::Recording source(40000, testing_support::rampFrame);
    auto blockOf = [](SkarvoldeGuitar& instrument) {
        std::vector<float> left(1024), right(1024);
        float* channels[2] = {left.data(), right.data()};
        instrument.processReplacing(nullptr, channels, 1024);
        return left;
    };
    auto sounds = [](const std::vector<float>& block) {
        return std::any_of(block.begin(), block.end(), [](float x) { return x != 0.0f; });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // Two instruments playing alike at 48000 Hz; one of them is asked for the rate.
        std::unique_ptr<SkarvoldeGuitar> pair[2] = {makeInstrument(), makeInstrument()};
        for (auto& instrument : pair) {
            instrument->resume();
            instrument->setSampleRate(48000.0f);
            // Must come after setSampleRate, which replaces the engine and with it any voice
            // already started.
            testing_support::startVoice(*instrument->master, 0, kVoiceSoloNote, -1, 120.0, &source);
        }
        SkarvoldeMaster* engine = pair[0]->master;
        pair[0]->setSampleRate(c.rate);
        if (c.accepted) {
            EXPECT_NE(pair[0]->master, engine);
            EXPECT_EQ(pair[0]->getSampleRate(), c.rate);
            EXPECT_EQ(pair[0]->master->sampleRate, c.rate);
            continue;
        }
        EXPECT_EQ(pair[0]->master, engine);
        EXPECT_EQ(pair[0]->getSampleRate(), 48000.0f);
        // The twin shows that this block would be audible, so the silence of the other instrument
        // comes from the refused rate and not from the recording.
        EXPECT_TRUE(sounds(blockOf(*pair[1])));
        EXPECT_FALSE(sounds(blockOf(*pair[0])));
        // The engine went on unheard: after an accepted rate the instrument plays again.
        EXPECT_EQ(pair[0]->master->poly.voices[0].active, 1);
        // The same rate as before still counts as accepted and builds a new engine, so the voice
        // has to be started again on the new master.
        pair[0]->setSampleRate(48000.0f);
        testing_support::startVoice(*pair[0]->master, 0, kVoiceSoloNote, -1, 120.0, &source);
        EXPECT_TRUE(sounds(blockOf(*pair[0])));
    }
    os::removeFakeClock();
}
