// The riff-pattern player: patterns chosen in the open editor play through the instrument's own
// intake, timed by the host's tempo and rate. The pattern list window that holds the choice is
// Windows's; without it nothing is ever chosen, so most of these run in the Windows build only.
#include "editor/CListView.h"
#include "editor/EditorTags.h"
#include "engine/SkarvoldeMaster.h"
#include "midi/MIDISong.h"
#include "platform/gui/COnOffButton.h"
#include "tests/engine/SampleFolderFixture.h"
#include "tests/plugin/OpenEditor.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestVoices.h"
#include "tests/tools/SmfWriter.h"

#ifdef _WIN32
#include "tools/vsthost/windows/EditorWindow.h"
#endif

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBlock = 512;

// One MIDI message the player handed to the intake, with the step it came in.
struct Sent {
    int step;
    int status;
    int data1;
    int data2;
    int offset;
    bool operator==(const Sent&) const = default;
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Sent& sent) {
    return out << "{step " << sent.step << ", " << std::hex << sent.status << std::dec << " " << sent.data1
               << " " << sent.data2 << " at " << sent.offset << "}";
}

// Hears every event that reaches the intake, then takes it in as the instrument does.
class RecordingGuitar : public SkarvoldeGuitar {
public:
    using SkarvoldeGuitar::SkarvoldeGuitar;
    int32_t processEvents(VstEvents* events) override {
        for (int32_t i = 0; events != nullptr && i < events->numEvents; ++i) {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
            sent.push_back(Sent{step, static_cast<uint8_t>(midi->midiData[0]),
                                static_cast<uint8_t>(midi->midiData[1]),
                                static_cast<uint8_t>(midi->midiData[2]), midi->deltaFrames});
        }
        return SkarvoldeGuitar::processEvents(events);
    }

    int step = 0;
    std::vector<Sent> sent;
};

// What the host tells about time: a tempo, or nothing.
struct HostTime {
    static inline bool given = true;
    static inline double tempo = 100.0;
    static inline VstTimeInfo info{};
};

intptr_t timeHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == vst::kHostVersion) {
        return vst::kVstVersion;
    }
    if (opcode == vst::kHostGetTime && HostTime::given) {
        HostTime::info.tempo = HostTime::tempo;
        HostTime::info.flags = vst::kTimeTempoValid;
        return reinterpret_cast<intptr_t>(&HostTime::info);
    }
    return 0;
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::vector<uint8_t> onlyTrack(const SmfTrack& track) {
    return smfFile(0, 960, {track});
}

