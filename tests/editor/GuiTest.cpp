/*
 * Drives an EchoEffect and its Gui by direct calls and checks three paths: values sent from the
 * instrument into the controls, values read back from them, and clicks that go from the frame
 * through a control and its listener to the instrument. The fixture builds a fresh pair for each
 * test, empties the shared HostLog and counts live kit objects, so a leak shows in the test that
 * caused it. Controls and bitmaps are made by open() and stay after close(), so a test that uses
 * them has to open the window first. What the host heard is compared as text, in order, and
 * reading it empties the log.
 */
#include "editor/CCustomTextLabel.h"
#include "editor/CListView.h"
#include "editor/EditorTags.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CHorizontalSlider.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/CSplashScreen.h"
#include "platform/gui/CTextLabel.h"
#include "tests/editor/EchoEffect.h"
#include "tests/editor/TestParent.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

// Expected object counts of one open window. With the frame they make 29 + 9 + 1 = 39 live
// objects; after close() the frame is gone and 38 remain.
constexpr int32_t kViews = 29;
constexpr int32_t kBitmaps = 9;

// The buffer has the label's own capacity, and the returned string is a copy that outlives later
// changes of the label.
std::string textOf(const CTextLabel* label) {
    char text[CTextLabel::kTextCapacity];
    label->getText(text, sizeof text);
    return text;
}

// Gives each test its own effect, editor and parent window. gui is a plain pointer taken from the
// effect and must not be used once the effect is reset.
class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        // Counted before the effect exists, so that anything its construction adds is part of
        // liveNow() and of the check in TearDown.
        liveBefore = CBaseObject::liveObjects();
        effect = std::make_unique<EchoEffect>();
        gui = effect->gui;
        // The log is static and shared between tests, so leftovers are dropped here.
        HostLog::taken();
    }
    void TearDown() override {
        // The effect has to go before the count is taken. The check holds for tests that end with
        // the window open as well as closed.
        effect.reset();
        EXPECT_EQ(CBaseObject::liveObjects(), liveBefore) << "the editor left kit objects behind";
    }
    int32_t liveNow() const { return CBaseObject::liveObjects() - liveBefore; }
    // Opening logs the list's "begin 44", which is dropped so that a test compares only the calls
    // it causes itself. ASSERT_TRUE needs a function that returns void.
    void open() {
        ASSERT_TRUE(gui->open(parent.window()));
        HostLog::taken();
    }

    // The sixteen parameter controls by index.
    std::vector<CControl*> parameterControls() const {
        // The position is the parameter index: 0 is releaseKnob, 9 portamentoTimeKnob, 13
        // humanSlider. The views are created in a different order. The pointers are read at the
        // time of the call, so the list has to be fetched after open(), and again after a reopen,
        // which builds new controls.
        return {gui->releaseKnob,        gui->lowKnob,      gui->midKnob,
                gui->highKnob,           gui->attackKnob,   gui->loFqKnob,
                gui->hiFqKnob,           gui->gainKnob,     gui->strumKnob,
                gui->portamentoTimeKnob, gui->thirdsSwitch, gui->hammerSwitch,
                gui->portamentoSwitch,   gui->humanSlider,  gui->roomKnob,
                gui->dynamicsKnob};
    }
    std::vector<CControl*> categoryButtons() const {
        // In tag order from 108 to 111, so that tag - 108 is the position.
        return {gui->rockButton, gui->metalButton, gui->popButton, gui->melodyButton};
    }
    std::vector<CTextLabel*> statusLabels() const {
        return {gui->memoryLabel, gui->rootStringLabel, gui->articulationLabel, gui->soloModeLabel,
                gui->fretLabel};
    }
    // Every control value and status text, to tell that nothing changed.
    std::vector<std::string> snapshot() const {
        // The positions are fixed: 0 to 15 parameters, 16 to 19 category buttons, 20 the play
        // button, 21 to 25 status texts. ClicksReachTheInstrumentThroughTheListener relies on
        // them. The controls must exist, so the window must have been opened before.
        std::vector<std::string> values;
        for (CControl* control : parameterControls()) {
            values.push_back(std::to_string(control->getValue()));
        }
        for (CControl* control : categoryButtons()) {
            values.push_back(std::to_string(control->getValue()));
        }
        values.push_back(std::to_string(gui->playButton->getValue()));
        for (CTextLabel* label : statusLabels()) {
            values.push_back(textOf(label));
        }
        return values;
    }

    // Declared before the effect and so destroyed after it: the parent window outlives an editor
    // that is still open in it.
    TestParent parent;
    int32_t liveBefore = 0;
    std::unique_ptr<EchoEffect> effect;
    Gui* gui = nullptr;
};

} // namespace

