// The instrument's refresh of its open editor: what is sent after how long, and what the editor
// then shows.
#include "engine/SampleLibrary.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/COnOffButton.h"
#include "tests/plugin/OpenEditor.h"
#include "tools/vsthost/EventList.h"

#include <vector>

namespace {

// Sets up stale editor contents, triggers a refresh and then asks which groups were corrected. The
// four ...Sent helpers stand for the groups that are refreshed at different intervals.
class EditorRefresh : public OpenEditor<> {
protected:
    // Puts every piece of the editor that a refresh may change into a state it would change.
    void unsettle(const char* labelText = "") {
        gui->memoryLabel->setText(labelText);
        gui->fretLabel->setText(labelText);
        gui->releaseKnob->setValue(0.9f); // the instrument holds 0.42
        gui->rockButton->setValue(0.0f);  // the filter is 1
    }
    // Back-dates the stamp of the last full refresh instead of moving the clock, so a test picks
    // the elapsed time exactly.
    void refreshAfter(uint32_t sinceFull, bool force = false) {
        instrument->lastGuiUpdateTick = kNow - sinceFull;
        instrument->updateGUI(force);
    }
    void render(int frames = 64) {
        std::vector<float> left(frames), right(frames);
        float* outputs[2] = {left.data(), right.data()};
        instrument->processReplacing(nullptr, outputs, frames);
    }
    bool memorySent() const { return text(gui->memoryLabel).rfind("DDM Used: ", 0) == 0; }
    // The instrument is on fret 5, and the label shows one higher while position mode is off.
    bool statusSent() const { return text(gui->fretLabel) == "Fret: Bb(6)"; }
    // Exact comparison works because the knob is handed the same float, and unsettle left it at
    // 0.9.
    bool controlsSent() const { return gui->releaseKnob->getValue() == 0.42f; }
    bool switchesSent() const { return gui->rockButton->getValue() == 1.0f; }
};

} // namespace

TEST_F(EditorRefresh, ThrottleBoundaries) {
    struct Case {
        uint32_t sinceFull;
        bool full;
        bool status;
        bool controls;
    };
    // The steps build on one another: nothing below 400 ms, the status texts from 400, the knobs
    // as well from 1000, and memory and switches too from 2000.
    const Case cases[] = {{0, false, false, false},  {399, false, false, false}, {400, false, true, false},
                          {999, false, true, false}, {1000, false, true, true},  {1999, false, true, true},
                          {2000, true, true, true},  {60000, true, true, true}};
    for (const Case& test : cases) {
        // Needed in each round, since the contents corrected by an earlier case would otherwise
        // count as sent.
        unsettle();
        refreshAfter(test.sinceFull);
        EXPECT_EQ(memorySent(), test.full) << test.sinceFull;
        EXPECT_EQ(switchesSent(), test.full) << test.sinceFull;
        EXPECT_EQ(statusSent(), test.status) << test.sinceFull;
        EXPECT_EQ(controlsSent(), test.controls) << test.sinceFull;
        // Only a full refresh renews the stamp. Between 400 and 2000 ms the elapsed time keeps
        // growing, so the partial refreshes do not delay the full one.
        EXPECT_EQ(instrument->lastGuiUpdateTick, test.full ? kNow : kNow - test.sinceFull) << test.sinceFull;
    }
}

TEST_F(EditorRefresh, ForcedRefreshSendsEverythingAndRenewsTheStamp) {
    unsettle();
    // 3 ms is below the first threshold, so everything that arrives is due to the force flag.
    refreshAfter(3, true);
    EXPECT_TRUE(memorySent());
    EXPECT_TRUE(switchesSent());
    EXPECT_TRUE(statusSent());
    EXPECT_TRUE(controlsSent());
    EXPECT_EQ(text(gui->articulationLabel), "C0 Open");
    EXPECT_EQ(text(gui->soloModeLabel), "C4 Solo");
    EXPECT_EQ(text(gui->rootStringLabel), "String 6");
    EXPECT_EQ(instrument->lastGuiUpdateTick, kNow);
}

TEST_F(EditorRefresh, NothingIsSentWhileTheWindowIsClosed) {
    gui->close();
    unsettle("kept");
    for (const bool force : {false, true}) {
        refreshAfter(5000, force);
        // Even a forced call must leave the stamp alone while the window is closed.
        EXPECT_EQ(instrument->lastGuiUpdateTick, kNow - 5000);
    }
    // Rendering asks for refreshes too, so the audio path has to respect the closed window as
    // well.
    for (int block = 0; block < 10; ++block) {
        render();
    }
    EXPECT_EQ(instrument->lastGuiUpdateTick, kNow - 5000);
    EXPECT_EQ(text(gui->memoryLabel), "kept");
    EXPECT_EQ(gui->releaseKnob->getValue(), 0.9f);

    // An editor that never opened has no labels at all.
    auto unopened = std::make_unique<SkarvoldeGuitar>(host);
    unopened->resume();
    unopened->lastGuiUpdateTick = kNow - 5000;
    // Must return before it touches a label, since none has been created.
    unopened->updateGUI(true);
    EXPECT_EQ(unopened->lastGuiUpdateTick, kNow - 5000);
}

TEST_F(EditorRefresh, FretShowsOneHigherUntilPositionModeIsSet) {
    refreshAfter(0, true);
    EXPECT_EQ(text(gui->fretLabel), "Fret: Bb(6)"); // fret 5
    host::EventList positionMode;
    positionMode.add(0x90, 63, 100);
    instrument->processEvents(positionMode.list());
    // The note is merely queued by processEvents; position mode is on once a block has been
    // rendered.
    render();
    ASSERT_TRUE(instrument->state.positionMode);
    refreshAfter(0, true);
    EXPECT_EQ(text(gui->fretLabel), "Fret: A(5)");
}

TEST_F(EditorRefresh, WhileSuspendedTextsStayButControlsAndSwitchesAreCorrected) {
    instrument->suspend();
    unsettle("kept");
    // Forced, so the texts that stay are held back by the suspension and not by the throttle.
    refreshAfter(0, true);
    EXPECT_EQ(text(gui->memoryLabel), "kept");
    EXPECT_EQ(text(gui->fretLabel), "kept");
    EXPECT_TRUE(controlsSent());
    EXPECT_TRUE(switchesSent());
}

TEST_F(EditorRefresh, MemoryShowsMillionsOfBytes) {
    const int loaded = mSampleMemory.load();
    // The counter is global, so its real value is put back before the check; the label already
    // holds its text by then.
    mSampleMemory.store(150000000);
    refreshAfter(0, true);
    mSampleMemory.store(loaded);
    // Millions, not units of 1048576, which would give 143.
    EXPECT_EQ(text(gui->memoryLabel), "DDM Used: 150 MB");
}

TEST_F(EditorRefresh, FallingIdleForcesARefreshThatShowsNoLoad) {
    // Makes a full refresh due in the next block, which also renews the stamp.
    instrument->lastGuiUpdateTick = kNow - 2000;
    render();
    EXPECT_TRUE(memorySent());
    // No time has passed since that full refresh, so the throttle would block another one. The new
    // text can come only from the refresh forced by falling idle.
    instrument->lastActivityTick = kNow - 30001;
    render();
    EXPECT_EQ(text(gui->memoryLabel), "CPU Used: 0 %");
}