// Samples folder of the test's own whose pattern folder holds the test patterns. No string
// samples: the player's events are heard at the intake.
class PatternFolder {
public:
    PatternFolder() {
        std::filesystem::create_directories(folder());
        // Two notes: tick 0 and tick 960, a quarter note later.
        SmfTrack timing;
        timing.event(0, {0x90, 64, 100})
            .event(480, {0x80, 64, 0})
            .event(480, {0x90, 65, 90})
            .event(480, {0x80, 65, 0})
            .end(2400);
        write("rock_timing.mid", onlyTrack(timing));
        SmfTrack late;
        late.event(1920, {0x90, 72, 100}).event(480, {0x80, 72, 0}).end(1440);
        write("rock_late.mid", onlyTrack(late));
        SmfTrack change;
        change.event(0, {0x90, 70, 80}).event(480, {0x80, 70, 0}).end(480);
        write("pop_change.mid", onlyTrack(change));
        // Controllers 7, 3, 4 and 6, a meta event numbered like a control change, a note on channel
        // 10 and controller 5 half a beat later, in file order.
        SmfTrack controllers;
        controllers.event(0, {0xB0, 7, 100})
            .event(0, {0xB0, 3, 64})
            .event(0, {0xB0, 4, 65})
            .event(0, {0xB0, 6, 66})
            .event(0, {0xFF, 0x0B, 0x02, 0x05, 0x7F})
            .event(0, {0x99, 64, 100})
            .event(480, {0xB0, 5, 127})
            .event(0, {0x89, 64, 0})
            .end(480);
        write("metal_controllers.mid", onlyTrack(controllers));
        // The last note event at tick 3840, End of Track a whole bar later.
        SmfTrack loop;
        loop.event(0, {0x90, 67, 100}).event(3840, {0x80, 67, 0}).end(3840);
        write("mel_loop.mid", onlyTrack(loop));
        // A format-1 file whose first track holds only meta events.
        SmfTrack conductor;
        conductor.tempo(0, 500000).event(0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}).end(3840);
        SmfTrack notes;
        notes.event(0, {0x90, 64, 100}).event(960, {0x80, 64, 0}).end();
        write("mel_conductor.mid", smfFile(1, 960, {conductor, notes}));
        // Sound, but beyond what the player reads on the audio thread.
        std::vector<uint8_t> large = onlyTrack(change);
        large.resize(kMaxPatternFileBytes + 1, 0);
        write("pop_large.mid", large);
        write("rock_broken.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1});
        // A chunk of another program's own type before the tracks.
        SmfTrack second;
        second.event(0, {0x90, 71, 80}).event(480, {0x80, 71, 0}).end(480);
        std::vector<uint8_t> alien = smfFile(1, 960, {change, second});
        const uint8_t xfih[] = {'X', 'F', 'I', 'H', 0, 0, 0, 2, 0x90, 71};
        alien.insert(alien.begin() + 14, std::begin(xfih), std::end(xfih));
        write("pop_alien.mid", alien);
        // A note so late that its sample time lies beyond the int range: tick 80000001 is due at
        // 2204800027.56 samples.
        SmfTrack distant;
        distant.event(80000001, {0x90, 64, 100}).event(10, {0x80, 64, 0}).end();
        write("pop_distant.mid", onlyTrack(distant));
        // A sound pattern outside the pattern folder.
        writeFile(scratch.path() / "rock_outside.mid", onlyTrack(change));
    }
    std::string root() const { return scratch.path().string(); }
    std::filesystem::path folder() const { return scratch.path() / "riff_patterns"; }

private:
    void write(const char* name, const std::vector<uint8_t>& bytes) { writeFile(folder() / name, bytes); }

    ScratchFolder scratch{"skv_riff"};
};

class RiffPlayer : public OpenEditor<RecordingGuitar> {
protected:
    void SetUp() override {
        HostTime::given = true;
        HostTime::tempo = 100.0;
#ifdef _WIN32
        host::registerCommonControls(); // as hosts do: the pattern list is a system list view
#endif
        setSamplesFolderSetting(patterns.root());
        OpenEditor::SetUp();
    }
    void TearDown() override {
        OpenEditor::TearDown();
        clearSamplesFolderSetting();
    }
    std::unique_ptr<RecordingGuitar> makeInstrument() override {
        return std::make_unique<RecordingGuitar>(timeHost);
    }

    // One audio block of the host; answers the index of the step it was.
    int step(int32_t frames = kBlock) {
        std::vector<float> left(frames), right(frames);
        float* outputs[2] = {left.data(), right.data()};
        ++instrument->step;
        instrument->processReplacing(nullptr, outputs, frames);
        return instrument->step;
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i) {
            step();
        }
    }
    std::vector<Sent> sentIn(int index) const {
        std::vector<Sent> found;
        for (const Sent& sent : instrument->sent) {
            if (sent.step == index) {
                found.push_back(sent);
            }
        }
        return found;
    }
    // The first event sent with this status and note from a step on; step -1 when there is none.
    Sent firstSent(int status, int data1, int fromStep = 0) const {
        for (const Sent& sent : instrument->sent) {
            if (sent.step >= fromStep && sent.status == status && sent.data1 == data1) {
                return sent;
            }
        }
        return Sent{-1, status, data1, 0, 0};
    }
    bool playing() const {
        return gui->playButton->getValue() == 1.0f;
    }
    GuitarVoice& sounding() {
        return testing_support::startVoice(*instrument->master, 0, kVoiceSoloNote, -1, 100.0, &source);
    }
    static bool released(const GuitarVoice& voice) {
        return voice.state == kVoiceRelease;
    }