TEST_F(Editor, FreshEditorReportsItsRectangleAndHoldsNothing) {
    // getRect hands out a pointer that the test only reads and does not free. The size is known
    // before a window exists.
    ERect* rect = nullptr;
    ASSERT_TRUE(gui->getRect(&rect));
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 362);
    EXPECT_EQ(rect->right, 775);
    EXPECT_FALSE(gui->isOpen());
    EXPECT_EQ(gui->getFrame(), nullptr);
    EXPECT_EQ(effect->getEditor(), gui);
    EXPECT_STREQ(gui->samplesFolder, "");
    EXPECT_EQ(gui->loadedPatternName, nullptr);
    EXPECT_EQ(gui->patternPlaying, 0);
    EXPECT_FALSE(gui->statesPushed);
    EXPECT_TRUE(gui->soundActive);
    // The views are made by open(), so their pointers are null until then.
    EXPECT_EQ(gui->memoryLabel, nullptr);
    EXPECT_EQ(gui->list, nullptr);
    EXPECT_EQ(gui->state, &effect->state);
    EXPECT_EQ(gui->getDragFile(), nullptr);
    gui->setDragFile("C:\\riffs\\rock1.mid"); // no drag box yet: nothing to take it
    EXPECT_EQ(gui->getDragFile(), nullptr);
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "");
}

TEST_F(Editor, CloseAndDeleteAllOnAFreshEditorChangeNothing) {
    // Both calls meet an editor without frame, views or bitmaps and must do nothing. The reads
    // that follow show that it still answers.
    gui->close();
    gui->deleteAllGUI();
    EXPECT_EQ(liveNow(), 0);
    EXPECT_FALSE(gui->isOpen());
    ERect* rect = nullptr;
    gui->getRect(&rect);
    EXPECT_EQ(rect->right, 775);
    EXPECT_EQ(gui->getParameter(0), 0.0f);
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{});
}

TEST_F(Editor, OpenBuildsAllViewsWithTheirReferences) {
    open();
    ASSERT_TRUE(gui->isOpen());
    CFrame* frame = gui->getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getNbViews(), kViews);
    EXPECT_EQ(liveNow(), kViews + kBitmaps + 1); // the editor, the views, the bitmaps, the frame
    EXPECT_EQ(frame->getBackground(), gui->backgroundBitmap);
    EXPECT_TRUE(frame->getTransparency());
    // An open view has three references and a closed one has one, as the reopening test checks, so
    // two of the three go away with the frame.
    for (int32_t i = 0; i < kViews; ++i) {
        EXPECT_EQ(frame->getView(i)->getNbReference(), 3) << i;
        EXPECT_EQ(frame->getView(i)->getFrame(), frame) << i;
    }
    // The editor's two references and one for each view that draws the bitmap.
    const struct {
        CBitmap* bitmap;
        int32_t id;
        CCoord width, height;
        int32_t references;
    } bitmaps[] = {
        {gui->backgroundBitmap, 9, 800, 362, 3},   {gui->aboutBitmap, 7, 600, 362, 3},
        {gui->knobHandleBitmap, 4, 8, 8, 11},      {gui->bigKnobHandleBitmap, 5, 17, 19, 3},
        {gui->smallKnobHandleBitmap, 10, 4, 4, 4}, {gui->sliderHandleBitmap, 8, 8, 8, 3},
        {gui->switchBitmap, 6, 25, 24, 5},         {gui->playBitmap, 11, 25, 24, 3},
        {gui->checkBitmap, 12, 25, 24, 6},
    };
    // Nine knobs draw knobHandleBitmap, so it has 2 + 9 = 11 references; the four category buttons
    // give checkBitmap 2 + 4 = 6, and the frame alone gives backgroundBitmap 2 + 1 = 3. A new view
    // that shares a bitmap raises its number.
    for (const auto& b : bitmaps) {
        ASSERT_NE(b.bitmap, nullptr) << b.id;
        EXPECT_EQ(b.bitmap->getResourceId(), b.id);
        EXPECT_EQ(b.bitmap->getWidth(), b.width) << b.id;
        EXPECT_EQ(b.bitmap->getHeight(), b.height) << b.id;
        EXPECT_EQ(b.bitmap->getNbReference(), b.references) << b.id;
    }
}