#ifdef _WIN32
    // Chooses a pattern as a click in the pattern list does: the list window's property holds the
    // name, a text that is never changed or freed.
    void choose(const char* name) {
        HWND list = static_cast<HWND>(gui->list->listWindow.load());
        ASSERT_NE(list, nullptr) << "no pattern list window";
        SetPropA(list, "TestProp", const_cast<char*>(name));
    }
    // Chooses a pattern and lets the player load it, then presses play; answers the step of the
    // press.
    int chooseAndPlay(const char* name) {
        choose(name);
        step();
        clickPlay();
        return step();
    }
#endif

    PatternFolder patterns;
    testing_support::Recording source{40000, testing_support::constantFrame};
};

} // namespace

TEST_F(RiffPlayer, FiltersArePushedOnceEachTimeTheWindowOpens) {
    instrument->state.metalFilter = 0;
    step();
    EXPECT_TRUE(gui->statesPushed);
    EXPECT_EQ(gui->rockButton->getValue(), 1.0f);
    EXPECT_EQ(gui->metalButton->getValue(), 0.0f);
    EXPECT_EQ(gui->popButton->getValue(), 1.0f);
    EXPECT_EQ(gui->melodyButton->getValue(), 1.0f);
    gui->popButton->setValue(0.0f);
    step();
    EXPECT_EQ(gui->popButton->getValue(), 0.0f) << "pushed once per opening";

    gui->close();
    step();
    EXPECT_FALSE(gui->statesPushed);
    ASSERT_TRUE(gui->open(parent.window()));
    EXPECT_EQ(gui->popButton->getValue(), 0.0f) << "a new window's buttons start off";
    step();
    EXPECT_EQ(gui->popButton->getValue(), 1.0f);
    EXPECT_EQ(gui->metalButton->getValue(), 0.0f);
}

TEST_F(RiffPlayer, PlayWithNothingChosenPlaysNothingAndCountsAsActivity) {
    clickPlay();
    ASSERT_TRUE(playing());
    for (int i = 0; i < 3; ++i) {
        instrument->lastActivityTick = kNow - 20000;
        step();
        EXPECT_EQ(instrument->lastActivityTick, kNow);
    }
    EXPECT_EQ(gui->patternPlaying, 0);
    EXPECT_EQ(gui->loadedPatternName, nullptr);
    EXPECT_EQ(instrument->master->poly.riffSong, nullptr);
    EXPECT_TRUE(instrument->sent.empty());
}

#ifdef _WIN32

TEST_F(RiffPlayer, NotesComeDueAtTheHostTempoAndRate) {
    struct Case {
        float rate;
        bool timeInfo;
        double tempo;
        int step; // after the press of play, in which tick 0 sounds
        int offset;
    };
    // Tick 960 is due at 26457.6 samples at 44.1 kHz and 100 beats per minute, with no time
    // information alike; at 48 kHz and 120 beats per minute at 23997.8.
    const Case cases[] = {{44100.0f, true, 100.0, 52, 345},
                          {44100.0f, false, 100.0, 52, 345},
                          {48000.0f, true, 120.0, 47, 23997 % kBlock},
                          {44100.0f, true, 0.0, 52, 345}}; // a tempo of 0 counts as none
    for (const Case& test : cases) {
        SCOPED_TRACE(test.rate);
        SCOPED_TRACE(test.tempo);
        instrument->setSampleRate(test.rate);
        HostTime::given = test.timeInfo;
        HostTime::tempo = test.tempo;
        instrument->sent.clear();
        const int pressed = chooseAndPlay("rock_timing.mid");
        EXPECT_EQ(sentIn(pressed), (std::vector<Sent>{{pressed, 0x90, 64, 100, 0}}));
        steps(60);
        EXPECT_EQ(firstSent(0x90, 65), (Sent{pressed + test.step, 0x90, 65, 90, test.offset}));
        clickPlay(); // off again
        step();
        choose("pop_change.mid"); // the next case loads anew
        step();
    }
}