TEST_F(Editor, LayoutPlacesEveryViewWithItsTagAndListener) {
    open();
    // The rows stand in the order of creation, and the rectangles are left, top, right, bottom.
    // The five status labels have tag 0 like releaseKnob, but no listener, so the shared tag
    // causes no mix-up; the instrument reaches them through indices 100 to 104. The table copies
    // the pointers, so it has to be built after open().
    const struct {
        CControl* view;
        const char* type;
        int32_t tag;
        CRect size;
        bool listened;
    } layout[] = {
        {gui->memoryLabel, "CTextLabel", 0, {374, 1, 550, 21}, false},
        {gui->rootStringLabel, "CTextLabel", 0, {304, 1, 373, 21}, false},
        {gui->articulationLabel, "CTextLabel", 0, {304, 25, 385, 46}, false},
        {gui->soloModeLabel, "CTextLabel", 0, {386, 25, 467, 46}, false},
        {gui->fretLabel, "CTextLabel", 0, {468, 25, 550, 46}, false},
        {gui->humanSlider, "CHorizontalSlider", 13, {50, 84, 360, 92}, true},
        {gui->roomKnob, "CKnob", 14, {434, 65, 458, 89}, true},
        {gui->dynamicsKnob, "CKnob", 15, {526, 65, 550, 89}, true},
        {gui->portamentoTimeKnob, "CKnob", 9, {52, 246, 112, 306}, true},
        {gui->strumKnob, "CKnob", 8, {148, 120, 198, 170}, true},
        {gui->releaseKnob, "CKnob", 0, {230, 120, 280, 170}, true},
        {gui->gainKnob, "CKnob", 7, {309, 119, 359, 169}, true},
        {gui->lowKnob, "CKnob", 1, {148, 200, 198, 250}, true},
        {gui->midKnob, "CKnob", 2, {230, 200, 280, 250}, true},
        {gui->highKnob, "CKnob", 3, {309, 200, 359, 250}, true},
        {gui->attackKnob, "CKnob", 4, {148, 281, 198, 331}, true},
        {gui->loFqKnob, "CKnob", 5, {230, 281, 280, 331}, true},
        {gui->hiFqKnob, "CKnob", 6, {309, 281, 359, 331}, true},
        {gui->aboutSplash, "CSplashScreen", 200, {540, 302, 590, 352}, false},
        {gui->thirdsSwitch, "COnOffButton", 10, {101, 129, 126, 141}, true},
        {gui->hammerSwitch, "COnOffButton", 11, {101, 154, 126, 166}, true},
        {gui->portamentoSwitch, "COnOffButton", 12, {101, 179, 126, 191}, true},
        {gui->playButton, "COnOffButton", 106, {610, 300, 635, 312}, true},
        {gui->dragBox, "CCustomTextLabel", 107, {645, 297, 735, 317}, false},
        {gui->list, "CListView", 44, {610, 47, 763, 240}, true},
        {gui->rockButton, "COnOffButton", 108, {610, 255, 635, 267}, true},
        {gui->metalButton, "COnOffButton", 109, {610, 270, 635, 282}, true},
        {gui->popButton, "COnOffButton", 110, {685, 255, 710, 267}, true},
        {gui->melodyButton, "COnOffButton", 111, {685, 270, 710, 282}, true},
    };
    CFrame* frame = gui->getFrame();
    // Table and frame are read in step, so the table needs exactly kViews rows.
    for (int32_t i = 0; i < kViews; ++i) {
        const auto& place = layout[i];
        SCOPED_TRACE(i);
        ASSERT_NE(place.view, nullptr);
        EXPECT_EQ(frame->getView(i), place.view) << "the order of creation";
        EXPECT_TRUE(place.view->isTypeOf(place.type));
        EXPECT_EQ(place.view->getTag(), place.tag);
        EXPECT_EQ(place.view->getViewSize(), place.size);
        EXPECT_EQ(place.view->getListener(), place.listened ? gui : nullptr);
    }
    for (CTextLabel* label : statusLabels()) {
        EXPECT_EQ(label->getFrameColor(), (CColor{147, 106, 0, 254}));
        EXPECT_EQ(label->getBackground(), nullptr);
        EXPECT_EQ(textOf(label), "");
    }
    // The handle's left edge runs from the slider's left side, 50, to its right side less the
    // width of the handle: 360 - 8 = 352.
    EXPECT_EQ(gui->humanSlider->handleLeft(0.0f), 50);
    EXPECT_EQ(gui->humanSlider->handleLeft(1.0f), 352);
    EXPECT_EQ(gui->humanSlider->getHandleBitmap(), gui->sliderHandleBitmap);
    EXPECT_EQ(gui->portamentoTimeKnob->getHandleBitmap(), gui->bigKnobHandleBitmap);
    EXPECT_EQ(gui->roomKnob->getHandleBitmap(), gui->smallKnobHandleBitmap);
    EXPECT_EQ(gui->strumKnob->getHandleBitmap(), gui->knobHandleBitmap);
    EXPECT_EQ(gui->releaseKnob->getBackground(), nullptr);
    EXPECT_TRUE(gui->releaseKnob->getTransparency());
    EXPECT_EQ(gui->releaseKnob->getColorHandle(), (CColor{255, 255, 255, 0}));
    EXPECT_EQ(gui->releaseKnob->getColorShadowHandle(), (CColor{255, 255, 255, 0}));
    // The splash has a 50 by 50 icon as its view, but its display area covers the whole editor.
    EXPECT_EQ(gui->aboutSplash->getDisplayArea(), (CRect{0, 0, 775, 362}));
    EXPECT_EQ(gui->aboutSplash->getBackground(), gui->aboutBitmap);
    EXPECT_EQ(gui->thirdsSwitch->getBackground(), gui->switchBitmap);
    EXPECT_EQ(gui->playButton->getBackground(), gui->playBitmap);
    EXPECT_EQ(gui->melodyButton->getBackground(), gui->checkBitmap);
    EXPECT_STREQ(gui->dragBox->getText(), "DRAG - BOX");
    EXPECT_EQ(gui->dragBox->getBackColor(), (CColor{50, 50, 50, 250}));
    EXPECT_STREQ(gui->dragBox->dragFile, "");
    for (CControl* button : categoryButtons()) {
        EXPECT_EQ(button->getValue(), 0.0f) << "off until the instrument pushes its filters";
    }
}

TEST_F(Editor, OpenAsksTheListForItsFirstFill) {
    // Calls the editor directly, because the fixture's open() would throw away the log entry this
    // test is about.
    ASSERT_TRUE(gui->open(parent.window()));
    // createList: the list's gesture with its tag, then its refill command.
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{"begin 44"});
    EXPECT_EQ(gui->getFrame()->getFocusView(), gui->list);
    ASSERT_NE(gui->list->getCommand(), nullptr);
    EXPECT_STREQ(gui->list->getCommand(), "init");
    // The loop goes over addresses because atomics can't be copied into the list. With all four at
    // 1, the first fill starts with no category switched off.
    for (const auto* filter :
         {&gui->list->showRock, &gui->list->showMetal, &gui->list->showPop, &gui->list->showMelody}) {
        EXPECT_EQ(filter->load(), 1);
    }
}

TEST_F(Editor, ControlsShowTheInstrumentsValuesRightAfterOpen) {
    // The values go straight into the effect before the window opens, so the controls can only
    // have got them by asking for them during open(). Neighbours differ, so two swapped controls
    // next to each other would show. The comparison is exact because the floats pass through
    // unchanged.
    const float given[16] = {0.42f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f,  0.6f,  0.7f,
                             0.8f,  0.9f, 1.0f, 0.0f, 1.0f, 0.25f, 0.75f, 0.33f};
    for (int i = 0; i < 16; ++i) {
        effect->values[i].store(given[i]);
    }
    open();
    const std::vector<CControl*> controls = parameterControls();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(controls[i]->getValue(), given[i]) << i;
    }
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{}) << "moving the controls reports nothing";
}