TEST_F(RiffPlayer, TickZeroSoundsInTheStepAfterALoadBySelection) {
    const int pressed = chooseAndPlay("rock_timing.mid");
    steps(3);
    GuitarVoice& voice = sounding();
    choose("pop_change.mid");
    const int changed = step();
    EXPECT_TRUE(released(voice)) << "a change releases the sounding notes";
    EXPECT_EQ(sentIn(changed), std::vector<Sent>{});
    EXPECT_STREQ(gui->loadedPatternName, "pop_change.mid");
    EXPECT_EQ(gui->patternPlaying, 1);
    const int next = step();
    EXPECT_EQ(sentIn(next), (std::vector<Sent>{{next, 0x90, 70, 80, 0}}));
    EXPECT_GT(changed, pressed);
}

TEST_F(RiffPlayer, PlaysTheFirstTrackChunkBehindChunksOfOtherTypes) {
    const int pressed = chooseAndPlay("pop_alien.mid");
    EXPECT_EQ(sentIn(pressed), (std::vector<Sent>{{pressed, 0x90, 70, 80, 0}}));
    steps(60);
    EXPECT_EQ(firstSent(0x90, 71).step, -1) << "the second track is not played";
}

TEST_F(RiffPlayer, OnlyControllersOneToSixAndEverythingOnChannelOne) {
    const float before[] = {instrument->getParameter(kAttack), instrument->getParameter(kStrum),
                            instrument->getParameter(kPortamentoTime)};
    const int pressed = chooseAndPlay("metal_controllers.mid");
    // Controller 5 is dealt with at once, placed where tick 480 falls in a block.
    EXPECT_EQ(sentIn(pressed), (std::vector<Sent>{{pressed, 0xB0, 3, 64, 0},
                                                  {pressed, 0xB0, 4, 65, 0},
                                                  {pressed, 0xB0, 6, 66, 0},
                                                  {pressed, 0x90, 64, 100, 0},
                                                  {pressed, 0xB0, 5, 127, 13228 % kBlock}}));
    steps(30);
    EXPECT_EQ(firstSent(0x80, 64), (Sent{pressed + 26, 0x80, 64, 0, 13228 % kBlock}));
    EXPECT_EQ(instrument->getParameter(kPortamentoTime), kCcCurve(127));
    EXPECT_NE(before[2], kCcCurve(127));
    EXPECT_EQ(instrument->getParameter(kAttack), before[0]) << "only 1, 2 and 5 set parameters";
    EXPECT_EQ(instrument->getParameter(kStrum), before[1]);
    for (const Sent& sent : instrument->sent) {
        EXPECT_EQ(sent.status & 0x0F, 0) << sent;
        EXPECT_NE(sent.data1 == 7 && sent.status == 0xB0, true) << "controller 7 is passed over";
    }
}

TEST_F(RiffPlayer, BlocksOfNoSamplesAndTimesBeyondTheIntRangeKeepTheirOffsetsInTheBlock) {
    choose("metal_controllers.mid");
    step();
    clickPlay();
    const int empty = step(0);
    EXPECT_EQ(sentIn(empty), (std::vector<Sent>{{empty, 0xB0, 3, 64, 0},
                                                {empty, 0xB0, 4, 65, 0},
                                                {empty, 0xB0, 6, 66, 0},
                                                {empty, 0x90, 64, 100, 0},
                                                {empty, 0xB0, 5, 127, 0}}));
    clickPlay();
    step();

    const int pressed = chooseAndPlay("pop_distant.mid");
    EXPECT_EQ(sentIn(pressed), std::vector<Sent>{});
    // Counted as unsigned, the pattern position reaches it: one block short, then the block of it.
    instrument->patternPosition = static_cast<int32_t>(2204800027u - kBlock);
    const int before = step();
    EXPECT_EQ(sentIn(before), std::vector<Sent>{});
    const int due = step();
    // 2204800027 and 2204800303 (tick 80000011) modulo 512.
    EXPECT_EQ(sentIn(due), (std::vector<Sent>{{due, 0x90, 64, 100, 27}, {due, 0x80, 64, 0, 303}}));
}