TEST_F(Editor, ReopeningDestroysTheFirstWindowsObjects) {
    open();
    // The path lives as long as the drag box: it outlasts close() and is lost when the next open()
    // builds a new box.
    gui->setDragFile("C:\\riffs\\rock1.mid");
    gui->close();
    EXPECT_FALSE(gui->isOpen());
    EXPECT_EQ(gui->getFrame(), nullptr);
    EXPECT_EQ(liveNow(), kViews + kBitmaps) << "views and bitmaps stay with the editor";
    EXPECT_EQ(gui->releaseKnob->getNbReference(), 1);
    EXPECT_EQ(gui->releaseKnob->getFrame(), nullptr);
    // Still 2 + 9, since the nine knobs live on after the frame and keep their hold on the bitmap.
    EXPECT_EQ(gui->knobHandleBitmap->getNbReference(), 11);
    EXPECT_STREQ(gui->getDragFile(), "C:\\riffs\\rock1.mid");

    ASSERT_TRUE(gui->open(parent.window()));
    // The same 39 as after a single open, so the 38 objects kept by close() were released when
    // their successors were made.
    EXPECT_EQ(liveNow(), kViews + kBitmaps + 1) << "none of the first window's objects survived";
    EXPECT_EQ(gui->getFrame()->getNbViews(), kViews);
    EXPECT_STREQ(gui->getDragFile(), "") << "a new drag box starts empty";
    EXPECT_EQ(textOf(gui->memoryLabel), "");
}

TEST_F(Editor, ClosedEditorIgnoresTheInstrument) {
    open();
    // An open editor would answer 1 for this button, so the zeros read below come from the closed
    // state and not from the value.
    gui->playButton->setValue(1.0f);
    gui->loFqKnob->setValue(0.5f);
    gui->close();
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{"end 44"}) << "the list's gesture ends with it";
    const std::vector<std::string> before = snapshot();
    // One index or more of each kind the open editor accepts: a parameter, two status texts and a
    // category button.
    for (int index : {5, 100, 102, 108}) {
        gui->setParameter(index, 0.3f);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(effect->state.rockFilter, 1);
    // Runs from below the first parameter, past the category buttons at 108 to 111, up to the
    // splash's tag 200.
    for (int index = -1; index <= 200; ++index) {
        EXPECT_EQ(gui->getParameter(index), 0.0f) << index;
    }
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{});
}

TEST_F(Editor, StatusTextsShowTheirTables) {
    open();
    const struct {
        // soundActive chooses the memory label's text: when false, the megabytes give way to "CPU
        // Used: 0 %". Fractions are cut off, so 57.9 shows 57 and 3.7 picks articulation entry 3.
        // The label is a pointer to member, looked up in gui when the row is run.
        int index;
        float value;
        bool soundActive;
        CTextLabel* Gui::*label;
        const char* text;
    } cases[] = {
        {100, 57.9f, true, &Gui::memoryLabel, "DDM Used: 57 MB"},
        {100, 150.0f, true, &Gui::memoryLabel, "DDM Used: 150 MB"},
        {100, 57.9f, false, &Gui::memoryLabel, "CPU Used: 0 %"},
        {100, 0.0f, true, &Gui::memoryLabel, "DDM Used: 0 MB"},
        {102, 6.0f, true, &Gui::fretLabel, "Fret: Bb(6)"},
        {102, 0.0f, true, &Gui::fretLabel, "Fret: E(0)"},
        {102, 12.0f, true, &Gui::fretLabel, "Fret: E(12)"},
        {101, 1.0f, true, &Gui::soloModeLabel, "C#4 Solo A."},
        {101, 0.0f, true, &Gui::soloModeLabel, "C4 Solo"},
        {103, 3.7f, true, &Gui::articulationLabel, "Eb0 Oct. A."},
        {103, 5.0f, true, &Gui::articulationLabel, "F0 Ref. A."},
        {104, 0.0f, true, &Gui::rootStringLabel, "String 6"},
        {104, 1.0f, true, &Gui::rootStringLabel, "String 5"},
    };
    for (const auto& c : cases) {
        // Set again for each row, so the one row with false does not change the memory row after
        // it.
        gui->soundActive = c.soundActive;
        gui->setParameter(c.index, c.value);
        EXPECT_EQ(textOf(gui->*c.label), c.text) << c.index << " " << c.value;
    }
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{});
}

TEST_F(Editor, ValuesOutsideAStatusTableLeaveTheLabel) {
    open();
    // Gives the four labels a text first, since a label wrongly cleared by a bad value would go
    // unnoticed if it were empty already.
    gui->setParameter(kTagFret, 6.0f);
    gui->setParameter(kTagSoloMode, 1.0f);
    gui->setParameter(kTagArticulation, 2.0f);
    gui->setParameter(kTagRootString, 1.0f);
    const std::vector<std::string> before = snapshot();
    // The tables end at fret 12, solo mode 1, articulation 5 and string 1, so 13, 2, 6 and 2 are
    // the first values past them. NAN and 1e30f have no defined result when converted to an int,
    // so they have to be turned away before the conversion.
    const struct {
        int index;
        float value;
    } cases[] = {{102, 13.0f}, {102, -1.0f}, {101, 2.0f}, {103, 6.0f}, {104, 2.0f}, {104, NAN}, {103, 1e30f}};
    for (const auto& c : cases) {
        gui->setParameter(c.index, c.value);
    }
    EXPECT_EQ(snapshot(), before);
    gui->setParameter(kTagFret, -0.5f); // cut toward zero: entry 0
    EXPECT_EQ(textOf(gui->fretLabel), "Fret: E(0)");
    // The memory figure has no table to fall outside of, so a value too large is held at the
    // largest int32_t instead of being ignored.
    gui->setParameter(kTagMemory, 1e20f);
    EXPECT_EQ(textOf(gui->memoryLabel), "DDM Used: 2147483647 MB");
}

TEST_F(Editor, IgnoredIndicesChangeNothing) {
    open();
    gui->setParameter(kTagMemory, 12.0f);
    const std::vector<std::string> before = snapshot();
    // 16 and 112 lie just past the parameters and the category buttons, 99 and 105 on either side
    // of the status indices. 44, 106, 107 and 200 are tags of existing views that can't be set
    // this way; 106 can still be read with getParameter.
    for (int index : {16, 44, 99, 105, 106, 107, 112, 200, -1}) {
        gui->setParameter(index, 1.0f);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{});
}

TEST_F(Editor, ParameterFromTheInstrumentMovesItsControlOnly) {
    open();
    // Tries a knob, the slider and a switch on the editor itself. If a control told its listener
    // here, the host would hear of the instrument's own change as an edit.
    gui->setParameter(5, 0.3f);
    EXPECT_FLOAT_EQ(gui->loFqKnob->getValue(), 0.3f);
    gui->setParameter(13, 0.6f);
    EXPECT_FLOAT_EQ(gui->humanSlider->getValue(), 0.6f);
    gui->setParameter(11, 1.0f);
    EXPECT_TRUE(gui->hammerSwitch->isOn());
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{}) << "no listener call";
}