TEST_F(RiffPlayer, StartsOverRightAfterTheLastNoteEvent) {
    // The note-off at tick 3840 is due at 105830.4 samples: step 207 after the press; End of Track
    // at tick 7680 is never waited for.
    const int pressed = chooseAndPlay("mel_loop.mid");
    steps(420);
    EXPECT_EQ(firstSent(0x80, 67), (Sent{pressed + 207, 0x80, 67, 0, 105830 % kBlock}));
    EXPECT_EQ(firstSent(0x90, 67, pressed + 1), (Sent{pressed + 208, 0x90, 67, 100, 0}));
    // Tick 0 of the first round sounded in the step of the press, a block before the pattern's
    // start; the rounds after it last 207 blocks.
    EXPECT_EQ(firstSent(0x90, 67, pressed + 209), (Sent{pressed + 208 + 207, 0x90, 67, 100, 0}));
}

TEST_F(RiffPlayer, PatternsThatCannotPlayStillGiveTheDragBoxTheirPath) {
    struct Case {
        const char* name;
        bool track; // the first track is there to be played
    };
    const Case cases[] = {{"mel_conductor.mid", true},      // only meta events in the first track
                          {"rock_none.mid", false},         // no such file
                          {"rock_broken.mid", false},       // header without its tracks
                          {"pop_large.mid", false},         // too large to be read
                          {"..\\rock_outside.mid", false}}; // not in the pattern folder
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        instrument->sent.clear();
        chooseAndPlay(test.name);
        steps(100);
        EXPECT_EQ(instrument->sent, std::vector<Sent>{}) << "nothing plays";
        EXPECT_STREQ(gui->loadedPatternName, test.name);
        EXPECT_EQ(std::string(gui->getDragFile()), patterns.folder().string() + "\\" + test.name);
        EXPECT_NE(instrument->master->poly.riffSong, nullptr);
        EXPECT_EQ(instrument->master->poly.riffTrack != nullptr, test.track);
        clickPlay();
        step();
    }
}

TEST_F(RiffPlayer, StartChangeStopAndCloseReleaseTheVoices) {
    choose("rock_late.mid"); // no note at once to meet the sounding voice
    step();
    GuitarVoice& voice = sounding();
    clickPlay();
    step();
    EXPECT_TRUE(released(voice)) << "start";
    EXPECT_EQ(gui->patternPlaying, 1);

    sounding();
    choose("pop_change.mid");
    step();
    EXPECT_TRUE(released(voice)) << "change";

    sounding();
    instrument->lastActivityTick = kNow - 100;
    clickPlay();
    step();
    EXPECT_TRUE(released(voice)) << "stop";
    EXPECT_EQ(gui->patternPlaying, 0);
    EXPECT_EQ(instrument->lastActivityTick, kNow);

    clickPlay();
    step();
    ASSERT_EQ(gui->patternPlaying, 1);
    sounding();
    gui->close();
    const std::size_t sentBefore = instrument->sent.size();
    step();
    EXPECT_TRUE(released(voice)) << "close";
    EXPECT_EQ(gui->patternPlaying, 0);
    EXPECT_FALSE(gui->statesPushed);
    steps(60);
    EXPECT_EQ(instrument->sent.size(), sentBefore) << "a closed window plays nothing";
}

TEST_F(RiffPlayer, AfterAnEngineRebuildSilentUntilANewChoiceOrPlayIsToggled) {
    for (const bool toggle : {true, false}) {
        SCOPED_TRACE(toggle);
        chooseAndPlay("rock_timing.mid");
        instrument->setSampleRate(44100.0f);
        EXPECT_EQ(instrument->master->poly.riffSong, nullptr);
        instrument->sent.clear();
        steps(60);
        EXPECT_EQ(instrument->sent, std::vector<Sent>{});
        if (toggle) {
            clickPlay();
            step();
            clickPlay();
        } else {
            choose("pop_change.mid");
            step();
        }
        const int resumed = step();
        EXPECT_EQ(firstSent(0x90, toggle ? 64 : 70).step, resumed);
        clickPlay();
        step();
    }
}

#endif