TEST_F(Editor, GetParameterCutsTheControlValueToAWholeNumber) {
    open();
    // 0.42 and 0.999 both come back as 0 and only 1.0 gives 1, so a knob read this way shows no
    // more than whether it is at its end. For a button the answer is on or off.
    const struct {
        int index;
        float value;
        float answer;
    } cases[] = {
        {0, 0.42f, 0.0f},  {0, 0.999f, 0.0f}, {0, 1.0f, 1.0f},   {13, 0.5f, 0.0f},  {10, 1.0f, 1.0f},
        {106, 1.0f, 1.0f}, {106, 0.0f, 0.0f}, {109, 1.0f, 1.0f}, {111, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // The play button is picked out first; tags from 108 count from the first category button,
        // so 109 - 108 = 1 is metalButton. Smaller indices are parameters.
        CControl* control = c.index == 106   ? gui->playButton
                            : c.index >= 108 ? categoryButtons()[c.index - 108]
                                             : parameterControls()[c.index];
        control->setValue(c.value);
        EXPECT_EQ(gui->getParameter(c.index), c.answer) << c.index << " at " << c.value;
    }
    gui->playButton->setValue(1.0f);
    // With the value at 1, the 0 answered for tag 200 shows that the splash is not read at all.
    gui->aboutSplash->setValue(1.0f);
    for (int index : {44, 100, 104, 107, 200, 16, -1, 112}) {
        EXPECT_EQ(gui->getParameter(index), 0.0f) << index;
    }
}

TEST_F(Editor, CategoryButtonSetByTheInstrumentWritesTheFilters) {
    open();
    // Starts from on, so that the 0 sent next is a real change.
    gui->setParameter(kTagRock, 1.0f);
    HostLog::taken();
    // Kept for its address, which is compared below; the text behind it is not read again.
    const char* firstCommand = gui->list->getCommand();

    gui->setParameter(kTagRock, 0.0f);
    EXPECT_EQ(gui->rockButton->getValue(), 0.0f);
    EXPECT_EQ(effect->state.rockFilter, 0);
    EXPECT_EQ(gui->list->showRock.load(), 0);
    EXPECT_EQ(effect->state.metalFilter, 1);
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{"automate 108 0"}) << "no edit gesture";
    EXPECT_TRUE(gui->list->isDirty());

    gui->idle(); // the refill command is made on the GUI thread
    ASSERT_NE(gui->list->getCommand(), nullptr);
#ifdef _WIN32
    // The list window painted with the frame and has read the folder: the command is spent.
    EXPECT_STREQ(gui->list->getCommand(), "");
    EXPECT_EQ(GetWindowLongPtrA(static_cast<HWND>(gui->list->listWindow.load()), GWLP_USERDATA), 0);
#else
    EXPECT_STREQ(gui->list->getCommand(), "init");
#endif
    // A new command can have the same text as the first, so the addresses are compared to tell
    // that another one was made.
    EXPECT_NE(gui->list->getCommand(), firstCommand);

    // Repeats the check with the last of the four tags, so that both ends of the range are
    // covered.
    gui->setParameter(kTagMelody, 0.0f);
    EXPECT_EQ(effect->state.melodyFilter, 0);
    EXPECT_EQ(gui->list->showMelody.load(), 0);
}

TEST_F(Editor, ClicksReachTheInstrumentThroughTheListener) {
    open();
    CFrame* frame = gui->getFrame();
    const std::vector<std::string> before = snapshot();
    const StateClass stateBefore = effect->state;
    // Inside the play button, which spans 610 to 635 across and 300 to 312 down.
    CPoint play{620, 305};
    frame->onMouseDown(play, kLButton);
    EXPECT_EQ(HostLog::taken(), (std::vector<std::string>{"begin 106", "automate 106 1", "end 106"}));
    EXPECT_EQ(gui->getParameter(kTagPlay), 1.0f);
    std::vector<std::string> after = snapshot();
    // Sixteen parameters and four category buttons come first, so the play button is entry 20. Its
    // expected change is taken out before the comparison.
    after[16 + 4] = before[16 + 4]; // the play button itself
    EXPECT_EQ(after, before) << "a click on play changes nothing else";
    EXPECT_EQ(std::memcmp(&stateBefore, &effect->state, sizeof stateBefore), 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(effect->values[i].load(), 0.0f);
    }

    // The button starts at 0 although rockFilter starts at 1, so the first click switches it on
    // and the second off. Unlike a value set by the instrument, each click is wrapped in an edit
    // gesture.
    CPoint rock{620, 260};
    frame->onMouseDown(rock, kLButton); // off to on
    frame->onMouseDown(rock, kLButton); // and off again
    EXPECT_EQ(effect->state.rockFilter, 0);
    EXPECT_EQ(HostLog::taken(), (std::vector<std::string>{"begin 108", "automate 108 1", "end 108",
                                                          "begin 108", "automate 108 0", "end 108"}));
}

TEST_F(Editor, KnobDragChangesTheInstrumentsParameter) {
    open();
    CFrame* frame = gui->getFrame();
    // The middle of releaseKnob. Six moves of 5 pixels lead from 145 up to 115, and these 30
    // pixels raise the value from 0 to 0.2.
    CPoint where{255, 145};
    frame->onMouseDown(where, kLButton);
    for (CCoord v = 140; v >= 115; v -= 5) {
        CPoint to{255, v};
        frame->onMouseMoved(to, kLButton);
    }
    CPoint end{255, 115};
    frame->onMouseUp(end, 0);
    EXPECT_FLOAT_EQ(effect->values[0].load(), 0.2f);
    EXPECT_FLOAT_EQ(gui->releaseKnob->getValue(), 0.2f);
    const std::vector<std::string> calls = HostLog::taken();
    // One begin, six automate calls for the six moves and one end make 8. Entry 6 is the last
    // automate and has the final value; releasing the button at the same spot adds none.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls.front(), "begin 0");
    EXPECT_EQ(calls[6], "automate 0 0.2");
    EXPECT_EQ(calls.back(), "end 0");
}

TEST_F(Editor, AboutSplashOpensAndClosesOnClicks) {
    open();
    CFrame* frame = gui->getFrame();
    // The middle of the icon, which spans 540 to 590 across and 302 to 352 down. The second point
    // lies far outside it and still closes the splash.
    CPoint icon{565, 327};
    frame->onMouseDown(icon, kLButton);
    EXPECT_TRUE(gui->aboutSplash->isShown());
    CPoint elsewhere{20, 20};
    frame->onMouseDown(elsewhere, kLButton);
    EXPECT_FALSE(gui->aboutSplash->isShown());
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{}) << "the splash has no listener";
}

TEST_F(Editor, IdleRedrawsWhatTheInstrumentChanged) {
    open();
    // Draws what opening left to be drawn, so that the redraw asked for later can only come from
    // the fret text.
    gui->idle();
    EXPECT_FALSE(gui->getFrame()->needsRedraw());
    gui->setParameter(kTagFret, 3.0f);
    EXPECT_TRUE(gui->fretLabel->isDirty());
    gui->idle();
    EXPECT_FALSE(gui->getFrame()->needsRedraw());
}

TEST_F(Editor, ModifierClicksAreLeftToTheControls) {
    open();
    for (CControl* control : parameterControls()) {
        EXPECT_EQ(gui->controlModifierClicked(control, kLButton | kShift), 0);
    }
}

TEST_F(Editor, DestroyingAnOpenEditorTakesItsWindowDown) {
    open();
    // gui is invalid from here on. The second reset in TearDown meets an empty pointer, which
    // unique_ptr allows.
    effect.reset(); // TearDown finds every kit object gone
}

TEST_F(Editor, SecondOpenReplacesTheWindow) {
    open();
    // With no close() in between, open() itself has to release the first window's objects, or the
    // count would rise above 39.
    open();
    EXPECT_EQ(liveNow(), kViews + kBitmaps + 1);
    EXPECT_EQ(gui->getFrame()->getNbViews(), kViews);
}
